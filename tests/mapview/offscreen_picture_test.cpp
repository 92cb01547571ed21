// The sample unit and the sample fire drawn by the render device into off-screen views on the CPU driver,
// written as PNG files and probed where the camera's projection says the model must land.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "mapview/animation_clip.hpp"
#include "mapview/build_scene.hpp"
#include "mapview/particle_runtime.hpp"
#include "nif/file.hpp"
#include "render/png_writer.hpp"
#include "temp_folder.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <png.h>
#include <string>

namespace vrn::render::test {
namespace {

constexpr uint32_t pictureWidth = 120;
constexpr uint32_t pictureHeight = 160;
// The unit stands on magenta, which none of its lit colours come near; the fire glows on a dark blue.
const Vec3 magenta{1, 0, 1};
const Vec3 darkBlue{0.1f, 0.12f, 0.2f};
// How far a channel must stray from the background for the pixel to count as drawn on.
constexpr int drawnThreshold = 24;

Vec3 plus(const Vec3& a, const Vec3& b)
{
    return {a[0] + b[0], a[1] + b[1], a[2] + b[2]};
}

Vec3 minus(const Vec3& a, const Vec3& b)
{
    return {a[0] - b[0], a[1] - b[1], a[2] - b[2]};
}

Vec3 cross(const Vec3& a, const Vec3& b)
{
    return {a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0]};
}

// A camera level with its target, looking along +y from `distance` away, with z up on the picture.
struct ViewCamera
{
    Vec3 eye{};
    Vec3 forward{0, 1, 0};
    Vec3 right{};
    Vec3 up{};
    Matrix viewProj{};

    ViewCamera(const Vec3& target, float distance)
    {
        eye = {target[0], target[1] - distance, target[2]};
        right = normalize(cross(forward, {0, 0, 1}));
        up = cross(right, forward);
        const Matrix view = lookAt(eye, minus(eye, target), {0, 0, 1});
        viewProj = multiply(view, perspective(0.7f, float(pictureWidth) / float(pictureHeight), 1, 200));
    }

    // Where a world point lands on the picture, in pixels from its top-left corner.
    std::array<float, 2> project(const Vec3& p) const
    {
        std::array<float, 4> clip{};
        for (size_t c = 0; c < 4; ++c)
            clip[c] = p[0] * viewProj[c] + p[1] * viewProj[4 + c] + p[2] * viewProj[8 + c] + viewProj[12 + c];
        return {(clip[0] / clip[3] + 1) / 2 * float(pictureWidth),
                (1 - clip[1] / clip[3]) / 2 * float(pictureHeight)};
    }
};

// A picture as read back from its PNG file: blue, green, red, alpha, rows from the top.
struct Picture
{
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> bgra;
    Vec3 background{};

    std::array<int, 4> at(int x, int y) const
    {
        const size_t i = (size_t(y) * width + size_t(x)) * 4;
        return {bgra[i], bgra[i + 1], bgra[i + 2], bgra[i + 3]};
    }

    bool drawn(int x, int y) const
    {
        const auto p = at(x, y);
        for (size_t c = 0; c < 3; ++c) {
            if (std::abs(p[c] - int(std::lround(background[2 - c] * 255))) > drawnThreshold)
                return true;
        }
        return false;
    }

    // The first and last drawn row of a column, -1 when none is drawn.
    std::array<int, 2> drawnRows(int x) const
    {
        std::array<int, 2> rows{-1, -1};
        for (int y = 0; y < int(height); ++y) {
            if (drawn(x, y)) {
                rows[0] = rows[0] < 0 ? y : rows[0];
                rows[1] = y;
            }
        }
        return rows;
    }

