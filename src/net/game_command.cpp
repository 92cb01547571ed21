/*
 * Packs multiplayer commands into bytes and, on the receiving side, decodes, checks and runs them.
 * Each command is a kind byte, the sender and then the kind's own fields, which decodeGameCommand
 * must read in the order the encoders wrote them. applyGameCommand drops unknown kinds and
 * senders, asks refuseGameCommand whether the sender may do this, and only then lets applyDecoded
 * call the target. Refusals and exceptions end in RefusalLog, which limits how often each sender's
 * are told and notes the senders who exceed their patience. Its maps are shared under one mutex.
 */
#include "net/game_command.hpp"

#include "platform/warn.hpp"

#include <algorithm>
#include <cctype>
#include <exception>
#include <fmt/format.h>
#include <optional>

namespace vrn::net {
namespace {

// How the game's own refusals of a command are named, and how many rules one sender's refusals are told
// by before they share one.
constexpr const char* gameRefusesRule = "has commands the game refuses";
constexpr std::ptrdiff_t maxRulesPerSender = 16;

// Player slots, and the civilization slots among them.
constexpr uint32_t playerSlots = 19;
constexpr uint32_t civilizationSlots = 18;

bool isPlayer(uint32_t player)
{
    // The value is unsigned, so a -1 that was sent as 0xFFFFFFFF fails here too.
    return player < playerSlots;
}

// Checks nothing about the sender's rights; refuseGameCommand has to pass the command first.
void applyDecoded(DecodedCommand& command, int32_t sender, CommandTarget& target)
{
    switch (command.kind) {
    case GameCommand::netMessage:
        target.runMessage(command.messageType, command.messageBody);
        break;
    case GameCommand::diploEvent:
        target.handleDiploEvent(sender, command.event, command.player, command.data1, command.data2);
        break;
    case GameCommand::implementDeal:
        target.implementDeal(sender, command.other, command.firstList, command.secondList);
        break;
    case GameCommand::killDeal:
        target.killDeal(command.deal);
        break;
    case GameCommand::playerOption:
        target.setPlayerOption(sender, command.option, command.value != 0);
        break;
    case GameCommand::playerLeft:
        // The process that plays this seat does not hand its own seat to the AI; the others do.
        if (sender != target.ownSeat())
            target.handSeatToAi(sender);
        break;
    default:
        break;
    }
}

} // namespace

std::vector<uint8_t> GameCommand::begin(Kind kind, uint32_t sender)
{
    // The braces make a vector of one byte holding the kind, not a vector of that many bytes.
    std::vector<uint8_t> bytes{kind};
    putU32(bytes, sender);
    return bytes;
}

void writeTradeList(std::vector<uint8_t>& bytes, const CLinkList<TradeData>* list)
{
    // The list is walked twice because the count goes ahead of the items; it tells the reader
    // where a second list begins. A null list is written as a count of 0, the same as an empty
    // one.
    uint32_t count = 0;
    if (list != nullptr)
        for (CLLNode<TradeData>* node = list->head(); node; node = list->next(node))
            ++count;
    putU32(bytes, count);
    if (list == nullptr)
        return;
    for (CLLNode<TradeData>* node = list->head(); node; node = list->next(node)) {
        putU32(bytes, static_cast<uint32_t>(node->m_data.itemType));
        putU32(bytes, static_cast<uint32_t>(node->m_data.data));
        putU32(bytes, node->m_data.inOffer ? 1u : 0u);
        putU32(bytes, node->m_data.excluded ? 1u : 0u);
    }
}

void readTradeList(WireReader& in, CLinkList<TradeData>& list)
{
    const uint32_t count = in.u32();
    // The count comes from the sender, so the loop also ends when the bytes do: a count of four
    // billion followed by two items adds just those two.
    for (uint32_t i = 0; i < count && in.remaining() > 0; ++i) {
        TradeData item;
        item.itemType = in.i32();
        item.data = in.i32();
        item.inOffer = in.u32() != 0;
        item.excluded = in.u32() != 0;
        list.insertAtEnd(item);
    }
}

std::vector<uint8_t> encodeNetMessage(uint32_t sender, uint32_t type, std::span<const uint8_t> body)
{
    std::vector<uint8_t> out = GameCommand::begin(GameCommand::netMessage, sender);
    putU32(out, type);
    // The body has no length of its own and the decoder takes all that remains, so no field can be
    // added after it.
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> encodeDiploEvent(uint32_t sender, uint32_t player, uint32_t event, uint32_t data1,
                                      int32_t data2)
{
    std::vector<uint8_t> out = GameCommand::begin(GameCommand::diploEvent, sender);
    putU32(out, player);
    putU32(out, event);
    putU32(out, data1);
    // The cast keeps the bits, so -1 travels as 0xFFFFFFFF and is read back as -1.
    putU32(out, static_cast<uint32_t>(data2));
    return out;
}

std::vector<uint8_t> encodeImplementDeal(uint32_t sender, uint32_t other, const CLinkList<TradeData>* first,
                                         const CLinkList<TradeData>* second)
{
    std::vector<uint8_t> out = GameCommand::begin(GameCommand::implementDeal, sender);
    putU32(out, other);
    writeTradeList(out, first);
    writeTradeList(out, second);
    return out;
}

std::vector<uint8_t> encodeKillDeal(uint32_t sender, int32_t deal)
{
    std::vector<uint8_t> out = GameCommand::begin(GameCommand::killDeal, sender);
    putU32(out, static_cast<uint32_t>(deal));
    return out;
}

std::vector<uint8_t> encodePlayerOption(uint32_t sender, uint32_t option, bool value)
{
    std::vector<uint8_t> out = GameCommand::begin(GameCommand::playerOption, sender);
    putU32(out, option);
    putU32(out, value ? 1u : 0u);
    return out;
}

std::vector<uint8_t> encodePlayerLeft(uint32_t seat)
{
    return GameCommand::begin(GameCommand::playerLeft, seat);
}

// Gives nothing only for empty input. An unknown kind still comes back with its kind and sender,
// and the caller has to sort it out.
std::optional<DecodedCommand> decodeGameCommand(std::span<const uint8_t> bytes)
{
    if (bytes.empty())
        return std::nullopt;
    DecodedCommand command;
    command.kind = bytes[0];
    WireReader in(bytes.subspan(1));
    command.sender = in.u32();
    switch (command.kind) {
    case GameCommand::netMessage: {
        command.messageType = in.u32();
        const std::span<const uint8_t> body = in.rest();
        command.messageBody.assign(body.begin(), body.end());
        break;
    }
    case GameCommand::diploEvent:
        command.player = in.u32();
        command.event = in.u32();
        command.data1 = in.u32();
        command.data2 = in.i32();
        break;
    case GameCommand::implementDeal:
        command.other = in.u32();
        readTradeList(in, command.firstList);
        readTradeList(in, command.secondList);
        break;
    case GameCommand::killDeal:
        command.deal = in.i32();
        break;
    case GameCommand::playerOption:
        command.option = in.u32();
        command.value = in.u32();
        break;
    // playerLeft ends up here as well: the sender is all it carries.
    default:
        break;
    }
    return command;
}

// Returns the first rule the command breaks, or nothing when it may run. A refusal's first text is
// the rule it is counted by and reads on from "player N", so it must hold no changing numbers; the
// second is the full line for the log.
std::optional<CommandRefusal> refuseGameCommand(const DecodedCommand& command, const CommandRules& rules)
{
    const auto sender = static_cast<int32_t>(command.sender);
    switch (command.kind) {
    case GameCommand::netMessage: {
        const std::optional<MessageClaims> claims =
            rules.messageClaims(command.messageType, command.messageBody);
        if (!claims)
            return CommandRefusal{
                "sends game messages the game cannot read",
                fmt::format("a game message of type {} that the game cannot read", command.messageType)};
        // Comes before the ownership checks, which ask about the sender and so mean something only
        // once the message is known to act for that same player.
        if (claims->player != sender)
            return CommandRefusal{"acts for another player", fmt::format("player {} acts for player {}",
                                                                         command.sender, claims->player)};
        for (int32_t unit : claims->units)
            if (!rules.ownsUnit(sender, unit))
                return CommandRefusal{
                    "moves units of another player",
                    fmt::format("player {} moves unit {} of another player", command.sender, unit)};
        for (int32_t city : claims->cities)
            if (!rules.ownsCity(sender, city))
                return CommandRefusal{
                    "runs cities of another player",
                    fmt::format("player {} runs city {} of another player", command.sender, city)};
        for (const auto& [x, y] : claims->plots)
            if (!rules.onMap(x, y))
                return CommandRefusal{
                    "names plots off the map",
                    fmt::format("player {} names the plot ({}, {}) off the map", command.sender, x, y)};
        return std::nullopt;
    }
    case GameCommand::diploEvent:
        if (!isPlayer(command.player))
            return CommandRefusal{"talks to players who do not exist",
                                  fmt::format("player {} talks to player {}, who does not exist",
                                              command.sender, command.player)};
        return std::nullopt;
    case GameCommand::implementDeal:
        if (!isPlayer(command.other))
            return CommandRefusal{"deals with players who do not exist",
                                  fmt::format("player {} deals with player {}, who does not exist",
                                              command.sender, command.other)};
        return std::nullopt;
    case GameCommand::killDeal: {
        const auto players = rules.dealPlayers(command.deal);
        // Either side may end a deal: one between players 2 and 5 is refused to player 3. A deal
        // the rules do not know is let through to the target.
        if (players && players->first != sender && players->second != sender)
            return CommandRefusal{"ends deals of other players",
                                  fmt::format("player {} ends deal {} between players {} and {}",
                                              command.sender, command.deal, players->first, players->second)};
        return std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

void RefusalLog::refused(uint32_t sender, const CommandRefusal& refusal)
{
    const std::chrono::nanoseconds now = clock_.now();
    std::lock_guard lock(mutex_);
    // Done first and with the same time, so that entries told a second or more ago are either gone
    // or told anew. A rule found below is therefore still within its second, and one that was
    // quiet is told in full again.
    flushLocked(now);
    Patience& held = patience_[sender];
    const double seconds = std::chrono::duration<double>(now - held.drained).count();
    // A level that drains with time and rises by 1 for each refusal: slow trickles never add up,
    // while a burst climbs past patience. It cannot drain below 0, so a long quiet spell saves up
    // no credit.
    held.spent = std::max(0.0, held.spent - seconds * toleratedPerSecond) + 1;
    held.drained = now;
    // A sender is listed once until the list is taken; a later refusal while still past patience
    // lists it again.
    if (held.spent > patience && std::ranges::find(pastPatience_, sender) == pastPatience_.end())
        pastPatience_.push_back(sender);
    // A sender's refusals are told by rule; past a few rules, which only the game's own wordings can
    // make (they may carry what the peer sent), the rest share one.
    std::string rule(refusal.rule);
    const auto sendersRules =
        std::ranges::count_if(counts_, [sender](const auto& entry) { return entry.first.first == sender; });
    // Rules already counted keep their entry and only new ones are merged, so a sender holds at
    // most 17 entries: 16 of its own and the shared one.
    if (sendersRules >= maxRulesPerSender && !counts_.contains({sender, rule}))
        rule = gameRefusesRule;
    const auto [entry, first] = counts_.try_emplace({sender, std::move(rule)});
    if (!first && now - entry->second.told < std::chrono::seconds(1)) {
        ++entry->second.untold;
        return;
    }
    entry->second.told = now;
    vrn::platform::warn("game command {}: {}", refusal.failed ? "failed" : "refused", refusal.detail);
}

// Tells the counts still held back when no further refusal arrives to do it.
void RefusalLog::flush()
{
    const std::chrono::nanoseconds now = clock_.now();
    std::lock_guard lock(mutex_);
    flushLocked(now);
}

// The caller holds mutex_. Refusals of one rule at 0.0, 0.2 and 0.5 seconds are told once and
// counted twice; a flush at 1.0 reports 2 more and starts a new second, and a flush at 2.0 with
// nothing new drops the entry.
void RefusalLog::flushLocked(std::chrono::nanoseconds now)
{
    for (auto entry = counts_.begin(); entry != counts_.end();) {
        Count& count = entry->second;
        if (now - count.told < std::chrono::seconds(1)) {
            ++entry;
            continue;
        }
        if (count.untold == 0) {
            entry = counts_.erase(entry);
            continue;
        }
        vrn::platform::warn("game command refused {} more times: player {} {}", count.untold,
                            entry->first.first, entry->first.second);
        count.untold = 0;
        count.told = now;
        ++entry;
    }
}

std::vector<uint32_t> RefusalLog::takeSendersPastPatience()
{
    std::lock_guard lock(mutex_);
    // Leaves the list empty, so each listing is handed out once.
    return std::exchange(pastPatience_, {});
}

RefusalLog& RefusalLog::process()
{
    static RefusalLog log;
    return log;
}

void applyGameCommand(const std::vector<uint8_t>& bytes, CommandTarget& target, RefusalLog& refusals)
{
    std::optional<DecodedCommand> command = decodeGameCommand(bytes);
    if (!command)
        return;
    const uint8_t kind = command->kind;
    // Relies on the kinds being consecutive from netMessage to playerLeft; a kind added outside
    // that range would be dropped here without a word.
    if (kind < GameCommand::netMessage || kind > GameCommand::playerLeft)
        return;
    // Senders that are no player are ignored, as the kinds that act for a player always were.
    const uint32_t senderLimit = kind == GameCommand::playerLeft ? civilizationSlots : playerSlots;
    // playerLeft has the lower limit, so slot 18, a player but no civilization, is never handed to
    // the AI. killDeal skips the test, as its sender is only compared with the deal's two players.
    if (kind != GameCommand::killDeal && command->sender >= senderLimit)
        return;
    // What the game throws for a command it cannot take (a message body it cannot read) ends that command
    // alike on every process, not the game.
    try {
        if (const std::optional<CommandRefusal> refusal = refuseGameCommand(*command, target)) {
            refusals.refused(command->sender, *refusal);
            return;
        }
        // What the game says of this player's own actions is told in full; of another's, within its share.
        std::optional<platform::WarningRoute> toTheLog;
        // Compared in 64 bits because a killDeal sender can be any value: 0xFFFFFFFF must not pass
        // for a seat of -1.
        if (static_cast<int64_t>(command->sender) != target.ownSeat())
            toTheLog.emplace([&](std::string_view line) {
                // Each of the game's wordings is its own rule, whatever numbers it names.
                std::string rule = gameRefusesRule;
                rule += ": ";
                // Each run of digits becomes one '#', so "unit 12 at 3" and "unit 7 at 45" count
                // as the same rule, "unit # at #". The prefix added above means back() never meets
                // an empty string.
                for (const char c : line)
                    if (!std::isdigit(static_cast<unsigned char>(c)))
                        rule += c;
                    else if (rule.back() != '#')
                        rule += '#';
                refusals.refused(command->sender, {rule, std::string(line)});
            });
        applyDecoded(*command, static_cast<int32_t>(command->sender), target);
    } catch (const std::exception& error) {
        // The last value marks the refusal as failed, which changes the wording of the line that
        // is told at once.
        refusals.refused(command->sender, {"sends commands the game fails on", error.what(), true});
    }
}

} // namespace vrn::net
