import os
import tempfile
import time
import unittest
import unittest.mock

from menu_game import load_with_screens, menu_extensions

CLICK, SELECTED = 0, 11


def args(name, notify=CLICK):
    return (notify, 0, 0, 0, 31000, name.encode(), False, False, False, 0, 0, 0, -1, -1, False)


class MenuTest(unittest.TestCase):
    def setUp(self):
        self.menu, self.screens = load_with_screens('vrnmenu')
        self.screens.setResolution(1024, 768)

    def show(self, maps=(b'Continents', b'archipelago'), folders=(), message=b'', page=b'', mods=()):
        self.menu.show(b'Tarq: Iron Vale', list(maps), list(folders), message, page, list(mods))

    def click(self, name):
        return self.menu.handleInput(args(name))

    def widgets(self):
        return self.screens._screens[31000].widgets

    def pick(self, name, index):
        self.screens.GyGInterfaceScreen('VantorelMainMenu', 31000)._w(name).selected = index

    def names(self):
        return {item[0][1] for item in self.screens.display()}


class PagesTest(MenuTest):
    def test_main_page_lays_out_the_six_buttons_centred_over_the_background(self):
        self.show()
        listed = {item[0][1]: item for item in self.screens.display()}
        x, y = (1024 - 360) // 2, (768 - 406) // 2
        self.assertEqual(tuple(listed['MenuMainPanel'][2:6]), (x, y, x + 360, y + 406))
        self.assertEqual(tuple(listed['MenuOptions'][2:6]), (x + 30, y + 268, x + 330, y + 308))
        self.assertEqual(tuple(listed['MenuExit'][2:6]), (x + 30, y + 336, x + 330, y + 376))
        self.assertIn('Exit Game', listed['MenuExit'][8])
        self.assertEqual(tuple(listed['MenuBackground'][2:6]), (0, 0, 1024, 768))
        self.assertIn('Tarq: Iron Vale', listed['MenuTitle'][8])

    def test_show_with_a_message_opens_the_load_page_with_the_message_in_red(self):
        self.show(message=b'the save is damaged')
        self.assertIn('MenuLoadPanel', self.widgets())
        self.assertIn('255,96,96', self.widgets()['MenuMessage'].text)
        self.show(page=b'load')
        self.assertIn('MenuLoadPanel', self.widgets())
        self.assertNotIn('MenuMessage', self.widgets())

    def test_escape_returns_to_the_main_page_and_never_closes_the_menu(self):
        self.show()
        self.assertTrue(self.menu.escape())
        self.assertIn('MenuMainPanel', self.widgets())
        self.click('MenuNew')
        self.assertIn('MenuNewPanel', self.widgets())
        self.assertTrue(self.menu.escape())
        self.assertIn('MenuMainPanel', self.widgets())
        self.assertIsNone(self.menu.takeChoice())

    def test_options_puts_up_the_games_options_screen_and_escape_closes_it_first(self):
        import sys
        import types
        game = types.ModuleType('GkScreensInterface')
        opened = []

        def showOptionsScreen():
            opened.append(True)
            options = self.screens.GyGInterfaceScreen('VantorelOptions', 31002)
            options.showScreen()
            options.setCloseOnEscape(True)

        game.showOptionsScreen = showOptionsScreen
        with unittest.mock.patch.dict(sys.modules, {'GkScreensInterface': game}):
            self.show()
            self.assertEqual(self.click('MenuOptions'), 1)
        self.assertEqual(opened, [True])
        self.assertIn(31002, self.screens.shownScreens())
        self.assertTrue(self.menu.escape())
        self.assertNotIn(31002, self.screens.shownScreens())
        self.assertIn('MenuMainPanel', self.widgets())
        self.assertIsNone(self.menu.takeChoice())

    def test_options_without_a_game_options_screen_is_one_line(self):
        import io
        import sys
        import types
        with unittest.mock.patch.dict(sys.modules, {'GkScreensInterface': types.ModuleType('GkScreensInterface')}), \
                unittest.mock.patch('sys.stderr', new_callable=io.StringIO) as err:
            self.show()
            self.assertEqual(self.click('MenuOptions'), 1)
        self.assertEqual(err.getvalue(), '[vrncore] the game has no options screen\n')

    def test_clicks_other_than_plain_clicks_and_foreign_widgets_are_not_the_menus(self):
        self.show()
        self.assertEqual(self.menu.handleInput(args('MenuNew', SELECTED)), 0)
        self.assertEqual(self.click('SomethingElse'), 0)
        self.assertEqual(self.click('MenuMulti'), 1)

    def test_close_forgets_the_screen(self):
        self.show()
        self.menu.close()
        self.assertNotIn(31000, self.screens._screens)
        self.assertEqual(self.screens.display(), [])


