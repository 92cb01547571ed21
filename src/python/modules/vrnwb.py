# The engine's side of the game's world builder screen: the tool controls with their sections (the player's
# units, buildings and techs; the map's improvements, resources, terrain and territory; the advanced-start
# palette; a unit's or a city's edit panel), the flyout menu, the world builder's own buttons and the save
# extension. The palettes are widgets of the world builder's screen named "VRNWB...", whose clicks the host
# routes back to handleInput.
import math
import os
import time
import traceback

import GkPythonExtensions as _gk
import vrnhost
import vrncommon
import vrnscreens

_u = vrncommon.text
_enum = vrncommon.enum
_font = vrncommon.font

_PAGE = 48
_COLUMNS = 6
_CELL = 36
_EXTENSION = '.TarqIronValeWBSave'
_NUMBERED = ('VRNWBTab', 'VRNWBItem', 'VRNWBFly', 'VRNWBCtl', 'VRNWBDrop', 'VRNWBMinus', 'VRNWBPlus')
_NOTIFY_LISTBOX_ITEM_SELECTED = 11
_FONT_LEFT = 1
_DEFAULT_WIDTH = 228
_TOP = 86


def _scripts():
    return __import__('GkScreensInterface')


def _script():
    # The game script's world builder screen object, or None.
    try:
        return _scripts().worldBuilderScreen
    except Exception:
        return None


def _read(attribute, index=None, fallback=-1):
    try:
        value = getattr(_script(), attribute)
        return value[index] if index is not None else value
    except Exception:
        return fallback


class _TabCtrl(object):
    def __init__(self, kind):
        self.kind = kind
        self.sections = []
        self.controls = []
        self.active = 0
        self.enabled = False
        self.page = 0
        self.dead = False

    def addTabSection(self, name):
        self.sections.append(_u(name))
        self.controls.append([])

    def getActiveTab(self):
        return self.active

    def setActiveTab(self, i):
        self.active, self.page = int(i), 0
        _draw()

    def enable(self, bOn):
        self.enabled = bool(bOn)
        _draw()

    def isEnabled(self):
        return self.enabled and not self.dead

    def isNone(self):
        return self.dead

    def destroy(self):
        self.dead, self.enabled = True, False
        _draw()

    def setNumColumns(self, *args):
        return None

    setColumnLength = setCheckBoxState = setNumColumns

    def _last(self):
        if not self.sections:
            self.addTabSection('')
        return self.controls[-1]

    def addSectionLabel(self, szText, iSection=0):
        self._last().append(('label', _u(szText)))
        _draw()

    def addSectionEditCtrl(self, szText, szModule, szFunction, szId, iSection=0):
        self._last().append(('edit', _u(szText), _u(szModule), _u(szFunction)))
        _draw()

    def addSectionButton(self, szText, szModule, szFunction, szId, iSection=0):
        self._last().append(('button', _u(szText), _u(szModule), _u(szFunction)))
        _draw()

    def addSectionDropdown(self, szName, choices, szModule, szFunction, szId, iSection=0, iSelected=0):
        self._last().append(('dropdown', _u(szName), [_u(c) for c in choices], _u(szModule), _u(szFunction),
                             int(iSelected)))
        _draw()

    def addSectionSpinner(self, szName, szModule, szFunction, szId, iSection, fMin, fMax, fStep, fValue, *rest):
        self._last().append(('spinner', _u(szName), _u(szModule), _u(szFunction), float(fMin), float(fMax),
                             float(fStep), float(fValue)))
        _draw()

    def setDropDownSelection(self, szSection, szName, iIndex):
        name = _u(szName)
        for controls in self.controls:
            for k, control in enumerate(controls):
                if control[0] == 'dropdown' and control[1] == name:
                    controls[k] = control[:5] + (int(iIndex),)
        _draw()


_ctrls = {'player': _TabCtrl('player'), 'map': _TabCtrl('map'), 'edit': _TabCtrl('edit'),
          'advanced': _TabCtrl('advanced')}
_ctrls['edit'].dead = True
_flyout = [None]
_widgets = []
_choices = {}


