/*
 * Checks how the device finds, caches and draws the textures a model names. The first test loads
 * two textures of the sample game, asks for one of them again by its full path, then draws the
 * other and compares four pixels with the same file decoded on the CPU. The second test writes odd
 * files into a temporary game folder and checks which lookups count as loaded or missing and which
 * leave a cache entry.
 */
#include "assets/asset_resolver.hpp"
#include "assets/image.hpp"
#include "gpu_test.hpp"
#include "image_writer.hpp"
#include "temp_folder.hpp"

#include <gmock/gmock.h>

namespace vrn::render::test {
namespace {

namespace iw = vrn::imagewriter;

TEST_F(GpuTest, TheSampleGamesTexturesLoadOnceThroughTheCacheAndDrawTheirDecodedTexels)
{
    // The target has the texture's 64x64 size, so that the quad below puts one texel on each
    // pixel.
    start(64, 64);
    assets::AssetResolver resolver(VRN_SAMPLE_GAME);
    ModelStats stats;
    GpuImage* panel =
        device->loadTextureFor(resolver, "art/interface/screens/frame.nif", "Panel.tga", &stats);
    GpuImage* hall = device->loadTextureFor(resolver, "art/interface/buttons/buildings/button.nif",
                                            "SampleHall.dds", &stats);
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(hall, nullptr);
    EXPECT_EQ(hall->format, ImageDxt5);
    EXPECT_EQ(panel->levels, 7u); // 64x64 down to 1x1
    EXPECT_EQ(stats.texturesLoaded, 2u);
    // Taken before the repeated lookup, so that an equal count afterwards shows that nothing was
    // uploaded.
    const uint64_t copies = device->counters().copyPasses;
    // Another model folder and a full lower-case path still lead to the pointer that "Panel.tga"
    // beside frame.nif gave, so the cache goes by the file found, not by the name asked for.
    EXPECT_EQ(
        device->loadTextureFor(resolver, "art/other/any.nif", "art/interface/screens/panel.tga", &stats),
        panel);
    EXPECT_EQ(stats.texturesLoaded, 2u); // a cache hit counts nothing and uploads nothing
    EXPECT_EQ(device->counters().copyPasses, copies);

    // The block-compressed texture drawn texel for pixel over the cleared target.
    device->startFrame();
    const std::vector<OverlayVertex> vertices = {{{0, 0}, {0, 0}}, {{64, 0}, {1, 0}},  {{64, 64}, {1, 1}},
                                                 {{0, 0}, {0, 0}}, {{64, 64}, {1, 1}}, {{0, 64}, {0, 1}}};
    const OverlayBatch batch{hall, 0, 6, 0, 0, 64, 64};
    device->drawQuads(vertices, {&batch, 1});
    int32_t width = 0, height = 0;
    const auto pixels = device->readPixels(width, height);
    const auto location = resolver.resolve("art/interface/buttons/buildings/samplehall.dds");
    ASSERT_TRUE(location);
    const std::vector<uint8_t> texels = assets::decompressDxt(assets::decodeDds(resolver.read(*location)));
    const std::array<float, 3> background = {0.1f, 0.07f, 0.05f}; // blue, green, red
    for (auto [x, y] : {std::pair{5, 9}, std::pair{32, 32}, std::pair{60, 3}, std::pair{17, 50}}) {
        // Rows are 64 texels of four bytes: pixel (5, 9) starts at byte (9 * 64 + 5) * 4 = 2324.
        const uint8_t* t = &texels[(size_t(y) * 64 + size_t(x)) * 4];
        std::array<int, 4> expected{};
        // The draw blends over the clear colour: at alpha 0 green is the background's 255 * 0.07 =
        // 17.85, rounded to 18, and at alpha 255 it is the texel's own.
        for (int c = 0; c < 3; ++c)
            expected[c] = int(std::lround(255 * (t[c] / 255.0f + background[c] * (1 - t[3] / 255.0f))));
        expected[3] = 255;
        EXPECT_THAT(pixel(pixels, width, x, y), NearBgra(expected)) << x << "," << y;
    }
}

TEST_F(GpuTest, FailedTexturesAreCachedAsMissingAndUnknownNamesAreReportedEachTime)
{
    start(8, 8);
    vrn::test::TempFolder game;
    // A width of 30 is no multiple of the four texels a DXT block spans: the plain TGA loads, the
    // DXT1 file of the same size does not.
    const std::vector<iw::Bgra> pixels(30 * 32, iw::Bgra{1, 2, 3, 255});
    game.write("Assets/art/odd/wide.tga", iw::tgaImage(30, 32, pixels, 32, 0x28, false).bytes());
    game.write("Assets/art/odd/blocks.dds",
               iw::ddsCompressed("DXT1", 30, 32, 1, iw::Bytes(iw::dxtLevelBytes(30, 32, 8), 0)).bytes());
    // Three bytes hold neither a TGA nor a DDS header.
    game.write("Assets/art/odd/tiny.tga", std::string("DDS"));
    assets::AssetResolver resolver(game.path());

    ModelStats stats;
    EXPECT_NE(device->loadTextureFor(resolver, "art/odd/m.nif", "wide.tga", &stats), nullptr);
    EXPECT_EQ(device->loadTextureFor(resolver, "art/odd/m.nif", "blocks.dds", &stats), nullptr);
    EXPECT_EQ(device->loadTextureFor(resolver, "art/odd/m.nif", "tiny.tga", &stats), nullptr);
    EXPECT_EQ(device->loadTextureFor(resolver, "art/odd/m.nif", "nowhere.tga", &stats), nullptr);
    EXPECT_EQ(device->loadTextureFor(resolver, "art/odd/m.nif", "nowhere.tga", &stats), nullptr);
    EXPECT_EQ(device->loadTextureFor(resolver, "art/odd/m.nif", "blocks.dds", &stats), nullptr); // cached
    EXPECT_EQ(stats.texturesLoaded, 1u);
    // The four are blocks.dds, tiny.tga and nowhere.tga twice; the second request for blocks.dds
    // is answered from the cache and adds neither a count nor a message.
    EXPECT_EQ(stats.texturesMissing, 4u);
    EXPECT_THAT(stats.messages,
                ::testing::ElementsAre("art/odd/blocks.dds (unsupported)", "art/odd/tiny.tga (unsupported)",
                                       "nowhere.tga", "nowhere.tga"));
    // A file that exists but can't be used keeps an entry under its path; a name that leads to no
    // file keeps none, which is why it is reported again.
    EXPECT_TRUE(device->textures.contains("art/odd/blocks.dds"));
    EXPECT_FALSE(device->textures.contains("nowhere.tga"));
}

} // namespace
} // namespace vrn::render::test