    std::array<int, 2> drawnColumns(int y) const
    {
        std::array<int, 2> columns{-1, -1};
        for (int x = 0; x < int(width); ++x) {
            if (drawn(x, y)) {
                columns[0] = columns[0] < 0 ? x : columns[0];
                columns[1] = x;
            }
        }
        return columns;
    }
};

Picture readPng(const std::filesystem::path& path, const Vec3& background)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    Picture picture;
    picture.background = background;
    if (!png_image_begin_read_from_file(&image, path.c_str()))
        return picture;
    image.format = PNG_FORMAT_BGRA;
    picture.bgra.resize(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, picture.bgra.data(), 0, nullptr)) {
        picture.bgra.clear();
        return picture;
    }
    picture.width = image.width;
    picture.height = image.height;
    return picture;
}

std::shared_ptr<const nif::File> load(const assets::AssetResolver& resolver, const std::string& key)
{
    const auto location = resolver.resolve(key);
    if (!location)
        throw std::runtime_error(key + " is not in the sample game");
    const std::vector<uint8_t> bytes = resolver.read(*location);
    return std::make_shared<nif::File>(nif::parseFile(bytes.data(), bytes.size()));
}

class OffscreenPicturesOnDevice : public GpuTest
{
protected:
    void SetUp() override { start(pictureWidth, pictureHeight); }

    // Draws into an off-screen view through `draw`, lays the view over the main target as the interface
    // shows such pictures, reads it back into a PNG file and returns what the file holds.
    Picture render(const std::string& name, const ViewCamera& camera, const Vec3& background,
                   const std::function<void()>& draw)
    {
        device->startFrame();
        device->beginPass(); // the main target's clear happens before the view takes the target over
        const Vec3 light = normalize(plus(camera.forward, {0.3f, 0.2f, -0.5f}));
        device->beginView(view_, pictureWidth, pictureHeight, camera.viewProj, camera.eye, light,
                          {0.85f, 0.82f, 0.75f}, {0.45f, 0.47f, 0.52f}, background, 1);
        draw();
        device->endView();
        const float w = float(pictureWidth), h = float(pictureHeight);
        const std::vector<OverlayVertex> corners = {{{0, 0}, {0, 0}}, {{w, 0}, {1, 0}}, {{w, h}, {1, 1}},
                                                    {{0, 0}, {0, 0}}, {{w, h}, {1, 1}}, {{0, h}, {0, 1}}};
        OverlayBatch batch;
        batch.texture = view_.colour.get();
        batch.count = uint32_t(corners.size());
        batch.x1 = int32_t(pictureWidth);
        batch.y1 = int32_t(pictureHeight);
        device->drawQuads(corners, {&batch, 1});
        int32_t width = 0, height = 0;
        const std::vector<uint8_t> pixels = device->readPixels(width, height);
        const auto path = folder_.path() / (name + ".png");
        writePng(path, pixels, uint32_t(width), uint32_t(height));
        return readPng(path, background);
    }

    static void expectBackgroundCorners(const Picture& picture)
    {
        const int right = int(picture.width) - 1, bottom = int(picture.height) - 1;
        for (const auto& [x, y] : {std::pair{0, 0}, {right, 0}, {0, bottom}, {right, bottom}})
            EXPECT_FALSE(picture.drawn(x, y)) << x << ", " << y;
    }

    assets::AssetResolver resolver{VRN_SAMPLE_GAME};

private:
    vrn::test::TempFolder folder_;
    OffscreenView view_;
};

