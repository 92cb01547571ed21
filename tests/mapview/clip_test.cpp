/*
 * Checks how a clip turns a moment on the map clock into node transforms and material values. The
 * tests build up in layers: clock time to file time, single key groups and rotations, compressed
 * splines against an independently written curve, then whole clips bound from NIF blocks built in
 * memory. For the binding tests, a Scene is built first and the blocks are matched to its nodes;
 * the clip is then sampled into a Pose, and animatedMaterial combines that pose with a mesh's own
 * material. Node indices expected below are positions in that Scene, not block numbers of the
 * file.
 */
#include "mapview/animation_clip.hpp"
#include "mapview/build_scene.hpp"
#include "mapview/key_groups.hpp"
#include "scene_fixture.hpp"

#include <cmath>
#include <functional>

using namespace vrn::render;
using namespace vrn::mapview;
namespace nif = vrn::nif;

namespace {

// Keys are written as time, value, forward tangent, backward tangent, then the three stored TBC
// numbers. Fields left out count as zero, which the worked TBC values below rely on for their
// first and last keys.
nif::KeyGroup<float> floatGroup(uint32_t type, std::vector<nif::KeyGroup<float>::Key> keys)
{
    nif::KeyGroup<float> g;
    g.keyType = type;
    g.keys.assign(keys.begin(), keys.end());
    return g;
}

} // namespace

// Start and stop bound the file's range of length L, and the clock is scaled by the frequency
// before it is folded into that range.
TEST(ClipTime, CyclesMapClockTimeIntoTheFile)
{
    // Loop takes the remainder of the clock itself, not of the clock less start: 5.5 over a range
    // of 1 to 3 leaves 1.5, so the file time is 1 + 1.5 = 2.5. Reverse runs back on odd passes:
    // 3.5 is 1.75 L, which folds to 0.25 L and gives 1.5. A range of no length must give its start
    // rather than divide by zero, and a negative clock under Loop holds the start instead of
    // wrapping.
    const struct
    {
        uint32_t cycle;
        float start, stop, frequency, time, fileTime;
    } cases[] = {
        {AnimationClip::Reverse, 1, 3, 1, 3, 2}, // 1.5 L
        {AnimationClip::Reverse, 1, 3, 1, 5, 2}, // 2.5 L
        {AnimationClip::Reverse, 1, 3, 1, 3.5f, 1.5f}, {AnimationClip::Clamp, 1, 3, 1, -1, 1},
        {AnimationClip::Clamp, 1, 3, 1, 7, 3},         {AnimationClip::Clamp, 0, 1, 2, 0.25f, 0.5f},
        {AnimationClip::Loop, 1, 3, 1, 5.5f, 2.5f},    {AnimationClip::Loop, 1, 1, 1, 5.5f, 1},
        {AnimationClip::Loop, 0, 2, 1, -3, 0},
    };
    for (const auto& c : cases) {
        AnimationClip clip;
        clip.cycle = c.cycle;
        clip.start = c.start;
        clip.stop = c.stop;
        clip.frequency = c.frequency;
        EXPECT_FLOAT_EQ(clip.fileTime(c.time), c.fileTime) << c.cycle << " at " << c.time;
    }
}

