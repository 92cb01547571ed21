/*
 * Drives an AnimationPlayer by hand, calling play and advance with chosen times and reading back
 * the current clip, the blend state and the sampled pose. The timing tests give it clips with no
 * channels plus a transition set built in memory by kfmWith, so they exercise only the choice of
 * clip, duration and offset. The pose test needs real channels, so rig writes a small model and
 * one sequence file per still, then binds them through buildScene and bindSequence. The player's
 * clock moves only in advance, which makes the order of play and advance calls part of each
 * expectation.
 */
#include "mapview/animation_player.hpp"
#include "mapview/build_scene.hpp"
#include "mapview/pose_math.hpp"
#include "scene_fixture.hpp"

#include <cmath>

using namespace vrn::render;
using namespace vrn::mapview;
using Kfm = vrn::nif::Kfm;

namespace {

// A clip with timing only: enough for the player's bookkeeping.
AnimationPlayer::NamedClip timed(int32_t id, float start, float stop, uint32_t cycle = AnimationClip::Loop,
                                 std::vector<AnimationClip::TextKey> keys = {}, float frequency = 1)
{
    AnimationPlayer::NamedClip c;
    c.name = "clip" + std::to_string(id);
    // Transitions and chain steps name a clip by this id, while play, transitionInfo and current
    // use its position in the player's list. In the chain test id 9 is therefore clip 3.
    c.sequenceId = id;
    c.clip.start = start;
    c.clip.stop = stop;
    c.clip.cycle = cycle;
    c.clip.frequency = frequency;
    c.clip.textKeys = std::move(keys);
    return c;
}

// A transition as a test writes it; kfmWith puts its pairs and chain in the set's pools.
struct TransitionSpec
{
    uint32_t destination = 0;
    uint32_t type = 0;
    float duration = 0;
    std::vector<std::pair<std::string, std::string>> blendPairs;
    std::vector<Kfm::ChainEntry> chain;
};

struct SequenceSpec
{
    uint32_t id = 0;
    std::vector<TransitionSpec> transitions;
};

TransitionSpec transition(uint32_t to, uint32_t type, float duration)
{
    return {to, type, duration, {}, {}};
}

SequenceSpec sequence(uint32_t id, std::vector<TransitionSpec> transitions)
{
    return {id, std::move(transitions)};
}

// Flattens the nested specs into the set's shared pools. Each Range is an offset and a count, and
// the offset is the pool's size just before that owner's items are appended, so an owner's items
// must go in back to back. Three sequences with one transition each get the ranges {0, 1}, {1, 1}
// and {2, 1}.
Kfm kfmWith(const std::vector<SequenceSpec>& sequences)
{
    Kfm kfm;
    // The two defaults differ, so a test can tell which one a transition took: 0.4 for type 4 and
    // 0.3 for type 5.
    kfm.defaultSyncDuration = 0.4f;
    kfm.defaultNonSyncDuration = 0.3f;
    auto text = [&](const std::string& value) {
        // The range has to be taken before the append; afterwards the pool's size would point past
        // the text.
        const Kfm::Range run{uint32_t(kfm.textPool.size()), uint32_t(value.size())};
        kfm.textPool += value;
        return run;
    };
    for (const SequenceSpec& spec : sequences) {
        Kfm::Sequence& s = kfm.sequences.emplace_back();
        s.id = spec.id;
        s.transitions = {uint32_t(kfm.transitionPool.size()), uint32_t(spec.transitions.size())};
        for (const TransitionSpec& t : spec.transitions) {
            // This reference stays valid because the transition pool grows only at the top of the
            // next round; the body appends to the other pools alone.
            Kfm::Transition& made = kfm.transitionPool.emplace_back();
            made.destination = t.destination;
            made.type = t.type;
            made.duration = t.duration;
            made.blendPairs = {uint32_t(kfm.blendPairPool.size()), uint32_t(t.blendPairs.size())};
            for (const auto& [start, target] : t.blendPairs)
                kfm.blendPairPool.push_back({text(start), text(target)});
            made.chain = {uint32_t(kfm.chainPool.size()), uint32_t(t.chain.size())};
            kfm.chainPool.insert(kfm.chainPool.end(), t.chain.begin(), t.chain.end());
        }
    }
    return kfm;
}

} // namespace

