// Lockstep: the readers, the host's frame thread with its flow control and its watch over slow peers,
// sync reports and their comparison, and the frame pump with its diagnostics.
#include "net/game_command.hpp"
#include "net/message_reader.hpp"
#include "net/multiplayer.hpp"
#include "net/peer_text.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <fstream>

namespace vrn::net {

using std::chrono::duration;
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
// Checked frames whose state is kept for an out-of-sync notice that comes after them.
constexpr size_t keptStates = 4;
// The slowest line a host's large message (a whole game) may come over, in bytes a second.
constexpr size_t slowestLine = 16 * 1024;
// Real time a reader waits for bytes before it looks after its link.
constexpr milliseconds readerPoll{50};

std::string environment(const char* name)
{
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

void printLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

int64_t nanos(milliseconds span)
{
    return std::chrono::duration_cast<nanoseconds>(span).count();
}

std::string seconds(int64_t span)
{
    return fmt::format("{:g} s", static_cast<double>(span / 1'000'000) / 1000.0);
}

uint32_t readU32(std::span<const uint8_t> bytes)
{
    WireReader in(bytes);
    return in.u32();
}

} // namespace

LockstepDiagnostics LockstepDiagnostics::fromEnvironment()
{
    return {environment("VRN_MP_LOG"), environment("VRN_MP_CHECK_SCRIPT"), environment("VRN_MP_STATE_DIR")};
}

void Multiplayer::readLoop(Peer& peer)
{
    LinkEnd end;
    // Whatever goes wrong while reading (no memory included) is a lost link, never the process's end.
    try {
        end = readMessages(peer);
    } catch (const std::exception& error) {
        end = {LinkEnd::dropped, error.what()};
    } catch (...) {
    }
    if (host.load())
        dropPeer(peer, end);
    else
        endJoinerLink(peer, end);
}

Multiplayer::LinkEnd Multiplayer::readMessages(Peer& peer)
{
    const bool hostSide = host.load();
    MessageReader in(hostSide);
    for (;;) {
        const MessageReader::Step step = in.read(peer.socket.fd());
        const int64_t time = now();
        peer.messageSince_ = !in.inMessage() ? -1 : peer.messageSince_ < 0 ? time : peer.messageSince_;
        peer.messageSize_ = in.expectedSize();
        switch (step) {
        case MessageReader::Step::message: {
            peer.lastHeard.store(time);
            std::optional<LinkEnd> end = hostSide ? hostTakes(peer, in.kind(), in.payload())
                                                  : joinerTakes(peer, in.kind(), in.payload());
            if (end)
                return *end;
            break;
        }
        case MessageReader::Step::closed:
            return {};
        case MessageReader::Step::broken:
            return {LinkEnd::broken, in.failure()};
        case MessageReader::Step::refused:
            return {LinkEnd::dropped, in.failure()};
        case MessageReader::Step::waiting:
            break;
        }
        if (!peer.alive.load())
            return {};
        // A stream of messages must not keep the reader from its deadlines.
        if (step == MessageReader::Step::message && time - peer.lastTended_ < nanos(readerPoll))
            continue;
        peer.lastTended_ = time;
        if (std::optional<LinkEnd> end = tendLink(peer))
            return *end;
        if (step == MessageReader::Step::waiting)
            waitReadable(peer.socket.fd(), readerPoll);
    }
}

std::optional<Multiplayer::LinkEnd> Multiplayer::hostTakes(Peer& peer, MessageKind kind,
                                                           std::vector<uint8_t>& payload)
{
    switch (kind) {
    case MessageKind::command:
        return takeCommand(peer, std::move(payload));
    case MessageKind::sync:
        return takeSync(peer, payload);
    case MessageKind::goodbye:
        return LinkEnd{LinkEnd::finished, {}};
    default:
        return std::nullopt; // keep-alives, and kinds the host does not take
    }
}

std::optional<Multiplayer::LinkEnd> Multiplayer::joinerTakes(Peer& peer, MessageKind kind,
                                                             std::vector<uint8_t>& payload)
{
    switch (kind) {
    case MessageKind::hello: {
        if (peer.helloSeen_)
            return std::nullopt;
        peer.helloSeen_ = true;
        const Hello theirs = decodeHello(payload);
        std::string error;
        if (theirs.version != hello_.version)
            error = fmt::format("the host speaks protocol version {}, this player {}", theirs.version,
                                hello_.version);
        else if (theirs.digest != hello_.digest)
            error = "the host has other game data or another mod";
        if (error.empty())
            return std::nullopt;
        std::lock_guard lock(mutex_);
        joinError_ = error;
        return LinkEnd{LinkEnd::dropped, error};
    }
    case MessageKind::refuse: {
        std::lock_guard lock(mutex_);
        joinError_ = printablePeerText({reinterpret_cast<const char*>(payload.data()), payload.size()});
        return LinkEnd{};
    }
    case MessageKind::start:
        return takeStart(peer, payload);
    case MessageKind::frame:
        return takeFrame(peer, payload);
    case MessageKind::waiting:
        takeWaiting(payload);
        return std::nullopt;
    case MessageKind::outOfSync:
        takeOutOfSync(peer, payload);
        return std::nullopt;
    case MessageKind::goodbye:
        return LinkEnd{LinkEnd::finished, {}};
    default:
        return std::nullopt; // keep-alives, and kinds a joiner does not take
    }
}

std::optional<Multiplayer::LinkEnd> Multiplayer::takeStart(Peer& peer, std::span<const uint8_t> payload)
{
    const auto refuse = [&](const std::string& reason) {
        std::lock_guard lock(mutex_);
        joinError_ = reason;
        return LinkEnd{LinkEnd::dropped, reason};
    };
    if (!peer.helloSeen_)
        return refuse("the host runs another version of the program");
    // A host sends one start message; a second one is no game this joiner can be in.
    if (peer.startSeen_)
        return LinkEnd{LinkEnd::dropped, "it sent a second start message"};
    std::string problem;
    std::optional<StartRecord> record = decodeStart(payload, &problem);
    if (!record)
        return refuse(problem);
    peer.startSeen_ = true;
    std::lock_guard lock(mutex_);
    humanSeats_ = record->humanSeats;
    startQueue_.push_back(std::move(*record));
    startCondition_.notify_all();
    return std::nullopt;
}

std::optional<Multiplayer::LinkEnd> Multiplayer::takeFrame(Peer& peer, std::span<const uint8_t> payload)
{
    // Frames belong to a game: before the start there is none to queue them for.
    if (!peer.startSeen_)
        return LinkEnd{LinkEnd::dropped, "it sent a frame before the start"};
    std::optional<Frame> frame = decodeFrame(payload);
    if (!frame)
        return LinkEnd{LinkEnd::dropped, "it sent a frame that this player cannot read"};
    // Every process plays the same frames in the same order: one out of turn would play another game.
    if (frame->number != peer.framesReceived_)
        return LinkEnd{LinkEnd::dropped, fmt::format("it sent frame {} when frame {} was due", frame->number,
                                                     peer.framesReceived_)};
    ++peer.framesReceived_;
    const size_t footprint = frameFootprint(*frame);
    std::lock_guard lock(mutex_);
    if (inbound_.size() >= maxQueuedFrames || inboundBytes_ + footprint > limits_.queuedFrameBytes)
        return LinkEnd{LinkEnd::dropped, "it sent frames far beyond flow control"};
    inboundBytes_ += footprint;
    inbound_.push_back(std::move(*frame));
    return std::nullopt;
}

void Multiplayer::takeWaiting(std::span<const uint8_t> payload)
{
    WireReader in(payload);
    const int32_t seat = in.i32();
    const int64_t time = now();
    {
        std::lock_guard lock(mutex_);
        if (!in.whole() || std::ranges::find(humanSeats_, seat) == humanSeats_.end())
            return;
        // Told once for each wait; a host that repeats itself is heard at most once a notice's time.
        auto named = std::ranges::find(waitingNamed_, seat, &std::pair<int32_t, int64_t>::first);
        if (named == waitingNamed_.end())
            named = waitingNamed_.insert(waitingNamed_.end(), {seat, time - nanos(limits_.waitingNotice)});
        if (time - named->second < nanos(limits_.waitingNotice))
            return;
        named->second = time;
    }
    printLine(fmt::format("  multiplayer: waiting for player {}\n", seat));
}

void Multiplayer::takeOutOfSync(Peer& peer, std::span<const uint8_t> payload)
{
    WireReader in(payload);
    const int32_t seat = in.i32();
    const uint32_t frame = in.u32();
    if (!in.whole() || frame >= static_cast<uint32_t>(peer.framesReceived_))
        return;
    {
        std::lock_guard lock(mutex_);
        if (std::ranges::find(humanSeats_, seat) == humanSeats_.end())
            return;
    }
    noteOutOfSync(seat, frame);
}

std::optional<Multiplayer::LinkEnd> Multiplayer::tendLink(Peer& peer)
{
    const bool hostSide = host.load();
    const int64_t time = now();
    if (!hostSide)
        return watchHost(peer, time);
    if (running.load() && time - peer.lastSent.load() >= nanos(limits_.keepAlive))
        peer.send(MessageKind::keepAlive, {});
    // The host's frame thread watches its peers.
    return std::nullopt;
}

std::optional<Multiplayer::LinkEnd> Multiplayer::watchHost(Peer& peer, int64_t time)
{
    // A message may take the deadline, and longer as it is larger: a whole game on a slow line is no
    // trickle, but a frame's few bytes over many seconds are.
    const int64_t messageTime =
        nanos(limits_.peerDeadline) + static_cast<int64_t>(peer.messageSize_ / slowestLine) * 1'000'000'000;
    if (peer.messageSince_ >= 0 && time - peer.messageSince_ >= messageTime)
        return LinkEnd{LinkEnd::dropped,
                       "it took " + seconds(time - peer.messageSince_) + " over one message"};
    if (!peer.startSeen_) {
        if (time >= peer.startDue_)
            return LinkEnd{LinkEnd::dropped, "it sent no start in " + seconds(nanos(limits_.startWait))};
        return std::nullopt;
    }
    // A joiner is there for its host from its start message on, while it loads the game.
    if (time - peer.lastSent.load() >= nanos(limits_.keepAlive))
        peer.send(MessageKind::keepAlive, {});
    if (!running.load())
        return std::nullopt;
    const int64_t silent = time - peer.lastHeard.load();
    if (silent >= nanos(limits_.waitingNotice) && !peer.named_) {
        peer.named_ = true;
        printLine(fmt::format("  multiplayer: waiting for player {}\n", hostSeat_.load()));
    } else if (silent < nanos(limits_.waitingNotice)) {
        peer.named_ = false;
    }
    if (silent >= nanos(limits_.peerDeadline))
        return LinkEnd{LinkEnd::broken, "it was silent for " + seconds(silent)};

    // Keep-alives say the host is there, not that the game goes on: frames must come too. It may keep
    // this player waiting while it waits for each of the others in turn, and while they load the game.
    size_t humans = 0;
    bool starved = false;
    {
        std::lock_guard lock(mutex_);
        starved = ownAcknowledged_ >= peer.framesReceived_;
        humans = humanSeats_.size();
    }
    // While the first frames come, the others may still be loading the game: that wait has an allowance
    // of its own, used once.
    const bool firstFrames = peer.framesReceived_ <= static_cast<int32_t>(framesAhead);
    peer.loadingStarved_.observe(time, starved && firstFrames);
    peer.starved_.observe(time, starved && !firstFrames);
    const int64_t allowance = nanos(limits_.peerDeadline) * static_cast<int64_t>(std::max<size_t>(2, humans));
    for (const HoldBudget* budget : {&peer.loadingStarved_, &peer.starved_})
        if (budget->spent() > allowance + (budget == &peer.loadingStarved_ ? nanos(limits_.firstReport) : 0))
            return LinkEnd{LinkEnd::dropped,
                           "it left this player without frames for " + seconds(budget->spent())};
    return std::nullopt;
}

void Multiplayer::endJoinerLink(Peer& peer, const LinkEnd& end)
{
    // Dead and why, in one step: waitForStart, which reads both under the mutex, never sees one alone.
    std::lock_guard lock(mutex_);
    const bool wasAlive = peer.alive.exchange(false);
    peer.socket.shutdownBoth();
    // From its start on the joiner is in the game, also while it still loads it.
    if (wasAlive && (running.load() || peer.startSeen_)) {
        hostLost_ = true;
        switch (end.how) {
        case LinkEnd::closed:
            status_ = "the host has left";
            break;
        case LinkEnd::finished:
            status_ = "the host has left";
            printLine("  multiplayer: the host finished\n");
            break;
        case LinkEnd::broken:
            status_ = "the link to the host broke";
            printLine(fmt::format("  multiplayer: the link to the host broke: {}\n", end.reason));
            break;
        case LinkEnd::dropped:
            status_ = "the host was dropped";
            printLine(fmt::format("  multiplayer: the host was dropped: {}\n", end.reason));
            break;
        }
    }
    // A joiner still waiting for its start learns why there is none.
    if (wasAlive && joinError_.empty() && (end.how == LinkEnd::broken || end.how == LinkEnd::dropped))
        joinError_ =
            (end.how == LinkEnd::broken ? "the link to the host broke: " : "the host was dropped: ") +
            end.reason;
    startCondition_.notify_all();
}

void Multiplayer::dropPeer(Peer& peer, const LinkEnd& end)
{
    // The seat is listed before the peer shows as dead, so whoever sees one player fewer finds its seat.
    if (running.load() && peer.seat >= 0 && !peer.departed.exchange(true)) {
        if (end.how == LinkEnd::closed)
            printLine(fmt::format("  multiplayer: player at seat {} left\n", peer.seat));
        else if (end.how == LinkEnd::finished)
            printLine(fmt::format("  multiplayer: player at seat {} finished\n", peer.seat));
        else if (end.how == LinkEnd::broken)
            printLine(
                fmt::format("  multiplayer: player at seat {} lost its link: {}\n", peer.seat, end.reason));
        else
            printLine(
                fmt::format("  multiplayer: player at seat {} was dropped: {}\n", peer.seat, end.reason));
        std::lock_guard lock(mutex_);
        departed_.push_back(peer.seat);
        peer.alive.store(false);
    }
    peer.alive.store(false);
    peer.socket.shutdownBoth(); // its reader wakes and ends
}

std::optional<Multiplayer::LinkEnd> Multiplayer::takeCommand(Peer& peer, std::vector<uint8_t>&& command)
{
    // A joiner acts only for its own seat, and only the host's play loop tells of departures.
    if (command.size() < 5)
        return LinkEnd{LinkEnd::dropped, fmt::format("it sent a command of {} bytes", command.size())};
    if (command[0] == GameCommand::playerLeft)
        return LinkEnd{LinkEnd::dropped, "it sent a departure"};
    const uint32_t sender = readU32(std::span(command).subspan(1));
    if (sender != static_cast<uint32_t>(peer.seat))
        return LinkEnd{LinkEnd::dropped, fmt::format("it sent a command for player {}", sender)};

    // A budget of commands that refills with time, as much as a second's worth.
    const int64_t time = now();
    const double rate = limits_.commandsPerSecond;
    peer.commandTokens_ =
        std::min(rate, peer.commandTokens_ + static_cast<double>(time - peer.tokensFilled_) * rate / 1e9);
    peer.tokensFilled_ = time;
    if (peer.commandTokens_ < 1)
        return LinkEnd{LinkEnd::dropped,
                       fmt::format("it sent more than {} commands a second", limits_.commandsPerSecond)};
    peer.commandTokens_ -= 1;
    if (peer.frameBytes_.fetch_add(command.size()) + command.size() > limits_.pendingBytes)
        return LinkEnd{LinkEnd::dropped, fmt::format("it sent more than {} bytes of commands for one frame",
                                                     limits_.pendingBytes)};
    if (!peer.alive.load())
        return std::nullopt;
    std::lock_guard lock(mutex_);
    pending_.push_back(std::move(command));
    return std::nullopt;
}

std::optional<Multiplayer::LinkEnd> Multiplayer::takeSync(Peer& peer, std::span<const uint8_t> payload)
{
    if (payload.size() < 12)
        return LinkEnd{LinkEnd::dropped, fmt::format("it sent a sync report of {} bytes", payload.size())};
    const SyncReport report = decodeSync(payload);
    // Reports come one per frame, in order, and only for frames that were sent: anything else would move
    // flow control backwards or past the game, or skip a check.
    const auto due = static_cast<uint32_t>(peer.acknowledgedFrame.load());
    if (report.frame >= static_cast<uint32_t>(peer.framesSent.load()))
        return LinkEnd{LinkEnd::dropped,
                       fmt::format("it reported frame {}, which was never sent", report.frame)};
    if (report.frame != due)
        return LinkEnd{LinkEnd::dropped,
                       fmt::format("it reported frame {} when frame {} was due", report.frame, due)};
    peer.acknowledgedFrame.store(static_cast<int32_t>(report.frame + 1));
    {
        std::lock_guard lock(mutex_);
        // Whether a frame is checked is the host's to say, from its own game: a joiner may be up to 8 frames
        // ahead of it, so its report of a frame the host has not applied yet waits for the host's.
        if (report.frame >= static_cast<uint32_t>(ownAcknowledged_)) {
            earlyChecks_.push_back({peer.seat, report.frame, report.checksum});
        } else {
            for (const auto& [frame, checksum] : history_)
                if (static_cast<uint32_t>(frame) == report.frame)
                    compareCheck(peer.seat, report.frame, report.checksum, checksum);
        }
    }
    sendNotices();
    return std::nullopt;
}

void Multiplayer::compareCheck(int32_t seat, uint32_t frame, int32_t theirs, int32_t own)
{
    // Each seat is judged on its own: one player's mismatch, true or forged, hides no other's.
    if (std::ranges::find(outOfSync_, seat, &std::pair<int32_t, uint32_t>::first) != outOfSync_.end())
        return;
    if (theirs == own) {
        ++checksInSync_;
        return;
    }
    outOfSync_.emplace_back(seat, frame);
    printLine(fmt::format("  multiplayer: player {} is out of sync at frame {} ({:08X}, the host {:08X})\n",
                          seat, frame, static_cast<uint32_t>(theirs), static_cast<uint32_t>(own)));
    notices_.emplace_back(seat, frame);
    dumpsDue_.push_back(frame);
}

void Multiplayer::sendNotices()
{
    std::vector<std::pair<int32_t, uint32_t>> notices;
    {
        std::lock_guard lock(mutex_);
        notices = std::exchange(notices_, {});
    }
    for (const auto& [seat, frame] : notices) {
        std::vector<uint8_t> payload;
        putU32(payload, static_cast<uint32_t>(seat));
        putU32(payload, frame);
        broadcast(MessageKind::outOfSync, payload);
    }
}

void Multiplayer::noteOutOfSync(int32_t seat, uint32_t frame)
{
    std::lock_guard lock(mutex_);
    if (std::ranges::find(outOfSync_, seat, &std::pair<int32_t, uint32_t>::first) != outOfSync_.end())
        return;
    outOfSync_.emplace_back(seat, frame);
    printLine(fmt::format("  multiplayer: player {} is out of sync at frame {}\n", seat, frame));
    dumpsDue_.push_back(frame);
}

void Multiplayer::frameLoop()
{
    nanoseconds tick = clock_.now();
    while (running.load()) {
        tick += frameTick;
        const nanoseconds wait = tick - clock_.now();
        if (wait > nanoseconds::zero())
            clock_.sleepFor(wait);
        const nanoseconds time = clock_.now();
        if (time - tick > lateWakeUp)
            tick = time; // the schedule restarts instead of catching up
        if (!running.load())
            break;

        std::optional<Frame> frame;
        std::vector<std::shared_ptr<Peer>> peers;
        uint32_t limit = 0;
        uint32_t own = 0;
        {
            std::lock_guard lock(mutex_);
            peers = peers_;
            own = static_cast<uint32_t>(ownAcknowledged_);
            limit = own;
            for (const auto& peer : peers_)
                if (peer->alive.load())
                    limit = std::min(limit, static_cast<uint32_t>(peer->acknowledgedFrame.load()));
            if (static_cast<uint32_t>(nextFrame_) < limit + framesAhead) {
                frame.emplace();
                frame->number = nextFrame_++;
                frame->commands = takeFrameCommands();
                for (const auto& peer : peers_)
                    peer->frameBytes_.store(0);
            }
        }
        watchPeers(peers, !frame ? std::optional(limit) : std::nullopt, own);
        if (!frame)
            continue;
        broadcastFrame(*frame, encodeFrame(*frame));
        pushFrame(std::move(*frame));
    }
}

std::vector<std::vector<uint8_t>> Multiplayer::takeFrameCommands()
{
    // A frame stays within what a joiner takes: commands beyond wait for the next one, in order.
    size_t size = 8;
    size_t taken = 0;
    while (taken < pending_.size() && size + 4 + pending_[taken].size() <= maxFramePayload)
        size += 4 + pending_[taken++].size();
    if (taken == pending_.size())
        return std::exchange(pending_, {});
    std::vector<std::vector<uint8_t>> commands(std::make_move_iterator(pending_.begin()),
                                               std::make_move_iterator(pending_.begin() + taken));
    pending_.erase(pending_.begin(), pending_.begin() + taken);
    return commands;
}

void Multiplayer::watchPeers(const std::vector<std::shared_ptr<Peer>>& peers, std::optional<uint32_t> heldAt,
                             uint32_t own)
{
    const int64_t time = now();
    for (const auto& peer : peers) {
        if (!peer->alive.load() || peer->seat < 0)
            continue;
        Peer& p = *peer;
        // It holds the game up when no frame can be made for its sake alone, the host being further on.
        const auto acknowledged = static_cast<uint32_t>(p.acknowledgedFrame.load());
        const bool holding = heldAt && acknowledged == *heldAt && acknowledged < own;
        // Loading the game before its first frame has an allowance of its own, used once.
        const bool loading = acknowledged == 0;
        p.loading_.observe(time, holding && loading);
        p.holding_.observe(time, holding && !loading);
        const int64_t silent = time - p.lastHeard.load();
        const int64_t held = std::max(p.loading_.heldInARow(time), p.holding_.heldInARow(time));
        if (std::max(silent, held) < nanos(limits_.waitingNotice)) {
            p.named_ = false;
        } else if (!p.named_) {
            p.named_ = true;
            printLine(fmt::format("  multiplayer: waiting for player {}\n", p.seat));
            std::vector<uint8_t> payload;
            putU32(payload, static_cast<uint32_t>(p.seat));
            broadcast(MessageKind::waiting, payload, &p);
        }
        if (silent >= nanos(limits_.peerDeadline))
            dropPeer(p, {LinkEnd::dropped, "it was silent for " + seconds(silent)});
        else if (p.loading_.spent() >= nanos(limits_.firstReport))
            dropPeer(p, {LinkEnd::dropped, "it held the game up for " + seconds(p.loading_.spent()) +
                                               " before its first frame"});
        else if (p.holding_.spent() >= nanos(limits_.peerDeadline))
            dropPeer(p, {LinkEnd::dropped, "it held the game up for " + seconds(p.holding_.spent())});
    }
}

void Multiplayer::broadcastFrame(const Frame& frame, const std::vector<uint8_t>& payload)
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
            if (peer->alive.load()) {
                // Counted before it goes, so that a quick report of it finds it sent.
                peer->framesSent.store(frame.number + 1);
                failed = !peer->sendLocked(MessageKind::frame, payload);
            }
        }
        // A peer that cannot take its frame is gone; its departure is listed like any lost link's.
        if (failed)
            dropPeer(*peer, {LinkEnd::dropped, "it stopped taking its frames"});
    }
}

