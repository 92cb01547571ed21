import types
import unittest

from module_loader import FakeHost, fake_extensions, run_module


class SharedHelpersTest(unittest.TestCase):
    def setUp(self):
        extensions = fake_extensions()
        extensions.WidgetTypes = types.SimpleNamespace(WIDGET_GENERAL=7)
        extensions.FontTypes = types.SimpleNamespace(GAME_FONT=1)
        self.common = run_module('vrncommon', FakeHost(), extensions)

    def test_text_comes_from_str_bytes_none_and_other_values(self):
        for value, expected in (('caf\xe9', 'caf\xe9'), ('caf\xe9'.encode('utf-8'), 'caf\xe9'),
                                (b'caf\xe9', 'caf\xe9'), (bytearray(b'ab'), 'ab'), (None, ''), (12, '12')):
            self.assertEqual(self.common.text(value), expected, value)

    def test_enum_values_fall_back_only_where_the_core_has_no_such_name(self):
        self.assertEqual(self.common.enum('WidgetTypes', 'WIDGET_GENERAL', -1), 7)
        self.assertEqual(self.common.enum('WidgetTypes', 'WIDGET_NONE', -1), -1)
        self.assertEqual(self.common.enum('NoSuchEnum', 'X', 5), 5)
        self.assertEqual(self.common.font('GAME_FONT'), 1)
        with self.assertRaises(AttributeError):
            self.common.font('NO_FONT')


if __name__ == '__main__':
    unittest.main()
