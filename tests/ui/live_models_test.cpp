// Models and leaders inside interface items, over the sample game's art on the CPU driver: the preview's
// spec, camera and framing, the leaderhead's clips as its attitude and gestures ask, and pictures of both
// written as PNG files and probed where the cameras put the models.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "render/png_writer.hpp"
#include "ui/leaderhead_scene.hpp"
#include "ui/model_preview.hpp"

#include <cmath>
#include <filesystem>
#include <limits>

namespace vrn::render::test {
namespace {

const std::string leaderFolder = "Art/Leaderheads/SampleLeader/";
const std::string padFolder = "Art/Interface/Screens/Spaceship/";

// Where a world point lands in a picture of the size, in pixels from the top-left corner.
std::array<float, 2> projected(const Matrix& m, const Vec3& p, float width, float height)
{
    std::array<float, 4> clip{};
    for (size_t c = 0; c < 4; ++c)
        clip[c] = p[0] * m[c] + p[1] * m[4 + c] + p[2] * m[8 + c] + m[12 + c];
    return {(clip[0] / clip[3] + 1) / 2 * width, (1 - clip[1] / clip[3]) / 2 * height};
}

TEST(ModelPreviewSpec, EntriesGiveCameraNamesIdsAndModes)
{
    struct Row
    {
        std::string spec;
        std::vector<std::tuple<bool, std::string, uint32_t, char>> expected;
    };
    const Row rows[] = {
        {"camera=Spacecraft Camera;1000:l;2011:e;4010:o",
         {{true, "Spacecraft Camera", 0, 'e'},
          {false, "", 1000, 'l'},
          {false, "", 2011, 'e'},
          {false, "", 4010, 'o'}}},
        {"7;", {{false, "", 7, 'e'}}}, // a trailing ';' adds nothing; no ':' shows the end
        {"5:", {{false, "", 5, 'e'}}}, // a ':' at the end is the same
        {";;3:lo", {{false, "", 0, 'e'}, {false, "", 0, 'e'}, {false, "", 3, 'l'}}}, // empty entries are id 0
        {"x:o", {{false, "", 0, 'o'}}},                                              // no number reads 0
        {"", {}},
    };
    for (const Row& row : rows) {
        const auto entries = ui::ModelPreview::parseSpec(row.spec);
        ASSERT_EQ(entries.size(), row.expected.size()) << row.spec;
        for (size_t i = 0; i < entries.size(); ++i) {
            const auto& [camera, name, id, mode] = row.expected[i];
            EXPECT_EQ(entries[i].camera, camera) << row.spec;
            EXPECT_EQ(entries[i].cameraName, name) << row.spec;
            EXPECT_EQ(entries[i].id, id) << row.spec;
            EXPECT_EQ(entries[i].mode, mode) << row.spec;
        }
    }
}

TEST(ModelPreviewSpec, ScalesThatAreNotPositiveOrNotFiniteDrawAtOne)
{
    for (const float bad :
         {0.0f, -2.0f, std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()})
        EXPECT_EQ(ui::previewScale(bad), 1.0f) << bad;
    EXPECT_EQ(ui::previewScale(2.5f), 2.5f);
    EXPECT_EQ(ui::folderOf("art/units/warrior.kfm"), "art/units/");
    EXPECT_EQ(ui::folderOf("art\\a.nif"), "art\\");
    EXPECT_EQ(ui::folderOf("plain.nif"), "");
}

class LiveModels : public GpuTest
{
protected:
    void SetUp() override { start(width, height); }

    // Renders through `render` into the main target as the interface draws an item, and reads it back.
    std::vector<uint8_t> picture(const std::string& name, const std::function<GpuImage*()>& render)
    {
        device->startFrame();
        device->clearColour = {0.2f, 0.0f, 0.2f, 1};
        device->beginPass();
        GpuImage* texture = render();
        EXPECT_NE(texture, nullptr) << name;
        if (texture) {
            const float w = float(width), h = float(height);
            const std::vector<OverlayVertex> corners = {{{0, 0}, {0, 0}}, {{w, 0}, {1, 0}}, {{w, h}, {1, 1}},
                                                        {{0, 0}, {0, 0}}, {{w, h}, {1, 1}}, {{0, h}, {0, 1}}};
            OverlayBatch batch;
            batch.texture = texture;
            batch.count = uint32_t(corners.size());
            batch.x1 = int32_t(width);
            batch.y1 = int32_t(height);
            device->drawQuads(corners, {&batch, 1});
        }
        int32_t w = 0, h = 0;
        std::vector<uint8_t> pixels = device->readPixels(w, h);
        const auto folder = std::filesystem::path(VRN_BUILD_DIR) / "live_models";
        std::filesystem::create_directories(folder);
        writePng(folder / (name + ".png"), pixels, width, height);
        return pixels;
    }

