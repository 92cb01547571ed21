/*
 * Checks two steps of crash reporting: turning a signal into an exception code, and turning an
 * address into a module, symbol and source line. The first test runs a table of signals through
 * crashCodeFor with one fixed stack pointer. The second resolves real addresses from this program,
 * the C library and the C++ runtime, so it depends on how the test binary is named and built.
 */
#include "platform/crash_signals.hpp"

#include <csignal>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

namespace vrn::platform {
namespace {

TEST(CrashSignals, SignalsBecomeTheExceptionCodesOfTheirFaults)
{
    const std::uintptr_t sp = 0x7ffd00100000;
    struct Case
    {
        int signal;
        int signalCode;
        bool kernelFault;
        std::uintptr_t faultAddress;
        std::uint32_t expected;
    };
    // The same SIGSEGV changes meaning with its distance below sp: 8 bytes and 60 KiB count as
    // stack overflow, 200 KiB as an access violation. A signal sent by a process carries no real
    // fault address, so the SI_USER row stays an access violation even at sp - 8.
    const Case cases[] = {
        {SIGSEGV, SEGV_MAPERR, true, 0, exceptionAccessViolation},
        {SIGBUS, BUS_ADRERR, true, 0x1000, exceptionAccessViolation},
        {SIGSEGV, SEGV_MAPERR, true, sp - 8, exceptionStackOverflow},
        {SIGSEGV, SEGV_MAPERR, true, sp - 60 * 1024, exceptionStackOverflow},
        {SIGSEGV, SEGV_MAPERR, true, sp - 200 * 1024, exceptionAccessViolation},
        {SIGSEGV, SI_USER, false, sp - 8, exceptionAccessViolation},
        {SIGILL, ILL_ILLOPN, true, 0, exceptionIllegalInstruction},
        {SIGFPE, FPE_INTDIV, true, 0, exceptionIntegerDivideByZero},
        {SIGFPE, FPE_FLTINV, true, 0, exceptionFloatInvalidOperation},
        {SIGTRAP, SI_KERNEL, true, 0, exceptionBreakpoint},
        {SIGABRT, SI_TKILL, false, 0, exceptionFatalAppExit},
    };
    for (const Case& c : cases)
        EXPECT_EQ(crashCodeFor(c.signal, c.signalCode, c.kernelFault, c.faultAddress, sp), c.expected)
            << c.signal << " at " << c.faultAddress;
}

// Must stay directly above the function, as the + 1 counts on its signature being the next line.
constexpr unsigned long helperFirstLine = __LINE__ + 1;
[[gnu::noinline]] int unexportedHelper(int value)
{
    // Keeps the compiler from treating the function as free of side effects and dropping calls to
    // it.
    asm volatile("" ::: "memory");
    return value * 3;
}
constexpr unsigned long helperLastLine = __LINE__ - 1;

TEST(CrashSignals, FramesAreNamedFromTheSymbolTablesOfTheProgramAndItsLibraries)
{
    installCrashHandlers([](const platform::CrashRecord&) { return 1; });
    const auto at = [](const void* address, std::uintptr_t offset, bool returnAddress) {
        platform::FrameSymbol frame;
        symbolizeFrame({reinterpret_cast<std::uintptr_t>(address) + offset, returnAddress}, frame);
        return frame;
    };

    // A function of the program's own, exported by nobody, with its source line.
    platform::FrameSymbol frame = at(reinterpret_cast<const void*>(&unexportedHelper), 0, false);
    // This is the executable's file name, so renaming the test target breaks the check.
    EXPECT_EQ(std::string(frame.module), "platform_tests");
    EXPECT_EQ(std::string(frame.symbol), "vrn::platform::(anonymous namespace)::unexportedHelper(int)");
    EXPECT_EQ(frame.displacement, 0u);
    EXPECT_TRUE(std::string(frame.file).ends_with("crash_signals_test.cpp")) << frame.file;
    EXPECT_GE(frame.line, helperFirstLine);
    EXPECT_LE(frame.line, helperLastLine);

    // The C library exports the function under more than one name (getpid and __getpid); no sanitizer
    // runtime stands in for it, as one does for write.
    frame = at(reinterpret_cast<const void*>(&::getpid), 0, false);
    // A zero result from rfind at position 0 means a prefix match, so a suffix such as ".6" is
    // accepted.
    EXPECT_EQ(std::string(frame.module).rfind("libc.so", 0), 0u) << frame.module;
    EXPECT_TRUE(std::string(frame.symbol).ends_with("getpid")) << frame.symbol;
    EXPECT_EQ(frame.displacement, 0u);

    // A return address is named by the call before it, and its displacement is its own.
    void (*terminate)() = &std::terminate;
    // Offset 2 leaves room to step back and still land inside the function.
    frame = at(reinterpret_cast<const void*>(terminate), 2, true);
    EXPECT_EQ(std::string(frame.module).rfind("libstdc++.so", 0), 0u) << frame.module;
    EXPECT_EQ(std::string(frame.symbol), "std::terminate()");
    EXPECT_EQ(frame.displacement, 2u);
    EXPECT_EQ(std::string(frame.file), "");

    frame = at(reinterpret_cast<const void*>(0x10), 0, false);
    EXPECT_EQ(std::string(frame.module), "?");
    EXPECT_EQ(std::string(frame.symbol), "");
}

} // namespace
} // namespace vrn::platform
