// The engine's marks and signs handed to the window when they changed, and its plot effects taken each
// game step so none piles up.
#include "host/play_state.hpp"
#include "iface/utility.hpp"
#include "texts/game_text.hpp"

#include <mutex>

namespace vrn::host {

namespace {

constexpr std::array<float, 4> signLook{1.0f, 0.95f, 0.75f, 0.0f};

} // namespace

void handOverOverlays(PlayState& play)
{
    Engine& engine = play.utility.engine;
    const int64_t revision = int64_t(engine.markRevision.load());
    if (revision != play.lastMarkRevision) {
        play.lastMarkRevision = revision;
        std::vector<Engine::Mark> marks;
        std::vector<Engine::Sign> signs;
        {
            std::lock_guard lock(engine.mutex);
            marks = engine.marks;
            signs = engine.signs;
        }
        render::MapWindow::GlobeLayers layers;
        for (const Engine::Mark& m : marks)
            layers.plots.push_back(
                {m.x, m.y, m.layer, {m.colour.r, m.colour.g, m.colour.b, m.colour.a}, m.kind, 0});
        for (const Engine::Sign& s : signs)
            layers.signs.push_back({s.x, s.y, gameTextToMarkup(s.caption), signLook});
        layers.plots.insert(layers.plots.end(), play.globePlots.begin(), play.globePlots.end());
        play.window.setGlobeLayers(std::move(layers));
    }
    // The effects' art is named by the game's effect infos, which only the scripts' classes give; until
    // the screens bridge answers it the effects are taken and dropped, as effects without art are.
    engine.takePlotEffects();
}

} // namespace vrn::host
