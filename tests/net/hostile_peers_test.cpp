// Peers that break the rules, over loopback: each is dropped without harming the others, with no crash, no
// hang and no memory beyond the caps.
#include "lockstep_fixture.hpp"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

namespace {

using namespace vrn::host;
using vrn::test::eventually;
using vrn::test::fastClock;
using vrn::test::shortLimits;

std::vector<uint8_t> message(uint32_t length, uint8_t kind, std::vector<uint8_t> payload = {})
{
    std::vector<uint8_t> out;
    putU32(out, length);
    out.push_back(kind);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<uint8_t> wholeMessage(MessageKind kind, const std::vector<uint8_t>& payload)
{
    return message(static_cast<uint32_t>(payload.size() + 1), static_cast<uint8_t>(kind), payload);
}

std::vector<uint8_t> words(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out;
    for (uint32_t value : values)
        putU32(out, value);
    return out;
}

// A peer that speaks raw bytes.
struct RawPeer
{
    explicit RawPeer(uint16_t port) : socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_TRUE(connectWithin(socket.fd(), &address, sizeof address, std::chrono::seconds(2)));
    }
    explicit RawPeer(Socket accepted) : socket(std::move(accepted)) {}

    void send(const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(sendAll(socket.fd(), bytes.data(), bytes.size(), std::chrono::seconds(2)));
    }
    // The other side closed the connection (whatever it sent first is skipped).
    bool closedByTheOtherSide()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(3);
        uint8_t buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd entry{socket.fd(), POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0)
                continue;
            const ssize_t got = ::recv(socket.fd(), buffer, sizeof buffer, 0);
            if (got <= 0)
                return true;
        }
        return false;
    }

    Socket socket;
};

TEST(HostilePeers, TheHostDropsABadFirstConnectionAndWaitsForTheSamePlayer)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a silent client", {}},
        {"a 256 MiB hello", message(0x10000000, 1)},
        {"a length above 256 MiB", message(0x10000001, 1)},
        {"a length of 0", message(0, 1)},
        {"a command first", wholeMessage(MessageKind::command, words({0, 0}))},
        {"half a length", {1, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Multiplayer host(fastClock(), shortLimits());
        host.listen(0);
        RawPeer hostile(host.listeningPort());
        hostile.send(c.bytes);
        Multiplayer joiner(fastClock(), shortLimits());
        testing::internal::CaptureStdout();
        std::thread accepting([&] { host.acceptPlayers(1, {}); });
        joiner.join("127.0.0.1:" + std::to_string(host.listeningPort()));
        accepting.join();
        EXPECT_EQ(testing::internal::GetCapturedStdout(),
                  "  multiplayer: waiting for player 2 of 2\n  multiplayer: waiting for player 2 of 2\n"
                  "  multiplayer: player 2 joined\n");
        EXPECT_TRUE(hostile.closedByTheOtherSide());
        EXPECT_EQ(host.statusText(), "multiplayer host, 1 other player, 0 checks in sync");
    }
}

TEST(HostilePeers, AJoinerDropsABadHost)
{
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
    } cases[] = {
        {"a truncated start", wholeMessage(MessageKind::start, words({1, 2, 0}))},
        {"seat 1000", wholeMessage(MessageKind::start, words({1000, 1, 1000, 0}))},
        {"a seat that is no human's", wholeMessage(MessageKind::start, words({1, 1, 0, 0}))},
        {"a length above 256 MiB", message(0x10000001, 2)},
        {"a frame above the frame cap", message(maxFramePayload + 2, 4)},
        {"a frame with a negative count", wholeMessage(MessageKind::frame, words({0, 0xFFFFFFFF}))},
        {"a hello of 1 MiB", message(0x100001, 1)},
        {"a second start",
         [] {
             auto twice = wholeMessage(MessageKind::start, words({1, 1, 1, 0}));
             twice.insert(twice.end(), twice.begin(), twice.end());
             return twice;
         }()},
        {"65 frames nobody asked for",
         [] {
             std::vector<uint8_t> frames;
             for (uint32_t frame = 0; frame < 65; ++frame) {
                 const auto one = wholeMessage(MessageKind::frame, words({frame, 0}));
                 frames.insert(frames.end(), one.begin(), one.end());
             }
             return frames;
         }()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        ASSERT_EQ(::bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(::listen(listener.fd(), 1), 0);
        ASSERT_EQ(::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &size), 0);

        Multiplayer joiner(fastClock(), shortLimits());
        joiner.join("127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
        // The hostile host keeps its end open: the joiner itself must end the link.
        RawPeer hostile(Socket(::accept(listener.fd(), nullptr, nullptr)));
        hostile.send(c.bytes);
        if (std::string(c.what) == "a second start") {
            EXPECT_EQ(joiner.waitForStart().seat, 1); // the first one stays good
        }
        try {
            joiner.waitForStart();
            ADD_FAILURE() << "a start record was taken";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), "multiplayer: the host closed the link");
        }
        EXPECT_TRUE(hostile.closedByTheOtherSide());
    }
}

