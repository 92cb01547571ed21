"""The diplomacy screen of vrnscreens over the fake host: a talk with a leader is laid out from the host's
session and answered by clicks and keys."""
import enum
import sys
import types
import unittest

from screens_host import load_screens, screens_extensions

ACCEPT, NEVERMIND, EXIT, TRADING = 7, 8, 9, 30


class _Named(object):
    def __init__(self, **values):
        self.__dict__.update(values)


def extensions():
    gk = screens_extensions()
    gk.WidgetTypes = enum.IntEnum('WidgetTypes', {'WIDGET_GENERAL': 0, 'WIDGET_LEADERHEAD': 20,
                                                  'WIDGET_DIPLOMACY_RESPONSE': 21, 'WIDGET_TRADE_ITEM': 22})
    gk.TradeableItems = enum.IntEnum('TradeableItems', ['TRADE_GOLD', 'TRADE_GOLD_PER_TURN', 'TRADE_MAP'], start=0)
    gk.InterfaceMessageTypes = enum.IntEnum('InterfaceMessageTypes',
                                            ['MESSAGE_TYPE_INFO', 'MESSAGE_TYPE_DISPLAY_ONLY'], start=0)
    gk.ButtonPopupTypes = enum.IntEnum('ButtonPopupTypes', ['BUTTONPOPUP_TEXT', 'BUTTONPOPUP_PYTHON'], start=0)

    other = _Named(getLeaderType=lambda: 4, getName=lambda form=0: 'Aska', getCurrentEra=lambda: 1,
                   getCivilizationDescription=lambda form=0: 'Northern Realm', AI_getAttitude=lambda player: 2)
    comments = {'USER_DIPLOCOMMENT_ACCEPT': ACCEPT, 'USER_DIPLOCOMMENT_NEVERMIND': NEVERMIND,
                'USER_DIPLOCOMMENT_EXIT': EXIT, 'AI_DIPLOCOMMENT_TRADING': TRADING}

    class Context(gk.GyGlobalContext):
        def getPlayer(self, index):
            return other

        def getInfoTypeForString(self, name):
            return comments.get(name, -1)

        def getLeaderHeadInfo(self, leader):
            return _Named(getDiploPeaceIntroMusicScriptIds=lambda era: 100 + era,
                          getDiploPeaceMusicScriptIds=lambda era: 200 + era)

        def getInterfaceArtInfo(self, name):
            return _Named(getPath=lambda: 'Art/Interface/' + name + '.dds')

        def getAttitudeInfo(self, attitude):
            return _Named(getDescription=lambda: 'Cautious')

    class Translator(object):
        def getText(self, key, args):
            return key + ''.join(':' + str(arg) for arg in args)

    class Game(object):
        def getActivePlayer(self):
            return 0

    gk.GyGlobalContext = Context
    gk.GyTranslator = Translator
    gk.GyGame = Game
    return gk


class FakeDiplomacyScript(object):
    """GkDiplomacyInterface and GkDiplomacy of the game: records what the screen tells them; an answer may
    close the screen through GyDiplomacy while it is handled."""

    def __init__(self, m):
        self.m = m
        self.calls = []
        self.closeOnAnswer = False
        self.interface = types.ModuleType('GkDiplomacyInterface')
        self.interface.handleUserResponse = self.answer
        self.interface.refresh = lambda args: self.calls.append(('refresh',) + tuple(args))
        self.interface.dealCanceled = lambda: self.calls.append(('dealCanceled',))
        self.diplomacy = types.ModuleType('GkDiplomacy')
        script = self

        class GkDiplomacy(object):
            def setAIComment(self, comment):
                script.calls.append(('setAIComment', comment))

        self.diplomacy.GkDiplomacy = GkDiplomacy

    def answer(self, entry):
        self.calls.append(('answer',) + tuple(entry))
        if self.closeOnAnswer:
            self.m.GyDiplomacy().closeScreen()
            self.calls.append(('closed yet', bool(self.m.host.called('diplo_close'))))


