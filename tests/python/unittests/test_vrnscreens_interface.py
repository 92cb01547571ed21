import enum
import unittest

from screens_host import load_screens, screens_extensions


class Thing(object):
    """A game object the fake game core hands out: a city, unit, plot or player."""

    def __init__(self, **values):
        self.__dict__.update(values)

    def isNone(self):
        return self.__dict__.get('none', False)

    def getOwner(self):
        return self.owner

    def getID(self):
        return self.id

    def getX(self):
        return self.x

    def getY(self):
        return self.y


def extensions():
    gk = screens_extensions()
    gk.InterfaceVisibility = enum.IntEnum('InterfaceVisibility', ['INTERFACE_SHOW', 'INTERFACE_HIDE'], start=0)
    gk.InterfaceModeTypes = enum.IntEnum('InterfaceModeTypes', ['SELECTION', 'GO_TO'], start=0)
    gk.EndTurnButtonStates = enum.IntEnum('EndTurnButtonStates', ['END_TURN_GO', 'END_TURN_OVER'], start=0)
    gk.OrderTypes = enum.IntEnum('OrderTypes', ['ORDER_TRAIN', 'ORDER_CONSTRUCT'], start=0)
    gk.InterfaceMessageTypes = enum.IntEnum('InterfaceMessageTypes',
                                            ['MESSAGE_TYPE_INFO', 'MESSAGE_TYPE_DISPLAY_ONLY'], start=0)
    units = [Thing(owner=0, id=1, invisible=False), Thing(owner=1, id=2, invisible=True)]
    for unit in units:
        unit.isInvisible = lambda team, debug, unit=unit: unit.invisible
    plot = Thing(x=3, y=4, getNumUnits=lambda: 2, getUnit=lambda i: units[i], getPoint=lambda: Thing(x=30.0, y=40.0))

    class GyMap(object):
        def plot(self, x, y):
            return plot if (x, y) == (3, 4) else Thing(none=True, x=x, y=y)

    class GyGame(object):
        def getActiveTeam(self):
            return 0

    class Context(gk.GyGlobalContext):
        def getPlayer(self, owner):
            return Thing(getCity=lambda i: Thing(owner=owner, id=i, kind='city'),
                         getUnit=lambda i: Thing(owner=owner, id=i, kind='unit'))

        def getInfoTypeForString(self, name):
            return {'COLOR_RED': 0}.get(name, -1)

    class GyUserProfile(object):
        pass

    gk.GyMap, gk.GyGame, gk.GyGlobalContext, gk.GyUserProfile = GyMap, GyGame, Context, GyUserProfile
    gk.plot = plot
    return gk


class ClassesTest(unittest.TestCase):
    def setUp(self):
        self.m = load_screens(extensions=extensions())
        self.host = self.m.host
        self.gk = self.m.extensions
        self.ui = self.m.GyInterface()

    def answer(self, **answers):
        self.host.answers.update(answers)


