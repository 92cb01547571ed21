# The screens the engine asks for: the main interface, the city screen, the technology chooser, the cities
# advisor, the spaceship screen and the world builder with its brushes and tools. Each screen's build runs
# guarded: an error is printed once and the other screens stay.
import CitiesAdvisor
import CityScreen
import GkScreenEnums
import GkPythonExtensions as gk
import MainInterface
import SpaceshipScreen
import TechChooser
import WorldBuilderPanels
from ScreenKit import guarded

shown = set()
redraws = {}
updates = {}
inputs = []

SCREENS = {
    GkScreenEnums.MAIN_INTERFACE: MainInterface,
    GkScreenEnums.CITY_SCREEN: CityScreen,
    GkScreenEnums.TECH_CHOOSER: TechChooser,
    GkScreenEnums.CITIES_ADVISOR: CitiesAdvisor,
    GkScreenEnums.SPACESHIP_SCREEN: SpaceshipScreen,
}


def showMainInterface():
    shown.add(GkScreenEnums.MAIN_INTERFACE)
    guarded('the main interface', MainInterface.show)


def showScreen(screenId):
    module = SCREENS.get(screenId)
    if module is not None:
        shown.add(screenId)
        guarded(module.__name__, module.show)


def forceScreenUpdate(args):
    screen = int(args[0]) if isinstance(args, (tuple, list)) else int(args)
    updates[screen] = updates.get(screen, 0) + 1
    if screen == GkScreenEnums.MAIN_INTERFACE:
        guarded('the main interface', MainInterface.update)


def update(args):
    screen, seconds = int(args[0]), float(args[1])
    updates[screen] = updates.get(screen, 0) + 1
    return 0


def forceScreenRedraw(args):
    screen = int(args[0]) if isinstance(args, (tuple, list)) else int(args)
    redraws[screen] = redraws.get(screen, 0) + 1


def handleInput(args):
    inputs.append(tuple(args))
    screenId, widgetType, data1 = args[4], args[11], args[12]
    if screenId == GkScreenEnums.MAIN_INTERFACE and widgetType == int(gk.WidgetTypes.WIDGET_GENERAL):
        showScreen(data1)
        return 1
    module = SCREENS.get(screenId)
    answer = guarded(module.__name__, module.handleInput, args) if module is not None else None
    return answer or 0


def onClose(args):
    screen = int(args[0]) if isinstance(args, (tuple, list)) else int(args)
    shown.discard(screen)


def numPlotListButtons():
    return 12


class WorldBuilderScreen:
    """The world builder's state: what the brushes hold, the plot and unit it works on."""

    def __init__(self):
        self.m_iNormalPlayerCurrentIndexes = [0, 0, 0]
        self.m_iNormalMapCurrentIndexes = [0, 0, 0]
        self.m_iNormalMapCurrentList = [0]
        self.m_pActivePlot = None
        self.m_iCurrentUnit = 0
        self.m_iCurrentPlayer = 0
        self.iScreenWidth = 1024
        self.mode = "normalPlayer"
        self.highlight = None
        self.all_plots = False
        self.unit_edit = False
        self.city_edit = False
        self.revealed = None

    def plotOf(self, wb):
        return gk.GyMap().plot(int(wb[0]), int(wb[1])) if isinstance(wb, (tuple, list)) else wb


worldBuilderScreen = WorldBuilderScreen()


def showWorldBuilderScreen():
    shown.add(GkScreenEnums.WORLDBUILDER_SCREEN)
    guarded('the world builder', WorldBuilderPanels.show, worldBuilderScreen)


def hideWorldBuilderScreen():
    shown.discard(GkScreenEnums.WORLDBUILDER_SCREEN)
    guarded('the world builder', WorldBuilderPanels.hide)


def mouseOverPlot(args):
    plot = worldBuilderScreen.plotOf(args[0])
    if plot is not None and not plot.isNone():
        worldBuilderScreen.highlight = (plot.getX(), plot.getY())


def leftMouseDown(args):
    screen = worldBuilderScreen
    plot = screen.plotOf(args[0])
    if plot is None or plot.isNone():
        return 0
    screen.m_pActivePlot = plot
    if screen.mode == "normalMap":
        kind = screen.m_iNormalMapCurrentList[0]
        value = screen.m_iNormalMapCurrentIndexes[kind] if kind < len(screen.m_iNormalMapCurrentIndexes) else -1
        # The map brushes place resources, improvements and routes.
        (plot.setBonusType, plot.setImprovementType, plot.setRouteType)[min(kind, 2)](value)
    elif screen.mode == "normalPlayer" and screen.unit_edit is False:
        player = gk.GyGlobalContext().getPlayer(screen.m_iCurrentPlayer)
        if not player.isNone():
            player.initUnit(screen.m_iNormalPlayerCurrentIndexes[0], plot.getX(), plot.getY())
    return 1


def rightMouseDown(args):
    worldBuilderScreen.m_pActivePlot = None
    return 1


def WorldBuilderGetHighlightPlot(args):
    return worldBuilderScreen.highlight if worldBuilderScreen.highlight is not None else ()


def _brush(indexes):
    def select(args):
        lst, index = int(args[0]), int(args[1])
        while len(indexes) <= lst:
            indexes.append(0)
        indexes[lst] = index
        return 1

    return select


WorldBuilderOnNormalPlayerBrushSelected = _brush(worldBuilderScreen.m_iNormalPlayerCurrentIndexes)
WorldBuilderOnNormalMapBrushSelected = _brush(worldBuilderScreen.m_iNormalMapCurrentIndexes)
WorldBuilderOnAdvancedStartBrushSelected = _brush([])
WorldBuilderOnWBEditBrushSelected = _brush([])
# The game has neither religions nor corporations: these brushes only remember the choice.
WorldBuilderOnWBEditReligionSelected = _brush([])
WorldBuilderOnWBEditHolyCitySelected = _brush([])
WorldBuilderOnWBEditCorporationSelected = _brush([])
WorldBuilderOnWBEditHeadquartersSelected = _brush([])


def WorldBuilderAllPlotsCB():
    worldBuilderScreen.all_plots = not worldBuilderScreen.all_plots


def WorldBuilderLandmarkCB():
    worldBuilderScreen.mode = "landmark"


def WorldBuilderEraseCB():
    worldBuilderScreen.mode = "erase"


def WorldBuilderExitCB():
    hideWorldBuilderScreen()


def WorldBuilderToggleUnitEditCB():
    worldBuilderScreen.unit_edit = not worldBuilderScreen.unit_edit


def WorldBuilderToggleCityEditCB():
    worldBuilderScreen.city_edit = not worldBuilderScreen.city_edit


def WorldBuilderNormalPlayerTabModeCB():
    worldBuilderScreen.mode = "normalPlayer"


def WorldBuilderNormalMapTabModeCB():
    worldBuilderScreen.mode = "normalMap"


def WorldBuilderRevealTabModeCB():
    worldBuilderScreen.mode = "reveal"


def WorldBuilderDiplomacyModeCB():
    worldBuilderScreen.mode = "diplomacy"


def WorldBuilderRevealAllCB():
    worldBuilderScreen.revealed = True


def WorldBuilderUnRevealAllCB():
    worldBuilderScreen.revealed = False
