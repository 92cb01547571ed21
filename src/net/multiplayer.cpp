// The link: listening, the lobby, joining, the start message, starting, finishing and stopping.
#include "net/multiplayer.hpp"

#include "net/address.hpp"
#include "net/message_reader.hpp"
#include "platform/warn.hpp"

#include <algorithm>
#include <arpa/inet.h>
#include <array>
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <string_view>
#include <sys/socket.h>

namespace vrn::net {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

namespace {

// Newcomers whose hellos are read side by side; more are closed at once.
constexpr size_t maxArrivals = 256;
constexpr milliseconds lobbyPoll{100};
// How long a goodbye may take, and how long a finishing player waits for the others to close.
constexpr milliseconds goodbyeStall{500};
// Messages up to this payload size are sent as one piece with their header.
constexpr size_t smallMessage = 1024;

void printLine(const std::string& line)
{
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
}

// Waits until one of the descriptors is readable or `wait` passed; false when nothing is ready.
bool pollReadable(std::vector<pollfd>& entries, milliseconds wait)
{
    for (pollfd& entry : entries)
        entry.revents = 0;
    const int ready = ::poll(entries.data(), entries.size(), static_cast<int>(wait.count()));
    return ready > 0;
}

// Reads and forgets whatever the socket holds; false once the other side has closed it.
bool drain(int fd)
{
    uint8_t scratch[4096];
    for (;;) {
        const ssize_t got = ::recv(fd, scratch, sizeof scratch, MSG_DONTWAIT);
        if (got > 0)
            continue;
        if (got < 0 && errno == EINTR)
            continue;
        return got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK);
    }
}

// The address a connection comes from, as text; an IPv4 address reached over IPv6 reads as IPv4, so that
// one machine is one address whichever way it connects.
std::string peerAddress(const sockaddr_storage& address)
{
    char text[INET6_ADDRSTRLEN] = "";
    if (address.ss_family == AF_INET6) {
        const auto& v6 = reinterpret_cast<const sockaddr_in6&>(address);
        if (IN6_IS_ADDR_V4MAPPED(&v6.sin6_addr))
            ::inet_ntop(AF_INET, &v6.sin6_addr.s6_addr[12], text, sizeof text);
        else
            ::inet_ntop(AF_INET6, &v6.sin6_addr, text, sizeof text);
    } else if (address.ss_family == AF_INET) {
        ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in&>(address).sin_addr, text, sizeof text);
    }
    return text;
}

} // namespace

// A newcomer whose hello is being read.
struct Multiplayer::Arrival
{
    Arrival(int fd, std::string from, milliseconds wait)
        : socket(fd), address(std::move(from)), deadline(steady_clock::now() + wait)
    {}

    Socket socket;
    std::string address;
    MessageReader in{true};
    steady_clock::time_point deadline;
    bool done = false;
};

Multiplayer::Limits Multiplayer::Limits::withDeadline(milliseconds deadline)
{
    Limits limits;
    limits.peerDeadline = deadline;
    limits.waitingNotice = deadline / 5;
    limits.keepAlive = std::min(limits.keepAlive, deadline / 8);
    limits.firstReport = deadline * 4;
    limits.startWait = deadline * 40;
    limits.firstMessage = std::min(limits.firstMessage, deadline);
    limits.sendStall = std::min(limits.sendStall, deadline * 2 / 3);
    return limits;
}

int Multiplayer::Limits::seatsPerAddressFromEnvironment()
{
    const char* text = std::getenv("VRN_MP_SEATS_PER_ADDRESS");
    if (text == nullptr || *text == '\0')
        return 1;
    const std::string_view value(text);
    int seats = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), seats);
    if (error != std::errc() || end != value.data() + value.size() || seats < 1 || seats > seatCount) {
        vrn::platform::warn(
            "VRN_MP_SEATS_PER_ADDRESS takes a number of seats from 1 to {}, not \"{}\": one address "
            "holds one seat",
            seatCount, value);
        return 1;
    }
    return seats;
}

Multiplayer::Limits Multiplayer::Limits::fromEnvironment()
{
    Limits limits = fromDeadlineEnvironment();
    limits.seatsPerAddress = seatsPerAddressFromEnvironment();
    return limits;
}

