# The screens the engine asks for: the main interface, the city screen, the technology chooser, the cities
# advisor, the spaceship screen and the world builder with its brushes and tools. Each screen's build runs
# guarded: an error is printed once and the other screens stay.
import CitiesAdvisor
import CityScreen
import GkScreenEnums
import GkPythonExtensions as gk
import MainInterface
import OptionsScreen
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
    if module is None:
        return
    # One screen at a time over the map: opening another closes the one up, so Esc and Close always act
    # on the screen the player sees.
    for other in list(shown):
        if other != screenId and other in SCREENS and other != GkScreenEnums.MAIN_INTERFACE:
            hideScreen(other)
    shown.add(screenId)
    guarded(module.__name__, module.show)


def showOptionsScreen():
    """The options screen, from the main menu or the menu Esc brings up during play."""
    guarded('the options screen', OptionsScreen.show)
    return 1


def hideScreen(screenId):
    module = SCREENS.get(screenId)
    if module is not None:
        gk.GyGInterfaceScreen(module.NAME, screenId).hideScreen()
    shown.discard(screenId)


def followCityScreen():
    """The engine raises the city screen when the player clicks one of their cities (or a script selects
    one): the screen shows the head selected city, and goes when the city selection is dropped."""
    ui = gk.GyInterface()
    if ui.isCityScreenUp():
        city = ui.getHeadSelectedCity()
        if GkScreenEnums.CITY_SCREEN not in shown or not CityScreen.showing(city):
            showScreen(GkScreenEnums.CITY_SCREEN)
    elif GkScreenEnums.CITY_SCREEN in shown:
        hideScreen(GkScreenEnums.CITY_SCREEN)


def forceScreenUpdate(args):
    screen = int(args[0]) if isinstance(args, (tuple, list)) else int(args)
    updates[screen] = updates.get(screen, 0) + 1
    if screen == GkScreenEnums.MAIN_INTERFACE:
        guarded('the city screen', followCityScreen)
        guarded('the main interface', MainInterface.update)
        for other in list(shown):
            module = SCREENS.get(other)
            if module is not None and other != GkScreenEnums.MAIN_INTERFACE and hasattr(module, 'refresh'):
                guarded(module.__name__, module.refresh)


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
    if screenId == GkScreenEnums.MAIN_INTERFACE:
        if guarded('the main interface', MainInterface.handleInput, args):
            return 1
        if widgetType == int(gk.WidgetTypes.WIDGET_GENERAL) and data1 in SCREENS:
            showScreen(data1)
            return 1
    module = SCREENS.get(screenId)
    answer = guarded(module.__name__, module.handleInput, args) if module is not None else None
    return answer or 0


def onClose(args):
    screen = int(args[0]) if isinstance(args, (tuple, list)) else int(args)
    shown.discard(screen)
    if screen == GkScreenEnums.CITY_SCREEN:
        # The city screen closed (its Exit, Esc, another screen): the city is no longer selected, so the
        # camera steps back and the units' actions come back.
        ui = gk.GyInterface()
        if ui.isCitySelection():
            ui.clearSelectedCities()


def numPlotListButtons():
    return 12


class WorldBuilderScreen:
    """The world builder's state: what the brushes hold, the plot and unit it works on."""

    def __init__(self):
        # By palette tab: the item picked and the list it came from; the tab picked last is the brush.
        self.m_iNormalPlayerCurrentIndexes = [0, 0, 0]
        self.m_iNormalMapCurrentIndexes = [0, 0, 0, 0]
        self.m_iNormalMapCurrentList = [0, 0, 0, 0]
        self.playerTab = 0
        self.mapTab = 0
        self.m_pActivePlot = None
        self.m_iCurrentUnit = 0
        self.m_iCurrentPlayer = 0
        self.iScreenWidth = 228  # the width of the tool palettes
        self.mode = "normalPlayer"
        self.highlight = None
        self.all_plots = False
        self.unit_edit = False
        self.city_edit = False
        self.revealed = None

    def plotOf(self, wb):
        # The engine hands the world builder its screen number; the plot is the one under the pointer,
        # which the engine keeps in the interface. Tests may hand (x, y) or a plot directly.
        if isinstance(wb, (tuple, list)):
            return gk.GyMap().plot(int(wb[0]), int(wb[1]))
        if isinstance(wb, int):
            return gk.GyInterface().getMouseOverPlot()
        return wb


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
        placeMapBrush(plot, screen.mapTab, screen.m_iNormalMapCurrentList[screen.mapTab],
                      screen.m_iNormalMapCurrentIndexes[screen.mapTab])
    elif screen.mode == "normalPlayer" and screen.unit_edit is False:
        player = gk.GyGlobalContext().getPlayer(screen.m_iCurrentPlayer)
        if player.isNone():
            return 1
        if screen.playerTab == 0:
            player.initUnit(screen.m_iNormalPlayerCurrentIndexes[0], plot.getX(), plot.getY())
        elif screen.playerTab == 1:
            placeBuilding(player, plot, screen.m_iNormalPlayerCurrentIndexes[1])
    return 1


