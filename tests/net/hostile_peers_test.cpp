// Peers that break the rules, over loopback, against the real link: each is named and dropped with its
// reason, without harming the others, with no crash, no hang past the deadlines and no memory beyond the
// caps.
#include "lockstep_fixture.hpp"
#include "raw_peer.hpp"
#include "temp_folder.hpp"
#include "text_count.hpp"

#include <algorithm>

namespace {

using namespace vrn::net;
using namespace std::chrono_literals;
using vrn::test::count;
using vrn::test::eventually;
using vrn::test::FakeGame;
using vrn::test::fastClock;
using vrn::test::goodHello;
using vrn::test::message;
using vrn::test::RawPeer;
using vrn::test::shortLimits;
using vrn::test::tightLimits;
using vrn::test::wholeMessage;
using vrn::test::words;

// A host at seat 0, raw peers at seats 1, 2, ... and, when asked, a real joiner at the seat after them;
// all have their start and the link runs.
struct Table
{
    // Setting up runs in a fixed order: listen, seat the raw peers one by one, connect the joiner,
    // send the start, read it on every side, and only then start the links. With raws 1 and a
    // joiner, joiners is 2, the raw peer holds seat 1 and the real joiner seat 2.
    Table(int raws, bool withJoiner, Multiplayer::Limits limits = tightLimits(),
          vrn::platform::Clock& clock = fastClock())
        : host(std::make_unique<Multiplayer>(clock, limits))
    {
        // Port 0 lets the system pick a free port, so the peers below read it back with
        // listeningPort(). It has to be open before the first of them connects.
        host->listen(0);
        const int joiners = raws + (withJoiner ? 1 : 0);
        // acceptPlayers does not return until the seats are filled, and this thread plays the
        // clients that fill them, so the two need separate threads.
        std::thread accepting([&] { host->acceptPlayers(joiners, {}); });
        for (int i = 0; i < raws; ++i) {
            peers.push_back(std::make_unique<RawPeer>(host->listeningPort()));
            peers.back()->send(goodHello());
            // Waiting for the host's hello before the next peer connects is what ties peers[i] to
            // seat i + 1. Without it the hellos could be taken in another order.
            const auto reply = peers.back()->next(); // seated in this order
            EXPECT_TRUE(reply && reply->kind == MessageKind::hello);
        }
        if (withJoiner) {
            // It connects after the last raw peer has been answered, so it takes the highest seat,
            // which is checked against joiners below.
            joiner = std::make_unique<Multiplayer>(clock, limits);
            joiner->join("127.0.0.1:" + std::to_string(host->listeningPort()));
        }
        // The lobby has to be over before the start goes out. After this join the host is used
        // from this thread alone.
        accepting.join();
        // The host is a human at seat 0 but gets no start message: for two joiners seats is {1, 2}
        // and humans is {0, 1, 2}.
        std::vector<int32_t> seats, humans{0};
        for (int seat = 1; seat <= joiners; ++seat) {
            seats.push_back(seat);
            humans.push_back(seat);
        }
        host->sendStart(seats, humans, {});
        // Reading the start here leaves the raw peers' streams at the first message of the running
        // game, which reportNextFrame relies on.
        for (auto& peer : peers) {
            const auto start = peer->next();
            EXPECT_TRUE(start && start->kind == MessageKind::start);
        }
        if (joiner) {
            // joiner->start() comes after this wait, because the joiner knows its seat only once
            // the start has been read.
            EXPECT_EQ(joiner->waitForStart().seat, joiners);
        }
        host->start();
        if (joiner)
            joiner->start();
    }
    ~Table()
    {
        // The links stop while the raw peers' sockets are still open, so taking the table down
        // does not look to the host like players leaving.
        host->stop();
        if (joiner)
            joiner->stop();
    }

    // The host applies its next frame, then the joiner.
    bool round()
    {
        // The host goes first, since the joiner can apply only a frame that the host has sent. If
        // the host gets no further, the joiner is not pumped at all and the round fails; without a
        // joiner the host's frame alone decides.
        return vrn::test::pumpOne(*host, hostGame) && (!joiner || vrn::test::pumpOne(*joiner, joinerGame));
    }
    // The raw peer's next frame, reported back with the checksum given (no check flag); the out-of-sync
    // notices before it are kept.
    uint32_t reportNextFrame(RawPeer& peer, int32_t checksum = 0)
    {
        // Keep-alives and waiting notices may come between frames at any moment, so they are
        // passed over. An out-of-sync notice is stored and the search goes on, until a frame or
        // the end of the link is reached.
        auto frame = peer.next({MessageKind::keepAlive, MessageKind::waiting});
        while (frame && frame->kind == MessageKind::outOfSync) {
            notices.push_back(frame->payload);
            frame = peer.next({MessageKind::keepAlive, MessageKind::waiting});
        }
        EXPECT_TRUE(frame && frame->kind == MessageKind::frame);
        // The expectation above does not stop the function, so a missing frame falls back to
        // number 0 here and an empty result is never read.
        const uint32_t number = frame ? WireReader(frame->payload).u32() : 0;
        // A report is three words: the frame's number, the checksum and the check flag, here 0.
        // The cast keeps the checksum's bits, so a negative one goes out as its unsigned pattern.
        peer.send(MessageKind::sync, words({number, static_cast<uint32_t>(checksum), 0}));
        return number;
    }
    // Waits until the host lists departed seats.
    std::vector<int32_t> departures()
    {
        // takeDepartedSeats hands seats over as they fall, so what each poll yields is gathered
        // here. If no seat falls before the wait gives up, the result is empty and the caller's
        // comparison fails.
        std::vector<int32_t> seats;
        eventually([&] {
            for (int32_t seat : host->takeDepartedSeats())
                seats.push_back(seat);
            return !seats.empty();
        });
        return seats;
    }