Multiplayer::Limits Multiplayer::Limits::fromDeadlineEnvironment()
{
    const char* text = std::getenv("VRN_MP_DEADLINE_MS");
    if (text == nullptr || *text == '\0')
        return {};
    const std::string_view value(text);
    long long milliseconds = 0;
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), milliseconds);
    if (error != std::errc() || end != value.data() + value.size() || milliseconds < 100 ||
        milliseconds > 3'600'000) {
        vrn::platform::warn(
            "VRN_MP_DEADLINE_MS takes milliseconds from 100 to 3600000, not \"{}\": the link keeps "
            "its own deadlines",
            value);
        return {};
    }
    return withDeadline(std::chrono::milliseconds(milliseconds));
}

Multiplayer::Peer::Peer(Socket connection, milliseconds sendStall, platform::Clock& clock)
    : socket(std::move(connection)), sendStall_(sendStall), clock_(clock)
{}

bool Multiplayer::Peer::send(MessageKind kind, std::span<const uint8_t> payload)
{
    std::lock_guard lock(sendMutex);
    if (!alive.load())
        return false;
    return sendLocked(kind, payload);
}

bool Multiplayer::Peer::sendLocked(MessageKind kind, std::span<const uint8_t> payload)
{
    const auto header = messageHeader(kind, payload.size());
    bool sent = false;
    if (payload.size() <= smallMessage) {
        // Small messages (frames, reports, keep-alives: nearly all of them) go in one piece, one system
        // call, which is most of what a frame costs the host with many players.
        std::array<uint8_t, smallMessage + 5> whole;
        std::copy(header.begin(), header.end(), whole.begin());
        std::copy(payload.begin(), payload.end(), whole.begin() + header.size());
        sent = sendAll(socket.fd(), whole.data(), header.size() + payload.size(), sendStall_);
    } else {
        sent = sendAll(socket.fd(), header.data(), header.size(), sendStall_) &&
               sendAll(socket.fd(), payload.data(), payload.size(), sendStall_);
    }
    if (sent)
        lastSent.store(clock_.now().count());
    return sent;
}

Multiplayer& Multiplayer::instance()
{
    static Multiplayer link(platform::steadyClock(), Limits::fromEnvironment());
    return link;
}

Multiplayer::Multiplayer(platform::Clock& clock) : Multiplayer(clock, Limits{})
{}

Multiplayer::Multiplayer(platform::Clock& clock, Limits limits) : clock_(clock), limits_(limits)
{}

Multiplayer::~Multiplayer()
{
    stop();
}

