#pragma once
// Text as it crosses the boundary. Wide text is UTF-16 held one code unit per wchar_t, narrow text is
// UTF-8; both sides share one standard library, so string objects are passed by reference and filled in
// place, never released by the other side.
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

// The wide string of the game's SDK: a standard wide string with the constructors the game core uses.
class GkWString : public std::wstring
{
public:
    GkWString() = default;
    GkWString(const std::wstring& text) : std::wstring(text) {}
    GkWString(std::wstring&& text) : std::wstring(std::move(text)) {}
    explicit GkWString(const char* narrow) { copyNarrow(narrow); }
    GkWString(const wchar_t* wide)
    {
        if (wide)
            assign(wide);
    }

    // Replaces the text with the narrow text widened; null or empty text empties the string, so a copy
    // never leaves an earlier text behind. Defined by the engine's text conversions (src/platform), which
    // every side links: the SDK's headers stand alone.
    void copyNarrow(const char* narrow);
};

// One argument substituted into a game text: an integer, a floating-point value or a wide text (a plain
// text or a text key). Typed arguments take the place of a C variable argument list, whose layout the
// two sides cannot check.
using GkTextArg = std::variant<std::int64_t, double, std::wstring>;
using GkTextArgs = std::vector<GkTextArg>;
