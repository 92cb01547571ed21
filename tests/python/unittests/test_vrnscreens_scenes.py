"""The screen API's families that the host draws with models, leaderheads, movies and maps of its own:
model makers and their stand-in pictures, flags, movies, leaderhead gestures, the screens' own minimaps,
the spaceship's launch-pad scene and the city selection taken from a table."""
import enum
import unittest

from screens_host import ScreensHost, load_screens, screens_extensions


class _Art(object):
    def __init__(self, nif, kfm=''):
        self.nif, self.kfm = nif, kfm

    def getNIF(self):
        return self.nif

    def getKFM(self):
        return self.kfm


class _Info(object):
    def __init__(self, kind, button, art=None, **more):
        self.kind, self.button, self.art = kind, button, art
        self.__dict__.update(more)

    def getType(self):
        return self.kind

    def getButton(self):
        return self.button

    def getArtInfo(self, *args):
        if callable(self.art):
            return self.art(*args)
        return self.art

    def getMovie(self):
        return self.movie

    def getArtDefineTag(self):
        return self.tag

    def isSpaceship(self):
        return self.spaceship

    def getVictoryPrereq(self):
        return self.victory


class _Colour(object):
    def __init__(self, r, g, b, a):
        self.r, self.g, self.b, self.a = r, g, b, a


class _Team(object):
    def __init__(self):
        self.counts, self.arts, self.defaults = {}, {}, {}

    def getProjectCount(self, project):
        return self.counts.get(project, 0)

    def getProjectArtType(self, project, n):
        return self.arts.get((project, n), -1)

    def setProjectArtType(self, project, n, art):
        self.arts[(project, n)] = art

    def getProjectDefaultArtType(self, project):
        return self.defaults.get(project, -1)

    def setProjectDefaultArtType(self, project, art):
        self.defaults[project] = art


class _City(object):
    def __init__(self, owner, cityId, name):
        self.owner, self.id, self.name = owner, cityId, name

    def isNone(self):
        return self.id < 0

    def getOwner(self):
        return self.owner

    def getID(self):
        return self.id

    def getName(self):
        return self.name


class _Player(object):
    def __init__(self, pid, cities):
        self.pid, self.cities = pid, cities

    def getCivilizationType(self):
        return self.pid

    def getPlayerColor(self):
        return self.pid

    def getCurrentEra(self):
        return 2

    def getCity(self, cityId):
        for city in self.cities:
            if city.id == cityId:
                return city
        return _City(-1, -1, '')

    def firstCity(self, reverse):
        return self.nextCity(0, reverse)

    def nextCity(self, it, reverse):
        if it < len(self.cities):
            return self.cities[it], it + 1
        return None, it


class _CivArt(object):
    def __init__(self, path, white):
        self.path, self.white = path, white

    def getPath(self):
        return self.path

    def isWhiteFlag(self):
        return self.white


# Projects: the seven spaceship parts in index order, then one project that is none.
_PARTS = ['PROJECT_SS_THRUSTERS', 'PROJECT_SS_ENGINE', 'PROJECT_SS_COCKPIT', 'PROJECT_SS_DOCKING_BAY',
          'PROJECT_SS_LIFE_SUPPORT', 'PROJECT_SS_STASIS_CHAMBER', 'PROJECT_SS_CASING']
CASING, COCKPIT, THRUSTERS = 6, 2, 0


