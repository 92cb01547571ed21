#include "platform/stack_walk.hpp"

#define UNW_LOCAL_ONLY
#include <atomic>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <libunwind.h>
#include <link.h>
#include <sys/mman.h>
#include <sys/uio.h>
#include <ucontext.h>
#include <unistd.h>

namespace vrn::platform {

namespace {

// The unwinder is opened privately rather than linked: its library also defines the C++ runtime's
// exception entry points, and linked it would take over every throw in the process.
struct Unwinder
{
    decltype(&unw_init_local2) initLocal2 = nullptr;
    decltype(&unw_step) step = nullptr;
    decltype(&unw_get_reg) getReg = nullptr;
    decltype(&unw_is_signal_frame) isSignalFrame = nullptr;
    decltype(&unw_set_caching_policy) setCachingPolicy = nullptr;
    unw_addr_space_t* localSpace = nullptr;
    unw_dyn_info_list_t* tables = nullptr;
};

Unwinder unwinderStorage;
std::atomic<const Unwinder*> unwinder{nullptr};

// Unwind tables handed to the unwinder, one per loaded object met by a walk, in the order made. Entries
// stay in the unwinder's list for good (it is never told to drop one, so nobody frees what a walk on
// another thread may be reading); a newer entry for the same addresses comes first in the list and wins.
struct TableEntry
{
    unw_dyn_info_t info;
    std::uintptr_t objectStart; // the object's extent and table when the entry was made
    std::uintptr_t objectEnd;
    const void* header;
    std::atomic<bool> ready;
};
constexpr int tableCapacity = 512;
TableEntry tables[tableCapacity];
std::atomic<int> tablesTaken{0};

// The layout of the loader's unwind-table header that the unwinder's lookup understands.
constexpr std::uint8_t headerVersion = 1;
constexpr std::uint8_t encodingOmit = 0xff;
constexpr std::uint8_t encodingUdata4 = 0x03;
constexpr std::uint8_t encodingSdata4 = 0x0b;
constexpr std::uint8_t encodingDatarelSdata4 = 0x3b;

std::uint64_t readUleb(const std::uint8_t*& p, const std::uint8_t* end)
{
    std::uint64_t value = 0;
    for (int shift = 0; p < end && shift < 64; shift += 7) {
        const std::uint8_t byte = *p++;
        value |= static_cast<std::uint64_t>(byte & 0x7f) << shift;
        if (!(byte & 0x80))
            break;
    }
    return value;
}

// The size of a pointer in one of the 4-byte encodings, 0 for any other (which the checks below treat
// as unknown).
int encodedSize(std::uint8_t encoding)
{
    const int format = encoding & 0x0f;
    return format == encodingSdata4 || format == encodingUdata4 ? 4 : 0;
}

// The encoding of the code addresses in the frame descriptions of a common information entry; 0xff when
// it cannot be read.
std::uint8_t pointerEncoding(const std::uint8_t* cie)
{
    constexpr std::size_t longestUsefulEntry = 256;
    std::uint32_t length = 0;
    std::memcpy(&length, cie, sizeof length);
    if (length == 0 || length == 0xffffffffu)
        return encodingOmit;
    const std::uint8_t* end = cie + 4 + std::min<std::size_t>(length, longestUsefulEntry);
    const std::uint8_t* p = cie + 8;
    const std::uint8_t version = *p++;
    const char* augmentation = reinterpret_cast<const char*>(p);
    while (p < end && *p != 0)
        ++p;
    if (p >= end || augmentation[0] != 'z')
        return encodingOmit;
    ++p;
    if (version >= 4)
        p += 2;       // address and segment sizes
    readUleb(p, end); // code alignment
    readUleb(p, end); // data alignment (signed, skipped alike)
    if (version == 1)
        ++p;
    else
        readUleb(p, end);
    readUleb(p, end); // augmentation data length
    for (const char* a = augmentation + 1; *a != 0 && p < end; ++a) {
        switch (*a) {
        case 'R':
            return *p;
        case 'L':
            ++p;
            break;
        case 'P': {
            const int size = encodedSize(*p);
            if (size == 0)
                return encodingOmit;
            p += 1 + size;
            break;
        }
        case 'S':
        case 'B':
            break;
        default:
            return encodingOmit;
        }
    }
    return encodingOmit;
}

// Whether a frame description in the loader's sorted table covers `address`: code without one (hand-made
// stubs) would send the unwinder to look through the loader's list.
bool described(const std::uint8_t* header, std::uint32_t count, std::uintptr_t address)
{
    struct Entry
    {
        std::int32_t start;
        std::int32_t description;
    };
    const auto* table = reinterpret_cast<const Entry*>(header + 12);
    const auto base = reinterpret_cast<std::intptr_t>(header);
    const auto target = static_cast<std::intptr_t>(address);
    std::uint32_t low = 0, high = count;
    while (low < high) {
        const std::uint32_t middle = low + (high - low) / 2;
        if (base + table[middle].start <= target)
            low = middle + 1;
        else
            high = middle;
    }
    if (low == 0)
        return false;
    const std::uint8_t* fde = header + table[low - 1].description;
    std::uint32_t length = 0, back = 0;
    std::memcpy(&length, fde, sizeof length);
    std::memcpy(&back, fde + 4, sizeof back);
    if (length == 0xffffffffu || length < 12 || back == 0)
        return false;
    const std::uint8_t encoding = pointerEncoding(fde + 4 - back);
    if (encodedSize(encoding) != 4)
        return false;
    std::uint32_t range = 0;
    std::memcpy(&range, fde + 12, sizeof range);
    const std::intptr_t start = base + table[low - 1].start;
    return static_cast<std::uintptr_t>(target - start) < range;
}

bool readableWord(std::uintptr_t address, std::uintptr_t& value)
{
    iovec local = {&value, sizeof value};
    iovec remote = {reinterpret_cast<void*>(address), sizeof value};
    const ssize_t copied = process_vm_readv(getpid(), &local, 1, &remote, 1, 0);
    if (copied == static_cast<ssize_t>(sizeof value))
        return true;
    if (copied >= 0 || (errno != EPERM && errno != ENOSYS))
        return false;
    // Without the system call (a sandbox may refuse it), ask whether the page is mapped at all.
    const auto page = static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
    const std::uintptr_t first = address & ~(page - 1);
    unsigned char resident[2];
    if (mincore(reinterpret_cast<void*>(first), address + sizeof value - first, resident) != 0)
        return false;
    std::memcpy(&value, reinterpret_cast<const void*>(address), sizeof value);
    return true;
}

// Makes sure the unwinder will find the unwind table of the code at `address` in its own list, so that it
// never looks through the loader's list. False when the code lies in no loaded object or its table is of a
// kind the unwinder cannot be handed.
bool tableKnown(const Unwinder& u, std::uintptr_t address)
{
    dl_find_object found = {};
    if (_dl_find_object(reinterpret_cast<void*>(address), &found) != 0 || !found.dlfo_eh_frame)
        return false;
    const auto start = reinterpret_cast<std::uintptr_t>(found.dlfo_map_start);
    const auto end = reinterpret_cast<std::uintptr_t>(found.dlfo_map_end);
    const int taken = std::min(tablesTaken.load(), tableCapacity);
    for (int i = taken - 1; i >= 0; --i) {
        const TableEntry& entry = tables[i];
        if (!entry.ready.load(std::memory_order_acquire) || address < entry.info.start_ip ||
            address >= entry.info.end_ip)
            continue;
        // The newest entry for these addresses is the one the unwinder will use.
        if (entry.objectStart == start && entry.objectEnd == end && entry.header == found.dlfo_eh_frame)
            return described(static_cast<const std::uint8_t*>(entry.header),
                             static_cast<std::uint32_t>(entry.info.u.rti.table_len), address);
        break;
    }

    const auto* header = static_cast<const std::uint8_t*>(found.dlfo_eh_frame);
    if (header[0] != headerVersion || header[1] == encodingOmit ||
        ((header[1] & 0x0f) != encodingSdata4 && (header[1] & 0x0f) != encodingUdata4) ||
        header[2] != encodingUdata4 || header[3] != encodingDatarelSdata4)
        return false;
    std::uint32_t count = 0;
    std::memcpy(&count, header + 8, sizeof count);
    if (!described(header, count, address))
        return false;
    const int slot = tablesTaken.fetch_add(1);
    if (slot >= tableCapacity)
        return false;
    TableEntry& entry = tables[slot];
    entry.objectStart = start;
    entry.objectEnd = end;
    entry.header = header;
    entry.info = {};
    entry.info.start_ip = start;
    entry.info.end_ip = end;
    entry.info.format = UNW_INFO_FORMAT_REMOTE_TABLE;
    entry.info.u.rti.segbase = reinterpret_cast<unw_word_t>(header);
    // One table entry (two 4-byte fields) per unwinder word.
    entry.info.u.rti.table_len = count;
    entry.info.u.rti.table_data = reinterpret_cast<unw_word_t>(header + 12);
    unw_dyn_info_t* first = __atomic_load_n(&u.tables->first, __ATOMIC_ACQUIRE);
    do
        entry.info.next = first;
    while (!__atomic_compare_exchange_n(&u.tables->first, &first, &entry.info, false, __ATOMIC_RELEASE,
                                        __ATOMIC_ACQUIRE));
    entry.ready.store(true, std::memory_order_release);
    return true;
}

template <typename Function> bool bind(void* library, const char* name, Function& function)
{
    function = reinterpret_cast<Function>(dlsym(library, name));
    return function != nullptr;
}

} // namespace

bool prepareStackWalks()
{
    static const bool ready = [] {
        void* library = dlopen("libunwind.so.8", RTLD_NOW | RTLD_LOCAL);
        if (!library)
            return false;
        Unwinder& u = unwinderStorage;
        unw_word_t (*tableList)() = nullptr;
        if (!bind(library, "_ULx86_64_init_local2", u.initLocal2) ||
            !bind(library, "_ULx86_64_step", u.step) || !bind(library, "_ULx86_64_get_reg", u.getReg) ||
            !bind(library, "_ULx86_64_is_signal_frame", u.isSignalFrame) ||
            !bind(library, "_ULx86_64_set_caching_policy", u.setCachingPolicy) ||
            !bind(library, "_ULx86_64_local_addr_space", u.localSpace) ||
            !bind(library, "_U_dyn_info_list_addr", tableList))
            return false;
        u.tables = reinterpret_cast<unw_dyn_info_list_t*>(tableList());
        // A shared cache takes a lock, and a per-thread one lives in storage made on first use; without a
        // cache nothing stale is remembered of code that is unloaded and replaced.
        u.setCachingPolicy(*u.localSpace, UNW_CACHE_NONE);
        unwinder.store(&u);
        // The unwinder sets itself up on its first walk, which must not happen inside a handler.
        ucontext_t here;
        getcontext(&here);
        StackFrame frames[4];
        walkStackFrom(&here, frames, 4);
        return true;
    }();
    return ready;
}

int walkStackFrom(const void* signalContext, StackFrame* frames, int capacity)
{
    if (capacity <= 0)
        return 0;
    const auto* interrupted = static_cast<const ucontext_t*>(signalContext);
    // The unwinder keeps a pointer to the registers and may write to them.
    ucontext_t registers = *interrupted;
    const auto pc = static_cast<std::uintptr_t>(registers.uc_mcontext.gregs[REG_RIP]);
    const auto sp = static_cast<std::uintptr_t>(registers.uc_mcontext.gregs[REG_RSP]);
    frames[0] = {pc, false};
    int flags = UNW_INIT_SIGNAL_FRAME;
    dl_find_object found = {};
    if (_dl_find_object(reinterpret_cast<void*>(pc), &found) != 0) {
        // A call through a bad pointer jumped nowhere: only the return address was pushed, so the caller
        // is the first frame that means anything.
        std::uintptr_t back = 0;
        if (!readableWord(sp, back) || back == 0 ||
            _dl_find_object(reinterpret_cast<void*>(back - 1), &found) != 0)
            return 1;
        frames[0] = {back, true};
        registers.uc_mcontext.gregs[REG_RIP] = static_cast<greg_t>(back);
        registers.uc_mcontext.gregs[REG_RSP] = static_cast<greg_t>(sp + sizeof back);
        flags = 0;
    }
    const Unwinder* u = unwinder.load();
    if (!u)
        return 1;
    unw_cursor_t cursor;
    if (u->initLocal2(&cursor, reinterpret_cast<unw_context_t*>(&registers), flags) < 0)
        return 1;
    int count = 1;
    while (count < capacity) {
        const StackFrame& last = frames[count - 1];
        if (!tableKnown(*u, last.address - (last.returnAddress ? 1 : 0)))
            break;
        const bool signalFrame = u->isSignalFrame(&cursor) > 0;
        if (u->step(&cursor) <= 0)
            break;
        unw_word_t ip = 0;
        if (u->getReg(&cursor, UNW_REG_IP, &ip) < 0 || ip == 0)
            break;
        frames[count++] = {static_cast<std::uintptr_t>(ip), !signalFrame};
    }
    return count;
}

} // namespace vrn::platform