    // The members are destroyed from the last to the first, so the peers' sockets close before the
    // host goes. The destructor has stopped the host by then.
    std::unique_ptr<Multiplayer> host;
    std::vector<std::unique_ptr<RawPeer>> peers;
    // Null when the table was made without a joiner, so the methods above test it before use.
    // Tests that use it directly ask for one.
    std::unique_ptr<Multiplayer> joiner;
    FakeGame hostGame{0};
    FakeGame joinerGame{1};
    // The payloads of the out-of-sync notices in the order they came: two words each, the seat and
    // then the frame. Only reportNextFrame fills it, so a notice is seen here only if a frame is
    // read after it.
    std::vector<std::vector<uint8_t>> notices;
};

TEST(HostilePeers, ReportsThatGoBackSkipOrRunAheadDropTheirSender)
{
    // Frames 0 to 2 are out when the reports go. In {0, 2} the report of frame 0 makes frame 1
    // due, so 2 is a skip although it was sent. In {0, 1, 100} the first two are good and 100 lies
    // beyond what was sent. Numbers are taken as unsigned, so 0xFFFFFFFF reads as 4294967295 and
    // not as -1.
    const struct
    {
        const char* what;
        std::vector<uint32_t> reports; // after frames 0 to 2 have come
        const char* reason;
    } cases[] = {
        {"the same frame twice", {0, 0}, "it reported frame 0 when frame 1 was due"},
        {"a frame skipped", {0, 2}, "it reported frame 2 when frame 1 was due"},
        {"a wrapped frame", {0xFFFFFFFF}, "it reported frame 4294967295, which was never sent"},
        {"a frame never sent", {0, 1, 100}, "it reported frame 100, which was never sent"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        Table table(1, false, shortLimits());
        // The peer reports nothing during these rounds, so the host has to be able to run three
        // frames ahead of a player's reports.
        for (int frame = 0; frame < 3; ++frame)
            ASSERT_TRUE(table.round());
        for (uint32_t report : c.reports)
            table.peers[0]->send(MessageKind::sync, words({report, 0, 0}));
        const std::vector<int32_t> departed = table.departures();
        // Flow control no longer waits for it.
        bool played = true;
        // These are 17 more frames without a single report from the peer. If the host still
        // counted the dropped seat, it would have to stop and wait, and played would turn false.
        for (int frame = 3; frame < 20 && played; ++frame)
            played = table.round();
        const bool closed = table.peers[0]->closedByTheOtherSide();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(departed, std::vector<int32_t>{1}) << out;
        EXPECT_TRUE(played && closed) << out;
        // The line break belongs to the text looked for, so the reason has to match to its end and
        // nothing may follow it.
        EXPECT_EQ(count(out, std::string("  multiplayer: player at seat 1 was dropped: ") + c.reason + "\n"),
                  1u)
            << out;
    }
}

TEST(HostilePeers, APeerThatHoldsTheGameUpIsNamedOnEveryProcessThenDropped)
{
    // The two deadlines differ in what satisfies them. A keep-alive breaks the silence but reports
    // no frame, so that peer runs into the limit on holding the game up. Single bytes of a message
    // do not count as hearing from the peer, so the one that trickles is called silent.
    enum Conduct
    {
        silent,
        aliveButNeverReporting,
        oneByteAtATime,
    };
    const struct
    {
        Conduct conduct;
        const char* reason;
    } cases[] = {
        {silent, "it was silent for "},
        {aliveButNeverReporting, "it held the game up for "},
        {oneByteAtATime, "it was silent for "},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.conduct);
        testing::internal::CaptureStdout();
        // Declared outside the block so that the table, and with it both links, is gone before the
        // output is read. A line printed while they stop is then still captured.
        bool played = false;
        {
            Table table(1, true);
            RawPeer& peer = *table.peers[0];
            // A report has 12 bytes of payload after 4 of length and 1 of kind, 17 in all. At a
            // byte a pass it is through after 17 passes, and nothing follows it.
            const std::vector<uint8_t> report = wholeMessage(MessageKind::sync, words({0, 0, 0}));
            size_t trickled = 0;
            std::vector<int32_t> departed;
            // The bound is real time, while the links' deadlines run on the fast clock. It ends
            // the loop if the drop never comes, and the check on departed then fails the case.
            const auto deadline = std::chrono::steady_clock::now() + 10s;
            while (departed.empty() && std::chrono::steady_clock::now() < deadline) {
                if (c.conduct == aliveButNeverReporting)
                    peer.trySend(wholeMessage(MessageKind::keepAlive, {}));
                if (c.conduct == oneByteAtATime && trickled < report.size())
                    peer.trySend({report[trickled++]});
                // The results are ignored on purpose: while the peer holds the game up, there may
                // be no frame to apply. What counts is that both links keep being pumped until the
                // host lists the seat.
                table.host->pumpFrame(table.hostGame);
                table.joiner->pumpFrame(table.joinerGame);
                departed = table.host->takeDepartedSeats();
                std::this_thread::sleep_for(5ms);
            }
            // The others play on in step. The wait above pumped both as far as each could, so the one
            // that is behind catches up before their states are compared.
            played = departed == std::vector<int32_t>{1};
            // Whichever game has fewer updates is pumped alone. With the host at 8 and the joiner
            // at 6, the joiner is pumped twice. A departed list other than {1} leaves played
            // false, which skips this loop and the next.
            for (int catchUp = 0;
                 played && catchUp < 100 && table.hostGame.updates != table.joinerGame.updates; ++catchUp) {
                const bool hostBehind = table.hostGame.updates < table.joinerGame.updates;
                played = hostBehind ? vrn::test::pumpOne(*table.host, table.hostGame)
                                    : vrn::test::pumpOne(*table.joiner, table.joinerGame);
            }
            for (int frame = 0; frame < 20 && played; ++frame)
                played = table.round() && table.joinerGame.state == table.hostGame.state;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_TRUE(played) << out;
        // Named once by the host and once by the joiner, whom the host told.
        EXPECT_EQ(count(out, "  multiplayer: waiting for player 1\n"), 2u) << out;
        // The reason ends before the measured time, which differs from run to run, so only the
        // beginning of the line is compared.
        EXPECT_EQ(count(out, std::string("  multiplayer: player at seat 1 was dropped: ") + c.reason), 1u)
            << out;
    }
}

TEST(HostilePeers, PlayersWhoHaveNothingToSayKeepTheirLinksWithKeepAlives)
{
    vrn::test::LoopbackGame game(1, "127.0.0.1", tightLimits());
    testing::internal::CaptureStdout();
    ASSERT_TRUE(game.pumpRound({0, 1}));
    // Both applied what there is and wait: far past every deadline, nobody is named or dropped.
    const auto waitFrom = fastClock().now();
    // The wait is measured on the clock the links use, so it spans three of their deadlines
    // however fast that clock runs. Neither game is pumped meanwhile, so no frame or report can
    // keep the links alive.
    EXPECT_TRUE(eventually([&] { return fastClock().now() - waitFrom > 3 * tightLimits().peerDeadline; }));
    ASSERT_TRUE(game.pumpRound({0, 1}));
    // Two rounds have been played, frames 0 and 1. Only frame 0 is a check frame, hence one check.
    EXPECT_EQ(game.link(0).statusText(), "multiplayer host, 1 other player, 1 checks in sync");
    EXPECT_EQ(game.link(1).statusText(), "multiplayer");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
}

// A raw host that seats the joiner and then says nothing more.
TEST(HostilePeers, AJoinerNamesASilentHostThenPlaysOnAlone)
{
    // The raw host is built from a plain listening socket, so that it answers exactly what the
    // test writes and nothing more. The address keeps port 0, and getsockname puts the port the
    // system chose in its place.
    Socket listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    ASSERT_EQ(::bind(listener.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener.fd(), 1), 0);
    ASSERT_EQ(::getsockname(listener.fd(), reinterpret_cast<sockaddr*>(&address), &size), 0);

    Multiplayer joiner(fastClock(), tightLimits());
    // The system completes the connection from the listen queue, so join can return before accept
    // is called and one thread is enough for both ends.
    joiner.join("127.0.0.1:" + std::to_string(ntohs(address.sin_port)));
    RawPeer silentHost(Socket(::accept(listener.fd(), nullptr, nullptr)));
    ASSERT_EQ(silentHost.next()->kind, MessageKind::hello);
    silentHost.send(goodHello());
    // The words are this player's seat 1, two humans, their seats 4 and 1, and an empty game. The
    // first human listed is the host's, so the joiner has to name player 4 below; a seat of 0
    // taken for granted would show up here.
    silentHost.send(MessageKind::start, words({1, 2, 4, 1, 0}));
    ASSERT_EQ(joiner.waitForStart().seat, 1);
    testing::internal::CaptureStdout();
    joiner.start();
    // Silence is a broken link, which may be this player's own network: the line says so.
    EXPECT_TRUE(eventually([&] { return joiner.statusText() == "multiplayer: the link to the host broke"; }))
        << joiner.statusText();
    const std::string out = testing::internal::GetCapturedStdout();
    // The waiting line has to come first and the broken link after it. The text stops before the
    // length of the silence, which is not fixed.
    EXPECT_TRUE(out.starts_with("  multiplayer: waiting for player 4\n"
                                "  multiplayer: the link to the host broke: it was silent for "))
        << out;
    EXPECT_TRUE(silentHost.closedByTheOtherSide());
}

TEST(HostilePeers, AReportWithoutTheCheckFlagIsCheckedAllTheSame)
{
    testing::internal::CaptureStdout();
    Table table(1, false, shortLimits());
    ASSERT_TRUE(vrn::test::pumpOne(*table.host, table.hostGame));
    // The checksum 12345 is 0x3039 and appears as 00003039 in the line checked below. The host's
    // own checksum comes from the game's state, so the text looked for ends before it.
    table.reportNextFrame(*table.peers[0], 12345); // frame 0, a check frame, with flag 0
    EXPECT_TRUE(eventually([&] {
        return table.host->statusText() == "multiplayer: player 1 is out of sync at frame 0";
    })) << table.host->statusText();
    EXPECT_TRUE(testing::internal::GetCapturedStdout().find(
                    "  multiplayer: player 1 is out of sync at frame 0 (00003039, the host ") !=
                std::string::npos);
}

// An attacker forges a mismatch at frame 0 while the honest joiner really drifts at the end of the first
// turn (frame 9, no 30th frame): both are told, to every process, and each writes its state of the frame.
TEST(HostilePeers, EverySeatsMismatchIsToldToEveryProcessAndEachWritesItsStateOfThatFrame)
{
    vrn::test::TempFolder folder;
    testing::internal::CaptureStdout();
    Table table(1, true, shortLimits());
    // The third setting is the folder that the joiner's state of a mismatched frame is written to,
    // as the file names below show. The host is given none.
    table.joiner->setDiagnostics({"", "", folder.path().string()});
    RawPeer& attacker = *table.peers[0];
    for (int frame = 0; frame < 20; ++frame) {
        // The skew is set before the round that plays frame 9, so the joiner's frames up to 8
        // still agree with the host's. That is why a file of frame 9 must exist and one of frame 8
        // must not.
        if (frame == 9)
            table.joinerGame.skew = 1;
        ASSERT_TRUE(table.round());
        // The raw peer has to report every frame, or flow control would stop the host. It sends 0
        // after frame 0, which is no checksum of the real state, yet the status below still names
        // frame 0: a seat keeps its first mismatch.
        table.reportNextFrame(attacker, frame == 0 ? 12345 : 0);
    }
    // Both are named, each with its first frame; a line is printed before its seat shows in the status.
    const std::string both =
        "multiplayer: player 1 is out of sync at frame 0; player 2 is out of sync at frame 9";
    EXPECT_TRUE(eventually([&] { return table.host->statusText() == both; })) << table.host->statusText();
    EXPECT_TRUE(eventually([&] { return table.joiner->statusText() == both; })) << table.joiner->statusText();
    const std::string out = testing::internal::GetCapturedStdout();
    // Both processes print into the same output. The host's line goes on with the checksums in
    // brackets, while the joiner knows only the seat and the frame and ends its line there, so the
    // two forms are counted apart.
    EXPECT_EQ(count(out, "  multiplayer: player 1 is out of sync at frame 0 ("), 1u) << out;
    EXPECT_EQ(count(out, "  multiplayer: player 2 is out of sync at frame 9 ("), 1u) << out;
    EXPECT_EQ(count(out, "  multiplayer: player 1 is out of sync at frame 0\n"), 1u) << out; // the joiner
    EXPECT_EQ(count(out, "  multiplayer: player 2 is out of sync at frame 9\n"), 1u) << out;
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "f00009_game.bin"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "f00008_game.bin"));
    // The attacker heard of both as well.
    EXPECT_EQ(table.notices, (std::vector<std::vector<uint8_t>>{words({1, 0}), words({2, 9})}));
}

