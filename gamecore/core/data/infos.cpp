// Info records: how each reads itself from the game's XML, and the SDK's getters answering from them.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/data/xml_reader.hpp"

#include <algorithm>

namespace gk {

namespace {

// Takes the values by position, in the order of the Yields array. A short list leaves the rest at
// zero and surplus values are dropped: {2, 1} becomes {2, 1, 0}, and {1, 1, 1, 5} becomes {1, 1,
// 1}.
Yields readYields(InfoReader& reader, const char* list)
{
    Yields yields{};
    const std::vector<int> values = reader.integers(list, "iYield");
    for (std::size_t i = 0; i < values.size() && i < yields.size(); ++i)
        yields[i] = values[i];
    return yields;
}

// Goes from the SDK class down to the core record derived from it. The cast is not checked at run
// time, so the object must really be a T: an SDK info has to be created as its gk record, never as
// the bare SDK class, before a getter is called on it.
template <typename T, typename Sdk> const T& self(const Sdk* info)
{
    return *static_cast<const T*>(info);
}

} // namespace

// Fills the fields shared by all records. Only the description's text key is stored here; the text
// arrives later through setDescription. The template's body lives in this source file, so a read()
// written in another one could not instantiate it.
template <typename SdkInfo> void Info<SdkInfo>::readBase(InfoReader& reader)
{
    this->m_type = reader.text("Type");
    // The reader learns the type name before the remaining fields are read, which is why the
    // read() methods below call readBase first.
    reader.setRecord(this->m_type);
    descriptionKey = reader.text("Description");
    this->m_button = reader.text("Button");
}

void PlayerOptionInfo::read(InfoReader& r)
{
    readBase(r);
    defaultValue = r.flag("bDefault");
}

void GraphicOptionInfo::read(InfoReader& r)
{
    readBase(r);
    defaultValue = r.flag("bDefault");
}

void ColorInfo::read(InfoReader& r)
{
    readBase(r);
    // A color without fAlpha gets 1.0 and so comes out opaque. The braces fix the order red,
    // green, blue, alpha.
    color = {r.real("fRed"), r.real("fGreen"), r.real("fBlue"), r.real("fAlpha", 1.0f)};
}

void PlayerColorInfo::read(InfoReader& r)
{
    readBase(r);
    // link is handed the member itself rather than returning an index, and what it keeps points at
    // that member. The record must therefore stay at its address after read() returns, which the
    // table's separately allocated records ensure.
    r.link("ColorTypePrimary", infos().colors, primary);
    r.link("ColorTypeSecondary", infos().colors, secondary);
}

void CursorInfo::read(InfoReader& r)
{
    readBase(r);
    path = r.text("Path");
}

void EraInfo::read(InfoReader& r)
{
    readBase(r);
    // Only the first three names fit the fixed array; further ones are ignored, and missing ones
    // leave empty strings. The matching numbers in citySoundscapes are not set here and stay -1.
    const std::vector<std::string> names = r.texts("CitySoundscapes", "Soundscape");
    for (std::size_t i = 0; i < names.size() && i < citySoundscapeNames.size(); ++i)
        citySoundscapeNames[i] = names[i];
    // Appends in file order, which is the playing order. The number stays -1 until the audio
    // tables can supply it.
    for (std::string& name : r.texts("EraInfoSoundtracks", "EraInfoSoundtrack"))
        soundtracks.push_back({std::move(name), -1});
}

void EffectInfo::read(InfoReader& r)
{
    readBase(r);
    path = r.text("Path");
    scale = r.real("fScale", 1.0f);
}

void EntityEventInfo::read(InfoReader& r)
{
    readBase(r);
    r.linkList("Effects", "Effect", infos().effects, effects);
    // Unlike the effects, these are plain numbers stored as written, not indices into one of the
    // info tables.
    animationPaths = r.integers("AnimationPaths", "iAnimationPath");
}

void MissionInfo::read(InfoReader& r)
{
    readBase(r);
    r.link("EntityEvent", infos().entityEvents, entityEvent);
}

void InterfaceModeInfo::read(InfoReader& r)
{
    readBase(r);
    r.link("CursorType", infos().cursors, cursor);
    r.link("Mission", infos().missions, mission);
}

// Two independent key bindings are read, the main one and the Alt one, each with its own modifiers
// and priority. The build member is not read from the XML: it keeps -1 unless other code sets it.
void ActionInfo::read(InfoReader& r)
{
    readBase(r);
    hotKey = r.integer("iHotKey");
    hotKeyAlt = r.integer("iHotKeyAlt");
    shift = r.flag("bShiftDown");
    ctrl = r.flag("bCtrlDown");
    alt = r.flag("bAltDown");
    shiftAlt = r.flag("bShiftDownAlt");
    ctrlAlt = r.flag("bCtrlDownAlt");
    altAlt = r.flag("bAltDownAlt");
    priority = r.integer("iHotKeyPriority");
    priorityAlt = r.integer("iHotKeyPriorityAlt");
    // Falls back to -1, so an action that names no control is not mistaken for control 0.
    controlType = r.integer("iControlType", -1);
    r.link("Mission", infos().missions, mission);
    orderPriority = r.integer("iOrderPriority");
    visible = r.flag("bVisible", true);
}

void PlainInfo::read(InfoReader& r)
{
    readBase(r);
}

void EventInfo::read(InfoReader& r)
{
    readBase(r);
    // Counted in thousandths, so 5 stands for half a percent per turn and player.
    chance = r.integer("iChance");
    r.link("PrereqTech", infos().techs, prereqTech);
    gold = r.integer("iGold");
    // Food, production and culture are the amounts needsCity() tests: one of them being nonzero,
    // even negative, ties the event to a city. Gold and research do not.
    food = r.integer("iFood");
    production = r.integer("iProduction");
    culture = r.integer("iCulture");
    research = r.integer("iResearch");
}

void WorldInfo::read(InfoReader& r)
{
    readBase(r);
    // read() assigns these members whether or not the XML has the element, so the fallbacks here
    // override the initialisers in the header. Change both together, or a record made by the core
    // will differ from one read with the element left out.
    defaultPlayers = r.integer("iDefaultPlayers", 2);
    gridWidth = r.integer("iGridWidth", 16);
    gridHeight = r.integer("iGridHeight", 10);
    targetCities = r.integer("iTargetNumCities", 4);
}

void ClimateInfo::read(InfoReader& r)
{
    readBase(r);
    desertPercent = r.integer("iDesertPercent");
    junglePercent = r.integer("iJunglePercent");
    forestPercent = r.integer("iForestPercent");
}

void SeaLevelInfo::read(InfoReader& r)
{
    readBase(r);
    seaLevelChange = r.integer("iSeaLevelChange");
}

void GameSpeedInfo::read(InfoReader& r)
{
    readBase(r);
    growthPercent = r.integer("iGrowthPercent", 100);
    researchPercent = r.integer("iResearchPercent", 100);
    yearsPerTurn = r.integer("iYearsPerTurn", 40);
    // No fallback is given because 0 has a meaning of its own: the turn limit then comes from the
    // global define.
    gameTurns = r.integer("iGameTurns");
}

void HandicapInfo::read(InfoReader& r)
{
    readBase(r);
    startingGold = r.integer("iStartingGold");
    researchPercent = r.integer("iResearchPercent", 100);
}

void LandscapeInfo::read(InfoReader& r)
{
    readBase(r);
    hillScale = r.real("fHillScale", 1.0f);
    peakScale = r.real("fPeakScale", 1.0f);
}

// Keeps the sound names only. The numbers that the SDK's script getters answer, actionSoundId and
// selectionSoundId, stay -1 until they are filled in after loading.
void UnitArtInfo::read(InfoReader& r)
{
    readBase(r);
    nif = r.text("NIF");
    kfm = r.text("KFM");
    // m_scale belongs to the SDK base and is answered by GkScalableInfo::getScale, so it needs no
    // getter of its own here.
    m_scale = r.real("fScale", 1.0f);
    shadowNif = r.text("ShadowNIF");
    shadowAttachNode = r.text("ShadowAttachNode");
    shadowScale = r.real("fShadowScale", 1.0f);
    actAsRanged = r.flag("bActAsRanged");
    actionSound = r.text("ActionSound");
    selectionSound = r.text("SelectionSound");
}

void BuildingArtInfo::read(InfoReader& r)
{
    readBase(r);
    nif = r.text("NIF");
    kfm = r.text("KFM");
    m_scale = r.real("fScale", 1.0f);
    lSystem = r.text("LSystem");
}

void LeaderheadArtInfo::read(InfoReader& r)
{
    readBase(r);
    nif = r.text("NIF");
    kfm = r.text("KFM");
    backgroundKfm = r.text("BackgroundKFM");
}

void ImprovementArtInfo::read(InfoReader& r)
{
    readBase(r);
    nif = r.text("NIF");
    kfm = r.text("KFM");
    m_scale = r.real("fScale", 1.0f);
}

void BonusArtInfo::read(InfoReader& r)
{
    readBase(r);
    nif = r.text("NIF");
    kfm = r.text("KFM");
    m_scale = r.real("fScale", 1.0f);
}

void TerrainArtInfo::read(InfoReader& r)
{
    readBase(r);
    baseTexture = r.text("BaseTexture");
    gridTexture = r.text("GridTexture");
    detailTexture = r.text("DetailTexture");
    layerOrder = r.integer("iLayerOrder");
    // The callback runs once per Blend, with the reader on that element. Blends with the same mask
    // add up in file order, so two with mask 5 both land in blends[5].
    r.forEach("Blends", "Blend", [&] {
        const int mask = r.integer("iCornerMask");
        // The mask is used as an array index, so one outside 0 to 15 is skipped; 16 would already
        // be past the end.
        if (mask >= 0 && mask < static_cast<int>(blends.size()))
            blends[mask].emplace_back(r.integer("iTile", 1), r.integer("iRotation"));
    });
}

// Builds a three-level structure: varieties hold pieces, and pieces hold models with a rotation.
// getVariety later picks a variety by its position, so the order in the XML matters.
void FeatureArtInfo::read(InfoReader& r)
{
    readBase(r);
    tileArtType = r.integer("iTileArtType");
    m_scale = r.real("fScale", 1.0f);
    r.forEach("Varieties", "Variety", [&] {
        // The reference stays good through the nested callbacks because they grow only this
        // variety and its pieces. Adding to varieties inside them could move the element away.
        GkFeatureArtVariety& variety = varieties.emplace_back();
        // No list name is passed, since the pieces sit directly in the Variety and not inside a
        // list element of their own.
        r.forEach(nullptr, "Piece", [&] {
            GkFeatureArtPiece& piece = variety.emplace_back();
            piece.key = r.integer("iKey");
            r.forEach("Models", "Model",
                      [&] { piece.models.emplace_back(r.text("NIF"), r.integer("iRotation")); });
        });
    });
}

void PathArtInfo::read(InfoReader& r)
{
    readBase(r);
    path = r.text("Path");
}

void CivilizationArtInfo::read(InfoReader& r)
{
    readBase(r);
    flagTexture = r.text("Path");
    whiteFlag = r.flag("bWhiteFlag");
}

void TerrainInfo::read(InfoReader& r)
{
    readBase(r);
    // Kept as text instead of being linked, because the SDK getter for terrain answers the tag
    // itself and not an art record.
    artTag = r.text("ArtDefineTag");
    yields = readYields(r, "Yields");
    water = r.flag("bWater");
    impassable = r.flag("bImpassable");
    // The fallback is computed from the two flags above, so they must be read first. A water
    // terrain without bFound gets false and ordinary land gets true, while an explicit bFound wins
    // in either case.
    found = r.flag("bFound", !water && !impassable);
    movementCost = r.integer("iMovement", 1);
}

void FeatureInfo::read(InfoReader& r)
{
    readBase(r);
    r.link("ArtDefineTag", infos().featureArt, art);
    yields = readYields(r, "YieldChanges");
    // Collects the indices of the terrains named in the list; their order follows the XML.
    r.linkList("TerrainBooleans", "Terrain", infos().terrains, terrains);
    movementCost = r.integer("iMovement", 1);
    numVarieties = r.integer("iNumVarieties", 1);
}

void BonusInfo::read(InfoReader& r)
{
    readBase(r);
    r.link("ArtDefineTag", infos().bonusArt, art);
    yields = readYields(r, "YieldChanges");
    r.linkList("TerrainBooleans", "Terrain", infos().terrains, terrains);
    // Stays -1 when no tech is named.
    r.link("TechReveal", infos().techs, techReveal);
    hills = r.flag("bHills");
    placementOrder = r.integer("iPlacementOrder");
    health = r.integer("iHealth");
    happiness = r.integer("iHappiness");
}

void ImprovementInfo::read(InfoReader& r)
{
    readBase(r);
    r.link("ArtDefineTag", infos().improvementArt, art);
    yields = readYields(r, "YieldChanges");
    r.linkList("TerrainBooleans", "Terrain", infos().terrains, terrains);
}

void RouteInfo::read(InfoReader& r)
{
    readBase(r);
    movementPercent = r.integer("iMovementPercent", 50);
}

void RouteModelInfo::read(InfoReader& r)
{
    readBase(r);
    r.link("RouteType", infos().routes, route);
    modelFile = r.text("ModelFile");
    // The connection and rotation texts are stored unparsed and handed to the engine as they
    // stand.
    connections = r.text("Connections");
    rotations = r.text("Rotations");
}

void RiverModelInfo::read(InfoReader& r)
{
    readBase(r);
    modelFile = r.text("ModelFile");
    connections = r.text("Connections");
    deltas = r.text("Deltas");
    rotations = r.text("Rotations");
}

// Improvement and route are separate links, and a build may leave either at -1, so test the one
// you need before using it as an index.
void BuildInfo::read(InfoReader& r)
{
    readBase(r);
    r.link("EntityEvent", infos().entityEvents, entityEvent);
    r.link("ImprovementType", infos().improvements, improvement);
    r.link("RouteType", infos().routes, route);
    r.link("PrereqTech", infos().techs, techPrereq);
    time = r.integer("iTime", 500);
}

void TechInfo::read(InfoReader& r)
{
    readBase(r);
    researchCost = r.integer("iResearchCost");
    r.link("Era", infos().eras, era);
    // The prerequisites point into the table that is being filled at this moment, so a tech may
    // name one whose record has not been read yet. Do not use the indices before the linking is
    // done.
    r.linkList("PrereqTechs", "PrereqTech", infos().techs, prereqs);
}

void UnitInfo::read(InfoReader& r)
{
    readBase(r);
    r.link("Domain", infos().domains, domain);
    r.link("DefaultUnitAI", infos().unitAIs, defaultAI);
    combat = r.integer("iCombat");
    cost = r.integer("iCost");
    moves = r.integer("iMoves", 1);
    r.link("PrereqTech", infos().techs, techPrereq);
    r.link("PrereqBonus", infos().bonuses, bonusPrereq);
    r.link("ObsoleteTech", infos().techs, obsoleteTech);
    found = r.flag("bFound");
    worker = r.flag("bWorker");
    cargo = r.integer("iCargo");
    airRange = r.integer("iAirRange");
    // Refers to the units table itself, where the named unit may come later in the file than this
    // one.
    r.link("UpgradeUnit", infos().units, upgrade);
    groupSize = r.integer("iGroupSize", 1);
    // Falls back to groupSize, which must therefore be read first: a unit with iGroupSize 3 and no
    // iGroupDefinitions gets 3.
    groupDefinitions = r.integer("iGroupDefinitions", groupSize);
    groupRequired = r.integers("UnitGroupRequired", "iRequired");
    r.link("ArtDefineTag", infos().unitArt, art);
    // Sized before linking: the links point into the elements.
    int count = 0;
    // The first pass over the list only counts its elements, so that the vector can get its final
    // size.
    r.forEach("EraArts", "EraArt", [&] { ++count; });
    // Every entry starts with -1 in all three fields. From here on eraArts must not grow, shrink
    // or be copied elsewhere while links are open, since a reallocation would leave them pointing
    // at freed memory.
    eraArts.assign(count, {});
    int i = 0;
    // The second pass walks the same list with the same names, so i stays below count. Changing
    // the names in one pass means changing them in the other.
    r.forEach("EraArts", "EraArt", [&] {
        UnitEraArt& entry = eraArts[i++];
        r.link("Era", infos().eras, entry.era);
        // An entry without an art style keeps -1 and so applies to every style.
        r.link("ArtStyle", infos().artStyles, entry.artStyle);
        r.link("ArtDefineTag", infos().unitArt, entry.art);
    });
}

void BuildingInfo::read(InfoReader& r)
{
    readBase(r);
    cost = r.integer("iCost");
    r.link("PrereqTech", infos().techs, techPrereq);
    areaBorderObstacle = r.flag("bAreaBorderObstacle");
    capital = r.flag("bCapital");
    // These are added by the building, so a building without the list changes nothing: all three
    // values are zero.
    yieldChanges = readYields(r, "YieldChanges");
    culture = r.integer("iCulture");
    health = r.integer("iHealth");
    happiness = r.integer("iHappiness");
    worldWonder = r.flag("bWorldWonder");
    coastal = r.flag("bCoastal");
    r.link("ArtDefineTag", infos().buildingArt, art);
    movie = r.text("Movie");
}

void ProjectInfo::read(InfoReader& r)
{
    readBase(r);
    cost = r.integer("iCost");
    spaceship = r.flag("bSpaceship");
    r.link("VictoryPrereq", infos().victories, victoryPrereq);
    r.link("PrereqTech", infos().techs, techPrereq);
    // At least one instance is always allowed: 0 or a negative number in the XML becomes 1.
    maxTeamInstances = std::max(1, r.integer("iMaxTeamInstances", 1));
}

void PromotionInfo::read(InfoReader& r)
{
    readBase(r);
    combatPercent = r.integer("iCombatPercent");
    // The element is a change to the unit's moves, not a total, and 0 leaves them alone.
    moves = r.integer("iMovesChange");
}

void LeaderHeadInfo::read(InfoReader& r)
{
    readBase(r);
    r.link("ArtDefineTag", infos().leaderheadArt, art);
    // The position in this array is the TalkMusic value, so the names must stay in the order of
    // the enumerators: peace intro, peace, war intro, war. A new kind needs an entry in both
    // places, or its list name would be a null pointer.
    static constexpr std::array<const char*, talkMusicKinds> lists = {
        "DiploPeaceIntroMusicScriptIds", "DiploPeaceMusicScriptIds", "DiploWarIntroMusicScriptIds",
        "DiploWarMusicScriptIds"};
    // Scripts are appended in file order, and that position is the era which talkMusicId looks up.
    for (std::size_t kind = 0; kind < lists.size(); ++kind)
        for (std::string& name : r.texts(lists[kind], "ScriptId"))
            talkMusic[kind].push_back({std::move(name), -1});
}

// Picks the script of an era and lets the last one serve later eras. With three scripts, era 1
// gives the second, and era 5 gives min(5, 2) = 2, the third. The answer is also -1 while the
// chosen script has no number yet.
int LeaderHeadInfo::talkMusicId(int kind, int era) const
{
    // Negative values must be turned away before the casts below, which would make them huge
    // unsigned numbers.
    if (kind < 0 || kind >= talkMusicKinds || era < 0)
        return -1;
    const auto& scripts = talkMusic[static_cast<std::size_t>(kind)];
    // An empty list has to leave here, because size() - 1 would wrap around to the largest size_t.
    if (scripts.empty())
        return -1;
    return scripts[std::min(static_cast<std::size_t>(era), scripts.size() - 1)].id;
}

// Short description and adjective are read as text keys; the wide strings beside them are filled
// separately. The civilization counts as playable, by people and by the AI, unless the XML says
// otherwise.
void CivilizationInfo::read(InfoReader& r)
{
    readBase(r);
    shortDescriptionKey = r.text("ShortDescription");
    adjectiveKey = r.text("Adjective");
    playable = r.flag("bPlayable", true);
    aiPlayable = r.flag("bAIPlayable", true);
    r.link("DefaultPlayerColor", infos().playerColors, defaultColor);
    r.link("ArtStyleType", infos().artStyles, artStyle);
    r.linkList("Leaders", "Leader", infos().leaders, leaders);
    cityNames = r.texts("Cities", "City");
    r.link("ArtDefineTag", infos().civilizationArt, art);
    selectionSound = r.text("SelectionSound");
    actionSound = r.text("ActionSound");
}

} // namespace gk

