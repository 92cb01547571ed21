/*
 * Holds the game's records in one InfoTable per kind, gathers the tables in InfoTables and hands
 * out a single shared instance through infos(). Records refer to one another by index into these
 * tables, with -1 for no record, so an index means something only together with its table. The
 * types map leads from a type name to such an index, and defines holds loose values by name. Order
 * matters while loading: an index is a record's position in the order of add() calls.
 */
#pragma once
// Every info table of the game and the global defines, as the XML steps load them. Tables only grow
// while loading and never change afterwards, so the engine may read them from any thread during play.
#include "gamecore/core/data/infos.hpp"

#include <map>
#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace gk {

// The part of a table that does not depend on its record type, so that TypeEntry can point at a
// table of whatever kind.
class InfoTableBase
{
public:
    // Only the pointer is kept, so the text must outlive the table; InfoTables passes string
    // literals.
    explicit InfoTableBase(const char* kind) : kind_(kind) {}
    virtual ~InfoTableBase() = default;
    const char* kind() const { return kind_; }
    virtual int size() const = 0;

private:
    const char* kind_;
};

// Each record is allocated on its own, so its address stays the same when the vector grows. Links
// made while reading and the art pointers handed out by the SDK getters depend on that.
template <typename T> class InfoTable : public InfoTableBase
{
public:
    using InfoTableBase::InfoTableBase;

    int size() const override { return static_cast<int>(items_.size()); }
    bool has(int index) const { return index >= 0 && index < size(); }
    // An index outside the table answers an empty record, so a stray index never reaches past the table.
    T& at(int index) { return has(index) ? *items_[index] : empty_; }
    // Both overloads answer the same empty_ object for a stray index, so check has() before
    // writing through the other one: a value written there would show up in later stray lookups.
    const T& at(int index) const { return has(index) ? *items_[index] : empty_; }
    // The new record's index is size() - 1 after the call. The reference survives further add()
    // calls but not clear().
    T& add() { return *items_.emplace_back(std::make_unique<T>()); }
    void clear() { items_.clear(); }
    // Iteration yields the unique_ptr elements, not the records, so a loop has to dereference
    // twice to reach a field through the iterator.
    auto begin() const { return items_.begin(); }
    auto end() const { return items_.end(); }

private:
    std::vector<std::unique_ptr<T>> items_;
    T empty_;
};

using DefineValue = std::variant<int, float, std::string>;

