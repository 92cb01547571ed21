/*
 * Builds a set of small game models in memory, with their textures, animation clips and sequence
 * lists, and appends them as path-and-bytes entries to lists the caller owns. Model code reserves
 * the root block first, adds or reserves the blocks below it, and writes the root last, when its
 * children's indices are known; file({root}) then yields the bytes. Clips reach their targets by
 * node name alone, so a name in a Channel has to match one given in the model. A kfm file then
 * ties numeric sequence ids to a clip file and a position in that file. The bone tables are shared
 * by models and clips, so rest positions agree in both.
 */
#include "animations.hpp"
#include "kfm_writer.hpp"
#include "living_art.hpp"

#include <algorithm>
#include <cmath>
#include <functional>
#include <span>

namespace vrn::sampledata {

namespace {

constexpr float pi = 3.14159265358979f;

// Sets texture and diffuse only; the other fields keep their defaults. The helpers below take a
// Surface by value and return the changed copy, so calls can be nested, as in cutOut(surface(...),
// true).
Surface surface(const std::string& texture, nw::Vec3 diffuse)
{
    Surface s;
    s.texture = texture;
    s.diffuse = diffuse;
    return s;
}

Surface withVertexColours(Surface s)
{
    s.vertexColours = true;
    return s;
}

// Alpha-tested leaves, optionally seen from both sides.
Surface cutOut(Surface s, bool doubleSided)
{
    s.alphaFlags = 0x12ED;
    s.alphaThreshold = 96;
    s.doubleSided = doubleSided;
    return s;
}

// Blended and self-lit, as the ground ring is; textureController drives the texturing property.
Surface glowing(Surface s, nw::Vec3 emissive, int32_t textureController)
{
    s.emissive = emissive;
    s.alphaFlags = 0x00ED;
    s.alphaThreshold = 0;
    // A block index. The controller's block has to be reserved before the shape is added, because
    // the shape's properties store this number; -1, as the selection dots pass, means no
    // controller.
    s.textureController = textureController;
    return s;
}

// Changes the emissive colour alone and leaves the alpha settings as they came, unlike glowing(),
// which also switches the surface to blending.
Surface lit(Surface s, nw::Vec3 emissive)
{
    s.emissive = emissive;
    return s;
}

// A channel turning a node about z and back: angle a at the ends, -a in the middle.
Channel sway(const std::string& node, float angle, float length, nw::Vec3 rest)
{
    Channel c;
    c.node = node;
    // The first and last keys are equal, so a looping clip passes its seam without a jump. With
    // angle 0.05 and length 2 the keys are 0.05 at 0 s, -0.05 at 1 s and 0.05 at 2 s.
    c.rotations = {{0, turnZ(angle)}, {length / 2, turnZ(-angle)}, {length, turnZ(angle)}};
    // One key holds the node at its offset from its parent for the whole clip. Callers pass the
    // position the model gave the bone; another value would shift the bone while the clip plays.
    c.translations = {{0, rest}};
    return c;
}

// ---- The unit: a skinned figure on a four-bone skeleton.

struct Bone
{
    const char* name;
    // Index into the same table, -1 for the root. worldOf follows this chain until it turns
    // negative, so a loop among the parents would never end.
    int parent;
    nw::Vec3 position; // relative to the parent
};

// The position in this table is the bone's number elsewhere: the skin weights use 0 to 2,
// boneChannel takes 1 to 3, and the node blocks follow the same order. Inserting or moving a bone
// means changing those numbers as well.
const Bone unitBones[] = {
    {"Bip01", -1, {0, 0, 0}},
    {"Bip01 Spine", 0, {0, 0, 8}},
    {"Bip01 Head", 1, {0, 0, 8}},
    {"Bip01 R Hand", 1, {5, 0, 4}},
};

// Adds up the offsets from the bone to the root. Plain addition is enough because the bones have
// no rotation in their rest pose. For the right hand: (5, 0, 4) + (0, 0, 8) + (0, 0, 0) = (5, 0,
// 12).
nw::Vec3 worldOf(std::span<const Bone> skeleton, int bone)
{
    nw::Vec3 p{0, 0, 0};
    for (int b = bone; b >= 0; b = skeleton[size_t(b)].parent)
        for (int i = 0; i < 3; ++i)
            p[i] += skeleton[size_t(b)].position[i];
    return p;
}

// The skeleton's nodes, reserved from firstBone on in skeleton order, each linking its children.
void setBones(SceneBuilder& s, std::span<const Bone> skeleton, int32_t firstBone)
{
    for (size_t b = 0; b < skeleton.size(); ++b) {
        nw::Node n = namedNode(skeleton[b].name, skeleton[b].position);
        // A child's block index is worked out as firstBone plus its place in the table, so the
        // caller must have reserved the bones in one unbroken run. A link may point to a node that
        // is not written yet. In the unit, the spine links firstBone + 2 and firstBone + 3, the
        // head and the hand.
        for (size_t c = 0; c < skeleton.size(); ++c)
            if (skeleton[c].parent == int(b))
                n.children.push_back(firstBone + int32_t(c));
        s.set(firstBone + int32_t(b), nw::node(s.w(), n));
    }
}

// Links the skeleton, the skinned shape and the skin blocks, which refer to one another by index.
// Blocks that are named before their contents are known are reserved first and filled with set()
// later.
Bytes unitModel()
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    const int32_t attach =
        s.add("NiStringExtraData", nw::stringExtraData(w, {-1, "Attachments"}, "ATTACH:Bip01 R Hand:WEAPON"));
    // The extra data took the block right after the root, so the bones start at root + 2. Adding
    // another block between the root and the loop below would make this index wrong.
    const int32_t firstBone = root + 2;
    for (size_t b = 0; b < std::size(unitBones); ++b)
        s.reserve("NiNode");

    // Body and head of one mesh; each vertex hangs on the bone nearest below it and the next one up.
    Mesh mesh = sphere({0, 0, 9}, 4, 6, 10);
    // The body spans z 5 to 13 and the head z 16.5 to 21.5, so the head's vertices lie wholly
    // above the head bone at z 16 and follow it alone.
    append(mesh, sphere({0, 0, 19}, 2.5f, 5, 8));
    // Reserved now because the shape stores this index, while the skin instance itself needs the
    // data and partition blocks that are made further down.
    const int32_t skin = s.reserve("NiSkinInstance");
    const int32_t shape =
        addShape(s, {"WarriorBody", {0, 0, 0}, skin, -1, {}}, mesh, surface("Warrior.dds", {1, 1, 1}));
    nw::SkinData skinData;
    // Three of the four bones take part in the skin. The hand moves no vertices; it is there for
    // the attachment named above.
    skinData.bones.resize(3);
    nw::SkinPartition partition;
    nw::SkinPartition::Part part;
    // Vertex numbers and counts are 16 bits wide here, so a mesh of more than 65,535 vertices
    // would wrap without any error. These spheres stay far below that.
    part.vertexCount = uint16_t(mesh.vertices.size());
    part.weightsPerVertex = 2;
    // The partition's own bone list. It maps 0, 1, 2 to the same numbers in skinData.bones, so low
    // and high below can be used for both without conversion.
    part.bones = {0, 1, 2};
    part.boneIndices = std::vector<uint8_t>();
    for (size_t v = 0; v < mesh.vertices.size(); ++v) {
        const float z = mesh.vertices[v][2];
        // The bones stand 8 apart, at z 0, 8 and 16. For z = 12: low is 1, high is 2, blend is (12
        // - 8) / 8 = 0.5, and the weights are 0.75 for the spine and 0.25 for the head. The lower
        // bone never gets less than half.
        const uint8_t low = z < 8 ? 0 : z < 16 ? 1 : 2;
        const uint8_t high = uint8_t(std::min(2, low + 1));
        const float blend = std::clamp((z - 8.0f * float(low)) / 8.0f, 0.0f, 1.0f);
        // From z 16 up there is no next bone, so high equals low and the vertex belongs to the
        // head entirely.
        const float lowWeight = high == low ? 1.0f : 1.0f - 0.5f * blend;
        // The list of a bone gets a vertex once; without the test below, head vertices would be
        // entered twice for bone 2, the second time with weight 0.
        skinData.bones[low].weights.push_back({uint16_t(v), lowWeight});
        if (high != low)
            skinData.bones[high].weights.push_back({uint16_t(v), 1.0f - lowWeight});
        part.vertexMap.push_back(uint16_t(v));
        // The partition arrays need exactly weightsPerVertex entries for a vertex, so a head
        // vertex still writes two: weights 1 and 0, both for bone 2.
        part.weights.insert(part.weights.end(), {lowWeight, 1.0f - lowWeight});
        part.boneIndices->insert(part.boneIndices->end(), {low, high});
    }
    for (int b = 0; b < 3; ++b) {
        auto& bone = skinData.bones[size_t(b)];
        const nw::Vec3 p = worldOf(unitBones, b);
        // Takes a vertex from model space into the bone's space. With unrotated bones the inverse
        // of the rest pose is just the negated world position, for instance (0, 0, -16) for the
        // head.
        bone.transform.translation = {-p[0], -p[1], -p[2]};
        // Centre and radius are in the bone's own frame and are fixed numbers, not computed from
        // the weights; they need another look if the mesh or the skeleton changes size.
        bone.center = {0, 0, 4};
        bone.radius = 8;
        bone.vertexCount = uint16_t(bone.weights.size());
    }
    part.triangleCount = uint16_t(mesh.triangles.size());
    part.triangles = mesh.triangles;
    partition.parts.push_back(part);
    const int32_t skinDataBlock = s.add("NiSkinData", nw::skinData(w, skinData));
    const int32_t partitionBlock = s.add("NiSkinPartition", nw::skinPartition(w, partition));
    nw::SkinInstance instance;
    instance.data = skinDataBlock;
    instance.partition = partitionBlock;
    instance.root = root;
    // The order must be that of skinData.bones: entry n there holds the weights and the transform
    // for node n here.
    instance.bones = {firstBone, firstBone + 1, firstBone + 2};
    s.set(skin, nw::skinInstance(w, instance));

