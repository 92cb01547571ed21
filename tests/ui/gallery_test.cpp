// A display list with every kind of item, painted on the CPU driver with the sample game's theme and with
// the built-in looks, written to build/gallery/*.png; probes check that text, skins, pictures, clipping
// and hover states land where they should.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "pinned_fonts.hpp"
#include "render/png_writer.hpp"
#include "ui/screen_layer.hpp"

#include <algorithm>
#include <gtest/gtest.h>

using namespace vrn::render;
using namespace vrn::ui;
using test::bgra;
using test::NearBgra;

namespace {

// The hand-placed boxes and probe points assume this size. It is also the row stride in at() and
// the size given to the PNG writer, so a change here means checking every coordinate below.
constexpr int width = 1024, height = 768;
const std::string scoutPicture = "Art/Interface/Buttons/Units/Scout.dds";
const std::string leaderPicture = "Art/Interface/Buttons/Leaders/SampleLeader.dds";

// Corners are edges, not a size: 330, 10, 362, 42 makes a 32 by 32 box. Fields that are not passed
// keep the defaults of UiItem, and callers set extras such as clip or colour afterwards.
UiItem item(UiItemKind kind, float x0, float y0, float x1, float y1, std::string style = {},
            std::string text = {})
{
    UiItem out;
    out.kind = kind;
    out.x0 = x0;
    out.y0 = y0;
    out.x1 = x1;
    out.y1 = y1;
    out.style = std::move(style);
    out.text = std::move(text);
    return out;
}

// Indices of the items the probes look at.
enum Probe
{
    // Each value is both a slot in the vector from gallery() and the index the layer reports,
    // since paint() compares layer.hovered with HoveredButton. Inserting or reordering entries is
    // fine as long as the vector there has a slot for each one.
    PanelItem,
    ImageItem,
    ImageButtonItem,
    HoveredButton,
    PlainButton,
    LabelItem,
    ClippedLabel,
    BarItem,
    EndButtonItem,
    MinimapItem,
    ModelItem,
};

std::vector<UiItem> gallery()
{
    using K = UiItemKind;
    // One slot for each Probe value, filled by index. Everything without a Probe name is appended
    // later, so it cannot shift these positions.
    std::vector<UiItem> items(11);
    items[PanelItem] = item(K::Panel, 10, 10, 210, 110, "PANEL_STYLE_STANDARD");
    items[ImageItem] = item(K::Image, 220, 10, 220, 10); // sized to the picture by the test
    items[ImageItem].texture = scoutPicture;
    items[ImageButtonItem] = item(K::ImageButton, 330, 10, 362, 42, "BUTTON_STYLE_IMAGE");
    items[HoveredButton] = item(K::Button, 380, 10, 480, 40, "BUTTON_STYLE_STANDARD", "Go");
    items[PlainButton] = item(K::Button, 490, 10, 590, 40, "BUTTON_STYLE_STANDARD", "Stay");
    // Both buttons take clicks, so the pointer position alone decides which of them is hovered.
    items[HoveredButton].takesClicks = items[PlainButton].takesClicks = true;
    items[LabelItem] = item(K::Label, 600, 10, 700, 30, {}, "Hello <img=font:8483>");
    items[ClippedLabel] = item(K::Label, 600, 50, 700, 70, {}, "WWWWWWWWWWWWWWWW");
    items[ClippedLabel].hasClip = true;
    // The clip is left, top, right, bottom. It ends at x 640 while the label's own box runs to
    // 700, so a cut at 640 can only come from the clip.
    items[ClippedLabel].clip[0] = 600;
    items[ClippedLabel].clip[1] = 0;
    items[ClippedLabel].clip[2] = 640;
    items[ClippedLabel].clip[3] = 768;
    items[BarItem] = item(K::Bar, 10, 130, 210, 170, "PROGRESS_STYLE_STANDARD");
    // Half of the bar from x 10 to 210 puts the end of the fill at x 110, between the probes at 60
    // and 160.
    items[BarItem].barPercent = 0.5f;
    items[BarItem].barBorder = true;
    items[BarItem].hasColour = true;
    // Channel 0 keeps its default and the other two are cleared, which gives the red tint the
    // probes expect.
    items[BarItem].colour[1] = items[BarItem].colour[2] = 0;
    items[EndButtonItem] = item(K::EndButton, 900, 680, 932, 712, "Button_EndTurn_Style", "Green");
    items[MinimapItem] = item(K::Minimap, 800, 600, 1000, 670, "__screenmap");
    items[ModelItem] = item(K::Model, 720, 10, 780, 70);

    // The other kinds, for the pictures and for painting without a fault.
    float y = 200;
    // Overwrites the item's y values, which is why callers pass 0 for them. Rows are 24 high and
    // start every 30 pixels: the first covers 200 to 224, the fourteenth and last 590 to 614,
    // still inside the target.
    auto row = [&](UiItem next) {
        next.y0 = y;
        next.y1 = y + 24;
        y += 30;
        items.push_back(std::move(next));
    };
    UiItem checked = item(K::CheckBox, 10, 0, 34, 0, "BUTTON_STYLE_STANDARD");
    checked.state = true;
    row(checked);
    row(item(K::CheckBox, 10, 0, 34, 0, "7PLUS"));
    row(item(K::Text, 10, 0, 300, 0, {}, "<color=255,80,80>Red</color> and <b>bold</b> and <u>under</u>"));
    row(item(K::Line, 10, 0, 300, 0));
    row(item(K::Header, 10, 0, 300, 0, {}, "Header"));
    UiItem cell = item(K::Cell, 10, 0, 300, 0, {}, "Selected cell");
    cell.state = true;
    cell.texture = scoutPicture;
    row(cell);
    row(item(K::Dropdown, 10, 0, 200, 0, {}, "Choice"));
    row(item(K::Edit, 10, 0, 200, 0, {}, "Edit me"));
    row(item(K::Separator, 10, 0, 300, 0));
    row(item(K::Slider, 10, 0, 300, 0));
    UiItem scroll = item(K::ScrollBar, 10, 0, 300, 0);
    scroll.barStart = 0.25f;
    scroll.barPercent = 0.3f;
    row(scroll);
    UiItem graphic = item(K::Graphic, 10, 0, 34, 0);
    // Resolves only because paint() registers 8484 as a font symbol.
    graphic.texture = "font:8484";
    row(graphic);
    row(item(K::Panel, 10, 0, 200, 0, "PANEL_STYLE_MAIN_BOTTOMBAR"));
    UiItem disabled = item(K::Button, 10, 0, 200, 0, "BUTTON_STYLE_STANDARD", "Disabled");
    disabled.enabled = false;
    row(disabled);

    UiItem multi =
        item(K::Multiline, 400, 340, 560, 420, {},
             "A longer text that wraps over several lines of the box, with <link=x>a link</link>.");
    multi.font = 2;
    items.push_back(multi);
    items.push_back(item(K::Panel, 400, 200, 600, 320, "__droplist"));
    // Shares the left, top and right edges of the drop list added just before it, so it covers
    // that list's first 24 rows.
    items.push_back(item(K::Cell, 400, 200, 600, 224, "__option", "Option one"));
    items.back().state = true;
    items.push_back(item(K::EndTurn, 0, 720, 0, 740, {}, "End of turn"));
    UiItem flag = item(K::Flag, 650, 200, 718, 330);
    flag.hasColour = true;
    flag.colour[0] = 0.2f;
    items.push_back(flag);
    UiItem leader = item(K::Leaderhead, 750, 200, 950, 400);
    // The picture goes in button, not texture. It is what gets painted when the item callback
    // declines the leaderhead, as the one in paint() does.
    leader.button = leaderPicture;
    items.push_back(leader);
    items.push_back(item(K::Movie, 750, 420, 850, 480));
    return items;
}

// Each test calls paint() once and then probes the returned pixels. What the probes need after
// paint() returns is kept in members, because the image cache, painter and layer are local to that
// call.
class Gallery : public test::GpuTest
{
protected:
    // The gallery painted with the sample theme or the built-in looks, and written to a PNG.
    std::vector<uint8_t> paint(bool themed, int& movieCalls)
    {
        device = test::makeDevice(width, height);
        device->startFrame();
        // Opaque black is what over() and the checks for a brightness of 0 take as the untouched
        // background.
        device->clearColour = {0, 0, 0, 1};
        if (themed) {
            theme = std::make_unique<Theme>();
            EXPECT_TRUE(theme->load(resolver.roots()));
        }
        ImageCache images(resolver);
        // Registered before anything is painted, because the label asks for 8483 and the graphic
        // row for 8484, and the cache does not retry a name that has failed.
        images.setFontSymbols({{{8483, 8484, 8485}, 8}});
        std::vector<uint8_t> pixels;
        {
            Painter painter(*device, vrn::test::pinnedRasterizer());
            painter.setImageCache(&images);
            if (themed) {
                // One size for each theme font from 0 to 4, all used with the face of font 2.
                // Without a theme the painter keeps its own default fonts.
                float sizes[5];
                for (int t = 0; t < 5; ++t)
                    sizes[t] = theme->font(t).size;
                painter.setFonts(theme->font(2).face, sizes);
            }
            // The layer gets the address of the pointer, not a theme. In the unthemed test that
            // pointer is still null, and this selects the built-in looks.
            ScreenLayer layer(&images, &theme);
            std::vector<UiItem> items = gallery();
            const UiImage* scout = images.get(scoutPicture);
            EXPECT_TRUE(scout);
            // Copied because the image belongs to the cache, which is destroyed when paint()
            // returns, while the themed test still reads its texels.
            scoutImage = *scout;
            // A box of exactly the picture's size avoids scaling, so a screen pixel can be
            // compared with a single texel.
            items[ImageItem].x1 = items[ImageItem].x0 + float(scout->width);
            items[ImageItem].y1 = items[ImageItem].y0 + float(scout->height);
            // The pointer has to be in place before setItems(), as hovered is checked straight
            // after that call. The point 400, 20 lies in the box from 380, 10 to 480, 40.
            layer.mouseX = 400;
            layer.mouseY = 20;
            layer.setItems(std::move(items));
            EXPECT_EQ(layer.hovered, HoveredButton);
            // No probe looks for the help box; it is there for the PNG and to run its markup
            // through the painter.
            layer.helpText = L"A help box <b>with</b> markup";
            layer.helpX = 900;
            layer.helpY = 560;
            layer.helpExtendsRight = false;

            painter.beginFrame();
            // Stands in for the window that draws the map. The only minimap item has the style
            // "__screenmap", so the flag must be true, and the green fill shows that the rectangle
            // was passed on.
            auto minimap = [&](float x0, float y0, float x1, float y1, bool screenMap) {
                EXPECT_TRUE(screenMap);
                painter.fillRect(x0, y0, x1, y1, {0, 1, 0}, 1, 0);
            };
            movieCalls = 0;
            // Returning true means the item has been drawn; false leaves it to the layer. A movie
            // is counted and then declined, while the model is filled with magenta for its probe.
            auto drawItem = [&](const UiItem& drawn) {
                if (drawn.kind == UiItemKind::Movie)
                    ++movieCalls;
                if (drawn.kind != UiItemKind::Model)
                    return false;
                painter.fillRect(drawn.x0, drawn.y0, drawn.x1, drawn.y1, {1, 0, 1}, 1, 0);
                return true;
            };
            layer.paint(painter, minimap, 0, drawItem);
            painter.endFrame();
            EXPECT_EQ(painter.shadowAlpha, 0.8f) << "button captions put the shadow back";
            int32_t w = 0, h = 0;
            pixels = device->readPixels(w, h);
        }
        const auto folder = std::filesystem::path(VRN_BUILD_DIR) / "gallery";
        std::filesystem::create_directories(folder);
        // The two tests use different names, so neither overwrites the other's picture.
        writePng(folder / (themed ? "themed.png" : "builtin.png"), pixels, width, height);
        return pixels;
    }

