#pragma once
// Walks a thread's stack from the registers a signal saved, inside that signal's handler. The unwinder
// finds each frame's unwind table through the loader's lock-free object lookup and is handed the table
// itself, so the walk never iterates the loader's list (which takes its lock and may be half-updated by the
// very code the signal interrupted); it allocates nothing and takes no lock.
#include <cstdint>

namespace vrn::platform {

struct StackFrame
{
    std::uintptr_t address = 0;
    // A return address: the call that made the frame lies just before it. The interrupted instruction
    // itself (and the one after a signal frame) is not one.
    bool returnAddress = false;
};

// Loads the unwinder and readies it for handlers; call before any handler may walk. False when the
// unwinder is missing: walks then give the interrupted frame alone.
bool prepareStackWalks();

// The frames of the thread whose registers `signalContext` (a ucontext_t) holds, innermost first, at
// most `capacity`. A call through a bad pointer (an instruction address in no loaded object) starts at
// the caller. Allocates, locks and prints nothing.
int walkStackFrom(const void* signalContext, StackFrame* frames, int capacity);

} // namespace vrn::platform
