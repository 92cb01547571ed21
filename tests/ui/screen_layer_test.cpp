// The screen layer's hit tests, its keeping of the pressed and hovered items, and the help box's place.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "image_writer.hpp"
#include "render/png_writer.hpp"
#include "temp_folder.hpp"
#include "ui/image_cache.hpp"
#include "ui/screen_layer.hpp"

#include <gtest/gtest.h>

using namespace vrn::render;
using namespace vrn::ui;
namespace fs = std::filesystem;

namespace {

// The two corners are stored as given, without sorting, so a test can describe an item that runs
// right to left or bottom to top. Fields that are not parameters keep the defaults of UiItem, and
// callers set them afterwards.
UiItem item(UiItemKind kind, float x0, float y0, float x1, float y1, bool takesClicks = false,
            std::string style = {})
{
    UiItem out;
    out.kind = kind;
    out.x0 = x0;
    out.y0 = y0;
    out.x1 = x1;
    out.y1 = y1;
    out.takesClicks = takesClicks;
    out.style = std::move(style);
    return out;
}

TEST(ScreenLayerHits, ClicksAndCoverFollowTheListFromTheFront)
{
    using K = UiItemKind;
    // Later items lie in front of earlier ones, and the index in this list is what itemAt returns,
    // so inserting an item means renumbering the cases below.
    std::vector<UiItem> items = {
        item(K::Panel, 0, 0, 100, 100, false, "PANEL_STYLE_EMPTY"), // 0: see-through
        item(K::Button, 10, 10, 50, 30, true),                      // 1
        item(K::Label, 10, 10, 50, 30),                             // 2: lets clicks pass
        item(K::Button, 60, 10, 90, 30, true),                      // 3
        item(K::Image, 60, 10, 90, 30),                             // 4: opaque, hides 3
        item(K::Button, 150, 10, 110, 30, true),                    // 5: right to left
        item(K::Button, 110, 50, 150, 40, true),                    // 6: bottom to top
        item(K::Button, 200, 10, 260, 30, true),                    // 7: clipped at x 230
        item(K::Panel, 300, 0, 400, 100),                           // 8: no style: covers
        item(K::Label, 300, 200, 400, 220),                         // 9
        item(K::Separator, 300, 230, 400, 240, true),               // 10
        item(K::Panel, 500, 0, 600, 100, false, "Bare_Style"),      // 11
    };
    // Opacity makes the image stop the search although it takes no clicks: at (70, 20) the button
    // behind it is not found, yet the point counts as covered.
    items[4].opaque = true;
    // The clip cuts the button's right part off, so (210, 20) hits it while (240, 20), still
    // inside its rectangle, hits nothing and is not covered.
    items[7].hasClip = true;
    items[7].clip[2] = 230;
    items[7].clip[3] = 100;

    struct Case
    {
        int x, y;
        // Index of the item that gets the click, or -1 when no item does. A point can be covered
        // and still have -1 here, as on the plain panel at (350, 50).
        int at;
        bool covers;
        // Differs from covers only at (550, 50): without a theme an unknown style is assumed to
        // hide what lies below, while the theme shows that Bare_Style draws nothing.
        bool coversThemed;
    };
    const Case cases[] = {
        {20, 20, 1, true, true},     {70, 20, -1, true, true},   {120, 20, 5, true, true},
        {120, 45, -1, false, false}, {210, 20, 7, true, true},   {240, 20, -1, false, false},
        {5, 90, -1, false, false},   {350, 50, -1, true, true},  {350, 210, -1, false, false},
        {350, 235, 10, true, true},  {550, 50, -1, true, false}, {100, 50, -1, false, false},
    };

    // The themed layer: a theme whose Bare_Style has a look with neither body nor frame.
    vrn::test::TempFolder temp;
    // The theme file goes into the Resource folder beside Assets, where load looks for it when
    // given the Assets folder as a root.
    temp.write("game/Resource/Tarq.thm", "style Bare_Style { X = 1; }\n");
    auto theme = std::make_unique<Theme>();
    ASSERT_TRUE(theme->load({temp.makeFolder("game/Assets")}));
    std::unique_ptr<Theme> none;

    // The layer is given the address of the owning pointer, not the theme itself, so that pointer
    // must outlive the layer. It may be empty, as it is for the plain layer.
    ScreenLayer plain(nullptr, &none), themed(nullptr, &theme);
    plain.setItems(items);
    themed.setItems(items);
    for (const Case& c : cases) {
        EXPECT_EQ(plain.itemAt(c.x, c.y), c.at) << c.x << "," << c.y;
        EXPECT_EQ(plain.covers(c.x, c.y), c.covers) << c.x << "," << c.y;
        EXPECT_EQ(themed.covers(c.x, c.y), c.coversThemed) << c.x << "," << c.y;
    }
    EXPECT_TRUE(ScreenLayer::isSeeThroughPanelStyle("PANEL_STYLE_EXTERNAL"));
    // Names outside the PANEL_STYLE_ constants are judged by their spelling, and the comparison
    // heeds case: the lower-case form in the last check does not count.
    EXPECT_TRUE(ScreenLayer::isSeeThroughPanelStyle("Panel_Empty_Thing"));
    EXPECT_FALSE(ScreenLayer::isSeeThroughPanelStyle("panel_empty"));
}

TEST(ScreenLayerHits, ANewListKeepsThePressAndHoverOfItemsThatStayed)
{
    std::unique_ptr<Theme> none;
    ScreenLayer layer(nullptr, &none);
    UiItem button = item(UiItemKind::Button, 10, 10, 50, 30, true, "BUTTON_STYLE_STANDARD");
    button.text = "Before";
    layer.setItems({item(UiItemKind::Panel, 0, 0, 100, 100), button});
    // The layer remembers a press as an index and a copy of the item. Both are set by hand here,
    // in place of a mouse click, and setItems uses the copy to find the item again.
    layer.pressed = 1;
    layer.pressedItem = button;

    UiItem renamed = button;
    renamed.text = "After";
    // The button moves from index 1 to 0 because the panel before it is gone. The press must
    // follow it, and the stored copy must take the new text or later comparisons would use an old
    // one.
    layer.setItems({renamed});
    EXPECT_EQ(layer.pressed, 0) << "only the text changed";
    EXPECT_EQ(layer.pressedItem.text, "After");
    UiItem moved = renamed;
    moved.x1 += 1;
    // One pixel of extra width makes it another item, so the press is dropped instead of passing
    // to whatever stands at the old index.
    layer.setItems({moved});
    EXPECT_EQ(layer.pressed, -1);

    // Mouse position unknown: the hovered index stays while it is valid.
    layer.hovered = 1;
    layer.setItems({button, button});
    EXPECT_EQ(layer.hovered, 1);
    // With a single item left, index 1 is out of range and must be reset, or later use would read
    // past the end of the list.
    layer.setItems({button});
    EXPECT_EQ(layer.hovered, -1);
    layer.mouseX = 20;
    layer.mouseY = 20;
    // Once the mouse position is known, the hovered item is found by a hit test at (20, 20), which
    // takes the index from -1 to the button's 1.
    layer.setItems({item(UiItemKind::Panel, 0, 0, 100, 100), button});
    EXPECT_EQ(layer.hovered, 1);
}

TEST(ScreenLayerHits, ButtonGlyphsComeFromTheStyleName)
{
    // In these cases a name of the form Button_..._Style shows the character after Button_ and, if
    // present, after HUDAdvisor or City. Button_HUDAdvisor_Foreign_Style therefore gives an
    // underscore and Button_CityArrowR_Style an A.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"BUTTON_STYLE_ZOOM_PLUS", L"+"},
        {"BUTTON_STYLE_ARROW_LEFT", L"<"},
        {"5MINUS", L"-"},
        {"BUTTON_STYLE_STANDARD", L""},
        {"Button_Foreign_Style", L"F"},
        {"HUD", L""},
        {"Button_HUDAdvisor_Foreign_Style", L"_"},
        {"Button_CityArrowR_Style", L"A"},
        {"", L""},
    };
    for (const auto& [style, glyph] : cases)
        EXPECT_EQ(ScreenLayer::buttonGlyph(style), glyph) << style;
}

