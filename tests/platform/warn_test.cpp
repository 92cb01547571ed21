/*
 * Checks that warn writes one prefixed line to stderr for each call, and that braces stay as they
 * are when no arguments follow.
 */
#include "platform/warn.hpp"

#include <gtest/gtest.h>

namespace {

TEST(Warn, WritesOnePrefixedLineWithOrWithoutFormatArguments)
{
    testing::internal::CaptureStderr();
    vrn::platform::warn("plain {} braces stay");
    vrn::platform::warn("sound {}: {}", "click", 3);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] plain {} braces stay\n[vrncore] sound click: 3\n");
}

} // namespace
