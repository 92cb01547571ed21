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
            'utils': ('/game/python/utils.py', 0, b'game = True\n'),
        })
        self.saved_path = list(sys.meta_path)
        self.saved_hook = sys.excepthook
        self.importer_module = run_module('asset_importer', self.host)
        self.addCleanup(self.restore)

    def restore(self):
        sys.meta_path[:] = self.saved_path
        sys.excepthook = self.saved_hook
        for name in ('vrntestpkg', 'vrntestpkg.vrntestmod', 'vrntestmod', 'vrntestbad', 'vrntestpkg.utils'):
            sys.modules.pop(name, None)

    def test_the_importer_stands_last(self):
        self.assertIsInstance(sys.meta_path[-1], self.importer_module._VrnAssetImporter)
        self.assertEqual(len(sys.meta_path), len(self.saved_path) + 1)

    def test_dotted_names_only_inside_its_own_packages(self):
        importer = sys.meta_path[-1]
        import email
        self.assertIsNone(importer.find_spec('email.utils'))
        self.assertIsNone(importer.find_spec('vrntestpkg.utils'))  # parent not imported yet
        importlib.import_module('vrntestpkg')
        self.assertEqual(importer.find_spec('vrntestpkg.utils').origin, '/game/python/utils.py')
        self.assertEqual(importer.find_spec('utils').origin, '/game/python/utils.py')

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
