/*
 * Follows popups from being queued to being answered or dropped. They enter through addPopup or
 * queueScriptPopup, showNextPopup picks one for a player, and for popups with a GkPopupInfo the
 * fake core's launch callback fills in the items through slots. An answer then goes to the core's
 * onOk as a GkPopupReturn, or to popupAnsweredCallback for script popups. Ownership of the info
 * passes to the interface on queueing, and a shared counter of deletions shows that it is freed on
 * closing, clearing and dropping.
 */
#include "core_fixture.hpp"

#include <cstdlib>

namespace {

using fake::core;
using vrn::iface::Interface;

// Fixture whose launch callback stands in for the core: it writes the type into the text, so a
// test can tell from "type 8" which popup is showing.
class PopupTest : public fake::CoreTest
{
protected:
    void SetUp() override
    {
        CoreTest::SetUp();
        // The counter is shared by the tests in the process, so it has to start from 0 for the
        // totals to mean anything.
        fake::popupInfoDeletions = 0;
        core().activePlayer = 0;
        // The game core's button-popup code: describes the popup through the slots and asks for it.
        core().launch = [this](GkPopup* popup, GkPopupInfo& info) {
            uiSlots.setPopupText(popup, L"type " + std::to_wstring(info.getButtonPopupType()));
            uiSlots.addPopupButton(popup, L"Go", nullptr, 5, 35, -1, -1, false);
            // setPopupOkButton is the call that asks for the popup to be shown, even with false as
            // its argument. A silent launch leaves it out, so the popup has its button but is
            // never displayed.
            if (!silent)
                uiSlots.setPopupOkButton(popup, false);
            return true;
        };
    }

    // The caller hands the raw pointer to addPopup and must not delete it; addPopup frees it even
    // when it drops the popup.
    GkPopupInfo* info(int type) { return new GkPopupInfo(type, 0, 0, 0, 0, false, false); }
    static int deletions() { return fake::popupInfoDeletions; }

    // A script popup has no GkPopupInfo, so the core cannot launch it. It is marked as launched
    // here, because popups that are not launched close at once.
    Interface::Popup scriptPopup(int id)
    {
        Interface::Popup popup;
        popup.id = id;
        popup.launched = true;
        return popup;
    }