// Every character half an em wide and an em tall.
class EvenRasterizer : public GlyphRasterizer
{
public:
    int font(const std::wstring&, bool, bool, bool) override { return 0; }
    const Metrics& metrics(int) const override { return metrics_; }
    // A glyph is found for every character, so no text in these tests is laid out with a
    // replacement for a missing one.
    std::optional<Glyph> glyphMetrics(int font, uint32_t cp) override { return glyph(font, cp); }
    // The character code serves as the glyph number, cut to 16 bits, and the advance is half an
    // em: 7 pixels at size 14.
    Glyph glyph(int font, uint32_t cp) override { return {font, uint16_t(cp), 0.5f}; }
    float kerning(int, uint16_t, uint16_t) override { return 0; }
    // An empty bitmap leaves nothing to draw for a glyph. Text then takes up room in the layout
    // but adds no quads, so the vertices that remain belong to boxes and frames.
    Bitmap rasterize(int, uint16_t, float, float) override { return {}; }

private:
    // The first two values add up to one em, so a line at size 14 is 14 pixels tall; the line
    // counts in the help box test depend on it.
    Metrics metrics_{0.8f, 0.2f, 0.0f, 0.1f, 0.05f, 1000};
};

class HelpBox : public test::GpuTest
{
protected:
    // The outline of the box as drawn: the extent of its untextured vertices.
    std::array<float, 4> box(float helpX, float helpY, int words)
    {
        start(1024, 768);
        device->startFrame();
        Painter painter(*device, std::make_unique<EvenRasterizer>());
        std::unique_ptr<Theme> none;
        ScreenLayer layer(nullptr, &none);
        layer.helpX = helpX;
        layer.helpY = helpY;
        // With both directions off, the anchor is the box's right and bottom edge, and the box
        // grows to the left and upwards from it.
        layer.helpExtendsRight = false;
        layer.helpExtendsDown = false;
        // Each word is a letter and a space, two half-em advances, so at size 14 it takes 14
        // pixels of a line.
        for (int i = 0; i < words; ++i)
            layer.helpText += L"a ";
        painter.beginFrame();
        layer.paint(painter, nullptr, 0, nullptr);
        // The extent starts inside out, so the first vertex replaces all four values. If nothing
        // were drawn, the huge numbers would remain and the caller's checks would fail.
        std::array<float, 4> extent{1e9f, 1e9f, -1e9f, -1e9f};
        for (const auto& v : painter.vertices()) {
            extent[0] = std::min(extent[0], v.pos[0]);
            extent[1] = std::min(extent[1], v.pos[1]);
            extent[2] = std::max(extent[2], v.pos[0]);
            extent[3] = std::max(extent[3], v.pos[1]);
        }
        painter.endFrame();
        return extent;
    }
};

