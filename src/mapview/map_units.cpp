// The unit list: every stack of the snapshot as a small formation of animated figures, with the builder's
// memory between snapshots (where stacks stood, moves under way, waiting, work, battles and effects
// already shown); and for one figure at the clock: its battle, flight, effect and work, and its pose.
#include "mapview/map_view_impl.hpp"
#include "mapview/placement_hash.hpp"
#include "mapview/unit_sequences.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <unordered_set>

namespace vrn::mapview {

namespace {

// Half the angles here come from this: a stack's turn is eight steps of pi / 4, counted down from
// pi.
constexpr float pi = 3.14159265358979f;
constexpr render::Vec3 defaultColour{0.75f, 0.12f, 0.1f};

// The clip groups a battle picks from, with their melee and ranged ids for variant 0.
enum ClipGroup
{
    Attack,
    FirstDeath,
    SecondDeath,
    AlternativeMelee,
};
// Both arrays are indexed by ClipGroup, so their order must follow the enum. The -1 in the ranged
// one marks a group with no ranged clip, which pickClip skips.
constexpr int32_t meleeIds[4] = {sequence::meleeAttack, sequence::meleeFirstDeath, sequence::meleeSecondDeath,
                                 sequence::meleeAlternative};
constexpr int32_t rangedIds[4] = {sequence::rangedAttack, sequence::rangedFirstDeath,
                                  sequence::rangedSecondDeath, -1};

// A battle sequence in each of its variants.
constexpr std::array<int32_t, 3> variants(int32_t id)
{
    return {id, id + sequence::variantStep, id + 2 * sequence::variantStep};
}

// Seconds on the battle's own clock. Round i opens at 0.6 + 0.9 * i and its dead fall 0.27 later,
// so a casualty of round 2 starts to fall at 0.6 + 1.8 + 0.27 = 2.67.
constexpr float battleLeadIn = 0.6f;
constexpr float roundLength = 0.9f;
constexpr float deathInRound = 0.27f;

// Owner in the high half, unit id in the low. The casts through uint32_t keep a negative id from
// spreading its sign bits over the owner: owner 1 with unit 5 gives 0x100000005.
uint64_t unitKeyOf(int32_t owner, int32_t unitId)
{
    return (uint64_t(uint32_t(owner)) << 32) | uint64_t(uint32_t(unitId));
}

// A missing clip counts as zero seconds, so callers can subtract its length without a test of
// their own.
float clipLength(const AnimationClip* clip)
{
    return clip ? clip->stop - clip->start : 0;
}

// A difference of x on a map that wraps east-west goes the short way round.
float wrapDelta(const MapSnapshot& s, float dx, float width)
{
    // Both values must be in the same unit, plots or world. On a map 80 wide, 70 becomes -10 and
    // -70 becomes 10. A single width is taken off, which is enough for two points that both lie on
    // the map.
    if (s.wrapX && std::abs(dx) > width / 2)
        dx -= std::copysign(width, dx);
    return dx;
}

} // namespace

// Rebuilds the figures from nothing with each snapshot; what must outlast that lives in maps keyed
// by unit or battle. The two sets filled in the loop tell forgetGoneUnits what is still on the
// map, so it has to run last.
void MapView::Impl::buildUnits()
{
    unitInstances.clear();
    const MapSnapshot& s = snapshot;
    scheduleBattleEffects();

    std::unordered_set<int64_t> cityPlots;
    for (const MapSnapshot::City& city : s.cities)
        cityPlots.insert(int64_t(city.y) * s.width + city.x);

    std::unordered_set<uint64_t> seen, effectsSeen;
    for (const MapSnapshot::UnitStack& stack : s.unitStacks) {
        const uint64_t key = unitKeyOf(stack.owner, stack.unitId);
        seen.insert(key);
        // Facing its effect's target when it has one elsewhere, else its own direction.
        float angle = pi - float(stack.facing) * pi / 4;
        // A negative effectX means the effect has no target plot. A target on the stack's own plot
        // gives no direction, so the facing stands.
        if (stack.effectKind >= 0 && stack.effectX >= 0 &&
            (stack.effectX != stack.x || stack.effectY != stack.y)) {
            const float dx = wrapDelta(s, float(stack.effectX - stack.x), float(s.width));
            // The added quarter turn brings atan2 into the same convention as the facing: a target
            // one plot along +x gives 0 + pi / 2, the same as facing 2, and one along +y gives pi,
            // the same as facing 0.
            angle = std::atan2(float(stack.effectY - stack.y), dx) + pi / 2;
        }
        render::Vec3 position{(float(stack.x) + 0.5f) * s.plotSize, (float(stack.y) + 0.5f) * s.plotSize, 0};
        // The shifted position is also the one remembered. A city that appears under a standing
        // stack therefore moves it by 0.3 plot, which trackStack treats as a short walk instead of
        // a jump.
        if (cityPlots.count(int64_t(stack.y) * s.width + stack.x))
            position[1] -= 0.3f * s.plotSize; // in front of the city
        trackStack(stack, key, position);
        addStackFigures(stack, key, position, angle, effectsSeen);
    }
    forgetGoneUnits(seen, effectsSeen);
}

// The explosions about each new battle's defender, each at its own point of a ring around the plot centre.
void MapView::Impl::scheduleBattleEffects()
{
    for (const MapSnapshot::Action& action : snapshot.actions) {
        // Snapshots repeat a battle while it lasts; the entry made the first time keeps its start
        // fixed and its explosions from being queued again.
        if (battleStarts.count(action.battle))
            continue;
        // Backdated by the age, so a battle first seen two seconds in is picked up at its second
        // two.
        const float start = clock - action.age;
        battleStarts[action.battle] = start;
        for (int32_t i = 0; i < std::min(action.otherUnitEvents, 6); ++i) {
            // The hash depends on the battle, the plot and the index alone, so the ring looks the
            // same whenever this battle is scheduled. Unsigned arithmetic makes the wrapping
            // products well defined.
            const uint32_t h = mix32(mix32(uint32_t(action.defenderY) + uint32_t(i) * 0x632BE5ABu -
                                           uint32_t(action.battle) * 0x49CCB853u) ^
                                     (uint32_t(action.defenderX) * 0x9E3779B1u));
            const float a = unit(h) * 2 * pi;
            // The last two numbers are places within the plot as fractions of its side: a radius
            // of 0.28 about 0.5 keeps them between 0.22 and 0.78. The blasts follow 0.3 apart, the
            // sixth at 0.6 + 1.5 = 2.1 seconds.
            timedEvents.push_back({start + 0.6f + 0.3f * float(i), "EFFECT_EXPLOSION_DIRT", action.defenderX,
                                   action.defenderY, 0.5f + 0.28f * std::cos(a), 0.5f + 0.28f * std::sin(a)});
        }
    }
    // Starts are dropped by age and not by absence, so a battle missing from one snapshot and back
    // in the next keeps its timing.
    std::erase_if(battleStarts, [this](const auto& entry) { return entry.second < clock - 300; });
}

// What the view remembers of a unit between snapshots: a move from where it stood (or was moving), since
// when it waits, and which work it does since when.
void MapView::Impl::trackStack(const MapSnapshot::UnitStack& stack, uint64_t key,
                               const render::Vec3& position)
{
    const MapSnapshot& s = snapshot;
    const float P = s.plotSize;
    // A unit seen for the first time has no earlier place and simply appears, as do stacks with a
    // negative unit id.
    if (const auto last = lastPositions.find(key); last != lastPositions.end() && stack.unitId >= 0) {
        const auto moving = moves.find(key);
        // A unit caught in mid-move sets out from where it is shown now, not from its last goal,
        // or it would jump. The new move covers just the distance still left.
        const render::Vec3 from = moving != moves.end() ? movePosition(moving->second) : last->second;
        render::Vec3 d{position[0] - from[0], position[1] - from[1], position[2] - from[2]};
        d[0] = wrapDelta(s, d[0], float(s.width) * P);
        const float distance = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]) / P;
        // Differences up to 0.05 plot start no move, nor do leaps of 3.5 or more. The start is the
        // goal minus the wrapped difference and may lie off the map: from column 79 to column 0 of
        // 80, the walk runs from -0.5 to 0.5 plots. One plot takes 0.25 + 0.3 = 0.55 seconds.
        if (distance > 0.05f && distance < 3.5f)
            moves[key] = {{position[0] - d[0], position[1] - d[1], position[2] - d[2]},
                          position,
                          clock,
                          0.25f + 0.3f * distance};
    }
    if (stack.waiting) {
        // A unit already known begins its wait now and plays the ready clip. One first seen
        // waiting is put 1000 seconds back, so that it appears settled in the wait loop. This must
        // read lastPositions before the line below enters the unit there.
        if (!waitingSince.count(key))
            waitingSince[key] = lastPositions.count(key) ? clock : clock - 1000;
    } else {
        waitingSince.erase(key);
    }
    // Set after the move and the wait have been worked out, since both depend on the previous
    // entry.
    lastPositions[key] = position;
    // A negative value means no work. The same work in the next snapshot keeps its start time; a
    // different one starts over from its intro.
    if (stack.buildAnimation < 0)
        workStarts.erase(key);
    else if (const auto work = workStarts.find(key);
             work == workStarts.end() || work->second.first != stack.buildAnimation)
        workStarts[key] = {stack.buildAnimation, clock};
}

