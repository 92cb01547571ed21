// The sample game's main interface as the screens module lays it out, read as the screens bridge reads it
// and painted through the screen layer over a grey background on the CPU driver, written to
// build/screens/main_interface.png; probes check that panels, buttons with their art, texts and the table
// are where the display list puts them.
#include "assets/asset_resolver.hpp"
#include "core_session.hpp"
#include "game_thread_python.hpp"
#include "gpu_test.hpp"
#include "pinned_fonts.hpp"
#include "platform/text.hpp"
#include "python/interface_texts.hpp"
#include "render/png_writer.hpp"
#include "ui/python_screens.hpp"
#include "ui/screen_layer.hpp"

#include <algorithm>
#include <gtest/gtest.h>
#include <set>

namespace {

using namespace vrn::render;
using namespace vrn::ui;
using test::bgra;
using test::NearBgra;

constexpr int width = 1024, height = 768;
const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;
const std::array<int, 4> grey = bgra(128, 128, 128, 255);

// The main interface with a unit of the player's selected.
const std::string mainInterfaceScript = R"(
import vrnscreens, GkScreensInterface
import GkPythonExtensions as gk
vrnscreens.setResolution(1024, 768)
gc = gk.GyGlobalContext()
player = gc.getPlayer(gc.getGame().getActivePlayer())
unit = [player.getUnit(i) for i in range(64) if not player.getUnit(i).isNone()][0]
gk.GyInterface().selectUnit(unit, True, False)
GkScreensInterface.showMainInterface()
)";

// The same, with every other player met: the score list names only the leaders the player knows.
const std::string everyoneMetScript = R"(
import GkPythonExtensions as gk
gc = gk.GyGlobalContext()
mine = gc.getPlayer(gc.getGame().getActivePlayer()).getTeam()
team = gc.getTeam(mine)
for p in range(gc.getMAX_CIV_PLAYERS()):
    other = gc.getPlayer(p)
    if not other.isNone() and other.isAlive() and other.getTeam() != mine:
        team.meet(other.getTeam())
)" + mainInterfaceScript;

// The capital founded where the settler stands and selected as a click on it selects it: the city screen
// follows.
const std::string cityScreenScript = R"(
import vrnscreens, GkScreensInterface
import GkPythonExtensions as gk
vrnscreens.setResolution(1024, 768)
gc = gk.GyGlobalContext()
player = gc.getPlayer(gc.getGame().getActivePlayer())
units = [player.getUnit(i) for i in range(64) if not player.getUnit(i).isNone()]
settler = [u for u in units if gc.getUnitInfo(u.getUnitType()).isFound()][0]
city = player.initCity(settler.getX(), settler.getY())
GkScreensInterface.showMainInterface()
gk.GyInterface().selectCity(city, False)
GkScreensInterface.forceScreenUpdate(0)
)";

// The picture and the list it was painted from (item i and entry i describe the same widget part).
struct Painted
{
    std::vector<uint8_t> pixels;
    std::vector<UiItem> items;
    std::vector<vrn::ui::PythonScreens::Entry> entries;
};

class MainInterfacePicture : public test::GpuTest
{
protected:
    // The screens the script puts up, painted and written to build/screens/<file>.
    Painted paint(const std::string& script = mainInterfaceScript,
                  const std::string& file = "main_interface.png",
                  std::array<float, 3> ground = {0.5f, 0.5f, 0.5f}, int players = 2)
    {
        vrn::test::coreSession(sampleGame, std::nullopt);
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 5, players});
        vrn::test::beginPlay();
        device = test::makeDevice(width, height);
        device->startFrame();
        device->clearColour = {ground[0], ground[1], ground[2], 1};
        theme = std::make_unique<Theme>();
        EXPECT_TRUE(theme->load(resolver.roots()));
        ImageCache images(resolver);
        Painted painted;
        {
            Painter painter(*device, vrn::test::pinnedRasterizer());
            painter.setImageCache(&images);
            float sizes[5];
            for (int t = 0; t < 5; ++t)
                sizes[t] = theme->font(t).size;
            painter.setFonts(theme->font(2).face, sizes);
            measureWith(painter, sizes);
            vrn::test::execOnGameThread(script);
            painted.items = vrn::ui::readDisplayList(0, vrn::ui::gameLeaderArt, painted.entries);
            ScreenLayer layer(&images, &theme);
            layer.setItems(painted.items);
            painter.beginFrame();
            auto minimap = [&](float x0, float y0, float x1, float y1, bool) {
                painter.fillRect(x0, y0, x1, y1, {0, 0.4f, 0}, 1, 0);
            };
            layer.paint(painter, minimap, 0, [](const UiItem&) { return false; });
            painter.endFrame();
            int32_t w = 0, h = 0;
            painted.pixels = device->readPixels(w, h);
            vrn::python::setTextWidthMeasurer({});
            vrn::python::setTextHeightMeasurer({});
        }
        const auto folder = std::filesystem::path(VRN_BUILD_DIR) / "screens";
        std::filesystem::create_directories(folder);
        writePng(folder / file, painted.pixels, width, height);
        return painted;
    }

    // The window measures the screens' texts with its painter: the module lays them out to the same widths.
    static void measureWith(Painter& painter, const float sizes[5])
    {
        auto size = [sizes](int font) { return sizes[font >= 0 && font < 5 ? font : 2]; };
        vrn::python::setTextWidthMeasurer([&painter, size](const std::string& markup, int font) {
            const std::wstring text = vrn::platform::wideFromUtf8(markup);
            return text.empty() ? 0
                                : int(painter.layoutText(text, size(font), false, 4096, true).width + 0.5f);
        });
        vrn::python::setTextHeightMeasurer([&painter, size](const std::string& markup, int w, int font) {
            const std::wstring text = vrn::platform::wideFromUtf8(markup);
            return text.empty()
                       ? 0
                       : int(painter.layoutText(text, size(font), false, float(w), true).height + 0.5f);
        });
    }

    void TearDown() override
    {
        GpuTest::TearDown();
        device.reset();
    }

    vrn::assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    std::unique_ptr<Theme> theme;
};

