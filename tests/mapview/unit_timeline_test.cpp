// A unit figure's part in a battle, its clip choice, its place in its stack's formation, its walk between
// plots, and an effect's life from start to removal, checked against timelines written out by hand: a
// battle leads in for 0.6 s, fights a round every 0.9 s, and a figure dies 0.27 s into the round it
// falls in. The clips here are spans without channels made in the test: only their lengths count.
#include "gpu_test.hpp"
#include "mapview/map_view.hpp"
#include "mapview/map_view_impl.hpp"

#include <cmath>
#include <optional>

namespace vrn::render::test {
namespace {

constexpr float pi = 3.14159265358979f;

void giveClip(mapview::MapView::Model& model, int32_t id, float length)
{
    for (size_t i = 0; i < mapview::MapView::Model::clipCount; ++i)
        if (mapview::MapView::Model::clipIds[i] == id) {
            mapview::AnimationClip clip;
            clip.name = std::to_string(id);
            clip.stop = length;
            model.clips[i] = std::move(clip);
            return;
        }
    FAIL() << "no clip slot for " << id;
}

class UnitTimelineOnDevice : public GpuTest
{
protected:
    void SetUp() override
    {
        start(64, 64);
        view.impl = std::make_unique<mapview::MapView::Impl>(*device, resolver);
        mapview::MapSnapshot& s = view.impl->snapshot;
        s.width = 40;
        s.height = 20;
        s.plotSize = 60;
        s.plots.resize(size_t(s.width * s.height));
        // Melee clips of variant 0 only: a 0.5 s attack, a 0.8 s fall and a 0.6 s lie.
        giveClip(melee, 1022, 0.5f);
        giveClip(melee, 1024, 0.8f);
        giveClip(melee, 1025, 0.6f);
    }
    void TearDown() override
    {
        device->submit();
        view.impl.reset();
        GpuTest::TearDown();
    }

    // A battle of three rounds that began at clock 10 and shows for 20 slices (3 s) plus 1 s: two
    // defenders, of whom member 1 falls in round 1; three attackers, none falls.
    void startBattle()
    {
        mapview::MapSnapshot::Action battle;
        battle.battle = 77;
        battle.slices = 20;
        battle.attackerX = 2;
        battle.attackerY = 3;
        battle.defenderX = 3;
        battle.defenderY = 3;
        battle.rounds = {{0, 0, 0, 3, 2}, {0, 0, 1, 3, 1}, {0, 0, 0, 3, 1}};
        view.impl->snapshot.actions = {battle};
        view.impl->battleStarts[77] = 10;
    }

    mapview::MapView::Instance fighter(int32_t member, bool attacker)
    {
        mapview::MapView::Instance figure;
        figure.model = &melee;
        figure.unit = 1;
        figure.actionIndex = 0;
        figure.attacker = attacker;
        figure.member = member;
        return figure;
    }

