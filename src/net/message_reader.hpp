#pragma once
// Reads whole messages from a connection as their bytes come, without ever blocking: a reader can wait
// for several connections at once and keep its own deadlines, and a peer that sends one byte a second
// holds nothing but its own message. Lengths and sizes are checked before anything is allocated.
#include "net/wire.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vrn::net {

class MessageReader
{
public:
    enum class Step
    {
        waiting, // no whole message yet: wait for the connection to become readable again
        message, // one whole message: take it with `kind` and `payload`
        closed,  // the other side closed the connection
        broken,  // the connection failed (reset, timed out, unreachable): `failure` says how
        refused, // the message breaks a limit: `failure` says which
    };

    // `hostSide`: the host's caps for each kind apply, else the joiner's.
    explicit MessageReader(bool hostSide) : hostSide_(hostSide) {}

    // Reads what has arrived, up to the end of the next message.
    Step read(int fd);
    MessageKind kind() const { return kind_; }
    std::vector<uint8_t>& payload() { return payload_; }
    const std::string& failure() const { return failure_; }
    // Part of a message has come and the rest not yet.
    bool inMessage() const { return headerGot_ > 0; }
    // The payload size of the message being read, once its header has come; 0 before.
    size_t expectedSize() const { return headerGot_ == sizeof header_ ? size_ : 0; }

private:
    // Receives into `bytes` what is there; false with the step to answer when nothing could be read.
    bool receive(int fd, uint8_t* bytes, size_t size, size_t& got, Step& stop);

    bool hostSide_;
    uint8_t header_[5]{};
    size_t headerGot_ = 0;
    MessageKind kind_{};
    size_t size_ = 0;
    size_t payloadGot_ = 0;
    std::vector<uint8_t> payload_;
    std::string failure_;
};

} // namespace vrn::net