    bool silent = false;
};

TEST_F(PopupTest, ImmediatePopupsGoFirstAndTheLastOneFirstOfAll)
{
    // Player -1 stands for the active player. The third argument marks the popup as immediate,
    // which puts it at the front of the queue; the fourth puts a popup at the front of the
    // player's own list.
    uiSlots.addPopup(info(3), PlayerTypes{-1}, true, false);
    uiSlots.addPopup(info(4), PlayerTypes{-1}, true, false);
    ui.queueScriptPopup(scriptPopup(77), false);
    EXPECT_TRUE(uiSlots.hasPendingPopups());
    EXPECT_TRUE(uiSlots.isPopupBusy());

    std::vector<std::wstring> shown;
    for (int i = 0; i < 3; ++i) {
        ui.showNextPopup(0);
        ASSERT_TRUE(uiSlots.isPopupShown());
        shown.push_back(ui.currentPopup->info ? ui.currentPopup->text : L"script");
        EXPECT_EQ(ui.currentPopup->serial, static_cast<std::uint64_t>(i + 1));
        ui.closeCurrentPopup();
    }
    // Type 3 went in front, then type 4 in front of it, and the script popup was added at the
    // back, so the queue read 4, 3, 77. The serial rises by one with each popup shown.
    EXPECT_EQ(shown, (std::vector<std::wstring>{L"type 4", L"type 3", L"script"}));
    // The script popup carries no info, so just the two core popups count.
    EXPECT_EQ(deletions(), 2);
    EXPECT_FALSE(uiSlots.isPopupBusy());
}

TEST_F(PopupTest, OnePopupAtATimeAndOnlyForItsPlayer)
{
    ui.queueScriptPopup(scriptPopup(1), false);
    uiSlots.addPopup(info(3), PlayerTypes{2}, true, false);
    // With no player to show it to, nothing is taken from the queue.
    ui.showNextPopup(-1);
    EXPECT_FALSE(uiSlots.isPopupShown());
    ui.showNextPopup(0);
    ASSERT_TRUE(uiSlots.isPopupShown());
    // The popup for player 2 is in front but is passed over, and it is still queued at the end.
    EXPECT_EQ(ui.currentPopup->id, 1);
    ui.showNextPopup(0); // a shown script popup waits for its answer
    EXPECT_EQ(ui.currentPopup->id, 1);
    EXPECT_EQ(ui.popupQueue.size(), 1u);
}

TEST_F(PopupTest, PlayersPopupsAreTakenWhenTheQueueHasNone)
{
    // Popups that are not immediate go into the player's own list, and showNextPopup turns to it
    // when the interface queue offers nothing.
    GkPlayer& player = GkPlayerAI::getPlayerNonInl(0);
    uiSlots.addPopup(info(1), PlayerTypes{0}, false, false); // types 1 and 2 are dropped unseen
    uiSlots.addPopup(info(2), PlayerTypes{0}, false, false);
    uiSlots.addPopup(info(9), PlayerTypes{0}, false, false);
    uiSlots.addPopup(info(8), PlayerTypes{0}, false, true);
    EXPECT_EQ(player.getPopups().size(), 4u);
    EXPECT_TRUE(uiSlots.hasPendingPopups());

    ui.showNextPopup(0);
    ASSERT_TRUE(uiSlots.isPopupShown());
    // Type 8 was put in front of the others, so the list read 8, 1, 2, 9.
    EXPECT_EQ(ui.currentPopup->text, L"type 8");
    ui.closeCurrentPopup();
    ui.showNextPopup(0);
    ASSERT_TRUE(uiSlots.isPopupShown());
    EXPECT_EQ(ui.currentPopup->text, L"type 9");
    // Type 8 was freed on closing, and 1 and 2 were freed on the way to 9. Type 9 is still showing
    // and not counted.
    EXPECT_EQ(deletions(), 3);
    ui.closeCurrentPopup();

    // While the city screen is up, the player's popups wait.
    uiSlots.addPopup(info(9), PlayerTypes{0}, false, false);
    fake::City& city = core().addCity(0, 1, 0, 0);
    uiSlots.selectCity(&city);
    ui.showNextPopup(0);
    EXPECT_FALSE(uiSlots.isPopupShown());
}

TEST_F(PopupTest, PopupsForNobodyAreDroppedAndFreed)
{
    // Without an active player, -1 names nobody, and an immediate popup has nobody to be shown to
    // either.
    core().activePlayer = -1;
    uiSlots.addPopup(info(3), PlayerTypes{-1}, false, false);
    uiSlots.addPopup(info(3), PlayerTypes{-1}, true, false);
    uiSlots.addPopup(info(3), PlayerTypes{19}, false, false);
    uiSlots.addPopup(nullptr, PlayerTypes{0}, false, false);
    ui.queueScriptPopup(scriptPopup(5), true);
    // The three infos were freed, the null one was ignored, and the script popup had none to free.
    EXPECT_EQ(deletions(), 3);
    EXPECT_TRUE(ui.popupQueue.empty());
    EXPECT_FALSE(uiSlots.hasPendingPopups());
}

TEST_F(PopupTest, AModalScreenHoldsBackTypeTwenty)
{
    bool modal = true;
    ui.screensModalUp = [&] { return modal; };
    uiSlots.addPopup(info(20), PlayerTypes{0}, true, false);
    ui.showNextPopup(0);
    // The popup is held back, not lost: it keeps its place in the queue and is shown by the first
    // call after the modal screen has gone.
    EXPECT_FALSE(uiSlots.isPopupShown());
    EXPECT_EQ(ui.popupQueue.size(), 1u);
    modal = false;
    ui.showNextPopup(0);
    EXPECT_TRUE(uiSlots.isPopupShown());
}

TEST_F(PopupTest, PopupsThatAreNotLaunchedCloseAtOnce)
{
    testing::internal::CaptureStdout();
    // Turns on the log lines compared below. The environment belongs to the whole process, so the
    // variable is removed again before the checks.
    setenv("VRN_PLAY_LOG", "1", 1);
    silent = true; // the core describes it but never asks for it to be shown
    uiSlots.addPopup(info(6), PlayerTypes{0}, true, false);
    ui.showNextPopup(0);
    // The callback would now ask for showing, so type 22 failing to appear cannot be blamed on the
    // silent flag.
    silent = false;
    uiSlots.addPopup(info(22), PlayerTypes{0}, true, false); // never launched
    ui.showNextPopup(0);
    unsetenv("VRN_PLAY_LOG");
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "  popup 6 queued for player 0\n  popup 6: not shown, 1 items\n"
              "  popup 22 queued for player 0\n  popup 22: not shown, 0 items\n");
    EXPECT_FALSE(uiSlots.isPopupShown());
    EXPECT_EQ(deletions(), 2);
    // Type 6 reached the launch callback and got its one button; type 22 was never passed to it,
    // which is why it has 0 items.
    EXPECT_EQ(core().log, std::vector<std::string>{"launch 6"});
}

