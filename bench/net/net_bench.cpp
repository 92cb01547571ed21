// The host's CPU per frame with 8 joiners over loopback (the joiners play in a process of their own, so
// the host's process time is the host's alone), and game commands per second through the codec: encoded,
// decoded, checked and applied. Goal: under 1 ms of CPU per frame for the host with 8 peers, with every
// frame checked (a turn ends at each, as in autoplay) and keep-alives going whenever a reader wakes. And
// what a peer that reports a frame every 4 s costs the honest players before it is dropped.
#include "net/game_command.hpp"
#include "net/multiplayer.hpp"

#include <atomic>
#include <benchmark/benchmark.h>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace vrn::net;

// Frame ticks of 1 ms instead of 33, so the loop's own cost is what is measured.
class FastClock final : public vrn::platform::Clock
{
public:
    std::chrono::nanoseconds now() const override { return vrn::platform::steadyClock().now() * 33; }
    void sleepFor(std::chrono::nanoseconds duration) override { std::this_thread::sleep_for(duration / 33); }
};

// A game that only counts, so that what is measured is the link.
class CountingGame final : public LockstepGame, public CommandTarget
{
public:
    explicit CountingGame(int32_t seat) : seat_(seat) {}
    void applyCommand(const std::vector<uint8_t>& command) override { applyGameCommand(command, *this); }
    void update() override { ++updates; }
    uint32_t syncChecksum() override { return static_cast<uint32_t>(updates + applied); }
    void setInterfaceTime(bool) override {}
    int gameTurn() override { return updates; }
    int turnSlice() override { return 0; }
    std::vector<StatePart> stateParts() override { return {}; }
    void runCheckScript(const std::filesystem::path&, uint32_t) override {}
    std::optional<MessageClaims> messageClaims(uint32_t, std::span<const uint8_t> body) const override
    {
        WireReader in(body);
        MessageClaims claims;
        claims.player = in.i32();
        claims.units.push_back(in.i32());
        return claims;
    }
    bool ownsUnit(int32_t player, int32_t unit) const override { return unit / 1000 == player; }
    bool ownsCity(int32_t, int32_t) const override { return true; }
    bool onMap(int32_t, int32_t) const override { return true; }
    std::optional<std::pair<int32_t, int32_t>> dealPlayers(int32_t) const override { return std::pair{0, 1}; }
    int32_t ownSeat() const override { return seat_; }
    void runMessage(uint32_t, const std::vector<uint8_t>&) override { ++applied; }
    void handleDiploEvent(int32_t, uint32_t, uint32_t, uint32_t, int32_t) override { ++applied; }
    void implementDeal(int32_t, uint32_t, CLinkList<TradeData>&, CLinkList<TradeData>&) override
    {
        ++applied;
    }
    void killDeal(int32_t) override { ++applied; }
    void setPlayerOption(int32_t, uint32_t, bool) override { ++applied; }
    void handSeatToAi(int32_t) override { ++applied; }

    int updates = 0;
    int applied = 0;

private:
    int32_t seat_;
};

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

constexpr int joiners = 8;

// The game's deadlines, with a keep-alive at every chance.
Multiplayer::Limits chattyLimits()
{
    Multiplayer::Limits limits;
    limits.keepAlive = std::chrono::milliseconds(1);
    limits.seatsPerAddress = joiners; // all of them on loopback
    return limits;
}

