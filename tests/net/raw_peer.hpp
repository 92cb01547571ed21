#pragma once
// A peer that speaks the wire format byte by byte, as an attacker would: it sends what it likes and reads
// what the other side sends.
#include "net/message_reader.hpp"
#include "net/multiplayer.hpp"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <optional>
#include <poll.h>
#include <sys/socket.h>

namespace vrn::test {

inline std::vector<uint8_t> message(uint32_t length, uint8_t kind, std::vector<uint8_t> payload = {})
{
    std::vector<uint8_t> out;
    vrn::net::putU32(out, length);
    out.push_back(kind);
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

inline std::vector<uint8_t> wholeMessage(vrn::net::MessageKind kind, const std::vector<uint8_t>& payload)
{
    return message(static_cast<uint32_t>(payload.size() + 1), static_cast<uint8_t>(kind), payload);
}

inline std::vector<uint8_t> words(std::initializer_list<uint32_t> values)
{
    std::vector<uint8_t> out;
    for (uint32_t value : values)
        vrn::net::putU32(out, value);
    return out;
}

// The hello of this program with no game digest, as the test links send it.
inline std::vector<uint8_t> goodHello()
{
    return wholeMessage(vrn::net::MessageKind::hello, vrn::net::encodeHello({vrn::net::protocolVersion, {}}));
}

struct RawMessage
{
    vrn::net::MessageKind kind;
    std::vector<uint8_t> payload;
    std::string text() const { return {payload.begin(), payload.end()}; }
};

struct RawPeer
{
    explicit RawPeer(uint16_t port) : socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        EXPECT_TRUE(vrn::net::connectWithin(socket.fd(), &address, sizeof address, std::chrono::seconds(30)));
    }
    explicit RawPeer(vrn::net::Socket accepted) : socket(std::move(accepted)) {}

    void send(const std::vector<uint8_t>& bytes)
    {
        EXPECT_TRUE(vrn::net::sendAll(socket.fd(), bytes.data(), bytes.size(), std::chrono::seconds(30)));
    }
    // Sends what it can, whether or not the other side still listens.
    void trySend(const std::vector<uint8_t>& bytes)
    {
        vrn::net::sendAll(socket.fd(), bytes.data(), bytes.size(), std::chrono::milliseconds(100));
    }
    void send(vrn::net::MessageKind kind, const std::vector<uint8_t>& payload = {})
    {
        send(wholeMessage(kind, payload));
    }
    // The next message of a kind not in `skip`; nothing when the link closed or a minute passed.
    std::optional<RawMessage> next(std::initializer_list<vrn::net::MessageKind> skip = {
                                       vrn::net::MessageKind::keepAlive})
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            switch (in.read(socket.fd())) {
            case vrn::net::MessageReader::Step::message:
                if (std::find(skip.begin(), skip.end(), in.kind()) == skip.end())
                    return RawMessage{in.kind(), in.payload()};
                continue;
            case vrn::net::MessageReader::Step::waiting:
                vrn::net::waitReadable(socket.fd(), std::chrono::milliseconds(20));
                continue;
            default:
                return std::nullopt;
            }
        }
        return std::nullopt;
    }
    // The other side closed the connection (whatever it sent first is skipped); false after a minute.
    bool closedByTheOtherSide()
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        uint8_t buffer[4096];
        while (std::chrono::steady_clock::now() < deadline) {
            pollfd entry{socket.fd(), POLLIN, 0};
            if (::poll(&entry, 1, 50) <= 0)
                continue;
            const ssize_t got = ::recv(socket.fd(), buffer, sizeof buffer, 0);
            if (got <= 0)
                return true;
        }
        return false;
    }

    vrn::net::Socket socket;
    vrn::net::MessageReader in{false};
};

} // namespace vrn::test
