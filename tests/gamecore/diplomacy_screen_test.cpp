// A talk with a computer leader through the diplomacy screen, as the play loop runs it: the game core's
// first-contact request opens the talk at the next screens update, the player opens the item lists, moves
// items into the offers, asks for gold in the popup dialog, signs with Enter and leaves with Esc; the
// leader's answer and comment show, and the deal holds in the game afterwards.
#include "core_encounter.hpp"
#include "core_objects.hpp"
#include "core_session.hpp"
#include "gamecore/sdk/GkGame.h"
#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkPlayer.h"
#include "gpu_test.hpp"
#include "host/game_core_loader.hpp"
#include "iface/utility.hpp"
#include "pinned_fonts.hpp"
#include "platform/text.hpp"
#include "python/python_host.hpp"
#include "ui/popup_content.hpp"
#include "ui/popup_dialog.hpp"
#include "ui/python_screens.hpp"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <new>
#include <pybind11/eval.h>
#include <pybind11/stl.h>

namespace py = pybind11;

namespace {

using namespace vrn::test;
using namespace vrn::render;
using namespace vrn::ui;

const std::filesystem::path sampleGame = VRN_SAMPLE_GAME;
constexpr int width = 1280, height = 900;

class TestWindow : public ScreensWindow
{
public:
    std::pair<int, int> mousePosition() const override { return {-1, -1}; }
    std::vector<UiClick> takeUiClicks() override { return std::exchange(clicks, {}); }
    std::vector<std::string> takeFinishedMovies() override { return {}; }
    void setUiItems(std::vector<UiItem> items) override { layer.setItems(std::move(items)); }
    void setMinimapOverlay(MinimapOverlay) override {}
    ScreenLayer& screenLayer() override { return layer; }

    std::vector<UiClick> clicks;
    std::unique_ptr<Theme> noTheme;
    ScreenLayer layer{nullptr, &noTheme};
};

py::object eval(const std::string& expression)
{
    return py::eval(expression, py::module_::import("__main__").attr("__dict__"));
}

void run(const std::string& statements)
{
    py::exec(statements, py::module_::import("__main__").attr("__dict__"));
}

class DiplomacyScreen : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { vrn::test::coreSession(sampleGame, std::nullopt); }

    void SetUp() override
    {
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        vrn::test::beginPlay();
        utility().diplomacy.close();
        utility().diplomacy.pendingRequests.clear();
        run("import vrnscreens, GkDiplomacyInterface\nimport GkPythonExtensions as gk\ngc = "
            "gk.GyGlobalContext()");
        bridge = std::make_unique<vrn::ui::PythonScreens>(utility());
        ASSERT_TRUE(bridge->startMainInterface(width, height));
    }

    void TearDown() override
    {
        utility().diplomacy.close();
        utility().diplomacy.pendingRequests.clear();
        ui().closeCurrentPopup();
        ui().clearPopupQueue();
        bridge->update(window, width, height);
        // The news the talk made stays out of the next test's main interface.
        run("import MainInterface\ndel MainInterface.messages[:]");
    }

    void step() { bridge->update(window, width, height); }

    // The row of a trade list whose item is of that type (and datum, unless -1).
    int rowOf(const char* list, int itemType, int data = -1)
    {
        const py::list rows = eval("vrnscreens._diplo.get('" + std::string(list) + "', [])");
        for (size_t row = 0; row < rows.size(); ++row) {
            const py::tuple entry = rows[row];
            if (entry[0].cast<std::string>() == "item" && entry[3].cast<int>() == itemType &&
                !entry[5].cast<bool>() && (data < 0 || entry[4].cast<int>() == data))
                return int(row);
        }
        return -1;
    }

    void clickRow(const char* list, int row)
    {
        ASSERT_GE(row, 0) << list;
        ASSERT_TRUE(bridge->clickWidget(list, row << 8, false, false, false)) << list << " row " << row;
        step();
    }

    std::unique_ptr<vrn::ui::PythonScreens> bridge;
    TestWindow window;
};