// A one-pixel dot for every glyph, so that each glyph drawn is one quad.
class DotRasterizer : public EvenRasterizer
{
public:
    // The single pixel has full coverage. Unlike the empty bitmap of the base class it gives the
    // painter something to draw, which makes glyphs countable.
    Bitmap rasterize(int, uint16_t, float, float) override { return {0, 0, 1, 1, {255}}; }
};

using ItemTexts = test::GpuTest;

TEST_F(ItemTexts, AreLaidOutAgainWhenTheListTheFontsOrThePainterChangeOrTheirLayoutsLeft)
{
    start(256, 64);
    device->startFrame();
    Painter painter(*device, std::make_unique<DotRasterizer>());
    // A second painter keeps layouts of its own, so a layout the layer obtained from the first one
    // means nothing to this one.
    Painter another(*device, std::make_unique<DotRasterizer>());
    std::unique_ptr<Theme> none;
    ScreenLayer layer(nullptr, &none);
    auto label = [](std::string text) {
        UiItem out = item(UiItemKind::Label, 0, 0, 100, 20);
        out.text = std::move(text);
        return out;
    };
    // Glyph quads drawn by the layer in one frame: each glyph and its shadow.
    auto quads = [&](Painter& with) {
        with.beginFrame();
        layer.paint(with, nullptr, 0, nullptr);
        // A quad is two triangles of three vertices each, hence the division by six.
        const size_t count = with.vertices().size() / 6;
        with.endFrame();
        return count;
    };
    layer.setItems({label("ab")});
    // Two letters, each with its shadow, make four quads. The second call must give the same count
    // from the layout that the first one left behind.
    EXPECT_EQ(quads(painter), 4u);
    EXPECT_EQ(quads(painter), 4u);
    layer.setItems({label("abcd")});
    EXPECT_EQ(quads(painter), 8u);
    // The list has not changed since the last frame, only the painter, so the layer has to notice
    // by itself that its text must be laid out anew.
    EXPECT_EQ(quads(another), 8u);
    const float sizes[5] = {11, 13, 15, 17, 23};
    painter.setFonts(L"Other", sizes);
    EXPECT_EQ(quads(painter), 8u) << "the fonts' change emptied the layouts";
    // Frames in which the layer draws nothing: the item's layout is evicted at frame 360.
    while (painter.frameCount() < 360) {
        // Empty frames still advance the frame count, which is what ages the unused layouts.
        painter.beginFrame();
        painter.endFrame();
    }
    // Shows that the layout really is gone; otherwise the last check could pass by drawing a
    // layout that had never been evicted.
    EXPECT_EQ(painter.layouts().size(), 0u);
    EXPECT_EQ(quads(painter), 8u);
}

