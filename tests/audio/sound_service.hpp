#pragma once
// A small game for the sound service: audio XML and WAVE files of constant samples written by the test,
// a manual clock, a fixed seed, decodes run at once (or held), and an output that the test pulls.
#include "audio/sounds.hpp"
#include "temp_folder.hpp"
#include "wave_bytes.hpp"

#include <gtest/gtest.h>

namespace vrn::test {

using vrn::audio::Sounds;

// One entry of a script file.
inline std::string scriptXml(const std::string& id, const std::string& soundId, const std::string& more = "")
{
    return "<E><ScriptID>" + id + "</ScriptID><SoundID>" + soundId + "</SoundID>" + more + "</E>";
}

// A soundscape entry: elements as (ScriptType, ScriptID).
inline std::string soundscapeXml(const std::string& id,
                                 const std::vector<std::pair<std::string, std::string>>& elements,
                                 const std::string& more = "")
{
    std::string text = "<E><ScriptID>" + id + "</ScriptID>" + more;
    for (const auto& [type, name] : elements)
        text += "<SoundscapeElement><ScriptType>" + type + "</ScriptType><ScriptID>" + name +
                "</ScriptID></SoundscapeElement>";
    return text + "</E>";
}

// Decodes held until the test lets them finish.
struct HeldDecodes
{
    struct Task
    {
        std::function<audio::Sounds::PcmPtr()> work;
        std::promise<audio::Sounds::PcmPtr> promise;
    };

    audio::Sounds::DecodeRunner runner()
    {
        return [this](std::function<audio::Sounds::PcmPtr()> work) {
            tasks.push_back(std::make_unique<Task>(Task{std::move(work), {}}));
            return tasks.back()->promise.get_future();
        };
    }
    void finish(size_t i) { tasks.at(i)->promise.set_value(tasks.at(i)->work()); }

    std::vector<std::unique_ptr<Task>> tasks;
};

inline audio::Sounds::DecodeRunner inlineDecodes()
{
    return [](std::function<audio::Sounds::PcmPtr()> work) {
        std::promise<audio::Sounds::PcmPtr> promise;
        promise.set_value(work());
        return promise.get_future();
    };
}

struct SoundService : testing::Test
{
    SoundService()
    {
        audio::Sounds::setVolumes(1, 1, 1, 1, 1, 1);
        clock.advance(std::chrono::seconds(10));
    }
    ~SoundService() override { audio::Sounds::setVolumes(1, 1, 1, 1, 1, 1); }

    void writeGame(const std::vector<std::string>& scripts2d, const std::vector<std::string>& scripts3d,
                   const std::vector<std::pair<std::string, std::string>>& defines,
                   const std::vector<std::string>& soundscapes = {}, const std::string& eras = "")
    {
        auto list = [](const std::vector<std::string>& entries) {
            std::string text = "<R>";
            for (const auto& entry : entries)
                text += entry;
            return text + "</R>";
        };
        folder.write("Assets/XML/Audio/Audio2DScripts.xml", list(scripts2d));
        folder.write("Assets/XML/Audio/Audio3DScripts.xml", list(scripts3d));
        folder.write("Assets/XML/Audio/AudioSoundscapeScripts.xml", list(soundscapes));
        std::string text = "<R><SoundDatas>";
        for (const auto& [id, file] : defines)
            text += "<D><SoundID>" + id + "</SoundID><Filename>" + file + "</Filename></D>";
        folder.write("Assets/XML/Audio/AudioDefines.xml", text + "</SoundDatas></R>");
        for (const char* file : {"TarqTerrainInfos", "TarqFeatureInfos", "TarqImprovementInfos"})
            folder.write(std::string("Assets/XML/Terrain/") + file + ".xml", "<R/>");
        folder.write("Assets/XML/GameInfo/TarqEraInfos.xml", "<R><EraInfos>" + eras + "</EraInfos></R>");
    }

    // A mono 48 kHz WAVE whose every sample is `level`.
    void writeSound(const std::string& relative, int16_t level, size_t frames = 48000)
    {
        folder.write("Assets/" + relative, pcm16Wave(std::vector<int16_t>(frames, level), 1, 48000));
    }

    void start(audio::Sounds::DecodeRunner decode = inlineDecodes())
    {
        resolver = std::make_unique<vrn::assets::AssetResolver>(folder.path());
        tables = std::make_unique<vrn::audio::AudioTables>(*resolver);
        sounds = std::make_unique<audio::Sounds>(*resolver, *tables,
                                                 vrn::audio::SoundSeams{&clock, 7u, std::move(decode), true});
        sounds->open(false);
    }

    void step(int milliseconds, const audio::Sounds::Listener& listener = {}, const std::string& era = "")
    {
        clock.advance(std::chrono::milliseconds(milliseconds));
        sounds->update(listener, era);
    }

    // The next output frame, left and right, in sample units.
    std::pair<float, float> frame()
    {
        float out[2];
        sounds->mixer()->mix(out, 1);
        return {out[0] * 32768.0f, out[1] * 32768.0f};
    }

    void mixFrames(size_t frames)
    {
        std::vector<float> out(2 * frames);
        sounds->mixer()->mix(out.data(), frames);
    }

    TempFolder folder;
    vrn::platform::ManualClock clock;
    std::unique_ptr<vrn::assets::AssetResolver> resolver;
    std::unique_ptr<vrn::audio::AudioTables> tables;
    std::unique_ptr<audio::Sounds> sounds;
};

// The share of a mono voice's volume on each side at the centre.
constexpr float centre = 0.99999f;

} // namespace vrn::test
