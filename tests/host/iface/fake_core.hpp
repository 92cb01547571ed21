// A game core in miniature for the interface tests: the SDK's exported functions that the engine calls,
// answered from plain records the tests fill in. Every object the engine receives is one of the records
// below, so each exported member function reads its own record.
#pragma once

#include "gamecore/sdk/GkDLLUtilityIFaceBase.h"
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkInfos.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "gamecore/sdk/GkScreens.h"

#include <deque>
#include <functional>
#include <list>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace fake {

struct Group;
struct Unit;
struct City;

struct Plot : GkPlot
{
    int x = 0;
    int y = 0;
    std::vector<Unit*> units;
    bool visible = true;
};

struct ArtInfo : GkArtInfoUnit
{
    int actionSound = -1;
    int selectionSound = -1;
    int member = 0; // the group member it was asked for
    int era = 0;
};

struct Unit : GkUnit
{
    int id = 0;
    int owner = 0;
    Plot* at = nullptr;
    int x = 0;
    int y = 0;
    Group* group = nullptr;
    int domain = 0;
    bool invisible = false;
    int facing = 0;
    int groupSize = 1;
    int groupDefinitions = 1;
    std::vector<int> groupRequired;
    // One art info per member index; a null entry answers null.
    std::vector<std::unique_ptr<ArtInfo>> arts;
};

struct City : GkCity
{
    int id = 0;
    int owner = 0;
    int x = 0;
    int y = 0;
    int updates = 0;
};

struct Group : GkSelectionGroup
{
    CLinkList<IDInfo> members;
    bool canDoMode = true;
    bool canStart = true;
    std::vector<int> modesAsked;
};

struct Player : GkPlayerAI
{
    std::map<int, Unit*> units;
    std::map<int, City*> cities;
    int era = 0;
    int civilization = -1;
    std::list<GkPopupInfo*> popups;
    std::vector<GkDiploParameters*> diplomacy;
    ~Player() override;
};

struct Round : GkBattleRound
{
    bool ranged = false;
    int killed[2] = {};
    int alive[2] = {};
};

struct Battle : GkBattleDefinition
{
    int type = 37;
    const GkUnit* units[2] = {};
    float time = 0.0f;
    const GkPlot* plot = nullptr;
    std::vector<Round> rounds;
};

struct MissionInfo : GkMissionInfo
{
    int entityEvent = -1;
};

struct EntityEventInfo : GkEntityEventInfo
{
    int effect = -1;
};

struct EffectInfo : GkEffectInfo
{
    explicit EffectInfo(const std::string& name) : type(name) {}
    std::string type;
};

struct CivilizationInfo : GkCivilizationInfo
{
    int actionSound = -1;
    int selectionSound = -1;
};

// Everything the fake game core knows, reset for each test.
struct Core
{
    GkDLLUtilityIFaceBase* root = nullptr;
    int maxPlayers = 19;
    float plotSize = 60.0f;
    int width = 0;
    int height = 0;
    std::vector<std::unique_ptr<Plot>> plots;
    int activePlayer = -1;
    int activeTeam = -1;
    int turnSlice = 0;
    int numActionInfos = 0;
    std::vector<int> globeLayerTypes;
    std::vector<std::unique_ptr<Player>> players;
    std::vector<std::unique_ptr<MissionInfo>> missionInfos;
    std::vector<std::unique_ptr<EntityEventInfo>> entityEventInfos;
    std::vector<std::unique_ptr<EffectInfo>> effectInfos;
    std::vector<std::unique_ptr<CivilizationInfo>> civilizations;
    // The game object's and the button-popup code's answers and what they were asked.
    std::vector<std::string> calls;
    std::function<bool(GkPopup*, GkPopupInfo&)> launch;
    std::function<void(GkPopup*, GkPopupInfo&)> onFocus;
    std::function<void(GkPopup*, const GkPopupReturn&, GkPopupInfo&)> onOk;
    std::vector<GkWidgetDataStruct> widgetActions;

    Core();
    void makeMap(int w, int h);
    Plot* plot(int x, int y);
    Player& player(int index) { return *players.at(static_cast<std::size_t>(index)); }
    Unit& addUnit(int owner, int id, int x, int y);
    City& addCity(int owner, int id, int x, int y);
    std::vector<std::unique_ptr<Unit>> units;
    std::vector<std::unique_ptr<City>> cities;
    std::vector<std::unique_ptr<Group>> groups;
    Group& addGroup(std::initializer_list<Unit*> members);
};

// The core of the current test; tests make a new one in their fixture.
Core& core();
void resetCore();
// Points the engine's game-core imports at this fake core.
void bindCore();
// Popup infos are made as the engine makes them (the core's constructor); these count their deletions
// and read the flags they were given.
extern int popupInfoDeletions;
int popupFlags(const GkPopupInfo* info);

template <typename Record, typename Base> const Record& as(const Base* object)
{
    return *static_cast<const Record*>(object);
}

template <typename Record, typename Base> Record& as(Base* object)
{
    return *static_cast<Record*>(object);
}

} // namespace fake
