# The city screen: the city's name and size, what it builds and what it can build, the buildings it has,
# its citizens and the units standing in it. The map stays visible in the middle, where the city is.
import GkPythonExtensions as gk
import GkScreenEnums
from ScreenKit import (CENTER, WIDGET_CONSTRUCT, WIDGET_GENERAL, WIDGET_NONE, WIDGET_TRAIN, activePlayer, cities,
                       gc, movesText, ownUnitsOn, screen, widgetName)

NAME = 'CityScreen'
SELECT_UNIT = 2
BUILDINGS = 1000  # choices above this number are buildings
city = [None]
# What the screen last showed, so that it is drawn again only when the city changed.
_shown = [None]


def showing(chosen):
    current = city[0]
    return (current is not None and chosen is not None and not current.isNone() and not chosen.isNone()
            and (current.getOwner(), current.getID()) == (chosen.getOwner(), chosen.getID()))


def show(chosen=None):
    ui = gk.GyInterface()
    chosen = chosen or ui.getHeadSelectedCity()
    if chosen is None or chosen.isNone():
        found = cities(activePlayer())
        chosen = found[0] if found else None
    if chosen is None:
        return
    city[0] = chosen
    # The engine keeps the city selected while its screen is up: the camera goes to it and the game's
    # popups wait until the screen is closed.
    head = ui.getHeadSelectedCity()
    if head is None or head.isNone() or not showing(head) or not ui.isCityScreenUp():
        ui.selectCity(chosen, False)
    _draw(chosen)


def refresh():
    chosen = city[0]
    if chosen is not None and not chosen.isNone() and _state(chosen) != _shown[0]:
        _draw(chosen)


def _state(chosen):
    orders = tuple((chosen.getOrderData(i).eOrderType, chosen.getOrderData(i).iData1)
                   for i in range(chosen.getNumOrdersQueued()))
    built = tuple(b for b in range(gc.getNumBuildingInfos()) if chosen.getNumRealBuilding(b))
    here = tuple(unit.getID() for unit in _unitsHere(chosen))
    return (chosen.getName(), chosen.getPopulation(), chosen.getFood(), chosen.getProduction(), orders, built,
            here, activePlayer().getCurrentResearch())


def _draw(chosen):
    _shown[0] = _state(chosen)
    s = screen(NAME, GkScreenEnums.CITY_SCREEN)
    w, h = s.getXResolution(), s.getYResolution()
    s.setDimensions(0, 0, w, h)
    # The city stands in the middle of the window, on the map: the screen keeps to the sides.
    s.showWindowBackground(False)
    s.showScreen(0, False)
    s.addPanel('CityTitle', '', '', False, False, 0, 0, w, 40, gk.PanelStyles.PANEL_STYLE_CITY_TOP)
    s.setLabel('CityName', 'CityTitle', '%s (%d)' % (chosen.getName(), chosen.getPopulation()), CENTER, w // 2,
               10, -0.1, 0)
    s.setButtonQRX('CityExit', 'Exit', '', w - 110, 6, 100, 28, WIDGET_GENERAL, -1, 0)
    _production(s, chosen, w, h)
    _buildings(s, chosen, h)
    _citizens(s, chosen, w)
    _units(s, chosen, w, h)
    _newestBuilding(s, chosen, h)


def _newestBuilding(s, chosen, h):
    # The city's newest building turns under the list of buildings, small, beside the map rather than
    # over the city the map shows; without a building nothing stands there.
    built = [building for building in range(gc.getNumBuildingInfos()) if chosen.getNumRealBuilding(building)]
    s.addPanel('CityModelPanel', '', '', False, False, 10, h - 230, 260, 170, gk.PanelStyles.PANEL_STYLE_CITY_LEFT)
    if built:
        s.addBuildingGraphicQRX('CityBuildingModel', built[-1], 20, h - 220, 240, 150, WIDGET_NONE, built[-1], -1,
                                -20, 30, 1.0, True)


def productionText(chosen):
    """The line that says what the city builds: its name, the production gathered and needed, and the
    turns left; a city with an empty queue says so instead of showing a target of 0."""
    if chosen.getNumOrdersQueued() == 0 or chosen.getProductionNeeded() <= 0:
        return 'Building nothing (%d stored)' % chosen.getProduction()
    return 'Building %s: %d/%d' % (chosen.getProductionName(), chosen.getProduction(),
                                   chosen.getProductionNeeded())


def choices(chosen):
    """What the city can build now, as (data, name, cost): units first, then buildings."""
    found = []
    for unit in range(gc.getNumUnitInfos()):
        if chosen.canTrain(unit):
            info = gc.getUnitInfo(unit)
            found.append((unit, info.getDescription(), info.getProductionCost()))
    for building in range(gc.getNumBuildingInfos()):
        if chosen.canConstruct(building):
            info = gc.getBuildingInfo(building)
            found.append((BUILDINGS + building, info.getDescription(), info.getProductionCost()))
    return found


