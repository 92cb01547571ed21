/*
 * Lets the engine go from the map to a plot, by coordinates or by index, and from the plot to its
 * units and its city. A unit leads back to its plot and on to its selection group, whose nodes
 * hold owner and id pairs instead of pointers, so each unit has to be looked up through its owner.
 * GkMap puts three functions in a table whose positions follow the order of declaration. A mission
 * record names its units and its plot, and a battle adds a sequence of rounds to that.
 */
#pragma once
// The map and what stands on it, as the engine reads them: plots, units, cities, selection groups, and
// the mission and battle records given to the entity interface.
#include "CLinkList.h"
#include "GkDLLEntityIFaceBase.h"
#include "GkForward.h"
#include "GkTypes.h"

#include <list>
#include <vector>

class GkMap
{
public:
    // These three must stay the first virtual functions, in this order. A virtual function
    // declared above them would push read from entry 1 to entry 2, and a caller that uses the
    // fixed position would then run the wrong function.
    virtual void reset();                        // table entry 0
    virtual void read(ZDataStreamBase* stream);  // table entry 1
    virtual void write(ZDataStreamBase* stream); // table entry 2

    // Null for a map-script game: the core sizes the map itself.
    void init(GkMapInitData* initData);
    int getGridWidth() const;
    int getGridHeight() const;
    bool isWrapX() const;
    bool isWrapY() const;
    // Null outside the map.
    GkPlot* plot(int x, int y) const;
    int numPlots() const;
    GkPlot* plotByIndex(int index) const;
    // World point (origin at the map's centre) to plot coordinates.
    int pointXToPlotX(float x) const;
    // Each axis is converted on its own. The pair then goes to plot, whose null result has to be
    // handled for a point beyond the map's edge.
    int pointYToPlotY(float y) const;
};

class GkPlot
{
public:
    int getX() const;
    int getY() const;
    int getOwner() const;
    int getTerrainType() const;
    int getFeatureType() const;
    int getFeatureVariety() const;
    int getImprovementType() const;
    int getBonusType(int team) const;
    int getRouteType() const;
    bool isWater() const;
    bool isHills() const;
    bool isPeak() const;
    bool isNOfRiver() const;
    bool isWOfRiver() const;
    bool isRevealed(int team, bool debug) const;
    bool isVisible(int team, bool debug) const;
    bool isVisibleEnemyUnit(int player) const;
    int getYield(int yield) const;
    int getNumUnits() const;
    GkUnit* getUnitByIndex(int index) const;
    GkCity* getPlotCity() const;
    int getAreaIdForGreatWall() const;
};

class GkUnit : public GkEntity
{
public:
    int getID() const;
    int getOwner() const;
    // Joins getOwner and getID in one value, because an id is looked up within one player: {3, 12}
    // is found again by calling getUnit(12) on player 3.
    IDInfo getIDInfo() const;
    int getX() const;
    int getY() const;
    GkPlot* plot() const;
    int getUnitType() const;
    // 0 sea, 1 air, as the engine uses them.
    int getDomainType() const;
    GkSelectionGroup* getGroup() const;
    bool isInvisible(int team, bool debug, bool checkCargo) const;
    bool canMove() const;
    bool hasMoved() const;
    int getVisualOwner(int team) const;
    int getFacingDirection(bool checkLineOfSight) const;
    bool isWaiting() const;
    int getBuildType() const;
    int maxHitPoints() const;
    int currHitPoints() const;
    const char* getButton() const;
    int getGroupSize() const;
    int getGroupDefinitions() const;
    int getUnitGroupRequired(int index) const;
    const GkArtInfoUnit* getArtInfo(int index, int era) const;
};

class GkCity : public GkEntity
{
public:
    int getOwner() const;
    int getID() const;
    int getX() const;
    int getY() const;
    int getCitySizeType() const;
    void updateSelectedCity(bool testProduction);
    int getNumOrdersQueued() const;
    OrderData getOrderData(int index) const;
    // The info flag and the layout flag are separate. Their setters take the new state, so the
    // same call raises a flag with true and lowers it with false.
    bool isInfoDirty() const;
    void setInfoDirty(bool dirty);
    bool isLayoutDirty() const;
    void setLayoutDirty(bool dirty);
    void getCityBillboardSizeIconColors(GkColor& iconColor, GkColor& textColor) const;
    bool getFoodBarPercentages(std::vector<float>& values) const;
    bool getProductionBarPercentages(std::vector<float>& values) const;
    void getVisibleBuildings(std::list<int>& buildings, int& genericCount) const;
    const GkArtInfoBuilding* getBuildingArtInfo(int building) const;
    int getArtStyleType() const;
};

class GkSelectionGroup
{
public:
    bool canDoInterfaceMode(int mode);
    bool canDoInterfaceModeAt(int mode, GkPlot* plot);
    bool canStartMission(int mission, int data1, int data2, GkPlot* plot, bool testVisible, bool useCache);
    int getNumUnits() const;
    // The walk starts here and goes on by handing each node to nextUnitNode. A node carries an
    // owner and an id, so the unit itself comes from getUnit on the owner's GkPlayer.
    CLLNode<IDInfo>* headUnitNode() const;
    CLLNode<IDInfo>* nextUnitNode(CLLNode<IDInfo>* node) const;
};

// Given to entity slot 18; a battle (mission type 37) is a GkBattleDefinition.
class GkMissionDefinition
{
public:
    int getMissionType() const;
    const GkUnit* getUnit(int index) const;
    float getMissionTime() const;
    const GkPlot* getPlot() const;
};

class GkBattleRound
{
public:
    bool isRangedRound() const;
    int getNumKilled(int side) const;
    int getNumAlive(int side) const;
};

// Reached from a GkMissionDefinition pointer by static_cast, once getMissionType has given 37. The
// base class has no virtual function, so dynamic_cast does not compile here and the type number is
// the only check.
class GkBattleDefinition : public GkMissionDefinition
{
public:
    int getNumBattleRounds() const;
    // A reference leaves no null to return for a bad index, so compare the index with
    // getNumBattleRounds first.
    const GkBattleRound& getBattleRound(int index) const;
};
