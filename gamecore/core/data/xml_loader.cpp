// The XML loading steps, in the order the engine runs them. Each loads its files through the engine's XML
// interface and answers whether everything it needed was there and every type it names exists.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/data/xml_reader.hpp"
#include "gamecore/core/host/host.hpp"

#include <algorithm>
#include <string_view>

// Fills the global info tables from the game's XML and answers, step by step, whether that worked.
// Each step makes a StepLoader, hands it files with what they fill, and returns what finish says
// once names have become indices, so a step can name types of its own files or of earlier steps
// but not of later ones. LoadGlobalText sets the flag kept here, and the later steps that check it
// run describeAll again for their new records. LoadPostMenuGlobals relies on builds,
// civilizations, unit art, eras and leaders being loaded already.
struct GkXMLLoadUtility::Impl
{
    // Set once by LoadGlobalText, even if that step failed, and not cleared again. Until then a
    // step leaves the texts alone, as the keys could not be looked up yet.
    bool textsLoaded = false;
};

namespace {

using gk::infos;

// Looks up the text by descriptionKey, which stays unchanged, so running this again over the same
// table is harmless. Records without a key keep the description they have. The key is widened
// character by character, which suits plain ASCII keys only.
template <typename T> void describe(gk::InfoTable<T>& table, GkDLLUtilityIFaceBase& utility)
{
    for (const auto& info : table)
        if (!info->descriptionKey.empty())
            info->setDescription(utility.getObjectText(
                std::wstring(info->descriptionKey.begin(), info->descriptionKey.end()), 0));
}

// An empty key gives an empty text without asking the engine.
std::wstring textOf(GkDLLUtilityIFaceBase& utility, const std::string& key)
{
    return key.empty() ? std::wstring() : utility.getObjectText(std::wstring(key.begin(), key.end()), 0);
}

// The engine numbers the scripts of each of its audio tables apart: the name's prefix says which table.
int soundId(GkDLLUtilityIFaceBase& utility, const std::string& script)
{
    constexpr int table2d = 3, table3d = 4, soundscapes = 5;
    // No script means no sound, and -1 stands for that in the id fields.
    if (script.empty())
        return -1;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test: AS2D_X gives 3, while X_AS2D_ matches nothing and gives -1.
    const int table = script.rfind("AS2D_", 0) == 0   ? table2d
                      : script.rfind("AS3D_", 0) == 0 ? table3d
                      : script.rfind("ASSS_", 0) == 0 ? soundscapes
                                                      : -1;
    return utility.getAudioTagIndex(script.c_str(), table);
}

// Descriptions are text keys until the texts are there; from then on every step gives them their text.
void describeAll()
{
    // Without the engine's utility no text can be looked up, and the descriptions stay as they
    // are.
    GkDLLUtilityIFaceBase* utility = gk::root();
    if (utility == nullptr)
        return;
    infos().forEachTable([&](auto& table) { describe(table, *utility); });
    // Civilizations carry two more texts beside the description, each with its own key, which
    // describe does not cover.
    for (const auto& civ : infos().civilizations) {
        civ->shortDescription = textOf(*utility, civ->shortDescriptionKey);
        civ->adjective = textOf(*utility, civ->adjectiveKey);
    }
}

// Every build the data offers is a worker's order on the action bar: an action named after the build
// (ACTION_ and the build's type) orders it, and a build no action names gets one of its own, after the rest.
void linkBuildActions()
{
    gk::InfoTables& tables = infos();
    const int buildMission = tables.typeIndex("MISSION_BUILD");
    // Without the build mission no action could order a build, so none is linked or added.
    if (buildMission < 0)
        return;
    const std::string prefix = "ACTION_";
    // One mark per build, by build index, set when an action of the data already orders it.
    std::vector<bool> ordered(static_cast<std::size_t>(tables.builds.size()), false);
    int lastPriority = 0;
    for (const auto& action : tables.actions) {
        // Taken before the filter below, so that it covers every action, not just those for
        // builds. It starts at 0, so negative priorities do not pull it down.
        lastPriority = std::max(lastPriority, action->orderPriority);
        if (action->mission != buildMission || action->type().rfind(prefix, 0) != 0)
            continue;
        // The rest of the name after the prefix has to be a known type: ACTION_BUILD_ROAD is
        // looked up as BUILD_ROAD.
        const auto found = tables.types.find(std::string_view(action->type()).substr(prefix.size()));
        // All tables share one map of types, so the entry must also belong to the builds.
        // Otherwise the index would count in another table and could lie outside the marks.
        if (found != tables.types.end() && found->second.table == &tables.builds) {
            action->build = found->second.index;
            ordered[static_cast<std::size_t>(action->build)] = true;
        }
    }
    // New actions are added only now, after the walk over the actions has ended, so the table does
    // not grow while it is being iterated.
    for (int b = 0; b < tables.builds.size(); ++b) {
        if (ordered[static_cast<std::size_t>(b)])
            continue;
        const gk::BuildInfo& build = tables.builds.at(b);
        gk::ActionInfo& action = tables.actions.add();
        action.setType(prefix + build.type());
        // Only the key is copied here. The text follows when LoadPostMenuGlobals runs describeAll
        // afterwards.
        action.descriptionKey = build.descriptionKey;
        action.setButton(build.getButton());
        action.mission = buildMission;
        action.build = b;
        // Raised before use, so if the highest priority in the data is 12, the first added action
        // gets 13 and the next 14, in build order.
        action.orderPriority = ++lastPriority;
        // The index is that of the action just added, the last in its table. If the name is
        // already taken, the older entry stays and the map keeps pointing to it.
        tables.types.try_emplace(action.type(),
                                 gk::InfoTables::TypeEntry{&tables.actions, tables.actions.size() - 1});
    }
}

} // namespace

