/*
 * Checks the text a crash report is built from, without any crash taking place. Small builders
 * fill crash records and stack frames by hand, the formatters append to a CrashLine, and the
 * finished view is compared with an exact string. The number formatting is held against snprintf
 * instead, so those expectations follow the C runtime the test runs on, including how it prints a
 * null pointer. The remaining tests cover what happens at the limits: a full line and an overlong
 * symbol name.
 */
#include "host/crash_reporter.hpp"

#include <cstdio>
#include <cstring>
#include <gtest/gtest.h>
#include <string>

namespace vrn::host {
namespace {

using vrn::platform::CrashRecord;
using vrn::platform::FrameSymbol;

// What the C runtime prints for a format, to hold the signal-safe formatting against.
template <typename... Args> std::string printed(const char* format, Args... args)
{
    char text[2048];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

const std::uintptr_t sampleValues[] = {0, 1, 0xabc, 0x7fffdeadbeef, 0xffffffffffffffffull};

TEST(CrashLine, NumbersReadAsTheRuntimePrintsThem)
{
    // 0xabc, for example, must give 0xabc|00000ABC|abc: the middle form is padded to eight digits,
    // the last is not. The mask keeps the low 32 bits, so 0x7fffdeadbeef shows DEADBEEF there.
    for (std::uintptr_t value : sampleValues) {
        CrashLine line;
        line.pointer(value).text("|").hexUpper(value & 0xffffffffu, 8).text("|").hexLower(value);
        EXPECT_EQ(line.view(), printed("%p|%08lX|%llx", reinterpret_cast<void*>(value),
                                       static_cast<unsigned long>(value & 0xffffffffu),
                                       static_cast<unsigned long long>(value)));
    }
    // The width is a minimum, padded on the right: 7 becomes "#7 |", while 123 keeps all its
    // digits.
    for (long long number : {0LL, 7LL, 39LL, 123LL, -4LL}) {
        CrashLine line;
        line.text("#").decimalLeft(number, 2).text("|");
        EXPECT_EQ(line.view(), printed("#%-2d|", static_cast<int>(number)));
    }
}

TEST(CrashLine, TextBeyondTheCapacityIsDropped)
{
    CrashLine line;
    // The text alone overfills the line by 50 characters, so the pointer and number appended after
    // it must leave no trace either.
    const std::string longText(CrashLine::capacity + 50, 'x');
    line.text(longText).pointer(0x1234).decimalLeft(5, 4);
    EXPECT_EQ(line.view(), longText.substr(0, CrashLine::capacity));
}

// Both parameters are stored whatever the count says, so a case can pair a count with values the
// formatter should ignore.
platform::CrashRecord record(std::uint32_t code, std::uintptr_t address, int parameterCount,
                             std::uintptr_t access, std::uintptr_t target)
{
    platform::CrashRecord result;
    result.code = code;
    result.address = reinterpret_cast<const void*>(address);
    result.parameterCount = parameterCount;
    result.parameters[0] = access;
    result.parameters[1] = target;
    return result;
}

TEST(CrashReporter, HeaderNamesTheExceptionAndForAnAccessViolationWhatWasAccessed)
{
    struct Case
    {
        platform::CrashRecord record;
        std::string expected;
    };
    // Access 1 reads as writing and 0 as reading. The fourth case carries the same kind of
    // parameters under another code, and they must not be printed.
    const Case cases[] = {
        {record(0xC0000005, 0x55550000a123, 2, 1, 0),
         "\n[vrncore] crash: exception 0xC0000005 at 0x55550000a123 "
         "(writing (nil))\n"},
        {record(0xC0000005, 0x401000, 2, 0, 0x10), "\n[vrncore] crash: exception 0xC0000005 at 0x401000 "
                                                   "(reading 0x10)\n"},
        // A raised access-violation signal carries no parameters: nothing to say about the access.
        {record(0xC0000005, 0x401000, 0, 0, 0), "\n[vrncore] crash: exception 0xC0000005 at 0x401000\n"},
        {record(0xC0000094, 0x401000, 2, 1, 0x10), "\n[vrncore] crash: exception 0xC0000094 at 0x401000\n"},
        {record(0x40000015, 0, 0, 0, 0), "\n[vrncore] crash: exception 0x40000015 at (nil)\n"},
    };
    for (const Case& c : cases) {
        CrashLine line;
        formatCrashHeader(c.record, line);
        EXPECT_EQ(line.view(), c.expected);
    }
}

platform::FrameSymbol symbol(const char* module, const char* name, std::uintptr_t displacement)
{
    platform::FrameSymbol result;
    std::strncpy(result.module, module, sizeof(result.module) - 1);
    std::strncpy(result.symbol, name, sizeof(result.symbol) - 1);
    result.displacement = displacement;
    return result;
}

TEST(CrashReporter, FrameLinesNameModuleAndSymbolOrFallBackToTheAddress)
{
    const void* address = reinterpret_cast<const void*>(0x7f0012345678);
    struct Case
    {
        int number;
        platform::FrameSymbol frame;
        std::string expected;
    };
    // Without a symbol name the whole address follows the module; with one, the displacement does
    // and the address is left out. Numbers are padded to two places, so the modules line up.
    const Case cases[] = {
        {0, symbol("libgame.so", "", 0), "  #0  libgame.so+0x7f0012345678\n"},
        {3, symbol("?", "", 0), "  #3  ?+0x7f0012345678\n"},
        {12, symbol("vrncore", "vrn::host::run(int, wchar_t**)", 0x2a),
         "  #12 vrncore!vrn::host::run(int, wchar_t**)+0x2a\n"},
    };
    for (const Case& c : cases) {
        CrashLine line;
        formatCrashFrame(c.number, address, c.frame, line);
        EXPECT_EQ(line.view(), c.expected);
    }
}

TEST(CrashReporter, SymbolNamesAreCutAt511Characters)
{
    platform::FrameSymbol frame;
    std::strcpy(frame.module, "m");
    // The array is filled to its last byte with no terminator, so the formatter has to bound its
    // own read.
    std::memset(frame.symbol, 'f', sizeof(frame.symbol));
    CrashLine line;
    formatCrashFrame(1, nullptr, frame, line);
    EXPECT_EQ(line.view(), "  #1  m!" + std::string(511, 'f') + "+0x0\n");
}

} // namespace
} // namespace vrn::host
