#pragma once
// The multiplayer link: one host and the joining players over TCP, stepping the game in lockstep. The
// host's frame thread gathers every player's game commands into numbered frames every 33 ms, never more
// than 8 frames ahead of the slowest live player; every process applies the same frames in the same order
// in its game-update jobs (`pumpFrame`) and reports back, and every 30th frame the joiners' checksums are
// compared with the host's.
//
// The process has one link (`instance`); a host and joiners may also share one process as separate
// objects. Everything a peer sends is untrusted: lengths are capped per kind before anything is
// allocated, the start record is checked before it is kept, and a peer that breaks a rule is dropped
// as if its link were lost.
#include "net/hold_budget.hpp"
#include "net/socket.hpp"
#include "net/wire.hpp"
#include "platform/clock.hpp"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vrn::net {

// The game as the frame pump sees it; the game session provides it.
class LockstepGame
{
public:
    // One part of the game state for the check-frame dumps: its name and its bytes.
    struct StatePart
    {
        std::string name;
        std::vector<uint8_t> bytes;
    };

    // Decodes, checks and applies one game command.
    virtual void applyCommand(const std::vector<uint8_t>& command) = 0;
    // The queued local game messages, then one game update.
    virtual void update() = 0;
    virtual uint32_t syncChecksum() = 0;
    virtual void setInterfaceTime(bool on) = 0;
    virtual int gameTurn() = 0;
    virtual int turnSlice() = 0;
    // The game, the map, the teams and every player, in that order, named "game", "map", "teams" and
    // "player00", "player01", ...; each is written to "f{:05}_{}.bin" (frame, name) in the state folder.
    virtual std::vector<StatePart> stateParts() = 0;
    // Runs the check script (VRN_MP_FRAME is set to the frame); throws when the script cannot be read.
    virtual void runCheckScript(const std::filesystem::path& script, uint32_t frame) = 0;

protected:
    ~LockstepGame() = default;
};

// The diagnostics of the frame pump, taken from the environment once at start-up.
struct LockstepDiagnostics
{
    std::string frameLog;    // VRN_MP_LOG
    std::string checkScript; // VRN_MP_CHECK_SCRIPT
    std::string stateFolder; // VRN_MP_STATE_DIR

    static LockstepDiagnostics fromEnvironment();
};

class Multiplayer
{
public:
    using MessageKind = vrn::net::MessageKind;
    using StartRecord = vrn::net::StartRecord;
    using Frame = vrn::net::Frame;

    // How long peers may take and how much they may send. The defaults are the game's; tests shorten them.
    struct Limits
    {
        // Real time, for the sockets.
        std::chrono::milliseconds firstMessage{3000}; // a new connection's hello
        std::chrono::milliseconds sendStall{10000};   // one message that the other side does not take
        std::chrono::milliseconds connectWait{5000};  // one connection attempt of a joiner
        // On the link's clock, once the game runs.
        std::chrono::milliseconds keepAlive{1000};     // a side that sent nothing this long says it is there
        std::chrono::milliseconds waitingNotice{3000}; // a peer that holds the game up this long is named
        std::chrono::milliseconds peerDeadline{15000}; // ... and dropped after this long
        std::chrono::milliseconds firstReport{60000};  // a joiner's first frame: it loads the game first
        std::chrono::milliseconds startWait{600000};   // a joiner's wait for its start, while the host
                                                       // gathers the others
        uint32_t commandsPerSecond = 250;              // a joiner's commands, in bursts of as many
        size_t pendingBytes = 0x400000;                // one joiner's commands in one frame
        size_t queuedFrameBytes = 0x4000000;           // a joiner's frames waiting to be applied
        // Seats that the connections from one address may take (VRN_MP_SEATS_PER_ADDRESS); before this
        // setting every seat could go to one address.
        int seatsPerAddress = 1;

        // The game's limits, with the deadline VRN_MP_DEADLINE_MS gives (milliseconds) and the others
        // shortened in proportion where they would be longer.
        static Limits fromEnvironment();
        static Limits fromDeadlineEnvironment();
        static int seatsPerAddressFromEnvironment();
        static Limits withDeadline(std::chrono::milliseconds deadline);
    };

    // One TCP connection.
    class Peer
    {
    public:
        Peer(Socket socket, std::chrono::milliseconds sendStall,
             platform::Clock& clock = platform::steadyClock());
        // Sends one whole message unless the peer is dead; does not change alive.
        bool send(MessageKind kind, std::span<const uint8_t> payload);

        Socket socket;
        std::string address; // host side: where it connects from
        int32_t seat = -1;
        std::mutex sendMutex;
        std::thread reader;
        std::atomic<bool> alive{true};
        std::atomic<int32_t> acknowledgedFrame{0};
        std::atomic<bool> departed{false}; // its departure was recorded
        // The frames sent to it so far: it may acknowledge no more.
        std::atomic<int32_t> framesSent{0};
        // On the link's clock: when the last whole message came, and when the last one went.
        std::atomic<int64_t> lastHeard{0};
        std::atomic<int64_t> lastSent{0};

