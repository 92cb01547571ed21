#pragma once
// Sound during play: the soundscape the camera's place wants, the game core's infos the soundscape tables
// are read from, and the window's sound and movie-audio functions over the sound service.
#include "audio/sounds.hpp"
#include "audio/soundscape_tables.hpp"

#include <cstdint>
#include <functional>
#include <optional>

namespace vrn::window {
class MapWindow;
} // namespace vrn::window

namespace vrn::host {

// What the soundscape choice needs to know of one plot.
struct SoundscapePlace
{
    bool revealed = false; // to the active team
    int32_t terrain = -1;
    int32_t feature = -1;
    int32_t improvement = -1;
    bool city = false;
    int32_t cityEra = -1;  // the city owner's current era
    int32_t citySize = -1; // the city's size type
};
// The plot at (x, y), none where the map has no plot.
using SoundscapePlaces = std::function<std::optional<SoundscapePlace>(int32_t x, int32_t y)>;

// The soundscape of the place the listener looks at, -1 for none: a revealed city on that plot or next to
// it first, then the plot's feature, its improvement and its terrain. Nothing beyond 25 plots away.
int32_t chooseSoundscape(const audio::SoundscapeTables& tables, const audio::Sounds::Listener& listener,
                         const SoundscapePlaces& places);

// The game core's plots as the active team knows them; no place at all without an active team.
SoundscapePlaces gameSoundscapePlaces();

// The soundscape tables of the game's terrain, feature, improvement and era infos.
audio::SoundscapeTables readGameSoundscapeTables(const audio::AudioTables& tables);

// The map's sounds play through the sound service at their plots; a movie's sound plays at the music
// volume while the output is open (handle 0 otherwise) and stops with its movie.
void connectWindowSounds(window::MapWindow& window, audio::Sounds& sounds);

} // namespace vrn::host