// One figure per member of the stack, laid out in a square grid turned to the stack's facing.
void MapView::Impl::addStackFigures(const MapSnapshot::UnitStack& stack, uint64_t key,
                                    const render::Vec3& position, float angle,
                                    std::unordered_set<uint64_t>& effectsSeen)
{
    const MapSnapshot& s = snapshot;
    const float P = s.plotSize;
    const int32_t n = int32_t(stack.models.size());
    // The smallest square that holds n, then as many rows as are filled: five figures give 3
    // columns and (5 + 2) / 3 = 2 rows. An empty stack gives zero columns, hence the max against a
    // division by zero.
    const int32_t G = int32_t(std::ceil(std::sqrt(float(n))));
    const int32_t R = (n + G - 1) / std::max(G, 1);
    const float cell = 0.12f * P;
    const render::Vec3 colour = stack.visualOwner >= 0 && size_t(stack.visualOwner) < s.players.size()
                                    ? s.players[size_t(stack.visualOwner)].primary
                                    : defaultColour;
    // A vector of 0.4 plot from attacker to defender, left at zero for defenders and idle stacks.
    // It has fixed length, so a diagonal target gives about 0.28 plot along both axes.
    render::Vec3 attackStep{0, 0, 0};
    if (stack.actionIndex >= 0 && stack.attacker && size_t(stack.actionIndex) < s.actions.size()) {
        const MapSnapshot::Action& action = s.actions[size_t(stack.actionIndex)];
        const float sx = wrapDelta(s, float(action.defenderX - action.attackerX) * P, float(s.width) * P);
        const float sy = float(action.defenderY - action.attackerY) * P;
        const float length = std::hypot(sx, sy);
        // Both on one plot would divide by zero; such an attacker stays in place.
        if (length > 0)
            attackStep = {sx * 0.4f * P / length, sy * 0.4f * P / length, 0};
    }
    const float ca = std::cos(angle), sa = std::sin(angle);

    for (int32_t f = 0; f < n; ++f) {
        const int32_t art = stack.models[size_t(f)];
        // A figure left out leaves its cell empty: the others keep their place and member number,
        // by which combatState decides who falls.
        if (art < 0 || size_t(art) >= s.modelArt.size())
            continue;
        const MapSnapshot::ModelArt& modelArt = s.modelArt[size_t(art)];
        Model* m = model(modelArt.nif, modelArt.kfm);
        if (!m)
            continue;
        Instance figure;
        figure.model = m;
        figure.unit = 1;
        // The culling centre and the unit position are the stack's, shared by its members; the
        // place in the grid is kept apart in memberOffset.
        figure.centre = figure.unitPosition = position;
        figure.facing = angle;
        figure.unitKey = key;
        figure.member = f;
        figure.plot = stack.y * s.width + stack.x;
        // Cell coordinates about the grid's middle. In a stack of five, figure 4 sits in column 1
        // and row 1, so u is 0 and v is half a cell.
        const float u = (float(f % G) - float(G - 1) / 2) * cell,
                    v = (float(f / G) - float(R - 1) / 2) * cell;
        // The grid offset turned by the stack's angle, so that the ranks turn with the figures.
        figure.memberOffset = {u * ca - v * sa, v * ca + u * sa, 0};
        figure.unitScale = modelArt.scale * (n == 1 ? 1.25f : 1.0f);
        // Without bounds there is no size to test against the view, so the figure is drawn
        // regardless.
        if (boundsEmpty(m->bounds)) {
            figure.neverCulled = true;
            figure.radius = 1;
        } else {
            // The factor 2.5 stays above the zoom scale, which grows to 2.2 at most. The grid's
            // width is added because the sphere is centred on the stack and not on the figure.
            figure.radius = boundsRadius(m->bounds) * 2 * 0.5f * figure.unitScale * 2.5f + float(G) * cell;
        }
        figure.colour = colour;
        figure.animated = m->clip(sequence::idle) ? 1 : 0;
        // Puts neighbours out of step with each other. Being a hash of plot and member, it
        // survives a rebuild while the stack stays put.
        figure.phase = unit(hash2(uint32_t(stack.x), uint32_t(stack.y), uint32_t(f))) * 10;
        figure.waiting = stack.waiting;
        figure.actionIndex = stack.actionIndex;
        figure.attacker = stack.attacker;
        figure.workAnimation = stack.buildAnimation;
        figure.air = stack.air;
        figure.actAsRanged = modelArt.actAsRanged;
        // The value -1 stands for no trace; animatedPose tests for zero or more.
        figure.traceStart = stack.traceAge >= 0 ? clock - stack.traceAge : -1;
        if (stack.health < 1) {
            int32_t lists = 0;
            // Counts the filled lists from the front and stops at the first empty one, so lists
            // behind a gap are not used.
            while (lists < 4 && !m->clipLists[size_t(lists)].empty())
                ++lists;
            // Splits the loss of health into lists + 1 equal bands, the first showing no damage.
            // With four lists, health 0.9 gives 0.1 * 5 = 0.5, level 0, and health 0.5 gives 2.5,
            // level 2. The clamp holds zero health at the last list. Level L plays list L - 1.
            const int32_t level = int32_t((1 - stack.health) * float(lists + 1));
            figure.damageLevel = std::min(lists, std::max(0, level));
        }
        if (stack.effectKind >= 0)
            startStackEffect(stack, key, *m, f == 0, figure, effectsSeen);
        // Counted in plots, unlike the position, and without the shift in front of a city.
        figure.plotCentre = {float(stack.x) + 0.5f, float(stack.y) + 0.5f, 0};
        figure.attackStep = attackStep;
        if (!modelArt.shadowNif.empty()) {
            if (Model* shadow = model(modelArt.shadowNif, "")) {
                figure.shadowModel = shadow;
                // A node of -1 means that the shadow has no attachment node named.
                figure.shadowNode =
                    modelArt.shadowAttachNode.empty() ? -1 : m->scene.findNode(modelArt.shadowAttachNode);
                figure.shadowScale = modelArt.shadowScale;
            }
        }
        unitInstances.push_back(std::move(figure));
    }
}

