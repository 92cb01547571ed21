# The city screen: the city's name and size, what it can produce, the buildings it has and its citizens.
import GkPythonExtensions as gk
import GkScreenEnums
from ScreenKit import CENTER, WIDGET_GENERAL, WIDGET_NONE, activePlayer, cities, gc, screen

NAME = 'CityScreen'
PRODUCE = 1
city = [None]


def show(chosen=None):
    chosen = chosen or gk.GyInterface().getHeadSelectedCity()
    if chosen is None or chosen.isNone():
        found = cities(activePlayer())
        chosen = found[0] if found else None
    if chosen is None:
        return
    city[0] = chosen
    s = screen(NAME, GkScreenEnums.CITY_SCREEN)
    w, h = s.getXResolution(), s.getYResolution()
    s.setDimensions(0, 0, w, h)
    s.showScreen(0, False)
    s.addPanel('CityTitle', '', '', False, False, 0, 0, w, 40, gk.PanelStyles.PANEL_STYLE_CITY_TOP)
    s.setLabel('CityName', 'CityTitle', '%s (%d)' % (chosen.getName(), chosen.getPopulation()), CENTER, w // 2,
               10, -0.1, 0)
    s.setButtonQRX('CityExit', 'Exit', '', w - 110, 6, 100, 28, WIDGET_GENERAL, -1, 0)
    _production(s, chosen, w, h)
    _buildings(s, chosen, h)
    _citizens(s, chosen, w)
    _newestBuilding(s, chosen, w, h)


def _newestBuilding(s, chosen, w, h):
    # The city's newest building turns in the middle of the screen; without one, nothing stands there.
    built = [building for building in range(gc.getNumBuildingInfos()) if chosen.getNumRealBuilding(building)]
    if built:
        s.addBuildingGraphicQRX('CityBuildingModel', built[-1], 290, 150, w - 640, h - 280, WIDGET_NONE, built[-1], -1,
                                -20, 30, 1.0, True)


def _production(s, chosen, w, h):
    s.addPanel('ProductionPanel', 'Production', '', True, False, w - 330, 50, 320, h - 110,
               gk.PanelStyles.PANEL_STYLE_CITY_RIGHT)
    s.addMultiListControlQRX('ProductionChoices', '', w - 320, 80, 300, 200, 2, 48, 48,
                             gk.TableStyles.TABLE_STYLE_EMPTY)
    for unit in range(gc.getNumUnitInfos()):
        s.appendMultiListButton('ProductionChoices', gc.getUnitInfo(unit).getButton(), 0, WIDGET_GENERAL, PRODUCE,
                                unit)
    for building in range(gc.getNumBuildingInfos()):
        if not chosen.getNumRealBuilding(building):
            s.appendMultiListButton('ProductionChoices', gc.getBuildingInfo(building).getButton(), 1,
                                    WIDGET_GENERAL, PRODUCE, 1000 + building)
    text = 'Production: %d/%d' % (chosen.getProduction(), chosen.getProductionNeeded())
    if chosen.getNumOrdersQueued() > 0:
        text += u' %s' % chosen.getProductionName()
    s.setLabel('ProductionText', 'ProductionPanel', text, 1, w - 320, 290, -0.1, 2)


def _buildings(s, chosen, h):
    s.addScrollPanel('BuildingsPanel', 'Buildings', 10, 50, 260, h - 110, gk.PanelStyles.PANEL_STYLE_CITY_LEFT)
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
    s.attachLabel('CitizensPanel', 'Food', 'Food %d' % chosen.getFood())


def handleInput(args):
    name, data1, data2 = _text(args[5]), args[12], args[13]
    if name == 'CityExit':
        screen(NAME, GkScreenEnums.CITY_SCREEN).hideScreen()
        return 1
    if name == 'ProductionChoices' and data1 == PRODUCE:
        # The choice replaces what the city builds; every machine of the game applies it at once.
        chosen = city[0]
        if chosen is not None and not chosen.isNone():
            if data2 >= 1000:
                gk.GyMessageControl().sendPushOrder(chosen.getID(), gk.OrderTypes.ORDER_CONSTRUCT, data2 - 1000)
            else:
                gk.GyMessageControl().sendPushOrder(chosen.getID(), gk.OrderTypes.ORDER_TRAIN, data2)
        return 1
    return 0


def _text(value):
    return value.decode('utf-8') if isinstance(value, bytes) else value
