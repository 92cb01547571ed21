# The player's profile and the options window. GyUserProfile keeps the sound volumes, graphic and player
# options, the clock and a few settings in profile.ini and applies them to the host's sound and graphics;
# GyGTabCtrl is a window of tabs whose forms are boxes of controls, each calling back into a function of a
# script module, laid out one tab at a time onto a screen of vrnscreens. The game's alarm clock lives here
# too. The profile is read and applied when the module is installed.
import os
import sys
import traceback

import GkPythonExtensions as _gk
import vrnhost
import vrncommon
import vrnscreens

_u = vrncommon.text
_enum = vrncommon.enum
_font = vrncommon.font

OPTIONS = 31002
W, H = 800, 600
_VOLUME_STOPS = 20
_VOLUMES = ('Master', 'Music', 'SoundEffects', 'Speech', 'Ambience', 'Interface')
_TEXTS = ('name', 'speakers', 'musicPath')
_FLAGS = ('clock', 'hours24', 'voice')
_LEVELS = ('graphicsLevel', 'renderQuality', 'globeView', 'movieQuality', 'mainMenu', 'antiAliasing')

_FONT_LEFT, _FONT_RIGHT, _FONT_CENTER = 1, 2, 4
_NOTIFY_CLICKED, _NOTIFY_LISTBOX_ITEM_SELECTED = 0, 11

_ROW = {'label': 20, 'checkbox': 22, 'radio': 22, 'dropdown': 26, 'button': 28, 'edit': 26, 'hslider': 18,
        'hsep': 10, 'spacer': 8, 'image': 4, 'vsep': 0}
_GAP = 3
_PAD = 8


def _warn(message):
    sys.__stderr__.write('[vrncore] %s\n' % message)


# The profile.

def _defaults():
    return {'name': 'vantorel', 'volume': dict((c, _VOLUME_STOPS) for c in _VOLUMES),
            'nosound': dict((c, False) for c in _VOLUMES), 'graphic': {}, 'player': {}, 'clock': False,
            'hours24': False, 'graphicsLevel': 0, 'renderQuality': 0, 'globeView': 0, 'movieQuality': 0,
            'mainMenu': 0, 'antiAliasing': 0, 'speakers': '', 'musicPath': '', 'voice': False}


_profile = _defaults()
_alarm = {'on': False, 'hour': 0, 'minute': 0}


def _path():
    try:
        path = _u(vrnhost.profile_path())
    except Exception:
        return ''
    return path


def _clamp(value, low, high):
    return max(low, min(high, value))


def _readLine(profile, key, value):
    # True when the line says something valid.
    parts = key.split('.')
    if len(parts) == 1:
        if key in _TEXTS:
            profile[key] = value
        elif key in _FLAGS:
            profile[key] = value == '1'
        elif key in _LEVELS:
            profile[key] = int(value)
        else:
            return False
        return True
    if len(parts) != 2:
        return False
    family, member = parts
    if family in ('volume', 'nosound') and member in _VOLUMES:
        profile[family][member] = _clamp(int(value), 0, _VOLUME_STOPS) if family == 'volume' else value == '1'
        return True
    if family in ('graphic', 'player'):
        profile[family][int(member)] = value == '1'
        return True
    return False


def _parse(text):
    """The profile the text describes and whether any line of it was one of a profile's."""
    profile = _defaults()
    valid = False
    for line in text.splitlines():
        if '=' not in line:
            continue
        key, _, value = line.strip().partition('=')
        try:
            valid = _readLine(profile, key, value) or valid
        except ValueError:
            continue
    return profile, valid


def readProfile():
    path = _path()
    if not path:
        return
    try:
        with open(path, 'rb') as source:
            data = source.read()
    except OSError:
        return  # no profile yet: the defaults
    try:
        if b'\0' in data:
            raise ValueError('binary')
        profile, valid = _parse(data.decode('utf-8'))
    except ValueError:
        profile, valid = _defaults(), False
    if not valid and data.strip():
        _warn('%s is no profile of this game: the default options are used' % path)
        profile = _defaults()
    _profile.clear()
    _profile.update(profile)


def _clean(text):
    # A line break inside a value would start a line of its own, and a value of its own choosing.
    return _u(text).replace('\r', '').replace('\n', '')


