/*
 * Checks how the image cache turns names into pictures, using small TGA files written to a
 * temporary game folder. A test writes its files, builds a resolver and a cache on that folder,
 * and then asks get() for plain paths, "opaque:" variants, atlas cells or "font:" symbols. Pixel
 * values encode where a pixel came from, so a single byte shows which cell was cut out. Results
 * and failures are both remembered by name, so the order of requests matters.
 */
#include "image_writer.hpp"
#include "temp_folder.hpp"
#include "ui/image_cache.hpp"

#include <gtest/gtest.h>

using vrn::imagewriter::Bgra;
using vrn::imagewriter::tgaImage;
using vrn::ui::ImageCache;

namespace {

const Bgra magenta{255, 0, 255, 255};

struct CacheGame
{
    vrn::test::TempFolder temp;
    // Initialised from temp, so it must stay declared after it.
    std::filesystem::path game = temp.makeFolder("game");

    CacheGame() { temp.makeFolder("game/Assets"); }

    void picture(const std::string& relative, uint16_t w, uint16_t h, const std::vector<Bgra>& pixels)
    {
        temp.write(std::filesystem::path("game") / relative, tgaImage(w, h, pixels, 32, 0x20, false).bytes());
    }
    void picture(const std::string& relative, uint16_t w, uint16_t h, Bgra colour)
    {
        picture(relative, w, h, std::vector<Bgra>(size_t(w) * h, colour));
    }
};

TEST(ImageCache, PicturesAreDecodedOnceAndKeyedApart)
{
    CacheGame g;
    g.picture("Assets/Art/A.tga", 2, 1, Bgra{100, 50, 20, 128});
    vrn::assets::AssetResolver resolver(g.game);
    ImageCache cache(resolver);

    EXPECT_EQ(cache.get(""), nullptr);
    const auto* plain = cache.get("Art/A.tga");
    ASSERT_TRUE(plain);
    // At alpha 128, 100 becomes 100 * 128 / 255 = 50, and likewise 50 becomes 25 and 20 becomes
    // 10.
    EXPECT_EQ(plain->pixels, (std::vector<uint8_t>{50, 25, 10, 128, 50, 25, 10, 128})) << "premultiplied";
    // The first picture gets the first key after the base, so the empty name before it used none
    // up.
    EXPECT_EQ(plain->textureKey, ImageCache::firstTextureKey + 1);

    // With the file gone, the opaque variant can only come from the data already decoded. Its name
    // also differs in case and slash, which must not matter.
    std::filesystem::remove(g.game / "Assets/Art/A.tga");
    const auto* opaque = cache.get("opaque:art\\a.tga");
    ASSERT_TRUE(opaque) << "the decoded file is kept by its key";
    EXPECT_EQ(opaque->pixels[0], 100);
    EXPECT_EQ(opaque->pixels[3], 255);
    EXPECT_EQ(opaque->textureKey, ImageCache::firstTextureKey + 2);
    // The same address as before: adding an entry does not move earlier ones.
    EXPECT_EQ(cache.get("Art/A.tga"), plain);

    EXPECT_EQ(cache.get("Art/Missing.tga"), nullptr);
    g.picture("Assets/Art/Missing.tga", 1, 1, Bgra{});
    EXPECT_EQ(cache.get("Art/Missing.tga"), nullptr) << "a failed name is not tried again";
}

TEST(ImageCache, AtlasCellsFallBackToTheSinglePicture)
{
    CacheGame g;
    // Three by three cells of 64 pixels; blue holds the column and green the row, both from 0.
    std::vector<Bgra> atlas(size_t(192) * 192);
    for (size_t y = 0; y < 192; ++y)
        for (size_t x = 0; x < 192; ++x)
            atlas[y * 192 + x] = Bgra{uint8_t(x / 64), uint8_t(y / 64), 0, 255};
    g.picture("Assets/atlas.tga", 192, 192, atlas);
    g.picture("Assets/narrow.tga", 100, 100, Bgra{9, 9, 9, 255});
    g.picture("Assets/b.tga", 3, 3, Bgra{7, 7, 7, 255});
    g.picture("Resource/X.tga", 1, 1, Bgra{5, 5, 5, 255});
    g.temp.write("game/Assets/broken.tga", std::string("not a picture"));
    vrn::assets::AssetResolver resolver(g.game);
    ImageCache cache(resolver);

    // The name holds the single picture, the atlas, then column and row counted from 1, so 2,3 is
    // the cell with blue 1 and green 2.
    const auto* cell = cache.get(",b.tga,atlas.tga,2,3");
    ASSERT_TRUE(cell);
    EXPECT_EQ(cell->width, 64u);
    EXPECT_EQ(cell->pixels[0], 1);
    EXPECT_EQ(cell->pixels[1], 2);
    // Positions below 1 are taken as the first column or row.
    const auto* first = cache.get(",b.tga,atlas.tga,0,-4");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->pixels[0], 0);
    EXPECT_EQ(first->pixels[1], 0);
    // Column 2 would need pixels 64 to 127 of an atlas 100 wide, so the single picture is used.
    const auto* fallback = cache.get(",b.tga,narrow.tga,2,1");
    ASSERT_TRUE(fallback);
    EXPECT_EQ(fallback->width, 3u);
    EXPECT_EQ(fallback->pixels[0], 7);
    // A number too large to read also leads to the single picture.
    EXPECT_EQ(cache.get(",b.tga,atlas.tga,99999999999,1")->width, 3u);

