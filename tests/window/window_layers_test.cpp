// The two layers the window draws over the map, on the CPU driver: the screens' display list and the
// popup dialog are painted over the map (the picture is left as "window/layers.png" in the build folder to
// be looked at), clicks on the dialog's buttons and on the screens' items become the dialog's answer and
// the window's interface clicks, and the screens' texts are measured in the window's fonts.
#include "gpu_test.hpp"
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "mapview/map_view_impl.hpp"
#include "render/png_writer.hpp"
#include "window/map_window.hpp"

#include <filesystem>

namespace vrn::render::test {
namespace {

constexpr int width = 480, height = 320;

class WindowLayersOnDevice : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        window->update(island(), 12, 8);
    }

    static std::array<int, 4> at(const std::vector<uint8_t>& pixels, int x, int y)
    {
        const size_t i = (size_t(y) * width + size_t(x)) * 4;
        return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
    }

    static int difference(const std::array<int, 4>& a, const std::array<int, 4>& b)
    {
        return std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]);
    }

    // A panel over the top 40 pixels and a button on it.
    static std::vector<ui::UiItem> topBar()
    {
        ui::UiItem panel;
        panel.kind = ui::UiItemKind::Panel;
        panel.x1 = width;
        panel.y1 = 40;
        panel.style = "PANEL_STYLE_TOPBAR";
        panel.opaque = true;
        ui::UiItem button;
        button.kind = ui::UiItemKind::Button;
        button.x0 = 10;
        button.y0 = 8;
        button.x1 = 110;
        button.y1 = 32;
        button.text = "Turn";
        button.takesClicks = true;
        return {panel, button};
    }

    static ui::PopupDialog::Content twoButtons()
    {
        ui::PopupDialog::Content content;
        content.id = 7;
        content.text = "Which way?";
        content.items = {{ui::PopupDialog::Button, "North", "", 0, 0},
                         {ui::PopupDialog::Button, "South", "", 0, 0}};
        return content;
    }
};

TEST_F(WindowLayersOnDevice, TheScreensAndThePopupArePaintedOverTheMap)
{
    const std::vector<uint8_t> bare = picture();
    window->setUiItems(topBar());
    const ui::PopupDialog::Content content = twoButtons();
    window->setPopup(&content);
    const std::vector<uint8_t> layered = picture();
    const auto folder = std::filesystem::path(VRN_BUILD_DIR) / "window";
    std::filesystem::create_directories(folder);
    writePng(folder / "layers.png", layered, width, height);

    EXPECT_GT(difference(at(bare, 300, 20), at(layered, 300, 20)), 30) << "the bar hides the map";
    EXPECT_EQ(at(bare, 20, 300), at(layered, 20, 300)) << "the map shows below the bar, left of the dialog";
    const ui::PopupDialog::Rect box = state().popupDialog->box();
    ASSERT_LT(box.x0, box.x1);
    const int boxX = int(box.x0) + 4, boxY = int(box.y1) - 4;
    EXPECT_GT(difference(at(bare, boxX, boxY), at(layered, boxX, boxY)), 30) << "the dialog hides the map";

    window->setPopup(nullptr);
    EXPECT_EQ(at(picture(), boxX, boxY), at(bare, boxX, boxY)) << "a hidden dialog is not drawn";
}

TEST_F(WindowLayersOnDevice, ClicksAnswerThePopupAndReachTheScreensItemsOnlyWhenNoPopupIsShown)
{
    window->beginPlay();
    window->setUiItems(topBar());
    const ui::PopupDialog::Content content = twoButtons();
    window->setPopup(&content);
    picture(); // the dialog lays itself out as it draws
    window->click(60, 20);
    EXPECT_TRUE(window->takeUiClicks().empty()) << "the bar is not clickable under a popup";
    const ui::PopupDialog::Rect south = state().popupDialog->itemRects().at(1);
    window->click(int(south.x0 + south.x1) / 2, int(south.y0 + south.y1) / 2);
    const auto answer = window->takePopupAnswer();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->button, 1);
    EXPECT_FALSE(window->takePopupAnswer()) << "taken once";
    EXPECT_TRUE(window->takePlotClicks().empty());

    window->setPopup(nullptr);
    window->click(60, 20);
    const auto clicks = window->takeUiClicks();
    ASSERT_EQ(clicks.size(), 1u);
    EXPECT_EQ(clicks[0].index, 1);
    EXPECT_EQ(window->mousePosition(), std::make_pair(60, 20));
    EXPECT_EQ(window->screenLayer().hovered, 1);
    EXPECT_TRUE(window->takePlotClicks().empty()) << "a click on the screens is not the map's";
}