    setBones(s, unitBones, firstBone);
    nw::Node scene = namedNode("Scene Root");
    // The shape hangs from the scene root beside the skeleton, not from a bone, as the skin is
    // what moves its vertices.
    scene.children = {firstBone, shape};
    scene.extraData = {attach};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

// Turns one bone of unitBones and pins it to its rest offset with a single translation key, so the
// given rotations are the only movement. The index is not checked and must lie within the table.
Channel boneChannel(int bone, std::vector<nw::QuatKey> rotations)
{
    Channel c;
    c.node = unitBones[bone].name;
    c.rotations = std::move(rotations);
    c.translations = {{0, unitBones[bone].position}};
    return c;
}

} // namespace

void addUnit(ArtFiles& out)
{
    const std::string folder = "Art/Units/Warrior/";
    out.push_back({folder + "Warrior.nif", unitModel()});
    // Figures read from afar by their colours: a warrior in a rust-red tunic, a scout in leaf green.
    out.push_back({folder + "Warrior.dds", tintedTexture("DXT1", 64, 64, 1, {0.72f, 0.32f, 0.22f}, 0.8f)});

    // The four values after the name are start, stop, cycle type and the timed text marks' list.
    // Cycle type 0 is used for clips that loop, 2 for those that end on their last frame.
    Clip idle{"Idle", 0, 2, 0, {{0, "start"}, {2, "end"}}, {}};
    idle.channels = {sway("Bip01 Spine", 0.05f, 2, unitBones[1].position),
                     sway("Bip01 Head", 0.1f, 2, unitBones[2].position)};
    out.push_back({folder + "Warrior_Idle.kf", kfFile({idle})});

    Clip move{"Move", 0, 1, 0, {{0, "start"}, {0.5f, "footstep"}, {1, "end"}}, {}};
    Channel bounce;
    bounce.node = "Bip01";
    // Two hops of height 1 in one second, with the body back at 0 at the start, middle and end, so
    // the loop closes and the footstep mark at 0.5 s falls on a landing.
    bounce.translations = {
        {0, {0, 0, 0}}, {0.25f, {0, 0, 1}}, {0.5f, {0, 0, 0}}, {0.75f, {0, 0, 1}}, {1, {0, 0, 0}}};
    move.channels = {bounce, sway("Bip01 Spine", 0.15f, 1, unitBones[1].position)};
    out.push_back({folder + "Warrior_Move.kf", kfFile({move})});

    // Three sequences in one file, found by their index.
    Clip ready{"Ready", 0, 0.5f, 2, {{0, "start"}, {0.5f, "end"}}, {}};
    ready.channels = {boneChannel(3, {{0, turnX(0)}, {0.5f, turnX(-0.8f)}})};
    // The hand's poses are chained: Ready ends at -0.8, Wait starts and ends there, and Attack
    // sets out from there. Changing one of these angles would make the hand jump between the
    // clips.
    Clip wait{"Wait", 0, 1.5f, 0, {{0, "start"}, {1.5f, "end"}}, {}};
    wait.channels = {boneChannel(3, {{0, turnX(-0.8f)}, {0.75f, turnX(-0.7f)}, {1.5f, turnX(-0.8f)}})};
    Clip attack{"Attack",
                0,
                1.2f,
                2,
                {{0, "start"}, {0.55f, "SOUND:strike, AS3D_SWORD"}, {0.6f, "hit"}, {1.2f, "end"}},
                {}};
    // The hand reaches its furthest turn, 1.2, at 0.6 s, the very time of the "hit" mark; the
    // strike sound is marked 0.05 s earlier. Move the key and the marks together.
    attack.channels = {boneChannel(3, {{0, turnX(-0.8f)}, {0.6f, turnX(1.2f)}, {1.2f, turnX(0)}}),
                       sway("Bip01 Spine", 0.3f, 1.2f, unitBones[1].position)};
    out.push_back({folder + "Warrior_Fight.kf", kfFile({ready, wait, attack})});

    out.push_back({folder + "Warrior_Cheer.kf", unitCheer()});

    // A fall backwards that holds its last frame, then the body lies still.
    Clip die{"Die", 0, 0.8f, 2, {{0, "start"}, {0.3f, "SOUND:fall, AS3D_SWORD"}, {0.8f, "end"}}, {}};
    Channel fall;
    fall.node = "Bip01";
    fall.rotations = {{0, turnX(0)}, {0.8f, turnX(-1.5f)}};
    fall.translations = {{0, {0, 0, 0}}, {0.8f, {0, 0, 1}}};
    // Lie takes over the pose in which Die ends, a turn of -1.5 at height 1, so playing one after
    // the other shows no jump. Over 0.6 s it then lowers the body to z -3.
    Clip lie{"Lie", 0, 0.6f, 2, {{0, "start"}, {0.6f, "end"}}, {}};
    Channel still;
    still.node = "Bip01";
    still.rotations = {{0, turnX(-1.5f)}};
    still.translations = {{0, {0, 0, 1}}, {0.6f, {0, 0, -3}}};
    lie.channels = {still};
    die.channels = {fall};
    // Position in the braces is the index used below: Die is 0 for id 1024 and Lie is 1 for id
    // 1025.
    out.push_back({folder + "Warrior_Die.kf", kfFile({die, lie})});

    // Wounds: a slight stoop, and a deep one with the head hanging, played over whatever the unit does.
    Clip hurt{"Hurt", 0, 2, 0, {{0, "start"}, {2, "end"}}, {}};
    // The wounds carry channels for the spine and, in the deep one, the head. The root and the
    // hand are left out, so a clip played at the same time keeps control of them.
    hurt.channels = {boneChannel(1, {{0, turnX(0.2f)}, {1, turnX(0.25f)}, {2, turnX(0.2f)}})};
    Clip hurtBadly{"HurtBadly", 0, 2, 0, {{0, "start"}, {2, "end"}}, {}};
    hurtBadly.channels = {boneChannel(1, {{0, turnX(0.45f)}, {1, turnX(0.5f)}, {2, turnX(0.45f)}}),
                          boneChannel(2, {{0, turnX(0.4f)}, {2, turnX(0.4f)}})};
    out.push_back({folder + "Warrior_Hurt.kf", kfFile({hurt, hurtBadly})});

    // The figure a unit leaves behind where it stood: it marches off and sinks away.
    Clip leave{"Leave", 0, 1.2f, 2, {{0, "start"}, {0.1f, "SOUND:march, AS3D_MARCH"}, {1.2f, "end"}}, {}};
    Channel away;
    away.node = "Bip01";
    // Walks 4 units along y in the first half at ground level, then 4 more while sinking 20 in the
    // second half.
    away.translations = {{0, {0, 0, 0}}, {0.6f, {0, 4, 0}}, {1.2f, {0, 8, -20}}};
    leave.channels = {away};
    // Work: a swing of the tool from overhead to the ground, with its sound at the blow.
    Clip work{"Work", 0, 1.0f, 0, {{0, "start"}, {0.5f, "SOUND:dig, AS3D_UN_WORKER_ACTION"}, {1, "end"}}, {}};
    work.channels = {boneChannel(3, {{0, turnX(-1.2f)}, {0.5f, turnX(1.0f)}, {1, turnX(-1.2f)}}),
                     sway("Bip01 Spine", 0.25f, 1, unitBones[1].position)};
    // Leave comes first and so has index 0, used by id 1040; Work has index 1, which the work ids
    // in the loop below share.
    out.push_back({folder + "Warrior_Work.kf", kfFile({leave, work})});

    // Handed to the kfmSequence calls. The eleven sequences listed next are made while this holds
    // their own eleven ids; the work ids join it one at a time in the loop.
    std::vector<uint32_t> ids = {1000, 1010, 1020, 1021, 1022, 1030, 1024, 1025, 1500, 2500, 1040};
    std::vector<nw::KfmSequence> sequences = {
        kfmSequence(1000, "Warrior_Idle.kf", 0, ids),  kfmSequence(1010, "Warrior_Move.kf", 0, ids),
        kfmSequence(1020, "Warrior_Fight.kf", 0, ids), kfmSequence(1021, "Warrior_Fight.kf", 1, ids),
        kfmSequence(1022, "Warrior_Fight.kf", 2, ids), kfmSequence(1030, "Warrior_Cheer.kf", 0, ids),
        kfmSequence(1024, "Warrior_Die.kf", 0, ids),   kfmSequence(1025, "Warrior_Die.kf", 1, ids),
        kfmSequence(1500, "Warrior_Hurt.kf", 0, ids),  kfmSequence(2500, "Warrior_Hurt.kf", 1, ids),
        kfmSequence(1040, "Warrior_Work.kf", 0, ids)};
    // Every kind of work loops the same swing.
    for (uint32_t loop = 1051; loop <= 1066; loop += 3) {
        // Runs for 1051, 1054, 1057, 1060, 1063 and 1066. The id is appended before the sequence
        // is made, so the list passed along contains the sequence's own id.
        ids.push_back(loop);
        sequences.push_back(kfmSequence(loop, "Warrior_Work.kf", 1, ids));
    }
    // Has to follow the loop, so that the work sequences are in the list it adjusts.
    setUnitTransitions(sequences);
    // The model and clip names inside the kfm carry no folder, as those files lie beside it. They
    // have to match the names pushed above.
    out.push_back({folder + "Warrior.kfm", kfmFile("Warrior.nif", sequences)});
}

namespace {

// ---- The scout: a runner on a five-bone skeleton, its body split by the bones each part hangs from.

const Bone scoutBones[] = {
    {"Bip01", -1, {0, 0, 8}},       {"Bip01 Spine", 0, {0, 0, 4}},   {"Bip01 Head", 1, {0, 0, 7}},
    {"Bip01 L Leg", 0, {2, 0, -1}}, {"Bip01 R Leg", 0, {-2, 0, -1}},
};

// Two bones of the partition with the first one's share; the second takes the rest.
struct Weighting
{
    // Positions in the limb's bones list, not skeleton indices. In the left leg's limb, whose list
    // is {3, 0}, first = 0 means skeleton bone 3 and second = 1 means bone 0, the pelvis.
    uint8_t first, second;
    float share;
};

// A grid-shaped piece of the body, stored as one strip per row.
struct Piece
{
    Mesh mesh;
    // Must be the numbers the mesh was generated with, because gridStrips rebuilds the vertex
    // order from them and nothing compares the two.
    uint32_t rows, columns;
    // Gets the vertex in model space, so the heights in the functions below are world heights of
    // the standing figure, not offsets from a bone.
    std::function<Weighting(const nw::Vec3&)> weigh;
};

// A partition: the bones (skeleton indices) its pieces hang from.
struct Limb
{
    // The order matters: the weigh functions of the pieces refer to these entries by position, and
    // the partition stores the same list.
    std::vector<uint16_t> bones;
    std::vector<Piece> pieces;
};

// A straight ramp from 0 at "from" to 1 at "to", clamped outside. It can also run downwards:
// blend(8, 4, z) gives 0 at z 8, 0.5 at z 6 and 1 at z 4. The two ends must differ, or it divides
// by zero.
float blend(float from, float to, float at)
{
    return std::clamp((at - from) / (to - from), 0.0f, 1.0f);
}

std::vector<Limb> scoutLimbs()
{
    // The trunk fades from the pelvis into the spine, the head from the spine into itself; each leg hangs
    // from the pelvis at the hip and from its own bone below.
    Piece trunk{sphere({0, 0, 12}, 4, 6, 10), 6, 10, [](const nw::Vec3& v) {
                    // The trunk reaches from z 8 to 16, the full length of the ramp: all pelvis at
                    // the bottom, half and half at z 12, all spine at the top.
                    return Weighting{0, 1, 1.0f - blend(8, 16, v[2])};
                }};
    Piece head{sphere({0, 0, 20}, 2.5f, 5, 8), 5, 8, [](const nw::Vec3& v) {
                   // Here first is the head. At its lowest point, z 17.5, the head bone and the
                   // spine share evenly; at z 20 the head has 0.75, and at z 22.5 it has the whole
                   // vertex.
                   return Weighting{2, 1, 0.5f + 0.5f * blend(17.5f, 22.5f, v[2])};
               }};
    // One weighting serves both legs. Position 0 is the leg's own bone and 1 the pelvis, and the
    // limb's list decides whether 0 means bone 3 or bone 4.
    auto leg = [](float x) {
        return Piece{tube({x, 0, 8}, 8, 1.2f, 3, 6), 3, 6, [](const nw::Vec3& v) {
                         // Half pelvis at z 8 and above, 0.75 for the leg's bone at z 6, and the
                         // leg's bone alone from z 4 down.
                         return Weighting{0, 1, 0.5f + 0.5f * blend(8, 4, v[2])};
                     }};
    };
    std::vector<Limb> limbs;
    // Trunk and head share one limb because between them they need just these three bones. They
    // are moved in afterwards, since elements written in the braces would be copied, meshes
    // included.
    limbs.push_back({{0, 1, 2}, {}});
    limbs.back().pieces.push_back(std::move(trunk));
    limbs.back().pieces.push_back(std::move(head));
    limbs.push_back({{3, 0}, {leg(2)}});
    limbs.push_back({{4, 0}, {leg(-2)}});
    return limbs;
}

// Joins the pieces into a single mesh but gives each limb a partition of its own. Three numberings
// meet here: vertices of the whole mesh, vertices within a partition, and bones within a limb.
// vertexMap and limb.bones translate the local numbers into the global ones.
Bytes scoutModel()
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    // No extra data block comes between the root and the bones in this model, so they begin at
    // root + 1.
    const int32_t firstBone = root + 1;
    for (size_t b = 0; b < std::size(scoutBones); ++b)
        s.reserve("NiNode");

