#pragma once
// Fatal signals seen as the game's platform sees an unhandled exception: a record with the exception code,
// the faulting instruction and, for an access violation, what was accessed. The handlers run on an
// alternate stack, so a stack overflow still gets its report. Everything reached from the filter runs
// inside a signal handler, perhaps over a corrupted heap or with the loader's lock held by anyone: it
// allocates, locks and prints nothing, and names frames from tables read before the crash. An alarm ends
// a report that stalls all the same, by the crash's own signal.
#include "platform/stack_walk.hpp"

#include <cstddef>
#include <cstdint>

namespace vrn::platform {

constexpr std::uint32_t exceptionAccessViolation = 0xC0000005;
constexpr std::uint32_t exceptionStackOverflow = 0xC00000FD;
constexpr std::uint32_t exceptionIllegalInstruction = 0xC000001D;
constexpr std::uint32_t exceptionIntegerDivideByZero = 0xC0000094;
constexpr std::uint32_t exceptionIntegerOverflow = 0xC0000095;
constexpr std::uint32_t exceptionFloatDivideByZero = 0xC000008E;
constexpr std::uint32_t exceptionFloatInexactResult = 0xC000008F;
constexpr std::uint32_t exceptionFloatInvalidOperation = 0xC0000090;
constexpr std::uint32_t exceptionFloatOverflow = 0xC0000091;
constexpr std::uint32_t exceptionFloatUnderflow = 0xC0000093;
constexpr std::uint32_t exceptionBreakpoint = 0x80000003;
constexpr std::uint32_t exceptionFatalAppExit = 0x40000015;

struct CrashRecord
{
    std::uint32_t code = 0;
    const void* address = nullptr; // the faulting instruction
    int parameterCount = 0;        // 2 for an access violation: {0 read / 1 write, the address}
    std::uintptr_t parameters[2] = {};
    const void* context = nullptr; // the faulting thread's saved registers (a ucontext_t)
};

// Answers 1 when the process is to end after it (the only answer the handlers act on).
using CrashFilter = int (*)(const CrashRecord& record);

// Seconds a report may take before the alarm ends the process.
constexpr unsigned crashReportSeconds = 5;

// Installs `filter` for the fatal signals (SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT), reads the
// names of the loaded code and gives the calling thread its alternate stack. After the filter the process
// ends by the signal's default action.
void installCrashHandlers(CrashFilter filter);

// Gives the calling thread an alternate signal stack (threads do not inherit one). False when it failed.
bool prepareCrashStack();

// The exception code for a signal. `kernelFault` is true when the kernel raised it for an instruction
// (not kill or raise); a segmentation fault close below the stack pointer is a stack overflow.
std::uint32_t crashCodeFor(int signal, int signalCode, bool kernelFault, std::uintptr_t faultAddress,
                           std::uintptr_t stackPointer);

// The faulting thread's frames from the faulting instruction outwards, at most `capacity`. Call it from
// the filter.
int walkCrashStack(const CrashRecord& record, StackFrame* frames, int capacity);

struct FrameSymbol
{
    char module[256] = {}; // the file name of the module, "?" when the address lies in none
    char symbol[512] = {}; // the demangled symbol, empty when there is none
    std::uintptr_t displacement = 0;
    char file[512] = {}; // the source file, empty without line information
    unsigned long line = 0;
};

// Names the module, symbol and source line of a frame from what the installation read.
void symbolizeFrame(const StackFrame& frame, FrameSymbol& symbol);

// Writes all of `text` to the error stream with write(2).
void writeCrashText(const char* text, std::size_t size);

} // namespace vrn::platform