TEST_F(ItemTexts, ALongLabelStaysOnItsOneLine)
{
    start(256, 64);
    device->startFrame();
    Painter painter(*device, std::make_unique<DotRasterizer>());
    std::unique_ptr<Theme> none;
    ScreenLayer layer(nullptr, &none);
    // Words to break at: a label of 10,000 characters once wrapped into lines over whatever lay below.
    UiItem label = item(UiItemKind::Label, 0, 0, 100, 20);
    // 2,000 times five characters gives the 10,000, of which 8,000 are letters.
    for (int i = 0; i < 2000; ++i)
        label.text += "word ";
    layer.setItems({label});
    painter.beginFrame();
    layer.paint(painter, nullptr, 0, nullptr);
    float top = 1e9f, bottom = -1e9f;
    for (const auto& v : painter.vertices()) {
        top = std::min(top, v.pos[1]);
        bottom = std::max(bottom, v.pos[1]);
    }
    const size_t quads = painter.vertices().size() / 6;
    painter.endFrame();
    EXPECT_LT(bottom - top, 20.0f) << "one line of glyphs and their shadows";
    // 8,000 glyphs laid out, each a quad with its shadow; only those that reach the 256-pixel target are
    // drawn (characters 7 pixels apart, four in five of them letters, a margin of two ems either side).
    EXPECT_GE(quads, 2u * 256 / 7 * 4 / 5);
    // In whole numbers the bounds are 58 and 90: 512 / 7 is 73, times 4 / 5 gives 58, and 632 / 7
    // gives 90. The upper one makes no deduction for spaces, which leaves it some slack. Drawing
    // the whole label would exceed it by far.
    EXPECT_LE(quads, 2u * (256 + 2 * 30) / 7);
}

using CheckBoxes = test::GpuTest;

