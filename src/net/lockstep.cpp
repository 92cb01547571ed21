// Lockstep: the readers, the host's frame thread and its flow control, sync reports and their
// comparison, and the frame pump with its diagnostics.
#include "net/game_command.hpp"
#include "net/multiplayer.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>

namespace vrn::host {

using std::chrono::milliseconds;
using std::chrono::nanoseconds;

namespace {

constexpr milliseconds frameTick{33};
constexpr milliseconds lateWakeUp{330};
constexpr uint32_t framesAhead = 8;
constexpr size_t historySize = 64;
// A host that keeps to flow control never has more than 8 frames on their way to a joiner; one that
// sends far more breaks the protocol and would only fill the joiner's memory.
constexpr size_t maxQueuedFrames = 64;

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

LockstepDiagnostics LockstepDiagnostics::fromEnvironment()
{
    return {environment("VRN_MP_LOG"), environment("VRN_MP_CHECK_SCRIPT"), environment("VRN_MP_STATE_DIR")};
}

void Multiplayer::readLoop(Peer& peer)
{
    // Whatever goes wrong while reading (no memory included) is a lost link, never the process's end.
    try {
        readMessages(peer);
    } catch (...) {
    }
    if (host.load()) {
        dropPeer(peer);
        return;
    }
    const bool wasAlive = peer.alive.exchange(false);
    peer.socket.shutdownBoth();
    std::lock_guard lock(mutex_);
    if (wasAlive && running.load())
        status_ = "the host has left";
    startCondition_.notify_all();
}

void Multiplayer::readMessages(Peer& peer)
{
    const bool hostSide = host.load();
    MessageKind kind{};
    std::vector<uint8_t> payload;
    bool started = false;
    while (peer.receive(hostSide, kind, payload)) {
        if (hostSide) {
            if (kind == MessageKind::command)
                takeCommand(peer, std::move(payload));
            else if (kind == MessageKind::sync)
                takeSync(peer, payload);
            continue;
        }
        if (kind == MessageKind::start) {
            // A host sends one start message; a second one is no game this joiner can be in.
            std::optional<StartRecord> record = decodeStart(payload);
            if (!record || started)
                return;
            started = true;
            std::lock_guard lock(mutex_);
            startQueue_.push_back(std::move(*record));
            startCondition_.notify_all();
        } else if (kind == MessageKind::frame) {
            std::optional<Frame> frame = decodeFrame(payload);
            if (!frame)
                return;
            std::lock_guard lock(mutex_);
            if (inbound_.size() >= maxQueuedFrames)
                return;
            inbound_.push_back(std::move(*frame));
        }
    }
}

void Multiplayer::dropPeer(Peer& peer)
{
    // The seat is listed before the peer shows as dead, so whoever sees one player fewer finds its seat.
    if (running.load() && peer.seat >= 0 && !peer.departed.exchange(true)) {
        std::printf("  multiplayer: player at seat %d left\n", peer.seat);
        std::fflush(stdout);
        std::lock_guard lock(mutex_);
        departed_.push_back(peer.seat);
        peer.alive.store(false);
    }
    peer.alive.store(false);
    peer.socket.shutdownBoth(); // its reader wakes and ends
}

void Multiplayer::takeCommand(Peer& peer, std::vector<uint8_t>&& command)
{
    // A joiner acts only for its own seat, and only the host's play loop tells of departures.
    if (command.size() < 5 || command[0] == GameCommand::playerLeft)
        return;
    const uint32_t sender =
        command[1] | command[2] << 8 | command[3] << 16 | static_cast<uint32_t>(command[4]) << 24;
    if (sender != static_cast<uint32_t>(peer.seat) || !peer.alive.load())
        return;
    std::lock_guard lock(mutex_);
    if (pendingJoinerBytes_ + command.size() > limits_.pendingBytes) {
        std::fprintf(
            stderr,
            "[vrncore] multiplayer: a command of the player at seat %d was dropped: the next frame is full\n",
            peer.seat);
        return;
    }
    pendingJoinerBytes_ += command.size();
    pending_.push_back(std::move(command));
}

void Multiplayer::takeSync(Peer& peer, std::span<const uint8_t> payload)
{
    const SyncReport report = decodeSync(payload);
    peer.acknowledgedFrame.store(static_cast<int32_t>(report.frame + 1));
    if (!report.complete || !report.check)
        return;
    std::lock_guard lock(mutex_);
    const auto reached = static_cast<uint32_t>(ownAcknowledged_);
    if (report.frame >= reached) {
        // A joiner may be up to 8 frames ahead of the host, so its check can come before the host's own
        // checksum of that frame: it waits for it. No frame that far ahead was ever sent, so a report of
        // one is no check at all; a repeated report of a frame replaces the earlier one.
        if (report.frame - reached >= framesAhead)
            return;
        const auto same = std::ranges::find_if(earlyChecks_, [&](const EarlyCheck& early) {
            return early.seat == peer.seat && early.frame == report.frame;
        });
        if (same != earlyChecks_.end())
            same->checksum = report.checksum;
        else
            earlyChecks_.push_back({peer.seat, report.frame, report.checksum});
        return;
    }
    for (const auto& [frame, checksum] : history_)
        if (static_cast<uint32_t>(frame) == report.frame)
            compareCheck(peer.seat, report.frame, report.checksum, checksum);
}

void Multiplayer::compareCheck(int32_t seat, uint32_t frame, int32_t theirs, int32_t own)
{
    uint32_t& checkedUpTo = checkedUpTo_[seat];
    const bool counted = frame < checkedUpTo;
    checkedUpTo = std::max(checkedUpTo, frame + 1);
    if (theirs == own) {
        if (!counted)
            ++checksInSync_;
    } else if (status_.empty()) {
        status_ = fmt::format("out of sync at frame {}", frame);
        std::printf("  multiplayer: player %d is out of sync at frame %u (%08X, the host %08X)\n", seat,
                    frame, static_cast<uint32_t>(theirs), static_cast<uint32_t>(own));
        std::fflush(stdout);
    }
}

void Multiplayer::frameLoop()
{
    nanoseconds tick = clock_.now();
    while (running.load()) {
        tick += frameTick;
        const nanoseconds wait = tick - clock_.now();
        if (wait > nanoseconds::zero())
            clock_.sleepFor(wait);
        const nanoseconds now = clock_.now();
        if (now - tick > lateWakeUp)
            tick = now; // the schedule restarts instead of catching up
        if (!running.load())
            break;

        std::optional<Frame> frame;
        {
            std::lock_guard lock(mutex_);
            uint32_t limit = static_cast<uint32_t>(ownAcknowledged_);
            for (const auto& peer : peers_)
                if (peer->alive.load())
                    limit = std::min(limit, static_cast<uint32_t>(peer->acknowledgedFrame.load()));
            if (static_cast<uint32_t>(nextFrame_) < limit + framesAhead) {
                frame.emplace();
                frame->number = nextFrame_++;
                frame->commands = std::exchange(pending_, {});
                pendingJoinerBytes_ = 0;
            }
        }
        if (!frame)
            continue;
        broadcastFrame(encodeFrame(*frame));
        pushFrame(std::move(*frame));
    }
}

void Multiplayer::broadcastFrame(const std::vector<uint8_t>& payload)
{
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock(mutex_);
        peers = peers_;
    }
    for (const auto& peer : peers) {
        bool failed = false;
        {
            std::lock_guard lock(peer->sendMutex);
            failed = peer->alive.load() && !peer->sendLocked(MessageKind::frame, payload);
        }
        // A peer that cannot take its frame is gone; its departure is listed like any lost link's.
        if (failed)
            dropPeer(*peer);
    }
}

void Multiplayer::pushFrame(Frame&& frame)
{
    std::lock_guard lock(mutex_);
    inbound_.push_back(std::move(frame));
}

void Multiplayer::sendCommand(std::vector<uint8_t>&& command)
{
    if (host.load()) {
        std::lock_guard lock(mutex_);
        pending_.push_back(std::move(command));
        return;
    }
    if (const std::shared_ptr<Peer> peer = firstPeer())
        peer->send(MessageKind::command, command);
}

std::vector<std::vector<uint8_t>> Multiplayer::takePendingCommands()
{
    std::lock_guard lock(mutex_);
    pendingJoinerBytes_ = 0;
    return std::exchange(pending_, {});
}

void Multiplayer::reportSync(uint32_t frame, int32_t checksum)
{
    {
        std::lock_guard lock(mutex_);
        ownAcknowledged_ = static_cast<int32_t>(frame + 1);
        if (host.load() && isCheckFrame(frame)) {
            history_.emplace_back(static_cast<int32_t>(frame), checksum);
            if (history_.size() > historySize)
                history_.pop_front();
            // The checks of joiners that were here first, even of those who have left since.
            for (const EarlyCheck& early : earlyChecks_)
                if (early.frame == frame)
                    compareCheck(early.seat, frame, early.checksum, checksum);
        }
        std::erase_if(earlyChecks_, [frame](const EarlyCheck& early) { return early.frame <= frame; });
    }
    if (host.load())
        return;
    if (const std::shared_ptr<Peer> peer = firstPeer())
        peer->send(MessageKind::sync, encodeSync(frame, checksum));
}

void sendPlayerLeft(int32_t seat)
{
    Multiplayer::instance().sendCommand(encodePlayerLeft(static_cast<uint32_t>(seat)));
}

std::vector<int32_t> Multiplayer::takeDepartedSeats()
{
    std::lock_guard lock(mutex_);
    return std::exchange(departed_, {});
}

bool Multiplayer::pumpFrame(LockstepGame& game)
{
    if (!active.load()) {
        game.update();
        return false;
    }
    Frame frame;
    {
        std::lock_guard lock(mutex_);
        if (inbound_.empty())
            return false;
        frame = std::move(inbound_.front());
        inbound_.pop_front();
    }
    game.setInterfaceTime(false);
    for (const auto& command : frame.commands)
        game.applyCommand(command);
    game.update();
    game.setInterfaceTime(true);
    const auto number = static_cast<uint32_t>(frame.number);
    const uint32_t checksum = isCheckFrame(number) ? game.syncChecksum() : 0;
    reportSync(number, static_cast<int32_t>(checksum));
    writeDiagnostics(game, frame, checksum);
    return true;
}

void Multiplayer::writeDiagnostics(LockstepGame& game, const Frame& frame, uint32_t checksum)
{
    const auto number = static_cast<uint32_t>(frame.number);
    const bool check = isCheckFrame(number);
    if (!diagnostics_.frameLog.empty() && (check || !frame.commands.empty())) {
        std::string line =
            fmt::format("frame {} turn {} slice {}", number, game.gameTurn(), game.turnSlice());
        if (check)
            line += fmt::format(" checksum {:08X}", checksum);
        for (const auto& command : frame.commands)
            line += fmt::format(" [kind {}, {} bytes]", command.empty() ? 0 : command[0], command.size());
        line += '\n';
        if (std::FILE* file = std::fopen(diagnostics_.frameLog.c_str(), "ab")) {
            std::fwrite(line.data(), 1, line.size(), file);
            std::fclose(file);
        }
    }
    if (!check)
        return;
    if (!diagnostics_.checkScript.empty()) {
        // Only the check script reads it; no thread of the link reads the environment.
        ::setenv("VRN_MP_FRAME", std::to_string(number).c_str(), 1);
        game.runCheckScript(diagnostics_.checkScript, number);
    }
    if (!diagnostics_.stateFolder.empty()) {
        for (const LockstepGame::StatePart& part : game.stateParts()) {
            const std::filesystem::path path = std::filesystem::path(diagnostics_.stateFolder) /
                                               fmt::format("f{:05}_{}.bin", number, part.name);
            std::ofstream file(path, std::ios::binary | std::ios::trunc);
            if (file)
                file.write(reinterpret_cast<const char*>(part.bytes.data()),
                           static_cast<std::streamsize>(part.bytes.size()));
        }
    }
}

} // namespace vrn::host
