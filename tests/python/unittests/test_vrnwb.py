import os
import re
import sys
import tempfile
import types
import unittest

from menu_game import load_with_screens, menu_extensions
from screens_host import ScreensHost

CLICK, SELECTED = 0, 11
calls = []


def record(args):
    calls.append(args)


class _Unit(object):
    def __init__(self, i):
        self.i = i

    def getButton(self):
        return 'Art/unit%d.dds' % self.i

    def getDescription(self):
        return 'Unit %d' % self.i


class WorldBuilderTest(unittest.TestCase):
    def setUp(self):
        calls.clear()
        self.folder = tempfile.TemporaryDirectory()
        host = ScreensHost()
        self.on = True
        host.answers['ui_world_builder'] = lambda: self.on
        self.profile = os.path.join(self.folder.name, 'My Games', 'vantorel', 'profile.ini')
        host.answers['profile_path'] = lambda: self.profile
        extensions = menu_extensions()
        extensions.GyGlobalContext.getNumUnitInfos = lambda self: 100
        extensions.GyGlobalContext.getUnitInfo = lambda self, i: _Unit(i)
        extensions.WidgetTypes = types.SimpleNamespace(WIDGET_WB_SAVE_BUTTON=38, WIDGET_WB_LOAD_BUTTON=39,
                                                       WIDGET_WB_EXIT_BUTTON=43)
        self.messages = []
        test = self

        class GyInterface(object):
            def addImmediateMessage(self, text, sound):
                test.messages.append(text)

            def determineWidth(self, text):
                return 7 * len(text)

        extensions.GyInterface = GyInterface
        script = types.ModuleType('GkScreensInterface')
        script.worldBuilderScreen = types.SimpleNamespace(m_iNormalPlayerCurrentIndexes=[3, 0, 0],
                                                          iScreenWidth=228)
        script.WorldBuilderOnNormalPlayerBrushSelected = record
        script.WorldBuilderExitCB = lambda: calls.append('exit')
        enums = types.ModuleType('GkScreenEnums')
        enums.WORLDBUILDER_SCREEN = 1
        self.wbdesc = types.ModuleType('GkWBInterface')
        self.wbdesc.writeDesc = lambda args: open(args[0], 'w').close()
        self.saved = {name: sys.modules.get(name) for name in ('GkScreensInterface', 'GkScreenEnums',
                                                               'GkWBInterface', 'wb_script')}
        sys.modules.update(GkScreensInterface=script, GkScreenEnums=enums, GkWBInterface=self.wbdesc,
                           wb_script=sys.modules[__name__])
        self.wb, self.screens = load_with_screens('vrnwb', extensions, host)
        sys.modules['vrnscreens'] = self.screens
        self.screens.GyInterface = GyInterface
        self.gk = extensions
        self.screens.setResolution(1024, 768)
        # The game's script shows the world builder's screen; the palettes are its widgets.
        self.screens.GyGInterfaceScreen('WorldBuilderScreen', 1).showScreen()

    def tearDown(self):
        for name, module in self.saved.items():
            if module is None:
                sys.modules.pop(name, None)
            else:
                sys.modules[name] = module
        sys.modules.pop('vrnscreens', None)
        self.folder.cleanup()

    def shown(self):
        return {item[0][1]: item for item in self.screens.display()}

    def click(self, name, notify=CLICK, data=0):
        base, digits = re.match(r'(.*?)(\d*)$', name).groups()
        return self.wb.handleInput((notify, data, 0, int(digits or 0), 1, base.encode(), False, False, False,
                                    0, 0, 0, -1, -1, False))

    def player_palette(self):
        ctrl = self.gk.getWBToolNormalPlayerTabCtrl()
        for name in ('Units', 'Buildings', 'Techs'):
            ctrl.addTabSection(name)
        self.gk.setWBInitialCtrlTabPlacement()
        return ctrl