def game_extensions(projects=_PARTS + ['PROJECT_MANHATTAN']):
    extensions = screens_extensions()
    team = _Team()
    players = {0: _Player(0, [_City(0, 4, 'Arden'), _City(0, 9, 'Belmor')]), 1: _Player(1, [])}
    units = {0: _Info('UNIT_WARRIOR', 'Art/Buttons/Warrior.dds', _Art('Art/Units/Warrior.nif', 'Art/Units/Warrior.kfm')),
             1: _Info('UNIT_SCOUT', 'Art/Buttons/Scout.dds', _Art('')),
             2: _Info('UNIT_ARCHER', 'Art/Buttons/Archer.dds',
                      lambda index, era, style: _Art('Art/Units/Archer_%d_%d.nif' % (era, style)))}
    buildings = {0: _Info('BUILDING_GRANARY', 'Art/Buttons/Granary.dds', _Art('Art/Buildings/Granary.nif'), movie=''),
                 1: _Info('BUILDING_TEMPLE', 'Art/Buttons/Temple.dds', _Art('Art/Buildings/Temple.nif'),
                          movie='Art/Movies/Wonders/Temple.MP4')}
    improvements = {0: _Info('IMPROVEMENT_FARM', 'Art/Buttons/Farm.dds', tag='ART_DEF_IMPROVEMENT_FARM')}
    bonuses = {0: _Info('BONUS_WHEAT', 'Art/Buttons/Wheat.dds', _Art('Art/Bonus/Wheat.nif'))}
    projectInfos = dict((index, _Info(kind, '', spaceship=kind.startswith('PROJECT_SS'), victory=3))
                        for index, kind in enumerate(projects))
    colours = {0: _Colour(1.0, 0.0, 0.0, 1.0), 1: _Colour(0.0, 0.0, 1.0, 0.5), 2: _Colour(0.2, 0.4, 0.6, 1.0)}
    civArts = {0: _CivArt('Art/Flags/Red.dds', False), 1: _CivArt('Art/Flags/White.dds', True)}

    class GyGlobalContext(object):
        def getColorInfo(self, index):
            return _Info('', '', colour=colours[index], getColor=lambda: colours[index])

        def getUnitInfo(self, index):
            return units[index]

        def getBuildingInfo(self, index):
            return buildings[index]

        def getNumBuildingInfos(self):
            return len(buildings)

        def getImprovementInfo(self, index):
            return improvements[index]

        def getBonusInfo(self, index):
            return bonuses[index]

        def getNumProjectInfos(self):
            return len(projectInfos)

        def getProjectInfo(self, index):
            return projectInfos[index]

        def getTeam(self, index):
            return team

        def getPlayer(self, index):
            return players[index]

        def getCivilizationInfo(self, index):
            return _Info('', '', civArts[index], getUnitArtStyleType=lambda: 5)

        def getPlayerColorInfo(self, index):
            return _Info('', '', getColorTypePrimary=lambda: 2 if index == 0 else 0)

    class GyGame(object):
        def getActiveTeam(self):
            return 0

        def getActivePlayer(self):
            return 0

    class GyArtFileMgr(object):
        def getImprovementArtInfo(self, tag):
            return _Art('Art/Improvements/Farm.nif') if tag == 'ART_DEF_IMPROVEMENT_FARM' else None

    extensions.GyGlobalContext = GyGlobalContext
    extensions.GyGame = GyGame
    extensions.GyArtFileMgr = GyArtFileMgr
    extensions.WidgetTypes = enum.IntEnum('WidgetTypes', ['WIDGET_GENERAL', 'WIDGET_ZOOM_CITY'], start=0)
    extensions.team, extensions.players = team, players
    return extensions


class LiveTest(unittest.TestCase):
    def setUp(self):
        self.host = ScreensHost()
        self.ext = game_extensions()
        self.m = load_screens(self.host, self.ext)
        self.screen = self.m.GyGInterfaceScreen('City', 5)
        self.s = self.screen._s

    def w(self, name):
        return self.s.widgets[name]