TEST(KeyGroups, EveryKeyTypeReadsItsSegment)
{
    using K = nif::KeyGroup<float>;
    // The segments differ in length, so the fraction must be taken within the segment: time 2 lies
    // halfway between the keys at 1 and 3 and gives 2 + 0.5 · 4 = 4.
    const K linear = floatGroup(K::Linear, {{0, 0}, {1, 2}, {3, 6}});
    // Forward tangent 2 at the first key, backward 0 at the second.
    const K quadratic = floatGroup(K::Quadratic, {{0, 0, 2, 0}, {1, 1, 0, 0}});
    // Stored t, s2, s3 of the middle key: 0.5, 0.5, -0.5. At 0.5 the curve uses the outgoing tangent of
    // the first key, (1)(1)(1)/2·(1 − 0) = 0.5, and the incoming tangent of the middle one:
    // (0.5)(1.5)(1.5)/2·(4 − 1) + (0.5)(0.5)(0.5)/2·(1 − 0) = 1.75; so 0.5 + 0.125·0.5 − 0.125·1.75.
    // At 1.5: its outgoing (0.5)(0.5)(1.5)/2·3 + (0.5)(1.5)(0.5)/2·1 = 0.75 and the last key's incoming
    // 0·1/2 + (4 − 1)/2 = 1.5; so 2.5 + 0.125·0.75 − 0.125·1.5.
    const K tbc = floatGroup(K::Tbc, {{0, 0}, {1, 1, 0, 0, 0.5f, 0.5f, -0.5f}, {2, 4}});
    // A constant group steps only on reaching the next key, so 0.9 still reads 5, with no blending
    // towards 7.
    const K constant = floatGroup(K::Constant, {{0, 5}, {1, 7}});
    const K single = floatGroup(K::Linear, {{2, 9}});
    const struct
    {
        const char* what;
        const K& group;
        float time, value;
    } cases[] = {
        {"linear", linear, 0.5f, 1},
        {"linear second segment", linear, 2, 4},
        {"before the first key", linear, -1, 0},
        {"after the last", linear, 9, 6},
        {"quadratic", quadratic, 0.5f, 0.75f},
        {"tbc first segment", tbc, 0.5f, 0.34375f},
        {"tbc second segment", tbc, 1.5f, 2.40625f},
        {"tbc on a key", tbc, 1, 1},
        {"constant", constant, 0.9f, 5},
        {"one key", single, -5, 9},
        {"one key later", single, 50, 9},
    };
    for (const auto& c : cases)
        EXPECT_FLOAT_EQ(sampleKeys(c.group, c.time).value(), c.value) << c.what;
    // A group without keys answers no value rather than zero, so a caller can tell "not animated"
    // from "animated to 0".
    EXPECT_FALSE(sampleKeys(K{}, 0).has_value());
}

TEST(KeyGroups, RotationsTakeTheShortArcAndSurviveEqualKeys)
{
    const float h = std::sqrt(0.5f);
    // A quarter turn about z stored with the opposite sign: halfway is an eighth turn, not the long way.
    const std::vector<nif::NiTransformData::RotationKey> opposite = {{0, {1, 0, 0, 0}}, {1, {-h, 0, 0, -h}}};
    // Quaternions are stored w first. The two keys have a negative dot product, so one must be
    // negated before blending; halfway is then a 45 degree turn, whose half angle of 22.5 degrees
    // is the 0.3926991 below.
    const Quat q = sampleRotation(opposite, 1, 0.5f).value();
    EXPECT_NEAR(q[0], std::cos(0.3926991f), 1e-6f);
    EXPECT_NEAR(q[3], std::sin(0.3926991f), 1e-6f);
    // Equal keys would divide by sin 0: the linear form takes over.
    const std::vector<nif::NiTransformData::RotationKey> same = {{0, {h, h, 0, 0}}, {1, {h, h, 0, 0}}};
    const Quat s = sampleRotation(same, 1, 0.3f).value();
    EXPECT_NEAR(s[0], h, 1e-6f);
    EXPECT_NEAR(s[1], h, 1e-6f);
    // Constant keys hold the earlier rotation.
    EXPECT_EQ(sampleRotation(opposite, 5, 0.9f).value(), (Quat{1, 0, 0, 0}));

    // Angles about x, y and z: z · y · x applied to the x axis.
    std::array<nif::KeyGroup<float>, 3> xyz;
    // Only y and z have keys, a quarter turn each, and the empty x group counts as angle 0. The y
    // turn takes the x axis to −z, which the z turn leaves alone. In the opposite order the result
    // would be +y, so this catches a swapped product.
    xyz[1] = floatGroup(1, {{0, 0.5f * 3.1415927f}});
    xyz[2] = floatGroup(1, {{0, 0.5f * 3.1415927f}});
    const Vec3 x = rotate(quatToMatrix(sampleXyzRotation(xyz, 0)), {1, 0, 0});
    EXPECT_NEAR(x[0], 0, 1e-6f);
    EXPECT_NEAR(x[1], 0, 1e-6f);
    EXPECT_NEAR(x[2], -1, 1e-6f);
    EXPECT_EQ(sampleXyzRotation({}, 3), (Quat{1, 0, 0, 0}));
}

