// A host and joiners in one process over loopback: the handshake, frames with identical state, flow
// control, departures, sync checks and the frame pump's diagnostics.
#include "lockstep_fixture.hpp"
#include "temp_folder.hpp"

#include <fstream>
#include <sstream>

namespace {

using vrn::test::eventually;
using vrn::test::LoopbackGame;

std::string readText(const std::filesystem::path& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

TEST(Lockstep, AHostAndTwoJoinersPlayTheSameFrames)
{
    vrn::test::TempFolder folder;
    LoopbackGame game(2, "localhost");
    game.link(1).setDiagnostics(
        {(folder.path() / "frames.log").string(), "check.py", folder.path().string()});

    testing::internal::CaptureStdout();
    for (int frame = 0; frame <= 60; ++frame) {
        if (frame == 3) {
            game.link(0).sendCommand(vrn::net::encodeDiploEvent(0, 1, 7, 0, 0));
            game.link(1).sendCommand(vrn::net::encodePlayerOption(1, 4, true));
            game.link(2).sendCommand(vrn::net::encodeNetMessage(2, 3, std::vector<uint8_t>{2, 0, 0, 0, 9}));
        }
        ASSERT_TRUE(game.pumpRound({0, 1, 2})) << "frame " << frame;
        EXPECT_EQ(game.game(1).state, game.game(0).state) << "frame " << frame;
        EXPECT_EQ(game.game(2).state, game.game(0).state) << "frame " << frame;
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    // The three commands reached everyone: the state is not that of 61 bare updates.
    vrn::test::FakeGame plain(0);
    for (int i = 0; i < 61; ++i)
        plain.update();
    EXPECT_NE(game.game(0).state, plain.state);
    EXPECT_EQ(game.game(0).updates, 61);

    // Frames 0, 30 and 60 and the nine that ended a turn (a turn is 10 updates here) were checked for
    // both joiners.
    EXPECT_TRUE(eventually([&] {
        return game.link(0).statusText() == "multiplayer host, 2 other players, 18 checks in sync";
    })) << game.link(0).statusText();
    EXPECT_EQ(game.link(1).statusText(), "multiplayer");

    // The joiner's diagnostics: the log of check frames and frames with commands, the script, the dumps.
    const std::string log = readText(folder.path() / "frames.log");
    EXPECT_TRUE(log.starts_with("frame 0 turn 0 slice 1 checksum ")) << log;
    EXPECT_NE(log.find("frame 30 turn 3 slice 1 checksum "), std::string::npos) << log;
    for (const char* command : {" [kind 2, 21 bytes]", " [kind 5, 13 bytes]", " [kind 1, 14 bytes]"}) {
        const size_t at = log.find(command);
        EXPECT_NE(at, std::string::npos) << command;
        EXPECT_EQ(log.find(command, at + 1), std::string::npos) << command;
    }
    EXPECT_NE(log.find("frame 9 turn 1 slice 0 checksum "), std::string::npos) << log;
    // Any other frame is left out (in which frames the commands land depends on the loopback's timing).
    std::istringstream lines(log);
    for (std::string line; std::getline(lines, line);)
        EXPECT_TRUE(line.find(" checksum ") != std::string::npos || line.find(" [kind ") != std::string::npos)
            << line;
    EXPECT_EQ(game.game(1).scriptFrames, (std::vector<uint32_t>{0, 30, 60}));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "f00060_game.bin"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "f00060_player00.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "f00059_game.bin"));
    EXPECT_EQ(std::filesystem::file_size(folder.path() / "f00030_game.bin"), 4u);
}

TEST(Lockstep, TheHostRunsAtMostEightFramesAheadOfTheSlowestLivePlayer)
{
    LoopbackGame game(2);
    int applied = 0;
    auto pumpHost = [&] {
        while (game.link(0).pumpFrame(game.game(0)))
            ++applied;
        return applied;
    };
    EXPECT_TRUE(eventually([&] { return pumpHost() == 8; }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_EQ(pumpHost(), 8);

    // Each report of a frame lets one more be made, once both joiners reported it.
    ASSERT_TRUE(game.pumpRound({1, 2}));
    EXPECT_TRUE(eventually([&] { return pumpHost() == 9; }));

    // A joiner that leaves no longer holds the game back; its seat goes to the AI everywhere but at itself.
    testing::internal::CaptureStdout();
    game.link(2).stop();
    ASSERT_TRUE(eventually([&] {
        return game.link(0).statusText() == "multiplayer host, 1 other player, 2 checks in sync";
    })) << game.link(0).statusText();
    const std::vector<int32_t> departed = game.link(0).takeDepartedSeats();
    EXPECT_EQ(departed, std::vector<int32_t>{2});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  multiplayer: player at seat 2 left\n");
    EXPECT_TRUE(game.link(0).takeDepartedSeats().empty());
    for (int32_t seat : departed)
        game.link(0).sendCommand(vrn::net::encodePlayerLeft(static_cast<uint32_t>(seat)));
    for (int frame = 1; frame < applied; ++frame)
        ASSERT_TRUE(vrn::test::pumpOne(game.link(1), game.game(1)));
    EXPECT_EQ(game.game(1).state, game.game(0).state);
    while (applied < 30) {
        ASSERT_TRUE(game.pumpRound({0, 1}));
        ++applied;
        EXPECT_EQ(game.game(1).state, game.game(0).state);
    }
    EXPECT_TRUE(game.game(0).ai[2]);
    EXPECT_TRUE(game.game(1).ai[2]);
}

TEST(Lockstep, EachMismatchingSeatIsReportedOnceOnEveryProcess)
{
    LoopbackGame game(2);
    game.game(1).skew = 1;
    game.game(2).skew = 2;
    testing::internal::CaptureStdout();
    for (int frame = 0; frame <= 30; ++frame)
        ASSERT_TRUE(game.pumpRound({0, 1, 2}));
    EXPECT_TRUE(eventually([&] {
        return game.link(1).statusText().ends_with(" is out of sync at frame 0") &&
               game.link(2).statusText().ends_with(" is out of sync at frame 0");
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(game.link(0).statusText().ends_with(" is out of sync at frame 0"))
        << game.link(0).statusText();
    const std::string out = testing::internal::GetCapturedStdout();
    // The host's line of each seat, with the checksums, and each joiner's line of each seat.
    EXPECT_EQ(std::count(out.begin(), out.end(), '\n'), 6) << out;
    for (const char* line : {"  multiplayer: player 1 is out of sync at frame 0 (",
                             "  multiplayer: player 2 is out of sync at frame 0 ("})
        EXPECT_NE(out.find(line), std::string::npos) << out;
    for (const char* line : {"  multiplayer: player 1 is out of sync at frame 0\n",
                             "  multiplayer: player 2 is out of sync at frame 0\n"}) {
        const size_t first = out.find(line);
        EXPECT_NE(first, std::string::npos) << out;
        EXPECT_NE(out.find(line, first + 1), std::string::npos) << out;
    }
}

// A joiner may run up to 8 frames ahead of the host: its check of a frame waits for the host's own, and
// counts even when the joiner has left by then.
TEST(Lockstep, AJoinersCheckOfAFrameTheHostHasNotReachedIsComparedWhenTheHostGetsThere)
{
    const struct
    {
        uint32_t skew;
        const char* status;
        const char* out;
    } cases[] = {
        {0, "multiplayer host, 0 other players, 1 checks in sync", "  multiplayer: player at seat 1 left\n"},
        {1, "multiplayer: player 1 is out of sync at frame 0",
         "  multiplayer: player at seat 1 left\n  multiplayer: player 1 is out of sync at frame 0 ("},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.skew);
        LoopbackGame game(1);
        game.game(1).skew = c.skew;
        testing::internal::CaptureStdout();
        for (int frame = 0; frame < 8; ++frame)
            ASSERT_TRUE(vrn::test::pumpOne(game.link(1), game.game(1)));
        // Its reports went before it closed the link: once the host has seen it leave, it has them all.
        game.link(1).stop();
        ASSERT_TRUE(eventually([&] {
            return game.link(0).statusText() == "multiplayer host, 0 other players, 0 checks in sync";
        })) << game.link(0).statusText();
        for (int frame = 0; frame < 8; ++frame)
            ASSERT_TRUE(vrn::test::pumpOne(game.link(0), game.game(0)));
        EXPECT_EQ(game.game(0).state, game.game(1).state);
        EXPECT_EQ(game.link(0).statusText(), c.status);
        EXPECT_TRUE(testing::internal::GetCapturedStdout().starts_with(c.out));
    }
}

TEST(Lockstep, AJoinerWhoseHostLeavesIsToldSoAndPlaysOnAlone)
{
    LoopbackGame game(1, "[::1]"); // IPv6 reaches the dual-stack host too
    ASSERT_TRUE(game.pumpRound({0, 1}));
    game.link(0).stop();
    EXPECT_TRUE(eventually([&] { return game.link(1).statusText() == "multiplayer: the host has left"; }));
    game.link(1).stop();
    const uint32_t before = game.game(1).state;
    EXPECT_FALSE(game.link(1).pumpFrame(game.game(1))); // no link: a plain update
    EXPECT_NE(game.game(1).state, before);
}

// Time that passes only when slept, counting the sleeps.
struct InstantClock final : vrn::platform::Clock
{
    std::chrono::nanoseconds now() const override { return slept; }
    void sleepFor(std::chrono::nanoseconds duration) override
    {
        slept += duration;
        ++sleeps;
    }
    std::chrono::nanoseconds slept{0};
    int sleeps = 0;
};

TEST(Lockstep, WaitingForPlayersAndForTheHostEnds)
{
    vrn::net::Multiplayer host;
    host.listen(0);
    testing::internal::CaptureStdout();
    host.acceptPlayers(0, [](int) { return false; });
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    int calls = 0;
    testing::internal::CaptureStdout();
    try {
        host.acceptPlayers(2, [&](int joined) {
            EXPECT_EQ(joined, 0);
            return ++calls < 2; // true once, then false
        });
        ADD_FAILURE() << "the wait went on";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "multiplayer: the host gave up waiting for the others");
    }
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "  multiplayer: waiting for player 2 of 3\n");
    EXPECT_EQ(calls, 2);

    // Nobody listens on a port the host has just given up: 60 attempts a second apart, then the error.
    const std::string address = "127.0.0.1:" + std::to_string(host.listeningPort());
    host.stop();
    InstantClock clock;
    vrn::net::Multiplayer joiner(clock, vrn::test::shortLimits());
    try {
        joiner.join(address);
        ADD_FAILURE() << "joined nobody";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(error.what(), "multiplayer: cannot reach " + address);
    }
    EXPECT_EQ(clock.sleeps, 59);
    EXPECT_EQ(clock.slept, std::chrono::seconds(59));
}

} // namespace

namespace {

TEST(Lockstep, CommandsBeyondWhatAFrameMayCarryWaitForTheNextFrame)
{
    LoopbackGame game(1);
    std::vector<uint8_t> body(60000, 7);
    body[0] = body[1] = body[2] = body[3] = 0; // the host's own player
    for (int i = 0; i < 300; ++i)              // 18 MB: more than one frame may carry
        game.link(0).sendCommand(vrn::net::encodeNetMessage(0, 1, body));
    for (int frame = 0; frame < 4; ++frame)
        ASSERT_TRUE(game.pumpRound({0, 1}));
    EXPECT_EQ(game.game(1).state, game.game(0).state);
    EXPECT_EQ(game.link(1).statusText(), "multiplayer");
}

} // namespace