struct InfoTables
{
    InfoTable<PlayerOptionInfo> playerOptions{"PlayerOptionInfo"};
    InfoTable<GraphicOptionInfo> graphicOptions{"GraphicOptionInfo"};
    InfoTable<ColorInfo> colors{"ColorInfo"};
    InfoTable<PlayerColorInfo> playerColors{"PlayerColorInfo"};
    InfoTable<CursorInfo> cursors{"CursorInfo"};
    InfoTable<EraInfo> eras{"EraInfo"};
    InfoTable<EffectInfo> effects{"EffectInfo"};
    InfoTable<EntityEventInfo> entityEvents{"EntityEventInfo"};
    InfoTable<MissionInfo> missions{"MissionInfo"};
    InfoTable<InterfaceModeInfo> interfaceModes{"InterfaceModeInfo"};
    InfoTable<ActionInfo> actions{"ActionInfo"};
    InfoTable<PlainInfo> diplomacyComments{"DiplomacyCommentInfo"};
    InfoTable<PlainInfo> artStyles{"ArtStyleInfo"};
    InfoTable<PlainInfo> unitAIs{"UnitAIType"};
    InfoTable<PlainInfo> domains{"DomainType"};
    InfoTable<PlainInfo> victories{"VictoryInfo"};
    InfoTable<PlainInfo> gameOptions{"GameOptionInfo"};
    InfoTable<EventInfo> events{"EventInfo"};
    InfoTable<PlainInfo> attitudes{"AttitudeInfo"};
    InfoTable<WorldInfo> worlds{"WorldInfo"};
    InfoTable<ClimateInfo> climates{"ClimateInfo"};
    InfoTable<SeaLevelInfo> seaLevels{"SeaLevelInfo"};
    InfoTable<GameSpeedInfo> gameSpeeds{"GameSpeedInfo"};
    InfoTable<HandicapInfo> handicaps{"HandicapInfo"};
    InfoTable<LandscapeInfo> landscapes{"LandscapeInfo"};
    InfoTable<UnitArtInfo> unitArt{"UnitArtInfo"};
    InfoTable<BuildingArtInfo> buildingArt{"BuildingArtInfo"};
    InfoTable<LeaderheadArtInfo> leaderheadArt{"LeaderheadArtInfo"};
    InfoTable<ImprovementArtInfo> improvementArt{"ImprovementArtInfo"};
    InfoTable<BonusArtInfo> bonusArt{"BonusArtInfo"};
    InfoTable<TerrainArtInfo> terrainArt{"TerrainArtInfo"};
    InfoTable<FeatureArtInfo> featureArt{"FeatureArtInfo"};
    InfoTable<PathArtInfo> interfaceArt{"InterfaceArtInfo"};
    InfoTable<CivilizationArtInfo> civilizationArt{"CivilizationArtInfo"};
    InfoTable<TerrainInfo> terrains{"TerrainInfo"};
    InfoTable<FeatureInfo> features{"FeatureInfo"};
    InfoTable<BonusInfo> bonuses{"BonusInfo"};
    InfoTable<ImprovementInfo> improvements{"ImprovementInfo"};
    InfoTable<RouteInfo> routes{"RouteInfo"};
    InfoTable<RouteModelInfo> routeModels{"RouteModelInfo"};
    InfoTable<RiverModelInfo> riverModels{"RiverModelInfo"};
    InfoTable<BuildInfo> builds{"BuildInfo"};
    InfoTable<TechInfo> techs{"TechInfo"};
    InfoTable<UnitInfo> units{"UnitInfo"};
    InfoTable<BuildingInfo> buildings{"BuildingInfo"};
    InfoTable<ProjectInfo> projects{"ProjectInfo"};
    InfoTable<PromotionInfo> promotions{"PromotionInfo"};
    InfoTable<LeaderHeadInfo> leaders{"LeaderHeadInfo"};
    InfoTable<CivilizationInfo> civilizations{"CivilizationInfo"};

    // Every type name of every table, with its table and index; names are unique across tables.
    struct TypeEntry
    {
        const InfoTableBase* table = nullptr;
        int index = -1;
    };
    // std::less<> allows a search by string_view without building a std::string first.
    std::map<std::string, TypeEntry, std::less<>> types;
    std::map<std::string, DefineValue, std::less<>> defines;
    int activeLandscape = -1;

    int typeIndex(std::string_view name) const;
    // Every table of records that have a description.
    template <typename Visit> void forEachTable(Visit visit);
    int defineInt(std::string_view name) const;
    float defineFloat(std::string_view name) const;
};

// Calls the visitor once per listed table, in the order written. The tables differ in type, so the
// visitor needs a generic call operator, and it is taken by value, so results must be gathered
// through references it captures. The list is kept by hand: a new table with descriptions has to
// be added here too. Art tables, route and river models, unit AIs and domains are left out.
template <typename Visit> void InfoTables::forEachTable(Visit visit)
{
    visit(playerOptions), visit(graphicOptions), visit(colors), visit(playerColors), visit(cursors);
    visit(eras), visit(effects), visit(entityEvents), visit(missions), visit(interfaceModes), visit(actions);
    visit(diplomacyComments), visit(artStyles), visit(victories), visit(gameOptions), visit(events);
    visit(attitudes), visit(worlds), visit(climates), visit(seaLevels), visit(gameSpeeds), visit(handicaps);
    visit(landscapes), visit(terrains), visit(features), visit(bonuses), visit(improvements), visit(routes);
    visit(builds), visit(techs), visit(units), visit(buildings), visit(projects), visit(promotions);
    visit(leaders), visit(civilizations);
}

// The one set of tables of the loaded game (inline: the rules read it in every step of every search).
inline InfoTables& infos()
{
    // Built on the first call; the language makes that initialisation happen once even when
    // several threads arrive together.
    static InfoTables tables;
    return tables;
}

} // namespace gk
