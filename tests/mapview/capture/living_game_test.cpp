// The map view over a real game of the sample game after sixty turns of AI play (CPU driver): each kind
// of thing the game has put on the map (forests, rivers, roads, farms and mines, a walled city with its
// buildings, unit stacks) is built into the view's lists and drawn by a frame looking at it, as the
// device's draw trace shows; the labels give a stack of each owner in sight its owner's flag and the
// walled city a banner with its name. The frame over the walled city is written as a picture to look at.
#include "assets/asset_resolver.hpp"
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGameCore.h"
#include "gpu_test.hpp"
#include "mapview/map_capture.hpp"
#include "mapview/map_view.hpp"
#include "mapview/map_view_impl.hpp"
#include "pinned_fonts.hpp"
#include "platform/text.hpp"
#include "render/png_writer.hpp"
#include "ui/painter.hpp"
#include "window/map_labels.hpp"

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <set>

namespace vrn::host {
namespace {

using namespace vrn::test;
using namespace vrn::render;
using namespace vrn::ui;
using namespace vrn::window;
using namespace vrn::mapview;
using render::test::GpuTest;
using Model = mapview::MapView::Model;

constexpr uint32_t width = 640, height = 400;

class LivingGameOnDevice : public GpuTest
{
protected:
    static void SetUpTestSuite()
    {
        coreSession(VRN_SAMPLE_GAME, std::nullopt);
        resolver = new assets::AssetResolver(VRN_SAMPLE_GAME);
        // The AI walls a city of this standard world within sixty turns. The seed is a choice: a change
        // of the rules or of the AI may call for another one.
        startNewGame({"Continents", "WORLDSIZE_STANDARD", 10, 0});
        beginPlay();
        startAutoPlay(60);
        for (int turn = 0; turn < 60; ++turn)
            ASSERT_GT(playTurn(), 0);
        // Player 0 may have walled none of its cities and seen none of the walled ones: the map is looked
        // at as the owner of a walled city sees it.
        int walledOwner = -1;
        mapview::MapCapture capture(*resolver);
        for (const mapview::MapSnapshot::City& city : capture.capture(nullptr).cities)
            if (!city.walls.empty() && !city.buildings.empty() && walledOwner < 0)
                walledOwner = city.owner;
        ASSERT_GE(walledOwner, 0) << "no city walled after sixty turns: another seed is needed";
        const int active = game().getActivePlayer();
        game().setActivePlayer(walledOwner, false);
        snapshot = new mapview::MapSnapshot(mapview::MapCapture(*resolver).capture(nullptr));
        game().setActivePlayer(active, false);
    }

    void SetUp() override
    {
        ASSERT_NE(snapshot, nullptr) << "the game was not played";
        start(width, height);
        view.impl = std::make_unique<mapview::MapView::Impl>(*device, *resolver);
        view.update(*snapshot);
        ASSERT_TRUE(view.impl->built);
    }

    void TearDown() override
    {
        if (device)
            device->submit();
        view.impl.reset();
        GpuTest::TearDown();
    }

    // The first plot the active player has seen that passes `test`.
    static std::optional<std::pair<int, int>>
    seenPlot(const std::function<bool(const mapview::MapSnapshot::Plot&)>& test)
    {
        const mapview::MapSnapshot& s = *snapshot;
        for (int y = 0; y < s.height; ++y)
            for (int x = 0; x < s.width; ++x)
                if (const mapview::MapSnapshot::Plot& p = *s.plot(x, y); p.revealed && test(p))
                    return std::pair{x, y};
        return std::nullopt;
    }

    static const mapview::MapSnapshot::City* walledCity()
    {
        for (const mapview::MapSnapshot::City& city : snapshot->cities)
            if (!city.walls.empty() && !city.buildings.empty() && snapshot->plot(city.x, city.y)->revealed)
                return &city;
        return nullptr;
    }

    // Draws a frame looking down on plot (x, y) from `plots` away, with the device's trace on; answers
    // the meshes it drew.
    std::set<const GpuMesh*> drawFrame(int x, int y, float plots = 9)
    {
        const float P = snapshot->plotSize;
        device->camera.target = {(float(x) + 0.5f) * P, (float(y) + 0.5f) * P, 0};
        device->camera.pitch = 1.1f;
        device->camera.distance = plots * P;
        return vrn::render::test::meshesDrawn(*device, [this] { view.draw(); });
    }