    Mesh mesh;
    nw::SkinData skinData;
    skinData.bones.resize(std::size(scoutBones));
    nw::SkinPartition partition;
    for (const Limb& limb : scoutLimbs()) {
        nw::SkinPartition::Part part;
        part.weightsPerVertex = 2;
        part.bones = limb.bones;
        part.boneIndices = std::vector<uint8_t>();
        for (const Piece& piece : limb.pieces) {
            // Both counts must be read before the piece is added: they are the numbers its first
            // vertex will get. The head starts after the trunk in both; the left leg starts after
            // both in the mesh but at 0 in its own new partition.
            const uint16_t meshFirst = uint16_t(mesh.vertices.size()),
                           partFirst = uint16_t(part.vertexMap.size());
            Mesh stripped = piece.mesh;
            // For the mesh the strips are numbered from 0, within the piece. The partition's
            // strips just below start from partFirst instead, as a partition counts its own
            // vertices.
            stripped.strips = gridStrips(0, piece.rows, piece.columns);
            append(mesh, stripped);
            for (const auto& strip : gridStrips(partFirst, piece.rows, piece.columns))
                part.strips.push_back(strip);
            // Counted from the piece's triangle list, although the partition stores strips. The
            // sum is an int, hence the cast back to 16 bits.
            part.triangleCount = uint16_t(part.triangleCount + piece.mesh.triangles.size());
            for (size_t v = 0; v < piece.mesh.vertices.size(); ++v) {
                const uint16_t vertex = uint16_t(meshFirst + v);
                const Weighting k = piece.weigh(piece.mesh.vertices[v]);
                part.vertexMap.push_back(vertex);
                part.weights.insert(part.weights.end(), {k.share, 1.0f - k.share});
                part.boneIndices->insert(part.boneIndices->end(), {k.first, k.second});
                // Enters the vertex with the skeleton's bones, found through limb.bones. A left
                // leg vertex at z 6 adds 0.75 to bone 3 and 0.25 to bone 0. Zero weights are left
                // out here, while the partition arrays above keep them to have two entries per
                // vertex.
                for (const auto& [bone, weight] : {std::pair{k.first, k.share}, {k.second, 1.0f - k.share}})
                    if (weight > 0)
                        skinData.bones[limb.bones[bone]].weights.push_back({vertex, weight});
            }
        }
        part.vertexCount = uint16_t(part.vertexMap.size());
        partition.parts.push_back(std::move(part));
    }
    for (size_t b = 0; b < std::size(scoutBones); ++b) {
        auto& bone = skinData.bones[b];
        // As in the unit, the rest pose has no rotation, so the negated world position is the
        // whole inverse transform.
        const nw::Vec3 p = worldOf(scoutBones, int(b));
        bone.transform.translation = {-p[0], -p[1], -p[2]};
        bone.center = {0, 0, b == 0 ? -4.0f : 2.0f};
        bone.radius = 6;
        bone.vertexCount = uint16_t(bone.weights.size());
    }

    const int32_t skin = s.reserve("NiSkinInstance");
    const int32_t shape =
        addShape(s, {"ScoutBody", {0, 0, 0}, skin, -1, {}}, mesh, surface("Scout.dds", {1, 1, 1}));
    nw::SkinInstance instance;
    instance.data = s.add("NiSkinData", nw::skinData(w, skinData));
    instance.partition = s.add("NiSkinPartition", nw::skinPartition(w, partition));
    instance.root = root;
    // All five bones take part here, in table order, which is also the order of skinData.bones.
    for (size_t b = 0; b < std::size(scoutBones); ++b)
        instance.bones.push_back(firstBone + int32_t(b));
    s.set(skin, nw::skinInstance(w, instance));

    setBones(s, scoutBones, firstBone);
    nw::Node scene = namedNode("Scene Root");
    scene.children = {firstBone, shape};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

// The run's poses, one control point each: the body rises as the legs pass each other, each leg swinging
// half a radian forward and back.
struct RunPose
{
    // lift is added to the pelvis's rest height; the leg values are turns about x in radians.
    float lift, leftLeg, rightLeg;
};

const RunPose runPoses[] = {{0, 0, 0}, {0.6f, 0.5f, -0.5f}, {0, 0, 0}, {0.6f, -0.5f, 0.5f}, {0, 0, 0}};

// Fills control points instead of timed keys: one point per pose for the pelvis's height and for
// each leg's turn. Only the hips' fixed offsets are ordinary keys.
Clip scoutRun()
{
    Clip run{"Run", 0, 1, 0, {{0, "start"}, {0.25f, "footstep"}, {0.75f, "footstep"}, {1, "end"}}, {}};
    Channel body;
    body.node = scoutBones[0].name;
    Channel left;
    left.node = scoutBones[3].name;
    left.translations = {{0, scoutBones[3].position}};
    Channel right;
    right.node = scoutBones[4].name;
    right.translations = {{0, scoutBones[4].position}};
    for (const RunPose& pose : runPoses) {
        // The points are full positions, not offsets, so the rest height has to be added: with z 8
        // at rest the pelvis goes 8, 8.6, 8, 8.6, 8. Without it the figure would sink to the
        // ground.
        const nw::Vec3 rest = scoutBones[0].position;
        body.translationPoints.push_back({rest[0], rest[1], rest[2] + pose.lift});
        left.rotationPoints.push_back(turnX(pose.leftLeg));
        right.rotationPoints.push_back(turnX(pose.rightLeg));
    }
    run.channels = {body, left, right};
    return run;
}

} // namespace

void addScout(ArtFiles& out)
{
    const std::string folder = "Art/Units/Scout/";
    out.push_back({folder + "Scout.nif", scoutModel()});
    out.push_back({folder + "Scout.dds", tintedTexture("DXT1", 64, 64, 7, {0.38f, 0.58f, 0.30f}, 0.8f)});

    Clip idle{"Idle", 0, 2, 0, {{0, "start"}, {2, "end"}}, {}};
    idle.channels = {sway(scoutBones[1].name, 0.04f, 2, scoutBones[1].position),
                     sway(scoutBones[2].name, 0.08f, 2, scoutBones[2].position)};
    out.push_back({folder + "Scout_Idle.kf", kfFile({idle})});
    out.push_back({folder + "Scout_Run.kf", kfFile({scoutRun()})});
    // The same ids as the warrior's standing and moving clips, 1000 and 1010.
    const std::vector<uint32_t> ids = {1000, 1010};
    out.push_back({folder + "Scout.kfm", kfmFile("Scout.nif", {kfmSequence(1000, "Scout_Idle.kf", 0, ids),
                                                               kfmSequence(1010, "Scout_Run.kf", 0, ids)})});
}

namespace {

// The seat of a city: a keep with a tower at each corner and a banner pole, the city's own landmark.
void addPalace(ArtFiles& out)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    // The keep and its four towers become one mesh. The towers stand at x and y from -11 to -7 and
    // from 7 to 11, so they overlap the keep's corners at 9, and they rise to 20 where the keep
    // ends at 14.
    Mesh keep = box({-9, -9, 0}, {9, 9, 14});
    for (const float x : {-11.0f, 7.0f})
        for (const float y : {-11.0f, 7.0f})
            append(keep, box({x, y, 0}, {x + 4, y + 4, 20}));
    // Done after the last append, so that the count covers the towers too; there must be one
    // colour for each vertex.
    keep.colours.assign(keep.vertices.size(), {0.85f, 0.82f, 0.75f, 1});
    const int32_t walls = addShape(s, {"Keep", {0, 0, 0}, -1, -1, {}}, keep,
                                   withVertexColours(surface("Palace.dds", {0.9f, 0.88f, 0.8f})));
    // Roof slab, pole and flag are joined into one mesh and therefore share one colour and one
    // surface. The pole starts at z 16, on top of the slab, and the flag starts at x 0.5, the
    // pole's side.
    Mesh roof = box({-10, -10, 14}, {10, 10, 16});
    append(roof, box({-0.5f, -0.5f, 16}, {0.5f, 0.5f, 28}));
    append(roof, box({0.5f, -0.2f, 24}, {6, 0.2f, 27}));
    roof.colours.assign(roof.vertices.size(), {0.3f, 0.35f, 0.6f, 1});
    const int32_t top = addShape(s, {"Roof", {0, 0, 0}, -1, -1, {}}, roof,
                                 withVertexColours(surface("Palace.dds", {0.4f, 0.45f, 0.7f})));
    nw::Node scene = namedNode("Scene Root");
    scene.children = {walls, top};
    s.set(root, nw::node(w, scene));
    out.push_back({"Art/Structures/Buildings/Palace/Palace.nif", s.file({root})});
    // Buildings of pale stone with a little grain, not stripes.
    out.push_back({"Art/Structures/Buildings/Palace/Palace.dds",
                   tintedTexture("DXT1", 64, 64, 3, {0.88f, 0.84f, 0.74f}, 0.85f)});
}

} // namespace

