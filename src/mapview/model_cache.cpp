/*
 * Loads each NIF and KFM pair at most once into a model with its GPU copy, its clips and the
 * tables placement reads. A request goes through a map of finished and failed entries; a new one
 * first builds the scene and the rest-pose tables, then binds clips against that scene. Splitting
 * a model into pieces is a later, separate step that reads the rest pose, ground node and branch
 * roots left by loading. Failures become lines in the shared problem list, and a clip failure
 * leaves the model usable without the missing clips.
 */
#include "mapview/model_cache.hpp"

#include "mapview/build_scene.hpp"
#include "mapview/pose_math.hpp"
#include "mapview/unit_sequences.hpp"
#include "nif/extra_data.hpp"
#include "nif/kfm.hpp"
#include "render/gpu_device.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <stdexcept>

namespace vrn::mapview {

// Slot i of a model's clips belongs to entry i here, so order and length must stay in step with
// that array. The loops must yield exactly clipCount ids: more would write past the end, fewer
// would leave zeros that are looked up as ids.
const std::array<int32_t, MapView::Model::clipCount> MapView::Model::clipIds = [] {
    std::array<int32_t, clipCount> ids{};
    size_t n = 0;
    for (int32_t id : {sequence::idle, sequence::move, sequence::meleeReady, sequence::meleeWait,
                       sequence::rangedReady, sequence::rangedWait})
        ids[n++] = id;
    for (int32_t u = 0; u < sequence::battleVariants; ++u)
        for (int32_t id : {sequence::meleeAttack, sequence::meleeFirstDeath, sequence::meleeSecondDeath,
                           sequence::meleeAlternative, sequence::rangedAttack, sequence::rangedFirstDeath,
                           sequence::rangedSecondDeath})
            ids[n++] = id + sequence::variantStep * u;
    for (int32_t id = sequence::workFirst; id <= sequence::workLast; ++id)
        ids[n++] = id;
    ids[n++] = sequence::trace;
    ids[n++] = sequence::effectKind3;
    return ids;
}();

// Null means either an id outside the table or one whose clip could not be bound; the result
// points into the model itself.
const AnimationClip* MapView::Model::clip(int32_t sequenceId) const
{
    for (size_t i = 0; i < clipCount; ++i)
        if (clipIds[i] == sequenceId)
            return clips[i] ? &*clips[i] : nullptr;
    return nullptr;
}

namespace {

std::string lowerAscii(std::string_view text)
{
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return lower;
}

// Only the start of the name counts, in any case: "TreeCut01" matches, "MyTreeCut" does not.
bool isClearingMarker(const std::string& name)
{
    const std::string lower = lowerAscii(name);
    return lower.starts_with("treecut") || lower.starts_with("cuttree");
}

// The first sequence with exactly the id, else the first whose low 16 bits give it.
const nif::Kfm::Sequence* sequenceFor(const nif::Kfm& kfm, int32_t id)
{
    if (const nif::Kfm::Sequence* exact = kfm.findSequence(uint32_t(id)))
        return exact;
    // Reached only when no sequence has the full id: a request for 1000 (0x3E8) then accepts a
    // stored id of 0x203E8.
    for (const nif::Kfm::Sequence& sequence : kfm.sequences)
        if ((sequence.id & 0xFFFF) == uint32_t(id))
            return &sequence;
    return nullptr;
}

// The box of every vertex of the meshes `take` accepts, taken to model space by their node's rest pose.
template <typename Take> render::Bounds meshBox(const MapView::Model& model, Take&& take)
{
    render::Bounds box;
    for (const render::Scene::Mesh& mesh : model.scene.meshes) {
        // The range check comes before take, because the predicates index per-node tables with the
        // node they are given. Hidden nodes are measured too.
        if (mesh.node < 0 || size_t(mesh.node) >= model.restWorld.size() || !take(mesh.node))
            continue;
        const render::Transform& world = model.restWorld[size_t(mesh.node)];
        for (const render::ModelVertex& vertex : mesh.vertices) {
            const render::Vec3 p = applyTransform(world, vertex.position);
            for (size_t k = 0; k < 3; ++k) {
                box.min[k] = std::min(box.min[k], p[k]);
                box.max[k] = std::max(box.max[k], p[k]);
            }
        }
    }
    return box;
}

} // namespace

// Only references are kept, so all three objects must outlive the cache.
ModelCache::ModelCache(render::GpuDevice& device, const assets::AssetResolver& resolver,
                       MapProblems& problems)
    : device_(device), resolver_(resolver), problems_(problems)
{}

MapView::Model* ModelCache::model(const std::string& nifPath, const std::string& kfmPath)
{
    if (nifPath.empty())
        return nullptr;
    // Normalized paths let different spellings share one entry. An empty KFM path makes a
    // different key from naming the same KFM outright.
    const std::string key =
        assets::AssetResolver::normalizeKey(nifPath) + "|" + assets::AssetResolver::normalizeKey(kfmPath);
    if (const auto found = models_.find(key); found != models_.end())
        return found->second->loaded ? found->second.get() : nullptr;
    // The entry goes in before loading, so a failure leaves it behind with loaded still false and
    // later calls return null at once. The unique_ptr keeps the model's address fixed when the map
    // rehashes.
    MapView::Model& model = *models_.emplace(key, std::make_unique<MapView::Model>()).first->second;
    if (leavesAssetFolders(nifPath)) {
        findArt(resolver_, nifPath, problems_); // its one line says why; the entry stays failed
        return nullptr;
    }
    try {
        const assets::AssetResolver::Location location = load(model, nifPath);
        loadClips(model, location, kfmPath);
        // Set last, so a model left half filled by an exception is never handed out.
        model.loaded = true;
    } catch (const std::exception& failure) {
        problems_.record(fmt::format("{}: {}", nifPath, failure.what()));
    }
    return model.loaded ? &model : nullptr;
}

assets::AssetResolver::Location ModelCache::load(MapView::Model& model, const std::string& nifPath)
{
    const auto location = resolver_.resolve(nifPath);
    if (!location)
        throw std::runtime_error("not found");
    const std::vector<uint8_t> bytes = resolver_.read(*location);
    auto file = std::make_shared<nif::File>(nif::parseFile(bytes.data(), bytes.size()));
    model.scene = buildScene(*file);
    render::Scene& scene = model.scene;
    // A model cut short still draws what was read; the line says why it looks incomplete.
    for (const std::string& line : scene.messages)
        problems_.record(fmt::format("{}: {}", nifPath, line));

    // "ATTACH:<node>:<type>" points, wherever a string extra data holds them.
    for (const auto& block : file->blocks) {
        const auto* extra = dynamic_cast<const nif::NiStringExtraData*>(block.get());
        if (!extra)
            continue;
        const std::string_view text = extra->value;
        // In "ATTACH:Hand:Fire" the second colon is at 11, giving node "hand" and type "Fire",
        // which ends at white space or the end of the text. The first node of that name wins,
        // whatever its case; a name without a node is dropped.
        for (size_t at = text.find("ATTACH:"); at != std::string::npos; at = text.find("ATTACH:", at + 7)) {
            const size_t colon = text.find(':', at + 7);
            if (colon == std::string::npos)
                break;
            const std::string node = lowerAscii(std::string_view(text).substr(at + 7, colon - at - 7));
            const size_t end = std::min(text.find_first_of("\r\n \t", colon + 1), text.size());
            for (size_t i = 0; i < scene.nodes.size(); ++i) {
                if (lowerAscii(scene.nodes[i].name) == node) {
                    model.attachments.emplace_back(int32_t(i), text.substr(colon + 1, end - colon - 1));
                    break;
                }
            }
        }
    }

    AnimationClip embedded = embeddedClip(file, scene);
    if (embedded.channelCount() != 0) {
        // True only when the clip drives transforms or visibility, not when it has just other
        // kinds of channels.
        model.embeddedMovesNodes = !embedded.transforms.empty() || !embedded.visibility.empty();
        model.embedded = std::move(embedded);
    }
    // Must precede the rest tables below: restShown passes a hidden node's state down, so
    // everything under a marker disappears with it.
    for (render::Scene::Node& node : scene.nodes)
        if (isClearingMarker(node.name))
            node.hidden = 1;

    model.gpu = device_.buildModel(scene, resolver_, location->key);
    for (const std::string& line : model.gpu->stats.messages)
        problems_.record(fmt::format("{}: texture {}", nifPath, line));

    const size_t count = scene.nodes.size();
    model.restLocal.resize(count);
    model.restWorld.resize(count);
    model.restShown.assign(count, 0);
    for (size_t i = 0; i < count; ++i) {
        const render::Scene::Node& node = scene.nodes[i];
        model.restLocal[i] = node.local;
        // One pass is enough because a parent must come before its child. A node whose parent
        // index is not smaller than its own is treated as a root.
        const bool root = node.parent < 0 || size_t(node.parent) >= i;
        model.restWorld[i] = root ? node.local : compose(model.restWorld[size_t(node.parent)], node.local);
        model.restShown[i] = !node.hidden && (root || model.restShown[size_t(node.parent)]) ? 1 : 0;
    }
    model.bounds = scene.bounds;

    // Whether node j is i or lies below it.
    auto below = [&scene](int32_t j, int32_t i) {
        // The step limit ends the walk even if the parent links form a loop.
        for (int32_t n = j, steps = 0; n >= 0 && steps <= int32_t(scene.nodes.size()); ++steps) {
            if (n == i)
                return true;
            n = scene.nodes[size_t(n)].parent;
        }
        return false;
    };
    for (size_t i = 0; i < count; ++i) {
        if (!isClearingMarker(scene.nodes[i].name))
            continue;
        const render::Bounds box = meshBox(model, [&](int32_t node) { return below(node, int32_t(i)); });
        // Half the longer horizontal side: a box 30 by 20 gives 15. A marker without vertices gets
        // 10.
        const float radius =
            box.min[0] <= box.max[0] ? std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]) / 2 : 10.0f;
        const render::Vec3& at = model.restWorld[i].translation;
        model.cutParts.push_back({at[0], at[1], at[2], radius});
    }

    // The ground node: down the chain of only children from the root.
    if (count > 0) {
        // Descends while the current node has exactly one child, and stops at a fork or a leaf:
        // with 0 above 1, and 1 above 2 and 4, the ground node is 1. Without nodes it stays -1.
        int32_t current = 0;
        for (;;) {
            int32_t children = 0, first = -1;
            for (size_t j = 0; j < count; ++j) {
                if (scene.nodes[j].parent == current) {
                    if (first < 0)
                        first = int32_t(j);
                    ++children;
                }
            }
            if (children != 1)
                break;
            current = first;
        }
        model.groundNode = current;
    }
    // Names the ground node's child each deeper node hangs from; other nodes name themselves. With
    // ground node 1, its children 2 and 4, and 3 below 2, the table reads 0, 1, 2, 2, 4.
    model.branchRoot.resize(count);
    for (size_t j = 0; j < count; ++j) {
        const int32_t parent = scene.nodes[j].parent;
        const bool follows =
            parent >= 0 && size_t(parent) < j && int32_t(j) > model.groundNode && parent != model.groundNode;
        model.branchRoot[j] = follows ? model.branchRoot[size_t(parent)] : int32_t(j);
    }
    return *location;
}

