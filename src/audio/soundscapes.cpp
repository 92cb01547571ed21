// The soundscapes: looping 2D sounds that play continuously and sounds that repeat at random intervals
// around the listener; a new soundscape fades in while the old ones fade out.
#include "audio/sounds_impl.hpp"

#include <cmath>
#include <cstdio>

namespace vrn::audio {
namespace {

constexpr float crossFadeSeconds = 1.5f;
constexpr int32_t minRepeatDelayMs = 1500;
constexpr float unitsPerPlot = 180.0f;
constexpr double fullTurn = 6.2831855;

} // namespace

Nanoseconds Sounds::Impl::repeatDelay(const AudioTables::Script& script)
{
    // Both bounds are raised to the 1500 ms floor: script delays of 0 and 4000 give the range 1500
    // to 4000. Without it a script with zero delays would fall due again on the next update.
    const float ms = randomBetween(std::max(script.minDelay, minRepeatDelayMs),
                                   std::max(script.maxDelay, minRepeatDelayMs));
    return std::chrono::milliseconds(static_cast<int64_t>(ms));
}

void Sounds::Impl::switchSoundscape(int32_t id, Nanoseconds now)
{
    // The old soundscape keeps its level and voices, so one replaced halfway through its fade-in
    // fades out from 0.5 instead of jumping. An id below 0 has nothing to fade.
    if (currentSoundscape.id >= 0)
        retiringSoundscapes.push_back(std::move(currentSoundscape));
    currentSoundscape = SoundscapeState{id, {}, {}, 0.0f};
    const AudioTables::Soundscape* soundscape = tables.soundscape(id);
    if (!soundscape)
        return;
    const float level = randomBetween(soundscape->minVolume, soundscape->maxVolume);
    for (const AudioTables::SoundscapeElement& element : soundscape->elements) {
        const AudioTables::Script* script = tables.script(element.kind, element.index);
        if (!script)
            continue;
        // Loops play without a position, so a 3D script goes to the repeats even when it is marked
        // as looping.
        if (element.kind == 1 || !script->looping) {
            currentSoundscape.repeats.push_back(
                {Request{element.kind, element.index, std::nullopt}, now + repeatDelay(*script)});
            continue;
        }
        std::string file = chooseFile(*script);
        if (file.empty())
            continue;
        // Drawn once per switch: a level of 50 and a script volume of 80 give 0.5 * 0.8 = 0.4,
        // before the category factor.
        const float volume = level / 100.0f * randomBetween(script->minVolume, script->maxVolume) / 100.0f *
                             categoryFactor(script->category);
        currentSoundscape.loops.push_back({std::move(file), volume, 0});
    }
    if (playLog())
        std::printf("  soundscape: %s\n", soundscape->scriptId.c_str());
}

void Sounds::Impl::ambienceStep(const Listener& listener, Nanoseconds now, float dt)
{
    const float fade = dt / crossFadeSeconds;
    const float ambience = Sounds::categoryVolume(3);
    for (SoundscapeState& retiring : retiringSoundscapes) {
        retiring.level -= fade;
        for (const SoundscapeLoop& loop : retiring.loops) {
            if (loop.handle != 0)
                mixer->setVolumePan(loop.handle, loop.volume * retiring.level * ambience, 0.0f);
        }
    }
    std::erase_if(retiringSoundscapes, [&](const SoundscapeState& retiring) {
        if (retiring.level > 0.0f)
            return false;
        for (const SoundscapeLoop& loop : retiring.loops) {
            if (loop.handle != 0)
                mixer->stop(loop.handle);
        }
        return true;
    });

    currentSoundscape.level = std::min(currentSoundscape.level + fade, 1.0f);
    for (SoundscapeLoop& loop : currentSoundscape.loops) {
        if (loop.handle != 0)
            continue;
        // No value means still decoding and null means failed; either way the handle stays 0 and
        // the file is asked for again on the next step. The voice starts at volume 0 and gets its
        // real one just below.
        if (const std::optional<PcmPtr> pcm = sound(loop.file); pcm && *pcm)
            loop.handle = mixer->play(*pcm, 0.0f, 0.0f, 1.0f, true);
    }
    for (const SoundscapeLoop& loop : currentSoundscape.loops) {
        if (loop.handle != 0)
            mixer->setVolumePan(loop.handle, loop.volume * currentSoundscape.level * ambience, 0.0f);
    }

    for (SoundscapeRepeat& repeat : currentSoundscape.repeats) {
        if (repeat.due > now)
            continue;
        const AudioTables::Script* script = tables.script(repeat.request.kind, repeat.request.index);
        if (!script)
            continue;
        // Counted from now, not from the missed due time, so a long frame brings one start and not
        // a burst.
        repeat.due = now + repeatDelay(*script);
        Request request = repeat.request;
        if (request.kind == 1) {
            const float distance =
                randomBetween(script->minListenerDistance, script->maxListenerDistance) / unitsPerPlot;
            // The top 24 bits of the draw become a fraction in [0, 1): 0x400000 is 0.25, a quarter
            // turn, which puts the sound straight along y from the listener.
            const double angle = static_cast<double>(random() >> 8) * 0x1p-24 * fullTurn;
            request.position = Position{listener.x + static_cast<float>(std::cos(angle)) * distance,
                                        listener.y + static_cast<float>(std::sin(angle)) * distance};
        }
        startRequest(request, listener, now);
    }
}

} // namespace vrn::audio
