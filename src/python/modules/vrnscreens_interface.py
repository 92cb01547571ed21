# The interface, sound, globe, engine and camera classes the scripts expect of the engine. Almost every
# method asks vrnhost afresh: the state lives in the host.
import time

import vrnhost
import GkPythonExtensions as _gk
from vrnscreens_widgets import _int, _log, _mouse, _resolution, _screens, _str, _text, _unknownMethod
from vrnscreens_layout import _textWidth


class _Reporting(object):
    """Answers a method it lacks with 0, reported once as the class name, a point and the method name."""
    _silent = False

    def __init__(self, *args, **kwargs):
        pass

    def __getattr__(self, name):
        if name.startswith('__'):
            raise AttributeError(name)
        if not type(self)._silent:
            _log(type(self).__name__ + '.' + name)
        return _unknownMethod


class _Point(object):
    def __init__(self, x, y):
        self.x, self.y = x, y


def _isNone(thing):
    return thing is None or thing.isNone()


def _unitOf(owner, unitId):
    if owner < 0:
        return None
    return _gk.GyGlobalContext().getPlayer(owner).getUnit(unitId)


def _plotAt(x, y):
    return _gk.GyMap().plot(x, y)


def _visibleUnits(plot):
    if _isNone(plot):
        return []
    team = _gk.GyGame().getActiveTeam()
    units = [plot.getUnit(index) for index in range(plot.getNumUnits())]
    return [unit for unit in units if not _isNone(unit) and not unit.isInvisible(team, False)]


def _false(*args, **kwargs):
    return False


def _true(*args, **kwargs):
    return True


def _none(*args, **kwargs):
    return None


