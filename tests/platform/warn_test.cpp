#include "platform/warn.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Warn, WritesOnePrefixedLineWithOrWithoutFormatArguments)
{
    testing::internal::CaptureStderr();
    vrn::warn("plain {} braces stay");
    vrn::warn("sound {}: {}", "click", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] plain {} braces stay\n[vrncore] sound click: 3\n");
}

} // namespace
