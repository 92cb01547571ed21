/*
 * Turns the game core's unit events and missions into timed records for the map to draw.
 * setEntityEvent and addMission sort what arrives, a record function copies what the drawing
 * needs, and add stores the result under that list's mutex. The snapshot functions drop expired
 * entries and copy the rest. The lists are static and so shared by every instance, while the clock
 * belongs to the instance; times are its nanoseconds.
 */
#include "iface/entities.hpp"

#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInfos.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "iface/interface.hpp"
#include "logs/play_log.hpp"
#include "platform/slot_guard.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace vrn::iface {

std::unordered_map<std::uint64_t, std::int32_t> Entities::unitEvents;
std::mutex Entities::event44Mutex;
std::unordered_map<std::uint64_t, std::int64_t> Entities::event44Times;
std::mutex Entities::actionsMutex;
std::vector<Entities::Action> Entities::actions;
std::uint64_t Entities::battleCounter_ = 0;
std::int64_t Entities::pacingTime_ = 0;
std::mutex Entities::effectsMutex;
std::vector<Entities::Effect> Entities::effects;
std::mutex Entities::unitTracesMutex;
std::vector<Entities::UnitTrace> Entities::unitTraces;

namespace {

constexpr int eventTrace = 22;
constexpr int eventTimed = 44;
constexpr int missionBattle = 37;
// Clock values count nanoseconds, so the spans below are 50 ms, 6 s and 150 ms.
constexpr std::int64_t millisecond = 1'000'000;
constexpr std::int64_t recentEvent44 = 50 * millisecond;
constexpr std::int64_t traceLifetime = 6'000 * millisecond;
constexpr std::int64_t aiPacing = 150 * millisecond;
constexpr int maxTraceMembers = 12;

// The address is the key, so it identifies an entity only while that object lives; a later object
// at the same address gets the same key.
std::uint64_t keyOf(const void* entity)
{
    return static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(entity));
}

bool traceExpired(const Entities::UnitTrace& trace, std::int64_t now)
{
    return now - trace.time > traceLifetime;
}

bool effectExpired(const Entities::Effect& effect, std::int64_t now)
{
    return static_cast<float>(now - effect.time) / 1e9f > effect.duration + 1.0f;
}

// A battle is kept for 500 ms plus 150 ms per slice: 4 slices give 1,100 ms.
bool actionExpired(const Entities::Action& action, std::int64_t now)
{
    const auto shown = 500 + static_cast<std::int64_t>(action.slices * 150.0);
    return now > action.time + shown * millisecond;
}

// The caller must hold the mutex of the list.
template <class Entry>
void prune(std::vector<Entry>& list, std::int64_t now, bool (*expired)(const Entry&, std::int64_t))
{
    std::erase_if(list, [&](const Entry& entry) { return expired(entry, now); });
}

// Readers prune a list when they take it. A run that never reads one (headless autoplay has no map to show
// it) prunes it here instead, once its oldest entry has expired, so it holds only what could still be shown.
template <class Entry>
void add(std::vector<Entry>& list, Entry entry, bool (*expired)(const Entry&, std::int64_t))
{
    // Testing only the front keeps an add cheap. Lifetimes differ between entries, so an expired
    // one can wait behind a front that is still live. The new entry's time stands for the present,
    // so it must be set before the call.
    if (!list.empty() && expired(list.front(), entry.time))
        prune(list, entry.time, expired);
    list.push_back(std::move(entry));
}

} // namespace

// The clock is held by reference and must outlive this object. The interface may be null; no unit
// then counts as selected.
Entities::Entities(Interface* userInterface, platform::Clock& clock)
    : userInterface_(userInterface), clock_(clock)
{}

// The handle is made the same way as the keys of unitEvents, which lets removeEntity erase by
// handle alone.
void Entities::initEntityId(GkEntity* entity)
{
    if (entity != nullptr)
        entity->m_entityHandle = keyOf(entity);
}

void Entities::removeEntity(std::uint64_t* entityHandle, bool)
{
    if (entityHandle == nullptr)
        return;
    // Erasing a key without an event does nothing. After the reset a second call looks for key 0,
    // which setEntityEvent never stores because it turns null units away.
    unitEvents.erase(*entityHandle);
    *entityHandle = 0;
}

bool Entities::isEntitySelected(GkUnit* unit)
{
    return unit != nullptr && userInterface_ != nullptr && userInterface_->isUnitSelected(unit);
}

void Entities::setEntityEvent(GkUnit* unit, int event)
{
    platform::guardSlot("GkDLLEntityIFaceBase::setEntityEvent", [&] {
        if (unit == nullptr)
            return;
        // Any event replaces the unit's previous one. Two of them leave more behind: 44 its time,
        // which recordBattle counts, and 22 a trace.
        unitEvents[keyOf(unit)] = event;
        if (event == eventTimed) {
            const std::int64_t time = now();
            const std::lock_guard lock(event44Mutex);
            event44Times[keyOf(unit)] = time;
        } else if (event == eventTrace) {
            recordTrace(*unit);
        }
    });
}

