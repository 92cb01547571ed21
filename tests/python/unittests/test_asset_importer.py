import importlib
import sys
import traceback
import types
import unittest

from module_loader import FakeHost, run_module


class AssetImporterTest(unittest.TestCase):
    def setUp(self):
        self.host = FakeHost({
            'vrntestpkg': ('game.zpk:python/vrntestpkg/__init__.py', 1, b'name = "pkg"\r\n'),
            'vrntestmod': ('game.zpk:python/vrntestpkg/vrntestmod.py', 0,
                           b'from vrntestpkg import name\r\nvalue = name + ".mod"\r\n'
                           b'def fail():\r\n    raise ValueError("inside")\r\n'),
            'vrntestbad': ('/game/python/vrntestbad.py', 0, b'raise KeyError("while loading")\n'),
        })
        self.saved_path = list(sys.meta_path)
        self.saved_hook = sys.excepthook
        self.importer_module = run_module('asset_importer', self.host)
        self.addCleanup(self.restore)

    def restore(self):
        sys.meta_path[:] = self.saved_path
        sys.excepthook = self.saved_hook
        for name in ('vrntestpkg', 'vrntestpkg.vrntestmod', 'vrntestmod', 'vrntestbad'):
            sys.modules.pop(name, None)

    def test_the_importer_stands_first(self):
        self.assertIsInstance(sys.meta_path[0], self.importer_module._VrnAssetImporter)

    def test_packages_and_modules_from_the_index(self):
        sys.modules['vrnhost'] = self.host
        try:
            module = importlib.import_module('vrntestpkg.vrntestmod')
        finally:
            sys.modules.pop('vrnhost', None)
        package = sys.modules['vrntestpkg']
        self.assertEqual(package.__path__, [])
        self.assertEqual(package.__file__, 'game.zpk:python/vrntestpkg/__init__.py')
        self.assertEqual(module.value, 'pkg.mod')
        self.assertEqual(module.__file__, 'game.zpk:python/vrntestpkg/vrntestmod.py')
        self.assertIsInstance(module.__loader__, self.importer_module._VrnAssetImporter)

    def test_tracebacks_show_archived_lines(self):
        module = importlib.import_module('vrntestmod')
        try:
            module.fail()
        except ValueError:
            text = ''.join(traceback.format_exc())
        self.assertIn('raise ValueError("inside")', text)

    def test_a_module_that_fails_while_loading_is_removed(self):
        with self.assertRaises(KeyError):
            importlib.import_module('vrntestbad')
        self.assertNotIn('vrntestbad', sys.modules)
        with self.assertRaises(KeyError):
            importlib.import_module('vrntestbad')

    def test_unknown_names_are_left_to_python(self):
        with self.assertRaises(ImportError):
            importlib.import_module('vrntest_nowhere')


if __name__ == '__main__':
    unittest.main()