def profileText(profile=None):
    p = _profile if profile is None else profile
    lines = ['%s=%s' % (key, _clean(p[key])) for key in _TEXTS]
    lines += ['%s=%d' % (key, 1 if p[key] else 0) for key in _FLAGS]
    lines += ['%s=%d' % (key, int(p[key])) for key in _LEVELS]
    for channel in _VOLUMES:
        lines.append('volume.%s=%d' % (channel, p['volume'][channel]))
        lines.append('nosound.%s=%d' % (channel, 1 if p['nosound'][channel] else 0))
    for family in ('graphic', 'player'):
        for index in sorted(p[family]):
            lines.append('%s.%d=%d' % (family, index, 1 if p[family][index] else 0))
    return ''.join(line + '\n' for line in lines)


def writeProfile():
    path = _path()
    if not path:
        return False
    temporary = path + '.tmp'
    try:
        with open(temporary, 'w', encoding='utf-8', newline='\n') as target:
            target.write(profileText())
            target.flush()
            os.fsync(target.fileno())
        os.replace(temporary, path)
        return True
    except OSError as error:
        _warn('the options were not saved to %s: %s' % (path, error))
        try:
            os.remove(temporary)
        except OSError:
            pass
        return False


def applyVolumes():
    gains = [0.0 if _profile['nosound'][c] else _profile['volume'][c] / float(_VOLUME_STOPS) for c in _VOLUMES]
    try:
        vrnhost.set_volumes(gains)
    except Exception:
        pass


def applyGraphicOptions():
    try:
        vrnhost.reset_graphic_options()
        for index in sorted(_profile['graphic']):
            vrnhost.set_graphic_option(index, _profile['graphic'][index])
    except Exception:
        pass


def _zero(*args, **kwargs):
    return 0


def _nothing(*args, **kwargs):
    return None


class GyUserProfile(object):
    def __getattr__(self, name):
        if name.startswith('__'):
            raise AttributeError(name)
        return _zero

    def getProfileName(self):
        return _profile['name']

    def setProfileName(self, s):
        _profile['name'] = _clean(s)

    def getNumProfileFiles(self):
        return 1

    def getProfileFileName(self, i):
        return 'PROFILES\\%s.prf' % _profile['name']

    def loadProfileFileNames(self):
        return None

    def readFromFile(self, s):
        readProfile()
        applyVolumes()
        applyGraphicOptions()
        return True

    def writeToFile(self, s):
        writeProfile()
        return True

    def deleteProfileFile(self, s):
        return False

    def resetOptions(self, eTab):
        tab = int(eTab)
        if tab == _enum('TabGroupTypes', 'TABGROUP_GRAPHICS', 1):
            _profile['graphic'] = {}
            applyGraphicOptions()
        elif tab == _enum('TabGroupTypes', 'TABGROUP_AUDIO', 2):
            for channel in _VOLUMES:
                _profile['volume'][channel] = _VOLUME_STOPS
                _profile['nosound'][channel] = False
            applyVolumes()
        elif tab == _enum('TabGroupTypes', 'TABGROUP_GAME', 0):
            _profile['player'] = {}
        elif tab == _enum('TabGroupTypes', 'TABGROUP_CLOCK', 3):
            _profile['clock'] = _profile['hours24'] = False

    def getGraphicOption(self, i):
        index = int(i)
        if index in _profile['graphic']:
            return _profile['graphic'][index]
        try:
            return bool(_gk.GyGlobalContext().getGraphicOptionInfo(index).getDefault())
        except Exception:
            return False

    def setGraphicOption(self, i, b):
        _profile['graphic'][int(i)] = bool(b)
        writeProfile()
        applyGraphicOptions()

    def getAntiAliasingMaxMultiSamples(self):
        return 0

    def getResolution(self):
        return 0

    def getResolutionMaxModes(self):
        return 1

    setResolution = musicPathDialogBox = _nothing

    def getResolutionString(self, i):
        return '%dx%d' % (vrnscreens._resolution[0], vrnscreens._resolution[1])

    def getPlayerOption(self, i):
        index = int(i)
        try:
            gc = _gk.GyGlobalContext()
            active = _gk.GyGame().getActivePlayer()
            if 0 <= active < gc.getMAX_PLAYERS():
                player = gc.getPlayer(active)
                if not player.isNone():
                    return bool(player.isOption(index))
        except Exception:
            pass
        return _profile['player'].get(index, False)

    def setPlayerOption(self, i, b):
        _profile['player'][int(i)] = bool(b)

    def getVolumeStops(self):
        return _VOLUME_STOPS

    def recalculateAudioSettings(self):
        applyVolumes()

    def getMusicPath(self):
        return _profile['musicPath']

    def setMusicPath(self, s):
        _profile['musicPath'] = _clean(s)

    def getSpeakerConfig(self):
        return _profile['speakers']

    def setSpeakerConfig(self, s):
        _profile['speakers'] = _clean(s)

    def getSpeakerConfigFromList(self, i):
        return ''

    getCaptureDeviceDesc = getPlaybackDeviceDesc = getSpeakerConfigFromList

    def useVoice(self):
        return _profile['voice']

    def setUseVoice(self, b):
        _profile['voice'] = bool(b)

    def isClockOn(self):
        return _profile['clock']

    def setClockOn(self, b):
        _profile['clock'] = bool(b)

    def is24Hours(self):
        return _profile['hours24']

    def set24Hours(self, b):
        _profile['hours24'] = bool(b)

    def wasClockJustTurnedOn(self):
        return False

    setClockJustTurnedOn = _nothing

    def getGrid(self):
        return False

    getMap = getYields = getGrid

    def getScores(self):
        return True