TEST_F(CheckBoxes, ATickedBoxShowsItsTickAndAnEmptyOneDoesNot)
{
    constexpr int width = 200, height = 40;
    start(width, height);
    device->startFrame();
    Painter painter(*device, std::make_unique<EvenRasterizer>());
    std::unique_ptr<Theme> none;
    ScreenLayer layer(nullptr, &none);
    UiItem off = item(UiItemKind::CheckBox, 10, 10, 90, 32),
           on = item(UiItemKind::CheckBox, 110, 10, 190, 32);
    // The state is the only difference between the two boxes apart from their position, so a
    // difference in brightness can only come from the tick.
    on.state = true;
    layer.setItems({off, on});
    painter.beginFrame();
    layer.paint(painter, nullptr, 0, nullptr);
    painter.endFrame();
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = device->readPixels(w, h);
    ASSERT_EQ(w, width);
    // The picture is written for a person to look at; no check reads it back.
    writePng(fs::path(VRN_BUILD_DIR) / "check_boxes.png", pixels, width, height);
    // The tick box: 14 pixels square, 4 in from the item's left, its middle on the item's; the tick's long
    // stroke crosses the box's middle a little right of centre.
    auto tickSpot = [&](const UiItem& box) { return pixel(pixels, w, int(box.x0 + 4 + 14 * 0.62f), 21); };
    // Adds the three colour channels and leaves out the fourth, so the result lies between 0 and
    // 765.
    auto brightness = [](const std::array<int, 4>& p) { return p[0] + p[1] + p[2]; };
    // The spot is at x 22 in the empty box and 122 in the ticked one, for 10 + 4 + 8.68 is cut to
    // 22. Row 21 is the middle of 10 to 32. A margin of 200 keeps small differences in shading
    // from passing for a tick.
    EXPECT_GT(brightness(tickSpot(on)), brightness(tickSpot(off)) + 200)
        << testing::PrintToString(tickSpot(on)) << " " << testing::PrintToString(tickSpot(off));
}

using Backdrops = test::GpuTest;

TEST_F(Backdrops, AScreenOverTheWholeWindowHidesWhatLiesBelowIt)
{
    start(64, 32);
    device->startFrame();
    Painter painter(*device, std::make_unique<EvenRasterizer>());
    std::unique_ptr<Theme> none;
    ScreenLayer layer(nullptr, &none);
    // A bright label of the main interface, then another screen's ground over the whole window.
    UiItem below = item(UiItemKind::Panel, 4, 10, 16, 22);
    below.hasColour = true;
    below.colour[0] = below.colour[1] = below.colour[2] = 1;
    // The ground comes after the bright panel in the list and is therefore painted over it.
    layer.setItems({below, item(UiItemKind::Panel, 0, 0, 64, 32, false, "__backdrop")});
    painter.beginFrame();
    layer.paint(painter, nullptr, 0, nullptr);
    painter.endFrame();
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = device->readPixels(w, h);
    // Column 10 lies over the bright panel and column 40 beside it, so any light shining through
    // would make the two pixels differ.
    EXPECT_EQ(pixel(pixels, w, 10, 16), pixel(pixels, w, 40, 16)) << "one opaque ground";
    // Equal pixels alone would also fit a bright ground, so one channel must be dark as well.
    EXPECT_LT(pixel(pixels, w, 10, 16)[2], 40);
}

TEST_F(HelpBox, TheSampleThemesBoxIsOneEvenGroundUnderItsText)
{
    start(400, 200);
    device->startFrame();
    Painter painter(*device, std::make_unique<EvenRasterizer>());
    vrn::assets::AssetResolver resolver(VRN_SAMPLE_GAME);
    auto theme = std::make_unique<Theme>();
    ASSERT_TRUE(theme->load(resolver.roots()));
    ImageCache images(resolver);
    painter.setImageCache(&images);
    ScreenLayer layer(&images, &theme);
    layer.setItems({}); // the layer takes the theme's skins with its first list
    layer.helpX = 20;
    layer.helpY = 20;
    layer.helpWidth = 300;
    layer.helpExtendsDown = true;
    // The rasterizer draws no glyphs, so the text only sets the size of the box and the pixels
    // read below show the bare ground.
    layer.helpText = L"A short help\non two lines";
    painter.beginFrame();
    layer.paint(painter, nullptr, 0, nullptr);
    painter.endFrame();
    int32_t w = 0, h = 0;
    const std::vector<uint8_t> pixels = device->readPixels(w, h);
    writePng(fs::path(VRN_BUILD_DIR) / "help_box.png", pixels, uint32_t(w), uint32_t(h));
    // Down the middle of the box, inside its frame: one colour, no rule or stripe through where the text
    // stands.
    const auto first = pixel(pixels, w, 170, 29);
    // Column 170 is the middle of a box that starts at 20 and is 300 wide. Every row is compared
    // with the first instead of a fixed colour, so the theme may change its ground without
    // breaking the test.
    for (int y = 29; y <= 47; ++y)
        EXPECT_THAT(pixel(pixels, w, 170, y), test::NearBgra(first)) << y;
}

