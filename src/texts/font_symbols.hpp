#pragma once
// The game font's symbols: characters in a private range of codes that stand for small pictures (yields,
// commerce, happiness, religions...). The game core assigns the codes and reports them at start-up; these
// tables name them for [ICON_...] tags, give their Unicode stand-ins for plain text, and keep the rows for
// the map window's font atlas.
//
// The tables are program-wide. They are filled on the main thread at start-up (the id table while the game
// core loads its XML, the rest by buildFontSymbolTable) and only read afterwards, from any thread.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vrn::texts {

inline constexpr int32_t firstFontSymbolCode = 8483;
inline constexpr int32_t lastFontSymbolCode = 13482;
// The symbol indices the game font has room for (index i defaults to code 8483 + i).
inline constexpr int32_t fontSymbolIndexCount = lastFontSymbolCode - firstFontSymbolCode + 1;
// Symbols per row of the game font, as the game core is told to assign them.
inline constexpr int32_t fontSymbolsPerRow = 25;

constexpr bool isFontSymbolCode(int64_t code)
{
    return code >= firstFontSymbolCode && code <= lastFontSymbolCode;
}

// One row of the game font as the game core reported it.
struct FontSymbolRow
{
    std::vector<int32_t> codes;
    int32_t value = 0;
};

// The game core's code for a symbol index: a negative index, an index never set or one set to 0 maps to
// index + 8483.
int32_t fontSymbolId(int32_t index);
// Stores the game core's code for a symbol index; an index outside 0..fontSymbolIndexCount-1 is ignored.
void setFontSymbolId(int32_t index, int32_t value);

// Rebuilds the name, text and row tables from the game core's symbol rows (one vector of characters per
// row) and its per-row values; the id table must be complete by then.
void buildFontSymbolTable(const std::vector<std::vector<wchar_t>>& rows, const std::vector<int32_t>& values);

// Start-up's form: has the game core's text manager (GkGameTextMgr::GetInstance()) assign the symbol
// codes from 8483, 25 to a row, and builds the tables from the rows it reports.
template <typename TextManager> void buildFontSymbolTable(TextManager& manager)
{
    manager.assignFontIds(firstFontSymbolCode, fontSymbolsPerRow);
    std::vector<std::vector<wchar_t>> rows;
    std::vector<int32_t> values;
    manager.getFontSymbols(rows, values);
    buildFontSymbolTable(rows, values);
}

// The code of a symbol name ("FOOD", "GREATPEOPLE", ...); empty when the name is unknown.
std::optional<uint16_t> fontSymbolCode(std::wstring_view name);
// The Unicode stand-in of a symbol code in plain text, or null when the code has none.
const std::wstring* fontSymbolText(wchar_t code);
// The lowest and highest codes that have a Unicode stand-in ({1, 0} while there is none), so that a
// conversion can pass over every other character without a lookup.
std::pair<wchar_t, wchar_t> fontSymbolTextRange();
const std::vector<FontSymbolRow>& fontSymbolRows();

} // namespace vrn::texts
