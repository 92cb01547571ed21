/*
 * Checks the messages, the plot-list offset and the minimap image that the game interface
 * provides. EventMessages is tested alone first, with a manual clock to control expiry and fading.
 * The remaining tests call the interface through its slots, where one message can be kept with the
 * player in the core, shown on screen and played as a sound, depending on its player and type. The
 * fixture makes player 2 the active one, which the expected results rely on.
 */
#include "fake_core.hpp"
#include "gamecore/sdk/GkScreens.h"
#include "iface/game_interface.hpp"
#include "texts/game_text.hpp"

#include <cstdint>
#include <gtest/gtest.h>

namespace {

using namespace std::chrono_literals;
using vrn::iface::EventMessages;
using vrn::iface::GameInterface;

// Reduces the messages to their text, so that a comparison covers order and wording but not times
// or fading.
std::vector<std::string> shown(const std::vector<EventMessages::LiveMessage>& live)
{
    std::vector<std::string> texts;
    for (const auto& message : live)
        texts.push_back(message.markup);
    return texts;
}

TEST(EventMessages, RepeatsAreCountedAndTheListIsCapped)
{
    vrn::platform::ManualClock clock;
    EventMessages messages(clock);
    messages.push(L"a", 5);
    messages.push(L"b", 5);
    clock.advance(2s);
    messages.push(L"a", 5);
    messages.push(L"a", 5);
    // An empty text is not listed.
    messages.push(L"", 5);
    // The repeated message moves behind b, counts its three posts and gets a new end at 2 + 5 = 7
    // s. At 6 s it is therefore still live, while b ended at 5 s.
    EXPECT_EQ(shown(messages.live()), (std::vector<std::string>{"b", "a (x3)"}));
    clock.advance(4s); // b has expired, the repeated a was renewed
    EXPECT_EQ(shown(messages.live()), (std::vector<std::string>{"a (x3)"}));
    EXPECT_EQ(messages.snapshot().size(), 2u); // expired messages stay listed until pushed out

    // Thirteen messages for twelve places: the oldest are pushed out, first those from before and
    // then the 0.
    for (int i = 0; i < 13; ++i)
        messages.push(std::to_wstring(i), 5);
    const std::vector<std::string> live = shown(messages.live());
    ASSERT_EQ(live.size(), 12u);
    EXPECT_EQ(live.front(), "1");
    EXPECT_EQ(live.back(), "12");
    messages.clear();
    EXPECT_TRUE(messages.live().empty());
}

TEST(EventMessages, FadeDuringTheLastSecond)
{
    vrn::platform::ManualClock clock;
    EventMessages messages(clock);
    messages.push(L"x", 3);
    // 2.5 s are left, so the message is opaque. At 2.75 s the remaining 0.25 s is itself the
    // alpha, and at exactly 3 s the message is no longer live.
    clock.advance(500ms);
    EXPECT_FLOAT_EQ(messages.live().at(0).alpha, 1.0f);
    clock.advance(2250ms);
    EXPECT_FLOAT_EQ(messages.live().at(0).alpha, 0.25f);
    clock.advance(250ms);
    EXPECT_TRUE(messages.live().empty());
}

TEST(EventMessages, AreConvertedToMarkupWhenPosted)
{
    EventMessages messages;
    const std::wstring text = std::wstring(L"Gold ") + static_cast<wchar_t>(8483) + L" <b>";
    messages.push(text, 5);
    // The original text is kept beside the markup, which is what gets shown.
    EXPECT_EQ(messages.snapshot().at(0).text, text);
    EXPECT_EQ(messages.live().at(0).markup, vrn::texts::convertGameText(text, true));
    EXPECT_NE(messages.live().at(0).markup.find("<img=font:8483>"), std::string::npos);
}

// Records the script names that were played and adds " at" when a position came with them, so a
// plain name also proves that no position was given.
struct Sounds : vrn::audio::SoundRequests
{
    void request(bool, std::int32_t, std::optional<Position>) override {}
    void play(const std::string& script, std::optional<Position> position) override
    {
        played.push_back(script + (position ? " at" : ""));
    }
    std::vector<std::string> played;
};

// The plot-list slot counts what the selection slots find; this interface answers them from fields.
struct PlotListInterface : GameInterface
{
    using GameInterface::GameInterface;
    // The pointer only says that a plot exists. It is really this object's own address, so nothing
    // may be read through it; the same holds for the unit below.
    GkPlot* getSelectionPlot() override { return units > 0 ? reinterpret_cast<GkPlot*>(this) : nullptr; }
    GkUnit* getVisibleUnitOnPlot(GkPlot* plot, int index) override
    {
        // Answers a unit for each index below the count and null from there on, which is how the
        // units get counted.
        return plot != nullptr && index < units ? reinterpret_cast<GkUnit*>(this) : nullptr;
    }
    bool isCityScreenUp() override { return cityScreen; }
    int units = 0;
    bool cityScreen = false;
};

class GameInterfaceSlots : public testing::Test
{
protected:
    GameInterfaceSlots()
    {
        ui.sounds = &sounds;
        core.activePlayer = 2;
    }