TEST_F(PopupTest, TheShowHookRunsAgainSilencedUntilThePopupIsDone)
{
    fake::RecordedSounds sounds;
    ui.sounds = &sounds;
    int focusCalls = 0;
    core().onFocus = [&](GkPopup* popup, GkPopupInfo&) {
        ++focusCalls;
        // The flag is false on the first run, when the popup opens, and true on the repeats. Slots
        // such as lookAtCity use it to ignore repeated requests.
        EXPECT_EQ(ui.popupLaunching, focusCalls > 1);
        ui.playSoundIdAt(1, 4, GkPoint3{-1.0f, -1.0f, 0.0f});
        // The third run reports the popup as done, and the same showNextPopup call then closes it.
        if (focusCalls == 3)
            uiSlots.markPopupDone(popup);
    };
    core().turnSlice = 41;
    GkPopupInfo* immediate = info(7);
    uiSlots.addPopup(immediate, PlayerTypes{0}, true, false);
    ui.showNextPopup(0);
    // The info is still owned by the popup on display, so this pointer may be read here; once the
    // popup closes it is gone.
    EXPECT_EQ(fake::popupFlags(immediate), 41); // immediate types 7 and 8 carry the turn slice
    ui.showNextPopup(0);
    EXPECT_TRUE(uiSlots.isPopupShown());
    ui.showNextPopup(0);
    EXPECT_FALSE(uiSlots.isPopupShown());
    EXPECT_EQ(focusCalls, 3);
    ASSERT_EQ(sounds.requests.size(), 3u);
    EXPECT_FALSE(sounds.requests[0].suppressed);
    EXPECT_TRUE(sounds.requests[1].suppressed);
    // Suppression is undone after each repeat. A leftover count would silence later sounds.
    EXPECT_EQ(sounds.suppress.load(), 0);
    EXPECT_FALSE(ui.popupLaunching);
}