using gk::infos;

GkInfoBase::~GkInfoBase() = default;

// The pointer leads into the record's own string. It holds as long as the record lives and its
// button is not set again, and the other getters returning const char* from a record's string
// follow the same rule.
const char* GkInfoBase::getButton() const
{
    return m_button.c_str();
}

const char* GkInfoBase::getType() const
{
    return m_type.c_str();
}

// Returns a copy and ignores its argument. The text is empty until setDescription has been called.
std::wstring GkInfoBase::getDescription(unsigned) const
{
    return m_description;
}

float GkScalableInfo::getScale() const
{
    return m_scale;
}

// clang-format off
int GkActionInfo::getHotKeyVal() const { return gk::self<gk::ActionInfo>(this).hotKey; }
// This getter and the one-line ones after it reach the core record through self and answer one
// field. Those that answer a link give a table index, which can be -1.
int GkActionInfo::getHotKeyValAlt() const { return gk::self<gk::ActionInfo>(this).hotKeyAlt; }
bool GkActionInfo::isShiftDown() const { return gk::self<gk::ActionInfo>(this).shift; }
bool GkActionInfo::isCtrlDown() const { return gk::self<gk::ActionInfo>(this).ctrl; }
bool GkActionInfo::isAltDown() const { return gk::self<gk::ActionInfo>(this).alt; }
bool GkActionInfo::isShiftDownAlt() const { return gk::self<gk::ActionInfo>(this).shiftAlt; }
bool GkActionInfo::isCtrlDownAlt() const { return gk::self<gk::ActionInfo>(this).ctrlAlt; }
bool GkActionInfo::isAltDownAlt() const { return gk::self<gk::ActionInfo>(this).altAlt; }
int GkActionInfo::getHotKeyPriority() const { return gk::self<gk::ActionInfo>(this).priority; }
int GkActionInfo::getHotKeyPriorityAlt() const { return gk::self<gk::ActionInfo>(this).priorityAlt; }
int GkActionInfo::getControlType() const { return gk::self<gk::ActionInfo>(this).controlType; }
int GkActionInfo::getMissionType() const { return gk::self<gk::ActionInfo>(this).mission; }
int GkActionInfo::getOrderPriority() const { return gk::self<gk::ActionInfo>(this).orderPriority; }
bool GkActionInfo::isVisible() const { return gk::self<gk::ActionInfo>(this).visible; }
int GkInterfaceModeInfo::getCursorIndex() const { return gk::self<gk::InterfaceModeInfo>(this).cursor; }
int GkInterfaceModeInfo::getMissionType() const { return gk::self<gk::InterfaceModeInfo>(this).mission; }
const char* GkCursorInfo::getPath() const { return gk::self<gk::CursorInfo>(this).path.c_str(); }
int GkMissionInfo::getEntityEvent() const { return gk::self<gk::MissionInfo>(this).entityEvent; }
const GkColor& GkColorInfo::getColor() const { return gk::self<gk::ColorInfo>(this).color; }
int GkPlayerColorInfo::getColorTypePrimary() const { return gk::self<gk::PlayerColorInfo>(this).primary; }
int GkPlayerColorInfo::getColorTypeSecondary() const { return gk::self<gk::PlayerColorInfo>(this).secondary; }
float GkLandscapeInfo::getHillScale() const { return gk::self<gk::LandscapeInfo>(this).hillScale; }
float GkLandscapeInfo::getPeakScale() const { return gk::self<gk::LandscapeInfo>(this).peakScale; }
int GkBuildInfo::getEntityEvent() const { return gk::self<gk::BuildInfo>(this).entityEvent; }
// Gives the tag's text, so the caller has to find the art record by name.
const char* GkTerrainInfo::getArtDefineTag() const { return gk::self<gk::TerrainInfo>(this).artTag.c_str(); }
int GkRouteModelInfo::getRouteType() const { return gk::self<gk::RouteModelInfo>(this).route; }
const char* GkRouteModelInfo::getModelFile() const { return gk::self<gk::RouteModelInfo>(this).modelFile.c_str(); }
const char* GkRouteModelInfo::getConnectString() const { return gk::self<gk::RouteModelInfo>(this).connections.c_str(); }
const char* GkRouteModelInfo::getRotateString() const { return gk::self<gk::RouteModelInfo>(this).rotations.c_str(); }
const char* GkRiverModelInfo::getModelFile() const { return gk::self<gk::RiverModelInfo>(this).modelFile.c_str(); }
const char* GkRiverModelInfo::getConnectString() const { return gk::self<gk::RiverModelInfo>(this).connections.c_str(); }
const char* GkRiverModelInfo::getDeltaString() const { return gk::self<gk::RiverModelInfo>(this).deltas.c_str(); }
const char* GkRiverModelInfo::getRotateString() const { return gk::self<gk::RiverModelInfo>(this).rotations.c_str(); }
bool GkCivilizationInfo::isAIPlayable() const { return gk::self<gk::CivilizationInfo>(this).aiPlayable; }
bool GkCivilizationInfo::isPlayable() const { return gk::self<gk::CivilizationInfo>(this).playable; }
int GkCivilizationInfo::getDefaultPlayerColor() const { return gk::self<gk::CivilizationInfo>(this).defaultColor; }
// Answers the script's number, not its name, and -1 as long as no number has been set.
int GkCivilizationInfo::getActionSoundScriptId() const { return gk::self<gk::CivilizationInfo>(this).actionSoundId; }
int GkCivilizationInfo::getSelectionSoundScriptId() const { return gk::self<gk::CivilizationInfo>(this).selectionSoundId; }
int GkWorldInfo::getDefaultPlayers() const { return gk::self<gk::WorldInfo>(this).defaultPlayers; }
bool GkGraphicOptionInfo::getDefault() const { return gk::self<gk::GraphicOptionInfo>(this).defaultValue; }
bool GkPlayerOptionInfo::getDefault() const { return gk::self<gk::PlayerOptionInfo>(this).defaultValue; }
float GkArtInfoUnit::getShadowScale() const { return gk::self<gk::UnitArtInfo>(this).shadowScale; }
const char* GkArtInfoUnit::getShadowAttachNode() const { return gk::self<gk::UnitArtInfo>(this).shadowAttachNode.c_str(); }
const char* GkArtInfoUnit::getShadowNIF() const { return gk::self<gk::UnitArtInfo>(this).shadowNif.c_str(); }
bool GkArtInfoUnit::getActAsRanged() const { return gk::self<gk::UnitArtInfo>(this).actAsRanged; }
int GkArtInfoUnit::getActionSoundScriptId() const { return gk::self<gk::UnitArtInfo>(this).actionSoundId; }
int GkArtInfoUnit::getSelectionSoundScriptId() const { return gk::self<gk::UnitArtInfo>(this).selectionSoundId; }
const char* GkArtInfoBuilding::getLSystemName() const { return gk::self<gk::BuildingArtInfo>(this).lSystem.c_str(); }
const char* GkArtInfoLeaderhead::getBackgroundKFM() const { return gk::self<gk::LeaderheadArtInfo>(this).backgroundKfm.c_str(); }
const char* GkArtInfoTerrain::getBaseTexture() const { return gk::self<gk::TerrainArtInfo>(this).baseTexture.c_str(); }
const char* GkArtInfoTerrain::getGridTexture() const { return gk::self<gk::TerrainArtInfo>(this).gridTexture.c_str(); }
const char* GkArtInfoTerrain::getDetailTexture() const { return gk::self<gk::TerrainArtInfo>(this).detailTexture.c_str(); }
int GkArtInfoTerrain::getLayerOrder() const { return gk::self<gk::TerrainArtInfo>(this).layerOrder; }
int GkArtInfoFeature::getTileArtType() const { return gk::self<gk::FeatureArtInfo>(this).tileArtType; }
// clang-format on