    // Channels come back in the order blue, green, red, alpha, so index 2 is red in the probes
    // below.
    std::array<int, 4> at(const std::vector<uint8_t>& pixels, int x, int y) const
    {
        return pixel(pixels, width, x, y);
    }

    // The brightest channel anywhere in the rectangle.
    int brightest(const std::vector<uint8_t>& pixels, int x0, int y0, int x1, int y1) const
    {
        // The right and bottom edges are excluded and alpha is ignored, because the background is
        // opaque. A result of 0 therefore means that the whole rectangle is still black.
        int most = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x) {
                const auto p = at(pixels, x, y);
                most = std::max({most, p[0], p[1], p[2]});
            }
        return most;
    }

    void TearDown() override
    {
        // The base class tears down while the device still exists; only then is it released.
        GpuTest::TearDown();
        device.reset();
    }

    vrn::assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    std::unique_ptr<Theme> theme;
    UiImage scoutImage;
};

// Premultiplied colour over the black target.
std::array<int, 4> over(float r, float g, float b, float alpha)
{
    // Black adds nothing, so a channel is value times alpha times 255, rounded to nearest: 0.05 at
    // alpha 0.8 gives 10.2, so 10.
    auto c = [&](float v) { return int(v * alpha * 255 + 0.5f); };
    return bgra(c(b), c(g), c(r), 255);
}