class ModelMakersTest(LiveTest):
    # Each row: a call that makes widget "W", and the kind, texture, second texture and text it gets.
    ROWS = [
        (lambda s: s.addUnitGraphicQRX('W', 0, 1, 2, 30, 40),
         ('model', 'Art/Units/Warrior.nif', 'Art/Units/Warrior.kfm', '0 0 1 1|Art/Buttons/Warrior.dds')),
        (lambda s: s.addUnitGraphicQRX('W', 1, 1, 2, 30, 40), ('graphic', 'Art/Buttons/Scout.dds', '', '')),
        (lambda s: s.addUnitGraphicQRX('W', -1, 1, 2, 30, 40), ('graphic', '', '', '')),
        (lambda s: s.addUnitGraphicQRX('W', 2, 1, 2, 30, 40),
         ('model', 'Art/Units/Archer_-1_-1.nif', '', '0 0 1 1|Art/Buttons/Archer.dds')),
        (lambda s: s.addBuildingGraphicQRX('W', 0, 1, 2, 30, 40, -1, -1, -1, -20, 30, 1.5, False),
         ('model', 'Art/Buildings/Granary.nif', '', '-20 30 1.5 0|Art/Buttons/Granary.dds')),
        (lambda s: s.addBuildingGraphicQRX('W', -3, 1, 2, 30, 40), ('graphic', '', '', '')),
        (lambda s: s.addImprovementGraphicQRX('W', 0, 1, 2, 30, 40),
         ('model', 'Art/Improvements/Farm.nif', '', '0 0 1 1|Art/Buttons/Farm.dds')),
        (lambda s: s.addBonusGraphicQRX('W', 0, 1, 2, 30, 40, -1, -1, -1, 0, 0, 0.25),
         ('model', 'Art/Bonus/Wheat.nif', '', '0 0 0.25 1|Art/Buttons/Wheat.dds')),
        (lambda s: s.addReligionMovieWidgetQRX('W', 'Art/Movies/Religion/Founding.nif', 1, 2, 30, 40),
         ('model', 'Art/Movies/Religion/Founding.nif', '', '0 0 1 1|')),
    ]

    def test_each_maker_fills_kind_textures_and_text(self):
        for call, (kind, tex, tex2, text) in self.ROWS:
            with self.subTest(expected=(kind, tex, text)):
                call(self.screen)
                w = self.w('W')
                self.assertEqual((w.kind, w.tex, w.tex2, w.text), (kind, tex, tex2, text))
                self.assertEqual((w.mode, w.x, w.y, w.w, w.h), ('abs', 1, 2, 30, 40))

    def test_a_specific_unit_takes_its_owners_era_and_art_style(self):
        class Unit(object):
            def getOwner(self):
                return 0

            def getUnitType(self):
                return 2

            def getButton(self):
                return 'Art/Buttons/Mine.dds'
        self.screen.addSpecificUnitGraphicQRX('W', Unit(), 1, 2, 3, 4)
        self.assertEqual((self.w('W').tex, self.w('W').text), ('Art/Units/Archer_2_5.nif', '0 0 1 1|Art/Buttons/Mine.dds'))

    def test_plot_and_model_graphics_are_reported_once_and_make_nothing(self):
        self.screen.addPlotGraphicQRX('W', 1, 2)
        self.screen.addModelGraphicQRX('W', 'a.nif')
        self.screen.addPlotGraphicQRX('W', 1, 2)
        self.assertEqual(self.host.reported, ['GyGInterfaceScreen.addPlotGraphicQRX',
                                              'GyGInterfaceScreen.addModelGraphicQRX'])
        self.assertNotIn('W', self.s.widgets)


class FlagTest(LiveTest):
    def test_flags_take_the_civilizations_texture_and_the_players_primary_colour(self):
        self.screen.addFlagWidgetQRX('F', 1, 2, 30, 40, 0)
        self.screen.addFlagWidgetQRX('White', 1, 2, 30, 40, 1)
        self.assertEqual((self.w('F').kind, self.w('F').tex, self.w('F').color),
                         ('flag', 'Art/Flags/Red.dds', (0.2, 0.4, 0.6, 1.0)))
        self.assertEqual((self.w('White').tex, self.w('White').color), ('opaque:Art/Flags/White.dds', (1.0, 0.0, 0.0, 1.0)))

    def test_a_player_that_cannot_be_read_leaves_the_flag_bare(self):
        self.screen.addFlagWidgetQRX('F', 1, 2, 30, 40, 7)
        self.assertEqual((self.w('F').kind, self.w('F').tex, self.w('F').color), ('flag', '', None))


