#include "platform/crash_signals.hpp"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cxxabi.h>
#include <dlfcn.h>
#include <execinfo.h>
#include <ucontext.h>
#include <unistd.h>

namespace vrn::platform {

namespace {

constexpr int fatalSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGTRAP, SIGABRT};

// Room for the handler's own frames, the unwinder, symbol lookup and demangling.
constexpr std::size_t crashStackSize = 256 * 1024;

// A fault this far below the stack pointer (or within a page above it) is taken as running off the stack.
constexpr std::uintptr_t stackOverflowReach = 64 * 1024;
constexpr std::uintptr_t pageSize = 4096;

// x86-64 page-fault error code: bit 1 is set for a write.
constexpr greg_t pageFaultWrite = 2;

std::atomic<CrashFilter> installedFilter{nullptr};

// The demangler reallocates into this buffer; it is prepared up front so that a crash normally finds it
// big enough. One thread at a time uses it; another crashing thread meanwhile prints the raw name.
char* demangleBuffer = nullptr;
std::size_t demangleSize = 0;
std::atomic_flag demangleBusy = ATOMIC_FLAG_INIT;

void onFatalSignal(int signal, siginfo_t* info, void* rawContext)
{
    const auto* context = static_cast<const ucontext_t*>(rawContext);
    const auto pc = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RIP]);
    const auto sp = static_cast<std::uintptr_t>(context->uc_mcontext.gregs[REG_RSP]);
    const bool kernelFault = info->si_code > 0;
    const auto faultAddress = reinterpret_cast<std::uintptr_t>(info->si_addr);

    CrashRecord record;
    record.code = crashCodeFor(signal, info->si_code, kernelFault, faultAddress, sp);
    record.address = reinterpret_cast<const void*>(pc);
    if (record.code == exceptionAccessViolation && kernelFault) {
        record.parameterCount = 2;
        record.parameters[0] = (context->uc_mcontext.gregs[REG_ERR] & pageFaultWrite) != 0 ? 1 : 0;
        record.parameters[1] = faultAddress;
    }
    if (const CrashFilter filter = installedFilter.load())
        filter(record);

    // The crash proceeds as if nobody had looked: the signal is blocked here, so it arrives again with its
    // default action as soon as the handler returns, and the exit status tells which signal ended us.
    struct sigaction defaults = {};
    defaults.sa_handler = SIG_DFL;
    sigemptyset(&defaults.sa_mask);
    sigaction(signal, &defaults, nullptr);
    raise(signal);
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
    if (!demangleBuffer) {
        demangleSize = 4096;
        demangleBuffer = static_cast<char*>(std::malloc(demangleSize));
        if (!demangleBuffer)
            demangleSize = 0;
    }
    // The first stack walk loads the unwinder's library; that must not happen inside a handler.
    void* warmUp[4];
    backtrace(warmUp, 4);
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

int walkCrashStack(const CrashRecord& record, void** frames, int capacity)
{
    // The walk starts in this handler; the crashed frame is the one whose address is the faulting
    // instruction (the unwinder reports a signal frame's exact address, not a return address).
    constexpr int handlerFrames = 16;
    void* all[256];
    const int wanted = std::min(capacity + handlerFrames, static_cast<int>(std::size(all)));
    const int count = backtrace(all, wanted);
    int first = 0;
    for (int i = 0; i < count; ++i)
        if (all[i] == record.address) {
            first = i;
            break;
        }
    const int kept = std::min(count - first, capacity);
    std::copy_n(all + first, kept, frames);
    return kept;
}

void symbolizeFrame(const void* address, FrameSymbol& frame)
{
    frame = FrameSymbol();
    Dl_info info = {};
    if (dladdr(address, &info) == 0 || !info.dli_fname || !*info.dli_fname) {
        std::strcpy(frame.module, "?");
        return;
    }
    const char* slash = std::strrchr(info.dli_fname, '/');
    const char* file = slash ? slash + 1 : info.dli_fname;
    std::strncpy(frame.module, *file ? file : "?", sizeof(frame.module) - 1);
    if (!info.dli_sname || !info.dli_saddr)
        return;
    frame.displacement =
        reinterpret_cast<std::uintptr_t>(address) - reinterpret_cast<std::uintptr_t>(info.dli_saddr);

    const char* name = info.dli_sname;
    bool holdsBuffer = false;
    if (demangleBuffer && !demangleBusy.test_and_set()) {
        holdsBuffer = true;
        int status = 0;
        std::size_t size = demangleSize;
        if (char* demangled = abi::__cxa_demangle(info.dli_sname, demangleBuffer, &size, &status)) {
            // A name that did not fit comes back in a bigger buffer (the old one freed), with its size.
            demangleBuffer = demangled;
            demangleSize = size;
            if (status == 0)
                name = demangled;
        }
    }
    std::strncpy(frame.symbol, name, sizeof(frame.symbol) - 1);
    if (holdsBuffer)
        demangleBusy.clear();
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
