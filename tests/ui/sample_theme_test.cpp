// The sample game's theme and game font, as the build lays them out.
#include "assets/asset_resolver.hpp"
#include "ui/image_cache.hpp"
#include "ui/theme.hpp"

#include <gtest/gtest.h>

using vrn::ui::Theme;

namespace {

// The theme is read from the VRN_SAMPLE_GAME folder and queried in steps: styleFor finds a style,
// lookup finds one of its properties, and readColor, buildLayers or readImage turns the value into
// something that can be drawn. The expected numbers belong to that theme, so editing its colours,
// margins or pictures means editing them here too.
TEST(SampleTheme, LoadsWithoutMessagesAndBuildsItsSkins)
{
    vrn::assets::AssetResolver resolver(VRN_SAMPLE_GAME);
    Theme theme;
    ASSERT_TRUE(theme.load(resolver.roots()));
    // The text after << is evaluated only when the check fails, so front() is not called on an
    // empty list.
    EXPECT_TRUE(theme.errors().empty()) << theme.errors().front();

    // Relative names inside `with`, and a colour that is a symbol of another colour.
    const Theme::Value* size4 = theme.lookupGlobal("SF_CtrlTheme_Tarq_Control_Font_Size4_Normal");
    ASSERT_TRUE(size4);
    // Items count from zero, so this is the third one, the place where a GFont call holds its
    // size. at() throws on a shorter list, which fails the test instead of reading past the end.
    EXPECT_EQ(size4->items.at(2).number, 22);
    const Theme::Style* button = theme.styleFor("BUTTON_STYLE_STANDARD");
    ASSERT_TRUE(button);
    float rgb[3];
    float alpha = 0;
    // readColor follows the symbol to the colour behind it and writes channels from 0 to 1, so a
    // red of 236 comes back as about 0.925.
    EXPECT_TRUE(
        theme.readColor(button, theme.lookup(button, "QRX_Control_Button_Color_Text_Default"), rgb, alpha));
    EXPECT_NEAR(rgb[0], 236 / 255.0f, 1e-6);

    // An alias hands a whole family of names to another style.
    const Theme::Style* square = theme.styleFor("BUTTON_STYLE_DEFAULT");
    ASSERT_TRUE(square);
    const auto pressed =
        theme.buildLayers(square, theme.lookup(square, "QRX_CtrlTheme_Bitmap_Control_Button_Skin_Press"), 0);
    // The count is asserted, not just expected, because the next line would index an empty vector
    // if no layer had been built.
    ASSERT_EQ(pressed.size(), 1u);
    // A region is measured in its picture's own pixels, not on the screen: the pressed skin's part
    // begins 64 rows down.
    EXPECT_EQ(pressed[0].image.y0, 64);

    // Inheritance: the inherited layer takes the next map's margin; the fill layer stays without a picture.
    const auto disabled = theme.buildLayers(
        button, theme.lookup(button, "QRX_CtrlTheme_Bitmap_Control_Button_Skin_Disable"), 0);
    ASSERT_EQ(disabled.size(), 2u);
    EXPECT_EQ(disabled[0].margin[0], 5);
    EXPECT_EQ(disabled[1].centreMode, Theme::Fill);

    const Theme::Style* dark = theme.styleFor("PANEL_STYLE_MAIN_BOTTOMBAR");
    ASSERT_TRUE(dark);
    const auto panel = theme.buildLayers(
        dark, theme.lookup(dark, "QRX_CtrlTheme_Bitmap_Control_Panel_Skin_Inner_Default"), 0);
    // The main bars: a solid ground, then the dark panel's layers inherited over it.
    ASSERT_EQ(panel.size(), 3u) << "a map with flags of its own adds a layer after the inherited one";
    EXPECT_EQ(panel[0].centreMode, Theme::Fill);
    EXPECT_EQ(panel[0].centreAlpha, 1.0f) << "nothing of the map shows through";
    EXPECT_TRUE(panel[1].sidesVisible);
    EXPECT_FALSE(panel[2].sidesVisible);
    EXPECT_FALSE(panel[2].sectionVisible[1]);
    EXPECT_EQ(panel[2].centreAlpha, 128 / 255.0f);
    ASSERT_TRUE(panel[1].image.picture);
    EXPECT_EQ(panel[1].image.picture->width, 48u);
    EXPECT_TRUE(theme.styleFor("Tooltip"));

    const Theme::Style* icons = theme.styleFor("BUTTON_STYLE_IMAGE");
    // nullopt and 1 ask for no tint and full opacity, so only the cutting of the region is tested.
    const auto rollover =
        theme.readImage(icons, theme.lookup(icons, "QRX_Control_Button_Image_Rollover"), std::nullopt, 1);
    ASSERT_TRUE(rollover.picture);
    EXPECT_EQ(rollover.x0, 32);
    // Checked a second time because the queries above can add messages as well, for instance when
    // a picture is not found.
    EXPECT_TRUE(theme.errors().empty()) << theme.errors().front();
}

TEST(SampleTheme, TheGameFontIsCutIntoRowsOfSymbols)
{
    vrn::assets::AssetResolver resolver(VRN_SAMPLE_GAME);
    vrn::ui::ImageCache cache(resolver);
    std::vector<int> symbols;
    for (int c = 8483; c < 8483 + 200; ++c)
        symbols.push_back(c);
    cache.setFontSymbols({{symbols, 8}});
    const auto* first = cache.get("font:8483");
    ASSERT_TRUE(first);
    EXPECT_EQ(first->width, 16u);
    EXPECT_EQ(first->height, 16u);
    EXPECT_EQ(cache.glyphCells().size(), 200u);
    // The symbol 25 places after the first is expected at row 24, which is one step of 17 below 6
    // + 1. If the title band were taken for a row of glyphs, the symbols would be assigned to the
    // wrong rows and this top would differ.
    EXPECT_EQ(cache.glyphCells().at(8483 + 25).y0, 6u + 1 + 17) << "the title band is no glyph band";
}

} // namespace

