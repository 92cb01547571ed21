/*
 * Turns the linked blocks of a parsed NIF file into a flat render scene of nodes, meshes and
 * particle systems. The roots are walked twice: the first pass gives each reachable object a node
 * and notes it in nodeOf_, the second uses that table to attach geometry, materials and bones.
 * Properties travel down the second walk in a PropertySet, copied for each branch, so an object's
 * own property replaces the inherited one of its kind. Bounds come last, taken from the rest pose
 * and leaving hidden nodes out. Bad links, indices and weights are skipped one by one, so a
 * damaged file still gives a partial scene.
 */
#include "mapview/build_scene.hpp"

#include "mapview/nif_links.hpp"
#include "mapview/pose_math.hpp"
#include "mapview/scene_particles.hpp"
#include "nif/extra_data.hpp"
#include "nif/geometry.hpp"
#include "nif/node.hpp"
#include "nif/particles.hpp"
#include "nif/property.hpp"
#include "nif/skin.hpp"
#include "nif/texture.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>
#include <string_view>

namespace vrn::mapview {

namespace {

using namespace vrn::nif;

// Weight bytes of a skinned vertex add up to this.
constexpr unsigned fullWeight = 255;
// A bone index is one byte.
constexpr size_t maxSkinBones = 256;

// Only A to Z change, whatever the locale. The unsigned char parameter keeps bytes above 127 from
// turning negative.
std::string lower(std::string_view s)
{
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); });
    return out;
}

bool startsWith(std::string_view s, std::string_view prefix)
{
    // substr shortens the count to what is there, so a text shorter than the prefix compares
    // unequal instead of being read past its end.
    return s.substr(0, prefix.size()) == prefix;
}

render::Transform transformOf(const Matrix3& rotation, const Vector3& translation, float scale)
{
    render::Transform t;
    // The matrix elements are copied in the order they are stored, with no transposing, so both
    // types have to agree on rows and columns.
    std::copy(std::begin(rotation.m), std::end(rotation.m), t.rotation.begin());
    t.translation = {translation.x, translation.y, translation.z};
    t.scale = scale;
    return t;
}

render::TextureTransform textureTransformOf(const TexDesc& d)
{
    render::TextureTransform t;
    t.translation = {d.translation.u, d.translation.v};
    t.tiling = {d.tiling.u, d.tiling.v};
    t.rotation = d.rotation;
    t.method = d.transformMethod;
    t.centre = {d.centre.u, d.centre.v};
    t.enabled = d.hasTransform;
    return t;
}

// What the meshes below an object inherit: at most one property of each kind, and the nodes that carry
// the material and the texturing property.
struct PropertySet
{
    // These point into the file's blocks and are not owned. Null means that neither the object nor
    // anything above it carries a property of that kind.
    const NiMaterialProperty* material = nullptr;
    const NiTexturingProperty* texturing = nullptr;
    const NiAlphaProperty* alpha = nullptr;
    const NiVertexColorProperty* vertexColour = nullptr;
    const NiZBufferProperty* zBuffer = nullptr;
    const NiStencilProperty* stencil = nullptr;
    // The node where the property was found, which may lie well above the mesh that uses it; -1
    // while there is none.
    int32_t materialNode = -1;
    int32_t texturingNode = -1;
};

// Holds the tables shared by the two walks. convertNodes has to run for all roots before the first
// collectGeometry, and computeBounds after the last.
class Builder
{
public:
    Builder(const File& file, render::Scene& scene)
        : file_(file), scene_(scene), nodeOf_(file.blocks.size(), -1)
    {}

    void convertNodes(Link root);
    void collectGeometry(Link root);
    void computeBounds();

private:
    const File& file_;
    render::Scene& scene_;
    std::vector<int32_t> nodeOf_;              // block index to node index, -1 for none
    std::vector<uint8_t> collected_;           // blocks whose geometry was collected
    std::vector<render::Transform> restWorld_; // the rest pose's world transforms

