// A walled town, a working farm and mine and the resources on plots, drawn from the sample game's art by
// the map view on the CPU driver, written as PNG files (town.png, works.png in the build folder) and
// probed where the camera's projection puts each piece: the walls, the houses of a grown town, the turning
// windmill and sheave wheel, and every resource of its own shape.
#include "island_snapshot.hpp"
#include "map_picture_fixture.hpp"

namespace vrn::render::test {
namespace {

enum Art : int32_t
{
    Farm,
    Mine,
    Hall,
    Palace,
    Wheat,
    Cattle,
    Horse,
    Iron,
    Gold,
    Fish,
};

const char* const bonusNames[] = {"Wheat", "Cattle", "Horse", "Iron", "Gold", "Fish"};

mapview::MapSnapshot::ModelArt art(const std::string& nif, float scale)
{
    mapview::MapSnapshot::ModelArt a;
    a.nif = nif;
    a.scale = scale;
    return a;
}

// The island at the sample game's plot size: a grown walled town at (11, 7), a farm and a mine west of
// it, and a resource of each kind on the plots south of it (the fish on the sea).
mapview::MapSnapshot townIsland()
{
    mapview::MapSnapshot s = island();
    s.plotSize = 60;
    s.modelArt = {art("Art/Structures/Improvements/Farm/Farm.nif", 1),
                  art("Art/Structures/Improvements/Mine/Mine.nif", 1),
                  art("Art/Structures/Buildings/SampleHall/SampleHall.nif", 2.4f),
                  art("Art/Structures/Buildings/Palace/Palace.nif", 4.6f)};
    for (const char* name : bonusNames)
        s.modelArt.push_back(art(std::string("Art/Terrain/Bonuses/") + name + "/" + name + ".nif", 0.8f));
    s.improvementModels = {Farm, Mine};
    s.bonusModels = {Wheat, Cattle, Horse, Iron, Gold, Fish};
    s.genericBuildings = {{"Art/Structures/Cities/SampleHouses.nif", "House1", 1, 1},
                          {"Art/Structures/Cities/SampleHouses.nif", "Row1", 2, 1},
                          {"Art/Structures/Cities/SampleHouses.nif", "Quarter1", 2, 2}};
    s.genericBuildingLists = {{0, 1, 2}};
    auto plot = [&s](int x, int y) -> mapview::MapSnapshot::Plot& {
        return s.plots[size_t(y * s.width + x)];
    };
    for (mapview::MapSnapshot::Plot& p : s.plots)
        p.revealed = p.visible = true;
    plot(9, 7).improvement = 0;
    plot(10, 7).improvement = 1;
    for (int b = 0; b < 5; ++b)
        plot(8 + b, 5).bonus = int16_t(b);
    plot(13, 2).bonus = 5; // on the coast

    mapview::MapSnapshot::City city;
    city.x = 11;
    city.y = 7;
    city.owner = 0;
    city.size = 9;
    city.name = "Harbour";
    city.buildings = {{Palace, 2, 2, 0, 1}, {Hall, 1, 1, 0, 1}, {Hall, 1, 1, 0, 1}, {Hall, 1, 1, 0, 1}};
    const std::string walls = "Art/Structures/Buildings/Walls/";
    city.walls = {{walls + "post01_eu_an.nif", walls + "wall%1_eu_an.nif", walls + "gate01_eu_an.nif"}};
    city.genericCount = 9;
    city.genericList = 0;
    s.cities = {city};
    return s;
}

class TownPicturesOnDevice : public MapPictureTest
{
protected:
    // How many of the points land on pixels that differ between two pictures by more than a trace.
    size_t changedAt(const std::vector<Vec3>& points, const std::vector<uint8_t>& a,
                     const std::vector<uint8_t>& b) const
    {
        size_t changed = 0;
        for (const Vec3& p : points) {
            const auto at = project(p);
            if (!at)
                continue;
            const auto pa = pixel(a, int32_t(width), (*at)[0], (*at)[1]);
            const auto pb = pixel(b, int32_t(width), (*at)[0], (*at)[1]);
            int difference = 0;
            for (size_t c = 0; c < 3; ++c)
                difference += std::abs(pa[c] - pb[c]);
            changed += difference > 30;
        }
        return changed;
    }