TEST_F(PopupTest, AnAnswerReachesTheGameCoreAsItsRecord)
{
    core().launch = [this](GkPopup* popup, GkPopupInfo&) {
        uiSlots.setPopupText(popup, L"Choose");
        uiSlots.setPopupStyle(popup, "Window_NoTitleBar_Style");
        uiSlots.addPopupKind0Item(popup, L"text", 1, 2, L"help");
        uiSlots.addPopupKind5Item(popup, "Art/x.dds", 0, 0, L"art help");
        // A null art name adds no item, which keeps the item indices used below without a gap.
        uiSlots.addPopupKind5Item(popup, nullptr, 0, 0, L"dropped");
        uiSlots.addPopupKind4Item(popup);
        // Three buttons in group 1. The group number becomes the index into radioButtons in the
        // answer.
        uiSlots.addPopupRadioButtons(popup, 3, 1);
        uiSlots.setPopupRadioButtonText(popup, 2, L"third", 1, L"third help");
        uiSlots.addPopupCheckBoxes(popup, 2, 0);
        uiSlots.setPopupCheckBoxText(popup, 1, L"second box", 0, L"");
        uiSlots.setPopupCheckBoxState(popup, 1, true, 0);
        uiSlots.addPopupEditBox(popup, L"Rome", 0, L"", 2);
        uiSlots.addPopupButton(popup, L"Build", "Art/b.dds", 11, 15, 4, 5, true);
        uiSlots.setPopupOkButton(popup, true);
        uiSlots.setPopupText(nullptr, L"ignored");
        EXPECT_FALSE(uiSlots.isPopupDone(nullptr));
        return true;
    };
    GkPopupReturn received;
    core().onOk = [&](GkPopup*, const GkPopupReturn& answer, GkPopupInfo&) {
        // The answer is copied because it is checked after the callback has returned.
        received = answer;
        EXPECT_EQ(core().widgetActions.size(), 1u); // the widget acted before the answer arrived
    };
    uiSlots.addPopup(info(12), PlayerTypes{0}, true, false);
    ui.showNextPopup(0);
    ASSERT_TRUE(uiSlots.isPopupShown());
    // This reference ends with the popup, so it is used before the answer is handled, which closes
    // the popup.
    const Interface::Popup& shown = *ui.currentPopup;
    EXPECT_TRUE(shown.okButton);
    EXPECT_EQ(shown.style, "Window_NoTitleBar_Style");
    ASSERT_EQ(shown.items.size(), 10u);
    EXPECT_EQ(shown.items[5].text, L"third");
    // The first radio button of a group starts out checked; item 7 is the check box that was
    // switched on explicitly.
    EXPECT_TRUE(shown.items[3].checked);
    EXPECT_TRUE(shown.items[7].checked);

    std::list<GkPopupInfo*> infos;
    uiSlots.collectShownPopupInfo(infos);
    ASSERT_EQ(infos.size(), 1u);
    // The list receives the same pointer the popup owns. The info is lent and is still freed by
    // the popup when it closes.
    EXPECT_EQ(infos.front(), shown.info.get());

    // Item indices: radio buttons 3-5, check boxes 6-7, the edit field 8, the button 9.
    ui.handlePopupAnswer(9, {4, 99, 0}, {6, -1}, {{8, L"Carthage"}, {0, L"not an edit field"}});
    EXPECT_FALSE(uiSlots.isPopupShown());
    EXPECT_EQ(deletions(), 1);
    // Item 4 is the second button of group 1, so entry 1 holds position 1, and the unused group 0
    // is filled with 0. Index 99 does not exist and item 0 is not a radio button, so both are
    // ignored.
    EXPECT_EQ(received.radioButtons, (std::vector<int>{0, 1}));
    // Item 6 is check box 0, which sets bit 0 and gives 1. Item 7 was checked in advance but is
    // missing from the answer, so its bit stays off.
    EXPECT_EQ(received.checkBoxMasks, std::vector<int>{1}); // the dialog reports every box it shows checked
    // The edit field belongs to group 2, so the list needs three entries to reach it.
    ASSERT_EQ(received.editTexts.size(), 3u);
    EXPECT_EQ(received.editTexts[2], L"Carthage");
    // This is the id given to addPopupButton, not the item index 9.
    EXPECT_EQ(received.buttonClicked, std::vector<int>{11});
    EXPECT_TRUE(received.unusedA.empty() && received.unusedB.empty() && received.radioButtons1.empty());
    ASSERT_EQ(core().widgetActions.size(), 1u);
    EXPECT_EQ(core().widgetActions[0].data1, 4);
    EXPECT_EQ(core().widgetActions[0].widgetType, 15);
    EXPECT_TRUE(core().widgetActions[0].option);
}

