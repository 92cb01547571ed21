// Players and teams: who plays, what they own and know, and their part of a save.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/options.hpp"
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/game/stream.hpp"
#include "gamecore/core/players/pending.hpp"
#include "gamecore/core/players/unit_rules.hpp"

#include <algorithm>

namespace gk {

namespace {

constexpr std::int32_t playerTag = 0x4C504B47; // "GKPL"
constexpr std::int32_t teamTag = 0x4D544B47;   // "GKTM"
// 3: the popups and talks waiting for a player who is not at this machine. Version 2 is read too.
// 4: what carries each unit and the path it keeps
constexpr std::int32_t stateVersion = 4;
// A team block is accepted at exactly this version, while a player block may be older; raising
// this number shuts out saves with earlier team blocks.
constexpr std::int32_t teamVersion = 3; // 3: the projects built and the spaceship's launch
// The numbers writeState puts out per unit, from id to fortifyTurns. readUnits bases the size of a
// unit on it, so it has to grow with that list.
constexpr int unitFields = 19;

// Finds the slot by the object's address, not by its id, so a block's id can be checked against
// where the object really stands. An object outside the game's slots, such as a scratch player,
// gives -1.
int slotIndex(const Player& p)
{
    for (int i = 0; i < maxPlayers; ++i)
        if (&player(i) == &p)
            return i;
    return -1;
}

int slotIndex(const Team& t)
{
    for (int i = 0; i < maxTeams; ++i)
        if (&team(i) == &t)
            return i;
    return -1;
}

} // namespace

// Sizes its lists from the info tables, so those have to be loaded before a team is reset.
void Team::resetState(int index)
{
    id = index;
    techs.assign(static_cast<std::size_t>(infos().techs.size()), false);
    research.assign(static_cast<std::size_t>(infos().techs.size()), 0);
    // A team counts as having met itself: index 3 gives the mask 8. A negative index gets an empty
    // mask, since shifting by a negative amount is undefined.
    contacts = index >= 0 ? 1u << index : 0u;
    wars = 0;
    warChanged.fill(0);
    projects.assign(static_cast<std::size_t>(infos().projects.size()), 0);
    // -1 stands for no launch; readState looks up the victory only when the turn is 0 or more.
    launchTurn = -1;
    launchVictory = -1;
    projectArts.assign(projects.size(), {});
    defaultProjectArts.assign(projects.size(), -1);
}

// The counts of techs and projects are written with the lists so that readState can refuse a block
// made with other tables. The project arts are not part of the block.
void Team::writeState(Writer& out) const
{
    out.i32(teamTag);
    out.i32(teamVersion);
    out.i32(id);
    out.i32(static_cast<std::int32_t>(techs.size()));
    for (std::size_t t = 0; t < techs.size(); ++t) {
        out.flag(techs[t]);
        out.i32(research[t]);
    }
    out.u32(contacts);
    out.u32(wars);
    for (const std::int32_t turn : warChanged)
        out.i32(turn);
    out.i32(static_cast<std::int32_t>(projects.size()));
    for (const std::int32_t count : projects)
        out.i32(count);
    out.i32(launchTurn);
    out.i32(launchVictory);
}

void Team::readState(Reader& in)
{
    // The operands run left to right, so the tag is consumed before the version.
    if (in.i32() != teamTag || in.i32() != teamVersion)
        throw DamagedData("a team block is not this game core's");
    // Everything is read into a scratch team and checked there; the real one changes after the
    // last check, so a damaged block leaves it as it was.
    Team read;
    read.id = in.i32();
    if (read.id != slotIndex(*this))
        throw DamagedData("team " + std::to_string(read.id) + " stands in slot " +
                          std::to_string(slotIndex(*this)));
    const int count = in.count("techs", 5, infos().techs.size());
    // A tech is known by its place in the list alone, so the count must match the game's exactly:
    // with one tech more or fewer, the entries could stand for other techs.
    if (count != infos().techs.size())
        throw DamagedData("a team knows of " + std::to_string(count) + " techs, the game has " +
                          std::to_string(infos().techs.size()));
    read.techs.assign(static_cast<std::size_t>(count), false);
    read.research.assign(static_cast<std::size_t>(count), 0);
    for (int t = 0; t < count; ++t) {
        read.techs[static_cast<std::size_t>(t)] = in.flag();
        read.research[static_cast<std::size_t>(t)] = in.ranged("a team's research in a tech", 0, maxStore);
    }
    read.contacts = in.u32();
    read.wars = in.u32();
    // One bit per team, from bit 0 up: four teams would give 15. Contacts or wars with a bit above
    // that are refused.
    constexpr std::uint32_t allTeams = (1u << maxTeams) - 1;
    // The shift binds tighter than the &, so the last test picks out the team's own bit in its
    // wars: team 2 with wars of 4 would be at war with itself and is refused.
    if ((read.contacts & ~allTeams) != 0 || (read.wars & ~allTeams) != 0 || (read.wars >> read.id & 1u) != 0)
        throw DamagedData("team " + std::to_string(read.id) + "'s contacts or wars name teams that are none");
    for (std::int32_t& turn : read.warChanged)
        turn = in.ranged("a team's turn of war or peace", 0, maxSerial);
    const int projectCount = in.count("projects", 4, infos().projects.size());
    if (projectCount != infos().projects.size())
        throw DamagedData("a team knows of " + std::to_string(projectCount) + " projects, the game has " +
                          std::to_string(infos().projects.size()));
    read.projects.assign(static_cast<std::size_t>(projectCount), 0);
    // The upper bound differs from project to project, so it is looked up for each entry.
    for (int p = 0; p < projectCount; ++p)
        read.projects[static_cast<std::size_t>(p)] =
            in.ranged("a team's count of a project", 0, infos().projects.at(p).maxTeamInstances);
    read.launchTurn = in.ranged("a team's launch turn", -1, maxSerial);
    read.launchVictory = in.i32();
    // The victory matters once something has been launched; with a launch turn of -1 it is not
    // looked up.
    if (read.launchTurn >= 0 && !infos().victories.has(read.launchVictory))
        throw DamagedData("a spaceship flies for victory " + std::to_string(read.launchVictory));
    id = read.id;
    techs = std::move(read.techs);
    research = std::move(read.research);
    contacts = read.contacts;
    wars = read.wars;
    warChanged = read.warChanged;
    projects = std::move(read.projects);
    launchTurn = read.launchTurn;
    launchVictory = read.launchVictory;
    // The arts are not in the block, so those already set stay through a load. They are reset to
    // empty and -1 when their number no longer fits the projects, which keeps all three lists
    // indexable by the same project.
    if (projectArts.size() != projects.size()) {
        projectArts.assign(projects.size(), {});
        defaultProjectArts.assign(projects.size(), -1);
    }
}

} // namespace gk