class GyInterface(_Reporting):
    _plotUnits = []
    _cityTab = 0

    def getMousePos(self):
        return _Point(_mouse[0], _mouse[1])

    def isDirty(self, eDirty):
        return vrnhost.ui_is_dirty(int(eDirty))

    def setDirty(self, eDirty, bDirty):
        vrnhost.ui_set_dirty(int(eDirty), bool(bDirty))

    def makeInterfaceDirty(self):
        vrnhost.ui_make_dirty()

    def getShowInterface(self):
        return _gk.InterfaceVisibility(vrnhost.ui_show_interface())

    def setShowInterface(self, eVisibility):
        vrnhost.ui_set_show_interface(int(eVisibility))

    def getInterfaceMode(self):
        return _gk.InterfaceModeTypes(vrnhost.ui_interface_mode())

    def setInterfaceMode(self, eMode):
        vrnhost.ui_set_interface_mode(int(eMode))

    def isCityScreenUp(self):
        return vrnhost.ui_city_screen_up()

    def isScreenUp(self, iEnumVal):
        screen = _screens.get(iEnumVal)
        return screen is not None and screen.shown

    def isLeftMouseDown(self):
        return bool(vrnhost.ui_mouse_buttons()[0])

    def isRightMouseDown(self):
        return bool(vrnhost.ui_mouse_buttons()[1])

    def getMouseOverPlot(self):
        x, y = vrnhost.ui_mouse_plot()
        return _plotAt(x, y)

    def shiftKey(self):
        return vrnhost.ui_key(0)

    def ctrlKey(self):
        return vrnhost.ui_key(1)

    def altKey(self):
        return vrnhost.ui_key(2)

    def getHelpString(self):
        return vrnhost.ui_help_string()

    def determineWidth(self, szBuffer):
        return _textWidth(_text(szBuffer), -1)

    def setWorldBuilder(self, bOn):
        vrnhost.ui_set_world_builder(bool(bOn))

    noTechSplash = _true

    # Cities and units.

    def isCitySelection(self):
        return vrnhost.ui_city_selection()

    isOneCitySelected = isCitySelection

    def getHeadSelectedCity(self):
        owner, cityId = vrnhost.ui_head_city()
        if owner < 0:
            return None
        return _gk.GyGlobalContext().getPlayer(owner).getCity(cityId)

    def selectCity(self, pCity, bTestProduction=False):
        if _isNone(pCity):
            vrnhost.ui_clear_cities()
        else:
            vrnhost.ui_select_city(pCity.getOwner(), pCity.getID(), bool(bTestProduction))

    def addSelectedCity(self, pCity, bToggle=False):
        if not _isNone(pCity):
            vrnhost.ui_add_city(pCity.getOwner(), pCity.getID(), bool(bToggle))

    def clearSelectedCities(self):
        vrnhost.ui_clear_cities()

    def isCitySelected(self, pCity):
        return not _isNone(pCity) and vrnhost.ui_city_selected(pCity.getOwner(), pCity.getID())

    def getHeadSelectedUnit(self):
        return _unitOf(*vrnhost.ui_head_unit())

    def getSelectionUnit(self, iIndex=0):
        return _unitOf(*vrnhost.ui_selection_unit(int(iIndex)))

    def getLengthSelectionList(self):
        return vrnhost.ui_selection_length()

    def mirrorsSelectionGroup(self):
        return vrnhost.ui_mirrors_selection_group()

    def getSelectionPlot(self):
        x, y = vrnhost.ui_selection_plot()
        return None if x < 0 else _plotAt(x, y)

    def selectUnit(self, pUnit, bClear, bToggle, bSound=False):
        vrnhost.ui_select_unit(pUnit.getOwner(), pUnit.getID(), bool(bClear), bool(bToggle))

    def selectGroup(self, pUnit, bShift, bCtrl, bAlt):
        vrnhost.ui_select_group(pUnit.getOwner(), pUnit.getID(), bool(bShift), bool(bCtrl), bool(bAlt))

    def clearSelectionList(self):
        vrnhost.ui_clear_selection()

    def insertIntoSelectionList(self, pUnit, bClear, bToggle, bGroup, bSound=False):
        vrnhost.ui_insert_selection(pUnit.getOwner(), pUnit.getID(), bool(bClear), bool(bToggle), bool(bGroup))

    def canSelectHeadUnit(self):
        return vrnhost.ui_head_unit()[0] >= 0

    def canCreateGroup(self):
        return vrnhost.ui_can_create_group()

    def canDeleteGroup(self):
        return vrnhost.ui_can_delete_group()

    def canHandleAction(self, iAction, bTestVisible=False):
        return vrnhost.ui_can_handle_action(int(iAction), bool(bTestVisible))

    def shouldShowAction(self, iAction):
        return vrnhost.ui_can_handle_action(int(iAction), True)

    def getActionsToShow(self):
        return tuple(vrnhost.ui_actions_to_show())

    def lookAtCityOffset(self, iCity):
        vrnhost.ui_look_at_city(int(iCity))

    def lookAtCityBuilding(self, iCity, iBuilding):
        vrnhost.ui_look_at_city(int(iCity))

    # The head city's production queue and the plot list.

    def getNumOrdersQueued(self):
        return vrnhost.ui_orders()

    def getOrderNodeType(self, iNode):
        return _gk.OrderTypes(vrnhost.ui_order(int(iNode))[0])

    def getOrderNodeData1(self, iNode):
        return vrnhost.ui_order(int(iNode))[1]

    def getOrderNodeData2(self, iNode):
        return vrnhost.ui_order(int(iNode))[2]

    def getOrderNodeSave(self, iNode):
        return vrnhost.ui_order(int(iNode))[3]

    def cacheInterfacePlotUnits(self, pPlot):
        GyInterface._plotUnits = _visibleUnits(pPlot)

    def getNumCachedInterfacePlotUnits(self):
        return len(GyInterface._plotUnits)

    def getCachedInterfacePlotUnit(self, iIndex):
        index = int(iIndex)
        return GyInterface._plotUnits[index] if 0 <= index < len(GyInterface._plotUnits) else None

    def getNumVisibleUnits(self):
        return len(_visibleUnits(self.getSelectionPlot()))

    getInterfacePlotUnit = _none

    def getPlotListColumn(self):
        return vrnhost.ui_plot_list_column()

    def getPlotListOffset(self):
        return vrnhost.ui_plot_list_offset()

    def getCityTabSelectionRow(self):
        return GyInterface._cityTab

    def setCityTabSelectionRow(self, eIndex):
        GyInterface._cityTab = eIndex

    # End of turn and display questions.

    def getEndTurnState(self):
        return _gk.EndTurnButtonStates(vrnhost.ui_end_turn_state())

    def shouldDisplayEndTurn(self):
        return vrnhost.ui_end_turn_message()

    def shouldDisplayWaitingOthers(self):
        return not vrnhost.ui_turn_active()

    def shouldDisplayFlag(self):
        return vrnhost.ui_display_flag()

    def shouldDisplayUnitModel(self):
        return bool(vrnhost.ui_display_unit_model() and vrnhost.ui_head_unit()[0] >= 0 and
                    not vrnhost.ui_city_screen_up())

    def shouldShowResearchButtons(self):
        return vrnhost.ui_should_show_research()

    shouldDisplayEndTurnButton = shouldShowSelectionButtons = isScoresVisible = _true
    shouldDisplayWaitingYou = shouldDisplayReturn = shouldShowChangeResearchButton = _false
    shouldShowYieldVisibleButton = shouldFlash = isFlashingPlayer = isFlashing = checkFlashUpdate = _false
    isScoresMinimized = isOOSVisible = isNetStatsVisible = isYieldVisibleMode = isFocused = _false
    isFocusedWidget = isInAdvancedStart = isInMainMenu = isUnitFocus = _false

    def countEntities(self, iI):
        return 0

    checkFlashReset = toggleScoresMinimized = toggleScoresVisible = toggleYieldVisibleMode = _none
    toggleBareMapMode = addQuestMessage = stopAdvisorSound = stop2DSound = setSoundSelectionReady = _none
    setBusy = setPausedPopups = exitingToMainMenu = doPing = startTimer = endTimer = _none
    DoSoundtrack = _true

    # Messages and sounds.

    def addMessage(self, iPlayer, bForce, iLength, szString, szSound='', eType=0, szIcon='', eFlashColor=-1,
                   iFlashX=-1, iFlashY=-1, bShowOffScreenArrows=False, bShowOnScreenArrows=False):
        vrnhost.ui_add_message(int(iPlayer), bool(bForce), int(iLength), _text(szString), _str(szSound),
                               _int(eType, 0), _str(szIcon), _int(eFlashColor), _int(iFlashX), _int(iFlashY),
                               bool(bShowOffScreenArrows), bool(bShowOnScreenArrows))

    def addImmediateMessage(self, szString, szSound=''):
        vrnhost.ui_add_message(-1, True, -1, _text(szString), _str(szSound),
                               int(_gk.InterfaceMessageTypes.MESSAGE_TYPE_DISPLAY_ONLY), '', -1, -1, -1, False,
                               False)

    def addCombatMessage(self, iPlayer, szString):
        vrnhost.ui_add_combat_message(int(iPlayer), _text(szString))

    def playGeneralSound(self, szSound, *args):
        vrnhost.audio_play(_str(szSound))

    playAdvisorSound = playGeneralSound

    def playGeneralSoundByID(self, iScriptId, *args):
        vrnhost.audio_play_id(int(iScriptId), 1)

    def playGeneralSoundAtPlot(self, szSound, pPlot, *args):
        if _isNone(pPlot):
            vrnhost.audio_play(_str(szSound))
        else:
            vrnhost.audio_play_at(_str(szSound), pPlot.getX(), pPlot.getY())