    int32_t nodeOfLink(Link link) const
    {
        // The sign is tested before the cast, since a negative link would turn into a huge index.
        // A bad link and a block without a node both give -1.
        return link >= 0 && uint64_t(link) < nodeOf_.size() ? nodeOf_[size_t(link)] : -1;
    }
    void takeProperties(const NiAVObject& object, int32_t node, PropertySet& set) const;
    render::Material makeMaterial(const NiGeometry& geometry, const PropertySet& set, uint32_t* uvSet) const;
    void convertGeometry(const NiGeometry& geometry, int32_t node, const PropertySet& set);
    void skin(const NiGeometry& geometry, render::Scene::Mesh& mesh) const;
    void computeMeshBounds(render::Scene::Mesh& mesh) const;
};

// A hostile file may link a node to itself or nest nodes deeper than the call stack allows, so both walks
// keep their own stack. Entries are checked when they are taken off it, which visits blocks in the same
// order as a recursive walk would.
void Builder::convertNodes(Link root)
{
    struct Entry
    {
        Link block;
        int32_t parent;
    };
    std::vector<Entry> stack{{root, -1}};
    while (!stack.empty()) {
        const Entry entry = stack.back();
        stack.pop_back();
        const auto* object = blockAs<NiAVObject>(file_, entry.block);
        // The null test has to come first: only a link that led to an object may index nodeOf_.
        // The second test ends link cycles and leaves a shared block with the parent that reached
        // it first.
        if (object == nullptr || nodeOf_[size_t(entry.block)] >= 0)
            continue;
        // A child is pushed only after its parent has its index, so a parent's index is lower than
        // that of its children throughout scene_.nodes.
        const int32_t index = int32_t(scene_.nodes.size());
        render::Scene::Node node;
        node.name = object->name;
        node.parent = entry.parent;
        node.local = transformOf(object->rotation, object->translation, object->scale);
        node.hidden = object->flags & 1;
        node.block = entry.block;
        scene_.nodes.push_back(std::move(node));
        // Names need not be unique, so each maps to a list of nodes, in the order they were
        // visited.
        scene_.names[std::string(object->name)].push_back(index);
        nodeOf_[size_t(entry.block)] = index;
        if (const auto* n = dynamic_cast<const NiNode*>(object))
            for (auto child = n->children.rbegin(); child != n->children.rend(); ++child)
                stack.push_back({*child, index});
    }
}

void Builder::collectGeometry(Link root)
{
    // Computed on the first call and reused for the later roots, so nodes added after that would
    // have no entry. computeMeshBounds indexes it by node.
    if (restWorld_.empty())
        restWorld_ = scene_.worldTransforms(scene_.restPose());
    // Later calls find the size already right, and the marks of the earlier roots are kept.
    collected_.resize(file_.blocks.size(), 0);
    struct Entry
    {
        Link block;
        PropertySet set;
    };
    // Each entry has its own copy of the set, so a property found on one branch does not reach its
    // siblings.
    std::vector<Entry> stack{{root, {}}};
    while (!stack.empty()) {
        Entry entry = std::move(stack.back());
        stack.pop_back();
        const auto* object = blockAs<NiAVObject>(file_, entry.block);
        // Each block once: a block shared by two parents belongs to the first, as its node does.
        if (object == nullptr || collected_[size_t(entry.block)])
            continue;
        collected_[size_t(entry.block)] = 1;
        const int32_t node = nodeOf_[size_t(entry.block)];
        if (node < 0)
            continue;
        // Counts objects whose own flag is set, not those that are hidden only through a parent.
        if (object->flags & 1)
            ++scene_.hiddenCount;
        // Done before the object is turned into anything and before its children are pushed, so
        // both see its own properties on top of the inherited ones.
        takeProperties(*object, node, entry.set);
        // A particle system is also an NiGeometry, so it has to be tested first or it would be
        // converted as a mesh.
        if (const auto* system = dynamic_cast<const NiParticleSystem*>(object)) {
            ++scene_.particleSystemCount;
            scene_.particleSystems.push_back(convertParticleSystem(
                file_, *system, node, makeMaterial(*system, entry.set, nullptr), nodeOf_));
        } else if (const auto* geometry = dynamic_cast<const NiGeometry*>(object)) {
            convertGeometry(*geometry, node, entry.set);
        } else if (const auto* n = dynamic_cast<const NiNode*>(object)) {
            for (auto child = n->children.rbegin(); child != n->children.rend(); ++child)
                stack.push_back({*child, entry.set});
        }
    }
}

