/*
 * Builds three pieces of sample art in memory: a KF file whose one sequence turns two bones by
 * compressed spline keys, the transition table of a set of sequences, and a shrine model with its
 * texture. Blocks refer to each other by integer id, so code that needs an id early calls reserve
 * and fills the block with set once the blocks it names have ids. SceneBuilder::file comes last,
 * after every reserved block has been set. addShrine calls addSystem once per particle system, and
 * the systems share one texturing property and one attractor node.
 */
#include "living_art.hpp"

#include "animations.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::sampledata {

namespace {

constexpr float pi = 3.14159265358979f;

// Signed 16-bit control values of a component in -1..1 (bias 0, multiplier 1).
int16_t compact(float v)
{
    // The clamp comes first because a cosine rounded slightly above 1 would not fit in 16 bits.
    // The scale is symmetric: 1 gives 32767, -1 gives -32767, and 0.5 gives 16383.5, which lround
    // takes to 16384.
    return int16_t(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767));
}

nw::KfmTransition to(uint32_t destination, uint32_t type, float duration = 0)
{
    nw::KfmTransition t;
    t.destination = destination;
    t.type = type;
    t.duration = duration;
    return t;
}

} // namespace

Bytes unitCheer()
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t sequence = s.reserve("NiControllerSequence");
    const int32_t keys = s.add("NiTextKeyExtraData",
                               nw::textKeyExtraData(w, {}, {{0, "start"}, {0.8f, "raise"}, {1.6f, "end"}}));
    // The order matters: offsets 0 and 1 are picked by bone number and offset 2 is the controller
    // type. The rest positions and the handles below follow the same bone order.
    const std::vector<std::string> names = {"Bip01 Spine", "Bip01 R Hand", "NiTransformController"};
    const nw::Palette palette = nw::makePalette(names);
    const int32_t paletteBlock = s.add("NiStringPalette", nw::stringPalette(w, palette.text));

    // Seven control points per bone: the spine bows and straightens, the hand goes up and comes back.
    constexpr uint32_t points = 7;
    // One basis serves both bones, so each must supply exactly this many control points, or 7 * 4
    // = 28 values.
    const int32_t basis = s.add("NiBSplineBasisData", nw::bsplineBasisData(w, points));
    std::vector<int16_t> values;
    const uint32_t spineAt = 0;
    for (uint32_t j = 0; j < points; ++j) {
        // Half a sine wave: 0 at j = 0, 0.25 radians at j = 3 and back to 0 at j = 6, so the bone
        // ends in the pose it started from. The four values are a quaternion, w first, about the x
        // axis.
        const float a = 0.25f * std::sin(pi * float(j) / float(points - 1));
        for (float v : {std::cos(a / 2), std::sin(a / 2), 0.0f, 0.0f})
            values.push_back(compact(v));
    }
    // Taken before the hand's values are pushed, so it is the index of its first value, 28. A
    // handle counts single values, not control points.
    const uint32_t handAt = uint32_t(values.size());
    for (uint32_t j = 0; j < points; ++j) {
        // At j = 3 the angle is -2.2, so w is cos(-1.1) and x is sin(-1.1), stored as about 14863
        // and -29202.
        const float a = -2.2f * std::sin(pi * float(j) / float(points - 1));
        for (float v : {std::cos(a / 2), std::sin(a / 2), 0.0f, 0.0f})
            values.push_back(compact(v));
    }
    const int32_t spline = s.add("NiBSplineData", nw::bsplineData(w, {}, values));

    nw::ControllerSequence q;
    q.name = "Cheer";
    q.stop = 1.6f;
    q.cycleType = 2;
    q.textKeys = keys;
    q.stringPalette = paletteBlock;
    q.accumRootName = "Bip01";
    const nw::Vec3 rest[] = {{0, 0, 8}, {5, 0, 4}};
    for (size_t bone = 0; bone < 2; ++bone) {
        nw::BSplineCompTransform b;
        b.start = 0;
        b.stop = 1.6f;
        b.splineData = spline;
        b.basisData = basis;
        b.transform.translation = rest[bone];
        b.rotationHandle = bone == 0 ? spineAt : handAt;
        // The middle pair is the rotation's bias 0 and multiplier 1, matching the scale that
        // compact uses; other numbers here would distort the stored quaternions.
        b.ranges = {0, 0, 0, 1, 0, 0};
        nw::ControlledBlock c;
        c.interpolator =
            s.add("NiBSplineCompTransformInterpolator", nw::bsplineCompTransformInterpolator(w, b));
        // Names are given as offsets into the palette's text, so they hold only with the palette
        // block set on q above.
        c.nodeName = palette.offsets[bone];
        c.controllerType = palette.offsets[2];
        q.blocks.push_back(c);
    }
    s.set(sequence, nw::controllerSequence(w, q));
    return s.file({sequence});
}

