// The animated ground ring under every selected unit stack; its clip tells the stack's readiness (cannot
// move, has moved, ready, or another player's).
#include "mapview/build_scene.hpp"
#include "mapview/map_view_impl.hpp"
#include "mapview/pose_math.hpp"
#include "nif/kfm.hpp"
#include "render/gpu_device.hpp"

#include <cmath>
#include <fmt/format.h>
#include <stdexcept>

namespace vrn::mapview {

namespace {

const std::string ringFolder = "art/units/selection effect/";
constexpr render::Vec3 ringColour{0.75f, 0.12f, 0.1f};
// The ring model is made for plots of this size, and drawn a little inside the plot.
constexpr float ringPlotSize = 154;
constexpr float ringInset = 0.95f;

// Bytes outside A to Z stay as they are, whatever the locale.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

} // namespace

void MapView::Impl::loadSelectionRing()
{
    // Set before anything can fail, so drawSelectionRings does not try a missing or broken ring
    // again at each draw.
    ringAttempted = true;
    try {
        const auto nif = resolver.resolve(ringFolder + "selection_ground.nif");
        if (!nif)
            throw std::runtime_error("not found");
        const std::vector<uint8_t> bytes = resolver.read(*nif);
        const nif::File file = nif::parseFile(bytes.data(), bytes.size());
        ringScene = buildScene(file);
        ringModel = device.buildModel(ringScene, resolver, nif->key);

        std::vector<AnimationPlayer::NamedClip> clips;
        std::optional<nif::Kfm> kfm;
        // The animations are optional: without the kfm the clip list stays empty and the ring can
        // still be drawn.
        if (const auto kfmFile = resolver.resolve(ringFolder + "selection_ground.kfm")) {
            const std::vector<uint8_t> kfmBytes = resolver.read(*kfmFile);
            kfm = nif::parseKfm(kfmBytes.data(), kfmBytes.size());
            for (const nif::Kfm::Sequence& sequence : kfm->sequences) {
                if (leavesAssetFolders(sequence.kfFile))
                    continue;
                const auto kf = resolver.resolve(ringFolder + sequence.kfFile);
                if (!kf)
                    continue;
                const std::vector<uint8_t> kfBytes = resolver.read(*kf);
                auto kfFile =
                    std::make_shared<const nif::File>(nif::parseFile(kfBytes.data(), kfBytes.size()));
                AnimationClip clip = bindSequence(kfFile, sequence.index, ringScene);
                // A clip that binds no channel is dropped, so the positions recorded below count
                // kept clips, not sequences of the kfm.
                if (clip.channelCount() > 0)
                    clips.push_back({lowerAscii(sequence.kfFile), int32_t(sequence.id), std::move(clip)});
            }
        }
        std::optional<size_t> defaultClip;
        static const char* const slotNames[4] = {"nodots", "allred", "allyelo", "allgreen"};
        for (size_t i = 0; i < clips.size(); ++i) {
            if (clips[i].name.find("default") != std::string::npos)
                defaultClip = i;
            // The search relies on the lowered names. If several clips match a slot, the last one
            // stands.
            for (size_t slot = 0; slot < 4; ++slot)
                if (clips[i].name.find(slotNames[slot]) != std::string::npos)
                    ringSlots[slot] = i;
        }
        // The recorded indices refer to this list's order, so it must not be sorted or filtered
        // between the search and this move.
        ringPlayer = AnimationPlayer(std::move(clips), std::move(kfm));
        if (defaultClip)
            ringPlayer.play(*defaultClip, false);
        // Reached when nothing threw; an exception leaves ringReady as it was and becomes a
        // recorded problem.
        ringReady = ringModel != nullptr;
    } catch (const std::exception& failure) {
        problems.record(fmt::format("{}selection_ground.nif: {}", ringFolder, failure.what()));
    }
}

// False means that the ring could not be made ready; with no stack selected the answer is still
// true.
bool MapView::Impl::drawSelectionRings()
{
    if (!ringAttempted)
        loadSelectionRing();
    if (!ringReady)
        return false;
    const MapSnapshot& s = snapshot;
    const float P = s.plotSize;
    for (const MapSnapshot::UnitStack& stack : s.unitStacks) {
        if (!stack.selected)
            continue;
        // State -1 takes slot 0 and state 2 takes slot 3; values outside that range go to the
        // nearest end.
        const int32_t slot = std::clamp(stack.state + 1, 0, 3);
        if (const auto& clip = ringSlots[size_t(slot)]) {
            // Each look keeps its own clock, so stacks of different states drawn in turn do not restart
            // each other's ring.
            auto& started = ringSlotStarts[size_t(slot)];
            if (!started)
                started = ringPlayer.clock();
            // The stacks share one player, so its layer is swapped when the slot differs from the
            // last one drawn, while the start time is set for each stack that has a clip.
            if (slot != ringClip) {
                ringClip = slot;
                ringPlayer.layeredClips.assign(1, *clip);
            }
            ringPlayer.layerStart = *started;
        }
        // The half moves to the plot's middle: plot 2 at size 154 gives 385.
        float x = (float(stack.x) + 0.5f) * P, y = (float(stack.y) + 0.5f) * P;
        // Going through uint32_t first keeps a negative unit id from spreading its sign into the
        // owner's half.
        const uint64_t key = (uint64_t(uint32_t(stack.owner)) << 32) | uint64_t(uint32_t(stack.unitId));
        if (const auto move = moves.find(key);
            move != moves.end() && move->second.start + move->second.duration > clock) {
            const render::Vec3 at = movePosition(move->second);
            x = at[0];
            y = at[1];
        }
        x = wrapShift(s, x, device.camera.target[0]);

        // The pose has to come after the slot's clip and start time, since both change the player
        // it is read from.
        const Pose pose = ringPlayer.pose(ringScene);
        std::vector<render::Transform> world = ringScene.worldTransforms(pose.local);
        render::Transform root;
        root.translation = {x, y, 0}; // the meshes are lifted onto the ground as they are drawn
        // A plot of 308 gives 308 / 154 * 0.95 = 1.9.
        root.scale = P / ringPlotSize * ringInset;
        for (render::Transform& w : world)
            w = compose(root, w);
        std::vector<render::Material> materials;
        materials.reserve(ringScene.meshes.size());
        for (const render::Scene::Mesh& mesh : ringScene.meshes)
            materials.push_back(animatedMaterial(mesh, pose));
        const std::vector<uint8_t> visible = ringScene.visibility(pose.hidden);
        device.drawModel(*ringModel, world, visible, materials, ringColour, 1);
    }
    return true;
}

} // namespace vrn::mapview
