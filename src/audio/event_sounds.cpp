// Turning a queued request into a playing voice: the script's chance and the 80 ms rule, the choice of
// its file, the PCM cache with decoding off the main thread, and the voice's gain, pan and pitch.
#include "audio/sound_decoding.hpp"
#include "audio/sounds_impl.hpp"
#include "platform/warn.hpp"

#include <cmath>
#include <cstdio>
#include <fmt/format.h>

namespace vrn::audio {
namespace {

constexpr Nanoseconds restartInterval{80'000'000};
constexpr Nanoseconds pendingLifetime{2'000'000'000};
constexpr size_t maxEventVoices = 24;
constexpr int maxNumberedFiles = 100;
// The scripts' distances count 180 to a plot.
constexpr float unitsPerPlot = 180.0f;
constexpr float minGain = 0.01f;
const char* const extensions[] = {".wav", ".mp3", ".ogg"};

bool assetExists(const assets::AssetResolver& resolver, const std::string& name)
{
    return resolver.resolve(name).has_value();
}

// Uniform in 0..99 without bias: the low 32 bits of x × 100 reject the 96 values that would favour some.
uint32_t percentDraw(std::mt19937& random)
{
    for (;;) {
        const uint64_t m = uint64_t{random()} * 100;
        if (static_cast<uint32_t>(m) >= 96)
            return static_cast<uint32_t>(m >> 32);
    }
}

} // namespace

float Sounds::Impl::randomBetween(int32_t a, int32_t b)
{
    const int32_t lo = std::min(a, b);
    const int32_t hi = std::max(a, b);
    if (lo == hi)
        return static_cast<float>(lo);
    const uint32_t x = random();
    // The top 24 bits of the draw scale to a fraction from 0 up to but not including 1: with 80
    // and 100, a draw of 0x80000000 gives 0.5 and so 90. Subtracting as doubles avoids overflow
    // when the bounds lie far apart.
    return static_cast<float>(lo + static_cast<double>(x >> 8) * 0x1p-24 * (static_cast<double>(hi) - lo));
}

std::string Sounds::Impl::chooseFile(const AudioTables::Script& script)
{
    // The list is built once per sound id and kept even when empty, so a missing sound does not go
    // through the resolver again at each request.
    auto found = fileCandidates.find(script.soundId);
    if (found == fileCandidates.end()) {
        std::vector<std::string> files;
        const std::string base = tables.soundFile(script.soundId);
        for (const char* extension : extensions) {
            if (base.empty() || !files.empty())
                break;
            if (assetExists(resolver, base + extension)) {
                files.push_back(base + extension);
                break;
            }
            // Numbered files must run from -000 without a gap: with -000, -001 and -003 present,
            // only the first two are found. The numbers end at -099.
            for (int number = 0; number < maxNumberedFiles; ++number) {
                std::string name = fmt::format("{}-{:03}{}", base, number, extension);
                if (!assetExists(resolver, name))
                    break;
                files.push_back(std::move(name));
            }
        }
        // A Filename that may already carry its extension is tried as it stands, but only after
        // the extended names gave nothing.
        if (files.empty() && base.find('.') != std::string::npos && assetExists(resolver, base))
            files.push_back(base);
        found = fileCandidates.emplace(script.soundId, std::move(files)).first;
    }
    const std::vector<std::string>& files = found->second;
    if (files.empty())
        return {};
    std::uniform_int_distribution<size_t> pick(0, files.size() - 1);
    return files[pick(random)];
}

// Three outcomes: no value while the decode still runs, a null pointer when the sound cannot be
// had, else the decoded sound. Failures are cached as null too, so they are not tried again.
std::optional<Sounds::PcmPtr> Sounds::Impl::sound(const std::string& name)
{
    if (const auto cached = pcmCache.find(name); cached != pcmCache.end())
        return cached->second;
    auto pending = pendingDecodes.find(name);
    if (pending == pendingDecodes.end()) {
        const auto location = resolver.resolve(name);
        if (!location)
            return pcmCache[name] = nullptr;
        std::shared_ptr<const std::vector<uint8_t>> bytes;
        try {
            bytes = std::make_shared<const std::vector<uint8_t>>(resolver.read(*location));
        } catch (const std::exception& e) {
            // A damaged archive entry or a vanished file costs that sound, never the game.
            vrn::platform::warn("sound {}: {}", name, e.what());
            return pcmCache[name] = nullptr;
        }
        // The lambda shares ownership of the bytes, so they outlive this call until the decode is
        // done.
        pending =
            pendingDecodes.emplace(name, decode([bytes, name] { return audio::decodeSound(*bytes, name); }))
                .first;
    }
    if (pending->second.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
        return std::nullopt;
    PcmPtr result = pending->second.get();
    pendingDecodes.erase(pending);
    return pcmCache[name] = std::move(result);
}

void Sounds::Impl::startRequest(const Request& request, const Listener& listener, Nanoseconds now)
{
    const AudioTables::Script* script = tables.script(request.kind, request.index);
    if (!script || script->category == 1)
        return;
    // Draws run from 0 to 99, so 30 drops the draws 0 to 29 and 100 drops every request. The draw
    // comes before the interval check, so a dropped request does not hold back the next.
    if (script->notPlayPercent > 0 && percentDraw(random) < static_cast<uint32_t>(script->notPlayPercent))
        return;
    Nanoseconds& last = lastStarts[{request.kind, request.index}];
    if (now - last < restartInterval)
        return;
    // Stamped before the file is found or decoded, so a request still waiting for its decode
    // already holds back repeats.
    last = now;

    const std::string file = chooseFile(*script);
    if (file.empty()) {
        if (warnedScripts.insert(script->scriptId).second)
            vrn::platform::warn("no sound file for {} ({})", script->scriptId, script->soundId);
        return;
    }
    const std::optional<PcmPtr> pcm = sound(file);
    // The chosen file is kept with the request, so a retry does not draw again.
    if (!pcm)
        pendingSounds.push_back({request, file, now});
    else if (*pcm)
        startVoice(request, *script, *pcm, listener);
}

void Sounds::Impl::retryPending(const Listener& listener, Nanoseconds now)
{
    // sound and startVoice leave pendingSounds alone, which the running erase_if depends on.
    std::erase_if(pendingSounds, [&](const PendingSound& pending) {
        // Age is tested first: a request older than 2 s is dropped even if its decode has just
        // finished. The decode itself stays in pendingDecodes for a later request.
        if (now - pending.queued > pendingLifetime)
            return true;
        const std::optional<PcmPtr> pcm = sound(pending.file);
        if (!pcm)
            return false;
        if (*pcm) {
            if (const AudioTables::Script* script =
                    tables.script(pending.request.kind, pending.request.index))
                startVoice(pending.request, *script, *pcm, listener);
        }
        return true;
    });
}

void Sounds::Impl::startVoice(const Request& request, const AudioTables::Script& script, const PcmPtr& pcm,
                              const Listener& listener)
{
    const float factor = categoryFactor(script.category);
    const float volume = Sounds::categoryVolume(script.category);
    float gain = randomBetween(script.minVolume, script.maxVolume) / 100.0f * factor * volume;
    float pan = 0.0f;
    if (request.position) {
        const float dx = request.position->x - listener.x;
        const float dy = request.position->y - listener.y;
        // An offset of 3 by 4 plots is 5 plots, so 900 units; with fullVolumeDistance 450 the gain
        // is halved. A script distance of 0 switches its test off.
        const float d = std::hypot(dx, dy) * unitsPerPlot;
        if (script.cutoffDistance > 0 && d > static_cast<float>(script.cutoffDistance))
            return;
        if (script.fullVolumeDistance > 0 && d > static_cast<float>(script.fullVolumeDistance))
            gain *= static_cast<float>(script.fullVolumeDistance) / d;
        // The farther the camera, the quieter the map, down to 0.35.
        gain *= std::clamp(9.0f / std::max(1.0f, listener.distance), 0.35f, 1.0f);
        // Pan reaches its limit of 0.8 at 8 plots to the side; 4 plots give 0.4.
        pan = std::clamp(dx * 0.125f, -1.0f, 1.0f) * 0.8f;
    }
    if (gain < minGain)
        return;
    // The script's values are hundred-thousandths: -5000 and 5000 give a pitch between 0.95 and
    // 1.05.
    const float pitch = 1.0f + randomBetween(script.pitchDown, script.pitchUp) / 100000.0f;
    // Finished voices leave the list before the count, or 24 past sounds would block each new one.
    std::erase_if(eventVoices, [&](audio::Mixer::Handle handle) { return !mixer->isPlaying(handle); });
    if (eventVoices.size() >= maxEventVoices)
        return;
    // The script's looping flag is for soundscapes: an event sound plays once.
    if (const audio::Mixer::Handle handle = mixer->play(pcm, gain, pan, pitch, false); handle != 0)
        eventVoices.push_back(handle);
    if (playLog())
        std::printf("  sound: %s%s\n", script.scriptId.c_str(), request.position ? " (on the map)" : "");
}

} // namespace vrn::audio