TEST_F(PopupTest, ScriptPopupsAreAnsweredToTheScripts)
{
    std::vector<Interface::PopupAnswer> answers;
    ui.popupAnsweredCallback = [&](const Interface::Popup& popup, const Interface::PopupAnswer& answer) {
        EXPECT_EQ(popup.id, 31);
        answers.push_back(answer);
    };
    Interface::Popup popup = scriptPopup(31);
    const auto item = [](std::uint8_t kind, int id, int group, std::uint8_t category, bool checked) {
        Interface::PopupItem made;
        made.kind = kind;
        made.itemId = id;
        made.group = group;
        made.category = category;
        made.checked = checked;
        return made;
    };
    popup.items = {item(2, 7, 0, 2, false),  item(2, 8, 0, 2, false), // no radio checked: the first counts
                   item(3, 33, 4, 0, false), item(3, 2, 4, 0, false),
                   item(6, 0, -3, 0, false), item(1, 6, 0, 0, false)};
    popup.items[4].text = L"start";
    ui.queueScriptPopup(std::move(popup), true);
    ui.showNextPopup(0);
    // No button is pressed, no radio button is reported, item 2 is checked and no edit text is
    // sent, so the defaults are tested along with the mask.
    ui.handlePopupAnswer(-1, {}, {2}, {});
    ASSERT_EQ(answers.size(), 1u);
    EXPECT_EQ(answers[0].button, 0);
    // The key is made of category 2 and group 0, and the value is the item id, not its position.
    EXPECT_EQ((answers[0].radio.at({2, 0})), 7);
    // The bit number wraps at 32: 33 becomes 1, and 1 shifted by 1 is 2.
    EXPECT_EQ(answers[0].checkBoxes.at(4), 2); // item id 33 sets bit 1
    // An edit field that is not reported keeps the text it was created with. The groups are map
    // keys here, so a negative one such as -3 works.
    EXPECT_EQ(answers[0].edits.at(-3), L"start");
    EXPECT_FALSE(uiSlots.isPopupShown());

    // Without a callback the answer is dropped, but the popup still closes.
    ui.popupAnsweredCallback = nullptr;
    ui.queueScriptPopup(scriptPopup(32), true);
    ui.showNextPopup(0);
    ui.handlePopupAnswer(0, {}, {}, {});
    EXPECT_FALSE(uiSlots.isPopupShown());

    // With nothing shown an answer reaches nobody.
    ui.popupAnsweredCallback = [&](const Interface::Popup&, const Interface::PopupAnswer& answer) {
        answers.push_back(answer);
    };
    ui.handlePopupAnswer(0, {}, {}, {});
    // The count still stands at the first answer: neither the one without a callback nor the one
    // without a popup was delivered.
    EXPECT_EQ(answers.size(), 1u);
    EXPECT_FALSE(uiSlots.isPopupShown());
}

TEST_F(PopupTest, GroupsOutsideTheRecordAreLeftOut)
{
    core().launch = [this](GkPopup* popup, GkPopupInfo&) {
        // Groups are indices into the lists of the record, so -2 has no place, and 2000000000
        // would need a list of that length.
        uiSlots.addPopupCheckBoxes(popup, 1, -2);
        uiSlots.addPopupCheckBoxes(popup, 1, 2000000000);
        uiSlots.addPopupRadioButtons(popup, 1, 2);
        uiSlots.setPopupOkButton(popup, true);
        return true;
    };
    GkPopupReturn received;
    core().onOk = [&](GkPopup*, const GkPopupReturn& answer, GkPopupInfo&) { received = answer; };
    uiSlots.addPopup(info(12), PlayerTypes{0}, true, false);
    ui.showNextPopup(0);
    ui.handlePopupAnswer(-1, {}, {0, 1}, {});
    EXPECT_TRUE(received.checkBoxMasks.empty());
    // Group 2 needs entries 0 to 2, and its single button is at position 0, so the three zeros
    // include a real choice.
    EXPECT_EQ(received.radioButtons, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(received.buttonClicked, std::vector<int>{0});
}

TEST_F(PopupTest, ClearingFreesTheQueueAndTheCoreNeverCollectsAShownTypeTwo)
{
    std::list<GkPopupInfo*> infos;
    // With no popup on display the list passed in stays empty.
    uiSlots.collectShownPopupInfo(infos);
    EXPECT_TRUE(infos.empty());
    uiSlots.addPopup(info(2), PlayerTypes{0}, true, false);
    uiSlots.addPopup(info(5), PlayerTypes{0}, true, false);
    ui.queueScriptPopup(scriptPopup(1), false);
    uiSlots.clearPopupQueue();
    EXPECT_TRUE(ui.popupQueue.empty());
    // Both infos are freed without having been shown; the script popup is removed too but has no
    // info.
    EXPECT_EQ(deletions(), 2);

    uiSlots.addPopup(info(2), PlayerTypes{0}, true, false); // type 2 is shown when queued immediate...
    ui.showNextPopup(0);
    ASSERT_TRUE(uiSlots.isPopupShown());
    uiSlots.collectShownPopupInfo(infos); // ...but never handed back to the core
    EXPECT_TRUE(infos.empty());
    bool busy = true;
    ui.pendingDiplomacyTest = [&] { return busy; };
    ui.closeCurrentPopup();
    // No popup is left, yet the interface counts as busy while diplomacy is pending. The test
    // function is asked again on each call, so changing busy shows at once.
    EXPECT_TRUE(uiSlots.isPopupBusy());
    busy = false;
    EXPECT_FALSE(uiSlots.isPopupBusy());
}

} // namespace
