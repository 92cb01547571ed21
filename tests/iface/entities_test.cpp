/*
 * Checks what the entity interface records when the core reports unit events and missions, and
 * what its snapshots hand to a reader. setEntityEvent and addMission write to lists shared by the
 * whole process: events by handle, traces, battles and timed effects. The snapshot calls fill a
 * vector with the entries whose time has not run out, and animationsPending uses the battles still
 * on screen to slow the AI. All times come from one manual clock, which must be moved on before a
 * test records anything, as the lists outlive the test.
 */
#include "core_fixture.hpp"
#include "iface/entities.hpp"

#include <array>
#include <chrono>
#include <limits>

namespace {

using fake::core;
using vrn::iface::Entities;
using namespace std::chrono_literals;

class EntitiesTest : public fake::CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The lists live for the whole process: start each test well after everything earlier expired.
        clock.advance(std::chrono::hours(1) * ++testNumber);
        core().makeMap(8, 8);
        // Has to follow the base set-up, which sets the active player to -1.
        core().activePlayer = 0;
        // Sixty entries make the mission types and the event 30 used below valid indices, while
        // event 99 lies past the end.
        for (int i = 0; i < 60; ++i) {
            core().missionInfos.push_back(std::make_unique<fake::MissionInfo>());
            core().entityEventInfos.push_back(std::make_unique<fake::EntityEventInfo>());
        }
        // The order matters: effects are looked up by index, so 0 is the dust and 1 the splash.
        core().effectInfos.push_back(std::make_unique<fake::EffectInfo>("EFFECT_DUST"));
        core().effectInfos.push_back(std::make_unique<fake::EffectInfo>("EFFECT_SPLASH"));
    }

    // Leaves the mission type at its default, which the interface records as a battle; tests of
    // other missions set the type afterwards. Either unit may be null.
    fake::Battle battle(const fake::Unit* attacker, const fake::Unit* defender, float time)
    {
        fake::Battle mission;
        mission.units[0] = attacker;
        mission.units[1] = defender;
        mission.time = time;
        return mission;
    }

    static inline int testNumber = 0;
    // Shared by the tests like the lists it dates. A clock that started over for each test could
    // make entries of an earlier test look recent again.
    static inline vrn::platform::ManualClock clock;
    Entities entities{&ui, clock};
    GkDLLEntityIFaceBase& slots = entities;
};

// The handle is the key of the event table, where a later event overwrites the earlier one.
// Removal takes a pointer to the handle because it also sets it to zero.
TEST_F(EntitiesTest, HandlesAreTheEntitiesOwnAddresses)
{
    fake::Unit& unit = core().addUnit(0, 1, 2, 2);
    slots.initEntityId(&unit);
    EXPECT_EQ(unit.m_entityHandle, reinterpret_cast<std::uintptr_t>(&unit));
    slots.setEntityEvent(&unit, 5);
    EXPECT_EQ(Entities::unitEvents.at(unit.m_entityHandle), 5);
    slots.setEntityEvent(&unit, 9);
    EXPECT_EQ(Entities::unitEvents.at(unit.m_entityHandle), 9);
    // A null unit is ignored, as is the null handle pointer further down.
    slots.setEntityEvent(nullptr, 9);
    slots.removeEntity(&unit.m_entityHandle, true);
    EXPECT_EQ(unit.m_entityHandle, 0u);
    EXPECT_EQ(Entities::unitEvents.count(reinterpret_cast<std::uintptr_t>(&unit)), 0u);

    fake::Unit& quiet = core().addUnit(0, 2, 2, 2); // never had an event: only its handle is cleared
    slots.initEntityId(&quiet);
    slots.removeEntity(&quiet.m_entityHandle, false);
    EXPECT_EQ(quiet.m_entityHandle, 0u);
    slots.removeEntity(nullptr, false);

    EXPECT_FALSE(slots.isEntitySelected(&unit));
    // Selection is answered from the interface's selection list by unit. It works here although
    // the unit's handle was already cleared.
    ui.insertIntoSelection(&unit, false, false, false, false);
    EXPECT_TRUE(slots.isEntitySelected(&unit));
    EXPECT_FALSE(slots.isEntitySelected(nullptr));
}