TEST(SampleTheme, EveryGameStyleHasALookAndTheScreenLayersPartsHaveSkins)
{
    vrn::assets::AssetResolver resolver(VRN_SAMPLE_GAME);
    Theme theme;
    ASSERT_TRUE(theme.load(resolver.roots()));
    // Names with the PANEL_STYLE_ prefix are asked for a panel skin and all others for a button
    // look, so another kind of style in this table would need a branch of its own.
    for (const auto& [constant, style] : vrn::ui::gameStyleNames()) {
        if (constant.starts_with("PANEL_STYLE_")) {
            const auto* look = theme.panelSkin(constant);
            ASSERT_TRUE(look) << constant;
            const bool seeThrough = constant == "PANEL_STYLE_EMPTY" || constant == "PANEL_STYLE_EXTERNAL";
            // Comparing the two truth values checks both directions: the two see-through styles
            // must have no body, and every other panel style must have one.
            EXPECT_EQ(look->inner.empty(), seeThrough) << constant;
        } else {
            const auto* look = theme.buttonLook(constant);
            ASSERT_TRUE(look) << constant;
            // A link button is only its caption.
            EXPECT_TRUE(!look->skins[Theme::Default].empty() || look->images[Theme::Default].picture ||
                        look->hasTextColours)
                << constant;
        }
    }
    EXPECT_TRUE(theme.progressLook("PROGRESS_STYLE_STANDARD"));
    EXPECT_FALSE(theme.panelSkin("PANEL_STYLE_STANDARD")->border.empty());
    EXPECT_TRUE(theme.buttonLook("BUTTON_STYLE_DEFAULT")->hasTextColours);

    const std::pair<const char*, const char*> parts[] = {
        {"QRX_Control_StandardToolTip_Style", "QRX_CtrlTheme_Bitmap_Control_ToolTip_Skin_Inner_Default"},
        {"QRX_Control_StandardComboBox_Style", "QRX_CtrlTheme_Bitmap_Control_ComboBox_Skin_ViewItem_Default"},
        {"QRX_Control_StandardComboBox_Style",
         "QRX_CtrlTheme_Bitmap_Control_ComboBox_Skin_ViewItem_Rollover"},
        {"QRX_Control_StandardComboBox_Style", "QRX_CtrlTheme_Bitmap_Control_ComboBox_Skin_PopupItem_Select"},
        {"SF_CtrlTheme_Tarq_Control_ComboBox_Standard_PopupButton_Style",
         "QRX_CtrlTheme_Bitmap_Control_Button_Skin_Rollover"},
        {"SF_CtrlTheme_Tarq_Control_ComboBox_Standard_PopupBoxTable_Style",
         "QRX_CtrlTheme_Bitmap_Control_Table_Skin_Inner_Default"},
        {"SF_CtrlTheme_Tarq_Control_ComboBox_Standard_PopupBoxTableBorder_Style",
         "QRX_CtrlTheme_Bitmap_Control_Border_Skin_Full_Default"},
        {"QRX_Control_StandardScroll_Style", "QRX_CtrlTheme_Bitmap_Control_Scroll_Skin_VShaft_Default"},
        {"QRX_Control_StandardScroll_Style", "QRX_CtrlTheme_Bitmap_Control_Scroll_Skin_HShaft_Default"},
        {"SF_CtrlTheme_Tarq_Control_Scroll_VGripButton_Style",
         "QRX_CtrlTheme_Bitmap_Control_Button_Skin_Default"},
        {"SF_CtrlTheme_Tarq_Control_Scroll_HGripButton_Style",
         "QRX_CtrlTheme_Bitmap_Control_Button_Skin_Rollover"},
        {"Button_EndTurn_Style", "QRX_CtrlTheme_Bitmap_Control_Button_Skin_Default"},
    };
    // Each pair is a style and one skin property looked up in it. A pair that yields no layers
    // fails, and the message prints both names to tell which.
    for (const auto& [style, skin] : parts)
        EXPECT_FALSE(theme.skinLayers(style, skin).empty()) << style << " " << skin;
    EXPECT_TRUE(theme.errors().empty()) << theme.errors().front();
}