// A figure takes its stack's effect; the first member fires the effect's art once: at the target at once,
// or for an aircraft striking elsewhere when its strike lands.
void MapView::Impl::startStackEffect(const MapSnapshot::UnitStack& stack, uint64_t key, const Model& m,
                                     bool firstMember, Instance& figure,
                                     std::unordered_set<uint64_t>& effectsSeen)
{
    // These fields go to all members, since effectClip and airStrike read them per figure; the art
    // below is for the first member alone.
    figure.effectKind = stack.effectKind;
    figure.effectStart = clock - stack.effectAge;
    figure.effectDuration = stack.effectDuration;
    figure.effectTargetX = stack.effectX;
    figure.effectTargetY = stack.effectY;
    if (!firstMember || stack.effectType.empty())
        return;
    // Keyed on the record's own stamp: the same effect seen again never starts twice.
    const uint64_t effectKey = key * 1000003u + uint64_t(stack.effectStamp);
    // Noted before the early return on purpose: forgetGoneUnits drops fired effects that are not
    // in this set, and an effect still in the snapshot would then fire again at the next one.
    effectsSeen.insert(effectKey);
    if (!firedEffects.insert(effectKey).second)
        return;
    // An aircraft needs 0.8 seconds to reach its target in airStrike, so its effect comes halfway
    // through the strike after that: with the default strike of 1 second, 1.3 seconds after the
    // start.
    if (!stack.air || (stack.effectX == stack.x && stack.effectY == stack.y))
        playEffectAt(stack.effectType, stack.effectX, stack.effectY, 0.5f, 0.5f);
    else
        timedEvents.push_back({figure.effectStart + 0.8f + 0.5f * strikeDuration(m), stack.effectType,
                               stack.effectX, stack.effectY, 0.5f, 0.5f});
}