GkPlayer::~GkPlayer() = default;

namespace gk {

// The two lists hold raw pointers that the player owns, so they are deleted by hand. The units are
// held by smart pointers and go with their map.
Player::~Player()
{
    for (GkPopupInfo* popup : popups)
        delete popup;
    for (GkDiploParameters* parameters : diplomacy)
        delete parameters;
}

// Brings the slot back to an empty player that owns nothing. Both a new game and a load begin with
// it, so a field added to the player needs its starting value here.
void Player::resetState(int index)
{
    id = index;
    alive = everAlive = human = turnActive = false;
    civ = leader = team = handicap = color = -1;
    gold = 0;
    research = -1;
    era = 0;
    startX = startY = -1;
    capital = -1;
    // Ids start at 1, and the readers refuse 0 and below. The counters hold the next id to give,
    // so a valid id is below its counter.
    nextUnitId = nextCityId = nextGroupId = 1;
    options = 0;
    // Units leave the engine's map while they still exist; clearing first would free them with the
    // engine still showing them. takeOver does the reverse with showUnit.
    for (auto& [unitId, unit] : units)
        hideUnit(*unit);
    units.clear();
    cities.clear();
    groups.clear();
    messages.clear();
    // Clearing a list of raw pointers frees just the list, so the popups are deleted first, and
    // the talks likewise below.
    for (GkPopupInfo* popup : popups)
        delete popup;
    popups.clear();
    for (GkDiploParameters* parameters : diplomacy)
        delete parameters;
    diplomacy.clear();
}

namespace {

// What carries each unit and the path it keeps, in unit order: last in a player's block.
void writeUnitWays(const std::map<int, std::unique_ptr<Unit>>& units, Writer& out)
{
    // No id is written: readUnitWays walks its own map of the same units, also sorted by id, and
    // gives the first entry to the lowest id. The two walks must therefore cover the same units.
    for (const auto& [unitId, unit] : units) {
        out.i32(unit->transport);
        out.flag(unit->pathAttack);
        out.i32(static_cast<std::int32_t>(unit->path.size()));
        for (const auto& [x, y] : unit->path) {
            out.i32(x);
            out.i32(y);
        }
        out.i32(unit->noWayX);
        out.i32(unit->noWayY);
        out.i32(unit->noWayTurn);
        out.flag(unit->noWayAttack);
    }
}

} // namespace

// The order here is the format. readFields, readUnits, readCities, readMessages, readPending and
// readUnitWays take the parts back in turn, so a new field needs its place in both directions and
// a new version if older saves are still to be read.
void Player::writeState(Writer& out) const
{
    out.i32(playerTag);
    out.i32(stateVersion);
    out.i32(id);
    out.flag(alive);
    out.flag(everAlive);
    out.flag(human);
    out.flag(turnActive);
    for (const std::int32_t value : {civ, leader, team, handicap, color, gold, research, era, startX, startY,
                                     capital, nextUnitId, nextCityId, nextGroupId})
        out.i32(value);
    out.u32(options);
    out.i32(static_cast<std::int32_t>(units.size()));
    // The promotions mask passes through a signed number with its bits unchanged, and readUnits
    // casts it back to unsigned.
    for (const auto& [unitId, unit] : units)
        for (const std::int32_t value :
             {unit->id, unit->type, unit->x, unit->y, unit->damage, unit->moves, unit->experience,
              unit->level, unit->group, unit->facing, unit->build, unit->activity, unit->owner,
              unit->buildProgress, unit->targetX, unit->targetY, unit->home,
              static_cast<std::int32_t>(unit->promotions), unit->fortifyTurns})
            out.i32(value);
    out.i32(static_cast<std::int32_t>(cities.size()));
    for (const auto& [cityId, city] : cities) {
        out.i32(city->id);
        out.wide(city->name);
        for (const std::int32_t value : {city->x, city->y, city->population, city->food, city->production,
                                         city->culture, city->turnFounded})
            out.i32(value);
        // The buildings go out as one block whose length the reader compares with the number of
        // building kinds.
        out.block(city->buildings);
        out.u32(city->workedPlots);
        out.i32(static_cast<std::int32_t>(city->orders.size()));
        for (const OrderData& order : city->orders) {
            out.i32(order.type);
            out.i32(order.data1);
            out.i32(order.data2);
            out.flag(order.save);
        }
    }
    // The log's texts are in each peer's own language: kept in a save, left out of the checksum, which
    // goes on to the ships and paths the save keeps last.
    if (out.forChecksum()) {
        writeUnitWays(units, out);
        return;
    }
    out.i32(static_cast<std::int32_t>(messages.size()));
    for (const GkTalkingHeadMessage& message : messages) {
        out.i32(message.getTurn());
        out.i32(message.getLength());
        out.wide(message.getDescription());
        out.narrow(message.getSound());
        out.i32(message.getMessageType());
        out.narrow(message.getIcon());
        out.i32(message.getColor());
        out.i32(message.getX());
        out.i32(message.getY());
        out.flag(message.getShowOffScreenArrows());
        out.flag(message.getShowOnScreenArrows());
    }
    // Like the log, what waits for a person differs from peer to peer: the local player's popups and
    // talks go to each machine's own screens.
    writePending(*this, out);
    writeUnitWays(units, out);
}

namespace {

// A plot the map holds, or -1, -1 for none.
void checkPlotOrNone(int x, int y, const char* what)
{
    // One coordinate of -1 is not enough to mean none: -1, -1 passes, while -1, 5 is looked up on
    // the map and has to be found there.
    if ((x != -1 || y != -1) && map().at(x, y) == nullptr)
        throw DamagedData(std::string(what) + " " + std::to_string(x) + ", " + std::to_string(y) +
                          " is off the map");
}

// The player's own fields, into the scratch player.
void readFields(Reader& in, Player& read, int index)
{
    // The id in the block must be the slot's own, so a block cannot land in another player's
    // place.
    read.id = in.i32();
    if (read.id != index)
        throw DamagedData("player " + std::to_string(read.id) + " stands in slot " + std::to_string(index));
    read.alive = in.flag();
    read.everAlive = in.flag();
    read.human = in.flag();
    read.turnActive = in.flag();
    const InfoTables& tables = infos();
    // -1 for none can come through these reads, so a slot nobody plays may lack a civilization or
    // leader. The test below refuses that for a living player.
    read.civ = in.index("a civilization", tables.civilizations.size());
    read.leader = in.index("a leader", tables.leaders.size());
    read.team = in.index("a team", maxTeams);
    read.handicap = in.index("a handicap", tables.handicaps.size());
    read.color = in.index("a player colour", tables.playerColors.size());
    if (read.alive &&
        (read.civ < 0 || read.leader < 0 || read.team < 0 || read.handicap < 0 || read.color < 0))
        throw DamagedData("player " + std::to_string(index) +
                          " is alive without a civilization, leader, team, handicap or colour");
    read.gold = in.ranged("a player's gold", -maxGold, maxGold);
    read.research = in.index("a tech", tables.techs.size());
    read.era = in.index("an era", tables.eras.size());
    read.startX = in.i32();
    read.startY = in.i32();
    checkPlotOrNone(read.startX, read.startY, "a player's starting plot");
    // The cities are not read yet, so the number is merely bounded here; readCities checks that
    // the capital is among them.
    read.capital = in.ranged("a player's capital", -1, maxSerial);
    // The three counters must be read before the units and cities, whose ids, groups and homes are
    // checked against them.
    read.nextUnitId = in.ranged("a player's next unit id", 1, maxSerial);
    read.nextCityId = in.ranged("a player's next city id", 1, maxSerial);
    read.nextGroupId = in.ranged("a player's next group id", 1, maxSerial);
    read.options = in.u32();
}

// Units stand on the map, of a known type, with ids the player has handed out, each once; every field
// within the bounds the rules keep.
void readUnits(Reader& in, Player& read, int index)
{
    const InfoTables& tables = infos();
    const Map& m = map();
    // Promotions are kept as bits of a 32-bit mask, so no more than 32 can be told apart whatever
    // the table holds.
    const int promotions = std::min(tables.promotions.size(), 32);
    // The longest build time in the table serves as the common upper bound for build progress. It
    // is worked out once, ahead of the loop.
    int longestBuild = 0;
    for (int b = 0; b < tables.builds.size(); ++b)
        longestBuild = std::max(longestBuild, tables.builds.at(b).time);
    const int unitCount = in.count("units", 4 * unitFields);
    for (int i = 0; i < unitCount; ++i) {
        auto unit = std::make_unique<Unit>();
        unit->id = in.i32();
        unit->type = in.index("a unit type", tables.units.size());
        unit->x = in.i32();
        unit->y = in.i32();
        // Type and plot are checked before the fields below, because the unit's greatest number of
        // moves is asked for next and needs a known type.
        if (unit->type < 0 || m.at(unit->x, unit->y) == nullptr)
            throw DamagedData("a unit of no type or off the map stands at " + std::to_string(unit->x) + ", " +
                              std::to_string(unit->y));
        // The highest damage allowed is one short of maxDamage, so a unit at the full amount is
        // refused.
        unit->damage = in.ranged("a unit's damage", 0, maxDamage - 1);
        unit->moves = in.ranged("a unit's moves", 0, unit->maxMoves());
        unit->experience = in.ranged("a unit's experience", 0, maxStore);
        // A unit starts at level 1 and the bound allows one more per promotion: with 10 promotions
        // in the table the highest level is 11.
        unit->level = in.ranged("a unit's level", 1, 1 + promotions);
        // Groups must come from those already given out: with a next group id of 5, groups 1 to 4
        // are accepted. With a next id of 1 no group fits, so such a player can hold no units.
        unit->group = in.ranged("a unit's group", 1, read.nextGroupId - 1);
        unit->facing = in.ranged("a unit's facing", 0, 7);
        unit->build = in.index("a build", tables.builds.size());
        unit->activity = in.ranged("a unit's activity", 0, activityHolding);
        // The owner is checked further down, once all fields are read and the unit's name for the
        // message can be put together.
        unit->owner = in.i32();
        unit->buildProgress = in.ranged("a unit's build progress", 0, longestBuild);
        unit->targetX = in.i32();
        unit->targetY = in.i32();
        checkPlotOrNone(unit->targetX, unit->targetY, "a unit's target");
        // This shows that the id was once given, not that the city still stands; -1 means no home.
        unit->home = in.ranged("a unit's home city", -1, read.nextCityId - 1);
        unit->promotions = static_cast<std::uint32_t>(in.i32());
        // Bits beyond the table are refused: with 20 promotions, bit 20 and up must be clear. With
        // a full 32 there are no bits to spare, and shifting a 32-bit number by 32 would be
        // undefined, hence the first test.
        if (promotions < 32 && (unit->promotions >> promotions) != 0)
            throw DamagedData("a unit's promotions " + std::to_string(unit->promotions) + " are unknown");
        unit->fortifyTurns = in.ranged("a unit's turns fortified", 0, maxSerial);
        const std::string name = "player " + std::to_string(index) + "'s unit " + std::to_string(unit->id);
        if (unit->owner != index)
            throw DamagedData(name + " names player " + std::to_string(unit->owner) + " as its owner");
        if (unit->id <= 0 || unit->id >= read.nextUnitId)
            throw DamagedData(name + " has an id the player never gave (1 to " +
                              std::to_string(read.nextUnitId - 1) + ")");
        // Without this test emplace would keep the first unit and quietly drop the second.
        if (read.units.count(unit->id) != 0)
            throw DamagedData(name + " is held twice");
        read.units.emplace(unit->id, std::move(unit));
    }
}

// What carries each unit, in unit order: a ship of the same player on the same plot, with room; the goal
// it last found no way to; and the path each keeps, a walk of neighbouring plots on the map (its first step
// is checked when it is used).
void readUnitWays(Reader& in, Player& read)
{
    for (auto& [unitId, unit] : read.units) {
        // Only bounded for now: the ship may have a higher id and its own entry is still to come.
        // The second loop below checks it.
        unit->transport = in.ranged("a unit's ship", -1, maxSerial);
        unit->pathAttack = in.flag();
        // A step is two numbers of four bytes, hence the 8.
        const int steps = in.count("steps of a unit's path", 8, maxGridSide * 4);
        unit->path.reserve(static_cast<std::size_t>(steps));
        for (int i = 0; i < steps; ++i) {
            const int x = in.i32(), y = in.i32();
            const Plot* plot = map().at(x, y);
            // The map may answer with a plot whose own coordinates are not the ones asked for, so
            // they are compared as well. From the second step on, the distance to the step before
            // must be 1, which also refuses a plot repeated in a row.
            if (plot == nullptr || plot->x != x || plot->y != y ||
                (i > 0 && plotDistance(unit->path.back().first, unit->path.back().second, x, y) != 1))
                throw DamagedData("a unit's path steps to " + std::to_string(x) + ", " + std::to_string(y) +
                                  ", off the map or not beside the step before");
            unit->path.emplace_back(x, y);
        }
        unit->noWayX = in.i32();
        unit->noWayY = in.i32();
        checkPlotOrNone(unit->noWayX, unit->noWayY, "a unit's goal without a way");
        unit->noWayTurn = in.ranged("a unit's turn without a way", -1, maxSerial);
        unit->noWayAttack = in.flag();
    }
    // How many units have been found aboard each ship so far, by ship id; an id not seen before
    // starts at 0.
    std::map<int, int> aboard;
    for (const auto& [unitId, unit] : read.units) {
        if (unit->transport < 0)
            continue;
        const auto ship = read.units.find(unit->transport);
        const int domain = unit->info().domain;
        // The order of the tests matters: the ship must be found before it is looked into, and the
        // count goes up last, for a unit that passed all else. With room for 3 the third unit
        // passes and the fourth is refused. As a carrier is of the sea and its load is not, no
        // unit can carry itself and no carrier can be carried.
        if (ship == read.units.end() || ship->second->info().domain != domainSea ||
            ship->second->x != unit->x || ship->second->y != unit->y || domain == domainSea ||
            ++aboard[unit->transport] > ship->second->info().cargo)
            throw DamagedData("unit " + std::to_string(unitId) + "'s ship " +
                              std::to_string(unit->transport) + " cannot carry it");
    }
}

// What a city works on: a unit, building or project the game knows.
OrderData readOrder(Reader& in)
{
    const InfoTables& tables = infos();
    OrderData order;
    order.type = in.ranged("an order's kind", orderTrain, orderCreate);
    // The kind decides which table bounds the item. Anything that is neither training nor
    // constructing falls to the projects, which is why the kind is checked to be in range first.
    const int size = order.type == orderTrain       ? tables.units.size()
                     : order.type == orderConstruct ? tables.buildings.size()
                                                    : tables.projects.size();
    order.data1 = in.index("an order's item", size);
    // -1 gets through the index read as none, but an order has to name something.
    if (order.data1 < 0)
        throw DamagedData("a city's order names nothing to build");
    order.data2 = in.ranged("an order's guard flag", 0, 1);
    order.save = in.flag();
    return order;
}

// Cities stand on the map, know every kind of building, and have ids the player has handed out, each once.
void readCities(Reader& in, Player& read, int index)
{
    const InfoTables& tables = infos();
    const Map& m = map();
    // The leanest city takes twelve four-byte values: nine plain numbers, the lengths of its name
    // and its buildings, and the count of its orders.
    const int cityCount = in.count("cities", 4 * 12);
    for (int i = 0; i < cityCount; ++i) {
        auto city = std::make_unique<City>();
        city->id = in.i32();
        // The owner is not in the block; it follows from the slot the player stands in.
        city->owner = index;
        city->name = in.wide();
        city->x = in.i32();
        city->y = in.i32();
        if (m.at(city->x, city->y) == nullptr)
            throw DamagedData("a city stands off the map at " + std::to_string(city->x) + ", " +
                              std::to_string(city->y));
        city->population = in.ranged("a city's population", 1, maxCityPopulation);
        city->food = in.ranged("a city's food", 0, maxStore);
        city->production = in.ranged("a city's production", 0, maxStore);
        city->culture = in.ranged("a city's culture", 0, maxStore);
        city->turnFounded = in.ranged("a city's founding turn", 0, maxSerial);
        city->buildings = in.block("a city's buildings");
        // Buildings are known by their place in the block, so its length must be that of the
        // game's table.
        if (static_cast<int>(city->buildings.size()) != tables.buildings.size())
            throw DamagedData("a city knows " + std::to_string(city->buildings.size()) +
                              " kinds of buildings, the game has " + std::to_string(tables.buildings.size()));
        city->workedPlots = in.u32();
        // Bits 0 to 20 may be set: a mask of just bit 20 passes, one with bit 21 is refused.
        if ((city->workedPlots >> 21) != 0)
            throw DamagedData("a city's worked plots " + std::to_string(city->workedPlots) +
                              " lie beyond its reach");
        // An order is three four-byte numbers and a flag, 13 bytes in all.
        const int orders = in.count("orders", 13, maxOrders);
        for (int o = 0; o < orders; ++o)
            city->orders.push_back(readOrder(in));
        const std::string name = "player " + std::to_string(index) + "'s city " + std::to_string(city->id);
        if (city->id <= 0 || city->id >= read.nextCityId)
            throw DamagedData(name + " has an id the player never gave (1 to " +
                              std::to_string(read.nextCityId - 1) + ")");
        if (read.cities.count(city->id) != 0)
            throw DamagedData(name + " is held twice");
        read.cities.emplace(city->id, std::move(city));
    }
    // This has to wait until all cities are in. A player without a capital has -1 and passes.
    if (read.capital != -1 && read.cities.count(read.capital) == 0)
        throw DamagedData("player " + std::to_string(index) + "'s capital " + std::to_string(read.capital) +
                          " is not one of its cities");
}

// Each value goes into a local before the message is made, since the order in which arguments are
// evaluated is not fixed and reads placed inside the call could come in the wrong order.
void readMessages(Reader& in, Player& read)
{
    const int messageCount = in.count("messages", 4 * 9);
    for (int i = 0; i < messageCount; ++i) {
        const int turn = in.i32();
        const int length = in.i32();
        const std::wstring text = in.wide();
        const std::string sound = in.narrow();
        const int type = in.i32();
        const std::string icon = in.narrow();
        const int color = in.i32();
        const int x = in.i32();
        const int y = in.i32();
        const bool offArrows = in.flag();
        const bool onArrows = in.flag();
        read.messages.emplace_back(turn, length, text, sound.c_str(), type, icon.c_str(), color, x, y,
                                   offArrows, onArrows);
    }
}

// Groups are the units' own: one per group id, members in unit order.
void groupUnits(Player& read, int index)
{
    // Groups are not written to a save; they are rebuilt from the group number each unit carries.
    // Units 1, 2 and 5 with groups 4, 4 and 7 give group 4 with units 1 and 2, and group 7 with
    // unit 5.
    for (const auto& [unitId, unit] : read.units) {
        // Looking up a number not met before leaves an empty pointer in the map, which the test
        // below takes as the sign to make the group.
        auto& group = read.groups[unit->group];
        if (!group) {
            group = std::make_unique<SelectionGroup>();
            group->id = unit->group;
            group->owner = index;
        }
        group->units.insertAtEnd(IDInfo{index, unitId});
    }
}

// The slot's player becomes the one read, its units back on the engine's map.
void takeOver(Player& slot, Player& read, PendingItems& pending, int index)
{
    // The reset comes first: it takes the old units off the engine's map and frees what the slot
    // held, so the moves below land on empty lists. Any field of a player that is saved must also
    // be copied here, or it would keep its reset value after a load.
    slot.resetState(index);
    slot.alive = read.alive;
    slot.everAlive = read.everAlive;
    slot.human = read.human;
    slot.turnActive = read.turnActive;
    slot.civ = read.civ;
    slot.leader = read.leader;
    slot.team = read.team;
    slot.handicap = read.handicap;
    slot.color = read.color;
    slot.gold = read.gold;
    slot.research = read.research;
    slot.era = read.era;
    slot.startX = read.startX;
    slot.startY = read.startY;
    slot.capital = read.capital;
    slot.nextUnitId = read.nextUnitId;
    slot.nextCityId = read.nextCityId;
    slot.nextGroupId = read.nextGroupId;
    slot.options = read.options;
    slot.units = std::move(read.units);
    // The units are shown once they are in the slot. Moving the map does not move the units
    // themselves, so their addresses stay the same.
    for (auto& [unitId, unit] : slot.units)
        showUnit(*unit);
    slot.cities = std::move(read.cities);
    slot.groups = std::move(read.groups);
    slot.messages = std::move(read.messages);
    // From here the slot owns the popups and frees them by hand; release leaves the holder with
    // empty pointers, so nothing is deleted twice.
    for (auto& popup : pending.popups)
        slot.popups.push_back(popup.release());
    for (auto& talk : pending.talks)
        slot.diplomacy.push_back(talk.release());
}

} // namespace

// Reads the parts in the order writeState wrote them, then builds the groups and hands all of it
// to this slot. The fields come first because the checks on units and cities need the id counters.
void Player::readState(Reader& in)
{
    if (in.i32() != playerTag)
        throw DamagedData("a player block is not this game core's");
    const int version = in.i32();
    if (version < 2 || version > stateVersion)
        throw DamagedData("a player block of version " + std::to_string(version) +
                          " is not this game core's");
    // Taken from the address, so it holds even if this player's id has not been set yet.
    const int index = slotIndex(*this);
    // Read whole into a scratch player first: a damaged block leaves this one as it was.
    Player read;
    readFields(in, read, index);
    readUnits(in, read, index);
    readCities(in, read, index);
    readMessages(in, read);
    // A version 2 block has nothing here, so the player ends up with no waiting popups or talks,
    // whatever the slot held before.
    PendingItems pending = version >= 3 ? readPending(in) : PendingItems{};
    // Older blocks end before this part; their units keep the values a new unit starts with.
    if (version >= 4)
        readUnitWays(in, read);
    // Done on the scratch player, after the units are known and before they are moved out of it.
    groupUnits(read, index);
    takeOver(*this, read, pending, index);
}

} // namespace gk

