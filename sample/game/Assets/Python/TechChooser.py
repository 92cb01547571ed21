# The technology chooser: an era pull-down, and the era's technologies with their cost and progress.
import GkPythonExtensions as gk
import GkScreenEnums
from ScreenKit import CENTER, WIDGET_GENERAL, activePlayer, gc, screen

NAME = 'TechChooser'
CHOOSE = 2


def show():
    s = screen(NAME, GkScreenEnums.TECH_CHOOSER)
    s.setDimensions(s.centerX(212), s.centerY(84), 600, 600)
    s.showScreen(0, False)
    s.addPanel('TechBackground', 'Technologies', '', True, False, 0, 0, 600, 600, gk.PanelStyles.PANEL_STYLE_MAIN)
    s.addDropDownBoxQRX('TechEra', 20, 40, 200, WIDGET_GENERAL, -1, -1, 2)
    era = max(0, activePlayer().getCurrentEra())
    for index in range(gc.getNumEraInfos()):
        s.addPullDownString('TechEra', gc.getEraInfo(index).getDescription(), index, index, index == era)
    s.setButtonQRX('TechExit', 'Close', '', 480, 560, 100, 28, WIDGET_GENERAL, -1, 0)
    _techs(s, s.getPullDownData('TechEra', s.getSelectedPullDownID('TechEra')))


def _techs(s, era):
    s.addScrollPanel('TechList', '', 20, 80, 560, 460, gk.PanelStyles.PANEL_STYLE_IN)
    player = activePlayer()
    team = gc.getTeam(player.getTeam())
    for tech in range(gc.getNumTechInfos()):
        info = gc.getTechInfo(tech)
        if info.getEra() != era:
            continue
        row = 'TechRow%d' % tech
        s.attachPanel('TechList', row, '', '', False, False, gk.PanelStyles.PANEL_STYLE_EMPTY)
        s.attachButtonQRX(row, 'TechButton%d' % tech, info.getDescription(), WIDGET_GENERAL, CHOOSE, tech)
        known = team.isHasTech(tech)
        s.attachLabel(row, 'TechCost%d' % tech, 'known' if known else '%d' % info.getResearchCost())
        s.attachCheckBoxQRX(row, 'TechCurrent%d' % tech, '', '', 20, 20, WIDGET_GENERAL, CHOOSE, tech)
        s.setState('TechCurrent%d' % tech, player.getCurrentResearch() == tech)


def handleInput(args):
    notify, name, data1, data2 = args[0], args[5], args[12], args[13]
    if isinstance(name, bytes):
        name = name.decode('utf-8')
    s = screen(NAME, GkScreenEnums.TECH_CHOOSER)
    if name == 'TechExit':
        s.hideScreen()
        return 1
    if name == 'TechEra' and notify == gk.NotifyCode.NOTIFY_LISTBOX_ITEM_SELECTED:
        _techs(s, s.getPullDownData('TechEra', s.getSelectedPullDownID('TechEra')))
        return 1
    if data1 == CHOOSE:
        # Research goes out as a game message: every machine of the game applies it at once.
        if activePlayer().canResearch(data2):
            gk.GyMessageControl().sendResearch(data2)
        return 1
    return 0
