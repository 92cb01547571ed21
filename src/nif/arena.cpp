#include "nif/arena.hpp"

#include <algorithm>
#include <cstddef>
#include <new>
#include <utility>

namespace vrn::nif {

namespace detail {
constinit thread_local Arena* arenaOfThisThread = nullptr;
} // namespace detail

Arena::~Arena()
{
    while (last_ != nullptr)
        ::operator delete(std::exchange(last_, last_->previous));
}

void* Arena::takeFromNewChunk(size_t bytes, size_t alignment)
{
    // Room for the chunk's header, the request and its alignment; a request larger than the next chunk
    // gets a chunk of its own size.
    constexpr size_t header = alignof(std::max_align_t);
    const size_t needed = header + alignment + bytes;
    if (needed < bytes)
        throw std::bad_alloc();
    const size_t size = std::max(nextChunk_, needed);
    auto* chunk = static_cast<Chunk*>(::operator new(size));
    chunk->previous = last_;
    last_ = chunk;
    next_ = reinterpret_cast<uintptr_t>(chunk) + header;
    end_ = reinterpret_cast<uintptr_t>(chunk) + size;
    if (size == nextChunk_)
        nextChunk_ *= 2;
    return take(bytes, alignment);
}

} // namespace vrn::nif