void Multiplayer::broadcast(MessageKind kind, const std::vector<uint8_t>& payload, const Peer* except)
{
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock(mutex_);
        peers = peers_;
    }
    for (const auto& peer : peers)
        if (peer.get() != except)
            peer->send(kind, payload);
}

void Multiplayer::pushFrame(Frame&& frame)
{
    const size_t footprint = frameFootprint(frame);
    std::lock_guard lock(mutex_);
    inboundBytes_ += footprint;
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
    return std::exchange(pending_, {});
}

void Multiplayer::reportSync(uint32_t frame, int32_t checksum, bool check)
{
    {
        std::lock_guard lock(mutex_);
        ownAcknowledged_ = static_cast<int32_t>(frame + 1);
        if (host.load() && check) {
            history_.emplace_back(static_cast<int32_t>(frame), checksum);
            if (history_.size() > historySize)
                history_.pop_front();
            // The reports of joiners that were here first, even of those who have left since.
            for (const EarlyCheck& early : earlyChecks_)
                if (early.frame == frame)
                    compareCheck(early.seat, frame, early.checksum, checksum);
        }
        std::erase_if(earlyChecks_, [frame](const EarlyCheck& early) { return early.frame <= frame; });
    }
    if (host.load()) {
        sendNotices();
        return;
    }
    if (const std::shared_ptr<Peer> peer = firstPeer())
        peer->send(MessageKind::sync, encodeSync(frame, checksum, check));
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

bool Multiplayer::hostLost()
{
    std::lock_guard lock(mutex_);
    return hostLost_;
}

size_t Multiplayer::framesQueued()
{
    std::lock_guard lock(mutex_);
    return inbound_.size();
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
        inboundBytes_ -= frameFootprint(frame);
    }
    const int turn = game.gameTurn();
    game.setInterfaceTime(false);
    for (const auto& command : frame.commands)
        game.applyCommand(command);
    game.update();
    game.setInterfaceTime(true);
    const auto number = static_cast<uint32_t>(frame.number);
    // Every 30th frame, and every frame that ends a turn: in autoplay a frame is a whole turn.
    const bool check = isCheckFrame(number) || game.gameTurn() != turn;
    const uint32_t checksum = check ? game.syncChecksum() : 0;
    reportSync(number, static_cast<int32_t>(checksum), check);
    writeDiagnostics(game, frame, checksum, check);
    if (host.load())
        dropRefusedSenders();
    return true;
}