// The joiners' process: joins, then applies frames and sends one command per frame until the host leaves.
[[noreturn]] void playJoiners(const std::string& address, FastClock& clock)
{
    std::vector<std::unique_ptr<Multiplayer>> links;
    std::vector<std::unique_ptr<CountingGame>> games;
    for (int i = 0; i < joiners; ++i) {
        links.push_back(std::make_unique<Multiplayer>(clock, chattyLimits()));
        links.back()->join(address);
    }
    for (auto& link : links) {
        games.push_back(std::make_unique<CountingGame>(link->waitForStart().seat));
        link->start();
    }
    for (bool playing = true; playing;) {
        for (size_t i = 0; i < links.size(); ++i) {
            if (links[i]->statusText() != "multiplayer") {
                playing = false;
                break;
            }
            const auto seat = static_cast<uint32_t>(i + 1);
            if (links[i]->pumpFrame(*games[i]))
                links[i]->sendCommand(encodeDiploEvent(seat, 0, 1, 2, 3));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    for (auto& link : links)
        link->stop();
    std::_Exit(0);
}

void frameLoopWith8Peers(benchmark::State& state)
{
    static FastClock clock;
    Multiplayer host(clock, chattyLimits());
    host.listen(0);
    const std::string address = "127.0.0.1:" + std::to_string(host.listeningPort());
    const pid_t child = fork();
    if (child < 0)
        throw std::runtime_error("no joiners' process");
    if (child == 0)
        playJoiners(address, clock);

    host.acceptPlayers(joiners, {});
    std::vector<int32_t> seats, humans{0};
    for (int32_t seat = 1; seat <= joiners; ++seat) {
        seats.push_back(seat);
        humans.push_back(seat);
    }
    host.sendStart(seats, humans, std::vector<uint8_t>(1000, 1));
    host.start();
    CountingGame game(0);
    int64_t frames = 0;
    const double cpuBefore = processCpuSeconds();
    for (auto _ : state) {
        host.sendCommand(encodeDiploEvent(0, 1, 1, 2, 3));
        while (!host.pumpFrame(game))
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        ++frames;
    }
    const double cpu = processCpuSeconds() - cpuBefore;
    host.stop();
    waitpid(child, nullptr, 0);
    state.counters["host_cpu_ms_per_frame"] = cpu * 1000.0 / static_cast<double>(frames);
    state.counters["joiner_commands_per_frame"] =
        static_cast<double>(game.applied) / static_cast<double>(frames) - 1.0;
}
BENCHMARK(frameLoopWith8Peers)->Iterations(1000)->Unit(benchmark::kMillisecond)->UseRealTime();

// A peer that reports one frame every 4 s (on the link's clock) next to an honest joiner: how long the
// honest players were held up in all before the slow one was dropped. Goal: no more than the deadline
// (15 s) and the frame or two it takes to see it, whatever the slow peer's pace.
void slowPeerCostsNoMoreThanTheDeadline(benchmark::State& state)
{
    static FastClock clock;
    using namespace std::chrono_literals;
    const Multiplayer::Limits limits = [] {
        Multiplayer::Limits l;
        l.seatsPerAddress = 2;
        return l;
    }();
    for (auto _ : state) {
        Multiplayer host(clock, limits), joiner(clock, limits);
        host.listen(0);
        const std::string address = "127.0.0.1:" + std::to_string(host.listeningPort());
        std::thread accepting([&] { host.acceptPlayers(2, {}); });
        joiner.join(address);
        // The slow peer speaks the wire format itself: its hello, then its reports, late.
        Socket slow(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(host.listeningPort());
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (!connectWithin(slow.fd(), &to, sizeof to, 5s))
            throw std::runtime_error("the slow peer cannot connect");
        const auto sendMessage = [&](MessageKind kind, const std::vector<uint8_t>& payload) {
            const auto header = messageHeader(kind, payload.size());
            std::vector<uint8_t> bytes(header.begin(), header.end());
            bytes.insert(bytes.end(), payload.begin(), payload.end());
            return sendAll(slow.fd(), bytes.data(), bytes.size(), 1s);
        };
        sendMessage(MessageKind::hello, encodeHello({protocolVersion, {}}));
        accepting.join();
        host.sendStart({1, 2}, {0, 1, 2}, {});
        joiner.waitForStart();
        host.start();
        joiner.start();
        std::atomic<bool> done{false};
        std::thread slowReports([&] {
            for (uint32_t frame = 0; !done && sendMessage(MessageKind::sync, encodeSync(frame, 0, false));
                 ++frame)
                clock.sleepFor(4s);
        });
        CountingGame hostGame(0), joinerGame(1);
        const auto start = clock.now();
        std::chrono::nanoseconds dropped{};
        while (dropped == std::chrono::nanoseconds{}) {
            host.pumpFrame(hostGame);
            joiner.pumpFrame(joinerGame);
            if (!host.takeDepartedSeats().empty())
                dropped = clock.now() - start;
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        done = true;
        ::shutdown(slow.fd(), SHUT_RDWR);
        slowReports.join();
        host.stop();
        joiner.stop();
        state.counters["held_s"] = std::chrono::duration<double>(dropped).count();
        state.counters["deadline_s"] = std::chrono::duration<double>(limits.peerDeadline).count();
    }
}
BENCHMARK(slowPeerCostsNoMoreThanTheDeadline)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

void commandsThroughTheCodec(benchmark::State& state)
{
    CountingGame game(1);
    CLinkList<TradeData> offer;
    offer.insertAtEnd({1, 50, false, false});
    offer.insertAtEnd({3, 5, false, false});
    std::vector<uint8_t> body;
    putU32(body, 2);
    putU32(body, 2017);
    for (auto _ : state) {
        applyGameCommand(encodeDiploEvent(0, 1, 7, 8, -9), game);
        applyGameCommand(encodeImplementDeal(0, 1, &offer, &offer), game);
        applyGameCommand(encodeNetMessage(2, 4, body), game);
        applyGameCommand(encodeKillDeal(1, 5), game);
    }
    benchmark::DoNotOptimize(game.applied);
    state.SetItemsProcessed(state.iterations() * 4);
}
BENCHMARK(commandsThroughTheCodec);

} // namespace

BENCHMARK_MAIN();
