# The diplomacy screen: the host's own screen for a talk with a leader, laid out from the host's diplomacy
# session, with the game's diplomacy script deciding what is said.
import vrnhost
import GkPythonExtensions as _gk
import vrncommon
from vrnscreens_widgets import _DIPLO, _int, _resolution, _screens, _str, _text, hide, reset
from vrnscreens_layout import _FONT_CENTER, _FONT_LEFT, _textWidth
from vrnscreens_scenes import _headAction, _heads
from vrnscreens_api import GyGInterfaceScreen
from vrnscreens_interface import GyInterface, _Reporting, _guarded
from vrnscreens_popups import GyPopup


# Each list of the trade table -> its rows; "answers" -> the answers on offer as (comment, data1, data2).
_diplo = {}
# The item trees the player opened in this talk: "their", "our".
_diploOpen = set()
# One flag per answer being handled: whether the talk was asked to close meanwhile.
_diploAnswering = []

_FRAME_LEFT, _FRAME_TOP, _FRAME_RIGHT, _FRAME_BOTTOM, _FRAME_W, _FRAME_H = 12, 15, 500, 1010, 512, 1024
_FRAME_WINDOW = (76, 70, 436, 680)
_FRAME_SPEECH = (695, 825)
_FRAME_ANSWERS = (830, 1005)
_DIPLO_COLUMN = 480
_DIPLO_SIDE = 254
_DIPLO_ANSWER_STEP = 31

_DIPLO_ESCAPE = ('EXIT', 'NEVERMIND', 'REJECT', 'REJECT_DEMAND', 'REJECT_OFFER', 'REFUSE_HELP', 'NO_CONVERT',
                 'NO_JOIN_WAR', 'NO_MAKE_PEACE_WITH', 'NO_RENEGOTIATE', 'NO_REVOLUTION', 'NO_STOP_TRADING')
_DIPLO_ENTER = ('ACCEPT', 'ACCEPT_DEMAND', 'ACCEPT_OFFER', 'GIVE_HELP', 'PEACE', 'COMPLETE_DEAL')

_KEY_ENTER, _KEY_ESCAPE, _KEY_1, _KEY_9 = 13, 27, 49, 57


_enumValue = vrncommon.enum


def _gameText(key, args=()):
    return _gk.GyTranslator().getText(key, tuple(args))


class GyDiplomacy(_Reporting):
    def getWhoTradingWith(self):
        return vrnhost.diplo_who()

    def getData(self):
        return vrnhost.diplo_data()

    def setAIString(self, szString, *args):
        vrnhost.diplo_set_ai_string(_text(szString), _textArgs(args))

    def setAIComment(self, eComment):
        vrnhost.diplo_set_ai_comment(_int(eComment))

    def clearUserComments(self):
        vrnhost.diplo_clear_user()

    def addUserComment(self, eComment, iData1, iData2, szString, *args):
        vrnhost.diplo_add_user(_int(eComment), _int(iData1), _int(iData2), _text(szString), _textArgs(args))

    def startTrade(self, eComment=-1, bRenegotiate=False):
        vrnhost.diplo_start_trade(bool(bRenegotiate))

    def endTrade(self):
        vrnhost.diplo_end_trade()

    def showAllTrade(self, bShow):
        vrnhost.diplo_show_all(bool(bShow))

    def ourOfferEmpty(self):
        return int(bool(vrnhost.diplo_our_empty()))

    def theirOfferEmpty(self):
        return int(bool(vrnhost.diplo_their_empty()))

    def atWar(self):
        return bool(vrnhost.diplo_at_war())

    def isAIOffer(self):
        return bool(vrnhost.diplo_is_ai_offer())

    def hasAnnualDeal(self):
        return bool(vrnhost.diplo_annual())

    def theirVassalTribute(self):
        return bool(vrnhost.diplo_vassal_tribute())

    def setAIOffer(self, iOffer):
        vrnhost.diplo_set_ai_offer(bool(iOffer))

    def offerDeal(self):
        return int(bool(vrnhost.diplo_offer()))

    def counterPropose(self):
        return int(bool(vrnhost.diplo_counter()))

    def implementDeal(self):
        vrnhost.diplo_implement()

    def declareWar(self):
        vrnhost.diplo_declare_war()

    def diploEvent(self, eDiploEvent, iData1, iData2):
        vrnhost.diplo_event(_int(eDiploEvent), _int(iData1), _int(iData2))

    def closeScreen(self):
        if _diploAnswering:
            _diploAnswering[-1] = True
        else:
            vrnhost.diplo_close()

    def performHeadAction(self, eAction):
        who = vrnhost.diplo_who()
        if who >= 0:
            leader = _gk.GyGlobalContext().getPlayer(who).getLeaderType()
            _headAction(_screens.get(_DIPLO), 'DiploLeader', _int(eAction), _int(leader))