class InterfaceTest(ClassesTest):
    # (method and arguments, vrnhost answers, the vrnhost call expected or None, the answer expected)
    FORWARDS = [
        (('isDirty', 3), {'ui_is_dirty': True}, ('ui_is_dirty', 3), True),
        (('setDirty', 2.0, 1), {}, ('ui_set_dirty', 2, True), None),
        (('makeInterfaceDirty',), {}, ('ui_make_dirty',), None),
        (('setShowInterface', 1), {}, ('ui_set_show_interface', 1), None),
        (('setInterfaceMode', 1), {}, ('ui_set_interface_mode', 1), None),
        (('isCityScreenUp',), {'ui_city_screen_up': True}, ('ui_city_screen_up',), True),
        (('isLeftMouseDown',), {'ui_mouse_buttons': (1, 0)}, ('ui_mouse_buttons',), True),
        (('isRightMouseDown',), {'ui_mouse_buttons': (1, 0)}, ('ui_mouse_buttons',), False),
        (('altKey',), {'ui_key': True}, ('ui_key', 2), True),
        (('getHelpString',), {'ui_help_string': 'help'}, ('ui_help_string',), 'help'),
        (('setWorldBuilder', 1), {}, ('ui_set_world_builder', True), None),
        (('isOneCitySelected',), {'ui_city_selection': True}, ('ui_city_selection',), True),
        (('clearSelectedCities',), {}, ('ui_clear_cities',), None),
        (('getLengthSelectionList',), {'ui_selection_length': 3}, ('ui_selection_length',), 3),
        (('clearSelectionList',), {}, ('ui_clear_selection',), None),
        (('canCreateGroup',), {'ui_can_create_group': True}, ('ui_can_create_group',), True),
        (('canHandleAction', 5), {'ui_can_handle_action': True}, ('ui_can_handle_action', 5, False), True),
        (('shouldShowAction', 5), {'ui_can_handle_action': False}, ('ui_can_handle_action', 5, True), False),
        (('getActionsToShow',), {'ui_actions_to_show': [1, 2]}, ('ui_actions_to_show',), (1, 2)),
        (('lookAtCityBuilding', 4, 9), {}, ('ui_look_at_city', 4), None),
        (('getNumOrdersQueued',), {'ui_orders': 2}, ('ui_orders',), 2),
        (('getOrderNodeData2', 1), {'ui_order': (1, 7, 8, True)}, ('ui_order', 1), 8),
        (('getOrderNodeSave', 1), {'ui_order': (1, 7, 8, True)}, ('ui_order', 1), True),
        (('getPlotListOffset',), {'ui_plot_list_offset': 4}, ('ui_plot_list_offset',), 4),
        (('shouldDisplayEndTurn',), {'ui_end_turn_message': True}, ('ui_end_turn_message',), True),
        (('shouldDisplayWaitingOthers',), {'ui_turn_active': True}, ('ui_turn_active',), False),
        (('shouldShowResearchButtons',), {'ui_should_show_research': True}, ('ui_should_show_research',), True),
        (('addCombatMessage', 2, b'hit'), {}, ('ui_add_combat_message', 2, 'hit'), None),
        (('playGeneralSound', 'AS2D_X', 1), {}, ('audio_play', 'AS2D_X'), None),
        (('playAdvisorSound', b'AS2D_Y'), {}, ('audio_play', 'AS2D_Y'), None),
        (('playGeneralSoundByID', 12), {}, ('audio_play_id', 12, 1), None),
        (('getPlotListColumn',), {'ui_plot_list_column': 0}, ('ui_plot_list_column',), 0),
        (('shouldDisplayEndTurnButton',), {}, None, True),
        (('isScoresMinimized',), {}, None, False),
        (('countEntities', 3), {}, None, 0),
        (('DoSoundtrack', 'x'), {}, None, True),
        (('noTechSplash',), {}, None, True),
        (('getInterfacePlotUnit',), {}, None, None),
    ]

    def test_methods_forward_to_vrnhost(self):
        for index, (call, answers, expected, result) in enumerate(self.FORWARDS):
            with self.subTest(row=index, call=call):
                self.host.calls[:] = []
                self.host.answers = dict(answers)
                self.assertEqual(getattr(self.ui, call[0])(*call[1:]), result)
                self.assertEqual(self.host.calls[:1], [expected] if expected else [])

    def test_enums_wrap_the_answers(self):
        self.answer(ui_show_interface=1, ui_interface_mode=1, ui_end_turn_state=0, ui_order=(1, 0, 0, False))
        self.assertIs(self.ui.getShowInterface(), self.gk.InterfaceVisibility.INTERFACE_HIDE)
        self.assertIs(self.ui.getInterfaceMode(), self.gk.InterfaceModeTypes.GO_TO)
        self.assertIs(self.ui.getEndTurnState(), self.gk.EndTurnButtonStates.END_TURN_GO)
        self.assertIs(self.ui.getOrderNodeType(0), self.gk.OrderTypes.ORDER_CONSTRUCT)

    def test_selection_reads_the_game_objects(self):
        self.answer(ui_head_unit=(-1, 0), ui_head_city=(-1, 0), ui_selection_plot=(-1, -1))
        self.assertIsNone(self.ui.getHeadSelectedUnit())
        self.assertFalse(self.ui.canSelectHeadUnit())
        self.assertIsNone(self.ui.getHeadSelectedCity())
        self.assertIsNone(self.ui.getSelectionPlot())
        self.assertEqual(self.ui.getNumVisibleUnits(), 0)
        self.answer(ui_head_unit=(2, 7), ui_head_city=(1, 3), ui_selection_plot=(3, 4), ui_selection_unit=(0, 9))
        unit = self.ui.getHeadSelectedUnit()
        self.assertEqual((unit.kind, unit.owner, unit.id), ('unit', 2, 7))
        self.assertEqual((self.ui.getSelectionUnit(1).id, self.host.called('ui_selection_unit')[-1]), (9, (1,)))
        city = self.ui.getHeadSelectedCity()
        self.assertEqual((city.kind, city.owner, city.id), ('city', 1, 3))
        self.assertIs(self.ui.getSelectionPlot(), self.gk.plot)
        self.assertEqual(self.ui.getNumVisibleUnits(), 1)
        self.ui.selectCity(city, 1)
        self.ui.selectCity(None)
        self.ui.selectCity(Thing(none=True))
        self.assertEqual(self.host.called('ui_select_city'), [(1, 3, True)])
        self.assertEqual(len(self.host.called('ui_clear_cities')), 2)
        self.ui.selectUnit(unit, 1, 0)
        self.ui.insertIntoSelectionList(unit, True, False, True)
        self.ui.selectGroup(unit, True, False, False)
        self.assertEqual(self.host.called('ui_select_unit'), [(2, 7, True, False)])
        self.assertEqual(self.host.called('ui_insert_selection'), [(2, 7, True, False, True)])
        self.assertEqual(self.host.called('ui_select_group'), [(2, 7, True, False, False)])
        self.answer(ui_city_selected=True)
        self.assertTrue(self.ui.isCitySelected(city))
        self.assertFalse(self.ui.isCitySelected(None))

    def test_unit_model_only_with_a_head_unit_and_no_city_screen(self):
        self.answer(ui_display_unit_model=True, ui_head_unit=(0, 1), ui_city_screen_up=True)
        self.assertFalse(self.ui.shouldDisplayUnitModel())
        self.answer(ui_city_screen_up=False)
        self.assertTrue(self.ui.shouldDisplayUnitModel())
        self.answer(ui_head_unit=(-1, 0))
        self.assertFalse(self.ui.shouldDisplayUnitModel())

    def test_plot_units_are_cached_without_the_invisible(self):
        self.ui.cacheInterfacePlotUnits(self.gk.plot)
        other = self.m.GyInterface()
        self.assertEqual(other.getNumCachedInterfacePlotUnits(), 1)
        self.assertEqual(other.getCachedInterfacePlotUnit(0).id, 1)
        self.assertIsNone(other.getCachedInterfacePlotUnit(1))
        self.ui.cacheInterfacePlotUnits(None)
        self.assertEqual(other.getNumCachedInterfacePlotUnits(), 0)
        self.ui.setCityTabSelectionRow(2)
        self.assertEqual(other.getCityTabSelectionRow(), 2)

    def test_messages(self):
        self.ui.addMessage(1, 0, 5, b'Built', 'AS2D_BUILD', 2, 'icon.dds', 3, 4, 5, True, False)
        self.ui.addImmediateMessage('Saved')
        self.assertEqual(self.host.called('ui_add_message'), [
            (1, False, 5, 'Built', 'AS2D_BUILD', 2, 'icon.dds', 3, 4, 5, True, False),
            (-1, True, -1, 'Saved', '', 1, '', -1, -1, -1, False, False)])

    def test_sounds_at_plots(self):
        self.ui.playGeneralSoundAtPlot('AS3D_X', self.gk.plot)
        self.ui.playGeneralSoundAtPlot('AS3D_X', Thing(none=True))
        self.assertEqual(self.host.called('audio_play_at'), [('AS3D_X', 3, 4)])
        self.assertEqual(self.host.called('audio_play'), [('AS3D_X',)])

    def test_mouse_and_screens(self):
        self.m.setMouse(12, 34)
        self.assertEqual((self.ui.getMousePos().x, self.ui.getMousePos().y), (12, 34))
        self.answer(ui_mouse_plot=(3, 4))
        self.assertIs(self.ui.getMouseOverPlot(), self.gk.plot)
        self.m.GyGInterfaceScreen('X', 12).showScreen()
        self.assertEqual((self.ui.isScreenUp(12), self.ui.isScreenUp(13)), (True, False))
        self.assertEqual(self.ui.determineWidth('abc'), 21)

    def test_missing_methods_are_reported_once_except_for_sound(self):
        for _ in range(3):
            self.assertEqual(self.ui.somethingNew(1), 0)
            self.assertEqual(self.m.GyAudioGame().somethingNew(), 0)
        self.assertEqual(self.host.reported, ['GyInterface.somethingNew'])
        with self.assertRaises(AttributeError):
            getattr(self.ui, '__iter__')