TEST_F(OffscreenPicturesOnDevice, TheWalkingUnitStandsWhereTheCameraLooksAndRisesAndTurnsWithItsBones)
{
    const std::string unitPath = "Art/Units/Warrior/Warrior.nif";
    const Scene scene = mapview::buildScene(*load(resolver, unitPath));
    const mapview::AnimationClip walk =
        mapview::bindSequence(load(resolver, "Art/Units/Warrior/Warrior_Move.kf"), 0, scene);
    ASSERT_GT(walk.channelCount(), 0u);
    const auto model = device->buildModel(scene, resolver, unitPath);
    EXPECT_EQ(model->stats.texturesMissing, 0u);
    EXPECT_EQ(model->stats.texturesLoaded, 1u);

    // The body is a sphere of radius 4 about z = 9, the head one of 2.5 about z = 19, both on the z axis
    // and carried by the hips; the walk lifts the hips by 1 at a quarter of its second.
    const ViewCamera camera({0, 0, 11}, 40);
    struct Moment
    {
        float time;
        float hips;
    };
    const Moment moments[] = {{0, 0}, {0.25f, 1}, {0.5f, 0}};
    std::vector<Picture> pictures;
    for (const Moment& moment : moments) {
        SCOPED_TRACE(moment.time);
        mapview::Pose pose(scene);
        walk.sample(moment.time, pose);
        const std::vector<Transform> world = scene.worldTransforms(pose.local);
        const std::vector<uint8_t> visible = scene.visibility(pose.hidden);
        std::vector<Material> materials;
        for (const Scene::Mesh& mesh : scene.meshes)
            materials.push_back(animatedMaterial(mesh, pose));
        const Picture picture = render("walk-" + std::to_string(pictures.size()), camera, magenta, [&] {
            device->drawModel(*model, world, visible, materials, {0.75f, 0.12f, 0.1f}, 0);
        });
        ASSERT_EQ(picture.width, pictureWidth);
        ASSERT_EQ(picture.height, pictureHeight);
        expectBackgroundCorners(picture);
        EXPECT_TRUE(picture.drawn(int(pictureWidth) / 2, int(pictureHeight) / 2));

        // Pixel centres lie at half pixels: the crown and the base show where their points project.
        const auto rows = picture.drawnRows(int(pictureWidth) / 2);
        EXPECT_NEAR(float(rows[0]) + 0.5f, camera.project({0, 0, 21.5f + moment.hips})[1], 1.5f);
        EXPECT_NEAR(float(rows[1]) + 0.5f, camera.project({0, 0, 5 + moment.hips})[1], 1.5f);
        const int waist = int(camera.project({0, 0, 9 + moment.hips})[1]);
        const auto columns = picture.drawnColumns(waist);
        EXPECT_NEAR(float(columns[0]) + 0.5f, camera.project({-4, 0, 9 + moment.hips})[0], 2.0f);
        EXPECT_NEAR(float(columns[1]) + 0.5f, camera.project({4, 0, 9 + moment.hips})[0], 2.0f);
        pictures.push_back(picture);
    }

    // At 0 and 0.5 the hips are down alike, but the spine has swayed from one side to the other: the
    // textured body has turned under the camera, and much of the unit looks different.
    size_t drawn = 0, differing = 0;
    for (int y = 0; y < int(pictureHeight); ++y) {
        for (int x = 0; x < int(pictureWidth); ++x) {
            const auto a = pictures[0].at(x, y), b = pictures[2].at(x, y);
            drawn += pictures[0].drawn(x, y);
            differing +=
                std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]) > drawnThreshold;
        }
    }
    EXPECT_GT(drawn, 1000u);
    EXPECT_GT(differing, drawn / 4);
}

TEST_F(OffscreenPicturesOnDevice, TheBiplaneShowsItsFuselageWingsAndTailFromTheSide)
{
    const std::string planePath = "Art/Units/Biplane/Biplane.nif";
    const Scene scene = mapview::buildScene(*load(resolver, planePath));
    const auto model = device->buildModel(scene, resolver, planePath);
    EXPECT_EQ(model->stats.texturesMissing, 0u);

    // Seen from the side: the fuselage runs along x at z 2 to 4 from the tail at -6 to the propeller at 6.3,
    // the upper wing sits at z 5.5 to 6.1 over x -2 to 1, the fin rises to z 6.5 at the tail.
    const ViewCamera camera({0, 0, 3.5f}, 30);
    mapview::Pose pose(scene);
    const std::vector<Transform> world = scene.worldTransforms(pose.local);
    const std::vector<uint8_t> visible = scene.visibility(pose.hidden);
    std::vector<Material> materials;
    for (const Scene::Mesh& mesh : scene.meshes)
        materials.push_back(animatedMaterial(mesh, pose));
    const Picture picture = render("biplane", camera, magenta, [&] {
        device->drawModel(*model, world, visible, materials, {0.75f, 0.12f, 0.1f}, 0);
    });
    expectBackgroundCorners(picture);
    struct Probe
    {
        Vec3 point;
        bool drawn;
    };
    const Probe probes[] = {{{0, 0, 3}, true},        {{-4, 0, 3}, true},      {{-0.5f, 0, 5.8f}, true},
                            {{-5.2f, 0, 5.8f}, true}, {{6.1f, 0, 4.6f}, true}, {{3.5f, 0, 5.8f}, false},
                            {{3.5f, 0, 1.2f}, false}, {{0, 0, 8}, false}};
    for (const Probe& probe : probes) {
        const auto at = camera.project(probe.point);
        EXPECT_EQ(picture.drawn(int(at[0]), int(at[1])), probe.drawn)
            << probe.point[0] << ", " << probe.point[2];
    }
}

