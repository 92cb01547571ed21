/*
 * Checks how a loaded theme turns its styles into ready looks for panels, buttons, progress bars
 * and fonts, and how it tints and recolours pictures. LookFiles writes a small theme text and one
 * picture into a temporary folder and loads them; the tests then ask the theme for a style by name
 * and inspect the result. Styles that lack a part are the main concern: the tests fix what is
 * borrowed from elsewhere, what stays empty and when there is no look at all. Looks and pictures
 * are owned by the theme and handed out as pointers, so equal pointers show that a result was kept
 * and not built again.
 */
#include "image_writer.hpp"
#include "temp_folder.hpp"
#include "ui/theme.hpp"

#include <gtest/gtest.h>

using vrn::test::TempFolder;
using vrn::ui::Theme;
namespace fs = std::filesystem;

namespace {

// A theme with one picture, "Art/p.tga": a 2 x 1 picture of an opaque and a half-transparent pixel.
struct LookFiles
{
    // Must stay above assets, since members are initialised in the order of their declaration and
    // assets is made from it.
    TempFolder temp;
    fs::path assets = temp.makeFolder("game/Assets");

    std::unique_ptr<Theme> load(const std::string& mainText)
    {
        auto picture =
            vrn::imagewriter::tgaImage(2, 1, {{100, 150, 200, 255}, {40, 80, 120, 128}}, 32, 0x20, false);
        temp.write("game/Resource/Art/p.tga", picture.bytes());
        // The resource_path line lets the theme texts name the picture as p.tga, without its Art
        // folder.
        temp.write("game/Resource/Tarq.thm", "resource_path \"Art\";\n" + mainText);
        auto theme = std::make_unique<Theme>();
        // The result is ignored here, so a test that needs a successful load has to check loaded()
        // or the pointers it gets.
        theme->load({assets});
        return theme;
    }
};

TEST(ThemeLooks, PanelsTakeTheirBodyAndTheFrameOfTheBorderStyle)
{
    LookFiles files;
    auto theme = files.load(R"(
skin Body { layer { Image = GBitmap("p.tga"); Margin = GRectMargin(0); } }
style Frame_Style { QRX_CtrlTheme_Bitmap_Control_Border_Skin_Full_Default = Body; }
style Framed_Style { QRX_CtrlTheme_Bitmap_Control_Panel_Skin_Inner_Default = Body;
                     QRX_Control_Panel_StyleId_Border = GPropertyId(Frame_Style); }
style LostFrame_Style { QRX_CtrlTheme_Bitmap_Control_Panel_Skin_Inner_Default = Body;
                        QRX_Control_Panel_StyleId_Border = GPropertyId(Nowhere_Style); }
style Plain_Style { QRX_CtrlTheme_Bitmap_Control_Panel_Skin_Inner_Default = Body; }
)");
    ASSERT_TRUE(theme->loaded());
    const auto* framed = theme->panelSkin("Framed_Style");
    ASSERT_TRUE(framed);
    EXPECT_EQ(framed->inner.size(), 1u);
    EXPECT_EQ(framed->border.size(), 1u);
    const auto* lost = theme->panelSkin("LostFrame_Style");
    ASSERT_TRUE(lost);
    // A border style that does not exist costs the panel only its frame; the look itself and its
    // body remain.
    EXPECT_TRUE(lost->border.empty());
    const auto* plain = theme->panelSkin("Plain_Style");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->inner.size(), 1u);
    EXPECT_TRUE(plain->border.empty());
    EXPECT_EQ(theme->panelSkin("Framed_Style"), framed) << "built once";

    EXPECT_EQ(theme->panelSkin("Unknown_Style"), nullptr);
    EXPECT_EQ(theme->buttonLook("Unknown_Style"), nullptr);

    // A theme that was never loaded answers with null or an empty list, so callers can ask without
    // checking loaded() first.
    Theme unloaded;
    EXPECT_EQ(unloaded.panelSkin("Framed_Style"), nullptr);
    EXPECT_EQ(unloaded.progressLook("Framed_Style"), nullptr);
    EXPECT_TRUE(unloaded.skinLayers("", "Body").empty());
}