// Copies position, owner, facing and art at once, so the trace can be drawn after the unit has
// moved on or gone.
void Entities::recordTrace(GkUnit& unit)
{
    UnitTrace trace;
    trace.x = unit.getX();
    trace.y = unit.getY();
    trace.owner = unit.getOwner();
    trace.facing = unit.getFacingDirection(false);
    const int maxPlayers = GkGlobals::getInstance().getMAX_PLAYERS();
    // An owner outside the player range must not reach the player lookup; the art is then asked
    // for with era -1.
    const int era = trace.owner >= 0 && trace.owner < maxPlayers
                        ? GkPlayerAI::getPlayerNonInl(trace.owner).getCurrentEra()
                        : -1;

    // The members of the group by definition: each definition as often as it requires, then the
    // definitions in turn until the group is full.
    const auto count = static_cast<std::size_t>(std::clamp(unit.getGroupSize(), 1, maxTraceMembers));
    const int definitions = unit.getGroupDefinitions();
    std::vector<int> members;
    // Without definitions the list stays empty, which also keeps the modulo below from dividing by
    // zero.
    if (definitions >= 1) {
        for (int i = 0; i < definitions && members.size() < count; ++i)
            for (int k = 0; k < unit.getUnitGroupRequired(i) && members.size() < count; ++k)
                members.push_back(i);
        // For a group of 5 with two definitions requiring 1 and 2, the loops above give 0, 1, 1;
        // sizes 3 and 4 modulo 2 then add 1 and 0.
        while (members.size() < count)
            members.push_back(static_cast<int>(members.size() % static_cast<std::size_t>(definitions)));
    }
    // A member without art is left out, so a trace may show fewer figures than the group has.
    for (int member : members)
        if (const GkArtInfoUnit* art = unit.getArtInfo(member, era))
            trace.arts.push_back(art);

    trace.unit = keyOf(&unit);
    trace.time = now();
    // The erase and the add share one lock, so a snapshot never falls between a unit's old trace
    // and its new one.
    const std::lock_guard lock(unitTracesMutex);
    // A unit leaves one trace, where it last was: turns played without frames between them (autoplay, a
    // fast AI) would otherwise leave a trail of every step it took in the last seconds, all shown at once.
    std::erase_if(unitTraces, [&trace](const UnitTrace& earlier) { return earlier.unit == trace.unit; });
    add(unitTraces, std::move(trace), traceExpired);
}

void Entities::addMission(GkMissionDefinition* mission)
{
    platform::guardSlot("GkDLLEntityIFaceBase::addMission", [&] {
        if (mission == nullptr)
            return;
        // Missions outside these numbers leave no record.
        const int type = mission->getMissionType();
        if (type == missionBattle)
            recordBattle(*mission);
        else if ((type >= 12 && type <= 18) || type == 39 || type == 41)
            recordAction(*mission, type);
    });
}

// Call this for mission 37 only: the mission is cast to GkBattleDefinition further down without a
// check.
void Entities::recordBattle(GkMissionDefinition& mission)
{
    const GkUnit* attacker = mission.getUnit(0);
    const GkUnit* defender = mission.getUnit(1);
    if (attacker == nullptr || defender == nullptr)
        return;
    Action action;
    // IDs and coordinates are copied instead of unit pointers, so the record does not depend on
    // either unit surviving the battle.
    action.attacker = attacker->getIDInfo();
    action.defender = defender->getIDInfo();
    action.attackerX = attacker->getX();
    action.attackerY = attacker->getY();
    action.defenderX = defender->getX();
    action.defenderY = defender->getY();

    if (const GkPlot* plot = defender->plot()) {
        const std::int64_t time = now();
        const std::lock_guard lock(event44Mutex);
        // Counts the other units on the defender's plot whose event 44 came less than 50 ms ago.
        int recent = 0;
        const int units = plot->getNumUnits();
        for (int i = 0; i < units; ++i) {
            const GkUnit* unit = plot->getUnitByIndex(i);
            if (unit == nullptr || unit == defender)
                continue;
            const auto found = event44Times.find(keyOf(unit));
            if (found != event44Times.end() && time - found->second < recentEvent44)
                ++recent;
        }
        action.recentEvent44Units = recent;
        // Clearing keeps an event from counting towards a second battle and the map from growing
        // without end.
        event44Times.clear();
    }

    // A battle mission is the game core's battle definition.
    const auto& battle = static_cast<const GkBattleDefinition&>(mission);
    const int rounds = battle.getNumBattleRounds();
    for (int i = 0; i < rounds; ++i) {
        const GkBattleRound& round = battle.getBattleRound(i);
        action.rounds.push_back(Action::Round{round.isRangedRound(), round.getNumKilled(0),
                                              round.getNumKilled(1), round.getNumAlive(0),
                                              round.getNumAlive(1)});
    }
    // Rounds to the nearest whole slice but never below 1: 2.6 gives 3, and 0.4 gives 1.
    const long slices = std::lroundf(mission.getMissionTime());
    action.slices = slices < 2 ? 1 : static_cast<std::int32_t>(slices);
    action.time = now();

    const std::lock_guard lock(actionsMutex);
    // Numbering under the lock keeps battle numbers in list order; the first battle is 1.
    action.battle = ++battleCounter_;
    // The log line reads the action, so it has to come before the move into the list.
    if (logs::playLogEnabled())
        std::printf("  battle %llu: %zu rounds, %d slices\n", static_cast<unsigned long long>(action.battle),
                    action.rounds.size(), action.slices);
    add(actions, std::move(action), actionExpired);
}