class NewGameTest(MenuTest):
    def test_defaults_come_from_the_infos_and_the_continents_map(self):
        self.show(maps=(b'archipelago', b'CONTINENTS', b'Zeta'))
        self.click('MenuNew')
        w = self.widgets()
        self.assertEqual([item[0] for item in w['MenuLeader'].items],
                         ['Random', 'Ansel (Red)', 'Bram (Red)', 'Cora (Blue)'])
        self.assertEqual(w['MenuMap'].items[w['MenuMap'].selected][0], 'CONTINENTS')
        self.assertEqual(w['MenuSize'].items[w['MenuSize'].selected][0], 'Standard')
        self.assertEqual(w['MenuHandicap'].items[w['MenuHandicap'].selected][0], 'Noble')

    def test_a_define_chooses_the_default_and_without_continents_the_first_map_is_taken(self):
        self.menu, self.screens = load_with_screens('vrnmenu', menu_extensions({'STANDARD_HANDICAP': 2}))
        self.show(maps=(b'Zeta', b'alpha'))
        self.click('MenuNew')
        w = self.widgets()
        self.assertEqual(w['MenuHandicap'].items[w['MenuHandicap'].selected][0], 'Deity')
        self.assertEqual(w['MenuMap'].items[w['MenuMap'].selected][0], 'alpha')

    def test_launch_gives_exactly_the_picked_settings(self):
        self.show()
        self.click('MenuNew')
        self.pick('MenuLeader', 3)    # Cora (Blue)
        self.pick('MenuMap', 0)       # archipelago (sorted first)
        self.pick('MenuSize', 0)
        self.pick('MenuSpeed', 0)
        before = int(time.time() * 1000) & 0x7fffffff
        self.assertEqual(self.click('MenuLaunch'), 1)
        name, settings = self.menu.takeChoice()
        self.assertEqual(name, 'new')
        seed = settings.pop('seed')
        self.assertLessEqual(abs(seed - before), 60000)
        self.assertEqual(settings, {'civ': 'CIVILIZATION_BLUE', 'leader': 'LEADER_CORA', 'map': 'archipelago',
                                    'size': 'WORLDSIZE_TINY', 'climate': 'CLIMATE_TEMPERATE',
                                    'sea': 'SEALEVEL_MEDIUM', 'era': 'ERA_ANCIENT', 'speed': 'GAMESPEED_QUICK',
                                    'handicap': 'HANDICAP_NOBLE', 'host': 0})
        self.assertIsNone(self.menu.takeChoice())

    def test_a_random_leader_leaves_civilization_and_leader_out(self):
        self.show()
        self.click('MenuNew')
        self.click('MenuLaunch')
        settings = self.menu.takeChoice()[1]
        self.assertNotIn('civ', settings)
        self.assertNotIn('leader', settings)

    def test_picks_survive_going_back_and_a_later_menu(self):
        self.show()
        self.click('MenuNew')
        self.pick('MenuSize', 1)
        self.click('MenuBack')
        self.click('MenuNew')
        self.assertEqual(self.widgets()['MenuSize'].selected, 1)
        self.pick('MenuSize', 0)
        self.menu.escape()
        self.show()
        self.click('MenuNew')
        self.assertEqual(self.widgets()['MenuSize'].selected, 0)

    def test_hosting_sets_the_humans_until_the_main_page_is_drawn_again(self):
        self.show()
        self.click('MenuMulti')
        self.pick('MenuHumans', 2)    # 4 humans
        self.click('MenuHostNew')
        self.assertIn('MenuNewPanel', self.widgets())
        self.click('MenuLaunch')
        self.assertEqual(self.menu.takeChoice()[1]['host'], 4)
        self.click('MenuBack')
        self.click('MenuNew')
        self.click('MenuLaunch')
        self.assertEqual(self.menu.takeChoice()[1]['host'], 0)


