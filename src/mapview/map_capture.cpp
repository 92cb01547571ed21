/*
 * Copies the game core's map, players, cities, units and battles into one MapSnapshot that the
 * MapCapture keeps and reuses. capture() runs its passes in a fixed order: the map's size comes
 * first because it sizes the plot list and keys the battle map, battles come before plots because
 * stack heads look them up, and unit traces are appended to the stacks at the end. Cities go
 * through a cache that outlives a capture, with a stamp telling which entries were met this time.
 * Battles, effects and traces come from the engine's root interface and are left out when there is
 * none.
 */
#include "mapview/map_capture.hpp"

#include "gamecore/sdk/GkGameCore.h"
#include "iface/utility.hpp"
#include "platform/clock.hpp"
#include "platform/text.hpp"
#include "texts/game_text.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <list>

namespace vrn::mapview {

namespace {

using Snapshot = mapview::MapSnapshot;

// The 64-bit key of a unit or a city: the owner in the high half, the id in the low half.
uint64_t ownerKey(int owner, int id)
{
    // Both parts pass through uint32_t so that a negative value does not spread its sign bits into
    // the other half. Owner 2 and id 5 give 0x0000000200000005.
    return (uint64_t(uint32_t(owner)) << 32) | uint64_t(uint32_t(id));
}

float secondsSince(int64_t now, int64_t then)
{
    // The difference is taken in 64-bit nanoseconds before going to floating point, so large clock
    // values do not cost precision: 1500000000 apart gives 1.5.
    return float(double(now - then) / 1e9);
}

std::array<float, 3> rgbOf(const GkColor& colour)
{
    return {colour.r, colour.g, colour.b};
}

// A player colour's primary or secondary colour; white when the game core has none.
std::array<float, 3> playerColour(GkGlobals& globals, int playerColor, bool primary)
{
    if (playerColor < 0 || playerColor >= globals.getNumPlayerColorInfos())
        return {1, 1, 1};
    const GkPlayerColorInfo& info = globals.getPlayerColorInfo(playerColor);
    const int type = primary ? info.getColorTypePrimary() : info.getColorTypeSecondary();
    if (type < 0 || type >= globals.getNumColorInfos())
        return {1, 1, 1};
    return rgbOf(globals.getColorInfo(type).getColor());
}

// The animation of the work a unit is doing: from its build's entity event, by its first path type.
int32_t buildAnimationOf(GkGlobals& globals, const GkUnit& unit)
{
    const int build = unit.getBuildType();
    if (build == -1)
        return -1;
    const int event = globals.getBuildInfo(build).getEntityEvent();
    if (event < 0)
        return -1;
    const GkEntityEventInfo& info = globals.getEntityEventInfo(event);
    // An event without animation paths gets the same 53 as a path type not listed below; a first
    // path type of 31 gives 56.
    if (info.getAnimationPathCount() < 1)
        return 53;
    switch (info.getAnimationPathType(0)) {
    case 29:
        return 50;
    case 31:
        return 56;
    case 32:
        return 59;
    case 33:
        return 62;
    case 34:
        return 65;
    default:
        return 53;
    }
}

// The leading decimal integer of a text after blanks; 0 when no digit leads.
int32_t leadingNumber(std::string_view text)
{
    // The value saturates at INT32_MAX instead of overflowing; the 64-bit accumulator has room for
    // the one step past it. "12 x" gives 12, while "-3" gives 0 because a sign is not accepted.
    size_t at = 0;
    while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
        ++at;
    int64_t value = 0;
    for (; at < text.size() && text[at] >= '0' && text[at] <= '9'; ++at)
        value = std::min<int64_t>(value * 10 + (text[at] - '0'), INT32_MAX);
    return int32_t(value);
}

iface::Utility* rootInterface()
{
    // The engine's root is the one the game core was given; every capture runs inside the engine.
    return static_cast<iface::Utility*>(GkGlobals::getInstance().getDLLIFaceNonInl());
}

} // namespace

MapCapture::MapCapture(const assets::AssetResolver& resolver) : resolver(resolver)
{}

// The returned reference is to the member that the next capture overwrites, so a caller that needs
// the data longer must copy it.
const Snapshot& MapCapture::capture(iface::Interface* selection)
{
    if (!cataloguesLoaded)
        loadArtCatalogues();
    captureMap();
    capturePlayers();
    captureGreatWall();

    // Resets every plot to its defaults, so a plot that capturePlots skips keeps nothing from the
    // previous capture. It must follow captureMap, which sets the size.
    snapshot.plots.assign(size_t(std::max(0, snapshot.width)) * size_t(std::max(0, snapshot.height)), {});
    snapshot.unitStacks.clear();
    snapshot.cities.clear();
    const int64_t now = platform::steadyClock().now().count();
    captureBattles(now);
    // The stamp moves on before the plots are walked: captureCity writes it into each entry it
    // meets, and the erase afterwards drops entries still holding an older one, such as a city
    // that is gone or has changed owner.
    ++stamp;
    capturePlots(selection, now);
    std::erase_if(cityCache, [this](const auto& entry) { return entry.second.seenStamp != stamp; });
    captureTraces(now);
    return snapshot;
}

void MapCapture::captureMap()
{
    GkGlobals& globals = GkGlobals::getInstance();
    const GkMap& map = globals.getMap();
    snapshot.width = map.getGridWidth();
    snapshot.height = map.getGridHeight();
    snapshot.wrapX = map.isWrapX();
    snapshot.wrapY = map.isWrapY();
    snapshot.plotSize = globals.getPLOT_SIZE();
    const int landscape = globals.getActiveLandscapeID();
    if (landscape >= 0 && landscape < globals.getNumLandscapeInfos()) {
        const GkLandscapeInfo& info = globals.getLandscapeInfo(landscape);
        snapshot.hillScale = info.getHillScale();
        snapshot.peakScale = info.getPeakScale();
    }
    snapshot.turn = globals.getGame().getGameTurn();
    std::wstring date;
    GkGameTextMgr::GetInstance().setTimeStr(date, snapshot.turn, false);
    snapshot.date = texts::gameTextToPlain(date);
}

void MapCapture::capturePlayers()
{
    GkGlobals& globals = GkGlobals::getInstance();
    GkGame& game = globals.getGame();
    // The index in this list is the player id, so dead players keep an entry, with alive false and
    // the other fields at their defaults.
    snapshot.players.assign(size_t(std::max(0, globals.getMAX_PLAYERS())), {});
    for (int k = 0; k < int(snapshot.players.size()); ++k) {
        const GkPlayerAI& player = GkPlayerAI::getPlayerNonInl(k);
        Snapshot::Player& out = snapshot.players[size_t(k)];
        out.alive = player.isAlive();
        if (!out.alive)
            continue;
        out.primary = playerColour(globals, player.getPlayerColor(), true);
        out.secondary = playerColour(globals, player.getPlayerColor(), false);
        out.name = platform::utf8FromWide(player.getName(0));
        out.civilization = platform::utf8FromWide(player.getCivilizationShortDescription(0));
        out.score = game.getPlayerScore(k);
        out.cityCount = player.getNumCities();
        out.barbarian = k == globals.getBARBARIAN_PLAYER();
    }
}

// Collects the border edges of the land that a listed city's owner holds in that city's area. Each
// edge is stored as a plot and a direction d: 0 is y + 1, 1 is x + 1, 2 is y - 1 and 3 is x - 1.
void MapCapture::captureGreatWall()
{
    // One pass per (owner, area): a second city of the same owner in the same area would only find the
    // same segments again and draw every wall piece twice.
    static constexpr int dx[4] = {0, 1, 0, -1};
    static constexpr int dy[4] = {1, 0, -1, 0};
    const GkMap& map = GkGlobals::getInstance().getMap();
    snapshot.greatWall.clear();
    std::vector<std::pair<int, int>> walked;
    for (const auto& [cx, cy] : greatWallCities) {
        const GkPlot* cityPlot = map.plot(cx, cy);
        if (!cityPlot || cityPlot->getOwner() == -1)
            continue;
        const int owner = cityPlot->getOwner();
        const int area = cityPlot->getAreaIdForGreatWall();
        if (std::find(walked.begin(), walked.end(), std::pair{owner, area}) != walked.end())
            continue;
        walked.emplace_back(owner, area);
        for (int i = 0; i < map.numPlots(); ++i) {
            const GkPlot* p = map.plotByIndex(i);
            if (!p || p->getOwner() != owner || p->isWater() || p->getAreaIdForGreatWall() != area)
                continue;
            for (uint8_t d = 0; d < 4; ++d) {
                // An edge counts only towards a land plot with another owner, unowned land
                // included; water and a missing neighbour get no wall.
                const GkPlot* n = map.plot(p->getX() + dx[d], p->getY() + dy[d]);
                if (n && !n->isWater() && n->getOwner() != owner)
                    snapshot.greatWall.push_back({p->getX(), p->getY(), d});
            }
        }
    }
}

void MapCapture::captureBattles(int64_t now)
{
    std::vector<iface::Entities::Action> battles;
    if (iface::Utility* root = rootInterface())
        root->entities.snapshotActions(battles);
    snapshot.actions.clear();
    battleMap_.clear();
    // Held in 64 bits so that y * width + x is computed without int overflow. capturePlots builds
    // the same index, and the two must stay alike for the lookups to work.
    const int64_t width = snapshot.width;
    for (const iface::Entities::Action& battle : battles) {
        Snapshot::Action& out = snapshot.actions.emplace_back();
        out.battle = battle.battle;
        out.age = secondsSince(now, battle.time);
        out.slices = battle.slices;
        out.attackerX = battle.attackerX;
        out.attackerY = battle.attackerY;
        out.defenderX = battle.defenderX;
        out.defenderY = battle.defenderY;
        for (const iface::Entities::Action::Round& round : battle.rounds)
            out.rounds.push_back(
                {uint8_t(round.ranged ? 1 : 0), round.killed0, round.killed1, round.alive0, round.alive1});
        out.otherUnitEvents = battle.recentEvent44Units;
        // The plot entries refer to the action by index, which stays valid while the list grows.
        // Both plots of a battle get an entry, true marking the attacker; where two battles share
        // a plot, the later one in the list replaces the earlier.
        const int32_t index = int32_t(snapshot.actions.size() - 1);
        battleMap_[int64_t(battle.attackerY) * width + battle.attackerX] = {battle.attacker.owner,
                                                                            battle.attacker.id, index, true};
        battleMap_[int64_t(battle.defenderY) * width + battle.defenderX] = {battle.defender.owner,
                                                                            battle.defender.id, index, false};
    }
}

int32_t MapCapture::unitModelIndex(const GkArtInfoUnit& art)
{
    const int32_t index = modelArtIndex(&art, art.getNIF(), art.getKFM(), art.getScale(), art.getShadowNIF(),
                                        art.getShadowAttachNode(), art.getShadowScale());
    snapshot.modelArt[size_t(index)].actAsRanged = art.getActAsRanged();
    return index;
}

namespace {

// What a plot shows: its terrain, feature, owner, improvement, route, bonus and rivers, and what the team
// knows of it.
void capturePlotFields(GkPlot& p, Snapshot::Plot& plot, int team)
{
    // Terrain, owner and the rest are copied whether or not the team has seen the plot, so users
    // of the snapshot must look at revealed and visible themselves. Only the yields are held back
    // on unrevealed plots.
    plot.terrain = int16_t(p.getTerrainType());
    plot.feature = int16_t(p.getFeatureType());
    plot.owner = int16_t(p.getOwner());
    plot.improvement = int16_t(p.getImprovementType());
    plot.route = int16_t(p.getRouteType());
    plot.variety = uint8_t(std::max(0, p.getFeatureVariety()));
    plot.bonus = int16_t(p.getBonusType(team));
    plot.water = p.isWater();
    plot.hills = p.isHills();
    plot.peak = p.isPeak();
    plot.riverNorth = p.isNOfRiver();
    plot.riverWest = p.isWOfRiver();
    // A team of -1 means no viewing team, and then the whole map counts as seen.
    plot.revealed = team == -1 || p.isRevealed(team, false);
    plot.visible = team == -1 || p.isVisible(team, false);
    if (plot.revealed) {
        for (int k = 0; k < 3; ++k)
            plot.yields[size_t(k)] = uint8_t(std::clamp(p.getYield(k), 0, 255));
    }
}

// The city's billboard: name, size, production and the bars with their colours.
void refreshCityInfo(GkCity& city, Snapshot::City& record)
{
    // The record lives in the city cache, so where the core gives no colour or fewer than two bar
    // values, the earlier value stays. The text and the lists are reused, and cleared between
    // calls so nothing carries over from one field to the next.
    GkGameTextMgr& texts = GkGameTextMgr::GetInstance();
    std::wstring text;
    texts.buildCityBillboardCityNameString(text, &city);
    record.name = texts::convertGameText(text, false);
    text.clear();
    texts.buildCityBillboardCitySizeString(text, &city, GkColor{1, 1, 1, 1});
    record.size = leadingNumber(texts::convertGameText(text, false));
    text.clear();
    texts.buildCityBillboardProductionString(text, &city);
    record.production = texts::convertGameText(text, true);
    GkColor icon, number;
    city.getCityBillboardSizeIconColors(icon, number);
    record.sizeColour = rgbOf(icon);
    record.sizeTextColour = rgbOf(number);
    std::vector<GkColor> colours;
    texts.getCityBillboardFoodbarColors(&city, colours);
    if (!colours.empty())
        record.foodBarColour = rgbOf(colours.front());
    colours.clear();
    texts.getCityBillboardProductionbarColors(&city, colours);
    if (!colours.empty())
        record.productionBarColour = rgbOf(colours.front());
    std::vector<float> bar;
    if (city.getFoodBarPercentages(bar) && bar.size() >= 2)
        record.foodBar = {bar[0], bar[1]};
    bar.clear();
    if (city.getProductionBarPercentages(bar) && bar.size() >= 2)
        record.productionBar = {bar[0], bar[1]};
}

} // namespace

// Gathers the values that hold for the whole walk in PlotPass first, so that units on different
// plots are judged by the same effects, team and time.
void MapCapture::capturePlots(iface::Interface* selection, int64_t now)
{
    GkGlobals& globals = GkGlobals::getInstance();
    GkGame& game = globals.getGame();
    const GkMap& map = globals.getMap();
    PlotPass pass;
    pass.selection = selection;
    pass.now = now;
    pass.team = game.getActiveTeam();
    pass.activePlayer = game.getActivePlayer();
    iface::Utility* root = rootInterface();
    if (root)
        root->entities.snapshotEffects(pass.effects);
    pass.singleModel = root && root->getGraphicOption(0);

    for (int i = 0; i < map.numPlots(); ++i) {
        GkPlot* p = map.plotByIndex(i);
        if (!p)
            continue;
        const int x = p->getX(), y = p->getY();
        // Keeps the index below within snapshot.plots. With a width of 80, x = 5 and y = 2 give
        // 165.
        if (x < 0 || y < 0 || x >= snapshot.width || y >= snapshot.height)
            continue;
        const int64_t plotIndex = int64_t(y) * snapshot.width + x;
        Snapshot::Plot& plot = snapshot.plots[size_t(plotIndex)];
        capturePlotFields(*p, plot, pass.team);
        if (p->getNumUnits() > 0)
            captureUnitStack(*p, plot, plotIndex, pass);
        if (GkCity* city = p->getPlotCity())
            captureCity(*city, x, y, pass);
    }
}

// The unit that stands for a stack: one of a battle in progress, else an aircraft with an effect, else
// the first visible unit of the plot's own domain, else the first visible one.
GkUnit* MapCapture::stackHead(GkPlot& p, bool water, int64_t plotIndex, const PlotPass& pass,
                              int& count) const
{
    // Candidates are chosen in steps, each later one overwriting head. count takes in visible
    // units only, whichever unit ends up as head.
    const int units = p.getNumUnits();
    const int team = pass.team;
    auto visible = [team](const GkUnit* unit) {
        return unit && (team == -1 || !unit->isInvisible(team, false, true));
    };
    GkUnit* head = nullptr;
    GkUnit* firstVisible = nullptr;
    count = 0;
    for (int u = 0; u < units; ++u) {
        GkUnit* unit = p.getUnitByIndex(u);
        if (!visible(unit))
            continue;
        ++count;
        if (!firstVisible)
            firstVisible = unit;
        const bool sea = unit->getDomainType() == 0;
        if (!head && sea == water)
            head = unit;
    }
    if (!head)
        head = firstVisible;
    // The fighting unit is matched by owner and id without the visibility test, so it can become
    // head even when count is 0.
    if (const auto battle = battleMap_.find(plotIndex); battle != battleMap_.end()) {
        for (int u = 0; u < units; ++u) {
            GkUnit* unit = p.getUnitByIndex(u);
            if (unit && unit->getOwner() == battle->second.owner && unit->getID() == battle->second.id) {
                head = unit;
                break;
            }
        }
    }
    // Runs last, so an aircraft with an effect replaces any head chosen above, a battle's unit
    // included. There is no break: of several, the last in plot order wins.
    for (int u = 0; u < units; ++u) {
        GkUnit* unit = p.getUnitByIndex(u);
        if (!visible(unit) || unit->getDomainType() != 1)
            continue;
        const IDInfo id{unit->getOwner(), unit->getID()};
        if (std::any_of(pass.effects.begin(), pass.effects.end(),
                        [&id](const iface::Entities::Effect& effect) { return effect.unit == id; }))
            head = unit;
    }
    return head;
}

void MapCapture::captureUnitStack(GkPlot& p, const Snapshot::Plot& plot, int64_t plotIndex,
                                  const PlotPass& pass)
{
    int count = 0;
    GkUnit* head = stackHead(p, plot.water, plotIndex, pass, count);
    // A plot whose units are all hidden from the team, with no battle unit, adds no stack. A
    // negative owner is turned away too, as stackModels looks the player up by it.
    if (!head || head->getOwner() < 0)
        return;
    const int x = p.getX(), y = p.getY(), units = p.getNumUnits();
    Snapshot::UnitStack& stack = snapshot.unitStacks.emplace_back();
    stack.unitId = head->getID();
    // The battle is compared with the head again because an aircraft may have taken the fighting
    // unit's place; such a stack gets no action.
    if (const auto battle = battleMap_.find(plotIndex); battle != battleMap_.end() &&
                                                        battle->second.owner == head->getOwner() &&
                                                        battle->second.id == head->getID()) {
        stack.actionIndex = battle->second.action;
        stack.attacker = battle->second.attacker;
    }
    if (iface::Interface* selection = pass.selection) {
        for (int u = 0; u < units && !stack.selected; ++u) {
            GkUnit* unit = p.getUnitByIndex(u);
            stack.selected = unit && selection->isUnitSelected(unit);
        }
        if (stack.selected) {
            // The state is set only on the plot where the selection's head unit stands: 0 when it
            // cannot move, 1 when it has moved but still can, 2 when it can move and has not yet.
            // Otherwise it keeps its default.
            const GkUnit* selected = selection->getHeadSelectedUnit();
            if (selected && selected->getX() == x && selected->getY() == y &&
                selected->getOwner() == pass.activePlayer)
                stack.state = !selected->canMove() ? 0 : selected->hasMoved() ? 1 : 2;
        }
    }
    stack.x = x;
    stack.y = y;
    stack.owner = head->getOwner();
    stack.visualOwner = head->getVisualOwner(pass.team);
    stack.air = head->getDomainType() == 1;
    stack.facing = head->getFacingDirection(false);
    if (head->isWaiting()) {
        // The entity interface files each unit's events under the unit object's address.
        const auto event = iface::Entities::unitEvents.find(uint64_t(reinterpret_cast<uintptr_t>(head)));
        // A waiting unit with no recorded event gets -1 and so counts as waiting.
        const int last = event == iface::Entities::unitEvents.end() ? -1 : event->second;
        stack.waiting = last == -1 || last == 4 || last == 5 || last == 9 || last == 10;
    }
    stack.buildAnimation = buildAnimationOf(GkGlobals::getInstance(), *head);
    // No break here, so when several effects name the same unit the last in the list is the one
    // kept.
    for (const iface::Entities::Effect& effect : pass.effects) {
        if (effect.unit != IDInfo{stack.owner, stack.unitId})
            continue;
        stack.effectKind = effect.kind;
        stack.effectAge = secondsSince(pass.now, effect.time);
        stack.effectStamp = effect.time;
        stack.effectDuration = effect.duration;
        stack.effectX = effect.x;
        stack.effectY = effect.y;
        stack.effectType = effect.effectName;
    }
    stack.count = count;
    const int maxHp = head->maxHitPoints();
    // A maximum of zero counts as full health, which avoids the division; 50 of 100 gives 0.5.
    stack.health = maxHp > 0 ? float(head->currHitPoints()) / float(maxHp) : 1.0f;
    if (const char* button = head->getButton())
        stack.button = button;
    stackModels(*head, pass.singleModel, stack);
}

// The models of a stack's members: the unit's group definitions in order, each as often as it is required,
// then round the definitions until the group is full.
void MapCapture::stackModels(GkUnit& head, bool singleModel, Snapshot::UnitStack& stack)
{
    const size_t members = singleModel ? 1 : size_t(std::clamp(head.getGroupSize(), 1, 12));
    const int definitions = head.getGroupDefinitions();
    // Without definitions there is nothing to list, and the modulo further down would divide by
    // zero.
    if (definitions < 1)
        return;
    std::vector<int> listed;
    for (int d = 0; d < definitions && listed.size() < members; ++d)
        for (int r = head.getUnitGroupRequired(d); r > 0 && listed.size() < members; --r)
            listed.push_back(d);
    // Counts on from the current length: with two definitions requiring 1 and 2 and five members,
    // the list is 0, 1, 1 and is then filled with 1 and 0.
    while (listed.size() < members)
        listed.push_back(int(listed.size() % size_t(definitions)));
    const int era = GkPlayerAI::getPlayerNonInl(stack.owner).getCurrentEra();
    // A definition without art is skipped, so the stack can end up with fewer models than members.
    for (const int member : listed)
        if (const GkArtInfoUnit* art = head.getArtInfo(member, era))
            stack.models.push_back(unitModelIndex(*art));
}

// A city's record comes from the cache while its turn and viewer stand; one cached city in 64 is read
// again in full each capture, and a city the core marked dirty at once.
void MapCapture::captureCity(GkCity& city, int x, int y, PlotPass& pass)
{
    const int owner = city.getOwner();
    CityCacheEntry& entry = cityCache[ownerKey(owner, city.getID())];
    bool full = true;
    if (entry.city == &city && entry.cachedPlayer == pass.activePlayer && entry.cachedTurn == snapshot.turn) {
        // Spreads the full reads over the captures: at stamp 130 the hits numbered 2, 66 and 130
        // are read again, at stamp 131 the ones after them. While the order of hits holds, 64
        // captures cover them all.
        full = uint64_t(pass.cityHits) % 64 == stamp % 64;
        ++pass.cityHits;
    }
    entry.city = &city;
    entry.cachedTurn = snapshot.turn;
    entry.cachedPlayer = pass.activePlayer;
    entry.seenStamp = stamp;
    Snapshot::City& record = entry.record;
    record.x = x;
    record.y = y;
    record.owner = owner;
    record.capital = owner >= 0 && GkPlayerAI::getPlayerNonInl(owner).getCapitalCity() == &city;
    // Clearing the flag uses up the core's mark, so the refresh has to go with it, or the change
    // would be missed until the next full read.
    if (full || city.isInfoDirty()) {
        city.setInfoDirty(false);
        refreshCityInfo(city, record);
    }
    if (full || city.isLayoutDirty()) {
        city.setLayoutDirty(false);
        refreshCityLayout(city, record);
    }
    snapshot.cities.push_back(record);
}

// The city's visible buildings and walls, and its generic buildings' list.
void MapCapture::refreshCityLayout(GkCity& city, Snapshot::City& record)
{
    GkGlobals& globals = GkGlobals::getInstance();
    const int owner = city.getOwner();
    record.buildings.clear();
    record.walls.clear();
    // The core's graphics flag is forced on just for getVisibleBuildings and then put back, so no
    // early return may be placed between the two calls.
    const bool graphics = globals.IsGraphicsInitialized();
    globals.SetGraphicsInitialized(true);
    std::list<int> buildings;
    int genericCount = 0;
    city.getVisibleBuildings(buildings, genericCount);
    globals.SetGraphicsInitialized(graphics);
    record.genericCount = genericCount;
    const int era = owner >= 0 ? GkPlayerAI::getPlayerNonInl(owner).getCurrentEra() : 0;
    for (const int building : buildings)
        if (const GkArtInfoBuilding* art = city.getBuildingArtInfo(building)) {
            const char* lsystem = art->getLSystemName();
            // The model index is handed over as a callable, so modelArtIndex runs only if
            // classifyBuilding asks for it. The callable captures locals by reference and must not
            // be kept past this loop step.
            classifyBuilding(
                lsystem ? lsystem : "",
                [&] {
                    return modelArtIndex(art, art->getNIF(), art->getKFM(), art->getScale(), nullptr, nullptr,
                                         1.0f);
                },
                era, record);
        }
    record.genericList = owner < 0 ? -1 : genericBuildingList(era, city.getArtStyleType());
}

void MapCapture::captureTraces(int64_t now)
{
    std::vector<iface::Entities::UnitTrace> traces;
    if (iface::Utility* root = rootInterface())
        root->entities.snapshotUnitTraces(traces);
    for (const iface::Entities::UnitTrace& trace : traces) {
        // Traces become stacks of their own with unitId -1, placed after the real ones; fields not
        // set here, such as health and count, keep their defaults.
        Snapshot::UnitStack& stack = snapshot.unitStacks.emplace_back();
        stack.unitId = -1;
        stack.x = trace.x;
        stack.y = trace.y;
        stack.owner = stack.visualOwner = trace.owner;
        stack.facing = trace.facing;
        stack.traceAge = secondsSince(now, trace.time);
        for (const GkArtInfoUnit* art : trace.arts)
            if (art)
                stack.models.push_back(unitModelIndex(*art));
    }
}

std::string MapCapture::statusLine() const
{
    // Only living players are counted, while the unit stacks include the traces. A result reads
    // like "turn 12 (date), 3 cities, 5 unit stacks, 2 players"; without a date the brackets go
    // too.
    size_t players = 0;
    for (const mapview::MapSnapshot::Player& player : snapshot.players)
        players += player.alive ? 1 : 0;
    return fmt::format("turn {}{}{}{}, {} cities, {} unit stacks, {} players", snapshot.turn,
                       snapshot.date.empty() ? "" : " (", snapshot.date, snapshot.date.empty() ? "" : ")",
                       snapshot.cities.size(), snapshot.unitStacks.size(), players);
}

} // namespace vrn::mapview