class MovieTest(LiveTest):
    def test_a_playable_movie_becomes_the_movie_widget_with_a_normalised_path(self):
        self.host.answers['movie_playable'] = True
        self.screen.playMovie('Art/Movies/Intro.MP4', 10, 20, 300, 200)
        w = self.w('VRNMovie')
        self.assertEqual((w.kind, w.tex, w.mode, w.x, w.y, w.w, w.h),
                         ('movie', 'art\\movies\\intro.mp4', 'abs', 10, 20, 300, 200))
        self.assertEqual(self.host.called('movie_playable'), [('art\\movies\\intro.mp4',)])
        self.screen.playMovie('Art/Movies/Intro.mp4')
        self.assertEqual(self.w('VRNMovie').mode, 'full')

    def test_a_movie_that_cannot_play_shows_the_wonder_that_names_it(self):
        self.host.answers['movie_playable'] = False
        self.screen.playMovie('art/movies/wonders/temple.mp4', 10, 20, 300, 200)
        w = self.w('VRNMovieStandIn')
        self.assertEqual((w.kind, w.tex, w.text), ('model', 'Art/Buildings/Temple.nif', '-20 30 1 1|Art/Buttons/Temple.dds'))
        self.assertNotIn('VRNMovie', self.s.widgets)

    def test_nothing_shows_for_an_unplayable_movie_without_a_wonder_or_a_width(self):
        self.host.answers['movie_playable'] = False
        self.screen.playMovie('Art/Movies/Other.mp4', 10, 20, 300, 200)
        self.screen.playMovie('art/movies/wonders/temple.mp4')
        self.screen.playMovie('')
        self.assertEqual(self.s.widgets, {})


class LeaderheadTest(LiveTest):
    def test_a_gesture_asked_before_the_widget_is_made_again_reaches_its_text_for_the_same_leader(self):
        self.screen.addLeaderheadQRX('L', 3, 2, 0, 0, 100, 100)
        self.screen.hide('L')
        self.s.remove('L')
        self.screen.performLeaderheadAction('L', 7)
        self.screen.addLeaderheadQRX('L', 3, 2, 0, 0, 100, 100)
        self.assertEqual(self.w('L').text, '2 7 1')
        self.screen.addLeaderheadQRX('L', 4, 1, 0, 0, 100, 100)
        self.assertEqual(self.w('L').text, '1 -1 0')

    def test_a_gesture_without_a_record_is_replaced_when_the_widget_is_made(self):
        self.screen.performLeaderheadAction('New', 6)
        self.assertEqual(self.m._heads['New'], [-1, 6, 1])
        self.screen.addLeaderheadQRX('New', 2, 3, 0, 0, 10, 10)
        self.assertEqual(self.w('New').text, '3 -1 0')

    def test_the_mood_keeps_the_gesture_and_its_count(self):
        self.screen.addLeaderheadQRX('L', 3, 2, 0, 0, 100, 100)
        self.screen.performLeaderheadAction('L', 6)
        self.screen.performLeaderheadAction('L', 7)
        self.screen.setLeaderheadMood('L', 4)
        self.assertEqual(self.w('L').text, '4 7 2')