# The scripts' sound kinds: 1 asks for a 2D script, 4 for a 3D one.
_SOUND_2D = 1
_SOUND_3D = 4


def _position(args):
    for value in args:
        if hasattr(value, 'x') and hasattr(value, 'y'):
            return float(value.x), float(value.y)
    return None


class GyAudioGame(_Reporting):
    _silent = True

    def Play2DSound(self, szSound, *args):
        vrnhost.audio_play(_str(szSound))
        return 0

    Play3DSound = Play2DSound

    def Play2DSoundWithId(self, iScriptId, *args):
        vrnhost.audio_play_id(int(iScriptId), _SOUND_2D)
        return 0

    def Play3DSoundWithId(self, iScriptId, *args):
        # A 3D sound plays where the script puts it: the point among its arguments, in world units.
        position = _position(args)
        if position is None:
            vrnhost.audio_play_id(int(iScriptId), _SOUND_3D)
        else:
            vrnhost.audio_play_id(int(iScriptId), _SOUND_3D, position[0], position[1])
        return 0


def _guarded(call, fallback, *args):
    try:
        return call(*args)
    except Exception:
        return fallback


class _GlobeLayer(object):
    def __init__(self, index, values):
        self.index = index
        (self.type, self.name, self.helpTag, self.buttonStyle, self.numOptions, self.required) = values

    def getID(self):
        return self.index

    def getType(self):
        return self.type

    def getName(self):
        return self.name

    def getButtonHelpTag(self):
        return self.helpTag

    def getButtonStyle(self):
        return self.buttonStyle

    def getNumOptions(self):
        return self.numOptions

    def isGlobeviewRequired(self):
        return self.required

    def getOptionName(self, iOption):
        return _guarded(vrnhost.globe_option_name, '', self.type, int(iOption))

    def getCurrentOption(self):
        current = _guarded(vrnhost.globe_layer, None)
        return current[1] if current is not None and current[0] == self.index else 0


