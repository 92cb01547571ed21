// The player's profile file, the graphic options the game core asks the host for, the volume levels,
// interface and event sounds, the music of a diplomacy talk and whether a movie can be played.
#include "assets/asset_resolver.hpp"
#include "audio/movie_player.hpp"
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"
#include "iface/sound_place.hpp"
#include "iface/utility.hpp"
#include "platform/system_paths.hpp"
#include "python/screen_functions.hpp"

#include <Python.h>
#include <array>
#include <cmath>
#include <filesystem>
#include <optional>
#include <pybind11/stl.h>
#include <system_error>
#include <vector>

namespace py = pybind11;

namespace vrn::python {

namespace {

// Kind 4 of the scripts' sound requests names the 3D scripts; every other kind the 2D ones.
constexpr int threeDSoundKind = 4;

// The path as Python spells a file name: the file-system encoding, undecodable bytes kept as escapes.
py::str pathText(const std::filesystem::path& path)
{
    const std::string& bytes = path.native();
    PyObject* text = PyUnicode_DecodeFSDefaultAndSize(bytes.data(), static_cast<Py_ssize_t>(bytes.size()));
    if (text == nullptr)
        throw py::error_already_set();
    return py::reinterpret_steal<py::str>(text);
}

py::str profilePath()
{
    const std::filesystem::path documents = platform::documentsFolder();
    if (documents.empty())
        return pathText({});
    const std::filesystem::path folder = documents / "My Games" / "vantorel";
    // A folder that cannot be made shows when the options module opens the file.
    std::error_code ignored;
    std::filesystem::create_directories(folder, ignored);
    return pathText(folder / "profile.ini");
}

void setVolumes(const std::vector<float>& levels)
{
    std::array<float, 6> values{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
    for (std::size_t i = 0; i < values.size() && i < levels.size(); ++i)
        // A NaN would reach the mixer as noise or silence the category for good: it counts as no level.
        values[i] = std::isnan(levels[i]) ? 1.0f : levels[i];
    audio::Sounds::setVolumes(values[0], values[1], values[2], values[3], values[4], values[5]);
}

void playAt(audio::Sounds& sounds, const std::string& name, int x, int y)
{
    GkGlobals& globals = GkGlobals::getInstance();
    const GkPlot* plot = globals.getMap().plot(x, y);
    const int team = globals.getGame().getActiveTeam();
    if (plot != nullptr && team != -1 && !plot->isVisible(team, false))
        return;
    sounds.play(name,
                audio::SoundRequests::Position{static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f});
}

// The movie player opens a file on disk, so a movie only inside an archive cannot be played.
bool moviePlayable(const assets::AssetResolver& resolver, const std::string& name)
{
    if (!audio::MoviePlayer::available())
        return false;
    const std::optional<assets::AssetResolver::Location> found =
        resolver.resolveKey(assets::AssetResolver::normalizeKey(name));
    return found && !found->path.empty();
}

} // namespace

void registerOptionFunctions(py::module_& vrnhost, iface::Utility& utility)
{
    vrnhost.def("profile_path", &profilePath);
    vrnhost.def("set_graphic_option", [&utility](int index, bool on) {
        if (index >= 0 && static_cast<std::size_t>(index) < iface::Utility::graphicOptionCount)
            utility.graphicOptions[static_cast<std::size_t>(index)].exchange(on ? 2 : 1);
    });
    vrnhost.def("reset_graphic_options", [&utility] {
        for (std::atomic<std::uint8_t>& option : utility.graphicOptions)
            option.exchange(0);
    });
    vrnhost.def("set_volumes", &setVolumes);

    audio::Sounds& sounds = utility.sounds;
    vrnhost.def("audio_play", [&sounds](const std::string& name) { sounds.play(name, std::nullopt); });
    // A 3D sound by id may name where it plays: a world point (x, y), which places it as the game core's
    // own 3D sounds are placed, or keeps it silent when the active team cannot see that plot.
    vrnhost.def(
        "audio_play_id",
        [&sounds](int id, int kind, std::optional<float> x, std::optional<float> y) {
            std::optional<audio::SoundRequests::Position> position;
            if (kind == threeDSoundKind && x && y) {
                const iface::SoundPlace place = iface::soundPlace(GkPoint3{*x, *y, 0.0f});
                if (!place.play)
                    return;
                position = place.position;
            }
            sounds.request(audio::Sounds::Request{kind == threeDSoundKind ? 1 : 0, id, position});
        },
        py::arg("id"), py::arg("kind"), py::arg("x") = py::none(), py::arg("y") = py::none(), py::pos_only());
    vrnhost.def("audio_play_at",
                [&sounds](const std::string& name, int x, int y) { playAt(sounds, name, x, y); });
    vrnhost.def("audio_talk_music", [&sounds](int intro, int music) { sounds.setTalkMusic(intro, music); });

    vrnhost.def("movie_playable",
                [&utility](const std::string& name) { return moviePlayable(*utility.resolver, name); });
}

} // namespace vrn::python