// What the view remembers of units and effects that have left the map goes with them.
void MapView::Impl::forgetGoneUnits(const std::unordered_set<uint64_t>& seen,
                                    const std::unordered_set<uint64_t>& effectsSeen)
{
    // Moves are absent here because tick drops them once they have run out. Text key cursors carry
    // the unit in their value, so they need a test of their own.
    auto gone = [&seen](const auto& entry) { return !seen.count(entry.first); };
    std::erase_if(lastPositions, gone);
    std::erase_if(waitingSince, gone);
    std::erase_if(workStarts, gone);
    std::erase_if(firedEffects, [&effectsSeen](uint64_t key) { return !effectsSeen.count(key); });
    std::erase_if(textKeyCursors, [&seen](const auto& entry) { return !seen.count(entry.second.unitKey); });
}

// Looks for the wanted kind in all its variants before turning to the other kind, so a model with
// melee clips alone still fights in a ranged round. The search starts at the wanted variant and
// wraps round; variant must not be negative. Null means the model has neither.
const AnimationClip* MapView::Impl::pickClip(const Model& model, int32_t group, int32_t variant,
                                             bool ranged) const
{
    for (bool kind : {ranged, !ranged}) {
        const int32_t base = kind ? rangedIds[group] : meleeIds[group];
        if (base < 0)
            continue;
        for (int32_t i = 0; i < sequence::battleVariants; ++i)
            if (const AnimationClip* clip =
                    model.clip(base + sequence::variantStep * ((variant + i) % sequence::battleVariants)))
                return clip;
    }
    return nullptr;
}

