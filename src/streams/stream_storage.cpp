/*
 * Holds one block that starts on the heap and moves to an anonymous mapping once a request reaches
 * mappedFrom. From then on it stays mapped until release, since any request above the current
 * capacity is also above that threshold. The flag mapped_ records which allocator owns the bytes,
 * so growth and release pick the matching call.
 */
#include "streams/stream_storage.hpp"

#include <cstdlib>
#include <cstring>
#include <limits>
#include <new>
#include <sys/mman.h>

namespace vrn::streams {

void StreamStorage::growTo(uint64_t capacity, uint64_t kept)
{
    if (capacity <= capacity_)
        return;
    // Keeps the rounding below from wrapping around.
    if (capacity > std::numeric_limits<size_t>::max() - hugePage)
        throw std::bad_alloc();
    if (capacity < mappedFrom) {
        void* grown = std::realloc(bytes_, static_cast<size_t>(capacity));
        if (grown == nullptr)
            throw std::bad_alloc();
        bytes_ = static_cast<uint8_t*>(grown);
        capacity_ = capacity;
        return;
    }
    // One byte over 16 MB rounds up to 18 MB.
    const auto length = static_cast<size_t>((capacity + hugePage - 1) / hugePage * hugePage);
    void* grown;
    if (mapped_) {
        grown = mremap(bytes_, static_cast<size_t>(capacity_), length, MREMAP_MAYMOVE);
    } else {
        grown = mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (grown != MAP_FAILED && kept > 0)
            std::memcpy(grown, bytes_, static_cast<size_t>(kept));
    }
    if (grown == MAP_FAILED)
        throw std::bad_alloc();
    // Only a hint: without it (or without huge pages in the kernel) the pages are simply 4 KB.
    madvise(grown, length, MADV_HUGEPAGE);
    // Freed only after the copy, so a failed mapping leaves the old block usable.
    if (!mapped_)
        std::free(bytes_);
    bytes_ = static_cast<uint8_t*>(grown);
    capacity_ = length;
    mapped_ = true;
}

void StreamStorage::release()
{
    if (mapped_)
        munmap(bytes_, static_cast<size_t>(capacity_));
    else
        std::free(bytes_);
    bytes_ = nullptr;
    capacity_ = 0;
    mapped_ = false;
}

} // namespace vrn::streams
