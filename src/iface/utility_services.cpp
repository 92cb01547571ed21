// The root interface's services: options, diplomacy hooks, files, logs and the console, symbols, the mod
// name, texts, save and load requests and sounds.
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInfos.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "iface/file_enumeration.hpp"
#include "iface/sound_place.hpp"
#include "iface/utility.hpp"
#include "platform/slot_guard.hpp"
#include "platform/warn.hpp"
#include "texts/font_symbols.hpp"
#include "texts/game_text.hpp"

#include <cmath>
#include <cstdio>
#include <limits>

namespace vrn::iface {

namespace {

// Accepts the 19 ids from 0 to 18. The functions below test an id with this before they look up
// its player, so a negative "no player" id never reaches getPlayerNonInl.
bool isPlayer(int player)
{
    return player >= 0 && player <= 18;
}

// A std::wstring can carry NUL characters inside it. Cutting at the first one gives the text a
// C-string reader would see: five characters "ab", NUL, "cd" become "ab".
std::wstring upToFirstNul(std::wstring text)
{
    if (const size_t nul = text.find(L'\0'); nul != std::wstring::npos)
        text.resize(nul);
    return text;
}

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

} // namespace

// The player's override comes first, then the game core's default. A stored 1 answers false, 2
// answers true, and 0 falls through to the default. An option of 64 or more has no override slot
// but can still have a default; one beyond the core's own count answers false.
bool Utility::getGraphicOption(int option)
{
    if (option < 0)
        return false;
    if (static_cast<size_t>(option) < graphicOptionCount) {
        // The byte is loaded once into a local, so the test for 0 and the comparison with 2 see
        // the same value even if another thread stores a new one between them.
        if (const std::uint8_t value = graphicOptions[static_cast<size_t>(option)].load(); value != 0)
            return value == 2;
    }
    GkGlobals& globals = GkGlobals::getInstance();
    if (option < globals.getNumGraphicOptions())
        return globals.getGraphicOptionInfo(option).getDefault();
    return false;
}

void Utility::snapshotPlayerOptions(int player)
{
    // Cleared before the id is checked, so an id that is no player leaves the snapshot empty and
    // getPlayerOption goes back to the defaults.
    playerOptions.clear();
    if (!isPlayer(player))
        return;
    GkGlobals& globals = GkGlobals::getInstance();
    const GkPlayerAI& options = GkPlayerAI::getPlayerNonInl(player);
    const int count = globals.getNumPlayerOptionInfos();
    for (int i = 0; i < count; ++i)
        playerOptions.push_back(options.isOption(i) ? 1 : 0);
}

// The option must lie within the game core's count before anything is read. The snapshot then
// answers if it reaches that far; without one, the option's default does.
bool Utility::getPlayerOption(int option)
{
    GkGlobals& globals = GkGlobals::getInstance();
    if (option < 0 || option >= globals.getNumPlayerOptionInfos())
        return false;
    if (static_cast<size_t>(option) < playerOptions.size())
        return playerOptions[static_cast<size_t>(option)] != 0;
    return globals.getPlayerOptionInfo(option).getDefault();
}

void Utility::beginDiplomacy(GkDiploParameters* parameters, PlayerTypes player)
{
    if (parameters == nullptr)
        return;
    // The game core hands the parameters over; a contact with no player is dropped, not leaked.
    if (!isPlayer(player)) {
        delete parameters;
        return;
    }
    // The parameters now go to the player, not to diplomacy.pendingRequests, which queueDiplomacy
    // fills.
    GkPlayerAI::getPlayerNonInl(player).addDiplomacy(parameters);
}

void Utility::endDiplomacy()
{
    diplomacy.close();
}

bool Utility::isDiplomacy()
{
    return diplomacy.isOpen();
}

int Utility::getDiplomacyPlayer()
{
    // A text player of 0 or more wins over the session: with text player 3 and a session with
    // player 5 the answer is 3. Only a negative text player lets the session's other player
    // through.
    const int32_t player = texts::textPlayer();
    return player >= 0 ? player : diplomacy.otherPlayer;
}

// Asked by the user interface through the pendingDiplomacyTest callback. It looks at the open
// session and the queued requests first, and at the active player's own list only when both are
// empty.
bool Utility::diplomacyPending()
{
    // A contact queued for the screens is the active player's diplomacy waiting, like one the player holds.
    if (diplomacy.isOpen() || !diplomacy.pendingRequests.empty())
        return true;
    const int active = GkGlobals::getInstance().getGame().getActivePlayer();
    if (!isPlayer(active))
        return false;
    return !GkPlayerAI::getPlayerNonInl(active).getDiplomacy().empty();
}

void Utility::queueDiplomacy(GkDiploParameters* parameters, PlayerTypes player)
{
    // The request's unique_ptr owns the parameters from here on, so removing the request from the
    // list frees them.
    if (parameters != nullptr && player != NO_PLAYER)
        diplomacy.pendingRequests.push_back({std::unique_ptr<GkDiploParameters>(parameters), player});
}

void Utility::enumerateFiles(std::vector<std::string>& files, const char* pattern)
{
    platform::guardSlot("GkDLLUtilityIFaceBase::enumerateFiles",
                        [&] { enumerateAssetFiles(*resolver, pattern, files); });
}

bool Utility::isDescFileName(const char* name)
{
    return platform::guardSlot("GkDLLUtilityIFaceBase::isDescFileName", [&] {
        // A null name becomes an empty string, which matches none of the endings.
        std::string lower = name != nullptr ? name : "";
        // Only the ASCII letters are lowered, by hand, so the result does not depend on the locale
        // and the bytes of other characters stay as they are. "Map.TarqWorldBuilderSave" thus
        // matches the last ending.
        for (char& c : lower)
            if (c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
        for (const char* ending : {".tarqironvalewbsave", ".tarqgraywatchwbsave", ".tarqworldbuildersave"})
            if (lower.ends_with(ending))
                return true;
        return false;
    });
}

bool Utility::pythonMapExists(const char* name)
{
    return platform::guardSlot("GkDLLUtilityIFaceBase::pythonMapExists",
                               [&] { return name != nullptr && python->hasScript(name); });
}

std::wstring Utility::getMapScriptName()
{
    // The return type is spelled out so that the GkWString is converted to std::wstring inside the
    // lambda, before the local name is gone.
    return platform::guardSlot("GkDLLUtilityIFaceBase::getMapScriptName", [&]() -> std::wstring {
        GkWString name;
        name.copyNarrow(python->storedName());
        return name;
    });
}

// The handlers are the session's; whatever they throw stops at the slot.
void Utility::SaveGame(SaveGameTypes type)
{
    // Calling an empty std::function throws, so a request with no handler set is dropped here. The
    // three slots below do the same.
    if (saveGameHandler)
        platform::guardSlot("GkDLLUtilityIFaceBase::SaveGame", [&] { saveGameHandler(type); });
}

void Utility::LoadGame()
{
    if (loadGameHandler)
        platform::guardSlot("GkDLLUtilityIFaceBase::LoadGame", [&] { loadGameHandler(); });
}

void Utility::QuickSave()
{
    if (quickSaveHandler)
        platform::guardSlot("GkDLLUtilityIFaceBase::QuickSave", [&] { quickSaveHandler(); });
}

void Utility::QuickLoad()
{
    if (quickLoadHandler)
        platform::guardSlot("GkDLLUtilityIFaceBase::QuickLoad", [&] { quickLoadHandler(); });
}

void Utility::SetDone(bool value)
{
    // Stored before the handler runs, so a handler that asks GetDone sees the new value, and the
    // flag stays set even if the handler fails. SetDone(false) only clears the flag, while each
    // further SetDone(true) runs the handler again.
    done = value;
    if (value && doneHandler)
        platform::guardSlot("GkDLLUtilityIFaceBase::SetDone", [&] { doneHandler(); });
}

void Utility::logMsg(const char* file, const char* text, bool console, bool timestamp)
{
    platform::guardSlot("GkDLLUtilityIFaceBase::logMsg",
                        [&] { logFiles_.logMessage(file, text, console, timestamp); });
}

void Utility::messageControlLog(const char* text)
{
    logMsg("MessageControl.log", text, false, true);
}

void Utility::NiTextOut(const char* text)
{
    logMsg("NiTextOut.log", text, false, true);
}

void Utility::MessageBox(const char* text, const char* caption)
{
    // No window opens and nothing waits for an answer; the message becomes one warning. Null
    // pointers are replaced before formatting: "Disk full" with a null caption gives "Message:
    // Disk full".
    platform::warn("{}: {}", caption != nullptr ? caption : "Message", text != nullptr ? text : "");
}

int Utility::getSymbolID(int index)
{
    return texts::fontSymbolId(index);
}

void Utility::setSymbolID(int index, int value)
{
    platform::guardSlot("GkDLLUtilityIFaceBase::setSymbolID", [&] { texts::setFontSymbolId(index, value); });
}

void Utility::setModName(std::string modPath)
{
    // The parent of a path that ends in a separator is the mod folder itself; either separator counts,
    // since the path may come in the game's own spelling.
    std::string_view parent = modPath;
    // For "Mods/Foo/" the cut at the last separator leaves "Mods/Foo", and the part after its last
    // separator is "Foo". Without the closing separator, "Mods/Foo" would give "Mods". A path with
    // no separator at all gives an empty folder name.
    const size_t last = parent.find_last_of("/\\");
    parent = last == std::string_view::npos ? std::string_view() : parent.substr(0, last);
    // Doubled closing separators are removed too, so "Mods/Foo//" also gives "Foo". The size test
    // keeps a lone root separator.
    while (parent.size() > 1 && isSeparator(parent.back()))
        parent.remove_suffix(1);
    const size_t before = parent.find_last_of("/\\");
    modFolderName_ = std::string(before == std::string_view::npos ? parent : parent.substr(before + 1));
    // The move must come last: parent is a view into modPath's characters, and the folder name has
    // to be copied out before they are given away.
    modName_ = std::move(modPath);
}

const char* Utility::getModName(bool fullPath)
{
    // The pointer belongs to the member string, so it holds only until the next setModName or the
    // end of this root.
    return fullPath ? modName_.c_str() : modFolderName_.c_str();
}

std::wstring Utility::getText(const std::wstring& key, const GkTextArgs& args)
{
    return platform::guardSlot("GkDLLUtilityIFaceBase::getText",
                               [&] { return upToFirstNul(textStore.getText(key, args)); });
}

std::wstring Utility::getObjectText(const std::wstring& key, unsigned form)
{
    return platform::guardSlot("GkDLLUtilityIFaceBase::getObjectText",
                               [&] { return upToFirstNul(textStore.formText(key, form)); });
}

void Utility::addText(const char* key, const wchar_t* text, const wchar_t* gender, const wchar_t* plural)
{
    // Null and empty keys are dropped before the store sees them; the three texts are passed on as
    // given.
    if (key == nullptr || *key == '\0')
        return;
    platform::guardSlot("GkDLLUtilityIFaceBase::addText",
                        [&] { textStore.addText(key, text, gender, plural); });
}

int Utility::getNumForms(const std::wstring& key)
{
    return textStore.numForms(key);
}

int Utility::getAudioTagIndex(const char* name, int type)
{
    // The second lambda supplies the result for a lookup that fails: -1, the same as for a null
    // name, because 0 could be taken for a real index.
    return platform::guardSlot(
        "GkDLLUtilityIFaceBase::getAudioTagIndex",
        [&] { return name != nullptr ? audioTables.scriptIndex(name, type) : -1; }, [] { return -1; });
}

void Utility::DoSound(int script)
{
    // A flat sound has no place in the world, so it is requested without a position.
    platform::guardSlot("GkDLLUtilityIFaceBase::DoSound",
                        [&] { sounds.request(false, script, std::nullopt); });
}

void Utility::Do3DSound(int script, const GkPoint3& point)
{
    platform::guardSlot("GkDLLUtilityIFaceBase::Do3DSound", [&] {
        // soundPlace decides from the point both whether the sound is played and where. A point it
        // turns down makes no request at all, rather than a silent one.
        const SoundPlace place = soundPlace(point);
        if (place.play)
            sounds.request(true, script, place.position);
    });
}

} // namespace vrn::iface