TEST_F(EntitiesTest, TracesHoldTheGroupsArtInGroupOrder)
{
    fake::Unit& unit = core().addUnit(0, 1, 3, 4);
    unit.facing = 2;
    // More than the twelve members a trace holds, so the list has to stop before the group is
    // complete.
    unit.groupSize = 15;
    unit.groupDefinitions = 2;
    unit.groupRequired = {3, 2};
    for (int i = 0; i < 2; ++i)
        unit.arts.push_back(std::make_unique<fake::ArtInfo>());
    // The owner's era is passed on when the art is looked up, which the art records.
    core().player(0).era = 3;
    slots.setEntityEvent(&unit, 22);

    std::vector<Entities::UnitTrace> traces;
    entities.snapshotUnitTraces(traces);
    ASSERT_EQ(traces.size(), 1u);
    EXPECT_EQ(traces[0].x, 3);
    EXPECT_EQ(traces[0].y, 4);
    EXPECT_EQ(traces[0].facing, 2);
    EXPECT_EQ(unit.arts[0]->era, 3);
    // 0, 0, 0, 1, 1 by requirement, then the list length mod 2 until twelve: 1, 0, 1, 0, 1, 0, 1.
    const std::vector<int> members = {0, 0, 0, 1, 1, 1, 0, 1, 0, 1, 0, 1};
    ASSERT_EQ(traces[0].arts.size(), members.size());
    for (std::size_t i = 0; i < members.size(); ++i)
        EXPECT_EQ(traces[0].arts[i], unit.arts[static_cast<std::size_t>(members[i])].get()) << i;

    // No definitions: no members; an art the core does not have is left out.
    fake::Unit& bare = core().addUnit(0, 2, 3, 5);
    bare.groupDefinitions = 0;
    slots.setEntityEvent(&bare, 22);
    fake::Unit& single = core().addUnit(0, 3, 3, 6);
    single.arts.push_back(std::make_unique<fake::ArtInfo>());
    single.groupDefinitions = 3;
    // A size of 0 still gives one member. Nothing is required, so the list length 0 mod 3 picks
    // definition 0, the only one of the three with an art.
    single.groupSize = 0;
    single.groupRequired = {0, 0, 0};
    slots.setEntityEvent(&single, 22);
    // The vector still holds the earlier trace. Three entries and not four show that a snapshot
    // replaces the contents and does not append.
    entities.snapshotUnitTraces(traces);
    ASSERT_EQ(traces.size(), 3u);
    EXPECT_TRUE(traces[1].arts.empty());
    EXPECT_EQ(traces[2].arts.size(), 1u); // one member: definition 0

    // A trace is still listed at an age of exactly 6 s and gone a nanosecond later.
    clock.advance(6s);
    entities.snapshotUnitTraces(traces);
    EXPECT_EQ(traces.size(), 3u);
    clock.advance(1ns);
    entities.snapshotUnitTraces(traces);
    EXPECT_TRUE(traces.empty());
}

TEST_F(EntitiesTest, EachUnitLeavesOnlyItsLatestTrace)
{
    // Turns played without frames between them: every step of every unit within the trace lifetime.
    fake::Unit& walker = core().addUnit(0, 1, 0, 0);
    fake::Unit& other = core().addUnit(1, 2, 7, 7);
    // Forty steps of 10 ms take 0.4 s, far below the 6 s lifetime. Expiry therefore cannot explain
    // a list of two; each new trace must replace the unit's previous one.
    for (int step = 0; step < 40; ++step) {
        // Set before the event is reported, because the trace takes the unit's position at that
        // moment.
        walker.x = step % 8;
        slots.setEntityEvent(&walker, 22);
        slots.setEntityEvent(&other, 22);
        clock.advance(10ms);
    }
    std::vector<Entities::UnitTrace> traces;
    entities.snapshotUnitTraces(traces);
    ASSERT_EQ(traces.size(), 2u);
    EXPECT_EQ(traces[0].owner, 0);
    EXPECT_EQ(traces[0].x, 39 % 8) << "the walker's last step";
    EXPECT_EQ(traces[1].owner, 1);
}

TEST_F(EntitiesTest, ListsThatNobodyReadsKeepOnlyWhatCouldStillBeShown)
{
    // A headless run records traces, battles and timed actions but never takes them for a map.
    fake::Unit& attacker = core().addUnit(1, 7, 2, 2);
    fake::Unit& defender = core().addUnit(0, 8, 3, 3);
    // Feeds all three lists: the event leaves a trace, mission type 37 an action and type 12 an
    // effect.
    auto record = [&] {
        slots.setEntityEvent(&attacker, 22);
        fake::Battle fight = battle(&attacker, &defender, 2.0f);
        fight.type = 37;
        slots.addMission(&fight);
        fake::Battle action = battle(&attacker, nullptr, 2.0f);
        action.type = 12;
        slots.addMission(&action);
    };
    auto sizes = [] {
        // The lists have a mutex each. One scoped_lock takes the three together without risk of
        // deadlock, so the sizes belong to the same moment.
        const std::scoped_lock lock(Entities::unitTracesMutex, Entities::actionsMutex,
                                    Entities::effectsMutex);
        return std::array<std::size_t, 3>{Entities::unitTraces.size(), Entities::actions.size(),
                                          Entities::effects.size()};
    };
    record();
    record();
    // The attacker's second trace replaced its first.
    EXPECT_EQ(sizes(), (std::array<std::size_t, 3>{1, 2, 2})) << "nothing expired yet";
    // Longer than any of the lifetimes. No snapshot is taken in this test, so the old entries can
    // only have been dropped by the recording calls that follow.
    clock.advance(std::chrono::minutes(1));
    record();
    EXPECT_EQ(sizes(), (std::array<std::size_t, 3>{1, 1, 1}));
}