void Multiplayer::listen(uint16_t port)
{
    // Dual-stack IPv6, so IPv4 clients reach the same socket; plain IPv4 where IPv6 is missing.
    Socket socket(::socket(AF_INET6, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
    bool bound = false;
    const int on = 1;
    if (socket.valid()) {
        const int off = 0;
        ::setsockopt(socket.fd(), IPPROTO_IPV6, IPV6_V6ONLY, &off, sizeof off);
        ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in6 address{};
        address.sin6_family = AF_INET6;
        address.sin6_addr = in6addr_any;
        address.sin6_port = htons(port);
        bound = ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    } else {
        socket = Socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, IPPROTO_TCP));
        if (!socket.valid())
            throw std::runtime_error("multiplayer: no socket");
        ::setsockopt(socket.fd(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_ANY);
        address.sin_port = htons(port);
        bound = ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    }
    if (!bound || ::listen(socket.fd(), 8) != 0)
        throw std::runtime_error(fmt::format("multiplayer: cannot listen on port {}", port));
    listenSocket_ = std::move(socket);
    host.store(true);
}

uint16_t Multiplayer::listeningPort() const
{
    sockaddr_storage address{};
    socklen_t size = sizeof address;
    if (!listenSocket_.valid() ||
        ::getsockname(listenSocket_.fd(), reinterpret_cast<sockaddr*>(&address), &size) != 0)
        return 0;
    if (address.ss_family == AF_INET6)
        return ntohs(reinterpret_cast<const sockaddr_in6*>(&address)->sin6_port);
    return ntohs(reinterpret_cast<const sockaddr_in*>(&address)->sin_port);
}

bool Multiplayer::admit(Arrival& arrival, int joined, int count)
{
    const MessageReader::Step step = arrival.in.read(arrival.socket.fd());
    if (step == MessageReader::Step::waiting)
        return false;
    arrival.done = true;
    // A connection whose first message is no hello, or that breaks off, is closed without a word.
    if (step != MessageReader::Step::message || arrival.in.kind() != MessageKind::hello)
        return false;
    const Hello theirs = decodeHello(arrival.in.payload());
    std::string refusal;
    if (theirs.version != hello_.version)
        refusal = fmt::format("protocol version {}, the host's {}", theirs.version, hello_.version);
    else if (theirs.digest != hello_.digest)
        refusal = "other game data or another mod than the host's";
    else if (seatsHeldFrom(arrival.address) >= limits_.seatsPerAddress)
        // One machine with several connections could otherwise take every free seat.
        refusal = fmt::format("{} holds {} seat{} already, as many as the host allows", arrival.address,
                              limits_.seatsPerAddress, limits_.seatsPerAddress == 1 ? "" : "s");
    if (!refusal.empty()) {
        printLine(fmt::format("  multiplayer: a player was refused: {}\n", refusal));
        const std::string text = "refused by the host: " + refusal;
        const auto header = messageHeader(MessageKind::refuse, text.size());
        if (sendAll(arrival.socket.fd(), header.data(), header.size(), goodbyeStall))
            sendAll(arrival.socket.fd(), reinterpret_cast<const uint8_t*>(text.data()), text.size(),
                    goodbyeStall);
        return false;
    }
    auto peer = std::make_shared<Peer>(std::move(arrival.socket), limits_.sendStall, clock_);
    peer->address = arrival.address;
    peer->send(MessageKind::hello, encodeHello(hello_));
    printLine(fmt::format("  multiplayer: player {} joined\n", joined + 2));
    if (joined + 1 < count)
        printLine(fmt::format("  multiplayer: waiting for player {} of {}\n", joined + 3, count + 1));
    std::lock_guard lock(mutex_);
    peers_.push_back(std::move(peer));
    return true;
}

int Multiplayer::seatsHeldFrom(const std::string& address)
{
    std::lock_guard lock(mutex_);
    return static_cast<int>(
        std::ranges::count_if(peers_, [&](const auto& peer) { return peer->address == address; }));
}

void Multiplayer::acceptPlayers(int count, std::function<bool(int)> progress)
{
    if (count <= 0)
        return;
    if (!listenSocket_.valid())
        throw std::runtime_error("multiplayer: accept failed");
    int joined = 0;
    std::vector<Arrival> arriving;
    printLine(fmt::format("  multiplayer: waiting for player {} of {}\n", joined + 2, count + 1));
    while (joined < count) {
        std::vector<pollfd> polled{{listenSocket_.fd(), POLLIN, 0}};
        for (const Arrival& arrival : arriving)
            polled.push_back({arrival.socket.fd(), POLLIN, 0});
        std::vector<std::shared_ptr<Peer>> seated;
        {
            std::lock_guard lock(mutex_);
            seated = peers_;
        }
        for (const auto& peer : seated)
            polled.push_back({peer->socket.fd(), POLLIN, 0});
        if (!pollReadable(polled, lobbyPoll) && progress && !progress(joined))
            throw std::runtime_error("multiplayer: the host gave up waiting for the others");

        // A player who leaves before the start gives its seat back to the next one who comes.
        for (size_t i = 0; i < seated.size(); ++i) {
            if (polled[1 + arriving.size() + i].revents == 0 || drain(seated[i]->socket.fd()))
                continue;
            {
                std::lock_guard lock(mutex_);
                std::erase(peers_, seated[i]);
            }
            --joined;
            printLine(fmt::format("  multiplayer: player {} left before the start\n", i + 2));
            printLine(fmt::format("  multiplayer: waiting for player {} of {}\n", joined + 2, count + 1));
        }

        // Every newcomer that has sent something is read, none waits for another.
        const auto now = steady_clock::now();
        for (size_t i = 0; i < arriving.size() && joined < count; ++i) {
            Arrival& arrival = arriving[i];
            if (polled[i + 1].revents != 0 && admit(arrival, joined, count))
                ++joined;
            else if (!arrival.done && now > arrival.deadline)
                arrival.done = true;
            if (arrival.done && arrival.socket.valid() && joined < count)
                printLine(fmt::format("  multiplayer: waiting for player {} of {}\n", joined + 2, count + 1));
        }
        std::erase_if(arriving, [](const Arrival& arrival) { return arrival.done; });

        if ((polled[0].revents & (POLLERR | POLLNVAL)) != 0)
            throw std::runtime_error("multiplayer: accept failed");
        if ((polled[0].revents & POLLIN) == 0 || joined == count)
            continue;
        sockaddr_storage from{};
        socklen_t fromSize = sizeof from;
        const int fd =
            ::accept4(listenSocket_.fd(), reinterpret_cast<sockaddr*>(&from), &fromSize, SOCK_CLOEXEC);
        // A connection that went away before it was taken, or a signal, is no failure of the host.
        if (fd < 0 && errno != EINTR && errno != ECONNABORTED && errno != EAGAIN && errno != EWOULDBLOCK &&
            errno != EPROTO && errno != EMFILE && errno != ENFILE)
            throw std::runtime_error("multiplayer: accept failed");
        if (fd < 0)
            continue;
        setNoDelay(fd);
        if (arriving.size() < maxArrivals)
            arriving.emplace_back(fd, peerAddress(from), limits_.firstMessage);
        else
            Socket closed(fd);
    }
    // Whoever comes from now on is told that there is no seat for them.
    lobbyOpen_.store(true);
    lobbyThread_ =
        std::thread([this, late = std::move(arriving)]() mutable { refuseLatecomers(std::move(late)); });
}

void Multiplayer::refuseLatecomers(std::vector<Arrival> arriving)
{
    // Each newcomer gets its refusal at once; its socket stays open until it has closed its side (or a
    // moment passed), so that the refusal is not lost to a reset of unread bytes.
    const auto refuse = [this](Arrival& arrival) {
        const std::string reason = running.load() ? "the game has started" : "the game is full";
        const auto header = messageHeader(MessageKind::refuse, reason.size());
        if (sendAll(arrival.socket.fd(), header.data(), header.size(), goodbyeStall))
            sendAll(arrival.socket.fd(), reinterpret_cast<const uint8_t*>(reason.data()), reason.size(),
                    goodbyeStall);
        ::shutdown(arrival.socket.fd(), SHUT_WR);
        arrival.deadline = steady_clock::now() + limits_.firstMessage;
    };
    for (Arrival& arrival : arriving)
        refuse(arrival);
    while (lobbyOpen_.load()) {
        std::vector<pollfd> polled{{listenSocket_.fd(), POLLIN, 0}};
        for (const Arrival& arrival : arriving)
            polled.push_back({arrival.socket.fd(), POLLIN, 0});
        pollReadable(polled, lobbyPoll);
        const auto now = steady_clock::now();
        for (size_t i = 0; i < arriving.size(); ++i)
            if ((polled[i + 1].revents != 0 && !drain(arriving[i].socket.fd())) || now > arriving[i].deadline)
                arriving[i].done = true;
        std::erase_if(arriving, [](const Arrival& arrival) { return arrival.done; });
        if ((polled[0].revents & POLLIN) == 0)
            continue;
        const int fd = ::accept4(listenSocket_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0)
            continue;
        if (arriving.size() >= maxArrivals) {
            Socket closed(fd);
            continue;
        }
        refuse(arriving.emplace_back(fd, std::string(), limits_.firstMessage));
    }
}

void Multiplayer::sendStart(const std::vector<int32_t>& seats, const std::vector<int32_t>& humanSeats,
                            const std::vector<uint8_t>& game)
{
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock(mutex_);
        // A player beyond the seats would hold the game back without ever playing: it is closed.
        if (peers_.size() > seats.size())
            peers_.resize(seats.size());
        peers = peers_;
    }
    for (size_t i = 0; i < peers.size(); ++i) {
        Peer& peer = *peers[i];
        peer.seat = seats[i];
        if (peer.send(MessageKind::start, encodeStart(seats[i], humanSeats, game)))
            continue;
        // Gone between its hello and the start: the game goes on without it.
        peer.alive.store(false);
        peer.departed.store(true);
        printLine(fmt::format("  multiplayer: player at seat {} left\n", peer.seat));
        std::lock_guard lock(mutex_);
        departed_.push_back(peer.seat);
    }
}