def _globeUp():
    return bool(_guarded(vrnhost.globe_up, False))


class GyGlobeLayerManager(_Reporting):
    def _layers(self):
        return _guarded(vrnhost.globe_layers, [])

    def getNumLayers(self):
        return len(self._layers())

    def getLayer(self, i):
        layers = self._layers()
        index = int(i)
        return _GlobeLayer(index, layers[index]) if 0 <= index < len(layers) else None

    def getCurrentLayerID(self):
        current = _guarded(vrnhost.globe_layer, None)
        return current[0] if current is not None else -1

    def getCurrentLayer(self):
        return self.getLayer(self.getCurrentLayerID())

    def getCurrentLayerName(self):
        layer = self.getCurrentLayer()
        return layer.getName() if layer is not None else ''

    def getLayerID(self, name):
        name = _str(name)
        for index, layer in enumerate(self._layers()):
            if layer[1] == name:
                return index
        return -1

    def isGlobeviewUp(self):
        return _globeUp()


_engineFlags = {'billboards': True, 'flags': True, 'cursor': True}


class _Sign(object):
    def __init__(self, values):
        self.x, self.y, self.player, self.caption = values

    def getPlot(self):
        return _plotAt(self.x, self.y)

    def getPlayerType(self):
        return self.player

    def getCaption(self):
        return self.caption


def _namedColour(name):
    try:
        context = _gk.GyGlobalContext()
        index = context.getInfoTypeForString(_str(name))
        if index < 0:
            return None
        c = context.getColorInfo(index).getColor()
        return (float(c.r), float(c.g), float(c.b), float(c.a))
    except Exception:
        return None


def _flag(name):
    def read(self):
        return _engineFlags[name]

    def write(self, b):
        _engineFlags[name] = bool(b)
    return read, write