void addBuilding(ArtFiles& out)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    Mesh walls = box({-10, -8, 0}, {10, 8, 9});
    const int32_t hall = addShape(s, {"Hall", {0, 0, 0}, -1, -1, {}}, walls,
                                  withVertexColours(surface("SampleHall.dds", {0.9f, 0.85f, 0.8f})));
    // Sits on the walls' top at z 9 and stands out by 1 on all four sides.
    Mesh roof = box({-11, -9, 9}, {11, 9, 11});
    roof.colours.assign(roof.vertices.size(), {0.6f, 0.3f, 0.2f, 1});
    const int32_t top = addShape(s, {"Roof", {0, 0, 0}, -1, -1, {}}, roof,
                                 withVertexColours(surface("SampleHall.dds", {0.7f, 0.4f, 0.3f})));
    nw::Node scene = namedNode("Scene Root");
    scene.children = {hall, top};
    s.set(root, nw::node(w, scene));
    out.push_back({"Art/Structures/Buildings/SampleHall/SampleHall.nif", s.file({root})});
    out.push_back({"Art/Structures/Buildings/SampleHall/SampleHall.dds",
                   tintedTexture("DXT1", 64, 64, 2, {0.80f, 0.74f, 0.62f}, 0.85f)});
    // The palace comes along with the hall, so one call to addBuilding yields both.
    addPalace(out);
}

void addFeature(ArtFiles& out)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    std::vector<int32_t> trees;
    // Each tree is a level-of-detail node: the full tree first, a single crossed quad as the far version.
    for (int i = 0; i < 3; ++i) {
        // Spreads the trees along a diagonal: i = 0 gives (-12, -6), i = 1 gives (0, 0) and i = 2
        // gives (12, 6). For i = 2 the y value is 14 % 5 = 4, times 3, less 6.
        const nw::Vec3 at{float(i * 12 - 12), float((i * 7) % 5 * 3 - 6), 0};
        const int32_t lod = s.reserve("NiLODNode");
        const int32_t full = s.reserve("NiNode");
        const int32_t trunk =
            addShape(s, {"Trunk", {0, 0, 0}, -1, -1, {}}, box({-0.5f, -0.5f, 0}, {0.5f, 0.5f, 6}),
                     surface("SampleForest.dds", {0.5f, 0.35f, 0.2f}));
        Mesh leaves = crossedQuads(8, 8);
        // Lifts the crown so that it starts at z 4 and overlaps the top of the trunk, which ends
        // at 6. The lift of 4 and the crown's 8 add up to 12, the height given to the far version.
        for (auto& v : leaves.vertices)
            v[2] += 4;
        const int32_t crown = addShape(s, {"Crown", {0, 0, 0}, -1, -1, {}}, leaves,
                                       cutOut(surface("SampleForest.dds", {0.3f, 0.6f, 0.25f}), true));
        nw::Node fullNode = namedNode("Tree" + std::to_string(i + 1));
        fullNode.children = {trunk, crown};
        s.set(full, nw::node(w, fullNode));
        const int32_t far = addShape(s, {"TreeFar", {0, 0, 0}, -1, -1, {}}, crossedQuads(8, 12),
                                     cutOut(surface("SampleForest.dds", {0.3f, 0.6f, 0.25f}), false));
        // The count of 2 has to agree with the two children set on the level-of-detail node below.
        const int32_t ranges = s.add("NiRangeLODData", nw::rangeLodData(w, 2));
        // The place is given to the level-of-detail node, so the near and the far version can both
        // be modelled round the origin and stand on the same spot.
        nw::Node lodNode = namedNode("TreeLOD" + std::to_string(i + 1), at);
        lodNode.children = {full, far};
        s.set(lod, nw::switchNode(w, lodNode, true, 0, ranges));
        trees.push_back(lod);
    }
    // A stump that towns clear away: its name marks it for hiding.
    const int32_t cut =
        addShape(s, {"TreeCut01", {12, 8, 0}, -1, -1, {}}, box({-0.6f, -0.6f, 0}, {0.6f, 0.6f, 1}),
                 surface("SampleForest.dds", {0.5f, 0.35f, 0.2f}));
    // Goes straight under the scene root among the trees, without a level-of-detail node, so its
    // own name can be found there.
    trees.push_back(cut);
    nw::Node scene = namedNode("Scene Root");
    scene.children = trees;
    s.set(root, nw::node(w, scene));
    out.push_back({"Art/Terrain/Features/SampleForest/SampleForest.nif", s.file({root})});
    out.push_back({"Art/Terrain/Features/SampleForest/SampleForest.dds", ddsTexture("DXT5", 64, 64, 3)});
}

void addUnitShadow(ArtFiles& out)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    Surface dark = surface("UnitShadow.dds", {0, 0, 0});
    // Black at 45 percent, blended, so the ground stays visible through the shadow.
    dark.alpha = 0.45f;
    dark.alphaFlags = 0x00ED;
    dark.alphaThreshold = 0;
    // An inner radius of 0.01 against an outer one of 6 leaves a hole too small to notice, so the
    // ring serves as a disc.
    const int32_t disc = addShape(s, {"Shadow", {0, 0, 0}, -1, -1, {}}, annulus(0.01f, 6, 20), dark);
    nw::Node scene = namedNode("Scene Root");
    scene.children = {disc};
    s.set(root, nw::node(w, scene));
    out.push_back({"Art/Units/Shadow/UnitShadow.nif", s.file({root})});
    out.push_back({"Art/Units/Shadow/UnitShadow.dds", ddsTexture("DXT1", 16, 16, 5)});
}

// The standard a unit carries in its hand: a pole with a pennant in its owner's colour (a base texture
// whose name begins with "TeamColor" takes the colour the map draws the unit with).
void addUnitBanner(ArtFiles& out)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    // Reaches from 6 below the origin to 16 above it, so the origin, where the standard is held,
    // lies on the shaft.
    const int32_t pole =
        addShape(s, {"BannerPole", {0, 0, 0}, -1, -1, {}}, box({-0.3f, -0.3f, -6}, {0.3f, 0.3f, 16}),
                 surface("UnitBanner.dds", {0.5f, 0.36f, 0.2f}));
    // White, so the diffuse colour does not tint the owner's. The cloth begins at x 0.3, flush
    // with the pole's side.
    Surface cloth = surface("TeamColor.dds", {1, 1, 1});
    cloth.doubleSided = true;
    const int32_t pennant = addShape(s, {"BannerCloth", {0, 0, 0}, -1, -1, {}},
                                     box({0.3f, -0.15f, 9}, {7.5f, 0.15f, 15.5f}), cloth);
    nw::Node scene = namedNode("Scene Root");
    scene.children = {pole, pennant};
    s.set(root, nw::node(w, scene));
    out.push_back({"Art/Units/Banner/UnitBanner.nif", s.file({root})});
    out.push_back({"Art/Units/Banner/UnitBanner.dds", ddsTexture("DXT1", 16, 16, 54)});
}

