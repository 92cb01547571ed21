#pragma once
// The process's multiplayer session as the engine interfaces see it: whether a multiplayer game is running
// (then the game core's actions travel as game commands instead of being carried out at once), and the
// hand-over of an encoded game command. The link itself (sockets, frames, peers) is the multiplayer
// subsystem's; without it no session is ever active and commands handed over wait for its frame thread.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

namespace vrn::host {

class Multiplayer
{
public:
    // The process's one session, made on first use.
    static Multiplayer& instance();

    // Takes one encoded game command for the next frame.
    void sendCommand(std::vector<uint8_t>&& command);
    // The commands handed over so far, oldest first; the list is left empty.
    std::vector<std::vector<uint8_t>> takePendingCommands();

    std::atomic<bool> active{false}; // a multiplayer game runs
    std::atomic<bool> host{false};   // this process hosts it

private:
    Multiplayer() = default;

    std::mutex mutex_;
    std::vector<std::vector<uint8_t>> pending_;
};

} // namespace vrn::host