TEST_F(EntitiesTest, BattlesAreNumberedTimedAndCountRecentArrivals)
{
    fake::Unit& attacker = core().addUnit(1, 7, 2, 2);
    fake::Unit& defender = core().addUnit(0, 8, 3, 3);
    fake::Unit& fresh = core().addUnit(0, 9, 3, 3);
    fake::Unit& stale = core().addUnit(0, 10, 3, 3);
    // This arrival is 60 ms old when the battle starts and the fresh one 20 ms. Only the fresh one
    // falls within the time that counts as recent.
    slots.setEntityEvent(&stale, 44);
    clock.advance(40ms);
    slots.setEntityEvent(&fresh, 44);
    slots.setEntityEvent(&defender, 44); // the defender itself does not count
    clock.advance(20ms);

    // The time is rounded to whole slices: 2.6 gives 3 and 1.4 gives 1.
    fake::Battle first = battle(&attacker, &defender, 2.6f);
    fake::Round round;
    round.ranged = true;
    round.killed[1] = 2;
    round.alive[0] = 5;
    round.alive[1] = 3;
    first.rounds = {round, fake::Round{}};
    slots.addMission(&first);
    fake::Battle second = battle(&attacker, &defender, 1.4f);
    slots.addMission(&second);
    // The first battle used up the noted arrivals and cleared them, which is why the second counts
    // none.
    EXPECT_TRUE(Entities::event44Times.empty());

    std::vector<Entities::Action> actions;
    entities.snapshotActions(actions);
    ASSERT_EQ(actions.size(), 2u);
    EXPECT_EQ(actions[1].battle, actions[0].battle + 1);
    EXPECT_EQ(actions[0].slices, 3);
    EXPECT_EQ(actions[1].slices, 1);
    EXPECT_EQ(actions[0].recentEvent44Units, 1);
    EXPECT_EQ(actions[1].recentEvent44Units, 0);
    EXPECT_EQ(actions[0].attacker, (IDInfo{1, 7}));
    EXPECT_EQ(actions[0].defenderX, 3);
    ASSERT_EQ(actions[0].rounds.size(), 2u);
    EXPECT_TRUE(actions[0].rounds[0].ranged);
    EXPECT_EQ(actions[0].rounds[0].killed1, 2);
    EXPECT_EQ(actions[0].rounds[0].alive0, 5);
    EXPECT_EQ(actions[0].rounds[0].alive1, 3);

    // One slice shows for 650 ms, three for 950 ms.
    clock.advance(650ms);
    // The times fit 500 ms plus 150 ms for each slice. The limit itself still counts as shown; a
    // nanosecond later the one-slice battle is gone, and 300 ms after that the one with three
    // slices.
    entities.snapshotActions(actions);
    EXPECT_EQ(actions.size(), 2u);
    clock.advance(1ns);
    entities.snapshotActions(actions);
    EXPECT_EQ(actions.size(), 1u);
    clock.advance(300ms);
    entities.snapshotActions(actions);
    EXPECT_TRUE(actions.empty());

    // Missing units, a defender without a plot, other missions: nothing, or nothing counted.
    slots.addMission(nullptr);
    // A battle without a defender is not recorded.
    fake::Battle lone = battle(&attacker, nullptr, 3.0f);
    slots.addMission(&lone);
    slots.setEntityEvent(&fresh, 44);
    fake::Unit& nowhere = core().addUnit(0, 11, -1, -1);
    // The defender stands on no plot, so there is nowhere to look for arrivals: the battle is
    // recorded with a count of 0, and the fresh unit's arrival stays noted.
    fake::Battle offMap = battle(&attacker, &nowhere, 3.0f);
    slots.addMission(&offMap);
    EXPECT_FALSE(Entities::event44Times.empty());
    fake::Battle other = battle(&attacker, &defender, 3.0f);
    other.type = 20;
    slots.addMission(&other);
    entities.snapshotActions(actions);
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0].recentEvent44Units, 0);
}