const UiItem* itemOf(const Painted& painted, const std::string& name, int part = -1)
{
    for (std::size_t i = 0; i < painted.entries.size(); ++i)
        if (painted.entries[i].name == name && painted.entries[i].part == part)
            return &painted.items[i];
    return nullptr;
}

std::array<int, 4> at(const std::vector<uint8_t>& pixels, float x, float y)
{
    const std::size_t i = (std::size_t(y) * width + std::size_t(x)) * 4;
    return {pixels[i], pixels[i + 1], pixels[i + 2], pixels[i + 3]};
}

// How many pixels of the rectangle differ from its own corner colour by more than a little.
int marked(const std::vector<uint8_t>& pixels, const UiItem& item)
{
    const auto ground = at(pixels, item.x0 + 1, item.y0 + 1);
    int count = 0;
    for (int y = int(item.y0); y < int(item.y1); ++y)
        for (int x = int(item.x0); x < int(item.x1); ++x) {
            const auto p = at(pixels, float(x), float(y));
            if (std::abs(p[0] - ground[0]) + std::abs(p[1] - ground[1]) + std::abs(p[2] - ground[2]) > 90)
                ++count;
        }
    return count;
}

TEST_F(MainInterfacePicture, PanelsButtonsTextsAndTheTableStandWhereTheListSays)
{
    const Painted painted = paint();
    ASSERT_FALSE(painted.pixels.empty());
    // Outside every item the grey shows.
    EXPECT_THAT(at(painted.pixels, 500, 300), NearBgra(grey));

    const UiItem* bottom = itemOf(painted, "BottomBar");
    ASSERT_TRUE(bottom);
    EXPECT_EQ(std::make_pair(bottom->y0, bottom->x1), std::make_pair(588.0f, 1024.0f));
    EXPECT_THAT(at(painted.pixels, 700, 740), testing::Not(NearBgra(grey))) << "the bottom bar's body";
    EXPECT_THAT(at(painted.pixels, 700, 580), NearBgra(grey)) << "nothing above the bar";

    // An action button shows its action's own picture: its middle is the picture's own colour, not the
    // bar's, and no two of the unit's actions look alike.
    const UiItem* action = itemOf(painted, "Actions", 0);
    ASSERT_TRUE(action);
    EXPECT_EQ(action->texture, "Art/Interface/Buttons/Actions/GoTo.dds");
    ImageCache images(resolver);
    std::set<std::vector<uint8_t>> pictures;
    size_t actions = 0;
    for (const UiItem* each = action; each; each = itemOf(painted, "Actions", int(++actions))) {
        const UiImage* image = images.get(each->texture);
        ASSERT_TRUE(image) << each->texture;
        pictures.insert(image->pixels);
    }
    EXPECT_GE(actions, 5u);
    EXPECT_EQ(pictures.size(), actions);
    const UiImage* warrior = images.get(action->texture);
    ASSERT_TRUE(warrior);
    const std::size_t texel = (std::size_t(warrior->height / 2) * warrior->width + warrior->width / 2) * 4;
    const auto middle = at(painted.pixels, (action->x0 + action->x1) / 2, (action->y0 + action->y1) / 2);
    for (int c = 0; c < 3; ++c)
        EXPECT_NEAR(middle[c], warrior->pixels[texel + c], 40) << c;

    // Texts: glyphs inside the label's box; the message row's text on the grey and nothing below it.
    const UiItem* gold = itemOf(painted, "Gold");
    ASSERT_TRUE(gold);
    EXPECT_GT(marked(painted.pixels, *gold), 20);
    const UiItem* message = itemOf(painted, "MessageArea", 0);
    ASSERT_TRUE(message);
    EXPECT_GT(marked(painted.pixels, *message), 20);
    UiItem belowMessage = *message;
    belowMessage.y0 = message->y1 + 1;
    belowMessage.y1 = message->y1 + 30;
    EXPECT_EQ(marked(painted.pixels, belowMessage), 0);

    // The score table: its header and its first row carry text in their cells.
    const UiItem* header = itemOf(painted, "ScoreTable", -1);
    const UiItem* firstName = itemOf(painted, "ScoreTable", 0);
    ASSERT_TRUE(header && firstName);
    EXPECT_EQ(header->y1, firstName->y0);
    EXPECT_GT(marked(painted.pixels, *header), 10);
    EXPECT_GT(marked(painted.pixels, *firstName), 10);

    // The end-turn button and the minimap.
    const UiItem* minimap = itemOf(painted, "__minimap");
    ASSERT_TRUE(minimap);
    EXPECT_THAT(at(painted.pixels, (minimap->x0 + minimap->x1) / 2, (minimap->y0 + minimap->y1) / 2),
                NearBgra(bgra(0, 102, 0, 255)));
}