    fake::Core core;
    // The interface is built with this clock, so it has to be declared first: members are
    // constructed in the order of their declaration.
    vrn::platform::ManualClock clock;
    Sounds sounds;
    PlotListInterface ui{clock};
    GkDLLInterfaceIFaceBase& slots = ui;
};

TEST_F(GameInterfaceSlots, MessagesAreStoredAndShownForTheActivePlayer)
{
    // Players 19 and -1 do not exist in the core. Their messages are dropped whole, with no text
    // shown and no sound played.
    slots.addMessage(static_cast<PlayerTypes>(19), false, 5, L"nobody", "snd", 3, "icon", NO_COLOR, 1, 2,
                     true, false);
    slots.addMessage(static_cast<PlayerTypes>(-1), false, 5, L"nobody", "snd", 3, "icon", NO_COLOR, 1, 2,
                     true, false);
    // Player 1 is not the active one: the message is kept for that player but neither shown nor
    // heard.
    slots.addMessage(static_cast<PlayerTypes>(1), false, 5, L"theirs", "snd", 3, "icon",
                     static_cast<ColorTypes>(4), 1, 2, true, false);
    // The coordinates of -1 mean no place, so the sound is played without a position.
    slots.addMessage(static_cast<PlayerTypes>(2), false, 6, L"display only", "ping", 1, nullptr, NO_COLOR, -1,
                     -1, false, false);
    // The empty sound name plays nothing, which leaves "ping" as the only sound.
    slots.addMessage(static_cast<PlayerTypes>(2), false, 0, L"ours", "", 3, nullptr, NO_COLOR, -1, -1, false,
                     true);

    ASSERT_EQ(core.player(1).messages.size(), 1u);
    const fake::TalkingHead& kept = core.player(1).messages[0];
    EXPECT_EQ(kept.description, L"theirs");
    EXPECT_EQ(kept.turn, 7);
    EXPECT_EQ(kept.length, 5);
    EXPECT_EQ(kept.sound, "snd");
    EXPECT_EQ(kept.icon, "icon");
    EXPECT_EQ(kept.messageType, 3);
    EXPECT_EQ(kept.color, 4);
    EXPECT_EQ(kept.x, 1);
    EXPECT_TRUE(kept.offArrows);
    ASSERT_EQ(core.player(2).messages.size(), 1u); // type 1 is shown, never kept
    EXPECT_EQ(core.player(2).messages[0].description, L"ours");
    EXPECT_EQ(sounds.played, std::vector<std::string>{"ping"});
    EXPECT_EQ(shown(ui.liveEventMessages()), (std::vector<std::string>{"display only", "ours"}));
    // No length means the game's message time.
    clock.advance(std::chrono::seconds(core.eventMessageTime) - 1ms);
    EXPECT_EQ(shown(ui.liveEventMessages()), (std::vector<std::string>{"display only", "ours"}));
    clock.advance(1ms);
    // The other message has its own length of 6 s, longer than the game's message time, and so
    // outlives this one.
    EXPECT_EQ(shown(ui.liveEventMessages()), (std::vector<std::string>{"display only"}));

    slots.clearEventMessages();
    EXPECT_TRUE(ui.liveEventMessages().empty());
}

TEST_F(GameInterfaceSlots, KindFiveAndSixAreKeptButNotShown)
{
    // Addressed to the active player on purpose: it stays off the screen because of its kind, not
    // because of its player.
    slots.addKind5Message(static_cast<PlayerTypes>(2), L"five");
    slots.addKind6Message(static_cast<PlayerTypes>(0), L"six");
    slots.addKind6Message(static_cast<PlayerTypes>(19), L"lost");
    ASSERT_EQ(core.player(2).messages.size(), 1u);
    EXPECT_EQ(core.player(2).messages[0].messageType, 5);
    EXPECT_EQ(core.player(2).messages[0].length, core.eventMessageTime);
    EXPECT_EQ(core.player(2).messages[0].color, -1);
    EXPECT_EQ(core.player(2).messages[0].sound, "");
    EXPECT_EQ(core.player(0).messages.at(0).messageType, 6);
    EXPECT_TRUE(ui.liveEventMessages().empty());
}

TEST_F(GameInterfaceSlots, MessagesLiveAtLeastASecondAndTalkingHeadsTheirOwnLength)
{
    // With a length of 0 the game's message time is used, and as that is 0 too, the minimum of one
    // second applies.
    core.eventMessageTime = 0;
    ui.pushEventMessage(L"brief", 0);
    clock.advance(999ms);
    EXPECT_EQ(ui.liveEventMessages().size(), 1u);
    clock.advance(1ms);
    EXPECT_TRUE(ui.liveEventMessages().empty());

    const GkTalkingHeadMessage message(1, 3, L"told", nullptr, 4, nullptr, -1, 0, 0, false, false);
    slots.showMessage(message);
    EXPECT_EQ(shown(ui.liveEventMessages()), std::vector<std::string>{"told"});
    // The message brings its own length of 3 s, so the game's time of 0 plays no part.
    clock.advance(3s);
    EXPECT_TRUE(ui.liveEventMessages().empty());
}

TEST_F(GameInterfaceSlots, PlotListOffsetSkipsTheRowsTheUnitsLeaveEmptyUpToTheIntMaximum)
{
    struct Case
    {
        int units;
        int columns; // 0: no callback
        int rows;
        bool cityScreen;
        int offset;
    };
    // In the first case 7 units in 3 columns fill 3 of the 4 rows, and the one empty row is
    // skipped: 1 * 3 = 3. With the city screen up the same numbers give 9. Twenty units need more
    // rows than there are, so nothing is skipped. Without a callback, or with a negative column
    // count, one column is assumed: 4 - 2 = 2.
    const Case cases[] = {
        {7, 3, 4, false, 3},
        {7, 3, 4, true, 9},
        {0, 3, 4, false, 12},
        {20, 3, 4, false, 0},
        {2, 0, 4, false, 2},
        {2, -5, 4, false, 2},
        {5, 2, 0, false, 0},
        {0, 2, -1, true, 0},
        // Screens and defines a mod sets to anything: no overflow, the offset stops at the int maximum.
        {0, 1 << 16, 1 << 16, true, INT32_MAX},
        {1, INT32_MAX, 3, false, INT32_MAX},
        {0, 1 << 20, 1 << 12, false, INT32_MAX},
    };
    for (const Case& c : cases) {
        ui.units = c.units;
        ui.cityScreen = c.cityScreen;
        // The interface is reused for all cases, so the callback of the previous case has to be
        // removed before a case without one.
        ui.plotListButtonCount = nullptr;
        if (c.columns != 0)
            ui.plotListButtonCount = [&c] { return c.columns; };
        core.plotListRows = c.rows;
        EXPECT_EQ(slots.getPlotListOffset(), c.offset) << c.units << " units, " << c.columns << " columns";
    }
}

TEST_F(GameInterfaceSlots, MinimapSlotReturnsTheImage)
{
    core.defines["MINIMAP_RENDER_SIZE"] = 16;
    core.makeMap(4, 4);
    ui.terrainColors = {0xFF0000FFu};
    std::uint8_t* bytes = slots.buildMinimap();
    // 16 by 16 pixels in 128 bytes is half a byte for each pixel, as a format with 8 bytes for
    // every 4 by 4 block gives.
    ASSERT_EQ(ui.minimap.size(), 128u);
    // The slot hands out the interface's own buffer, not a copy, so the caller must not free it.
    EXPECT_EQ(bytes, ui.minimap.data());
    // The first two bytes, low byte first, form a 5-6-5 colour, in which red fills the top five
    // bits.
    EXPECT_EQ(bytes[0] | bytes[1] << 8, 0xF800); // all red
}

} // namespace
