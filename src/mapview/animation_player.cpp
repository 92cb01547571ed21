/*
 * Plays a model's clips against one running clock: a playing clip is an index and the clock value
 * at which it began, so its local time is a subtraction. play looks up the transition and starts
 * the clip or queues a chain of steps. advance moves the clock, ends fades, steps the chain and
 * goes to the return clip, while pose samples the current clip, fades it with the source and lays
 * the layered clips on top without changing the player.
 */
#include "mapview/animation_player.hpp"

#include "mapview/pose_math.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::mapview {

namespace {

// The cross-fade of a transitioned play when the model has no animation set.
constexpr float defaultBlend = 0.25f;

} // namespace

AnimationPlayer::AnimationPlayer(std::vector<NamedClip> clips, std::optional<nif::Kfm> kfm)
    : clips_(std::move(clips)), kfm_(std::move(kfm))
{}

// Starts from a default duration and returns it early whenever a lookup fails, so a missing
// animation set, sequence or transition still gives a usable cross-fade.
AnimationPlayer::Transition AnimationPlayer::transitionInfo(size_t from, size_t to) const
{
    Transition t;
    t.duration = kfm_ ? kfm_->defaultNonSyncDuration : defaultBlend;
    if (!kfm_ || from >= clips_.size() || to >= clips_.size())
        return t;
    const nif::Kfm::Sequence* sequence = nullptr;
    for (const auto& s : kfm_->sequences)
        if (int64_t(s.id) == clips_[from].sequenceId) {
            sequence = &s;
            break;
        }
    if (sequence == nullptr)
        return t;
    const auto transitions = kfm_->transitions(*sequence);
    const auto found = std::find_if(transitions.begin(), transitions.end(), [&](const auto& k) {
        return int64_t(k.destination) == clips_[to].sequenceId;
    });
    if (found == transitions.end())
        return t;
    using Type = nif::Kfm::Transition::Type;
    t.type = found->type;
    t.duration = t.type == Type::DefaultSync      ? kfm_->defaultSyncDuration
                 : t.type == Type::DefaultNonSync ? kfm_->defaultNonSyncDuration
                                                  : found->duration;
    const AnimationClip& target = clips_[to].clip;
    // The lambda lets one return leave both loops at the first matching key. A key at 1.4 in a
    // clip starting at 1.0 gives an offset of 0.4.
    [&] {
        for (const auto& pair : kfm_->blendPairs(*found))
            for (const auto& key : target.textKeys)
                if (key.text == kfm_->text(pair.targetKey)) {
                    t.offset = key.time - target.start;
                    return;
                }
    }();
    for (const auto& step : kfm_->chain(*found))
        t.chain.push_back({int32_t(step.sequence), step.duration});
    return t;
}

// The outgoing clip must be saved before current_ changes. There is one fade at a time: a start
// during a fade replaces its source. An offset of 0.4 at clock 10 sets the start to 9.6, so the
// clip begins 0.4 in.
void AnimationPlayer::startClip(size_t clip, float blend, float offset)
{
    if (clip >= clips_.size())
        return;
    if (blend > 0) {
        blendSource_ = current_;
        blendSourceStart_ = currentStart_;
        blending_ = true;
        blendStart_ = clock_;
        blendDuration_ = blend;
    } else {
        blending_ = false;
    }
    current_ = clip;
    currentStart_ = clock_ - offset;
}

void AnimationPlayer::play(size_t clip, bool useTransition)
{
    if (clip >= clips_.size())
        return;
    // A new request drops whatever remains of an earlier chain.
    chain_.clear();
    finalPending_ = false;
    if (!useTransition) {
        blending_ = false;
        current_ = clip;
        currentStart_ = clock_;
        return;
    }
    const Transition t = transitionInfo(current_, clip);
    if (t.type == nif::Kfm::Transition::Chain && !t.chain.empty()) {
        for (const ChainStep& step : t.chain) {
            // Steps whose sequence has no clip are left out; if none remains, the target is
            // started directly below.
            const auto found = std::find_if(clips_.begin(), clips_.end(), [&](const NamedClip& c) {
                return c.sequenceId == step.sequenceId;
            });
            if (found != clips_.end())
                chain_.push_back({size_t(found - clips_.begin()), step.duration});
        }
        finalTarget_ = clip;
        finalPending_ = true;
        if (!chain_.empty()) {
            const QueuedStep& first = chain_.front();
            // The first fade takes the shorter time: a step of 0.5 with a transition of 0.2 fades
            // in 0.2.
            startClip(first.clip, t.duration > 0 ? std::min(first.duration, t.duration) : first.duration, 0);
            return;
        }
    }
    startClip(clip, t.duration, t.offset);
}