// Gives each sequence a transition to every sequence with a different id, replacing those it had:
// four distinct ids yield three transitions each. Only ids are read from the list, so filling one
// entry does not affect the next.
void setUnitTransitions(std::vector<nw::KfmSequence>& sequences)
{
    for (nw::KfmSequence& s : sequences) {
        std::vector<nw::KfmTransition> transitions;
        for (const nw::KfmSequence& other : sequences) {
            if (other.id == s.id)
                continue;
            // The fallback for pairs not named below. Pairs are directional, so 1000 to 1010 and
            // 1010 to 1000 are separate cases.
            nw::KfmTransition t = to(other.id, 5);
            if (s.id == 1000 && other.id == 1010) {
                // Walking starts on the foot that is already down.
                t = to(other.id, 0, 0.3f);
                t.blendPairs = {{"start", "footstep"}};
            } else if (s.id == 1010 && other.id == 1000) {
                t = to(other.id, 4);
            } else if (s.id == 1000 && other.id == 1022) {
                // An attack from rest raises the weapon and waits first.
                t = to(other.id, 3, 0.2f);
                // The order is the playing order: 1020 for 0.5, then 1021 for 0.4, on the way to
                // 1022.
                t.chain = {{1020, 0.5f}, {1021, 0.4f}};
            } else if (s.id == 1022 && other.id == 1030) {
                t = to(other.id, 2, 0.4f);
                t.blendPairs = {{"end", "raise"}};
            }
            transitions.push_back(t);
        }
        s.transitions = transitions;
    }
}