    bool isBackdrop(const std::vector<uint8_t>& pixels, int x, int y) const
    {
        return pixel(pixels, int32_t(width), x, y) == std::array<int, 4>{51, 0, 51, 255};
    }

    static constexpr uint32_t width = 240;
    static constexpr uint32_t height = 300;
    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
};

TEST_F(LiveModels, TheLaunchPadPlaysItsNamedClipsThroughItsAimedCamera)
{
    ui::ModelPreview pad(*device, resolver, padFolder + "LaunchPad.nif", padFolder + "LaunchPad.kfm", 0, 0, 1,
                         true, "camera=Spacecraft Camera;1000:l;8100:e;8111:e;4010:o;99999:e");
    ASSERT_TRUE(pad.loaded());
    EXPECT_TRUE(pad.hasSpec());
    EXPECT_EQ(pad.layers().size(), 4u) << "the missing sequence is skipped";
    EXPECT_TRUE(pad.player().clips().empty()) << "a spec plays no clip of its own";
    ASSERT_GE(pad.cameraNode(), 0);
    EXPECT_EQ(pad.scene().nodes[size_t(pad.cameraNode())].name, "Spacecraft Camera");
    ASSERT_GE(pad.cameraTarget(), 0);
    pad.advance(0.5f);
    const auto pixels = picture("launch_pad", [&] { return pad.render(width, height); });
    // The camera aims at the target over the pad: the ship stands in the middle of the picture.
    const auto target = projected(pad.lastViewProj(), {0, 0, 35}, float(width), float(height));
    EXPECT_NEAR(target[0], width / 2.0f, 1.0f);
    EXPECT_NEAR(target[1], height / 2.0f, 1.0f);
    EXPECT_FALSE(isBackdrop(pixels, int(target[0]), int(target[1])));
    EXPECT_TRUE(isBackdrop(pixels, 2, 2)) << "the view is transparent where nothing is drawn";
}

TEST_F(LiveModels, AFoundingScenePlaysItsOwnAnimationThroughItsOwnCamera)
{
    ui::ModelPreview scene(*device, resolver, "Art/Movies/Religion/Founding.nif", "", 0, 0, 1, true, "");
    ASSERT_TRUE(scene.loaded());
    ASSERT_GE(scene.cameraNode(), 0);
    EXPECT_EQ(scene.scene().nodes[size_t(scene.cameraNode())].name, "Founding Camera");
    ASSERT_EQ(scene.player().clips().size(), 1u);
    EXPECT_EQ(scene.player().clips()[0].name, "embedded");
    scene.advance(1.0f);
    const auto pixels = picture("founding", [&] { return scene.render(width, height); });
    const auto roof = projected(scene.lastViewProj(), {0, 0, 25}, float(width), float(height));
    EXPECT_FALSE(isBackdrop(pixels, int(roof[0]), int(roof[1])));
}

TEST_F(LiveModels, ATurnedBuildingIsFramedFromItsBoundsAtAnyScale)
{
    const std::string shrine = "Art/Effects/SampleShrine/SampleShrine.nif";
    ui::ModelPreview model(*device, resolver, shrine, "", -20, 30, 1, true, "");
    ui::ModelPreview bad(*device, resolver, shrine, "", -20, 30, -3, true, "");
    ui::ModelPreview missing(*device, resolver, "Art/Nothing.nif", "", 0, 0, 1, true, "");
    ASSERT_TRUE(model.loaded());
    EXPECT_EQ(bad.scale(), 1.0f);
    EXPECT_FALSE(missing.loaded());
    EXPECT_EQ(missing.render(10, 10), nullptr);
    EXPECT_EQ(model.render(0, 10), nullptr);
    const auto pixels = picture("shrine", [&] { return model.render(width, height); });
    EXPECT_FALSE(isBackdrop(pixels, width / 2, height / 2)) << "the model's centre is drawn";
    EXPECT_TRUE(isBackdrop(pixels, 1, 1));
    EXPECT_TRUE(isBackdrop(pixels, width - 2, height - 2));
}

TEST_F(LiveModels, ALeaderGreetsRestsInTheIdleOfItsAttitudeAndGesturesWhenAsked)
{
    ui::LeaderheadScene head(*device, resolver, leaderFolder + "SampleLeader.nif",
                             leaderFolder + "SampleLeader.kfm", leaderFolder + "SampleLeader_Background.kfm");
    ASSERT_TRUE(head.loaded());
    EXPECT_TRUE(head.backgroundLoaded());
    const mapview::AnimationPlayer& player = head.leaderPlayer();
    auto playing = [&] { return player.clips()[player.current()].sequenceId; };
    EXPECT_EQ(playing(), 0) << "the greeting first";
    ASSERT_TRUE(player.hasReturnClip);
    EXPECT_EQ(player.clips()[player.returnClip].sequenceId, 2) << "attitude 3 rests in idle 2";

    head.advance(2.5f); // the two-second greeting has played out
    EXPECT_EQ(playing(), 2);
    EXPECT_TRUE(player.blending()) << "the way to the idle is a transition";
    head.advance(1.0f);

    head.setAttitude(7); // above 4 acts as 4
    EXPECT_EQ(head.attitude(), 4);
    EXPECT_EQ(playing(), 1) << "a resting leader turns to the new idle at once";
    const float before = player.clock();
    head.playAction(6);
    EXPECT_EQ(playing(), 6);
    EXPECT_EQ(player.currentStart(), before);
    head.setAttitude(0);
    EXPECT_EQ(playing(), 6) << "a gesture is not interrupted";
    EXPECT_EQ(player.clips()[player.returnClip].sequenceId, 5);
    head.advance(2.0f); // the gesture has played out
    EXPECT_EQ(playing(), 5);

    head.playAction(3); // a mood action
    EXPECT_EQ(head.attitude(), 2);
    EXPECT_EQ(playing(), 3);
    head.playAction(0);
    EXPECT_EQ(playing(), 0) << "the greeting again";
    head.playAction(-1);
    EXPECT_EQ(playing(), 3) << "the current idle again";
    head.playAction(42);
    EXPECT_EQ(playing(), 3) << "an action the art lacks plays nothing";
}

TEST_F(LiveModels, ALeaderIsSeenThroughItsArtsCameraAndLitByItsLights)
{
    ui::LeaderheadScene head(*device, resolver, leaderFolder + "SampleLeader.nif",
                             leaderFolder + "SampleLeader.kfm", leaderFolder + "SampleLeader_Background.kfm");
    ASSERT_TRUE(head.loaded());
    EXPECT_EQ(head.cameraSlot(), 0);
    EXPECT_FLOAT_EQ(head.frustum().top, 0.4f);
    EXPECT_FLOAT_EQ(head.light().key[1], 0.95f);
    EXPECT_NEAR(head.light().ambient[2], 0.4f, 1e-5f);
    head.advance(0.5f);
    const auto pixels = picture("leaderhead", [&] { return head.render(width, height); });
    // The camera looks along +y at the head's height; a tall picture keeps the frustum's height.
    const auto face = projected(head.lastViewProj(), {0, 0, 30}, float(width), float(height));
    EXPECT_NEAR(face[0], width / 2.0f, 1.0f);
    EXPECT_NEAR(face[1], height / 2.0f, 1.0f);
    EXPECT_FALSE(isBackdrop(pixels, int(face[0]), int(face[1])));
    const auto faceColour = pixel(pixels, int32_t(width), int(face[0]), int(face[1]));
    EXPECT_GT(faceColour[2], 60) << "the lit face";
    // A face: skin at its middle (red over green over blue), dark pupils either side above it, and a
    // mouth and beard darker than the skin below it.
    EXPECT_TRUE(faceColour[2] > faceColour[1] && faceColour[1] > faceColour[0])
        << testing::PrintToString(faceColour);
    auto brightness = [&](const Vec3& p) {
        const auto at = projected(head.lastViewProj(), p, float(width), float(height));
        const auto c = pixel(pixels, int32_t(width), int(at[0]), int(at[1]));
        return c[0] + c[1] + c[2];
    };
    const int skin = faceColour[0] + faceColour[1] + faceColour[2];
    // The head is a sphere of radius 10 about (0, 0, 30): its front is at y = -10.
    for (const float side : {-1.0f, 1.0f})
        EXPECT_LT(brightness({side * 3.3f, -9.3f, 32.2f}), skin / 2) << side;
    EXPECT_LT(brightness({0, -8.1f, 24.1f}), skin / 2) << "the beard";
    // Around the head the background wall shows, opaque: the leader's view is never see-through.
    const auto wall = pixel(pixels, int32_t(width), 4, int(height) - 4);
    EXPECT_EQ(wall[3], 255);
    EXPECT_FALSE(isBackdrop(pixels, 4, int(height) - 4));

    ui::LeaderheadScene empty(*device, resolver, "Art/Nobody.nif", "", "");
    EXPECT_FALSE(empty.loaded());
    EXPECT_EQ(empty.render(10, 10), nullptr);
    empty.playAction(1);
    EXPECT_EQ(empty.attitude(), 3);
}

} // namespace
} // namespace vrn::render::test
