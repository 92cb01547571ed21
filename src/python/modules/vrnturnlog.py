# The turn log: a window with the active player's messages of the last turns, each with its date, the
# newest last. A click on a message that names a plot looks at that plot. The host opens, closes and
# refreshes it when the game core asks, and routes the clicks on its widgets here.
import GkPythonExtensions as _gk
import vrnhost
import vrncommon
import vrnscreens

_enum = vrncommon.enum
_font = vrncommon.font

TURN_LOG = 31001

_FONT_LEFT, _FONT_RIGHT, _FONT_CENTER = 1, 2, 4
_NOTIFY_CLICKED, _NOTIFY_LISTBOX_ITEM_SELECTED = 0, 11
# A scroll offset past any list's end: the layout clamps it to the end, where the newest message is.
_SCROLL_TO_END = 1 << 30

# laid: the window was put on the screen since it was last shown; when its screen is gone meanwhile, Esc
# closed it.
_state = {'shown': False, 'messages': [], 'laid': False}


def _screen():
    return vrnscreens.GyGInterfaceScreen('VantorelTurnLog', TURN_LOG)


def _closedByEscape():
    screen = vrnscreens._screens.get(TURN_LOG)
    return _state['laid'] and (screen is None or not screen.shown)


def _forgetIfClosed():
    # Esc hides the screen without asking this module: the log is then closed as the close button closes it,
    # so a later refresh does not bring back a log that the player put away.
    if _state['shown'] and _closedByEscape():
        _state['shown'] = False
        _state['laid'] = False


def isShown():
    _forgetIfClosed()
    return _state['shown']


def toggle():
    if isShown():
        hide()
    else:
        show()


def show():
    _state['shown'] = True
    _state['laid'] = False
    refresh()


def hide():
    if not _state['shown']:
        return
    _state['shown'] = False
    _state['laid'] = False
    vrnscreens.reset(TURN_LOG)
    vrnscreens.hide(TURN_LOG)


def _title():
    try:
        text = _gk.GyTranslator().getText('TXT_KEY_EVENT_LOG', ())
    except Exception:
        text = ''
    return text or 'Event log'


def _dateOf(turn):
    try:
        game = _gk.GyGame()
        return _gk.GyGameTextMgr().getDateStr(turn, False, game.getCalendar(), game.getStartYear(),
                                              game.getGameSpeedType())
    except Exception:
        return 'Turn %d' % turn


def refresh():
    _forgetIfClosed()
    if not _state['shown']:
        return
    vrnscreens.reset(TURN_LOG)
    screen = _screen()
    W, H = vrnscreens._resolution
    screen.setDimensions(0, 0, W, H)
    screen.showScreen(_enum('PopupStates', 'POPUPSTATE_IMMEDIATE', 0), False)
    screen.setCloseOnEscape(True)
    x, y = 8, 64
    w, h = min(640, W // 2), max(200, H - y - 250)
    screen.addPanel('TurnLogPanel', '', '', True, False, x, y, w, h, _enum('PanelStyles', 'PANEL_STYLE_MAIN', 2))
    titleFont = _font('TITLE_FONT')
    screen.setLabel('TurnLogTitle', '', '<font=3b>' + _title() + '</font>', _FONT_CENTER, x + w // 2, y + 10, 0,
                    titleFont, -1, -1, -1)
    screen.setText('TurnLogClose', '', '<font=2>X</font>', _FONT_RIGHT, x + w - 14, y + 8, 0, titleFont, -1, -1, -1)
    screen.addListBoxQRX('TurnLogList', '', x + 12, y + 40, w - 24, h - 52)
    _state['messages'] = [tuple(message) for message in vrnhost.turnlog_messages()]
    general = _enum('WidgetTypes', 'WIDGET_GENERAL', 0)
    for index, (turn, text, _, _, _) in enumerate(_state['messages']):
        screen.appendListBoxString('TurnLogList', '<color=180,180,180,255>%s:</color> %s' % (_dateOf(turn), text),
                                   general, index, -1, _FONT_LEFT)
    widget = screen._w('TurnLogList')
    if widget is not None:
        widget.offset = _SCROLL_TO_END
    _state['laid'] = True


def handleInput(args):
    notify, data, name = args[0], args[1], args[5]
    name = name.decode('utf-8', 'replace') if isinstance(name, bytes) else str(name)
    if name == 'TurnLogClose' and notify == _NOTIFY_CLICKED:
        hide()
        return 1
    if name == 'TurnLogList' and notify == _NOTIFY_LISTBOX_ITEM_SELECTED:
        messages = _state['messages']
        if 0 <= data < len(messages) and messages[data][2] >= 0:
            vrnhost.turnlog_look(messages[data][2], messages[data][3])
        return 1
    return 0