// Replaces the inherited property of each kind the object carries itself; kinds it lacks stay as
// they came down. If one object lists two of a kind, the later wins. A link that gives no property
// fails every cast and changes nothing.
void Builder::takeProperties(const NiAVObject& object, int32_t node, PropertySet& set) const
{
    for (Link link : object.properties) {
        const NiObject* property = blockAs<NiProperty>(file_, link);
        if (auto* m = dynamic_cast<const NiMaterialProperty*>(property)) {
            set.material = m;
            set.materialNode = node;
        } else if (auto* t = dynamic_cast<const NiTexturingProperty*>(property)) {
            set.texturing = t;
            set.texturingNode = node;
        } else if (auto* a = dynamic_cast<const NiAlphaProperty*>(property)) {
            set.alpha = a;
        } else if (auto* v = dynamic_cast<const NiVertexColorProperty*>(property)) {
            set.vertexColour = v;
        } else if (auto* z = dynamic_cast<const NiZBufferProperty*>(property)) {
            set.zBuffer = z;
        } else if (auto* s = dynamic_cast<const NiStencilProperty*>(property)) {
            set.stencil = s;
        }
    }
}

// Starts from the defaults of render::Material and overwrites only what the properties in the set
// cover. uvSet may be null; it is written only when a base texture slot is present, so the caller
// sets its own default first.
render::Material Builder::makeMaterial(const NiGeometry& geometry, const PropertySet& set,
                                       uint32_t* uvSet) const
{
    render::Material m;
    m.shader = geometry.shaderName;
    const bool leader = startsWith(m.shader, "TLeaderheadShader");
    if (const NiMaterialProperty* p = set.material) {
        m.ambient = {p->ambient.r, p->ambient.g, p->ambient.b};
        m.diffuse = {p->diffuse.r, p->diffuse.g, p->diffuse.b};
        m.emissive = {p->emissive.r, p->emissive.g, p->emissive.b};
        m.alpha = p->alpha;
    }
    if (const NiTexturingProperty* p = set.texturing) {
        using Slot = NiTexturingProperty::SlotIndex;
        // A detail map takes over as the base when the base slot is empty. baseSlot records which
        // of the two was used.
        const bool useDetail = !p->slots[Slot::Base].present && p->slots[Slot::Detail].present;
        m.baseSlot = useDetail ? Slot::Detail : Slot::Base;
        const auto& base = p->slots[m.baseSlot];
        if (base.present) {
            if (uvSet)
                *uvSet = base.texture.uvSet;
            m.baseTransform = textureTransformOf(base.texture);
            m.baseClamp = uint8_t(std::min<uint32_t>(base.texture.clampMode, 3));
            const auto* source = blockAs<NiSourceTexture>(file_, base.texture.source);
            // The transform and clamp mode are kept even when the texture names no file; only
            // baseTexture then stays empty.
            if (source && !source->fileName.empty()) {
                m.baseTexture = source->fileName;
                // Compared in lower case, so "TeamColor.dds" counts too.
                m.teamColorBase = startsWith(lower(m.baseTexture), "teamcolor");
            }
        }
        const auto& decal = p->slots[Slot::Decal0];
        const auto* decalSource =
            decal.present ? blockAs<NiSourceTexture>(file_, decal.texture.source) : nullptr;
        if (decalSource && !decalSource->fileName.empty()) {
            m.decalTexture = decalSource->fileName;
            m.decalTransform = textureTransformOf(decal.texture);
            m.decalClamp = uint8_t(std::min<uint32_t>(decal.texture.clampMode, 3));
        }
        if (leader) {
            // Only the entries present in the file are kept; each says its place in the file's list.
            for (const auto& shaderTexture : p->shaderTextures) {
                // The index comes from the file and is used to address a fixed set of maps, so one
                // beyond its end is skipped.
                if (shaderTexture.index >= m.leaderMaps.size())
                    continue;
                const auto* source = blockAs<NiSourceTexture>(file_, shaderTexture.texture.source);
                if (source && !source->fileName.empty())
                    m.leaderMaps[shaderTexture.index] = source->fileName;
            }
        }
    }
    // Blend factors past the last the device knows are capped to it.
    constexpr unsigned lastBlendFactor = 10;
    if (const NiAlphaProperty* p = set.alpha) {
        // The flags pack several fields: bit 0 blending, bits 1 to 4 the source factor, 5 to 8 the
        // destination factor, bit 9 the alpha test and 10 to 12 its function. Flags of 237 give
        // blending on, source 6, destination 7 and the test off.
        m.blend = p->flags & 1;
        m.srcBlend = uint8_t(std::min((p->flags >> 1) & 15u, lastBlendFactor));
        m.dstBlend = uint8_t(std::min((p->flags >> 5) & 15u, lastBlendFactor));
        m.alphaTest = (p->flags >> 9) & 1;
        m.alphaFunc = (p->flags >> 10) & 7;
        m.alphaRef = p->threshold;
    }
    if (const NiVertexColorProperty* p = set.vertexColour) {
        m.vertexColors = p->vertexMode;
        m.lit = p->lightingMode;
    }
    if (const NiZBufferProperty* p = set.zBuffer) {
        m.depthTest = p->flags & 1;
        m.depthWrite = (p->flags >> 1) & 1;
    }
    if (const NiStencilProperty* p = set.stencil)
        m.cull = p->drawMode == 3 ? 2 : p->drawMode == 2 ? 1 : 0;
    // Comes after the properties because it overrules them: depth test and write are forced on,
    // and blending and alpha test go off unless the geometry's name contains "trans" in any case.
    if (leader) {
        const std::string name = lower(geometry.name);
        if (!(name.size() >= 5 && name.find("trans") != std::string::npos)) {
            m.blend = 0;
            m.alphaTest = 0;
        }
        m.depthTest = 1;
        m.depthWrite = 1;
    }
    return m;
}

