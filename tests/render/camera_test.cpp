/*
 * Checks the camera arithmetic on plain values first and then as the device puts it into the
 * frame's uniforms. Expected results come from double-precision library functions, small matrices
 * worked by hand, or points projected through the finished matrix. Vectors are rows multiplied
 * from the left, and matrices are stored row by row until updateFrame stores the view projection
 * column by column. The device tests must call updateFrame after changing the camera or the grids,
 * since the uniforms are read from what it last wrote.
 */
#include "gpu_test.hpp"
#include "render/camera.hpp"

#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

namespace vrn::render {
namespace {

TEST(SinCos, FollowsTheTrueFunctionsAcrossQuadrantsAndTurns)
{
    // Angles on both sides of zero, past a quarter turn (the cosine's sign flips), and beyond a whole turn
    // (q rounds half away from zero before the turn is taken off).
    for (float angle :
         {0.0f, 0.375f, -0.375f, 1.2f, 1.5707964f, 2.0f, -2.0f, 3.1f, -3.1f, 3.5f, 7.0f, -7.0f, 40.0f}) {
        const SinCos r = sinCos(angle);
        EXPECT_NEAR(r.sin, std::sin(double(angle)), 2e-6) << angle;
        EXPECT_NEAR(r.cos, std::cos(double(angle)), 2e-6) << angle;
    }
    EXPECT_EQ(sinCos(0).sin, 0.0f);
    EXPECT_EQ(sinCos(0).cos, 1.0f);
    // Inside a quarter turn the sine is odd and the cosine even, to the bit.
    EXPECT_EQ(sinCos(-0.375f).sin, -sinCos(0.375f).sin);
    EXPECT_EQ(sinCos(-0.375f).cos, sinCos(0.375f).cos);
}

TEST(Normalize, FallsBackToUpForVectorsTooShortToDivide)
{
    struct Case
    {
        Vec3 in, out;
    };
    // The second vector is not zero, but its squared length of about 1e-42 is too small to divide
    // by reliably. The third has length 5, which gives 3/5 and 4/5.
    for (const Case& c : {Case{{0, 0, 0}, {0, 0, 1}}, Case{{1e-21f, 0, 0}, {0, 0, 1}},
                          Case{{3, 0, 4}, {0.6f, 0, 0.8f}}, Case{{0, -2, 0}, {0, -1, 0}}}) {
        const Vec3 n = normalize(c.in);
        for (int k = 0; k < 3; ++k)
            EXPECT_FLOAT_EQ(n[k], c.out[k]) << c.in[0] << " " << c.in[1] << " " << c.in[2];
    }
}

TEST(CameraMath, TheDefaultCameraOrbitsItsTargetAtItsDistance)
{
    Camera camera;
    camera.target = {10, 20, 5};
    const Vec3 eye = camera.eye();
    // The defaults are a distance of 100, a height angle of 0.35 and a turn of 0.6 radians. The
    // eye therefore stands near (87.5, 73.0, 39.3).
    EXPECT_NEAR(eye[0], 10 + 100 * std::cos(0.35) * std::cos(0.6), 1e-4);
    EXPECT_NEAR(eye[1], 20 + 100 * std::cos(0.35) * std::sin(0.6), 1e-4);
    EXPECT_NEAR(eye[2], 5 + 100 * std::sin(0.35), 1e-4);
}

TEST(CameraMath, ComposeAppliesTheChildFirstAndScalesItsTranslation)
{
    Transform child;
    child.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1}; // a quarter turn about z
    child.translation = {1, 2, 3};
    child.scale = 3;
    const Transform same = compose(Transform{}, child);
    EXPECT_EQ(same.rotation, child.rotation);
    EXPECT_EQ(same.translation, child.translation);
    EXPECT_EQ(same.scale, child.scale);

