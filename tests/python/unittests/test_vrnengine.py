import io
import sys
import types
import unittest

from module_loader import FakeHost, fake_extensions, run_module


class EnumerationsTest(unittest.TestCase):
    def setUp(self):
        self.engine = run_module('vrnengine', FakeHost())

    def test_input_types_number_the_keys_from_one(self):
        keys = self.engine.InputTypes
        expected = {'KB_ESCAPE': 1, 'KB_0': 2, 'KB_9': 11, 'KB_MINUS': 12, 'KB_A': 13, 'KB_Z': 38, 'KB_SPACE': 57,
                    'KB_F1': 59, 'KB_NUMLOCK': 69, 'KB_NUMPAD0': 82, 'KB_F11': 84, 'KB_F12': 85, 'KB_DELETE': 108}
        for name, value in expected.items():
            self.assertEqual(getattr(keys, name), value, name)
        self.assertEqual(len([name for name in vars(keys) if name.startswith('KB_')]), 108)

    def test_notify_codes_and_mouse_flags(self):
        self.assertEqual(self.engine.NotifyCode.NOTIFY_CLICKED, 0)
        self.assertEqual(self.engine.NotifyCode.NOTIFY_MOVIE_DONE, 17)
        self.assertEqual(self.engine.NotifyCode.NOTIFY_TABLE_HEADER_SELECTED, 19)
        self.assertEqual(self.engine.MouseFlags.MOUSE_STATE, 1)
        self.assertEqual(self.engine.MouseFlags.MOUSE_LBUTTONUP, 1 << 11)
        self.assertEqual(self.engine.MouseFlags.MOUSE_RBUTTONUP, 1 << 14)
        self.assertEqual(self.engine.MouseFlags.MOUSE_RELEASED, 67108864)

    def test_fractal_values_are_set_on_the_fractal_class(self):
        extensions = fake_extensions()
        engine = run_module('vrnengine', FakeHost(), extensions)
        self.assertIs(extensions.GyFractal.FracVals, engine.FracVals)
        self.assertEqual(engine.FracVals.FRAC_INVERT_HEIGHTS, 0x20)
        self.assertEqual((engine.FracVals.DEFAULT_FRAC_X_EXP, engine.FracVals.DEFAULT_FRAC_Y_EXP), (7, 6))


class StubsTest(unittest.TestCase):
    def test_reporting_stubs_report_every_call_and_answer_zero(self):
        host = FakeHost()
        engine = run_module('vrnengine', host)
        self.assertEqual(engine.GyStatistics().anything(1, 2), 0)
        self.assertEqual(engine.GyStatistics(5, key=1).other(), 0)
        self.assertEqual(engine.GyCamera().whatever(3), 0)
        self.assertEqual(host.reported, ['GyStatistics.anything', 'GyStatistics.other'])

    def test_the_stub_log_variable_makes_silent_stubs_report(self):
        host = FakeHost()
        engine = run_module('vrnengine', host, environ={'VRN_STUB_LOG': ''})
        engine.GyCamera().whatever()
        self.assertEqual(host.reported, ['GyCamera.whatever'])

    def test_double_underscore_names_are_not_stubbed(self):
        engine = run_module('vrnengine', FakeHost())
        with self.assertRaises(AttributeError):
            getattr(engine.GyStatistics(), '__len__')
        self.assertTrue(engine.GyInterface().noTechSplash())

    def test_nineteen_stub_classes(self):
        engine = run_module('vrnengine', FakeHost())
        stubs = [value for value in vars(engine).values()
                 if isinstance(value, type) and issubclass(value, engine._Stub) and value is not engine._Stub]
        self.assertEqual(len(stubs), 19)