    private:
        bool sendLocked(MessageKind kind, std::span<const uint8_t> payload);
        std::chrono::milliseconds sendStall_;
        platform::Clock& clock_;
        // Its reader's: the commands it may still send now, refilled with time.
        double commandTokens_ = 0;
        int64_t tokensFilled_ = 0;
        // The bytes of its commands waiting for the next frame; the frame thread empties it.
        std::atomic<size_t> frameBytes_{0};
        // The frame thread's: how long it held the game up while it loaded the game and since, and whether
        // it was named.
        HoldBudget loading_;
        HoldBudget holding_;
        bool named_ = false;
        // A joiner's: whether the host has sent its hello, and its start; the frames it sent so far; since
        // when one of its messages is half read (-1: none is); when its start is due; and how long it left
        // this player with every frame applied and none to come.
        bool helloSeen_ = false;
        bool startSeen_ = false;
        int32_t framesReceived_ = 0;
        int64_t messageSince_ = -1;
        size_t messageSize_ = 0;
        int64_t startDue_ = 0;
        HoldBudget loadingStarved_;
        HoldBudget starved_;
        // Both: when the reader last looked after its link.
        int64_t lastTended_ = 0;
        friend class Multiplayer;
    };

    static Multiplayer& instance();

    explicit Multiplayer(platform::Clock& clock = platform::steadyClock());
    Multiplayer(platform::Clock& clock, Limits limits);
    // Stops the link when it still runs, so that no thread outlives the object.
    ~Multiplayer();
    Multiplayer(const Multiplayer&) = delete;
    Multiplayer& operator=(const Multiplayer&) = delete;

    // What this side's hello says; only players whose hellos agree play together.
    void setHello(const Hello& hello) { hello_ = hello; }

    // Host.
    void listen(uint16_t port);
    // The port the host listens on (useful after listening on port 0).
    uint16_t listeningPort() const;
    // Waits for `count` joiners whose hellos agree with the host's, reading every newcomer's hello side by
    // side. From its return every later newcomer is told at once that the game is full, or, once it has
    // started, that it has started.
    void acceptPlayers(int count, std::function<bool(int)> progress);
    // A joiner that cannot take its start message has left: its seat is listed as departed, so that the AI
    // takes it in the game's first frames on every process.
    void sendStart(const std::vector<int32_t>& seats, const std::vector<int32_t>& humanSeats,
                   const std::vector<uint8_t>& game);
    // Joiner.
    void join(const std::string& address);
    StartRecord waitForStart();
    // Both.
    void start();
    void stop();
    // Says goodbye to every live peer, so that the others know this player finished, then stops.
    void finish();
    std::string statusText();
    // Joiner: the link to the host ended while the game ran (the host left, the link broke, or the host
    // was dropped); the status text says which.
    bool hostLost();

    // Lockstep.
    void sendCommand(std::vector<uint8_t>&& command);
    // The commands waiting for the next frame, oldest first; the list is left empty.
    std::vector<std::vector<uint8_t>> takePendingCommands();
    // `check`: the frame's checksum was computed (every 30th frame and every frame that ends a turn).
    void reportSync(uint32_t frame, int32_t checksum, bool check);
    std::vector<int32_t> takeDepartedSeats();
    // The frames received and not applied yet.
    size_t framesQueued();
    // One game-update job: without an active link one plain update; with one, the next queued frame, if
    // any. True when a frame was applied.
    bool pumpFrame(LockstepGame& game);
    void setDiagnostics(LockstepDiagnostics diagnostics) { diagnostics_ = std::move(diagnostics); }

    std::atomic<bool> active{false};
    std::atomic<bool> host{false};
    std::atomic<bool> running{false};

private:
    // How a link ended: closed, said goodbye, broke (the network failed or went silent), or dropped for
    // breaking a rule; `reason` says why it broke or which rule.
    struct LinkEnd
    {
        enum How
        {
            closed,
            finished,
            broken,
            dropped,
        } how = closed;
        std::string reason;
    };
    // A newcomer whose hello is being read.
    struct Arrival;