namespace {

// Filled by position in addShrine. The five floats at the end share a type, so swapping two of
// them still compiles.
struct SystemSpec
{
    std::string name;
    // Doubles as the block's type name and as the choice of writer; a name that is neither box nor
    // sphere is written as a cylinder.
    const char* emitterType;
    nw::Vec3 emitterAt;
    nw::Vec3 size; // box: all three; sphere: radius; cylinder: radius and height
    nw::Col4 colour;
    // Key times here run from 0 to 1 over a particle's life, while those of rates run over the
    // controllers' 4 seconds.
    std::vector<nw::Key<nw::Col4>> colours;
    nw::Gravity gravity; // its object: -1 for the attractor node
    // Needs at least one key, since the first value is also the interpolator's own value.
    std::vector<nw::Key<float>> rates;
    float speed, lifeSpan, radius, grow, fade;
};

// A particle system with its emitter node, modifiers and controllers; returns the system and the node.
std::pair<int32_t, int32_t> addSystem(SceneBuilder& s, const SystemSpec& spec, int32_t texturing,
                                      int32_t attractor)
{
    const nw::NifWriter& w = s.w();
    // Reserved because the references form a circle: modifiers target the system, and the system
    // lists the modifiers.
    const int32_t system = s.reserve("NiParticleSystem");
    const int32_t emitterNode = s.reserve("NiNode");
    nw::PSysData data;
    data.vertexCount = 40;
    data.radius = 10;
    const int32_t dataBlock = s.add("NiPSysData", nw::psysData(w, data));
    uint32_t order = 0;
    // Each call takes the next order number, so the order of the calls below decides the order in
    // the file: Emitter 0, Death 1, Gravity 2, Position 3, GrowFade 4, Colour 5.
    auto modifier = [&](const std::string& name) {
        nw::Modifier m;
        m.name = spec.name + name;
        m.order = order++;
        m.target = system;
        return m;
    };
    nw::Emitter e;
    // Assigns only the Modifier base, which leaves the emitter's own fields to be set below.
    static_cast<nw::Modifier&>(e) = modifier("Emitter");
    e.speed = spec.speed;
    e.speedVariation = spec.speed / 3;
    e.declinationVariation = 0.4f;
    e.planarAngleVariation = pi;
    e.colour = spec.colour;
    e.radius = spec.radius;
    e.radiusVariation = spec.radius / 4;
    e.lifeSpan = spec.lifeSpan;
    e.lifeSpanVariation = spec.lifeSpan / 4;
    std::vector<int32_t> modifiers;
    const std::string type = spec.emitterType;
    if (type == "NiPSysBoxEmitter")
        modifiers.push_back(s.add(type, nw::psysBoxEmitter(w, e, emitterNode, spec.size)));
    else if (type == "NiPSysSphereEmitter")
        modifiers.push_back(s.add(type, nw::psysSphereEmitter(w, e, emitterNode, spec.size[0])));
    else
        modifiers.push_back(
            s.add(type, nw::psysCylinderEmitter(w, e, emitterNode, spec.size[0], spec.size[1])));
    modifiers.push_back(
        s.add("NiPSysAgeDeathModifier", nw::psysAgeDeathModifier(w, modifier("Death"), false, -1)));
    nw::Gravity g = spec.gravity;
    // Swaps the marker for the real node id in a copy, as the spec is const.
    if (g.object == -1)
        g.object = attractor;
    modifiers.push_back(s.add("NiPSysGravityModifier", nw::psysGravityModifier(w, modifier("Gravity"), g)));
    modifiers.push_back(s.add("NiPSysPositionModifier", nw::psysPositionModifier(w, modifier("Position"))));
    modifiers.push_back(s.add("NiPSysGrowFadeModifier",
                              nw::psysGrowFadeModifier(w, modifier("GrowFade"), spec.grow, 0, spec.fade, 0)));
    const int32_t colours = s.add("NiColorData", nw::colorData(w, {1, spec.colours}));
    modifiers.push_back(s.add("NiPSysColorModifier", nw::psysColorModifier(w, modifier("Colour"), colours)));

    const int32_t controller = s.reserve("NiPSysEmitterCtlr");
    const int32_t update = s.reserve("NiPSysUpdateCtlr");
    const int32_t rates = s.add("NiFloatData", nw::floatData(w, {1, spec.rates}));
    const int32_t rate =
        s.add("NiFloatInterpolator", nw::floatInterpolator(w, spec.rates.front().value, rates));
    // Emission is on from 0 and off at 3.5, so the last half second of the 4 brings no new
    // particles.
    const int32_t activeKeys = s.add("NiBoolData", nw::boolData(w, {5, {{0, 1}, {3.5f, 0}}}));
    const int32_t active = s.add("NiBoolInterpolator", nw::boolInterpolator(w, true, activeKeys));
    nw::PSysController c;
    // The system points at the emitter controller alone; the update controller is reached through
    // this link.
    c.next = update;
    c.flags = 0x48;
    c.stop = 4;
    c.target = system;
    c.interpolator = rate;
    // The controller finds its emitter by this name, for example "DustEmitter", so it is copied
    // from the modifier and not spelled again.
    c.modifierName = e.name;
    s.set(controller, nw::psysEmitterController(w, c, active));
    nw::TimeController u;
    u.flags = 0x48;
    u.stop = 4;
    u.target = system;
    s.set(update, nw::psysUpdateController(w, u));

    nw::Geometry geometry;
    geometry.name = spec.name;
    geometry.data = dataBlock;
    geometry.controller = controller;
    geometry.properties = {texturing, s.add("NiAlphaProperty", nw::alphaProperty(w, {}, 0x00ED, 0)),
                           s.add("NiZBufferProperty", nw::zBufferProperty(w, {}, 1, 3)),
                           s.add("NiVertexColorProperty", nw::vertexColorProperty(w, {}, 0, 2, 0))};
    s.set(system, nw::particleSystem(w, geometry, true, modifiers));
    nw::Node n;
    n.name = spec.name + "Emitter";
    n.translation = spec.emitterAt;
    s.set(emitterNode, nw::node(w, n));
    // The emitter node is not made a child of the system, so the caller has to attach both to the
    // scene.
    return {system, emitterNode};
}

} // namespace