    assets::AssetResolver resolver{VRN_SAMPLE_GAME};
    mapview::MapView view;
    mapview::MapView::Model melee;
};

struct Moment
{
    float sinceStart;
    int32_t member;
    bool attacker;
    bool active;
    bool hidden;
    bool dying;
    std::optional<int32_t> clip; // the sequence id shown, none for the pose of the later steps
    float time;
    float lunge;
};

TEST_F(UnitTimelineOnDevice, ABattleShowsItsLeadInRoundsDeathsAndEnd)
{
    startBattle();
    mapview::MapView::Impl& v = *view.impl;
    const Moment moments[] = {
        // Before it began, and once its 3 s and the last second are over, the battle shows nothing.
        {-0.1f, 0, true, false, false, false, std::nullopt, 0, 0},
        {4.01f, 0, true, false, false, false, std::nullopt, 0, 0},
        // The lead-in: the attacker steps forward over 0.6 s; nobody strikes yet.
        {0.3f, 0, true, true, false, false, std::nullopt, 0, 0.5f},
        {0.3f, 0, false, true, false, false, std::nullopt, 0, 0},
        // Round 0 from 0.6 s: member 0 strikes at once, member 1 a tenth later, member 2 of the attackers
        // two tenths later; the strike holds its last frame once played.
        {0.65f, 0, false, true, false, false, 1022, 0.05f, 0},
        {0.65f, 2, true, true, false, false, std::nullopt, 0, 1},
        {1.0f, 1, false, true, false, false, 1022, 0.3f, 0},
        {1.45f, 0, true, true, false, false, 1022, 0.5f, 1},
        // Round 1 from 1.5 s; defender 1 falls 0.27 s into it, at 1.77 s, then lies, then is gone.
        {1.75f, 0, false, true, false, false, 1022, 0.25f, 0},
        {1.76f, 1, false, true, false, false, 1022, 0.16f, 0},
        {1.87f, 1, false, true, false, true, 1024, 0.1f, 0},
        {2.77f, 1, false, true, false, true, 1025, 0.2f, 0},
        {3.2f, 1, false, true, true, true, std::nullopt, 0, 0},
        // After the third round the fighters stand; the attacker steps back over the last 0.6 s.
        {3.4f, 0, false, true, false, false, std::nullopt, 0, 0},
        {2.7f, 0, true, true, false, false, 1022, 0.3f, 0.5f},
        // A third defender takes no part: the battle's first round counts two.
        {1.0f, 2, false, true, true, false, std::nullopt, 0, 0},
    };
    for (const Moment& m : moments) {
        SCOPED_TRACE(testing::Message() << "at " << m.sinceStart << " s, "
                                        << (m.attacker ? "attacker" : "defender") << " member " << m.member);
        v.clock = 10 + m.sinceStart;
        const mapview::MapView::CombatState state = v.combatState(fighter(m.member, m.attacker));
        EXPECT_EQ(state.active, m.active);
        EXPECT_EQ(state.hidden, m.hidden);
        EXPECT_EQ(state.dying, m.dying);
        EXPECT_NEAR(state.lunge, m.lunge, 1e-4f);
        if (m.clip) {
            ASSERT_NE(state.clip, nullptr);
            EXPECT_EQ(state.clip, melee.clip(*m.clip));
            EXPECT_NEAR(state.time, m.time, 1e-4f);
        } else {
            EXPECT_EQ(state.clip, nullptr);
        }
    }
}

TEST_F(UnitTimelineOnDevice, ABattleThatIsNotKnownOrHasNoRoundsShowsNothing)
{
    startBattle();
    mapview::MapView::Impl& v = *view.impl;
    v.clock = 11;
    mapview::MapView::Instance outOfRange = fighter(0, true);
    outOfRange.actionIndex = 1;
    EXPECT_EQ(v.combatState(outOfRange).active, 0);
    v.battleStarts.clear();
    EXPECT_EQ(v.combatState(fighter(0, true)).active, 0);
    v.battleStarts[77] = 10;
    v.snapshot.actions[0].rounds.clear();
    EXPECT_EQ(v.combatState(fighter(0, true)).active, 0);
}

TEST_F(UnitTimelineOnDevice, AMissingVariantFallsBackWithinItsKindBeforeTheOtherKind)
{
    mapview::MapView::Model m;
    giveClip(m, 2022, 1); // melee attack, variant 1
    giveClip(m, 1032, 1); // ranged attack, variant 0
    giveClip(m, 3023, 1); // alternative melee, variant 2
    const mapview::MapView::Impl& v = *view.impl;
    struct Case
    {
        int32_t group, variant;
        bool ranged;
        int32_t expected;
    };
    // Groups: 0 attack, 1 first death, 2 second death, 3 alternative melee.
    for (const Case c : {Case{0, 1, false, 2022}, Case{0, 0, false, 2022}, Case{0, 2, false, 2022},
                         Case{0, 0, true, 1032}, Case{0, 2, true, 1032}, Case{0, 1, true, 1032},
                         Case{3, 0, false, 3023}, Case{3, 0, true, 3023}, Case{1, 0, false, -1}}) {
        SCOPED_TRACE(testing::Message()
                     << "group " << c.group << " variant " << c.variant << (c.ranged ? " ranged" : " melee"));
        EXPECT_EQ(v.pickClip(m, c.group, c.variant, c.ranged), c.expected < 0 ? nullptr : m.clip(c.expected));
    }
}

TEST_F(UnitTimelineOnDevice, WorkPlaysItsIntroThenItsLoopsEachMemberLater)
{
    mapview::MapView::Impl& v = *view.impl;
    mapview::MapView::Model m;
    giveClip(m, 1053, 1.0f); // work 53: intro, loop and alternative loop are 1053, 1054 and 1055
    giveClip(m, 1054, 2.0f);
    mapview::MapView::Instance figure;
    figure.model = &m;
    figure.unit = 1;
    figure.unitKey = 5;
    figure.workAnimation = 53;
    EXPECT_EQ(v.workClip(figure).first, nullptr) << "no work started";
    v.workStarts[5] = {53, 100};
    v.clock = 100.5f;
    EXPECT_EQ(v.workClip(figure), std::make_pair(m.clip(1053), 0.5f));
    v.clock = 101.25f;
    EXPECT_EQ(v.workClip(figure).first, m.clip(1054));
    EXPECT_NEAR(v.workClip(figure).second, 0.25f, 1e-4f);
    v.clock = 103.5f; // past the intro and one loop: half a second into the second loop
    EXPECT_EQ(v.workClip(figure).first, m.clip(1054));
    EXPECT_NEAR(v.workClip(figure).second, 0.5f, 1e-4f);
    figure.member = 1; // runs 0.37 s off member 0
    v.clock = 100.5f;
    EXPECT_EQ(v.workClip(figure).first, m.clip(1053));
    EXPECT_NEAR(v.workClip(figure).second, 0.87f, 1e-4f);
    figure.workAnimation = 66;
    EXPECT_EQ(v.workClip(figure).first, nullptr);
}

// The sample's warrior in stacks of one to five at plot (5, 5), each figure's offset from the plot centre
// in plots, before any turn (facing 4 looks along +y and turns nothing).
TEST_F(UnitTimelineOnDevice, StacksStandInAFormationOfRowsAroundThePlotCentre)
{
    mapview::MapView::Impl& v = *view.impl;
    mapview::MapSnapshot s = v.snapshot;
    mapview::MapSnapshot::ModelArt warrior;
    warrior.nif = "Art/Units/Warrior/Warrior.nif";
    warrior.kfm = "Art/Units/Warrior/Warrior.kfm";
    warrior.scale = 0.5f;
    s.modelArt = {warrior};
    struct Case
    {
        int32_t members;
        std::vector<std::pair<float, float>> offsets;
    };
    const Case cases[] = {
        {1, {{0, 0}}},
        {2, {{-0.06f, 0}, {0.06f, 0}}},
        {4, {{-0.06f, -0.06f}, {0.06f, -0.06f}, {-0.06f, 0.06f}, {0.06f, 0.06f}}},
        {5, {{-0.12f, -0.06f}, {0, -0.06f}, {0.12f, -0.06f}, {-0.12f, 0.06f}, {0, 0.06f}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.members << " members");
        mapview::MapSnapshot::UnitStack stack;
        stack.unitId = 1;
        stack.x = stack.y = 5;
        stack.owner = 0;
        stack.models.assign(size_t(c.members), 0);
        s.unitStacks = {stack};
        view.update(s);
        ASSERT_EQ(v.unitInstances.size(), size_t(c.members));
        for (size_t f = 0; f < c.offsets.size(); ++f) {
            const mapview::MapView::Instance& figure = v.unitInstances[f];
            EXPECT_NEAR(figure.memberOffset[0] / s.plotSize, c.offsets[f].first, 1e-5f) << "member " << f;
            EXPECT_NEAR(figure.memberOffset[1] / s.plotSize, c.offsets[f].second, 1e-5f) << "member " << f;
            EXPECT_FLOAT_EQ(figure.unitPosition[0], 5.5f * s.plotSize);
            EXPECT_FLOAT_EQ(figure.unitScale, c.members == 1 ? 0.625f : 0.5f) << "a lone figure is larger";
        }
    }
}

TEST_F(UnitTimelineOnDevice, AStackFacesItsDirectionAndItsFormationTurnsWithIt)
{
    mapview::MapView::Impl& v = *view.impl;
    mapview::MapSnapshot s = v.snapshot;
    mapview::MapSnapshot::ModelArt warrior;
    warrior.nif = "Art/Units/Warrior/Warrior.nif";
    warrior.kfm = "Art/Units/Warrior/Warrior.kfm";
    s.modelArt = {warrior};
    mapview::MapSnapshot::UnitStack stack;
    stack.unitId = 1;
    stack.x = stack.y = 5;
    stack.owner = 0;
    stack.models = {0, 0};
    // Facing in eighths of a turn, and where member 1 (east of member 0 when facing 4) then stands.
    for (const auto& [facing, angle, x, y] :
         {std::tuple{0, pi, -0.06f, 0.0f}, std::tuple{2, pi / 2, 0.0f, 0.06f},
          std::tuple{4, 0.0f, 0.06f, 0.0f}, std::tuple{6, -pi / 2, 0.0f, -0.06f}}) {
        SCOPED_TRACE(testing::Message() << "facing " << facing);
        stack.facing = facing;
        s.unitStacks = {stack};
        view.update(s);
        ASSERT_EQ(v.unitInstances.size(), 2u);
        EXPECT_NEAR(v.unitInstances[1].facing, angle, 1e-5f);
        EXPECT_NEAR(v.unitInstances[1].memberOffset[0] / s.plotSize, x, 1e-5f);
        EXPECT_NEAR(v.unitInstances[1].memberOffset[1] / s.plotSize, y, 1e-5f);
    }
    // A stack on a city's plot stands 0.3 plots south of the plot centre, in front of the city.
    mapview::MapSnapshot::City city;
    city.x = city.y = 5;
    s.cities = {city};
    view.update(s);
    EXPECT_FLOAT_EQ(v.unitInstances[0].unitPosition[1], 5.2f * s.plotSize);
}

TEST_F(UnitTimelineOnDevice, StacksWalkShortDistancesTheShortWayRoundAndJumpLongOnes)
{
    mapview::MapView::Impl& v = *view.impl;
    mapview::MapSnapshot s = v.snapshot;
    s.wrapX = true;
    mapview::MapSnapshot::ModelArt warrior;
    warrior.nif = "Art/Units/Warrior/Warrior.nif";
    warrior.kfm = "Art/Units/Warrior/Warrior.kfm";
    s.modelArt = {warrior};
    mapview::MapSnapshot::UnitStack stack;
    stack.unitId = 3;
    stack.owner = 1;
    stack.models = {0};
    auto standAt = [&](int32_t x, int32_t y) {
        stack.x = x;
        stack.y = y;
        s.unitStacks = {stack};
        view.update(s);
    };
    const uint64_t key = (uint64_t(1) << 32) | 3;
    standAt(39, 4);
    EXPECT_TRUE(v.moves.empty()) << "a stack seen for the first time stands where it is";
    standAt(0, 4); // across the seam: one plot east, not 39 west
    ASSERT_EQ(v.moves.count(key), 1u);
    const mapview::MapView::UnitMove move = v.moves.at(key);
    EXPECT_FLOAT_EQ(move.to[0] - move.from[0], s.plotSize);
    EXPECT_FLOAT_EQ(move.duration, 0.25f + 0.3f);
    EXPECT_EQ(v.movePosition(move), move.from) << "at its start";
    v.clock += 0.275f;
    EXPECT_NEAR(v.movePosition(move)[0], move.from[0] + 0.5f * s.plotSize, 1e-3f) << "halfway";
    view.tick(0.3f);
    EXPECT_TRUE(v.moves.empty()) << "a finished move is dropped";
    standAt(4, 4);
    EXPECT_TRUE(v.moves.empty()) << "four plots at once are a jump, not a walk";
    standAt(4, 6);
    ASSERT_EQ(v.moves.count(key), 1u);
    EXPECT_FLOAT_EQ(v.moves.at(key).duration, 0.25f + 0.6f);
}

TEST_F(UnitTimelineOnDevice, AnEffectPlaysForItsAnimationOrItsEmittersAndStaysWhileItsParticlesLive)
{
    mapview::MapView::Impl& v = *view.impl;
    v.clock = 50;
    mapview::MapView::Model still, animated, looping, oneShot;
    animated.embedded.emplace().stop = 2;
    looping.scene.particleSystems.emplace_back().loops = 1;
    Scene::ParticleSystem& burst = oneShot.scene.particleSystems.emplace_back();
    burst.loops = 0;
    burst.stopTime = 40; // forty seconds of emission is cut to ten
    // Without animation or particles half a second; the embedded clip's 2 s; 3 s of a looping emitter.
    const std::pair<mapview::MapView::Model*, float> lengths[] = {
        {&still, 0.5f}, {&animated, 2}, {&looping, 3}, {&oneShot, 10}};
    for (const auto& [model, length] : lengths) {
        v.startEffect(model, Transform{});
        ASSERT_FALSE(v.liveEffects.empty());
        EXPECT_FLOAT_EQ(v.liveEffects.back().start, 50);
        EXPECT_FLOAT_EQ(v.liveEffects.back().end, 50 + length);
    }
    // Two effects started in the same frame get different particle streams.
    EXPECT_NE(v.liveEffects[2].runtime.rng, v.liveEffects[3].runtime.rng);

    // The looping effect keeps a live particle: it outlasts its end by up to 20 s, the others go.
    v.liveEffects[2].runtime.emitters[0].particles.emplace_back();
    v.clock = 52.5f;
    v.expireEffects();
    EXPECT_EQ(v.liveEffects.size(), 2u) << "the still one ended at 50.5, the animated one at 52";
    v.clock = 60;
    v.expireEffects();
    ASSERT_EQ(v.liveEffects.size(), 1u);
    EXPECT_EQ(v.liveEffects[0].model, &looping);
    v.clock = 73;
    v.expireEffects();
    EXPECT_EQ(v.liveEffects.size(), 1u);
    v.clock = 73.01f;
    v.expireEffects();
    EXPECT_TRUE(v.liveEffects.empty());
}

TEST_F(UnitTimelineOnDevice, NoEffectStartsPastFortyEightOrWithEffectsOff)
{
    mapview::MapView::Impl& v = *view.impl;
    mapview::MapView::Model still;
    for (int i = 0; i < 50; ++i)
        v.startEffect(&still, Transform{});
    EXPECT_EQ(v.liveEffects.size(), 48u);
    v.liveEffects.clear();
    v.effectsOn = false;
    v.startEffect(&still, Transform{});
    v.startEffect(nullptr, Transform{});
    EXPECT_TRUE(v.liveEffects.empty());
}

} // namespace
} // namespace vrn::render::test