class GyEngine(_Reporting):
    def isGlobeviewUp(self):
        return _globeUp()

    def triggerEffect(self, iEffect, point, fRotation=0.0):
        if not (hasattr(point, 'x') and hasattr(point, 'y') and hasattr(point, 'z')):
            return
        vrnhost.engine_effect(int(iEffect), float(point.x), float(point.y), float(point.z), float(fRotation))

    def _mark(self, x, y, colour, layer, border):
        r, g, b, a = colour
        vrnhost.engine_mark(int(x), int(y), float(r), float(g), float(b), float(a), _int(layer, 0), border)

    def addColoredPlot(self, iX, iY, color, ePlotStyle, eLayer):
        self._mark(iX, iY, (color.r, color.g, color.b, color.a), eLayer, False)

    def addColoredPlotAlt(self, iX, iY, ePlotStyle, eLayer, szColor, fAlpha):
        colour = _namedColour(szColor)
        if colour is not None:
            self._mark(iX, iY, colour[:3] + (colour[3] * float(fAlpha),), eLayer, False)

    def clearColoredPlots(self, eLayer):
        vrnhost.engine_clear(_int(eLayer, -1), False)

    def fillAreaBorderPlot(self, iX, iY, color, eLayer):
        self._mark(iX, iY, (color.r, color.g, color.b, color.a), eLayer, True)

    def fillAreaBorderPlotAlt(self, iX, iY, eLayer, szColor, fAlpha):
        colour = _namedColour(szColor)
        if colour is not None:
            self._mark(iX, iY, colour[:3] + (colour[3] * float(fAlpha),), eLayer, True)

    def clearAreaBorderPlots(self, eLayer):
        vrnhost.engine_clear(_int(eLayer, -1), True)

    def addSign(self, pPlot, iPlayer, szCaption):
        vrnhost.engine_sign(pPlot.getX(), pPlot.getY(), int(iPlayer), _text(szCaption))

    def removeSign(self, pPlot, iPlayer):
        vrnhost.engine_unsign(pPlot.getX(), pPlot.getY(), int(iPlayer), False)

    def addLandmark(self, pPlot, szCaption):
        vrnhost.engine_sign(pPlot.getX(), pPlot.getY(), -1, _text(szCaption))

    def removeLandmark(self, pPlot):
        vrnhost.engine_unsign(pPlot.getX(), pPlot.getY(), -1, True)

    def getNumSigns(self):
        return len(vrnhost.engine_signs())

    def getSignByIndex(self, i):
        signs = vrnhost.engine_signs()
        index = int(i)
        return _Sign(signs[index]) if 0 <= index < len(signs) else None

    getCityBillboardVisibility, setCityBillboardVisibility = _flag('billboards')
    getUnitFlagVisibility, setUnitFlagVisibility = _flag('flags')
    getSelectionCursorVisibility, setSelectionCursorVisibility = _flag('cursor')
    setDirty = addLandmarkPopup = _none


def _lookAt(point):
    try:
        vrnhost.camera_look_at(float(point.x), float(point.y))
    except Exception:
        pass


class GyCamera(_Reporting):
    def LookAt(self, point, *args):
        _lookAt(point)

    JustLookAt = SimpleLookAt = LookAt

    def JustLookAtPlot(self, plot):
        _lookAt(_guarded(plot.getPoint, None))

    def LookAtUnit(self, unit):
        _lookAt(_guarded(lambda: unit.plot().getPoint(), None))

    def GetZoom(self):
        return 1.0

    def GetBaseTurn(self):
        return 0.0

    GetBasePitch = GetBaseTurn
    SetZoom = SetBaseTurn = SetBasePitch = _none


def _patchProfile(profile):
    # The map's toggles as the minimap starts them: no grid, no bare map, no yields, scores shown.
    for name in ('isClockOn', 'wasClockJustTurnedOn', 'getGraphicOption', 'getGrid', 'getMap', 'getYields'):
        setattr(profile, name, _false)
    profile.getScores = _true
    profile.setClockJustTurnedOn = _none
    profile.getResolution = lambda self: 0
    profile.getResolutionString = lambda self, i: '%dx%d' % (_resolution[0], _resolution[1])


def getClockText():
    return time.strftime('%H:%M')