void addShrine(ArtFiles& out)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    const int32_t plinth = addShape(s, {"Plinth", {0, 0, 0}, -1, -1, {}}, box({-6, -6, 0}, {6, 6, 4}), [] {
        Surface stone;
        stone.texture = "SampleShrine.dds";
        stone.diffuse = {0.6f, 0.6f, 0.65f};
        return stone;
    }());

    // The rune on top: its texture slides along u and its glow pulses, by controllers of its own.
    const int32_t slide = s.reserve("NiTextureTransformController");
    const int32_t glow = s.reserve("NiMaterialColorController");
    Surface runeSurface;
    runeSurface.texture = "SampleShrine.dds";
    runeSurface.emissive = {0.2f, 0.4f, 0.9f};
    runeSurface.textureController = slide;
    runeSurface.materialController = glow;
    Mesh runeMesh = crossedQuads(6, 6);
    // Lifts the mesh by the plinth's height, so the rune rises from the top of the stone.
    for (auto& v : runeMesh.vertices)
        v[2] += 4;
    const int32_t rune = addShape(s, {"Rune", {0, 0, 0}, -1, -1, {}}, runeMesh, runeSurface);
    // The offset moves by one whole texture width in 4 seconds, so a repeating texture looks the
    // same at both ends.
    const int32_t slideData = s.add("NiFloatData", nw::floatData(w, {1, {{0, 0}, {4, 1}}}));
    nw::InterpController c;
    c.flags = 0x48;
    c.stop = 4;
    // Relies on addShape placing the material and then the texturing property directly after the
    // shape; a block added between them would shift both targets.
    c.target = rune + 2; // the texturing property, second after the shape
    c.interpolator = s.add("NiFloatInterpolator", nw::floatInterpolator(w, 0, slideData));
    c.operation = 0; // translate u
    s.set(slide, nw::textureTransformController(w, c));
    // The first and last keys equal the surface's emissive colour, so the pulse starts and ends on
    // the rune's resting glow.
    const int32_t glowData =
        s.add("NiPosData",
              nw::posData(w, {1, {{0, {0.2f, 0.4f, 0.9f}}, {2, {0.6f, 0.8f, 1}}, {4, {0.2f, 0.4f, 0.9f}}}}));
    // The struct is reused, so flags and stop carry over from the slide; the fields that differ
    // are overwritten.
    c.target = rune + 1; // the material property
    c.interpolator = s.add("NiPoint3Interpolator", nw::point3Interpolator(w, {0.2f, 0.4f, 0.9f}, glowData));
    c.operation = 0;
    c.targetColour = 3; // self-illumination
    s.set(glow, nw::materialColorController(w, c));

    // One emitter of each shape, each growing, fading, changing colour and pulled by gravity.
    nw::SourceTexture texture;
    texture.fileName = "SampleShrine.dds";
    nw::TexturingProperty texturing;
    texturing.slots[0] = nw::TexDesc{};
    texturing.slots[0]->source = s.add("NiSourceTexture", nw::sourceTexture(w, texture));
    const int32_t particleTexturing = s.add("NiTexturingProperty", nw::texturingProperty(w, texturing));
    const int32_t attractor = s.reserve("NiNode");
    nw::Gravity down;
    down.object = -1;
    down.axis = {0, 0, -1};
    down.strength = 3;
    nw::Gravity pull;
    pull.object = -1;
    pull.strength = 6;
    pull.forceType = 1; // spherical: toward the attractor
    // Copied from down, so it keeps the -1 that stands for the attractor.
    nw::Gravity lift = down;
    lift.axis = {0, 0, 1};
    lift.strength = 1.5f;
    // In each system the last colour key has alpha 0, so particles have faded out by the time they
    // die, and the first and last rates are equal, so a repeat has no jump. Wisps start around z =
    // 14 and are pulled to the attractor at z = 12.
    const SystemSpec specs[] = {
        {"Dust",
         "NiPSysBoxEmitter",
         {0, 0, 0.5f},
         {14, 14, 1},
         {0.7f, 0.6f, 0.5f, 1},
         {{0, {0.7f, 0.6f, 0.5f, 0.8f}}, {1, {0.5f, 0.45f, 0.4f, 0}}},
         down,
         {{0, 6}, {2, 12}, {4, 6}},
         2,
         2.5f,
         1.2f,
         0.3f,
         1},
        {"Wisps",
         "NiPSysSphereEmitter",
         {0, 0, 14},
         {4, 0, 0},
         {0.4f, 0.7f, 1, 1},
         {{0, {0.4f, 0.7f, 1, 1}}, {0.5f, {0.8f, 0.9f, 1, 0.8f}}, {1, {1, 1, 1, 0}}},
         pull,
         {{0, 10}, {4, 10}},
         1,
         1.5f,
         0.6f,
         0.2f,
         0.5f},
        {"Smoke",
         "NiPSysCylinderEmitter",
         {0, 0, 4},
         {2, 1, 0},
         {0.3f, 0.3f, 0.35f, 1},
         {{0, {0.3f, 0.3f, 0.35f, 0.7f}}, {1, {0.6f, 0.6f, 0.65f, 0}}},
         lift,
         {{0, 4}, {1, 8}, {3, 8}, {4, 4}},
         3,
         3,
         1.5f,
         0.5f,
         1.5f},
    };
    // The attractor's id can be listed before its contents are set. With a system and a node from
    // each of three specs, the root gets nine children.
    std::vector<int32_t> children = {plinth, rune, attractor};
    for (const SystemSpec& spec : specs) {
        const auto [system, node] = addSystem(s, spec, particleTexturing, attractor);
        children.push_back(system);
        children.push_back(node);
    }
    nw::Node a;
    a.name = "Attractor";
    a.translation = {0, 0, 12};
    s.set(attractor, nw::node(w, a));
    nw::Node scene;
    scene.name = "Scene Root";
    scene.children = children;
    s.set(root, nw::node(w, scene));
    out.push_back({"Art/Effects/SampleShrine/SampleShrine.nif", s.file({root})});
    // The file name has to match the one given to the surfaces and the particle texture above.
    out.push_back({"Art/Effects/SampleShrine/SampleShrine.dds", ddsTexture("DXT5", 32, 32, 7)});
}

} // namespace vrn::sampledata