def _textArgs(args):
    # The arguments of a text come either loose or as one tuple or list.
    if len(args) == 1 and isinstance(args[0], (tuple, list)):
        return tuple(args[0])
    return tuple(args)


def _diploScreen():
    return GyGInterfaceScreen('DiplomacyScreen', _DIPLO)


def diploShow():
    screen = _diploScreen()
    record = screen._s
    scrolls = dict((name, (w.offset, w.hoffset)) for name, w in record.widgets.items())
    reset(_DIPLO)
    _diplo.clear()
    who = vrnhost.diplo_who()
    if who < 0:
        _diploOpen.clear()
        _heads.pop('DiploLeader', None)
        hide(_DIPLO)
        vrnhost.audio_talk_music(-1, -1)
        return
    record.closeOnEscape = False
    me = vrnhost.diplo_player()
    gc = _gk.GyGlobalContext()
    other = gc.getPlayer(who)
    leader = _int(other.getLeaderType())
    _diploMusic(gc, leader, me)

    W, H = _resolution
    screen.setDimensions(0, 0, W, H)
    screen.showWindowBackground(False)
    empty = _enumValue('PanelStyles', 'PANEL_STYLE_EMPTY', 0)
    screen.addPanel('DiploCover', '', '', True, False, 0, 0, W, H, empty)

    cx = W // 2 - _DIPLO_COLUMN // 2
    sx = float(_DIPLO_COLUMN) / (_FRAME_RIGHT - _FRAME_LEFT)
    sy = float(H) / (_FRAME_BOTTOM - _FRAME_TOP)

    def at(u, v):
        return int(cx + (u - _FRAME_LEFT) * sx), int((v - _FRAME_TOP) * sy)

    general = _enumValue('WidgetTypes', 'WIDGET_GENERAL', 0)
    leaderWidget = _enumValue('WidgetTypes', 'WIDGET_LEADERHEAD', 20)
    attitude = _guarded(lambda: _int(other.AI_getAttitude(me)), -1)
    x0, y0 = at(_FRAME_WINDOW[0], _FRAME_WINDOW[1])
    x1, y1 = at(_FRAME_WINDOW[2], _FRAME_WINDOW[3])
    screen.addLeaderheadQRX('DiploLeader', leader, attitude, x0, y0, x1 - x0, y1 - y0, leaderWidget, who, me)
    frame = _guarded(lambda: _str(gc.getInterfaceArtInfo('DIPLOMACY_NEW_BACKGROUND').getPath()), '')
    fx, fy = at(0, 0)
    screen.addDDSQRX('DiploFrame', frame, fx, fy, int(_FRAME_W * sx), int(_FRAME_H * sy), general, -1, -1)

    title = '%s - %s' % (_text(other.getName()), _text(other.getCivilizationDescription(0)))
    mood = _guarded(lambda: _text(gc.getAttitudeInfo(attitude).getDescription()), None) if attitude >= 0 else None
    if mood is not None:
        title += ' (%s)' % mood
    titleFont = vrncommon.font('TITLE_FONT')
    gameFont = vrncommon.font('GAME_FONT')
    screen.setText('DiploTitle', 'Background', '<font=3b>' + title + '</font>', _FONT_LEFT, cx + 8,
                   (at(0, _FRAME_WINDOW[1])[1] - 22) // 2, -0.1, titleFont, leaderWidget, who, me)

    speechTop, speechBottom = at(0, _FRAME_SPEECH[0])[1], at(0, _FRAME_SPEECH[1])[1]
    screen.addMultilineText('DiploAIText', '<font=3>' + _text(vrnhost.diplo_ai_text()) + '</font>', cx + 16,
                            speechTop + 14, _DIPLO_COLUMN - 32, max(0, speechBottom - speechTop - 20), general, -1,
                            -1, _FONT_LEFT)

    answersTop = at(0, _FRAME_ANSWERS[0])[1] + 8
    answersBottom = at(0, _FRAME_ANSWERS[1])[1]
    answersWidth = _DIPLO_COLUMN - 16
    screen.addScrollPanel('DiploAnswers', '', cx + 8, answersTop, answersWidth, max(0, answersBottom - answersTop),
                          empty)
    response = _enumValue('WidgetTypes', 'WIDGET_DIPLOMACY_RESPONSE', 21)
    answers = []
    for i, entry in enumerate(vrnhost.diplo_user()):
        comment, data1, data2, text = entry
        markup = '<font=3>' + _text(text) + '</font>'
        x = max(0, (answersWidth - _textWidth(markup, 3)) // 2)
        screen.setTextAt('DiploAnswer%d' % i, 'DiploAnswers', markup, _FONT_LEFT, x, _DIPLO_ANSWER_STEP * i,
                         -0.1, gameFont, response, comment, i)
        answers.append((comment, data1, data2))
    _diplo['answers'] = answers

    _diploTradeTable(screen, gc, other, cx, at(0, _FRAME_SPEECH[0])[1], H)

    for name, (offset, hoffset) in scrolls.items():
        widget = record.widgets.get(name)
        if widget is not None:
            widget.offset, widget.hoffset = offset, hoffset
    screen.showScreen()


def _diploMusic(gc, leader, me):
    def ids():
        era = gc.getPlayer(me).getCurrentEra()
        info = gc.getLeaderHeadInfo(leader)
        if vrnhost.diplo_at_war():
            return info.getDiploWarIntroMusicScriptIds(era), info.getDiploWarMusicScriptIds(era)
        return info.getDiploPeaceIntroMusicScriptIds(era), info.getDiploPeaceMusicScriptIds(era)
    intro, music = _guarded(ids, (-1, -1))
    vrnhost.audio_talk_music(_int(intro), _int(music))


def _diploTradeTable(screen, gc, other, cx, split, H):
    trading, showAll, shown = vrnhost.diplo_trading()
    listsOpen = bool(trading) and bool(showAll) and not shown
    name = _text(other.getName()).upper()
    left = cx - 9 - _DIPLO_SIDE
    right = cx + _DIPLO_COLUMN + 8
    root = _gameText('TXT_KEY_TRADEABLE_ITEMS')
    lower = split + 8
    _diploList(screen, 'DiploTheirItems', _gameText('TXT_KEY_TRADE_PLAYER_HAS', (name,)).upper(), True, False,
               left, 0, split, root, listsOpen or 'their' in _diploOpen)
    _diploList(screen, 'DiploOurItems', _gameText('TXT_KEY_TRADE_YOU_HAVE').upper(), False, False, right, 0, split,
               root, listsOpen or 'our' in _diploOpen)
    _diploList(screen, 'DiploTheirOffer', _gameText('TXT_KEY_TRADE_PLAYER_OFFERS', (name,)).upper(), True, True,
               left, lower, H - lower, None, True)
    _diploList(screen, 'DiploOurOffer', _gameText('TXT_KEY_TRADE_YOU_OFFER').upper(), False, True, right, lower,
               H - lower, None, True)


def _diploList(screen, name, header, theirs, offered, x, y, h, root, opened):
    w = _DIPLO_SIDE
    h = max(0, h)
    side = 'Bottom' if offered else 'Top'
    screen.addPanel(name + 'Panel', '', '', True, False, x, y, w, h, 'Panel_Dip_%s_Style' % side)
    screen.addPanel(name + 'Header', '', '', True, False, x, y, w, 24, 'Panel_Dip_SidesHeader%s_Style' % side)
    general = _enumValue('WidgetTypes', 'WIDGET_GENERAL', 0)
    screen.setLabel(name + 'Title', 'Background', '<font=2b>' + header + '</font>', _FONT_CENTER, x + w // 2, y + 4,
                    -0.1, vrncommon.font('GAME_FONT'), general, -1, -1)
    screen.addTableControlQRX(name, 1, x + 4, y + 28, w - 8, max(0, h - 32), False, False, 24, 24,
                              _enumValue('TableStyles', 'TABLE_STYLE_EMPTY', 1))
    screen.setTableColumnHeader(name, 0, '', w - 8)
    table = screen._w(name)
    rows = []
    if root is not None:
        row = screen.appendTableRow(name)
        screen.setTableText(name, 0, row, root, '', general, -1, -1, _FONT_LEFT)
        rows.append(('root', theirs))
    if opened:
        tradeItem = _enumValue('WidgetTypes', 'WIDGET_TRADE_ITEM', 22)
        underHeading = False
        for itemType, data, text, icon, heading, denied in vrnhost.diplo_items(theirs, offered):
            text = _text(text)
            shown = text
            if heading:
                shown = '<font=2b>' + shown + '</font>'
            elif denied:
                shown = '<color=255,96,96,255>' + shown + '</color>'
            if root is not None:
                shown = ('      ' if underHeading and not heading else '   ') + shown
            if heading:
                underHeading = True
            row = screen.appendTableRow(name)
            if heading:
                screen.setTableText(name, 0, row, shown, icon, general, -1, -1, _FONT_LEFT)
            else:
                screen.setTableText(name, 0, row, shown, icon, tradeItem, itemType, data, _FONT_LEFT)
                if theirs and table is not None and 0 in table.rows[row]:
                    table.rows[row][0] = table.rows[row][0][:6] + (True,)
            rows.append(('item', theirs, offered, itemType, data, bool(heading), bool(denied), text))
    _diplo[name] = rows


def _diploScripts():
    return __import__('GkDiplomacyInterface')


def _diploRefresh():
    _diploScripts().refresh((vrnhost.diplo_comment(),))


def _diploAnswer(entry):
    # Every handler of the answer still sees the talk; a close asked meanwhile happens after them.
    _diploAnswering.append(False)
    try:
        _diploScripts().handleUserResponse(tuple(entry))
    finally:
        if _diploAnswering.pop():
            vrnhost.diplo_close()


def _diploPick(names):
    answers = _diplo.get('answers', [])
    gc = _gk.GyGlobalContext()
    for name in names:
        comment = gc.getInfoTypeForString('USER_DIPLOCOMMENT_' + name)
        for entry in answers:
            if comment >= 0 and entry[0] == comment:
                _diploAnswer(entry)
                return


def _diploBecomeTrade():
    trading, showAll, shown = vrnhost.diplo_trading()
    if trading and showAll and not shown:
        return
    comment = _gk.GyGlobalContext().getInfoTypeForString('AI_DIPLOCOMMENT_TRADING')
    __import__('GkDiplomacy').GkDiplomacy().setAIComment(comment)
    vrnhost.diplo_show_all(True)


def _diploAskGold(theirs, itemType, perTurn, text):
    most = _int(vrnhost.diplo_max_gold(theirs, perTurn), 0)
    if most <= 0:
        return
    popup = GyPopup(-1, -1)
    popup.setHeaderString(text)
    popup.setBodyString(_gameText('TXT_KEY_TRADE_GPT_TO_OFFER' if perTurn else 'TXT_KEY_TRADE_GOLD_TO_OFFER'))
    popup.createSpinBox(0, '', most, 1, most, 0)

    def answered(answer):
        amount = answer.getSpinnerWidgetValue(0)
        if amount > 0 and vrnhost.diplo_who() >= 0:
            vrnhost.diplo_toggle(theirs, False, itemType, 0, amount)
            _diploRefresh()

    popup.handler = answered
    popup.launch(True, 0)


def diploClick(name, part, right=False, shift=False):
    if right:
        return
    name = _str(name)
    digits = name[len('DiploAnswer'):]
    if name.startswith('DiploAnswer') and digits.isdigit():
        answers = _diplo.get('answers', [])
        if int(digits) < len(answers):
            _diploAnswer(answers[int(digits)])
        return
    rows = _diplo.get(name) if name != 'answers' else None
    row = _int(part) >> 8
    if rows is None or not 0 <= row < len(rows):
        return
    entry = rows[row]
    if entry[0] == 'root':
        _diploOpen.symmetric_difference_update(['their' if entry[1] else 'our'])
        diploShow()
        return
    theirs, offered, itemType, data, heading, denied, text = entry[1:]
    if heading or (denied and not offered):
        return
    if offered and vrnhost.diplo_trading()[2]:
        done, reason = vrnhost.diplo_cancel(itemType, data)
        if done:
            _diploScripts().dealCanceled()
        elif reason:
            GyInterface().addImmediateMessage(reason, '')
        _diploRefresh()
        return
    _diploBecomeTrade()
    gold = _enumValue('TradeableItems', 'TRADE_GOLD', 0)
    goldPerTurn = _enumValue('TradeableItems', 'TRADE_GOLD_PER_TURN', 1)
    if not offered and itemType in (gold, goldPerTurn):
        _diploAskGold(theirs, itemType, itemType == goldPerTurn, text)
        return
    vrnhost.diplo_toggle(theirs, offered, itemType, data, 0)
    _diploRefresh()


def diploEscape():
    _diploPick(_DIPLO_ESCAPE)
    return True


def diploKey(key):
    key = _int(key)
    if key == _KEY_ENTER:
        _diploPick(_DIPLO_ENTER)
    elif _KEY_1 <= key <= _KEY_9:
        answers = _diplo.get('answers', [])
        if key - _KEY_1 < len(answers):
            _diploAnswer(answers[key - _KEY_1])
    elif key == _KEY_ESCAPE:
        diploEscape()
    return True