TEST_F(Gallery, EveryKindPaintedWithTheSampleTheme)
{
    int movieCalls = 0;
    const auto pixels = paint(true, movieCalls);
    // Stops here on an empty read-back, since the probes index straight into the pixels.
    ASSERT_FALSE(pixels.empty());

    // Panel: the border style's frame over the parchment body.
    EXPECT_THAT(at(pixels, 13, 13), NearBgra(bgra(40, 70, 110, 255)));
    // Integer division makes this 178, 208, 222, probed at the centre of the panel.
    EXPECT_THAT(at(pixels, 110, 60), NearBgra(bgra(190 * 240 / 255, 222 * 240 / 255, 236 * 240 / 255, 255)));

    // Picture at its own size: the texel itself.
    const uint32_t cx = scoutImage.width / 2, cy = scoutImage.height / 2;
    // Rows are stored one after another at four bytes a texel. The cache keeps colours
    // premultiplied, so over black they reach the screen unchanged whatever their alpha.
    const size_t texel = (size_t(cy) * scoutImage.width + cx) * 4;
    EXPECT_THAT(at(pixels, 220 + int(cx), 10 + int(cy)),
                NearBgra(bgra(scoutImage.pixels[texel], scoutImage.pixels[texel + 1],
                              scoutImage.pixels[texel + 2], 255)));

    // The image button's default icon; the hovered button's rollover skin beside a plain one.
    EXPECT_THAT(at(pixels, 346, 26), NearBgra(bgra(0, 160, 0, 255)));
    // Both probes sit 8 pixels right and 6 down from the corner of their button, so only the hover
    // state can make them differ.
    EXPECT_THAT(at(pixels, 388, 16), NearBgra(bgra(70, 130, 200, 255)));
    EXPECT_THAT(at(pixels, 498, 16), NearBgra(bgra(60, 90, 140, 255)));

    // Text: the label's glyphs and its game-font symbol; nothing below it.
    EXPECT_GT(brightest(pixels, 600, 10, 650, 28), 200);
    // Rows 32 to 47 lie between the two labels, which end at 30 and start at 50.
    EXPECT_EQ(brightest(pixels, 600, 32, 700, 48), 0);
    // Clipping: the long label stops at x 640.
    EXPECT_GT(brightest(pixels, 600, 50, 640, 68), 200);
    // The range goes past the label's own right edge at 700, so text that overflows the box is
    // caught too.
    EXPECT_EQ(brightest(pixels, 641, 50, 715, 68), 0);

    // The progress fill is tinted red up to half the bar and clipped there; the inner body after it.
    const auto fill = at(pixels, 60, 150), body = at(pixels, 160, 150);
    EXPECT_GT(fill[2], 200);
    EXPECT_LT(fill[1], 40);
    EXPECT_LT(body[2], 60);

    // The end-turn disc recoloured green; the screen map drawn by the window; the model by its view.
    EXPECT_THAT(at(pixels, 916, 696), NearBgra(bgra(0, 143, 0, 255)));
    // The plain colours filled by the callbacks in paint(), probed at the centre of each box.
    EXPECT_THAT(at(pixels, 900, 635), NearBgra(bgra(0, 255, 0, 255)));
    EXPECT_THAT(at(pixels, 750, 40), NearBgra(bgra(255, 0, 255, 255)));
    EXPECT_EQ(movieCalls, 1);
}