    const auto* beside = cache.get("Resource/X.tga");
    ASSERT_TRUE(beside) << "read from the folder beside the asset folders";
    EXPECT_EQ(beside->pixels[0], 5);
    // The path would lead to an existing file, but a name containing ".." is refused.
    EXPECT_EQ(cache.get("Resource/../Resource/X.tga"), nullptr);
    EXPECT_EQ(cache.get("broken.tga"), nullptr);
}

// A game font: a title band, then four glyph bands of 25 cells 4 x 5 pixels, each cell's blue byte its
// number; magenta rows and columns between them.
std::vector<Bgra> gameFont(uint16_t& width, uint16_t& height)
{
    width = 25 * 5;
    // Two title rows, one separator, then four bands of five rows with a separator between them:
    // 26 rows, with bands starting at 3, 9, 15 and 21.
    height = 2 + 1 + 4 * 6 - 1;
    std::vector<Bgra> pixels(size_t(width) * height, magenta);
    for (size_t y = 0; y < 2; ++y)
        for (size_t x = 0; x < width; ++x)
            pixels[y * width + x] = Bgra{200, 200, 200, 255};
    for (int band = 0; band < 4; ++band)
        for (int cell = 0; cell < 25; ++cell)
            for (int y = 0; y < 5; ++y)
                for (int x = 0; x < 4; ++x) {
                    const size_t py = 3 + band * 6 + y;
                    const size_t px = cell * 5 + x;
                    // The last cell of each band is transparent, to stand for an unused one.
                    pixels[py * width + px] =
                        Bgra{uint8_t(band * 25 + cell), 1, 2, cell == 24 ? uint8_t(0) : uint8_t(255)};
                }
    return pixels;
}

TEST(ImageCache, GameFontGlyphsFollowTheSymbolGroups)
{
    CacheGame g;
    uint16_t w = 0, h = 0;
    const auto pixels = gameFont(w, h);
    g.picture("Assets/res/fonts/GameFont.tga", w, h, pixels);
    vrn::assets::AssetResolver resolver(g.game);
    ImageCache cache(resolver);

    EXPECT_EQ(cache.get("font:8532"), nullptr) << "no groups yet: the cells have no code points";

    // Fifty code points from 8483 fill exactly two rows of 25.
    std::vector<int> first;
    for (int c = 8483; c < 8483 + 50; ++c)
        first.push_back(c);
    cache.setFontSymbols({{first, 2}, {{8600, 8601}, 1}, {{8490}, 1}});
    const auto* symbol = cache.get("font:8500");
    ASSERT_TRUE(symbol);
    EXPECT_EQ(symbol->width, 4u);
    EXPECT_EQ(symbol->height, 5u);
    // 8500 - 8483 = 17, in the first row.
    EXPECT_EQ(symbol->pixels[0], 17);
    ASSERT_TRUE(cache.get("font:8483"));
    EXPECT_EQ(cache.get("font:8483")->pixels[0], 0);
    EXPECT_EQ(cache.get("font:8532"), nullptr) << "a name that failed stays failed";
    ASSERT_TRUE(cache.get("font:8600"));
    EXPECT_EQ(cache.get("font:8600")->pixels[0], 50) << "second group starts after two rows";
    ASSERT_TRUE(cache.get("font:8490"));
    // The third group starts at row 3, cell 75, and 8490 is 7 past the base. The first group had
    // already given it cell 7.
    EXPECT_EQ(cache.get("font:8490")->pixels[0], 75 + 7) << "base 8483, and the later group's cell wins";
    EXPECT_EQ(cache.get("font:8507"), nullptr) << "a transparent cell is no glyph";
    // Fifty from the first group and two from the second; 8490 replaces its earlier entry, and
    // transparent cells are still counted.
    EXPECT_EQ(cache.glyphCells().size(), 52u);
}

TEST(ImageCache, CellsAreSeparatedByMostlyMagentaColumns)
{
    CacheGame g;
    // One band of 5 rows: 2 glyph columns, a column magenta in 4 rows, 2 columns, a column magenta in 3,
    // 2 columns.
    const uint16_t w = 9, h = 5;
    std::vector<Bgra> pixels(size_t(w) * h, Bgra{1, 1, 1, 255});
    for (size_t y = 0; y < 4; ++y)
        pixels[y * w + 2] = magenta;
    for (size_t y = 0; y < 3; ++y)
        pixels[y * w + 5] = magenta;
    g.picture("Assets/res/fonts/gamefont.tga", w, h, pixels);
    vrn::assets::AssetResolver resolver(g.game);
    ImageCache cache(resolver);
    cache.setFontSymbols({{{8483, 8484}, 1}});
    ASSERT_TRUE(cache.get("font:8483"));
    ASSERT_TRUE(cache.get("font:8484"));
    EXPECT_EQ(cache.get("font:8483")->width, 2u);
    // Column 5 is magenta in only 3 of 5 rows and so does not separate: the second cell runs from
    // column 3 to 8.
    EXPECT_EQ(cache.get("font:8484")->width, 6u);
}

} // namespace
