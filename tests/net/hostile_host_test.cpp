// A real joiner against a raw host that breaks the rules: the joiner holds it to the rules a host holds
// its peers to. It queues nothing before the start, holds its memory to byte limits, keeps deadlines of its
// own for the start and for frames, plays frames only in order, refuses a start that seats it wrongly,
// prints the host's texts escaped and short, and believes only notices about seats and frames that exist.
// Every case ends with one line that names the reason.
#include "lockstep_fixture.hpp"
#include "raw_peer.hpp"
#include "text_count.hpp"

#include <atomic>
#include <functional>

namespace {

using namespace vrn::net;
using namespace std::chrono_literals;
using vrn::test::count;
using vrn::test::FakeGame;
using vrn::test::fastClock;
using vrn::test::goodHello;
using vrn::test::message;
using vrn::test::RawPeer;
using vrn::test::wholeMessage;
using vrn::test::words;

// Deadlines of well under a second on the fast clock: the start is due within 30 s of it, a message and
// the silence within 20 s, a frame's memory within 1 MiB.
// `startWait` is on the fast clock: the default, about two minutes of real time, is for the cases whose
// host does start, since a busy machine may keep the start from coming for a second or more.
Multiplayer::Limits joinerLimits(std::chrono::milliseconds startWait = 4000s)
{
    Multiplayer::Limits limits = vrn::test::tightLimits();
    limits.startWait = startWait;
    limits.queuedFrameBytes = 0x100000;
    return limits;
}

// A listening raw host and a real joiner that has connected to it and sent its hello.
struct HostileHost
{
    explicit HostileHost(const Multiplayer::Limits& limits = joinerLimits())
        : listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)), joiner(fastClock(), limits)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        EXPECT_EQ(::listen(listener.fd(), 1), 0);
        EXPECT_EQ(::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &size), 0);
        joiner.join("127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
        host = std::make_unique<RawPeer>(Socket(::accept(listener.fd(), nullptr, nullptr)));
        const auto hello = host->next();
        EXPECT_TRUE(hello && hello->kind == MessageKind::hello);
    }

    // Sends `act`'s bytes from a thread of its own until the joiner ends the link or `act` is done.
    void actWhile(const std::function<void(RawPeer&, const std::atomic<bool>&)>& act)
    {
        acting = std::thread([this, act] { act(*host, done); });
    }
    ~HostileHost()
    {
        done = true;
        if (acting.joinable())
            acting.join();
        joiner.stop();
    }

    Socket listener;
    Multiplayer joiner;
    std::unique_ptr<RawPeer> host;
    std::atomic<bool> done{false};
    std::thread acting;
};

std::vector<uint8_t> joined(std::initializer_list<std::vector<uint8_t>> messages)
{
    std::vector<uint8_t> out;
    for (const auto& one : messages)
        out.insert(out.end(), one.begin(), one.end());
    return out;
}

std::vector<uint8_t> frame(uint32_t number)
{
    return wholeMessage(MessageKind::frame, words({number, 0}));
}

// A good start: this player at seat 1, the host at seat 0, an empty game.
std::vector<uint8_t> goodStart()
{
    return wholeMessage(MessageKind::start, words({1, 2, 0, 1, 0}));
}

// Sends the bytes one at a time, `pause` apart, until they are all sent or the test is done.
void trickle(RawPeer& host, const std::atomic<bool>& done, const std::vector<uint8_t>& bytes,
             std::chrono::milliseconds pause)
{
    for (size_t i = 0; i < bytes.size() && !done; ++i) {
        host.trySend({bytes[i]});
        std::this_thread::sleep_for(pause);
    }
}