    static bool drawsAny(const std::set<const GpuMesh*>& drawn, const std::set<const Model*>& models)
    {
        for (const Model* model : models)
            if (model && model->gpu)
                for (const GpuMesh& mesh : model->gpu->meshes)
                    if (drawn.count(&mesh))
                        return true;
        return false;
    }

    static bool holdsAny(const std::vector<mapview::MapView::Instance>& list,
                         const std::set<const Model*>& models)
    {
        return std::any_of(list.begin(), list.end(),
                           [&](const mapview::MapView::Instance& i) { return models.count(i.model) != 0; });
    }

    const Model* model(const std::string& nif) { return view.impl->model(nif, ""); }
    const Model* art(int32_t index)
    {
        if (index < 0 || size_t(index) >= snapshot->modelArt.size())
            return nullptr;
        const mapview::MapSnapshot::ModelArt& a = snapshot->modelArt[size_t(index)];
        return view.impl->model(a.nif, a.kfm);
    }

    // The colours the labels paint over the last frame drawn, as the painter packs them, each with the
    // number of vertices painted in it.
    std::map<uint32_t, size_t> labelColours()
    {
        ui::Painter painter(*device, pinnedRasterizer());
        painter.beginFrame();
        drawMapLabels(view, painter);
        std::map<uint32_t, size_t> colours;
        for (const ui::Painter::Vertex& vertex : painter.vertices())
            ++colours[uint32_t(vertex.color[0]) | uint32_t(vertex.color[1]) << 8 |
                      uint32_t(vertex.color[2]) << 16 | uint32_t(vertex.color[3]) << 24];
        painter.endFrame();
        return colours;
    }

    // Where the centre of plot (x, y) lands on the last frame drawn, or nothing when it lies off it.
    std::optional<std::array<int, 2>> screenPoint(int x, int y) const
    {
        const float P = snapshot->plotSize;
        const Vec3 p{(float(x) + 0.5f) * P, (float(y) + 0.5f) * P,
                     view.impl->groundHeight((float(x) + 0.5f) * P, (float(y) + 0.5f) * P)};
        return vrn::render::test::pictureSpot(device->mainViewProj, p, int(width), int(height));
    }

    static uint32_t painted(const std::array<float, 3>& rgb, float alpha)
    {
        return packColor(rgb[0] * alpha, rgb[1] * alpha, rgb[2] * alpha, alpha);
    }

