# The main interface: the top bar with gold, date and research, the score panel, the advisor buttons, the
# message area, and the bottom bar with the selected unit or city, its actions, the minimap and the end of
# turn.
import GkPythonExtensions as gk
import GkScreenEnums
from ScreenKit import (CENTER, RIGHT, WIDGET_ACTION, WIDGET_GENERAL, activePlayer, cities, gc, movesText, ownUnitsOn,
                       screen, widgetName)

MAIN = 'MainInterface'
ADVISORS = ((GkScreenEnums.TECH_CHOOSER, 'Art/Interface/Icons/Icon.dds', 'Research'),
            (GkScreenEnums.CITIES_ADVISOR, 'Art/Interface/Buttons/Buildings/SampleHall.dds', 'Cities'),
            (GkScreenEnums.SPACESHIP_SCREEN, 'Art/Interface/Screens/Panel.tga', 'Spaceship'))
# The plot list's buttons: data1 of a button that selects the unit in its data2.
PLOT_LIST = 100
messages = []
# What the lists last showed: they are rebuilt only when it changes.
_listed = {}


def main():
    return screen(MAIN, GkScreenEnums.MAIN_INTERFACE)


def show():
    s = main()
    s.setMainInterface(True)
    s.showScreen(0, True)
    w, h = s.getXResolution(), s.getYResolution()
    s.setDimensions(0, 0, w, h)
    _listed.clear()
    s.addPanel('TopBar', '', '', False, False, 0, 0, w, 34, gk.PanelStyles.PANEL_STYLE_TOPBAR)
    s.addStackedBarQRX('ResearchBar', w // 2 - 160, 6, 320, 22, 2)
    s.setStackedBarColorsRGB('ResearchBar', 0, 60, 140, 220)
    s.setStackedBarColorsRGB('ResearchBar', 1, 60, 80, 100)
    s.addTableControlQRX('ScoreTable', 2, w - 214, 44, 204, 120, True, False, 0, 0, gk.TableStyles.TABLE_STYLE_STANDARD)
    s.setTableColumnHeader('ScoreTable', 0, 'Leader', 144)
    s.setTableColumnHeader('ScoreTable', 1, 'Score', 60)
    s.setTableColumnRightJustify('ScoreTable', 1)
    for index, (screenId, art, label) in enumerate(ADVISORS):
        s.setImageButton('Advisor%d' % index, art, 10 + index * 40, 40, 32, 32, WIDGET_GENERAL, screenId, 0)
    s.addListBoxQRX('MessageArea', 'The latest news', 10, h - 300, 360, 110)
    s.addPanel('BottomBar', '', '', False, False, 0, h - 180, w, 180, gk.PanelStyles.PANEL_STYLE_MAIN_BOTTOMBAR)
    s.addPanel('SelectionPanel', '', '', True, False, 10, h - 168, 250, 156, gk.PanelStyles.PANEL_STYLE_STANDARD)
    s.addMultiListControlQRX('Actions', 'Actions of the selection', 270, h - 168, 420, 110, 1, 48, 48,
                             gk.TableStyles.TABLE_STYLE_EMPTY)
    s.setButtonQRX('CityButton', 'City', '', 270, h - 48, 90, 28, WIDGET_GENERAL, GkScreenEnums.CITY_SCREEN, 0,
                   gk.ButtonStyles.BUTTON_STYLE_STANDARD)
    s.initMinimap(w - 230, w - 10, h - 168, h - 48, -0.1)
    # Help texts (a plot's, a button's) stand above the bottom bar on the right, clear of the news.
    s.setHelpTextArea(350, 2, w - 357, h - 190, 0, False, '', True, False, 1, 150)
    update()


def _topBar(s, player):
    w = s.getXResolution()
    s.setLabel('Gold', 'TopBar', 'Gold: %d' % player.getGold(), 1, 10, 8, -0.1, 1)
    game = gc.getGame()
    date = gk.GyGameTextMgr().getDateStr(game.getGameTurn(), False, game.getCalendar(), game.getStartYear(),
                                         game.getGameSpeedType())
    s.setLabel('Date', 'TopBar', 'Turn %d  %s' % (game.getGameTurn(), date), RIGHT, w - 10, 8, -0.1, 1)
    research = player.getCurrentResearch()
    # The research text stands on its own rather than in the top bar, so that it lies over the research
    # bar and a click on "Choose research" reaches it.
    if research >= 0:
        info = gc.getTechInfo(research)
        team = gc.getTeam(player.getTeam())
        done = float(team.getResearchProgress(research)) / max(1, info.getResearchCost())
        s.setBarPercentage('ResearchBar', 0, min(1.0, done))
        s.setBarPercentage('ResearchBar', 1, max(0.0, 1.0 - done))
        turns = player.getResearchTurnsLeft(research)
        text = info.getDescription() if turns < 0 else u'%s (%d)' % (info.getDescription(), turns)
        s.setLabel('ResearchText', '', text, CENTER, w // 2, 8, -0.2, 2)
    else:
        s.setBarPercentage('ResearchBar', 0, 0.0)
        s.setBarPercentage('ResearchBar', 1, 1.0)
        s.setText('ResearchText', '', 'Choose research', CENTER, w // 2, 8, -0.2, 2, WIDGET_GENERAL,
                  GkScreenEnums.TECH_CHOOSER, 0)


def _scores(s):
    # Only the leaders the player has met are named: the others are not known yet.
    rows = []
    team = gc.getTeam(activePlayer().getTeam())
    for index in range(gc.getMAX_CIV_PLAYERS()):
        player = gc.getPlayer(index)
        if not player.isNone() and player.isAlive() and team.isHasMet(player.getTeam()):
            rows.append((player.getName(), str(gc.getGame().getPlayerScore(index))))
    if _listed.get('ScoreTable') != rows:
        _listed['ScoreTable'] = rows
        s.setTableNumRows('ScoreTable', len(rows))
        for row, (name, score) in enumerate(rows):
            s.setTableText('ScoreTable', 0, row, name)
            s.setTableText('ScoreTable', 1, row, score)


def _selection(s):
    ui = gk.GyInterface()
    unit = ui.getHeadSelectedUnit()
    city = ui.getHeadSelectedCity()
    actions = ()
    if unit is not None and not unit.isNone():
        info = gc.getUnitInfo(unit.getUnitType())
        s.addDDSQRXAt('UnitPicture', 'SelectionPanel', unit.getButton(), 8, 8, 64, 64)
        s.setLabelAt('UnitName', 'SelectionPanel', info.getDescription(), 1, 80, 8, -0.1, 3)
        s.setLabelAt('UnitMoves', 'SelectionPanel', 'Moves %s' % movesText(unit),
                     1, 80, 30, -0.1, 2)
        s.setLabelAt('UnitHealth', 'SelectionPanel', 'Health %d/%d' % (unit.currHitPoints(), unit.maxHitPoints()),
                     1, 80, 50, -0.1, 2)
        actions = tuple((gc.getActionInfo(action).getButton() or info.getButton(), action)
                        for action in ui.getActionsToShow())
    elif city is not None and not city.isNone():
        s.setLabelAt('UnitName', 'SelectionPanel', city.getName(), 1, 80, 8, -0.1, 3)
        s.setLabelAt('UnitMoves', 'SelectionPanel', 'Population %d' % city.getPopulation(), 1, 80, 30, -0.1, 2)
        s.setLabelAt('UnitHealth', 'SelectionPanel', 'Production %d' % city.getProduction(), 1, 80, 50, -0.1, 2)
    else:
        s.hide('UnitPicture')
        s.setLabelAt('UnitName', 'SelectionPanel', 'Nothing selected', 1, 8, 8, -0.1, 3)
        s.hide('UnitMoves')
        s.hide('UnitHealth')
    if _listed.get('Actions') != actions:
        _listed['Actions'] = actions
        s.clearMultiList('Actions')
        for button, action in actions:
            s.appendMultiListButton('Actions', button, 0, WIDGET_ACTION, action, -1, False)
    _plotList(s, ui)


def _plotList(s, ui):
    # The units standing with the selection, each a button that selects it: units sharing a plot (a city's
    # garrison above all) are reached without cycling through them.
    w, h = s.getXResolution(), s.getYResolution()
    plot = ui.getSelectionPlot()
    player = activePlayer()
    here = ownUnitsOn(plot, player.getID())
    rows = tuple((unit.getID(), u'%s %s' % (gc.getUnitInfo(unit.getUnitType()).getDescription(), movesText(unit)))
                 for unit in here) if len(here) > 1 and not ui.isCityScreenUp() else ()
    room = max(0, (w - 280 - 370) // 124)
    rows = rows[:room]
    if _listed.get('PlotList') == rows:
        return
    for unitId, _ in _listed.get('PlotList', ()):
        s.hide('PlotUnit%d' % unitId)
    _listed['PlotList'] = rows
    for index, (unitId, text) in enumerate(rows):
        s.setButtonQRX('PlotUnit%d' % unitId, text, '', 370 + index * 124, h - 48, 120, 28, WIDGET_GENERAL,
                       PLOT_LIST, unitId, gk.ButtonStyles.BUTTON_STYLE_STANDARD)
        s.show('PlotUnit%d' % unitId)


def _messages(s):
    shown = tuple(messages[-5:])
    if _listed.get('MessageArea') != shown:
        _listed['MessageArea'] = shown
        s.clearListBoxQRX('MessageArea')
        for text in shown:
            s.appendListBoxString('MessageArea', text)


def _endTurn(s):
    w, h = s.getXResolution(), s.getYResolution()
    ui = gk.GyInterface()
    state = 'Green' if ui.getEndTurnState() == gk.EndTurnButtonStates.END_TURN_GO else 'Red'
    s.setEndTurnState('EndTurnButton', state)
    s.setPanelSize('EndTurnButton', w - 270, h - 56, 32, 32)
    s.moveItem('EndTurnButton', w - 270, h - 56, -0.3)
    s.showEndTurn('EndTurnButton')
    if ui.shouldDisplayEndTurn():
        s.setEndTurnState('EndTurnText', 'Press Enter to end the turn')
        s.moveItem('EndTurnText', w // 2, h - 210, -0.1)
        s.showEndTurn('EndTurnText')
    else:
        s.hideEndTurn('EndTurnText')


def _news(player):
    turn = gc.getGame().getGameTurn()
    text = 'Turn %d: %d cities, %d people' % (turn, player.getNumCities(), player.getTotalPopulation())
    if _turnLine[0] != text:
        _turnLine[0] = text
        messages.append(text)
    for entry in newLogEntries(player):
        messages.append(entry[1])


# The turn's line as the news last gave it: given again only when it changes.
_turnLine = [None]
# The newest entry of the player's log that the news has taken: the log drops its oldest entries, so the
# news finds its place by the entry rather than by a count.
_lastLogged = [None]


def newLogEntries(player):
    """The entries of the player's log (the game's messages: a tech discovered, a unit trained, a city
    grown) that came since the last call, oldest first; at the first call only this turn's."""
    log = [(m.getTurn(), m.getDescription(), m.getX(), m.getY()) for m in player.getGameMessages()]
    last = _lastLogged[0]
    if last is None:
        turn = gc.getGame().getGameTurn()
        fresh = [entry for entry in log if entry[0] >= turn]
    else:
        at = len(log)
        while at > 0 and log[at - 1] != last:
            at -= 1
        fresh = log[at:] if at > 0 else [entry for entry in log if entry[0] >= last[0]]
    if log:
        _lastLogged[0] = log[-1]
    return fresh


def update():
    s = main()
    player = activePlayer()
    if player.isNone():
        return
    _news(player)
    _topBar(s, player)
    _scores(s)
    _selection(s)
    _messages(s)
    _endTurn(s)


def addMessage(text):
    messages.append(text)


def handleInput(args):
    name, data1, data2 = widgetName(args), args[12], args[13]
    if name == 'PlotUnit' and data1 == PLOT_LIST:
        unit = activePlayer().getUnit(data2)
        if not unit.isNone():
            gk.GyInterface().selectUnit(unit, True, False)
        return 1
    return 0


def numCities():
    return len(cities(activePlayer()))
