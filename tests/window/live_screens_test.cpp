// Whole screens with live items, drawn by the map window through its interface from the screens' display
// list, headless on the CPU driver: the diplomacy screen with its leader, the city screen with a turned
// building and the spaceship screen with its launch pad. Each is written as a PNG and probed where the
// items put their pictures.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "headless_window.hpp"
#include "island_snapshot.hpp"
#include "window/map_window.hpp"

#include <filesystem>

namespace vrn::render::test {
namespace {

ui::UiItem itemAt(ui::UiItemKind kind, float x0, float y0, float x1, float y1)
{
    ui::UiItem item;
    item.kind = kind;
    item.x0 = x0;
    item.y0 = y0;
    item.x1 = x1;
    item.y1 = y1;
    return item;
}

// A screen's frame: the page panel, its title, a panel behind the live item and a few lines of text.
std::vector<ui::UiItem> screenFrame(const std::string& title, const std::array<float, 4>& live)
{
    std::vector<ui::UiItem> items;
    ui::UiItem page = itemAt(ui::UiItemKind::Panel, 0, 0, 800, 560);
    page.style = "PANEL_STYLE_STANDARD";
    items.push_back(page);
    ui::UiItem header = itemAt(ui::UiItemKind::Label, 0, 16, 800, 44);
    header.text = "<font=3b>" + title + "</font>";
    header.flags = 4; // centred
    items.push_back(header);
    ui::UiItem frame = itemAt(ui::UiItemKind::Panel, live[0] - 8, live[1] - 8, live[2] + 8, live[3] + 8);
    frame.style = "PANEL_STYLE_MAIN_BOTTOMBAR";
    items.push_back(frame);
    return items;
}

void addLines(std::vector<ui::UiItem>& items, const std::vector<std::string>& lines)
{
    for (size_t i = 0; i < lines.size(); ++i) {
        ui::UiItem line = itemAt(ui::UiItemKind::Label, 460, 90 + float(i) * 32, 780, 116 + float(i) * 32);
        line.text = lines[i];
        items.push_back(line);
    }
}

class LiveScreensTest : public HeadlessWindowTest
{
protected:
    void SetUp() override
    {
        openWindow(width, height);
        window->update(island(), 5, 5);
        window->state().interface->loadTheme(resolver);
    }

    // The screen shown for `seconds` of frames, then written as a PNG and read back.
    std::vector<uint8_t> shown(const std::string& name, std::vector<ui::UiItem> items, float seconds)
    {
        window::WindowInterface& ui = *window->state().interface;
        ui.setUiItems(std::move(items));
        for (float t = 0; t < seconds; t += 0.25f)
            window->state().frame(0.25f);
        const auto path = std::filesystem::path(VRN_BUILD_DIR) / "live_screens" / (name + ".png");
        std::filesystem::create_directories(path.parent_path());
        window->state().saveScreenshot(path);
        int32_t w = 0, h = 0;
        std::vector<uint8_t> pixels = window->state().device->readPixels(w, h);
        EXPECT_EQ(w, width);
        return pixels;
    }

    std::array<int, 4> at(const std::vector<uint8_t>& pixels, int x, int y) const
    {
        return pixel(pixels, width, x, y);
    }

