#pragma once
// The user interface the root interface hands to the game core: the Interface with the services that turn
// game-core state into what the player sees besides the map and the popups: the on-screen event
// messages, the plot-list offset the screens place their unit buttons by, and the minimap image.
#include "iface/event_messages.hpp"
#include "iface/interface.hpp"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace vrn::iface {

class GameInterface : public Interface
{
public:
    explicit GameInterface(platform::Clock& clock = platform::steadyClock()) : eventMessages_(clock) {}

    // Slots.
    void addMessage(PlayerTypes player, bool force, int length, const std::wstring& text, const char* sound,
                    int type, const char* icon, ColorTypes color, int x, int y, bool showOffScreenArrows,
                    bool showOnScreenArrows) override;
    void addKind5Message(PlayerTypes player, const std::wstring& text) override;
    void addKind6Message(PlayerTypes player, const std::wstring& text) override;
    void showMessage(const GkTalkingHeadMessage& message) override;
    void clearEventMessages() override;
    std::uint8_t* buildMinimap() override;
    int getPlotListOffset() override;

    // Host operations.
    // Lists a message for `seconds`; below 1 second the game's EVENT_MESSAGE_TIME, and never under 1.
    void pushEventMessage(const std::wstring& text, std::int32_t seconds);
    // What the map window shows this frame (main thread).
    std::vector<EventMessages::LiveMessage> liveEventMessages() const { return eventMessages_.live(); }

    // The number of plot-list buttons per row of the game's screens; installed by the screens.
    std::function<std::int32_t()> plotListButtonCount;
    // Minimap colour per terrain type (red in bits 0-7 ... alpha in 24-31); filled when play starts.
    std::vector<std::uint32_t> terrainColors;
    std::vector<std::uint8_t> minimap;

private:
    void storeMessage(PlayerTypes player, int type, const std::wstring& text);

    EventMessages eventMessages_;
};

} // namespace vrn::iface