TEST_F(EntitiesTest, TimedActionsLastByMissionTimeAndDomain)
{
    fake::Unit& unit = core().addUnit(0, 4, 1, 2);
    // The effect name is found in steps: mission 12 names event 30, event 30 names effect 1, and
    // that is the splash.
    core().missionInfos[12]->entityEvent = 30;
    core().entityEventInfos[30]->effect = 1;
    core().missionInfos[41]->entityEvent = 99; // no such event: no effect name

    struct Case
    {
        int type;
        float time;
        int domain;
        const fake::Plot* plot;
        int kind;
        float duration;
        int x;
        const char* effect;
    };
    // Without a domain the durations fit 0.15 s per unit of mission time, held between 0.6 and 6
    // s: 10 gives 1.5, 2 would give 0.3 and is raised, 50 would give 7.5 and is cut. Domain 1
    // turns the same 2 into 3 s. The position comes from the mission's plot if it has one,
    // otherwise from the unit.
    const Case cases[] = {
        {12, 2.0f, 0, nullptr, 2, 0.6f, 1, "EFFECT_SPLASH"},
        {12, 50.0f, 0, nullptr, 2, 6.0f, 1, "EFFECT_SPLASH"},
        {12, 2.0f, 1, nullptr, 2, 3.0f, 1, "EFFECT_SPLASH"},
        {18, 10.0f, 0, core().plot(6, 6), 1, 1.5f, 6, ""},
        {41, 10.0f, 0, nullptr, 3, 1.5f, 1, ""},
        {39, 10.0f, 0, nullptr, 2, 1.5f, 1, ""},
    };
    for (const Case& c : cases) {
        fake::Battle mission = battle(&unit, nullptr, c.time);
        mission.type = c.type;
        mission.plot = c.plot;
        // One unit serves all cases and each mission ends with its pass, so the effect has to take
        // its values while addMission runs.
        unit.domain = c.domain;
        slots.addMission(&mission);
    }
    // Without a unit nothing is recorded, so the list is exactly as long as the cases.
    fake::Battle noUnit = battle(nullptr, nullptr, 1.0f);
    noUnit.type = 12;
    slots.addMission(&noUnit);

    std::vector<Entities::Effect> effects;
    entities.snapshotEffects(effects);
    ASSERT_EQ(effects.size(), std::size(cases));
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(effects[i].kind, cases[i].kind) << i;
        EXPECT_FLOAT_EQ(effects[i].duration, cases[i].duration) << i;
        EXPECT_EQ(effects[i].x, cases[i].x) << i;
        EXPECT_EQ(effects[i].effectName, cases[i].effect) << i;
        EXPECT_EQ(effects[i].unit, (IDInfo{0, 4}));
    }

    // The shortest is listed until duration + 1 s has passed, measured in single precision.
    clock.advance(1600ms);
    entities.snapshotEffects(effects);
    EXPECT_EQ(effects.size(), std::size(cases));
    clock.advance(1ms);
    entities.snapshotEffects(effects);
    // Only the first case, with 0.6 s, has run out. The next to go last 1.5 s and stay listed
    // until 2.5 s.
    EXPECT_EQ(effects.size(), std::size(cases) - 1);
}

TEST_F(EntitiesTest, ATimedActionWithoutANumberForItsTimeStillExpires)
{
    fake::Unit& unit = core().addUnit(0, 4, 1, 2);
    // Comparisons with such a value are false. Had it reached the duration, the test for expiry
    // could never succeed and the entry would stay for good; it takes the lower bound of 0.6 s
    // instead.
    fake::Battle mission = battle(&unit, nullptr, std::numeric_limits<float>::quiet_NaN());
    mission.type = 12;
    slots.addMission(&mission);
    std::vector<Entities::Effect> effects;
    entities.snapshotEffects(effects);
    ASSERT_EQ(effects.size(), 1u);
    EXPECT_FLOAT_EQ(effects[0].duration, 0.6f);
    clock.advance(1601ms);
    entities.snapshotEffects(effects);
    EXPECT_TRUE(effects.empty());
}

TEST_F(EntitiesTest, BattlesOnScreenPaceTheAI)
{
    // Battles of earlier tests are still no reason to wait, since set-up moved the clock past
    // them.
    EXPECT_FALSE(entities.animationsPending());
    fake::Unit& attacker = core().addUnit(1, 1, 2, 2);
    fake::Unit& defender = core().addUnit(0, 2, 3, 3);
    fake::Battle fight = battle(&attacker, &defender, 3.0f);
    slots.addMission(&fight); // three slices: on screen for 950 ms

    std::vector<bool> answers;
    for (int step = 0; step <= 20; ++step) {
        answers.push_back(entities.animationsPending());
        clock.advance(50ms);
    }
    // Passes at 0, 150, 300 ... 900 ms and waits in between; at 950 ms the battle is still on screen, after
    // it the AI runs freely.
    std::vector<bool> expected;
    // True means the AI has to wait. At 50 ms a step, steps 1 and 2 wait and step 3, at 150 ms,
    // passes. Step 19 is at 950 ms and still waits; step 20 is past the battle's end.
    for (int step = 0; step <= 20; ++step)
        expected.push_back(step <= 19 && step % 3 != 0);
    EXPECT_EQ(answers, expected);
}

} // namespace
