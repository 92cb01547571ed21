/*
 * Turns tagged game text into UTF-8, either plain or with the engine's markup. convertGameText
 * first has the bracketed tags expanded, then walks the result once, keeping or stripping engine
 * tags and replacing symbols. Colour and player tags need the core installed by setGameTextCore;
 * without one they stay as written. While the core translates a player tag, a thread-local value
 * tells textPlayer, on that thread, whom the text is about.
 */
#include "texts/game_text.hpp"

#include "platform/text.hpp"
#include "texts/font_symbols.hpp"
#include "texts/forward_find.hpp"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <fmt/xchar.h>
#include <limits>

namespace vrn::texts {
namespace {

std::atomic<GameTextCore*> installedCore{nullptr};
// -1 outside a translator call.
thread_local int32_t currentTextPlayer = -1;

// Inclusive: players 0 to 18 are accepted.
constexpr int32_t lastPlayer = 18;

// Sets the calling thread's text player for the span of one translator call, and clears it however the
// call ends.
class TextPlayerScope
{
public:
    // Scopes do not nest: the end of an inner one sets -1 and does not bring back the outer
    // player.
    explicit TextPlayerScope(int32_t player) { currentTextPlayer = player; }
    ~TextPlayerScope() { currentTextPlayer = -1; }
    TextPlayerScope(const TextPlayerScope&) = delete;
    TextPlayerScope& operator=(const TextPlayerScope&) = delete;
};

bool isAsciiDigit(wchar_t c)
{
    return c >= L'0' && c <= L'9';
}
bool isAsciiUpper(wchar_t c)
{
    return c >= L'A' && c <= L'Z';
}
bool isAsciiLetter(wchar_t c)
{
    return isAsciiUpper(c) || (c >= L'a' && c <= L'z');
}
wchar_t asciiLower(wchar_t c)
{
    return isAsciiUpper(c) ? static_cast<wchar_t>(c - L'A' + L'a') : c;
}

// A colour channel in [0, 1] scaled to 0..255 and truncated; values the game never sends (NaN, huge) are
// kept inside the integer range instead of being undefined.
int channelByte(float channel)
{
    const double scaled = static_cast<double>(channel) * 255.0;
    if (std::isnan(scaled))
        return 0;
    // Only the integer range limits the result, not 255: a channel of 0.5 gives 127, and 2.0 gives
    // 510.
    if (scaled >= static_cast<double>(std::numeric_limits<int>::max()))
        return std::numeric_limits<int>::max();
    if (scaled <= static_cast<double>(std::numeric_limits<int>::min()))
        return std::numeric_limits<int>::min();
    return static_cast<int>(scaled);
}

// The symbol table's names have no underscores, so they are dropped before the lookup:
// ICON_GREAT_PEOPLE arrives as GREAT_PEOPLE and is found as GREATPEOPLE. An unknown name leaves
// `out` untouched.
bool expandIcon(std::wstring_view name, std::wstring& out)
{
    std::wstring key;
    key.reserve(name.size());
    for (wchar_t c : name) {
        if (c != L'_')
            key += c;
    }
    const auto code = fontSymbolCode(key);
    if (!code)
        return false;
    out.assign(1, static_cast<wchar_t>(*code));
    return true;
}

// Looks the whole tag up, COLOR_ prefix included, as a narrow string; a character above 0xFF
// becomes a question mark. The index is checked at both ends before the core is asked for the
// colour. Channels 1, 0.5, 0, 1 are written as 255,127,0,255.
bool expandColor(GameTextCore& core, std::wstring_view tag, std::wstring& out)
{
    std::string name;
    name.reserve(tag.size());
    for (wchar_t c : tag)
        name += static_cast<uint32_t>(c) <= 0xFF ? static_cast<char>(c) : '?';
    const int32_t index = core.infoTypeForString(name);
    if (index < 0 || index >= core.numColorInfos())
        return false;
    const GameTextCore::Color color = core.color(index);
    out = fmt::format(L"<color={},{},{},{}>", channelByte(color.r), channelByte(color.g),
                      channelByte(color.b), channelByte(color.a));
    return true;
}

bool expandPlayerTag(GameTextCore& core, std::wstring_view tag, bool ours, std::wstring& out)
{
    // A form number may close the tag, with or without a colon before it: [OUR_NAME:2], [CT_ADJ2].
    std::wstring_view base = tag;
    int32_t form = 0;
    size_t digits = tag.size();
    while (digits > 0 && isAsciiDigit(tag[digits - 1]))
        --digits;
    if (digits < tag.size()) {
        int64_t number = 0;
        // Capped at each digit, so a long run of digits cannot overflow.
        for (size_t i = digits; i < tag.size(); ++i)
            number = std::min<int64_t>(number * 10 + (tag[i] - L'0'), std::numeric_limits<int32_t>::max());
        // Tags count forms from 1, the core gets them from 0: OUR_NAME:2 becomes base OUR_NAME
        // with form 1. No number, 0 and 1 all give form 0.
        form = static_cast<int32_t>(std::max<int64_t>(number - 1, 0));
        base = tag.substr(0, digits);
        if (!base.empty() && base.back() == L':')
            base.remove_suffix(1);
    }

    int32_t player = -1;
    if (ours) {
        player = core.diplomacyPlayer();
        // Without a valid player in diplomacy, the last partner stands in; if that is out of range
        // too, the tag is refused below.
        if (player < 0 || player > lastPlayer)
            player = core.lastDiplomacyPartner();
    } else {
        player = core.activePlayer();
    }
    if (player < 0 || player > lastPlayer)
        return false;

    // The translator is given the opening bracket but no closing one, as in "[OUR_NAME".
    std::wstring bracketed = L"[";
    bracketed += base;
    std::wstring text;
    bool replaced = false;
    {
        // The inner block ends the scope right after the translator call, so the player is visible
        // to that call alone.
        const TextPlayerScope scope(player);
        replaced = ours ? core.replaceOur(bracketed, form, text) : core.replaceCt(bracketed, form, text);
    }
    if (replaced)
        out = std::move(text);
    return replaced;
}

// The length of the engine tag that starts at `at` (a "<"), or 0 when the "<" opens none. `closes` finds
// the ">" of the text, and `at` only grows from call to call.
size_t engineTagLength(std::wstring_view text, size_t at, ForwardFind& closes)
{
    static constexpr std::array<std::wstring_view, 9> names = {L"color", L"font", L"link",   L"b",      L"i",
                                                               L"u",     L"img",  L"shadow", L"outline"};
    size_t i = at + 1;
    if (i < text.size() && text[i] == L'/')
        ++i;
    const size_t nameStart = i;
    while (i < text.size() && isAsciiLetter(text[i]))
        ++i;
    // The name must run straight into ">" or "=", so a "<" used as a plain less-than sign, or a
    // name followed by a space, opens no tag.
    if (i == nameStart || i >= text.size() || (text[i] != L'>' && text[i] != L'='))
        return 0;
    const std::wstring_view name = text.substr(nameStart, i - nameStart);
    bool known = false;
    for (std::wstring_view candidate : names) {
        if (candidate.size() != name.size())
            continue;
        known = true;
        // Ignores case in the text; the candidates must be lower case for this to match. The equal
        // sizes checked above keep candidate[k] in range.
        for (size_t k = 0; k < name.size() && known; ++k)
            known = asciiLower(name[k]) == candidate[k];
        if (known)
            break;
    }
    if (!known)
        return 0;
    // Only a slash and letters lie between `at` and `i`, so the next "<" comes after `i` and the
    // positions passed to `closes` never go back, as ForwardFind requires.
    const size_t close = closes.from(i);
    return close == std::wstring_view::npos ? 0 : close + 1 - at;
}

} // namespace

// The core is not owned here: it must outlive any conversion that may have loaded the pointer.
void setGameTextCore(GameTextCore* core)
{
    installedCore.store(core);
}

void removeGameTextCore(GameTextCore* core)
{
    // Clears the pointer only if this core is still the installed one; a core that has replaced it
    // stays.
    installedCore.compare_exchange_strong(core, nullptr);
}

int32_t textPlayer()
{
    return currentTextPlayer;
}

bool expandGameTextTags(std::wstring_view tag, std::wstring& out)
{
    // Handled before the core is loaded, since icons need only the symbol tables and so work with
    // no core installed.
    if (tag.starts_with(L"ICON_"))
        return expandIcon(tag.substr(5), out);
    const bool color = tag.starts_with(L"COLOR_");
    const bool ours = tag.starts_with(L"OUR_");
    const bool ct = tag.starts_with(L"CT_");
    if (!color && !ours && !ct)
        return false;
    GameTextCore* core = installedCore.load();
    if (!core)
        return false;
    if (color)
        return expandColor(*core, tag, out);
    return expandPlayerTag(*core, tag, ours, out);
}

std::wstring expandRawTextTags(std::wstring_view text)
{
    std::wstring out;
    out.reserve(text.size());
    std::wstring expansion;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != L'[') {
            const size_t next = std::min(text.find(L'[', i), text.size());
            out.append(text.substr(i, next - i));
            // The loop's own increment then lands on the bracket, or ends the scan.
            i = next - 1;
            continue;
        }
        size_t end = i + 1;
        while (end < text.size() &&
               (isAsciiUpper(text[end]) || isAsciiDigit(text[end]) || text[end] == L'_' || text[end] == L':'))
            ++end;
        const std::wstring_view tag = text.substr(i + 1, end - i - 1);
        // Only the bracket is copied and the scan resumes right behind it, so a tag inside a
        // broken one is still found: "[[TAB]" gives a bracket and a tab.
        if (tag.empty() || !isAsciiUpper(tag.front()) || end >= text.size() || text[end] != L']') {
            out += L'[';
            continue;
        }
        bool handled = true;
        // The last character alone decides: 2 gives a blank line, anything else a single break.
        if (tag.starts_with(L"PARAGRAPH:"))
            out += tag.back() == L'2' ? L"\n\n" : L"\n";
        else if (tag == L"NEWLINE")
            out += L'\n';
        else if (tag == L"TAB")
            out += L'\t';
        else if (tag == L"SPACE")
            out += L' ';
        else if (tag == L"COLOR_REVERT")
            out += L"</color>";
        else if ((handled = expandGameTextTags(tag, expansion)))
            out += expansion;
        // An unknown tag survives whole: its bracket is copied here and the rest follows as
        // ordinary text.
        if (!handled) {
            out += L'[';
            continue;
        }
        i = end;
    }
    return out;
}