GkXMLLoadUtility::GkXMLLoadUtility() : m_impl(new Impl)
{}

// Impl is complete only in this source file, so the delete has to stand here, as does the new in
// the constructor.
GkXMLLoadUtility::~GkXMLLoadUtility()
{
    delete m_impl;
}

bool GkXMLLoadUtility::LoadPlayerOptions()
{
    gk::StepLoader step("LoadPlayerOptions");
    // A file that is missing or unreadable fails the step, but one that holds no such records just
    // leaves the table empty.
    step.table("XML/GameInfo/PlayerOptionInfos.xml", "PlayerOptionInfos", "PlayerOptionInfo",
               infos().playerOptions);
    return step.finish();
}

bool GkXMLLoadUtility::LoadGraphicOptions()
{
    gk::StepLoader step("LoadGraphicOptions");
    step.table("XML/GameInfo/GraphicOptionInfos.xml", "GraphicOptionInfos", "GraphicOptionInfo",
               infos().graphicOptions);
    return step.finish();
}

bool GkXMLLoadUtility::SetGlobalDefines()
{
    gk::StepLoader step("SetGlobalDefines");
    step.defines("XML/GlobalDefines.xml");
    // Read second on purpose of order: a define found in both files ends with the value from this
    // one, since each assignment replaces the earlier value.
    step.defines("XML/GameDefines.xml");
    return step.finish();
}

bool GkXMLLoadUtility::SetGlobalTypes()
{
    gk::StepLoader step("SetGlobalTypes");
    // Each table call below opens the file afresh. If it cannot be opened, the first call reports
    // it and the others return quietly.
    const char* file = "XML/GameInfo/GlobalTypes.xml";
    step.table(file, "GlobalTypes/ArtStyleTypes", "ArtStyleType", infos().artStyles);
    step.table(file, "GlobalTypes/VictoryTypes", "VictoryType", infos().victories);
    step.table(file, "GlobalTypes/GameOptionTypes", "GameOptionType", infos().gameOptions);
    step.table(file, "GlobalTypes/AttitudeTypes", "AttitudeType", infos().attitudes);
    step.table("XML/Interface/ColorInfos.xml", "ColorInfos", "ColorInfo", infos().colors);
    step.table("XML/Interface/PlayerColorInfos.xml", "PlayerColorInfos", "PlayerColorInfo",
               infos().playerColors);
    return step.finish();
}

