// The art catalogues' readers and tables that need no game core: connect and rotate strings, the model
// table, the art-info files and the city L-system, and how a building is placed by its L-system name.
#include "assets/asset_resolver.hpp"
#include "mapview/map_capture.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

namespace vrn::host {
namespace {

using Snapshot = mapview::MapSnapshot;

// Each of the eight directions has its own bit, clockwise from north: N 1, NE 2, E 4, SE 8, S 16,
// SW 32, W 64, NW 128. Words may be in either case and are parted by blanks or tabs; their order
// does not matter, as the bits are joined.
TEST(ArtCatalogues, ConnectStringsGiveDirectionMasks)
{
    // n gives 1, Se gives 8 and w gives 64, so the mask is 73. The double blank adds no empty
    // word.
    EXPECT_EQ(mapview::connectionMask("n  Se\tw"), 1 + 8 + 64);
    // A word must match a direction as a whole: NNE is not read as N followed by NE, it counts for
    // nothing.
    EXPECT_EQ(mapview::connectionMask("NNE"), 0);
    EXPECT_EQ(mapview::connectionMask("NW sw E ne S"), 128 + 32 + 4 + 2 + 16);
    EXPECT_EQ(mapview::connectionMask(nullptr), 0);
    EXPECT_EQ(mapview::connectionMask(""), 0);
}

TEST(ArtCatalogues, RotateStringsGiveTheNumbersInOrder)
{
    EXPECT_EQ(mapview::rotationList("0, 180"), (std::vector<int32_t>{0, 180}));
    EXPECT_EQ(mapview::rotationList("0 90, 180"), (std::vector<int32_t>{0, 90, 180}));
    // Anything that is not a number only separates: the x is dropped while the minus sign behind
    // it still belongs to 90, and abc leaves no entry.
    EXPECT_EQ(mapview::rotationList("90,x-90 abc 180"), (std::vector<int32_t>{90, -90, 180}));
    EXPECT_EQ(mapview::rotationList(nullptr), std::vector<int32_t>{});
    // A number too large for 32 bits is left out, neither cut down nor wrapped, and reading goes
    // on with the 45 after it.
    EXPECT_EQ(mapview::rotationList("99999999999999 45"), (std::vector<int32_t>{45}));
}

TEST(ArtCatalogues, RiverDeltasAreReadExactly)
{
    EXPECT_EQ(mapview::riverDelta("DELTA_STRAIGHT"), 1);
    EXPECT_EQ(mapview::riverDelta("DELTA_CLOCKWISE"), 2);
    EXPECT_EQ(mapview::riverDelta("DELTA_COUNTER_CLOCKWISE"), 3);
    // Unlike the direction words, these names must match in case too. Unknown text and null both
    // give 0, which therefore means that no delta is set.
    EXPECT_EQ(mapview::riverDelta("delta_straight"), 0);
    EXPECT_EQ(mapview::riverDelta(nullptr), 0);
}

// Gives each test an empty game folder to write its own files into, and a capture that reads from
// it.
class CatalogueFiles : public ::testing::Test
{
protected:
    test::TempFolder game;

    // Each call builds a new resolver and a new capture, so nothing read earlier carries over. It
    // also destroys the capture of the call before, so a reference from an earlier call must not
    // be used afterwards.
    mapview::MapCapture& captureOver()
    {
        resolver = std::make_unique<assets::AssetResolver>(game.path());
        capture = std::make_unique<mapview::MapCapture>(*resolver);
        return *capture;
    }