TEST(AnimationPlayer, WithoutASetEveryTransitionBlendsForAQuarterSecond)
{
    AnimationPlayer player({timed(1, 0, 1), timed(2, 0, 1)}, std::nullopt);
    const auto t = player.transitionInfo(0, 1);
    EXPECT_EQ(t.type, 5u);
    EXPECT_EQ(t.duration, 0.25f);
    EXPECT_EQ(t.offset, 0);
    // Moves the clock off zero, so the start time of 1 expected at the end shows both that play
    // records the clock and that the ignored play(2) left it alone.
    player.advance(1);
    player.play(1, true);
    EXPECT_EQ(player.current(), 1u);
    EXPECT_TRUE(player.blending());
    player.advance(0.24f);
    EXPECT_TRUE(player.blending());
    player.advance(0.01f);
    EXPECT_FALSE(player.blending());
    // An index equal to the clip count changes nothing.
    player.play(2, true);
    EXPECT_EQ(player.current(), 1u);
    EXPECT_EQ(player.currentStart(), 1);
}

TEST(AnimationPlayer, TransitionsTakeTheirDurationsAndTextKeyOffsets)
{
    TransitionSpec paired = transition(4, 0, 0.6f);
    // The first pair names a key the target lacks, so it is passed over for the second. The first
    // "strike" at 1.2 less the clip's start of 0.2 gives the offset 1.0; the later one at 1.5
    // would give 1.3. Clip 1 has no text keys at all, so the offset comes from the target's keys.
    paired.blendPairs = {{"start", "missing"}, {"start", "strike"}};
    const Kfm kfm = kfmWith({sequence(1, {transition(2, 4, 0.9f), transition(3, 5, 0.9f), paired})});
    AnimationPlayer player({timed(1, 0, 1), timed(2, 0, 1), timed(3, 0, 1),
                            timed(4, 0.2f, 2, 0, {{0.2f, "start"}, {1.2f, "strike"}, {1.5f, "strike"}})},
                           kfm);
    // Types 4 and 5 ignore the 0.9 written in the transition and take the set's defaults, while
    // type 0 keeps its own 0.6.
    const struct
    {
        size_t to;
        uint32_t type;
        float duration, offset;
    } cases[] = {{1, 4, 0.4f, 0}, {2, 5, 0.3f, 0}, {3, 0, 0.6f, 1.0f}};
    for (const auto& c : cases) {
        const auto t = player.transitionInfo(0, c.to);
        EXPECT_EQ(t.type, c.type) << c.to;
        EXPECT_FLOAT_EQ(t.duration, c.duration) << c.to;
        EXPECT_FLOAT_EQ(t.offset, c.offset) << c.to;
    }
    // No transition from clip 4 back: the defaults of the set.
    EXPECT_EQ(player.transitionInfo(3, 0).type, 5u);
    EXPECT_FLOAT_EQ(player.transitionInfo(3, 0).duration, 0.3f);
    player.advance(2);
    // With the clock at 2 and an offset of 1.0, the clip counts as started at 2 - 1.0 = 1.0.
    player.play(3, true);
    EXPECT_FLOAT_EQ(player.currentStart(), 1.0f); // one second into the clip
}