bool GkXMLLoadUtility::LoadBasicInfos()
{
    gk::StepLoader step("LoadBasicInfos");
    step.table("XML/Interface/CursorInfos.xml", "CursorInfos", "CursorInfo", infos().cursors);
    step.table("XML/GameInfo/EraInfos.xml", "EraInfos", "EraInfo", infos().eras);
    step.table("XML/Misc/EffectInfos.xml", "EffectInfos", "EffectInfo", infos().effects);
    step.table("XML/Units/EntityEventInfos.xml", "EntityEventInfos", "EntityEventInfo", infos().entityEvents);
    // linkBuildActions later looks up MISSION_BUILD by name, so the missions have to be in before
    // LoadPostMenuGlobals runs.
    step.table("XML/Units/MissionInfos.xml", "MissionInfos", "MissionInfo", infos().missions);
    step.table("XML/Interface/InterfaceModeInfos.xml", "InterfaceModeInfos", "InterfaceModeInfo",
               infos().interfaceModes);
    step.table("XML/GameInfo/DiplomacyCommentInfos.xml", "DiplomacyCommentInfos", "DiplomacyCommentInfo",
               infos().diplomacyComments);
    return step.finish();
}

bool GkXMLLoadUtility::LoadGlobalText()
{
    gk::StepLoader step("LoadGlobalText");
    step.texts("xml/text/*.xml");
    // Set whatever finish answers below: texts that did load are used even if one file was
    // unreadable.
    m_impl->textsLoaded = true;
    describeAll();
    return step.finish();
}

bool GkXMLLoadUtility::SetGlobalArtDefines()
{
    gk::StepLoader step("SetGlobalArtDefines");
    const char* file = "XML/Art/GameArtDefines.xml";
    step.table(file, "ArtDefines/UnitArtInfos", "UnitArtInfo", infos().unitArt);
    step.table(file, "ArtDefines/BuildingArtInfos", "BuildingArtInfo", infos().buildingArt);
    step.table(file, "ArtDefines/LeaderheadArtInfos", "LeaderheadArtInfo", infos().leaderheadArt);
    step.table(file, "ArtDefines/ImprovementArtInfos", "ImprovementArtInfo", infos().improvementArt);
    step.table(file, "ArtDefines/BonusArtInfos", "BonusArtInfo", infos().bonusArt);
    step.table(file, "ArtDefines/TerrainArtInfos", "TerrainArtInfo", infos().terrainArt);
    step.table(file, "ArtDefines/FeatureArtInfos", "FeatureArtInfo", infos().featureArt);
    step.table(file, "ArtDefines/InterfaceArtInfos", "InterfaceArtInfo", infos().interfaceArt);
    step.table(file, "ArtDefines/CivilizationArtInfos", "CivilizationArtInfo", infos().civilizationArt);
    return step.finish();
}

bool GkXMLLoadUtility::LoadPreMenuGlobals()
{
    gk::StepLoader step("LoadPreMenuGlobals");
    const char* setup = "XML/GameInfo/SetupInfos.xml";
    // The order of the table calls in this step does not matter for links between them, because
    // names are resolved only in finish. A unit may name a tech, or a tech a unit, alike.
    step.table(setup, "SetupInfos/WorldInfos", "WorldInfo", infos().worlds);
    step.table(setup, "SetupInfos/ClimateInfos", "ClimateInfo", infos().climates);
    step.table(setup, "SetupInfos/SeaLevelInfos", "SeaLevelInfo", infos().seaLevels);
    step.table(setup, "SetupInfos/GameSpeedInfos", "GameSpeedInfo", infos().gameSpeeds);
    step.table(setup, "SetupInfos/HandicapInfos", "HandicapInfo", infos().handicaps);
    const char* terrain = "XML/Terrain/TerrainInfos.xml";
    step.table(terrain, "TerrainInfos/Terrains", "TerrainInfo", infos().terrains);
    step.table(terrain, "TerrainInfos/Features", "FeatureInfo", infos().features);
    step.table(terrain, "TerrainInfos/Bonuses", "BonusInfo", infos().bonuses);
    step.table(terrain, "TerrainInfos/Improvements", "ImprovementInfo", infos().improvements);
    step.table(terrain, "TerrainInfos/Routes", "RouteInfo", infos().routes);
    step.table(terrain, "TerrainInfos/RouteModels", "RouteModelInfo", infos().routeModels);
    step.table(terrain, "TerrainInfos/RiverModels", "RiverModelInfo", infos().riverModels);
    step.table("XML/Technologies/TechInfos.xml", "TechInfos", "TechInfo", infos().techs);
    const char* units = "XML/Units/UnitInfos.xml";
    step.table(units, "UnitInfos/Units", "UnitInfo", infos().units);
    step.table(units, "UnitInfos/Promotions", "PromotionInfo", infos().promotions);
    step.table(units, "UnitInfos/Builds", "BuildInfo", infos().builds);
    const char* buildings = "XML/Buildings/BuildingInfos.xml";
    step.table(buildings, "BuildingInfos/Buildings", "BuildingInfo", infos().buildings);
    step.table(buildings, "BuildingInfos/Projects", "ProjectInfo", infos().projects);
    const char* civilizations = "XML/Civilizations/CivilizationInfos.xml";
    step.table(civilizations, "CivilizationInfos/Leaders", "LeaderHeadInfo", infos().leaders);
    step.table(civilizations, "CivilizationInfos/Civilizations", "CivilizationInfo", infos().civilizations);
    step.table("XML/Events/EventInfos.xml", "EventInfos", "EventInfo", infos().events);
    // The answer is kept rather than returned at once, so that records which did load get their
    // texts even when the step failed.
    const bool ok = step.finish();
    if (m_impl->textsLoaded)
        describeAll();
    return ok;
}

