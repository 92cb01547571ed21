// The map view's model cache over the sample game on the CPU driver: models load once with their clips,
// attachment points and clearing markers; failures are remembered and reported once.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "mapview/model_cache.hpp"

namespace vrn::render::test {
namespace {

// Checks that the cache answers repeated and differently spelt requests from one entry, told apart
// by the NIF and KFM names together, and that a loaded model carries per-node data lined up with
// its scene. A lookup comes first; buildParts then works on the model it returned. Refused and
// missing names end up in the fixture's problems list. Each test gets a fresh fixture and builds
// its cache in the test body, so the cache is destroyed before the device, resolver and list it
// was given.
class ModelCacheOnDevice : public GpuTest
{
protected:
    void SetUp() override { start(16, 16); }

    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    mapview::MapProblems problems;
};

TEST_F(ModelCacheOnDevice, AUnitLoadsOnceWithItsClipsAndAttachmentPoints)
{
    mapview::ModelCache cache(*device, resolver, problems);
    mapview::MapView::Model* warrior =
        cache.model("Art/Units/Warrior/Warrior.nif", "Art/Units/Warrior/Warrior.kfm");
    ASSERT_NE(warrior, nullptr) << (problems.list().empty() ? "" : problems.list().front());
    EXPECT_TRUE(warrior->loaded);
    // Neither letter case nor slash direction counts in either name, so this spelling must give
    // back the very same pointer and leave one entry.
    EXPECT_EQ(cache.model("ART\\units\\warrior\\WARRIOR.NIF", "art/units/warrior/warrior.kfm"), warrior);
    EXPECT_EQ(cache.entries(), 1u);
    ASSERT_NE(warrior->clip(1000), nullptr);
    EXPECT_NE(warrior->clip(1010), nullptr);
    EXPECT_EQ(warrior->clip(1004), nullptr); // not in the set
    // Without a KFM path the set beside the NIF is found; its KF files are shared.
    mapview::MapView::Model* same = cache.model("Art/Units/Warrior/Warrior.nif", "");
    ASSERT_NE(same, nullptr);
    EXPECT_NE(same, warrior);
    EXPECT_NE(same->clip(1000), nullptr);
    EXPECT_EQ(same->clip(1000)->file, warrior->clip(1000)->file);
    ASSERT_EQ(warrior->attachments.size(), 1u);
    EXPECT_EQ(warrior->attachments[0].second, "WEAPON");
    // An attachment pairs a node index with the point's name, and the index is good for
    // scene.nodes: WEAPON hangs on the right hand bone.
    EXPECT_EQ(warrior->scene.nodes[size_t(warrior->attachments[0].first)].name, "Bip01 R Hand");
    EXPECT_EQ(warrior->restWorld.size(), warrior->scene.nodes.size());
    EXPECT_GE(warrior->groundNode, 0);
    EXPECT_LE(warrior->bounds.min[2], warrior->bounds.max[2]);
    EXPECT_TRUE(problems.list().empty());
}

TEST_F(ModelCacheOnDevice, ClearingMarkersAreHiddenAndGiveCutParts)
{
    mapview::ModelCache cache(*device, resolver, problems);
    mapview::MapView::Model* forest = cache.model("Art/Terrain/Features/SampleForest/SampleForest.nif", "");
    ASSERT_NE(forest, nullptr);
    ASSERT_EQ(forest->cutParts.size(), 1u);
    const int32_t marker = forest->scene.findNode("TreeCut01");
    ASSERT_GE(marker, 0);
    EXPECT_TRUE(forest->scene.nodes[size_t(marker)].hidden);
    // restShown is indexed by node like restWorld, so the marker's one index reads its flag here
    // and its position below.
    EXPECT_EQ(forest->restShown[size_t(marker)], 0);
    EXPECT_FLOAT_EQ(forest->cutParts[0][0], forest->restWorld[size_t(marker)].translation[0]);
    EXPECT_GT(forest->cutParts[0][3], 0.0f);
    cache.buildParts(*forest);
    const size_t parts = forest->parts.size();
    EXPECT_GT(parts, 0u);
    // Building again must not append a second set, hence the count taken after the first call.
    cache.buildParts(*forest);
    EXPECT_EQ(forest->parts.size(), parts);
    for (const mapview::MapView::ModelPart& part : forest->parts) {
        EXPECT_EQ(forest->scene.nodes[size_t(part.node)].parent, forest->groundNode);
        EXPECT_LE(part.boxMin[0], part.boxMax[0]);
        EXPECT_EQ(part.nodeMask[size_t(marker)], 0);
    }
}

TEST_F(ModelCacheOnDevice, FailuresAreRememberedAndReportedOnce)
{
    mapview::ModelCache cache(*device, resolver, problems);
    // An empty NIF name is turned away before anything is remembered: no entry, and no line in the
    // problems list checked below.
    EXPECT_EQ(cache.model("", "x.kfm"), nullptr);
    EXPECT_EQ(cache.entries(), 0u);
    testing::internal::CaptureStderr();
    EXPECT_EQ(cache.model("Art/Nowhere/Missing.nif", ""), nullptr);
    // Differs from the first request only in case, so it must meet the remembered failure and add
    // no report.
    EXPECT_EQ(cache.model("art/nowhere/missing.nif", ""), nullptr);
    EXPECT_EQ(cache.model("../../outside.nif", ""), nullptr);
    EXPECT_EQ(cache.model("/etc/hostile.nif", ""), nullptr);
    EXPECT_EQ(cache.model("../../outside.nif", ""), nullptr);
    // A KFM path that leaves the asset folders is refused; the model loads without its clips.
    mapview::MapView::Model* unit = cache.model("Art/Units/Warrior/Warrior.nif", "..\\..\\Warrior.kfm");
    // The capture ends before the ASSERT below, which would otherwise leave the test with stderr
    // still captured.
    const std::string err = testing::internal::GetCapturedStderr();
    ASSERT_NE(unit, nullptr);
    EXPECT_EQ(unit->clip(1000), nullptr);
    // Five failed lookups and one refused KFM give four lines, in the order they first failed and
    // spelt as first asked.
    EXPECT_EQ(problems.list(),
              (std::vector<std::string>{"Art/Nowhere/Missing.nif: not found",
                                        "../../outside.nif: refused, the name leaves the asset folders",
                                        "/etc/hostile.nif: refused, the name leaves the asset folders",
                                        "..\\..\\Warrior.kfm: refused, the name leaves the asset folders"}));
    EXPECT_EQ(err, "[vrncore] map view: Art/Nowhere/Missing.nif: not found\n"
                   "[vrncore] map view: ../../outside.nif: refused, the name leaves the asset folders\n"
                   "[vrncore] map view: /etc/hostile.nif: refused, the name leaves the asset folders\n"
                   "[vrncore] map view: ..\\..\\Warrior.kfm: refused, the name leaves the asset folders\n");
}

} // namespace
} // namespace vrn::render::test