class SoundTest(ClassesTest):
    def test_sounds_by_name_and_id(self):
        audio = self.m.GyAudioGame()
        self.assertEqual(audio.Play2DSound('AS2D_A'), 0)
        audio.Play3DSound(b'AS3D_B', 1, 2)
        audio.Play2DSoundWithId(5)
        audio.Play3DSoundWithId(6, 0, Thing(x=120.0, y=-60.0, z=0.0))
        audio.Play3DSoundWithId(7)
        self.assertEqual(self.host.called('audio_play'), [('AS2D_A',), ('AS3D_B',)])
        self.assertEqual(self.host.called('audio_play_id'), [(5, 1), (6, 4, 120.0, -60.0), (7, 4)])


class GlobeTest(ClassesTest):
    LAYERS = [(0, 'Units', 'TXT_UNITS', 'STYLE_U', 3, True), (2, 'Resources', 'TXT_RES', 'STYLE_R', 1, False)]

    def test_layers_and_options(self):
        self.answer(globe_layers=self.LAYERS, globe_layer=(1, 2), globe_option_name=lambda t, o: 'opt%d%d' % (t, o))
        globe = self.m.GyGlobeLayerManager()
        self.assertEqual(globe.getNumLayers(), 2)
        self.assertEqual((globe.getCurrentLayerID(), globe.getCurrentLayerName()), (1, 'Resources'))
        layer = globe.getLayer(1)
        self.assertEqual((layer.getID(), layer.getType(), layer.getButtonHelpTag(), layer.getNumOptions(),
                          layer.isGlobeviewRequired(), layer.getCurrentOption(), layer.getOptionName(1)),
                         (1, 2, 'TXT_RES', 1, False, 2, 'opt21'))
        self.assertEqual(globe.getLayer(0).getCurrentOption(), 0)
        self.assertIsNone(globe.getLayer(2))
        self.assertEqual((globe.getLayerID(b'Units'), globe.getLayerID('None')), (0, -1))

    def test_failing_calls_give_neutral_answers(self):
        failure = RuntimeError('no game')
        self.answer(globe_layers=failure, globe_layer=failure, globe_up=failure, globe_option_name=failure)
        globe = self.m.GyGlobeLayerManager()
        self.assertEqual((globe.getNumLayers(), globe.getCurrentLayerID(), globe.getCurrentLayer(),
                          globe.getCurrentLayerName(), globe.isGlobeviewUp()), (0, -1, None, '', False))
        layer = self.m._GlobeLayer(0, self.LAYERS[0])
        self.assertEqual((layer.getOptionName(0), layer.getCurrentOption()), ('', 0))
        self.assertFalse(self.m.GyEngine().isGlobeviewUp())