class GyGFlyoutMenu(object):
    def __init__(self):
        self.items = []

    def __getattr__(self, name):
        # What a script asks beyond the menu's items has no effect here, as before this module.
        if name.startswith('__'):
            raise AttributeError(name)
        return lambda *args, **kwargs: 0

    def addTextItem(self, szText, szModule, szFunction, iData):
        self.items.append((_u(szText), _u(szModule), _u(szFunction), iData))

    def show(self):
        _flyout[0] = self
        _draw()

    def destroy(self):
        if _flyout[0] is self:
            _flyout[0] = None
            _draw()


# Functions of GkPythonExtensions the world builder script calls.

def initWBToolPlayerControl():
    _ctrls['player'] = _TabCtrl('player')


def initWBToolAdvancedStartControl():
    _ctrls['advanced'] = _TabCtrl('advanced')


def initWBToolEditCtrl():
    _ctrls['edit'] = _TabCtrl('edit')


def getWBToolNormalPlayerTabCtrl():
    return _ctrls['player']


def getWBToolNormalMapTabCtrl():
    return _ctrls['map']


def getWBToolAdvancedStartTabCtrl():
    return _ctrls['advanced']


def getWBToolEditTabCtrl():
    return _ctrls['edit']


def _drawAny(*args):
    _draw()


addWBPlayerControlTabs = addWBAdvancedStartControlTabs = _drawAny
refreshWBEditCtrlReligionButtons = refreshWBEditCtrlCorporationButtons = _drawAny


def setWBInitialCtrlTabPlacement():
    if not any(ctrl.isEnabled() for ctrl in _ctrls.values()):
        _ctrls['player'].enabled = True
    _draw()


def initWBToolEditCtrlTab(bUnit):
    ctrl = _ctrls['edit']
    names = ['Promotions'] if bUnit else ['Buildings', 'Religions', 'Holy cities', 'Corporations', 'Headquarters']
    for name in names:
        ctrl.addTabSection(name)
    ctrl.enabled = True
    _draw()


def isMouseOverGameSurface():
    return bool(vrnhost.ui_mouse_over_map())


def setFocusToGKG():
    return None


def getWBSaveExtension():
    return _EXTENSION


# The palettes' items: (list, index, button art, label, selected).

def _infos(count, info):
    return [info(i) for i in range(count())]


