/*
 * Counts calls per name in one process-wide map and turns that map into rows for reading and
 * printing. Every function here that reads or changes the counts takes the registry's mutex
 * itself, while the helper that copies the rows takes none and relies on its caller's lock. Rows
 * are copies, so a collected list can be sorted or kept while other threads go on counting.
 */
#include "iface/unimplemented.hpp"

#include "platform/warn.hpp"

#include <algorithm>
#include <iterator>
#include <string>

namespace vrn::iface {

namespace {

std::vector<UnimplementedRow> rowsOf(const UnimplementedCalls& calls)
{
    std::vector<UnimplementedRow> rows;
    rows.reserve(calls.counts.size());
    for (const auto& [name, count] : calls.counts)
        rows.push_back({name, count});
    return rows;
}

} // namespace

UnimplementedCalls& unimplementedCalls()
{
    // Allocated once and never deleted, so a call that arrives while static objects are being
    // destroyed still finds a live registry.
    static UnimplementedCalls* const calls = new UnimplementedCalls;
    return *calls;
}

void recordUnimplemented(const char* name)
{
    UnimplementedCalls& calls = unimplementedCalls();
    const std::lock_guard lock(calls.mutex);
    const std::string_view key = name ? name : "";
    // The map's std::less<> lets the string_view be looked up directly; a std::string is built
    // only for a name not yet counted.
    auto entry = calls.counts.find(key);
    if (entry == calls.counts.end())
        entry = calls.counts.emplace(std::string(key), 0).first;
    // Written under the lock, so each name's first line comes exactly once and before any report counts it.
    if (entry->second++ == 0)
        platform::warn("unimplemented: {}", entry->first);
}

std::vector<UnimplementedRow> collectUnimplemented()
{
    UnimplementedCalls& calls = unimplementedCalls();
    const std::lock_guard lock(calls.mutex);
    return rowsOf(calls);
}

void sortUnimplementedByCount(std::vector<UnimplementedRow>& rows)
{
    // Stable, so rows that arrive in name order stay so among equal counts: a 2, b 5, c 2 becomes
    // b, a, c.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const UnimplementedRow& a, const UnimplementedRow& b) { return a.count > b.count; });
}

void printUnimplementedReport()
{
    UnimplementedCalls& calls = unimplementedCalls();
    const std::lock_guard lock(calls.mutex);
    // Copied with rowsOf, not collectUnimplemented: that would lock the mutex a second time on
    // this thread, and std::mutex is not recursive.
    std::vector<UnimplementedRow> rows = rowsOf(calls);
    sortUnimplementedByCount(rows);
    if (rows.empty()) {
        platform::warn("no unimplemented interface methods were called");
        return;
    }
    // One line per row under the heading, written as one report so no other thread's line splits it.
    std::string report = fmt::format("{} unimplemented interface methods were called:", rows.size());
    for (const UnimplementedRow& row : rows)
        fmt::format_to(std::back_inserter(report), "\n  {:>8}  {}", row.count, row.name);
    platform::warn(report);
}

} // namespace vrn::iface