std::string convertGameText(const wchar_t* text, bool markup)
{
    return convertGameText(text ? std::wstring_view(text) : std::wstring_view(), markup);
}

std::string convertGameText(std::wstring_view text, bool markup)
{
    // Declared outside the branch because `text` points into it for the rest of the function.
    std::wstring expanded;
    if (text.find(L'[') != std::wstring_view::npos) {
        expanded = expandRawTextTags(text);
        text = expanded;
    }

    // Characters that are neither tag openers, entities nor symbols are copied in runs. (The range is
    // unpacked by hand: clang 14, which builds the fuzz targets, cannot capture structured bindings.)
    const std::pair<wchar_t, wchar_t> symbols = fontSymbolTextRange();
    const wchar_t lowSymbol = symbols.first;
    const wchar_t highSymbol = symbols.second;
    auto ordinary = [&](wchar_t c) {
        return c != L'<' && c != L'&' && !isFontSymbolCode(c) && (c < lowSymbol || c > highSymbol);
    };

    // Built only now, after `text` may have been switched to the expanded copy, so that positions
    // agree.
    ForwardFind closes(text, L'>');
    std::wstring out;
    out.reserve(text.size() + text.size() / 4);
    for (size_t i = 0; i < text.size(); ++i) {
        const wchar_t c = text[i];
        if (ordinary(c)) {
            size_t end = i + 1;
            while (end < text.size() && ordinary(text[end]))
                ++end;
            out.append(text.substr(i, end - i));
            i = end - 1;
            continue;
        }
        if (c == L'<') {
            // A "<" that opens no known tag falls through and is treated like any other character.
            if (const size_t length = engineTagLength(text, i, closes)) {
                if (markup)
                    out.append(text.substr(i, length));
                i += length - 1;
                continue;
            }
        }
        if (markup && isFontSymbolCode(c)) {
            out += fmt::format(L"<img=font:{}>", static_cast<int32_t>(c));
            continue;
        }
        // Entities are decoded for plain text only, and the result is not scanned again:
        // "&amp;lt;" becomes "&lt;", not "<". Each skip is one less than the entity's length
        // because the loop adds the last step.
        if (!markup && c == L'&') {
            const std::wstring_view rest = text.substr(i);
            if (rest.starts_with(L"&lt;")) {
                out += L'<';
                i += 3;
                continue;
            }
            if (rest.starts_with(L"&gt;")) {
                out += L'>';
                i += 3;
                continue;
            }
            if (rest.starts_with(L"&amp;")) {
                out += L'&';
                i += 4;
                continue;
            }
        }
        if (const std::wstring* symbol = fontSymbolText(c))
            out += *symbol;
        else if (!isFontSymbolCode(c))
            out += c;
    }
    // Trims what expanded tags left at the end as well; tabs stay.
    while (!out.empty() && (out.back() == L' ' || out.back() == L'\n'))
        out.pop_back();
    return platform::utf8FromWide(out);
}

std::string gameTextToPlain(std::wstring_view text)
{
    return convertGameText(text, false);
}

std::string gameTextToMarkup(std::wstring_view text)
{
    return convertGameText(text, true);
}

int64_t findWideChar(const wchar_t* text, int64_t length, int64_t start, wchar_t character)
{
    // A negative start would read before the text.
    if (!text || start >= length)
        return -1;
    // Bounded by `length`, not by a terminator. A start of -3 searches from 0, and the result
    // counts from the beginning of the text.
    for (int64_t i = std::max<int64_t>(start, 0); i < length; ++i) {
        if (text[i] == character)
            return i;
    }
    return -1;
}

} // namespace vrn::texts
