#pragma once
// The fixed-size value types of NIF blocks, laid out exactly as the file stores them so that arrays of
// them are copied from the data in one piece.
#include <cstdint>
#include <type_traits>

namespace vrn::nif {

struct Vector2
{
    float u = 0, v = 0;
};

struct Vector3
{
    float x = 0, y = 0, z = 0;
};

struct Colour3
{
    float r = 0, g = 0, b = 0;
};

struct Colour4
{
    float r = 0, g = 0, b = 0, a = 0;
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
    uint16_t a = 0, b = 0, c = 0;
};

static_assert(sizeof(Vector2) == 8 && sizeof(Vector3) == 12 && sizeof(Colour3) == 12 && sizeof(Colour4) == 16);
static_assert(sizeof(Quaternion) == 16 && sizeof(Matrix3) == 36 && sizeof(Triangle) == 6);
static_assert(std::is_trivially_copyable_v<Matrix3> && std::is_trivially_copyable_v<Triangle>);

} // namespace vrn::nif