TEST_F(DiplomacyScreen, ATalkFromFirstContactToASignedDeal)
{
    // Our capital, their city, and the meeting.
    foundCapital();
    endTurn();
    walkUpToTheirLand();
    ASSERT_FALSE(utility().diplomacy.pendingRequests.empty()) << "the leader greets us";

    // What each side has: they know Tilling, we know Vassalage.
    run("gc.getTeam(" + std::to_string(player(1).getTeam()) + ").setHasTech(" +
        std::to_string(typeOf("TECH_TILLING")) + ", True)\ngc.getTeam(" +
        std::to_string(player(0).getTeam()) + ").setHasTech(" + std::to_string(typeOf("TECH_VASSALAGE")) +
        ", True)");

    // The next update opens the talk and lays out the screen.
    step();
    ASSERT_TRUE(utility().isDiplomacy());
    EXPECT_EQ(utility().diplomacy.otherPlayer, 1);
    EXPECT_EQ(eval("vrnscreens.shownScreens()").cast<std::vector<int>>(), std::vector<int>{9000});
    EXPECT_EQ(eval("GkDiplomacyInterface.state['comment']").cast<int>(),
              typeOf("AI_DIPLOCOMMENT_FIRST_CONTACT"));
    EXPECT_FALSE(utility().diplomacy.replyText.empty()) << "the leader's greeting";
    ASSERT_EQ(utility().diplomacy.userResponses.size(), 1u) << "only a way out";

    clickRow("DiploTheirItems", 0); // the root row opens their tree
    clickRow("DiploOurItems", 0);
    const int tech = 3, gold = 0;
    clickRow("DiploTheirItems", rowOf("DiploTheirItems", tech, typeOf("TECH_TILLING")));
    EXPECT_TRUE(utility().diplomacy.trading);
    EXPECT_EQ(utility().diplomacy.comment, typeOf("AI_DIPLOCOMMENT_TRADING"));
    EXPECT_EQ(utility().diplomacy.theirOffer.getLength(), 1);
    clickRow("DiploOurItems", rowOf("DiploOurItems", tech, typeOf("TECH_VASSALAGE")));
    EXPECT_EQ(utility().diplomacy.ourOffer.getLength(), 1);

    // Their gold: the amount is asked in the popup dialog, most preset; the player types 1.
    const int most = player(1).AI_maxGoldTrade(0);
    ASSERT_GT(most, 0) << "the leader has gold to give";
    {
        clickRow("DiploTheirItems", rowOf("DiploTheirItems", gold));
        ui().showNextPopup(0);
        ASSERT_NE(ui().currentPopup, nullptr);
        std::vector<int> itemMap;
        PopupDialog::Content content = vrn::ui::popupDialogContent(*ui().currentPopup, itemMap);
        ASSERT_EQ(content.items.back().kind, PopupDialog::Edit);
        EXPECT_EQ(content.items.back().text, std::to_string(most));
        std::unique_ptr<Theme> noTheme;
        PopupDialog dialog(nullptr, &noTheme);
        dialog.setContent(&content);
        for (size_t i = 0; i < content.items.back().text.size(); ++i)
            dialog.typeChar(8);
        dialog.typeChar(u'1');
        EXPECT_TRUE(dialog.key(13));
        std::optional<PopupDialog::Answer> answer = dialog.takeAnswer();
        ASSERT_TRUE(answer);
        vrn::ui::answerPopup(ui(), *answer, itemMap);
        step();
        ASSERT_EQ(utility().diplomacy.theirOffer.getLength(), 2);
        EXPECT_EQ(utility().diplomacy.theirOffer.tail()->m_data.data, 1) << "one gold";
    }

    // Enter completes the deal: the leader accepts, says so and offers only the way out.
    ASSERT_EQ(utility().diplomacy.userResponses.size(), 2u);
    EXPECT_TRUE(bridge->diploKey(13));
    utility().runQueuedMessages();
    step();
    EXPECT_EQ(utility().diplomacy.comment, typeOf("AI_DIPLOCOMMENT_ACCEPT"));
    EXPECT_NE(vrn::platform::wideFromUtf8(eval("vrnhost.diplo_ai_text()").cast<std::string>()), L"");
    EXPECT_EQ(utility().diplomacy.ourOffer.getLength() + utility().diplomacy.theirOffer.getLength(), 0);
    EXPECT_TRUE(eval("gc.getTeam(" + std::to_string(player(0).getTeam()) + ").isHasTech(" +
                     std::to_string(typeOf("TECH_TILLING")) + ")")
                    .cast<bool>());
    EXPECT_TRUE(eval("gc.getTeam(" + std::to_string(player(1).getTeam()) + ").isHasTech(" +
                     std::to_string(typeOf("TECH_VASSALAGE")) + ")")
                    .cast<bool>());

    // Esc leaves; the screen goes at the next update, and keys reach the game again.
    EXPECT_TRUE(bridge->diploKey(27));
    EXPECT_FALSE(utility().isDiplomacy());
    step();
    EXPECT_TRUE(eval("vrnscreens.shownScreens()").cast<std::vector<int>>().empty());
    EXPECT_FALSE(bridge->diploKey(27));

    // The deal holds a turn later.
    endTurn();
    EXPECT_TRUE(eval("gc.getTeam(" + std::to_string(player(0).getTeam()) + ").isHasTech(" +
                     std::to_string(typeOf("TECH_TILLING")) + ")")
                    .cast<bool>());
}

TEST_F(DiplomacyScreen, AWaitingPopupHoldsTheActivePlayersTalkButNotARequest)
{
    // A talk in the player's own list waits while a popup is shown or waiting.
    using Construct = void (*)(GkDiploParameters*, int);
    const auto construct =
        reinterpret_cast<Construct>(dlsym(vrn::host::gameCoreModule(), "_ZN17GkDiploParametersC1Ei"));
    ASSERT_NE(construct, nullptr);
    auto* talk = static_cast<GkDiploParameters*>(::operator new(sizeof(GkDiploParameters)));
    construct(talk, 1);
    player(0).addDiplomacy(talk);
    player(0).chooseTech(0, L"", false);
    step();
    EXPECT_FALSE(utility().isDiplomacy());
    ui().showNextPopup(0);
    ui().closeCurrentPopup();
    ui().clearPopupQueue();
    while (!player(0).getPopups().empty())
        delete player(0).popFrontPopup();
    step();
    EXPECT_TRUE(utility().isDiplomacy());
}

} // namespace