namespace {

// The cast is not checked at run time: it holds because the players the engine is given are the
// game core's own gk::Player objects. The overloads below follow the same rule.
gk::Player& self(GkPlayer* player)
{
    return *static_cast<gk::Player*>(player);
}

const gk::Player& self(const GkPlayer* player)
{
    return *static_cast<const gk::Player*>(player);
}

gk::Team& self(GkTeam* team)
{
    return *static_cast<gk::Team*>(team);
}

// Gives the item at the iterator's position and moves the iterator one on. In reverse, position 0
// of five items is the fifth. Past the end it returns null and leaves the iterator alone, so
// further calls return null too. The position is a plain count, not an id, so adding or removing
// items during a walk shifts those behind.
template <typename Map> typename Map::mapped_type::pointer nth(const Map& items, int* iterator, bool reverse)
{
    if (iterator == nullptr || *iterator < 0 || *iterator >= static_cast<int>(items.size()))
        return nullptr;
    auto it = items.begin();
    std::advance(it, reverse ? static_cast<int>(items.size()) - 1 - *iterator : *iterator);
    ++*iterator;
    return it->second.get();
}

} // namespace

void GkPlayer::read(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Reader in(*stream);
    self(this).readState(in);
    // The players come last of the game's objects: now every unit and city can stand on its plot, where
    // each must be able to stand.
    if (&self(this) == &gk::player(gk::maxPlayers - 1)) {
        // Units and cities are put on their plots before the check, which looks at how they stand
        // together. This hangs on the last slot being read last: until then the plots are not
        // filled from the new players.
        gk::placeOnPlots();
        gk::unitRules().checkPlacements();
    }
}

