#pragma once
// Game commands: the game core's actions as small byte records that travel in the lockstep frames of a
// multiplayer game. One byte of kind, the acting player's slot (the sender), then the kind's fields;
// every integer is 32 bits little-endian. Every process decodes, checks and applies the same commands in
// the same order, so a command is refused or applied alike everywhere: the check looks only at the bytes
// and at the game state that every process shares at that frame.
#include "gamecore/sdk/CLinkList.h"
#include "net/wire.hpp"
#include "platform/clock.hpp"

#include <chrono>
#include <cstdint>
#include <map>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vrn::net {

struct GameCommand
{
    enum Kind : uint8_t
    {
        netMessage = 1,
        diploEvent = 2,
        implementDeal = 3,
        killDeal = 4,
        playerOption = 5,
        playerLeft = 6,
    };

    // A command of that kind from `sender`, ready for its fields.
    static std::vector<uint8_t> begin(Kind kind, uint32_t sender);
};

// The count of the list's items, then per item its type, datum and two flags (1 or 0); null is empty.
void writeTradeList(std::vector<uint8_t>& bytes, const CLinkList<TradeData>* list);
// Appends the items of a trade list; a short list ends early, a partial last item has zeros for the
// bytes it lacks.
void readTradeList(WireReader& in, CLinkList<TradeData>& list);

std::vector<uint8_t> encodeNetMessage(uint32_t sender, uint32_t type, std::span<const uint8_t> body);
std::vector<uint8_t> encodeDiploEvent(uint32_t sender, uint32_t player, uint32_t event, uint32_t data1,
                                      int32_t data2);
std::vector<uint8_t> encodeImplementDeal(uint32_t sender, uint32_t other, const CLinkList<TradeData>* first,
                                         const CLinkList<TradeData>* second);
std::vector<uint8_t> encodeKillDeal(uint32_t sender, int32_t deal);
std::vector<uint8_t> encodePlayerOption(uint32_t sender, uint32_t option, bool value);
std::vector<uint8_t> encodePlayerLeft(uint32_t seat);

// A command's fields, read as far as its bytes go (missing bytes are 0).
struct DecodedCommand
{
    uint8_t kind = 0;
    uint32_t sender = 0;
    uint32_t messageType = 0;
    std::vector<uint8_t> messageBody;
    uint32_t player = 0; // diploEvent: the other player
    uint32_t event = 0;
    uint32_t data1 = 0;
    int32_t data2 = 0;
    uint32_t other = 0; // implementDeal
    CLinkList<TradeData> firstList;
    CLinkList<TradeData> secondList;
    int32_t deal = 0;
    uint32_t option = 0;
    uint32_t value = 0;
};

// Nothing for an empty command.
std::optional<DecodedCommand> decodeGameCommand(std::span<const uint8_t> command);

// What a game message says it acts on, as the game reads the message's own bytes.
struct MessageClaims
{
    int32_t player = -1;
    std::vector<int32_t> units;
    std::vector<int32_t> cities;
    std::vector<std::pair<int32_t, int32_t>> plots;
};

// The game state that decides whether a command may act for its sender.
class CommandRules
{
public:
    // Nothing when the body is not a message of that type that this game can read.
    virtual std::optional<MessageClaims> messageClaims(uint32_t type,
                                                       std::span<const uint8_t> body) const = 0;
    virtual bool ownsUnit(int32_t player, int32_t unit) const = 0;
    virtual bool ownsCity(int32_t player, int32_t city) const = 0;
    virtual bool onMap(int32_t x, int32_t y) const = 0;
    // The deal's two players; nothing when there is no such deal.
    virtual std::optional<std::pair<int32_t, int32_t>> dealPlayers(int32_t deal) const = 0;

protected:
    ~CommandRules() = default;
};

// Why a command may not act for its sender: the rule it breaks, worded to follow "player N" ("acts for
// another player"), and the whole case ("player 0 acts for player 1").
struct CommandRefusal
{
    std::string_view rule;
    std::string detail;
    bool failed = false; // the game threw while applying it
};

// Why the command may not act for its sender; nothing when it may.
std::optional<CommandRefusal> refuseGameCommand(const DecodedCommand& command, const CommandRules& rules);

// Refused commands as "[vrncore] " lines that one player cannot flood: the first refusal of a sender and
// rule is told at once, the next ones of the same second only counted, and the count told once a second.
class RefusalLog
{
public:
    explicit RefusalLog(platform::Clock& clock = platform::steadyClock()) : clock_(clock) {}

    void refused(uint32_t sender, const CommandRefusal& refusal);
    // Tells the counts whose second has passed.
    void flush();
    // The senders whose commands were refused so often for so long that they have spent their patience
    // (more than `patience` refusals beyond `toleratedPerSecond` a second), since the last call.
    std::vector<uint32_t> takeSendersPastPatience();

    static constexpr double toleratedPerSecond = 20;
    static constexpr double patience = 600;
    // The one that `applyGameCommand` tells by default.
    static RefusalLog& process();

private:
    struct Count
    {
        std::chrono::nanoseconds told{};
        uint64_t untold = 0;
    };
    // A sender's refusals beyond the tolerated rate, draining at that rate.
    struct Patience
    {
        std::chrono::nanoseconds drained{};
        double spent = 0;
    };
    void flushLocked(std::chrono::nanoseconds now);

    platform::Clock& clock_;
    std::mutex mutex_;
    std::map<std::pair<uint32_t, std::string>, Count> counts_;
    std::map<uint32_t, Patience> patience_;
    std::vector<uint32_t> pastPatience_;
};

// What applying a command does to the game.
class CommandTarget : public CommandRules
{
public:
    // This process's own player.
    virtual int32_t ownSeat() const = 0;
    // Makes the message of that type, lets it read the body, executes and deletes it.
    virtual void runMessage(uint32_t type, const std::vector<uint8_t>& body) = 0;
    virtual void handleDiploEvent(int32_t sender, uint32_t event, uint32_t player, uint32_t data1,
                                  int32_t data2) = 0;
    virtual void implementDeal(int32_t sender, uint32_t other, CLinkList<TradeData>& first,
                               CLinkList<TradeData>& second) = 0;
    // Kills the deal when it exists.
    virtual void killDeal(int32_t deal) = 0;
    virtual void setPlayerOption(int32_t sender, uint32_t option, bool value) = 0;
    // The seat is played by the AI from now on.
    virtual void handSeatToAi(int32_t seat) = 0;

protected:
    ~CommandTarget() = default;
};

// Decodes, checks and applies one command. A refused command changes nothing and is told to the refusal
// log; unknown kinds and senders that are no player are ignored silently. What the game says while it
// applies another player's command (a deal it refuses) goes to the refusal log too, held to the sender's
// share.
void applyGameCommand(const std::vector<uint8_t>& command, CommandTarget& target,
                      RefusalLog& refusals = RefusalLog::process());

} // namespace vrn::net