// Recognises geometry marked by a string extra data beginning with "CutTree", case included.
// convertGeometry leaves such meshes out of the scene.
bool isCutTree(const File& file, const NiGeometry& geometry)
{
    for (Link link : geometry.extraData) {
        const auto* extra = blockAs<NiStringExtraData>(file, link);
        if (extra && startsWith(extra->value, "CutTree"))
            return true;
    }
    return false;
}

// Adds one mesh to the scene, or none when the geometry is marked as a cut tree, has no vertices,
// or is left without a usable triangle.
void Builder::convertGeometry(const NiGeometry& geometry, int32_t node, const PropertySet& set)
{
    if (isCutTree(file_, geometry))
        return;
    const auto* data = blockAs<NiTriBasedGeomData>(file_, geometry.data);
    if (data == nullptr || data->vertices.empty())
        return;
    render::Scene::Mesh mesh;
    mesh.name = geometry.name;
    mesh.node = node;
    uint32_t uvSet = 0;
    mesh.material = makeMaterial(geometry, set, &uvSet);
    mesh.materialNode = set.materialNode;
    mesh.texturingNode = set.texturingNode;

    const size_t count = data->vertices.size();
    // A set number beyond the last falls back to the last: set 3 of a geometry with two sets uses
    // set 1. Without any sets the coordinates keep their default.
    const auto* uvs =
        data->uvSets.empty() ? nullptr : &data->uvSets[std::min<size_t>(uvSet, data->uvSets.size() - 1)];
    mesh.vertices.resize(count);
    for (size_t i = 0; i < count; ++i) {
        render::ModelVertex& v = mesh.vertices[i];
        const Vector3& p = data->vertices[i];
        v.position = {p.x, p.y, p.z};
        // Normals, coordinates and colours may each be shorter than the vertex list, so every one
        // has its own range test. A missing normal points along +z.
        if (i < data->normals.size()) {
            const Vector3& n = data->normals[i];
            v.normal = render::normalize({n.x, n.y, n.z});
        } else {
            v.normal = {0, 0, 1};
        }
        if (uvs && i < uvs->size())
            v.uv = {(*uvs)[i].u, (*uvs)[i].v};
        if (i < data->colours.size()) {
            const Colour4& c = data->colours[i];
            v.colour = {colourByte(c.r), colourByte(c.g), colourByte(c.b), colourByte(c.a)};
        }
    }
    // Needs the vertices in place, as it writes their bone bytes, and has to precede
    // computeMeshBounds, which picks its method by mesh.skinned.
    skin(geometry, mesh);

    for (const Triangle& t : data->triangles()) {
        // One index out of range drops the whole triangle, so the renderer never gets an index
        // past the vertices.
        if (t.a < count && t.b < count && t.c < count)
            mesh.indices.insert(mesh.indices.end(), {t.a, t.b, t.c});
    }
    if (mesh.indices.empty())
        return;
    computeMeshBounds(mesh);
    scene_.meshes.push_back(std::move(mesh));
}