class EngineTest(ClassesTest):
    def test_marks_signs_and_effects(self):
        engine = self.m.GyEngine()
        colour = Thing(r=0.1, g=0.2, b=0.3, a=0.4)
        engine.addColoredPlot(1, 2, colour, 0, 3)
        engine.addColoredPlotAlt(1, 2, 0, 'bad', 'COLOR_RED', 0.5)
        engine.addColoredPlotAlt(1, 2, 0, 1, 'COLOR_NONE', 0.5)
        engine.fillAreaBorderPlotAlt(5, 6, 2, 'COLOR_RED', 1.0)
        self.assertEqual(self.host.called('engine_mark'), [(1, 2, 0.1, 0.2, 0.3, 0.4, 3, False),
                                                           (1, 2, 1.0, 0.0, 0.0, 0.5, 0, False),
                                                           (5, 6, 1.0, 0.0, 0.0, 1.0, 2, True)])
        engine.clearColoredPlots(None)
        engine.clearAreaBorderPlots(4)
        self.assertEqual(self.host.called('engine_clear'), [(-1, False), (4, True)])
        plot = self.gk.plot
        engine.addSign(plot, 1, 'Here')
        engine.addLandmark(plot, 'Hill')
        engine.removeSign(plot, 1)
        engine.removeLandmark(plot)
        self.assertEqual(self.host.called('engine_sign'), [(3, 4, 1, 'Here'), (3, 4, -1, 'Hill')])
        self.assertEqual(self.host.called('engine_unsign'), [(3, 4, 1, False), (3, 4, -1, True)])
        self.answer(engine_signs=[(3, 4, 1, 'Here')])
        sign = engine.getSignByIndex(0)
        self.assertEqual((engine.getNumSigns(), sign.getPlayerType(), sign.getCaption()), (1, 1, 'Here'))
        self.assertIs(sign.getPlot(), plot)
        self.assertIsNone(engine.getSignByIndex(1))
        engine.triggerEffect(3, Thing(x=1, y=2, z=3), 90)
        engine.triggerEffect(3, (1, 2, 3))
        self.assertEqual(self.host.called('engine_effect'), [(3, 1.0, 2.0, 3.0, 90.0)])
        engine.setUnitFlagVisibility(0)
        self.assertEqual((engine.getUnitFlagVisibility(), self.m.GyEngine().getCityBillboardVisibility()),
                         (False, True))


