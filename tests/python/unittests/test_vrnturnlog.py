import unittest

from menu_game import load_with_screens, menu_extensions

CLICK, SELECTED = 0, 11


def args(name, notify=CLICK, data=0):
    return (notify, data, 0, 0, 31001, name.encode(), False, False, False, 0, 0, 0, -1, -1, False)


class TurnLogTest(unittest.TestCase):
    def setUp(self):
        extensions = menu_extensions()

        class GyGame(object):
            def getCalendar(self):
                return 0

            def getStartYear(self):
                return -4000

            def getGameSpeedType(self):
                return 1

        class GyGameTextMgr(object):
            def getDateStr(self, turn, save, calendar, startYear, speed):
                return '%d BC' % (-startYear - 40 * turn)

        extensions.GyGame, extensions.GyGameTextMgr = GyGame, GyGameTextMgr
        self.log, self.screens = load_with_screens('vrnturnlog', extensions)
        self.host = self.screens.host
        self.messages = [(3, 'A city was founded', 12, 7, 0), (4, 'Peace at last', -1, -1, 1)]
        self.host.answers['turnlog_messages'] = lambda: self.messages
        self.screens.setResolution(1600, 900)

    def listed(self):
        return [item for item in self.screens.display() if item[0][1] == 'TurnLogList' and item[1] == 'cell']

    def widget(self, name):
        return self.screens._screens[31001].widgets.get(name)

    def test_messages_are_listed_with_their_dates_in_a_window_half_as_wide_as_the_screen(self):
        self.log.show()
        rows = self.listed()
        self.assertEqual([row[8] for row in rows], ['<color=180,180,180,255>3880 BC:</color> A city was founded',
                                                    '<color=180,180,180,255>3840 BC:</color> Peace at last'])
        panel = self.widget('TurnLogPanel')
        self.assertEqual((panel.x, panel.y, panel.w, panel.h), (8, 64, 640, 900 - 64 - 250))
        self.screens.setResolution(1024, 768)
        self.log.refresh()
        self.assertEqual(self.widget('TurnLogPanel').w, 512)

    def test_a_long_log_opens_scrolled_to_its_newest_message(self):
        self.messages = [(turn, 'message %d' % turn, -1, -1, 0) for turn in range(50)]
        self.log.show()
        rows = self.listed()
        self.assertEqual(rows[-1][8].split(' ', 2)[-1], 'message 49')
        self.assertNotIn('message 0', [row[8].split(' ', 2)[-1] for row in rows])

    def test_refresh_while_hidden_changes_nothing_and_toggle_twice_shows_and_hides(self):
        self.log.refresh()
        self.assertNotIn(31001, self.screens._screens)
        self.log.toggle()
        self.assertTrue(self.log.isShown())
        self.log.toggle()
        self.assertFalse(self.log.isShown())
        self.assertEqual(self.listed(), [])

    def test_a_message_with_a_plot_looks_there_and_one_without_does_nothing(self):
        self.log.show()
        self.assertEqual(self.log.handleInput(args('TurnLogList', SELECTED, 1)), 1)
        self.assertEqual(self.host.called('turnlog_look'), [])
        self.assertEqual(self.log.handleInput(args('TurnLogList', SELECTED, 0)), 1)
        self.assertEqual(self.host.called('turnlog_look'), [(12, 7)])
        self.assertEqual(self.log.handleInput(args('TurnLogList', CLICK, 0)), 0)

    def test_the_close_button_hides_the_log(self):
        self.log.show()
        self.assertEqual(self.log.handleInput(args('TurnLogClose')), 1)
        self.assertFalse(self.log.isShown())
        self.assertEqual(self.listed(), [])

    def test_escape_closes_the_log_for_good(self):
        self.log.show()
        self.assertTrue(self.screens.closeOnEscape(31001))
        self.screens.hide(31001)       # what the host's Esc does
        self.log.refresh()             # the game core says the log changed
        self.assertEqual(self.listed(), [])
        self.assertFalse(self.log.isShown())
        self.log.toggle()              # the player's next toggle opens it again
        self.assertTrue(self.log.isShown())
        self.assertEqual(len(self.listed()), 2)


if __name__ == '__main__':
    unittest.main()
