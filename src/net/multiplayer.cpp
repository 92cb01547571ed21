// The link: listening, accepting, joining, the start message, starting and stopping.
#include "net/multiplayer.hpp"

#include "net/address.hpp"

#include <cerrno>
#include <cstdio>
#include <fmt/format.h>
#include <netdb.h>
#include <netinet/in.h>
#include <stdexcept>
#include <sys/socket.h>

namespace vrn::host {

using std::chrono::steady_clock;

Multiplayer::Peer::Peer(Socket connection, std::chrono::milliseconds sendStall)
    : socket(std::move(connection)), sendStall_(sendStall)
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
    return sendAll(socket.fd(), header.data(), header.size(), sendStall_) &&
           sendAll(socket.fd(), payload.data(), payload.size(), sendStall_);
}

bool Multiplayer::Peer::receive(bool hostSide, MessageKind& kind, std::vector<uint8_t>& payload,
                                SocketDeadline deadline)
{
    uint8_t header[5];
    if (!receiveAll(socket.fd(), header, 4, deadline))
        return false;
    const uint32_t length =
        header[0] | header[1] << 8 | header[2] << 16 | static_cast<uint32_t>(header[3]) << 24;
    if (length < 1 || length > maxMessageLength || !receiveAll(socket.fd(), header + 4, 1, deadline))
        return false;
    kind = static_cast<MessageKind>(header[4]);
    const size_t size = length - 1;
    if (size > maxPayload(kind, hostSide))
        return false;
    // The buffer grows with the bytes that actually arrive, never ahead of them.
    payload.clear();
    size_t got = 0;
    while (got < size) {
        const size_t piece = std::min(size - got, socketPiece);
        payload.resize(got + piece);
        if (!receiveAll(socket.fd(), payload.data() + got, piece, deadline))
            return false;
        got += piece;
    }
    return true;
}

Multiplayer& Multiplayer::instance()
{
    static Multiplayer link;
    return link;
}

Multiplayer::Multiplayer(Clock& clock) : Multiplayer(clock, Limits{})
{}

Multiplayer::Multiplayer(Clock& clock, Limits limits) : clock_(clock), limits_(limits)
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

void Multiplayer::acceptPlayers(int count, std::function<bool(int)> progress)
{
    if (count <= 0)
        return;
    if (!listenSocket_.valid())
        throw std::runtime_error("multiplayer: accept failed");
    int joined = 0;
    while (joined < count) {
        std::printf("  multiplayer: waiting for player %d of %d\n", joined + 2, count + 1);
        std::fflush(stdout);
        int fd = -1;
        while (fd < 0) {
            while (!waitReadable(listenSocket_.fd(), std::chrono::milliseconds(100)))
                if (progress && !progress(joined))
                    throw std::runtime_error("multiplayer: the host gave up waiting for the others");
            fd = ::accept4(listenSocket_.fd(), nullptr, nullptr, SOCK_CLOEXEC);
            // A connection that went away before it was taken, or a signal, is no failure of the host.
            if (fd < 0 && errno != EINTR && errno != ECONNABORTED && errno != EAGAIN &&
                errno != EWOULDBLOCK && errno != EPROTO)
                throw std::runtime_error("multiplayer: accept failed");
        }
        setNoDelay(fd);
        auto peer = std::make_shared<Peer>(Socket(fd), limits_.sendStall);
        MessageKind kind{};
        std::vector<uint8_t> payload;
        if (!peer->receive(true, kind, payload, steady_clock::now() + limits_.firstMessage) ||
            kind != MessageKind::hello)
            continue; // dropped: its socket closes with it
        std::printf("  multiplayer: player %d joined\n", joined + 2);
        std::fflush(stdout);
        std::lock_guard lock(mutex_);
        peers_.push_back(std::move(peer));
        ++joined;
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
        peers[i]->seat = seats[i];
        const std::vector<uint8_t> payload = encodeStart(seats[i], humanSeats, game);
        if (!peers[i]->send(MessageKind::start, payload))
            throw std::runtime_error("multiplayer: a player left before the game began");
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
    auto peer = std::make_shared<Peer>(std::move(connection), limits_.sendStall);
    peer->send(MessageKind::hello, {});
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
            throw std::runtime_error("multiplayer: the host closed the link");
        startCondition_.wait(lock);
    }
    StartRecord record = std::move(startQueue_.front());
    startQueue_.pop_front();
    return record;
}

void Multiplayer::start()
{
    active.store(true);
    running.store(true);
    if (!host.load())
        return;
    std::vector<std::shared_ptr<Peer>> peers;
    {
        std::lock_guard lock(mutex_);
        peers = peers_;
    }
    for (const auto& peer : peers)
        peer->reader = std::thread([this, target = peer.get()] { readLoop(*target); });
    frameThread_ = std::thread([this] { frameLoop(); });
}

void Multiplayer::stop()
{
    running.store(false);
    active.store(false);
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
    if (!status_.empty())
        return "multiplayer: " + status_;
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

} // namespace vrn::host