void GkPlayer::write(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Writer out(*stream);
    self(this).writeState(out);
}

// Fills a slot from the game's set-up. The reset comes first, so a number without a set-up slot
// leaves an empty player.
void GkPlayer::init(int player)
{
    gk::Player& p = self(this);
    p.resetState(player);
    const gk::InitCore::Slot* slot = gk::initCore().slot(player);
    if (slot == nullptr)
        return;
    // Without barbarians their slot stays empty.
    const bool playing = (slot->status == SS_COMPUTER || slot->status == SS_TAKEN) &&
                         gk::infos().civilizations.has(slot->civ) &&
                         !(player == gk::barbarianPlayer && gk::gameOption("GAMEOPTION_NO_BARBARIANS"));
    // A slot in play begins both alive and as having been alive; the two part when a player dies.
    p.alive = p.everAlive = playing;
    p.human = slot->status == SS_TAKEN;
    p.civ = playing ? slot->civ : -1;
    p.leader = playing ? slot->leader : -1;
    // The team is forced into the valid range because it is used as an index and as a bit number
    // further down.
    p.team = playing ? std::clamp(slot->team, 0, gk::maxTeams - 1) : -1;
    p.handicap = slot->handicap;
    // A colour chosen in the set-up wins, then the civilization's default; a slot not in play and
    // without a choice has -1.
    p.color =
        slot->color >= 0 ? slot->color : (playing ? gk::infos().civilizations.at(p.civ).defaultColor : -1);
    p.gold = playing ? gk::infos().handicaps.at(slot->handicap).startingGold : 0;
    // Options that are on by default each set the bit of their number: option 3 adds 8. isOption
    // and setOption use the same numbering.
    if (playing)
        for (int i = 0; i < gk::infos().playerOptions.size(); ++i)
            if (gk::infos().playerOptions.at(i).defaultValue)
                p.options |= 1u << i;
    // The barbarians start at war with all other teams. War is kept in both teams' masks, so both
    // are set, and their own team is passed over, as Team::readState refuses a team at war with
    // itself. The teams must have been reset before this, since their reset clears the wars.
    if (playing && player == gk::barbarianPlayer)
        for (int t = 0; t < gk::maxTeams; ++t)
            if (t != p.team) {
                gk::team(p.team).wars |= 1u << t;
                gk::team(t).wars |= 1u << p.team;
            }
}

