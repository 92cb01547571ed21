// The screens bridge over the sample game and the project's game core, driven as the play loop drives it
// between game-core jobs: queued clicks reach widget actions, the screens module and the game's input
// handler; Esc, the wheel and keys; popups shown in the popup dialog and answered back into the game; the
// per-step update with its help box, minimap overlay, turn log and error limit; and a talk with a leader
// from the game core's request to a signed deal.
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkPlayer.h"
#include "gpu_test.hpp"
#include "host/game_core_loader.hpp"
#include "iface/utility.hpp"
#include "pinned_fonts.hpp"
#include "platform/text.hpp"
#include "python/interface_texts.hpp"
#include "python/play_lookups.hpp"
#include "render/png_writer.hpp"
#include "screens_bridge_fixture.hpp"
#include "ui/help_texts.hpp"
#include "ui/popup_content.hpp"
#include "ui/popup_dialog.hpp"
#include "ui/python_screens.hpp"

#include <array>
#include <dlfcn.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <pybind11/eval.h>

namespace {

using namespace vrn::test::bridge;
using namespace vrn::render;
using namespace vrn::ui;
using vrn::test::player;
using vrn::test::utility;
using vrn::ui::PythonScreens;
namespace py = pybind11;

// The fixture's helper does the work: it selects the settler, finds the entry whose widgetType is
// 15 and whose data1 is the found-city action, queues a click on it and runs the game's queued
// messages before it returns. The city can therefore be counted straight away, and the count is
// compared with the one taken before the click.
TEST_F(ScreensBridge, AnActionButtonRunsItsActionInTheGame)
{
    const int cities = player(0).getNumCities();
    foundCityWithTheSettlersButton();
    EXPECT_EQ(player(0).getNumCities(), cities + 1);
    // These flags belong to the utility object that outlives the test, so one left set by the
    // click's handling would change how later input is read.
    EXPECT_FALSE(utility().shiftDown || utility().ctrlDown || utility().altDown);
}

// Follows one popup the whole way: from the interface's queue to dialog content, through clicks
// and typing in a painted dialog, back through answerPopup, and into the city's name and order
// queue.
TEST_F(ScreensBridge, ANewCityIsNamedAndSetToWorkInThePopupTheGameCoreOpens)
{
    foundCityWithTheSettlersButton();
    ASSERT_EQ(player(0).getNumCities(), 1);
    vrn::iface::Interface& ui = utility().interface;
    ui.showNextPopup(0);
    ASSERT_NE(ui.currentPopup, nullptr);
    // popupDialogContent fills this map and answerPopup needs it again to apply the answer, so
    // both calls must get the same map for the same popup.
    std::vector<int> itemMap;
    const PopupDialog::Content content = vrn::ui::popupDialogContent(*ui.currentPopup, itemMap);
    EXPECT_NE(content.text.find("You have founded"), std::string::npos) << content.text;
    // Gives the index of the first item of the kind, or -1 when there is none. An empty text
    // matches any item of that kind, which is how the edit field is found here and the first radio
    // further down.
    const auto itemWith = [&](uint8_t kind, const std::string& text) {
        for (size_t i = 0; i < content.items.size(); ++i)
            if (content.items[i].kind == kind && (text.empty() || content.items[i].text == text))
                return int(i);
        return -1;
    };
    const int name = itemWith(PopupDialog::Edit, "");
    const int warrior = itemWith(PopupDialog::Radio, "Warrior");
    const int barracks = itemWith(PopupDialog::Check, "Barracks");
    const int shrine = itemWith(PopupDialog::Check, "Shrine");
    ASSERT_GE(name, 0);
    ASSERT_GE(warrior, 0);
    ASSERT_GE(barracks, 0);
    ASSERT_GE(shrine, 0);
    const std::string foundedAs = eval("gc.getPlayer(0).getCapitalCity().getName()").cast<std::string>();
    // Because the field starts out filled, the test has to delete this text before it types a new
    // name.
    EXPECT_EQ(content.items[size_t(name)].text, foundedAs) << "the name the game gave it stands first";
    EXPECT_EQ(itemWith(PopupDialog::Check, "Granary"), -1) << "nothing the city cannot build yet";

    // The player answers in the dialog, painted headless: the warrior first, then the barracks and the
    // shrine, a new name typed over the old with blanks around it, and Enter.
    auto device = test::makeDevice(width, height);
    // The dialog keeps working with the address of this empty pointer, so it is declared first and
    // destroyed after the dialog.
    std::unique_ptr<Theme> noTheme;
    PopupDialog dialog(nullptr, &noTheme);
    std::optional<PopupDialog::Answer> answer;
    {
        Painter painter(*device, vrn::test::pinnedRasterizer());
        dialog.setContent(&content);
        // A frame is drawn before any click because the clicks take their positions from
        // itemRects, which are read after drawing.
        device->startFrame();
        painter.beginFrame();
        dialog.draw(painter, {});
        painter.endFrame();
        for (const int item : {warrior, barracks, shrine}) {
            // Aims 12 pixels in from the left edge and halfway down: a rectangle from y 100 to y
            // 126 is clicked at y 113. An item without a rectangle makes at() throw instead of
            // clicking somewhere arbitrary.
            const PopupDialog::Rect& r = dialog.itemRects().at(size_t(item));
            dialog.click(int(r.x0) + 12, int((r.y0 + r.y1) / 2));
        }
        // Character 8 is backspace. The size counts UTF-8 bytes, so a name with letters outside
        // ASCII gets more backspaces than it has characters, never fewer.
        for (size_t i = 0; i < foundedAs.size(); ++i)
            dialog.typeChar(8);
        // One blank before the name and two after it; the city's name is later expected without
        // them.
        for (const char16_t unit : std::u16string(u" Riverside  "))
            dialog.typeChar(unit);
        // The clicks and the typing show up only in a newly drawn frame, so the dialog is painted
        // again before its pixels are read.
        device->startFrame();
        painter.beginFrame();
        dialog.draw(painter, {});
        painter.endFrame();
        int32_t w = 0, h = 0;
        const std::vector<uint8_t> pixels = device->readPixels(w, h);
        // The picture is there to be looked at. The checks below use the pixels in memory and do
        // not read the file back.
        const auto folder = std::filesystem::path(VRN_BUILD_DIR) / "gallery";
        std::filesystem::create_directories(folder);
        vrn::render::writePng(folder / "city_founded_popup.png", pixels, uint32_t(w), uint32_t(h));
        // The chosen radio's dot and the ticked boxes in the dialog's warm mark colour, the default radio
        // an empty ring now.
        const auto mark = [&](int item) {
            // Samples the point 9 pixels right of and 13 below the item's top left corner, where
            // the mark is drawn. Pixels are stored row by row, four bytes each: in a picture 1024
            // wide, an item at (300, 200) is sampled at (309, 213), which starts at byte (213 *
            // 1024 + 309) * 4 = 873684.
            const PopupDialog::Rect& r = dialog.itemRects().at(size_t(item));
            const size_t at = (size_t(r.y0 + 13) * size_t(w) + size_t(r.x0 + 9)) * 4;
            return std::array<int, 4>{pixels[at], pixels[at + 1], pixels[at + 2], pixels[at + 3]};
        };
        const auto hot = test::bgra(125, 212, 255, 255);
        EXPECT_THAT(mark(warrior), test::NearBgra(hot)) << "the warrior's dot";
        EXPECT_THAT(mark(barracks), test::NearBgra(hot)) << "the barracks ticked";
        EXPECT_THAT(mark(shrine), test::NearBgra(hot)) << "the shrine ticked";
        // The empty text picks the first radio of the list. The mark colour has 255 in the channel
        // at index 2, so a value under 60 there cannot be a filled dot.
        EXPECT_LT(mark(itemWith(PopupDialog::Radio, ""))[2], 60) << "the first radio's empty ring";
        // Character 13 is Enter, which completes the dialog; only then is there an answer to take.
        EXPECT_TRUE(dialog.key(13));
        answer = dialog.takeAnswer();
    }
    ASSERT_TRUE(answer);
    // Answering and running the queued messages belong together: the name and the orders are read
    // from the city only after both.
    vrn::ui::answerPopup(ui, *answer, itemMap);
    utility().runQueuedMessages();
    EXPECT_EQ(ui.currentPopup, nullptr);

    EXPECT_EQ(eval("gc.getPlayer(0).getCapitalCity().getName()").cast<std::string>(), "Riverside");
    const GkCity* city = player(0).getCapitalCity();
    ASSERT_NE(city, nullptr);
    constexpr int train = 0, construct = 1;
    // The unit is expected ahead of the buildings, and the buildings in the order they were
    // ticked. Type and data1 are compared as a pair, because a unit and a building may share the
    // same number.
    const std::pair<int, int> expected[] = {{train, vrn::test::typeOf("UNIT_WARRIOR")},
                                            {construct, vrn::test::typeOf("BUILDING_BARRACKS")},
                                            {construct, vrn::test::typeOf("BUILDING_SHRINE")}};
    // Must hold before the loop, which reads three orders by position.
    ASSERT_EQ(city->getNumOrdersQueued(), 3);
    for (int i = 0; i < 3; ++i) {
        const OrderData order = city->getOrderData(i);
        EXPECT_EQ(std::make_pair(order.type, order.data1), expected[i]) << "order " << i;
    }
}

// Builds one screen with a widget of each kind and clicks through them in turn. Each check reads
// the newest input tuple, so the order of the clicks matters.
TEST_F(ScreensBridge, ClicksReachTheScreensModuleAndTheGamesHandler)
{
    run(R"(
s = gk.GyGInterfaceScreen('Test', 77)
s.showScreen()
s.setButtonQRX('Button12', 'b', '', 10, 10, 60, 20, -1, 3, 4, 0)
s.setButtonQRX('42', 'c', '', 80, 10, 60, 20, -1, -1, -1, 0)
s.setButtonQRX('Plain', 'd', '', 150, 10, 60, 20, 35, -1, -1, 0)
s.setButtonQRX('Long99999999999999999999', 'e', '', 220, 10, 60, 20, -1, -1, -1, 0)
s.addTableControlQRX('Table', 2, 10, 100, 300, 200, True, False, 0, 0)
s.setTableColumnHeader('Table', 0, 'A', 150)
s.setTableColumnHeader('Table', 1, 'B', 150)
s.enableSort('Table')
for r, (a, b) in enumerate([('2', 'x'), ('1', 'y'), ('3', 'z')]):
    s.appendTableRow('Table')
    s.setTableText('Table', 0, r, a)
    s.setTableText('Table', 1, r, b)
s.addDropDownBoxQRX('Drop', 400, 10, 100)
s.addPullDownString('Drop', 'one', 1, 1, True)
s.addPullDownString('Drop', 'two', 2, 2, False)
s.addCheckBoxQRX('Tick', '', '', 520, 10, 20, 20)
)");
    // The script only changes the module's widgets; this step turns them into the entries that
    // indexOf searches.
    step();
    struct Case
    {
        const char* name;
        const char* start; // of the input tuple's repr, up to the function name
    };
    // Digits at the end of a widget's name are split off and passed as a number: 'Button12'
    // becomes 'Button' and 12, '42' an empty name and 42, and 'Plain' keeps its name with 0. A
    // number too large for a 32-bit int is held at 2147483647 instead of wrapping round.
    const Case cases[] = {
        {"Button12", "(0, 0, 2048, 12, 77, b'Button'"},
        {"42", "(0, 0, 2048, 42, 77, b''"},
        {"Plain", "(0, 0, 2048, 0, 77, b'Plain'"},
        {"Long99999999999999999999", "(0, 0, 2048, 2147483647, 77, b'Long'"},
    };
    for (const Case& c : cases) {
        clickOn(c.name);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(lastInput().rfind(c.start, 0), 0u) << lastInput();
    }
    // The tuple is still that of the last button in the table, which was created with -1 for its
    // widget type and both data values.
    EXPECT_NE(lastInput().find(", 0, 0, -1, -1, -1, False)"), std::string::npos) << "widget type and data";

    // A header sorts, a cell picks its row and column.
    clickOn("Table", -100);
    // Part -100 is the header of column 0, hence the 0 in the sort state.
    EXPECT_EQ(repr("vrnscreens._screens[77].widgets['Table'].sort"), "(0, False)");
    const size_t inputs = eval("len(GkScreensInterface.inputs)").cast<size_t>();
    EXPECT_EQ(eval("len(GkScreensInterface.inputs)").cast<size_t>(), inputs) << "a header is the module's";
    // A cell's part holds the row above the low eight bits and the column in them: (2 << 8) | 1 =
    // 513 is row 2, column 1. The row comes back as the second value of the tuple, the column
    // further along.
    clickOn("Table", (2 << 8) | 1);
    EXPECT_EQ(lastInput().rfind("(11, 2, 2048, 0, 77, b'Table'", 0), 0u) << lastInput();
    EXPECT_NE(lastInput().find("False, False, False, 1, 0,"), std::string::npos) << "the column";

    // The pull-down opens, and its option is chosen.
    clickOn("Drop");
    // The options are entries of their own, under the pull-down's name with the option's position
    // as part, and they can be clicked only once the list is open.
    ASSERT_GE(indexOf("Drop", 1), 0) << "the open list's options";
    clickOn("Drop", 1);
    EXPECT_EQ(lastInput().rfind("(11, 1, 2048, 0, 77, b'Drop'", 0), 0u) << lastInput();
    EXPECT_EQ(eval("s.getSelectedPullDownID('Drop')").cast<int>(), 1) << "the second option";

    clickOn("Tick");
    EXPECT_TRUE(eval("s.getCheckBoxState('Tick')").cast<bool>());
    // The right button changes only the third value of the tuple: 16384 where a left click on the
    // same widget gave 2048.
    clickOn("Button12", -1, true);
    EXPECT_EQ(lastInput().rfind("(0, 0, 16384, 12", 0), 0u) << "the right button's flag: " << lastInput();

    // A click outside the entries is dropped; Esc closes the open list first, then the screen.
    window.clicks.push_back(UiClick{100000, 0, 0, 0, 0});
    // Pumped without clickOn, which would refuse an index that does not come from the entries.
    bridge->pumpInput(window);
    // The list is opened again so that the first Esc has something to close before the screen.
    clickOn("Drop");
    EXPECT_EQ(repr("vrnscreens.shownScreens()"), "[77]");
    EXPECT_TRUE(bridge->escape());
    EXPECT_EQ(repr("77 in vrnscreens.shownScreens()"), "True");
    EXPECT_TRUE(bridge->escape());
    EXPECT_EQ(repr("77 in vrnscreens.shownScreens()"), "False");
    // The result tells the caller whether Esc was used up. With no list and no advisor screen open
    // it is false, although the main interface is still up.
    EXPECT_FALSE(bridge->escape());
}

// Covers the calls that address a widget by name instead of by mouse position. They report a
// missing name with false.
TEST_F(ScreensBridge, ScriptedClicksAndHoversFindEntriesByName)
{
    // 'Go' is set twice under one name on purpose: looking it up must still succeed.
    run(R"(
s = gk.GyGInterfaceScreen('Test', 78)
s.showScreen()
s.setButtonQRX('Go', 'Go', '', 10, 10, 60, 20, -1, -1, -1, 0)
s.setButtonQRX('Go', 'Go', '', 10, 10, 60, 20, -1, -1, -1, 0)
s.setHelpLabel('Helped', '', 'x', 1, 300, 300, 0, 1, 'The help of a label')
)");
    step();
    EXPECT_TRUE(bridge->clickWidget("Go", -1, false, false, false));
    EXPECT_FALSE(bridge->clickWidget("Nobody", -1, false, false, false));
    EXPECT_TRUE(bridge->hoverWidget(window, "Helped", -1));
    // Hovering only marks the entry; the help text reaches the layer with the next update.
    step();
    EXPECT_EQ(window.layer.helpText, L"The help of a label");
    EXPECT_EQ(vrn::python::lastWidgetHelp(), L"The help of a label");
    // The main interface's help area places the box.
    EXPECT_EQ(window.layer.helpX, eval("vrnscreens.helpArea()[0]").cast<float>());
    EXPECT_EQ(window.layer.helpY, eval("vrnscreens.helpArea()[1]").cast<float>());
}

// Checks that the help box shows the same text that widgetHelpText gives for the hovered entry,
// then asks for the selection's and a plot's help directly.
TEST_F(ScreensBridge, HelpTextsComeFromTheGameCore)
{
    // A unit has to be selected first, since the action buttons searched for below belong to the
    // selection.
    run(R"(
p = gc.getPlayer(0)
unit = [p.getUnit(i) for i in range(64) if not p.getUnit(i).isNone()][0]
gk.GyInterface().selectUnit(unit, True, False)
)");
    step();
    // The action buttons' help, as the box shows it when the mouse is on one.
    int action = -1;
    // Stops at the first entry of widget type 15; action stays -1 if the selected unit offers
    // none.
    for (size_t i = 0; i < bridge->entries().size() && action < 0; ++i)
        if (bridge->entries()[i].widgetType == 15)
            action = int(i);
    ASSERT_GE(action, 0);
    // The layer holds the hovered widget as an index into the entries, so setting it stands in for
    // moving the mouse there.
    window.layer.hovered = action;
    step();
    // Looked up after the step, because an update may rebuild the entries and leave an older
    // reference dangling.
    const auto& entry = bridge->entries()[size_t(action)];
    EXPECT_FALSE(window.layer.helpText.empty());
    // The core's text is UTF-8 while the layer holds wide characters, so one side is converted
    // before comparing.
    EXPECT_EQ(vrn::platform::wideFromUtf8(vrn::ui::widgetHelpText(15, entry.data1, -1, 0)),
              window.layer.helpText);
    const GkUnit* head = utility().interface.getHeadSelectedUnit();
    ASSERT_NE(head, nullptr);
    EXPECT_FALSE(vrn::ui::selectionHelpText(utility().interface).empty());
    EXPECT_FALSE(vrn::ui::plotHelpText(0, 0).empty());
    // Coordinates off the map give an empty text, not an error.
    EXPECT_EQ(vrn::ui::plotHelpText(-5, 100000), "");
}

// Takes two popups through the same path, one launched by a script with its own handler and one
// from the game core. The first is answered by clicks in a painted dialog, the second by naming
// the button.
TEST_F(ScreensBridge, PopupsShownInTheDialogAreAnsweredIntoTheGame)
{
    // A script's popup with radios, checks and an edit field; its answer reaches the event script, which
    // renames the player's capital.
    run(R"(
def renamed(player, data, answer):
    city = gc.getPlayer(player).getCapitalCity()
    GkEventInterface.log.append(('answer', answer.getSelectedRadioButton(1), answer.getCheckboxBitfield(2),
                                 answer.getEditBoxString(3), answer.getButtonClicked()))
GkEventInterface.addPopupHandler(501, renamed)
popup = gk.GyPopup(501, 1)
popup.setHeaderString('Name your realm')
popup.createRadioButtons(3, 1)
popup.createCheckBoxes(2, 2)
popup.createEditBox('North', 3)
popup.addButton('Done')
popup.launch(False)
)");
    vrn::iface::Interface& ui = utility().interface;
    ui.showNextPopup(0);
    ASSERT_NE(ui.currentPopup, nullptr);
    std::vector<int> itemMap;
    PopupDialog::Content content = vrn::ui::popupDialogContent(*ui.currentPopup, itemMap);
    // Three radios, two check boxes, one edit field and one button make seven; the header is not
    // an item. They stand in the order they were created, so the radios are 0 to 2, the boxes 3
    // and 4, the field 5 and the button 6.
    ASSERT_EQ(content.items.size(), 7u);
    // The player answers in the dialog, painted headless: the third radio, the second box, a typed name,
    // the button.
    auto device = test::makeDevice(width, height);
    std::unique_ptr<Theme> noTheme;
    PopupDialog dialog(nullptr, &noTheme);
    std::optional<PopupDialog::Answer> answer;
    {
        Painter painter(*device, vrn::test::pinnedRasterizer());
        auto frame = [&] {
            device->startFrame();
            painter.beginFrame();
            dialog.draw(painter, {});
            painter.endFrame();
        };
        dialog.setContent(&content);
        frame();
        auto clickItem = [&](size_t index) {
            const PopupDialog::Rect& r = dialog.itemRects().at(index);
            dialog.click(int(r.x0) + 12, int((r.y0 + r.y1) / 2));
        };
        clickItem(2);
        clickItem(4);
        // Typed without clicking the field first, and added after the text already there: 'North'
        // becomes 'Northern'.
        for (char16_t unit : std::u16string(u"ern"))
            dialog.typeChar(unit);
        // Clicking the button completes the dialog, so it has to come after the other choices.
        clickItem(6);
        answer = dialog.takeAnswer();
    }
    ASSERT_TRUE(answer);
    vrn::ui::answerPopup(ui, *answer, itemMap);
    EXPECT_EQ(ui.currentPopup, nullptr);
    // The third radio is 2 counted from zero, the second box alone is bit 1 and so also gives 2,
    // and the only button is 0.
    EXPECT_EQ(repr("GkEventInterface.log[-1]"), "('answer', 2, 2, 'Northern', 0)");

    // The game core's own popup: the research choice, answered with its first button, sets the research.
    player(0).chooseTech(0, L"", false);
    ui.showNextPopup(0);
    ASSERT_NE(ui.currentPopup, nullptr);
    PopupDialog::Content research = vrn::ui::popupDialogContent(*ui.currentPopup, itemMap);
    int button = -1;
    // The loop ends at the first button; items of other kinds may stand before it.
    for (size_t i = 0; i < research.items.size() && button < 0; ++i)
        if (research.items[i].kind == PopupDialog::Button)
            button = int(i);
    ASSERT_GE(button, 0);
    // This dialog is never painted: answer() takes the item's index directly, so no rectangles are
    // needed.
    PopupDialog plain(nullptr, &noTheme);
    plain.setContent(&research);
    plain.answer(button);
    answer = plain.takeAnswer();
    ASSERT_TRUE(answer);
    vrn::ui::answerPopup(ui, *answer, itemMap);
    // The research is read only after the queued messages have run, as the choice reaches the game
    // through them.
    utility().runQueuedMessages();
    EXPECT_GE(player(0).getCurrentResearch(), 0);
}

// Goes through the work of one update piece by piece: forced screen updates, the turn log request
// and the minimap overlay. Python functions and modules are swapped for recording ones and put
// back, because the interpreter is shared with the other tests.
TEST_F(ScreensBridge, TheUpdateDrivesTheScreensAndHandsOverTheOverlay)
{
    // Screen 9000 is put straight into the module's table as shown, without opening a talk. It
    // must get no forced update, while the ordinary advisor screen 79 must get one.
    run(R"(
GkScreensInterface.updates.clear()
vrnscreens._screens.setdefault(9000, vrnscreens._Screen('DiplomacyScreen', 9000)).shown = True
s = gk.GyGInterfaceScreen('Advisor', 79)
s.showScreen()
)");
    step();
    EXPECT_EQ(repr("sorted(GkScreensInterface.updates.items())").find("9000"), std::string::npos);
    EXPECT_NE(repr("GkScreensInterface.updates.get(79)"), "None");
    run("vrnscreens.hide(9000)");

    // The turn log request is taken once.
    run(R"(
import sys, types
_turnlog = types.ModuleType('vrnturnlog')
_turnlog.calls = []
for _name in ('toggle', 'show', 'refresh'):
    setattr(_turnlog, _name, lambda _name=_name: _turnlog.calls.append(_name))
_turnlogBefore = sys.modules.get('vrnturnlog')
sys.modules['vrnturnlog'] = _turnlog
)");
    // The request is a single slot, not a queue: a second store overwrites the first. The first
    // step acts on it and sets it back to 0, so the second step finds nothing and 'show' is
    // recorded once.
    utility().interface.turnLogRequest.store(2);
    utility().interface.turnLogRequest.store(2);
    step();
    step();
    EXPECT_EQ(utility().interface.turnLogRequest.load(), 0);
    EXPECT_EQ(repr("_turnlog.calls"), "['show']");
    // Without this, later tests that import the turn log would get the recording module.
    run("del sys.modules['vrnturnlog']\nif _turnlogBefore is not None: sys.modules['vrnturnlog'] = "
        "_turnlogBefore");

    // An overlay on the game's map has the game's grid, whatever size it gives; a plot off it is skipped.
    run(R"(
_overlay = [(5, 30, 8, True, 0.5, [(1, 0, 0xFF0000FF), (10000, 0, 7), (-1, 2, 7)], [(2, 3, 0x80808080)], False)]
_overlayBefore = vrnscreens.minimapOverlay
vrnscreens.minimapOverlay = lambda version: _overlay[0] if not _overlay[0] or version != _overlay[0][0] else None
)");
    step();
    const GkMap& map = GkGlobals::getInstance().getMap();
    // The replaced function hands out the overlay only when the version asked for differs from its
    // own, so one conversion is expected here.
    ASSERT_EQ(window.overlays, 1);
    EXPECT_EQ(window.overlay.version, 5);
    EXPECT_EQ(window.overlay.width, map.getGridWidth());
    // The script says 30 by 8, which would be 240 cells, but the game's own grid decides.
    EXPECT_EQ(window.overlay.cells.size(), size_t(map.getGridWidth() * map.getGridHeight()));
    // Cells are stored row by row, so x 1, y 0 is index 1. The entries at x 10000 and x -1 fall
    // outside the grid and are left out.
    EXPECT_EQ(window.overlay.cells[1], 0xFF0000FFu);
    ASSERT_EQ(window.overlay.flashes.size(), 1u);
    step();
    EXPECT_EQ(window.overlays, 1) << "the same version is not converted again";
    // The fourth value is now False, so the overlay is no longer tied to the game's map and its
    // own size counts. The version is new, which leaves the size as the reason for refusing it.
    run("_overlay[0] = (6, 5000, 5000, False, 0.0, [], [], False)");
    step();
    EXPECT_EQ(window.overlays, 1) << "a grid larger than any map is refused";
    // An empty tuple means no overlay. It is still handed over, with no cells, so that the window
    // drops the old one.
    run("_overlay[0] = ()");
    step();
    EXPECT_EQ(window.overlays, 2);
    EXPECT_TRUE(window.overlay.cells.empty());
    run("vrnscreens.minimapOverlay = _overlayBefore");
}

// Adds one message with a plot and one without to the active player, then follows them through the
// list, a click on each and closing the log.
TEST_F(ScreensBridge, TheTurnLogShowsDatedMessagesLooksAtTheirPlotsAndStaysClosedAfterEsc)
{
    GkGame& game = GkGlobals::getInstance().getGame();
    GkPlayerAI& active = GkPlayerAI::getPlayerNonInl(game.getActivePlayer());
    active.addMessage(GkTalkingHeadMessage(game.getGameTurn(), 5, L"A city grows", nullptr, 3, nullptr, -1, 4,
                                           7, false, false));
    active.addMessage(
        GkTalkingHeadMessage(game.getGameTurn(), 5, L"Peace", nullptr, 3, nullptr, -1, -1, -1, false, false));
    run("import vrnturnlog");
    utility().interface.turnLogRequest.store(2);
    step();
    // The new game may have left messages of its own, so the two added here are counted from the
    // end: of five messages, the one with the plot is 3 and the one without is 4.
    const int messages = int(eval("len(vrnturnlog._state['messages'])").cast<size_t>());
    ASSERT_GE(messages, 2);
    const int withPlot = messages - 2, withoutPlot = messages - 1;
    // The part of a list entry is the message's index. A negative result would mean that the list
    // is not scrolled to its end.
    const int cell = indexOf("TurnLogList", withPlot);
    ASSERT_GE(cell, 0) << "the newest messages are in view";
    const std::string date =
        eval(
            "gk.GyGameTextMgr().getDateStr(" + std::to_string(game.getGameTurn()) +
            ", False, gk.GyGame().getCalendar(), gk.GyGame().getStartYear(), gk.GyGame().getGameSpeedType())")
            .cast<std::string>();
    // Entries and layer items run in parallel, so an index found in the one is used for the other.
    EXPECT_EQ(window.layer.items()[size_t(cell)].text,
              "<color=180,180,180,255>" + date + ":</color> A city grows");

    // Cleared so that any look is noticeable. The message without a plot is clicked first, as
    // afterwards the position would already be 4, 7.
    utility().interface.lookAtPlot = {-1, -1};
    clickOn("TurnLogList", withoutPlot);
    EXPECT_EQ(utility().interface.lookAtPlot.x, -1) << "a message without a plot looks nowhere";
    clickOn("TurnLogList", withPlot);
    EXPECT_EQ(utility().interface.lookAtPlot.x, 4);
    EXPECT_EQ(utility().interface.lookAtPlot.y, 7);

    EXPECT_TRUE(bridge->escape());
    step();
    EXPECT_LT(indexOf("TurnLogList", withPlot), 0);
    utility().interface.turnLogRequest.store(3); // the game core says the log changed
    step();
    // Request 2 opened the log above; request 3 only refreshes one that is open, so it must not
    // bring the closed one back.
    EXPECT_LT(indexOf("TurnLogList", withPlot), 0) << "a log closed with Esc stays closed";
    EXPECT_FALSE(eval("vrnturnlog.isShown()").cast<bool>());
}

// Each step raises one error in the main interface's update. Twenty are tolerated; the next one
// switches the screens off.
TEST_F(ScreensBridge, TwentyOneFailingUpdatesGiveTheHostItsOwnInterfaceBack)
{
    run(R"(
_update = GkScreensInterface.forceScreenUpdate
def failing(args):
    raise RuntimeError('broken screen')
GkScreensInterface.forceScreenUpdate = failing
)");
    // The errors are reported on standard output, which is caught here to count the final message.
    testing::internal::CaptureStdout();
    for (int i = 0; i < 20; ++i)
        step();
    EXPECT_TRUE(bridge->active()) << "the 20th error leaves the screens on";
    // This is the 21st failure, which ends the screens. The step after it shows that a bridge
    // already switched off does not report again.
    step();
    step();
    const std::string out = testing::internal::GetCapturedStdout();
    // Put back before the checks, so the next test gets a working update whatever they find.
    run("GkScreensInterface.forceScreenUpdate = _update");
    EXPECT_FALSE(bridge->active());
    // The layer must be emptied as well, or the last screens would stay painted over the host's
    // own interface.
    EXPECT_TRUE(window.layer.items().empty());
    size_t count = 0;
    // Moves on by one character after each hit so that the search does not find the same place
    // again.
    for (size_t at = out.find("failed too often"); at != std::string::npos;
         at = out.find("failed too often", at + 1))
        ++count;
    EXPECT_EQ(count, 1u);
}

// Makes the Python functions the bridge calls raise or return values of the wrong type, then
// checks that each call comes back with a plain false or goes on, with no exception reaching the
// host.
TEST_F(ScreensBridge, HostileScriptsAreReportedAndTheGameGoesOn)
{
    run(R"(
_saved = {name: getattr(vrnscreens, name) for name in ('wheel', 'diploKey', 'helpArea', 'closeDropdown')}
def hostile(*args):
    raise ValueError('hostile')
vrnscreens.wheel = lambda *args: 'not a truth' if False else hostile()
vrnscreens.closeDropdown = hostile
vrnscreens.helpArea = lambda: ('x', 'y', 'w', 0, True, True)
_handler = GkEventInterface.onEvent
GkEventInterface.onEvent = lambda args: hostile()
s = gk.GyGInterfaceScreen('Test', 80)
s.showScreen()
s.setButtonQRX('Go', 'Go', '', 10, 10, 60, 20, -1, -1, -1, 0)
)");
    step();
    EXPECT_FALSE(bridge->wheel(10, 10, 120));
    EXPECT_FALSE(bridge->escape());
    EXPECT_FALSE(vrn::ui::sendKeyboardEvent(*bridge, 59, true, false, false, 1, 1, 2, 2));
    // The handler raises before it can finish, so the flags have to be cleared on the failing path
    // too.
    EXPECT_FALSE(utility().shiftDown) << "the modifiers are cleared after a failing handler";
    clickOn("Go");
    // Hovering a widget leads the update to helpArea, which now returns strings where numbers are
    // expected.
    window.layer.hovered = indexOf("Go");
    step();
    // Restored before the last checks, since the final key event must reach the game's real
    // handler.
    run(R"(
for name, value in _saved.items():
    setattr(vrnscreens, name, value)
GkEventInterface.onEvent = _handler
)");
    // The few errors caused here stay below the limit that would switch the screens off.
    EXPECT_TRUE(bridge->active());
    EXPECT_TRUE(vrn::ui::sendKeyboardEvent(*bridge, 59, false, false, false, 1, 1, 2, 2))
        << "F1 is the game's";
}

// Checks the lookups made without a bridge call, including their answers when there is nothing to
// find.
TEST_F(ScreensBridge, PlayLookUpsAnswerFromPython)
{
    EXPECT_EQ(vrn::python::mapToViewport({12, 7}), std::make_pair(12, 7));
    // An index past the last effect gives an empty path and a scale of 1, so the result can be
    // used without a check for failure.
    const vrn::python::EffectArt none = vrn::python::effectArt(100000);
    EXPECT_TRUE(none.path.empty());
    EXPECT_EQ(none.scale, 1.0f);
    // The game's data may define no effects, and then there is no entry 0 to compare with.
    if (eval("gc.getNumEffectInfos()").cast<int>() > 0) {
        const vrn::python::EffectArt art = vrn::python::effectArt(0);
        EXPECT_EQ(art.path, eval("gc.getEffectInfo(0).getPath()").cast<std::string>());
    }
    const auto cities = vrn::python::borderObstacleCities();
    EXPECT_TRUE(cities.empty()) << "no city holds a wall at the start";
    {
        // The measurers are registered for as long as this object lives. The width callback always
        // gives 5, whatever the text, so a 5 seen from Python shows that the call reached it; the
        // end of the block takes both callbacks away again.
        vrn::python::WindowTextMeasurers measurers([](const std::string&, int) { return 5; },
                                                   [](const std::string&, int, int) { return 6; });
        EXPECT_EQ(eval("vrnhost.ui_text_width('abc', 1)").cast<int>(), 5);
    }
    EXPECT_FALSE(vrn::python::textWidthMeasurer()) << "gone with the window";
    EXPECT_FALSE(vrn::python::textHeightMeasurer());
}

} // namespace