TEST(HostileHost, BeforeTheStartTheJoinerEndsTheLinkWithTheReason)
{
    std::string refusal = "no\x1B[2J\r\nroom";
    refusal += std::string(4000, 'x');
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes; // after the host's hello
        std::function<void(RawPeer&, const std::atomic<bool>&)> act;
        const char* error; // what waitForStart throws, as far as given
        bool noHello = false;
    } cases[] = {
        {"a truncated start",
         wholeMessage(MessageKind::start, words({1, 2, 0})),
         {},
         "multiplayer: the start message is cut short"},
        {"seat 99",
         wholeMessage(MessageKind::start, words({99, 2, 0, 99, 0})),
         {},
         "multiplayer: the start gives this player seat 99, which is no seat"},
        {"seat -1",
         wholeMessage(MessageKind::start, words({0xFFFFFFFF, 2, 0, 1, 0})),
         {},
         "multiplayer: the start gives this player seat -1, which is no seat"},
        {"seat 18",
         wholeMessage(MessageKind::start, words({18, 2, 0, 18, 0})),
         {},
         "multiplayer: the start gives this player seat 18, which is no seat"},
        {"a seat that is no human's",
         wholeMessage(MessageKind::start, words({1, 1, 0, 0})),
         {},
         "multiplayer: the start gives this player seat 1, which is no human's"},
        {"a human seat twice",
         wholeMessage(MessageKind::start, words({1, 3, 0, 1, 1, 0})),
         {},
         "multiplayer: the start names human seat 1 twice"},
        {"the host's own seat",
         wholeMessage(MessageKind::start, words({0, 2, 0, 1, 0})),
         {},
         "multiplayer: the start gives this player the host's own seat 0"},
        {"a length above 256 MiB",
         message(0x10000001, 2),
         {},
         "multiplayer: the host was dropped: it sent a message length of 268435457"},
        {"a start claiming 256 MiB",
         message(0x10000000, 2),
         {},
         "multiplayer: the host was dropped: it sent a message of kind 2 and 268435455 bytes"},
        {"a frame before the start",
         frame(0),
         {},
         "multiplayer: the host was dropped: it sent a frame before the start"},
        {"a hello of 1 MiB",
         message(0x100001, 1),
         {},
         "multiplayer: the host was dropped: it sent a message of kind 1 and 1048576 bytes",
         true},
        {"a second start",
         joined({goodStart(), goodStart()}),
         {},
         "multiplayer: the host was dropped: it sent a second start message"},
        {"a refusal with escapes and 4 KB",
         wholeMessage(MessageKind::refuse, std::vector<uint8_t>(refusal.begin(), refusal.end())),
         {},
         "multiplayer: no\\x1B[2J\\x0D\\x0Aroomxxxx"},
        {"keep-alives and never a start",
         {},
         [](RawPeer& host, const std::atomic<bool>& done) {
             while (!done) {
                 host.trySend(wholeMessage(MessageKind::keepAlive, {}));
                 std::this_thread::sleep_for(10ms);
             }
         },
         "multiplayer: the host was dropped: it sent no start in 30 s"},
        {"a start trickled a byte at a time",
         {},
         // A byte every 30 ms real is about one a second on the link's clock: the 25 bytes take longer
         // than the 20 s a message may.
         [](RawPeer& host, const std::atomic<bool>& done) { trickle(host, done, goodStart(), 30ms); },
         "multiplayer: the host was dropped: it took "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        std::string error;
        {
            const bool neverStarts = std::string(c.what) == "keep-alives and never a start";
            HostileHost hostile(neverStarts ? joinerLimits(30s) : joinerLimits());
            if (!c.noHello)
                hostile.host->send(goodHello());
            hostile.host->trySend(c.bytes);
            if (c.act)
                hostile.actWhile(c.act);
            if (std::string(c.what) == "a second start") {
                EXPECT_EQ(hostile.joiner.waitForStart().seat, 1); // the first one stays good
            }
            try {
                hostile.joiner.waitForStart();
                ADD_FAILURE() << "a start record was taken";
            } catch (const std::runtime_error& thrown) {
                error = thrown.what();
            }
            EXPECT_TRUE(hostile.host->closedByTheOtherSide());
        }
        testing::internal::GetCapturedStdout();
        EXPECT_TRUE(error.starts_with(c.error)) << error;
        // The host's text comes out on one line, cut short.
        EXPECT_LT(error.size(), 300u) << error;
        EXPECT_EQ(error.find_first_of("\r\n\x1B"), std::string::npos) << error;
    }
}

// Sends `count` frames from `first` on, a moment apart, and keep-alives after them until the test is done.
void framesThenKeepAlives(RawPeer& host, const std::atomic<bool>& done, uint32_t count)
{
    for (uint32_t number = 0; number < count && !done; ++number) {
        host.trySend(frame(number));
        std::this_thread::sleep_for(5ms);
    }
    while (!done) {
        host.trySend(wholeMessage(MessageKind::keepAlive, {}));
        std::this_thread::sleep_for(10ms);
    }
}

