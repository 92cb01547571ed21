#pragma once
// The state of one interactive play loop, shared by its parts: the loop itself, input during play, the
// scripted input and the overlays. Lives in runPlay's frame; main thread only.
#include "audio/soundscape_tables.hpp"
#include "host/options.hpp"
#include "host/play_screens.hpp"
#include "platform/clock.hpp"
#include "window/map_window.hpp"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GkGame;
class GkUnit;
class GkCity;

namespace vrn::mapview {
class MapCapture;
} // namespace vrn::mapview

namespace vrn::iface {
class Utility;
} // namespace vrn::iface

namespace vrn::host {

class GameSession;

struct SelectionState
{
    GkUnit* unit = nullptr;
    GkCity* city = nullptr;
    int32_t x = -1;
    int32_t y = -1;

    bool operator==(const SelectionState&) const = default;
};

struct PlayState
{
    PlayState(const Options& options, window::MapWindow& window, mapview::MapCapture& capture,
              GameSession& session, iface::Utility& utility, PlayScreens& screens, GkGame& game,
              const platform::Clock& clock)
        : options(options), window(window), capture(capture), session(session), utility(utility),
          screens(screens), game(game), clock(clock)
    {}

    const Options& options;
    window::MapWindow& window;
    mapview::MapCapture& capture;
    GameSession& session;
    iface::Utility& utility;
    PlayScreens& screens;
    GkGame& game;
    const platform::Clock& clock;
    bool playLog = false;

    // Set by a game step's parts when they did something; the step then takes a snapshot.
    bool changed = false;
    std::vector<window::PlotClick> stepClicks;

    // The popup the dialog shows: its serial (0 for none), the content built from it, and the popup item
    // behind each dialog item.
    uint64_t dialogSerial = 0;
    ui::PopupDialog::Content dialogContent;
    std::vector<int> popupItemMap;

    std::optional<std::pair<int32_t, int32_t>> pathTarget;
    SelectionState lastSelection;

    // The action behind each button of the host's action bar, and the cursor type last shown (-2 before
    // the first step, so that it always sets one).
    std::vector<int32_t> actionIds;
    int32_t lastCursor = -2;

    // The rest of the --keys script.
    std::string script;
    std::vector<std::wstring> typedTexts;
    std::chrono::nanoseconds lastScriptStepTime{0};
    int32_t popupWaitSteps = 0;
    // The game turn whose end the script asked for in a multiplayer game, until the end has come back in a
    // frame: another key meanwhile would act in, or end, the next turn. -1 when none is on its way.
    int32_t scriptTurnEnding = -1;
    // The loop's popup steps, and its game steps whose update (when one was due) ended, since the last
    // token: on a slow machine 400 ms pass within one step, and a token must not run before the game took
    // the one before it.
    int32_t popupStepsSinceToken = 0;
    int32_t stepsSinceToken = 0;
    // When the key or click the script just ran was due, for the loop's input-to-frame figures; -1 once
    // taken.
    std::chrono::nanoseconds scriptInputDue{-1};

    // Overlays: the engine's revisions at the last hand-over.
    uint64_t lastGlobeChange = 0;
    int32_t lastGlobeTurn = -1;
    std::vector<window::MapWindow::PlotOverlay> globePlots;
    int64_t lastMarkRevision = -1;

    // The soundscape of each terrain, feature, improvement and era's city size; empty while the sound
    // output is closed.
    audio::SoundscapeTables soundscapes;
};

// Input during play, in the game step's order.
void updatePopupDialog(PlayState& play);
// The help of a dialog item, asked by the window while it draws the dialog.
std::string popupHelpText(PlayState& play, int item);
void handlePlotClicks(PlayState& play);
void handleKeys(PlayState& play);
void handleKey(PlayState& play, const window::KeyPress& key);
void updatePathPreview(PlayState& play);
// The action when the game core allows it, with the modifiers held for it.
void performAction(PlayState& play, int action, bool shift, bool ctrl, bool alt);
// The cursor of the interface mode, set when it changed.
void updateCursor(PlayState& play);
// In the world builder the pointer and the step's plot clicks go to the game's world-builder screen, which
// consumes the clicks; a failure there is one line on stderr and the step goes on.
void handleWorldBuilder(PlayState& play);
// The host's action bar for the head selected unit, rebuilt at a capture while the screens do not run.
void updateActionButtons(PlayState& play);
void handleActionClick(PlayState& play);
// The help of an action button, asked by the window.
std::string actionHelpText(PlayState& play, int button);
void updateSelection(PlayState& play);
// Runs at most one token of the script when it is due.
void runScriptStep(PlayState& play);
// The engine's globe layer, marks and signs to the window, and its plot effects to the map view.
void handOverOverlays(PlayState& play);

// A globe layer's colour of one plot (by plot index).
struct GlobeColour
{
    int32_t plot = 0;
    std::array<float, 4> colour{};
};
// The colours the player's globe layer gives, as many to each plot in plot-index order: each plot's mean
// of those that show (alpha above 0.01), with 0.55 of their largest alpha; plots with none are left out.
std::vector<GlobeColour> averageGlobeColours(const std::vector<std::array<float, 4>>& colours,
                                             int32_t numPlots);

} // namespace vrn::host