    static constexpr int width = 800;
    static constexpr int height = 560;
};

TEST_F(LiveScreensTest, TheDiplomacyScreenShowsItsLeaderThroughTheArtsCameraInsideTheScreen)
{
    const std::array<float, 4> live{40, 70, 400, 520};
    std::vector<ui::UiItem> items = screenFrame("Diplomacy", live);
    const std::string folder = "Art/Leaderheads/SampleLeader/";
    ui::UiItem leader = itemAt(ui::UiItemKind::Leaderhead, live[0], live[1], live[2], live[3]);
    leader.texture = folder + "SampleLeader.nif";
    leader.texture2 = folder + "SampleLeader.kfm";
    leader.background = folder + "SampleLeader_Background.kfm";
    leader.attitude = 3;
    items.push_back(leader);
    addLines(items, {"<color=255,220,120>Ana of the Vantor Kingdom</color>", "Greetings, neighbour.",
                     "1. Let us trade.", "2. Farewell."});
    const auto pixels = shown("diplomacy", items, 1.0f);

    const auto& scenes = window->state().interface->items.leaderheads();
    ASSERT_EQ(scenes.size(), 1u);
    // The art's camera centres the head in the item; the face is lit and the wall around it is opaque.
    const auto face = at(pixels, int(live[0] + live[2]) / 2, int(live[1] + live[3]) / 2);
    EXPECT_GT(face[2], 60) << "the lit face";
    const auto wall = at(pixels, int(live[0]) + 4, int(live[3]) - 4);
    const auto page = at(pixels, 440, 540);
    EXPECT_NE(wall, page) << "the leader's background fills its item";
    EXPECT_NE(at(pixels, int(live[0]) - 20, 300), wall) << "nothing of the leader outside its item";
}

TEST_F(LiveScreensTest, TheCityScreenShowsItsBuildingTurnedInsideItsItem)
{
    const std::array<float, 4> live{60, 100, 380, 420};
    std::vector<ui::UiItem> items = screenFrame("City of Avel", live);
    ui::UiItem model = itemAt(ui::UiItemKind::Model, live[0], live[1], live[2], live[3]);
    model.texture = "Art/Effects/SampleShrine/SampleShrine.nif";
    model.xRotation = -20;
    model.zRotation = 30;
    model.animate = false; // still: the two pictures below differ only by the turn
    items.push_back(model);
    addLines(items, {"<color=255,220,120>Shrine</color>", "+2 culture, +1 happiness", "Built in turn 40"});
    const auto turned = shown("city", items, 0.5f);
    ASSERT_EQ(window->state().interface->items.previews().size(), 1u);

    const int cx = int(live[0] + live[2]) / 2, cy = int(live[1] + live[3]) / 2;
    const auto corner = at(turned, int(live[0]) + 3, int(live[1]) + 3);
    EXPECT_NE(at(turned, cx, cy), corner) << "the building at the item's centre";
    EXPECT_EQ(at(turned, int(live[2]) - 3, int(live[3]) - 3), corner) << "the frame shows around it";

    // Turned an eighth further, as the screen turns it, the building shows another side in the same place.
    for (ui::UiItem& item : items)
        if (item.kind == ui::UiItemKind::Model)
            item.zRotation = 75; // the shrine is the same every quarter turn
    const auto other = shown("city_other_side", items, 0.25f);
    int changed = 0;
    for (int y = int(live[1]); y < int(live[3]); y += 4)
        for (int x = int(live[0]); x < int(live[2]); x += 4)
            changed += at(turned, x, y) != at(other, x, y);
    EXPECT_GT(changed, 200);
    EXPECT_EQ(at(turned, 700, 400), at(other, 700, 400)) << "the rest of the screen is the same";
}

TEST_F(LiveScreensTest, TheSpaceshipScreenPlaysAClipForEachBuiltPart)
{
    const std::array<float, 4> live{40, 70, 440, 520};
    std::vector<ui::UiItem> items = screenFrame("Spaceship", live);
    const std::string folder = "Art/Interface/Screens/Spaceship/";
    ui::UiItem pad = itemAt(ui::UiItemKind::Model, live[0], live[1], live[2], live[3]);
    pad.texture = folder + "LaunchPad.nif";
    pad.texture2 = folder + "LaunchPad.kfm";
    pad.spec = "camera=Spacecraft Camera;1000:l;8100:e;8111:e;4010:o";
    items.push_back(pad);
    addLines(items, {"<color=255,220,120>Built</color>", "Structure: 2", "Engine: 1", "Launch in 4 turns"});
    const auto pixels = shown("spaceship", items, 1.0f);

    const auto& previews = window->state().interface->items.previews();
    ASSERT_EQ(previews.size(), 1u);
    const ui::ModelPreview& preview = *previews.begin()->second.preview;
    EXPECT_EQ(preview.layers().size(), 4u) << "a clip for each built part";
    // The camera aims at the ship over the pad: it stands in the middle of the item.
    const auto corner = at(pixels, int(live[0]) + 3, int(live[1]) + 3);
    EXPECT_NE(at(pixels, int(live[0] + live[2]) / 2, int(live[1] + live[3]) / 2), corner);
}

} // namespace
} // namespace vrn::render::test