def placeBuilding(player, plot, building):
    """The building brush: the building goes into the plot's city; on open land it founds the city that
    holds it. A plot of another player's city keeps that city as it is."""
    if not plot.isCity():
        if plot.isWater():
            return
        player.initCity(plot.getX(), plot.getY())
    city = plot.getPlotCity()
    if city.getOwner() == player.getID() and 0 <= building < gk.GyGlobalContext().getNumBuildingInfos():
        city.setNumRealBuilding(building, 1)


# The map palette's plot types, in its order: peak, hills, flat land, water; and the terrains that peaks,
# hills and water have here.
PLOT_TYPES = (0, 1, 2, 3)
PLOT_TERRAINS = {0: 'TERRAIN_PEAK', 1: 'TERRAIN_HILL', 3: 'TERRAIN_OCEAN'}


def placeMapBrush(plot, tab, lst, index):
    """The map palette's brush on a plot: improvements (tab 0), resources (tab 1), and on the terrain tab
    terrains (list 0), plot types (list 1), features (list 2) and routes (list 3)."""
    gc = gk.GyGlobalContext()
    if tab == 0:
        plot.setImprovementType(index)
    elif tab == 1:
        plot.setBonusType(index)
    elif tab == 2 and lst == 0 and 0 <= index < gc.getNumTerrainInfos():
        if not gc.getTerrainInfo(index).isWater() and plot.isWater():
            plot.setPlotType(2)
        plot.setTerrainType(index)
        keepFeatureIfItGrows(plot)
    elif tab == 2 and lst == 1 and 0 <= index < len(PLOT_TYPES):
        plot.setPlotType(PLOT_TYPES[index])
        # Flat land keeps its terrain, or becomes grassland when it had one of the others.
        current = plot.getTerrainType()
        currentType = gc.getTerrainInfo(current).getType() if current >= 0 else ''
        terrain = PLOT_TERRAINS.get(PLOT_TYPES[index])
        if terrain is None and currentType in PLOT_TERRAINS.values():
            terrain = 'TERRAIN_GRASS'
        if terrain is not None and gc.getInfoTypeForString(terrain) >= 0:
            plot.setTerrainType(gc.getInfoTypeForString(terrain))
        keepFeatureIfItGrows(plot)
    elif tab == 2 and lst == 2:
        feature = featureVariety(index)
        if feature is not None:
            try:
                plot.setFeatureType(feature[0], feature[1])
            except ValueError:
                pass  # the feature does not grow on this terrain: the brush leaves the plot as it is
    elif tab == 2 and lst == 3 and 0 <= index < gc.getNumRouteInfos():
        plot.setRouteType(index)
    elif tab == 3 and not plot.isCity():
        # Territory: the plot goes to the player; a city's plot stays its owner's.
        plot.setOwner(index)


def featureVariety(index):
    """The (feature, variety) of the palette's feature list, which holds each variety of each feature in
    turn; None past its end."""
    gc = gk.GyGlobalContext()
    for feature in range(gc.getNumFeatureInfos()):
        count = max(1, gc.getFeatureInfo(feature).getNumVarieties())
        if 0 <= index < count:
            return feature, index
        index -= count
    return None


def keepFeatureIfItGrows(plot):
    # A plot whose land changed keeps its feature only where the feature still grows.
    try:
        plot.setFeatureType(plot.getFeatureType(), plot.getFeatureVariety())
    except ValueError:
        plot.setFeatureType(-1, 0)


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


def _grown(values, size):
    while len(values) <= size:
        values.append(0)
    return values


def WorldBuilderOnNormalPlayerBrushSelected(args):
    index, tab = int(args[1]), int(args[2])
    _grown(worldBuilderScreen.m_iNormalPlayerCurrentIndexes, tab)[tab] = index
    worldBuilderScreen.playerTab = tab
    return 1


def WorldBuilderOnNormalMapBrushSelected(args):
    lst, index, tab = int(args[0]), int(args[1]), int(args[2])
    _grown(worldBuilderScreen.m_iNormalMapCurrentIndexes, tab)[tab] = index
    _grown(worldBuilderScreen.m_iNormalMapCurrentList, tab)[tab] = lst
    worldBuilderScreen.mapTab = tab
    return 1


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
    guarded('the world builder', WorldBuilderPanels.showPalette, "normalPlayer")


def WorldBuilderNormalMapTabModeCB():
    worldBuilderScreen.mode = "normalMap"
    guarded('the world builder', WorldBuilderPanels.showPalette, "normalMap")


def WorldBuilderRevealTabModeCB():
    worldBuilderScreen.mode = "reveal"


def WorldBuilderDiplomacyModeCB():
    worldBuilderScreen.mode = "diplomacy"


def WorldBuilderRevealAllCB():
    worldBuilderScreen.revealed = True


def WorldBuilderUnRevealAllCB():
    worldBuilderScreen.revealed = False