namespace {

// The open uniform cubic B-spline by its textbook recursion over the whole knot vector.
float referenceSpline(const std::vector<float>& points, float u)
{
    // At least four points are needed, since a cubic span blends four of them. The n + 4 knots
    // repeat the first and last value four times, which makes the curve start and end on its end
    // points: for n = 5 they are 0 0 0 0 1 2 2 2 2.
    const int n = int(points.size());
    std::vector<float> knots;
    for (int k = 0; k < n + 4; ++k)
        knots.push_back(std::clamp(float(k - 3), 0.0f, float(n - 3)));
    // The parameter runs over n − 3 spans of length 1, so u = 0.5 with five points gives s = 1,
    // the joint of the two spans.
    const float s = u * float(n - 3);
    std::function<float(int, int)> basis = [&](int i, int p) -> float {
        // The intervals are half open so that a joint belongs to one span only. At u = 1 no
        // interval holds s and the sum would be 0, which is why callers must stay below 1.
        if (p == 0)
            return knots[size_t(i)] <= s && s < knots[size_t(i + 1)] ? 1.0f : 0.0f;
        float a = 0, b = 0;
        const float da = knots[size_t(i + p)] - knots[size_t(i)];
        const float db = knots[size_t(i + p + 1)] - knots[size_t(i + 1)];
        // Repeated knots make these widths zero; such a term counts as 0 by convention, and
        // dividing would spread NaN through the sum.
        if (da != 0)
            a = (s - knots[size_t(i)]) / da * basis(i, p - 1);
        if (db != 0)
            b = (knots[size_t(i + p + 1)] - s) / db * basis(i + 1, p - 1);
        return a + b;
    };
    float v = 0;
    for (int i = 0; i < n; ++i)
        v += basis(i, 3) * points[size_t(i)];
    return v;
}

} // namespace

TEST(KeyGroups, CompressedSplinesFollowTheTextbookCurve)
{
    nif::NiBSplineData data;
    nif::NiBSplineBasisData basis;
    data.compactControlPoints = {0, 1000, -2000, 5000, 300, 32767, -32767, 12};
    // bias 1, multiplier 2: point j is 1 + 2·q/32767.
    std::vector<float> points;
    for (int16_t q : data.compactControlPoints)
        points.push_back(1 + 2 * float(q) / 32767);
    // Four points make one span, five make two and eight make five, so both the single span and
    // the joints between spans are covered. Fewer points than the data holds must use just the
    // first n.
    for (uint32_t n : {4u, 5u, 8u}) {
        basis.controlPointCount = n;
        const std::vector<float> used(points.begin(), points.begin() + n);
        for (float u : {0.0f, 0.1f, 0.37f, 0.5f, 0.8f, 0.999f}) {
            float v = 0;
            // The clip range here is 2 to 4, so u is mapped to the time 2 + 2u; the sampler has to
            // undo that mapping itself.
            ASSERT_TRUE(sampleSpline({&data, &basis, 0, 1, 2}, 1, 2, 4, 2 + 2 * u, &v));
            EXPECT_NEAR(v, referenceSpline(used, u), 1e-5f) << n << " at " << u;
        }
        // Time 10 lies past the stop of 4 and must hold the last point. This end is checked apart
        // because the reference curve cannot be evaluated at u = 1.
        float end = 0;
        sampleSpline({&data, &basis, 0, 1, 2}, 1, 2, 4, 10, &end);
        EXPECT_NEAR(end, used.back(), 1e-5f);
    }
    // Three control points give the first at every time; too few values or no handle give nothing.
    basis.controlPointCount = 3;
    float v[3] = {};
    // The handle is the index of the first compact value, so 1 starts at the stored 1000. With
    // bias 0 and multiplier 32767 the decoded point equals the stored number.
    ASSERT_TRUE(sampleSpline({&data, &basis, 1, 0, 32767}, 1, 0, 1, 0.7f, v));
    EXPECT_FLOAT_EQ(v[0], 1000);
    basis.controlPointCount = 3;
    // Three points of three components need nine values and the data holds eight, so the sampler
    // must refuse instead of reading past the end.
    EXPECT_FALSE(sampleSpline({&data, &basis, 0, 0, 1}, 3, 0, 1, 0, v));
    EXPECT_FALSE(sampleSpline({&data, &basis, 0xFFFF, 0, 1}, 1, 0, 1, 0, v));
}