def _production(s, chosen, w, h):
    s.addPanel('ProductionPanel', 'Production', '', True, False, w - 330, 50, 320, h - 110,
               gk.PanelStyles.PANEL_STYLE_CITY_RIGHT)
    s.setLabel('ProductionText', 'ProductionPanel', productionText(chosen), 1, w - 320, 82, -0.1, 2)
    queued = [chosen.getOrderData(i) for i in range(1, chosen.getNumOrdersQueued())]
    names = [_orderName(order) for order in queued]
    s.setLabel('ProductionQueue', 'ProductionPanel', 'Then: %s' % ', '.join(names) if names else
               'Shift+click: add to the queue', 1, w - 320, 104, -0.1, 2)
    s.addScrollPanel('ProductionList', '', w - 322, 128, 304, h - 200, gk.PanelStyles.PANEL_STYLE_IN)
    current = _currentData(chosen)
    for data, name, cost in choices(chosen):
        row = 'ProductionRow%d' % data
        s.attachPanel('ProductionList', row, '', '', False, False, gk.PanelStyles.PANEL_STYLE_EMPTY)
        # The widget says what the button stands for, so the game's help for it shows under the mouse.
        if data < BUILDINGS:
            art, widget, item = gc.getUnitInfo(data).getButton(), WIDGET_TRAIN, data
        else:
            art, widget, item = gc.getBuildingInfo(data - BUILDINGS).getButton(), WIDGET_CONSTRUCT, data - BUILDINGS
        s.attachImageButton(row, 'ProductionIcon%d' % data, art, 2, widget, item, -1)
        marker = '> ' if data == current else ''
        s.attachButtonQRX(row, 'ProductionChoice%d' % data, u'%s%s, costs %d' % (marker, name, cost), widget,
                          item, -1)


def _currentData(chosen):
    if chosen.getNumOrdersQueued() == 0:
        return None
    order = chosen.getOrderData(0)
    if order.eOrderType == int(gk.OrderTypes.ORDER_TRAIN):
        return order.iData1
    if order.eOrderType == int(gk.OrderTypes.ORDER_CONSTRUCT):
        return BUILDINGS + order.iData1
    return None


def _orderName(order):
    if order.eOrderType == int(gk.OrderTypes.ORDER_TRAIN):
        return gc.getUnitInfo(order.iData1).getDescription()
    if order.eOrderType == int(gk.OrderTypes.ORDER_CONSTRUCT):
        return gc.getBuildingInfo(order.iData1).getDescription()
    if order.eOrderType == int(gk.OrderTypes.ORDER_CREATE):
        return gc.getProjectInfo(order.iData1).getDescription()
    return '?'


def _buildings(s, chosen, h):
    s.addScrollPanel('BuildingsPanel', 'Buildings', 10, 50, 260, h - 290, gk.PanelStyles.PANEL_STYLE_CITY_LEFT)
    for building in range(gc.getNumBuildingInfos()):
        if chosen.getNumRealBuilding(building):
            info = gc.getBuildingInfo(building)
            s.attachPanel('BuildingsPanel', 'Building%d' % building, '', '', False, False,
                          gk.PanelStyles.PANEL_STYLE_EMPTY)
            s.attachImageButton('Building%d' % building, 'BuildingIcon%d' % building, info.getButton(), 2,
                                WIDGET_NONE, building, -1)
            s.attachLabel('Building%d' % building, 'BuildingName%d' % building, info.getDescription())


def _citizens(s, chosen, w):
    s.addPanel('CitizensPanel', 'Citizens', '', False, False, 280, 50, w - 620, 80,
               gk.PanelStyles.PANEL_STYLE_CITY_INFO)
    for citizen in range(min(chosen.getPopulation(), 12)):
        s.attachImageButton('CitizensPanel', 'Citizen%d' % citizen, 'Art/Interface/Icons/Icon.dds', 1)
    s.attachLabel('CitizensPanel', 'Food', 'Food %d/%d' % (chosen.getFood(), chosen.getFoodNeeded()))


def _unitsHere(chosen):
    return ownUnitsOn(gk.GyMap().plot(chosen.getX(), chosen.getY()), chosen.getOwner())


def _units(s, chosen, w, h):
    # The units in the city, each a button that selects it and closes the screen: a unit standing in a
    # city is reached from here as well as by clicking its figure.
    here = _unitsHere(chosen)
    if not here:
        return
    s.addPanel('UnitsInCity', 'Units in the city', '', True, False, 280, h - 110, w - 620, 60,
               gk.PanelStyles.PANEL_STYLE_CITY_INFO)
    room = max(1, (w - 640) // 124)
    for index, unit in enumerate(here[:room]):
        s.setButtonQRX('CityUnit%d' % unit.getID(), unitLabel(unit), '', 290 + index * 124, h - 80, 120, 26,
                       WIDGET_GENERAL, SELECT_UNIT, unit.getID(), gk.ButtonStyles.BUTTON_STYLE_STANDARD)


def unitLabel(unit):
    return u'%s %s' % (gc.getUnitInfo(unit.getUnitType()).getDescription(), movesText(unit))


def handleInput(args):
    name, data1, data2 = widgetName(args), args[12], args[13]
    shift = bool(args[6])
    if name == 'CityExit':
        screen(NAME, GkScreenEnums.CITY_SCREEN).hideScreen()
        return 1
    chosen = city[0]
    widget = args[11]
    if name in ('ProductionChoice', 'ProductionIcon') and widget in (int(WIDGET_TRAIN), int(WIDGET_CONSTRUCT)):
        # The choice replaces what the city builds (Shift adds it to the queue); it goes out as a game
        # message that every machine of the game applies at once, and the screen follows it.
        if chosen is not None and not chosen.isNone():
            order = gk.OrderTypes.ORDER_TRAIN if widget == int(WIDGET_TRAIN) else gk.OrderTypes.ORDER_CONSTRUCT
            gk.GyMessageControl().sendPushOrder(chosen.getID(), order, data1, shift)
        return 1
    if data1 == SELECT_UNIT and name == 'CityUnit' and chosen is not None and not chosen.isNone():
        unit = gc.getPlayer(chosen.getOwner()).getUnit(data2)
        screen(NAME, GkScreenEnums.CITY_SCREEN).hideScreen()
        if not unit.isNone():
            gk.GyInterface().selectUnit(unit, True, False)
        return 1
    return 0

