#pragma once
// The memory under a memory stream. A small buffer comes from malloc and grows with realloc. A large one
// is a mapping of its own: it grows with mremap (its pages move, nothing is copied) and asks the kernel
// for 2 MB pages, since a large fresh write otherwise spends about as long in page faults, one for every
// 4 KB, as in writing its bytes.
#include <cstddef>
#include <cstdint>

namespace vrn::streams {

class StreamStorage
{
public:
    StreamStorage() = default;
    ~StreamStorage() { release(); }
    StreamStorage(const StreamStorage&) = delete;
    StreamStorage& operator=(const StreamStorage&) = delete;

    uint8_t* data() const { return bytes_; }
    uint64_t capacity() const { return capacity_; }

    // Room for at least `capacity` bytes with the first `kept` bytes unchanged; the rest of the room holds
    // whatever was there. Throws std::bad_alloc, leaving the storage as it was.
    void growTo(uint64_t capacity, uint64_t kept);

    // Frees the memory; the storage is empty again.
    void release();

    // From this size up a buffer is a mapping of its own; mappings come in whole 2 MB pages.
    static constexpr uint64_t mappedFrom = uint64_t{16} << 20;
    static constexpr uint64_t hugePage = uint64_t{2} << 20;

private:
    uint8_t* bytes_ = nullptr;
    uint64_t capacity_ = 0;
    bool mapped_ = false;
};

} // namespace vrn::streams