TEST(AnimationPlayer, ChainsWalkTheirStepsThenStartTheTarget)
{
    TransitionSpec chain = transition(9, 3, 0.2f);
    // Steps are a sequence id and a time to hold it: id 5 for 0.3 s, id 6 for 0.5 s, then the
    // target. The first blend lasts min(0.3, 0.2) = 0.2 s; the later ones take 0.1 and 0.15 from
    // the steps' own transitions.
    chain.chain = {{5, 0.3f}, {6, 0.5f}};
    const Kfm kfm = kfmWith({sequence(1, {chain}), sequence(5, {transition(6, 0, 0.1f)}),
                             sequence(6, {transition(9, 0, 0.15f)})});
    AnimationPlayer player({timed(1, 0, 1), timed(5, 0, 1), timed(6, 0, 1), timed(9, 0, 1)}, kfm);
    player.play(3, true);
    // The first step blends in over the shorter of its duration and the transition's.
    EXPECT_EQ(player.current(), 1u);
    EXPECT_TRUE(player.blending());
    player.advance(0.2f);
    EXPECT_FALSE(player.blending());
    player.advance(0.09f);
    EXPECT_EQ(player.current(), 1u);
    player.advance(0.01f);
    EXPECT_EQ(player.current(), 2u); // 0.3 s after the first step started
    EXPECT_TRUE(player.blending());
    EXPECT_EQ(player.blendSource(), 1u);
    player.advance(0.49f);
    EXPECT_EQ(player.current(), 2u);
    player.advance(0.01f);
    EXPECT_EQ(player.current(), 3u); // 0.5 s later, through the step's own transition
    EXPECT_TRUE(player.blending());
    player.advance(0.16f);
    EXPECT_FALSE(player.blending());

    // Steps that name no clip: the target plays directly.
    TransitionSpec lost = transition(9, 3, 0.2f);
    lost.chain = {{70, 0.3f}};
    AnimationPlayer direct({timed(1, 0, 1), timed(9, 0, 1)}, kfmWith({sequence(1, {lost})}));
    direct.play(1, true);
    EXPECT_EQ(direct.current(), 1u);
    // A long advance shows that no chain step is left waiting to replace the target.
    direct.advance(5);
    EXPECT_EQ(direct.current(), 1u);
}

TEST(AnimationPlayer, ClampedClipsReturnAfterTheirLengthInClockTime)
{
    // Frequency 2 plays the keys from 0 to 1 in half a second, but the return waits for stop -
    // start = 1 s of clock time. At 0.6 s the clip is therefore still current, holding its last
    // pose.
    AnimationPlayer player({timed(1, 0, 1), timed(2, 0, 1, AnimationClip::Clamp, {}, 2)}, std::nullopt);
    player.returnClip = 0;
    player.hasReturnClip = true;
    player.play(1, false);
    player.advance(0.6f); // the keys ended after 0.5 s
    EXPECT_EQ(player.current(), 1u);
    player.advance(0.4f);
    EXPECT_EQ(player.current(), 0u);
    EXPECT_TRUE(player.blending());
}