TEST(ThemeLooks, ButtonStatesWithoutColoursTakeTheDefaultStatesColours)
{
    LookFiles files;
    auto theme = files.load(R"(
style OnlyDefault_Style {
    QRX_Control_Button_Color_Text_Default = GColor(10, 20, 30, 200);
    QRX_Control_Button_Color_TextShadow_Default = GColor(0, 0, 0, 100);
    QRX_Control_Button_Color_Text_Disable = GColor(255, 0, 0);
    QRX_Control_Button_Image_Rollover = GBitmap("p.tga");
}
style NoColours_Style { QRX_Control_Button_Image_Default = GBitmap("p.tga"); }
)");
    const auto* look = theme->buttonLook("OnlyDefault_Style");
    ASSERT_TRUE(look);
    EXPECT_TRUE(look->hasTextColours);
    // None of these states sets a text colour, so each takes colour, opacity and shadow from
    // Default, here a blue of 30, an opacity of 200 and a shadow of 100, each divided by 255.
    for (int state : {Theme::Rollover, Theme::Press, Theme::ToggleRollover}) {
        EXPECT_NEAR(look->textColour[state][2], 30 / 255.0f, 1e-6) << state;
        EXPECT_NEAR(look->textAlpha[state], 200 / 255.0f, 1e-6) << state;
        EXPECT_NEAR(look->textShadowAlpha[state], 100 / 255.0f, 1e-6) << state;
    }
    EXPECT_EQ(look->textColour[Theme::Disable][0], 1) << "a state's own colour stays";
    EXPECT_EQ(look->textColour[Theme::Disable][1], 0);
    EXPECT_TRUE(look->images[Theme::Rollover].picture);
    // Pictures are not shared between states as colours are: the one given for Rollover does not
    // appear in Default.
    EXPECT_FALSE(look->images[Theme::Default].picture);

    const auto* bare = theme->buttonLook("NoColours_Style");
    ASSERT_TRUE(bare);
    EXPECT_FALSE(bare->hasTextColours);
    // Without any colours the look holds white at opacity 0, so hasTextColours has to be asked
    // before these values are used for drawing.
    EXPECT_EQ(bare->textAlpha[Theme::Rollover], 0);
    EXPECT_EQ(bare->textColour[Theme::Rollover][0], 1);
}

TEST(ThemeLooks, ProgressBarsFallBackToTheStandardStyleAndNeedABodyOrAFill)
{
    LookFiles files;
    auto theme = files.load(R"(
skin Part { layer { Image = GBitmap("p.tga"); Margin = GRectMargin(0); } }
style QRX_Control_StandardProgress_Style {
    QRX_CtrlTheme_Bitmap_Control_Progress_Skin_HInner_Default = Part;
    QRX_CtrlTheme_Bitmap_Control_Progress_Skin_HFillLeft_Default { layer { Image = GBitmap("p.tga"); } layer { Image = GBitmap("p.tga", Horizontal, 2, 1); } }
}
style Other_Style { QRX_CtrlTheme_Bitmap_Control_Progress_Skin_HTrack_Default = Part; }
style Own_Style { QRX_CtrlTheme_Bitmap_Control_Progress_Skin_HInner_Default = Part; }
)");
    const auto* other = theme->progressLook("Other_Style");
    ASSERT_TRUE(other);
    // The standard style replaces the whole look, not just the missing skin, so the track that
    // Other_Style does define is lost.
    EXPECT_TRUE(other->track.empty()) << "the standard style stands in for a style without an inner skin";
    EXPECT_EQ(other->inner.size(), 1u);
    // The last layer takes cell 1 of 2 across a picture two pixels wide, so it starts at x 1; the
    // first layer would have given 0.
    EXPECT_EQ(other->fillLeft.image.x0, 1) << "the fill is the skin's last layer";
    const auto* own = theme->progressLook("Own_Style");
    ASSERT_TRUE(own);
    // Own_Style has an inner skin and is used as it stands; the fill it lacks is not borrowed from
    // the standard style.
    EXPECT_FALSE(own->fillLeft.image.picture);

    LookFiles emptyFiles;
    auto bare = emptyFiles.load(R"(
style QRX_Control_StandardProgress_Style { QRX_CtrlTheme_Bitmap_Control_Progress_Skin_HTrack_Default { layer { Image = GBitmap("p.tga"); } } }
)");
    EXPECT_EQ(bare->progressLook("Anything"), nullptr) << "no body and no fill: no look";
}