TEST_F(WindowLayersOnDevice, AClickOnTheScreensMinimapMovesTheCameraThereAndIsNoPlotClick)
{
    window->beginPlay();
    // A bottom bar with the screens' minimap on it, and a button that lies over the minimap's corner.
    ui::UiItem bar;
    bar.kind = ui::UiItemKind::Panel;
    bar.y0 = height - 120;
    bar.x1 = width;
    bar.y1 = height;
    bar.style = "PANEL_STYLE_MAIN_BOTTOMBAR";
    bar.opaque = true;
    ui::UiItem minimap;
    minimap.kind = ui::UiItemKind::Minimap;
    minimap.x0 = width - 200;
    minimap.y0 = height - 110;
    minimap.x1 = width - 10;
    minimap.y1 = height - 10;
    ui::UiItem button;
    button.kind = ui::UiItemKind::Button;
    button.x0 = width - 40;
    button.y0 = height - 40;
    button.x1 = width - 10;
    button.y1 = height - 10;
    button.takesClicks = true;
    window->setUiItems({bar, minimap, button});
    picture(); // the minimap finds its place as it is drawn
    const window::PixelRect place = state().minimapRect;
    ASSERT_LT(place.x0, place.x1) << "the screens' minimap is where clicks move the camera";

    const mapview::MapSnapshot& map = state().mapView->impl->snapshot;
    const float plotSize = map.plotSize;
    // The minimap's upper left quarter point: a quarter of the map's width, three quarters of its height.
    window->click(int(place.x0 + (place.x1 - place.x0) / 4), int(place.y0 + (place.y1 - place.y0) / 4));
    EXPECT_NEAR(state().camera.target[0] / plotSize, map.width / 4.0f, 1.0f);
    EXPECT_NEAR(state().camera.target[1] / plotSize, map.height * 3 / 4.0f, 1.0f);
    EXPECT_TRUE(window->takePlotClicks().empty());
    EXPECT_TRUE(window->takeUiClicks().empty());

    // The button over the minimap takes its own click and the camera stays.
    const Vec3 before = state().camera.target;
    window->click(width - 25, height - 25);
    EXPECT_EQ(window->takeUiClicks().size(), 1u);
    EXPECT_EQ(state().camera.target, before);
}

TEST_F(WindowLayersOnDevice, TheScreensTextsAreMeasuredInTheWindowsFonts)
{
    ASSERT_TRUE(window->measuresText());
    EXPECT_EQ(window->textWidth("", 1), 0);
    EXPECT_EQ(window->textHeight("", 100, 1), 0);
    const int32_t regular = window->textWidth("Gold: 22", 1);
    EXPECT_GT(regular, 20);
    EXPECT_GT(window->textWidth("Gold: 22", 0), regular) << "style 0 is bold";
    EXPECT_EQ(window->textWidth("<color=255,0,0>Gold</color>: 22", 1), regular) << "markup takes no room";
    const std::string words = "one two three four five six seven eight nine ten";
    const int32_t line = window->textHeight(words, 4096, 1);
    EXPECT_GT(window->textHeight(words, 80, 1), 2 * line) << "wrapped at the width";
    EXPECT_EQ(window->textHeight(words, 5, 1), window->textHeight(words, 20, 1)) << "never narrower than 20";
}

} // namespace
} // namespace vrn::render::test