def _levelMethods(key, getter, setter):
    setattr(GyUserProfile, getter, lambda self: _profile[key])
    setattr(GyUserProfile, setter, lambda self, value: _profile.__setitem__(key, int(value)))


for _key, _getter, _setter in (('graphicsLevel', 'getGraphicsLevel', 'setGraphicsLevel'),
                               ('renderQuality', 'getRenderQualityLevel', 'setRenderQualityLevel'),
                               ('globeView', 'getGlobeViewRenderLevel', 'setGlobeViewRenderLevel'),
                               ('movieQuality', 'getMovieQualityLevel', 'setMovieQualityLevel'),
                               ('mainMenu', 'getMainMenu', 'setMainMenu'),
                               ('antiAliasing', 'getAntiAliasing', 'setAntiAliasing')):
    _levelMethods(_key, _getter, _setter)


def _channelMethods(channel):
    def getVolume(self):
        return _profile['volume'][channel]

    def setVolume(self, value):
        _profile['volume'][channel] = _clamp(int(value), 0, _VOLUME_STOPS)
        applyVolumes()

    def isNoSound(self):
        return _profile['nosound'][channel]

    def setNoSound(self, b):
        _profile['nosound'][channel] = bool(b)
        applyVolumes()

    setattr(GyUserProfile, 'get%sVolume' % channel, getVolume)
    setattr(GyUserProfile, 'set%sVolume' % channel, setVolume)
    setattr(GyUserProfile, 'is%sNoSound' % channel, isNoSound)
    setattr(GyUserProfile, 'set%sNoSound' % channel, setNoSound)


for _channel in _VOLUMES:
    _channelMethods(_channel)


# The alarm clock.

def isAlarmOn():
    return _alarm['on']


def getAlarmHour():
    return _alarm['hour']


def getAlarmMin():
    return _alarm['minute']


getAlarmHourLeft, getAlarmMinLeft = getAlarmHour, getAlarmMin


def toggleAlarm(bOn, iHour=0, iMin=0):
    _alarm.update(on=bool(bOn), hour=int(iHour), minute=int(iMin))


# The options window.

class _Node(object):
    def __init__(self, ident, kind, name):
        self.id, self.kind, self.name = ident, kind, name
        self.children = []
        self.text = ''
        self.value = 0
        self.items = []
        self.callback = None
        self.flags = set()
        self.style = ''
        self.minimum = self.maximum = 0
        self.tip = ''


# ctrl: the one tab control up; dirty: its layout is due; laid: it was put on the screen since it was made
# (so a screen gone meanwhile was closed by Esc).
_state = {'ctrl': None, 'dirty': False, 'laid': False}


def _schedule():
    _state['dirty'] = True
    vrnscreens._changed()