TEST(HostileHost, OnceTheGameRunsTheJoinerDropsAHostThatBreaksTheRules)
{
    // A frame that fills the frame cap with one-byte commands: more commands than any frame holds.
    std::vector<uint8_t> crowded = words({0, (0x1000000 - 8) / 5});
    while (crowded.size() + 5 <= 0x1000000) {
        const auto one = words({1});
        crowded.insert(crowded.end(), one.begin(), one.end());
        crowded.push_back(7);
    }
    // Frames of 600 KB each: two of them are more than the joiner queues.
    const auto heavy = [](uint32_t number) {
        Frame frame{static_cast<int32_t>(number),
                    std::vector<std::vector<uint8_t>>(10, std::vector<uint8_t>(60000, 1))};
        return wholeMessage(MessageKind::frame, encodeFrame(frame));
    };
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes; // after the start
        std::function<void(RawPeer&, const std::atomic<bool>&)> act;
        const char* line; // after "  multiplayer: "
        bool applies;     // the joiner applies what comes, as a player does
    } cases[] = {
        {"a frame repeated",
         joined({frame(0), frame(0)}),
         {},
         "the host was dropped: it sent frame 0 when frame 1 was due\n",
         true},
        {"a frame backwards",
         joined({frame(0), frame(1), frame(2), frame(1)}),
         {},
         "the host was dropped: it sent frame 1 when frame 3 was due\n",
         true},
        {"frames skipped",
         joined({frame(0), frame(5)}),
         {},
         "the host was dropped: it sent frame 5 when frame 1 was due\n",
         true},
        {"a frame far ahead",
         frame(2147483647),
         {},
         "the host was dropped: it sent frame 2147483647 when frame 0 was due\n",
         true},
        {"frame -1",
         frame(0xFFFFFFFF),
         {},
         "the host was dropped: it sent frame -1 when frame 0 was due\n",
         true},
        {"a frame of 3 million one-byte commands",
         wholeMessage(MessageKind::frame, crowded),
         {},
         "the host was dropped: it sent a frame that this player cannot read\n",
         false},
        {"frames beyond the joiner's memory",
         joined({heavy(0), heavy(1)}),
         {},
         "the host was dropped: it sent frames far beyond flow control\n",
         false},
        {"keep-alives but no more frames",
         {},
         [](RawPeer& host, const std::atomic<bool>& done) { framesThenKeepAlives(host, done, 12); },
         "the host was dropped: it left this player without frames for ",
         true},
        {"frames a byte at a time",
         {},
         [](RawPeer& host, const std::atomic<bool>& done) {
             // Each frame's 13 bytes in 130 ms real, about 4 s on the link's clock: well within the 20 s
             // of silence a host may keep, so that only the frames' pace gives it away.
             for (uint32_t number = 0; !done; ++number)
                 trickle(host, done, frame(number), 10ms);
         },
         "the host was dropped: it left this player without frames for ",
         true},
        {"silence", {}, {}, "the link to the host broke: it was silent for ", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        std::string status;
        {
            HostileHost hostile;
            hostile.host->send(goodHello());
            hostile.host->send(goodStart());
            ASSERT_EQ(hostile.joiner.waitForStart().seat, 1);
            hostile.joiner.start();
            hostile.host->trySend(c.bytes);
            if (c.act)
                hostile.actWhile(c.act);
            FakeGame game(1);
            const auto deadline = std::chrono::steady_clock::now() + 60s;
            while (!hostile.joiner.hostLost() && std::chrono::steady_clock::now() < deadline) {
                if (c.applies)
                    hostile.joiner.pumpFrame(game);
                std::this_thread::sleep_for(1ms);
            }
            status = hostile.joiner.statusText();
            EXPECT_TRUE(hostile.host->closedByTheOtherSide());
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(count(out, std::string("  multiplayer: ") + c.line), 1u) << out;
        EXPECT_TRUE(status == "multiplayer: the host was dropped" ||
                    status == "multiplayer: the link to the host broke")
            << status;
    }
}

// Notices are believed only for a human seat of the game and a frame the host has sent, and told at most
// once a notice's time however often the host repeats them.
TEST(HostileHost, ForgedNoticesAreIgnoredAndRepeatedOnesAreToldOnce)
{
    testing::internal::CaptureStdout();
    std::string status;
    {
        // Made before the game starts, so that only the joiner's reading of them takes time in it.
        std::vector<uint8_t> forged = joined({frame(0), frame(1)});
        const auto add = [&forged](const std::vector<uint8_t>& message) {
            forged.insert(forged.end(), message.begin(), message.end());
        };
        for (const auto& [seat, frameNumber] :
             std::vector<std::pair<uint32_t, uint32_t>>{{0xFFFFFFF9, 0}, {99, 0}, {5, 0}, {0, 2}, {0, 1000}})
            add(wholeMessage(MessageKind::outOfSync, words({seat, frameNumber})));
        for (int i = 0; i < 20000; ++i) {
            add(wholeMessage(MessageKind::waiting, words({0})));
            add(wholeMessage(MessageKind::waiting, words({99})));
        }
        // The last notice is true: the host's own seat, a frame it sent.
        add(wholeMessage(MessageKind::outOfSync, words({0, 1})));
        HostileHost hostile;
        hostile.host->send(goodHello());
        hostile.host->send(goodStart());
        ASSERT_EQ(hostile.joiner.waitForStart().seat, 1);
        hostile.joiner.start();
        hostile.host->send(forged);
        EXPECT_TRUE(vrn::test::eventually([&] { return hostile.joiner.statusText() != "multiplayer"; }));
        status = hostile.joiner.statusText();
    }
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, "multiplayer: player 0 is out of sync at frame 1");
    EXPECT_EQ(count(out, " is out of sync"), 1u) << out;
    EXPECT_EQ(count(out, "  multiplayer: player 0 is out of sync at frame 1\n"), 1u) << out;
    EXPECT_EQ(out.find("player 99"), std::string::npos) << out;
    // 20000 repeats in a moment: told once, or a few times on a machine slow enough to take longer
    // than a notice's time over them.
    EXPECT_GE(count(out, "  multiplayer: waiting for player 0\n"), 1u) << out;
    EXPECT_LE(count(out, "\n"), 6u) << out;
}

} // namespace