    std::unique_ptr<assets::AssetResolver> resolver;
    std::unique_ptr<mapview::MapCapture> capture;
};

TEST_F(CatalogueFiles, ModelArtIsSharedByArtObjectAndByKey)
{
    mapview::MapCapture& c = captureOver();
    // Only the addresses of these three count, as identities of art objects; their values are
    // never looked at.
    const int first = 1, second = 2, third = 3;
    EXPECT_EQ(c.modelArtIndex(&first, "a.nif", "a.kfm", 1.0f, nullptr, nullptr, 0.5f), 0);
    // The same object again keeps its index whatever it now says.
    EXPECT_EQ(c.modelArtIndex(&first, "b.nif", nullptr, 2.0f, nullptr, nullptr, 1.0f), 0);
    // Another object with the same key shares the model; its shadow scale is not part of the key.
    EXPECT_EQ(c.modelArtIndex(&second, "a.nif", "a.kfm", 1.0f, "", nullptr, 0.9f), 0);
    // As a float this scale is slightly above 1, but the key holds it with six decimals, 1.000000,
    // and so it meets the first model again.
    EXPECT_EQ(c.modelArtIndex(&third, "a.nif", "a.kfm", 1.0000001f, nullptr, nullptr, 0.5f), 0);
    // Without an object only the key decides. The scale 1.5 makes a new key, so a second model is
    // added at index 1.
    EXPECT_EQ(c.modelArtIndex(nullptr, "a.nif", "a.kfm", 1.5f, nullptr, nullptr, 0.5f), 1);
    ASSERT_EQ(c.snapshot.modelArt.size(), 2u);
    // The model keeps the shadow scale it was first made with; the 0.9 that came with the second
    // object is dropped.
    EXPECT_EQ(c.snapshot.modelArt[0].shadowScale, 0.5f);
    EXPECT_EQ(c.modelByKey.count("a.nif|a.kfm|1.000000||"), 1u);
}

TEST_F(CatalogueFiles, ArtInfosComeOutInReverseDocumentOrderWithTheirScale)
{
    // Four entries give three effects, as the one without a path is left out. A scale that is
    // missing reads as 1, 0.5x reads as its leading number 0.5, and none has no leading number and
    // reads as 0.
    game.write("Assets/XML/Misc/TARQEffectInfos.xml", R"(<EffectInfos>
  <EffectInfo><Type>A</Type><Path>Art/a.nif</Path></EffectInfo>
  <EffectInfo><Type>B</Type><Path>Art/b.nif</Path><fScale>0.5x</fScale></EffectInfo>
  <EffectInfo><Type>NoPath</Type></EffectInfo>
  <EffectInfo><Type>C</Type><Path>Art/c.nif</Path><fScale>none</fScale></EffectInfo>
</EffectInfos>)");
    game.write("Assets/XML/Art/TARQArtDefines_Misc.xml", R"(<M>
  <MiscArtInfo><Type>ART_GREAT_WALL_POST</Type><Path>first.nif</Path></MiscArtInfo>
  <MiscArtInfo><Type>ART_GREAT_WALL_POST</Type><Path>second.nif</Path><fScale>2</fScale></MiscArtInfo>
  <MiscArtInfo><Type>art_great_wall_segment</Type><Path>lower.nif</Path></MiscArtInfo>
</M>)");
    // A file that cannot be parsed must cost only its own table; the effects and the wall post
    // still have to load.
    game.write("Assets/XML/Misc/TARQAttachableInfos.xml", "<broken>");
    mapview::MapCapture& c = captureOver();
    c.loadMiscArt();
    ASSERT_EQ(c.snapshot.effects.size(), 3u);
    EXPECT_EQ(c.snapshot.effects[0].type, "C");
    EXPECT_EQ(c.snapshot.effects[0].scale, 0.0f);
    EXPECT_EQ(c.snapshot.effects[1].type, "B");
    EXPECT_EQ(c.snapshot.effects[1].scale, 0.5f);
    EXPECT_EQ(c.snapshot.effects[2].type, "A");
    EXPECT_EQ(c.snapshot.effects[2].scale, 1.0f);
    // The walk meets the later entry first, so the earlier one is taken last.
    EXPECT_EQ(c.snapshot.greatWallPost.path, "first.nif");
    // Type names are compared with their case, so the entry in small letters does not fill the
    // segment.
    EXPECT_TRUE(c.snapshot.greatWallSegment.path.empty());
    EXPECT_TRUE(c.snapshot.attachables.empty());
}

TEST_F(CatalogueFiles, CityLSystemFillsGenericBuildingsWallBuildersAndSpecialLayouts)
{
    // The first node has a width below 1 and no height, the second a broken width. One generic
    // ArtRef lacks the part after the double colon that names a node in the model, and is
    // therefore skipped.
    game.write("Assets/XML/Buildings/TARQCityLSystem.xml", R"(<LSystem>
  <LNode><Width>0.9</Width>
    <ArtRef Name="generic:Houses.nif::House1"><Attribute Class="Era">ERA_ALL</Attribute></ArtRef>
    <ArtRef Name="generic:NoNode.nif"/>
  </LNode>
  <LNode><Width>3.7</Width><Height>2</Height>
    <ArtRef Name="generic:Houses.nif::House2">
      <Attribute Class="Era">ERA_A, ,ERA_B</Attribute><Attribute Class="ArtStyle">STYLE_X</Attribute>
    </ArtRef>
    <ArtRef Name="building:LSYSTEM_WALLS"><Attribute Class="Scalar">szBuilder:WallBuilder</Attribute></ArtRef>
    <ArtRef Name="building:LSYSTEM_HARBOR">
      <Attribute Class="Scalar">szSpecialLayout:Coast</Attribute><Scale>-1</Scale>
    </ArtRef>
    <ArtRef Name="building:LSYSTEM_HARBOR">
      <Attribute Class="Scalar">szSpecialLayout:Water</Attribute><Scale>0.5</Scale>
    </ArtRef>
    <ArtRef Name="building:LSYSTEM_PLAIN"><Attribute Class="Scalar">noColon</Attribute></ArtRef>
  </LNode>
</LSystem>)");
    mapview::MapCapture& c = captureOver();
    c.loadCityLSystem();
    // The second LNode's subtree is walked first.
    ASSERT_EQ(c.snapshot.genericBuildings.size(), 2u);
    const Snapshot::GenericBuilding& house2 = c.snapshot.genericBuildings[0];
    EXPECT_EQ(house2.nif, "Art/Structures/Cities/Houses.nif");
    EXPECT_EQ(house2.node, "House2");
    // The width of 3.7 is cut to 3, not rounded. In the first node 0.9 comes out as 1, not 0, and
    // the missing height is 1 as well.
    EXPECT_EQ(house2.width, 3);
    EXPECT_EQ(house2.height, 2);
    EXPECT_EQ(c.snapshot.genericBuildings[1].width, 1);
    EXPECT_EQ(c.snapshot.genericBuildings[1].height, 1);
    ASSERT_EQ(c.genericFilters.size(), 2u);
    // The list is split at commas, and the blank piece between the two eras is dropped.
    EXPECT_EQ(c.genericFilters[0].eras, (std::vector<std::string>{"ERA_A", "ERA_B"}));
    EXPECT_EQ(c.genericFilters[0].styles, (std::vector<std::string>{"STYLE_X"}));
    // A filter points to its building by index, so the two tables have to stay in step.
    EXPECT_EQ(c.genericFilters[1].index, 1);
    // A wall builder that names no pieces is still entered, with two empty names; classifyBuilding
    // then uses its standard pieces.
    EXPECT_EQ(c.wallBuilders.at("LSYSTEM_WALLS"), (std::pair<std::string, std::string>{"", ""}));
    // The first ArtRef of a name stays; its scale of -1 reads as 1.
    EXPECT_EQ(c.specialLayouts.at("LSYSTEM_HARBOR"), 1.0f);
    EXPECT_EQ(c.specialLayouts.count("LSYSTEM_PLAIN"), 0u);
}

TEST_F(CatalogueFiles, AnUnparsableLSystemIsReportedAndAMissingOneIsNot)
{
    mapview::MapCapture& missing = captureOver();
    // Standard output can be captured only once at a time, so each capture is ended before the
    // next begins.
    testing::internal::CaptureStdout();
    missing.loadCityLSystem();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    game.write("Assets/XML/Buildings/TARQCityLSystem.xml", "<LSystem><LNode></LSystem>");
    mapview::MapCapture& broken = captureOver();
    testing::internal::CaptureStdout();
    broken.loadCityLSystem();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(out.starts_with("  map view: TARQCityLSystem.xml: ")) << out;
    EXPECT_NE(out.find("(byte "), std::string::npos) << out;
    EXPECT_TRUE(broken.snapshot.genericBuildings.empty());
}

TEST_F(CatalogueFiles, BuildingsArePlacedByTheirLSystemName)
{
    mapview::MapCapture& c = captureOver();
    c.specialLayouts["LSYSTEM_HARBOR"] = 0.8f;
    c.specialLayouts["LSYSTEM_0x2"] = 0.6f;
    c.wallBuilders["LSYSTEM_WALLS"] = {"", ""};
    c.wallBuilders["LSYSTEM_OWN_WALLS"] = {"post.nif", "wall.nif"};
    int models = 0;
    // The counter stands in for making a model, so the test can tell how often and in which order
    // one was asked for.
    auto model = [&models] { return ++models; };
    Snapshot::City city;
    c.classifyBuilding("LSYSTEM_2x3", model, 0, city);
    c.classifyBuilding("LSYSTEM_HARBOR", model, 0, city);
    c.classifyBuilding("LSYSTEM_0x2", model, 0, city); // not ordinary: goes on to the special layouts
    // The number passed in chooses the look of the standard walls: with 1 the post's name ends in
    // an, with 2 in med.
    c.classifyBuilding("LSYSTEM_WALLS", model, 1, city);
    c.classifyBuilding("LSYSTEM_WALLS", model, 2, city);
    c.classifyBuilding("LSYSTEM_OWN_WALLS", model, 0, city);
    c.classifyBuilding("LSYSTEM_NOTHING", model, 0, city);
    // The width does not fit a 32-bit number, so this is no ordinary size, and with no special
    // layout of that name nothing is placed.
    c.classifyBuilding("LSYSTEM_99999999999x2", model, 0, city);
    ASSERT_EQ(city.buildings.size(), 3u);
    EXPECT_EQ(models, 3); // only placed buildings take a model
    EXPECT_EQ(city.buildings[0].width, 2);
    EXPECT_EQ(city.buildings[0].height, 3);
    EXPECT_EQ(city.buildings[0].special, 0);
    EXPECT_EQ(city.buildings[1].special, 1);
    EXPECT_EQ(city.buildings[1].scale, 0.8f);
    EXPECT_EQ(city.buildings[2].scale, 0.6f);
    ASSERT_EQ(city.walls.size(), 3u);
    // The %1 is kept as it is in the stored name; it is not filled in at this point.
    EXPECT_EQ(city.walls[0].wall, "Art/Structures/Buildings/Walls/wall%1_eu_an.nif");
    EXPECT_EQ(city.walls[0].gate, "Art/Structures/Buildings/Walls/gate01_eu_an.nif");
    EXPECT_EQ(city.walls[0].post, "Art/Structures/Buildings/Walls/post01_eu_an.nif");
    EXPECT_EQ(city.walls[1].post, "Art/Structures/Buildings/Walls/post01_eu_med.nif");
    EXPECT_EQ(city.walls[2].post, "post.nif");
    EXPECT_EQ(city.walls[2].wall, "wall.nif");
    // Named pieces replace the standard set as a whole: no standard gate is mixed in with them.
    EXPECT_TRUE(city.walls[2].gate.empty());
}

} // namespace
} // namespace vrn::host
