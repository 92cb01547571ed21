// The --keys script played inside the game step, one token when due: at most one every 400 ms and none
// before the game took the one before (a game step with its update, and two popup steps), none while the
// other players move, and only popup answers and typed texts while a popup is shown, which the script
// answers with its first button after 1.5 s.
#include "gamecore/sdk/GkGameCore.h"
#include "host/play_script.hpp"
#include "host/play_state.hpp"
#include "iface/utility.hpp"
#include "net/multiplayer.hpp"
#include "platform/text.hpp"

#include <cstdio>

namespace vrn::host {

namespace {

using std::chrono::milliseconds;

constexpr auto tokenEvery = milliseconds(400);
// What the game does with a token takes a game step with its update (the token's messages) and popup
// steps (the selection's and the popups' turn); the next token waits for them however long they take.
constexpr int32_t popupStepsBetweenTokens = 2;
constexpr int32_t stepsBetweenTokens = 1;
constexpr auto popupPatience = milliseconds(1500);
constexpr int32_t popupWaitRuns = 8;
constexpr uint8_t editItem = 6;
// Shift+Enter ends the turn.
constexpr uint32_t endTurnKey = 13;

// Answers the shown popup with the script's N-th button (or its OK); false when nothing was answered
// because the popup is gone or has no such answer. The typed texts go in either case.
void answerPopup(PlayState& play, int32_t n)
{
    iface::Interface& interface = play.utility.interface;
    const iface::Interface::Popup& popup = *interface.currentPopup;
    std::vector<std::pair<int32_t, std::wstring>> edits;
    size_t nextText = 0;
    for (size_t i = 0; i < popup.items.size() && nextText < play.typedTexts.size(); ++i)
        if (popup.items[i].kind == editItem)
            edits.emplace_back(int32_t(i), play.typedTexts[nextText++]);
    const ui::PopupDialog::Content& dialog = play.dialogContent;
    int32_t seen = 0;
    for (size_t i = 0; i < dialog.items.size() && i < play.popupItemMap.size(); ++i) {
        if (dialog.items[i].kind != ui::PopupDialog::Button || seen++ != n)
            continue;
        std::printf("  popup \"%s\": %s\n", dialog.text.c_str(), dialog.items[i].text.c_str());
        interface.handlePopupAnswer(play.popupItemMap[i], {}, {}, edits);
        play.changed = true;
        play.typedTexts.clear();
        return;
    }
    if (popup.okButton) {
        std::printf("  popup \"%s\": OK\n", dialog.text.c_str());
        interface.handlePopupAnswer(-1, {}, {}, edits);
        play.changed = true;
    }
    play.typedTexts.clear();
}

} // namespace

void runScriptStep(PlayState& play)
{
    iface::Interface& interface = play.utility.interface;
    const auto now = play.clock.now();
    const bool popupShown = interface.currentPopup != nullptr;
    const auto startsAnswer = [&] { return play.script.front() == '#' || play.script.front() == '\''; };
    if (!play.script.empty() && !startsAnswer() && popupShown &&
        now - play.lastScriptStepTime > popupPatience)
        play.script.insert(0, "#0");
    const GkGame& game = play.game;
    const int active = game.getActivePlayer();
    const bool turnActive = active >= 0 && GkPlayerAI::getPlayerNonInl(active).isTurnActive();
    if (play.scriptTurnEnding >= 0 && (!turnActive || game.getGameTurn() != play.scriptTurnEnding))
        play.scriptTurnEnding = -1;
    if (play.scriptTurnEnding >= 0)
        return;
    if (!turnActive || play.script.empty() || now - play.lastScriptStepTime <= tokenEvery ||
        play.popupStepsSinceToken < popupStepsBetweenTokens || play.stepsSinceToken < stepsBetweenTokens ||
        (popupShown && !startsAnswer()))
        return;
    const auto due = play.lastScriptStepTime + tokenEvery;
    play.lastScriptStepTime = now;
    play.popupStepsSinceToken = 0;
    play.stepsSinceToken = 0;
    const ScriptToken token = readScriptToken(play.script);
    if (token.kind == ScriptToken::Kind::key || token.kind == ScriptToken::Kind::plotClick ||
        token.kind == ScriptToken::Kind::windowClick)
        play.scriptInputDue = due;
    bool consumed = true;
    switch (token.kind) {
    case ScriptToken::Kind::typedText:
        play.typedTexts.push_back(vrn::platform::wideFromUtf8(token.text));
        break;
    case ScriptToken::Kind::popupAnswer:
        if (!popupShown) {
            consumed = ++play.popupWaitSteps >= popupWaitRuns;
            break;
        }
        if (interface.currentPopup->serial == play.dialogSerial)
            answerPopup(play, token.number);
        break;
    case ScriptToken::Kind::plotClick:
        play.stepClicks.push_back({token.x, token.y, token.right, false, false, false, false});
        break;
    case ScriptToken::Kind::windowClick:
        if (play.playLog)
            if (const auto hit = play.window.pick(token.x, token.y))
                std::printf("  click at %d,%d: plot %d,%d%s\n", token.x, token.y, hit->x, hit->y,
                            hit->unitHit ? " (a unit's figure)" : "");
        play.window.click(token.x, token.y);
        for (const window::PlotClick& click : play.window.takePlotClicks())
            play.stepClicks.push_back(click);
        break;
    case ScriptToken::Kind::widget: {
        const bool done = token.hover ? play.screens.hoverWidget(play.window, token.text, token.number)
                                      : play.screens.clickWidget(token.text, token.number, token.shift,
                                                                 token.ctrl, token.alt);
        if (!done)
            std::printf("  no widget %s/%d to %s\n", token.text.c_str(), token.number,
                        token.hover ? "hover" : "click");
        play.changed = true;
        break;
    }
    case ScriptToken::Kind::key:
        if (token.virtualKey != 0) {
            if (token.virtualKey == endTurnKey && token.shift && net::Multiplayer::instance().active.load())
                play.scriptTurnEnding = game.getGameTurn();
            handleKey(play, {token.virtualKey, token.shift, token.ctrl, token.alt});
            play.changed = true;
        }
        break;
    }
    if (consumed) {
        play.script.erase(0, token.length);
        play.popupWaitSteps = 0;
    }
}

} // namespace vrn::host
