// Multiplayer games of several vrncore processes over loopback: a host and joiners play their turns in
// lockstep with the AI playing every seat, their check frames' state files agree byte for byte, a joiner
// that dies is handed to the AI while the others play on, a peer whose game drifts is reported once, and
// a joiner refuses a damaged game from its host.
#include "assets/asset_resolver.hpp"
#include "free_port.hpp"
#include "host/game_data_digest.hpp"
#include "net/game_command.hpp"
#include "net/message_reader.hpp"
#include "net/multiplayer.hpp"
#include "run_vrncore.hpp"
#include "temp_folder.hpp"
#include "text_count.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <regex>
#include <set>
#include <sys/socket.h>
#include <thread>

namespace vrn::test {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

constexpr auto runLimit = 180s;

std::vector<uint8_t> fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// One process's own folders: its profile (where a joiner leaves the host's game) and its state files.
struct Player
{
    Player(const fs::path& root, const std::string& name)
        : documents(root / name), states(root / (name + "-states"))
    {
        fs::create_directories(documents);
        fs::create_directories(states);
    }

    std::map<std::string, std::string> environment(std::map<std::string, std::string> more = {}) const
    {
        more["VRN_TARQ_DIR"] = VRN_SAMPLE_GAME;
        more["XDG_DOCUMENTS_DIR"] = documents.string();
        more["VRN_MP_STATE_DIR"] = states.string();
        // Every player of these games comes from loopback.
        more["VRN_MP_SEATS_PER_ADDRESS"] = "8";
        return more;
    }

    fs::path documents;
    fs::path states;
};

class MultiplayerGame : public ::testing::Test
{
protected:
    void SetUp() override
    {
        const RunResult made =
            runVrncore({"--save", start.string(), "--players", "4", "--seed", "11"},
                       {{"VRN_TARQ_DIR", VRN_SAMPLE_GAME}, {"XDG_DOCUMENTS_DIR", "/nonexistent"}});
        ASSERT_EQ(made.exitCode, 0) << made.err;
    }

    // Starts the host of `humans` on a free port; tries another port when the chosen one was taken.
    std::unique_ptr<RunningVrncore> startHost(const Player& host, int humans, int turns, uint16_t& port,
                                              std::map<std::string, std::string> more = {})
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            port = freePort();
            auto run = std::make_unique<RunningVrncore>(
                std::vector<std::string>{"--load", start.string(), "--host", std::to_string(port), "--humans",
                                         std::to_string(humans), "--turns", std::to_string(turns)},
                host.environment(more));
            if (run->waitForOutput("multiplayer: hosting on port", 60s))
                return run;
            if (run->finish(1s).err.find("cannot listen") == std::string::npos)
                break;
        }
        ADD_FAILURE() << "the host did not start";
        return nullptr;
    }

    std::unique_ptr<RunningVrncore> startJoiner(const Player& joiner, uint16_t port, int turns,
                                                std::map<std::string, std::string> more = {})
    {
        return std::make_unique<RunningVrncore>(std::vector<std::string>{"--join",
                                                                         "127.0.0.1:" + std::to_string(port),
                                                                         "--turns", std::to_string(turns)},
                                                joiner.environment(std::move(more)));
    }

    TempFolder folder;
    fs::path start = folder.path() / "start.TarqIronValeSave";
};

// The check frames whose whole set of state files a process wrote.
std::set<std::string> checkFrames(const fs::path& states)
{
    std::set<std::string> frames;
    for (const auto& entry : fs::directory_iterator(states)) {
        const std::string name = entry.path().filename().string();
        if (name.ends_with("_player18.bin"))
            frames.insert(name.substr(0, 6));
    }
    return frames;
}