void Multiplayer::dropRefusedSenders()
{
    // A player whose commands the game keeps refusing only floods every process with their refusals.
    for (const uint32_t sender : RefusalLog::process().takeSendersPastPatience()) {
        std::shared_ptr<Peer> peer;
        {
            std::lock_guard lock(mutex_);
            for (const auto& candidate : peers_)
                if (candidate->seat >= 0 && static_cast<uint32_t>(candidate->seat) == sender)
                    peer = candidate;
        }
        if (peer)
            dropPeer(*peer,
                     {LinkEnd::dropped,
                      fmt::format("the game refused its commands more than {:g} times a second for long",
                                  RefusalLog::toleratedPerSecond)});
    }
}

void Multiplayer::writeDiagnostics(LockstepGame& game, const Frame& frame, uint32_t checksum, bool check)
{
    const auto number = static_cast<uint32_t>(frame.number);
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
    if (isCheckFrame(number) && !diagnostics_.checkScript.empty()) {
        // Only the check script reads it; no thread of the link reads the environment.
        ::setenv("VRN_MP_FRAME", std::to_string(number).c_str(), 1);
        game.runCheckScript(diagnostics_.checkScript, number);
    }
    if (!check || diagnostics_.stateFolder.empty())
        return;
    // The state of a checked frame is kept a while, for an out-of-sync notice that names it later.
    keptStates_.emplace_back(number, game.stateParts());
    if (keptStates_.size() > keptStates)
        keptStates_.pop_front();
    if (isCheckFrame(number))
        writeStateParts(number, keptStates_.back().second);
    std::vector<uint32_t> due;
    {
        std::lock_guard lock(mutex_);
        due = dumpsDue_;
        std::erase_if(dumpsDue_, [number](uint32_t frameDue) { return frameDue <= number; });
    }
    for (const auto& [kept, parts] : keptStates_)
        if (std::ranges::find(due, kept) != due.end() && !isCheckFrame(kept))
            writeStateParts(kept, parts);
}

void Multiplayer::writeStateParts(uint32_t frame, const std::vector<LockstepGame::StatePart>& parts)
{
    for (const LockstepGame::StatePart& part : parts) {
        const std::filesystem::path path =
            std::filesystem::path(diagnostics_.stateFolder) / fmt::format("f{:05}_{}.bin", frame, part.name);
        std::ofstream file(path, std::ios::binary | std::ios::trunc);
        if (file)
            file.write(reinterpret_cast<const char*>(part.bytes.data()),
                       static_cast<std::streamsize>(part.bytes.size()));
    }
}

} // namespace vrn::net
