// GyGlobalContext: the info tables, the defines, the limits, and the game's objects.
#include "gamecore/core/python/classes.hpp"

namespace gk::pyclasses {

namespace {

// Builds the Python object through which scripts reach the static game data and the live game
// objects. For every info table, infoTable binds a pair of methods, a count and a getter by index,
// around a small function that fetches the table; that function runs on each call, so no table is
// touched during registration. The getters hand out references to the table's own records, which
// Python does not own, and their classes come from registerInfos. Names are turned into indices by
// getInfoTypeForString, which a script can then pass to the matching getter.
template <typename T>
void infoTable(py::class_<GlobalContext>& context, const char* count, const char* getter,
               gk::InfoTable<T>& (*table)())
{
    context.def(count, [table](GlobalContext&) { return table().size(); });
    context.def(
        getter, [table](GlobalContext&, int i) -> T& { return table().at(i); }, reference);
}

// clang-format off
gk::InfoTable<gk::UnitInfo>& unitTable() { return infos().units; }
// These are named functions rather than lambdas because infoTable deduces its record type from the
// function pointer, and template deduction does not convert a lambda to one.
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
gk::InfoTable<gk::EventInfo>& eventTable() { return infos().events; }
gk::InfoTable<gk::ActionInfo>& actionTable() { return infos().actions; }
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
// The last five tables share the record type PlainInfo, so the type alone cannot tell them apart;
// the function passed to infoTable does.
gk::InfoTable<gk::PlainInfo>& victoryTable() { return infos().victories; }
gk::InfoTable<gk::PlainInfo>& gameOptionTable() { return infos().gameOptions; }
gk::InfoTable<gk::PlainInfo>& attitudeTable() { return infos().attitudes; }
gk::InfoTable<gk::PlainInfo>& artStyleTable() { return infos().artStyles; }
gk::InfoTable<gk::PlainInfo>& diplomacyCommentTable() { return infos().diplomacyComments; }
// clang-format on

} // namespace

// Binds the fixed methods first and the table pairs after them, all on the same class object. A
// new table needs an accessor function above, an infoTable line here, and a record class in
// registerInfos, without which pybind11 cannot convert the getter's result and raises a TypeError
// on the call.
void registerGlobalContext(py::module_& m)
{
    py::class_<GlobalContext> context(m, "GyGlobalContext");
    // getPlayer and getTeam do not return None for an index the game does not know: they return an
    // object holding -1, so getPlayer(-5) gives a player object with -1. The objects for players,
    // teams, game and map are made anew on each call, so scripts should compare players by number
    // rather than by object identity.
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
                // The types map covers names from several tables, and each entry records the table
                // it belongs to and its index there.
                const auto found = infos().types.find(name);
                // The table's address is compared because an index is only meaningful in its own
                // table. A name that exists but belongs to, say, a unit would otherwise fetch an
                // unrelated piece of interface art. Both failures reach Python as None.
                if (found == infos().types.end() || found->second.table != &infos().interfaceArt)
                    return nullptr;
                // This points at the record inside the table, so Python must not own or free it;
                // the reference policy below sees to that.
                return &infos().interfaceArt.at(found->second.index);
            },
            reference)
        .def("getArtStyleTypes", [](GlobalContext&, int style) {
            // An unknown style gives an empty string, not None, so a script can use the result as
            // text without a test.
            return std::string(infos().artStyles.has(style) ? infos().artStyles.at(style).getType() : "");
        });
    // The game has neither religions nor corporations; the screens that list them find none.
    context.def("getNumReligionInfos", [](GlobalContext&) { return 0; });
    // Only the counts are bound for these two kinds, with no getters by index, so a loop over the
    // count ends before it needs one.
    context.def("getNumCorporationInfos", [](GlobalContext&) { return 0; });
    // The count name, the getter name and the accessor must stay matched on each line. The
    // compiler checks only that the accessor returns some table, so a swapped one would still
    // build and serve the wrong records.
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
    infoTable(context, "getNumActionInfos", "getActionInfo", actionTable);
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
    // From here on the records are PlainInfo and reach Python as GyTypeInfo, which offers just the
    // type, description and button of the base class.
    infoTable(context, "getNumVictoryInfos", "getVictoryInfo", victoryTable);
    infoTable(context, "getNumGameOptionInfos", "getGameOptionInfo", gameOptionTable);
    infoTable(context, "getNumAttitudeInfos", "getAttitudeInfo", attitudeTable);
    infoTable(context, "getNumArtStyleInfos", "getArtStyleInfo", artStyleTable);
    infoTable(context, "getNumDiplomacyCommentInfos", "getDiplomacyCommentInfo", diplomacyCommentTable);
}

} // namespace gk::pyclasses