class GyGTabCtrl(object):
    def __init__(self, szName='', bStatic=False, bCloseButton=False):
        self.title = _u(szName)
        self.tabs = []          # (form node, label)
        self.current = 0
        self.shown = True
        self._nodes = {}
        self._byName = {}
        self._next = 1
        _state['ctrl'] = self
        _state['laid'] = False
        _schedule()

    def __getattr__(self, name):
        if name.startswith('__'):
            raise AttributeError(name)
        return _nothing

    def _node(self, kind, name, parent=None):
        node = _Node(self._next, kind, _u(name) if name is not None else '')
        self._next += 1
        self._nodes[node.id] = node
        if node.name:
            self._byName[node.name] = node
        holder = self._byName.get(_u(parent)) if parent is not None else None
        if holder is not None:
            holder.children.append(node)
        _schedule()
        return node

    def _callback(self, node, module, function, arg):
        node.callback = (_u(module), _u(function), arg)

    def attachTabItem(self, szName, szLabel):
        self.tabs.append((self._node('form', szName), _u(szLabel)))

    def attachVBox(self, parent, name):
        self._node('vbox', name, parent)

    def attachHBox(self, parent, name):
        self._node('hbox', name, parent)

    def attachPanel(self, parent, name):
        self._node('panel', name, parent)

    def attachScrollPanel(self, parent, name):
        self._node('vbox', name, parent)

    def attachSpacer(self, parent):
        self._node('spacer', None, parent)

    def attachHSeparator(self, parent, name):
        self._node('hsep', name, parent)

    def attachVSeparator(self, parent, name):
        self._node('vsep', name, parent)

    def attachLabel(self, parent, name, text):
        self._node('label', name, parent).text = _u(text)

    def attachImage(self, parent, name, path):
        self._node('image', name, parent).text = _u(path)

    def _check(self, kind, parent, name, text, module, function, arg, bValue):
        node = self._node(kind, name, parent)
        node.text, node.value = _u(text), bool(bValue)
        self._callback(node, module, function, arg)

    def attachCheckBox(self, parent, name, text, module, function, arg, bValue):
        self._check('checkbox', parent, name, text, module, function, arg, bValue)

    def attachRadioButton(self, parent, name, text, module, function, arg, bValue):
        self._check('radio', parent, name, text, module, function, arg, bValue)

    def attachButton(self, parent, name, text, module, function, arg):
        node = self._node('button', name, parent)
        node.text = _u(text)
        self._callback(node, module, function, arg)

    def attachEdit(self, parent, name, text, module, function, arg):
        node = self._node('edit', name, parent)
        node.text = _u(text)
        self._callback(node, module, function, arg)

    def attachDropDown(self, parent, name, desc, items, module, function, arg, iValue):
        node = self._node('dropdown', name, parent)
        node.items, node.value = [_u(item) for item in items], int(iValue)
        self._callback(node, module, function, arg)

    def _slider(self, kind, parent, name, module, function, arg, iMin, iMax, iValue):
        node = self._node(kind, name, parent)
        node.minimum, node.maximum, node.value = int(iMin), int(iMax), int(iValue)
        self._callback(node, module, function, arg)

    def attachHSlider(self, parent, name, module, function, arg, iMin, iMax, iValue):
        self._slider('hslider', parent, name, module, function, arg, iMin, iMax, iValue)

    def attachVSlider(self, parent, name, module, function, arg, iMin, iMax, iValue):
        self._slider('vslider', parent, name, module, function, arg, iMin, iMax, iValue)

    def setLayoutFlag(self, name, flag):
        node = self._byName.get(_u(name))
        if node is not None:
            node.flags.add(_u(flag))

    setControlFlag = setLayoutFlag

    def setStyle(self, name, style):
        node = self._byName.get(_u(name))
        if node is not None:
            node.style = _u(style)

    def setToolTip(self, name, text):
        node = self._byName.get(_u(name))
        if node is not None:
            node.tip = _u(text)

    def setValue(self, name, value):
        node = self._byName.get(_u(name))
        if node is not None:
            node.value = value
            _schedule()

    def setText(self, name, text):
        node = self._byName.get(_u(name))
        if node is not None:
            node.text = _u(text)
            _schedule()

    def changeDropdownContents(self, name, items):
        node = self._byName.get(_u(name))
        if node is not None:
            node.items = [_u(item) for item in items]
            _schedule()

    def getValue(self, name):
        node = self._byName.get(_u(name))
        return node.value if node is not None else 0

    def getText(self, name):
        node = self._byName.get(_u(name))
        if node is None:
            return ''
        if node.kind == 'edit':
            widget = _screen()._w('OptW%d' % node.id)
            if widget is not None:
                node.text = widget.text
        return node.text

    def destroy(self):
        self.shown = False
        if _state['ctrl'] is self:
            _state['ctrl'] = None
        vrnscreens.reset(OPTIONS)
        vrnscreens.hide(OPTIONS)

    setModal = setSize = setControlsExpanding = setColumnLength = setFocus = setEnabled = _nothing


