/*
 * Holds the view state and the map decorations that the game core asks for. Toggles and choices
 * are atomics, while marks, signs and plot effects are lists behind one mutex. Changes to marks
 * and signs raise a revision counter, and globe view changes raise another, so a reader can
 * compare numbers instead of contents. Plot effects work as a queue instead: they pile up until
 * takePlotEffects empties it.
 */
#include "iface/engine.hpp"

#include "gamecore/sdk/GkDLLInterfaceIFaceBase.h"
#include "gamecore/sdk/GkDLLUtilityIFaceBase.h"
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkScreens.h"
#include "platform/slot_guard.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vrn::iface {

namespace {

// Inverts the flag and returns its value from before: a false flag becomes true and the answer is
// false. A failed exchange reloads `previous`, so two threads flipping at once both take effect.
bool flip(std::atomic<bool>& flag)
{
    bool previous = flag.load();
    while (!flag.compare_exchange_weak(previous, !previous)) {
    }
    return previous;
}

// The user interface through the game core's root, as the game core itself reaches it; null before the
// root is set.
GkDLLInterfaceIFaceBase* userInterface()
{
    // The root is fetched at each call and not kept, because start-up and teardown replace it.
    GkDLLUtilityIFaceBase* root = GkGlobals::getInstance().getDLLIFaceNonInl();
    return root != nullptr ? root->getInterfaceIFace() : nullptr;
}

} // namespace

void Engine::autoSave(bool initial)
{
    platform::guardSlot("GkDLLEngineIFaceBase::autoSave", [&] {
        if (autoSaveHandler)
            autoSaveHandler(initial);
    });
}

void Engine::toggleGlobeView()
{
    flip(globeView);
    viewRevision.fetch_add(1);
    if (GkDLLInterfaceIFaceBase* ui = userInterface())
        for (int bit = 0; bit < dirtyBitCount; ++bit)
            ui->setDirty(bit, true);
}

bool Engine::isGlobeViewUp()
{
    return globeView.load();
}

bool Engine::toggleResourceIcons()
{
    return flip(resourceIcons);
}

bool Engine::toggleUnitIcons()
{
    return flip(unitIcons);
}

void Engine::setResourceIcons(bool on)
{
    resourceIcons.exchange(on);
}

void Engine::getWorldExtent(float* width, float* height)
{
    getMapExtent(width, height);
}

void Engine::getMapExtent(float* width, float* height)
{
    GkGlobals& globals = GkGlobals::getInstance();
    const GkMap& map = globals.getMap();
    const float plotSize = globals.getPLOT_SIZE();
    // Either pointer may be null when the caller wants just one side.
    if (width != nullptr)
        *width = static_cast<float>(map.getGridWidth()) * plotSize;
    if (height != nullptr)
        *height = static_cast<float>(map.getGridHeight()) * plotSize;
}

float Engine::getZeroValue()
{
    return 0.0f;
}

bool Engine::isGridShown()
{
    return gridShown_.load();
}

void Engine::setGridShown(bool shown)
{
    gridShown_.exchange(shown);
}

void Engine::addColoredPlot(int x, int y, const GkColor& colour, int, int layer)
{
    platform::guardSlot("GkDLLEngineIFaceBase::addColoredPlot", [&] {
        // Kind 0 keeps these marks apart from the area borders of kind 1, so clearing one sort
        // leaves the other on the same layer alone.
        addMark(Mark{x, y, colour, layer, 0, 1});
    });
}

void Engine::clearColoredPlots(int layer)
{
    removeMarks(layer, 0);
}

void Engine::fillAreaBorderPlot(int x, int y, const GkColor& colour, int layer)
{
    platform::guardSlot("GkDLLEngineIFaceBase::fillAreaBorderPlot", [&] {
        addMark(Mark{x, y, colour, layer, 1, 1});
    });
}

void Engine::clearAreaBorderPlots(int layer)
{
    removeMarks(layer, 1);
}

bool Engine::requestOverlayRefresh()
{
    // The answer is whether a refresh was already pending before this call.
    return overlayRefresh.exchange(true);
}

void Engine::addLandmark(GkPlot* plot, const wchar_t* caption)
{
    platform::guardSlot("GkDLLEngineIFaceBase::addLandmark", [&] {
        if (plot == nullptr)
            return;
        setSign(Sign{plot->getX(), plot->getY(), -1, caption != nullptr ? caption : L"", false});
    });
}

