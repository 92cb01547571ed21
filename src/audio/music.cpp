// The music: the era's soundtracks with a pause between them, or the talk music while it is wished for;
// a change of wish fades the playing track out, and a movie's sound holds the music silent.
#include "audio/sounds_impl.hpp"

#include <algorithm>
#include <cstdio>

namespace vrn::audio {
namespace {

// Scales the script's own volume when a track is queued: a drawn volume of 80 becomes 0.8 × 0.45 =
// 0.36.
constexpr float musicFactor = 0.45f;
constexpr float talkFadeSeconds = 0.8f;
// Keeps a soundtrack that cannot be queued or decoded from being tried again on every step.
constexpr Nanoseconds retryAfterFailure{30'000'000'000};
constexpr Nanoseconds resumeAfterTalk{1'000'000'000};
// The pause after a soundtrack: (iSoundtrackSpace + 300) × 10 ms.
constexpr int32_t spaceBase = 300;
constexpr Nanoseconds spaceUnit{10'000'000};

} // namespace

// Only fills queuedTrack; musicStep starts it once the sound is there. A false return leaves
// queuedTrack as it was.
bool Sounds::Impl::queueMusic(int32_t index, bool loop, bool soundtrack, bool intro)
{
    const AudioTables::Script* script = tables.script(0, index);
    if (!script)
        return false;
    std::string file = chooseFile(*script);
    if (file.empty())
        return false;
    // Music plays at the music weight whatever the script's category says.
    const float volume = randomBetween(script->minVolume, script->maxVolume) / 100.0f * musicFactor;
    queuedTrack = QueuedMusic{std::move(file), script->scriptId, volume, loop, soundtrack, intro};
    return true;
}

// A negative value means no track of that kind, and two negatives end the talk music. Repeating
// the current wish changes nothing, so it neither restarts the fade nor replays the intro.
void Sounds::Impl::applyTalkWish(int32_t intro, int32_t music, Nanoseconds now)
{
    const bool none = intro < 0 && music < 0;
    const bool changed = none ? talkPair.has_value() : !talkPair || *talkPair != std::pair(intro, music);
    if (!changed)
        return;
    talkPair = none ? std::nullopt : std::optional(std::pair(intro, music));
    introPlayed = false;
    // A track still waiting to start is dropped at once, while one already playing is left to
    // musicStep to fade.
    queuedTrack.reset();
    if (musicVoice != 0)
        fading = true;
    if (none)
        nextMusicTime = now + resumeAfterTalk;
}

// The talk pair goes first and ignores nextMusicTime, which paces the era's soundtracks only.
void Sounds::Impl::chooseNextMusic(const std::string& eraType, Nanoseconds now)
{
    if (talkPair) {
        if (!introPlayed && talkPair->first >= 0 && queueMusic(talkPair->first, false, false, true))
            return;
        // Reached when the intro has played, is not wished for or could not be queued, so the
        // looping track follows in each case.
        introPlayed = true;
        queueMusic(talkPair->second, true, false, false);
        return;
    }
    if (now < nextMusicTime)
        return;
    const AudioTables::EraSoundtracks* era = tables.eraSoundtracks(eraType);
    if (!era || era->tracks.empty())
        return;
    // Works on a copy, so the era's list stays whole. With tracks A and B and A played last, only
    // B is left; a single track may repeat.
    std::vector<std::string> candidates = era->tracks;
    if (candidates.size() >= 2)
        std::erase(candidates, lastTrack);
    // When every track is the last one played, the choice is made from the whole list.
    if (candidates.empty())
        candidates = era->tracks;
    std::string chosen;
    if (!era->firstSoundtrackFirst || !lastTrack.empty()) {
        std::uniform_int_distribution<size_t> pick(0, candidates.size() - 1);
        chosen = candidates[pick(random)];
    } else {
        chosen = era->tracks.front();
    }
    // Recorded before queueing, so a track that fails is also passed over at the next choice when
    // there are others.
    lastTrack = chosen;
    if (!queueMusic(tables.findScript(0, chosen), false, true, false))
        nextMusicTime = now + retryAfterFailure;
}

// Runs in a fixed order: movie silence, the end of the playing track, volume or fade, then the
// next track. Each stage may clear musicVoice, which lets a later stage start something in the
// same step.
void Sounds::Impl::musicStep(const std::string& eraType, Nanoseconds now, float dt)
{
    if (movieVoice != 0) {
        if (mixer->isPlaying(movieVoice)) {
            if (musicVoice != 0)
                mixer->setVolumePan(musicVoice, 0.0f, 0.0f);
            // The track keeps its voice at volume zero, and neither its fade nor a new choice
            // advances until the movie's voice ends.
            return;
        }
        movieVoice = 0;
    }
    if (musicVoice != 0 && !mixer->isPlaying(musicVoice)) {
        if (trackIsIntro)
            introPlayed = true;
        if (trackIsSoundtrack) {
            const AudioTables::EraSoundtracks* era = tables.eraSoundtracks(eraType);
            const int32_t space = era ? std::max(era->soundtrackSpace, 0) : 0;
            // With a soundtrackSpace of 200 the pause is (200 + 300) × 10 ms = 5 s; a missing era
            // or a negative space gives 3 s.
            nextMusicTime = now + (space + spaceBase) * spaceUnit;
        }
        musicVoice = 0;
        fading = false;
    }
    const float musicVolume = Sounds::categoryVolume(1);
    if (musicVoice != 0) {
        if (!fading) {
            mixer->setVolumePan(musicVoice, musicVolume * trackVolume, 0.0f);
        } else {
            // A step of 0.2 s takes off 0.25, so a full fade lasts 0.8 s.
            fadeLevel -= dt / talkFadeSeconds;
            if (fadeLevel <= 0.0f) {
                mixer->stop(musicVoice);
                musicVoice = 0;
                fading = false;
            } else {
                mixer->setVolumePan(musicVoice, musicVolume * fadeLevel * trackVolume, 0.0f);
            }
        }
    }
    if (musicVoice != 0)
        return;
    if (!queuedTrack)
        chooseNextMusic(eraType, now);
    if (!queuedTrack)
        return;
    const std::optional<PcmPtr> pcm = sound(queuedTrack->file);
    // No answer yet: the track stays queued and the next step asks again. An answer holding a null
    // pointer is a failure, handled below.
    if (!pcm)
        return;
    // A track is decoded again each time it is chosen rather than kept in memory.
    pcmCache.erase(queuedTrack->file);
    if (*pcm) {
        musicVoice = mixer->play(*pcm, musicVolume * queuedTrack->volume, 0.0f, 1.0f, queuedTrack->loop);
        trackVolume = queuedTrack->volume;
        fadeLevel = 1.0f;
        trackIsSoundtrack = queuedTrack->soundtrack;
        trackIsIntro = queuedTrack->intro;
        if (playLog())
            std::printf("  music: %s\n", queuedTrack->scriptId.c_str());
    } else if (queuedTrack->soundtrack) {
        nextMusicTime = now + retryAfterFailure;
    } else if (queuedTrack->intro) {
        // Counts a failed intro as played, so the talk's main track can follow.
        introPlayed = true;
    }
    queuedTrack.reset();
}

} // namespace vrn::audio