class CameraAndProfileTest(ClassesTest):
    def test_camera_looks_at_points_and_ignores_errors(self):
        camera = self.m.GyCamera()
        camera.JustLookAtPlot(self.gk.plot)
        camera.LookAt(Thing(x=1, y=2), 5)
        camera.JustLookAt(object())
        self.answer(camera_look_at=RuntimeError('no window'))
        camera.SimpleLookAt(Thing(x=1, y=2))
        self.assertEqual(self.host.called('camera_look_at'), [(30.0, 40.0), (1.0, 2.0), (1.0, 2.0)])
        self.assertEqual((camera.GetZoom(), camera.GetBasePitch()), (1.0, 0.0))

    def test_profile_patches_and_the_clock(self):
        profile = self.gk.GyUserProfile()
        self.m.setResolution(1280, 800)
        self.assertEqual((profile.getGrid(), profile.getScores(), profile.getResolution(),
                          profile.getResolutionString(0)), (False, True, 0, '1280x800'))
        self.assertRegex(self.gk.getClockText(), r'^\d\d:\d\d$')
        for name in ('GyInterface', 'GyGlobeLayerManager', 'GyAudioGame', 'GyEngine', 'GyCamera'):
            self.assertIs(getattr(self.gk, name), getattr(self.m, name))


if __name__ == '__main__':
    unittest.main()