// Prefers ranged to melee and the lowest variant it finds. strikeDuration and effectClip both go
// through here, which keeps the flight and the clip in step.
const AnimationClip* MapView::Impl::strikeClip(const Model& model) const
{
    for (int32_t attack : {sequence::rangedAttack, sequence::meleeAttack})
        for (int32_t id : variants(attack))
            if (const AnimationClip* clip = model.clip(id))
                return clip;
    return nullptr;
}

float MapView::Impl::strikeDuration(const Model& model) const
{
    const AnimationClip* clip = strikeClip(model);
    // The limits keep the flight watchable: a clip of 4 seconds is cut at 2.3, and one of 0.2
    // holds its last frame until 0.5.
    return clip ? std::clamp(clipLength(clip), 0.5f, 2.3f) : 1.0f;
}

// Works out the figure's part in its battle from the clock alone and stores nothing, so the same
// moment gives the same answer. Surplus figures are settled first, then the dead, then the blow of
// the current round. A default state means no battle to show.
MapView::CombatState MapView::Impl::combatState(const Instance& figure) const
{
    CombatState state;
    const MapSnapshot& s = snapshot;
    if (figure.actionIndex < 0 || size_t(figure.actionIndex) >= s.actions.size())
        return state;
    const MapSnapshot::Action& action = s.actions[size_t(figure.actionIndex)];
    const auto started = battleStarts.find(action.battle);
    if (started == battleStarts.end() || action.rounds.empty())
        return state;
    const float e = clock - started->second;
    // Each slice lasts 0.15 seconds, so 24 slices make 3.6. The battle stays active one second
    // longer, which leaves time for late falls.
    const float L = float(action.slices) * 0.15f;
    if (e < 0 || e > L + 1)
        return state;
    state.active = 1;
    // Rises from 0 to 1 over the first 0.6 seconds and returns to 0 over the last 0.6 before L.
    // With L at 3.6, it is 0.5 at 0.3 and again at 3.3.
    if (figure.attacker)
        state.lunge = std::clamp(e / 0.6f, 0.0f, 1.0f) * std::clamp((L - e) / 0.6f, 0.0f, 1.0f);

    auto killed = [&](const MapSnapshot::ActionRound& r) {
        return figure.attacker ? r.attackerKilled : r.defenderKilled;
    };
    auto alive = [&](const MapSnapshot::ActionRound& r) {
        return figure.attacker ? r.attackerAlive : r.defenderAlive;
    };
    // Killed plus alive in round 0 is the strength the side began with. Reading that round is
    // allowed because empty battles returned above.
    if (figure.member >= killed(action.rounds[0]) + alive(action.rounds[0])) {
        state.hidden = 1; // more figures than the battle involves
        return state;
    }
    const Model& m = *figure.model;
    const uint32_t side = figure.attacker ? 0 : 1;
    for (size_t i = 0; i < action.rounds.size(); ++i) {
        // A figure falls in the first round that leaves no more alive than its number, so the
        // highest members go first: if round 0 leaves two of three, member 2 falls.
        if (alive(action.rounds[i]) > figure.member)
            continue;
        const float dies = battleLeadIn + roundLength * float(i) + deathInRound;
        // Its round is known but the moment has not come, so it fights on below.
        if (e < dies)
            break;
        state.dying = 1;
        // Hashed, not random, because this runs anew for each frame and the choice must hold for
        // the whole fall. The final % 3 catches a product that reaches 3.
        const int32_t variant = int32_t(unit(hash2(uint32_t(figure.member), uint32_t(i), side)) * 3) % 3;
        const bool ranged = action.rounds[i].ranged || figure.actAsRanged;
        const AnimationClip* first = pickClip(m, FirstDeath, variant, ranged);
        const AnimationClip* second = pickClip(m, SecondDeath, variant, ranged);
        float t = e - dies;
        if (first && t < clipLength(first)) {
            state.clip = first;
            state.time = t;
            return state;
        }
        // The second clip follows on from the first. If the first is missing, its length is zero
        // and the second begins at once.
        t -= clipLength(first);
        if (second && t < clipLength(second)) {
            state.clip = second;
            state.time = t;
            return state;
        }
        state.hidden = 1; // gone once it has fallen
        return state;
    }
    // No clip during the lead-in: animatedPose lets attackers walk while the lunge is still
    // rising.
    if (e < battleLeadIn)
        return state;
    // At 2.5 seconds this gives 1.9 / 0.9, so round 2. Past the last round there is no blow left
    // to show.
    const int32_t g = int32_t((e - battleLeadIn) / roundLength);
    if (g >= int32_t(action.rounds.size()))
        return state;
    const bool ranged = action.rounds[size_t(g)].ranged || figure.actAsRanged;
    const AnimationClip* attack = pickClip(m, Attack, g % 3, ranged);
    // About a third of melee blows use the alternative clip. Member, side, round and battle go
    // into the hash, so figures differ while each keeps its choice through the round.
    if (!ranged &&
        unit(hash2(uint32_t(7 * figure.member) + side, uint32_t(g), uint32_t(action.battle % 65536))) < 0.35f)
        if (const AnimationClip* alternative = pickClip(m, AlternativeMelee, g % 3, false))
            attack = alternative;
    if (attack) {
        // Members strike up to 0.2 seconds apart. Until its turn comes a figure has no clip, and
        // after a short clip it holds the last frame until the round ends.
        const float t = e - battleLeadIn - roundLength * float(g) - float(figure.member % 3) * 0.1f;
        if (t >= 0) {
            state.clip = attack;
            state.time = std::min(clipLength(attack), t);
        }
    }
    return state;
}

