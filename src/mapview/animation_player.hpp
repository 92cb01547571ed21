#pragma once
// Plays the clips of one model one after another as its KFM animation set prescribes: cross-fades for
// blended transitions, the intermediate clips of chains, and the way back to a resting clip once a clamped
// clip has played out.
#include "mapview/animation_clip.hpp"
#include "nif/kfm.hpp"

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace vrn::mapview {

class AnimationPlayer
{
public:
    struct NamedClip
    {
        std::string name;
        int32_t sequenceId = 0; // of the KFM sequence the clip was bound from
        AnimationClip clip;
    };

    struct ChainStep
    {
        int32_t sequenceId = 0;
        float duration = 0;
    };

    struct Transition
    {
        uint32_t type = nif::Kfm::Transition::DefaultNonSync;
        float duration = 0;
        float offset = 0; // into the target clip
        std::vector<ChainStep> chain;
    };

    AnimationPlayer() = default;
    AnimationPlayer(std::vector<NamedClip> clips, std::optional<nif::Kfm> kfm);

    // An index at or beyond the clip count is ignored.
    void play(size_t clip, bool useTransition);
    void advance(float dt);
    // The blended pose of this moment, for the scene the clips were bound to.
    Pose pose(const render::Scene& scene) const;

    Transition transitionInfo(size_t from, size_t to) const;
    // Starts a clip `offset` seconds into its own time, cross-fading over `blend` seconds when above 0.
    void startClip(size_t clip, float blend, float offset);

    const std::vector<NamedClip>& clips() const { return clips_; }
    float clock() const { return clock_; }
    size_t current() const { return current_; }
    float currentStart() const { return currentStart_; }
    bool blending() const { return blending_; }
    size_t blendSource() const { return blendSource_; }

    // Set by the owner: the clip to go back to once a clamped clip has played out.
    size_t returnClip = 0;
    bool hasReturnClip = false;
    // Set by the owner: clips sampled on top of the current one, timed from layerStart.
    std::vector<size_t> layeredClips;
    float layerStart = 0;

private:
    struct QueuedStep
    {
        size_t clip = 0;
        float duration = 0;
    };

    std::vector<NamedClip> clips_;
    std::optional<nif::Kfm> kfm_;
    float clock_ = 0;
    size_t current_ = 0;
    float currentStart_ = 0;
    size_t blendSource_ = 0;
    float blendSourceStart_ = 0;
    bool blending_ = false;
    float blendStart_ = 0;
    float blendDuration_ = 0;
    std::deque<QueuedStep> chain_;
    size_t finalTarget_ = 0;
    bool finalPending_ = false;
};

// The pose between a and b at weight w (0 gives a, 1 gives b): rotations along the short arc, the rest
// linear; hidden flags and colours from the nearer pose.
Pose blendPoses(const Pose& a, const Pose& b, float w);

} // namespace vrn::mapview