    struct Region
    {
        size_t changed = 0;
        std::array<int, 3> mean{0, 0, 0}; // blue, green, red of the changed pixels in the first picture
    };

    // The pixels within `reach` of where a world point lands that differ between two pictures.
    Region changedAround(const Vec3& p, int reach, const std::vector<uint8_t>& a,
                         const std::vector<uint8_t>& b) const
    {
        Region region;
        const auto at = project(p);
        if (!at)
            return region;
        std::array<long, 3> sum{0, 0, 0};
        for (int y = std::max(0, (*at)[1] - reach); y <= std::min(int(height) - 1, (*at)[1] + reach); ++y)
            for (int x = std::max(0, (*at)[0] - reach); x <= std::min(int(width) - 1, (*at)[0] + reach);
                 ++x) {
                const auto pa = pixel(a, int32_t(width), x, y);
                const auto pb = pixel(b, int32_t(width), x, y);
                if (std::abs(pa[0] - pb[0]) + std::abs(pa[1] - pb[1]) + std::abs(pa[2] - pb[2]) <= 30)
                    continue;
                ++region.changed;
                for (size_t c = 0; c < 3; ++c)
                    sum[c] += pa[c];
            }
        for (size_t c = 0; c < 3; ++c)
            region.mean[c] = region.changed ? int(sum[c] / long(region.changed)) : 0;
        return region;
    }