class ScreenMinimapTest(LiveTest):
    def setUp(self):
        super().setUp()
        self.now = [100.0]
        # The clock is read where the minimap's flashes are kept.
        self.m.vrnscreens_scenes._clock = lambda: self.now[0]
        self.screen.initMinimap(10, 110, 20, 80, 0)

    def mm(self):
        return self.s.mm

    def test_colours_pack_red_lowest_and_a_zero_alpha_removes_the_plot(self):
        self.screen.setMinimapColor(0, 3, 4, 0, 1.0)
        self.screen.setMinimapColor(0, 5, 6, 1, 0.5)
        self.assertEqual(self.mm().colors, {(3, 4): 0xFF0000FF, (5, 6): 0x3FFF0000})
        version = self.mm().version
        self.screen.setMinimapColor(0, 3, 4, 1, 0.0)
        self.assertNotIn((3, 4), self.mm().colors)
        self.assertGreater(self.mm().version, version)
        version = self.mm().version
        self.screen.setMinimapColor(0, 9, 9, -1, 1.0)
        self.screen.setMinimapColor(0, 9, 9, 12, 1.0)
        self.assertEqual(self.mm().version, version)

    def test_flashes_end_at_their_time_and_without_one_only_when_cleared(self):
        self.screen.minimapFlashPlot(1, 1, 0, 0)
        self.screen.minimapFlashPlot(2, 2, 0, 2)
        self.now[0] += 1.9
        self.screen.updateMinimap()
        self.assertEqual(sorted(self.mm().flash), [(1, 1), (2, 2)])
        self.now[0] += 0.2
        self.screen.updateMinimap()
        self.assertEqual(sorted(self.mm().flash), [(1, 1)])
        version = self.mm().version
        self.screen.minimapClearAllFlashingTiles()
        self.assertEqual(self.mm().flash, {})
        self.assertGreater(self.mm().version, version)
        version = self.mm().version
        self.screen.minimapClearAllFlashingTiles()
        self.assertEqual(self.mm().version, version)

    def test_minimap_changes_move_the_shared_counter_and_not_the_display_version(self):
        other = self.m.GyGInterfaceScreen('Other', 6)
        before = self.m.version()
        self.screen.updateMinimapColorFromMap(0, 0.6)
        other.updateMinimapColorFromMap(0, 0.3)
        self.screen.setMinimapMode(2)
        self.assertEqual(self.m.version(), before)
        self.assertEqual((self.mm().territory, self.mm().mode), (0.6, 2))
        self.assertEqual(other._s.mm.version, self.m._mmVersion[0])
        self.assertLess(self.mm().version, other._s.mm.version)

    def test_a_replays_map_size_is_kept_and_an_unknown_one_is_the_games(self):
        class Replay(object):
            def getMapWidth(self):
                return 40

            def getMapHeight(self):
                return 24
        self.screen.setMinimapMap(Replay(), 1, 2, 3, 4, 0)
        self.assertEqual((self.s.minimap, self.mm().size), ((1, 3, 2, 4), (40, 24)))
        self.screen.setMinimapMap(object(), 1, 2, 3, 4, 0)
        self.assertIsNone(self.mm().size)


class SpaceshipTest(LiveTest):
    def scene(self):
        w = self.w('VRNSpaceShipScene')
        self.assertEqual((w.kind, w.tex, w.tex2), ('model', 'art/interface/screens/spaceship/launchpad.nif',
                                                   'art/interface/screens/spaceship/launchpad.kfm'))
        self.assertTrue(w.text.startswith('0 0 1 1||'))
        return w.text[len('0 0 1 1||'):].split(';')

    RESTING = ['2000:e', '3000:e', '4000:e', '5000:e', '6000:e', '7000:e', '8100:e', '8200:e', '8300:e', '8400:e',
               '8500:e']

    def test_without_built_parts_the_pad_shows_resting_clips_and_the_looping_camera(self):
        self.screen.setLabel('Title', '', 'Spaceship', 1, 0, 0, 0)
        self.screen.setSpaceShip(0)
        self.assertEqual(self.scene(), ['camera=Spacecraft Camera', '1000:l'] + self.RESTING)
        self.assertEqual(self.s.order[0], 'VRNSpaceShipScene')
        self.assertEqual((self.w('VRNSpaceShipScene').seq, self.w('VRNSpaceShipScene').w), (0, 1024))

    def test_built_parts_show_their_clips_by_count_kind_and_casing(self):
        team = self.ext.team
        team.counts = {CASING: 2, THRUSTERS: 2, COCKPIT: 1}
        team.arts = {(CASING, 0): 0, (CASING, 1): 2, (THRUSTERS, 0): 0, (THRUSTERS, 1): 0}
        team.defaults = {COCKPIT: 1}
        self.screen.setSpaceShip(0)
        entries = self.scene()
        # Thrusters by count, the cockpit pending with its default kind, the casing by instance and kind.
        self.assertEqual(entries[entries.index('2000:e') + 1:entries.index('2000:e') + 3], ['2011:e', '2021:e'])
        self.assertIn('4015:l', entries)
        self.assertEqual(entries[-2:], ['8111:e', '8231:e'])

    def test_finalize_gives_pending_parts_their_default_and_brings_them_on(self):
        team = self.ext.team
        team.counts = {COCKPIT: 1}
        self.screen.setSpaceShip(0)
        self.screen.spaceShipFinalize()
        self.assertEqual(team.arts, {(COCKPIT, 0): 0})
        self.assertIn('4010:o', self.scene())

    def test_launch_asks_the_host_and_moves_the_camera(self):
        self.screen.setSpaceShip(0)
        self.screen.spaceShipLaunch()
        entries = self.scene()
        self.assertEqual(entries[:2], ['camera=Spacecraft Camera', '1001:o'])
        self.assertEqual(entries[-2:], ['3031:l', '3041:l'])
        self.assertEqual(self.host.called('spaceship_launch'), [(3,)])

    def test_zoom_takes_the_parts_camera_and_the_casing_its_last_instance(self):
        self.ext.team.counts = {CASING: 3}
        self.screen.setSpaceShip(0)
        self.screen.spaceShipZoom(COCKPIT)
        self.assertEqual(self.scene()[1], '1100:o')
        self.screen.spaceShipZoom(CASING)
        self.assertEqual(self.scene()[1], '300:o')
        self.screen.spaceShipZoom(7)
        self.assertEqual(self.scene()[1], '2000:e')

    def test_kind_changes_cycle_through_three_and_need_a_built_part(self):
        team = self.ext.team
        self.assertFalse(self.screen.spaceShipCanChangeType(COCKPIT))
        team.counts = {COCKPIT: 1, THRUSTERS: 1}
        self.assertTrue(self.screen.spaceShipCanChangeType(COCKPIT))
        self.assertFalse(self.screen.spaceShipCanChangeType(THRUSTERS))
        for expected in (1, 2, 0):
            self.screen.spaceShipChangeType(COCKPIT)
            self.assertEqual(team.defaults[COCKPIT], expected)

    def test_a_game_without_spaceship_parts_makes_no_scene(self):
        self.ext = game_extensions(projects=['PROJECT_MANHATTAN'])
        self.m = load_screens(self.host, self.ext)
        screen = self.m.GyGInterfaceScreen('Space', 5)
        screen.setSpaceShip(0)
        self.assertEqual(screen._s.widgets, {})


