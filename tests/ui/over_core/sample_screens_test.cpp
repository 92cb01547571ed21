// The sample game's screens as a person plays them by hand, over the screens bridge and the game core: the
// city screen that follows the engine's city selection and builds what the city can build, the units in a
// city and on a plot, the Close buttons, the spaceship's launch, the tech chooser's mark and its reasons,
// what the main interface reads out, the options screen from the Esc menu, and the turn ended by Enter
// only when no unit waits.
#include "iface/held_modifiers.hpp"
#include "screens_bridge_fixture.hpp"
#include "ui/help_texts.hpp"
#include "ui/popup_content.hpp"

#include <algorithm>

namespace {

using namespace vrn::test::bridge;
using vrn::test::player;
using vrn::test::typeOf;
using vrn::test::utility;

constexpr int cityScreen = 3, techChooser = 4, citiesAdvisor = 5, spaceshipScreen = 6, optionsScreen = 31002;

class SampleScreens : public ScreensBridge
{
protected:
    bool shown(int screen)
    {
        return eval(std::to_string(screen) + " in vrnscreens.shownScreens()").cast<bool>();
    }

    // The entries whose widget name starts with the prefix, in list order.
    std::vector<int> entriesNamed(const std::string& prefix) const
    {
        std::vector<int> found;
        const auto& entries = bridge->entries();
        for (size_t i = 0; i < entries.size(); ++i)
            if (entries[i].name.rfind(prefix, 0) == 0)
                found.push_back(int(i));
        return found;
    }

    std::string textOf(const std::string& name) const
    {
        const int index = indexOf(name);
        return index >= 0 ? window.layer.items()[size_t(index)].text : std::string("(no ") + name + ")";
    }

    void click(int index)
    {
        window.clicks.push_back(UiClick{index, 0, 0, 0, 0});
        bridge->pumpInput(window);
        step();
    }

    // The game's messages run, as before the next update, and the screens follow.
    void applyMessages()
    {
        utility().runQueuedMessages();
        step();
    }

