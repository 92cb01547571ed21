// An empty map: no plots, units or cities.
// The rules of the game replace these answers; the engine only needs every name to exist.
#include "gamecore/sdk/GkGameCore.h"

// Gives the engine's map, plot, unit, city, selection-group, mission and battle classes bodies
// that do nothing or return a fixed value. The empty braces yield zero, false or a null pointer
// according to the return type, while the three getOwner methods return -1. No method reads its
// arguments, keeps state or calls another, so the order of calls makes no difference. The answers
// fit together as an empty world: the grid is 0 by 0, the plot count is 0 and plot lookups give
// null.
void GkMap::reset()
{}

// Takes nothing from the stream, which matches write putting nothing in; a body given to one needs
// its counterpart in the other.
void GkMap::read(ZDataStreamBase*)
{}

void GkMap::write(ZDataStreamBase*)
{}

// Ignores the setup data, so the grid still measures 0 by 0 afterwards.
void GkMap::init(GkMapInitData*)
{}

int GkMap::getGridWidth() const
{
    return {};
}

int GkMap::getGridHeight() const
{
    return {};
}

bool GkMap::isWrapX() const
{
    return {};
}

bool GkMap::isWrapY() const
{
    return {};
}

// Gives null for whatever coordinates come in, so a caller has to test the pointer before using
// it.
GkPlot* GkMap::plot(int, int) const
{
    return {};
}

int GkMap::numPlots() const
{
    return {};
}

GkPlot* GkMap::plotByIndex(int) const
{
    return {};
}

int GkMap::pointXToPlotX(float) const
{
    return {};
}

int GkMap::pointYToPlotY(float) const
{
    return {};
}

int GkPlot::getX() const
{
    return {};
}

int GkPlot::getY() const
{
    return {};
}

// Spelled out as -1 because empty braces would give 0, and 0 is a valid player index.
int GkPlot::getOwner() const
{
    return -1;
}

int GkPlot::getTerrainType() const
{
    return {};
}

int GkPlot::getFeatureType() const
{
    return {};
}

int GkPlot::getFeatureVariety() const
{
    return {};
}

int GkPlot::getImprovementType() const
{
    return {};
}

int GkPlot::getBonusType(int) const
{
    return {};
}

int GkPlot::getRouteType() const
{
    return {};
}

bool GkPlot::isWater() const
{
    return {};
}

bool GkPlot::isHills() const
{
    return {};
}

bool GkPlot::isPeak() const
{
    return {};
}

bool GkPlot::isNOfRiver() const
{
    return {};
}

bool GkPlot::isWOfRiver() const
{
    return {};
}

bool GkPlot::isRevealed(int, bool) const
{
    return {};
}

bool GkPlot::isVisible(int, bool) const
{
    return {};
}

bool GkPlot::isVisibleEnemyUnit(int) const
{
    return {};
}

int GkPlot::getYield(int) const
{
    return {};
}

int GkPlot::getNumUnits() const
{
    return {};
}

// Null for any index, in step with getNumUnits returning 0: a loop over the count never gets here.
GkUnit* GkPlot::getUnitByIndex(int) const
{
    return {};
}

GkCity* GkPlot::getPlotCity() const
{
    return {};
}

int GkPlot::getAreaIdForGreatWall() const
{
    return {};
}

int GkUnit::getID() const
{
    return {};
}

// Has to be -1 for the same reason as the plot's owner: 0 would name the first player.
int GkUnit::getOwner() const
{
    return -1;
}

IDInfo GkUnit::getIDInfo() const
{
    return {};
}

int GkUnit::getX() const
{
    return {};
}

int GkUnit::getY() const
{
    return {};
}

GkPlot* GkUnit::plot() const
{
    return {};
}

int GkUnit::getUnitType() const
{
    return {};
}

int GkUnit::getDomainType() const
{
    return {};
}

GkSelectionGroup* GkUnit::getGroup() const
{
    return {};
}

bool GkUnit::isInvisible(int, bool, bool) const
{
    return {};
}