// Gives each vertex its four strongest bones as byte indices and byte weights. When the skin data
// is missing or its bone count disagrees with the instance, the mesh is left rigid and follows its
// node.
void Builder::skin(const NiGeometry& geometry, render::Scene::Mesh& mesh) const
{
    const auto* instance = blockAs<NiSkinInstance>(file_, geometry.skinInstance);
    const auto* data = instance ? blockAs<NiSkinData>(file_, instance->data) : nullptr;
    // A skin without bones could place no vertex: the mesh stays rigid.
    if (data == nullptr || data->bones.size() != instance->bones.size() || instance->bones.empty() ||
        instance->bones.size() >= maxSkinBones)
        return;

    struct Slot
    {
        float weight = 0;
        uint8_t bone = 0;
    };
    const size_t count = mesh.vertices.size();
    std::vector<std::array<Slot, 4>> slots(count);
    std::vector<uint8_t> influenced(count, 0);
    for (size_t i = 0; i < instance->bones.size(); ++i) {
        const int32_t boneNode = nodeOfLink(instance->bones[i]);
        // A bone whose node cannot be found is replaced by the mesh's own node, not skipped, so
        // position i means the same bone in bones, skinTransforms and the vertex bytes.
        mesh.bones.push_back(boneNode >= 0 ? boneNode : mesh.node);
        const SkinTransform& s = data->bones[i].transform;
        mesh.skinTransforms.push_back(transformOf(s.rotation, s.translation, s.scale));
        for (const NiSkinData::Weight& w : data->bones[i].weights) {
            // A weight that is not a finite number is no influence.
            if (w.vertex >= count || !(w.weight > 0) || !std::isfinite(w.weight))
                continue;
            influenced[w.vertex] = 1;
            auto& four = slots[w.vertex];
            // The new weight replaces the smallest of the four if it is larger. Empty slots weigh
            // 0 and so fill up first; with 0.1, 0.2, 0.3 and 0.15 held, a 0.25 pushes out the 0.1.
            Slot* smallest = &four[0];
            for (Slot& s : four)
                if (s.weight < smallest->weight)
                    smallest = &s;
            if (w.weight > smallest->weight)
                *smallest = {w.weight, uint8_t(i)};
        }
    }
    mesh.skinned = 1;
    for (size_t v = 0; v < count; ++v) {
        auto& four = slots[v];
        // A vertex no bone claims is tied fully to bone 0. With all its weights at 0 it would be
        // blended to the origin.
        if (!influenced[v])
            four[0] = {1, 0};
        const float sum = four[0].weight + four[1].weight + four[2].weight + four[3].weight;
        if (!(sum > 0))
            continue;
        render::ModelVertex& vertex = mesh.vertices[v];
        unsigned total = 0;
        size_t largest = 0;
        for (size_t k = 0; k < 4; ++k) {
            vertex.boneIndices[k] = four[k].bone;
            // Dividing by the sum makes up for dropped influences and for weights that do not add
            // up to 1 in the file.
            vertex.boneWeights[k] = uint8_t(std::round(four[k].weight / sum * float(fullWeight)));
            total += vertex.boneWeights[k];
            if (vertex.boneWeights[k] > vertex.boneWeights[largest])
                largest = k;
        }
        // Rounding may leave the bytes one or two off 255: the largest takes the difference.
        vertex.boneWeights[largest] = uint8_t(vertex.boneWeights[largest] + (fullWeight - total));
    }
}