namespace {

// What one controlled block says in words, with the block numbers of its links; −1 means no link.
struct Block
{
    std::string node, controllerType, controllerId;
    int32_t interpolator = -1;
    int32_t controller = -1;
};

// A model of two nodes, "Root" and "Arm" (with a material), and a KF file whose one sequence holds the
// given controlled blocks; interpolator links count from the first block after the sequence's own.
struct Bound
{
    Scene scene;
    AnimationClip clip;
};

// The caller must have reserved the sequence's block number before adding interpolators to the
// same file, because the sequence's contents can be written only once their numbers are known.
Bound bindClip(NifFixture& kf, int32_t sequence, const std::vector<Block>& blocks, uint32_t cycle = 0)
{
    NifFixture model;
    const int32_t material = model.add("NiMaterialProperty", nw::materialProperty(model.w, {}));
    const int32_t arm = model.triangleShape("Arm", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {material});
    const int32_t root = model.node("Root", {arm});
    Bound b{buildScene(*model.file({root})), {}};

    // Each block adds exactly three names in a fixed order, empty ones included, so the offsets of
    // block i sit at 3i, 3i + 1 and 3i + 2 in the palette.
    std::vector<std::string> names;
    for (const Block& block : blocks)
        for (const std::string& s : {block.node, block.controllerType, block.controllerId})
            names.push_back(s);
    const nw::Palette palette = nw::makePalette(names);
    nw::ControllerSequence q;
    q.name = "Clip";
    q.start = 0;
    q.stop = 2;
    q.frequency = 0; // read as 1
    q.cycleType = cycle;
    q.stringPalette = kf.add("NiStringPalette", nw::stringPalette(kf.w, palette.text));
    for (size_t i = 0; i < blocks.size(); ++i) {
        nw::ControlledBlock c;
        c.interpolator = blocks[i].interpolator;
        c.controller = blocks[i].controller;
        c.nodeName = palette.offsets[3 * i];
        c.controllerType = palette.offsets[3 * i + 1];
        c.controllerId = palette.offsets[3 * i + 2];
        q.blocks.push_back(c);
    }
    kf.set(sequence, nw::controllerSequence(kf.w, q));
    b.clip = bindSequence(kf.file({sequence}), 0, b.scene);
    return b;
}

} // namespace