TEST_F(Gallery, EveryKindPaintedWithTheBuiltInLooks)
{
    int movieCalls = 0;
    const auto pixels = paint(false, movieCalls);
    ASSERT_FALSE(pixels.empty());

    // Works out to blue 18, green 12, red 10.
    EXPECT_THAT(at(pixels, 110, 60), NearBgra(over(0.05f, 0.06f, 0.09f, 0.8f)));
    // The hovered body comes to blue 83, green 62, red 50 and the plain one to 46, 32, 28.
    EXPECT_THAT(at(pixels, 388, 25), NearBgra(over(0.22f, 0.27f, 0.36f, 0.9f))) << "hovered";
    EXPECT_THAT(at(pixels, 498, 25), NearBgra(over(0.12f, 0.14f, 0.20f, 0.9f)));
    EXPECT_GT(brightest(pixels, 600, 10, 650, 28), 200);
    EXPECT_EQ(brightest(pixels, 641, 50, 715, 68), 0);
    const auto fill = at(pixels, 60, 150), empty = at(pixels, 160, 150);
    EXPECT_GT(fill[2], 240);
    EXPECT_LT(empty[2], 10);
    EXPECT_THAT(at(pixels, 916, 696), NearBgra(bgra(0, 143, 0, 255)));
    // The image button without a look: its built-in body.
    EXPECT_THAT(at(pixels, 336, 30), NearBgra(over(0.05f, 0.06f, 0.09f, 0.85f)));
    // The leaderhead's view is not ready: its button picture, square and centred.
    EXPECT_GT(brightest(pixels, 800, 250, 900, 350), 0);
    // The box is 200 by 200, so a black corner shows that the picture is inset and does not fill
    // it.
    EXPECT_EQ(brightest(pixels, 750, 200, 753, 203), 0);
}

} // namespace
