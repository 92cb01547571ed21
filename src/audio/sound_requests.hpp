// What the user interface asks of the sound service: sounds by script index or by name, and the flag
// that silences requests while the game core's popup hook runs. The sound service implements it.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

namespace vrn::audio {

class SoundRequests
{
public:
    // A map position in plot units.
    struct Position
    {
        float x = 0.0f;
        float y = 0.0f;
    };

    // Queues a request for the script with that index; dropped for a negative index or while suppressed.
    virtual void request(bool threeD, std::int32_t script, std::optional<Position> position) = 0;
    // Plays the script of that name.
    virtual void play(const std::string& script, std::optional<Position> position) = 0;

    // While set, requests are dropped. Set and cleared with single-byte exchanges, because the main
    // thread reads it while the game core runs.
    std::atomic<std::uint8_t> suppress{0};

protected:
    SoundRequests() = default;
    ~SoundRequests() = default;
};

} // namespace vrn::audio