void Multiplayer::join(const std::string& address)
{
    const HostAddress parts = parseAddress(address);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    addrinfo* found = nullptr;
    if (::getaddrinfo(parts.host.c_str(), parts.port.c_str(), &hints, &found) != 0 || found == nullptr)
        throw std::runtime_error("multiplayer: no such host " + address);
    const std::unique_ptr<addrinfo, decltype(&::freeaddrinfo)> list(found, &::freeaddrinfo);

    Socket connection;
    for (int attempt = 0; attempt < 60 && !connection.valid(); ++attempt) {
        if (attempt > 0)
            clock_.sleepFor(std::chrono::seconds(1));
        for (const addrinfo* entry = list.get(); entry != nullptr; entry = entry->ai_next) {
            Socket socket(::socket(entry->ai_family, entry->ai_socktype | SOCK_CLOEXEC, entry->ai_protocol));
            if (socket.valid() &&
                connectWithin(socket.fd(), entry->ai_addr, entry->ai_addrlen, limits_.connectWait)) {
                connection = std::move(socket);
                break;
            }
        }
    }
    if (!connection.valid())
        throw std::runtime_error("multiplayer: cannot reach " + address);

    setNoDelay(connection.fd());
    auto peer = std::make_shared<Peer>(std::move(connection), limits_.sendStall, clock_);
    peer->send(MessageKind::hello, encodeHello(hello_));
    peer->startDue_ = clock_.now().count() + std::chrono::nanoseconds(limits_.startWait).count();
    {
        std::lock_guard lock(mutex_);
        peers_.push_back(peer);
    }
    host.store(false);
    peer->reader = std::thread([this, target = peer.get()] { readLoop(*target); });
}

