/*
 * Keeps a bounded queue of posted texts, ordered by their latest posting: push converts and
 * appends, and live reports what has time left. Reading only skips expired messages; they leave
 * the queue through push or clear.
 */
#include "iface/event_messages.hpp"

#include "texts/game_text.hpp"

#include <algorithm>

namespace vrn::iface {

void EventMessages::push(const std::wstring& text, int32_t seconds)
{
    if (text.empty())
        return;
    // Converted before the lock is taken, so a reader never waits for the conversion.
    std::string markup = texts::convertGameText(text, true);
    const std::chrono::nanoseconds lasts = std::chrono::seconds(std::max<int32_t>(seconds, 1));

    std::lock_guard lock(mutex_);
    const std::chrono::nanoseconds expiry = clock_.now() + lasts;
    // An expired message still in the queue is found too, so posting its text again continues the
    // old count.
    int32_t count = 1;
    auto same = std::find_if(messages_.begin(), messages_.end(),
                             [&](const EventMessage& message) { return message.text == text; });
    if (same != messages_.end()) {
        count = same->count + 1;
        messages_.erase(same);
    }
    messages_.push_back({text, std::move(markup), expiry, count});
    // The front holds the text posted longest ago, so that one goes first.
    while (messages_.size() > capacity)
        messages_.pop_front();
}

std::vector<EventMessages::LiveMessage> EventMessages::live() const
{
    std::vector<LiveMessage> shown;
    std::lock_guard lock(mutex_);
    const std::chrono::nanoseconds now = clock_.now();
    for (const EventMessage& message : messages_) {
        const float left = std::chrono::duration<float>(message.expiry - now).count();
        if (left <= 0.0f)
            continue;
        // With 3 s left the opacity is 1; with 0.4 s left it is 0.4.
        LiveMessage entry{message.markup, std::min(left, 1.0f)};
        if (message.count >= 2)
            entry.markup += " (x" + std::to_string(message.count) + ")";
        shown.push_back(std::move(entry));
    }
    return shown;
}

void EventMessages::clear()
{
    std::lock_guard lock(mutex_);
    messages_.clear();
}

std::vector<EventMessages::EventMessage> EventMessages::snapshot() const
{
    std::lock_guard lock(mutex_);
    return {messages_.begin(), messages_.end()};
}

} // namespace vrn::iface