int GkEntityEventInfo::getEffectType(int index) const
{
    const auto& effects = gk::self<gk::EntityEventInfo>(this).effects;
    // An index outside the list answers -1, the same value that stands for no effect.
    return index >= 0 && index < static_cast<int>(effects.size()) ? effects[index] : -1;
}

int GkEntityEventInfo::getAnimationPathCount() const
{
    return static_cast<int>(gk::self<gk::EntityEventInfo>(this).animationPaths.size());
}

// Valid indices run from 0 to getAnimationPathCount() - 1; others answer -1.
int GkEntityEventInfo::getAnimationPathType(int index) const
{
    const auto& paths = gk::self<gk::EntityEventInfo>(this).animationPaths;
    return index >= 0 && index < static_cast<int>(paths.size()) ? paths[index] : -1;
}

const GkArtInfoFeature* GkFeatureInfo::getArtInfo() const
{
    const int art = gk::self<gk::FeatureInfo>(this).art;
    // has() is asked first because at() would answer the table's empty record for a missing art,
    // while callers here get nullptr and must test for it. The pointer stays valid until the table
    // is cleared.
    return infos().featureArt.has(art) ? &infos().featureArt.at(art) : nullptr;
}

const GkArtInfoImprovement* GkImprovementInfo::getArtInfo() const
{
    const int art = gk::self<gk::ImprovementInfo>(this).art;
    // The same rule as for features: no linked art means nullptr, not an empty record.
    return infos().improvementArt.has(art) ? &infos().improvementArt.at(art) : nullptr;
}

