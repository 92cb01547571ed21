"""vrnscreens as scripts and mods import it: every screens module's names are reachable from it, as the
objects the modules themselves use, and the engine's classes reach GkPythonExtensions."""
import glob
import os
import unittest

from module_loader import MODULES
from screens_host import load_screens


class GatheredNamesTest(unittest.TestCase):
    def setUp(self):
        self.m = load_screens()

    def test_every_screens_module_is_gathered_with_all_its_names(self):
        for path in sorted(glob.glob(os.path.join(MODULES, 'vrnscreens_*.py'))):
            name = os.path.splitext(os.path.basename(path))[0]
            module = getattr(self.m, name, None)
            self.assertIsNotNone(module, '%s is not gathered' % name)
            for attribute, value in vars(module).items():
                if not attribute.startswith('__') and not isinstance(value, type(os)):
                    self.assertIs(getattr(self.m, attribute, None), value, '%s.%s' % (name, attribute))

    def test_state_changed_through_the_gathered_names_is_the_modules_own(self):
        self.m.setResolution(800, 600)
        self.assertEqual(self.m.vrnscreens_layout._resolution, [800, 600])
        screen = self.m.GyGInterfaceScreen('Advisor', 5)
        screen.showScreen()
        self.assertIn(5, self.m.shownScreens())
        self.assertIs(self.m._screens[5], self.m.vrnscreens_widgets._screens[5])

    def test_the_engines_classes_replace_the_core_extensions_stand_ins(self):
        for name in ('GyGInterfaceScreen', 'GyInterface', 'GyPopup', 'PopupReturn', 'GyDiplomacy', 'getClockText'):
            self.assertIs(getattr(self.m.extensions, name), getattr(self.m, name), name)


if __name__ == '__main__':
    unittest.main()
