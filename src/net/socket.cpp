#include "net/socket.hpp"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vrn::net {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;

// Polls one descriptor until it is ready, it fails, or the time is up; interrupted waits go on with
// what is left of the time.
bool pollFor(int fd, short events, steady_clock::time_point deadline)
{
    for (;;) {
        const auto left = std::chrono::ceil<milliseconds>(deadline - steady_clock::now()).count();
        const int timeout = static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
        pollfd entry{fd, events, 0};
        const int ready = ::poll(&entry, 1, timeout);
        if (ready > 0)
            return true; // readable, writable, or an error that the next call reports
        if (ready == 0)
            return false;
        if (errno != EINTR)
            return false;
    }
}

} // namespace

Socket& Socket::operator=(Socket&& other) noexcept
{
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void Socket::shutdownBoth() const
{
    if (fd_ >= 0)
        ::shutdown(fd_, SHUT_RDWR);
}

void Socket::close()
{
    if (fd_ >= 0)
        ::close(fd_); // never retried: the descriptor is released even when interrupted
    fd_ = -1;
}

bool sendAll(int fd, const uint8_t* bytes, size_t size, milliseconds stall)
{
    while (size > 0) {
        const ssize_t sent = ::send(fd, bytes, std::min(size, socketPiece), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (sent > 0) {
            bytes += sent;
            size -= static_cast<size_t>(sent);
            continue;
        }
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            if (!pollFor(fd, POLLOUT, steady_clock::now() + stall))
                return false;
            continue;
        }
        return false;
    }
    return true;
}

bool waitReadable(int fd, milliseconds wait)
{
    return pollFor(fd, POLLIN, steady_clock::now() + wait);
}

void setNoDelay(int fd)
{
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

bool connectWithin(int fd, const void* address, unsigned addressSize, milliseconds wait)
{
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags < 0 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) < 0)
        return false;
    bool connected = ::connect(fd, static_cast<const sockaddr*>(address), addressSize) == 0;
    // An interrupted connect goes on in the background, like one in progress: wait for its outcome.
    if (!connected && (errno == EINPROGRESS || errno == EINTR) &&
        pollFor(fd, POLLOUT, steady_clock::now() + wait)) {
        int error = 0;
        socklen_t length = sizeof error;
        connected = ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) == 0 && error == 0;
    }
    return ::fcntl(fd, F_SETFL, flags) == 0 && connected;
}

} // namespace vrn::net