TEST(HostilePeers, ForgedAndFloodingCommandsDropTheirSenderWithTheReason)
{
    // A command holds at most 65536 bytes, so this body has 65527 and leaves 9 for what
    // encodeNetMessage puts around it. The first four bytes name the player; the other three are 0
    // already, so setting the first one gives player 1.
    std::vector<uint8_t> bigBody(maxCommandPayload - 9, 0);
    bigBody[0] = 1; // its own player's message
    Multiplayer::Limits smallFrames = shortLimits();
    // With 1048576 bytes allowed, the 20 messages of the last case are too many by their bodies
    // alone: 20 times 65527 is 1310540. As they are just 20 commands, they stay far below the 250
    // a second that the flood of 400 breaks.
    smallFrames.pendingBytes = 0x100000;
    // The sender sits at seat 1. Player 2 is the real joiner, so the first case speaks for
    // somebody else. The departure does name the sender's own seat and is still refused, because
    // departures are the host's to issue.
    const struct
    {
        const char* what;
        std::vector<std::vector<uint8_t>> commands;
        const char* reason;
        bool slowTicks;      // frames at the game's pace, so that one frame's commands arrive within it
        bool firstOnesTaken; // the commands before the limit are the player's own and play
    } cases[] = {
        {"a command for another seat",
         {encodePlayerOption(2, 1, true)},
         "it sent a command for player 2",
         false,
         false},
        {"a departure", {encodePlayerLeft(1)}, "it sent a departure", false, false},
        {"a command without its sender", {{2, 1, 0}}, "it sent a command of 3 bytes", false, false},
        {"a flood", std::vector<std::vector<uint8_t>>(400, encodeDiploEvent(1, 0, 1, 0, 0)),
         "it sent more than 250 commands a second", false, true},
        {"a frame's worth of bytes", std::vector<std::vector<uint8_t>>(20, encodeNetMessage(1, 1, bigBody)),
         "it sent more than 1048576 bytes of commands for one frame", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        std::vector<int32_t> departed;
        bool inStep = true, bare = true;
        {
            Table table(1, true, smallFrames, c.slowTicks ? vrn::platform::steadyClock() : fastClock());
            // The commands are put together first and sent in one go, so they reach the host close
            // together and count against the same second or the same frame.
            std::vector<uint8_t> burst;
            for (const auto& command : c.commands) {
                const auto one = wholeMessage(MessageKind::command, command);
                burst.insert(burst.end(), one.begin(), one.end());
            }
            // The host may close the link while the burst is still going out, and that is an
            // expected end here and no failure of the test.
            table.peers[0]->trySend(burst);
            departed = table.departures();
            // The honest players play on in step; of forged commands nothing reached a frame.
            FakeGame updates(0);
            // The local game named updates runs the same number of frames with no commands at all.
            // If the host's state equals its state, no command has changed anything.
            for (int frame = 0; frame < 10 && inStep; ++frame) {
                inStep = table.round() && table.joinerGame.state == table.hostGame.state;
                updates.update();
            }
            bare = table.hostGame.state == updates.state;
        }
        const std::string err = testing::internal::GetCapturedStderr();
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(departed, std::vector<int32_t>{1}) << out;
        EXPECT_TRUE(inStep) << out;
        // In the two flood cases the commands below the limit were valid and may have played, so
        // the bare state is not asked for. The players still have to be in step.
        EXPECT_TRUE(bare || c.firstOnesTaken);
        // The link drops the sender before the game sees a bad command, so the game has nothing to
        // refuse and the error output stays empty.
        EXPECT_EQ(err, "");
        EXPECT_EQ(count(out, std::string("  multiplayer: player at seat 1 was dropped: ") + c.reason + "\n"),
                  1u)
            << out;
    }
}

// Deals with a player who does not exist, each within the link's command cap: every process refuses every
// one, at a few lines a second, and the host drops the sender once its refusals add up.
TEST(HostilePeers, APlayerWhoseCommandsAreRefusedAtAHighRateIsDroppedWithoutAFlood)
{
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    std::vector<int32_t> departed;
    bool inStep = true;
    {
        // The link's own cap on commands out of the way: the game's refusals are the matter here.
        Multiplayer::Limits limits = shortLimits();
        // The 200 deals of one burst would otherwise come close to the link's cap, and a second
        // burst would break it and drop the sender for the wrong reason.
        limits.commandsPerSecond = 1'000'000;
        Table table(1, true, limits);
        std::vector<uint8_t> burst;
        for (int i = 0; i < 200; ++i) {
            const auto one = wholeMessage(MessageKind::command, encodeImplementDeal(1, 99, nullptr, nullptr));
            burst.insert(burst.end(), one.begin(), one.end());
        }
        const auto deadline = std::chrono::steady_clock::now() + vrn::test::patience;
        // One burst is followed by up to five frames, again and again, because the host acts on a
        // rate of refusals that lasts and not on a single burst. The loop ends with the drop or
        // when the test's patience runs out.
        while (departed.empty() && std::chrono::steady_clock::now() < deadline) {
            table.peers[0]->trySend(burst);
            // The host and the joiner apply what came; the raw peer reports its frames as they come.
            for (int frame = 0; frame < 5 && inStep && departed.empty(); ++frame) {
                // The round comes first, so the host's game has just applied the frame that the
                // raw peer reports next, and syncChecksum() below belongs to that frame. A true
                // checksum keeps the peer in sync, so refusals remain the one reason to drop it.
                inStep = table.round() && table.joinerGame.state == table.hostGame.state;
                for (int32_t seat : table.host->takeDepartedSeats())
                    departed.push_back(seat);
                // Once the seat has departed, the peer may get no further frame, and reading one
                // would fail the test.
                if (departed.empty())
                    table.reportNextFrame(*table.peers[0],
                                          static_cast<int32_t>(table.hostGame.syncChecksum()));
            }
        }
    }
    const std::string err = testing::internal::GetCapturedStderr();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(departed, std::vector<int32_t>{1}) << out;
    EXPECT_TRUE(inStep) << out;
    EXPECT_EQ(count(out,
                    "  multiplayer: player at seat 1 was dropped: the game refused its commands more than 20 "
                    "times a second for long\n"),
              1u)
        << out;
    // The refusals of the host and the joiner (one log in this one process): told once, then counted once a
    // second.
    EXPECT_LE(count(err, "\n"), 10u) << err;
    EXPECT_LE(count(err, "game command refused: player 1 deals with player 99, who does not exist\n"), 1u)
        << err;
}

TEST(HostilePeers, FiftyIdleConnectionsKeepNoRealJoinerOutAndAreToldTheGameIsFull)
{
    Multiplayer::Limits patient = shortLimits();
    // Fifty connections waited for in turn, at 600 s each, would be 30000 s on the link's clock,
    // more than eight hours. The joiner gets in here only if the hellos are awaited side by side.
    patient.firstMessage = 600s; // one hello after another would keep the joiner out for hours
    Multiplayer host(fastClock(), patient);
    host.listen(0);
    testing::internal::CaptureStdout();
    std::thread accepting([&] { host.acceptPlayers(1, {}); });
    std::vector<std::unique_ptr<RawPeer>> idle;
    // They connect first, so the host takes them in ahead of the joiner.
    for (int i = 0; i < 50; ++i)
        idle.push_back(std::make_unique<RawPeer>(host.listeningPort()));
    Multiplayer joiner(fastClock(), shortLimits());
    joiner.join("127.0.0.1:" + std::to_string(host.listeningPort()));
    accepting.join();
    // The text is compared whole: the idle connections may not cause a single line of their own.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  multiplayer: waiting for player 2 of 2\n  multiplayer: player 2 joined\n");
    // The seat is taken by now, so the idle connections are turned away with a message although
    // they never said hello.
    for (auto& peer : idle) {
        const auto refusal = peer->next();
        ASSERT_TRUE(refusal && refusal->kind == MessageKind::refuse);
        EXPECT_EQ(refusal->text(), "the game is full");
    }
    host.sendStart({1}, {0, 1}, {});
    EXPECT_EQ(joiner.waitForStart().seat, 1);
}

TEST(HostilePeers, TheHostDropsABadFirstConnectionAndWaitsForTheSamePlayer)
{
    // The numbers are the length field, which counts the kind byte. 0x10000000 is a length the
    // link accepts but far too long for a hello, and one more is no valid length at all. A length
    // of 0 leaves no room for the kind, and {1, 0} is two of the four length bytes.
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
        // It connects before anybody accepts and so stands first in the queue, ahead of the
        // joiner.
        RawPeer hostile(host.listeningPort());
        hostile.send(c.bytes);
        Multiplayer joiner(fastClock(), shortLimits());
        testing::internal::CaptureStdout();
        std::thread accepting([&] { host.acceptPlayers(1, {}); });
        joiner.join("127.0.0.1:" + std::to_string(host.listeningPort()));
        accepting.join();
        const std::string out = testing::internal::GetCapturedStdout();
        // A line about the dropped connection may stand between these two, so only the beginning
        // and the end are fixed. The number stays 2 in both: the bad connection has used up no
        // seat.
        EXPECT_TRUE(out.starts_with("  multiplayer: waiting for player 2 of 2\n")) << out;
        EXPECT_TRUE(out.ends_with("  multiplayer: player 2 joined\n")) << out;
        EXPECT_TRUE(hostile.closedByTheOtherSide());
        EXPECT_EQ(host.statusText(), "multiplayer host, 1 other player, 0 checks in sync");
    }
}