void ModelCache::loadClips(MapView::Model& model, const assets::AssetResolver::Location& nif,
                           const std::string& kfmPath)
{
    std::string kfmKey = assets::AssetResolver::normalizeKey(kfmPath);
    // Without a KFM path the one beside the NIF is tried: "art/a.nif" leads to "art/a.kfm".
    if (kfmKey.empty()) {
        const size_t dot = nif.key.rfind('.');
        kfmKey = (dot == std::string::npos ? nif.key : nif.key.substr(0, dot)) + ".kfm";
    }
    try {
        if (leavesAssetFolders(kfmPath)) {
            findArt(resolver_, kfmPath, problems_); // reports the refusal
            return;
        }
        const auto location = resolver_.resolveKey(kfmKey);
        // Having no KFM is normal for a model that does not move, so nothing is recorded.
        if (!location)
            return;
        const std::vector<uint8_t> bytes = resolver_.read(*location);
        const nif::Kfm kfm = nif::parseKfm(bytes.data(), bytes.size());
        // Sequence files are named relative to the KFM. Without a slash, npos + 1 wraps to 0 and
        // the folder is empty.
        const std::string folder = kfmKey.substr(0, kfmKey.rfind('/') + 1);
        auto bind = [&](int32_t id) -> std::optional<AnimationClip> {
            const nif::Kfm::Sequence* sequence = sequenceFor(kfm, id);
            if (!sequence)
                return std::nullopt;
            if (leavesAssetFolders(sequence->kfFile)) {
                findArt(resolver_, sequence->kfFile, problems_);
                return std::nullopt;
            }
            const std::string kfKey = assets::AssetResolver::normalizeKey(folder + sequence->kfFile);
            // A reference to the shared slot, filled only after a successful parse. A missing file
            // leaves it null, so the next request looks again.
            std::shared_ptr<const nif::File>& file = kfFiles_[kfKey];
            if (!file) {
                const auto kf = resolver_.resolveKey(kfKey);
                if (!kf)
                    return std::nullopt;
                const std::vector<uint8_t> kfBytes = resolver_.read(*kf);
                file = std::make_shared<nif::File>(nif::parseFile(kfBytes.data(), kfBytes.size()));
            }
            AnimationClip clip = bindSequence(file, sequence->index, model.scene);
            // A clip that matches nothing in this scene counts as absent.
            if (clip.channelCount() == 0)
                return std::nullopt;
            return clip;
        };
        for (size_t i = 0; i < MapView::Model::clipCount; ++i)
            model.clips[i] = bind(MapView::Model::clipIds[i]);
        // Absent ids are skipped, so a position in the list is not w: if w = 1 is missing, w = 2
        // sits at index 1.
        for (int32_t u = 0; u < 4; ++u)
            for (int32_t w = 0; w < 4; ++w)
                if (auto clip = bind(sequence::damageListFirst + sequence::variantStep * u + 10 * w))
                    model.clipLists[size_t(u)].push_back(std::move(*clip));
    } catch (const std::exception& failure) {
        // Clips bound before the failure are kept, the remaining ones stay empty, and the model
        // still loads.
        problems_.record(fmt::format("{}: {}", kfmPath.empty() ? kfmKey : kfmPath, failure.what()));
    }
}

