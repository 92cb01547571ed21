#pragma once
// The state of one interactive play loop, shared by its parts: the loop itself, input during play, the
// scripted input and the overlays. Lives in runPlay's frame; main thread only.
#include "host/options.hpp"
#include "host/play_screens.hpp"
#include "platform/clock.hpp"
#include "window/map_window.hpp"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class GkGame;
class GkUnit;
class GkCity;

namespace vrn::host {

class GameSession;
class MapCapture;
class Utility;

// One item of the popup as the dialog shows it, with the popup item it stands for.
struct DialogItem
{
    uint8_t kind = 0; // as the popup's items: 1 is a button
    std::string text;
};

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
    PlayState(const Options& options, render::MapWindow& window, MapCapture& capture, GameSession& session,
              Utility& utility, PlayScreens& screens, GkGame& game, const Clock& clock)
        : options(options), window(window), capture(capture), session(session), utility(utility),
          screens(screens), game(game), clock(clock)
    {}

    const Options& options;
    render::MapWindow& window;
    MapCapture& capture;
    GameSession& session;
    Utility& utility;
    PlayScreens& screens;
    GkGame& game;
    const Clock& clock;
    bool playLog = false;

    // Set by a game step's parts when they did something; the step then takes a snapshot.
    bool changed = false;
    std::vector<render::PlotClick> stepClicks;

    // The popup the dialog shows.
    uint64_t dialogSerial = 0;
    std::string dialogText;
    std::vector<DialogItem> dialogItems;
    std::vector<int32_t> popupItemMap;

    std::optional<std::pair<int32_t, int32_t>> pathTarget;
    SelectionState lastSelection;

    // The rest of the --keys script.
    std::string script;
    std::vector<std::wstring> typedTexts;
    std::chrono::nanoseconds lastScriptStepTime{0};
    int32_t popupWaitSteps = 0;

    // Overlays: the engine's revisions at the last hand-over.
    uint64_t lastGlobeChange = 0;
    int32_t lastGlobeTurn = -1;
    std::vector<render::MapWindow::PlotOverlay> globePlots;
    int64_t lastMarkRevision = -1;
};

// Input during play, in the game step's order.
void updatePopupDialog(PlayState& play);
void handlePlotClicks(PlayState& play);
void handleKeys(PlayState& play);
void handleKey(PlayState& play, const render::KeyPress& key);
void updatePathPreview(PlayState& play);
void updateSelection(PlayState& play);
// Runs at most one token of the script when it is due.
void runScriptStep(PlayState& play);
// The engine's marks, signs and globe layer to the window, and its plot effects to the map view.
void handOverOverlays(PlayState& play);

} // namespace vrn::host