    GkCity* foundCapital()
    {
        foundCityWithTheSettlersButton();
        utility().interface.closeCurrentPopup();
        utility().interface.popupQueue.clear();
        step();
        return player(0).getCapitalCity();
    }
};

TEST_F(SampleScreens, TheCityScreenFollowsTheCitySelectionBuildsWhatTheCityCanAndClosesWithTheSelection)
{
    GkCity* capital = foundCapital();
    ASSERT_NE(capital, nullptr);
    vrn::iface::Interface& ui = utility().interface;
    // The engine raises the city screen when the player clicks their city: the sample's screens show it.
    ui.selectCity(capital);
    step();
    ASSERT_TRUE(shown(cityScreen));
    EXPECT_NE(textOf("CityName").find(eval("gc.getPlayer(0).getCapitalCity().getName()").cast<std::string>()),
              std::string::npos);
    EXPECT_EQ(textOf("ProductionText").find("/0"), std::string::npos) << "an empty queue has no target of 0";
    // The camera looks at the city from the middle of the screen: nothing of the city screen covers it.
    for (size_t i = 0; i < bridge->entries().size(); ++i) {
        if (bridge->entries()[i].fileId == cityScreen) {
            EXPECT_FALSE(window.layer.items()[i].contains(width / 2, height / 2))
                << bridge->entries()[i].name;
        }
    }
    EXPECT_EQ(textOf("ProductionText").rfind("Building nothing", 0), 0u) << textOf("ProductionText");

    // Only what the city can build is offered, each with its name and cost: no unit of an unknown tech,
    // no building the city has.
    const std::vector<int> choices = entriesNamed("ProductionChoice");
    ASSERT_FALSE(choices.empty());
    const int maceman = typeOf("UNIT_MACEMAN"), palace = typeOf("BUILDING_PALACE");
    int warriorChoice = -1;
    const int train = eval("int(gk.WidgetTypes.WIDGET_TRAIN)").cast<int>();
    const int construct = eval("int(gk.WidgetTypes.WIDGET_CONSTRUCT)").cast<int>();
    for (const int index : choices) {
        const auto& entry = bridge->entries()[size_t(index)];
        ASSERT_TRUE(entry.widgetType == train || entry.widgetType == construct) << entry.name;
        EXPECT_FALSE(entry.widgetType == train && entry.data1 == maceman) << "the maceman needs a tech";
        EXPECT_FALSE(entry.widgetType == construct && entry.data1 == palace) << "the capital has its palace";
        EXPECT_NE(window.layer.items()[size_t(index)].text.find(", costs "), std::string::npos);
        // Under the mouse the game says what it is and what it costs.
        EXPECT_NE(vrn::ui::widgetHelpText(entry.widgetType, entry.data1, -1, false).find("Costs "),
                  std::string::npos)
            << entry.name;
        if (entry.widgetType == train && entry.data1 == typeOf("UNIT_WARRIOR"))
            warriorChoice = index;
    }
    ASSERT_GE(warriorChoice, 0);

    // A pick goes out as the game's order; once it is applied the screen says what the city builds.
    click(warriorChoice);
    applyMessages();
    ASSERT_EQ(capital->getNumOrdersQueued(), 1);
    EXPECT_EQ(textOf("ProductionText").rfind("Building Warrior: 0/", 0), 0u) << textOf("ProductionText");
    const int marked = entriesNamed("ProductionChoice" + std::to_string(typeOf("UNIT_WARRIOR")))[0];
    EXPECT_EQ(window.layer.items()[size_t(marked)].text.rfind("> Warrior", 0), 0u);

    // Esc closes it and drops the city selection, so the camera steps back and the units' actions return;
    // the Exit button does the same.
    EXPECT_TRUE(bridge->escape());
    step();
    EXPECT_FALSE(shown(cityScreen));
    EXPECT_FALSE(ui.isCitySelection());
    ui.selectCity(capital);
    step();
    ASSERT_TRUE(shown(cityScreen));
    clickOn("CityExit");
    step();
    EXPECT_FALSE(shown(cityScreen));
    EXPECT_FALSE(ui.isCityScreenUp());
}

TEST_F(SampleScreens, AUnitInACityIsSelectedFromTheCityScreenAndStackedUnitsFromThePlotList)
{
    GkCity* capital = foundCapital();
    ASSERT_NE(capital, nullptr);
    vrn::iface::Interface& ui = utility().interface;
    ui.selectCity(capital);
    step();
    const std::vector<int> inCity = entriesNamed("CityUnit");
    ASSERT_FALSE(inCity.empty()) << "the settler's fellows stand in the new city";
    const int unitId = bridge->entries()[size_t(inCity.back())].data2;
    click(inCity.back());
    ASSERT_NE(ui.getHeadSelectedUnit(), nullptr);
    EXPECT_EQ(ui.getHeadSelectedUnit()->getID(), unitId);
    EXPECT_FALSE(shown(cityScreen)) << "the screen gave way to the unit";

    // With the unit selected, every unit standing with it has a button in the main interface.
    step();
    const std::vector<int> listed = entriesNamed("PlotUnit");
    ASSERT_EQ(listed.size(), inCity.size());
    const int other = bridge->entries()[size_t(listed.front())].data2;
    click(listed.front());
    EXPECT_EQ(ui.getHeadSelectedUnit()->getID(), other);
    EXPECT_NE(textOf("UnitMoves").find("Moves 1/1"), std::string::npos)
        << "a unit that has not moved has its whole move left: " << textOf("UnitMoves");
}

TEST_F(SampleScreens, EveryScreensCloseButtonClosesItAndOnlyTheNewestScreenStands)
{
    foundCapital();
    const struct
    {
        int screen;
        const char* close;
    } cases[] = {{cityScreen, "CityExit"},
                 {techChooser, "TechExit"},
                 {citiesAdvisor, "AdvisorExit"},
                 {spaceshipScreen, "SpaceshipExit"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.close);
        run("GkScreensInterface.showScreen(" + std::to_string(c.screen) + ")");
        step();
        ASSERT_TRUE(shown(c.screen));
        clickOn(c.close);
        step();
        EXPECT_FALSE(shown(c.screen));
    }
    // Opening one screen over another closes the first: Esc then closes the one the player sees.
    run("GkScreensInterface.showScreen(4)\nGkScreensInterface.showScreen(5)");
    step();
    EXPECT_FALSE(shown(techChooser));
    EXPECT_TRUE(shown(citiesAdvisor));
    EXPECT_TRUE(bridge->escape());
    EXPECT_FALSE(shown(citiesAdvisor));
}

TEST_F(SampleScreens, TheSpaceshipOffersItsLaunchOnlyWhenEveryPartIsBuilt)
{
    run("GkScreensInterface.showScreen(6)");
    step();
    EXPECT_LT(indexOf("SpaceshipLaunch"), 0);
    EXPECT_EQ(textOf("SpaceshipState").rfind("Still to build: ", 0), 0u) << textOf("SpaceshipState");
    // The part names stand one under the other: no two of them share a line.
    const std::vector<int> parts = entriesNamed("SpaceshipPartText");
    ASSERT_GE(parts.size(), 2u);
    for (size_t i = 1; i < parts.size(); ++i)
        EXPECT_GE(window.layer.items()[size_t(parts[i])].y0, window.layer.items()[size_t(parts[i - 1])].y1);

    run(R"(
team = gc.getTeam(gc.getPlayer(0).getTeam())
for project in range(gc.getNumProjectInfos()):
    if gc.getProjectInfo(project).isSpaceship() and team.getProjectCount(project) < 1:
        team.changeProjectCount(project, 1)
GkScreensInterface.showScreen(6)
)");
    step();
    ASSERT_GE(indexOf("SpaceshipLaunch"), 0);
    EXPECT_EQ(textOf("SpaceshipState").rfind("Every part is built", 0), 0u) << textOf("SpaceshipState");
}

TEST_F(SampleScreens, TheTechChooserMarksTheResearchFollowsAChangeAndSaysWhyATechCannotBeChosen)
{
    run("GkScreensInterface.showScreen(4)");
    step();
    const int tilling = typeOf("TECH_TILLING"), bronze = typeOf("TECH_BRONZE_WORKING");
    ASSERT_GE(tilling, 0);
    ASSERT_GE(bronze, 0);
    const std::string tillingRow = "TechButton" + std::to_string(tilling);
    const std::string bronzeRow = "TechButton" + std::to_string(bronze);
    ASSERT_GE(indexOf(bronzeRow), 0);
    EXPECT_NE(
        vrn::ui::widgetHelpText(eval("int(gk.WidgetTypes.WIDGET_RESEARCH)").cast<int>(), bronze, -1, false)
            .find("Needs Quarrying"),
        std::string::npos)
        << "the help under the mouse names what a tech needs";
    clickOn(bronzeRow);
    EXPECT_EQ(textOf("TechWhy"), "Bronze Working needs Quarrying first.");
    utility().runQueuedMessages();
    EXPECT_EQ(player(0).getCurrentResearch(), -1) << "nothing was sent";

    clickOn(tillingRow);
    applyMessages();
    EXPECT_EQ(player(0).getCurrentResearch(), tilling);
    EXPECT_EQ(textOf(tillingRow).rfind("> Tilling (researching now", 0), 0u) << textOf(tillingRow);

    // A change made elsewhere (the research popup) moves the mark.
    const int tracking = typeOf("TECH_TRACKING");
    run("gk.GyMessageControl().sendResearch(" + std::to_string(tracking) + ")");
    applyMessages();
    EXPECT_EQ(textOf(tillingRow).rfind("Tilling (", 0), 0u) << textOf(tillingRow);
    EXPECT_EQ(textOf("TechButton" + std::to_string(tracking)).rfind("> Tracking", 0), 0u);
}

TEST_F(SampleScreens, ChooseResearchInTheTopBarTakesTheClickAndOpensTheChooser)
{
    ASSERT_EQ(player(0).getCurrentResearch(), -1);
    const int text = indexOf("ResearchText");
    ASSERT_GE(text, 0);
    const UiItem& item = window.layer.items()[size_t(text)];
    EXPECT_EQ(item.text, "Choose research");
    EXPECT_EQ(window.layer.itemAt(int(item.x0 + item.x1) / 2, int(item.y0 + item.y1) / 2), text)
        << "nothing over the text takes its click";
    clickOn("ResearchText");
    EXPECT_TRUE(shown(techChooser));
}

TEST_F(SampleScreens, TheScoreListNamesOnlyTheLeadersMetAndTheNewsTellsTheGamesMessages)
{
    const int met = eval("len([p for p in range(gc.getMAX_CIV_PLAYERS()) if gc.getPlayer(p).isAlive() and "
                         "gc.getTeam(gc.getPlayer(0).getTeam()).isHasMet(gc.getPlayer(p).getTeam())])")
                        .cast<int>();
    ASSERT_LT(
        met,
        eval("len([p for p in range(gc.getMAX_CIV_PLAYERS()) if gc.getPlayer(p).isAlive()])").cast<int>())
        << "a game with leaders not met";
    EXPECT_EQ(int(entriesNamed("ScoreTable").size()), 2 + 2 * met)
        << "two headers, then a row per leader met";

    GkGame& game = GkGlobals::getInstance().getGame();
    player(0).addMessage(GkTalkingHeadMessage(game.getGameTurn(), 5, L"Research complete: Tilling", nullptr,
                                              0, nullptr, -1, -1, -1, false, false));
    step();
    bool told = false;
    for (const int index : entriesNamed("MessageArea"))
        told = told || window.layer.items()[size_t(index)].text == "Research complete: Tilling";
    EXPECT_TRUE(told);
}

TEST_F(SampleScreens, TheEscMenusOptionsButtonPutsUpTheOptionsScreen)
{
    vrn::iface::Interface& ui = utility().interface;
    ui.addPopup(new GkPopupInfo(1, -1, -1, -1, 0, false, false), static_cast<PlayerTypes>(0), true, false);
    ui.showNextPopup(0);
    ASSERT_NE(ui.currentPopup, nullptr);
    std::vector<int> itemMap;
    const PopupDialog::Content content = vrn::ui::popupDialogContent(*ui.currentPopup, itemMap);
    int options = -1;
    for (size_t i = 0; i < content.items.size(); ++i)
        if (content.items[i].kind == PopupDialog::Button && content.items[i].text == "Options")
            options = int(i);
    ASSERT_GE(options, 0);
    ui.handlePopupAnswer(itemMap[size_t(options)], {}, {}, {});
    step();
    ASSERT_TRUE(shown(optionsScreen));
    ASSERT_EQ(entriesNamed("OptTab").size(), 3u) << "graphics, sound, clock";
    // The sound tab, then Done: the screen goes.
    click(entriesNamed("OptTab")[1]);
    EXPECT_GE(entriesNamed("OptSlider").size(), 20u);
    const std::vector<int> buttons = entriesNamed("OptW");
    const auto done = std::find_if(buttons.begin(), buttons.end(), [&](int i) {
        return window.layer.items()[size_t(i)].text.find("Done") != std::string::npos;
    });
    ASSERT_NE(done, buttons.end());
    click(*done);
    EXPECT_FALSE(shown(optionsScreen));
}

TEST_F(SampleScreens, EnterEndsTheTurnOnlyWhenNoUnitWaitsAndShiftEnterEndsItAllTheSame)
{
    GkGame& game = GkGlobals::getInstance().getGame();
    const int turn = game.getGameTurn();
    int endTurn = -1;
    for (int a = 0; a < GkGlobals::getInstance().getNumActionInfos(); ++a)
        if (std::string(GkGlobals::getInstance().getActionInfo(a).getType()) == "ACTION_END_TURN")
            endTurn = a;
    ASSERT_GE(endTurn, 0);
    utility().interface.clearSelectionList();
    {
        vrn::iface::HeldModifiers held(utility(), false, false, false);
        game.handleAction(endTurn);
    }
    utility().runQueuedMessages();
    EXPECT_EQ(game.getGameTurn(), turn) << "the units wait for orders";
    EXPECT_NE(utility().interface.getHeadSelectedUnit(), nullptr) << "the next of them is shown";
    {
        vrn::iface::HeldModifiers held(utility(), true, false, false);
        game.handleAction(endTurn);
    }
    utility().runQueuedMessages();
    EXPECT_TRUE(game.getGameTurn() != turn || !player(0).isTurnActive()) << "Shift+Enter ends it";
}

TEST_F(SampleScreens, ANewCityIsOfferedTheNextNameEvenWhenAnEarlierOneWasRenamed)
{
    GkCity* capital = foundCapital();
    ASSERT_NE(capital, nullptr);
    const std::string first = eval("gc.getPlayer(0).getCapitalCity().getName()").cast<std::string>();
    // The capital takes a name of the player's own; the next city is offered the list's second name, not
    // the first one again.
    // The name message carries the city and 24 characters, the unused ones 0.
    vrn::test::runPlayerZeroMessage(
        GAMEMESSAGE_NAME_CITY,
        {capital->getID(), 'O', 'a', 'k', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0});
    ASSERT_EQ(eval("gc.getPlayer(0).getCapitalCity().getName()").cast<std::string>(), "Oak");
    run(R"(
import ScreenKit
p = gc.getPlayer(0)
c = p.getCapitalCity()
for dx in range(4, 14):
    if p.getNumCities() < 2 and not gk.GyMap().plot(c.getX() + dx, c.getY()).isWater():
        p.initCity(c.getX() + dx, c.getY())
names = [city.getName() for city in ScreenKit.cities(p)]
)");
    ASSERT_EQ(repr("len(names)"), "2");
    EXPECT_EQ(repr("names[1]"), "'Reedsville'") << first << " is not offered again";
}

} // namespace
