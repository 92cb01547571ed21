/*
 * Picks a soundscape id for the plot the listener looks at, and routes the window's map and movie
 * sounds to the audio service. The tables are built from the game's infos; chooseSoundscape then
 * indexes them with what a SoundscapePlaces function reports, so the choice itself never touches
 * the game core. A negative number means "none" both as an index and as an id, which lets unset
 * fields fall through to the next candidate.
 */
#include "host/play_sound.hpp"

#include "gamecore/sdk/GkGameCore.h"
#include "mapview/map_view_impl.hpp"
#include "window/map_window.hpp"

#include <cmath>
#include <pybind11/pybind11.h>

namespace py = pybind11;

namespace vrn::host {

namespace {

constexpr float farthestListener = 25.0f;

// Gives -1 for an index outside the table: with three entries, 2 reads the last one, while 3 and
// -1 both give -1. The sign is tested before the cast, since -1 as size_t would be a huge number.
int32_t entry(const std::vector<int32_t>& table, int32_t index)
{
    return index >= 0 && size_t(index) < table.size() ? table[size_t(index)] : -1;
}

// The game's infos by type name; the era's city soundscapes are known to the game's Python classes only.
class GameSoundscapeInfos final : public audio::SoundscapeInfoSource
{
public:
    int32_t infoCount(Kind kind) override
    {
        GkGlobals& globals = GkGlobals::getInstance();
        return kind == Kind::terrain   ? globals.getNumTerrainInfos()
               : kind == Kind::feature ? globals.getNumFeatureInfos()
                                       : globals.getNumImprovementInfos();
    }
    std::string infoType(Kind kind, int32_t index) override
    {
        GkGlobals& globals = GkGlobals::getInstance();
        const char* type = kind == Kind::terrain   ? globals.getTerrainInfo(index).getType()
                           : kind == Kind::feature ? globals.getFeatureInfo(index).getType()
                                                   : globals.getImprovementInfo(index).getType();
        // A std::string must not be built from a null pointer, so a missing type becomes an empty
        // name.
        return type ? type : "";
    }
    int32_t eraCount() override { return GkGlobals::getInstance().getNumEraInfos(); }
    int32_t citySoundscape(int32_t era, int32_t citySize) override
    {
        // The Python context is created at the first city query and kept for the later ones. A
        // failing import, attribute or cast leaves here as a C++ exception.
        if (context_.is_none())
            context_ = py::module_::import("GkPythonExtensions").attr("GyGlobalContext")();
        return context_.attr("getEraInfo")(era).attr("getCitySoundscapeSciptId")(citySize).cast<int32_t>();
    }

private:
    py::object context_ = py::none();
};

} // namespace

int32_t chooseSoundscape(const audio::SoundscapeTables& tables, const audio::Sounds::Listener& listener,
                         const SoundscapePlaces& places)
{
    // Written as a negated <= so that a NaN distance is refused too; exactly 25 still passes.
    // Infinite or NaN coordinates must stop here, because converting them to int32_t is undefined.
    if (!(listener.distance <= farthestListener) || !std::isfinite(listener.x) || !std::isfinite(listener.y))
        return -1;
    // Floor, not truncation: (12.7, 3.2) is plot (12, 3), and -0.5 becomes -1 rather than landing
    // on plot 0.
    const int32_t x = int32_t(std::floor(listener.x)), y = int32_t(std::floor(listener.y));
    const std::optional<SoundscapePlace> here = places(x, y);
    if (!here || !here->revealed)
        return -1;
    // Row by row from (x-1, y-1), so with several cities in reach the first in this order wins,
    // not the nearest. A city without a valid id does not end the search.
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) {
            const std::optional<SoundscapePlace> near = places(x + dx, y + dy);
            if (!near || !near->revealed || !near->city || near->cityEra < 0 ||
                size_t(near->cityEra) >= tables.cityByEra.size())
                continue;
            if (const int32_t id = entry(tables.cityByEra[size_t(near->cityEra)], near->citySize); id >= 0)
                return id;
        }
    if (const int32_t id = entry(tables.feature, here->feature); id >= 0)
        return id;
    if (const int32_t id = entry(tables.improvement, here->improvement); id >= 0)
        return id;
    return entry(tables.terrain, here->terrain);
}

SoundscapePlaces gameSoundscapePlaces()
{
    // Captures nothing and asks the game at each call, so a change of active team or plot shows at
    // the next query.
    return [](int32_t x, int32_t y) -> std::optional<SoundscapePlace> {
        GkGlobals& globals = GkGlobals::getInstance();
        const int team = globals.getGame().getActiveTeam();
        const GkPlot* plot = globals.getMap().plot(x, y);
        if (team < 0 || !plot)
            return std::nullopt;
        SoundscapePlace place;
        place.revealed = plot->isRevealed(team, false);
        place.terrain = plot->getTerrainType();
        place.feature = plot->getFeatureType();
        place.improvement = plot->getImprovementType();
        if (const GkCity* city = plot->getPlotCity()) {
            place.city = true;
            // Without an owner the era stays -1, and chooseSoundscape passes over such a city.
            if (city->getOwner() >= 0)
                place.cityEra = GkPlayerAI::getPlayerNonInl(city->getOwner()).getCurrentEra();
            place.citySize = city->getCitySizeType();
        }
        return place;
    };
}

audio::SoundscapeTables readGameSoundscapeTables(const audio::AudioTables& tables)
{
    GameSoundscapeInfos infos;
    return readSoundscapeTables(tables, infos);
}

// The handlers keep a reference to sounds, which must outlive their use by the window. A map view
// or interface that does not exist yet gets no handler, so call this after both are set up.
void connectWindowSounds(window::MapWindow& window, audio::Sounds& sounds)
{
    window::MapWindow::Impl& state = window.state();
    if (state.mapView && state.mapView->impl)
        state.mapView->impl->soundHandler = [&sounds](const std::string& name, float x, float y) {
            sounds.play(name, audio::SoundRequests::Position{x, y});
        };
    if (state.interface)
        state.interface->items.setMovieAudio(
            [&sounds](std::shared_ptr<const audio::Pcm> pcm) -> uint64_t {
                return sounds.mixer() ? sounds.playMovieSound(std::move(pcm)) : 0;
            },
            [&sounds](uint64_t handle) { sounds.stopMovieSound(handle); });
}

} // namespace vrn::host