class LoadTest(MenuTest):
    def setUp(self):
        super().setUp()
        self.folders = [tempfile.TemporaryDirectory() for _ in range(2)]

    def tearDown(self):
        for folder in self.folders:
            folder.cleanup()

    def save(self, folder, name, when):
        path = os.path.join(self.folders[folder].name, name)
        with open(path, 'wb') as f:
            f.write(b'x')
        os.utime(path, (when, when))
        return path

    def test_saves_of_every_folder_are_listed_newest_first_and_the_first_loads(self):
        old = self.save(0, 'old.TarqIronValeSave', 1000)
        new = self.save(1, 'New.tarqironvalesave', 3000)
        self.save(0, 'same.TarqIronValeSave', 2000)
        self.save(0, 'notes.txt', 5000)
        folders = [(self.folders[0].name.encode(), b'single'), (self.folders[1].name.encode(), b'auto'),
                   (b'/no/such/folder', b'gone')]
        self.show(folders=folders)
        self.click('MenuLoad')
        rows = self.widgets()['MenuSaves'].rows
        self.assertEqual([(row[0][0], row[1][0]) for row in rows], [('New', 'auto'), ('same', 'single'),
                                                                     ('old', 'single')])
        self.assertEqual(self.click('MenuLoadGo'), 1)
        self.assertEqual(self.menu.takeChoice(), ('load', new, 0))
        self.screens.GyGInterfaceScreen('VantorelMainMenu', 31000).selectRow('MenuSaves', 0, False)
        self.screens.GyGInterfaceScreen('VantorelMainMenu', 31000).selectRow('MenuSaves', 2, True)
        self.click('MenuLoadGo')
        self.assertEqual(self.menu.takeChoice(), ('load', old, 0))

    def test_autosaves_and_the_quick_save_are_listed_by_what_they_hold(self):
        self.save(0, 'AutoSave_Holy_Roman_00C0FFEE_7.TarqIronValeSave', 4000)
        self.save(0, 'AutoSave_Holy_Roman_00C0FFEE_turn25.TarqIronValeSave', 3000)
        self.save(1, 'QuickSave.TarqIronValeSave', 2000)
        self.save(0, 'AutoSave_notes.TarqIronValeSave', 1000)
        self.show(folders=[(self.folders[0].name, 'vantorel auto'), (self.folders[1].name, 'quick')])
        self.click('MenuLoad')
        rows = self.widgets()['MenuSaves'].rows
        self.assertEqual([(row[0][0], row[1][0]) for row in rows],
                         [('Autosave: Holy Roman', 'vantorel auto'), ('Autosave: Holy Roman, turn 25', 'vantorel auto'),
                          ('Quick save', 'quick'), ('AutoSave_notes', 'vantorel auto')])

    def test_load_without_saves_makes_no_choice(self):
        self.show(folders=[(self.folders[0].name, 'single')])
        self.click('MenuLoad')
        self.assertEqual(self.click('MenuLoadGo'), 1)
        self.assertIsNone(self.menu.takeChoice())

    def test_hosting_a_saved_game_gives_the_humans_with_the_save(self):
        path = self.save(0, 'a.TarqIronValeSave', 1000)
        self.show(folders=[(self.folders[0].name, 'single')])
        self.click('MenuMulti')
        self.click('MenuHostLoad')
        self.click('MenuLoadGo')
        self.assertEqual(self.menu.takeChoice(), ('load', path, 2))


class JoinAndModsTest(MenuTest):
    def test_join_takes_the_address_stripped_and_blanks_make_no_choice(self):
        self.show()
        self.click('MenuMulti')
        self.assertEqual(self.widgets()['MenuAddress'].text, '127.0.0.1:2056')
        screen = self.screens.GyGInterfaceScreen('VantorelMainMenu', 31000)
        screen.setEditBoxString('MenuAddress', '   ')
        self.click('MenuJoin')
        self.assertIsNone(self.menu.takeChoice())
        screen.setEditBoxString('MenuAddress', ' 10.0.0.2:2056 ')
        self.click('MenuJoin')
        self.assertEqual(self.menu.takeChoice(), ('join', '10.0.0.2:2056'))

    def test_the_join_address_names_the_port_the_setting_names_else_the_multiplayer_port(self):
        for setting, address in (('3000', '127.0.0.1:3000'), ('', '127.0.0.1:2056'), ('0', '127.0.0.1:2056'),
                                 ('65536', '127.0.0.1:2056'), ('30x', '127.0.0.1:2056'),
                                 ('\u0663', '127.0.0.1:2056')):
            with unittest.mock.patch.dict(os.environ, {'VRN_MP_PORT': setting}):
                self.menu, self.screens = load_with_screens('vrnmenu')
            self.show()
            self.click('MenuMulti')
            self.assertEqual(self.widgets()['MenuAddress'].text, address, setting)

    def test_mods_are_named_by_their_last_folder_and_the_game_without_one(self):
        self.show(mods=[b'Mods\\Tides\\', b''])
        self.click('MenuMods')
        rows = self.widgets()['MenuModList'].rows
        self.assertEqual([row[0][0] for row in rows], ['Tides', 'Iron Vale (no mod)'])
        self.click('MenuModGo')
        self.assertEqual(self.menu.takeChoice(), ('mod', b'Mods\\Tides\\'))

    def test_without_mods_the_page_says_how_to_start_one(self):
        self.show()
        self.click('MenuMods')
        self.assertIn('MenuModsNone', self.widgets())
        self.click('MenuModGo')
        self.assertIsNone(self.menu.takeChoice())

    def test_exit(self):
        self.show()
        self.click('MenuExit')
        self.assertEqual(self.menu.takeChoice(), ('exit',))


if __name__ == '__main__':
    unittest.main()