bool MapView::Impl::airStrike(const Instance& figure, render::Vec3& position, float& facing,
                              float& lift) const
{
    if (!figure.air || figure.effectKind < 0 || figure.effectTargetX < 0)
        return false;
    const float a = clock - figure.effectStart;
    const float c = strikeDuration(*figure.model);
    if (a < 0 || a > c + 1.6f)
        return false;
    const MapSnapshot& s = snapshot;
    const float m = wrapDelta(s, (float(figure.effectTargetX) + 0.5f) * s.plotSize - figure.unitPosition[0],
                              float(s.width) * s.plotSize);
    const float l = (float(figure.effectTargetY) + 0.5f) * s.plotSize - figure.unitPosition[1];
    // With no distance to cover there is no heading either.
    if (std::abs(m) + std::abs(l) < 0.01f)
        return false;
    float w = 1, factor = 1;
    if (a < 0.8f) {
        const float t = a / 0.8f;
        // Smoothstep: slow at both ends and halfway at t = 0.5. The climb is quicker and reaches
        // full height after a third of the way, about 0.27 seconds.
        w = t * t * (3 - 2 * t);
        factor = std::min(3 * t, 1.0f);
    } else if (a > c + 0.8f) {
        // The way back mirrors the way out, with r falling from 1 to 0.
        const float r = (c + 1.6f - a) / 0.8f;
        w = r * r * (3 - 2 * r);
        factor = std::min(3 * r, 1.0f);
    }
    position = {figure.unitPosition[0] + m * w, figure.unitPosition[1] + l * w, figure.unitPosition[2]};
    // The nose points to the target until the strike is over, then turns about for home.
    facing = a <= c + 0.8f ? std::atan2(l, m) + pi / 2 : std::atan2(-l, -m) + pi / 2;
    lift = 0.35f * s.plotSize * factor;
    return true;
}