// Every state file of the frames both wrote is the same, but for the one field where each process keeps
// its own player: the game part's active player, at most 4 bytes apart.
void expectSameStates(const fs::path& first, const fs::path& second, const std::set<std::string>& frames)
{
    for (const std::string& frame : frames)
        for (const auto& entry : fs::directory_iterator(first)) {
            const std::string name = entry.path().filename().string();
            if (!name.starts_with(frame + "_"))
                continue;
            const std::vector<uint8_t> mine = fileBytes(entry.path());
            const std::vector<uint8_t> theirs = fileBytes(second / name);
            ASSERT_EQ(mine.size(), theirs.size()) << name;
            if (!name.ends_with("_game.bin")) {
                EXPECT_TRUE(mine == theirs) << name;
                continue;
            }
            const auto [a, b] = std::mismatch(mine.begin(), mine.end(), theirs.begin());
            const auto lastA = std::mismatch(mine.rbegin(), mine.rend(), theirs.rbegin()).first;
            if (a != mine.end()) {
                EXPECT_LT(std::distance(a, lastA.base()), 4) << name;
            }
        }
}

TEST_F(MultiplayerGame, AHostAndAJoinerPlayInLockstepWithTheSameStateAtEveryCheckFrame)
{
    const Player host(folder.path(), "host");
    const Player joiner(folder.path(), "joiner");
    uint16_t port = 0;
    const auto hosting = startHost(host, 2, 70, port);
    ASSERT_NE(hosting, nullptr);
    const auto joining = startJoiner(joiner, port, 70);
    const RunResult hostRun = hosting->finish(runLimit);
    const RunResult joinRun = joining->finish(runLimit);
    ASSERT_EQ(hostRun.exitCode, 0) << hostRun.out << hostRun.err;
    ASSERT_EQ(joinRun.exitCode, 0) << joinRun.out << joinRun.err;
    EXPECT_NE(hostRun.out.find("(seats 0 1)"), std::string::npos) << hostRun.out;
    EXPECT_NE(hostRun.out.find("  multiplayer: player 2 joined\n"), std::string::npos) << hostRun.out;
    EXPECT_NE(joinRun.out.find("  multiplayer: seat 1, 2 humans, the game "), std::string::npos)
        << joinRun.out;
    EXPECT_NE(hostRun.out.find("checks in sync, turn 70\n"), std::string::npos) << hostRun.out;
    EXPECT_EQ(hostRun.out.find("out of sync"), std::string::npos) << hostRun.out;

    const std::set<std::string> frames = checkFrames(host.states);
    std::set<std::string> both;
    std::ranges::set_intersection(frames, checkFrames(joiner.states), std::inserter(both, both.end()));
    EXPECT_TRUE(both.contains("f00000") && both.contains("f00030") && both.contains("f00060"))
        << both.size() << " check frames in common";
    expectSameStates(host.states, joiner.states, both);
}

// The final line of a multiplayer run: its link's status and the turn it ended at.
std::optional<int> finalTurn(const std::string& out)
{
    std::smatch found;
    if (!std::regex_search(out, found, std::regex("\n  multiplayer[^\n]*, turn ([0-9]+)\n")))
        return std::nullopt;
    return std::stoi(found[1]);
}