TEST(ThemeLooks, FontsReadFaceAndSizeFromAGFontCall)
{
    struct Case
    {
        const char* value;
        int type;
        const wchar_t* face;
        float size;
    };
    // The theme defines Size2 only, so types -3 and 9 get built-in sizes of 10 and 22. A call
    // without a size is dropped entirely, even its face, while a face that is not a string loses
    // only the face and keeps the size of 18.
    const Case cases[] = {
        {"GFont(\"Arial\", 400, 18)", 2, L"Arial", 18},   {"GFont(\"Arial\", 400)", 2, L"Sylfaen", 14},
        {"GFont(5, 400, 18)", 2, L"Sylfaen", 18},         {"GFont(\"Arial\", 400, 18)", -3, L"Sylfaen", 10},
        {"GFont(\"Arial\", 400, 18)", 9, L"Sylfaen", 22},
    };
    for (const Case& c : cases) {
        LookFiles files;
        // Found only inside a style, which still counts.
        auto theme =
            files.load(std::string("style Any_Style { SF_CtrlTheme_Tarq_Control_Font_Size2_Normal = ") +
                       c.value + "; }\n");
        const vrn::ui::FontSpec font = theme->font(c.type);
        EXPECT_EQ(font.face, c.face) << c.value << " type " << c.type;
        EXPECT_EQ(font.size, c.size) << c.value << " type " << c.type;
    }
}

TEST(ThemeLooks, TintsAreRoundedAndRecolouringShiftsStraightColours)
{
    LookFiles files;
    auto theme = files.load("style Any_Style { X = 1; }\n");
    const Theme::Picture* plain = theme->loadPicture("p.tga", std::nullopt, 1);
    ASSERT_TRUE(plain);
    const Theme::ImageRegion region{plain, 0, 0, 2, 1};

    // Tints are limited to 0 to 1 and rounded to steps of 1/64: 1.2 becomes 1, -0.5 becomes 0, and
    // 0.51 * 64 = 32.64 rounds to 33, which is 0.515625. Close tints thus share one cached
    // picture.
    const float tint[3] = {1.2f, -0.5f, 0.51f};
    const auto tinted = theme->tintedRegion(region, tint, 0.5f);
    EXPECT_EQ(tinted.picture, theme->loadPicture("p.tga", Theme::Tint{1, 0, 0.515625f}, 0.5f));
    EXPECT_NE(tinted.picture, plain);
    EXPECT_EQ(tinted.x1, 2);

    const float halfGrey[3] = {0.5f, 0.5f, 0.5f};
    // The detour through straight colours loses a little: a stored 20 at alpha 128 gives 20 * 255
    // / 128 = 39.8, cut to 39, although the file said 40.
    const auto darker = theme->recolouredRegion(region, halfGrey);
    ASSERT_TRUE(darker.picture);
    ASSERT_NE(darker.picture, plain);
    EXPECT_EQ(darker.picture->id >> 56, 0x7Eu);
    // Opaque pixel: one step down. Half-transparent (premultiplied 20, 40, 60 of 128): straight 39, 79, 119,
    // minus one, premultiplied again.
    EXPECT_EQ(darker.picture->pixels,
              (std::vector<uint8_t>{99, 149, 199, 255, 128 * 38 / 255, 128 * 78 / 255, 128 * 118 / 255, 128}))
        << int(plain->pixels[4]);
    EXPECT_EQ(theme->recolouredRegion(region, halfGrey).picture, darker.picture)
        << "kept in the picture cache";

    const float white[3] = {1, 1, 1};
    const auto brighter = theme->recolouredRegion(region, white);
    // White raises each channel by 127: 100 becomes 227, and 200 would become 327 but stops at
    // 255.
    EXPECT_EQ(brighter.picture->pixels[0], 227);
    EXPECT_EQ(brighter.picture->pixels[2], 255);
    const Theme::ImageRegion none{};
    // A region without a picture passes through unchanged, so callers need no check of their own.
    EXPECT_EQ(theme->recolouredRegion(none, white).picture, nullptr);
}

} // namespace