std::pair<const AnimationClip*, float> MapView::Impl::effectClip(const Instance& figure) const
{
    if (figure.effectKind < 0)
        return {nullptr, 0};
    const float b = clock - figure.effectStart;
    if (b < 0 || b > figure.effectDuration)
        return {nullptr, 0};
    const Model& m = *figure.model;
    // The clip waits for the 0.8 seconds of approach and ends with the strike; on the way out and
    // back there is none.
    if (figure.air && figure.effectTargetX >= 0) {
        const AnimationClip* clip = strikeClip(m);
        const float over = b - 0.8f;
        if (clip && over >= 0 && over <= strikeDuration(m))
            return {clip, std::min(clipLength(clip), over)};
        return {nullptr, 0};
    }
    const AnimationClip* clip = nullptr;
    // Takes the lowest variant the model has.
    auto first = [&m](const std::array<int32_t, 3>& ids) -> const AnimationClip* {
        for (int32_t id : ids)
            if (const AnimationClip* c = m.clip(id))
                return c;
        return nullptr;
    };
    if (figure.effectKind == 1)
        clip = first(variants(sequence::meleeAttack));
    else if (figure.effectKind == 3)
        clip = m.clip(sequence::effectKind3);
    else if (!(clip = first(variants(sequence::rangedAttack))))
        clip = first(variants(sequence::meleeAttack));
    const float length = clipLength(clip);
    // A clip of zero length is refused here, since fmod by zero gives no number.
    if (!clip || !(length > 0))
        return {nullptr, 0};
    // Repeats for as long as the effect lasts. Members start up to 0.24 seconds apart, and the max
    // keeps the late ones on the first frame until then.
    return {clip, std::fmod(std::max(0.0f, b - float(figure.member % 3) * 0.12f), length)};
}

std::pair<const AnimationClip*, float> MapView::Impl::workClip(const Instance& figure) const
{
    if (figure.workAnimation < 50 || figure.workAnimation > 65)
        return {nullptr, 0};
    const auto started = workStarts.find(figure.unitKey);
    if (started == workStarts.end())
        return {nullptr, 0};
    const Model& m = *figure.model;
    // Three animation numbers share one set of clips: 50 to 52 give set 0, 53 to 55 set 1, and 65
    // set 5. A set is an intro, a loop and an alternative, in that order.
    const int32_t w = (figure.workAnimation - 50) / 3;
    const AnimationClip* intro = m.clip(sequence::workFirst + 3 * w);
    const AnimationClip* loop = m.clip(sequence::workFirst + 3 * w + 1);
    const AnimationClip* alternative = m.clip(sequence::workFirst + 3 * w + 2);
    // Later members run 0.37 seconds ahead of the one before, so a work gang does not move as one.
    float t = clock - started->second.second + float(figure.member) * 0.37f;
    if (intro) {
        if (t < clipLength(intro))
            return {intro, t};
        t -= clipLength(intro);
    }
    if (!loop)
        return {nullptr, 0};
    // Walks through the clips played since the intro to find the current one. The choice for step
    // k is a hash, so each call retraces the same sequence and no state is needed. About three in
    // ten steps take the alternative.
    for (uint32_t k = 0; k < 400; ++k) {
        const AnimationClip* candidate =
            alternative && unit(hash2(uint32_t(figure.unitKey % 65536), uint32_t(figure.member), k)) < 0.3f
                ? alternative
                : loop;
        const float length = clipLength(candidate);
        if (t < length || !(length > 0))
            return {candidate, t};
        t -= length;
    }
    // After 400 clips the walk is given up for the plain loop, which bounds the cost for long
    // work. The 0.01 guards fmod against a zero length.
    return {loop, std::fmod(t, std::max(0.01f, clipLength(loop)))};
}

