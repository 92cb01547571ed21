#pragma once
// Game text to engine text. The game writes its own tags in square brackets ([ICON_FOOD], [COLOR_RED],
// [OUR_NAME]) and uses font-symbol characters; the engine draws UTF-8 with markup in angle brackets
// (<color=...>, <img=font:N>) or plain UTF-8 in which every symbol has a Unicode stand-in.
//
// Colour, [OUR_...] and [CT_...] tags ask the game core (through the installed GameTextCore), so a text
// holding them must be converted on the thread that owns the game core at that moment: convert when the
// text arrives (for example when the game core pushes a message) and keep the UTF-8, rather than
// converting again on every frame. Everything else here only reads the font-symbol tables and may run on
// any thread.
#include <cstdint>
#include <string>
#include <string_view>

namespace vrn::texts {

// What tag expansion asks of the game core. The binding to the loaded game core implements it; tests
// give their own.
class GameTextCore
{
public:
    struct Color
    {
        float r = 0;
        float g = 0;
        float b = 0;
        float a = 0;
    };

    // GkGlobals::getInfoTypeForString (name, true): an info index, -1 when unknown.
    virtual int32_t infoTypeForString(const std::string& name) = 0;
    virtual int32_t numColorInfos() = 0;
    // The colour of a colour info, index in [0, numColorInfos()).
    virtual Color color(int32_t index) = 0;
    // The root interface's diplomacy player (slot 92).
    virtual int32_t diplomacyPlayer() = 0;
    // The other player of the last diplomacy session, -1 before any.
    virtual int32_t lastDiplomacyPartner() = 0;
    virtual int32_t activePlayer() = 0;
    // GkDllTranslator::replaceOur / replaceCt; `tag` is "[" and the tag without its number.
    virtual bool replaceOur(const std::wstring& tag, int32_t form, std::wstring& out) = 0;
    virtual bool replaceCt(const std::wstring& tag, int32_t form, std::wstring& out) = 0;

protected:
    ~GameTextCore() = default;
};

// Installs the game core's side (borrowed; null removes it). Without one, colour and player tags are not
// expanded.
void setGameTextCore(GameTextCore* core);
// Removes `core` when it is the one installed; another installed since stays.
void removeGameTextCore(GameTextCore* core);

// The player the game core's translator works for on the calling thread, -1 when none is set. The
// diplomacy-player slot answers it while the tag expander asks the translator.
int32_t textPlayer();

// The text store's tag expander: [ICON_name], [COLOR_...], [OUR_...], [CT_...]. True when it handled
// the tag (given without its brackets) and wrote its text to `out`.
bool expandGameTextTags(std::wstring_view tag, std::wstring& out);

// Bracket tags of raw game text (texts that did not come through the text store).
std::wstring expandRawTextTags(std::wstring_view text);

// Game text (UTF-16) to the engine's UTF-8 text, with engine markup or as plain text; null is empty.
std::string convertGameText(const wchar_t* text, bool markup);
std::string convertGameText(std::wstring_view text, bool markup);
std::string gameTextToPlain(std::wstring_view text);
std::string gameTextToMarkup(std::wstring_view text);

// The index of the first `character` in [start, length) of `text`, or -1.
int64_t findWideChar(const wchar_t* text, int64_t length, int64_t start, wchar_t character);

} // namespace vrn::texts
