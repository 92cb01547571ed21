#include "host/crash_reporter.hpp"

#include <cstring>

namespace vrn::host {

namespace {

void write(const CrashLine& line)
{
    vrn::platform::writeCrashText(line.view().data(), line.view().size());
}

} // namespace

void formatCrashHeader(const vrn::platform::CrashRecord& record, CrashLine& line)
{
    line.text("\n[vrncore] crash: exception 0x")
        .hexUpper(record.code, 8)
        .text(" at ")
        .pointer(reinterpret_cast<std::uintptr_t>(record.address));
    if (record.code == vrn::platform::exceptionAccessViolation && record.parameterCount >= 2)
        line.text(" (")
            .text(record.parameters[0] == 0 ? "reading" : "writing")
            .text(" ")
            .pointer(record.parameters[1])
            .text(")");
    line.text("\n");
}

void formatCrashFrame(int number, const void* address, const vrn::platform::FrameSymbol& symbol,
                      CrashLine& line)
{
    line.text("  #").decimalLeft(number, 2).text(" ").text(symbol.module);
    if (symbol.symbol[0] == '\0') {
        line.text("+").pointer(reinterpret_cast<std::uintptr_t>(address)).text("\n");
        return;
    }
    // Symbol names are cut at 511 characters, as the symbol lookup gives them.
    const std::string_view name(symbol.symbol, strnlen(symbol.symbol, 511));
    line.text("!").text(name);
    if (symbol.file[0] != '\0') {
        line.text("  ")
            .text({symbol.file, strnlen(symbol.file, sizeof symbol.file)})
            .text(":")
            .decimalLeft(static_cast<long long>(symbol.line), 0)
            .text("\n");
        return;
    }
    line.text("+0x").hexLower(symbol.displacement).text("\n");
}

int crashFilter(const vrn::platform::CrashRecord& record)
{
    // Everything here runs inside the crash's signal handler: the line is built in place and written with
    // write(2), the frames are named from tables read at installation.
    // Built on this (alternate) stack: two threads crashing at once each have their own lines.
    CrashLine line;
    formatCrashHeader(record, line);
    write(line);

    vrn::platform::StackFrame frames[crashFrameLimit];
    const int count = vrn::platform::walkCrashStack(record, frames, crashFrameLimit);
    vrn::platform::FrameSymbol symbol;
    for (int i = 0; i < count && frames[i].address != 0; ++i) {
        vrn::platform::symbolizeFrame(frames[i], symbol);
        line.clear();
        formatCrashFrame(i, reinterpret_cast<const void*>(frames[i].address), symbol, line);
        write(line);
    }
    return 1;
}

void installCrashReporter()
{
    vrn::platform::installCrashHandlers(&crashFilter);
}

} // namespace vrn::host
