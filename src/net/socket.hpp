#pragma once
// POSIX stream sockets for the multiplayer link. Every call retries when a signal interrupts it (the
// profiler's sampling signals must not break a link), sends never raise SIGPIPE, and waits are bounded
// where a peer could otherwise hold a thread for ever.
#include <chrono>
#include <cstddef>
#include <cstdint>

namespace vrn::net {

// Sends and receives go in pieces of at most this many bytes.
inline constexpr size_t socketPiece = 0x100000;

// An owned socket descriptor; closed when destroyed.
class Socket
{
public:
    Socket() = default;
    explicit Socket(int fd) : fd_(fd) {}
    ~Socket() { close(); }
    Socket(Socket&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }
    Socket& operator=(Socket&& other) noexcept;
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;

    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }
    // Shuts both directions down; a thread blocked in a receive on it wakes. Safe beside that thread.
    void shutdownBoth() const;
    void close();

private:
    int fd_ = -1;
};

// Sends every byte; false when the connection fails or no byte can be sent for `stall`.
bool sendAll(int fd, const uint8_t* bytes, size_t size, std::chrono::milliseconds stall);
// Waits until the socket can be read; false when `wait` passed first.
bool waitReadable(int fd, std::chrono::milliseconds wait);
void setNoDelay(int fd);
// Connects within `wait`; false when the connection fails.
bool connectWithin(int fd, const void* address, unsigned addressSize, std::chrono::milliseconds wait);

} // namespace vrn::net