    // The points a little above the ground where the instances of a model stand.
    std::vector<Vec3> standing(const std::vector<mapview::MapView::Instance>& list, const std::string& path,
                               float lift)
    {
        const mapview::MapView::Model* m = view.impl->model(path, "");
        std::vector<Vec3> points;
        for (const mapview::MapView::Instance& instance : list)
            if (instance.model == m)
                points.push_back({instance.transform.translation[0], instance.transform.translation[1],
                                  instance.transform.translation[2] + lift});
        return points;
    }
};

TEST_F(TownPicturesOnDevice, AWalledTownShowsItsWallsAroundManyHouses)
{
    mapview::MapSnapshot s = townIsland();
    view.update(s);
    const mapview::MapView::Impl& v = *view.impl;
    ASSERT_TRUE(v.problems.list().empty()) << v.problems.list().front();
    const Vec3 centre{11.5f * s.plotSize, 7.5f * s.plotSize, 0};

    // Nine picks of single houses, rows and quarters: every one finds room, and the town holds far more
    // houses than picks.
    const mapview::MapView::Model* houses = view.impl->model("Art/Structures/Cities/SampleHouses.nif", "");
    ASSERT_NE(houses, nullptr);
    size_t generic = 0;
    for (const mapview::MapView::Instance& instance : v.cityInstances)
        generic += instance.model == houses;
    EXPECT_EQ(generic, 9u);

    const std::vector<uint8_t> walled = picture(centre, 170, "town");
    const std::string walls = "Art/Structures/Buildings/Walls/";
    std::vector<Vec3> wallPoints = standing(v.cityInstances, walls + "post01_eu_an.nif", 5);
    for (const char* piece : {"wall04_eu_an.nif", "wall02_eu_an.nif", "wall01_eu_an.nif"}) {
        const std::vector<Vec3> more = standing(v.cityInstances, walls + piece, 3);
        wallPoints.insert(wallPoints.end(), more.begin(), more.end());
    }
    ASSERT_GE(wallPoints.size(), 12u) << "posts and pieces round four sides";

    s.cities[0].walls.clear();
    view.update(s);
    const std::vector<uint8_t> open = picture(centre, 170);
    // Where the wall stands the picture changes, except where a house in front hides it.
    EXPECT_GE(changedAt(wallPoints, walled, open), wallPoints.size() * 2 / 3);
    // The houses stand inside the wall: away from it the pictures agree.
    const std::vector<Vec3> far{{centre[0] - 90, centre[1], 0}, {centre[0] + 90, centre[1] + 20, 0}};
    EXPECT_EQ(changedAt(far, walled, open), 0u);
}

TEST_F(TownPicturesOnDevice, FarmsAndMinesWorkAndEveryResourceHasItsOwnLook)
{
    mapview::MapSnapshot s = townIsland();
    s.cities.clear();
    view.update(s);
    mapview::MapView::Impl& v = *view.impl;
    ASSERT_TRUE(v.problems.list().empty()) << v.problems.list().front();
    for (const char* path :
         {"Art/Structures/Improvements/Farm/Farm.nif", "Art/Structures/Improvements/Mine/Mine.nif"}) {
        const mapview::MapView::Model* m = v.model(path, "");
        ASSERT_NE(m, nullptr) << path;
        EXPECT_NE(m->clip(1000), nullptr) << path << " has its work clip";
    }
    size_t working = 0;
    for (const mapview::MapView::Instance& instance : v.improvementInstances)
        working += instance.animated;
    EXPECT_EQ(working, 2u);

    // Half a second apart the sails and the wheel, each turning once in four seconds, have turned by an
    // eighth: on a ring about each hub, the points an arm or a spoke covered in one picture are bare in the
    // other, whatever the loop's phase.
    const Vec3 works{10 * s.plotSize, 7.5f * s.plotSize, 0};
    v.clock = 0;
    const std::vector<uint8_t> first = picture(works, 110, "works");
    v.clock = 0.5f;
    const std::vector<uint8_t> later = picture(works, 110, "works_later");
    // A ring in the upright plane facing south, about a hub given in the plot's own units.
    auto ring = [&](int plotX, const Vec3& hub, float radius) {
        const float x0 = (float(plotX) + 0.5f) * s.plotSize + hub[0], y0 = 7.5f * s.plotSize + hub[1];
        const float z0 = v.groundHeight((float(plotX) + 0.5f) * s.plotSize, 7.5f * s.plotSize) + hub[2];
        std::vector<Vec3> points;
        for (int k = 0; k < 36; ++k) {
            const float a = float(k) * 3.14159265f / 18;
            points.push_back({x0 + radius * std::cos(a), y0 - 0.5f, z0 + radius * std::sin(a)});
        }
        return points;
    };
    EXPECT_GE(changedAt(ring(9, {-18, 14.6f, 14}, 7), first, later), 12u) << "the sails turn";
    EXPECT_GE(changedAt(ring(10, {8, 2.4f, 17}, 1.8f), first, later), 8u) << "the sheave wheel turns";
    v.clock = 0;
    const std::vector<uint8_t> again = picture(works, 110);
    EXPECT_EQ(changedAt(ring(9, {-18, 14.6f, 14}, 7), first, again), 0u)
        << "the same instant, the same picture";

    // The resources: each drawn where it stands, in the plot's south-west quarter, and no two of one
    // look.
    std::vector<std::array<int, 3>> looks;
    for (int b = 0; b < 5; ++b) {
        const Vec3 target{(8.5f + float(b)) * s.plotSize, 5.5f * s.plotSize, 0};
        const std::vector<uint8_t> with = picture(target, 70);
        s.plots[size_t(5 * s.width + 8 + b)].bonus = -1;
        view.update(s);
        const std::vector<uint8_t> without = picture(target, 70);
        const float x = target[0] - 14 * 0.8f, y = target[1] - 14 * 0.8f;
        const Region region = changedAround({x, y, v.groundHeight(x, y) + 1.5f}, 25, with, without);
        EXPECT_GT(region.changed, 60u) << bonusNames[b];
        looks.push_back(region.mean);
        const Region elsewhere = changedAround(target, 8, with, without);
        EXPECT_EQ(elsewhere.changed, 0u) << bonusNames[b] << " keeps to its corner";
    }
    for (size_t i = 0; i < looks.size(); ++i)
        for (size_t j = i + 1; j < looks.size(); ++j) {
            int difference = 0;
            for (size_t c = 0; c < 3; ++c)
                difference += std::abs(looks[i][c] - looks[j][c]);
            EXPECT_GT(difference, 20) << bonusNames[i] << " and " << bonusNames[j];
        }
    picture({13.5f * s.plotSize, 2.5f * s.plotSize, 0}, 70, "bonus_Fish");
    for (int b = 0; b < 5; ++b)
        s.plots[size_t(5 * s.width + 8 + b)].bonus = int16_t(b);
    view.update(s);
    picture({10.2f * s.plotSize, 5.3f * s.plotSize, 0}, 230, "bonuses");
}

} // namespace
} // namespace vrn::render::test
