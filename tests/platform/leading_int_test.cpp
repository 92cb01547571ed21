/*
 * Runs one table of texts through the narrow and the UTF-16 overload of parseLeadingInt, which
 * have to agree.
 */
#include "platform/leading_int.hpp"

#include <gtest/gtest.h>

namespace {

TEST(LeadingInt, ReadsLikeStrtolWithoutLocaleAndSaturates)
{
    struct Case
    {
        std::string_view text;
        std::int32_t value;
    };
    // Reading stops at the first character that is no digit, so "+8,5" gives 8, and a text without
    // leading digits gives 0.
    const Case cases[] = {
        {"42", 42},
        {" \t\n-17px", -17},
        {"+8,5", 8},
        {"", 0},
        {"-", 0},
        {"x12", 0},
        {"2147483647", 2147483647},
        {"2147483648", 2147483647},
        {"-2147483648", -2147483647 - 1},
        {"-99999999999999999999999", -2147483647 - 1},
        {"00000000000000000000000000000007", 7},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vrn::platform::parseLeadingInt(c.text), c.value) << c.text;
        // The table is plain ASCII, so widening each char keeps the text.
        const std::u16string wide(c.text.begin(), c.text.end());
        EXPECT_EQ(vrn::platform::parseLeadingInt(std::u16string_view(wide)), c.value) << c.text;
    }
}

} // namespace
