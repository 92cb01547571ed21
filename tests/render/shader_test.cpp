/*
 * Draws white unlit squares on a 32 x 32 target and probes single pixels to see what the shaders
 * do with alpha tests, fog of war, ground heights and the globe. Each probe renders a whole new
 * frame, so a test can change device state between probes and compare the results. Fog and height
 * images are lent to the device as plain pointers, which the tests set back to null before the
 * images are destroyed.
 */
#include "gpu_test.hpp"
#include "temp_folder.hpp"

#include <cstring>
#include <gmock/gmock.h>

namespace vrn::render::test {
namespace {

const std::array<int, 4> background = {26, 18, 13, 255};

ModelVertex vertex(float y, float z)
{
    ModelVertex v;
    v.position = {0, y, z};
    v.normal = {1, 0, 0};
    return v;
}

// A white, unlit square of side 2·half in the plane x = 0, centred at (y, z).
Scene::Mesh square(float y, float z, float half)
{
    Scene::Mesh mesh;
    mesh.name = "square";
    mesh.vertices = {vertex(y - half, z - half), vertex(y + half, z - half), vertex(y + half, z + half),
                     vertex(y - half, z - half), vertex(y + half, z + half), vertex(y - half, z + half)};
    mesh.indices = {0, 1, 2, 3, 4, 5};
    mesh.material.lit = 0;
    mesh.material.emissive = {1, 1, 1};
    // No culling, so the winding of the two triangles does not matter.
    mesh.material.cull = 2;
    return mesh;
}

class ShaderTest : public GpuTest
{
protected:
    void SetUp() override
    {
        start(32, 32);
        device->camera.target = {0, 0, 0};
        device->camera.yaw = 0;
        device->camera.pitch = 0;
        device->camera.distance = 10; // screen right is +y, up is +z; one unit is about 4 pixels
    }

    // Draws the model alone in a fresh frame and returns the pixel at (x, y), counted from the top
    // left. An empty material list leaves the model's own materials in force, and extraFlags is
    // passed on to drawModel.
    std::array<int, 4> drawAndProbe(const GpuModel& model, std::span<const Material> materials, int x, int y,
                                    uint8_t extraFlags = 0)
    {
        device->startFrame();
        device->drawModel(model, {}, {}, materials, {1, 1, 1}, extraFlags);
        int32_t width = 0, height = 0;
        const auto pixels = device->readPixels(width, height);
        return pixel(pixels, width, x, y);
    }