using ItemLooks = test::GpuTest;

TEST_F(ItemLooks, AreFoundAgainInAThemeThatTookThePlaceOfTheOld)
{
    start(256, 64);
    device->startFrame();
    Painter painter(*device, std::make_unique<EvenRasterizer>());
    vrn::test::TempFolder temp;
    const fs::path assets = temp.makeFolder("game/Assets");
    // Each call overwrites the same two files and returns a separate Theme, so the second theme
    // comes from the same paths with other contents.
    auto load = [&](const std::string& text) {
        temp.write("game/Resource/Art/p.tga",
                   vrn::imagewriter::tgaImage(1, 1, {{100, 150, 200, 255}}, 32, 0x20, false).bytes());
        temp.write("game/Resource/Tarq.thm", "resource_path \"Art\";\n" + text);
        auto theme = std::make_unique<Theme>();
        EXPECT_TRUE(theme->load({assets}));
        return theme;
    };
    const std::string body = "skin Body { layer { Image = GBitmap(\"p.tga\"); Margin = GRectMargin(0); } }\n";
    auto theme =
        load(body + "style Look_Style { QRX_CtrlTheme_Bitmap_Control_Panel_Skin_Inner_Default = Body; }\n");
    ScreenLayer layer(nullptr, &theme);
    layer.setItems({item(UiItemKind::Panel, 0, 0, 100, 20, false, "Look_Style")});
    auto vertices = [&] {
        painter.beginFrame();
        layer.paint(painter, nullptr, 0, nullptr);
        const size_t count = painter.vertices().size();
        painter.endFrame();
        return count;
    };
    const size_t bodyOnly = vertices();
    // With no vertices at all, the final comparison would hold as twice zero, so this has to be
    // ruled out first.
    ASSERT_GT(bodyOnly, 0u);

    // The old theme stays alive, so that its looks could still be drawn.
    auto old = std::move(theme);
    // As the old theme is still alive, the new one cannot be given its address, and the layer can
    // tell the two apart by their pointers.
    theme =
        load(body + "style Frame_Style { QRX_CtrlTheme_Bitmap_Control_Border_Skin_Full_Default = Body; }\n"
                    "style Look_Style { QRX_CtrlTheme_Bitmap_Control_Panel_Skin_Inner_Default = Body;\n"
                    "  QRX_Control_Panel_StyleId_Border = GPropertyId(Frame_Style); }\n");
    // setItems is not called again: painting alone must find that the theme was replaced and look
    // the styles up anew. Body and frame use the same skin, hence exactly twice the vertices.
    EXPECT_EQ(vertices(), 2 * bodyOnly) << "the new theme's body and frame";
}

TEST_F(HelpBox, GrowsWiderUntilItsTextFitsAndStaysOnTheTarget)
{
    // Size 14: 24 words a line at the first width (63 lines, too tall for 700), 36 at 525 (42 lines).
    const auto wide = box(900, 700, 1500);
    EXPECT_FLOAT_EQ(wide[2], 901) << "ends at the anchor (plus the outline's fringe)";
    EXPECT_FLOAT_EQ(wide[0], 900 - 525 - 1);
    EXPECT_FLOAT_EQ(wide[3], 701);
    // 42 lines of 14 pixels plus 10 make 598, which fits above the anchor at 700, so the top lies
    // at 102, less 1 for the fringe. At the first width, 63 lines would have needed 892.
    EXPECT_NEAR(wide[1], 700 - (42 * 14 + 10) - 1, 0.01);

    const auto tall = box(900, 100, 1500);
    // Even 900 pixels hold at most 64 words of 14 pixels, so 1,500 words need 24 lines or more,
    // over 336 pixels, where only 100 are free above the anchor.
    EXPECT_FLOAT_EQ(tall[0], 0 - 1) << "at most as wide as the room left of the anchor";
    EXPECT_FLOAT_EQ(tall[1], 0 - 1) << "taller than the room above: placed at the top";
}

} // namespace