// Two people play by hand, headless: each ends three turns from the keyboard (the host saves on the way)
// and leaves; the AI plays the other seats. Every turn is the same on both: they end at the same turn, every
// turn's end was checked in sync, and the state files of their common check frames agree.
TEST_F(MultiplayerGame, TwoPlayersEndTheirTurnsByHandAndFinishAtTheSameTurnInSync)
{
    const Player host(folder.path(), "host");
    const Player joiner(folder.path(), "joiner");
    const auto play = [&](const Player& player, std::vector<std::string> arguments, const std::string& keys) {
        for (const std::string& more :
             {std::string("--play"), std::string("--keys"), keys, std::string("--view-seconds"),
              std::string("150"), std::string("--screenshot"), (player.states / "shot.png").string(),
              std::string("--view-size"), std::string("320x200"), std::string("--own-interface")})
            arguments.push_back(more);
        auto environment = headlessPlay(player.documents);
        environment["VRN_MP_STATE_DIR"] = player.states.string();
        environment["VRN_MP_SEATS_PER_ADDRESS"] = "8";
        return std::make_unique<RunningVrncore>(arguments, environment);
    };
    std::unique_ptr<RunningVrncore> hosting;
    uint16_t port = 0;
    for (int attempt = 0; attempt < 3 && !hosting; ++attempt) {
        port = freePort();
        hosting = play(host, {"--load", start.string(), "--host", std::to_string(port), "--humans", "2"},
                       ">^s>>^q");
        if (!hosting->waitForOutput("multiplayer: hosting on port", 60s))
            hosting.reset();
    }
    ASSERT_NE(hosting, nullptr);
    const auto joining = play(joiner, {"--join", "127.0.0.1:" + std::to_string(port)}, ">>>^q");
    const RunResult hostRun = hosting->finish(runLimit);
    const RunResult joinRun = joining->finish(runLimit);
    const std::string both = hostRun.out + "\n-- the joiner:\n" + joinRun.out;
    ASSERT_EQ(hostRun.exitCode, 0) << both << hostRun.err;
    ASSERT_EQ(joinRun.exitCode, 0) << both << joinRun.err;
    for (const std::string& out : {hostRun.out, joinRun.out})
        for (const char* turn : {"  your turn 0: ", "  your turn 1: ", "  your turn 2: ", "  your turn 3: "})
            EXPECT_NE(out.find(turn), std::string::npos) << turn << "\n" << both;
    EXPECT_EQ(finalTurn(hostRun.out), std::optional(3)) << both;
    EXPECT_EQ(finalTurn(joinRun.out), std::optional(3)) << both;
    EXPECT_EQ(both.find("out of sync"), std::string::npos) << both;
    std::smatch checks;
    ASSERT_TRUE(std::regex_search(hostRun.out, checks,
                                  std::regex("multiplayer host, [01] other players?, "
                                             "([0-9]+) checks in sync, turn 3\n")))
        << both;
    EXPECT_GE(std::stoi(checks[1]), 3) << "every turn's end is checked: " << both;
    EXPECT_TRUE(std::regex_search(hostRun.out, std::regex("  saved [^\n]*TarqIronValeSave\n"))) << both;

    std::set<std::string> common;
    std::ranges::set_intersection(checkFrames(host.states), checkFrames(joiner.states),
                                  std::inserter(common, common.end()));
    EXPECT_TRUE(common.contains("f00000")) << common.size() << " check frames in common";
    expectSameStates(host.states, joiner.states, common);
}

TEST_F(MultiplayerGame, AJoinerThatDiesIsPlayedByTheAIAndTheOthersPlayOnInLockstep)
{
    const Player host(folder.path(), "host");
    const Player stays(folder.path(), "stays");
    const Player dies(folder.path(), "dies");
    // The host notes at every check frame which of the first four seats a human holds.
    const fs::path humans = folder.path() / "humans.txt";
    const fs::path script = folder.path() / "humans.py";
    std::ofstream(script)
        << "import os\nimport GkPythonExtensions as g\n"
           "c = g.GyGlobalContext()\n"
           "with open("
        << humans
        << ", 'a') as f:\n"
           "    f.write(''.join('%d' % c.getPlayer(p).isHuman() for p in range(4)) + '\\n')\n";
    uint16_t port = 0;
    const auto hosting = startHost(host, 3, 110, port, {{"VRN_MP_CHECK_SCRIPT", script.string()}});
    ASSERT_NE(hosting, nullptr);
    const auto staying = startJoiner(stays, port, 110);
    // Its frame log tells when its game has passed a check frame: a frame's line comes after the state
    // files of the frames before it are whole.
    const fs::path dyingLog = folder.path() / "dies.log";
    const auto dying = startJoiner(dies, port, 110, {{"VRN_MP_LOG", dyingLog.string()}});
    ASSERT_TRUE(dying->waitForOutput("  multiplayer: seat ", 60s)) << dying->out();
    const std::string seatLine = dying->out();
    const int seat = std::stoi(seatLine.substr(seatLine.find("  multiplayer: seat ") + 20));
    const auto deadline = std::chrono::steady_clock::now() + runLimit;
    const auto logged = [&] {
        const std::vector<uint8_t> log = fileBytes(dyingLog);
        return std::string(log.begin(), log.end()).find("frame 31 ") != std::string::npos;
    };
    while (!logged() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    dying->kill();

    const RunResult hostRun = hosting->finish(runLimit);
    const RunResult stayRun = staying->finish(runLimit);
    ASSERT_EQ(hostRun.exitCode, 0) << hostRun.out << hostRun.err;
    ASSERT_EQ(stayRun.exitCode, 0) << stayRun.out << stayRun.err;
    EXPECT_EQ(count(hostRun.out, "  multiplayer: player at seat " + std::to_string(seat) + " left\n"), 1u)
        << hostRun.out;
    EXPECT_EQ(hostRun.out.find("out of sync"), std::string::npos) << hostRun.out;

    std::set<std::string> both;
    std::ranges::set_intersection(checkFrames(host.states), checkFrames(stays.states),
                                  std::inserter(both, both.end()));
    EXPECT_TRUE(both.contains("f00060") && both.contains("f00090"))
        << both.size() << " check frames in common";
    expectSameStates(host.states, stays.states, both);
    // Of the killed one, the frames whose files were whole when it died.
    expectSameStates(dies.states, host.states, {"f00000", "f00030"});
    EXPECT_NE(hostRun.out.find(", turn 110\n"), std::string::npos) << hostRun.out;
    // Seats 0, 1 and 2 are the humans' until the dead one's seat goes to the AI.
    std::ifstream in(humans);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines.front(), "1110");
    std::string after = "1110";
    after[static_cast<std::size_t>(seat)] = '0';
    EXPECT_EQ(lines.back(), after);
}

