# The cities advisor: every city of the active player in a table that sorts by any column.
import GkPythonExtensions as gk
import GkScreenEnums
from ScreenKit import WIDGET_GENERAL, WIDGET_ZOOM_CITY, activePlayer, cities, screen, widgetName

NAME = 'CitiesAdvisor'
COLUMNS = (('City', 200), ('Population', 100), ('Food', 90), ('Production', 110), ('Culture', 90))


def show():
    s = screen(NAME, GkScreenEnums.CITIES_ADVISOR)
    s.setDimensions(s.centerX(112), s.centerY(134), 800, 500)
    s.showScreen(0, False)
    s.addPanel('AdvisorBackground', 'Cities', '', True, False, 0, 0, 800, 500, gk.PanelStyles.PANEL_STYLE_MAIN)
    s.addTableControlQRX('CityTable', len(COLUMNS), 20, 40, 760, 400, True, True, 24, 24,
                         gk.TableStyles.TABLE_STYLE_STANDARD)
    for column, (title, width) in enumerate(COLUMNS):
        s.setTableColumnHeader('CityTable', column, title, width)
        if column:
            s.setTableColumnRightJustify('CityTable', column)
    s.enableSort('CityTable')
    s.setButtonQRX('AdvisorExit', 'Close', '', 680, 456, 100, 28, WIDGET_GENERAL, -1, 0)
    fill(s)


def fill(s):
    found = cities(activePlayer())
    s.setTableNumRows('CityTable', len(found))
    for row, city in enumerate(found):
        s.setTableText('CityTable', 0, row, city.getName(), 'Art/Interface/Buttons/Buildings/SampleHall.dds',
                       WIDGET_ZOOM_CITY, city.getOwner(), city.getID(), 1)
        for column, value in enumerate((city.getPopulation(), city.getFood(), city.getProduction(),
                                        city.getCulture())):
            s.setTableInt('CityTable', column + 1, row, str(value), '', WIDGET_ZOOM_CITY, city.getOwner(),
                          city.getID(), 2)


def handleInput(args):
    if widgetName(args) == 'AdvisorExit':
        screen(NAME, GkScreenEnums.CITIES_ADVISOR).hideScreen()
        return 1
    return 0
