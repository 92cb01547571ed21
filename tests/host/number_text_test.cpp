// Numbers on the command line are read as the standard conversions read them, without the C locale.
#include "host/number_text.hpp"

#include <gtest/gtest.h>
#include <stdexcept>

namespace {

using vrn::host::NumberScanner;
using vrn::host::stodText;

TEST(NumberText, FloatsTakeOneSignAsTheStandardConversionDoes)
{
    // Reading stops at the first character that does not fit, so " 2.5s" gives 2.5. In "0x-1" and
    // "0xg" no hexadecimal digit follows the x, so just the leading 0 counts.
    const std::pair<const wchar_t*, double> accepted[] = {
        {L" 2.5s", 2.5},   {L"-1.5", -1.5}, {L"+4", 4.0},  {L"0x1p3", 8.0},
        {L"-0x10", -16.0}, {L"0x-1", 0.0},  {L"0xg", 0.0}, {L"1e2x", 100.0},
    };
    for (const auto& [text, value] : accepted)
        EXPECT_DOUBLE_EQ(stodText(text), value) << static_cast<const void*>(text);

    // A second sign, or a blank after the sign, leaves no number at all, which must throw.
    for (const wchar_t* text : {L"--5", L"+-5", L"-+5", L"- 5", L"", L"x1"}) {
        try {
            stodText(text);
            ADD_FAILURE() << "accepted a value with no number";
        } catch (const std::invalid_argument& error) {
            EXPECT_STREQ(error.what(), "invalid stod argument");
        }
    }
}

TEST(NumberText, AScannedFloatWithTwoSignsIsNotRead)
{
    NumberScanner scanner(L"--3");
    EXPECT_FALSE(scanner.scanFloat().has_value());
    NumberScanner hex(L"0x-1");
    EXPECT_EQ(hex.scanFloat(), 0.0f);
    // The x is still there to be read: the failed hexadecimal prefix consumed only the 0.
    EXPECT_TRUE(hex.literal(L'x'));
}

} // namespace
