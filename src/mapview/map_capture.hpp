#pragma once
// Reads the game state out of the game core into the snapshot it owns: the one part of the map view that
// talks to the game core. Called on the main thread between game-core jobs; the art catalogues are read
// on the first call, and city billboards and layouts are kept between calls and refreshed when the game
// core marks them dirty, when the turn or the active player changes, and otherwise one in 64 per call.
#include "assets/asset_resolver.hpp"
#include "iface/entities.hpp"
#include "mapview/map_snapshot.hpp"

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

class GkArtInfoUnit;
class GkCity;
class GkPlot;
class GkUnit;

namespace vrn::iface {
class Interface;
} // namespace vrn::iface

namespace vrn::mapview {

class MapCapture
{
public:
    struct GenericFilter
    {
        int32_t index = -1; // in genericBuildings
        std::vector<std::string> eras;
        std::vector<std::string> styles;
    };

    struct CityCacheEntry
    {
        const GkCity* city = nullptr; // compared by identity only, never dereferenced between captures
        int32_t cachedTurn = -1;
        int32_t cachedPlayer = -1;
        uint64_t seenStamp = 0;
        mapview::MapSnapshot::City record;
    };

    explicit MapCapture(const assets::AssetResolver& resolver);

    // Refills the snapshot from the game core; `selection` (may be null) marks the selected stacks. The
    // reference stays valid until the next call.
    const mapview::MapSnapshot& capture(iface::Interface* selection);
    // "turn T (date), C cities, U unit stacks, P players" of the last capture (no date part without one).
    std::string statusLine() const;

    // The art catalogues: read once, on the first capture.
    void loadArtCatalogues();
    // The modelArt index for these values, appended on first use; an art object met before keeps the
    // index it was first given. Null texts count as empty.
    int32_t modelArtIndex(const void* art, const char* nif, const char* kfm, float scale,
                          const char* shadowNif, const char* shadowAttachNode, float shadowScale);
    // The genericBuildingLists index of the generic buildings for an era and an art style.
    int32_t genericBuildingList(int32_t era, int32_t style);
    void loadMiscArt();
    // Appends the (type, path, scale) entries of the elements named `element` of an XML asset; a missing
    // or unreadable file adds nothing.
    void readArtInfos(std::vector<mapview::MapSnapshot::ArtInfo>& out, const std::string& assetName,
                      const std::string& element) const;
    void loadCityLSystem();
    // What a visible building with this L-system name adds to a city: a building slot (whose model index
    // `modelIndex` gives), wall pieces, or nothing. `ownerEra` picks the default wall art.
    void classifyBuilding(std::string_view lsystem, const std::function<int32_t()>& modelIndex,
                          int32_t ownerEra, mapview::MapSnapshot::City& city) const;

    // Plots of the cities whose great wall is drawn; the owner of the capture sets it.
    std::vector<std::pair<int32_t, int32_t>> greatWallCities;
    // L-system names whose builder is "WallBuilder": (post file, wall file).
    std::map<std::string, std::pair<std::string, std::string>> wallBuilders;
    // L-system names laid out by the water or the coast, with their scale.
    std::map<std::string, float> specialLayouts;
    const assets::AssetResolver& resolver;
    std::vector<GenericFilter> genericFilters;
    std::map<std::pair<int32_t, int32_t>, int32_t> genericListCache;
    mapview::MapSnapshot snapshot;
    bool cataloguesLoaded = false;
    std::unordered_map<uint64_t, CityCacheEntry> cityCache;
    uint64_t stamp = 0;
    std::unordered_map<const void*, int32_t> modelByArt;
    std::unordered_map<std::string, int32_t> modelByKey;

private:
    void captureMap();
    void capturePlayers();
    void captureGreatWall();
    void captureBattles(int64_t now);
    // What one pass over the plots shares.
    struct PlotPass
    {
        iface::Interface* selection = nullptr;
        int64_t now = 0;
        int team = -1;
        int activePlayer = -1;
        bool singleModel = false;
        std::vector<iface::Entities::Effect> effects;
        int cityHits = 0; // cities found in the cache so far
    };
    void capturePlots(iface::Interface* selection, int64_t now);
    GkUnit* stackHead(GkPlot& p, bool water, int64_t plotIndex, const PlotPass& pass, int& count) const;
    void captureUnitStack(GkPlot& p, const mapview::MapSnapshot::Plot& plot, int64_t plotIndex,
                          const PlotPass& pass);
    void stackModels(GkUnit& head, bool singleModel, mapview::MapSnapshot::UnitStack& stack);
    void captureCity(GkCity& city, int x, int y, PlotPass& pass);
    void refreshCityLayout(GkCity& city, mapview::MapSnapshot::City& record);
    void captureTraces(int64_t now);
    int32_t unitModelIndex(const GkArtInfoUnit& art);

    // Filled by captureBattles for the plots of this capture's battles, by plot index.
    struct BattleSide
    {
        int32_t owner = -1;
        int32_t id = -1;
        int32_t action = -1;
        bool attacker = false;
    };
    std::unordered_map<int64_t, BattleSide> battleMap_;
};

// The 8-direction mask of a connect string ("N", "NE", ... "NW" ignoring case, cut at blanks and tabs).
int32_t connectionMask(const char* text);
// The integers of a rotate string, read one after the other, skipping what is not a number.
std::vector<int32_t> rotationList(const char* text);
// 1 "DELTA_STRAIGHT", 2 "DELTA_CLOCKWISE", 3 "DELTA_COUNTER_CLOCKWISE", else 0.
int32_t riverDelta(const char* text);

} // namespace vrn::mapview