// Needs the tables filled by load. A model that yields no pieces is scanned again on each call.
void ModelCache::buildParts(MapView::Model& model) const
{
    if (!model.parts.empty() || model.groundNode < 0)
        return;
    const render::Scene& scene = model.scene;
    for (size_t i = 0; i < scene.nodes.size(); ++i) {
        if (scene.nodes[i].parent != model.groundNode)
            continue;
        MapView::ModelPart part;
        part.node = int32_t(i);
        part.nodeMask.assign(scene.nodes.size(), 0);
        // Keeps the piece's own branch plus the nodes up to the ground node, as far as they show
        // at rest. With ground node 1, children 2 and 4, and 3 below 2, piece 2 gets 1, 1, 1, 1, 0
        // if all are shown.
        for (size_t j = 0; j < scene.nodes.size(); ++j)
            part.nodeMask[j] =
                model.restShown[j] && (model.branchRoot[j] == int32_t(i) || int32_t(j) <= model.groundNode)
                    ? 1
                    : 0;
        const render::Bounds box =
            meshBox(model, [&](int32_t node) { return model.branchRoot[size_t(node)] == int32_t(i); });
        // An inverted box means the branch has no vertices, so there is nothing to place.
        if (!(box.min[0] <= box.max[0]))
            continue;
        part.boxMin = box.min;
        part.boxMax = box.max;
        model.parts.push_back(std::move(part));
    }
}

} // namespace vrn::mapview