void addSelectionRing(ArtFiles& out)
{
    const std::string folder = "Art/Units/Selection Effect/";
    {
        SceneBuilder s;
        const nw::NifWriter& w = s.w();
        const int32_t root = s.reserve("NiNode");
        // The ring's texture turns slowly by a controller of its own, whatever clip plays.
        const int32_t spin = s.reserve("NiTextureTransformController");
        const int32_t spinInterp = s.reserve("NiFloatInterpolator");
        // One full turn in 4 seconds. The last key equals the first plus a whole circle and the
        // controller stops at the same 4 s, so the loop shows no jump.
        const int32_t spinData = s.add("NiFloatData", nw::floatData(w, {1, {{0, 0}, {4, 2 * pi}}}));
        s.set(spinInterp, nw::floatInterpolator(w, 0, spinData));
        // The ring needs the controller's index and the controller needs the ring's, which is why
        // the controller was only reserved above and is written after this.
        const int32_t ring =
            addShape(s, {"Ring", {0, 0, 0}, -1, -1, {}}, annulus(60, 75, 32),
                     glowing(surface("selection_ground.dds", {1, 1, 1}), {0.2f, 0.9f, 0.2f}, spin));
        // The controller drives the ring's texturing property, which addShape adds second after the shape.
        nw::InterpController c;
        c.flags = 0x48;
        c.stop = 4;
        c.target = ring + 2;
        c.interpolator = spinInterp;
        c.operation = 2;
        s.set(spin, nw::textureTransformController(w, c));
        std::vector<int32_t> dots;
        for (int i = 0; i < 4; ++i) {
            // Quarter turns, which put the dots at (67, 0), (0, 67), (-67, 0) and (0, -67), close
            // to the middle of the band between 60 and 75.
            const float a = float(i) * pi / 2;
            dots.push_back(addShape(
                s, {"Dot" + std::to_string(i), {67 * std::cos(a), 67 * std::sin(a), 0}, -1, -1, {}},
                annulus(0, 5, 8), glowing(surface("selection_ground.dds", {1, 1, 1}), {1, 1, 1}, -1)));
        }
        const int32_t dotsNode = s.reserve("NiNode");
        // The four dots get a common parent, so that a single visibility channel on "Dots" shows
        // or hides them together.
        nw::Node d = namedNode("Dots");
        d.children = dots;
        s.set(dotsNode, nw::node(w, d));
        nw::Node scene = namedNode("Scene Root");
        scene.children = {ring, dotsNode};
        s.set(root, nw::node(w, scene));
        out.push_back({folder + "selection_ground.nif", s.file({root})});
    }
    out.push_back({folder + "selection_ground.dds", ddsTexture("DXT5", 64, 64, 4)});

    // Each look is a colour on the ring, a pulse of its alpha and the dots shown or hidden.
    struct Look
    {
        // Also the source of the clip's name, so it must end in a three-character extension such
        // as ".kf".
        const char* file;
        nw::Vec3 colour;
        bool dots;
        uint32_t id;
    };
    const Look looks[] = {
        {"Selection_Default.kf", {0.8f, 0.8f, 0.8f}, true, 0},
        {"Selection_NoDots.kf", {0.8f, 0.8f, 0.8f}, false, 1},
        {"Selection_AllRed.kf", {0.9f, 0.15f, 0.1f}, true, 2},
        {"Selection_AllYelo.kf", {0.9f, 0.85f, 0.1f}, true, 3},
        {"Selection_AllGreen_Pulse.kf", {0.2f, 0.9f, 0.2f}, true, 4},
    };
    std::vector<nw::KfmSequence> sequences;
    std::vector<uint32_t> ids;
    // Gathered in a loop of its own, because the kfmSequence calls below need the complete list
    // from the first look on.
    for (const Look& l : looks)
        ids.push_back(l.id);
    for (const Look& l : looks) {
        // Cuts off the last three characters: "Selection_Default.kf" becomes the clip name
        // "Selection_Default".
        Clip clip{std::string(l.file).substr(0, std::string(l.file).size() - 3),
                  0,
                  1,
                  0,
                  {{0, "start"}, {1, "end"}},
                  {}};
        Channel colour;
        colour.node = "Ring";
        colour.kind = Channel::Emissive;
        // Two equal keys hold the look's colour steady from start to stop.
        colour.colours = {{0, l.colour}, {1, l.colour}};
        Channel alpha;
        alpha.node = "Ring";
        alpha.kind = Channel::Alpha;
        // The dip to 0.6 comes at 0.5 s, together with the widest point of the scale channel
        // below, and both return to 1 at the end, so the pulse can loop.
        alpha.floats = {{0, 1}, {0.5f, 0.6f}, {1, 1}};
        Channel dots;
        dots.node = "Dots";
        dots.kind = Channel::Visibility;
        // A single key at 0 settles visibility for the whole clip. It is written in the looks with
        // dots as well, so that they bring the dots back after a look that hid them.
        dots.visibility = {{0, uint8_t(l.dots ? 1 : 0)}};
        Channel scale;
        scale.node = "Ring";
        scale.scales = {{0, 1}, {0.5f, 1.05f}, {1, 1}};
        clip.channels = {scale, colour, alpha, dots};
        out.push_back({folder + l.file, kfFile({clip})});
        sequences.push_back(kfmSequence(l.id, l.file, 0, ids));
    }
    out.push_back({folder + "selection_ground.kfm", kfmFile("selection_ground.nif", sequences)});
}

namespace {

// What sets one particle effect apart: its emitter, its motion, its colours and its timing.
struct EffectSpec
{
    std::string name; // the folder, the model and its texture under Art/Effects
    // The defaults in this struct are those of the fire, which sets nothing but its name; changing
    // one changes the fire and whatever other effect does not override it.
    float speed = 6, speedVariation = 2, declinationVariation = 0.3f;
    nw::Col4 colour{1, 0.6f, 0.2f, 1};
    nw::Col4 fadeTo{0.4f, 0.1f, 0.05f, 0};
    float radius = 1.5f, radiusVariation = 0.5f;
    float lifeSpan = 1.6f, lifeSpanVariation = 0.4f;
    float gravity = 4; // along +z; negative pulls down
    // Pairs of time in seconds and particles per second. It must not be empty: particleEffect
    // takes the first rate as the interpolator's starting value.
    std::vector<std::pair<float, float>> birthRate{{0, 30}, {1, 20}, {2, 30}};
    float stop = 2;        // the controllers' stop time
    uint16_t flags = 0x48; // active, looping; with 0x04 it plays once
    uint16_t alphaFlags = 0x000D;
};

// Writes one particle system with its emitter node. The system lists modifiers, which act on the
// particles, and heads a chain of controllers, which drive some of those modifiers over time. The
// controllers find their modifier by name, so the strings in both halves must stay the same.
Bytes particleEffect(const EffectSpec& spec)
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    const int32_t system = s.reserve("NiParticleSystem");
    const int32_t emitterNode = s.reserve("NiNode");

    // Room for the particles alive at one time. The fire at 30 a second with a life of 1.6 s comes
    // to 48, and so does the explosion at 160 a second for 0.3 s. A denser effect needs a larger
    // number here.
    const uint16_t capacity = 48;
    nw::PSysData data;
    data.vertexCount = capacity;
    data.activeCount = 0;
    data.radius = 12;
    // One entry for each particle slot, so the length must equal the capacity.
    data.rotationSpeeds.assign(capacity, 0.5f);
    const int32_t dataBlock = s.add("NiPSysData", nw::psysData(w, data));

    // Modifiers in the order they run.
    std::vector<int32_t> modifiers;
    uint32_t order = 0;
    // Hands out the order numbers, counting up with each call. The modifiers are created and
    // pushed one at a time, so the numbers 0 to 7 match their places in the list; to change the
    // running order, move the statements.
    auto modifier = [&](const std::string& name) {
        nw::Modifier m;
        m.name = name;
        m.order = order++;
        m.target = system;
        return m;
    };
    nw::Emitter e;
    // Assigns only the Modifier part of the emitter, that is the name, order and target; the
    // emitter's own fields are set one by one below.
    static_cast<nw::Modifier&>(e) = modifier("FireEmitter");
    e.speed = spec.speed;
    e.speedVariation = spec.speedVariation;
    e.declinationVariation = spec.declinationVariation;
    // A spread of pi to either side covers the full circle, so particles leave in all directions
    // round the axis.
    e.planarAngleVariation = pi;
    e.colour = spec.colour;
    e.radius = spec.radius;
    e.radiusVariation = spec.radiusVariation;
    e.lifeSpan = spec.lifeSpan;
    e.lifeSpanVariation = spec.lifeSpanVariation;
    const int32_t emitter = s.add("NiPSysSphereEmitter", nw::psysSphereEmitter(w, e, emitterNode, 3));
    modifiers.push_back(emitter);
    modifiers.push_back(
        s.add("NiPSysAgeDeathModifier", nw::psysAgeDeathModifier(w, modifier("Death"), false, -1)));
    nw::Gravity lift;
    lift.object = emitterNode;
    // The sign goes into the axis and the size into the strength: gravity -30 becomes axis (0, 0,
    // -1) with strength 30, and 4 becomes (0, 0, 1) with strength 4.
    lift.axis = {0, 0, spec.gravity < 0 ? -1.0f : 1.0f};
    lift.strength = std::abs(spec.gravity);
    modifiers.push_back(s.add("NiPSysGravityModifier", nw::psysGravityModifier(w, modifier("Lift"), lift)));
    modifiers.push_back(s.add("NiPSysPositionModifier", nw::psysPositionModifier(w, modifier("Position"))));
    modifiers.push_back(
        s.add("NiPSysGrowFadeModifier", nw::psysGrowFadeModifier(w, modifier("GrowFade"), 0.2f, 0, 0.6f, 0)));
    // The key times run over a particle's life, from 0 at birth to 1 at death, and not over the
    // effect's seconds.
    const int32_t colours = s.add("NiColorData", nw::colorData(w, {1, {{0, spec.colour}, {1, spec.fadeTo}}}));
    modifiers.push_back(s.add("NiPSysColorModifier", nw::psysColorModifier(w, modifier("Colour"), colours)));
    nw::Rotation spin;
    spin.speed = 1;
    spin.speedVariation = 0.5f;
    spin.randomSign = true;
    modifiers.push_back(s.add("NiPSysRotationModifier", nw::psysRotationModifier(w, modifier("Spin"), spin)));
    modifiers.push_back(
        s.add("NiPSysBoundUpdateModifier", nw::psysBoundUpdateModifier(w, modifier("Bounds"), 0)));

