// The game's statistics and their part of a save.
#include "gamecore/core/game/statistics.hpp"

#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/stream.hpp"

#include <algorithm>
#include <limits>

namespace gk {

namespace {

// Put into a byte buffer lowest byte first, this comes out as the letters K, G, S, T. It must stay
// different from noStatistics, since readStatistics tells the two kinds of block apart by this
// first number alone.
constexpr std::int32_t statisticsTag = 0x5453474B; // "KGST"
// The reader takes this version and no other, so a change to the fields or their order needs a new
// number here.
constexpr std::int32_t statisticsVersion = 1;
// Saves made before statistics were kept hold a single zero here.
constexpr std::int32_t noStatistics = 0;
// The longest score history a save may hold for one player (a game's turns are far fewer).
constexpr int maxScoreTurns = 1 << 20;

Statistics& statistics()
{
    return state().statistics;
}

// The counters of a record, in the order a save holds them.
std::array<std::int32_t*, 9> counters(PlayerStatistics& s)
{
    // The order is the save format, and counterNames follows it index by index. lastResearch has
    // to stay last, because readStatistics gives the last field a limit of its own. The pointers
    // lead into the record passed in and are good only while it lives.
    return {&s.unitsBuilt, &s.unitsLost,    &s.unitsKilled, &s.citiesFounded, &s.citiesCaptured,
            &s.citiesLost, &s.techsLearned, &s.eventsFired, &s.lastResearch};
}

constexpr const char* counterNames[9] = {
    "a player's units built",    "a player's units lost",      "a player's units killed",
    "a player's cities founded", "a player's cities captured", "a player's cities lost",
    "a player's techs learned",  "a player's events",          "a player's research of the last turn"};

void count(std::int32_t& counter)
{
    // The sum is taken in 64 bits, so adding one cannot overflow. The limits are the same 0 to
    // maxSerial that readStatistics demands of a counter.
    counter = bounded(std::int64_t{counter} + 1, 0, maxSerial);
}

} // namespace

PlayerStatistics& statisticsOf(int player)
{
    static PlayerStatistics none;
    if (player < 0 || player >= maxPlayers) {
        // Wiped at each stray call, so nothing an earlier caller wrote here shows up again. All
        // stray callers share this one object, so its reference must not be held across calls.
        none = PlayerStatistics{};
        return none;
    }
    return statistics().players[static_cast<std::size_t>(player)];
}

void resetStatistics()
{
    statistics().players.fill(PlayerStatistics{});
    // One count for each entry of the event table as it stands now, so the table has to be loaded
    // before this runs.
    statistics().events.assign(static_cast<std::size_t>(infos().events.size()), 0);
}

void noteUnitBuilt(int player)
{
    count(statisticsOf(player).unitsBuilt);
}

void noteUnitKilled(int winner, int loser)
{
    // Each side is looked up by itself: with a loser of -1 the winner's kill still counts and the
    // loss goes to the throwaway record.
    count(statisticsOf(winner).unitsKilled);
    count(statisticsOf(loser).unitsLost);
}

void noteCityFounded(int player)
{
    count(statisticsOf(player).citiesFounded);
}

void noteCityCaptured(int conqueror, int loser)
{
    count(statisticsOf(conqueror).citiesCaptured);
    count(statisticsOf(loser).citiesLost);
}

void noteTechLearned(int player)
{
    count(statisticsOf(player).techsLearned);
}

void noteResearch(int player, int amount)
{
    // Replaces the last amount instead of adding to it, held to the range the reader accepts.
    statisticsOf(player).lastResearch = std::clamp(amount, 0, maxStore);
}

void noteEvent(int player, int event)
{
    count(statisticsOf(player).eventsFired);
    // The player's total has already gone up, even for an event outside the table. The counts by
    // event are shared by all players.
    auto& events = statistics().events;
    if (event >= 0 && static_cast<std::size_t>(event) < events.size())
        count(events[static_cast<std::size_t>(event)]);
}

void recordScores()
{
    const int turn = game().turn;
    for (int p = 0; p < maxPlayers; ++p) {
        // Histories can therefore differ in length between players, which is why each score is
        // stored with its turn.
        if (!player(p).alive)
            continue;
        auto& scores = statisticsOf(p).scores;
        // A full history stops growing, because readStatistics refuses a longer one.
        if (static_cast<int>(scores.size()) >= maxScoreTurns)
            continue;
        scores.emplace_back(turn, std::clamp(game().getPlayerScore(p), 0, maxGold));
    }
}

void writeStatistics(Writer& out)
{
    out.i32(statisticsTag);
    out.i32(statisticsVersion);
    out.i32(maxPlayers);
    for (PlayerStatistics& s : statistics().players) {
        for (const std::int32_t* counter : counters(s))
            out.i32(*counter);
        out.i32(static_cast<std::int32_t>(s.scores.size()));
        for (const auto& [turn, score] : s.scores) {
            out.i32(turn);
            out.i32(score);
        }
    }
    out.i32(static_cast<std::int32_t>(statistics().events.size()));
    for (const std::int32_t times : statistics().events)
        out.i32(times);
}

void readStatistics(Reader& in)
{
    const std::int32_t tag = in.i32();
    if (tag == noStatistics) {
        resetStatistics();
        return;
    }
    // The version is read only when the tag fits; the zero block handled above ends after its
    // single number.
    if (tag != statisticsTag || in.i32() != statisticsVersion)
        throw DamagedData("the statistics block is not this game core's");
    if (const int players = in.i32(); players != maxPlayers)
        throw DamagedData("the statistics are kept for " + std::to_string(players) + " players, not " +
                          std::to_string(maxPlayers));
    Statistics read;
    for (PlayerStatistics& s : read.players) {
        const auto fields = counters(s);
        // Of the nine fields, i = 8 is the last and may go up to maxStore; the eight before it may
        // go up to maxSerial.
        for (std::size_t i = 0; i < fields.size(); ++i)
            *fields[i] = in.ranged(counterNames[i], 0, i + 1 == fields.size() ? maxStore : maxSerial);
        // A turn and its score take 4 bytes each, hence 8. The count is checked against the bytes
        // left before the reserve, so a damaged count cannot ask for a huge allocation.
        const int turns = in.count("turns of score history", 8, maxScoreTurns);
        s.scores.reserve(static_cast<std::size_t>(turns));
        for (int i = 0; i < turns; ++i) {
            const std::int32_t turn = in.ranged("a score's turn", 0, maxSerial);
            const std::int32_t score = in.ranged("a score", 0, maxGold);
            s.scores.emplace_back(turn, score);
        }
    }
    // All the saved counts are read even when the game has fewer events, so the stream ends up
    // just past the block: 12 saved against a table of 10 reads 12 and drops the last two.
    const int events = in.count("event counts", 4, 1 << 16);
    for (int i = 0; i < events; ++i)
        read.events.push_back(in.ranged("an event's count", 0, maxSerial));
    // Data with other events counts the ones it shares with this game's.
    read.events.resize(static_cast<std::size_t>(infos().events.size()), 0);
    statistics() = std::move(read);
}

} // namespace gk