TEST(HostilePeers, PlayersOfAnotherVersionOrGameAreRefusedOnBothSides)
{
    // The 7 stands for the game's data in the comparison: a hello matches only with the same
    // version and the same list. The texts below show that the version here is 2 and that an empty
    // hello counts as version 0.
    const Hello hostHello{protocolVersion, {7}};
    const struct
    {
        const char* what;
        std::vector<uint8_t> hello;
        const char* reason;
    } cases[] = {
        {"an empty hello", {}, "protocol version 0, the host's 2"},
        {"version 1", encodeHello({1, {7}}), "protocol version 1, the host's 2"},
        {"other game data", encodeHello({protocolVersion, {8}}),
         "other game data or another mod than the host's"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Multiplayer host(fastClock(), shortLimits());
        host.setHello(hostHello);
        host.listen(0);
        testing::internal::CaptureStdout();
        std::thread accepting([&] { host.acceptPlayers(1, {}); });
        RawPeer stranger(host.listeningPort());
        stranger.send(MessageKind::hello, c.hello);
        const auto refusal = stranger.next();
        ASSERT_TRUE(refusal && refusal->kind == MessageKind::refuse);
        EXPECT_EQ(refusal->text(), std::string("refused by the host: ") + c.reason);
        EXPECT_TRUE(stranger.closedByTheOtherSide());
        // A joiner of the same program and game still gets the seat.
        Multiplayer joiner(fastClock(), shortLimits());
        joiner.setHello(hostHello);
        joiner.join("127.0.0.1:" + std::to_string(host.listeningPort()));
        // This returns only because the joiner filled the single seat, so the refused stranger
        // cannot have taken it.
        accepting.join();
        // The host prints the same reason that it sent to the stranger, with another beginning: "a
        // player was refused" here, "refused by the host" over the link.
        EXPECT_NE(testing::internal::GetCapturedStdout().find(
                      std::string("  multiplayer: a player was refused: ") + c.reason + "\n"),
                  std::string::npos);
    }

    // The joiner's side: a real joiner with other data, and raw hosts of another version.
    Multiplayer host(fastClock(), shortLimits());
    host.setHello(hostHello);
    host.listen(0);
    // Nobody will ever fill the seat in this part, so acceptPlayers would wait on. Its callback
    // turns false once this flag is set, and that makes it give up by throwing. The flag is atomic
    // because two threads use it.
    std::atomic<bool> refused{false};
    testing::internal::CaptureStdout();
    std::thread accepting([&] {
        // The exception has to be caught inside the thread; one that left the thread's function
        // would end the whole program.
        EXPECT_THROW(host.acceptPlayers(1, [&](int) { return !refused.load(); }), std::runtime_error);
    });
    Multiplayer other(fastClock(), shortLimits());
    other.setHello({protocolVersion, {9}});
    other.join("127.0.0.1:" + std::to_string(host.listeningPort()));
    try {
        other.waitForStart();
        ADD_FAILURE() << "seated";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "multiplayer: refused by the host: other game data or another mod than the host's");
    }
    // It is set only after the joiner has read its refusal, or the host might give up before
    // answering. It also has to come before the join, which would otherwise wait forever.
    refused.store(true);
    accepting.join();
    testing::internal::GetCapturedStdout();

    // These joiners keep their default hello. A start with no hello before it is taken as the mark
    // of another version, even though it carries no version number to print.
    const struct
    {
        const char* what;
        std::vector<uint8_t> bytes;
        const char* error;
    } hosts[] = {
        {"a start without a hello", wholeMessage(MessageKind::start, words({1, 1, 1, 0})),
         "multiplayer: the host runs another version of the program"},
        {"a hello of version 3", wholeMessage(MessageKind::hello, encodeHello({3, {}})),
         "multiplayer: the host speaks protocol version 3, this player 2"},
        {"a hello of other data", wholeMessage(MessageKind::hello, encodeHello({protocolVersion, {1}})),
         "multiplayer: the host has other game data or another mod"},
    };
    for (const auto& c : hosts) {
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
        RawPeer rawHost(Socket(::accept(listener.fd(), nullptr, nullptr)));
        // The bytes go out without reading the joiner's hello first, so the joiner has to judge
        // the host by what it receives alone.
        rawHost.send(c.bytes);
        try {
            joiner.waitForStart();
            ADD_FAILURE() << "seated";
        } catch (const std::runtime_error& error) {
            EXPECT_STREQ(error.what(), c.error);
        }
    }
}