class DiplomacyTest(unittest.TestCase):
    def setUp(self):
        self.m = load_screens(extensions=extensions())
        self.m.setResolution(1280, 1000)
        self.host = self.m.host
        self.script = FakeDiplomacyScript(self.m)
        self.saved = dict((name, sys.modules.get(name)) for name in ('GkDiplomacyInterface', 'GkDiplomacy'))
        sys.modules['GkDiplomacyInterface'] = self.script.interface
        sys.modules['GkDiplomacy'] = self.script.diplomacy
        a = self.host.answers
        a['diplo_who'] = 1
        a['diplo_player'] = 0
        a['diplo_ai_text'] = 'Greetings'
        a['diplo_user'] = [(ACCEPT, 1, 2, 'Yes'), (NEVERMIND, 3, 4, 'Never mind')]
        a['diplo_trading'] = (False, True, False)
        a['diplo_at_war'] = False
        a['diplo_comment'] = 12
        self.items = {(True, False): [(0, 0, 'Gold', '', False, False), (2, 0, 'Maps', '', True, False),
                                      (2, 5, 'World map', 'map.dds', False, False),
                                      (2, 6, 'Secret map', '', False, True)],
                      (False, False): [(1, 0, 'Gold per turn', '', False, False)],
                      (True, True): [], (False, True): [(2, 9, 'Our map', '', False, False)]}
        a['diplo_items'] = lambda theirs, offered: self.items[(theirs, offered)]
        self.m.diploShow()

    def tearDown(self):
        for name, module in self.saved.items():
            if module is None:
                sys.modules.pop(name, None)
            else:
                sys.modules[name] = module

    def item(self, name, part=-1):
        found = [item for item in self.m.display() if item[0] == (9000, name, part)]
        self.assertEqual(len(found), 1, (name, part))
        return found[0]

    def rows(self, name):
        return [row for row in self.m._diplo[name]]

    def test_the_talk_is_laid_out_over_the_window(self):
        self.assertEqual(self.m.shownScreens(), [9000])
        self.assertFalse(self.m.closeOnEscape(9000))
        self.assertEqual(self.item('DiploCover')[2:6], (0, 0, 1280, 1000))
        # The column is 480 wide at 1280 / 2 - 240; the frame's window (76, 70)-(436, 680) scaled by
        # 480 / 488 across and 1000 / 995 down.
        leader = self.item('DiploLeader')
        self.assertEqual(leader[1], 'leaderhead')
        self.assertEqual(leader[2:6], (462, 55, 817, 668))
        self.assertEqual((leader[9], leader[8]), ('4', '2 -1 0'))
        self.assertEqual(leader[17:20], (20, 1, 0))
        self.assertEqual(self.item('DiploFrame')[9], 'Art/Interface/DIPLOMACY_NEW_BACKGROUND.dds')
        self.assertEqual(self.item('DiploTitle')[8], '<font=3b>Aska - Northern Realm (Cautious)</font>')
        self.assertEqual(self.item('DiploAIText')[8], '<font=3>Greetings</font>')
        answer = self.item('DiploAnswer1')
        self.assertEqual((answer[8], answer[17:20]), ('<font=3>Never mind</font>', (21, NEVERMIND, 1)))
        self.assertEqual(self.host.called('audio_talk_music'), [(101, 201)])

    def test_the_item_trees_open_from_their_root_row_and_keep_their_scroll(self):
        self.assertEqual(self.rows('DiploTheirItems'), [('root', True)])
        self.m._screens[9000].widgets['DiploTheirOffer'].offset = 24
        self.m.diploClick('DiploTheirItems', 0 << 8)
        self.assertEqual(self.m._screens[9000].widgets['DiploTheirOffer'].offset, 24)
        rows = self.rows('DiploTheirItems')
        self.assertEqual([row[7] for row in rows[1:]], ['Gold', 'Maps', 'World map', 'Secret map'])
        texts = [item[8] for item in self.m.display() if item[0][1] == 'DiploTheirItems']
        self.assertEqual(texts[1:], ['   Gold', '   <font=2b>Maps</font>', '      World map',
                                     '      <color=255,96,96,255>Secret map</color>'])
        options = [item[20] for item in self.m.display() if item[0][1] == 'DiploTheirItems']
        self.assertEqual(options, [False, True, False, True, True])
        self.assertEqual(self.rows('DiploOurItems'), [('root', False)])
        self.m.diploClick('DiploTheirItems', 0)
        self.assertEqual(self.rows('DiploTheirItems'), [('root', True)])

    def test_keys_and_escape_pick_answers_by_kind_and_number(self):
        cases = ((27, (ACCEPT, NEVERMIND), NEVERMIND), (13, (ACCEPT, NEVERMIND), ACCEPT),
                 (50, (ACCEPT, NEVERMIND), NEVERMIND), (57, (ACCEPT, NEVERMIND, EXIT), None),
                 (27, (ACCEPT,), None), (65, (NEVERMIND,), None))
        for key, comments, handled in cases:
            self.host.answers['diplo_user'] = [(c, 0, 0, 'x') for c in comments]
            self.m.diploShow()
            del self.script.calls[:]
            self.assertIs(self.m.diploKey(key), True)
            answered = [call[1] for call in self.script.calls if call[0] == 'answer']
            self.assertEqual(answered, [] if handled is None else [handled], (key, comments))
        self.assertIs(self.m.diploEscape(), True)

    def test_a_close_asked_inside_an_answer_happens_after_it(self):
        self.script.closeOnAnswer = True
        self.m.diploClick('DiploAnswer0', -1)
        self.assertEqual(self.script.calls, [('answer', ACCEPT, 1, 2), ('closed yet', False)])
        self.assertEqual(len(self.host.called('diplo_close')), 1)
        self.m.GyDiplomacy().closeScreen()  # outside an answer: at once
        self.assertEqual(len(self.host.called('diplo_close')), 2)

    def test_a_script_that_raises_in_its_answer_still_closes_the_talk(self):
        def fail(entry):
            self.m.GyDiplomacy().closeScreen()
            raise RuntimeError('script')
        self.script.interface.handleUserResponse = fail
        with self.assertRaises(RuntimeError):
            self.m.diploKey(13)
        self.assertEqual(len(self.host.called('diplo_close')), 1)
        self.assertEqual(self.m._diploAnswering, [])

    def test_clicking_an_item_makes_a_trade_and_moves_the_item(self):
        self.m.diploClick('DiploTheirItems', 0)
        self.m.diploClick('DiploTheirItems', 3 << 8)  # the world map
        self.assertEqual(self.script.calls[:1], [('setAIComment', TRADING)])
        self.assertEqual(self.host.called('diplo_show_all'), [(True,)])
        self.assertEqual(self.host.called('diplo_toggle'), [(True, False, 2, 5, 0)])
        self.assertEqual(self.script.calls[-1], ('refresh', 12))
        for part in (2 << 8, 4 << 8, 9 << 8):  # a heading, a denied item, no row: nothing
            self.m.diploClick('DiploTheirItems', part)
        self.m.diploClick('DiploTheirItems', 3 << 8, True)  # right clicks are ignored
        self.assertEqual(len(self.host.called('diplo_toggle')), 1)
        self.m.diploClick('DiploOurOffer', 0)
        self.assertEqual(self.host.called('diplo_toggle')[-1], (False, True, 2, 9, 0))

    def test_an_offered_item_of_a_shown_deal_is_cancelled(self):
        self.host.answers['diplo_trading'] = (True, False, True)
        self.host.answers['diplo_cancel'] = (False, 'They refuse')
        self.m.diploShow()
        self.m.diploClick('DiploOurOffer', 0)
        self.assertEqual(self.host.called('diplo_cancel'), [(2, 9)])
        message = self.host.called('ui_add_message')[-1]
        self.assertEqual(message[3:5], ('They refuse', ''))
        self.host.answers['diplo_cancel'] = (True, '')
        self.m.diploClick('DiploOurOffer', 0)
        self.assertIn(('dealCanceled',), self.script.calls)
        self.assertEqual(self.host.called('diplo_toggle'), [])

    def test_gold_asks_the_amount_up_to_what_the_giver_has(self):
        self.m.diploClick('DiploTheirItems', 0)
        self.host.answers['diplo_max_gold'] = 0
        self.m.diploClick('DiploTheirItems', 1 << 8)
        self.assertEqual(self.host.called('popup_launch'), [])
        self.host.answers['diplo_max_gold'] = 150
        self.m.diploClick('DiploTheirItems', 1 << 8)
        number, header, items, ok, front = self.host.called('popup_launch')[-1]
        self.assertEqual((header, ok, front), ('Gold', True, True))
        self.assertEqual(items, [(0, 'TXT_KEY_TRADE_GOLD_TO_OFFER', '', '', -1, 0, False, 0),
                                 (6, '150', '', '', -1, 10000, False, 0)])
        self.m.popupAnswered(number, -1, [], [], [(10000, '90')])
        self.assertEqual(self.host.called('diplo_toggle'), [(True, False, 0, 0, 90)])
        self.host.answers['diplo_who'] = -1  # the talk ended before the answer came
        self.m.diploClick('DiploTheirItems', 1 << 8)
        self.m.popupAnswered(self.host.called('popup_launch')[-1][0], -1, [], [], [(10000, '90')])
        self.assertEqual(len(self.host.called('diplo_toggle')), 1)

    def test_gestures_reach_the_leader_once_also_across_rebuilds(self):
        self.m.GyDiplomacy().performHeadAction(6)
        self.assertEqual(self.item('DiploLeader')[8], '2 6 1')
        self.m.diploShow()
        self.assertEqual(self.item('DiploLeader')[8], '2 6 1')

    def test_the_end_of_the_talk_hides_the_screen_and_stops_the_music(self):
        self.m.diploClick('DiploTheirItems', 0)
        self.host.answers['diplo_who'] = -1
        self.m.diploShow()
        self.assertEqual(self.m.shownScreens(), [])
        self.assertEqual(self.m._diploOpen, set())
        self.assertNotIn('DiploLeader', self.m._heads)
        self.assertEqual(self.host.called('audio_talk_music')[-1], (-1, -1))


if __name__ == '__main__':
    unittest.main()
