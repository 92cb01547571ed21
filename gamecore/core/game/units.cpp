// Units and their selection groups: what the map view and the interface read of them.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/game/statistics.hpp"
#include "gamecore/core/host/host.hpp"

#include <algorithm>

namespace gk {

void addToPlot(Plot* plot, IDInfo id)
{
    if (plot == nullptr)
        return;
    auto& units = plot->units;
    // A plot's units stay sorted by owner and then by id, whatever order they arrive in: owner 1's
    // unit 7 goes after owner 1's unit 3 and before owner 2's unit 1. The search relies on that
    // order, so nothing may be appended to the list directly. Adding the same unit twice leaves
    // two entries.
    const auto at = std::lower_bound(units.begin(), units.end(), id, [](const IDInfo& a, const IDInfo& b) {
        return a.owner != b.owner ? a.owner < b.owner : a.id < b.id;
    });
    units.insert(at, id);
}

void removeFromPlot(Plot* plot, IDInfo id)
{
    if (plot == nullptr)
        return;
    auto& units = plot->units;
    // Takes out every entry of the unit and keeps the order of the rest; an id that is not there
    // changes nothing.
    units.erase(std::remove_if(units.begin(), units.end(),
                               [&](const IDInfo& u) { return u.owner == id.owner && u.id == id.id; }),
                units.end());
}

void showUnit(Unit& unit)
{
    // Without an engine or its entity interface the unit simply stays without an entity, and the
    // rules go on.
    if (GkDLLUtilityIFaceBase* utility = root())
        if (GkDLLEntityIFaceBase* entities = utility->getEntityIFace())
            entities->initEntityId(&unit);
}

void hideUnit(Unit& unit)
{
    // A handle of 0 is taken as a unit that has no entity to remove.
    if (unit.m_entityHandle == 0)
        return;
    if (GkDLLUtilityIFaceBase* utility = root())
        if (GkDLLEntityIFaceBase* entities = utility->getEntityIFace())
            entities->removeEntity(&unit.m_entityHandle, true);
}

Unit& Player::addUnit(int unitType, int unitX, int unitY)
{
    // The number comes from the player's own counter, so a unit id is unique only together with
    // its owner; that is why plots and groups hold an IDInfo.
    const int unitId = nextUnitId++;
    auto& unit = units[unitId];
    unit = std::make_unique<Unit>();
    unit->id = unitId;
    unit->owner = id;
    unit->type = unitType;
    unit->x = unitX;
    unit->y = unitY;
    // Each new unit starts in a group of its own.
    const int groupId = nextGroupId++;
    auto& group = groups[groupId];
    group = std::make_unique<SelectionGroup>();
    group->id = groupId;
    group->owner = id;
    // The link runs both ways: the group lists the unit, and the unit keeps the group's id, by
    // which getGroup finds it. Both have to change together.
    group->units.insertAtEnd(IDInfo{id, unitId});
    unit->group = groupId;
    // With no plot at that place the unit still belongs to the player but stands on no plot's
    // list.
    addToPlot(map().at(unitX, unitY), IDInfo{id, unitId});
    // Units placed while the game is set up were not built.
    if (game().finalInitialized)
        noteUnitBuilt(id);
    // Comes last, so that the unit's type, place and group are set by the time the engine is
    // handed it.
    showUnit(*unit);
    return *unit;
}

void emptyPlayers()
{
    for (int p = 0; p < maxPlayers; ++p) {
        Player& owner = player(p);
        // Entities are removed while the units still exist, as the handle lives in the unit and
        // the clear below destroys it.
        for (auto& [unitId, unit] : owner.units)
            hideUnit(*unit);
        owner.units.clear();
        owner.groups.clear();
        owner.cities.clear();
        owner.capital = -1;
    }
    // With no units or cities left, this only empties the plots.
    placeOnPlots();
}

void placeOnPlots()
{
    // What stands on a plot is derived from the players' units and cities, so it can be rebuilt at
    // any time. The clearing comes first, since otherwise a second call would list each unit
    // twice.
    for (Plot& plot : map().plots) {
        plot.units.clear();
        plot.city = IDInfo{};
    }
    for (int p = 0; p < maxPlayers; ++p) {
        Player& owner = player(p);
        for (const auto& [unitId, unit] : owner.units)
            addToPlot(map().at(unit->x, unit->y), IDInfo{p, unitId});
        for (const auto& [cityId, city] : owner.cities)
            if (Plot* plot = map().at(city->x, city->y))
                plot->city = IDInfo{p, cityId};
    }
}

} // namespace gk

