#pragma once
// The small 3D math shared by the device, the map window, the map view and the interface's model scenes.
// Row vectors: a point p becomes (p, 1) · view · projection; a matrix is 16 floats row by row; the world is
// right-handed with z up; clip depth runs from 0 (near) to 1 (far). Every result must agree to the bit
// wherever it is computed, so this file is compiled without contraction into fused multiply-adds and uses
// its own sine and cosine.
#include <array>
#include <cstdint>

namespace vrn::render {

using Vec3 = std::array<float, 3>;
using Matrix = std::array<float, 16>;

struct Camera
{
    Vec3 target{0, 0, 0};
    float yaw = 0.6f;
    float pitch = 0.35f;
    float distance = 100;
    float fovY = 0.75f;

    Vec3 eye() const;
};

// A rigid transform with uniform scale: p maps to R·(s p) + t, R applied to p as a column.
struct Transform
{
    std::array<float, 9> rotation{1, 0, 0, 0, 1, 0, 0, 0, 1};
    Vec3 translation{0, 0, 0};
    float scale = 1;

    // The three rows [s·R row r, t_r] that the shaders read.
    std::array<float, 12> rows() const;
};

struct SinCos
{
    float sin = 0;
    float cos = 0;
};

// The engine's sine and cosine, in f32 throughout.
SinCos sinCos(float angle);

// Applies child first, then parent.
Transform compose(const Transform& parent, const Transform& child);

// v / |v|, or (0, 0, 1) when |v| is 1e-20 or less.
Vec3 normalize(const Vec3& v);

Matrix lookAt(const Vec3& eye, const Vec3& back, const Vec3& up);
Matrix perspective(float fovY, float aspect, float nearZ, float farZ);
Matrix multiply(const Matrix& a, const Matrix& b);
// The inverse by cofactors; a singular matrix gives infinities or NaNs. The determinant goes to all four
// lanes of `determinant` when it is given.
Matrix inverse(const Matrix& m, std::array<float, 4>* determinant = nullptr);
// Row-by-row storage to column-by-column storage, as the shaders' uniform blocks take matrices.
Matrix transpose(const Matrix& m);

// The per-frame uniform block of every shader (uniform slot 0).
struct FrameUniforms
{
    Matrix viewProj{}; // column by column
    Vec3 lightDir{};
    float pad0 = 0;
    Vec3 lightColor{};
    float pad1 = 0;
    Vec3 ambientLight{};
    float pad2 = 0;
    Vec3 eyePos{};
    float pad3 = 0;
    std::array<float, 4> groundGrid{};
    std::array<float, 4> fogGrid{};
    std::array<float, 4> globe{};
};
static_assert(sizeof(FrameUniforms) == 176);

} // namespace vrn::render