namespace {

// A model with one node, "Arm", and clips that each hold it still: at x, turned by angle about z, hidden
// or not, with an emissive colour and an alpha.
struct Still
{
    float x, angle;
    bool visible;
    Vec3 colour;
    float alpha;
};

struct Rig
{
    Scene scene;
    std::vector<AnimationPlayer::NamedClip> clips;
};

Rig rig(const std::vector<Still>& stills)
{
    NifFixture model;
    const int32_t material = model.add("NiMaterialProperty", nw::materialProperty(model.w, {}));
    const int32_t arm = model.triangleShape("Arm", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {material});
    Rig r{buildScene(*model.file({model.node("Root", {arm})})), {}};
    for (size_t i = 0; i < stills.size(); ++i) {
        const Still& s = stills[i];
        NifFixture kf;
        // The sequence's index is reserved first and filled by kf.set at the end, once the
        // interpolators its blocks point to have been added and have indices.
        const int32_t q = kf.reserve("NiControllerSequence");
        const nw::Palette palette =
            nw::makePalette({"Arm", "NiTransformController", "NiVisController", "NiMaterialColorController",
                             "EMIS", "NiAlphaController"});
        const int32_t paletteBlock = kf.add("NiStringPalette", nw::stringPalette(kf.w, palette.text));
        auto block = [&](int32_t interpolator, size_t type, uint32_t id = 0xFFFFFFFF) {
            nw::ControlledBlock b;
            b.interpolator = interpolator;
            b.nodeName = palette.offsets[0];
            b.controllerType = palette.offsets[type];
            b.controllerId = id;
            return b;
        };
        nw::ControllerSequence seq;
        seq.stop = 1;
        seq.stringPalette = paletteBlock;
        // The transform's rotation is a quaternion, w first, built from half the angle: a quarter
        // turn about z gives (0.707, 0, 0, 0.707). The number after each interpolator picks the
        // controller's name from the palette list, and the colour block also passes "EMIS" as its
        // controller id.
        seq.blocks = {
            block(
                kf.add("NiTransformInterpolator",
                       nw::transformInterpolator(
                           kf.w, {{s.x, 0, 0}, {std::cos(s.angle / 2), 0, 0, std::sin(s.angle / 2)}, 1}, -1)),
                1),
            block(kf.add("NiBoolInterpolator", nw::boolInterpolator(kf.w, s.visible, -1)), 2),
            block(kf.add("NiPoint3Interpolator", nw::point3Interpolator(kf.w, s.colour, -1)), 3,
                  palette.offsets[4]),
            block(kf.add("NiFloatInterpolator", nw::floatInterpolator(kf.w, s.alpha, -1)), 5),
        };
        // A NaN alpha means the clip has no alpha channel. The alpha block must stay last in the
        // list, since this drops whichever block is at the end.
        if (std::isnan(s.alpha))
            seq.blocks.pop_back();
        kf.set(q, nw::controllerSequence(kf.w, seq));
        AnimationPlayer::NamedClip clip;
        clip.sequenceId = int32_t(i);
        clip.clip = bindSequence(kf.file({q}), 0, r.scene);
        r.clips.push_back(std::move(clip));
    }
    return r;
}

} // namespace

TEST(AnimationPlayer, BlendsTurnAlongTheArcAndTakeFlagsFromTheNearerPose)
{
    const float nan = std::nanf("");
    Rig r = rig({{0, 0, true, {1, 0, 0}, nan}, {4, 1.5707964f, false, {0, 1, 0}, 0.2f}});
    AnimationPlayer player(r.clips, std::nullopt);
    player.play(1, true); // 0.25 s
    // Half of the 0.25 s blend, so the weight is exactly 0.5 and x lies at 2, midway between 0 and
    // 4.
    player.advance(0.125f);
    const Pose p = player.pose(r.scene);
    const size_t arm = 1;
    EXPECT_FLOAT_EQ(p.local[arm].translation[0], 2);
    // Turning the x axis shows the angle and the length together. A turn of 45 degrees gives
    // (0.707, 0.707), while averaging the two matrices would give a shortened (0.5, 0.5).
    const Vec3 x = vrn::mapview::rotate(p.local[arm].rotation, Vec3{1, 0, 0});
    EXPECT_NEAR(x[0], std::cos(0.7853982f), 1e-6f);
    EXPECT_NEAR(x[1], std::sin(0.7853982f), 1e-6f);
    // At exactly 0.5 the newer pose decides the flags and colours; the alpha blends with NaN read as 1.
    EXPECT_EQ(p.hidden[arm], 1);
    EXPECT_EQ(p.materials[arm].colours[Pose::Emissive].value, (Vec3{0, 1, 0}));
    EXPECT_FLOAT_EQ(p.materials[arm].alpha, 0.6f);

    // A layered clip is sampled after the blend and wins; one past the clips is skipped.
    player.layeredClips = {7, 0};
    const Pose layered = player.pose(r.scene);
    EXPECT_FLOAT_EQ(layered.local[arm].translation[0], 0);
    EXPECT_EQ(layered.hidden[arm], 0);

    // A player without clips leaves the scene's rest pose as it is and marks no material as
    // animated.
    const Pose rest = AnimationPlayer().pose(r.scene);
    EXPECT_EQ(rest.local[arm].translation, r.scene.nodes[arm].local.translation);
    EXPECT_FALSE(rest.materials[arm].animated);
}
