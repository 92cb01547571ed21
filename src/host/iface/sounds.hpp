#pragma once
// The sound service the root interface owns: sound requests from the game core and the user interface,
// queued under a lock for the main thread's per-frame sound step. This is the service's request side; the
// audio subsystem's mixer takes the queue.
#include "assets/asset_resolver.hpp"
#include "audio/audio_tables.hpp"
#include "audio/sound_requests.hpp"

#include <atomic>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrn::host {

class Sounds final : public SoundRequests
{
public:
    struct Request
    {
        bool threeD = false;
        int32_t script = -1;
        std::optional<Position> position;
    };

    static constexpr size_t maxQueuedRequests = 256;

    struct Impl;

    Sounds(const AssetResolver& resolver, AudioTables& tables);
    ~Sounds();
    Sounds(const Sounds&) = delete;
    Sounds& operator=(const Sounds&) = delete;

    // Opens the audio output once; a muted output plays at gain 0.
    void open(bool mute);
    bool isOpen() const { return openFlag.load(); }

    // Dropped while the output is not open, for a negative index, while suppressed, or beyond 256 queued.
    void request(bool threeD, int32_t script, std::optional<Position> position) override;
    // A name of the 2D table plays without a position, one of the 3D table at the position.
    void play(const std::string& script, std::optional<Position> position) override;
    // The queued requests, oldest first; the queue is left empty.
    std::vector<Request> takeRequests();

private:
    std::unique_ptr<Impl> impl_;
    std::atomic<bool> openFlag{false};
};

} // namespace vrn::host
