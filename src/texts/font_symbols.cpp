#include "texts/font_symbols.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <array>

namespace vrn::texts {
namespace {

// Together with the transparent equal_to this lets a lookup take a string view without building a
// std::wstring. Stored keys are hashed through the same view type, so equal characters give equal
// hashes.
struct WideHash
{
    using is_transparent = void;
    size_t operator()(std::wstring_view text) const { return std::hash<std::wstring_view>{}(text); }
};

struct Tables
{
    // Position is the symbol index; 0 means no code of its own, and fontSymbolId then answers with
    // the default.
    std::vector<int32_t> ids;
    std::unordered_map<std::wstring, uint16_t, WideHash, std::equal_to<>> codes;
    // An empty string here differs from a missing entry: the code is known and stands for nothing
    // in the output.
    std::unordered_map<uint16_t, std::wstring> texts;
    std::vector<FontSymbolRow> rows;
    std::pair<wchar_t, wchar_t> textRange{1, 0};
};

Tables& tables()
{
    static Tables instance;
    return instance;
}

struct NamedSymbol
{
    const wchar_t* name;
    const char* text; // UTF-8
};

// The symbols every game font has, in the order of their indices.
constexpr std::array<NamedSymbol, 23> specialSymbols = {{
    {L"HAPPY", "\U0001F642"},
    {L"UNHAPPY", "\U0001F641"},
    {L"HEALTHY", "\u2764"},
    {L"UNHEALTHY", "\u2623"},
    {L"BULLET", "\u2022"},
    {L"STRENGTH", "\u2694"},
    {L"MOVES", "\U0001F463"},
    {L"RELIGION", "\u271D"},
    {L"STAR", "\u2605"},
    {L"SILVERSTAR", "\u2606"},
    {L"TRADE", "\u21C4"},
    {L"DEFENSE", "\U0001F6E1"},
    {L"GREATPEOPLE", "\U0001F464"},
    {L"BADGOLD", "\U0001F4B8"},
    {L"BADFOOD", "\U0001F342"},
    {L"EATENFOOD", "\U0001F37D"},
    {L"GOLDENAGE", "\u2600"},
    {L"ANGRYPOP", "\U0001F620"},
    {L"OPENBORDERS", "\u21D4"},
    {L"DEFENSIVEPACT", "\U0001F91D"},
    {L"MAP", "\U0001F5FA"},
    {L"OCCUPATION", "\u26D3"},
    {L"POWER", "\u26A1"},
}};

constexpr std::array<NamedSymbol, 3> yieldSymbols = {{
    {L"FOOD", "\U0001F33E"},
    {L"PRODUCTION", "\u2692"},
    {L"COMMERCE", "\U0001F4B0"},
}};

constexpr std::array<NamedSymbol, 4> commerceSymbols = {{
    {L"GOLD", "\U0001FA99"},
    {L"RESEARCH", "\U0001F9EA"},
    {L"CULTURE", "\U0001F3AD"},
    {L"ESPIONAGE", "\U0001F441"},
}};

// Codes are 16-bit characters of the game font; a wider value keeps its low 16 bits, as a UTF-16 unit
// would.
uint16_t codeOf(int64_t value)
{
    return static_cast<uint16_t>(value);
}

// Pairs symbol i with the i-th code of the row and stops at the shorter of the two; a row that was
// not reported changes nothing. withText selects the table written: code to text when true, name
// to code when false.
template <size_t N>
void nameRowStart(Tables& t, const std::array<NamedSymbol, N>& symbols, size_t row, bool withText)
{
    if (row >= t.rows.size())
        return;
    const auto& codes = t.rows[row].codes;
    for (size_t i = 0; i < symbols.size() && i < codes.size(); ++i) {
        if (withText)
            t.texts[codeOf(codes[i])] = platform::wideFromUtf8(symbols[i].text);
        else
            t.codes[symbols[i].name] = codeOf(codes[i]);
    }
}

} // namespace

int32_t fontSymbolId(int32_t index)
{
    const auto& ids = tables().ids;
    if (index >= 0 && static_cast<size_t>(index) < ids.size() && ids[static_cast<size_t>(index)] != 0)
        return ids[static_cast<size_t>(index)];
    // Wraps for an index near the int maximum instead of overflowing.
    return static_cast<int32_t>(static_cast<uint32_t>(index) + static_cast<uint32_t>(firstFontSymbolCode));
}

void setFontSymbolId(int32_t index, int32_t value)
{
    // The index comes from the game core and sizes the table: one beyond the font's symbol codes names
    // no symbol and must not grow the table towards gigabytes.
    if (index < 0 || index >= fontSymbolIndexCount)
        return;
    auto& ids = tables().ids;
    // Setting index 9 in an empty table makes ten entries, the first nine of them 0 and so still
    // on their defaults.
    if (ids.size() <= static_cast<size_t>(index))
        ids.resize(static_cast<size_t>(index) + 1, 0);
    ids[static_cast<size_t>(index)] = value;
}

void buildFontSymbolTable(const std::vector<std::vector<wchar_t>>& rows, const std::vector<int32_t>& values)
{
    Tables& t = tables();

    t.rows.clear();
    // A row without a value, or a value without a row, is dropped.
    for (size_t i = 0; i < rows.size() && i < values.size(); ++i) {
        FontSymbolRow row;
        row.codes.assign(rows[i].begin(), rows[i].end());
        row.value = values[i];
        t.rows.push_back(std::move(row));
    }

    // Later steps overwrite earlier ones where the game core reports one code twice.
    t.texts.clear();
    nameRowStart(t, yieldSymbols, 0, true);
    nameRowStart(t, commerceSymbols, 1, true);

    t.codes.clear();
    nameRowStart(t, yieldSymbols, 0, false);
    nameRowStart(t, commerceSymbols, 1, false);
    for (size_t i = 0; i < specialSymbols.size(); ++i)
        t.codes[specialSymbols[i].name] = codeOf(fontSymbolId(static_cast<int32_t>(i)));

    // The texts of row 2 alternate by position: codes 0, 2, 4 get the cross, codes 1, 3, 5 the
    // sparkle.
    if (t.rows.size() > 2) {
        const std::wstring cross = platform::wideFromUtf8("\u271D");
        const std::wstring sparkle = platform::wideFromUtf8("\u2726");
        const auto& codes = t.rows[2].codes;
        for (size_t i = 0; i < codes.size(); ++i)
            t.texts[codeOf(codes[i])] = i % 2 == 0 ? cross : sparkle;
    }
    // The lookup creates the entry if needed, so these codes end up with an empty text and
    // disappear from converted text, even one that lies outside the font's code range.
    if (t.rows.size() > 3) {
        for (int32_t code : t.rows[3].codes)
            t.texts[codeOf(code)].clear();
    }
    // Runs after the rows so that a special symbol's text wins over whatever a row gave the same
    // code.
    for (size_t i = 0; i < specialSymbols.size(); ++i)
        t.texts[codeOf(fontSymbolId(static_cast<int32_t>(i)))] =
            platform::wideFromUtf8(specialSymbols[i].text);

    t.textRange = {1, 0};
    for (const auto& [code, text] : t.texts) {
        const auto c = static_cast<wchar_t>(code);
        // The first code replaces the empty range outright; otherwise its 1 and 0 would enter the
        // minimum. Codes 8500 and 8490 give {8490, 8500}.
        if (t.textRange.first > t.textRange.second)
            t.textRange = {c, c};
        t.textRange = {std::min(t.textRange.first, c), std::max(t.textRange.second, c)};
    }
}

std::optional<uint16_t> fontSymbolCode(std::wstring_view name)
{
    const auto& codes = tables().codes;
    const auto found = codes.find(name);
    if (found == codes.end())
        return std::nullopt;
    return found->second;
}

const std::wstring* fontSymbolText(wchar_t code)
{
    const auto& texts = tables().texts;
    // Where wchar_t has 32 bits, cutting a wider character to 16 would find a wrong symbol:
    // 0x12123 would be looked up as 0x2123, which is 8483.
    if (texts.empty() || static_cast<uint32_t>(code) > 0xFFFF)
        return nullptr;
    const auto found = texts.find(static_cast<uint16_t>(code));
    return found == texts.end() ? nullptr : &found->second;
}

std::pair<wchar_t, wchar_t> fontSymbolTextRange()
{
    return tables().textRange;
}

const std::vector<FontSymbolRow>& fontSymbolRows()
{
    return tables().rows;
}

} // namespace vrn::texts
