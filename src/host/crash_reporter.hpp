#pragma once
// The report printed when the process meets a fault that nothing handles: the exception, then the
// symbolised stack of the thread that faulted, on the error stream. Installed once at start-up and never
// removed; the game core cannot replace it (its own requests are answered without effect).
#include "host/crash_line.hpp"
#include "platform/crash_signals.hpp"

namespace vrn::host {

// Frames printed at most.
constexpr int crashFrameLimit = 40;

// The unhandled-exception filter: prints the report and answers 1, so the process ends after it.
int crashFilter(const vrn::platform::CrashRecord& record);

// Makes `crashFilter` the process's filter for fatal signals.
void installCrashReporter();

// The exception line, from its leading line feed to its closing one.
void formatCrashHeader(const vrn::platform::CrashRecord& record, CrashLine& line);

// The line of frame `number` at `address`.
void formatCrashFrame(int number, const void* address, const vrn::platform::FrameSymbol& symbol,
                      CrashLine& line);

} // namespace vrn::host
