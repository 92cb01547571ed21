#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "temp_folder.hpp"

#include <gmock/gmock.h>

namespace vrn::render::test {
namespace {

// Clear colour of every frame, as read back: (0.05, 0.07, 0.1).
const std::array<int, 4> background = {26, 18, 13, 255};

ModelVertex vertex(float x, float y, float z)
{
    ModelVertex v;
    v.position = {x, y, z};
    v.normal = {1, 0, 0};
    return v;
}

// An unlit mesh of one colour (its emissive colour).
Scene::Mesh flatMesh(std::vector<ModelVertex> vertices, Vec3 colour, uint8_t cull = 0)
{
    Scene::Mesh mesh;
    mesh.name = "flat";
    mesh.vertices = std::move(vertices);
    for (uint32_t i = 0; i < mesh.vertices.size(); ++i)
        mesh.indices.push_back(i);
    mesh.material.lit = 0;
    mesh.material.emissive = colour;
    mesh.material.cull = cull;
    return mesh;
}

class DrawTest : public GpuTest
{
protected:
    // The camera at (10, 0, 0) looks down -x: screen right is +y and screen up is +z.
    void startLookingDownX(uint32_t size)
    {
        start(size, size);
        device->camera.target = {0, 0, 0};
        device->camera.yaw = 0;
        device->camera.pitch = 0;
        device->camera.distance = 10;
        device->startFrame();
    }

    std::unique_ptr<GpuModel> build(const Scene& scene)
    {
        return device->buildModel(scene, resolver, "art/test.nif");
    }

    // The view's picture laid over the whole of a 32 x 32 target, premultiplied.
    void layOver(const OffscreenView& view)
    {
        const std::vector<OverlayVertex> vertices = {{{0, 0}, {0, 0}}, {{32, 0}, {1, 0}},  {{32, 32}, {1, 1}},
                                                     {{0, 0}, {0, 0}}, {{32, 32}, {1, 1}}, {{0, 32}, {0, 1}}};
        const OverlayBatch batch{view.colour.get(), 0, 6, 0, 0, 32, 32};
        device->drawQuads(vertices, {&batch, 1});
    }

    std::vector<uint8_t> read()
    {
        int32_t w = 0, h = 0;
        auto pixels = device->readPixels(w, h);
        width = w;
        return pixels;
    }