TEST_F(OffscreenPicturesOnDevice, TheFireBurnsWhereItsParticlesAreAfterOneSecond)
{
    const std::string firePath = "Art/Effects/SampleFire/SampleFire.nif";
    const Scene fire = mapview::buildScene(*load(resolver, firePath));
    ASSERT_EQ(fire.particleSystems.size(), 1u);
    const auto model = device->buildModel(fire, resolver, firePath);
    ASSERT_EQ(model->textures.size(), 1u);
    EXPECT_NE(model->textures[0], nullptr);

    mapview::ParticleRuntime runtime(fire, 7);
    const std::vector<Transform> world = fire.worldTransforms(fire.restPose());
    const std::vector<uint8_t> visible = fire.visibility(fire.hiddenFlags());
    for (int frame = 0; frame < 30; ++frame)
        runtime.update(1.0f / 30, world, visible);
    const auto& particles = runtime.emitters[0].particles;
    ASSERT_FALSE(particles.empty());
    Vec3 centre{0, 0, 0};
    for (const auto& particle : particles)
        centre = plus(centre, particle.position); // the fire lives in world space
    for (float& c : centre)
        c /= float(particles.size());

    const ViewCamera camera(centre, 30);
    std::vector<ModelVertex> quads;
    runtime.emitQuads(0, world, camera.right, camera.up, quads);
    ASSERT_FALSE(quads.empty());
    // The box the quads cover on the picture, which must lie inside it.
    float left = 1e9f, right = -1e9f, top = 1e9f, bottom = -1e9f;
    for (const ModelVertex& v : quads) {
        const auto p = camera.project(v.position);
        left = std::min(left, p[0]);
        right = std::max(right, p[0]);
        top = std::min(top, p[1]);
        bottom = std::max(bottom, p[1]);
    }
    ASSERT_GT(left, 0);
    ASSERT_LT(right, float(pictureWidth));
    ASSERT_GT(top, 0);
    ASSERT_LT(bottom, float(pictureHeight));

    const Picture picture = render("fire", camera, darkBlue, [&] {
        device->queueBatch(*model, 0, fire.particleSystems[0].material, std::move(quads));
    });
    ASSERT_EQ(picture.width, pictureWidth);
    expectBackgroundCorners(picture);
    EXPECT_TRUE(picture.drawn(int(pictureWidth) / 2, int(pictureHeight) / 2));
    // The fire glows over much of its quads' box, and nowhere outside it.
    size_t glowing = 0, outside = 0;
    for (int y = 0; y < int(pictureHeight); ++y) {
        for (int x = 0; x < int(pictureWidth); ++x) {
            if (!picture.drawn(x, y))
                continue;
            const auto p = picture.at(x, y);
            glowing += p[2] > int(std::lround(darkBlue[0] * 255)) + drawnThreshold;
            const float cx = float(x) + 0.5f, cy = float(y) + 0.5f;
            outside += cx < left - 1 || cx > right + 1 || cy < top - 1 || cy > bottom + 1;
        }
    }
    EXPECT_GT(float(glowing), (right - left) * (bottom - top) / 4);
    EXPECT_EQ(outside, 0u);
}

} // namespace
} // namespace vrn::render::test
