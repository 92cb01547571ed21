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
#include <map>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace vrn::host {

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
    using MessageKind = vrn::host::MessageKind;
    using StartRecord = vrn::host::StartRecord;
    using Frame = vrn::host::Frame;

    // How long peers may take. The defaults are the game's; tests shorten them.
    struct Limits
    {
        std::chrono::milliseconds firstMessage{5000}; // a new connection's hello
        std::chrono::milliseconds sendStall{10000};   // a send that makes no progress
        std::chrono::milliseconds connectWait{5000};  // one connection attempt of a joiner
        size_t pendingBytes = 0x400000;               // joiners' commands waiting for the next frame
    };

    // One TCP connection.
    class Peer
    {
    public:
        Peer(Socket socket, std::chrono::milliseconds sendStall);
        // Sends one whole message unless the peer is dead; does not change alive.
        bool send(MessageKind kind, std::span<const uint8_t> payload);
        // Receives one message of at most the side's size for its kind; false when the link closes or
        // fails, the length is out of range, or the deadline passes.
        bool receive(bool hostSide, MessageKind& kind, std::vector<uint8_t>& payload,
                     SocketDeadline deadline = std::nullopt);

        Socket socket;
        int32_t seat = -1;
        std::mutex sendMutex;
        std::thread reader;
        std::atomic<bool> alive{true};
        std::atomic<int32_t> acknowledgedFrame{0};
        std::atomic<bool> departed{false}; // its departure was recorded

    private:
        bool sendLocked(MessageKind kind, std::span<const uint8_t> payload);
        std::chrono::milliseconds sendStall_;
        friend class Multiplayer;
    };

    static Multiplayer& instance();

    explicit Multiplayer(Clock& clock = steadyClock());
    Multiplayer(Clock& clock, Limits limits);
    // Stops the link when it still runs, so that no thread outlives the object.
    ~Multiplayer();
    Multiplayer(const Multiplayer&) = delete;
    Multiplayer& operator=(const Multiplayer&) = delete;

    // Host.
    void listen(uint16_t port);
    // The port the host listens on (useful after listening on port 0).
    uint16_t listeningPort() const;
    void acceptPlayers(int count, std::function<bool(int)> progress);
    void sendStart(const std::vector<int32_t>& seats, const std::vector<int32_t>& humanSeats,
                   const std::vector<uint8_t>& game);
    // Joiner.
    void join(const std::string& address);
    StartRecord waitForStart();
    // Both.
    void start();
    void stop();
    std::string statusText();

    // Lockstep.
    void sendCommand(std::vector<uint8_t>&& command);
    // The commands waiting for the next frame, oldest first; the list is left empty.
    std::vector<std::vector<uint8_t>> takePendingCommands();
    void reportSync(uint32_t frame, int32_t checksum);
    std::vector<int32_t> takeDepartedSeats();
    // One game-update job: without an active link one plain update; with one, the next queued frame, if
    // any. True when a frame was applied.
    bool pumpFrame(LockstepGame& game);
    void setDiagnostics(LockstepDiagnostics diagnostics) { diagnostics_ = std::move(diagnostics); }

    std::atomic<bool> active{false};
    std::atomic<bool> host{false};
    std::atomic<bool> running{false};

private:
    void readLoop(Peer& peer);
    void readMessages(Peer& peer);
    void frameLoop();
    void broadcastFrame(const std::vector<uint8_t>& payload);
    void pushFrame(Frame&& frame);
    // Kills the peer's link; on the host while running, its seat is listed as departed once.
    void dropPeer(Peer& peer);
    void takeCommand(Peer& peer, std::vector<uint8_t>&& command);
    std::shared_ptr<Peer> firstPeer();
    void takeSync(Peer& peer, std::span<const uint8_t> payload);
    // Counts a joiner's check or reports the first mismatch; the mutex is held.
    void compareCheck(int32_t seat, uint32_t frame, int32_t theirs, int32_t own);
    void writeDiagnostics(LockstepGame& game, const Frame& frame, uint32_t checksum);

    Clock& clock_;
    Limits limits_;
    LockstepDiagnostics diagnostics_;
    Socket listenSocket_;
    std::vector<std::shared_ptr<Peer>> peers_; // changed only by the main thread, under the mutex
    std::thread frameThread_;

    std::mutex mutex_;
    std::condition_variable startCondition_;
    std::vector<std::vector<uint8_t>> pending_;
    size_t pendingJoinerBytes_ = 0;
    std::deque<Frame> inbound_;
    int32_t nextFrame_ = 0;
    int32_t ownAcknowledged_ = 0;
    std::deque<std::pair<int32_t, int32_t>> history_;
    // A joiner's check of a frame the host has not applied yet.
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
    // By seat, the frame after the last one whose check was compared: a report sent again is counted once.
    std::map<int32_t, uint32_t> checkedUpTo_;
    std::deque<StartRecord> startQueue_;
};

// Tells every process, through the process's link, that the player of that seat left: from the frame
// that carries it, the AI plays the seat everywhere but on that player's own process.
void sendPlayerLeft(int32_t seat);

} // namespace vrn::host
