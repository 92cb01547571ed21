#pragma once
// The on-screen event messages: short texts the game core posts, shown for a few seconds by the map
// window. The game core posts on its thread while the main thread reads the list every frame, so the
// list is guarded by one mutex and each message is converted to the engine's UTF-8 markup when it is
// posted: the frame never calls into the game's text conversion while a game-core job may run.
#include "platform/clock.hpp"

#include <chrono>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace vrn::iface {

class EventMessages
{
public:
    struct EventMessage
    {
        std::wstring text;  // as the game core gave it, with its tags
        std::string markup; // the text in engine markup
        std::chrono::nanoseconds expiry{0};
        int32_t count = 1; // how often the text was posted while it was listed
    };

    // A message being shown, with its opacity (it fades out during its last second).
    struct LiveMessage
    {
        std::string markup;
        float alpha = 1.0f;
    };

    static constexpr size_t capacity = 12;

    explicit EventMessages(platform::Clock& clock = platform::steadyClock()) : clock_(clock) {}

    // Lists the text for `seconds` (at least 1); a text already listed moves to the end with its count
    // raised. An empty text is ignored.
    void push(const std::wstring& text, int32_t seconds);
    // The messages with time left, oldest first; a repeated text ends in " (xN)".
    std::vector<LiveMessage> live() const;
    void clear();
    std::vector<EventMessage> snapshot() const;

private:
    platform::Clock& clock_;
    mutable std::mutex mutex_;
    std::deque<EventMessage> messages_;
};

} // namespace vrn::iface