    void readLoop(Peer& peer);
    LinkEnd readMessages(Peer& peer);
    // Handles one message; a link end when the message ends the link.
    std::optional<LinkEnd> hostTakes(Peer& peer, MessageKind kind, std::vector<uint8_t>& payload);
    std::optional<LinkEnd> joinerTakes(Peer& peer, MessageKind kind, std::vector<uint8_t>& payload);
    std::optional<LinkEnd> takeStart(Peer& peer, std::span<const uint8_t> payload);
    std::optional<LinkEnd> takeFrame(Peer& peer, std::span<const uint8_t> payload);
    // The host's notices, believed only for a human seat of this game and a frame it has sent.
    void takeWaiting(std::span<const uint8_t> payload);
    void takeOutOfSync(Peer& peer, std::span<const uint8_t> payload);
    // A joiner's own deadlines for its host: its start, a half-sent message, silence, and frames.
    std::optional<LinkEnd> watchHost(Peer& peer, int64_t time);
    // Sends a keep-alive when nothing went for a while; on a joiner, watches the host's silence.
    std::optional<LinkEnd> tendLink(Peer& peer);
    void endJoinerLink(Peer& peer, const LinkEnd& end);
    // Reads the hello of each arrival that has sent something; true when one joined.
    bool admit(Arrival& arrival, int joined, int count);
    int seatsHeldFrom(const std::string& address);
    void refuseLatecomers(std::vector<Arrival> arriving);
    void frameLoop();
    // The pending commands that fit into one frame; the mutex is held.
    std::vector<std::vector<uint8_t>> takeFrameCommands();
    // The frame thread's watch: names, then drops, the peers that are silent or hold the game up.
    // `heldAt`: the acknowledged frame that keeps the next frame from being made, when one does.
    void watchPeers(const std::vector<std::shared_ptr<Peer>>& peers, std::optional<uint32_t> heldAt,
                    uint32_t own);
    void broadcastFrame(const Frame& frame, const std::vector<uint8_t>& payload);
    // Sends to every live peer but `except`.
    void broadcast(MessageKind kind, const std::vector<uint8_t>& payload, const Peer* except = nullptr);
    void pushFrame(Frame&& frame);
    // Kills the peer's link; on the host while running, its seat is listed as departed once, with a line
    // that says how it ended.
    void dropPeer(Peer& peer, const LinkEnd& end);
    std::optional<LinkEnd> takeCommand(Peer& peer, std::vector<uint8_t>&& command);
    std::shared_ptr<Peer> firstPeer();
    std::optional<LinkEnd> takeSync(Peer& peer, std::span<const uint8_t> payload);
    // Counts a joiner's check or reports its seat's first mismatch; the mutex is held.
    void compareCheck(int32_t seat, uint32_t frame, int32_t theirs, int32_t own);
    // Every process: a player is out of sync; its state of that frame is written where the dumps go.
    void noteOutOfSync(int32_t seat, uint32_t frame);
    // Host: tells the joiners of the mismatches found since the last call.
    void sendNotices();
    // Host: drops the players the refusal log found past its patience.
    void dropRefusedSenders();
    void writeStateParts(uint32_t frame, const std::vector<LockstepGame::StatePart>& parts);
    void writeDiagnostics(LockstepGame& game, const Frame& frame, uint32_t checksum, bool check);
    int64_t now() const { return clock_.now().count(); }

    platform::Clock& clock_;
    Limits limits_;
    Hello hello_{protocolVersion, {}};
    LockstepDiagnostics diagnostics_;
    Socket listenSocket_;
    std::vector<std::shared_ptr<Peer>> peers_; // changed only by the main thread, under the mutex
    std::thread frameThread_;
    std::thread lobbyThread_;
    std::atomic<bool> lobbyOpen_{false};

    std::mutex mutex_;
    std::condition_variable startCondition_;
    std::vector<std::vector<uint8_t>> pending_;
    std::deque<Frame> inbound_;
    size_t inboundBytes_ = 0; // what the inbound frames take in memory
    int32_t nextFrame_ = 0;
    int32_t ownAcknowledged_ = 0;
    std::deque<std::pair<int32_t, int32_t>> history_;
    // A joiner's report of a frame the host has not applied yet.
    struct EarlyCheck
    {
        int32_t seat;
        uint32_t frame;
        int32_t checksum;
    };
    std::vector<EarlyCheck> earlyChecks_;
    std::vector<int32_t> departed_;
    std::string status_;
    uint32_t checksInSync_ = 0;
    // Every seat found out of sync, with the first frame it was.
    std::vector<std::pair<int32_t, uint32_t>> outOfSync_;
    // Out-of-sync notices the host has still to send to the joiners: seat, frame.
    std::vector<std::pair<int32_t, uint32_t>> notices_;
    // Frames whose state is to be written once this process has applied them, and the state of the last
    // checked frames, kept for a notice that comes after them.
    std::vector<uint32_t> dumpsDue_;
    std::deque<std::pair<uint32_t, std::vector<LockstepGame::StatePart>>> keptStates_;
    std::deque<StartRecord> startQueue_;
    // Joiner: why the host's link ended before the game began (a refusal, a hello that disagrees).
    std::string joinError_;
    std::atomic<int32_t> hostSeat_{-1};
    bool hostLost_ = false;
    // Joiner: the human seats of the game, from its start; and when each was last named as waited for.
    std::vector<int32_t> humanSeats_;
    std::vector<std::pair<int32_t, int64_t>> waitingNamed_;
};

// Tells every process, through the process's link, that the player of that seat left: from the frame
// that carries it, the AI plays the seat everywhere but on that player's own process.
void sendPlayerLeft(int32_t seat);

} // namespace vrn::net
