#pragma once
// A host and joiners in one process over loopback, each with a small deterministic game whose state is a
// hash of every command and update applied to it.
#include "net/game_command.hpp"
#include "net/multiplayer.hpp"

#include <array>
#include <cstdlib>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <thread>

namespace vrn::test {

// Steady time 33 times faster: a frame tick is a millisecond.
class FastClock final : public vrn::platform::Clock
{
public:
    std::chrono::nanoseconds now() const override { return vrn::platform::steadyClock().now() * 33; }
    void sleepFor(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration / 33); }
};

inline FastClock& fastClock()
{
    static FastClock clock;
    return clock;
}

class FakeGame final : public vrn::net::LockstepGame, public vrn::net::CommandTarget
{
public:
    explicit FakeGame(int32_t seat) : seat_(seat) {}

    void applyCommand(const std::vector<uint8_t>& command) override
    {
        vrn::net::applyGameCommand(command, *this);
    }
    void update() override
    {
        mix({'u'});
        ++updates;
    }
    uint32_t syncChecksum() override { return state + skew; }
    void setInterfaceTime(bool) override {}
    int gameTurn() override { return updates / 10; }
    int turnSlice() override { return updates % 10; }
    std::vector<StatePart> stateParts() override
    {
        std::vector<uint8_t> bytes;
        vrn::net::putU32(bytes, state);
        return {{"game", bytes}, {"player00", {static_cast<uint8_t>(ai[0])}}};
    }
    // Records the frame that the script finds in its environment.
    void runCheckScript(const std::filesystem::path&, uint32_t frame) override
    {
        const char* told = std::getenv("VRN_MP_FRAME");
        EXPECT_EQ(told != nullptr ? told : "", std::to_string(frame));
        scriptFrames.push_back(frame);
    }

    // Game messages carry their player first.
    std::optional<vrn::net::MessageClaims> messageClaims(uint32_t,
                                                         std::span<const uint8_t> body) const override
    {
        vrn::net::WireReader in(body);
        vrn::net::MessageClaims claims;
        claims.player = in.i32();
        return claims;
    }
    bool ownsUnit(int32_t, int32_t) const override { return true; }
    bool ownsCity(int32_t, int32_t) const override { return true; }
    bool onMap(int32_t, int32_t) const override { return true; }
    std::optional<std::pair<int32_t, int32_t>> dealPlayers(int32_t) const override { return std::nullopt; }
    int32_t ownSeat() const override { return seat_; }
    void runMessage(uint32_t type, const std::vector<uint8_t>& body) override
    {
        mix({'m', static_cast<uint8_t>(type)});
        mix(body);
    }
    void handleDiploEvent(int32_t sender, uint32_t event, uint32_t, uint32_t, int32_t) override
    {
        mix({'d', static_cast<uint8_t>(sender), static_cast<uint8_t>(event)});
    }
    void implementDeal(int32_t, uint32_t, CLinkList<TradeData>&, CLinkList<TradeData>&) override {}
    void killDeal(int32_t) override {}
    void setPlayerOption(int32_t sender, uint32_t option, bool) override
    {
        mix({'o', static_cast<uint8_t>(sender), static_cast<uint8_t>(option)});
    }
    void handSeatToAi(int32_t seat) override
    {
        ai[seat] = true;
        mix({'a', static_cast<uint8_t>(seat)});
    }

    uint32_t state = 2166136261u;
    uint32_t skew = 0;
    int updates = 0;
    std::array<bool, 18> ai{};
    std::vector<uint32_t> scriptFrames;

private:
    void mix(const std::vector<uint8_t>& bytes)
    {
        for (uint8_t byte : bytes)
            state = (state ^ byte) * 16777619u;
    }
    int32_t seat_;
};

// How long a test waits for what another thread or process does before it gives up: a safety net far
// beyond any wait of a healthy run, also on a machine busy with other work.
inline constexpr std::chrono::seconds patience{60};

// Pumps until a frame was applied; false after `patience` without one.
inline bool pumpOne(vrn::net::Multiplayer& link, FakeGame& game)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!link.pumpFrame(game)) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Waits for a condition that another thread makes true; false after `patience`.
template <typename Condition> bool eventually(Condition condition)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Short socket waits; deadlines on the fast clock far beyond any pause of a test whose players are honest.
inline vrn::net::Multiplayer::Limits shortLimits()
{
    using namespace std::chrono_literals;
    vrn::net::Multiplayer::Limits limits;
    limits.firstMessage = 300ms;
    limits.sendStall = 300ms;
    limits.connectWait = 300ms;
    // A minute and more of real time: a busy machine pausing a test's thread is no player holding the game.
    limits.waitingNotice = 2000s;
    limits.peerDeadline = 4000s;
    limits.firstReport = 8000s;
    // Every player of a test comes from loopback.
    limits.seatsPerAddress = 18;
    return limits;
}

// Deadlines of a fraction of a second on the fast clock, for peers that stall the game.
inline vrn::net::Multiplayer::Limits tightLimits()
{
    using namespace std::chrono_literals;
    vrn::net::Multiplayer::Limits limits = shortLimits();
    limits.waitingNotice = 6s;
    limits.peerDeadline = 20s;
    limits.firstReport = 40s;
    return limits;
}

// A host at seat 0 and joiners at seats 1, 2, ... that have joined, got their start and started.
struct LoopbackGame
{
    explicit LoopbackGame(int joiners, const std::string& hostName = "127.0.0.1",
                          vrn::net::Multiplayer::Limits limits = shortLimits())
        : host(std::make_unique<vrn::net::Multiplayer>(fastClock(), limits))
    {
        host->listen(0);
        const std::string address = hostName + ":" + std::to_string(host->listeningPort());
        std::thread accepting([&] { host->acceptPlayers(joiners, {}); });
        for (int i = 0; i < joiners; ++i) {
            links.push_back(std::make_unique<vrn::net::Multiplayer>(fastClock(), limits));
            links.back()->join(address);
        }
        accepting.join();
        std::vector<int32_t> seats, humans{0};
        for (int i = 1; i <= joiners; ++i) {
            seats.push_back(i);
            humans.push_back(i);
        }
        host->sendStart(seats, humans, {1, 2, 3});
        games.push_back(std::make_unique<FakeGame>(0));
        for (int i = 0; i < joiners; ++i) {
            const auto record = links[i]->waitForStart();
            EXPECT_EQ(record.seat, i + 1);
            EXPECT_EQ(record.humanSeats, humans);
            EXPECT_EQ(record.game, (std::vector<uint8_t>{1, 2, 3}));
            games.push_back(std::make_unique<FakeGame>(record.seat));
        }
        links.insert(links.begin(), std::move(host));
        for (auto& link : links)
            link->start();
    }
    ~LoopbackGame()
    {
        for (auto& link : links)
            link->stop();
    }

    vrn::net::Multiplayer& link(int seat) { return *links[seat]; }
    FakeGame& game(int seat) { return *games[seat]; }

    // Every process applies its next frame, the host first.
    bool pumpRound(std::initializer_list<int> seats)
    {
        for (int seat : seats)
            if (!pumpOne(link(seat), game(seat)))
                return false;
        return true;
    }

    std::unique_ptr<vrn::net::Multiplayer> host;
    std::vector<std::unique_ptr<vrn::net::Multiplayer>> links;
    std::vector<std::unique_ptr<FakeGame>> games;
};

} // namespace vrn::test