Multiplayer::StartRecord Multiplayer::waitForStart()
{
    std::unique_lock lock(mutex_);
    while (startQueue_.empty()) {
        if (!peers_.empty() && !peers_.front()->alive.load())
            throw std::runtime_error("multiplayer: " + (joinError_.empty()
                                                            ? std::string("the host closed the link")
                                                            : joinError_));
        startCondition_.wait(lock);
    }
    StartRecord record = std::move(startQueue_.front());
    startQueue_.pop_front();
    if (!record.humanSeats.empty())
        hostSeat_ = record.humanSeats.front();
    return record;
}

void Multiplayer::start()
{
    active.store(true);
    running.store(true);
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock(mutex_);
        peers = peers_;
    }
    // Silence and the command budget count from here.
    const int64_t startedAt = now();
    for (const auto& peer : peers) {
        peer->lastHeard.store(startedAt);
        peer->commandTokens_ = limits_.commandsPerSecond;
        peer->tokensFilled_ = startedAt;
    }
    if (!host.load())
        return;
    for (const auto& peer : peers)
        if (!peer->departed.load())
            peer->reader = std::thread([this, target = peer.get()] { readLoop(*target); });
    frameThread_ = std::thread([this] { frameLoop(); });
}

void Multiplayer::finish()
{
    // No departure is listed from here: the others close their links in answer.
    running.store(false);
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock(mutex_);
        peers = peers_;
    }
    for (const auto& peer : peers) {
        std::lock_guard lock(peer->sendMutex);
        if (!peer->alive.load())
            continue;
        const auto header = messageHeader(MessageKind::goodbye, 0);
        sendAll(peer->socket.fd(), header.data(), header.size(), goodbyeStall);
        ::shutdown(peer->socket.fd(), SHUT_WR);
    }
    // Closing at once could reset the link before the goodbye is read: the others close first.
    const auto deadline = steady_clock::now() + goodbyeStall;
    for (const auto& peer : peers)
        while (peer->reader.joinable() && peer->alive.load() && steady_clock::now() < deadline)
            std::this_thread::sleep_for(milliseconds(2));
    stop();
}

void Multiplayer::stop()
{
    running.store(false);
    active.store(false);
    lobbyOpen_.store(false);
    if (lobbyThread_.joinable())
        lobbyThread_.join();
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock(mutex_);
        peers = peers_;
    }
    // Shut down first, so every blocked reader wakes; close only once nothing uses the sockets.
    for (const auto& peer : peers) {
        peer->alive.store(false);
        peer->socket.shutdownBoth();
    }
    listenSocket_.close();
    if (frameThread_.joinable())
        frameThread_.join();
    for (const auto& peer : peers)
        if (peer->reader.joinable())
            peer->reader.join();
    std::lock_guard lock(mutex_);
    peers_.clear();
    startCondition_.notify_all();
}

std::string Multiplayer::statusText()
{
    std::lock_guard lock(mutex_);
    // Every player out of sync is named, so that the run's last line says whose states to compare.
    std::string problems;
    for (const auto& [seat, frame] : outOfSync_)
        problems +=
            fmt::format("{}player {} is out of sync at frame {}", problems.empty() ? "" : "; ", seat, frame);
    if (!status_.empty())
        problems += (problems.empty() ? "" : "; ") + status_;
    if (!problems.empty())
        return "multiplayer: " + problems;
    if (host.load()) {
        size_t live = 0;
        for (const auto& peer : peers_)
            live += peer->alive.load() ? 1 : 0;
        return fmt::format("multiplayer host, {} other player{}, {} checks in sync", live,
                           live == 1 ? "" : "s", checksInSync_);
    }
    return "multiplayer";
}

std::shared_ptr<Multiplayer::Peer> Multiplayer::firstPeer()
{
    std::lock_guard lock(mutex_);
    return peers_.empty() ? nullptr : peers_.front();
}

} // namespace vrn::net