bool GkXMLLoadUtility::SetPostGlobalsGlobalDefines()
{
    gk::StepLoader step("SetPostGlobalsGlobalDefines");
    // Defines that name a type are looked up as soon as they are read, not in finish, so such
    // defines work only once the step loading that type is done.
    step.defines("XML/PostDefines.xml");
    return step.finish();
}

bool GkXMLLoadUtility::SetupGlobalLandscapeInfo()
{
    gk::StepLoader step("SetupGlobalLandscapeInfo");
    step.table("XML/Terrain/LandscapeInfos.xml", "LandscapeInfos", "LandscapeInfo", infos().landscapes);
    const bool ok = step.finish();
    // An absent define counts as -1, the same as no choice, and is kept apart from one that is set
    // to 0.
    const int chosen =
        infos().defines.count("DEFAULT_LANDSCAPE") != 0 ? infos().defineInt("DEFAULT_LANDSCAPE") : -1;
    // A choice of 2 is taken as it is. With no choice or a negative one, the first landscape is
    // used, or -1 if none was loaded.
    infos().activeLandscape = chosen >= 0 ? chosen : (infos().landscapes.size() > 0 ? 0 : -1);
    if (m_impl->textsLoaded)
        describeAll();
    return ok;
}

bool GkXMLLoadUtility::LoadPostMenuGlobals()
{
    gk::StepLoader step("LoadPostMenuGlobals");
    step.table("XML/Interface/ActionInfos.xml", "ActionInfos", "ActionInfo", infos().actions);
    const bool ok = step.finish();
    // Has to follow finish: fields read as links are still -1 before it, and the linking compares
    // mission indices.
    linkBuildActions();
    // Script names are turned into ids here for records of earlier steps. Without the engine's
    // utility the ids keep their former values.
    if (GkDLLUtilityIFaceBase* utility = gk::root()) {
        for (const auto& civ : infos().civilizations) {
            civ->selectionSoundId = soundId(*utility, civ->selectionSound);
            civ->actionSoundId = soundId(*utility, civ->actionSound);
        }
        for (const auto& art : infos().unitArt) {
            art->selectionSoundId = soundId(*utility, art->selectionSound);
            art->actionSoundId = soundId(*utility, art->actionSound);
        }
        for (const auto& era : infos().eras) {
            // Ids and names are two parallel lists, and the same position in both means the same
            // city size.
            for (std::size_t size = 0; size < era->citySoundscapes.size(); ++size)
                era->citySoundscapes[size] = soundId(*utility, era->citySoundscapeNames[size]);
            for (gk::SoundScript& track : era->soundtracks)
                track.id = soundId(*utility, track.name);
        }
        for (const auto& leader : infos().leaders)
            for (auto& scripts : leader->talkMusic)
                for (gk::SoundScript& script : scripts)
                    script.id = soundId(*utility, script.name);
    }
    // Run after linkBuildActions, so that the actions it added get their text as well.
    if (m_impl->textsLoaded)
        describeAll();
    return ok;
}