    Transform parent;
    parent.rotation = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    parent.translation = {100, 0, 0};
    parent.scale = 2;
    // The parent's scale doubles the child's translation to (2, 4, 6), its rotation makes that
    // (-4, 2, 6), and its translation gives (96, 2, 6). The child's own scale of 3 leaves its
    // translation alone and enters only the combined scale, 2 · 3 = 6.
    const Transform both = compose(parent, child);
    // R·(2 · (1, 2, 3)) + (100, 0, 0) with R turning x into y.
    EXPECT_EQ(both.translation, (Vec3{100 - 4, 2, 6}));
    EXPECT_EQ(both.rotation, (std::array<float, 9>{-1, 0, 0, 0, -1, 0, 0, 0, 1})); // half a turn
    EXPECT_EQ(both.scale, 6);
}

TEST(CameraMath, InverseUndoesTheMatrixAndReportsItsDeterminantInEveryLane)
{
    const Matrix view = lookAt({3, -4, 5}, {3, -4, 5}, {0, 0, 1});
    const Matrix m = multiply(view, perspective(0.9f, 1.5f, 0.5f, 300));
    std::array<float, 4> determinant{};
    const Matrix product = multiply(m, inverse(m, &determinant));
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            EXPECT_NEAR(product[r * 4 + c], r == c ? 1 : 0, 1e-4) << r << c;
    }
    EXPECT_NE(determinant[0], 0);
    EXPECT_EQ(determinant[0], determinant[3]);
    // The determinant of a diagonal matrix is the product of its diagonal, 2 · 4 · 8 · 1 = 64,
    // repeated in all four lanes.
    const Matrix scale{2, 0, 0, 0, 0, 4, 0, 0, 0, 0, 8, 0, 0, 0, 0, 1};
    inverse(scale, &determinant);
    EXPECT_EQ(determinant, (std::array<float, 4>{64, 64, 64, 64}));
}

// (p, 1) · M for a matrix stored row by row.
std::array<float, 4> project(const Matrix& m, const Vec3& p)
{
    std::array<float, 4> out{};
    // The translation sits in the last row, from element 12 on. The result is not yet divided by
    // its fourth component; callers do that.
    for (int c = 0; c < 4; ++c)
        out[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    return out;
}

class FrameUniformsTest : public test::GpuTest
{};

TEST_F(FrameUniformsTest, TheMainViewMapsNearToDepthZeroAndFarToOneAndStoresColumnByColumn)
{
    start(200, 100);
    device->camera.target = {50, 60, 0};
    device->camera.distance = 0.5f; // near 0.01 (the floor), far 1010
    device->updateFrame();
    const Matrix stored = device->frame.viewProj;
    EXPECT_EQ(device->mainViewProj, stored);
    const Matrix m = transpose(stored); // back to rows
    const Vec3 eye = device->camera.eye();
    const Vec3 forward = normalize({50 - eye[0], 60 - eye[1], -eye[2]});
    // A point on the view axis, where the distance from the eye equals the depth that the near and
    // far planes are measured in.
    auto along = [&](float d) {
        return Vec3{eye[0] + d * forward[0], eye[1] + d * forward[1], eye[2] + d * forward[2]};
    };
    const auto nearPoint = project(m, along(0.01f));
    const auto farPoint = project(m, along(1010));
    // The tolerance is wider here than at the far plane: a float near 50 has steps of about 4e-6,
    // which is already some 4e-4 of the near distance of 0.01.
    EXPECT_NEAR(nearPoint[2] / nearPoint[3], 0, 1e-3);
    EXPECT_NEAR(farPoint[2] / farPoint[3], 1, 1e-5);
    const auto target = project(m, {50, 60, 0});
    EXPECT_NEAR(target[0] / target[3], 0, 1e-4);
    EXPECT_NEAR(target[1] / target[3], 0, 1e-4);

    // Without a height or fog image set, the grids stay zero.
    EXPECT_EQ(device->frame.groundGrid, (std::array<float, 4>{0, 0, 0, 0}));
    EXPECT_EQ(device->frame.fogGrid, (std::array<float, 4>{0, 0, 0, 0}));
    auto heights = device->createImage(4, 4, 1, 1, ImageR32Float, {});
    device->groundHeights = heights.get();
    device->groundCellSize = 15;
    device->groundColumns = 4;
    device->groundRows = 3;
    device->groundWrapWidth = 480;
    device->fogPlots = heights.get();
    device->fogPlotSize = 120;
    device->fogColumns = 5;
    device->fogRows = 6;
    device->fogWrap = 1;
    device->updateFrame();
    // The ground grid carries the reciprocal of its cell size, 1/15, while the fog grid carries
    // its plot size of 120 as it is.
    EXPECT_EQ(device->frame.groundGrid, (std::array<float, 4>{1.0f / 15, 4, 3, 480}));
    EXPECT_EQ(device->frame.fogGrid, (std::array<float, 4>{120, 5, 6, 1}));
    const Vec3 light = normalize({-0.4f, -0.6f, -0.7f});
    EXPECT_EQ(device->frame.lightDir, light);
    // The device holds plain pointers to an image owned by this test, so they are cleared before
    // the image goes out of scope.
    device->groundHeights = nullptr;
    device->fogPlots = nullptr;
}

} // namespace
} // namespace vrn::render
