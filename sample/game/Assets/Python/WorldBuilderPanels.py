# The world builder's screen: its mode buttons, the brush palette and its tools, in the game's widget
# types that the engine hands to the world builder.
import GkPythonExtensions as gk
import GkScreenEnums
from ScreenKit import gc, screen

NAME = 'WorldBuilderScreen'
TOOLS = ('WIDGET_WB_NORMAL_PLAYER_TAB_MODE_BUTTON', 'WIDGET_WB_NORMAL_MAP_TAB_MODE_BUTTON',
         'WIDGET_WB_REVEAL_TAB_MODE_BUTTON', 'WIDGET_WB_DIPLOMACY_MODE_BUTTON', 'WIDGET_WB_ALL_PLOTS_BUTTON',
         'WIDGET_WB_LANDMARK_BUTTON', 'WIDGET_WB_ERASE_BUTTON', 'WIDGET_WB_SAVE_BUTTON', 'WIDGET_WB_LOAD_BUTTON',
         'WIDGET_WB_EXIT_BUTTON')


def show(state):
    s = screen(NAME, GkScreenEnums.WORLDBUILDER_SCREEN)
    w = s.getXResolution()
    s.showScreen(0, False)
    s.addPanel('WBTools', 'World builder', '', True, False, w - 260, 40, 250, 330, gk.PanelStyles.PANEL_STYLE_MAIN)
    s.addMultiListControlQRX('WBToolButtons', '', w - 250, 70, 230, 80, 1, 36, 36, gk.TableStyles.TABLE_STYLE_EMPTY)
    for name in TOOLS:
        s.appendMultiListButton('WBToolButtons', 'Art/Interface/Icons/Icon.dds', 0, getattr(gk.WidgetTypes, name),
                                -1, -1, False)
    s.addCheckBoxQRX('WBUnitEdit', 'Art/Interface/Icons/Icon.dds', '', w - 250, 160, 24, 24,
                     gk.WidgetTypes.WIDGET_WB_UNIT_EDIT_BUTTON, -1, -1)
    s.setState('WBUnitEdit', state.unit_edit)
    s.addCheckBoxQRX('WBCityEdit', 'Art/Interface/Icons/Icon.dds', '', w - 220, 160, 24, 24,
                     gk.WidgetTypes.WIDGET_WB_CITY_EDIT_BUTTON, -1, -1)
    s.setState('WBCityEdit', state.city_edit)
    s.addListBoxQRX('WBBrushes', 'Brushes', w - 250, 196, 230, 160)
    for unit in range(gc.getNumUnitInfos()):
        s.appendListBoxString('WBBrushes', gc.getUnitInfo(unit).getDescription(), -1, unit, -1)
    s.setSelectedListBoxStringQRX('WBBrushes', state.m_iNormalPlayerCurrentIndexes[0])
    if hasattr(gk, 'initWBToolPlayerControl'):
        _palettes()


_mapTabsAdded = []


def showPalette(mode):
    """The engine's palette of the mode: the player's units, buildings and techs, or the map's improvements,
    resources, terrain and territory."""
    gk.getWBToolNormalPlayerTabCtrl().enable(mode == "normalPlayer")
    gk.getWBToolNormalMapTabCtrl().enable(mode == "normalMap")


def _palettes():
    gk.initWBToolPlayerControl()
    player = gk.getWBToolNormalPlayerTabCtrl()
    for name in ('Units', 'Buildings', 'Techs'):
        player.addTabSection(name)
    # The map's palette lives for the whole run: its tabs are added once.
    if not _mapTabsAdded:
        _mapTabsAdded.append(True)
        for name in ('Improvements', 'Resources', 'Terrain', 'Territory'):
            gk.getWBToolNormalMapTabCtrl().addTabSection(name)
    gk.addWBPlayerControlTabs()
    gk.setWBInitialCtrlTabPlacement()


def hide():
    screen(NAME, GkScreenEnums.WORLDBUILDER_SCREEN).hideScreen()