// clang-format off
bool GkPlayer::isAlive() const { return self(this).alive; }
bool GkPlayer::isHuman() const { return self(this).human; }
bool GkPlayer::isBarbarian() const { return self(this).id == gk::barbarianPlayer; }
bool GkPlayer::isTurnActive() const { return self(this).turnActive; }
int GkPlayer::getID() const { return self(this).id; }
int GkPlayer::getCivilizationType() const { return self(this).civ; }
int GkPlayer::getTeam() const { return self(this).team; }
int GkPlayer::getCurrentEra() const { return self(this).era; }
int GkPlayer::getCurrentResearch() const { return self(this).research; }
int GkPlayer::getNumCities() const { return static_cast<int>(self(this).cities.size()); }
int GkPlayer::getNumUnits() const { return static_cast<int>(self(this).units.size()); }
// Begins the walk at position 0 and then does the same as nextUnit. The caller keeps the iterator
// and passes the same direction each time; a null iterator gives null.
GkUnit* GkPlayer::firstUnit(int* iterator, bool reverse) const { if (iterator) *iterator = 0; return nth(self(this).units, iterator, reverse); }
GkUnit* GkPlayer::nextUnit(int* iterator, bool reverse) const { return nth(self(this).units, iterator, reverse); }
GkCity* GkPlayer::getCapitalCity() const { return self(this).city(self(this).capital); }
GkUnit* GkPlayer::getUnit(int id) const { return self(this).unit(id); }
GkCity* GkPlayer::getCity(int id) const { return self(this).city(id); }
int GkPlayer::getPlayerColor() const { return self(this).color; }
const std::list<GkPopupInfo*>& GkPlayer::getPopups() const { return self(this).popups; }
const std::list<GkTalkingHeadMessage>& GkPlayer::getGameMessages() const { return self(this).messages; }
const std::list<GkDiploParameters*>& GkPlayer::getDiplomacy() const { return self(this).diplomacy; }
// clang-format on

