// The core's classes in Python: GkPythonExtensions gets the global context with the info tables, the game,
// the map, players, teams, plots, units and cities, the random generator the map scripts hand to the
// engine's fractal, and the game's enumerations. Objects that stand for game things hold their position or
// (owner, id), never a pointer, so a Python object that outlives its unit answers as none.
#include "gamecore/core/data/enums.hpp"
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/players/spaceship.hpp"

#include <algorithm>
#include <pybind11/pybind11.h>
#include <pybind11/stl.h>

namespace py = pybind11;

namespace {

using gk::infos;
// Used where a method returns a pointer or reference to something the game owns. By default
// pybind11 would take ownership of a returned pointer and delete the object along with its Python
// wrapper, and would copy an object returned by reference. The price is that the C++ object must
// outlive the Python one.
constexpr auto reference = py::return_value_policy::reference;

// Turns the engine's wide text into a Python string. Where wchar_t has 32 bits, casting the
// wstring directly would read it as UTF-32, and the two halves of a surrogate pair would be
// refused. Copied into 16-bit units they are decoded as UTF-16: D83D and DE00 become the single
// character U+1F600.
py::str wideText(const std::wstring& text)
{
    // The engine's wide text is UTF-16 held one unit per character.
    const std::u16string units(text.begin(), text.end());
    // The cast decodes the units, so broken UTF-16, such as half a pair by itself, raises a Python
    // error here and is not passed on.
    return py::cast(units);
}

// Empty types that give Python something to call methods on; the state behind them is global. They
// are separate types because pybind11 ties a C++ type to one Python class, and registering the
// same type twice is an error.
struct GlobalContext
{};
struct GameObject
{};
struct MapObject
{};
struct ArtFileMgr
{};
struct GameTextMgr
{};

// A plot as Python sees it: coordinates and nothing else. get() may return null and suits
// questions such as isNone; need() is for methods that must have a plot. Since the lookup is
// repeated at each use, the object stays usable after the map has been rebuilt, but then means the
// plot at that position on the new map.
struct PlotObject
{
    // (-1, -1) is what lookups hand out for no plot. isNone rests on Map::at giving null for it.
    int x = -1;
    int y = -1;
    gk::Plot* get() const { return gk::map().at(x, y); }
    gk::Plot& need() const
    {
        // pybind11 turns py::value_error into Python's ValueError, so a script using a none plot
        // gets an exception it can catch, where dereferencing null would bring the game down.
        if (gk::Plot* plot = get())
            return *plot;
        throw py::value_error("the plot is none");
    }
};

// A unit as Python sees it: its owner's number and its id within that owner. Both are needed,
// because the id is looked up among the owner's units. The pointer from get() is meant for the
// call at hand; keeping it would lose the protection the handle gives.
struct UnitObject
{
    IDInfo id;
    gk::Unit* get() const
    {
        // The lookup can fail in two steps, with no such owner or with no such unit left to that
        // owner. Both give null, so the caller need not tell them apart.
        gk::Player* owner = gk::playerOrNull(id.owner);
        return owner != nullptr ? owner->unit(id.id) : nullptr;
    }
    gk::Unit& need() const
    {
        if (gk::Unit* unit = get())
            return *unit;
        throw py::value_error("the unit is none");
    }
};

// Works as UnitObject does, with the id looked up among the owner's cities. A city that has
// changed hands is not found through a handle made under its former owner.
struct CityObject
{
    IDInfo id;
    gk::City* get() const
    {
        gk::Player* owner = gk::playerOrNull(id.owner);
        return owner != nullptr ? owner->city(id.id) : nullptr;
    }
    gk::City& need() const
    {
        if (gk::City* city = get())
            return *city;
        throw py::value_error("the city is none");
    }
};

// Here get() throws where the plot, unit and city types return null, so there is no separate
// need(). A test for absence must look at id, as isNone does, and not call get().
struct PlayerObject
{
    int id = -1;
    gk::Player& get() const
    {
        if (gk::Player* player = gk::playerOrNull(id))
            return *player;
        throw py::value_error("the player is none");
    }
};

// A team's number, looked up at each use like a player's. The reference from get() is not const
// even though get() is, so methods taking a const TeamObject& can still change the team.
struct TeamObject
{
    int id = -1;
    gk::Team& get() const
    {
        if (gk::Team* team = gk::teamOrNull(id))
            return *team;
        throw py::value_error("the team is none");
    }
};

// The way from an engine pointer to a Python handle. Null is allowed and gives the default handle,
// so the result of a lookup can be passed straight in. The pointer is read here and not kept.
UnitObject unitObject(const gk::Unit* unit)
{
    return unit != nullptr ? UnitObject{{unit->owner, unit->id}} : UnitObject{};
}

// The same step for cities; the lookups that may find no city rely on its null case.
CityObject cityObject(const gk::City* city)
{
    return city != nullptr ? CityObject{{city->owner, city->id}} : CityObject{};
}

// The n-th element of an id-ordered map, walked from the front or the back; the iterator is the next
// position.
template <typename Map, typename Make> py::tuple walk(const Map& items, int position, bool reverse, Make make)
{
    // Past the end the result is a none object and the position unchanged, so a loop that ends on
    // isNone stops there, and asking again gives the same answer. An empty map ends at position 0.
    // The same test turns away negative positions, which std::advance must not see.
    if (position < 0 || position >= static_cast<int>(items.size()))
        return py::make_tuple(make(nullptr), position);
    auto it = items.begin();
    // With 3 items, position 0 forward is the first; in reverse the offset is 3 - 1 - 0 = 2, the
    // last. The walk starts from begin() each time, so a long list costs more per step the further
    // it goes.
    std::advance(it, reverse ? static_cast<int>(items.size()) - 1 - position : position);
    // The position goes up in both directions, since reverse is worked out afresh at each call. As
    // it counts places and not ids, removing an item during a loop shifts those behind it and the
    // next call may skip one.
    return py::make_tuple(make(it->second.get()), position + 1);
}

// Adds the pair of methods a script needs to run through one info table: a count and a getter by
// index. The table comes as a function, called again at each use, so registration does not touch
// the tables. T is deduced from that function, and its class must be registered in registerInfos
// before a script calls the getter.
template <typename T>
void infoTable(py::class_<GlobalContext>& context, const char* count, const char* getter,
               gk::InfoTable<T>& (*table)())
{
    // The lambda keeps the function pointer by value. Capturing by reference would leave it
    // pointing at a parameter that is gone once infoTable returns.
    context.def(count, [table](GlobalContext&) { return table().size(); });
    context.def(
        getter, [table](GlobalContext&, int i) -> T& { return table().at(i); }, reference);
}

// Registers the Python classes of the info tables' entries. GkInfoBase has to come before the
// classes derived from it, because pybind11 refuses a class whose base it does not yet know. None
// of them has a constructor here, so scripts get these objects from the game and cannot make their
// own.
void registerInfos(py::module_& m)
{
    // The four parts are read-only: a script can read a colour from the tables but not change it.
    py::class_<GkColor>(m, "NiColorA")
        .def_readonly("r", &GkColor::r)
        .def_readonly("g", &GkColor::g)
        .def_readonly("b", &GkColor::b)
        .def_readonly("a", &GkColor::a);
    // What the derived classes share, so they do not repeat getType, getDescription and getButton.
    // getDescription goes through wideText because the text is wide; form is optional and defaults
    // to 0.
    py::class_<GkInfoBase>(m, "GyInfoBase")
        .def("getType", &GkInfoBase::getType)
        .def(
            "getDescription",
            [](const GkInfoBase& info, int form) { return wideText(info.getDescription(form)); },
            py::arg("form") = 0)
        .def("getButton", &GkInfoBase::getButton);
    py::class_<gk::UnitArtInfo, GkInfoBase>(m, "GyArtInfoUnit")
        .def("getNIF", [](const gk::UnitArtInfo& art) { return art.nif; })
        .def("getKFM", [](const gk::UnitArtInfo& art) { return art.kfm; })
        .def("getScale", [](const gk::UnitArtInfo& art) { return art.getScale(); });
    py::class_<gk::BuildingArtInfo, GkInfoBase>(m, "GyArtInfoBuilding")
        .def("getNIF", [](const gk::BuildingArtInfo& art) { return art.nif; })
        .def("getKFM", [](const gk::BuildingArtInfo& art) { return art.kfm; })
        .def("getLSystemName", [](const gk::BuildingArtInfo& art) { return art.lSystem; });
    py::class_<gk::ImprovementArtInfo, GkInfoBase>(m, "GyArtInfoImprovement")
        .def("getNIF", [](const gk::ImprovementArtInfo& art) { return art.nif; })
        .def("getKFM", [](const gk::ImprovementArtInfo& art) { return art.kfm; });
    py::class_<gk::BonusArtInfo, GkInfoBase>(m, "GyArtInfoBonus")
        .def("getNIF", [](const gk::BonusArtInfo& art) { return art.nif; })
        .def("getKFM", [](const gk::BonusArtInfo& art) { return art.kfm; });
    py::class_<gk::PathArtInfo, GkInfoBase>(m, "GyArtInfoInterface")
        .def("getPath", [](const gk::PathArtInfo& art) { return art.path; });
    py::class_<gk::CivilizationArtInfo, GkInfoBase>(m, "GyArtInfoCivilization")
        .def("getPath", [](const gk::CivilizationArtInfo& art) { return art.flagTexture; })
        .def("isWhiteFlag", [](const gk::CivilizationArtInfo& art) { return art.whiteFlag; });
    py::class_<gk::LeaderheadArtInfo, GkInfoBase>(m, "GyArtInfoLeaderhead")
        .def("getNIF", [](const gk::LeaderheadArtInfo& art) { return art.nif; })
        .def("getKFM", [](const gk::LeaderheadArtInfo& art) { return art.kfm; })
        .def("getBackgroundKFM", [](const gk::LeaderheadArtInfo& art) { return art.backgroundKfm; });

    // One class for the tables whose entries offer nothing beyond the base, such as events,
    // victories and attitudes. It needs no methods of its own, but must be registered so their
    // getters can return it.
    py::class_<gk::PlainInfo, GkInfoBase>(m, "GyTypeInfo");
    py::class_<gk::GraphicOptionInfo, GkInfoBase>(m, "GyGraphicOptionInfo")
        .def("getDefault", [](const gk::GraphicOptionInfo& info) { return info.defaultValue; });
    py::class_<gk::PlayerOptionInfo, GkInfoBase>(m, "GyPlayerOptionInfo")
        .def("getDefault", [](const gk::PlayerOptionInfo& info) { return info.defaultValue; });
    py::class_<gk::ColorInfo, GkInfoBase>(m, "GyColorInfo").def("getColor", [](const gk::ColorInfo& info) {
        return info.color;
    });
    py::class_<gk::PlayerColorInfo, GkInfoBase>(m, "GyPlayerColorInfo")
        .def("getColorTypePrimary", [](const gk::PlayerColorInfo& info) { return info.primary; })
        .def("getColorTypeSecondary", [](const gk::PlayerColorInfo& info) { return info.secondary; });
    py::class_<gk::EraInfo, GkInfoBase>(m, "GyEraInfo")
        .def("getCitySoundscapeSciptId",
             [](const gk::EraInfo& info, int size) {
                 // There are three soundscapes, numbered 0 to 2 by city size. Another size gives
                 // -1, not an exception.
                 return size >= 0 && size < 3 ? info.citySoundscapes[size] : -1;
             })
        .def("getNumSoundtracks",
             [](const gk::EraInfo& info) { return static_cast<int>(info.soundtracks.size()); })
        .def("getSoundtracks", [](const gk::EraInfo& info, int i) {
            // The id is returned, not the index. An index at or past getNumSoundtracks gives -1.
            return i >= 0 && i < static_cast<int>(info.soundtracks.size())
                       ? info.soundtracks[static_cast<std::size_t>(i)].id
                       : -1;
        });
    py::class_<gk::EffectInfo, GkInfoBase>(m, "GyEffectInfo")
        .def("getPath", [](const gk::EffectInfo& info) { return info.path; })
        .def("getScale", [](const gk::EffectInfo& info) { return info.scale; });
    py::class_<gk::WorldInfo, GkInfoBase>(m, "GyWorldInfo")
        .def("getDefaultPlayers", [](const gk::WorldInfo& info) { return info.defaultPlayers; })
        .def("getGridWidth", [](const gk::WorldInfo& info) { return info.gridWidth; })
        .def("getGridHeight", [](const gk::WorldInfo& info) { return info.gridHeight; })
        .def("getTargetNumCities", [](const gk::WorldInfo& info) { return info.targetCities; });
    py::class_<gk::ClimateInfo, GkInfoBase>(m, "GyClimateInfo")
        .def("getDesertPercent", [](const gk::ClimateInfo& info) { return info.desertPercent; })
        .def("getJunglePercent", [](const gk::ClimateInfo& info) { return info.junglePercent; })
        .def("getForestPercent", [](const gk::ClimateInfo& info) { return info.forestPercent; });
    py::class_<gk::SeaLevelInfo, GkInfoBase>(m, "GySeaLevelInfo")
        .def("getSeaLevelChange", [](const gk::SeaLevelInfo& info) { return info.seaLevelChange; });
    py::class_<gk::GameSpeedInfo, GkInfoBase>(m, "GyGameSpeedInfo")
        .def("getGrowthPercent", [](const gk::GameSpeedInfo& info) { return info.growthPercent; })
        .def("getResearchPercent", [](const gk::GameSpeedInfo& info) { return info.researchPercent; });
    py::class_<gk::HandicapInfo, GkInfoBase>(m, "GyHandicapInfo")
        .def("getStartingGold", [](const gk::HandicapInfo& info) { return info.startingGold; });
    py::class_<gk::TerrainInfo, GkInfoBase>(m, "GyTerrainInfo")
        .def("getArtDefineTag", [](const gk::TerrainInfo& info) { return info.artTag; })
        .def("isWater", [](const gk::TerrainInfo& info) { return info.water; })
        .def("isImpassable", [](const gk::TerrainInfo& info) { return info.impassable; })
        .def("getYield",
             [](const gk::TerrainInfo& info, int k) { return k >= 0 && k < 3 ? info.yields[k] : 0; });
    py::class_<gk::FeatureInfo, GkInfoBase>(m, "GyFeatureInfo")
        .def("getNumVarieties", [](const gk::FeatureInfo& info) { return info.numVarieties; })
        .def("getYieldChange",
             [](const gk::FeatureInfo& info, int k) { return k >= 0 && k < 3 ? info.yields[k] : 0; });
    py::class_<gk::BonusInfo, GkInfoBase>(m, "GyBonusInfo")
        .def("getTechReveal", [](const gk::BonusInfo& info) { return info.techReveal; })
        .def(
            "getArtInfo",
            [](const gk::BonusInfo& info) { return static_cast<const gk::BonusArtInfo*>(info.getArtInfo()); },
            reference);
    py::class_<gk::ImprovementInfo, GkInfoBase>(m, "GyImprovementInfo")
        .def(
            "getArtInfo",
            [](const gk::ImprovementInfo& info) {
                // getArtInfo returns a more general pointer, and the cast gives Python the class
                // that has getNIF and getKFM. static_cast does not check: it holds only as long as
                // improvements are linked to entries of that art type. A null pointer stays null
                // and becomes None.
                return static_cast<const gk::ImprovementArtInfo*>(info.getArtInfo());
            },
            reference);
    py::class_<gk::RouteInfo, GkInfoBase>(m, "GyRouteInfo");
    py::class_<gk::BuildInfo, GkInfoBase>(m, "GyBuildInfo")
        .def("getImprovement", [](const gk::BuildInfo& info) { return info.improvement; })
        .def("getRoute", [](const gk::BuildInfo& info) { return info.route; })
        .def("getTechPrereq", [](const gk::BuildInfo& info) { return info.techPrereq; });
    py::class_<gk::TechInfo, GkInfoBase>(m, "GyTechInfo")
        .def("getResearchCost", [](const gk::TechInfo& info) { return info.researchCost; })
        .def("getEra", [](const gk::TechInfo& info) { return info.era; })
        .def("getPrereqTechs", [](const gk::TechInfo& info) { return info.prereqs; });
    py::class_<gk::UnitInfo, GkInfoBase>(m, "GyUnitInfo")
        .def("getCombat", [](const gk::UnitInfo& info) { return info.combat; })
        .def("getProductionCost", [](const gk::UnitInfo& info) { return info.cost; })
        .def("getMoves", [](const gk::UnitInfo& info) { return info.moves; })
        .def("getDomainType", [](const gk::UnitInfo& info) { return info.domain; })
        .def("getDefaultUnitAIType", [](const gk::UnitInfo& info) { return info.defaultAI; })
        .def("getPrereqAndTech", [](const gk::UnitInfo& info) { return info.techPrereq; })
        .def("isFound", [](const gk::UnitInfo& info) { return info.found; })
        .def("getGroupSize", [](const gk::UnitInfo& info) { return info.groupSize; })
        .def(
            "getArtInfo",
            [](const gk::UnitInfo& info, int index, int era, int style) -> const gk::UnitArtInfo* {
                (void)index;
                // Starts from the unit's general art, which stands if no entry below fits. index
                // is accepted for the callers' sake and plays no part in the choice.
                int art = info.art;
                // The last entry that fits wins, so entries must be listed from early eras to
                // late. Say the general art is 5, and the entries are era 2 for every style with
                // art 10, then era 4 for style 1 with art 11. Era 3 gives 10; era 5 gives 11 for
                // style 1 and 10 for style 0; era 1 keeps 5. Entries with a negative era are
                // passed over.
                for (const gk::UnitEraArt& entry : info.eraArts)
                    if (entry.era >= 0 && era >= entry.era && (entry.artStyle < 0 || entry.artStyle == style))
                        art = entry.art;
                // The number chosen may name no entry, so has() is asked before at(). Python then
                // gets None, and a script should test for that before asking for the NIF.
                return infos().unitArt.has(art) ? &infos().unitArt.at(art) : nullptr;
            },
            py::arg("index") = 0, py::arg("era") = 0, py::arg("style") = -1, reference);
    py::class_<gk::BuildingInfo, GkInfoBase>(m, "GyBuildingInfo")
        .def("getProductionCost", [](const gk::BuildingInfo& info) { return info.cost; })
        .def("getPrereqAndTech", [](const gk::BuildingInfo& info) { return info.techPrereq; })
        .def("isAreaBorderObstacle", [](const gk::BuildingInfo& info) { return info.areaBorderObstacle; })
        .def("isCapital", [](const gk::BuildingInfo& info) { return info.capital; })
        .def("getMovie", [](const gk::BuildingInfo& info) { return info.movie; })
        .def(
            "getArtInfo",
            [](const gk::BuildingInfo& info) -> const gk::BuildingArtInfo* {
                // A building without a valid art number gives None, in the same way as a unit.
                return infos().buildingArt.has(info.art) ? &infos().buildingArt.at(info.art) : nullptr;
            },
            reference);
    py::class_<gk::ProjectInfo, GkInfoBase>(m, "GyProjectInfo")
        .def("isSpaceship", [](const gk::ProjectInfo& info) { return info.spaceship; })
        .def("getVictoryPrereq", [](const gk::ProjectInfo& info) { return info.victoryPrereq; })
        .def("getProductionCost", [](const gk::ProjectInfo& info) { return info.cost; });
    py::class_<gk::PromotionInfo, GkInfoBase>(m, "GyPromotionInfo");
    // The four music getters differ in the list they pass to talkMusicId, which picks the script
    // id for the era.
    py::class_<gk::LeaderHeadInfo, GkInfoBase>(m, "GyLeaderHeadInfo")
        .def("getDiploPeaceIntroMusicScriptIds",
             [](const gk::LeaderHeadInfo& info, int era) { return info.talkMusicId(info.peaceIntro, era); })
        .def("getDiploPeaceMusicScriptIds",
             [](const gk::LeaderHeadInfo& info, int era) { return info.talkMusicId(info.peaceMusic, era); })
        .def("getDiploWarIntroMusicScriptIds",
             [](const gk::LeaderHeadInfo& info, int era) { return info.talkMusicId(info.warIntro, era); })
        .def("getDiploWarMusicScriptIds",
             [](const gk::LeaderHeadInfo& info, int era) { return info.talkMusicId(info.warMusic, era); })
        .def(
            "getArtInfo",
            [](const gk::LeaderHeadInfo& info) {
                // As with improvements, the cast relies on leaders being linked to leaderhead art.
                return static_cast<const gk::LeaderheadArtInfo*>(info.getArtInfo());
            },
            reference);
    // A civilization has a single art style, so getArtStyleType and getUnitArtStyleType give the
    // same number. The form argument of the short description and the adjective is accepted and
    // ignored: one text serves them all.
    py::class_<gk::CivilizationInfo, GkInfoBase>(m, "GyCivilizationInfo")
        .def("isPlayable", [](const gk::CivilizationInfo& info) { return info.playable; })
        .def("isAIPlayable", [](const gk::CivilizationInfo& info) { return info.aiPlayable; })
        .def("isLeaders", [](const gk::CivilizationInfo& info, int leader) { return info.isLeaders(leader); })
        .def(
            "getShortDescription",
            [](const gk::CivilizationInfo& info, int) { return wideText(info.shortDescription); },
            py::arg("form") = 0)
        .def(
            "getAdjective", [](const gk::CivilizationInfo& info, int) { return wideText(info.adjective); },
            py::arg("form") = 0)
        .def("getDefaultPlayerColor", [](const gk::CivilizationInfo& info) { return info.defaultColor; })
        .def("getArtStyleType", [](const gk::CivilizationInfo& info) { return info.artStyle; })
        .def("getUnitArtStyleType", [](const gk::CivilizationInfo& info) { return info.artStyle; })
        .def("getSelectionSoundScriptId",
             [](const gk::CivilizationInfo& info) { return info.selectionSoundId; })
        .def("getActionSoundScriptId", [](const gk::CivilizationInfo& info) { return info.actionSoundId; })
        .def(
            "getArtInfo",
            [](const gk::CivilizationInfo& info) -> const gk::CivilizationArtInfo* {
                // Civilizations keep a number into civilizationArt, so the link is checked here
                // and a bad one gives None.
                return infos().civilizationArt.has(info.art) ? &infos().civilizationArt.at(info.art)
                                                             : nullptr;
            },
            reference);
}

// clang-format off
gk::InfoTable<gk::UnitInfo>& unitTable() { return infos().units; }
// These small functions exist because infoTable takes a plain function pointer and cannot take a
// reference to a member of infos(). A new table needs one of these, a registered class for its
// entries and an infoTable line in registerGlobalContext.
gk::InfoTable<gk::BuildingInfo>& buildingTable() { return infos().buildings; }
gk::InfoTable<gk::TechInfo>& techTable() { return infos().techs; }
gk::InfoTable<gk::CivilizationInfo>& civilizationTable() { return infos().civilizations; }
gk::InfoTable<gk::LeaderHeadInfo>& leaderTable() { return infos().leaders; }
gk::InfoTable<gk::PromotionInfo>& promotionTable() { return infos().promotions; }
gk::InfoTable<gk::TerrainInfo>& terrainTable() { return infos().terrains; }
gk::InfoTable<gk::FeatureInfo>& featureTable() { return infos().features; }
gk::InfoTable<gk::BonusInfo>& bonusTable() { return infos().bonuses; }
gk::InfoTable<gk::ImprovementInfo>& improvementTable() { return infos().improvements; }
gk::InfoTable<gk::RouteInfo>& routeTable() { return infos().routes; }
gk::InfoTable<gk::BuildInfo>& buildTable() { return infos().builds; }
// Events have no type of their own; as PlainInfo they appear in Python as GyTypeInfo.
gk::InfoTable<gk::PlainInfo>& eventTable() { return infos().events; }
gk::InfoTable<gk::EraInfo>& eraTable() { return infos().eras; }
gk::InfoTable<gk::ColorInfo>& colorTable() { return infos().colors; }
gk::InfoTable<gk::PlayerColorInfo>& playerColorTable() { return infos().playerColors; }
gk::InfoTable<gk::GraphicOptionInfo>& graphicOptionTable() { return infos().graphicOptions; }
gk::InfoTable<gk::PlayerOptionInfo>& playerOptionTable() { return infos().playerOptions; }
gk::InfoTable<gk::EffectInfo>& effectTable() { return infos().effects; }
gk::InfoTable<gk::ProjectInfo>& projectTable() { return infos().projects; }
gk::InfoTable<gk::WorldInfo>& worldTable() { return infos().worlds; }
gk::InfoTable<gk::ClimateInfo>& climateTable() { return infos().climates; }
gk::InfoTable<gk::SeaLevelInfo>& seaLevelTable() { return infos().seaLevels; }
gk::InfoTable<gk::GameSpeedInfo>& gameSpeedTable() { return infos().gameSpeeds; }
gk::InfoTable<gk::HandicapInfo>& handicapTable() { return infos().handicaps; }
// The PlainInfo tables from here on share a C++ type but not an accessor, and it is the accessor
// that decides which table a getter reads. The compiler would not notice two of them being
// swapped.
gk::InfoTable<gk::PlainInfo>& victoryTable() { return infos().victories; }
gk::InfoTable<gk::PlainInfo>& gameOptionTable() { return infos().gameOptions; }
gk::InfoTable<gk::PlainInfo>& attitudeTable() { return infos().attitudes; }
gk::InfoTable<gk::PlainInfo>& artStyleTable() { return infos().artStyles; }
gk::InfoTable<gk::PlainInfo>& diplomacyCommentTable() { return infos().diplomacyComments; }
// clang-format on

void registerGlobalContext(py::module_& m)
{
    // The script's way in: from here it reaches the game, the map, players, teams and tables.
    // getPlayer and getTeam do not throw for a bad number but return an object with id -1, whose
    // isNone is true. The class object has a name so that the methods for the tables can be added
    // to it further down.
    py::class_<GlobalContext> context(m, "GyGlobalContext");
    context.def(py::init<>())
        .def("getInfoTypeForString",
             [](GlobalContext&, const std::string& name) { return infos().typeIndex(name); })
        .def("getDefineINT", [](GlobalContext&, const std::string& name) { return infos().defineInt(name); })
        .def("getDefineFLOAT",
             [](GlobalContext&, const std::string& name) { return infos().defineFloat(name); })
        .def("getMAX_CIV_PLAYERS", [](GlobalContext&) { return gk::maxCivPlayers; })
        .def("getMAX_PLAYERS", [](GlobalContext&) { return gk::maxPlayers; })
        .def("getMAX_TEAMS", [](GlobalContext&) { return gk::maxTeams; })
        .def("getBARBARIAN_PLAYER", [](GlobalContext&) { return gk::barbarianPlayer; })
        .def("getPlayer", [](GlobalContext&, int i) { return PlayerObject{gk::playerOrNull(i) ? i : -1}; })
        .def("getTeam", [](GlobalContext&, int i) { return TeamObject{gk::teamOrNull(i) ? i : -1}; })
        .def("getGame", [](GlobalContext&) { return GameObject{}; })
        .def("getMap", [](GlobalContext&) { return MapObject{}; })
        .def(
            "getInterfaceArtInfo",
            [](GlobalContext&, const std::string& name) -> const gk::PathArtInfo* {
                // Interface art is found by name through the map shared with other tables. The
                // table's address is compared so that, for example, the name of an improvement's
                // art gives None and not whatever interface entry has the same index.
                const auto found = infos().types.find(name);
                if (found == infos().types.end() || found->second.table != &infos().interfaceArt)
                    return nullptr;
                return &infos().interfaceArt.at(found->second.index);
            },
            reference)
        .def("getArtStyleTypes", [](GlobalContext&, int style) {
            // Returns the style's type name, or an empty string for a number outside the table, so
            // a script can pass -1.
            return std::string(infos().artStyles.has(style) ? infos().artStyles.at(style).getType() : "");
        });
    // The game has neither religions nor corporations; the screens that list them find none.
    context.def("getNumReligionInfos", [](GlobalContext&) { return 0; });
    context.def("getNumCorporationInfos", [](GlobalContext&) { return 0; });
    // Each line joins a count, a getter and a table. The names are what scripts call, so changing
    // one here breaks the scripts that use it. Valid indexes for a getter run from 0 to the count
    // less one.
    infoTable(context, "getNumUnitInfos", "getUnitInfo", unitTable);
    infoTable(context, "getNumBuildingInfos", "getBuildingInfo", buildingTable);
    infoTable(context, "getNumTechInfos", "getTechInfo", techTable);
    infoTable(context, "getNumCivilizationInfos", "getCivilizationInfo", civilizationTable);
    infoTable(context, "getNumLeaderHeadInfos", "getLeaderHeadInfo", leaderTable);
    infoTable(context, "getNumPromotionInfos", "getPromotionInfo", promotionTable);
    infoTable(context, "getNumTerrainInfos", "getTerrainInfo", terrainTable);
    infoTable(context, "getNumFeatureInfos", "getFeatureInfo", featureTable);
    infoTable(context, "getNumBonusInfos", "getBonusInfo", bonusTable);
    infoTable(context, "getNumImprovementInfos", "getImprovementInfo", improvementTable);
    infoTable(context, "getNumRouteInfos", "getRouteInfo", routeTable);
    infoTable(context, "getNumBuildInfos", "getBuildInfo", buildTable);
    infoTable(context, "getNumEventInfos", "getEventInfo", eventTable);
    infoTable(context, "getNumEraInfos", "getEraInfo", eraTable);
    infoTable(context, "getNumColorInfos", "getColorInfo", colorTable);
    infoTable(context, "getNumPlayerColorInfos", "getPlayerColorInfo", playerColorTable);
    infoTable(context, "getNumGraphicOptionInfos", "getGraphicOptionInfo", graphicOptionTable);
    infoTable(context, "getNumPlayerOptionInfos", "getPlayerOptionInfo", playerOptionTable);
    infoTable(context, "getNumEffectInfos", "getEffectInfo", effectTable);
    infoTable(context, "getNumProjectInfos", "getProjectInfo", projectTable);
    infoTable(context, "getNumWorldInfos", "getWorldInfo", worldTable);
    infoTable(context, "getNumClimateInfos", "getClimateInfo", climateTable);
    infoTable(context, "getNumSeaLevelInfos", "getSeaLevelInfo", seaLevelTable);
    infoTable(context, "getNumGameSpeedInfos", "getGameSpeedInfo", gameSpeedTable);
    infoTable(context, "getNumHandicapInfos", "getHandicapInfo", handicapTable);
    infoTable(context, "getNumVictoryInfos", "getVictoryInfo", victoryTable);
    infoTable(context, "getNumGameOptionInfos", "getGameOptionInfo", gameOptionTable);
    infoTable(context, "getNumAttitudeInfos", "getAttitudeInfo", attitudeTable);
    infoTable(context, "getNumArtStyleInfos", "getArtStyleInfo", artStyleTable);
    infoTable(context, "getNumDiplomacyCommentInfos", "getDiplomacyCommentInfo", diplomacyCommentTable);
}

// Registers the classes for things that change during play. They fall into two kinds: GyGame and
// GyMap are empty and read the global state, while plots, units, cities, players and teams carry
// the numbers by which they are found again. Methods of one kind often return objects of another,
// for example a unit its plot.
void registerGameObjects(py::module_& m)
{
    // A script can make its own generator or use one of the game's. The seed is unsigned, so
    // pybind11 refuses a negative one with a TypeError. The log argument of get is accepted and
    // ignored; it is there for callers that pass a note along with the number.
    py::class_<GkRandom>(m, "GkRandom")
        .def(py::init<>())
        .def("init", [](GkRandom& random, unsigned long long seed) { random.reseed(seed); })
        .def(
            "get", [](GkRandom& random, int range, py::object) { return random.get(range); }, py::arg("num"),
            py::arg("log") = py::none());

    // getMapRand and getSyncRand return the game's own generators by reference. With a copy, a
    // script's draws would not move the game's generator on, and the next draw in the game would
    // repeat the same numbers. The two are separate, so drawing from one does not shift the other.
    py::class_<GameObject>(m, "GyGame")
        .def(py::init<>())
        .def("getGameTurn", [](GameObject&) { return gk::game().turn; })
        .def("getActivePlayer", [](GameObject&) { return gk::game().activePlayer; })
        .def("getActiveTeam", [](GameObject&) { return gk::game().getActiveTeam(); })
        .def("getCalendar", [](GameObject&) { return gk::game().getCalendar(); })
        .def("getStartYear", [](GameObject&) { return gk::game().startYear; })
        .def("getGameSpeedType", [](GameObject&) { return gk::game().getGameSpeedType(); })
        .def("getGameState", [](GameObject&) { return gk::game().state; })
        .def(
            "getMapRand", [](GameObject&) -> GkRandom& { return gk::game().mapRand; }, reference)
        .def(
            "getSyncRand", [](GameObject&) -> GkRandom& { return gk::game().syncRand; }, reference)
        .def("countCivPlayersEverAlive",
             [](GameObject&) {
                 // Reads everAlive and not alive, so a player who has since died still counts. The
                 // loop stops at maxCivPlayers, which leaves out the slots above it up to
                 // maxPlayers.
                 int count = 0;
                 for (int i = 0; i < gk::maxCivPlayers; ++i)
                     count += gk::player(i).everAlive ? 1 : 0;
                 return count;
             })
        .def("calculateSyncChecksum", [](GameObject&) { return gk::game().calculateSyncChecksum(); })
        .def("setAIAutoPlay", [](GameObject&, int turns) { gk::game().aiAutoPlay = std::max(turns, 0); })
        .def("setAIAutoPlay",
             [](GameObject&, int who, int turns) {
                 // pybind11 picks between the two forms by the number of arguments: one is the
                 // turns, two are a player and the turns. The player must exist, or the call is
                 // refused before anything is set.
                 if (gk::playerOrNull(who) == nullptr)
                     throw py::value_error("no player " + std::to_string(who));
                 // Negative turns become 0. The count belongs to the game as a whole, so either
                 // form replaces what the other has set, and getAIAutoPlay takes no player.
                 gk::game().aiAutoPlay = std::max(turns, 0);
             })
        .def("getAIAutoPlay", [](GameObject&) { return gk::game().aiAutoPlay; });

    // GyMap needs no state because there is one map. World size, climate and sea level come from
    // the setup in initCore, while grid, wrapping and latitudes come from the map itself; rebuild
    // has to write both, or the two would disagree.
    py::class_<MapObject>(m, "GyMap")
        .def(py::init<>())
        .def("getGridWidth", [](MapObject&) { return gk::map().width; })
        .def("getGridHeight", [](MapObject&) { return gk::map().height; })
        .def("numPlots", [](MapObject&) { return static_cast<int>(gk::map().plots.size()); })
        .def("isWrapX", [](MapObject&) { return gk::map().wrapX; })
        .def("isWrapY", [](MapObject&) { return gk::map().wrapY; })
        .def("getTopLatitude", [](MapObject&) { return gk::map().topLatitude; })
        .def("getBottomLatitude", [](MapObject&) { return gk::map().bottomLatitude; })
        .def("getWorldSize", [](MapObject&) { return gk::initCore().m_worldSize; })
        // The whole map is one viewport: its coordinates are the map's.
        .def("getViewportXFromMapX", [](MapObject&, int x) { return x; })
        .def("getViewportYFromMapY", [](MapObject&, int y) { return y; })
        .def("getMapXFromViewportX", [](MapObject&, int x) { return x; })
        .def("getMapYFromViewportY", [](MapObject&, int y) { return y; })
        .def("getClimate", [](MapObject&) { return gk::initCore().m_climate; })
        .def("getSeaLevel", [](MapObject&) { return gk::initCore().m_seaLevel; })
        .def("plot",
             [](MapObject&, int x, int y) {
                 // Null means there is no such plot, and Python gets a none object to test with
                 // isNone. Otherwise the position is copied from the plot, so the result agrees
                 // with getX and getY of the same plot reached by plotByIndex.
                 const gk::Plot* plot = gk::map().at(x, y);
                 return plot != nullptr ? PlotObject{plot->x, plot->y} : PlotObject{};
             })
        .def("recalculateAreas", [](MapObject&) { gk::map().calculateAreas(); })
        // A script's new map: empty, of the size and kind asked, with nobody on it. The game's maps have no
        // custom options, so their count is left alone.
        .def("rebuild",
             [](MapObject&, int width, int height, int top, int bottom, bool wrapX, bool wrapY, int worldSize,
                int climate, int seaLevel, int, int) {
                 // A size is refused before anything is touched. The lower test catches zero and
                 // negative sides, the upper one keeps each side within maxGridSide; a map of 40 x
                 // 0 is refused even though its width is fine. The last two parameters have no
                 // names as they are not used, yet a script must still pass them.
                 if (width <= 0 || height <= 0 || width > gk::maxGridSide || height > gk::maxGridSide)
                     throw py::value_error("a map of " + std::to_string(width) + " x " +
                                           std::to_string(height) + " plots cannot be made");
                 // These three numbers index the info tables later on, so one that is not in its
                 // table must not reach the setup.
                 if (!infos().worlds.has(worldSize) || !infos().climates.has(climate) ||
                     !infos().seaLevels.has(seaLevel))
                     throw py::value_error("no such world size, climate or sea level");
                 // The point of no return: the tests are over and the game starts to change.
                 // Players go first, so that no unit or city is left holding a position on a map
                 // that is being replaced. Handles a script still has to old units then answer as
                 // none.
                 gk::emptyPlayers();
                 gk::InitCore& setup = gk::initCore();
                 setup.m_worldSize = worldSize;
                 setup.m_climate = climate;
                 setup.m_seaLevel = seaLevel;
                 // Carries the grid to init. It lives on this function's stack, so init has to
                 // take what it needs before returning.
                 GkMapInitData data;
                 data.gridWidth = width;
                 data.gridHeight = height;
                 data.topLatitude = top;
                 data.bottomLatitude = bottom;
                 data.wrapX = wrapX;
                 data.wrapY = wrapY;
                 gk::map().init(&data);
             })
        .def("plotByIndex", [](MapObject&, int i) {
            // The cast to int makes the comparison signed; compared as unsigned, -1 would turn
            // into a huge number. An index outside the list gives a none plot.
            const auto& plots = gk::map().plots;
            return i >= 0 && i < static_cast<int>(plots.size()) ? PlotObject{plots[i].x, plots[i].y}
                                                                : PlotObject{};
        });

    // Methods that read or write the land go through need() and raise ValueError on a none plot.
    // getBonusType takes an optional team, with -1 as its default. isRevealed and isVisible do
    // need a team, but debug may be left out.
    py::class_<PlotObject>(m, "GyPlot")
        .def("isNone", [](const PlotObject& p) { return p.get() == nullptr; })
        .def("getX", [](const PlotObject& p) { return p.x; })
        .def("getY", [](const PlotObject& p) { return p.y; })
        .def("getPoint",
             [](const PlotObject& p) {
                 // Returns the grid coordinates as two floats. They come from the handle, not from
                 // the map, so a none plot gives (-1.0, -1.0) and no exception.
                 return py::make_tuple(static_cast<float>(p.x), static_cast<float>(p.y));
             })
        .def("getPlotType", [](const PlotObject& p) { return p.need().plotType; })
        .def("getTerrainType", [](const PlotObject& p) { return p.need().terrain; })
        .def("getFeatureType", [](const PlotObject& p) { return p.need().feature; })
        .def("getFeatureVariety", [](const PlotObject& p) { return p.need().featureVariety; })
        .def(
            "getBonusType", [](const PlotObject& p, int team) { return p.need().getBonusType(team); },
            py::arg("team") = -1)
        .def("getImprovementType", [](const PlotObject& p) { return p.need().improvement; })
        .def("getRouteType", [](const PlotObject& p) { return p.need().route; })
        .def("getOwner", [](const PlotObject& p) { return p.need().owner; })
        .def("getArea", [](const PlotObject& p) { return p.need().area; })
        .def("isWater", [](const PlotObject& p) { return p.need().water(); })
        .def("isHills", [](const PlotObject& p) { return p.need().plotType == gk::plotHills; })
        .def("isPeak", [](const PlotObject& p) { return p.need().plotType == gk::plotPeak; })
        .def("isNOfRiver", [](const PlotObject& p) { return p.need().nOfRiver; })
        .def("isWOfRiver", [](const PlotObject& p) { return p.need().wOfRiver; })
        .def("getYield", [](const PlotObject& p, int k) { return p.need().yield(k); })
        .def("getCulture",
             [](const PlotObject& p, int player) {
                 // Culture is stored by player number, and one outside 0 to maxPlayers - 1 counts
                 // as 0. In that case the plot is not looked up at all.
                 return player >= 0 && player < gk::maxPlayers ? p.need().culture[player] : 0;
             })
        .def(
            "isRevealed",
            [](const PlotObject& p, int team, bool debug) { return p.need().isRevealed(team, debug); },
            py::arg("team"), py::arg("debug") = false)
        .def(
            "isVisible",
            [](const PlotObject& p, int team, bool debug) { return p.need().isVisible(team, debug); },
            py::arg("team"), py::arg("debug") = false)
        .def("getNumUnits", [](const PlotObject& p) { return static_cast<int>(p.need().units.size()); })
        .def("getUnit",
             [](const PlotObject& p, int i) {
                 // The index is a place in the plot's present list. When a unit leaves, the places
                 // of others may change, so a script that moves units should collect the handles
                 // first. The handles themselves do not depend on the list.
                 const auto& units = p.need().units;
                 if (i < 0 || i >= static_cast<int>(units.size()))
                     return UnitObject{};
                 return UnitObject{units[i]};
             })
        .def("setImprovementType",
             [](const PlotObject& p, int improvement) {
                 // -1 is let through as the value for no improvement; anything lower or past the
                 // table is refused, since later code uses the number as an index. The field is
                 // simply overwritten, without a builder, a cost or a test of the terrain.
                 if (improvement < -1 || improvement >= infos().improvements.size())
                     throw py::value_error("no such improvement");
                 p.need().improvement = improvement;
             })
        .def("setBonusType",
             [](const PlotObject& p, int bonus) {
                 // The same bounds for resources. This writes the bonus itself, while getBonusType
                 // asks what a given team sees, so the two need not agree for a team.
                 if (bonus < -1 || bonus >= infos().bonuses.size())
                     throw py::value_error("no such resource");
                 p.need().bonus = bonus;
             })
        .def("setRouteType",
             [](const PlotObject& p, int route) {
                 // The same bounds for routes, with -1 for none.
                 if (route < -1 || route >= infos().routes.size())
                     throw py::value_error("no such route");
                 p.need().route = route;
             })
        .def("setImprovementType",
             [](const PlotObject& p, int improvement) {
                 if (improvement < -1 || improvement >= infos().improvements.size())
                     throw py::value_error("no such improvement");
                 p.need().improvement = improvement;
             })
        .def("setRouteType",
             [](const PlotObject& p, int route) {
                 if (route < -1 || route >= infos().routes.size())
                     throw py::value_error("no such route");
                 p.need().route = route;
             })
        // The world builder's: a scenario lays its land out plot by plot, then has the areas counted
        // once (GyMap.recalculateAreas).
        .def("setPlotType",
             [](const PlotObject& p, int type) {
                 // Peak and ocean mark the ends of the plot types, so their order in the numbering
                 // matters. Areas are not recounted here, which would be slow to do for plot after
                 // plot; until recalculateAreas runs, getArea may give an old answer.
                 if (type < gk::plotPeak || type > gk::plotOcean)
                     throw py::value_error("no such plot type");
                 p.need().plotType = type;
             })
        .def("setTerrainType",
             [](const PlotObject& p, int terrain) {
                 // has() must come first, because at() on the next part needs a valid number. Then
                 // the terrain must agree with the plot about being water. To turn a coast into
                 // land, a script sets the plot type and then the terrain; the other way round the
                 // terrain is refused.
                 if (!infos().terrains.has(terrain) || infos().terrains.at(terrain).water != p.need().water())
                     throw py::value_error("no such terrain, or one that does not suit the plot");
                 p.need().terrain = terrain;
             })
        .def("isCity", [](const PlotObject& p) { return p.need().getPlotCity() != nullptr; })
        .def("getPlotCity",
             [](const PlotObject& p) { return cityObject(static_cast<gk::City*>(p.need().getPlotCity())); });

    // getID and getOwner answer from the handle, so they still work once the unit is gone and can
    // serve in a message about it. The rest need the living unit and raise ValueError without it.
    // isHasPromotion answers false for whatever number is asked.
    py::class_<UnitObject>(m, "GyUnit")
        .def("isNone", [](const UnitObject& u) { return u.get() == nullptr; })
        .def("getID", [](const UnitObject& u) { return u.id.id; })
        .def("getOwner", [](const UnitObject& u) { return u.id.owner; })
        .def("getUnitType", [](const UnitObject& u) { return u.need().type; })
        .def("getX", [](const UnitObject& u) { return u.need().x; })
        .def("getY", [](const UnitObject& u) { return u.need().y; })
        .def("plot",
             [](const UnitObject& u) {
                 // Gives the plot where the unit stands now. The result does not follow the unit:
                 // after a move, a script has to ask again.
                 return PlotObject{u.need().x, u.need().y};
             })
        .def("getDamage", [](const UnitObject& u) { return u.need().damage; })
        .def("currHitPoints", [](const UnitObject& u) { return u.need().currHitPoints(); })
        .def("maxHitPoints", [](const UnitObject& u) { return u.need().maxHitPoints(); })
        .def("getMoves", [](const UnitObject& u) { return u.need().moves; })
        .def("maxMoves", [](const UnitObject& u) { return u.need().maxMoves(); })
        .def("getExperience", [](const UnitObject& u) { return u.need().experience; })
        .def("getLevel", [](const UnitObject& u) { return u.need().level; })
        .def("getGroupID", [](const UnitObject& u) { return u.need().group; })
        .def("getDomainType", [](const UnitObject& u) { return u.need().getDomainType(); })
        .def("getButton", [](const UnitObject& u) { return std::string(u.need().getButton()); })
        .def("isHasPromotion", [](const UnitObject&, int) { return false; })
        .def(
            "isInvisible",
            [](const UnitObject& u, int team, bool debug) { return u.need().isInvisible(team, debug, true); },
            py::arg("team"), py::arg("debug") = false);

    // Follows GyUnit: id and owner from the handle, the rest from the city. setPopulation raises
    // values below 1 to 1, so a script cannot leave a city empty. The questions about religions
    // and corporations answer false, to match the counts of 0 in the global context.
    py::class_<CityObject>(m, "GyCity")
        .def("isNone", [](const CityObject& c) { return c.get() == nullptr; })
        .def("getID", [](const CityObject& c) { return c.id.id; })
        .def("getOwner", [](const CityObject& c) { return c.id.owner; })
        .def("getX", [](const CityObject& c) { return c.need().x; })
        .def("getY", [](const CityObject& c) { return c.need().y; })
        .def("plot",
             [](const CityObject& c) {
                 return PlotObject{c.need().x, c.need().y};
             })
        .def("getName", [](const CityObject& c) { return wideText(c.need().name); })
        .def("getPopulation", [](const CityObject& c) { return c.need().population; })
        .def("getFood", [](const CityObject& c) { return c.need().food; })
        .def("getProduction", [](const CityObject& c) { return c.need().production; })
        .def("getCulture", [](const CityObject& c) { return c.need().culture; })
        .def("getNumRealBuilding",
             [](const CityObject& c, int b) {
                 // Shows how many of a building the city has; a number outside the list reads as
                 // 0.
                 const auto& buildings = c.need().buildings;
                 return b >= 0 && b < static_cast<int>(buildings.size()) ? static_cast<int>(buildings[b]) : 0;
             })
        .def("isCapital", [](const CityObject& c) { return gk::player(c.id.owner).capital == c.id.id; })
        .def("setNumRealBuilding",
             [](const CityObject& c, int b, int count) {
                 auto& buildings = c.need().buildings;
                 // The count is stored in one byte, hence the limit of 255: 256 would be stored as
                 // 0. A bad building number is an error here, though reading it gives 0.
                 if (b < 0 || b >= static_cast<int>(buildings.size()) || count < 0 || count > 255)
                     throw py::value_error("no such building or count");
                 buildings[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(count);
                 // Marks the city's layout as out of date, as its buildings have just changed. A
                 // new way to change buildings has to set the flag as well.
                 c.need().layoutDirty = true;
             })
        .def("setPopulation",
             [](const CityObject& c, int population) { c.need().population = std::max(population, 1); })
        .def("isHasReligion", [](const CityObject&, int) { return false; })
        .def("isHolyCity", [](const CityObject&) { return false; })
        .def("isHasCorporation", [](const CityObject&, int) { return false; })
        .def("isHeadquarters", [](const CityObject&) { return false; });

    // A player is a number here, checked when it is used. isNone tests the number and nothing
    // more, so it does not tell whether the player is alive; isAlive does, and raises ValueError
    // for a none player. getPlayer hands out either a number that was found or -1.
    py::class_<PlayerObject>(m, "GyPlayer")
        .def("isNone", [](const PlayerObject& p) { return p.id < 0; })
        .def("getID", [](const PlayerObject& p) { return p.id; })
        .def("isAlive", [](const PlayerObject& p) { return p.get().alive; })
        .def("isEverAlive", [](const PlayerObject& p) { return p.get().everAlive; })
        .def("isHuman", [](const PlayerObject& p) { return p.get().human; })
        .def("isBarbarian", [](const PlayerObject& p) { return p.get().isBarbarian(); })
        .def(
            "getName", [](const PlayerObject& p, int form) { return wideText(p.get().getName(form)); },
            py::arg("form") = 0)
        .def(
            "getCivilizationDescription",
            [](const PlayerObject& p, int) {
                // The full description comes from the civilization's table entry, so form has no
                // effect on it. civ must be a valid number in that table.
                return wideText(infos().civilizations.at(p.get().civ).getDescription());
            },
            py::arg("form") = 0)
        .def(
            "getCivilizationShortDescription",
            [](const PlayerObject& p, int form) {
                // Here the player answers, not the table entry, and form is passed on.
                return wideText(p.get().getCivilizationShortDescription(form));
            },
            py::arg("form") = 0)
        .def("getCivilizationType", [](const PlayerObject& p) { return p.get().civ; })
        .def("getLeaderType", [](const PlayerObject& p) { return p.get().leader; })
        .def("getTeam", [](const PlayerObject& p) { return p.get().team; })
        .def("getCurrentEra", [](const PlayerObject& p) { return p.get().era; })
        .def("getCurrentResearch", [](const PlayerObject& p) { return p.get().research; })
        .def("getGold", [](const PlayerObject& p) { return p.get().gold; })
        .def("getPlayerColor", [](const PlayerObject& p) { return p.get().color; })
        .def("getNumCities", [](const PlayerObject& p) { return p.get().getNumCities(); })
        .def("getNumUnits", [](const PlayerObject& p) { return p.get().getNumUnits(); })
        .def("getTotalPopulation", [](const PlayerObject& p) { return p.get().getTotalPopulation(); })
        .def("getStartingPlot",
             [](const PlayerObject& p) {
                 // The stored coordinates are wrapped without a check. If they name no plot, the
                 // script sees that through isNone.
                 return PlotObject{p.get().startX, p.get().startY};
             })
        .def("isOption", [](const PlayerObject& p, int option) { return p.get().isOption(option); })
        .def("AI_getAttitude", [](const PlayerObject&, int) { return 2; })
        .def("getCapitalCity",
             [](const PlayerObject& p) { return cityObject(p.get().city(p.get().capital)); })
        .def("getCity", [](const PlayerObject& p, int id) { return cityObject(p.get().city(id)); })
        // The world builder's: a unit or a city placed on the map as it is.
        .def("initUnit",
             [](const PlayerObject& p, int type, int x, int y) {
                 // The || tests run from left to right, and a none player is caught inside get()
                 // with an error of its own. After them the type, the plot and the player are
                 // known to be good, which the next lines rely on.
                 if (!infos().units.has(type) || gk::map().at(x, y) == nullptr || !p.get().alive)
                     throw py::value_error("no such unit type, plot or living player");
                 const gk::Plot& plot = *gk::map().at(x, y);
                 // addUnit returns a reference to the new unit; its address is used at once to
                 // read owner and id, and is not kept.
                 return unitObject(&p.get().addUnit(type, plot.x, plot.y));
             })
        .def("initCity",
             [](const PlayerObject& p, int x, int y) {
                 const gk::Plot* plot = gk::map().at(x, y);
                 // Asks for a plot first, then for land, then for a free place, as the later tests
                 // read through the pointer. Nothing here looks at the distance to other cities.
                 if (plot == nullptr || plot->water() || plot->getPlotCity() != nullptr || !p.get().alive)
                     throw py::value_error("a city needs a free land plot and a living player");
                 return cityObject(&p.get().addCity(plot->x, plot->y));
             })
        .def("getUnit", [](const PlayerObject& p, int id) { return unitObject(p.get().unit(id)); })
        .def(
            "firstCity",
            [](const PlayerObject& p, bool reverse) {
                // Starts a loop: the script takes the pair, works with the city while isNone is
                // false, and passes the position on to nextCity. The lambda also receives the null
                // for an empty list, which cityObject turns into a none city.
                return walk(p.get().cities, 0, reverse, [](const gk::City* c) { return cityObject(c); });
            },
            py::arg("reverse") = false)
        .def(
            "nextCity",
            [](const PlayerObject& p, int iterator, bool reverse) {
                // Takes the position from the previous pair. With two cities the calls return
                // positions 1 and 2, and then a none city with 2 again.
                return walk(p.get().cities, iterator, reverse,
                            [](const gk::City* c) { return cityObject(c); });
            },
            py::arg("iterator"), py::arg("reverse") = false)
        .def(
            "firstUnit",
            [](const PlayerObject& p, bool reverse) {
                // Units are walked in the same manner as cities. Disbanding units inside such a
                // loop shifts the positions, so handles should be gathered beforehand.
                return walk(p.get().units, 0, reverse, [](const gk::Unit* u) { return unitObject(u); });
            },
            py::arg("reverse") = false)
        .def(
            "nextUnit",
            [](const PlayerObject& p, int iterator, bool reverse) {
                return walk(p.get().units, iterator, reverse,
                            [](const gk::Unit* u) { return unitObject(u); });
            },
            py::arg("iterator"), py::arg("reverse") = false);

    // A project of the team's, checked; the index into its lists.
    const auto project = [](const TeamObject& t, int p) {
        // Guards the lists kept per project. The lambda captures nothing, so the copies held by
        // the methods below cost nothing and stay valid after this function returns. It measures
        // projects alone; projectArts and defaultProjectArts have to be at least as long.
        if (p < 0 || p >= static_cast<int>(t.get().projects.size()))
            throw py::value_error("no project " + std::to_string(p));
        return static_cast<std::size_t>(p);
    };
    py::class_<TeamObject>(m, "GyTeam")
        .def("isNone", [](const TeamObject& t) { return t.id < 0; })
        .def("getProjectCount",
             [project](const TeamObject& t, int p) { return t.get().projects[project(t, p)]; })
        // The world builder's: a scenario hands a team what it has built.
        .def("changeProjectCount",
             [project](const TeamObject& t, int p, int change) {
                 // count refers to the team's own entry, so the assignment below changes the team.
                 // The result stays between 0 and the limit: 3 built with a limit of 4 and a
                 // change of +2 gives 5, cut to 4. std::clamp needs a limit of 0 or more.
                 std::int32_t& count = t.get().projects[project(t, p)];
                 count = std::clamp(count + change, 0, infos().projects.at(p).maxTeamInstances);
             })
        .def("getSpaceshipArrival", [](const TeamObject& t) { return gk::spaceshipArrival(t.get()); })
        // The look the spaceship screen chose for each built part: -1 until chosen.
        .def("getProjectArtType",
             [project](const TeamObject& t, int p, int n) {
                 // Reading does not grow the list. A part beyond its end has had no look chosen
                 // and gives -1, and so does a negative n.
                 const auto& arts = t.get().projectArts[project(t, p)];
                 return n >= 0 && n < static_cast<int>(arts.size()) ? arts[static_cast<std::size_t>(n)] : -1;
             })
        .def("setProjectArtType",
             [project](const TeamObject& t, int p, int n, int art) {
                 auto& arts = t.get().projectArts[project(t, p)];
                 // A look belongs to a part that has been built, so n is compared with the count
                 // and not with the length of the list.
                 if (n < 0 || n >= t.get().projects[project(t, p)])
                     throw py::value_error("the team has no part " + std::to_string(n) + " of that project");
                 // Grows the list just far enough for n and fills the gap with -1, which keeps
                 // unset parts telling from set ones. On an empty list, n = 1 gives two places, -1
                 // and then the new look. A list that is already long enough keeps its other
                 // entries.
                 if (arts.size() <= static_cast<std::size_t>(n))
                     arts.resize(static_cast<std::size_t>(n) + 1, -1);
                 arts[static_cast<std::size_t>(n)] = art;
             })
        .def("getProjectDefaultArtType",
             [project](const TeamObject& t, int p) { return t.get().defaultProjectArts[project(t, p)]; })
        .def("setProjectDefaultArtType",
             [project](const TeamObject& t, int p, int art) {
                 t.get().defaultProjectArts[project(t, p)] = art;
             })
        .def("getID", [](const TeamObject& t) { return t.id; })
        .def("isHasTech", [](const TeamObject& t, int tech) { return tech >= 0 && t.get().hasTech(tech); })
        .def("isHasMet",
             [](const TeamObject& t, int other) {
                 // One bit per team, lowest bit for team 0. With contacts = 6 (binary 110), team 1
                 // gives 6 >> 1 = 3, lowest bit 1, so they have met; team 0 gives 6, lowest bit 0.
                 // The brackets matter because != binds more tightly than &. The range test keeps
                 // the shift within what the language allows.
                 return other >= 0 && other < gk::maxTeams && (t.get().contacts >> other & 1u) != 0;
             })
        .def("isAtWar",
             [](const TeamObject& t, int other) {
                 // wars is laid out like contacts, and a team number out of range counts as not at
                 // war.
                 return other >= 0 && other < gk::maxTeams && (t.get().wars >> other & 1u) != 0;
             })
        .def("getResearchProgress",
             [](const TeamObject& t, int tech) {
                 // Progress is kept by tech number; one that is not in the list reads as 0.
                 const auto& research = t.get().research;
                 return tech >= 0 && tech < static_cast<int>(research.size()) ? research[tech] : 0;
             })
        .def("setHasTech",
             [](const TeamObject& t, int tech, bool known) {
                 // Writes the one flag and leaves the tech's research progress as it was. Taking a
                 // tech away works the same way, with known false.
                 auto& techs = t.get().techs;
                 if (tech < 0 || tech >= static_cast<int>(techs.size()))
                     throw py::value_error("no such tech");
                 techs[static_cast<std::size_t>(tech)] = known;
             })
        .def("getProjectCount", [](const TeamObject&, int) { return 0; })
        .def("getProjectArtType", [](const TeamObject&, int, int) { return 0; })
        .def("getProjectDefaultArtType", [](const TeamObject&, int) { return 0; })
        .def("setProjectArtType", [](const TeamObject&, int, int, int) {})
        .def("setProjectDefaultArtType", [](const TeamObject&, int, int) {});

    py::class_<ArtFileMgr>(m, "GyArtFileMgr")
        .def(py::init<>())
        .def(
            "getImprovementArtInfo",
            [](ArtFileMgr&, const std::string& tag) -> const gk::ImprovementArtInfo* {
                // The tag may be unknown or may name an entry in another table. Only when both
                // tests pass is the index one into improvementArt. Null becomes None in Python,
                // and the pointer is returned without giving up ownership.
                const auto found = infos().types.find(tag);
                if (found == infos().types.end() || found->second.table != &infos().improvementArt)
                    return nullptr;
                return &infos().improvementArt.at(found->second.index);
            },
            reference);

    py::class_<GameTextMgr>(m, "GyGameTextMgr")
        .def(py::init<>())
        .def("getDateStr", [](GameTextMgr&, int turn, bool save, int calendar, int startYear, int gameSpeed) {
            std::wstring text;
            // text starts empty and is filled in by the call. turn, calendar, start year and speed
            // are all passed in by the script, so a date can be asked for settings other than the
            // running game's.
            GkGameTextMgr::GetInstance().setYearStr(text, turn, save, calendar, startYear, gameSpeed);
            return wideText(text);
        });
}

// Every Python enum needs a C++ enum type of its own.
template <int Id> struct EnumOf
{
    // The fixed underlying type lets Value hold any int although it lists no members. Without it
    // the range of an empty enum would be so small that casting larger numbers to it would be
    // undefined.
    enum Value : int
    {
    };
};

// Makes a Python enum from an array of names, the number being the place in the array. Id must be
// different in each call, since the same Id would give the same C++ type, which cannot be
// registered twice. N is taken from the array, so adding a name there is enough.
template <int Id, std::size_t N>
void addEnum(py::module_& m, const char* name, const std::array<const char*, N>& members)
{
    using Value = typename EnumOf<Id>::Value;
    // py::arithmetic lets scripts compare and calculate with the members as with ints, which suits
    // methods that return plain numbers for these types.
    py::enum_<Value> values(m, name, py::arithmetic());
    // The first name gets 0, the second 1 and so on. Inserting a name in the middle therefore
    // renumbers those after it, and the array has to keep the order of the numbers used elsewhere.
    for (std::size_t i = 0; i < N; ++i)
        values.value(members[i], static_cast<Value>(i));
    // Puts the members into the module too, so a script can write the name without the enum in
    // front. Names should differ between enums: with the same name in two of them, the one
    // exported later replaces the earlier.
    values.export_values();
}

void registerEnums(py::module_& m)
{
    // The Ids serve to tell the types apart and do not reach Python. 0 is taken by the widgets
    // below.
    addEnum<2>(m, "UnitAITypes", gk::unitAINames);
    addEnum<3>(m, "DomainTypes", gk::domainNames);
    addEnum<4>(m, "PlotTypes", gk::plotTypeNames);
    addEnum<5>(m, "YieldTypes", gk::yieldNames);
    addEnum<6>(m, "OrderTypes", gk::orderNames);
    addEnum<7>(m, "PanelStyles", gk::panelStyleNames);
    addEnum<8>(m, "ButtonStyles", gk::buttonStyleNames);
    addEnum<9>(m, "TableStyles", gk::tableStyleNames);
    addEnum<10>(m, "InterfaceVisibility", gk::interfaceVisibilityNames);
    addEnum<11>(m, "InterfaceModeTypes", gk::interfaceModeNames);
    addEnum<12>(m, "EndTurnButtonStates", gk::endTurnButtonNames);
    addEnum<13>(m, "InterfaceMessageTypes", gk::messageTypeNames);
    addEnum<14>(m, "ButtonPopupTypes", gk::buttonPopupNames);
    addEnum<15>(m, "TradeableItems", gk::tradeItemNames);
    addEnum<16>(m, "PopupStates", gk::popupStateNames);
    addEnum<17>(m, "TabGroupTypes", gk::tabGroupNames);
    // Widgets have fixed numbers of their own: the engine sends exactly 38-54 to the world builder.
    using Widget = EnumOf<0>::Value;
    // Built by hand because addEnum would number the names by their place, and here each name
    // brings its own value.
    py::enum_<Widget> widgets(m, "WidgetTypes", py::arithmetic());
    // The cast keeps the number as given, so the list may have gaps and need not be sorted. A name
    // listed twice would make pybind11 throw.
    for (const auto& [name, value] : gk::widgetTypes)
        widgets.value(name, static_cast<Widget>(value));
    widgets.export_values();
}

} // namespace

// Fills the module with classes and enums. It needs a running Python interpreter and is good for
// one call: pybind11 refuses to register the same C++ types again. Errors leave as C++ exceptions,
// so the caller has to be ready for them.
void DLLPublishToPython()
{
    // Returns the module of this name, or makes an empty one if it is not there yet, so scripts
    // that import it afterwards find what is added here. Null means that Python has an error set,
    // which error_already_set takes over.
    PyObject* module = PyImport_AddModule("GkPythonExtensions");
    if (module == nullptr)
        throw py::error_already_set();
    // PyImport_AddModule gives a borrowed reference, so it must be borrowed and not stolen:
    // reinterpret_steal would drop a count that is not ours when m goes away.
    py::module_ m = py::reinterpret_borrow<py::module_>(module);
    // The info classes come first. pybind11 writes a method's signature when it is defined, and
    // classes already known appear in it by their Python names.
    registerInfos(m);
    registerGlobalContext(m);
    registerGameObjects(m);
    registerEnums(m);
}