class InstallationTest(unittest.TestCase):
    def test_names_are_added_only_where_free(self):
        extensions = fake_extensions()

        class GyInterface(object):
            pass

        extensions.GyInterface = GyInterface
        engine = run_module('vrnengine', FakeHost(), extensions)
        self.assertIs(extensions.GyInterface, GyInterface)
        self.assertFalse(hasattr(extensions.GyInterface, 'noTechSplash'))
        for name in ('true', 'false', 'NiTextOut', 'GyPythonMgr', 'GyTranslator', 'InputTypes', 'GyGet'):
            self.assertIs(getattr(extensions, name), getattr(engine, name), name)

    def test_map_rebuild_is_wrapped(self):
        extensions = fake_extensions()
        calls = []

        class GyMap(object):
            def rebuild(self, *args):
                calls.append(args)
                return 'rebuilt'

        extensions.GyMap = GyMap
        run_module('vrnengine', FakeHost(), extensions)
        self.assertEqual(GyMap().rebuild(10.0, 8, 1, 2, 1, 0, 3, 4, 5, 6, None), 'rebuilt')
        GyMap().rebuild(10, 8, 1, 2, 1, 0, 3, 4, 5, 2, [1, 2])
        GyMap().rebuild(10, 8, 1, 2, 1, 0, 3, 4, 5, None, [])
        self.assertEqual(calls, [(10, 8, 1, 2, True, False, 3, 4, 5, 0, 0),
                                 (10, 8, 1, 2, True, False, 3, 4, 5, 2, 0),
                                 (10, 8, 1, 2, True, False, 3, 4, 5, 0, 0)])
        self.assertIsInstance(calls[0][0], int)


class LogsAndTextsTest(unittest.TestCase):
    def test_print_goes_to_the_debug_log_and_errors_also_to_the_console(self):
        host = FakeHost()
        engine = run_module('vrnengine', host)
        out, err = engine.captured_streams
        print('hello', 3, file=out)
        err.write('bad thing\n')
        self.assertEqual(host.logs, {'PythonDbg.log': 'hello 3\n', 'PythonErr.log': 'bad thing\n'})
        self.assertEqual(engine.error_stream.getvalue(), 'bad thing\n')

    def test_script_manager(self):
        host = FakeHost()
        engine = run_module('vrnengine', host)
        manager = engine.GyPythonMgr()
        console = io.StringIO()
        saved, sys.__stderr__ = sys.__stderr__, console
        try:
            manager.debugMsg('debug')
            manager.errorMsg('error \u00e9')
            manager.errorMsgWide(b'bytes \xff')
        finally:
            sys.__stderr__ = saved
        manager.allowDefaultImpl()
        self.assertEqual(host.logs['PythonDbg.log'], 'debug')
        self.assertEqual(host.logs['PythonErr.log'], 'error \u00e9bytes \xff')
        self.assertEqual(host.allowed, 1)
        self.assertEqual(console.getvalue(), 'error \u00e9bytes \ufffd')

    def test_translator(self):
        host = FakeHost()
        extensions = fake_extensions()
        color = types.SimpleNamespace(r=1.0, g=0.5, b=0.0, a=1.0)
        info = types.SimpleNamespace(getColor=lambda: color)
        extensions.GyGlobalContext = lambda: types.SimpleNamespace(getColorInfo=lambda number: info)
        engine = run_module('vrnengine', host, extensions)
        translator = engine.GyTranslator()
        self.assertEqual(translator.changeTextColor('text', 4), '<color=255,127,0,255>text</color>')
        self.assertEqual(translator.getColorText('KEY', (1,), 4), '<color=255,127,0,255>KEY</color>')
        self.assertEqual(translator.getText('KEY'), 'KEY')
        self.assertEqual(host.texts, [('KEY', (1,)), ('KEY', ())])
        self.assertEqual(translator.getObjectText('KEY', 2), 'KEY:2')
        self.assertEqual(translator.stripHTML('<b>bold</b> and <color=1,2,3,4>x</color> 1 < 2'), 'bold and x 1 < 2')


if __name__ == '__main__':
    unittest.main()