void GkPlayer::setTurnActive(bool active, bool)
{
    self(this).turnActive = active;
}

std::wstring GkPlayer::getName(unsigned form) const
{
    const gk::Player& p = self(this);
    const gk::InitCore::Slot* slot = gk::initCore().slot(p.id);
    // A name given in the set-up goes before the leader's own, and it is returned as it stands,
    // whatever form is asked for.
    if (slot != nullptr && !slot->leaderName.empty())
        return slot->leaderName;
    return gk::infos().leaders.at(p.leader).getDescription(form);
}

std::wstring GkPlayer::getCivilizationShortDescription(unsigned form) const
{
    const gk::Player& p = self(this);
    const gk::InitCore::Slot* slot = gk::initCore().slot(p.id);
    // As with the leader's name, the set-up's text goes first. The form has no effect on either
    // answer.
    if (slot != nullptr && !slot->civShortDesc.empty())
        return slot->civShortDesc;
    (void)form;
    return gk::infos().civilizations.at(p.civ).shortDescription;
}

int GkPlayer::getTotalPopulation() const
{
    int total = 0;
    for (const auto& [id, city] : self(this).cities)
        total += city->population;
    return total;
}

void GkPlayer::getGlobeLayerColors(int, int, std::vector<GkColor>& colors, std::vector<int>& indicators) const
{
    // Each plot in the owner's colour, where this player's team has seen it.
    const gk::Player& viewer = self(this);
    const auto& plots = gk::map().plots;
    // One colour per plot, at the plot's own index. Plots without an owner or not yet seen keep
    // the default colour, and the indicators stay empty.
    colors.assign(plots.size(), GkColor{});
    indicators.clear();
    for (std::size_t i = 0; i < plots.size(); ++i) {
        const gk::Plot& plot = plots[i];
        // The owner is tested first, since it is used below to look up a player and -1 names none.
        if (plot.owner < 0 || !plot.revealedTo(viewer.team))
            continue;
        // The colour is found in two steps: the owner's player colour names a set, and that set's
        // primary entry names the colour itself.
        const gk::PlayerColorInfo& color = gk::infos().playerColors.at(gk::player(plot.owner).color);
        colors[i] = gk::infos().colors.at(color.primary).color;
    }
}