void Entities::recordAction(GkMissionDefinition& mission, int type)
{
    const GkUnit* unit = mission.getUnit(0);
    if (unit == nullptr)
        return;
    Effect effect;
    effect.unit = unit->getIDInfo();
    effect.kind = type == 18 ? 1 : type == 41 ? 3 : 2;
    // The mission's plot takes precedence; the unit's own position serves when there is none.
    if (const GkPlot* plot = mission.getPlot()) {
        effect.x = plot->getX();
        effect.y = plot->getY();
    } else {
        effect.x = unit->getX();
        effect.y = unit->getY();
    }

    GkGlobals& globals = GkGlobals::getInstance();
    // The name is found through a chain: mission, its entity event, that event's effect 0, the
    // effect's type. Both indices are checked against their tables, and a break in the chain
    // leaves the name empty while the effect is still recorded.
    const int event = globals.getMissionInfo(type).getEntityEvent();
    if (event >= 0 && event < globals.getNumEntityEventInfos()) {
        const int visual = globals.getEntityEventInfo(event).getEffectType(0);
        if (visual >= 0 && visual < globals.getNumEffectInfos())
            if (const char* name = globals.getEffectInfo(visual).getType())
                effect.effectName = name;
    }

    // A time that is no number would give a duration no age ever exceeds: the effect would stay listed,
    // and be copied into every snapshot, for the rest of the run.
    const float scaled = mission.getMissionTime() * 0.15f;
    // A mission time of 10 gives 1.5 s, 2 gives 0.3 s raised to 0.6 s, and 100 gives 15 s cut to 6
    // s.
    effect.duration = std::isnan(scaled) ? 0.6f : std::clamp(scaled, 0.6f, 6.0f);
    // Applied after the clamp, this raises short durations to 3 s and leaves the 6 s limit intact.
    if (unit->getDomainType() == 1)
        effect.duration = std::max(effect.duration, 3.0f);
    effect.time = now();
    if (logs::playLogEnabled())
        std::printf("  action %d of unit %d: %.2fs at %d,%d%s%s\n", effect.kind, effect.unit.id,
                    static_cast<double>(effect.duration), effect.x, effect.y,
                    effect.effectName.empty() ? "" : ", ", effect.effectName.c_str());

    const std::lock_guard lock(effectsMutex);
    add(effects, std::move(effect), effectExpired);
}

void Entities::snapshotUnitTraces(std::vector<UnitTrace>& out)
{
    // The time is read before waiting for the lock, so an entry added meanwhile may be newer; its
    // age is then negative and it stays listed.
    const std::int64_t time = now();
    const std::lock_guard lock(unitTracesMutex);
    prune(unitTraces, time, traceExpired);
    // Assignment replaces whatever the caller's vector held.
    out = unitTraces;
}

void Entities::snapshotEffects(std::vector<Effect>& out)
{
    const std::int64_t time = now();
    const std::lock_guard lock(effectsMutex);
    prune(effects, time, effectExpired);
    out = effects;
}

void Entities::snapshotActions(std::vector<Action>& out)
{
    const std::int64_t time = now();
    const std::lock_guard lock(actionsMutex);
    prune(actions, time, actionExpired);
    out = actions;
}

// Uses the same expiry as the snapshots, so an effect still counts during the extra second after
// its duration.
bool Entities::effectsPlaying()
{
    const std::int64_t time = now();
    const std::lock_guard lock(effectsMutex);
    prune(effects, time, effectExpired);
    return !effects.empty();
}

bool Entities::animationsPending()
{
    const std::int64_t time = now();
    const std::lock_guard lock(actionsMutex);
    prune(actions, time, actionExpired);
    if (!actions.empty()) {
        // With battles listed, the answer is false once per 150 ms and true in between. After a
        // false at 0 ms, calls at 50 and 100 ms get true, and one at 150 ms gets false and
        // restarts the span. The shared pacingTime_ is covered by actionsMutex.
        if (time - pacingTime_ < aiPacing)
            return true;
        pacingTime_ = time;
    }
    return false;
}

} // namespace vrn::iface