// Measures the mesh in world space at rest. A rigid mesh uses its node's transform; a skinned one
// is placed by its bones alone, as the sum of each bone's position for the vertex times its
// weight.
void Builder::computeMeshBounds(render::Scene::Mesh& mesh) const
{
    auto extend = [&mesh](const render::Vec3& p) {
        for (int k = 0; k < 3; ++k) {
            mesh.bounds.min[k] = std::min(mesh.bounds.min[k], p[k]);
            mesh.bounds.max[k] = std::max(mesh.bounds.max[k], p[k]);
        }
    };
    if (!mesh.skinned) {
        const render::Transform& world = restWorld_[size_t(mesh.node)];
        for (const render::ModelVertex& v : mesh.vertices)
            extend(applyTransform(world, v.position));
        return;
    }
    std::vector<render::Transform> boneRest;
    // The skin transform is applied first, taking a vertex from the mesh's space to the bone's,
    // and then the bone's rest transform takes it to the world.
    for (size_t b = 0; b < mesh.bones.size(); ++b)
        boneRest.push_back(compose(restWorld_[size_t(mesh.bones[b])], mesh.skinTransforms[b]));
    for (const render::ModelVertex& v : mesh.vertices) {
        render::Vec3 p{0, 0, 0};
        for (size_t k = 0; k < 4; ++k) {
            if (v.boneWeights[k] == 0 || v.boneIndices[k] >= boneRest.size())
                continue;
            const float w = float(v.boneWeights[k]) / float(fullWeight);
            const render::Vec3 q = applyTransform(boneRest[v.boneIndices[k]], v.position);
            for (int c = 0; c < 3; ++c)
                p[c] += w * q[c];
        }
        extend(p);
    }
}

// Joins the bounds of the visible meshes. A mesh under a hidden node keeps its own bounds but does
// not widen the scene's.
void Builder::computeBounds()
{
    const std::vector<uint8_t> visible = scene_.visibility(scene_.hiddenFlags());
    for (const render::Scene::Mesh& mesh : scene_.meshes) {
        // A box with its minimum above its maximum was never extended. The negated comparison also
        // turns away a NaN in that first axis.
        if (!(mesh.bounds.min[0] <= mesh.bounds.max[0]) || !visible[size_t(mesh.node)])
            continue;
        for (int k = 0; k < 3; ++k) {
            scene_.bounds.min[k] = std::min(scene_.bounds.min[k], mesh.bounds.min[k]);
            scene_.bounds.max[k] = std::max(scene_.bounds.max[k], mesh.bounds.max[k]);
        }
    }
}

} // namespace

// Builds the whole scene from a parsed file. A file that was read only in part still gives a scene
// from its blocks, with the error added to the messages.
render::Scene buildScene(const File& file)
{
    render::Scene scene;
    Builder builder(file, scene);
    for (Link root : file.roots)
        builder.convertNodes(root);
    // Kept apart from the loop above: a mesh under one root may name bones under a later one, and
    // the rest pose is computed once, at the first call here.
    for (Link root : file.roots)
        builder.collectGeometry(root);
    builder.computeBounds();
    if (file.error)
        scene.messages.push_back(fmt::format("partial file: {}", *file.error));
    return scene;
}

} // namespace vrn::mapview