    vrn::test::TempFolder game;
    assets::AssetResolver resolver{game.path()};
};

TEST_F(ShaderTest, TheAlphaTestKeepsOnlyPixelsWhoseAlphaPassesTheFunction)
{
    Scene scene;
    // Six units are about 24 pixels, more than the 16 from the centre to the edge, so the square
    // fills the view.
    scene.meshes = {square(0, 0, 6)};
    auto model = device->buildModel(scene, resolver, "art/m.nif");
    struct Case
    {
        // With a reference of 255 the alpha is equal to it, which separates the functions that
        // accept equality (2 and 6) from those that do not (1, 4 and 5). Function 4 does pass at
        // 128, since 255 lies above it.
        uint8_t func, ref;
        bool drawn;
    };
    // The alpha is 1.0, that is 255 on the test's scale.
    for (const Case& c : {Case{0, 0, true}, Case{7, 0, false}, Case{4, 128, true}, Case{4, 255, false},
                          Case{6, 255, true}, Case{1, 255, false}, Case{2, 255, true}, Case{5, 255, false}}) {
        Material material = model->meshes[0].material;
        material.alphaTest = 1;
        material.alphaFunc = c.func;
        material.alphaRef = c.ref;
        EXPECT_THAT(drawAndProbe(*model, {&material, 1}, 16, 16),
                    NearBgra(c.drawn ? bgra(255, 255, 255, 255) : background))
            << int(c.func) << " " << int(c.ref);
    }
}

TEST_F(ShaderTest, TheFogOfWarDarkensRevealedPlotsAndBlackensUnknownOnes)
{
    Scene scene;
    scene.meshes = {square(0, 0, 6)};
    auto model = device->buildModel(scene, resolver, "art/m.nif");
    struct Case
    {
        uint16_t flags;
        int value;
    };
    // 12 leaves the white square as it is, 4 alone dims it to 140, about 0.55 of full brightness,
    // and 0 turns it black.
    for (const Case& c : {Case{12, 255}, Case{4, 140}, Case{0, 0}}) {
        // The flags sit in the fourth 16-bit channel of the plot's texel.
        const uint16_t texel[] = {0, 0, 0, c.flags};
        std::array<uint8_t, sizeof texel> bytes;
        std::memcpy(bytes.data(), texel, sizeof texel);
        const std::span<const uint8_t> spans[] = {bytes};
        auto plots = device->createImage(1, 1, 1, 1, ImageRgba16Uint, spans);
        device->fogPlots = plots.get();
        // One plot of 1000 units is far larger than the square, so a single texel decides the
        // result.
        device->fogPlotSize = 1000;
        device->fogColumns = 1;
        device->fogRows = 1;
        EXPECT_THAT(drawAndProbe(*model, {}, 16, 16), NearBgra(bgra(c.value, c.value, c.value, 255)))
            << c.flags;
        // The image dies at the end of this pass of the loop, and the device must not keep
        // pointing at it.
        device->fogPlots = nullptr;
    }
}

TEST_F(ShaderTest, MeshesLaidOnTheGroundRiseByTheTerrainHeightOnlyWhenHeightsAreBound)
{
    Scene scene;
    scene.meshes = {square(0, 0, 0.5f)};
    auto model = device->buildModel(scene, resolver, "art/m.nif");
    const uint8_t onGround = 1;
    // The flag alone moves nothing: without heights the square stays in the centre.
    EXPECT_THAT(drawAndProbe(*model, {}, 16, 16, onGround), NearBgra(bgra(255, 255, 255, 255)));

    const float height = 2;
    std::array<uint8_t, 4> bytes;
    // createImage takes bytes, so the float is copied into them as it lies in memory.
    std::memcpy(bytes.data(), &height, 4);
    const std::span<const uint8_t> spans[] = {bytes};
    auto heights = device->createImage(1, 1, 1, 1, ImageR32Float, spans);
    device->groundHeights = heights.get();
    device->groundCellSize = 100;
    device->groundColumns = 1;
    device->groundRows = 1;
    // Two units up is about eight pixels up; the centre is left empty.
    EXPECT_THAT(drawAndProbe(*model, {}, 16, 8, onGround), NearBgra(bgra(255, 255, 255, 255)));
    EXPECT_THAT(drawAndProbe(*model, {}, 16, 16, onGround), NearBgra(background));
    // The heights are still bound, but without the flag the square keeps its place.
    EXPECT_THAT(drawAndProbe(*model, {}, 16, 16, 0), NearBgra(bgra(255, 255, 255, 255)));
    device->groundHeights = nullptr;
}

TEST_F(ShaderTest, TheGlobeViewBendsTheMapRoundASphereUnderTheCentre)
{
    Scene scene;
    // At about 4 pixels a unit, π units to the right of the centre is 16 + 12.6, near column 29.
    scene.meshes = {square(3.14159265f, 0, 0.3f)};
    auto model = device->buildModel(scene, resolver, "art/m.nif");
    // Flat: the square lies π units to the right of the centre.
    EXPECT_THAT(drawAndProbe(*model, {}, 29, 16), NearBgra(bgra(255, 255, 255, 255)));
    // On a sphere of radius 2 that is a quarter of the way round: at (2, -2) in the view.
    device->globe = {0, 0, 2, 0};
    // An arc of π on radius 2 is an angle of π / 2. Two units right and two down from the centre
    // is (16 + 8, 16 + 8).
    EXPECT_THAT(drawAndProbe(*model, {}, 24, 24), NearBgra(bgra(255, 255, 255, 255)));
    // The square has moved, not been drawn twice: its flat position is empty.
    EXPECT_THAT(drawAndProbe(*model, {}, 29, 16), NearBgra(background));
}

} // namespace
} // namespace vrn::render::test