TEST(HostilePeers, LateJoinersHearAtOnceThatTheGameIsFullOrHasStarted)
{
    Multiplayer host(fastClock(), shortLimits());
    host.listen(0);
    const std::string address = "127.0.0.1:" + std::to_string(host.listeningPort());
    testing::internal::CaptureStdout();
    std::thread accepting([&] { host.acceptPlayers(1, {}); });
    Multiplayer seated(fastClock(), shortLimits());
    seated.join(address);
    accepting.join();
    testing::internal::GetCapturedStdout();

    // Each call makes a new joiner and returns the error it was turned away with. The text
    // "seated" stands for a joiner that got a start, which neither comparison accepts.
    const auto refusal = [&] {
        Multiplayer late(fastClock(), shortLimits());
        late.join(address);
        try {
            late.waitForStart();
        } catch (const std::runtime_error& error) {
            return std::string(error.what());
        }
        return std::string("seated");
    };
    // acceptPlayers has returned and its thread has ended, yet the late joiner gets an answer at
    // once: the host goes on answering new connections after the lobby and while the game runs.
    EXPECT_EQ(refusal(), "multiplayer: the game is full");
    host.sendStart({1}, {0, 1}, {});
    ASSERT_EQ(seated.waitForStart().seat, 1);
    host.start();
    seated.start();
    EXPECT_EQ(refusal(), "multiplayer: the game has started");
    host.stop();
    seated.stop();
}

