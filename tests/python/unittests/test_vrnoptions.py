import os
import sys
import tempfile
import types
import unittest

from menu_game import load_with_screens, menu_extensions

CLICK, SELECTED = 0, 11

FULL_KEYS = ['name', 'speakers', 'musicPath', 'clock', 'hours24', 'voice', 'graphicsLevel', 'renderQuality',
             'globeView', 'movieQuality', 'mainMenu', 'antiAliasing'] + \
    [key for channel in ('Master', 'Music', 'SoundEffects', 'Speech', 'Ambience', 'Interface')
     for key in ('volume.' + channel, 'nosound.' + channel)]


def args(name, ident=0, notify=CLICK, data=0):
    return (notify, data, 0, ident, 31002, name.encode(), False, False, False, 0, 0, 0, -1, -1, False)


class OptionsTest(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.path = os.path.join(self.folder.name, 'profile.ini')

    def tearDown(self):
        self.folder.cleanup()

    def load(self, text=None, data=None):
        if text is not None or data is not None:
            with open(self.path, 'wb') as f:
                f.write(data if data is not None else text.encode())
        extensions = menu_extensions()

        class Option(object):
            def __init__(self, default):
                self.default = default

            def getDefault(self):
                return self.default

        extensions.TabGroupTypes = types.SimpleNamespace(TABGROUP_GAME=0, TABGROUP_GRAPHICS=1, TABGROUP_AUDIO=2,
                                                         TABGROUP_CLOCK=3)
        context = extensions.GyGlobalContext
        context.getGraphicOptionInfo = lambda self, i: Option(i == 5)
        from screens_host import ScreensHost
        host = ScreensHost()
        host.answers['profile_path'] = lambda: self.path
        self.options, self.screens = load_with_screens('vrnoptions', extensions, host)
        self.host = host
        self.extensions = extensions
        self.profile = extensions.GyUserProfile()
        return self.options

    def written(self):
        with open(self.path, encoding='utf-8') as f:
            return f.read().splitlines()


class ProfileTest(OptionsTest):
    def test_valid_lines_count_and_the_rest_is_skipped(self):
        self.load('volume.Music=35\nnosound.Speech=1\ngraphic.3=1\nclock=yes\nfoo=1\nvolume.Master = 5\n'
                  'volume.Ambience=x\n')
        p = self.profile
        self.assertEqual(p.getMusicVolume(), 20)
        self.assertTrue(p.isSpeechNoSound())
        self.assertTrue(p.getGraphicOption(3))
        self.assertFalse(p.isClockOn())
        self.assertEqual(p.getMasterVolume(), 20)
        self.assertEqual(self.options.error_stream.getvalue(), '')
        self.assertTrue(p.writeToFile(''))
        lines = self.written()
        self.assertEqual([line.split('=')[0] for line in lines], FULL_KEYS + ['graphic.3'])

    def test_gains_follow_the_stops_and_silenced_channels(self):
        self.load('volume.Master=10\nnosound.Music=1\n')
        self.assertEqual(self.host.called('set_volumes')[-1], ([0.5, 0.0, 1.0, 1.0, 1.0, 1.0],))
        self.profile.setSpeechVolume(30)
        self.assertEqual(self.profile.getSpeechVolume(), 20)
        self.profile.setInterfaceVolume(5)
        self.assertEqual(self.host.called('set_volumes')[-1], ([0.5, 0.0, 1.0, 1.0, 1.0, 0.25],))

    def test_a_volume_change_does_not_write_the_file_a_graphic_option_does(self):
        self.load()
        self.profile.setMusicVolume(4)
        self.assertFalse(os.path.exists(self.path))
        self.profile.setGraphicOption(7, True)
        self.assertIn('volume.Music=4', self.written())
        self.assertIn('graphic.7=1', self.written())
        self.assertEqual(self.host.called('set_graphic_option')[-1], (7, True))

    def test_a_restart_reads_back_what_was_written(self):
        self.load()
        p = self.profile
        p.setAmbienceVolume(7)
        p.setSoundEffectsNoSound(True)
        p.set24Hours(True)
        p.setGraphicsLevel(2)
        p.setProfileName('Ann\r\nvolume.Master=0')
        p.setGraphicOption(2, False)
        self.load()
        q = self.profile
        self.assertEqual((q.getAmbienceVolume(), q.isSoundEffectsNoSound(), q.is24Hours(), q.getGraphicsLevel()),
                         (7, True, True, 2))
        self.assertEqual(q.getMasterVolume(), 20)      # the line break was no line of its own
        self.assertEqual(q.getProfileName(), 'Annvolume.Master=0')
        self.assertFalse(q.getGraphicOption(2))
        self.assertTrue(q.getGraphicOption(5))          # not stored: the game's default

    def test_a_damaged_or_foreign_profile_gives_the_defaults_with_one_line(self):
        for data in (b'\x00\x01\x02binary\xff', b'[Settings]\nresolution: 800x600\n', b'\xff\xfe=\x80'):
            self.load(data=data)
            self.assertEqual(self.profile.getMasterVolume(), 20)
            self.assertEqual(self.options.error_stream.getvalue().count('\n'), 1, data)
            self.assertIn('default options', self.options.error_stream.getvalue())

    def test_an_empty_or_missing_profile_gives_the_defaults_silently(self):
        self.load()
        self.assertEqual(self.options.error_stream.getvalue(), '')
        self.load('')
        self.assertEqual(self.options.error_stream.getvalue(), '')

    def test_a_failed_write_keeps_the_old_profile_and_says_so(self):
        self.load('volume.Music=3\n')
        os.mkdir(self.path + '.tmp')    # the temporary file cannot be made
        import io
        stderr, sys.__stderr__ = sys.__stderr__, io.StringIO()
        try:
            self.profile.setGraphicOption(1, True)
            said = sys.__stderr__.getvalue()
        finally:
            sys.__stderr__ = stderr
        self.assertIn('not saved', said)
        self.assertEqual(self.written(), ['volume.Music=3'])

    def test_resets_by_tab_group(self):
        self.load('volume.Music=3\nnosound.Master=1\nclock=1\nhours24=1\ngraphic.1=1\n')
        p = self.profile
        p.resetOptions(2)
        self.assertEqual((p.getMusicVolume(), p.isMasterNoSound()), (20, False))
        p.resetOptions(3)
        self.assertEqual((p.isClockOn(), p.is24Hours()), (False, False))
        p.resetOptions(1)
        self.assertFalse(p.getGraphicOption(1))

    def test_player_options_without_a_game_answer_the_stored_value(self):
        self.load()
        self.assertFalse(self.profile.getPlayerOption(4))
        self.profile.setPlayerOption(4, True)
        self.assertTrue(self.profile.getPlayerOption(4))
        self.assertEqual(self.profile.someMethodNobodyWrote(1, 2), 0)

    def test_alarm(self):
        self.load()
        e = self.extensions
        self.assertFalse(e.isAlarmOn())
        e.toggleAlarm(True, 7, 30)
        self.assertEqual((e.isAlarmOn(), e.getAlarmHourLeft(), e.getAlarmMinLeft()), (True, 7, 30))


calls = []


def record(*args):
    calls.append(args)


class TabControlTest(OptionsTest):
    def setUp(self):
        super().setUp()
        self.load()
        calls.clear()
        sys.modules['options_script'] = sys.modules[__name__]
        self.screens.setResolution(1024, 768)

    def tearDown(self):
        sys.modules.pop('options_script', None)
        super().tearDown()

    def shown(self):
        return {item[0][1]: item for item in self.screens.display()}

    def test_tabs_share_the_width_and_the_window_is_clamped_in_small_windows(self):
        ctrl = self.extensions.GyGTabCtrl('Options')
        ctrl.attachTabItem('Game', 'Game')
        ctrl.attachTabItem('Audio', 'Audio')
        listed = self.shown()
        self.assertEqual(tuple(listed['OptTab0'][2:6]), (122, 84 + 38, 122 + 386, 84 + 38 + 28))
        self.assertEqual(listed['OptTab1'][2] - listed['OptTab0'][2], 390)
        self.screens.setResolution(640, 480)
        ctrl.setText('nothing', '')
        self.options._state['dirty'] = True
        listed = self.shown()
        self.assertEqual(tuple(listed['OptBack'][2:4]), (0, 0))

    def test_a_slider_fills_up_to_its_value_and_a_stop_click_calls_back(self):
        ctrl = self.extensions.GyGTabCtrl('Options')
        ctrl.attachTabItem('Audio', 'Audio')
        ctrl.attachHSlider('Audio', 'Music', 'options_script', 'record', 'music', 0, 4, 2)
        node = ctrl._byName['Music']
        listed = self.shown()
        stops = [listed['OptSlider%d' % (node.id * 1000 + s)][13] for s in range(5)]
        self.assertEqual(stops, [True, True, True, False, False])
        self.assertEqual(self.options.handleInput(args('OptSlider', node.id * 1000 + 4)), 1)
        self.assertEqual(calls, [((4, 'music'),)])
        listed = self.shown()
        self.assertTrue(all(listed['OptSlider%d' % (node.id * 1000 + s)][13] for s in range(5)))

    def test_boxes_stack_their_children_and_controls_call_back(self):
        ctrl = self.extensions.GyGTabCtrl('Options')
        ctrl.attachTabItem('Game', 'Game')
        ctrl.attachPanel('Game', 'Box')
        ctrl.attachCheckBox('Box', 'Grid', 'Show the grid', 'options_script', 'record', None, False)
        ctrl.attachDropDown('Box', 'Speed', '', ['Slow', 'Fast'], 'options_script', 'record', 7, 0)
        ctrl.attachButton('Box', 'Reset', 'Reset', 'options_script', 'record', None)
        ctrl.attachLabel('Game', 'After', 'after the box')
        listed = self.shown()
        x0, y0 = 112 + 14, 84 + 76
        grid, speed = ctrl._byName['Grid'].id, ctrl._byName['Speed'].id
        self.assertEqual(tuple(listed['OptW%d' % ctrl._byName['Box'].id][2:6]),
                         (x0, y0, x0 + 772, y0 + 22 + 26 + 28 + 2 * 3 + 16))
        self.assertEqual(tuple(listed['OptW%d' % grid][2:4]), (x0 + 8, y0 + 8))
        self.assertEqual(listed['OptW%d' % speed][3], y0 + 8 + 22 + 3)
        self.assertEqual(listed['OptW%d' % ctrl._byName['After'].id][3], y0 + 98 + 3 + 2)
        self.screens.toggle(31002, 'OptW%d' % grid)    # what the host does on a check box's click
        self.options.handleInput(args('OptW', grid))
        self.options.handleInput(args('OptW', speed, SELECTED, 1))
        self.options.handleInput(args('OptW', ctrl._byName['Reset'].id))
        self.assertEqual(calls, [((True, 'Grid'),), ((1, 7),), ('Reset',)])
        self.assertEqual(ctrl.getValue('Speed'), 1)

    def test_escape_ends_the_control_and_destroy_hides_it(self):
        ctrl = self.extensions.GyGTabCtrl('Options')
        ctrl.attachTabItem('Game', 'Game')
        self.assertIn('OptBack', self.shown())
        self.screens.hide(31002)                         # the host's Esc
        ctrl.setText('anything', 'x')
        self.options._state['dirty'] = True
        self.assertEqual(self.shown(), {})
        self.assertIsNone(self.options._state['ctrl'])
        self.assertEqual(self.options.handleInput(args('OptTab', 0)), 0)
        again = self.extensions.GyGTabCtrl('Options')
        again.attachTabItem('Game', 'Game')
        self.assertIn('OptBack', self.shown())
        again.destroy()
        self.assertEqual(self.shown(), {})

    def test_a_failing_callback_is_printed_and_the_window_stays(self):
        ctrl = self.extensions.GyGTabCtrl('Options')
        ctrl.attachTabItem('Game', 'Game')
        ctrl.attachButton('Game', 'Boom', 'Boom', 'options_script', 'no_such_function', None)
        import io
        import contextlib
        err = io.StringIO()
        with contextlib.redirect_stderr(err):
            self.assertEqual(self.options.handleInput(args('OptW', ctrl._byName['Boom'].id)), 1)
        self.assertIn('no_such_function', err.getvalue())
        self.assertIn('OptBack', self.shown())


if __name__ == '__main__':
    unittest.main()
