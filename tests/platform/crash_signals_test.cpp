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

TEST(CrashSignals, FramesAreNamedByModuleFileAndDemangledSymbol)
{
    // Demangling needs the buffer the installation prepares; a crash here still ends the test run.
    installCrashHandlers([](const CrashRecord&) { return 1; });

    FrameSymbol frame;
    symbolizeFrame(reinterpret_cast<const void*>(&::write), frame);
    EXPECT_EQ(std::string(frame.module).rfind("libc.so", 0), 0u) << frame.module;
    // The C library exports the function under more than one name.
    EXPECT_TRUE(std::string(frame.symbol).ends_with("write")) << frame.symbol;
    EXPECT_EQ(frame.displacement, 0u);

    void (*terminate)() = &std::terminate;
    symbolizeFrame(reinterpret_cast<const char*>(terminate) + 1, frame);
    EXPECT_EQ(std::string(frame.module).rfind("libstdc++.so", 0), 0u) << frame.module;
    EXPECT_EQ(std::string(frame.symbol), "std::terminate()");
    EXPECT_EQ(frame.displacement, 1u);

    symbolizeFrame(reinterpret_cast<const void*>(0x10), frame);
    EXPECT_EQ(std::string(frame.module), "?");
    EXPECT_EQ(std::string(frame.symbol), "");
}

} // namespace
} // namespace vrn::platform
