/*
 * Checks the conversions between UTF-8, wide strings made of UTF-16 units and paths, and the
 * escaping of outside text for one line of output. The tables pair inputs with the exact units or
 * bytes expected. Malformed input never makes a conversion fail: the converters put U+FFFD (EF BF
 * BD in UTF-8) in its place, while the escaper shows the offending bytes as hex.
 */
#include "platform/text.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Text, WideToUtf8PairsSurrogatesAndReplacesLoneOnes)
{
    // The pair D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. A lone half of either
    // kind becomes one U+FFFD, and the character after it is kept.
    const std::vector<std::pair<std::wstring, std::string>> cases = {
        {L"abc", "abc"},
        {std::wstring{0xE9}, "\xC3\xA9"},
        {std::wstring{0x20AC}, "\xE2\x82\xAC"},
        {std::wstring{0xD83D, 0xDE00}, "\xF0\x9F\x98\x80"},
        {std::wstring{0xD83D, L'x'}, "\xEF\xBF\xBDx"},
        {std::wstring{0xDE00}, "\xEF\xBF\xBD"},
        {std::wstring{L'a', 0xD83D}, "a\xEF\xBF\xBD"},
    };
    for (const auto& [wide, utf8] : cases)
        EXPECT_EQ(vrn::platform::utf8FromWide(wide), utf8);
}

// Cut to sixteen bits, 0x10041 and 0x110041 would both turn into 0x41, the letter A. The first is
// a valid code point and takes four bytes; the second lies above 0x10FFFF and is replaced.
// Likewise 0x1DE00 must not shrink to DE00 and pair with the D83D before it.
TEST(Text, WideValuesBeyondSixteenBitsNeverBecomeAnotherCharacter)
{
    // A literal such as L"\U0001F600" holds the code point itself in Linux's 32-bit wchar_t.
    const std::vector<std::pair<std::wstring, std::string>> cases = {
        {std::wstring{L'a', wchar_t(0x1F600), L'b'}, "a\xF0\x9F\x98\x80"
                                                     "b"},
        {std::wstring{wchar_t(0x10041)}, "\xF0\x90\x81\x81"},
        {std::wstring{wchar_t(0x110041)}, "\xEF\xBF\xBD"},
        {std::wstring{wchar_t(-1)}, "\xEF\xBF\xBD"},
        {std::wstring{wchar_t(0xD83D), wchar_t(0x1DE00)}, "\xEF\xBF\xBD\xF0\x9D\xB8\x80"},
    };
    for (const auto& [wide, utf8] : cases)
        EXPECT_EQ(vrn::platform::utf8FromWide(wide), utf8);
}

TEST(Text, Utf8ToWideGivesUtf16UnitsAndReplacesMalformedBytes)
{
    // Each byte of a malformed sequence gets its own U+FFFD, so C0 AF gives two and ED A0 80 gives
    // three. A four-byte character becomes two units even though wchar_t could hold it in one.
    const std::vector<std::pair<std::string, std::wstring>> cases = {
        {"\xF0\x9F\x98\x80", std::wstring{0xD83D, 0xDE00}},
        {"\xC3\xA9", std::wstring{0xE9}},
        {"\xC3", std::wstring{0xFFFD}},
        {"\xC0\xAF", std::wstring{0xFFFD, 0xFFFD}},             // overlong
        {"\xED\xA0\x80", std::wstring{0xFFFD, 0xFFFD, 0xFFFD}}, // encoded surrogate
        {"\x80z", std::wstring{0xFFFD, L'z'}},
    };
    for (const auto& [utf8, wide] : cases)
        EXPECT_EQ(vrn::platform::wideFromUtf8(utf8), wide);
}

TEST(Text, PathsRoundTripThroughWideText)
{
    // An accented letter and a surrogate pair both have to survive the path's narrow form.
    const std::wstring name{L'I', L'r', L'o', L'n', L' ', 0xE9, 0xD83D, 0xDE00};
    EXPECT_EQ(vrn::platform::pathWide(vrn::platform::pathFromWide(name)), name);
}

TEST(Text, OutsideTextIsEscapedAndCutForOneLine)
{
    const struct
    {
        std::string text;
        // Counts characters, not bytes: three two-byte letters with a limit of 2 keep four bytes
        // and then get the dots. A text that just fits, such as "abc" with 3, gets none.
        size_t max;
        std::string shown;
    } cases[] = {
        {"Mods\\Iron Vale\\", 80, "Mods\\Iron Vale\\"},    // backslashes of a path stay
        {"a\x1b[2Jb\x07\x7f", 80, "a\\x1B[2Jb\\x07\\x7F"}, // terminal escapes
        {"line\nnext\tcol\r", 80, "line\\nnext\\tcol\\x0D"},
        {"caf\xc3\xa9 \xe6\x97\xa5", 80, "caf\xc3\xa9 \xe6\x97\xa5"}, // UTF-8 as it is
        {"\xc2\x9b"
         "31m \xe2\x80\xae",
         80, "\\u{009B}31m \\u{202E}"},                         // C1 and a direction override
        {"bad\xff\xc3", 80, "bad\\xFF\\xC3"},                   // bytes that are no UTF-8
        {"\xc3\xa9\xc3\xa9\xc3\xa9", 2, "\xc3\xa9\xc3\xa9..."}, // cut by characters
        {"abc", 3, "abc"},
        {"", 0, ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vrn::platform::escapedForLine(c.text, c.max), c.shown) << c.text;
}

} // namespace
