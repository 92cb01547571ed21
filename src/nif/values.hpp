#pragma once
// The fixed-size value types of NIF blocks, laid out exactly as the file stores them so that arrays of
// them are copied from the data in one piece.
#include "nif/arena.hpp"

#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>

namespace vrn::nif {

// The plain vectors, colours and triangles are trivial aggregates: arrays of them are sized without running
// a constructor per element, and a field of one is written with {} to start at zero.
struct Vector2
{
    float u, v;
};

struct Vector3
{
    float x, y, z;
};

struct Colour3
{
    float r, g, b;
};

struct Colour4
{
    float r, g, b, a;
};

// w, x, y, z in file order.
struct Quaternion
{
    float w = 1, x = 0, y = 0, z = 0;
};

// Row by row, in file order.
struct Matrix3
{
    float m[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
};

struct Triangle
{
    uint16_t a, b, c;
};

// The vector that holds arrays read from a file, in the file's arena as every list is. Sizing it leaves
// trivial elements unset, because every such array is copied from the file in one piece right after; a
// plain vector would first write every element of a struct type one by one.
template <class T> struct FillLaterAllocator : ArenaAllocator<T>
{
    FillLaterAllocator() = default;
    template <class U> FillLaterAllocator(const ArenaAllocator<U>& other) noexcept : ArenaAllocator<T>(other)
    {}

    FillLaterAllocator select_on_container_copy_construction() const noexcept { return {}; }

    template <class U> void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>)
    {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... Args> void construct(U* p, Args&&... args)
    {
        ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
    }
};

template <class T> using Array = std::vector<T, FillLaterAllocator<T>>;

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Colour3) == 12 &&
              sizeof(Colour4) == 16);
static_assert(sizeof(Quaternion) == 16 && sizeof(Matrix3) == 36 && sizeof(Triangle) == 6);
static_assert(std::is_trivially_copyable_v<Matrix3> && std::is_trivial_v<Triangle> &&
              std::is_trivial_v<Vector3>);

} // namespace vrn::nif