void Engine::queuePlotEffect(int effect, const GkPoint3& point, float rotation)
{
    platform::guardSlot("GkDLLEngineIFaceBase::queuePlotEffect", [&] {
        if (effect < 0)
            return;
        float width = 0.0f;
        float height = 0.0f;
        getMapExtent(&width, &height);
        const float plotSize = GkGlobals::getInstance().getPLOT_SIZE();
        // Written as a negation so that a NaN plot size is refused along with zero and negative
        // ones, before the divisions below.
        if (!(plotSize > 0.0f))
            return;
        // Points are measured from the middle of the map, so half the extent is added first. With
        // a width of 1000, a plot size of 100 and x = 130, fx is 6.3: plot 6, 0.3 of the way
        // across it.
        const float fx = (width * 0.5f + point.x) / plotSize;
        const float fy = (height * 0.5f + point.y) / plotSize;
        // Floor, unlike a cast, rounds down below zero too: -0.25 gives plot -1 and a fraction of
        // 0.75, not plot 0 and a negative fraction.
        const float floorX = std::floor(fx);
        const float floorY = std::floor(fy);
        // A point the game core did not mean (not finite, or far off any map) has no plot to land in.
        constexpr float limit = static_cast<float>(std::numeric_limits<std::int32_t>::max() / 2);
        // A NaN fails both comparisons and is dropped here; the limit also keeps the casts to
        // int32 below within range.
        if (!(std::fabs(floorX) < limit) || !(std::fabs(floorY) < limit))
            return;
        const std::lock_guard lock(mutex);
        // A full queue drops the new effect and keeps the older ones, which bounds the list when
        // nobody collects it.
        if (plotEffects_.size() >= maxPlotEffects)
            return;
        plotEffects_.push_back(PlotEffect{effect, static_cast<std::int32_t>(floorX),
                                          static_cast<std::int32_t>(floorY), fx - floorX, fy - floorY,
                                          rotation});
    });
}

void Engine::clearPlotSigns()
{
    const std::lock_guard lock(mutex);
    signs.clear();
    markRevision.fetch_add(1);
}

void Engine::bumpSceneRevision()
{
    sceneRevision.fetch_add(1);
}

void Engine::bumpSceneRevision(GkPlot*)
{
    sceneRevision.fetch_add(1);
}

void Engine::addMark(const Mark& mark)
{
    const std::lock_guard lock(mutex);
    marks.push_back(mark);
    markRevision.fetch_add(1);
}

// A negative layer removes the marks of this kind on every layer. The revision rises even when
// nothing matched.
void Engine::removeMarks(int layer, int kind)
{
    const std::lock_guard lock(mutex);
    std::erase_if(marks,
                  [&](const Mark& mark) { return mark.kind == kind && (layer < 0 || mark.layer == layer); });
    markRevision.fetch_add(1);
}

void Engine::setSign(Sign sign)
{
    const std::lock_guard lock(mutex);
    // A sign replaces the earlier one with the same plot, player and script flag; signs differing
    // in any of these stay side by side on the plot.
    std::erase_if(signs, [&](const Sign& old) {
        return old.x == sign.x && old.y == sign.y && old.player == sign.player &&
               old.byScript == sign.byScript;
    });
    signs.push_back(std::move(sign));
    markRevision.fetch_add(1);
}

// Swapping under the lock hands each effect out once and leaves an empty queue for the next
// caller.
std::vector<Engine::PlotEffect> Engine::takePlotEffects()
{
    const std::lock_guard lock(mutex);
    std::vector<PlotEffect> taken;
    taken.swap(plotEffects_);
    return taken;
}

// With `byIndex` the value picks a globe layer, otherwise it picks an option within the current
// layer and leaves the layer and icon flags as they are.
void Engine::selectGlobeLayer(bool byIndex, int value)
{
    platform::guardSlot("GkDLLEngineIFaceBase::selectGlobeLayer", [&] {
        if (byIndex) {
            std::vector<GkGlobeLayerData> layers;
            GkGlobals::getInstance().getGame().getGlobeLayers(layers);
            int current = globeLayer.load();
            if (current < 0) {
                // Nothing chosen, but the icon toggles may already show the units or resources layer.
                for (std::size_t i = 0; i < layers.size(); ++i)
                    if ((layers[i].m_type == 2 && resourceIcons.load()) ||
                        (layers[i].m_type == 1 && unitIcons.load()))
                        current = static_cast<int>(i);
            }
            // Choosing the layer already shown turns it off. If nothing is chosen but unit icons
            // are on and layer 2 has type 1, `current` becomes 2, so asking for 2 stores -1 and
            // clears both icon flags.
            if (value == current)
                value = -1;
            globeLayer.exchange(value);
            // An option belongs to the layer it was chosen for, so a change of layer starts again
            // at 0.
            globeOption.exchange(0);
            const int type = value >= 0 && static_cast<std::size_t>(value) < layers.size()
                                 ? layers[static_cast<std::size_t>(value)].m_type
                                 : -1;
            // The icon flags follow the layer's type, so at most one stays on; -1 or an index past
            // the list clears both.
            resourceIcons.exchange(type == 2);
            unitIcons.exchange(type == 1);
        } else {
            globeOption.exchange(value);
        }
        // Raised after the new values are stored, so a reader who sees the new number also finds
        // them.
        viewRevision.fetch_add(1);
        if (GkDLLInterfaceIFaceBase* ui = userInterface()) {
            ui->setDirty(3, true);
            ui->setDirty(2, true);
        }
    });
}

} // namespace vrn::iface