// A joiner that stops reading and one that sends a command larger than any: both are dropped and listed
// as departed, and the host and the third joiner play on in step.
TEST(HostilePeers, RunningJoinersThatBreakTheRulesAreDroppedAndTheOthersPlayOn)
{
    Multiplayer host(fastClock(), shortLimits());
    host.listen(0);
    const uint16_t port = host.listeningPort();
    RawPeer deaf(port);
    deaf.send(wholeMessage(MessageKind::hello, {}));
    RawPeer oversized(port);
    oversized.send(wholeMessage(MessageKind::hello, {}));
    Multiplayer joiner(fastClock(), shortLimits());
    testing::internal::CaptureStdout();
    std::thread accepting([&] { host.acceptPlayers(3, {}); });
    joiner.join("127.0.0.1:" + std::to_string(port));
    accepting.join();
    host.sendStart({1, 2, 3}, {0, 1, 2, 3}, {});
    ASSERT_EQ(joiner.waitForStart().seat, 3);
    host.start();
    joiner.start();
    // The deaf joiner reports frames far ahead, so only its full buffers can stop it.
    deaf.send(wholeMessage(MessageKind::sync, words({1000000, 0, 0})));
    oversized.send(message(maxCommandPayload + 2, static_cast<uint8_t>(MessageKind::command)));

    vrn::test::FakeGame hostGame(0), joinerGame(3);
    std::vector<uint8_t> body(60000, 7);
    body[0] = body[1] = body[2] = body[3] = 0; // the host's own player
    std::vector<int32_t> departed;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (departed.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        host.sendCommand(encodeNetMessage(0, 1, body));
        ASSERT_TRUE(vrn::test::pumpOne(host, hostGame));
        ASSERT_TRUE(vrn::test::pumpOne(joiner, joinerGame));
        ASSERT_EQ(joinerGame.state, hostGame.state);
        for (int32_t seat : host.takeDepartedSeats())
            departed.push_back(seat);
    }
    std::sort(departed.begin(), departed.end());
    EXPECT_EQ(departed, (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(host.statusText().starts_with("multiplayer host, 1 other player, ")) << host.statusText();
    host.stop();
    joiner.stop();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("  multiplayer: player at seat 1 left\n"), std::string::npos);
    EXPECT_NE(out.find("  multiplayer: player at seat 2 left\n"), std::string::npos);
}

TEST(HostilePeers, APlayerBeyondTheSeatsIsClosed)
{
    Multiplayer host(fastClock(), shortLimits());
    host.listen(0);
    std::vector<std::unique_ptr<Multiplayer>> joiners;
    testing::internal::CaptureStdout();
    std::thread accepting([&] { host.acceptPlayers(3, {}); });
    for (int i = 0; i < 3; ++i) {
        joiners.push_back(std::make_unique<Multiplayer>(fastClock(), shortLimits()));
        joiners.back()->join("127.0.0.1:" + std::to_string(host.listeningPort()));
    }
    accepting.join();
    testing::internal::GetCapturedStdout();
    host.sendStart({3, 5}, {0, 3, 5}, {});
    EXPECT_EQ(joiners[0]->waitForStart().seat, 3);
    EXPECT_EQ(joiners[1]->waitForStart().seat, 5);
    EXPECT_THROW(joiners[2]->waitForStart(), std::runtime_error);
    EXPECT_EQ(host.statusText(), "multiplayer host, 2 other players, 0 checks in sync");
}

// Steady time 330 times faster: a frame tick is a tenth of a millisecond.
class VeryFastClock final : public vrn::Clock
{
public:
    std::chrono::nanoseconds now() const override { return vrn::steadyClock().now() * 330; }
    void sleepFor(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration / 330); }
};

// The host keeps the checksums of its last 64 check frames: a report of an older one is not compared, and a
// report sent again is not counted again.
TEST(HostilePeers, ARepeatedCheckCountsOnceAndChecksNoLongerKeptAreNotCompared)
{
    VeryFastClock clock;
    Multiplayer host(clock, shortLimits());
    host.listen(0);
    RawPeer joiner(host.listeningPort());
    joiner.send(wholeMessage(MessageKind::hello, {}));
    testing::internal::CaptureStdout();
    host.acceptPlayers(1, {});
    host.sendStart({1}, {0, 1}, {});
    host.start();
    joiner.send(wholeMessage(MessageKind::sync, words({1000000, 0, 0}))); // never holds the host back

    vrn::test::FakeGame game(0);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int applied = 0; applied <= 64 * 30 && std::chrono::steady_clock::now() < deadline;)
        if (host.pumpFrame(game))
            ++applied;
        else
            std::this_thread::yield();
    ASSERT_EQ(game.updates, 64 * 30 + 1);
    testing::internal::GetCapturedStdout();

    // The newest check frame, 1920, reported twice with the host's own checksum counts once.
    vrn::test::FakeGame same(0);
    for (int update = 0; update <= 64 * 30; ++update)
        same.update();
    const uint32_t checksum = same.syncChecksum();
    for (int report = 0; report < 2; ++report)
        joiner.send(wholeMessage(MessageKind::sync, words({64 * 30, checksum, 1})));
    EXPECT_TRUE(eventually([&] { return host.statusText().ends_with(", 1 checks in sync"); }))
        << host.statusText();
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_EQ(host.statusText(), "multiplayer host, 1 other player, 1 checks in sync");

    // Frame 0 was the 65th check frame from the end: gone. Frame 30 is the oldest one kept.
    testing::internal::CaptureStdout();
    joiner.send(wholeMessage(MessageKind::sync, words({0, 12345, 1})));
    joiner.send(wholeMessage(MessageKind::sync, words({30, 12345, 1})));
    EXPECT_TRUE(eventually([&] { return host.statusText() == "multiplayer: out of sync at frame 30"; }))
        << host.statusText();
    host.stop();
    EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with(
        "  multiplayer: player 1 is out of sync at frame 30 (00003039, the host "));
}

} // namespace