const GkArtInfoBonus* GkBonusInfo::getArtInfo() const
{
    const int art = gk::self<gk::BonusInfo>(this).art;
    return infos().bonusArt.has(art) ? &infos().bonusArt.at(art) : nullptr;
}

bool GkCivilizationInfo::isLeaders(int leader) const
{
    const auto& leaders = gk::self<gk::CivilizationInfo>(this).leaders;
    // Searches the civilization's list of leader indices from front to back, so the argument is an
    // index into the leaders table.
    return std::find(leaders.begin(), leaders.end(), leader) != leaders.end();
}

const GkArtInfoLeaderhead* GkLeaderHeadInfo::getArtInfo() const
{
    const int art = gk::self<gk::LeaderHeadInfo>(this).art;
    // Nullptr when the leader has no linked art.
    return infos().leaderheadArt.has(art) ? &infos().leaderheadArt.at(art) : nullptr;
}

const char* GkArtInfoAsset::getNIF() const
{
    // AssetPaths is a second base of the art records, unrelated to GkArtInfoAsset, so only
    // dynamic_cast can cross from one to the other through the complete object. An asset without
    // AssetPaths answers an empty string, never a null pointer.
    const auto* paths = dynamic_cast<const gk::AssetPaths*>(this);
    return paths != nullptr ? paths->nif.c_str() : "";
}

