# The technology chooser: an era pull-down, and the era's technologies with their cost and progress.
import GkPythonExtensions as gk
import GkScreenEnums
from ScreenKit import CENTER, WIDGET_GENERAL, WIDGET_RESEARCH, activePlayer, gc, screen, widgetName

NAME = 'TechChooser'
# What the list last showed (the era, the research, the known techs): drawn again when it changes.
_shown = [None]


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
    s.setLabel('TechWhy', 'TechBackground', '', 1, 20, 566, -0.1, 2)
    _techs(s, _era(s))


def _era(s):
    return s.getPullDownData('TechEra', s.getSelectedPullDownID('TechEra'))


def _state(era):
    player = activePlayer()
    team = gc.getTeam(player.getTeam())
    known = tuple(tech for tech in range(gc.getNumTechInfos()) if team.isHasTech(tech))
    return era, player.getCurrentResearch(), known


def refresh():
    s = screen(NAME, GkScreenEnums.TECH_CHOOSER)
    era = _era(s)
    if _state(era) != _shown[0]:
        _techs(s, era)


def techText(tech, player, team):
    """A row's text: the tech's name, then what it is to the player (researched now, known, its cost)."""
    info = gc.getTechInfo(tech)
    if player.getCurrentResearch() == tech:
        turns = player.getResearchTurnsLeft(tech)
        left = '' if turns < 0 else ', %d turns left' % turns
        return u'> %s (researching now%s)' % (info.getDescription(), left)
    if team.isHasTech(tech):
        return u'%s (known)' % info.getDescription()
    return u'%s (%d)' % (info.getDescription(), info.getResearchCost())


def whyNot(tech):
    """Why the player cannot research a tech now, in a sentence; empty when they can."""
    player = activePlayer()
    team = gc.getTeam(player.getTeam())
    info = gc.getTechInfo(tech)
    if team.isHasTech(tech):
        return u'%s is known already.' % info.getDescription()
    missing = [gc.getTechInfo(need).getDescription() for need in info.getPrereqTechs()
               if need >= 0 and not team.isHasTech(need)]
    if missing:
        return u'%s needs %s first.' % (info.getDescription(), ' and '.join(missing))
    if player.canResearch(tech):
        return u''
    return u'%s cannot be researched now.' % info.getDescription()


def _techs(s, era):
    _shown[0] = _state(era)
    s.addScrollPanel('TechList', '', 20, 80, 560, 460, gk.PanelStyles.PANEL_STYLE_IN)
    player = activePlayer()
    team = gc.getTeam(player.getTeam())
    for tech in range(gc.getNumTechInfos()):
        info = gc.getTechInfo(tech)
        if info.getEra() != era:
            continue
        row = 'TechRow%d' % tech
        s.attachPanel('TechList', row, '', '', False, False, gk.PanelStyles.PANEL_STYLE_EMPTY)
        s.attachCheckBoxQRX(row, 'TechCurrent%d' % tech, '', '', 20, 20, WIDGET_RESEARCH, tech, -1)
        s.setState('TechCurrent%d' % tech, player.getCurrentResearch() == tech)
        s.attachButtonQRX(row, 'TechButton%d' % tech, techText(tech, player, team), WIDGET_RESEARCH, tech, -1)


def handleInput(args):
    notify, name, widget, tech = args[0], widgetName(args), args[11], args[12]
    s = screen(NAME, GkScreenEnums.TECH_CHOOSER)
    if name == 'TechExit':
        s.hideScreen()
        return 1
    if name == 'TechEra' and notify == gk.NotifyCode.NOTIFY_LISTBOX_ITEM_SELECTED:
        _techs(s, s.getPullDownData('TechEra', s.getSelectedPullDownID('TechEra')))
        return 1
    if widget == int(WIDGET_RESEARCH):
        # Research goes out as a game message: every machine of the game applies it at once; the list
        # follows when it is applied. A tech that cannot be chosen says why.
        why = whyNot(tech)
        if not why:
            gk.GyMessageControl().sendResearch(tech)
            why = u'Research set to %s.' % gc.getTechInfo(tech).getDescription()
        if s.isActive():
            s.setLabel('TechWhy', 'TechBackground', why, 1, 20, 566, -0.1, 2)
            _techs(s, _era(s))  # a ticked box stays as the research is until the choice is applied
        return 1
    return 0