    static inline assets::AssetResolver* resolver = nullptr;
    static inline mapview::MapSnapshot* snapshot = nullptr;
    mapview::MapView view;
};

TEST_F(LivingGameOnDevice, EveryKindOnTheMapIsBuiltAndDrawnWhereItStands)
{
    const mapview::MapSnapshot& s = *snapshot;
    const mapview::MapView::Impl& v = *view.impl;
    EXPECT_TRUE(v.problems.list().empty()) << v.problems.list().front();

    std::set<const Model*> forests, rivers, roads, improvements, walls, gates, buildings, units;
    const int forest = typeOf("FEATURE_FOREST"), road = typeOf("ROUTE_ROAD");
    ASSERT_GE(forest, 0);
    for (const auto& variety : s.featureArt[size_t(forest)].varieties)
        for (const mapview::MapSnapshot::FeatureArt::Piece& piece : variety)
            for (const auto& [nif, turns] : piece.models)
                forests.insert(model(nif));
    for (const mapview::MapSnapshot::RiverModel& river : s.riverModels)
        rivers.insert(model(river.modelFile));
    for (const mapview::MapSnapshot::RouteModel& route : s.routeModels)
        if (route.routeType == road)
            roads.insert(model(route.modelFile));
    for (const char* name : {"IMPROVEMENT_FARM", "IMPROVEMENT_MINE"})
        improvements.insert(art(s.improvementModels[size_t(typeOf(name))]));
    const mapview::MapSnapshot::City* city = walledCity();
    ASSERT_NE(city, nullptr);
    for (const mapview::MapSnapshot::WallPieces& pieces : city->walls) {
        gates.insert({model(pieces.post), model(pieces.gate)});
        for (const char* length : {"04", "02", "01"}) {
            std::string path = pieces.wall;
            if (const size_t at = path.find("%1"); at != std::string::npos)
                path.replace(at, 2, length);
            walls.insert(model(path));
        }
    }
    for (const mapview::MapSnapshot::BuildingSlot& slot : city->buildings)
        buildings.insert(art(slot.modelIndex));
    for (const mapview::MapSnapshot::UnitStack& stack : s.unitStacks)
        for (int32_t m : stack.models)
            units.insert(art(m));
    for (std::set<const Model*>* models :
         {&forests, &rivers, &roads, &improvements, &walls, &gates, &buildings, &units})
        models->erase(nullptr);

    // A road piece joins a road plot to the roads beside it (a city's plot carries one): a lone road plot
    // has none.
    auto joinsAnother = [&](int x, int y) {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
                const mapview::MapSnapshot::Plot* p = s.plot(x + dx, y + dy);
                if ((dx || dy) && p && p->route >= 0)
                    return true;
            }
        return false;
    };
    bool joinedRoad = false;
    for (int y = 0; y < s.height; ++y)
        for (int x = 0; x < s.width; ++x)
            joinedRoad =
                joinedRoad || (s.plot(x, y)->revealed && s.plot(x, y)->route == road && joinsAnother(x, y));
    const bool stackInSight = std::any_of(s.unitStacks.begin(), s.unitStacks.end(),
                                          [&](const auto& u) { return s.plot(u.x, u.y)->visible; });
    struct Kind
    {
        const char* name;
        bool inSight; // what the game has put on the map where the player has looked
        const std::set<const Model*>& models;
        const std::vector<mapview::MapView::Instance>& list;
    };
    for (const Kind& kind : {
             Kind{"forest", bool(seenPlot([&](const auto& p) { return p.feature == forest; })), forests,
                  v.featureInstances},
             Kind{"river", bool(seenPlot([](const auto& p) { return p.riverNorth || p.riverWest; })), rivers,
                  v.improvementInstances},
             Kind{"road", joinedRoad, roads, v.improvementInstances},
             Kind{"farm or mine", bool(seenPlot([&](const auto& p) {
                      return p.improvement == typeOf("IMPROVEMENT_FARM") ||
                             p.improvement == typeOf("IMPROVEMENT_MINE");
                  })),
                  improvements, v.improvementInstances},
             Kind{"wall", true, walls, v.cityInstances},
             Kind{"post or gate", true, gates, v.cityInstances},
             Kind{"building", true, buildings, v.cityInstances},
             Kind{"unit", stackInSight, units, v.unitInstances},
         }) {
        SCOPED_TRACE(kind.name);
        if (!kind.inSight) {
            ADD_FAILURE() << "the game shows none after sixty turns: another seed may be needed";
            continue;
        }
        ASSERT_FALSE(kind.models.empty()) << "its art was not loaded";
        // The first one built on a plot the player has seen, and a frame looking at it.
        auto plotOf = [&](const mapview::MapView::Instance& i) {
            const Vec3& at = i.unit ? i.unitPosition : i.transform.translation;
            return std::pair{int(std::floor(at[0] / s.plotSize)), int(std::floor(at[1] / s.plotSize))};
        };
        const auto built =
            std::find_if(kind.list.begin(), kind.list.end(), [&](const mapview::MapView::Instance& i) {
                const auto [x, y] = plotOf(i);
                return kind.models.count(i.model) && s.plot(x, y) && s.plot(x, y)->revealed;
            });
        ASSERT_NE(built, kind.list.end()) << "none was built";
        const auto [x, y] = plotOf(*built);
        EXPECT_TRUE(drawsAny(drawFrame(x, y), kind.models)) << "looking at " << x << "," << y;
    }
}

TEST_F(LivingGameOnDevice, StacksFlyTheirOwnersFlagsAndBannersNameTheirCities)
{
    const mapview::MapSnapshot& s = *snapshot;
    const mapview::MapSnapshot::City* city = walledCity();
    ASSERT_NE(city, nullptr);
    const uint32_t bannerBox = packColor(0.05f * 0.72f, 0.06f * 0.72f, 0.08f * 0.72f, 0.72f);
    const uint32_t nameText = packColor(1, 1, 1, 1);

    // A stack of each owner in sight flies a flag in its owner's colour.
    std::set<int32_t> owners;
    for (const mapview::MapSnapshot::UnitStack& stack : s.unitStacks) {
        if (!s.plot(stack.x, stack.y)->visible || stack.visualOwner < 0 ||
            !owners.insert(stack.visualOwner).second)
            continue;
        SCOPED_TRACE(testing::Message() << "stack at " << stack.x << "," << stack.y);
        drawFrame(stack.x, stack.y);
        EXPECT_GT(labelColours()[painted(s.players[size_t(stack.visualOwner)].primary, 0.95f)], 0u);
    }
    EXPECT_FALSE(owners.empty());

    // The walled city's banner is drawn and carries its name: without the name, fewer letters are painted,
    // at least a glyph's four corners for each letter of it.
    drawFrame(city->x, city->y, 12);
    std::map<uint32_t, size_t> colours = labelColours();
    EXPECT_GT(view.impl->drawnBanners, 0u);
    EXPECT_GT(colours[bannerBox], 0u);
    const size_t named = colours[nameText];
    const std::wstring name = platform::wideFromUtf8(city->name);
    ASSERT_FALSE(name.empty());
    for (mapview::MapSnapshot::City& shown : view.impl->snapshot.cities)
        if (shown.x == city->x && shown.y == city->y)
            shown.name.clear();
    const size_t unnamed = labelColours()[nameText];
    EXPECT_GE(named, unnamed + 4 * size_t(std::count_if(name.begin(), name.end(),
                                                        [](wchar_t c) { return c != L' '; })))
        << city->name;
    for (mapview::MapSnapshot::City& shown : view.impl->snapshot.cities)
        if (shown.x == city->x && shown.y == city->y)
            shown.name = city->name;

    // The picture of the walled city and what stands around it, with its labels, and the same frame
    // without them: the banner covers the ground above the city's centre. Close up, the town with its
    // walls.
    int32_t w = 0, h = 0;
    drawFrame(city->x, city->y, 12);
    device->submit();
    const std::vector<uint8_t> bare = device->readPixels(w, h);
    drawFrame(city->x, city->y, 12);
    ui::Painter painter(*device, pinnedRasterizer());
    painter.beginFrame();
    drawMapLabels(view, painter);
    painter.endFrame();
    device->submit();
    const std::vector<uint8_t> pixels = device->readPixels(w, h);
    ASSERT_EQ(w, int32_t(width));
    ASSERT_EQ(h, int32_t(height));
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "living_game.png", pixels, width, height);
    const std::optional<std::array<int, 2>> anchor = screenPoint(city->x, city->y);
    ASSERT_TRUE(anchor);
    size_t covered = 0;
    for (int y = std::max(0, (*anchor)[1] - 30); y < std::min(int(height), (*anchor)[1] + 10); ++y)
        for (int x = std::max(0, (*anchor)[0] - 30); x < std::min(int(width), (*anchor)[0] + 30); ++x) {
            const size_t at = (size_t(y) * width + size_t(x)) * 4;
            covered += !std::equal(&bare[at], &bare[at] + 3, &pixels[at]);
        }
    EXPECT_GT(covered, 600u) << "of the 60x40 pixels over the city";
    // The town itself stays in sight: the banner stands on its plot's far edge, and of the ground around
    // the plot's centre little more than its units' flag is painted over.
    size_t hidden = 0, around = 0;
    for (int y = std::max(0, (*anchor)[1] - 4); y < std::min(int(height), (*anchor)[1] + 12); ++y)
        for (int x = std::max(0, (*anchor)[0] - 24); x < std::min(int(width), (*anchor)[0] + 24); ++x) {
            const size_t at = (size_t(y) * width + size_t(x)) * 4;
            hidden += !std::equal(&bare[at], &bare[at] + 3, &pixels[at]);
            ++around;
        }
    EXPECT_LT(hidden * 4, around) << hidden << " of the " << around << " pixels around the town's centre";
    drawFrame(city->x, city->y, 4);
    device->submit();
    writePng(std::filesystem::path(VRN_BUILD_DIR) / "living_game_close.png", device->readPixels(w, h), width,
             height);
}

} // namespace
} // namespace vrn::host