TEST_F(MainInterfacePicture, TheBarsHideTheMapAndTheScoresEndBesideTheTablesScrollBar)
{
    const Painted onGrey = paint(everyoneMetScript, "main_interface.png", {0.5f, 0.5f, 0.5f}, 6);
    const Painted onBlack = paint(everyoneMetScript, "main_interface_on_black.png", {0, 0, 0}, 6);
    ASSERT_FALSE(onGrey.pixels.empty() || onBlack.pixels.empty());
    // Whatever lies under the top and bottom bars (the map, its city banners) does not show through them.
    for (const char* bar : {"TopBar", "BottomBar"}) {
        const UiItem* item = itemOf(onGrey, bar);
        ASSERT_TRUE(item) << bar;
        for (const float x : {item->x0 + 300, item->x1 - 120})
            EXPECT_THAT(at(onBlack.pixels, x, item->y1 - 6), NearBgra(at(onGrey.pixels, x, item->y1 - 6)))
                << bar << " at " << x;
    }
    EXPECT_THAT(at(onBlack.pixels, 500, 300), NearBgra(bgra(0, 0, 0, 255))) << "the map's place stays open";

    // More players than the table's rows: the scroll bar takes the right edge and every score cell ends
    // left of it, so its right-aligned digits are never under the bar.
    const UiItem* bar = itemOf(onGrey, "ScoreTable", -2);
    ASSERT_TRUE(bar) << "the sample's table shows four rows of six players";
    int scores = 0;
    for (std::size_t i = 0; i < onGrey.entries.size(); ++i) {
        const auto& entry = onGrey.entries[i];
        if (entry.name != "ScoreTable" || entry.part < 0 || (entry.part & 0xFF) != 1)
            continue;
        ++scores;
        EXPECT_LE(onGrey.items[i].x1, bar->x0) << "row " << (entry.part >> 8);
        EXPECT_GT(marked(onGrey.pixels, onGrey.items[i]), 5) << "the score's digits show";
    }
    EXPECT_GE(scores, 4);
}

// The city screen leaves the middle of the window to the map, where the camera shows the city: its panels
// stand at the sides, the production list names what the city can build, and the building's model turns
// in the left column.
TEST_F(MainInterfacePicture, TheCityScreenLeavesTheCityInViewAndNamesWhatItCanBuild)
{
    const Painted painted = paint(cityScreenScript, "city_screen.png");
    ASSERT_FALSE(painted.pixels.empty());
    EXPECT_THAT(at(painted.pixels, width / 2, height / 2), NearBgra(grey)) << "the city in the middle shows";
    EXPECT_THAT(at(painted.pixels, width / 2, 250), NearBgra(grey));
    const UiItem* model = itemOf(painted, "CityBuildingModel");
    ASSERT_TRUE(model);
    EXPECT_LE(model->x1, 270.0f) << "the model stands in the left column";
    const UiItem* building = itemOf(painted, "ProductionText");
    ASSERT_TRUE(building);
    EXPECT_GT(marked(painted.pixels, *building), 20);
    int choices = 0;
    for (std::size_t i = 0; i < painted.entries.size(); ++i)
        if (painted.entries[i].name.rfind("ProductionChoice", 0) == 0) {
            ++choices;
            EXPECT_GT(marked(painted.pixels, painted.items[i]), 20)
                << painted.entries[i].name << " has its name";
        }
    EXPECT_GE(choices, 3);
}

} // namespace
