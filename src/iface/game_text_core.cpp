/*
 * Answers tag expansion's questions about the running game by forwarding them to the game core's
 * globals, the root interface, the diplomacy session and the core's translator. Nothing is cached,
 * so a text formatted after the active player or diplomacy partner changes gets the new value.
 */
#include "iface/game_text_core.hpp"

#include "diplomacy/diplomacy_session.hpp"
#include "gamecore/sdk/GkDLLUtilityIFaceBase.h"
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInfos.h"
#include "gamecore/sdk/GkScreens.h"

namespace vrn::iface {

int32_t GameCoreText::infoTypeForString(const std::string& name)
{
    return GkGlobals::getInstance().getInfoTypeForString(name.c_str(), true);
}

int32_t GameCoreText::numColorInfos()
{
    return GkGlobals::getInstance().getNumColorInfos();
}

texts::GameTextCore::Color GameCoreText::color(int32_t index)
{
    // The index goes to getColorInfo unchecked, so callers must keep it from 0 to numColorInfos()
    // - 1.
    const GkColor& color = GkGlobals::getInstance().getColorInfo(index).getColor();
    return {color.r, color.g, color.b, color.a};
}

int32_t GameCoreText::diplomacyPlayer()
{
    return root_.getDiplomacyPlayer();
}

int32_t GameCoreText::lastDiplomacyPartner()
{
    // The full qualification matters: the bare name would find this method itself and recurse
    // without end.
    return vrn::diplomacy::lastDiplomacyPartner();
}

int32_t GameCoreText::activePlayer()
{
    return GkGlobals::getInstance().getGame().getActivePlayer();
}

namespace {

// A translator that claims a tag but leaves the text empty has nothing to say about it: the tag stays as
// written rather than vanishing from the text.
bool translated(bool (*translate)(const std::wstring&, int, std::wstring&), const std::wstring& tag,
                int32_t form, std::wstring& out)
{
    // The translator writes into a local, so out stays untouched whenever the result is false.
    std::wstring text;
    if (!translate(tag, form, text) || text.empty())
        return false;
    out = std::move(text);
    return true;
}

} // namespace

bool GameCoreText::replaceOur(const std::wstring& tag, int32_t form, std::wstring& out)
{
    return translated(&GkDllTranslator::replaceOur, tag, form, out);
}

bool GameCoreText::replaceCt(const std::wstring& tag, int32_t form, std::wstring& out)
{
    return translated(&GkDllTranslator::replaceCt, tag, form, out);
}

} // namespace vrn::iface
