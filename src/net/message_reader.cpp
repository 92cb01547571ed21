#include "net/message_reader.hpp"

#include "net/socket.hpp"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fmt/format.h>
#include <sys/socket.h>

namespace vrn::net {

bool MessageReader::receive(int fd, uint8_t* bytes, size_t size, size_t& got, Step& stop)
{
    for (;;) {
        const ssize_t received = ::recv(fd, bytes, size, MSG_DONTWAIT);
        if (received > 0) {
            got += static_cast<size_t>(received);
            return true;
        }
        if (received < 0 && errno == EINTR)
            continue;
        // A reset is what a process that ended with bytes unread leaves behind: it left, like a close.
        if (received == 0 || errno == ECONNRESET || errno == EPIPE) {
            stop = Step::closed;
        } else if (errno == EAGAIN || errno == EWOULDBLOCK) {
            stop = Step::waiting;
        } else {
            stop = Step::broken;
            failure_ = std::strerror(errno);
        }
        return false;
    }
}

MessageReader::Step MessageReader::read(int fd)
{
    Step stop = Step::waiting;
    while (headerGot_ < sizeof header_) {
        if (!receive(fd, header_ + headerGot_, sizeof header_ - headerGot_, headerGot_, stop))
            return stop;
        if (headerGot_ < 4)
            continue;
        const uint32_t length =
            header_[0] | header_[1] << 8 | header_[2] << 16 | static_cast<uint32_t>(header_[3]) << 24;
        if (length < 1 || length > maxMessageLength) {
            failure_ = fmt::format("it sent a message length of {}", length);
            return Step::refused;
        }
        if (headerGot_ < sizeof header_)
            continue;
        kind_ = static_cast<MessageKind>(header_[4]);
        size_ = length - 1;
        if (size_ > maxPayload(kind_, hostSide_)) {
            failure_ = fmt::format("it sent a message of kind {} and {} bytes", header_[4], size_);
            return Step::refused;
        }
        payload_.clear();
        payloadGot_ = 0;
    }
    // The buffer grows with the bytes that actually arrive, a piece at a time, never ahead of them.
    while (payloadGot_ < size_) {
        if (payload_.size() == payloadGot_)
            payload_.resize(payloadGot_ + std::min(size_ - payloadGot_, socketPiece));
        if (!receive(fd, payload_.data() + payloadGot_, payload_.size() - payloadGot_, payloadGot_, stop))
            return stop;
    }
    headerGot_ = 0;
    return Step::message;
}

} // namespace vrn::net