def _items(ctrl):
    gc = _gk.GyGlobalContext()
    tab = ctrl.active
    items = []
    if ctrl.kind == 'player':
        current = _read('m_iNormalPlayerCurrentIndexes', tab)
        tables = {0: 'Unit', 1: 'Building', 2: 'Tech'}
        if tab not in tables:
            return items
        table = (getattr(gc, 'getNum%sInfos' % tables[tab]), getattr(gc, 'get%sInfo' % tables[tab]))
        team = -1
        if tab == 2:
            try:
                team = gc.getPlayer(_read('m_iCurrentPlayer', None, 0)).getTeam()
            except Exception:
                team = -1
        for i, info in enumerate(_infos(*table)):
            if tab == 2:
                try:
                    selected = team >= 0 and bool(gc.getTeam(team).isHasTech(i))
                except Exception:
                    selected = False
            else:
                selected = i == current
            items.append((0, i, _u(info.getButton()), _u(info.getDescription()), selected))
    elif ctrl.kind == 'map':
        current = _read('m_iNormalMapCurrentIndexes', tab)
        currentList = _read('m_iNormalMapCurrentList', tab)

        def add(lst, index, art, label):
            items.append((lst, index, art, label, lst == currentList and index == current))

        if tab == 0:
            for i, info in enumerate(_infos(gc.getNumImprovementInfos, gc.getImprovementInfo)):
                add(0, i, _u(info.getButton()), _u(info.getDescription()))
        elif tab == 1:
            for i, info in enumerate(_infos(gc.getNumBonusInfos, gc.getBonusInfo)):
                add(0, i, _u(info.getButton()), _u(info.getDescription()))
        elif tab == 2:
            for i, info in enumerate(_infos(gc.getNumTerrainInfos, gc.getTerrainInfo)):
                add(0, i, _u(info.getButton()), _u(info.getDescription()))
            for i, name in enumerate(('Peak', 'Hills', 'Flat', 'Water')):
                add(1, i, '', name)
            running = 0
            for info in _infos(gc.getNumFeatureInfos, gc.getFeatureInfo):
                for _ in range(max(1, info.getNumVarieties())):
                    add(2, running, _u(info.getButton()), _u(info.getDescription()))
                    running += 1
            routes = _infos(gc.getNumRouteInfos, gc.getRouteInfo)
            for i, info in enumerate(routes):
                add(3, i, _u(info.getButton()), _u(info.getDescription()))
            add(3, len(routes), '', 'River')
        elif tab == 3:
            for i in range(gc.getMAX_CIV_PLAYERS()):
                player = gc.getPlayer(i)
                if player.isNone() or not player.isEverAlive():
                    continue
                civ = gc.getCivilizationInfo(player.getCivilizationType())
                add(0, i, _u(civ.getButton()), _u(player.getCivilizationShortDescription(0)))
    elif ctrl.kind == 'edit':
        plot = _read('m_pActivePlot', None, None)
        if plot is None or tab < 0 or not ctrl.sections:
            return items
        section = ctrl.sections[tab] if tab < len(ctrl.sections) else ''
        city = None
        try:
            if plot.isCity():
                city = plot.getPlotCity()
        except Exception:
            city = None
        if section == 'Promotions':
            unit = None
            try:
                unit = plot.getUnit(_read('m_iCurrentUnit', None, 0))
            except Exception:
                unit = None
            for i, info in enumerate(_infos(gc.getNumPromotionInfos, gc.getPromotionInfo)):
                selected = False
                try:
                    selected = unit is not None and bool(unit.isHasPromotion(i))
                except Exception:
                    pass
                items.append((0, i, _u(info.getButton()), _u(info.getDescription()), selected))
        elif city is not None and section == 'Buildings':
            for i, info in enumerate(_infos(gc.getNumBuildingInfos, gc.getBuildingInfo)):
                items.append((0, i, _u(info.getButton()), _u(info.getDescription()),
                              _safe(lambda: city.getNumRealBuilding(i) > 0)))
        elif city is not None and section in ('Religions', 'Holy cities', 'Corporations', 'Headquarters'):
            religion = section in ('Religions', 'Holy cities')
            count = gc.getNumReligionInfos() if religion else gc.getNumCorporationInfos()
            for i in range(count):
                info = gc.getReligionInfo(i) if religion else gc.getCorporationInfo(i)
                test = {'Religions': 'isHasReligion', 'Holy cities': 'isHolyCityByType',
                        'Corporations': 'isHasCorporation', 'Headquarters': 'isHeadquartersByType'}[section]
                items.append((0, i, _u(info.getButton()), _u(info.getDescription()),
                              _safe(lambda: getattr(city, test)(i))))
    return items


def _safe(test):
    try:
        return bool(test())
    except Exception:
        return False


# Drawing.

def _screen():
    enums = __import__('GkScreenEnums')
    return vrnscreens.GyGInterfaceScreen('WorldBuilderScreen', enums.WORLDBUILDER_SCREEN)


def _shown():
    for kind in ('edit', 'advanced', 'player', 'map'):
        ctrl = _ctrls[kind]
        if ctrl.isEnabled() and ctrl.sections:
            return ctrl
    return None


def _text(screen, name, text, x, y, font, click=None):
    screen.setText(name, '', text, _FONT_LEFT, x, y, -0.3, font, -1, -1, -1)
    _widgets.append(name)
    if click is not None:
        _choices[name] = click


# The resolution the palette was last laid out for: a window that changed its size gets it laid out again.
_drawnAt = [None]
# Room the palette needs below the game's own panels on its side before it moves to the other side.
_LEAST_HEIGHT = 240


def _place(screen, W, H, width):
    # The palette stands at the window's right edge, below the game's own panels there (its tools and
    # brush list); when they leave it too little room, it stands at the left edge instead.
    x0, top = W - width, _TOP
    for name, widget in list(screen._s.widgets.items()):
        if name in _widgets or not widget.shown or widget.mode != 'abs' or widget.w <= 0 or widget.h <= 0:
            continue
        if widget.x < x0 + width and widget.x + widget.w > x0 and widget.y < H:
            top = max(top, widget.y + widget.h + 6)
    if H - top - 4 >= _LEAST_HEIGHT:
        return x0, top
    return 4, _TOP