    // Controllers: the emitter's birth rate and active keys, the lift's strength, then the update.
    const int32_t emitterCtlr = s.reserve("NiPSysEmitterCtlr");
    const int32_t gravityCtlr = s.reserve("NiPSysGravityStrengthCtlr");
    const int32_t update = s.reserve("NiPSysUpdateCtlr");
    const int32_t birthRate = s.reserve("NiFloatInterpolator");
    nw::KeyList<float> rates;
    for (const auto& [time, rate] : spec.birthRate) {
        nw::Key<float> key;
        key.time = time;
        key.value = rate;
        rates.keys.push_back(key);
    }
    const int32_t rateKeys = s.add("NiFloatData", nw::floatData(w, rates));
    // The value given beside the keys is the first key's rate, so both agree at the start.
    s.set(birthRate, nw::floatInterpolator(w, spec.birthRate.front().second, rateKeys));
    const int32_t active = s.reserve("NiBoolInterpolator");
    // A single key of 1 at time 0 keeps the emitter switched on throughout; the birth rate alone
    // decides when particles appear.
    const int32_t activeKeys = s.add("NiBoolData", nw::boolData(w, {5, {{0, 1}}}));
    s.set(active, nw::boolInterpolator(w, true, activeKeys));
    // Has no keys (-1) and holds a constant. It must equal lift.strength, as the controller using
    // it drives that very value.
    const int32_t strength =
        s.add("NiFloatInterpolator", nw::floatInterpolator(w, std::abs(spec.gravity), -1));
    // The controllers form a chain through next: emitter, then gravity strength, then update. The
    // geometry below points to the first; a controller left out of the chain would not be reached.
    nw::PSysController ec;
    ec.next = gravityCtlr;
    ec.flags = spec.flags;
    ec.stop = spec.stop;
    ec.target = system;
    ec.interpolator = birthRate;
    ec.modifierName = "FireEmitter";
    s.set(emitterCtlr, nw::psysEmitterController(w, ec, active));
    // Starts as a copy, so flags, stop time and target are the emitter controller's; just the
    // link, the interpolator and the modifier's name change.
    nw::PSysController gc = ec;
    gc.next = update;
    gc.interpolator = strength;
    gc.modifierName = "Lift";
    s.set(gravityCtlr, nw::psysModifierController(w, gc, -1));
    // The last in the chain, so next is not set. It needs no interpolator either.
    nw::TimeController uc;
    uc.flags = spec.flags;
    uc.stop = spec.stop;
    uc.target = system;
    s.set(update, nw::psysUpdateController(w, uc));

    nw::Geometry g;
    g.name = spec.name;
    g.data = dataBlock;
    g.controller = emitterCtlr;
    nw::SourceTexture tex;
    // Built from the effect's name, so the caller has to add a texture of the same name beside the
    // model.
    tex.fileName = spec.name + ".dds";
    const int32_t source = s.add("NiSourceTexture", nw::sourceTexture(w, tex));
    nw::TexturingProperty texturing;
    // The slot is empty until it is given a TexDesc; only then may its source be set through it.
    texturing.slots[0] = nw::TexDesc{};
    texturing.slots[0]->source = source;
    g.properties = {s.add("NiTexturingProperty", nw::texturingProperty(w, texturing)),
                    s.add("NiAlphaProperty", nw::alphaProperty(w, {}, spec.alphaFlags, 0)),
                    s.add("NiZBufferProperty", nw::zBufferProperty(w, {}, 1, 3)),
                    s.add("NiVertexColorProperty", nw::vertexColorProperty(w, {}, 0, 2, 0))};
    s.set(system, nw::particleSystem(w, g, true, modifiers));
    s.set(emitterNode, nw::node(w, namedNode("FireEmitterNode", {0, 0, 2})));
    nw::Node scene = namedNode("Scene Root");
    scene.children = {system, emitterNode};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

} // namespace

void addParticleEffect(ArtFiles& out)
{
    // Fire: a looping plume that rises, glowing (source alpha plus one).
    EffectSpec fire;
    fire.name = "SampleFire";
    out.push_back({"Art/Effects/SampleFire/SampleFire.nif", particleEffect(fire)});
    out.push_back({"Art/Effects/SampleFire/SampleFire.dds", ddsTexture("DXT5", 32, 32, 5)});

    // A battle's explosion of dirt: one burst in the first 0.3 s, thrown up and out, falling back as
    // brown clods and dust that is blended over the ground rather than glowing.
    EffectSpec dirt;
    dirt.name = "SampleExplosion";
    dirt.speed = 22;
    dirt.speedVariation = 8;
    dirt.declinationVariation = 0.7f;
    dirt.colour = {0.55f, 0.42f, 0.28f, 1};
    dirt.fadeTo = {0.4f, 0.34f, 0.28f, 0};
    dirt.radius = 1.8f;
    dirt.radiusVariation = 0.8f;
    dirt.lifeSpan = 1.1f;
    dirt.lifeSpanVariation = 0.3f;
    dirt.gravity = -30;
    // A steady 160 a second up to 0.3 s, cut to 0 within a hundredth of a second. The last key
    // lies at the stop time of 0.6 s, so the rate is defined to the end.
    dirt.birthRate = {{0, 160}, {0.3f, 160}, {0.31f, 0}, {0.6f, 0}};
    dirt.stop = 0.6f;
    // 0x48 with 0x04 added, which makes the burst play once instead of looping.
    dirt.flags = 0x4C;
    dirt.alphaFlags = 0x00ED;
    out.push_back({"Art/Effects/SampleExplosion/SampleExplosion.nif", particleEffect(dirt)});
    out.push_back({"Art/Effects/SampleExplosion/SampleExplosion.dds",
                   tintedTexture("DXT5", 32, 32, 55, {0.6f, 0.47f, 0.32f}, 0.7f)});
}

namespace {

// Builds the head, camera and lights that the clips of leaderClip move. The many reservations at
// the top are needed because manager, palette, root and nodes all refer to one another before they
// are written.
Bytes leaderModel()
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    const int32_t manager = s.reserve("NiControllerManager");
    const int32_t multi = s.reserve("NiMultiTargetTransformController");
    const int32_t palette = s.reserve("NiDefaultAVObjectPalette");
    const int32_t headNode = s.reserve("NiNode");
    const int32_t jaw = s.reserve("NiNode");
    const int32_t camera = s.reserve("NiCamera");
    const int32_t key = s.reserve("NiDirectionalLight");
    const int32_t fill = s.reserve("NiAmbientLight");

    // The face: a head whose two morph targets (a smile and a frown) a morpher blends.
    Mesh head = sphere({0, 0, 0}, 10, 10, 16);
    // Reserved before the face, which stores its index; the morpher in turn is written once the
    // face, its target, exists.
    const int32_t morpher = s.reserve("NiGeomMorpherController");
    const int32_t face = addShape(s, {"Face", {0, 0, 0}, -1, morpher, {}}, head,
                                  surface("SampleLeader.dds", {1, 0.9f, 0.85f}));
    nw::MorphData morphs;
    morphs.vertexCount = uint32_t(head.vertices.size());
    for (const char* name : {"Base", "Smile", "Frown"}) {
        nw::MorphData::Morph m;
        m.frameName = name;
        for (const auto& v : head.vertices) {
            const float lift =
                std::string(name) == "Base" ? 0.0f : (std::string(name) == "Smile" ? 0.6f : -0.6f);
            // Moves only vertices that are both low (z below -3) and to the side (x beyond 3
            // either way): one at (5, -7, -5) rises by 0.6 in Smile and drops by 0.6 in Frown,
            // while one at x 0 stays. A zero is still pushed for the others, because a target
            // needs an entry for each vertex of the head.
            m.vectors.push_back({0, 0, v[2] < -3 && std::abs(v[0]) > 3 ? lift : 0.0f});
        }
        morphs.morphs.push_back(m);
    }
    const int32_t morphData = s.add("NiMorphData", nw::morphData(w, morphs));
    std::vector<int32_t> weights;
    // One weight per morph, in the order Base, Smile, Frown. Base is at 1 and the others at 0, so
    // the face is neutral; the equal keys at 0 and 2 span the morpher's running time.
    for (float weight : {1.0f, 0.0f, 0.0f}) {
        const int32_t interp = s.reserve("NiFloatInterpolator");
        const int32_t keys = s.add("NiFloatData", nw::floatData(w, {1, {{0, weight}, {2, weight}}}));
        s.set(interp, nw::floatInterpolator(w, weight, keys));
        weights.push_back(interp);
    }
    nw::GeomMorpherController mc;
    mc.flags = 0x48;
    mc.stop = 2;
    mc.target = face;
    mc.data = morphData;
    mc.alwaysUpdate = 1;
    mc.interpolators = weights;
    s.set(morpher, nw::geomMorpherController(w, mc));

    // leaderClip repeats this offset, and the jaw's (0, -2, -7), as translation keys. Change them
    // in both places, or the head will jump when a clip starts.
    nw::Node h = namedNode("Head", {0, 0, 30});
    h.children = {face, jaw};
    s.set(headNode, nw::node(w, h));
    s.set(jaw, nw::node(w, namedNode("Jaw", {0, -2, -7})));

    // The camera looks along +y from in front of the face; its node's x axis is the view direction.
    s.set(camera, nw::camera(w, lookingAlongY("LeaderCamera", {0, -60, 30}, 0.3f, 0.4f, 400, root)));
    nw::Light keyLight;
    keyLight.name = "Key_Diffuse";
    keyLight.translation = {40, -40, 60};
    keyLight.diffuse = {1, 0.95f, 0.85f};
    keyLight.affectedNodes = {root};
    // A directional light stores no fields beyond those common to lights, so the ambient light's
    // writer serves for it too.
    s.set(key, nw::ambientLight(w, keyLight));
    nw::Light ambient;
    ambient.name = "Ambient";
    ambient.dimmer = 0.8f;
    ambient.ambient = ambient.diffuse = {0.45f, 0.45f, 0.5f};
    s.set(fill, nw::ambientLight(w, ambient));

    // The manager owns no sequences here (they come from KF files) but names the animated objects.
    setAnimationManager(s, manager, multi, root, palette, {headNode, jaw});
    // Maps names to blocks for the manager. The names must equal those of the nodes, since the
    // clips ask for "Head" and "Jaw".
    s.set(palette,
          nw::defaultAVObjectPalette(
              w, root, {{"Scene Root", root}, {"Head", headNode}, {"Jaw", jaw}, {"LeaderCamera", camera}}));