void AnimationPlayer::advance(float dt)
{
    clock_ += dt;
    if (blending_ && clock_ - blendStart_ >= blendDuration_)
        blending_ = false;
    if (clips_.empty())
        return;
    if (!chain_.empty()) {
        const QueuedStep& step = chain_.front();
        // A step lasts for its duration from its own start; after the last one the requested clip
        // follows.
        if (step.clip == current_ && clock_ - currentStart_ >= step.duration) {
            chain_.pop_front();
            size_t next = current_;
            if (!chain_.empty()) {
                next = chain_.front().clip;
            } else {
                if (finalPending_)
                    next = finalTarget_;
                finalPending_ = false;
            }
            const Transition t = transitionInfo(current_, next);
            // Calls startClip and not play, which would clear the steps still queued.
            startClip(next, t.duration, t.offset);
        }
        return;
    }
    if (blending_)
        return;
    const AnimationClip& clip = clips_[current_].clip;
    // Only a clamped clip comes to an end. The last test keeps the return clip from restarting
    // itself.
    if (clip.cycle == AnimationClip::Clamp && clock_ - currentStart_ >= clip.stop - clip.start &&
        hasReturnClip && returnClip != current_)
        play(returnClip, true);
}

Pose AnimationPlayer::pose(const render::Scene& scene) const
{
    Pose p(scene);
    if (clips_.empty())
        return p;
    clips_[current_].clip.sample(clock_ - currentStart_, p);
    if (blending_) {
        Pose source(scene);
        clips_[blendSource_].clip.sample(clock_ - blendSourceStart_, source);
        // The divisor is positive, because startClip sets blending_ only for a blend above 0.
        const float w = std::clamp((clock_ - blendStart_) / blendDuration_, 0.0f, 1.0f);
        p = blendPoses(source, p, w);
    }
    // Layers go on after the fade, so they apply at full strength, and a later one overrides an
    // earlier one.
    for (size_t layer : layeredClips)
        if (layer < clips_.size())
            clips_[layer].clip.sample(clock_ - layerStart, p);
    return p;
}

Pose blendPoses(const Pose& a, const Pose& b, float w)
{
    // Written as a negation so that a NaN weight also gives the first pose.
    if (!(w > 0))
        return a;
    if (w >= 1)
        return b;
    // Hidden flags, colours and texture transforms are not interpolated; they switch over at the
    // halfway point with this copy.
    Pose p = w < 0.5f ? a : b;
    const size_t nodes = std::min({a.local.size(), b.local.size(), p.local.size()});
    for (size_t i = 0; i < nodes; ++i) {
        const render::Transform& ta = a.local[i];
        const render::Transform& tb = b.local[i];
        render::Transform& t = p.local[i];
        t.rotation = quatToMatrix(slerp(matrixToQuat(ta.rotation), matrixToQuat(tb.rotation), w));
        for (int k = 0; k < 3; ++k)
            t.translation[k] = ta.translation[k] + (tb.translation[k] - ta.translation[k]) * w;
        t.scale = ta.scale + (tb.scale - ta.scale) * w;
    }
    const size_t states = std::min({a.materials.size(), b.materials.size(), p.materials.size()});
    for (size_t i = 0; i < states; ++i) {
        const float alphaA = a.materials[i].alpha, alphaB = b.materials[i].alpha;
        if (std::isnan(alphaA) && std::isnan(alphaB))
            continue;
        // A side without animated alpha counts as 1: from 0.4 to none, a weight of 0.5 gives 0.7.
        const float from = std::isnan(alphaA) ? 1 : alphaA, to = std::isnan(alphaB) ? 1 : alphaB;
        p.materials[i].alpha = from + (to - from) * w;
        p.materials[i].animated = 1;
    }
    return p;
}

} // namespace vrn::mapview