class CitySelectionTest(LiveTest):
    def setUp(self):
        super().setUp()
        self.screen.addTableControlQRX('T', 2, 0, 0, 200, 200, True, True, 16, 16, 0)
        zoom = int(self.ext.WidgetTypes.WIDGET_ZOOM_CITY)
        for row, (text, wt, d1, d2) in enumerate([('Belmor', zoom, 0, 9), ('x Arden y', -1, -1, -1),
                                                  ('Nowhere', zoom, 0, 77)]):
            self.screen.appendTableRow('T')
            self.screen.setTableText('T', 0, row, 'c', '', wt, d1, d2)
            self.screen.setTableText('T', 1, row, text)
        self.host.answers['ui_city_selected'] = True

    def test_picked_rows_select_their_cities_once_until_the_player_changes_them(self):
        self.w('T').picked = frozenset([1, 0])
        self.screen.updateAppropriateCitySelection('T', 3, 1)
        self.assertEqual(self.host.called('ui_add_city'), [(0, 9, False), (0, 4, False)])
        self.assertEqual(len(self.host.called('ui_clear_cities')), 1)
        self.screen.updateAppropriateCitySelection('T', 3, 1)
        self.assertEqual(len(self.host.called('ui_clear_cities')), 1)
        self.host.answers['ui_city_selected'] = lambda owner, city: city != 4
        self.screen.updateAppropriateCitySelection('T', 3, 1)
        self.assertEqual(len(self.host.called('ui_clear_cities')), 2)

    def test_rows_beyond_the_count_and_rows_naming_no_city_select_nothing(self):
        self.w('T').picked = frozenset([1, 2])
        self.screen.updateAppropriateCitySelection('T', 1, 1)
        self.screen.updateAppropriateCitySelection('Missing', 3, 1)
        self.assertEqual(self.host.called('ui_clear_cities'), [])
        self.w('T').picked = frozenset([2])
        self.screen.updateAppropriateCitySelection('T', 3, 0)
        self.assertEqual(self.host.called('ui_clear_cities'), [])


if __name__ == '__main__':
    unittest.main()
