// The engine's globe layer, marks and signs handed to the window when they changed, and its plot effects
// set off each game step so none piles up.
#include "gamecore/sdk/GkGameCore.h"
#include "host/play_state.hpp"
#include "iface/utility.hpp"
#include "python/play_lookups.hpp"
#include "texts/game_text.hpp"

#include <algorithm>
#include <mutex>

namespace vrn::host {

namespace {

// The fixed look handed over with each sign's text; a sign's own record supplies just its place
// and caption.
constexpr std::array<float, 4> signLook{1.0f, 0.95f, 0.75f, 0.0f};
constexpr int32_t globeMarkLayer = 1000;
constexpr float globeAlpha = 0.55f;
// A colour must have an alpha above this to count in a plot's average.
constexpr float seenAlpha = 0.01f;
// For these two layer kinds updateGlobe stops before asking for plot colours.
constexpr int32_t unitLayerKind = 1, resourceLayerKind = 2;

// The chosen globe layer's plot colours, for the colour layers only.
void updateGlobe(PlayState& play)
{
    iface::Engine& engine = play.utility.engine;
    GkGame& game = play.game;
    // Loaded before the layer, view and option, so a revision bumped after this line differs from
    // the stored one and the next call rebuilds.
    const uint64_t change = engine.viewRevision.load();
    const int32_t layer = engine.globeLayer.load();
    // With a layer chosen, a new turn also forces a rebuild, since the colours come from the
    // game's state. With no layer (below 0) only a new revision does.
    if (change == play.lastGlobeChange && !(layer >= 0 && game.getGameTurn() != play.lastGlobeTurn))
        return;
    play.lastGlobeChange = change;
    play.lastGlobeTurn = game.getGameTurn();
    play.window.setGlobeView(engine.globeView.load());
    play.globePlots.clear();
    // The value -1 makes handOverOverlays send the layers again even when no mark changed. It is
    // set before the early returns below, so the emptied globePlots also reach the window and old
    // colours disappear.
    play.lastMarkRevision = -1;
    std::vector<GkGlobeLayerData> layers;
    game.getGlobeLayers(layers);
    const int active = game.getActivePlayer();
    if (layer < 0 || size_t(layer) >= layers.size() || active < 0)
        return;
    const int32_t kind = layers[size_t(layer)].m_type;
    if (kind == unitLayerKind || kind == resourceLayerKind)
        return;
    std::vector<GkColor> colours;
    std::vector<int> indicators;
    GkPlayerAI::getPlayerNonInl(active).getGlobeLayerColors(kind, engine.globeOption.load(), colours,
                                                            indicators);
    std::vector<std::array<float, 4>> flat;
    flat.reserve(colours.size());
    for (const GkColor& c : colours)
        flat.push_back({c.r, c.g, c.b, c.a});
    GkMap& map = GkGlobals::getInstance().getMap();
    // The index in each entry is looked up on the map again, and an index without a plot is
    // skipped.
    for (const GlobeColour& plot : averageGlobeColours(flat, map.numPlots()))
        if (const GkPlot* p = map.plotByIndex(plot.plot))
            play.globePlots.push_back({p->getX(), p->getY(), globeMarkLayer, plot.colour, 0, 1});
}

// Each effect with art goes to the window; one without is dropped.
void setOffEffects(PlayState& play)
{
    for (const iface::Engine::PlotEffect& effect : play.utility.engine.takePlotEffects()) {
        const python::EffectArt art = python::effectArt(effect.effect);
        if (!art.path.empty())
            play.window.triggerEffect(art.path, effect.plotX, effect.plotY, effect.fractionX,
                                      effect.fractionY, effect.rotation, art.scale);
    }
}

} // namespace

// Reduces equal runs of colours, one run per plot, to a single colour each. With 8 colours for 2
// plots, plot 0 takes entries 0 to 3; if their alphas are 0, 0.5, 1 and 0, red, green and blue are
// averaged over the two visible ones and the alpha becomes 1 * 0.55. A plot with nothing visible
// gets no entry, which is why each entry carries its plot index.
std::vector<GlobeColour> averageGlobeColours(const std::vector<std::array<float, 4>>& colours,
                                             int32_t numPlots)
{
    std::vector<GlobeColour> plots;
    // The inner max avoids a division by zero, the outer one keeps a run at least one colour long.
    const size_t per = std::max<size_t>(1, colours.size() / size_t(std::max(1, numPlots)));
    for (size_t p = 0; (p + 1) * per <= colours.size(); ++p) {
        int count = 0;
        float r = 0, g = 0, b = 0, most = 0;
        for (size_t i = p * per; i < (p + 1) * per; ++i) {
            const auto& c = colours[i];
            if (!(c[3] > seenAlpha))
                continue;
            ++count;
            r += c[0];
            g += c[1];
            b += c[2];
            // The strongest alpha counts, not the mean, so invisible entries do not fade the plot.
            most = std::max(most, c[3]);
        }
        if (count > 0)
            plots.push_back(
                {int32_t(p),
                 {r / float(count), g / float(count), b / float(count), std::min(1.0f, most) * globeAlpha}});
    }
    return plots;
}

void handOverOverlays(PlayState& play)
{
    // Must come before the revision test, because it may reset lastMarkRevision and refill
    // globePlots.
    updateGlobe(play);
    iface::Engine& engine = play.utility.engine;
    const int64_t revision = int64_t(engine.markRevision.load());
    if (revision != play.lastMarkRevision) {
        play.lastMarkRevision = revision;
        std::vector<iface::Engine::Mark> marks;
        std::vector<iface::Engine::Sign> signs;
        {
            // Held for the copies only; the text conversion and the window call run without the
            // lock.
            std::lock_guard lock(engine.mutex);
            marks = engine.marks;
            signs = engine.signs;
        }
        window::MapWindow::GlobeLayers layers;
        for (const iface::Engine::Mark& m : marks)
            layers.plots.push_back(
                {m.x, m.y, m.layer, {m.colour.r, m.colour.g, m.colour.b, m.colour.a}, m.kind, 0});
        for (const iface::Engine::Sign& s : signs)
            layers.signs.push_back({s.x, s.y, texts::gameTextToMarkup(s.caption), signLook});
        layers.plots.insert(layers.plots.end(), play.globePlots.begin(), play.globePlots.end());
        play.window.setGlobeLayers(std::move(layers));
    }
    setOffEffects(play);
}

} // namespace vrn::host