def _redrawForNewSize():
    if _drawnAt[0] is not None and _drawnAt[0] != tuple(vrnscreens._resolution):
        _draw()


vrnscreens.beforeDisplay.append(_redrawForNewSize)


def _draw():
    _drawnAt[0] = None
    try:
        if not vrnhost.ui_world_builder():
            return
        screen = _screen()
    except Exception:
        return
    for name in _widgets:
        screen.deleteWidget(name)
    del _widgets[:]
    _choices.clear()
    ctrl = _shown()
    W, H = vrnscreens._resolution
    _drawnAt[0] = (W, H)
    width = _read('iScreenWidth', None, _DEFAULT_WIDTH)
    x0, y0 = _place(screen, W, H, width)
    small, game = _font('SMALL_FONT'), _font('GAME_FONT')
    if ctrl is not None:
        screen.addPanel('VRNWBPalette', '', '', True, False, x0, y0, width, H - y0 - 4,
                        _enum('PanelStyles', 'PANEL_STYLE_MAIN', 2))
        _widgets.append('VRNWBPalette')
        x, y = x0 + 6, y0 + 6
        for i, section in enumerate(ctrl.sections):
            label = section or ('Data' if ctrl.kind == 'edit' and i == 0 else '')
            shown = '<color=255,255,0>' + label + '</color>' if i == ctrl.active else label
            if i > 0 and x + 9 * len(label) > x0 + width - 6:
                x, y = x0 + 6, y + 18
            _text(screen, 'VRNWBTab%d' % i, shown, x, y, small, ('tab', i))
            try:
                measured = int(_gk.GyInterface().determineWidth(label))
            except Exception:
                measured = 9 * len(label)
            x += 12 + max(measured, 9 * len(label))
        y += 24
        if ctrl.kind == 'edit' and 0 <= ctrl.active < len(ctrl.controls) and ctrl.controls[ctrl.active]:
            y = _drawControls(screen, ctrl.controls[ctrl.active], x0 + 8, y, width - 16)
        items = _items(ctrl)
        pages = max(1, int(math.ceil(len(items) / float(_PAGE))))
        ctrl.page = max(0, min(ctrl.page, pages - 1))
        shown = items[ctrl.page * _PAGE:(ctrl.page + 1) * _PAGE]
        for k, item in enumerate(shown):
            cx, cy = x0 + 8 + (k % _COLUMNS) * _CELL, y + (k // _COLUMNS) * _CELL
            if item[4]:
                screen.addPanel('VRNWBSel%d' % k, '', '', True, False, cx - 2, cy - 2, 36, 36,
                                _enum('PanelStyles', 'PANEL_STYLE_HUD_HELP', 4))
                _widgets.append('VRNWBSel%d' % k)
            if item[2]:
                screen.setImageButton('VRNWBItem%d' % k, item[2], cx, cy, 32, 32, -1, -1, -1)
                _widgets.append('VRNWBItem%d' % k)
                _choices['VRNWBItem%d' % k] = ('item', ctrl, item)
            else:
                _text(screen, 'VRNWBItem%d' % k, item[3][:6], cx, cy + 8, small, ('item', ctrl, item))
        rows = (len(shown) + _COLUMNS - 1) // _COLUMNS
        y += rows * _CELL + 6
        if pages > 1:
            _text(screen, 'VRNWBPrev', '<<', x0 + 10, y, game, ('page', ctrl, -1))
            _text(screen, 'VRNWBPage', '%d / %d' % (ctrl.page + 1, pages), x0 + width // 2 - 20, y, game)
            _text(screen, 'VRNWBNext', '>>', x0 + width - 34, y, game, ('page', ctrl, 1))
    flyout = _flyout[0]
    if flyout is not None and flyout.items:
        screen.addPanel('VRNWBFlyout', '', '', True, False, 300, 200, 240, 24 * len(flyout.items) + 12,
                        _enum('PanelStyles', 'PANEL_STYLE_MAIN', 2))
        _widgets.append('VRNWBFlyout')
        for k, item in enumerate(flyout.items):
            _text(screen, 'VRNWBFly%d' % k, item[0], 310, 208 + 24 * k, game, ('flyout', flyout, item))


def _drawControls(screen, controls, x, y, width):
    small, game = _font('SMALL_FONT'), _font('GAME_FONT')
    for k, control in enumerate(controls):
        kind = control[0]
        if kind == 'label':
            _text(screen, 'VRNWBCtl%d' % k, control[1], x, y, small)
            y += 18
        elif kind == 'edit':
            _text(screen, 'VRNWBCtl%d' % k, control[1], x, y, game)
            y += 22
        elif kind == 'button':
            screen.setButtonQRX('VRNWBCtl%d' % k, control[1], '', x, y, width, 24, -1, -1, -1,
                                _enum('ButtonStyles', 'BUTTON_STYLE_STANDARD', 0))
            _widgets.append('VRNWBCtl%d' % k)
            _choices['VRNWBCtl%d' % k] = ('button', control)
            y += 28
        elif kind == 'dropdown':
            name = 'VRNWBDrop%d' % k
            screen.addDropDownBoxQRX(name, x, y, width, -1, -1, -1, game)
            for i, choice in enumerate(control[2]):
                screen.addPullDownString(name, choice, i, i, i == control[5])
            _widgets.append(name)
            _choices[name] = ('dropdown', control)
            y += 28
        elif kind == 'spinner':
            _text(screen, 'VRNWBMinus%d' % k, '  -  ', x, y, game, ('spin', control, -1))
            _text(screen, 'VRNWBValue%d' % k, '%d' % int(control[7]), x + 50, y, game)
            _text(screen, 'VRNWBPlus%d' % k, '  +  ', x + 110, y, game, ('spin', control, 1))
            y += 24
    return y + 6


# Clicks.

def _call(module, function, args):
    try:
        getattr(__import__(module), function)(args)
    except Exception:
        traceback.print_exc()


_BRUSH_CALLBACKS = {'player': 'WorldBuilderOnNormalPlayerBrushSelected',
                    'map': 'WorldBuilderOnNormalMapBrushSelected',
                    'advanced': 'WorldBuilderOnAdvancedStartBrushSelected'}
_EDIT_CALLBACKS = {'Promotions': 'WorldBuilderOnWBEditBrushSelected',
                   'Buildings': 'WorldBuilderOnWBEditBrushSelected',
                   'Religions': 'WorldBuilderOnWBEditReligionSelected',
                   'Holy cities': 'WorldBuilderOnWBEditHolyCitySelected',
                   'Corporations': 'WorldBuilderOnWBEditCorporationSelected',
                   'Headquarters': 'WorldBuilderOnWBEditHeadquartersSelected'}


def _choose(ctrl, item):
    if ctrl.kind == 'edit':
        section = ctrl.sections[ctrl.active] if ctrl.active < len(ctrl.sections) else ''
        callback = _EDIT_CALLBACKS.get(section)
    else:
        callback = _BRUSH_CALLBACKS.get(ctrl.kind)
    if callback is not None:
        _call('GkScreensInterface', callback, (item[0], item[1], ctrl.active))


def _spin(controls, control, direction):
    _, name, module, function, low, high, step, value = control
    value = max(low, min(high, value + direction * step))
    for section in controls:
        for k, other in enumerate(section):
            if other is control:
                section[k] = control[:7] + (value,)
    _call(module, function, (int(value),))


def handleInput(argsList):
    notify, data, number, name = argsList[0], argsList[1], argsList[3], _u(argsList[5])
    full = name + str(number) if name in _NUMBERED else name
    choice = _choices.get(full)
    if choice is not None:
        what = choice[0]
        if what == 'tab':
            ctrl = _shown()
            if ctrl is not None:
                ctrl.active, ctrl.page = choice[1], 0
        elif what == 'page':
            choice[1].page += choice[2]
        elif what == 'item':
            _choose(choice[1], choice[2])
        elif what == 'flyout':
            _flyout[0] = None
            _call(choice[2][1], choice[2][2], (choice[2][3],))
        elif what == 'button':
            _call(choice[1][2], choice[1][3], ())
        elif what == 'dropdown':
            if notify == _NOTIFY_LISTBOX_ITEM_SELECTED:
                _call(choice[1][3], choice[1][4], (data,))
        elif what == 'spin':
            ctrl = _shown()
            _spin(ctrl.controls if ctrl is not None else [], choice[1], choice[2])
    _draw()
    return 1


_WIDGET_CALLBACKS = {
    'WIDGET_WB_ALL_PLOTS_BUTTON': 'WorldBuilderAllPlotsCB',
    'WIDGET_WB_LANDMARK_BUTTON': 'WorldBuilderLandmarkCB',
    'WIDGET_WB_ERASE_BUTTON': 'WorldBuilderEraseCB',
    'WIDGET_WB_EXIT_BUTTON': 'WorldBuilderExitCB',
    'WIDGET_WB_UNIT_EDIT_BUTTON': 'WorldBuilderToggleUnitEditCB',
    'WIDGET_WB_CITY_EDIT_BUTTON': 'WorldBuilderToggleCityEditCB',
    'WIDGET_WB_NORMAL_PLAYER_TAB_MODE_BUTTON': 'WorldBuilderNormalPlayerTabModeCB',
    'WIDGET_WB_NORMAL_MAP_TAB_MODE_BUTTON': 'WorldBuilderNormalMapTabModeCB',
    'WIDGET_WB_REVEAL_TAB_MODE_BUTTON': 'WorldBuilderRevealTabModeCB',
    'WIDGET_WB_DIPLOMACY_MODE_BUTTON': 'WorldBuilderDiplomacyModeCB',
    'WIDGET_WB_REVEAL_ALL_BUTTON': 'WorldBuilderRevealAllCB',
    'WIDGET_WB_UNREVEAL_ALL_BUTTON': 'WorldBuilderUnRevealAllCB',
}


def _message(text):
    vrnscreens.GyInterface().addImmediateMessage(text, '')


def saveWorld():
    """Saves the world as a scenario beside the host's profile folder; the path, or None."""
    try:
        profile = _u(vrnhost.profile_path())
    except Exception:
        profile = ''
    if not profile:
        # A relative path would land wherever the program happens to run.
        _message('Not saved: no profile folder')
        return None
    try:
        folder = os.path.join(os.path.dirname(os.path.dirname(profile)), 'Iron Vale', 'Saves', 'WorldBuilder')
        os.makedirs(folder, exist_ok=True)
        path = os.path.join(folder, time.strftime('WB-%Y%m%d-%H%M%S') + _EXTENSION)
        __import__('GkWBInterface').writeDesc((path,))
    except Exception as error:
        _message('Not saved: %s' % error)
        return None
    _message('Saved: %s' % path)
    return path


def widgetClicked(widget, iData1, iData2):
    widget = int(widget)
    if widget == _enum('WidgetTypes', 'WIDGET_WB_SAVE_BUTTON', 38):
        saveWorld()
    elif widget == _enum('WidgetTypes', 'WIDGET_WB_LOAD_BUTTON', 39):
        _message('Loading a scenario: start it from the command line (--map <file>.TarqIronValeWBSave)')
    else:
        for name, callback in _WIDGET_CALLBACKS.items():
            if widget == _enum('WidgetTypes', name, -1):
                getattr(_scripts(), callback)()
                break
    _draw()


for _name in ('initWBToolPlayerControl', 'initWBToolAdvancedStartControl', 'initWBToolEditCtrl',
              'getWBToolNormalPlayerTabCtrl', 'getWBToolNormalMapTabCtrl', 'getWBToolAdvancedStartTabCtrl',
              'getWBToolEditTabCtrl', 'addWBPlayerControlTabs', 'addWBAdvancedStartControlTabs',
              'refreshWBEditCtrlReligionButtons', 'refreshWBEditCtrlCorporationButtons',
              'setWBInitialCtrlTabPlacement', 'initWBToolEditCtrlTab', 'isMouseOverGameSurface', 'setFocusToGKG',
              'getWBSaveExtension', 'GyGFlyoutMenu'):
    setattr(_gk, _name, globals()[_name])
del _name