    nw::Node scene = namedNode("Scene Root");
    scene.controller = manager;
    scene.children = {headNode, camera, key, fill};
    scene.effects = {key, fill};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

Bytes backgroundModel()
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    const int32_t uv = s.reserve("NiUVController");
    // Only the first of the four key lists is filled: it shifts the texture by one whole width in
    // 10 s. As the texture repeats after that distance, the loop has no visible seam.
    const int32_t uvData =
        s.add("NiUVData", nw::uvData(w, {nw::KeyList<float>{1, {{0, 0}, {10, 1}}}, nw::KeyList<float>{},
                                         nw::KeyList<float>{}, nw::KeyList<float>{}}));
    // Stands at y 40, beyond the head at the origin for a camera that looks along +y.
    Mesh wall = box({-80, 40, -10}, {80, 42, 90});
    const int32_t backdrop = addShape(s, {"Backdrop", {0, 0, 0}, -1, uv, {}}, wall,
                                      lit(surface("Background.tga", {1, 1, 1}), {0.3f, 0.3f, 0.3f}));
    nw::InterpController c;
    c.flags = 0x48;
    c.stop = 10;
    c.target = backdrop;
    c.data = uvData;
    s.set(uv, nw::uvController(w, c));

    nw::SourceTexture glowSource;
    glowSource.fileName = "Background.tga";
    const int32_t glowTexture = s.add("NiSourceTexture", nw::sourceTexture(w, glowSource));
    nw::TextureEffect glow;
    glow.name = "WindowGlow";
    glow.translation = {0, 0, 80};
    glow.affectedNodes = {backdrop};
    glow.textureType = 3;
    glow.source = glowTexture;
    const int32_t effect = s.add("NiTextureEffect", nw::textureEffect(w, glow));
    nw::PointLight candle;
    candle.name = "Candle";
    candle.translation = {-30, 20, 10};
    candle.diffuse = {1, 0.7f, 0.4f};
    candle.linear = 0.02f;
    const int32_t point = s.add("NiPointLight", nw::pointLight(w, candle));
    // Copies the candle to keep its colour and falloff, then changes the name and place and adds
    // the cone's angle and exponent.
    nw::PointLight spot = candle;
    spot.name = "Spot";
    spot.translation = {0, -20, 80};
    spot.cutoff = 0.6f;
    spot.exponent = 2;
    const int32_t spotLight = s.add("NiSpotLight", nw::spotLight(w, spot));

    nw::Node scene = namedNode("Scene Root");
    scene.children = {backdrop, effect, point, spotLight};
    scene.effects = {effect, point, spotLight};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

// Makes a clip that leaves the neutral pose and comes back to it, so any of the leader's clips can
// follow another without a jump. The jaw peaks at a third of the length and the nod at half: in
// the greeting of 2 s that is 0.67 s and 1 s. A negative nod tips the head the other way.
Clip leaderClip(const std::string& name, float length, uint32_t cycle, float nod, float jawOpen)
{
    Clip clip{name, 0, length, cycle, {{0, "start"}, {length, "end"}}, {}};
    Channel head;
    head.node = "Head";
    head.rotations = {{0, turnX(0)}, {length / 2, turnX(nod)}, {length, turnX(0)}};
    head.translations = {{0, {0, 0, 30}}};
    Channel jaw;
    jaw.node = "Jaw";
    jaw.rotations = {{0, turnX(0)}, {length / 3, turnX(jawOpen)}, {length, turnX(0)}};
    jaw.translations = {{0, {0, -2, -7}}};
    clip.channels = {head, jaw};
    return clip;
}

} // namespace