// The first branch that applies sets the base pose, in order: battle, lunge, move, effect, trace,
// work, then waiting or idle. Damage and embedded animation are sampled on top afterwards. Firing
// text keys changes state, which is why this is not const.
Pose MapView::Impl::animatedPose(const Instance& figure, const CombatState& combat, const UnitMove* move)
{
    const Model& m = *figure.model;
    Pose pose(m.scene);
    auto play = [&](const AnimationClip& clip, float time, bool fire, bool withSound) {
        clip.sample(time, pose);
        if (fire)
            fireTextKeys(figure, clip, time, withSound);
    };
    if (combat.clip) {
        // All the dying are heard, but of those fighting just the first two members.
        play(*combat.clip, combat.time, true, combat.dying || figure.member < 2);
    } else if (const AnimationClip* walk = m.clip(sequence::move);
               walk && combat.active && figure.attacker && combat.lunge > 0 && combat.lunge < 1) {
        // Attackers walk on the way out and back, while the lunge lies strictly between 0 and 1.
        // The global clock serves as time, and no text keys are fired.
        walk->sample(clock, pose);
    } else if (walk && move) {
        const float t = clock - move->start;
        walk->sample(t, pose);
        const float length = clipLength(walk);
        // The keys get the time within the current cycle, and a zero length would break fmod.
        if (length > 0)
            fireTextKeys(figure, *walk, std::fmod(t, length), false);
    } else if (const auto [clip, time] = effectClip(figure); clip) {
        clip->sample(time, pose);
        // The strike clip may move these nodes itself. They are put back to the scene's own
        // transform, or that motion would be added to the path from airStrike.
        if (figure.air)
            for (const char* name : {"MD", "MD NonAccum"})
                if (const int32_t node = m.scene.findNode(name);
                    node >= 0 && size_t(node) < pose.local.size())
                    pose.local[size_t(node)] = m.scene.nodes[size_t(node)].local; // the flight moves it
        fireTextKeys(figure, *clip, time, figure.member < 2);
    } else if (const AnimationClip* trace = m.clip(sequence::trace); figure.traceStart >= 0) {
        // A trace keeps this branch even when the model has no clip for it, so such a figure does
        // not go on to work or idle.
        if (trace)
            play(*trace, clock - figure.traceStart, true, figure.member == 0);
    } else if (const auto [work, workTime] = workClip(figure); work) {
        play(*work, workTime, true, figure.member == 0);
    } else {
        float waited = -1;
        if (figure.waiting)
            if (const auto since = waitingSince.find(figure.unitKey); since != waitingSince.end())
                waited = clock - since->second;
        const bool ranged = figure.actAsRanged;
        // Both the ready and the wait clip fall back on the other kind when the model lacks its
        // own.
        const AnimationClip* ready = m.clip(ranged ? sequence::rangedReady : sequence::meleeReady);
        if (!ready)
            ready = m.clip(ranged ? sequence::meleeReady : sequence::rangedReady);
        const AnimationClip* waitLoop = m.clip(ranged ? sequence::rangedWait : sequence::meleeWait);
        if (!waitLoop)
            waitLoop = m.clip(ranged ? sequence::meleeWait : sequence::rangedWait);
        bool posed = false;
        if (waited >= 0) {
            posed = true;
            // First the ready clip once, then the wait loop. The phase is added to the loop alone,
            // so members get ready together and then drift apart.
            if (ready && waited < clipLength(ready))
                ready->sample(waited, pose);
            else if (waitLoop)
                waitLoop->sample(waited + figure.phase, pose);
            else if (ready)
                ready->sample(clipLength(ready), pose); // its last frame holds
            else
                posed = false;
        }
        // Reached as well by a waiting figure that has neither clip. Frozen animations hold the
        // idle at time 0.
        if (!posed && figure.animated)
            if (const AnimationClip* idle = m.clip(sequence::idle))
                idle->sample(frozen ? 0 : figure.phase + clock, pose);
    }
    // Levels count from 1, lists from 0. The clips of the list all run in a loop, and the lower
    // bound covers those with zero length.
    if (figure.damageLevel > 0)
        for (const AnimationClip& clip : m.clipLists[size_t(figure.damageLevel - 1)])
            clip.sample(std::fmod(figure.phase + clock, std::max(0.01f, clipLength(&clip))), pose);
    if (m.embedded)
        m.embedded->sample(figure.phase + clock, pose);
    return pose;
}

} // namespace vrn::mapview