bool GkUnit::canMove() const
{
    return {};
}

bool GkUnit::hasMoved() const
{
    return {};
}

int GkUnit::getVisualOwner(int) const
{
    return {};
}

int GkUnit::getFacingDirection(bool) const
{
    return {};
}

bool GkUnit::isWaiting() const
{
    return {};
}

int GkUnit::getBuildType() const
{
    return {};
}

int GkUnit::maxHitPoints() const
{
    return {};
}

int GkUnit::currHitPoints() const
{
    return {};
}

// A null pointer rather than an empty string, so the result can't be handed to string functions
// untested.
const char* GkUnit::getButton() const
{
    return {};
}

int GkUnit::getGroupSize() const
{
    return {};
}

int GkUnit::getGroupDefinitions() const
{
    return {};
}

int GkUnit::getUnitGroupRequired(int) const
{
    return {};
}

const GkArtInfoUnit* GkUnit::getArtInfo(int, int) const
{
    return {};
}

// No owner, as for plots and units.
int GkCity::getOwner() const
{
    return -1;
}

int GkCity::getID() const
{
    return {};
}

int GkCity::getX() const
{
    return {};
}

int GkCity::getY() const
{
    return {};
}

int GkCity::getCitySizeType() const
{
    return {};
}

void GkCity::updateSelectedCity(bool)
{}

int GkCity::getNumOrdersQueued() const
{
    return {};
}

OrderData GkCity::getOrderData(int) const
{
    return {};
}

bool GkCity::isInfoDirty() const
{
    return {};
}

void GkCity::setInfoDirty(bool)
{}

bool GkCity::isLayoutDirty() const
{
    return {};
}

void GkCity::setLayoutDirty(bool)
{}

// Both colours are output parameters and stay as the caller set them.
void GkCity::getCityBillboardSizeIconColors(GkColor&, GkColor&) const
{}

// Returns false and leaves the vector as it came, so its contents mean nothing new after the call.
bool GkCity::getFoodBarPercentages(std::vector<float>&) const
{
    return {};
}

bool GkCity::getProductionBarPercentages(std::vector<float>&) const
{
    return {};
}

// Neither the list nor the count is written; the caller's starting values are what it reads back.
void GkCity::getVisibleBuildings(std::list<int>&, int&) const
{}

const GkArtInfoBuilding* GkCity::getBuildingArtInfo(int) const
{
    return {};
}

int GkCity::getArtStyleType() const
{
    return {};
}

bool GkSelectionGroup::canDoInterfaceMode(int)
{
    return {};
}

bool GkSelectionGroup::canDoInterfaceModeAt(int, GkPlot*)
{
    return {};
}

bool GkSelectionGroup::canStartMission(int, int, int, GkPlot*, bool, bool)
{
    return {};
}

int GkSelectionGroup::getNumUnits() const
{
    return {};
}

// A null head ends a walk over the group before its first step, which agrees with getNumUnits
// giving 0.
CLLNode<IDInfo>* GkSelectionGroup::headUnitNode() const
{
    return {};
}

CLLNode<IDInfo>* GkSelectionGroup::nextUnitNode(CLLNode<IDInfo>*) const
{
    return {};
}

int GkMissionDefinition::getMissionType() const
{
    return {};
}

const GkUnit* GkMissionDefinition::getUnit(int) const
{
    return {};
}

float GkMissionDefinition::getMissionTime() const
{
    return {};
}

const GkPlot* GkMissionDefinition::getPlot() const
{
    return {};
}

bool GkBattleRound::isRangedRound() const
{
    return {};
}

int GkBattleRound::getNumKilled(int) const
{
    return {};
}

int GkBattleRound::getNumAlive(int) const
{
    return {};
}

int GkBattleDefinition::getNumBattleRounds() const
{
    return {};
}

const GkBattleRound& GkBattleDefinition::getBattleRound(int) const
{
    // The method returns a reference, so it needs an object that outlives the call. One static
    // round serves every index.
    static GkBattleRound value;
    return value;
}