// A raw peer connecting from another loopback address than 127.0.0.1.
std::unique_ptr<RawPeer> peerFrom(const char* source, uint16_t port)
{
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in local{};
    local.sin_family = AF_INET;
    ::inet_pton(AF_INET, source, &local.sin_addr);
    EXPECT_EQ(::bind(socket.fd(), reinterpret_cast<sockaddr*>(&local), sizeof local), 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_TRUE(connectWithin(socket.fd(), &address, sizeof address, 30s));
    return std::make_unique<RawPeer>(std::move(socket));
}

TEST(HostilePeers, TheLobbyReopensTheSeatOfAPlayerWhoLeavesBeforeTheStart)
{
    Multiplayer host(fastClock(), shortLimits());
    host.listen(0);
    const std::string address = "127.0.0.1:" + std::to_string(host.listeningPort());
    testing::internal::CaptureStdout();
    std::thread accepting([&] { host.acceptPlayers(2, {}); });
    auto leaves = std::make_unique<RawPeer>(host.listeningPort());
    leaves->send(goodHello());
    // The reply shows that the seat was really given. Closing the connection before it would test
    // a failed first message and not a player leaving.
    ASSERT_TRUE(leaves->next()); // seated
    leaves.reset();
    Multiplayer first(fastClock(), shortLimits()), second(fastClock(), shortLimits());
    first.join(address);
    second.join(address);
    accepting.join();
    host.sendStart({1, 2}, {0, 1, 2}, {});
    // The two may be seated in either order. A sum of 3 means one has seat 1 and the other seat 2,
    // so the seat that was left has been given out again.
    EXPECT_EQ(first.waitForStart().seat + second.waitForStart().seat, 3);
    const std::string out = testing::internal::GetCapturedStdout();
    // Players are counted from the host as player 1, so the one who leaves seat 1 is player 2.
    // Three joined lines are the one who left and the two who stayed.
    EXPECT_EQ(count(out, "  multiplayer: player 2 left before the start\n"), 1u) << out;
    EXPECT_EQ(count(out, " joined\n"), 3u) << out;
}

TEST(HostilePeers, OneAddressHoldsAsManySeatsAsTheHostAllows)
{
    for (const int allowed : {1, 2}) {
        SCOPED_TRACE(allowed);
        Multiplayer::Limits limits = shortLimits();
        // Both joiners come from 127.0.0.1. With 1 allowed the second is refused and the seat
        // stays open for another address; with 2 both are seated, in the order they connected.
        limits.seatsPerAddress = allowed;
        Multiplayer host(fastClock(), limits);
        host.listen(0);
        const std::string address = "127.0.0.1:" + std::to_string(host.listeningPort());
        testing::internal::CaptureStdout();
        std::thread accepting([&] { host.acceptPlayers(2, {}); });
        Multiplayer first(fastClock(), limits), again(fastClock(), limits);
        first.join(address);
        again.join(address);
        std::string refused;
        if (allowed == 1) {
            try {
                again.waitForStart();
            } catch (const std::runtime_error& error) {
                refused = error.what();
            }
            // Another machine takes the seat.
            auto other = peerFrom("127.0.0.2", host.listeningPort());
            other->send(goodHello());
            accepting.join();
            host.sendStart({1, 2}, {0, 1, 2}, {});
            EXPECT_EQ(first.waitForStart().seat, 1);
        } else {
            accepting.join();
            host.sendStart({1, 2}, {0, 1, 2}, {});
            EXPECT_EQ(first.waitForStart().seat, 1);
            EXPECT_EQ(again.waitForStart().seat, 2);
        }
        const std::string out = testing::internal::GetCapturedStdout();
        if (allowed == 1) {
            EXPECT_EQ(refused,
                      "multiplayer: refused by the host: 127.0.0.1 holds 1 seat already, as many as the "
                      "host allows");
            EXPECT_EQ(count(out, "  multiplayer: a player was refused: 127.0.0.1 holds 1 seat already"), 1u)
                << out;
        } else {
            EXPECT_EQ(out.find("refused"), std::string::npos) << out;
        }
    }
}

TEST(HostilePeers, AJoinerThatLeavesBeforeTheStartLeavesItsSeatToTheAI)
{
    // The sizes are 3 bytes and 8388608 bytes, so the departure is handled both with a short start
    // and with one that takes long to send to a player who is gone.
    for (size_t gameSize : {size_t{3}, size_t{8} << 20}) {
        SCOPED_TRACE(gameSize);
        Multiplayer host(fastClock(), shortLimits());
        host.listen(0);
        testing::internal::CaptureStdout();
        std::thread accepting([&] { host.acceptPlayers(2, {}); });
        Multiplayer stays(fastClock(), shortLimits());
        stays.join("127.0.0.1:" + std::to_string(host.listeningPort()));
        auto leaves = std::make_unique<RawPeer>(host.listeningPort());
        leaves->send(goodHello());
        // The lobby is complete before the peer leaves, so the seat is not opened again. The start
        // still lists it, and the departure has to come out once the game runs.
        accepting.join();
        leaves.reset();
        host.sendStart({1, 2}, {0, 1, 2}, std::vector<uint8_t>(gameSize, 1));
        // Seats go in the order the hellos came: either may have been first.
        const int32_t staysAt = stays.waitForStart().seat;
        // The two seats are 1 and 2, so the other one is 3 less this one: 3 - 1 = 2 and 3 - 2 = 1.
        const int32_t leftAt = 3 - staysAt;
        ASSERT_TRUE(staysAt == 1 || staysAt == 2) << staysAt;
        host.start();
        stays.start();
        FakeGame hostGame(0), joinerGame(staysAt);
        std::vector<int32_t> departed;
        for (int frame = 0; frame < 20; ++frame) {
            ASSERT_TRUE(vrn::test::pumpOne(host, hostGame));
            ASSERT_TRUE(vrn::test::pumpOne(stays, joinerGame));
            // The host turns a departure into a command, so it travels inside a frame and both
            // games hand the seat to the AI at the same frame. A change made directly in the
            // host's game would put the two out of step.
            for (int32_t seat : host.takeDepartedSeats())
                host.sendCommand(encodePlayerLeft(static_cast<uint32_t>(seat))), departed.push_back(seat);
        }
        EXPECT_EQ(departed, std::vector<int32_t>{leftAt});
        EXPECT_TRUE(hostGame.ai[leftAt] && joinerGame.ai[leftAt]);
        EXPECT_EQ(joinerGame.state, hostGame.state);
        host.stop();
        stays.stop();
        EXPECT_EQ(count(testing::internal::GetCapturedStdout(),
                        "  multiplayer: player at seat " + std::to_string(leftAt) + " left\n"),
                  1u);
    }
}

TEST(HostilePeers, AFinishingPlayerSaysGoodbyeAndTheOthersSaySo)
{
    vrn::test::LoopbackGame game(2);
    ASSERT_TRUE(game.pumpRound({0, 1, 2}));
    testing::internal::CaptureStdout();
    game.link(2).finish();
    // Waiting here fixes the order of the two lines below: the host has dealt with seat 2 before
    // it finishes itself.
    EXPECT_TRUE(eventually([&] { return !game.link(0).takeDepartedSeats().empty(); }));
    game.link(0).finish();
    EXPECT_TRUE(eventually([&] { return game.link(1).statusText() == "multiplayer: the host has left"; }));
    // The capture began after the round, so this is the whole output: one line from the host about
    // seat 2 and one from the player at seat 1 about the host. The one that finishes prints
    // nothing about itself.
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  multiplayer: player at seat 2 finished\n  multiplayer: the host finished\n");
}

// A joiner that stops altogether and one that sends a command larger than any: both are dropped and
// listed as departed, and the host and the third joiner play on in step.
TEST(HostilePeers, RunningJoinersThatStopOrSendTooMuchAreDroppedAndTheOthersPlayOn)
{
    testing::internal::CaptureStdout();
    Table table(2, true);
    RawPeer& oversized = *table.peers[1];
    // Only the length and the kind are sent. The length counts the kind byte, so 65536 + 2
    // announces 65537 bytes of payload, one more than a command may have. The host has to drop the
    // peer on the announcement, without waiting for the bytes.
    oversized.send(message(maxCommandPayload + 2, static_cast<uint8_t>(MessageKind::command)));
    // Seat 1 never reads, so frames with 60000 bytes in them pile up on its link while the host
    // and the joiner go on.
    std::vector<uint8_t> body(60000, 7);
    body[0] = body[1] = body[2] = body[3] = 0; // the host's own player
    // The two raw peers hold seats 1 and 2, so the real joiner sits at seat 3 and its game has to
    // be made for that seat.
    table.joinerGame = FakeGame(3);
    std::vector<int32_t> departed;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    table.host->sendCommand(encodeNetMessage(0, 1, body));
    while (departed.size() < 2 && std::chrono::steady_clock::now() < deadline) {
        // One new message follows each applied frame, so the load goes with the pace of the game
        // and does not pile up while the host waits.
        if (table.host->pumpFrame(table.hostGame))
            table.host->sendCommand(encodeNetMessage(0, 1, body));
        table.joiner->pumpFrame(table.joinerGame);
        for (int32_t seat : table.host->takeDepartedSeats())
            departed.push_back(seat);
        std::this_thread::sleep_for(1ms);
    }
    // Which of the two is dropped first depends on timing, so the list is sorted before it is
    // compared.
    std::sort(departed.begin(), departed.end());
    // The loop above pumps each side once a pass, so on a busy machine the joiner may still be a frame
    // or more behind the host: bring it level before comparing states frame by frame.
    bool played = true;
    while (played && table.joinerGame.updates < table.hostGame.updates)
        played = vrn::test::pumpOne(*table.joiner, table.joinerGame);
    for (int frame = 0; frame < 10 && played; ++frame)
        played = table.round() && table.joinerGame.state == table.hostGame.state;
    // The status is read while the link still runs. It counts one other player, so both dropped
    // seats are gone from it.
    const std::string status = table.host->statusText();
    table.host->stop();
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(departed, (std::vector<int32_t>{1, 2})) << out;
    EXPECT_TRUE(played) << out;
    EXPECT_TRUE(status.starts_with("multiplayer host, 1 other player, ")) << status;
    // The reason is left open for seat 1, since more than one limit may catch a peer that has
    // stopped. For seat 2 the whole line is fixed.
    EXPECT_EQ(count(out, "  multiplayer: player at seat 1 was dropped: "), 1u) << out;
    EXPECT_EQ(
        count(out,
              "  multiplayer: player at seat 2 was dropped: it sent a message of kind 3 and 65537 bytes\n"),
        1u)
        << out;
}

} // namespace