namespace {

const gk::Unit& self(const GkUnit* unit)
{
    // The cast is unchecked: it holds only for objects made as gk::Unit, as addUnit does, and
    // never for a bare GkUnit.
    return *static_cast<const gk::Unit*>(unit);
}

const gk::SelectionGroup& self(const GkSelectionGroup* group)
{
    return *static_cast<const gk::SelectionGroup*>(group);
}

} // namespace

// clang-format off
int GkUnit::getID() const { return self(this).id; }
int GkUnit::getOwner() const { return self(this).owner; }
IDInfo GkUnit::getIDInfo() const { return IDInfo{self(this).owner, self(this).id}; }
int GkUnit::getX() const { return self(this).x; }
int GkUnit::getY() const { return self(this).y; }
GkPlot* GkUnit::plot() const { return gk::map().at(self(this).x, self(this).y); }
int GkUnit::getUnitType() const { return self(this).type; }
// moves counts what has been used up, not what is left. A unit that has used part of its allowance
// answers true both here and in hasMoved.
bool GkUnit::canMove() const { return self(this).moves < self(this).maxMoves(); }
bool GkUnit::hasMoved() const { return self(this).moves > 0; }
int GkUnit::getFacingDirection(bool) const { return self(this).facing; }
bool GkUnit::isWaiting() const { return self(this).activity != 0; }
int GkUnit::getBuildType() const { return self(this).build; }
int GkUnit::maxHitPoints() const { return 100; }
// Damage counts up from 0, so damage of 30 leaves 70 of the 100 points.
int GkUnit::currHitPoints() const { return 100 - self(this).damage; }
const char* GkUnit::getButton() const { return self(this).info().getButton(); }
int GkUnit::getGroupSize() const { return self(this).info().groupSize; }
int GkUnit::getGroupDefinitions() const { return self(this).info().groupDefinitions; }
// clang-format on

int GkUnit::getDomainType() const
{
    // A type with a negative domain is treated as a land unit.
    const int domain = self(this).info().domain;
    return domain >= 0 ? domain : gk::domainLand;
}

GkSelectionGroup* GkUnit::getGroup() const
{
    const gk::Player* owner = gk::playerOrNull(self(this).owner);
    if (owner == nullptr)
        return nullptr;
    // The group id is looked up among the owner's groups, so the answer is null when the owner or
    // the group does not exist, and callers have to test it.
    const auto found = owner->groups.find(self(this).group);
    return found != owner->groups.end() ? found->second.get() : nullptr;
}

bool GkUnit::isInvisible(int team, bool debug, bool) const
{
    // Nothing hides in this game but what the team cannot see; a team always sees its own units.
    const gk::Player* owner = gk::playerOrNull(self(this).owner);
    if (debug || (owner != nullptr && owner->team == team))
        return false;
    // A unit whose position has no plot counts as invisible to other teams.
    const gk::Plot* plot = gk::map().at(self(this).x, self(this).y);
    return plot == nullptr || !plot->visibleTo(team);
}

int GkUnit::getVisualOwner(int) const
{
    return self(this).owner;
}

int GkUnit::getUnitGroupRequired(int index) const
{
    // An index outside the list answers 0 instead of reading past its end.
    const auto& required = self(this).info().groupRequired;
    return index >= 0 && index < static_cast<int>(required.size()) ? required[static_cast<std::size_t>(index)]
                                                                   : 0;
}

const GkArtInfoUnit* GkUnit::getArtInfo(int, int era) const
{
    const gk::UnitInfo& info = self(this).info();
    const gk::Player* owner = gk::playerOrNull(self(this).owner);
    // With no owner the style is -1, which matches only the entries that are not tied to a style.
    const int style = owner != nullptr ? gk::infos().civilizations.at(owner->civ).artStyle : -1;
    int art = info.art;
    // The last matching entry wins, so the list has to run from early eras to late: with entries
    // for eras 1 and 3, era 2 gets the first and era 4 the second. Listed the other way round, era
    // 4 would get the art of era 1. With no match the unit's basic art stays.
    for (const gk::UnitEraArt& entry : info.eraArts)
        if (entry.era >= 0 && era >= entry.era && (entry.artStyle < 0 || entry.artStyle == style))
            art = entry.art;
    return gk::infos().unitArt.has(art) ? &gk::infos().unitArt.at(art) : nullptr;
}

int GkSelectionGroup::getNumUnits() const
{
    return self(this).units.getLength();
}

CLLNode<IDInfo>* GkSelectionGroup::headUnitNode() const
{
    return self(this).units.head();
}

CLLNode<IDInfo>* GkSelectionGroup::nextUnitNode(CLLNode<IDInfo>* node) const
{
    // A null node answers null, so a walk can step on from the end of the list.
    return node != nullptr ? node->m_pNext : nullptr;
}