const char* GkArtInfoAsset::getKFM() const
{
    // Crosses to AssetPaths in the same way as getNIF.
    const auto* paths = dynamic_cast<const gk::AssetPaths*>(this);
    return paths != nullptr ? paths->kfm.c_str() : "";
}

const GkBlendList& GkArtInfoTerrain::getBlendList(int cornerMask) const
{
    // Static because a reference to it is returned: a local list would be gone when the caller
    // reads it.
    static const GkBlendList none;
    const auto& blends = gk::self<gk::TerrainArtInfo>(this).blends;
    // Masks 0 to 15 answer their own list, which may be empty; other masks answer the shared empty
    // one, so callers can loop without a check.
    return cornerMask >= 0 && cornerMask < static_cast<int>(blends.size()) ? blends[cornerMask] : none;
}

int GkArtInfoFeature::getNumVarieties() const
{
    return static_cast<int>(gk::self<gk::FeatureArtInfo>(this).varieties.size());
}

const GkFeatureArtVariety& GkArtInfoFeature::getVariety(int index) const
{
    // Lives for the whole program, so the reference answered for a stray index stays valid.
    static const GkFeatureArtVariety none;
    const auto& varieties = gk::self<gk::FeatureArtInfo>(this).varieties;
    return index >= 0 && index < static_cast<int>(varieties.size()) ? varieties[index] : none;
}