def _screen():
    return vrnscreens.GyGInterfaceScreen('VantorelOptions', OPTIONS)


def _height(node, width):
    if node.kind in _ROW:
        return _ROW[node.kind]
    if node.kind == 'vslider':
        return 4 * (node.maximum - node.minimum + 1) + 4
    if not node.children:
        return 16 if node.kind == 'panel' else 0
    if node.kind == 'hbox':
        return max(_height(child, share) for child, share in zip(node.children, _shares(node, width)))
    inner = width - 16 if node.kind == 'panel' else width
    total = sum(_height(child, inner) for child in node.children) + _GAP * (len(node.children) - 1)
    return total + (16 if node.kind == 'panel' else 0)


def _shares(node, width):
    fixed = [child.kind in ('vsep', 'spacer') for child in node.children]
    others = fixed.count(False)
    rest = max(0, width - 12 * fixed.count(True) - _GAP * (len(node.children) - 1))
    share = rest // max(1, others)
    return [12 if isFixed else share for isFixed in fixed]


def _place(screen, node, x, y, w, h):
    name = 'OptW%d' % node.id
    kind = node.kind
    gameFont = _font('GAME_FONT')
    if kind == 'hbox':
        cx = x
        for child, share in zip(node.children, _shares(node, w)):
            _place(screen, child, cx, y, share, _height(child, share))
            cx += share + _GAP
    elif kind in ('vbox', 'form', 'panel'):
        if kind == 'panel':
            screen.addPanel(name, '', '', True, False, x, y, w, h, _enum('PanelStyles', 'PANEL_STYLE_IN', 3))
            x, y, w = x + _PAD, y + _PAD, w - 2 * _PAD
        for child in node.children:
            childHeight = _height(child, w)
            _place(screen, child, x, y, w, childHeight)
            y += childHeight + _GAP
    elif kind == 'label':
        screen.setLabel(name, '', '<font=2>' + node.text + '</font>', _FONT_LEFT, x, y + 2, 0, gameFont, -1, -1, -1)
    elif kind in ('checkbox', 'radio'):
        screen.addCheckBoxQRX(name, '', '', x, y, 20, 20, _enum('WidgetTypes', 'WIDGET_GENERAL', 0), -1, -1)
        screen.setState(name, bool(node.value))
        widget = screen._w(name)
        if widget is not None:
            widget.help = node.tip
        screen.setText(name + 'L', '', '<font=2>' + node.text + '</font>', _FONT_LEFT, x + 26, y + 2, 0, gameFont,
                       -1, -1, -1)
    elif kind == 'button':
        screen.setButtonQRX(name, node.text, '', x, y, min(w, 220), 26, _enum('WidgetTypes', 'WIDGET_GENERAL', 0),
                            -1, -1, _enum('ButtonStyles', 'BUTTON_STYLE_STANDARD', 0))
    elif kind == 'edit':
        screen.addEditBoxQRX(name, x, y, min(w, 260), 24)
        screen.setEditBoxString(name, node.text)
    elif kind == 'dropdown':
        screen.addDropDownBoxQRX(name, x, y, min(w, 260), _enum('WidgetTypes', 'WIDGET_GENERAL', 0), -1, -1,
                                 gameFont)
        for index, text in enumerate(node.items):
            screen.addPullDownString(name, text, index, index, index == node.value)
    elif kind in ('hslider', 'vslider'):
        stops = node.maximum - node.minimum + 1
        size = max(3, min(10, (w - 4) // max(1, stops) - 1))
        for s in range(max(0, stops)):
            value = node.minimum + s
            stop = 'OptSlider%d' % (node.id * 1000 + s)
            if kind == 'hslider':
                screen.addCheckBoxQRX(stop, '', '', x + s * (size + 1), y + 2, size, 14, -1, -1, -1)
                screen.setState(stop, value <= node.value)
            else:
                screen.addCheckBoxQRX(stop, '', '', x + 8, y + 2 + 4 * s, 40, 3, -1, -1, -1)
                screen.setState(stop, value >= node.value)
    elif kind == 'hsep':
        screen.addPanel(name, '', '', True, False, x, y + 4, w, 2, _enum('PanelStyles', 'PANEL_STYLE_MAIN', 2))


def _closedByEscape():
    screen = vrnscreens._screens.get(OPTIONS)
    return _state['laid'] and (screen is None or not screen.shown)


def relayout():
    ctrl = _state['ctrl']
    if ctrl is not None and _closedByEscape():
        # Esc hid the window without the script's destroy: the control ends here, or its next layout would
        # bring the window back by itself.
        ctrl.shown = False
        _state['ctrl'] = None
        _state['laid'] = False
        return
    if not _state['dirty']:
        return
    _state['dirty'] = False
    vrnscreens.reset(OPTIONS)
    if ctrl is None or not ctrl.shown or not ctrl.tabs:
        vrnscreens.hide(OPTIONS)
        return
    screen = _screen()
    RW, RH = vrnscreens._resolution
    screen.setDimensions(0, 0, RW, RH)
    screen.showScreen(_enum('PopupStates', 'POPUPSTATE_IMMEDIATE', 0), False)
    screen.setCloseOnEscape(True)
    # Clamped: in a window smaller than the options window its top left corner stays in sight.
    x0, y0 = max(0, (RW - W) // 2), max(0, (RH - H) // 2)
    screen.addPanel('OptBack', '', '', True, False, x0, y0, W, H, _enum('PanelStyles', 'PANEL_STYLE_MAIN', 2))
    screen.setLabel('OptTitle', '', '<font=3b>' + ctrl.title + '</font>', _FONT_CENTER, x0 + W // 2, y0 + 10, 0,
                    _font('TITLE_FONT'), -1, -1, -1)
    tw = 780 // len(ctrl.tabs)
    for i, (form, label) in enumerate(ctrl.tabs):
        screen.setButtonQRX('OptTab%d' % i, label, '', x0 + 10 + i * tw, y0 + 38, tw - 4, 28,
                            _enum('WidgetTypes', 'WIDGET_GENERAL', 0), -1, -1,
                            _enum('ButtonStyles', 'BUTTON_STYLE_STANDARD', 0))
    form = ctrl.tabs[min(ctrl.current, len(ctrl.tabs) - 1)][0]
    _place(screen, form, x0 + 14, y0 + 76, 772, 510)
    _state['laid'] = True


def _call(callback, *args):
    module, function, _ = callback
    try:
        getattr(__import__(module), function)(*args)
    except Exception:
        traceback.print_exc()


def _argument(node):
    arg = node.callback[2] if node.callback is not None else None
    return arg if arg is not None else node.name


def handleInput(args):
    ctrl = _state['ctrl']
    if ctrl is None:
        return 0
    notify, data, ident = args[0], args[1], args[3]
    name = _u(args[5])
    if name == 'OptTab':
        if notify != _NOTIFY_CLICKED:
            return 0
        ctrl.current = ident
        _schedule()
        return 1
    if name == 'OptSlider':
        if notify != _NOTIFY_CLICKED:
            return 0
        node = ctrl._nodes.get(ident // 1000)
        if node is not None:
            node.value = node.minimum + ident % 1000
            if node.callback is not None:
                _call(node.callback, (node.value, _argument(node)))
        _schedule()
        return 1
    if name != 'OptW':
        return 0
    node = ctrl._nodes.get(ident)
    if node is None:
        return 0
    if node.kind in ('checkbox', 'radio') and notify == _NOTIFY_CLICKED:
        widget = _screen()._w('OptW%d' % node.id)
        node.value = bool(widget.state) if widget is not None else not node.value
        if node.kind == 'radio':
            node.value = True
        if node.callback is not None:
            _call(node.callback, (node.value, _argument(node)))
        _schedule()
    elif node.kind == 'button' and notify == _NOTIFY_CLICKED:
        if node.callback is not None:
            _call(node.callback, _argument(node))
        _schedule()
    elif node.kind == 'dropdown' and notify == _NOTIFY_LISTBOX_ITEM_SELECTED:
        node.value = data
        if node.callback is not None:
            _call(node.callback, (data, _argument(node)))
        _schedule()
    return 1


# Installation.

for _name in ('isAlarmOn', 'getAlarmHour', 'getAlarmMin', 'getAlarmHourLeft', 'getAlarmMinLeft', 'toggleAlarm',
              'GyGTabCtrl', 'GyUserProfile'):
    setattr(_gk, _name, globals()[_name])
del _name
vrnscreens.beforeDisplay.append(relayout)
readProfile()
applyVolumes()
applyGraphicOptions()
