#include "platform/crash_signals.hpp"

#include "platform/code_index.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <pthread.h>
#include <ucontext.h>
#include <unistd.h>

namespace vrn::platform {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

// Room for the handler's own frames, the unwinder and symbol lookup.
constexpr std::size_t crashStackSize = 256 * 1024;

// A fault this far below the stack pointer (or within a page above it) is taken as running off the stack.
constexpr std::uintptr_t stackOverflowReach = 64 * 1024;
constexpr std::uintptr_t pageSize = 4096;

// x86-64 page-fault error code: bit 1 is set for a write.
constexpr greg_t pageFaultWrite = 2;

std::atomic<CrashFilter> installedFilter{nullptr};
// The signal of the first crash being reported, which the alarm ends the process with.
std::atomic<int> reportedSignal{0};

[[noreturn]] void dieBy(int signal)
{
    // The signal is blocked while its handler runs: with its default action back, it ends the process as
    // soon as it is let through, and the exit status tells which signal ended us.
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal, &defaults, nullptr);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    raise(signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    // A signal that the default action ignores (none of ours) or that was caught again ends us here.
    _exit(128 + signal);
}

void onReportStalled(int)
{
    const int signal = reportedSignal.load();
    dieBy(signal != 0 ? signal : SIGABRT);
}

void startAlarm(int signal)
{
    int none = 0;
    if (!reportedSignal.compare_exchange_strong(none, signal))
        return;
    struct sigaction action = {};
    action.sa_handler = onReportStalled;
    action.sa_flags = SA_ONSTACK;
    sigfillset(&action.sa_mask);
    sigaction(SIGALRM, &action, nullptr);
    sigset_t alarmOnly;
    sigemptyset(&alarmOnly);
    sigaddset(&alarmOnly, SIGALRM);
    pthread_sigmask(SIG_UNBLOCK, &alarmOnly, nullptr);
    alarm(crashReportSeconds);
}

void onFatalSignal(int signal, siginfo_t* info, void* rawContext)
{
    startAlarm(signal);
    const auto* context = static_cast<const ucontext_t*>(rawContext);
    const auto pc = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    const auto sp = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
    const bool kernelFault = info->si_code > 0;
    const auto faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);

    CrashRecord record;
    record.code = crashCodeFor(signal, info->si_code, kernelFault, faultAddress, sp);
    record.address = reinterpret_cast<const void*>(pc);
    record.context = rawContext;
    if (record.code == exceptionAccessViolation && kernelFault) {
        record.parameterCount = 2;
        record.parameters[0] = (context->uc_mcontext.gregs[REG_ERR] & pageFaultWrite) != 0 ? 1 : 0;
        record.parameters[1] = faultAddress;
    }
    if (const CrashFilter filter = installedFilter.load())
        filter(record);
    dieBy(signal);
}

void copyText(char* target, std::size_t size, const char* text)
{
    std::size_t i = 0;
    for (; text && text[i] != '\0' && i + 1 < size; ++i)
        target[i] = text[i];
    target[i] = '\0';
}

} // namespace

namespace {

// A thread's alternate stack, kept for the thread's whole life (a handler may need it at any moment) and
// given back when the thread ends.
struct CrashStack
{
    void* memory = nullptr;
    ~CrashStack()
    {
        if (!memory)
            return;
        stack_t off = {};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
        std::free(memory);
    }
};
thread_local CrashStack ownCrashStack;

} // namespace

bool prepareCrashStack()
{
    stack_t current = {};
    if (sigaltstack(nullptr, &current) == 0 && !(current.ss_flags & SS_DISABLE) &&
        current.ss_size >= crashStackSize)
        return true;
    void* memory = std::malloc(crashStackSize);
    if (!memory)
        return false;
    stack_t stack = {};
    stack.ss_sp = memory;
    stack.ss_size = crashStackSize;
    if (sigaltstack(&stack, nullptr) != 0) {
        std::free(memory);
        return false;
    }
    ownCrashStack.memory = memory;
    return true;
}

void installCrashHandlers(CrashFilter filter)
{
    installedFilter.store(filter);
    prepareStackWalks();
    refreshCodeIndex();
    prepareCrashStack();

    struct sigaction action = {};
    action.sa_sigaction = onFatalSignal;
    action.sa_flags = SA_SIGINFO | SA_ONSTACK;
    // A second fatal signal while reporting is not handled further: being blocked, it ends the process.
    sigemptyset(&action.sa_mask);
    for (int signal : fatalSignals)
        sigaddset(&action.sa_mask, signal);
    for (int signal : fatalSignals)
        sigaction(signal, &action, nullptr);
}

std::uint32_t crashCodeFor(int signal, int signalCode, bool kernelFault, std::uintptr_t faultAddress,
                           std::uintptr_t stackPointer)
{
    switch (signal) {
    case SIGSEGV:
    case SIGBUS:
        if (kernelFault && faultAddress + stackOverflowReach >= stackPointer &&
            faultAddress < stackPointer + pageSize && stackPointer >= stackOverflowReach)
            return exceptionStackOverflow;
        return exceptionAccessViolation;
    case SIGILL:
        return exceptionIllegalInstruction;
    case SIGFPE:
        if (!kernelFault)
            return exceptionIntegerDivideByZero;
        switch (signalCode) {
        case FPE_INTOVF:
            return exceptionIntegerOverflow;
        case FPE_FLTDIV:
            return exceptionFloatDivideByZero;
        case FPE_FLTOVF:
            return exceptionFloatOverflow;
        case FPE_FLTUND:
            return exceptionFloatUnderflow;
        case FPE_FLTRES:
            return exceptionFloatInexactResult;
        case FPE_FLTINV:
        case FPE_FLTSUB:
            return exceptionFloatInvalidOperation;
        default:
            return exceptionIntegerDivideByZero;
        }
    case SIGTRAP:
        return exceptionBreakpoint;
    default:
        return exceptionFatalAppExit;
    }
}

int walkCrashStack(const CrashRecord& record, StackFrame* frames, int capacity)
{
    if (!record.context) {
        if (capacity <= 0)
            return 0;
        frames[0] = {reinterpret_cast<std::uintptr_t>(record.address), false};
        return 1;
    }
    return walkStackFrom(record.context, frames, capacity);
}

void symbolizeFrame(const StackFrame& frame, FrameSymbol& symbol)
{
    // A return address may already lie in the next function (after a call that does not return).
    const std::uintptr_t inside = frame.address - (frame.returnAddress ? 1 : 0);
    CodeLocation location;
    lookUpCode(inside, location);
    copyText(symbol.module, sizeof symbol.module, location.module ? location.module : "?");
    copyText(symbol.symbol, sizeof symbol.symbol, location.symbol);
    symbol.displacement = location.symbol ? frame.address - location.symbolStart : 0;
    copyText(symbol.file, sizeof symbol.file, location.file);
    symbol.line = location.file ? location.line : 0;
}

void writeCrashText(const char* text, std::size_t size)
{
    while (size > 0) {
        const ssize_t written = write(STDERR_FILENO, text, size);
        if (written < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        text += written;
        size -= static_cast<std::size_t>(written);
    }
}

} // namespace vrn::platform