namespace {

// A ramp from 0 to 1 with flat ends, used for soft edges when painting. Halfway between the edges
// it gives 0.5, a quarter of the way about 0.16. The edges must differ, or it divides by zero.
float smooth(float edge0, float edge1, float x)
{
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

// Mixes per channel: t = 0 gives a, t = 1 gives b. Unlike the blend of three floats above, it does
// not clamp, so callers keep t between 0 and 1.
Rgbf blend(const Rgbf& a, const Rgbf& b, float t)
{
    return {a[0] + (b[0] - a[0]) * t, a[1] + (b[1] - a[1]) * t, a[2] + (b[2] - a[2]) * t};
}

// Inside an ellipse about (cu, cv) with half axes ru, rv: 1 at its middle, 0 outside, a soft rim.
float ellipse(float u, float v, float cu, float cv, float ru, float rv)
{
    // Measures the distance in half axes, so 1 is the rim whatever the shape. Up to 0.8 the result
    // is 1, and from there it fades to 0 at the rim.
    const float du = (u - cu) / ru, dv = (v - cv) / rv;
    return 1 - smooth(0.8f, 1.0f, std::sqrt(du * du + dv * dv));
}

// The leader's face on the head sphere's texture: u runs round the head (the face looks at the camera at
// u = 0.75), v from the crown (0) to the chin (1). Skin, dark hair over the crown and the back, brows,
// eyes with their whites, a nose's shade, lips and a short beard.
Rgbf leaderFace(float u, float v)
{
    const Rgbf skin{0.86f, 0.66f, 0.52f}, hair{0.22f, 0.14f, 0.09f}, lips{0.62f, 0.30f, 0.28f};
    // Distance from the middle of the face, from -0.75 to 0.25 over the texture. It does not wrap
    // round, nor need it: from 0.21 on everything is hair, so both edges of the picture get the
    // same colour and meet without a seam.
    const float du = u - 0.75f;
    Rgbf c = blend(skin, {0.70f, 0.50f, 0.40f}, smooth(0.08f, 0.22f, std::abs(du))); // shade toward the sides
    // Hair: the crown, and everything behind the ears.
    const float hairline = 0.30f + 0.06f * std::cos(du * 18);
    // The larger of two masks wins, so either being above the hairline or far enough round the
    // side is enough for hair. The hairline lies at v 0.36 in the middle of the face and climbs to
    // about 0.24 toward the sides.
    c = blend(
        c, hair,
        std::max(1 - smooth(hairline - 0.02f, hairline + 0.02f, v), smooth(0.17f, 0.21f, std::abs(du))));
    for (const float side : {-1.0f, 1.0f}) {
        c = blend(c, hair, ellipse(u, v, 0.75f + side * 0.055f, 0.385f, 0.035f, 0.010f)); // brows
        // White, iris and pupil share a centre and shrink in turn. Each is painted over the one
        // before, so their order matters.
        c = blend(c, {0.95f, 0.95f, 0.92f}, ellipse(u, v, 0.75f + side * 0.055f, 0.43f, 0.030f, 0.020f));
        c = blend(c, {0.20f, 0.35f, 0.45f}, ellipse(u, v, 0.75f + side * 0.055f, 0.43f, 0.013f, 0.016f));
        c = blend(c, {0.05f, 0.05f, 0.05f}, ellipse(u, v, 0.75f + side * 0.055f, 0.43f, 0.006f, 0.008f));
    }
    c = blend(c, {0.66f, 0.46f, 0.36f}, 0.6f * ellipse(u, v, 0.75f, 0.53f, 0.018f, 0.035f));         // nose
    // The second factor cuts the ellipse off above v 0.62 to 0.66, which keeps the beard below the
    // mouth. The lips are painted after it and so stay uncovered.
    c = blend(c, hair, 0.85f * ellipse(u, v, 0.75f, 0.70f, 0.09f, 0.07f) * smooth(0.62f, 0.66f, v)); // beard
    c = blend(c, lips, ellipse(u, v, 0.75f, 0.615f, 0.045f, 0.014f));
    return c;
}

// The hall behind the leader: panelled wood below, a plastered wall with a tall window of evening sky.
Rgbf leaderHall(float u, float v)
{
    const Rgbf wood{0.36f, 0.22f, 0.12f}, plaster{0.72f, 0.64f, 0.50f}, sky{0.55f, 0.62f, 0.82f};
    // Grooves show where the fraction of u * 12 is under 0.08, twelve across the picture; at u =
    // 0.25 the product is 3.0, so a groove begins there. The plaster's mix swings between 0.35 and
    // 0.65, a faint mottling.
    Rgbf c = v > 0.68f ? blend(wood, {0.28f, 0.17f, 0.09f}, std::fmod(u * 12, 1.0f) < 0.08f ? 1.0f : 0.0f)
                       : blend(plaster, {0.62f, 0.54f, 0.42f}, 0.5f + 0.5f * std::sin(u * 40 + v * 7) * 0.3f);
    // Painted after both materials, so it covers the line at v 0.68 where they meet.
    if (v > 0.66f && v < 0.70f)
        c = {0.22f, 0.13f, 0.07f}; // the rail between them
    for (const float centre : {0.3f, 0.7f}) {
        // A hard mask of 0 or 1: each of the two windows is 0.16 wide and runs from v 0.12 to
        // 0.58. Outside it the blend below leaves the wall as it is.
        const float inWindow = std::abs(u - centre) < 0.08f && v > 0.12f && v < 0.58f ? 1.0f : 0.0f;
        c = blend(c, blend(sky, {0.95f, 0.72f, 0.45f}, smooth(0.12f, 0.58f, v)), inWindow);
        // One upright bar at the window's centre and one crossbar at v 0.35, halfway between top
        // and bottom. They must come after the sky, which would otherwise paint over them.
        if (inWindow > 0 && (std::abs(u - centre) < 0.006f || std::abs(v - 0.35f) < 0.008f))
            c = wood; // the window's bars
    }
    return c;
}

} // namespace

void addLeaderhead(ArtFiles& out)
{
    const std::string folder = "Art/Leaderheads/SampleLeader/";
    out.push_back({folder + "SampleLeader.nif", leaderModel()});
    out.push_back({folder + "SampleLeader.dds", paintedTexture(256, 128, leaderFace)});
    out.push_back({folder + "SampleLeader_Background.nif", backgroundModel()});
    out.push_back({folder + "Background.tga", tgaPainting(128, 64, leaderHall)});

    // Sequence 0 greets; 1 to 5 are the idles of the attitudes 4 down to 0; 6 and 7 are gestures.
    out.push_back({folder + "SampleLeader_Greeting.kf", kfFile({leaderClip("Greeting", 2, 2, 0.3f, 0.2f)})});
    std::vector<Clip> idles;
    // The nod grows with the number, from 0.02 for Idle1 to 0.10 for Idle5. Idle number i ends up
    // at index i - 1 in the file, which the sequence loop below relies on.
    for (int i = 1; i <= 5; ++i)
        idles.push_back(leaderClip("Idle" + std::to_string(i), 3, 0, 0.02f * float(i), 0.05f));
    out.push_back({folder + "SampleLeader_Idles.kf", kfFile(idles)});
    out.push_back(
        {folder + "SampleLeader_Gestures.kf",
         kfFile({leaderClip("Agree", 1.5f, 2, 0.4f, 0.1f), leaderClip("Refuse", 1.5f, 2, -0.4f, 0.3f)})});
    // Passed for the five idles only; the greeting and the two gestures are given an empty list.
    std::vector<uint32_t> ids = {0, 1, 2, 3, 4, 5, 6, 7};
    std::vector<nw::KfmSequence> sequences = {kfmSequence(0, "SampleLeader_Greeting.kf", 0, {})};
    for (uint32_t i = 1; i <= 5; ++i)
        sequences.push_back(kfmSequence(i, "SampleLeader_Idles.kf", i - 1, ids));
    sequences.push_back(kfmSequence(6, "SampleLeader_Gestures.kf", 0, {}));
    sequences.push_back(kfmSequence(7, "SampleLeader_Gestures.kf", 1, {}));
    out.push_back({folder + "SampleLeader.kfm", kfmFile("SampleLeader.nif", sequences)});

    // Lasts 10 s, as long as the backdrop's own texture scroll, and starts and ends at the
    // emissive colour the model was built with, so it loops without a flicker.
    Clip dusk{"Dusk", 0, 10, 0, {{0, "start"}, {10, "end"}}, {}};
    Channel light;
    light.node = "Backdrop";
    light.kind = Channel::Emissive;
    light.colours = {{0, {0.3f, 0.3f, 0.3f}}, {5, {0.2f, 0.15f, 0.25f}}, {10, {0.3f, 0.3f, 0.3f}}};
    dusk.channels = {light};
    out.push_back({folder + "SampleLeader_Background.kf", kfFile({dusk})});
    out.push_back(
        {folder + "SampleLeader_Background.kfm",
         kfmFile("SampleLeader_Background.nif", {kfmSequence(0, "SampleLeader_Background.kf", 0, {})})});
}

namespace {

// Finds the archive with this path or adds an empty one, so repeated calls do not create
// duplicates. The returned reference points into out, and a later call that adds an archive may
// move the elements, so finish with one result before asking for the next.
ArtFiles& archiveAt(ArtArchives& out, const std::string& path)
{
    for (ArtArchive& archive : out)
        if (archive.path == path)
            return archive.files;
    out.push_back({path, {}});
    return out.back().files;
}

Bytes lightshipModel()
{
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    // Holds all the parts, so the idle clip can rock the whole ship by one name while the scene
    // root stays still.
    const int32_t ship = s.reserve("NiNode");
    // The hull and mast use the ship's own texture beside it; the sail and pennant name textures that
    // only the shared folders hold, the sail by its old TGA name.
    const int32_t hull = addShape(s, {"Hull", {0, 0, 0}, -1, -1, {}}, box({-6, -2, 0}, {6, 2, 3}),
                                  surface("Lightship.dds", {0.8f, 0.7f, 0.6f}));
    const int32_t mast =
        addShape(s, {"Mast", {0, 0, 0}, -1, -1, {}}, box({-0.2f, -0.2f, 3}, {0.2f, 0.2f, 14}),
                 surface("Lightship.dds", {0.6f, 0.45f, 0.3f}));
    const int32_t sail = addShape(s, {"Sail", {0, 0, 5}, -1, -1, {}}, crossedQuads(6, 8),
                                  cutOut(surface("Sails.tga", {1, 1, 0.95f}), true));
    // Placed at z 13.5, just under the top of the mast at 14.
    const int32_t pennant = addShape(s, {"Pennant", {0, 0, 13.5f}, -1, -1, {}}, crossedQuads(1.5f, 1),
                                     cutOut(surface("Pennant.dds", {1, 1, 1}), true));
    // The lantern that gives the ship its name.
    const int32_t lantern = addShape(s, {"Lantern", {5, 0, 4}, -1, -1, {}}, sphere({0, 0, 0}, 0.5f, 4, 6),
                                     lit(surface("Lightship.dds", {1, 0.9f, 0.5f}), {1, 0.8f, 0.3f}));
    nw::Node body = namedNode("Ship");
    body.children = {hull, mast, sail, pennant, lantern};
    s.set(ship, nw::node(w, body));
    nw::Node scene = namedNode("Scene Root");
    scene.children = {ship};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

// A biplane: a fuselage with two wings, a tail and a propeller, in one piece. It only flies out and back
// on the map, so it needs no clips beyond standing still.
Bytes biplaneModel()
{
    // Two meshes under a "Plane" node, which the idle clip tilts. The boxes are merged by colour,
    // since a mesh is given one vertex colour throughout.
    SceneBuilder s;
    const nw::NifWriter& w = s.w();
    const int32_t root = s.reserve("NiNode");
    Mesh body = box({-6, -1, 2}, {6, 1, 4});
    append(body, box({-6, -0.2f, 4}, {-4.5f, 0.2f, 6.5f}));
    append(body, box({6, -0.2f, 0.8f}, {6.3f, 0.2f, 5.2f}));
    body.colours.assign(body.vertices.size(), {0.45f, 0.4f, 0.3f, 1});
    Mesh wings = box({-2, -8, 2}, {1, 8, 2.6f});
    append(wings, box({-2, -8, 5.5f}, {1, 8, 6.1f}));
    append(wings, box({-6, -3, 3.5f}, {-4.5f, 3, 4}));
    // The struts fill the gap between the wings exactly, from the lower one's top at 2.6 to the
    // upper one's underside at 5.5. Moving a wing means changing these heights too.
    for (const float y : {-6.0f, 6.0f})
        append(wings, box({-0.7f, y - 0.15f, 2.6f}, {-0.3f, y + 0.15f, 5.5f}));
    wings.colours.assign(wings.vertices.size(), {0.85f, 0.75f, 0.35f, 1});
    const int32_t fuselage = addShape(s, {"Fuselage", {0, 0, 0}, -1, -1, {}}, body,
                                      withVertexColours(surface("Biplane.dds", {0.6f, 0.55f, 0.45f})));
    const int32_t planes = addShape(s, {"Wings", {0, 0, 0}, -1, -1, {}}, wings,
                                    withVertexColours(surface("Biplane.dds", {0.9f, 0.8f, 0.5f})));
    nw::Node plane = namedNode("Plane");
    plane.children = {fuselage, planes};
    const int32_t planeNode = s.reserve("NiNode");
    s.set(planeNode, nw::node(w, plane));
    nw::Node scene = namedNode("Scene Root");
    scene.children = {planeNode};
    s.set(root, nw::node(w, scene));
    return s.file({root});
}

} // namespace

void addBiplane(ArtFiles& out)
{
    const std::string folder = "Art/Units/Biplane/";
    out.push_back({folder + "Biplane.nif", biplaneModel()});
    out.push_back({folder + "Biplane.dds", ddsTexture("DXT1", 64, 64, 55)});
    Clip idle{"Idle", 0, 2, 0, {{0, "start"}, {2, "end"}}, {}};
    Channel bob;
    bob.node = "Plane";
    // A tilt of 0.03 radians to either side about x, back at its start after 2 s. The node sits at
    // the origin, so no translation key is given.
    bob.rotations = {{0, turnX(0.03f)}, {1, turnX(-0.03f)}, {2, turnX(0.03f)}};
    idle.channels = {bob};
    out.push_back({folder + "Biplane_Idle.kf", kfFile({idle})});
    out.push_back(
        {folder + "Biplane.kfm", kfmFile("Biplane.nif", {kfmSequence(1000, "Biplane_Idle.kf", 0, {})})});
}

namespace {} // namespace

// Spreads one unit over three archives: the model, its clip and its own texture in the first, the
// shared textures it names in the other two. Reading the ship fully therefore takes a search
// across archives.
void addLightship(ArtArchives& out)
{
    const std::string folder = "Art/Units/Lightship/";
    // Used up before the next archiveAt call, which may add an archive and leave this reference
    // dangling.
    ArtFiles& mod = archiveAt(out, "Iron Vale/Mods/Harbor Lights/Assets/HarborLights1.zpk");
    mod.push_back({folder + "Lightship.nif", lightshipModel()});
    mod.push_back({folder + "Lightship.dds", ddsTexture("DXT1", 64, 64, 41)});
    Clip idle{"Idle", 0, 4, 0, {{0, "start"}, {4, "end"}}, {}};
    Channel rock;
    rock.node = "Ship";
    rock.rotations = {{0, turnX(0.04f)}, {2, turnX(-0.04f)}, {4, turnX(0.04f)}};
    idle.channels = {rock};
    mod.push_back({folder + "Lightship_Idle.kf", kfFile({idle})});
    mod.push_back({folder + "Lightship.kfm",
                   kfmFile("Lightship.nif", {kfmSequence(1000, "Lightship_Idle.kf", 0, {})})});

    // The expansion's sails replace the base game's older, smaller ones.
    archiveAt(out, "Iron Vale/Assets/IronVale1.zpk")
        .push_back({"Art/Shared/Sails.dds", ddsTexture("DXT5", 64, 64, 42)});
    // The sails have the same path here as in the archive above but measure 32 instead of 64, so
    // the size shows which of the two was picked.
    ArtFiles& base = archiveAt(out, "Assets/Assets1.zpk");
    base.push_back({"Art/Shared/Sails.dds", ddsTexture("DXT5", 32, 32, 43)});
    base.push_back({"Art/Interface/TeamColor/Pennant.dds", ddsTexture("DXT1", 32, 32, 44)});
}

} // namespace vrn::sampledata