class PaletteTest(WorldBuilderTest):
    def test_a_hundred_units_page_by_forty_eight_and_the_current_one_is_marked(self):
        self.player_palette()
        listed = self.shown()
        self.assertIn('1 / 3', listed['VRNWBPage'][8])
        self.assertIn('VRNWBItem47', listed)
        self.assertNotIn('VRNWBItem48', listed)
        self.assertIn('VRNWBSel3', listed)
        self.click('VRNWBPrev')
        self.assertIn('1 / 3', self.shown()['VRNWBPage'][8])
        self.click('VRNWBNext')
        self.click('VRNWBNext')
        listed = self.shown()
        self.assertIn('3 / 3', listed['VRNWBPage'][8])
        self.assertIn('VRNWBItem3', listed)
        self.assertNotIn('VRNWBItem4', listed)

    def test_the_palette_keeps_clear_of_the_games_own_panel_and_follows_the_window(self):
        # The game's tools and brush list at the right edge, as the sample's world builder lays them out.
        tools = self.screens.GyGInterfaceScreen('WorldBuilderScreen', 1)
        tools.addPanel('WBTools', 'World builder', '', True, False, 1024 - 260, 40, 250, 330, 0)
        self.player_palette()
        palette = self.shown()['VRNWBPalette']
        self.assertGreaterEqual(palette[3], 40 + 330)
        self.assertEqual((palette[4], palette[5]), (1024, 768 - 4))
        # A smaller window, known only after the palette was laid out: laid out again, inside it.
        self.screens.setResolution(1280, 720)
        palette = self.shown()['VRNWBPalette']
        self.assertEqual((palette[4], palette[5]), (1280, 720 - 4))
        # Too little room below the game's panel: the palette moves to the other edge.
        tools.addPanel('WBTools', 'World builder', '', True, False, 1280 - 260, 40, 250, 600, 0)
        self.gk.setWBInitialCtrlTabPlacement()
        palette = self.shown()['VRNWBPalette']
        self.assertEqual(palette[2], 4)

    def test_choosing_an_item_tells_the_script_list_index_and_tab(self):
        self.player_palette()
        self.click('VRNWBNext')
        self.click('VRNWBItem2')
        self.assertEqual(calls, [(0, 50, 0)])

    def test_nothing_is_drawn_while_the_world_builder_is_off(self):
        self.on = False
        ctrl = self.player_palette()
        self.assertEqual(self.shown(), {})
        self.assertTrue(ctrl.isEnabled())

    def test_an_unnamed_edit_section_shows_as_data_and_its_controls_work(self):
        self.gk.initWBToolEditCtrl()
        ctrl = self.gk.getWBToolEditTabCtrl()
        ctrl.addSectionSpinner('Strength', 'wb_script', 'record', 'id', 0, 0.0, 10.0, 2.0, 9.0)
        ctrl.addSectionDropdown('Owner', ['Red', 'Blue'], 'wb_script', 'record', 'id')
        ctrl.enable(True)
        listed = self.shown()
        self.assertIn('Data', listed['VRNWBTab0'][8])
        self.click('VRNWBPlus0')
        self.assertIn('10', self.shown()['VRNWBValue0'][8])
        self.click('VRNWBMinus0')
        self.click('VRNWBDrop1')
        self.click('VRNWBDrop1', SELECTED, 1)
        self.assertEqual(calls, [(10,), (8,), (1,)])


class SaveTest(WorldBuilderTest):
    def test_save_writes_a_dated_scenario_beside_the_profile_folder(self):
        self.wb.widgetClicked(38, -1, -1)
        folder = os.path.join(self.folder.name, 'My Games', 'Iron Vale', 'Saves', 'WorldBuilder')
        files = os.listdir(folder)
        self.assertEqual(len(files), 1)
        self.assertRegex(files[0], r'^WB-\d{8}-\d{6}\.TarqIronValeWBSave$')
        self.assertEqual(self.messages, ['Saved: ' + os.path.join(folder, files[0])])

    def test_without_a_profile_folder_nothing_is_saved(self):
        self.profile = ''
        self.wb.widgetClicked(38, -1, -1)
        self.assertEqual(self.messages, ['Not saved: no profile folder'])

    def test_a_failing_description_is_reported(self):
        def fail(args):
            raise ValueError('no map')
        self.wbdesc.writeDesc = fail
        self.wb.widgetClicked(38, -1, -1)
        self.assertEqual(self.messages, ['Not saved: no map'])

    def test_the_load_button_only_explains_and_exit_calls_the_script(self):
        self.wb.widgetClicked(39, -1, -1)
        self.assertIn('--map', self.messages[0])
        self.wb.widgetClicked(43, -1, -1)
        self.assertEqual(calls, ['exit'])
        self.assertEqual(self.gk.getWBSaveExtension(), '.TarqIronValeWBSave')


if __name__ == '__main__':
    unittest.main()