TEST(ClipBinding, ControlledBlocksBecomeChannelsByTheirTypes)
{
    NifFixture kf;
    const int32_t sequence = kf.reserve("NiControllerSequence");
    const int32_t alphaKeys = kf.add("NiFloatData", nw::floatData(kf.w, {1, {{0, 0.5f}, {2, 1.4f}}}));
    const int32_t alpha = kf.add("NiFloatInterpolator", nw::floatInterpolator(kf.w, 0, alphaKeys));
    const int32_t value = kf.add("NiFloatInterpolator", nw::floatInterpolator(kf.w, 0.25f, -1));
    const int32_t colour =
        kf.add("NiPoint3Interpolator", nw::point3Interpolator(kf.w, {0.1f, 0.2f, 0.3f}, -1));
    const int32_t noValue =
        kf.add("NiPoint3Interpolator", nw::point3Interpolator(kf.w, {-3.4e38f, 0, 0}, -1));
    nw::TransformData td;
    td.rotationType = 4; // angle groups, all empty
    const int32_t turn =
        kf.add("NiTransformInterpolator",
               nw::transformInterpolator(kf.w, {{-3.4e38f, 0, 0}, {1, 0, 0, 0}, 2},
                                         kf.add("NiTransformData", nw::transformData(kf.w, td))));
    // Of the twelve blocks, eight become property channels and one a transform. Dropped are the
    // texture id starting with 1, slot 12, and the node "Nobody", which the scene lacks. The slot
    // text "03x" reads as 3, an empty colour id counts as emissive, and "Arm@#0" still finds
    // "Arm".
    const std::vector<Block> blocks = {
        {"Arm", "NiAlphaController", "", alpha},
        {"Arm", "NiTextureTransformController", "1-0-TT_ROTATE", value},
        {"Arm", "NiTextureTransformController", "0-12-TT_ROTATE", value},
        {"Arm", "NiTextureTransformController", "0-3-TT_SCALE_V", value},
        {"Arm", "NiTextureTransformController", "0-03x-TT_ROTATE", value},
        {"Arm", "NiMaterialColorController", "DIFF", colour},
        {"Arm", "NiMaterialColorController", "AMB", colour},
        {"Arm", "NiMaterialColorController", "SPEC", colour},
        {"Arm", "NiMaterialColorController", "", colour},
        {"Root", "NiMaterialColorController", "EMIS", noValue},
        {"Nobody", "NiAlphaController", "", alpha},
        {"Arm@#0", "NiTransformController", "", turn},
    };
    // Clamp matters for the sample at time 2 below: it keeps the end of the 0 to 2 range, where a
    // looping clip could wrap to the start and read an alpha of 0.5.
    Bound b = bindClip(kf, sequence, blocks, AnimationClip::Clamp);
    const AnimationClip& clip = b.clip;
    EXPECT_EQ(clip.frequency, 1);
    ASSERT_EQ(clip.properties.size(), 8u);
    const struct
    {
        uint8_t kind, slot, operation;
    } expected[] = {{0, 0, 0}, {5, 3, 4}, {5, 3, 2}, {2, 0, 0}, {3, 0, 0}, {4, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    // Channels keep the order of their blocks, so a dropped block shifts the later ones up: the
    // first texture channel comes from the fourth block.
    for (size_t i = 0; i < std::size(expected); ++i) {
        EXPECT_EQ(clip.properties[i].kind, expected[i].kind) << i;
        EXPECT_EQ(clip.properties[i].textureSlot, expected[i].slot) << i;
        EXPECT_EQ(clip.properties[i].operation, expected[i].operation) << i;
    }
    ASSERT_EQ(clip.transforms.size(), 1u);
    EXPECT_EQ(clip.transforms[0].node, 1);

    Pose pose(b.scene);
    // The rest pose is given a rotation and a translation that differ from the identity, so that a
    // replaced part can be told from one left alone.
    pose.local[1].rotation = {0, 1, 0, -1, 0, 0, 0, 0, 1};
    pose.local[1].translation = {7, 7, 7};
    clip.sample(2, pose);
    const Pose::MaterialState& arm = pose.materials[1];
    EXPECT_EQ(arm.alpha, 1.0f); // the keys reach 1.4
    EXPECT_EQ(arm.textureTransforms[3][4], 0.25f);
    EXPECT_EQ(arm.colours[Pose::Diffuse].value, (Vec3{0.1f, 0.2f, 0.3f}));
    EXPECT_TRUE(arm.colours[Pose::Emissive].set);
    // The static −3.4e38 is no value: the root's colour stays unset and the translation stays.
    EXPECT_FALSE(pose.materials[0].animated);
    EXPECT_EQ(pose.local[1].translation, (Vec3{7, 7, 7}));
    // Empty angle groups still give a rotation: the identity replaces the rest rotation.
    EXPECT_EQ(pose.local[1].rotation, (std::array<float, 9>{1, 0, 0, 0, 1, 0, 0, 0, 1}));
    EXPECT_EQ(pose.local[1].scale, 2);

    // The mesh hangs on "Arm" with that node's material, so it picks up the state sampled for node
    // 1. It is marked as fading even though its alpha is 1 at this moment.
    const Material m = animatedMaterial(b.scene.meshes[0], pose);
    EXPECT_EQ(m.alpha, 1.0f);
    EXPECT_TRUE(m.fade);
    EXPECT_EQ(m.diffuse, (Vec3{0.1f, 0.2f, 0.3f}));
    EXPECT_EQ(m.ambient, (Vec3{0.1f, 0.2f, 0.3f}));
    // The mesh has no texturing property, so texture transforms have nowhere to go.
    EXPECT_FALSE(m.baseTransform.enabled);
}

TEST(ClipBinding, ASequenceBeyondTheFileGivesAnEmptyClip)
{
    NifFixture kf;
    const int32_t sequence = kf.reserve("NiControllerSequence");
    // Cycle type 7 is none of the known ones and must fall back to Clamp. The file holds one
    // sequence, so index 1 below lies just past the end.
    Bound b = bindClip(kf, sequence, {}, 7);
    EXPECT_EQ(b.clip.cycle, AnimationClip::Clamp);
    const AnimationClip none = bindSequence(b.clip.file, 1, b.scene);
    EXPECT_EQ(none.channelCount(), 0u);
    EXPECT_EQ(none.frequency, 1);
    EXPECT_TRUE(none.name.empty());
}

TEST(EmbeddedClip, OwnControllersBindOnceAndWidenTheRange)
{
    // The numbers are reserved first because the controllers link to each other in a ring, and
    // each link needs the number of a block not yet written.
    NifFixture f;
    const int32_t root = f.reserve("NiNode");
    const int32_t texturing = f.reserve("NiTexturingProperty");
    const int32_t spin = f.reserve("NiTextureTransformController");
    const int32_t badSlot = f.reserve("NiTextureTransformController");
    const int32_t fade = f.reserve("NiAlphaController");
    const int32_t value = f.add("NiFloatInterpolator", nw::floatInterpolator(f.w, 0.5f, -1));
    // One record is reused for all three controllers, so a field not set again carries over: the
    // second keeps stop 3 and frequency 2 from the first.
    nw::InterpController c;
    c.interpolator = value;
    c.operation = 2;
    c.start = 1;
    c.stop = 3;
    c.frequency = 2;
    c.next = badSlot;
    f.set(spin, nw::textureTransformController(f.w, c));
    c.textureSlot = 12;
    c.next = fade;
    c.start = 0;
    f.set(badSlot, nw::textureTransformController(f.w, c));
    // A walk that waits for an empty link would never end on this ring; it must stop on meeting a
    // controller again, and the two channels expected below show that none is bound twice.
    c.next = spin; // back to the first: a ring
    c.start = 0.5f;
    c.stop = 5;
    f.set(fade, nw::transformController(f.w, c));
    nw::TexturingProperty t;
    // The chain hangs on the texturing property, not on the node, yet its alpha controller still
    // binds to the node that carries the property.
    t.controller = spin;
    f.set(texturing, nw::texturingProperty(f.w, t));
    const int32_t shape = f.triangleShape("Ring", {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {texturing});
    f.set(root, nw::node(f.w, [&] {
              nw::Node n;
              n.name = "Root";
              n.children = {shape};
              return n;
          }()));
    const auto file = f.file({root});
    const Scene scene = buildScene(*file);
    const AnimationClip clip = embeddedClip(file, scene);
    EXPECT_EQ(clip.name, "(embedded)");
    ASSERT_EQ(clip.properties.size(), 2u);
    EXPECT_EQ(clip.properties[0].kind, AnimationClip::TextureTransform);
    EXPECT_EQ(clip.properties[0].operation, 2);
    EXPECT_EQ(clip.properties[1].kind, AnimationClip::Alpha);
    // The slot-12 controller binds nothing and so leaves the range alone.
    EXPECT_EQ(clip.start, 0.5f);
    EXPECT_EQ(clip.stop, 5);
    EXPECT_EQ(clip.frequency, 2);

    Pose pose(scene);
    // The interpolator has a fixed value and no keys, so both channels read 0.5 whatever time is
    // sampled.
    clip.sample(0, pose);
    const Material m = animatedMaterial(scene.meshes[0], pose);
    EXPECT_TRUE(m.baseTransform.enabled);
    EXPECT_EQ(m.baseTransform.rotation, 0.5f);
    EXPECT_FALSE(m.decalTransform.enabled);
    // The alpha is animated on the node, but the mesh takes its material from no node.
    EXPECT_EQ(pose.materials[1].alpha, 0.5f);
    EXPECT_EQ(m.alpha, 1);
}