TEST_F(MultiplayerGame, AJoinerWhoseHostDiesPlaysOnAlone)
{
    const Player host(folder.path(), "host");
    const Player joiner(folder.path(), "joiner");
    uint16_t port = 0;
    const auto hosting = startHost(host, 2, 110, port);
    ASSERT_NE(hosting, nullptr);
    const auto joining = startJoiner(joiner, port, 110);
    const auto deadline = std::chrono::steady_clock::now() + 60s;
    while (!checkFrames(joiner.states).contains("f00030") && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    hosting->kill();

    const RunResult run = joining->finish(runLimit);
    ASSERT_EQ(run.exitCode, 0) << run.out << run.err;
    EXPECT_EQ(count(run.out, "  The host has left: the other players are played by the AI now.\n"), 1u)
        << run.out;
    EXPECT_NE(run.out.find("\n   110      "), std::string::npos) << run.out;
    // Its last line says how its game ended, though the link stopped long before.
    EXPECT_NE(run.out.find("  multiplayer: the host has left, turn 110\n"), std::string::npos) << run.out;
    EXPECT_FALSE(checkFrames(joiner.states).contains("f00090")) << "no check frames without the host";
}

TEST_F(MultiplayerGame, APeerWhoseGameDriftsIsReportedOutOfSyncOnce)
{
    const Player host(folder.path(), "host");
    const Player joiner(folder.path(), "joiner");
    // The joiner alone changes a plot's type after its first check frame.
    const fs::path script = folder.path() / "drift.py";
    std::ofstream(script) << "import os\nimport GkPythonExtensions as g\n"
                             "if os.environ['VRN_MP_FRAME'] == '0':\n"
                             "    p = g.GyMap().plot(0, 0)\n"
                             "    p.setPlotType((p.getPlotType() + 1) % 3)\n";
    uint16_t port = 0;
    const auto hosting = startHost(host, 2, 70, port);
    ASSERT_NE(hosting, nullptr);
    const auto joining = startJoiner(joiner, port, 70, {{"VRN_MP_CHECK_SCRIPT", script.string()}});
    const RunResult hostRun = hosting->finish(runLimit);
    const RunResult joinRun = joining->finish(runLimit);
    ASSERT_EQ(hostRun.exitCode, 0) << hostRun.out << hostRun.err;
    ASSERT_EQ(joinRun.exitCode, 0) << joinRun.out << joinRun.err;
    // The joiner may run ahead of the host and be done first: a failure shows both sides.
    const std::string both = hostRun.out + "\n-- the joiner:\n" + joinRun.out;
    // A frame is a whole turn here, and every turn's end is checked: the drift shows at the next frame.
    EXPECT_EQ(count(hostRun.out, " is out of sync at frame "), 2u) << both;
    EXPECT_NE(hostRun.out.find("  multiplayer: player 1 is out of sync at frame 1 ("), std::string::npos)
        << both;
    EXPECT_NE(hostRun.out.find("  multiplayer: player 1 is out of sync at frame 1, turn 70\n"),
              std::string::npos)
        << both;
    // The joiner was told, and wrote its state of that frame.
    EXPECT_NE(joinRun.out.find("  multiplayer: player 1 is out of sync at frame 1\n"), std::string::npos)
        << both;
    EXPECT_TRUE(fs::exists(joiner.states / "f00001_game.bin"));
    EXPECT_TRUE(fs::exists(host.states / "f00001_game.bin"));
}

// A damaged game, and a game in which the seat given is no living player's: the joiner refuses either with
// the reason and leaves no file of it behind.
TEST_F(MultiplayerGame, AJoinerRefusesADamagedGameOrAnEmptySeatFromItsHostAndKeepsNoFile)
{
    std::vector<uint8_t> damaged = fileBytes(start);
    ASSERT_GT(damaged.size(), 400u);
    damaged[damaged.size() / 2] ^= 0x5A; // inside the compressed game data, which the digest covers
    const struct
    {
        const char* what;
        std::vector<uint8_t> game;
        int32_t seat;
        const char* error;
    } cases[] = {
        {"a damaged game", damaged, 1, "vrncore: save "},
        {"a seat nobody holds", fileBytes(start), 5,
         "vrncore: multiplayer: the host gave this player seat 5, which no living player holds in its "
         "game\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        vrn::net::Multiplayer fakeHost;
        fakeHost.setHello({vrn::net::protocolVersion,
                           vrn::host::gameDataDigest(assets::AssetResolver(VRN_SAMPLE_GAME), "")});
        fakeHost.listen(0);
        const Player joiner(folder.path(), c.what);
        const auto joining = startJoiner(joiner, fakeHost.listeningPort(), 3);
        const auto deadline = std::chrono::steady_clock::now() + runLimit;
        fakeHost.acceptPlayers(1, [&](int) { return std::chrono::steady_clock::now() < deadline; });
        fakeHost.sendStart({c.seat}, {0, c.seat}, c.game);
        const RunResult run = joining->finish(runLimit);
        EXPECT_EQ(run.signal, 0);
        EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
        EXPECT_NE(run.out.find("  multiplayer: seat " + std::to_string(c.seat) + ", 2 humans, the game "),
                  std::string::npos)
            << run.out;
        EXPECT_TRUE(run.err.starts_with(c.error)) << run.err;
        EXPECT_EQ(run.out.find("AI autoplay"), std::string::npos) << run.out;
        EXPECT_FALSE(fs::exists(joiner.documents / "My Games" / "vantorel" / "Saves" / "multi" /
                                "joined.TarqIronValeSave"));
        EXPECT_TRUE(fs::exists(joiner.documents / "My Games" / "vantorel" / "Saves" / "multi"));
    }
}

TEST_F(MultiplayerGame, MoreHumansThanTheGameHasSeatsIsACommandLineError)
{
    const RunResult run = runVrncore(
        {"--load", start.string(), "--host", std::to_string(freePort()), "--humans", "6", "--turns", "1"},
        {{"VRN_TARQ_DIR", VRN_SAMPLE_GAME}, {"XDG_DOCUMENTS_DIR", folder.path().string()}});
    EXPECT_EQ(run.exitCode, 1) << run.out << run.err;
    EXPECT_NE(run.err.find("--humans 6: this game has seats for 4 humans"), std::string::npos) << run.err;
    EXPECT_EQ(run.out.find("hosting on port"), std::string::npos) << run.out;
}

// A fourth player that speaks the wire format by hand and attacks the game of three honest processes.
class Attacker
{
public:
    Attacker(uint16_t port, const vrn::net::Hello& hello)
        : socket_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_TRUE(vrn::net::connectWithin(socket_.fd(), &address, sizeof address, 5s));
        send(vrn::net::MessageKind::hello, vrn::net::encodeHello(hello));
        for (auto message = next(); message; message = next())
            if (message->first == vrn::net::MessageKind::start) {
                seat = static_cast<int32_t>(vrn::net::WireReader(message->second).u32());
                break;
            }
    }
    void send(vrn::net::MessageKind kind, const std::vector<uint8_t>& payload)
    {
        const auto header = vrn::net::messageHeader(kind, payload.size());
        std::vector<uint8_t> bytes(header.begin(), header.end());
        bytes.insert(bytes.end(), payload.begin(), payload.end());
        vrn::net::sendAll(socket_.fd(), bytes.data(), bytes.size(), 2000ms);
    }
    // The host's next message but keep-alives; nothing once the link closed or 60 s passed.
    std::optional<std::pair<vrn::net::MessageKind, std::vector<uint8_t>>> next()
    {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (std::chrono::steady_clock::now() < deadline) {
            const auto step = in_.read(socket_.fd());
            if (step == vrn::net::MessageReader::Step::message) {
                if (in_.kind() != vrn::net::MessageKind::keepAlive)
                    return std::pair{in_.kind(), in_.payload()};
                continue;
            }
            if (step != vrn::net::MessageReader::Step::waiting)
                return std::nullopt;
            vrn::net::waitReadable(socket_.fd(), 50ms);
        }
        return std::nullopt;
    }
    // Reports the frames that have come so far, without waiting for more; false once the link ended.
    bool reportArrivedFrames()
    {
        for (;;) {
            const auto step = in_.read(socket_.fd());
            if (step == vrn::net::MessageReader::Step::waiting)
                return true;
            if (step != vrn::net::MessageReader::Step::message)
                return false;
            if (in_.kind() == vrn::net::MessageKind::frame)
                send(vrn::net::MessageKind::sync,
                     vrn::net::encodeSync(vrn::net::WireReader(in_.payload()).u32(), 0, false));
        }
    }
    // Reports every frame as it comes, with a checksum of its own on every one, until the link ends.
    void reportEveryFrameWrongly()
    {
        while (auto message = next())
            if (message->first == vrn::net::MessageKind::frame) {
                std::vector<uint8_t> report;
                vrn::net::putU32(report, vrn::net::WireReader(message->second).u32());
                vrn::net::putU32(report, 0x1234);
                vrn::net::putU32(report, 1);
                send(vrn::net::MessageKind::sync, report);
            }
    }

    int32_t seat = -1;

private:
    vrn::net::Socket socket_;
    vrn::net::MessageReader in_{false};
};

enum class Attack
{
    silence,
    staleReport,
    forgedCommand,
    flood,
    forgedMismatch,
    lateJoiner,
    emptyDeals,
};

class MultiplayerAttack : public MultiplayerGame, public ::testing::WithParamInterface<Attack>
{};

// Host and two joiners play 60 turns while the fourth peer attacks: they finish in sync, the attack gives
// one line that names the peer and the reason, and the deadlines (2 s here) keep everyone going.
TEST_P(MultiplayerAttack, ThreeHonestPlayersFinishInSyncAndTheAttackIsNamedOnce)
{
    const Attack attack = GetParam();
    const std::map<std::string, std::string> deadline{{"VRN_MP_DEADLINE_MS", "2000"}};
    const Player host(folder.path(), "host");
    const Player first(folder.path(), "first");
    const Player second(folder.path(), "second");
    const int humans = attack == Attack::lateJoiner ? 3 : 4;
    uint16_t port = 0;
    const auto hosting = startHost(host, humans, 60, port, deadline);
    ASSERT_NE(hosting, nullptr);
    const auto joiningFirst = startJoiner(first, port, 60, deadline);
    ASSERT_TRUE(hosting->waitForOutput("  multiplayer: player 2 joined\n", 60s));
    const auto joiningSecond = startJoiner(second, port, 60, deadline);
    ASSERT_TRUE(hosting->waitForOutput("  multiplayer: player 3 joined\n", 60s));
    if (attack == Attack::lateJoiner) {
        ASSERT_TRUE(hosting->waitForOutput("AI autoplay", 60s));
    }

    const vrn::net::Hello hello{vrn::net::protocolVersion,
                                vrn::host::gameDataDigest(assets::AssetResolver(VRN_SAMPLE_GAME), "")};
    Attacker attacker(port, hello);
    const std::string seat = std::to_string(attacker.seat);
    std::string line;
    switch (attack) {
    case Attack::silence:
        line = "  multiplayer: player at seat " + seat + " was dropped: it was silent for ";
        break;
    case Attack::staleReport: {
        auto frame = attacker.next();
        while (frame && frame->first != vrn::net::MessageKind::frame)
            frame = attacker.next();
        attacker.send(vrn::net::MessageKind::sync, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        attacker.send(vrn::net::MessageKind::sync, {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
        line = "  multiplayer: player at seat " + seat +
               " was dropped: it reported frame 0 when frame 1 was due\n";
        break;
    }
    case Attack::forgedCommand:
        attacker.send(vrn::net::MessageKind::command, vrn::net::encodePlayerOption(1, 1, true));
        line = "  multiplayer: player at seat " + seat + " was dropped: it sent a command for player 1\n";
        break;
    case Attack::flood:
        for (int i = 0; i < 2000; ++i)
            attacker.send(vrn::net::MessageKind::command,
                          vrn::net::encodePlayerOption(static_cast<uint32_t>(attacker.seat), 1, true));
        line = "  multiplayer: player at seat " + seat +
               " was dropped: it sent more than 250 commands a second\n";
        break;
    case Attack::forgedMismatch:
        line = "  multiplayer: player " + seat + " is out of sync at frame 0 (00001234, the host ";
        break;
    case Attack::lateJoiner:
        break;
    case Attack::emptyDeals: {
        // 180 a second, under the link's command cap: each one a deal the game refuses on every process.
        const auto end = std::chrono::steady_clock::now() + 10s;
        while (std::chrono::steady_clock::now() < end && attacker.reportArrivedFrames()) {
            attacker.send(
                vrn::net::MessageKind::command,
                vrn::net::encodeImplementDeal(static_cast<uint32_t>(attacker.seat), 0, nullptr, nullptr));
            std::this_thread::sleep_for(std::chrono::microseconds(1'000'000 / 180));
        }
        // The game may end before the attacker runs out of patience: what counts is that the honest
        // players' logs hold no flood (below).
        break;
    }
    }
    if (attack == Attack::forgedMismatch)
        attacker.reportEveryFrameWrongly();
    if (attack == Attack::lateJoiner) {
        EXPECT_EQ(attacker.seat, -1);
    }

    const RunResult hostRun = hosting->finish(runLimit);
    const RunResult firstRun = joiningFirst->finish(runLimit);
    const RunResult secondRun = joiningSecond->finish(runLimit);
    const std::string all = hostRun.out + "\n-- first:\n" + firstRun.out + "\n-- second:\n" + secondRun.out;
    ASSERT_EQ(hostRun.exitCode, 0) << all << hostRun.err;
    ASSERT_EQ(firstRun.exitCode, 0) << all << firstRun.err;
    ASSERT_EQ(secondRun.exitCode, 0) << all << secondRun.err;
    EXPECT_NE(hostRun.out.find(", turn 60\n"), std::string::npos) << all;
    if (!line.empty()) {
        EXPECT_EQ(count(hostRun.out, line), 1u) << all;
    }
    // No honest player is out of sync, none was dropped, and the log holds no flood.
    for (const char* honest : {"player 1 is out of sync", "player 2 is out of sync", "seat 1 was dropped",
                               "seat 2 was dropped", "the host was dropped"})
        EXPECT_EQ(all.find(honest), std::string::npos) << honest << "\n" << all;
    EXPECT_LT(count(hostRun.err + firstRun.err + secondRun.err, "\n"), 20u) << hostRun.err;
    std::set<std::string> both;
    std::ranges::set_intersection(checkFrames(host.states), checkFrames(first.states),
                                  std::inserter(both, both.end()));
    expectSameStates(host.states, first.states, both);
    expectSameStates(host.states, second.states, checkFrames(second.states));
}

// A peer that reports one frame every 4 s lets the game move, a frame at a time, at its pace: it holds the
// game most of the time and is dropped once that adds up to the deadline (6 s here), and the honest two
// then play their 300 turns at their own pace, in sync.
TEST_F(MultiplayerGame, APeerThatReportsAFrameEveryFourSecondsIsDroppedAndTheOthersFinishInSync)
{
    const std::map<std::string, std::string> deadline{{"VRN_MP_DEADLINE_MS", "6000"}};
    const Player host(folder.path(), "host");
    const Player joiner(folder.path(), "joiner");
    uint16_t port = 0;
    const auto hosting = startHost(host, 3, 300, port, deadline);
    ASSERT_NE(hosting, nullptr);
    const auto joining = startJoiner(joiner, port, 300, deadline);
    ASSERT_TRUE(hosting->waitForOutput("  multiplayer: player 2 joined\n", 60s));
    Attacker slow(port, {vrn::net::protocolVersion,
                         vrn::host::gameDataDigest(assets::AssetResolver(VRN_SAMPLE_GAME), "")});
    ASSERT_GE(slow.seat, 0);
    // Its reports come in order, each 4 s after the one before, until the host closes the link.
    uint32_t due = 0;
    while (auto message = slow.next()) {
        if (message->first != vrn::net::MessageKind::frame)
            continue;
        std::this_thread::sleep_for(4s);
        slow.send(vrn::net::MessageKind::sync, vrn::net::encodeSync(due++, 0, false));
    }
    const RunResult hostRun = hosting->finish(runLimit);
    const RunResult joinRun = joining->finish(runLimit);
    const std::string all = hostRun.out + "\n-- the joiner:\n" + joinRun.out;
    ASSERT_EQ(hostRun.exitCode, 0) << all << hostRun.err;
    ASSERT_EQ(joinRun.exitCode, 0) << all << joinRun.err;
    EXPECT_EQ(count(hostRun.out, "  multiplayer: player at seat " + std::to_string(slow.seat) +
                                     " was dropped: it held the game up for "),
              1u)
        << all;
    // The game is played to its end (300 turns, or a victory before), by both the same way.
    std::smatch hostEnd, joinerEnd;
    const std::regex endTurn(", turn ([0-9]+)\n");
    ASSERT_TRUE(std::regex_search(hostRun.out, hostEnd, endTurn)) << all;
    ASSERT_TRUE(std::regex_search(joinRun.out, joinerEnd, endTurn)) << all;
    EXPECT_EQ(hostEnd[1], joinerEnd[1]) << all;
    EXPECT_GE(std::stoi(hostEnd[1]), 240) << all;
    // The slow peer's checks were its own (a checksum of 0); the honest joiner's all matched.
    EXPECT_EQ(all.find("player 1 is out of sync"), std::string::npos) << all;
    std::set<std::string> both;
    std::ranges::set_intersection(checkFrames(host.states), checkFrames(joiner.states),
                                  std::inserter(both, both.end()));
    EXPECT_TRUE(both.contains("f00240")) << both.size() << " check frames in common";
    expectSameStates(host.states, joiner.states, both);
}

std::string attackName(const ::testing::TestParamInfo<Attack>& info)
{
    static const char* const names[] = {"Silence",        "StaleReport", "ForgedCommand", "CommandFlood",
                                        "ForgedMismatch", "LateJoiner",  "EmptyDeals"};
    return names[static_cast<int>(info.param)];
}

INSTANTIATE_TEST_SUITE_P(EachAttack, MultiplayerAttack,
                         ::testing::Values(Attack::silence, Attack::staleReport, Attack::forgedCommand,
                                           Attack::flood, Attack::forgedMismatch, Attack::lateJoiner,
                                           Attack::emptyDeals),
                         attackName);

} // namespace
} // namespace vrn::test
