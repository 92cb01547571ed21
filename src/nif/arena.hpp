#pragma once
// Where a parsed file's objects live. A model holds hundreds of small blocks, each with a few short lists;
// taking every one of them from the heap and returning them one by one cost more than reading the bytes.
// While a file is parsed, an ArenaScope makes its arena the place that blocks and their lists come from,
// and the file releases the arena in one piece. Outside a scope the same types use the heap as usual.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace vrn::nif {

// Memory handed out by moving a pointer through chunks that grow geometrically; nothing is returned
// before the arena itself goes.
class Arena
{
public:
    explicit Arena(size_t firstChunk) : nextChunk_(firstChunk) {}
    ~Arena();
    Arena(const Arena&) = delete;
    Arena& operator=(const Arena&) = delete;

    void* take(size_t bytes, size_t alignment)
    {
        const uintptr_t start = (next_ + alignment - 1) & ~uintptr_t(alignment - 1);
        if (start > end_ || bytes > end_ - start) [[unlikely]]
            return takeFromNewChunk(bytes, alignment);
        next_ = start + bytes;
        return reinterpret_cast<void*>(start);
    }

private:
    struct Chunk
    {
        Chunk* previous;
    };

    void* takeFromNewChunk(size_t bytes, size_t alignment);

    uintptr_t next_ = 0;
    uintptr_t end_ = 0;
    Chunk* last_ = nullptr;
    size_t nextChunk_;
};

namespace detail {
extern constinit thread_local Arena* arenaOfThisThread;
} // namespace detail

// The arena of the file being parsed on this thread, or null: then blocks and lists use the heap.
inline Arena* currentArena() noexcept
{
    return detail::arenaOfThisThread;
}

// Makes an arena the current one for its lifetime and restores the previous one after.
class ArenaScope
{
public:
    explicit ArenaScope(Arena& arena) noexcept : previous_(detail::arenaOfThisThread)
    {
        detail::arenaOfThisThread = &arena;
    }
    ~ArenaScope() { detail::arenaOfThisThread = previous_; }
    ArenaScope(const ArenaScope&) = delete;
    ArenaScope& operator=(const ArenaScope&) = delete;

private:
    Arena* previous_;
};

// The allocator of every list of a block. A list takes the current memory when created; a copy of a list
// takes the memory current where it is copied (a copy made after parsing is on the heap, so it never
// outlives its arena), while a moved list keeps the memory it came from.
template <class T> class ArenaAllocator
{
public:
    using value_type = T;
    using propagate_on_container_copy_assignment = std::false_type;
    using propagate_on_container_move_assignment = std::true_type;
    using propagate_on_container_swap = std::true_type;
    using is_always_equal = std::false_type;

    ArenaAllocator() noexcept : arena(currentArena()) {}
    template <class U> ArenaAllocator(const ArenaAllocator<U>& other) noexcept : arena(other.arena) {}

    T* allocate(size_t n)
    {
        if (arena == nullptr)
            return std::allocator<T>().allocate(n);
        return static_cast<T*>(arena->take(n * sizeof(T), alignof(T)));
    }
    void deallocate(T* p, size_t n) noexcept
    {
        if (arena == nullptr)
            std::allocator<T>().deallocate(p, n);
    }

    ArenaAllocator select_on_container_copy_construction() const noexcept { return {}; }

    template <class U> bool operator==(const ArenaAllocator<U>& other) const noexcept
    {
        return arena == other.arena;
    }

    Arena* arena;
};

// The list type of block fields: a vector, read and written as one.
template <class T> using List = std::vector<T, ArenaAllocator<T>>;

// The text type of block fields: a string, read and written as one.
using Text = std::basic_string<char, std::char_traits<char>, ArenaAllocator<char>>;

// Text compares with a std::string as two strings do.
inline bool operator==(const Text& text, const std::string& other) noexcept
{
    return std::string_view(text) == std::string_view(other);
}

template <class A>
concept FromArena = std::is_convertible_v<A, ArenaAllocator<typename A::value_type>>;

// A list compares equal to a plain vector, or a list of another allocator, with equal elements. (Two lists
// of one type compare with the vector's own comparison, which is the more specialised.)
template <class T, FromArena A, class U, class B>
bool operator==(const std::vector<T, A>& list, const std::vector<U, B>& other)
{
    return std::equal(list.begin(), list.end(), other.begin(), other.end());
}

// Blocks are created with makeBlock: in the current arena, or on the heap outside one. The deleter knows
// which. A block in an arena is left as it is: everything it holds is in the same arena, so its destructor
// would only hand memory back to an arena that ignores it, and the arena goes in one piece after.
struct BlockDeleter
{
    bool onHeap = true;

    template <class T> void operator()(T* block) const noexcept
    {
        if (onHeap)
            delete block;
    }
};

template <class T> using BlockOf = std::unique_ptr<T, BlockDeleter>;

// A block is default-initialised, not value-initialised: every field of a block class has its default in
// the class, so zeroing the whole object first would only write every byte twice, and for the small blocks
// of real models that clearing cost more than setting the fields.
template <class T> BlockOf<T> makeBlock()
{
    Arena* arena = currentArena();
    if (arena == nullptr)
        return BlockOf<T>(new T, BlockDeleter{true});
    return BlockOf<T>(::new (arena->take(sizeof(T), alignof(T))) T, BlockDeleter{false});
}

} // namespace vrn::nif