void GkPlayer::updateHuman()
{
    // Only a taken slot counts as human, the same rule init uses, so this can be called again
    // after the slot's status changes.
    self(this).human = gk::initCore().getSlotStatus(self(this).id) == SS_TAKEN;
}

bool GkPlayer::isOption(int option) const
{
    // Options are bits of a 32-bit mask. The range is tested before the shift, as shifting by a
    // negative number or by 32 is undefined; an option outside it reads as off.
    return option >= 0 && option < 32 && (self(this).options >> option & 1u) != 0;
}

void GkPlayer::setOption(int option, bool on)
{
    // An option outside the mask is ignored, in line with isOption, which reports it as off.
    if (option < 0 || option >= 32)
        return;
    std::uint32_t& options = self(this).options;
    options = on ? (options | 1u << option) : (options & ~(1u << option));
}

// The player owns the popup from here on and deletes it on reset or at its end, so it must come
// from new and must not be freed by the caller. At the front it is the next one popFrontPopup
// gives.
void GkPlayer::addPopup(GkPopupInfo* info, bool front)
{
    if (info == nullptr)
        return;
    auto& popups = self(this).popups;
    if (front)
        popups.push_front(info);
    else
        popups.push_back(info);
}

// Ownership passes to the caller: once off the list, the player no longer deletes the popup. An
// empty list gives null.
GkPopupInfo* GkPlayer::popFrontPopup()
{
    auto& popups = self(this).popups;
    if (popups.empty())
        return nullptr;
    GkPopupInfo* info = popups.front();
    popups.pop_front();
    return info;
}

