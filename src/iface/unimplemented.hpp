#pragma once
// The registry of unimplemented calls: every call that reached an interface method the engine does not
// serve is counted under the method's name; the first call of each name is reported at once, and the run
// ends with a report of all of them.
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace vrn::iface {

struct UnimplementedCalls
{
    std::mutex mutex;
    std::map<std::string, std::uint64_t, std::less<>> counts;
};

// The process's one registry; lives until the process ends.
UnimplementedCalls& unimplementedCalls();

// Counts one call of `name`; its first call writes "[vrncore] unimplemented: <name>" to the error stream.
void recordUnimplemented(const char* name);

struct UnimplementedRow
{
    std::string name;
    std::uint64_t count = 0;
};

// The registry's rows in ascending name order.
std::vector<UnimplementedRow> collectUnimplemented();

// Largest count first; rows with equal counts keep no particular order.
void sortUnimplementedByCount(std::vector<UnimplementedRow>& rows);

// The end-of-run report on the error stream, written while the registry is locked.
void printUnimplementedReport();

} // namespace vrn::iface