    vrn::test::TempFolder game;
    assets::AssetResolver resolver{game.path()};
    int32_t width = 0;
};

TEST_F(DrawTest, WorldUpIsTheTopRowRightIsRightAndCounterClockwiseFacesTheViewer)
{
    startLookingDownX(64);
    Scene scene;
    // Upper right, counter-clockwise on screen, back faces culled: drawn red.
    scene.meshes.push_back(
        flatMesh({vertex(0, 0.5f, 0.5f), vertex(0, 3, 0.5f), vertex(0, 0.5f, 3)}, {1, 0, 0}));
    // Lower left, clockwise, back faces culled: not drawn.
    scene.meshes.push_back(
        flatMesh({vertex(0, -0.5f, -0.5f), vertex(0, -0.5f, -3), vertex(0, -3, -0.5f)}, {0, 0, 1}));
    // Lower right, clockwise, no culling: drawn green.
    scene.meshes.push_back(
        flatMesh({vertex(0, 0.5f, -0.5f), vertex(0, 0.5f, -3), vertex(0, 3, -0.5f)}, {0, 1, 0}, 2));
    auto model = build(scene);
    device->drawModel(*model, {}, {}, {}, {1, 1, 1}, 0);
    const auto pixels = read();
    // One world unit is about 8 pixels at this distance; (±1, ±1) lands near (32 ± 8, 32 ∓ 8).
    EXPECT_THAT(pixel(pixels, width, 40, 24), NearBgra(bgra(0, 0, 255, 255)));
    EXPECT_THAT(pixel(pixels, width, 40, 40), NearBgra(bgra(0, 255, 0, 255)));
    EXPECT_THAT(pixel(pixels, width, 24, 40), NearBgra(background));
    EXPECT_THAT(pixel(pixels, width, 24, 24), NearBgra(background));
}

TEST_F(DrawTest, OverlayQuadsSampleTheirTextureBlendPremultipliedAndClipToTheirRectangle)
{
    start(64, 32);
    device->startFrame();
    // A 2x2 picture: blue, green / red, white (B, G, R, A bytes).
    const std::vector<uint8_t> texels = {255, 0, 0, 255, 0, 255, 0, 255, 0, 0, 255, 255, 255, 255, 255, 255};
    const std::span<const uint8_t> spans[] = {texels};
    auto picture = device->createImage(2, 2, 1, 1, ImageBgra8, spans);
    const std::vector<uint8_t> half = {128};
    const std::span<const uint8_t> glyphSpans[] = {half};
    auto glyphs = device->createImage(1, 1, 1, 1, ImageR8, glyphSpans);
    glyphs->coverage = 1;

    auto quad = [](std::vector<OverlayVertex>& out, float x0, float y0, float x1, float y1,
                   std::array<uint8_t, 4> colour) {
        const OverlayVertex a{{x0, y0}, {0, 0}, colour}, b{{x1, y0}, {1, 0}, colour},
            c{{x1, y1}, {1, 1}, colour}, d{{x0, y1}, {0, 1}, colour};
        out.insert(out.end(), {a, b, c, a, c, d});
    };
    std::vector<OverlayVertex> vertices;
    quad(vertices, 0, 0, 32, 32, {255, 255, 255, 255});  // the picture, clipped to x 0-15 below
    quad(vertices, 32, 0, 48, 16, {255, 255, 255, 255}); // coverage 0.5 of white
    quad(vertices, 48, 0, 64, 16, {255, 255, 255, 255}); // coverage again: no new uniforms
    quad(vertices, 32, 16, 64, 32, {0, 0, 0, 0});        // outside its clip: nothing
    std::vector<OverlayBatch> batches = {{picture.get(), 0, 6, -10, 0, 16, 32},
                                         {glyphs.get(), 6, 6, 32, 0, 64, 32},
                                         {glyphs.get(), 12, 6, 32, 0, 64, 32},
                                         {nullptr, 18, 6, 100, 100, 200, 200}};
    device->tracing = true;
    const uint64_t pushes = device->counters().uniformPushes;
    device->drawQuads(vertices, batches);
    // The frame uniforms (2) with the first pass, then overlay uniforms (2) whenever the coverage changes,
    // also for the last batch, which then draws nothing.
    EXPECT_EQ(device->counters().uniformPushes - pushes, 2u + 2 + 2 + 2);
    EXPECT_EQ(device->trace.size(), 3u);
    const auto pixels = read();
    // Corners of the picture, where the clamped linear filter gives its corner texels alone.
    EXPECT_THAT(pixel(pixels, width, 2, 2), NearBgra(bgra(255, 0, 0, 255)));
    EXPECT_THAT(pixel(pixels, width, 2, 29), NearBgra(bgra(0, 0, 255, 255)));
    EXPECT_THAT(pixel(pixels, width, 24, 8), NearBgra(background)); // clipped away
    // Coverage multiplies the whole colour, alpha too: 0.5 white over the background.
    const std::array<int, 4> halfWhite = bgra(128 + 26 / 2, 128 + 18 / 2, 128 + 13 / 2, 255);
    EXPECT_THAT(pixel(pixels, width, 40, 8), NearBgra(halfWhite));
    EXPECT_THAT(pixel(pixels, width, 56, 8), NearBgra(halfWhite));
    EXPECT_THAT(pixel(pixels, width, 40, 24), NearBgra(background));
}

TEST_F(DrawTest, EachUploadKeepsItsOwnBytesUntilTheDrawsRecordedAfterItHaveRun)
{
    start(32, 16);
    auto texel = [](uint8_t b, uint8_t g, uint8_t r) { return std::vector<uint8_t>{b, g, r, 255}; };
    auto quadAt = [](float x0, float x1) {
        const std::array<uint8_t, 4> white{255, 255, 255, 255};
        const OverlayVertex a{{x0, 0}, {0, 0}, white}, b{{x1, 0}, {1, 0}, white}, c{{x1, 16}, {1, 1}, white},
            d{{x0, 16}, {0, 1}, white};
        return std::vector<OverlayVertex>{a, b, c, a, c, d};
    };
    const std::vector<uint8_t> red = texel(0, 0, 255), blue = texel(255, 0, 0), green = texel(0, 255, 0);
    const std::span<const uint8_t> spans[] = {red};
    auto picture = device->createImage(1, 1, 1, 1, ImageBgra8, spans);
    ASSERT_TRUE(picture);
    // Two frames, so that the second reuses what the first staged once its submission has finished. Within
    // a frame the picture changes between two draws, and every draw must see the bytes uploaded before it.
    const std::vector<uint8_t>* firsts[] = {&red, &green};
    const std::vector<uint8_t>* seconds[] = {&blue, &red};
    for (int frame = 0; frame < 2; ++frame) {
        device->startFrame();
        device->updateImage(*picture, 0, 0, 1, 1, *firsts[frame]);
        const auto left = quadAt(0, 16), right = quadAt(16, 32);
        const OverlayBatch leftBatch{picture.get(), 0, 6, 0, 0, 32, 16};
        device->drawQuads(left, {&leftBatch, 1});
        device->updateImage(*picture, 0, 0, 1, 1, *seconds[frame]);
        device->drawQuads(right, {&leftBatch, 1});
        const auto pixels = read();
        const auto& one = *firsts[frame];
        const auto& two = *seconds[frame];
        EXPECT_THAT(pixel(pixels, width, 8, 8), NearBgra(bgra(one[0], one[1], one[2], 255))) << frame;
        EXPECT_THAT(pixel(pixels, width, 24, 8), NearBgra(bgra(two[0], two[1], two[2], 255))) << frame;
    }
}

TEST_F(DrawTest, VerticesWrittenInAnOverlayRoomAreDrawnFromItAndSurviveSubmissionsWhileItIsOpen)
{
    start(32, 16);
    const std::vector<uint8_t> white(16 * 16 * 4, 255);
    const std::span<const uint8_t> spans[] = {white};
    auto picture = device->createImage(16, 16, 1, 1, ImageBgra8, spans);
    ASSERT_TRUE(picture);
    auto quadAt = [](OverlayVertex* out, float x0, float x1, std::array<uint8_t, 4> colour) {
        const OverlayVertex a{{x0, 0}, {0, 0}, colour}, b{{x1, 0}, {1, 0}, colour},
            c{{x1, 16}, {1, 1}, colour}, d{{x0, 16}, {0, 1}, colour};
        for (const OverlayVertex& v : {a, b, c, a, c, d})
            *out++ = v;
    };
    const OverlayBatch batch{nullptr, 0, 6, 0, 0, 32, 16};
    for (int frame = 0; frame < 3; ++frame) {
        device->startFrame();
        const std::span<OverlayVertex> room = device->overlayRoom(12);
        ASSERT_EQ(room.size(), 12u);
        quadAt(room.data(), 0, 16, {0, 255, 0, 255});
        quadAt(room.data() + 6, 16, 32, {0, 0, 255, 255});
        // Finished submissions free their transfer memory for the uploads after them, but not an open room.
        read();
        device->startFrame();
        for (int i = 0; i < 4; ++i)
            device->updateImage(*picture, 0, 0, 16, 16, white);
        device->drawQuads(room.first(6), {&batch, 1});
        device->drawQuads(room.subspan(6), {&batch, 1});
        device->releaseOverlayRoom(room.data(), 12);
        const auto pixels = read();
        EXPECT_THAT(pixel(pixels, width, 8, 8), NearBgra(bgra(0, 255, 0, 255))) << frame;
        EXPECT_THAT(pixel(pixels, width, 24, 8), NearBgra(bgra(255, 0, 0, 255))) << frame;
    }
    EXPECT_TRUE(device->overlayRoom(0).empty());
}

TEST_F(DrawTest, AnOffscreenViewKeepsItsBackgroundAlphaAndWritesOpaqueAlphaForOpaqueMeshes)
{
    start(32, 32);
    device->startFrame();
    device->beginPass(); // the main view's clears happen before the view takes the target over
    Scene scene;
    // A green square over the left half of the view, in clip space (identity view-projection).
    scene.meshes.push_back(flatMesh({vertex(-1, -1, 0.5f), vertex(0, -1, 0.5f), vertex(0, 1, 0.5f),
                                     vertex(-1, -1, 0.5f), vertex(0, 1, 0.5f), vertex(-1, 1, 0.5f)},
                                    {0, 1, 0}, 2));
    auto model = build(scene);
    OffscreenView view;
    const Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device->beginView(view, 0, 0, identity, {0, 0, 5}, {0, 0, -1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, 0.5f);
    EXPECT_EQ(view.width, 1u); // a zero size becomes 1x1
    device->endView();
    const GpuImage* tiny = view.colour.get();

    device->beginView(view, 16, 16, identity, {0, 0, 5}, {0, 0, -1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, 0.5f);
    EXPECT_NE(view.colour.get(), tiny);
    device->drawModel(*model, {}, {}, {}, {1, 1, 1}, 0);
    device->endView();
    const GpuImage* kept = view.colour.get();
    device->beginView(view, 16, 16, identity, {0, 0, 5}, {0, 0, -1}, {1, 1, 1}, {0, 0, 0}, {1, 0, 0}, 0.5f);
    EXPECT_EQ(view.colour.get(), kept); // same size, same textures
    device->drawModel(*model, {}, {}, {}, {1, 1, 1}, 0);
    device->endView();

    layOver(view);
    const auto pixels = read();
    EXPECT_THAT(pixel(pixels, width, 8, 16), NearBgra(bgra(0, 255, 0, 255)));
    // (0.5, 0, 0, 0.5) over the background: 0.5 + 0.5 · background.
    EXPECT_THAT(pixel(pixels, width, 24, 16), NearBgra(bgra(26 / 2, 18 / 2, 128 + 13 / 2, 255)));
}

TEST_F(DrawTest, OverlayQuadsInAnOffscreenViewArePlacedAndClippedInTheViewsPixels)
{
    start(32, 32);
    device->startFrame();
    device->beginPass();
    OffscreenView view;
    const Matrix identity{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    device->beginView(view, 16, 16, identity, {0, 0, 5}, {0, 0, -1}, {1, 1, 1}, {0, 0, 0}, {0, 0, 0}, 1);
    // Green over the left half of the view, clipped to its top half, all in the view's pixels.
    const std::array<uint8_t, 4> green{0, 255, 0, 255};
    const std::vector<OverlayVertex> inView = {{{0, 0}, {0, 0}, green},  {{8, 0}, {0, 0}, green},
                                               {{8, 16}, {0, 0}, green}, {{0, 0}, {0, 0}, green},
                                               {{8, 16}, {0, 0}, green}, {{0, 16}, {0, 0}, green}};
    const OverlayBatch clipped{nullptr, 0, 6, 0, 0, 100, 8};
    device->drawQuads(inView, {&clipped, 1});
    device->endView();
    layOver(view);
    const auto pixels = read();
    EXPECT_THAT(pixel(pixels, width, 12, 6), NearBgra(bgra(0, 255, 0, 255))) << "view pixel (6, 3)";
    EXPECT_THAT(pixel(pixels, width, 20, 6), NearBgra(bgra(0, 0, 0, 255))) << "right of the quad";
    EXPECT_THAT(pixel(pixels, width, 12, 22), NearBgra(bgra(0, 0, 0, 255))) << "below the view's clip";
}

} // namespace
} // namespace vrn::render::test