void GkPlayer::addMessage(const GkTalkingHeadMessage& message)
{
    // The log keeps the latest hundred, whoever adds to it.
    auto& messages = self(this).messages;
    // Room is made before adding: with 100 held, the oldest goes and the new one makes 100 again.
    if (messages.size() >= 100)
        messages.pop_front();
    messages.push_back(message);
}

// The talk belongs to the player from here on, as a popup does. Talks are added at the back and
// taken from the front, so the oldest comes first.
void GkPlayer::addDiplomacy(GkDiploParameters* parameters)
{
    if (parameters != nullptr)
        self(this).diplomacy.push_back(parameters);
}

// The caller owns the talk it gets and has to free it; null means none is waiting.
GkDiploParameters* GkPlayer::popFrontDiplomacy()
{
    auto& diplomacy = self(this).diplomacy;
    if (diplomacy.empty())
        return nullptr;
    GkDiploParameters* parameters = diplomacy.front();
    diplomacy.pop_front();
    return parameters;
}

GkPlayerAI& GkPlayerAI::getPlayerNonInl(int player)
{
    return gk::player(player);
}

int GkPlayerAI::AI_getGreeting(int) const
{
    // Looked up by its type name, so the answer follows the loaded tables; the other player makes
    // no difference.
    return gk::infos().typeIndex("AI_DIPLOCOMMENT_GREETINGS");
}

int GkPlayerAI::AI_maxGoldTrade(int) const
{
    // Gold may be below zero, as readFields allows, and a player in debt offers 0 rather than a
    // negative sum.
    return std::max(self(this).gold, 0);
}

int GkPlayerAI::AI_maxGoldPerTurnTrade(int) const
{
    // A tenth of the gold held, rounded down: 57 gives 5, and less than 10 gives 0. Debt gives 0
    // as well.
    return std::max(self(this).gold / 10, 0);
}

GkTeam::~GkTeam() = default;

void GkTeam::read(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Reader in(*stream);
    // Unlike the players' read there is no closing step here; the checks all lie within the team's
    // own block.
    self(this).readState(in);
}

void GkTeam::write(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Writer out(*stream);
    self(this).writeState(out);
}

void GkTeam::init(int team)
{
    // Clears contacts and wars too, so it has to run before GkPlayer::init, which enters the
    // barbarians' wars.
    self(this).resetState(team);
}

GkTeamAI& GkTeamAI::getTeamNonInl(int team)
{
    return gk::team(team);
}
