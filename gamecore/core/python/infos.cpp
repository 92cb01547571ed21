// The info records in Python: every table's records with the fields scripts and screens read.
#include "gamecore/core/interface/hot_keys.hpp"
#include "gamecore/core/python/classes.hpp"

namespace gk::pyclasses {

// Declares to pybind11 the record classes that the global context's getters hand out, along with a
// colour and a point type. Nearly all derive from one base class that supplies type, description
// and button, and each adds getters for its own fields. The getters are read-only: plain fields
// come back by value, while art records are returned as pointers into the game's tables, with None
// where there is none. Indexed getters check their range and answer with a neutral value instead
// of raising. The base must be registered before the classes derived from it.
void registerInfos(py::module_& m)
{
    // Colours are read-only in Python and have no constructor there, unlike the point below, which
    // scripts can create and change.
    py::class_<GkColor>(m, "NiColorA")
        .def_readonly("r", &GkColor::r)
        .def_readonly("g", &GkColor::g)
        .def_readonly("b", &GkColor::b)
        .def_readonly("a", &GkColor::a);
    // A world point (origin at the map's centre), as plots give theirs.
    py::class_<GkPoint3>(m, "NiPoint3")
        .def(py::init([](float x, float y, float z) {
                 return GkPoint3{x, y, z};
             }),
             py::arg("x") = 0.0f, py::arg("y") = 0.0f, py::arg("z") = 0.0f)
        .def_readwrite("x", &GkPoint3::x)
        .def_readwrite("y", &GkPoint3::y)
        .def_readwrite("z", &GkPoint3::z);
    // This has to come before every class that names GkInfoBase as its base, since pybind11 raises
    // an error on an unregistered base. The derived classes inherit these methods, so they do not
    // bind them again. The form number is passed on to the record's own getDescription, with 0
    // when a script leaves it out.
    py::class_<GkInfoBase>(m, "GyInfoBase")
        .def("getType", &GkInfoBase::getType)
        .def(
            "getDescription",
            [](const GkInfoBase& info, int form) { return wideText(info.getDescription(form)); },
            py::arg("form") = 0)
        .def("getButton", &GkInfoBase::getButton);
    // The art classes are what the getArtInfo methods further down return. They need to be
    // registered for those calls to convert their result, though only by the time a script calls
    // them, not before the methods are bound.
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
    // The class of the records that getInterfaceArtInfo on the global context looks up by name.
    py::class_<gk::PathArtInfo, GkInfoBase>(m, "GyArtInfoInterface")
        .def("getPath", [](const gk::PathArtInfo& art) { return art.path; });
    // Here getPath gives the flag texture, although the method has the same name as the one on
    // interface art.
    py::class_<gk::CivilizationArtInfo, GkInfoBase>(m, "GyArtInfoCivilization")
        .def("getPath", [](const gk::CivilizationArtInfo& art) { return art.flagTexture; })
        .def("isWhiteFlag", [](const gk::CivilizationArtInfo& art) { return art.whiteFlag; });
    py::class_<gk::LeaderheadArtInfo, GkInfoBase>(m, "GyArtInfoLeaderhead")
        .def("getNIF", [](const gk::LeaderheadArtInfo& art) { return art.nif; })
        .def("getKFM", [](const gk::LeaderheadArtInfo& art) { return art.kfm; })
        .def("getBackgroundKFM", [](const gk::LeaderheadArtInfo& art) { return art.backgroundKfm; });

    // Adds no methods, yet the registration is needed: without it the getters of the tables that
    // hold PlainInfo records would have no Python class to return.
    py::class_<gk::PlainInfo, GkInfoBase>(m, "GyTypeInfo");
    py::class_<gk::GraphicOptionInfo, GkInfoBase>(m, "GyGraphicOptionInfo")
        .def("getDefault", [](const gk::GraphicOptionInfo& info) { return info.defaultValue; });
    py::class_<gk::PlayerOptionInfo, GkInfoBase>(m, "GyPlayerOptionInfo")
        .def("getDefault", [](const gk::PlayerOptionInfo& info) { return info.defaultValue; });
    // The colour is returned by value, so the Python object stays valid on its own and does not
    // point into the record.
    py::class_<gk::ColorInfo, GkInfoBase>(m, "GyColorInfo").def("getColor", [](const gk::ColorInfo& info) {
        return info.color;
    });
    py::class_<gk::PlayerColorInfo, GkInfoBase>(m, "GyPlayerColorInfo")
        .def("getColorTypePrimary", [](const gk::PlayerColorInfo& info) { return info.primary; })
        .def("getColorTypeSecondary", [](const gk::PlayerColorInfo& info) { return info.secondary; });
    py::class_<gk::EraInfo, GkInfoBase>(m, "GyEraInfo")
        .def("getCitySoundscapeSciptId",
             [](const gk::EraInfo& info, int size) {
                 // There are three city sizes, 0 to 2. Any other size gives -1 instead of reading
                 // past the array.
                 return size >= 0 && size < 3 ? info.citySoundscapes[size] : -1;
             })
        .def("getNumSoundtracks",
             [](const gk::EraInfo& info) { return static_cast<int>(info.soundtracks.size()); })
        .def("getSoundtracks", [](const gk::EraInfo& info, int i) {
            // Returns the entry's id, not its position. With two soundtracks, 0 and 1 give their
            // ids, while 2 or -1 gives -1. The sign is tested before the cast, because a negative
            // number cast to size_t would become a huge index.
            return i >= 0 && i < static_cast<int>(info.soundtracks.size())
                       ? info.soundtracks[static_cast<std::size_t>(i)].id
                       : -1;
        });
    py::class_<gk::EffectInfo, GkInfoBase>(m, "GyEffectInfo")
        .def("getPath", [](const gk::EffectInfo& info) { return info.path; })
        .def("getScale", [](const gk::EffectInfo& info) { return info.scale; });
    // An action has two key bindings, and the ending Alt on a method name means the second
    // binding, not the Alt key. So isAltDown is the Alt key of the first binding, isShiftDownAlt
    // the Shift key of the second, and isAltDownAlt the Alt key of the second. getHotKey returns
    // no stored field: its text is worked out from the whole record by hotKeyText on each call.
    py::class_<gk::ActionInfo, GkInfoBase>(m, "GyActionInfo")
        .def("getHotKeyVal", [](const gk::ActionInfo& info) { return info.hotKey; })
        .def("getHotKeyValAlt", [](const gk::ActionInfo& info) { return info.hotKeyAlt; })
        .def("isShiftDown", [](const gk::ActionInfo& info) { return info.shift; })
        .def("isCtrlDown", [](const gk::ActionInfo& info) { return info.ctrl; })
        .def("isAltDown", [](const gk::ActionInfo& info) { return info.alt; })
        .def("isShiftDownAlt", [](const gk::ActionInfo& info) { return info.shiftAlt; })
        .def("isCtrlDownAlt", [](const gk::ActionInfo& info) { return info.ctrlAlt; })
        .def("isAltDownAlt", [](const gk::ActionInfo& info) { return info.altAlt; })
        .def("getHotKeyPriority", [](const gk::ActionInfo& info) { return info.priority; })
        .def("getHotKeyPriorityAlt", [](const gk::ActionInfo& info) { return info.priorityAlt; })
        .def("getHotKey", [](const gk::ActionInfo& info) { return wideText(gk::hotKeyText(info)); })
        .def("getControlType", [](const gk::ActionInfo& info) { return info.controlType; })
        .def("getMissionType", [](const gk::ActionInfo& info) { return info.mission; })
        .def("getOrderPriority", [](const gk::ActionInfo& info) { return info.orderPriority; })
        .def("isVisible", [](const gk::ActionInfo& info) { return info.visible; });
    // The getters return the record's raw values; nothing here applies them to a player or city or
    // adjusts them for game speed.
    py::class_<gk::EventInfo, GkInfoBase>(m, "GyEventInfo")
        .def("getChance", [](const gk::EventInfo& info) { return info.chance; })
        .def("getPrereqTech", [](const gk::EventInfo& info) { return info.prereqTech; })
        .def("getGold", [](const gk::EventInfo& info) { return info.gold; })
        .def("getFood", [](const gk::EventInfo& info) { return info.food; })
        .def("getProduction", [](const gk::EventInfo& info) { return info.production; })
        .def("getCulture", [](const gk::EventInfo& info) { return info.culture; })
        .def("getResearch", [](const gk::EventInfo& info) { return info.research; });
    // These are the values set for the world size, not those of the map in play, which scripts
    // reach through the map object.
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
    // getYield accepts 0 to 2, the bounds of the yields array, and gives 0 for any other number,
    // so an unknown yield reads as no yield. getArtDefineTag returns the tag itself and, unlike
    // the getArtInfo methods, does not look up an art record.
    py::class_<gk::TerrainInfo, GkInfoBase>(m, "GyTerrainInfo")
        .def("getArtDefineTag", [](const gk::TerrainInfo& info) { return info.artTag; })
        .def("isWater", [](const gk::TerrainInfo& info) { return info.water; })
        .def("isImpassable", [](const gk::TerrainInfo& info) { return info.impassable; })
        .def("getYield",
             [](const gk::TerrainInfo& info, int k) { return k >= 0 && k < 3 ? info.yields[k] : 0; });
    // getYieldChange follows the same rule as the terrain's getYield: 0 to 2 are read and anything
    // else gives 0.
    py::class_<gk::FeatureInfo, GkInfoBase>(m, "GyFeatureInfo")
        .def("getNumVarieties", [](const gk::FeatureInfo& info) { return info.numVarieties; })
        .def("getYieldChange",
             [](const gk::FeatureInfo& info, int k) { return k >= 0 && k < 3 ? info.yields[k] : 0; });
    // The cast in getArtInfo names the concrete class, so that Python gets the model getters. A
    // static_cast makes no check at run time: it relies on a bonus's art being a BonusArtInfo. A
    // null pointer stays null through the cast and becomes None.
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
                // Same unchecked cast as for bonuses, relying on an improvement's art being an
                // ImprovementArtInfo.
                return static_cast<const gk::ImprovementArtInfo*>(info.getArtInfo());
            },
            reference);
    // No getters of its own, but getRouteInfo needs the class in order to return a record.
    py::class_<gk::RouteInfo, GkInfoBase>(m, "GyRouteInfo");
    py::class_<gk::BuildInfo, GkInfoBase>(m, "GyBuildInfo")
        .def("getImprovement", [](const gk::BuildInfo& info) { return info.improvement; })
        .def("getRoute", [](const gk::BuildInfo& info) { return info.route; })
        .def("getTechPrereq", [](const gk::BuildInfo& info) { return info.techPrereq; });
    // getPrereqTechs returns a copy of the prerequisites, so a script that alters the result does
    // not change the tech.
    py::class_<gk::TechInfo, GkInfoBase>(m, "GyTechInfo")
        .def("getResearchCost", [](const gk::TechInfo& info) { return info.researchCost; })
        .def("getEra", [](const gk::TechInfo& info) { return info.era; })
        .def("getPrereqTechs", [](const gk::TechInfo& info) { return info.prereqs; });
    // The art of a unit, unlike that of the other records, depends on the era and art style the
    // caller passes, so getArtInfo searches instead of returning one fixed record.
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
                // The unit's basic art is the fallback when no era entry matches. The index
                // argument is accepted but has no influence on the result.
                int art = info.art;
                // The last matching entry wins, so the order of the list matters. An entry with a
                // negative era is skipped, and one with a negative style fits every style. Take
                // basic art 4 and the entries era 1, any style, art 7, then era 3, style 2, art 9:
                // era 0 gives 4, era 2 gives 7, era 3 with style 2 gives 9, and era 3 with style 5
                // gives 7. With the default style of -1, only the any-style entries can match.
                for (const gk::UnitEraArt& entry : info.eraArts)
                    if (entry.era >= 0 && era >= entry.era && (entry.artStyle < 0 || entry.artStyle == style))
                        art = entry.art;
                // The chosen number may not name a record in the art table, so it is tested first,
                // and Python then gets None.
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
                // A building has one art number whatever the era or style. It is tested against
                // the table before use, so a building without valid art gives None.
                return infos().buildingArt.has(info.art) ? &infos().buildingArt.at(info.art) : nullptr;
            },
            reference);
    py::class_<gk::ProjectInfo, GkInfoBase>(m, "GyProjectInfo")
        .def("isSpaceship", [](const gk::ProjectInfo& info) { return info.spaceship; })
        .def("getVictoryPrereq", [](const gk::ProjectInfo& info) { return info.victoryPrereq; })
        .def("getProductionCost", [](const gk::ProjectInfo& info) { return info.cost; });
    // Registered without getters of its own, so that getPromotionInfo can return a record with the
    // base class's methods.
    py::class_<gk::PromotionInfo, GkInfoBase>(m, "GyPromotionInfo");
    // The four music getters share one lookup, talkMusicId, and differ only in the list they pass:
    // introduction or main music, for peace or for war. The era is handed on unchecked, so how it
    // picks from the list is up to talkMusicId.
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
                // Unchecked cast again, here relying on a leader's art being a LeaderheadArtInfo;
                // its class adds the background's KFM to the usual model getters.
                return static_cast<const gk::LeaderheadArtInfo*>(info.getArtInfo());
            },
            reference);
    // getShortDescription and getAdjective accept a form number so that callers may pass one, but
    // ignore it: form 1 gives the same text as form 0, whereas getDescription from the base class
    // does pass its form on. getArtStyleType and getUnitArtStyleType both return the one artStyle
    // field, so units and the rest of a civilization cannot differ in style here.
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
                // Tests the art number before the lookup, as for buildings, and gives None when
                // the table has no such record.
                return infos().civilizationArt.has(info.art) ? &infos().civilizationArt.at(info.art)
                                                             : nullptr;
            },
            reference);
}

} // namespace gk::pyclasses
