# The game's screens: the screen API (GyGInterfaceScreen) that keeps every screen's widgets as the scripts
# set them, the layout that turns the shown screens into one flat display list for the host to draw, and
# the engine-side classes the scripts drive the interface, sound, globe, engine and camera with.
#
# Texts: Python 3 has one text type, so every name, texture, style and text this module keeps is a str.
# Bytes that scripts pass are decoded as UTF-8 (Latin-1 when they are no UTF-8); vrnhost answers str
# throughout (globe layer names, the profile path, diplomacy icons), because the scripts compare those
# answers with str literals and format them into str texts.
import re
import sys
import time
import traceback

import vrnhost
import GkPythonExtensions as _gk
import vrncommon

_version = [1]
_screens = {}
_resolution = [1024, 768]
_mouse = [0, 0]
_logged = set()
beforeDisplay = []

_DIPLO = 9000
# Leaderhead widget name -> [leader, last gesture asked, number of gestures asked], for the whole run.
_heads = {}
# The spaceship screen's scene: the project shown, the project zoomed to, the (project, instance) pairs
# coming on, whether the ship was launched.
_spaceship = {'project': -1, 'zoom': None, 'appear': set(), 'launched': False}
# Counter shared by the screens' own minimaps, and the cities a table's rows selected last.
_mmVersion = [0]
_citySelection = [()]
# The clock that minimap flashes end by; a test may set another.
_clock = time.perf_counter

# What a script may ask of one widget before it becomes a bad script's: sizes in pixels, rows and
# columns of a table, lists of a multi list, bars of a stack, items of a list, and characters of a text
# that was no text. Beyond them the request is cut to the bound and named once on stderr.
_MAX_SIZE = 16384
_MAX_ROWS = 100000
_MAX_COLUMNS = 256
_MAX_LISTS = 256
_MAX_BARS = 256
_MAX_ITEMS = 100000
_MAX_TEXT = 65536
_MAX_DEPTH = 64

# Warning key -> [times met, the first message].
_warned = {}

_TAGS = re.compile(r'<[^>]*>')
_NUMBER = re.compile(r'\s*[-+]?\d[\d,]*(\.\d+)?')


def _warn(message, key=None):
    # Scripts repeat their calls every frame and grow their tables row by row: one line per kind of problem
    # and place (the key; the message itself when none is given), then only a count, told at each tenfold.
    seen = _warned.get(message if key is None else key)
    if seen is None:
        _warned[message if key is None else key] = [1, message]
        sys.__stderr__.write('[vrncore] screens: %s\n' % message)
        return
    seen[0] += 1
    if seen[0] >= 10 and str(seen[0]).rstrip('0') == '1':
        sys.__stderr__.write('[vrncore] screens: %d times now: %s\n' % (seen[0], seen[1]))


def _changed():
    _version[0] += 1


def version():
    return _version[0]


def _text(value):
    if value is None or isinstance(value, (str, bytes, bytearray, int, float)):
        text = vrncommon.text(value)
    else:
        try:
            text = str(value)
        except Exception:
            _warn('a %s given as text has no text: shown empty' % type(value).__name__)
            return ''
    # Every text is bounded, a str too: the layout and the painter keep several copies of what they show.
    if len(text) > _MAX_TEXT:
        _warn('a %s given as text is %d characters long: cut to %d' % (type(value).__name__, len(text),
                                                                        _MAX_TEXT),
              ('long text', type(value).__name__))
        text = text[:_MAX_TEXT]
    return text


# Names, textures and styles: the same rules as texts (see the top of the file).
_str = _text


def _int(value, default=-1):
    try:
        return int(value)
    except (TypeError, ValueError, OverflowError):
        return default


def _size(value, what):
    size = int(value)
    if 0 <= size <= _MAX_SIZE:
        return size
    bounded = min(max(size, 0), _MAX_SIZE)
    _warn('%s: size %d is outside 0..%d: %d used' % (what, size, _MAX_SIZE, bounded), ('size', what))
    return bounded


def _count(value, bound, what):
    count = int(value)
    if count <= bound:
        return count
    _warn('%s: %d asked for, at most %d kept' % (what, count, bound), ('count', what))
    return bound


def _log(what):
    if what not in _logged:
        _logged.add(what)
        vrnhost.unimplemented(what)


def _set(widget, attribute, value):
    if getattr(widget, attribute) != value:
        setattr(widget, attribute, value)
        _changed()


def _styleNames(enum):
    names = {}
    for name, member in getattr(enum, '__members__', {}).items():
        names.setdefault(int(member), name)
    return names


_styleTables = {}


def _style(enumName, value):
    if isinstance(value, (str, bytes, bytearray)) or value is None:
        return _str(value)
    names = _styleTables.get(enumName)
    if names is None:
        names = _styleNames(getattr(_gk, enumName, None))
        _styleTables[enumName] = names
    try:
        return names.get(int(value)) or _str(value)
    except (TypeError, ValueError):
        return _str(value)


def _color(index, alpha):
    try:
        c = _gk.GyGlobalContext().getColorInfo(int(index)).getColor()
        return (float(c.r), float(c.g), float(c.b), float(c.a) * float(alpha))
    except Exception:
        return (0.5, 0.5, 0.5, float(alpha))


class _Widget(object):
    __slots__ = ('name', 'kind', 'parent', 'mode', 'x', 'y', 'w', 'h', 'z', 'style', 'pstyle', 'text', 'help',
                 'tex', 'tex2', 'wt', 'd1', 'd2', 'opt', 'flags', 'font', 'shown', 'enabled', 'state',
                 'hittest', 'seq', 'vertical', 'scroll', 'children', 'bars', 'lists', 'columns', 'rows',
                 'headers', 'iconw', 'iconh', 'items', 'selected', 'picked', 'offset', 'extent', 'hoffset',
                 'hextent', 'color', 'size', 'defw', 'defh', 'points', 'cells', 'sort')

    def __init__(self, name, kind):
        self.name = name
        self.kind = kind
        self.parent = None
        self.mode = 'abs'
        self.x = self.y = self.w = self.h = 0
        self.z = 0.0
        # Both styles are names, so the display list always carries a text here.
        self.style = ''
        self.pstyle = ''
        self.text = self.help = ''
        self.tex = self.tex2 = ''
        self.wt = self.d1 = self.d2 = -1
        self.opt = False
        self.flags = 1
        self.font = 1
        self.shown = self.enabled = True
        self.state = False
        self.hittest = 0
        self.seq = 0
        self.vertical = True
        self.scroll = False
        self.children = []
        self.bars = self.lists = self.columns = self.rows = self.items = None
        self.headers = True
        self.iconw = self.iconh = 0
        self.selected = -1
        self.picked = frozenset()
        self.offset = self.extent = self.hoffset = self.hextent = 0
        self.color = None
        self.size = 0
        self.defw = self.defh = 0
        self.points = None
        self.cells = None
        self.sort = None


class _Screen(object):
    def __init__(self, name, fileId):
        self.name = name
        self.id = fileId
        self.widgets = {}
        self.order = []
        self.seq = 0
        self.shown = False
        self.main = False
        self.dims = None
        self.windowBackground = True
        self.helpArea = None
        self.helpText = ''
        self.minimap = None
        self.mm = None
        self.hideLists = {}
        self.closeOnEscape = True

    def _advance(self):
        self.seq += 1
        return self.seq

    def _siblings(self, parent):
        widget = self.widgets.get(parent) if parent is not None else None
        return widget.children if widget is not None else self.order

    def add(self, name, kind, parent=None, mode='abs'):
        name = _str(name)
        if not name:
            name = '\x01%d' % self._advance()
        parent = _str(parent)
        if parent == name:
            _warn('screen %d: widget "%s" attached to itself: placed at the root' % (self.id, name))
        old = self.widgets.get(name)
        oldIndex = None
        if old is not None:
            siblings = self._siblings(old.parent)
            oldIndex = siblings.index(name) if name in siblings else None
            parentBefore = parent in self.widgets
            self.remove(name)
            if parentBefore and parent not in self.widgets and parent != name:
                _warn('screen %d: widget "%s" attached to "%s", which was attached to it: placed at the root'
                      % (self.id, name, parent))
        widget = _Widget(name, kind)
        widget.seq = old.seq if old is not None else self._advance()
        if not parent or parent == 'Background' or parent not in self.widgets:
            if mode == 'flow':
                mode = 'abs'
            siblings = self.order
            sameParent = old is not None and old.parent is None
        else:
            widget.parent = parent
            siblings = self.widgets[parent].children
            sameParent = old is not None and old.parent == parent
        if sameParent and oldIndex is not None and oldIndex <= len(siblings):
            siblings.insert(oldIndex, name)
        else:
            siblings.append(name)
        widget.mode = mode
        self.widgets[name] = widget
        _changed()
        return widget

    def remove(self, name):
        widget = self.widgets.get(name)
        if widget is None:
            return
        for child in list(widget.children):
            self.remove(child)
        siblings = self._siblings(widget.parent)
        if name in siblings:
            siblings.remove(name)
        del self.widgets[name]
        _changed()

    def forget(self):
        self.widgets = {}
        self.order = []
        self.hideLists = {}
        self.minimap = None
        self.helpArea = None


# Entry points of the host's screens bridge and the host's own modules.

def setResolution(w, h):
    size = [int(w), int(h)]
    if size != _resolution:
        _resolution[:] = size
        _changed()


def setMouse(x, y):
    _mouse[:] = [int(x), int(y)]


def reset(fileId):
    screen = _screens.get(fileId)
    if screen is not None:
        screen.forget()
        _changed()


def hide(fileId):
    screen = _screens.get(fileId)
    if screen is None or not screen.shown:
        return
    screen.shown = False
    if not screen.main:
        screen.forget()
    _changed()


def toggle(fileId, name):
    screen = _screens.get(fileId)
    widget = screen.widgets.get(_str(name)) if screen is not None else None
    if widget is not None and widget.kind == 'checkbox':
        widget.state = not widget.state
        _changed()


def widgetText(fileId, name):
    screen = _screens.get(fileId)
    widget = screen.widgets.get(_str(name)) if screen is not None else None
    return widget.help if widget is not None else ''


def closeOnEscape(fileId):
    screen = _screens.get(fileId)
    return screen is not None and screen.shown and not screen.main and screen.closeOnEscape


def shownScreens():
    return [fileId for fileId, screen in _screens.items() if screen.shown and not screen.main]


def helpArea():
    for screen in _screens.values():
        if screen.main and screen.helpArea is not None:
            return screen.helpArea
    return None


def modalUp():
    return any(screen.shown and not screen.main and fileId != _DIPLO for fileId, screen in _screens.items())


def _unknownMethod(*args, **kwargs):
    return 0


# The square of an attached image button by its size.
_BUTTON_SQUARES = {0: 46, 1: 32, 2: 24, 3: 16}


class GyGInterfaceScreen(object):
    def __init__(self, szName, iPythonFileID):
        fileId = _int(iPythonFileID, 0)
        screen = _screens.get(fileId)
        if screen is None:
            screen = _screens[fileId] = _Screen(_str(szName), fileId)
        self._s = screen

    def __getattr__(self, name):
        if name.startswith('__'):
            raise AttributeError(name)
        _log('GyGInterfaceScreen.' + name)
        return _unknownMethod

    def _w(self, name):
        return self._s.widgets.get(_str(name))

    def _rect(self, widget, x, y, w, h, what):
        widget.x, widget.y = int(x), int(y)
        widget.w = _size(w, '%s "%s" width' % (what, widget.name))
        widget.h = _size(h, '%s "%s" height' % (what, widget.name))

    def _data(self, widget, wt, d1, d2):
        widget.wt, widget.d1, widget.d2 = _int(wt), _int(d1), _int(d2)

    # The screen.

    def getXResolution(self):
        return _resolution[0]

    def getYResolution(self):
        return _resolution[1]

    def centerX(self, iX):
        return int(iX) + (_resolution[0] - 1024) // 2

    def centerY(self, iY):
        return int(iY) + (_resolution[1] - 768) // 2

    def setDimensions(self, iX, iY, iWidth, iHeight):
        dims = (int(iX), int(iY), int(iWidth), int(iHeight))
        if dims != self._s.dims:
            self._s.dims = dims
            _changed()

    def showScreen(self, bState=0, bPassInput=False):
        if not self._s.shown:
            self._s.shown = True
            _changed()

    def hideScreen(self):
        screen = self._s
        if not screen.shown:
            return
        hide(screen.id)
        vrnhost.screen_closed(screen.id)

    def isActive(self):
        return self._s.shown or self._s.main

    def setMainInterface(self, bMain):
        self._s.main = bool(bMain)
        _changed()

    def getPythonFileID(self):
        return self._s.id

    def getCurrentTime(self):
        return time.perf_counter()

    def setCloseOnEscape(self, b):
        self._s.closeOnEscape = bool(b)

    def isRequiredForcedRedraw(self):
        return False

    getRenderInterfaceOnly = isPersistent = isAlwaysShown = isRequiredForcedRedraw

    def getScreenGroup(self):
        return 0

    def _nothing(self, *args, **kwargs):
        return None

    def showWindowBackground(self, bShow):
        # A screen over the whole window that leaves the map in view (a city seen through its screen)
        # turns its ground off.
        if self._s.windowBackground != bool(bShow):
            self._s.windowBackground = bool(bShow)
            _changed()

    setForcedRedraw = setRenderInterfaceOnly = setScreenGroup = setSound = setSoundId = _nothing
    setPersistent = setAlwaysShown = setDying = setShowFor = setExitText = _nothing
    enableWorldSounds = setFocus = setActivation = setToolTipAlignment = setViewMin = _nothing
    markRenderTexturesDirty = _nothing

    # Showing and moving.

    def show(self, name):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'shown', True)

    def hide(self, name):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'shown', False)

    def enable(self, name, bEnable):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'enabled', bool(bEnable))

    def setState(self, name, bState):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'state', bool(bState))

    def getCheckBoxState(self, name):
        widget = self._w(name)
        return widget.state if widget is not None else False

    def setStyle(self, name, szStyle):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'style', _str(szStyle))

    def setHitTest(self, name, hitTest):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'hittest', _int(hitTest, 0))

    def moveItem(self, name, fX, fY, fZ):
        name = _str(name)
        widget = self._s.widgets.get(name)
        if widget is None and name == 'EndTurnText':
            widget = self._s.add(name, 'endturn')
        if widget is None:
            return
        _set(widget, 'x', int(fX))
        _set(widget, 'y', int(fY))
        _set(widget, 'z', float(fZ))

    def _reorder(self, name, sign):
        widget = self._w(name)
        if widget is not None:
            widget.seq = sign * self._s._advance()
            _changed()

    def moveToFront(self, name):
        self._reorder(name, 1)

    def moveToBack(self, name):
        self._reorder(name, -1)

    moveForward = moveToFront
    moveBackward = moveToBack

    def deleteWidget(self, name):
        self._s.remove(_str(name))

    def registerHideList(self, szNames, iSize, iID):
        self._s.hideLists[iID] = [_str(name) for name in list(szNames)[:max(0, int(iSize))]]

    def hideList(self, iID):
        for name in self._s.hideLists.get(iID, ()):
            self.hide(name)

    # Panels and separators.

    def addPanel(self, name, title, helpText, bVerticalLayout, bScrollable, iX, iY, iWidth, iHeight, eStyle):
        widget = self._s.add(name, 'panel')
        widget.text, widget.help = _text(title), _text(helpText)
        widget.vertical, widget.scroll = bool(bVerticalLayout), bool(bScrollable)
        self._rect(widget, iX, iY, iWidth, iHeight, 'addPanel')
        widget.pstyle = _style('PanelStyles', eStyle)

    def addScrollPanel(self, name, title, iX, iY, iWidth, iHeight, eStyle):
        self.addPanel(name, title, '', True, True, iX, iY, iWidth, iHeight, eStyle)

    def attachPanel(self, parent, name, title, helpText, bVerticalLayout, bScrollable, eStyle):
        widget = self._s.add(name, 'panel', parent, 'flow')
        widget.text, widget.help = _text(title), _text(helpText)
        widget.vertical, widget.scroll = bool(bVerticalLayout), bool(bScrollable)
        widget.pstyle = _style('PanelStyles', eStyle)

    def attachPanelAt(self, parent, name, title, helpText, bVerticalLayout, bScrollable, eStyle, iX, iY, iWidth,
                      iHeight, eWidgetType=-1, iData1=-1, iData2=-1):
        widget = self._s.add(name, 'panel', parent, 'rel')
        widget.text, widget.help = _text(title), _text(helpText)
        widget.vertical, widget.scroll = bool(bVerticalLayout), bool(bScrollable)
        widget.pstyle = _style('PanelStyles', eStyle)
        self._rect(widget, iX, iY, iWidth, iHeight, 'attachPanelAt')
        self._data(widget, eWidgetType, iData1, iData2)

    def setPanelSize(self, name, iX, iY, iWidth, iHeight):
        widget = self._w(name)
        if widget is None:
            return
        before = (widget.x, widget.y, widget.w, widget.h)
        self._rect(widget, iX, iY, iWidth, iHeight, 'setPanelSize')
        if (widget.x, widget.y, widget.w, widget.h) != before:
            _changed()

    def setPanelColor(self, name, iRed, iGreen, iBlue):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'color', (int(iRed) / 255.0, int(iGreen) / 255.0, int(iBlue) / 255.0, 1.0))

    def attachSeparator(self, parent, name, bVertical, fLength=0):
        widget = self._s.add(name, 'separator', parent, 'flow')
        widget.vertical = bool(bVertical)
        widget.size = _size(fLength, 'attachSeparator "%s" length' % widget.name)

    # Pictures, buttons and check boxes.

    def _picture(self, kind, mode, parent, name, texture, x, y, w, h, wt, d1, d2, what):
        widget = self._s.add(name, kind, parent, mode)
        widget.tex = _str(texture)
        self._rect(widget, x, y, w, h, what)
        self._data(widget, wt, d1, d2)
        return widget

    def addDDSQRX(self, name, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1):
        self._picture('image', 'abs', None, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2,
                      'addDDSQRX')

    addDrawControl = addDDSQRX

    def addDDSQRXAt(self, name, parent, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1,
                    bOption=False):
        widget = self._picture('image', 'rel', parent, name, texture, iX, iY, iWidth, iHeight, eWidgetType,
                               iData1, iData2, 'addDDSQRXAt')
        widget.opt = bool(bOption)

    def addDrawControlAt(self, name, parent, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                         iData2=-1):
        self._picture('image', 'rel', parent, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2,
                      'addDrawControlAt')

    def setImageButton(self, name, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1):
        self._picture('imagebutton', 'abs', None, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1,
                      iData2, 'setImageButton')

    def setImageButtonAt(self, name, parent, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                         iData2=-1):
        self._picture('imagebutton', 'rel', parent, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1,
                      iData2, 'setImageButtonAt')

    def attachImageButton(self, parent, name, texture, eSize, eWidgetType=-1, iData1=-1, iData2=-1,
                          bOption=False):
        square = _BUTTON_SQUARES.get(_int(eSize), 32)
        widget = self._picture('imagebutton', 'flow', parent, name, texture, 0, 0, square, square, eWidgetType,
                               iData1, iData2, 'attachImageButton')
        widget.opt = bool(bOption)

    def setButtonQRX(self, name, text, texture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1,
                     eStyle=0):
        widget = self._picture('button', 'abs', None, name, texture, iX, iY, iWidth, iHeight, eWidgetType, iData1,
                               iData2, 'setButtonQRX')
        widget.text = _text(text)
        widget.pstyle = _style('ButtonStyles', eStyle)

    def attachButtonQRX(self, parent, name, text, eWidgetType=-1, iData1=-1, iData2=-1, eStyle=0):
        widget = self._picture('button', 'flow', parent, name, '', 0, 0, 0, 24, eWidgetType, iData1, iData2,
                               'attachButtonQRX')
        widget.text = _text(text)
        widget.pstyle = _style('ButtonStyles', eStyle)

    def _checkBox(self, mode, parent, name, texture, hiliteTexture, x, y, w, h, wt, d1, d2, eStyle, what):
        widget = self._picture('checkbox', mode, parent, name, texture, x, y, w, h, wt, d1, d2, what)
        widget.tex2 = _str(hiliteTexture)
        widget.pstyle = _style('ButtonStyles', eStyle)
        return widget

    def addCheckBoxQRX(self, name, texture, hiliteTexture, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                       iData2=-1, eStyle=0):
        self._checkBox('abs', None, name, texture, hiliteTexture, iX, iY, iWidth, iHeight, eWidgetType, iData1,
                       iData2, eStyle, 'addCheckBoxQRX')

    def addCheckBoxQRXAt(self, parent, name, texture, hiliteTexture, iX, iY, iWidth, iHeight, eWidgetType=-1,
                         iData1=-1, iData2=-1, eStyle=0, bOption=False):
        widget = self._checkBox('rel', parent, name, texture, hiliteTexture, iX, iY, iWidth, iHeight, eWidgetType,
                                iData1, iData2, eStyle, 'addCheckBoxQRXAt')
        widget.opt = bool(bOption)

    def attachCheckBoxQRX(self, parent, name, texture, hiliteTexture, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                          iData2=-1, eStyle=0):
        self._checkBox('flow', parent, name, texture, hiliteTexture, 0, 0, iWidth, iHeight, eWidgetType, iData1,
                       iData2, eStyle, 'attachCheckBoxQRX')

    def changeDDSQRX(self, name, texture):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'tex', _str(texture))

    changeDrawControl = changeImageButton = changeDDSQRX

    # Texts.

    def _label(self, kind, mode, name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2):
        screen = self._s
        name = _str(name)
        parent = _str(parent)
        text, flags, font = _text(szText), _int(uiFlags, 1), _int(eFont, 1)
        values = (text, flags, int(fX), int(fY), float(fZ), font, _int(eType), _int(iData1), _int(iData2))
        widget = screen.widgets.get(name)
        owner = parent if parent in screen.widgets and parent != name else None
        if widget is not None and widget.kind == kind and widget.parent == owner:
            if (widget.text, widget.flags, widget.x, widget.y, widget.z, widget.font, widget.wt, widget.d1,
                    widget.d2) != values:
                (widget.text, widget.flags, widget.x, widget.y, widget.z, widget.font, widget.wt, widget.d1,
                 widget.d2) = values
                _changed()
            widget.mode = mode if owner is not None else 'abs'
            _set(widget, 'shown', True)
            return widget
        widget = screen.add(name, kind, parent, mode)
        (widget.text, widget.flags, widget.x, widget.y, widget.z, widget.font, widget.wt, widget.d1,
         widget.d2) = values
        return widget

    def setLabel(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont=1, eType=-1, iData1=-1, iData2=-1):
        self._label('label', 'abs', name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2)

    def setLabelAt(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont=1, eType=-1, iData1=-1, iData2=-1):
        self._label('label', 'rel', name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2)

    def setText(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont=1, eType=-1, iData1=-1, iData2=-1):
        self._label('text', 'abs', name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2)

    def setTextAt(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont=1, eType=-1, iData1=-1, iData2=-1):
        self._label('text', 'rel', name, parent, szText, uiFlags, fX, fY, fZ, eFont, eType, iData1, iData2)

    def setHelpLabel(self, name, parent, szText, uiFlags, fX, fY, fZ, eFont, szHelpText):
        widget = self._label('label', 'abs', name, parent, szText, uiFlags, fX, fY, fZ, eFont, -1, -1, -1)
        _set(widget, 'help', _text(szHelpText))

    def modifyLabel(self, name, szText, uiFlags):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'text', _text(szText))
            _set(widget, 'flags', _int(uiFlags, widget.flags))

    modifyString = modifyLabel

    def attachLabel(self, parent, name, szText):
        widget = self._s.add(name, 'label', parent, 'flow')
        widget.text = _text(szText)

    def attachTextQRX(self, parent, name, text, eFont=1, eType=-1, iData1=-1, iData2=-1):
        widget = self._s.add(name, 'text', parent, 'flow')
        widget.text, widget.font = _text(text), _int(eFont, 1)
        self._data(widget, eType, iData1, iData2)

    def addMultilineText(self, name, szText, iX, iY, iWidth, iHeight, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._s.add(name, 'multiline')
        widget.text, widget.flags = _text(szText), _int(iJustify, 1)
        self._rect(widget, iX, iY, iWidth, iHeight, 'addMultilineText')
        self._data(widget, eType, iData1, iData2)

    def attachMultilineText(self, parent, name, szText, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._s.add(name, 'multiline', parent, 'flow')
        widget.text, widget.flags = _text(szText), _int(iJustify, 1)
        self._data(widget, eType, iData1, iData2)

    def _endTurnWidget(self, name):
        name = _str(name)
        kind = 'endbutton' if name == 'EndTurnButton' else 'endturn'
        widget = self._s.widgets.get(name)
        if widget is None:
            return self._s.add(name, kind)
        _set(widget, 'kind', kind)
        return widget

    def setEndTurnState(self, name, szText):
        _set(self._endTurnWidget(name), 'text', _text(szText))

    def showEndTurn(self, name):
        _set(self._endTurnWidget(name), 'shown', True)

    def hideEndTurn(self, name):
        self.hide(name)

    def setHelpTextArea(self, fWidth, eFont, fX, fY, fZ, bFloating, szArtFile, bExpandRight, bExpandDown, uiFlags,
                        iMinWidth):
        self._s.helpArea = (int(fX), int(fY), int(fWidth), int(iMinWidth), bool(bExpandRight), bool(bExpandDown))

    def setHelpTextString(self, szString):
        self._s.helpText = _text(szString)
        _changed()

    # Stacked bars.

    def addStackedBarQRX(self, name, iX, iY, iWidth, iHeight, iNumBars, eWidgetType=-1, iData1=-1, iData2=-1):
        self._bar('abs', None, name, iX, iY, iWidth, iHeight, iNumBars, eWidgetType, iData1, iData2)

    def addStackedBarQRXAt(self, name, parent, iX, iY, iWidth, iHeight, iNumBars, eWidgetType=-1, iData1=-1,
                           iData2=-1):
        self._bar('rel', parent, name, iX, iY, iWidth, iHeight, iNumBars, eWidgetType, iData1, iData2)

    def _bar(self, mode, parent, name, x, y, w, h, count, wt, d1, d2):
        widget = self._picture('bar', mode, parent, name, '', x, y, w, h, wt, d1, d2, 'addStackedBarQRX')
        count = _count(max(1, int(count)), _MAX_BARS, 'addStackedBarQRX "%s" bars' % widget.name)
        widget.bars = [[0.0, (0.5, 0.5, 0.5, 1.0)] for _ in range(count)]

    def _stackedBar(self, name, iBar):
        widget = self._w(name)
        index = int(iBar)
        if widget is None or widget.bars is None or index < 0:
            return None
        if index >= len(widget.bars):
            if index >= _MAX_BARS:
                _warn('stacked bar "%s": bar %d asked for, at most %d kept' % (widget.name, index, _MAX_BARS),
                      ('bars', widget.name))
                return None
            widget.bars.extend([0.0, (0.5, 0.5, 0.5, 1.0)] for _ in range(index + 1 - len(widget.bars)))
            _changed()
        return widget.bars[index]

    def setBarPercentage(self, name, iBar, fPercent):
        bar = self._stackedBar(name, iBar)
        if bar is not None and bar[0] != float(fPercent):
            bar[0] = float(fPercent)
            _changed()

    def _setBarColour(self, name, iBar, colour):
        bar = self._stackedBar(name, iBar)
        if bar is not None and bar[1] != colour:
            bar[1] = colour
            _changed()

    def setStackedBarColorsRGB(self, name, iBar, iRed, iGreen, iBlue, iAlpha=255):
        self._setBarColour(name, iBar, (int(iRed) / 255.0, int(iGreen) / 255.0, int(iBlue) / 255.0,
                                        int(iAlpha) / 255.0))

    def setStackedBarColorsAlpha(self, name, iBar, eColor, fAlpha):
        self._setBarColour(name, iBar, _color(eColor, fAlpha))

    def setStackedBarColors(self, name, iBar, eColor):
        self._setBarColour(name, iBar, _color(eColor, 1.0))

    # Multi lists.

    def _multiList(self, mode, parent, name, helpText, x, y, w, h, numLists, defaultWidth, defaultHeight, eStyle):
        widget = self._picture('multilist', mode, parent, name, '', x, y, w, h, -1, -1, -1,
                               'addMultiListControlQRX')
        widget.help = _text(helpText)
        count = _count(max(1, int(numLists)), _MAX_LISTS, 'multi list "%s" lists' % widget.name)
        widget.lists = [[] for _ in range(count)]
        widget.defw = _size(defaultWidth, 'multi list "%s" button width' % widget.name)
        widget.defh = _size(defaultHeight, 'multi list "%s" button height' % widget.name)
        widget.pstyle = _style('TableStyles', eStyle)

    def addMultiListControlQRX(self, name, helpText, iX, iY, iWidth, iHeight, numLists, defaultWidth,
                               defaultHeight, eStyle=0):
        self._multiList('abs', None, name, helpText, iX, iY, iWidth, iHeight, numLists, defaultWidth,
                        defaultHeight, eStyle)

    def addMultiListControlQRXAt(self, name, parent, iX, iY, iWidth, iHeight, numLists, defaultWidth,
                                 defaultHeight, eStyle=0):
        self._multiList('rel', parent, name, '', iX, iY, iWidth, iHeight, numLists, defaultWidth, defaultHeight,
                        eStyle)

    def attachMultiListControlQRX(self, parent, name, helpText, numLists, defaultWidth, defaultHeight, eStyle=0):
        self._multiList('flow', parent, name, helpText, 0, 0, 0, 0, numLists, defaultWidth, defaultHeight, eStyle)

    def appendMultiListButton(self, name, szTexture, listId, eWidgetType=-1, iData1=-1, iData2=-1,
                              bOption=False):
        widget = self._w(name)
        if widget is None or widget.lists is None:
            return
        index = int(listId)
        if index < 0:
            return
        if index >= _MAX_LISTS:
            _warn('multi list "%s": list %d asked for, at most %d kept' % (widget.name, index, _MAX_LISTS),
                  ('lists', widget.name))
            return
        if sum(len(buttons) for buttons in widget.lists) >= _MAX_ITEMS:
            _warn('multi list "%s": more than %d buttons' % (widget.name, _MAX_ITEMS))
            return
        while len(widget.lists) <= index:
            widget.lists.append([])
        widget.lists[index].append([_str(szTexture), _int(eWidgetType), _int(iData1), _int(iData2),
                                    bool(bOption), None])
        _changed()

    def clearMultiList(self, name):
        widget = self._w(name)
        if widget is None or widget.lists is None:
            return
        held = any(widget.lists)
        widget.lists = [[] for _ in widget.lists]
        if held:
            _changed()

    def disableMultiListButton(self, name, iListId, iIndexId, szTexture):
        widget = self._w(name)
        if widget is None or widget.lists is None:
            return
        listId, index = int(iListId), int(iIndexId)
        if not (0 <= listId < len(widget.lists) and 0 <= index < len(widget.lists[listId])):
            return
        widget.lists[listId][index][5] = _str(szTexture) or '-'
        _changed()

    selectMultiList = enableMultiListPulse = _nothing

    # Tables.

    def addTableControlQRX(self, name, numColumns, iX, iY, iWidth, iHeight, bIncludeHeaders, bDrawGrid, iconWidth,
                           iconHeight, style=0):
        widget = self._s.add(name, 'table')
        self._rect(widget, iX, iY, iWidth, iHeight, 'addTableControlQRX')
        self._table(widget, numColumns, bIncludeHeaders, iconWidth, iconHeight, style)
        return widget

    def addTableControlQRXWithHelp(self, name, numColumns, iX, iY, iWidth, iHeight, bIncludeHeaders, bDrawGrid,
                                   iconWidth, iconHeight, style, szHelpText):
        widget = self.addTableControlQRX(name, numColumns, iX, iY, iWidth, iHeight, bIncludeHeaders, bDrawGrid,
                                         iconWidth, iconHeight, style)
        widget.help = _text(szHelpText)

    def attachTableControlQRX(self, parent, name, numColumns, bIncludeHeaders, bDrawGrid, iconWidth, iconHeight,
                              style=0):
        widget = self._s.add(name, 'table', parent, 'flow')
        self._table(widget, numColumns, bIncludeHeaders, iconWidth, iconHeight, style)

    def _table(self, widget, numColumns, headers, iconWidth, iconHeight, style):
        count = _count(max(1, int(numColumns)), _MAX_COLUMNS, 'table "%s" columns' % widget.name)
        widget.columns = [['', 0, False] for _ in range(count)]
        widget.rows = []
        widget.cells = {}
        widget.headers = bool(headers)
        widget.iconw = _size(iconWidth, 'table "%s" icon width' % widget.name)
        widget.iconh = _size(iconHeight, 'table "%s" icon height' % widget.name)
        widget.pstyle = _style('TableStyles', style)

    def _tableOf(self, name):
        widget = self._w(name)
        return widget if widget is not None and widget.rows is not None else None

    def setTableColumnHeader(self, name, iColumn, header, iWidth):
        widget = self._tableOf(name)
        column = int(iColumn)
        if widget is None or column < 0:
            return
        if column >= _MAX_COLUMNS:
            _warn('table "%s": column %d asked for, at most %d kept' % (widget.name, column, _MAX_COLUMNS),
                  ('columns', widget.name))
            return
        while len(widget.columns) <= column:
            widget.columns.append(['', 0, False])
        widget.columns[column][0] = _text(header)
        widget.columns[column][1] = _size(iWidth, 'table "%s" column width' % widget.name)
        _changed()

    def setTableColumnRightJustify(self, name, iCol):
        widget = self._tableOf(name)
        column = int(iCol)
        if widget is not None and 0 <= column < len(widget.columns):
            widget.columns[column][2] = True

    def _rowsUpTo(self, widget, count):
        if count > _MAX_ROWS:
            _warn('table "%s": %d rows asked for, at most %d kept' % (widget.name, count, _MAX_ROWS),
                  ('rows', widget.name))
            count = _MAX_ROWS
        if count > len(widget.rows):
            widget.rows.extend({} for _ in range(count - len(widget.rows)))
        return count

    def appendTableRow(self, name):
        widget = self._tableOf(name)
        if widget is None:
            return 0
        row = len(widget.rows)
        if self._rowsUpTo(widget, row + 1) <= row:
            return row - 1
        _changed()
        return row

    def setTableNumRows(self, name, numRows):
        widget = self._tableOf(name)
        if widget is None:
            return
        count = self._rowsUpTo(widget, max(0, int(numRows)))
        del widget.rows[count:]
        _changed()

    def getTableNumRows(self, name):
        widget = self._tableOf(name)
        return len(widget.rows) if widget is not None else 0

    def getTableNumColumns(self, name):
        widget = self._tableOf(name)
        return len(widget.columns) if widget is not None else 0

    def setTableText(self, name, iColumn, iRow, text, szIcon='', eWidgetType=-1, iData1=-1, iData2=-1,
                     iJustify=1):
        widget = self._tableOf(name)
        row, column = int(iRow), int(iColumn)
        if widget is None or row < 0 or not 0 <= column < _MAX_COLUMNS:
            return
        if self._rowsUpTo(widget, row + 1) <= row:
            return
        widget.rows[row][column] = (_text(text), _str(szIcon), _int(eWidgetType), _int(iData1), _int(iData2),
                                    _int(iJustify, 1))
        _changed()

    setTableInt = setTableDate = setTableText

    def getTableText(self, name, iColumn, iRow):
        widget = self._tableOf(name)
        row = int(iRow)
        if widget is None or not 0 <= row < len(widget.rows):
            return ''
        cell = widget.rows[row].get(int(iColumn))
        return cell[0] if cell is not None else ''

    def attachControlToTableCell(self, szControl, szTable, iRow, iColumn):
        control, table = self._w(szControl), self._tableOf(szTable)
        if control is None or table is None:
            return
        if control is table or self._holds(control, table):
            _warn('screen %d: "%s" put into a cell of "%s", which it holds: left out' % (self._s.id, control.name,
                                                                                       table.name))
            return
        table.cells[(int(iRow), int(iColumn))] = control.name
        control.mode = 'cell'
        _changed()

    def _holds(self, outer, inner):
        # Whether inner is attached, at any depth, to outer.
        name, depth = inner.parent, 0
        while name is not None and depth <= _MAX_DEPTH:
            if name == outer.name:
                return True
            parent = self._s.widgets.get(name)
            name, depth = (parent.parent if parent is not None else None), depth + 1
        return False

    def enableSort(self, name):
        widget = self._tableOf(name)
        if widget is not None and widget.sort is None:
            widget.sort = (-1, False)
            _changed()

    def selectRow(self, name, iRow, bSelected):
        widget = self._w(name)
        if widget is None:
            return
        row = int(iRow)
        if widget.rows is not None:
            picked = widget.picked | {row} if bSelected else widget.picked - {row}
            _set(widget, 'picked', frozenset(picked))
        else:
            _set(widget, 'selected', row if bSelected else -1)

    def isRowSelected(self, name, iRow):
        widget = self._w(name)
        if widget is None:
            return False
        if widget.rows is not None:
            return int(iRow) in widget.picked
        return widget.selected == int(iRow)

    setTableRowHeight = enableSelect = enableGridlines = _nothing

    # List boxes, pull-downs, edit boxes and sliders.

    def addListBoxQRX(self, name, helpText, iX, iY, iWidth, iHeight, eStyle=0):
        widget = self._s.add(name, 'listbox')
        widget.help, widget.items = _text(helpText), []
        self._rect(widget, iX, iY, iWidth, iHeight, 'addListBoxQRX')

    def attachListBoxQRX(self, parent, name, helpText, eStyle=0):
        widget = self._s.add(name, 'listbox', parent, 'flow')
        widget.help, widget.items = _text(helpText), []

    def _itemsOf(self, name):
        widget = self._w(name)
        if widget is None or widget.items is None:
            return None
        if len(widget.items) >= _MAX_ITEMS:
            _warn('list "%s": more than %d items' % (widget.name, _MAX_ITEMS))
            return None
        return widget

    def appendListBoxString(self, name, item, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._itemsOf(name)
        if widget is not None:
            widget.items.append((_text(item), _int(eType), _int(iData1), _int(iData2), _int(iJustify, 1)))
            _changed()

    appendListBoxStringNoUpdate = appendListBoxString

    def prependListBoxString(self, name, item, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._itemsOf(name)
        if widget is not None:
            widget.items.insert(0, (_text(item), _int(eType), _int(iData1), _int(iData2), _int(iJustify, 1)))
            _changed()

    def setListBoxStringQRX(self, name, iIndex, item, eType=-1, iData1=-1, iData2=-1, iJustify=1):
        widget = self._w(name)
        index = int(iIndex)
        if widget is not None and widget.items is not None and 0 <= index < len(widget.items):
            widget.items[index] = (_text(item), _int(eType), _int(iData1), _int(iData2), _int(iJustify, 1))
            _changed()

    def setSelectedListBoxStringQRX(self, name, iIndex):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'selected', int(iIndex))

    def clearListBoxQRX(self, name):
        widget = self._w(name)
        if widget is not None and widget.items:
            widget.items = []
            _changed()

    updateListBox = _nothing

    def addDropDownBoxQRX(self, name, iX, iY, iWidth, eWidgetType=-1, iData1=-1, iData2=-1, eFontType=1):
        widget = self._picture('dropdown', 'abs', None, name, '', iX, iY, iWidth, 24, eWidgetType, iData1, iData2,
                               'addDropDownBoxQRX')
        widget.items, widget.font = [], _int(eFontType, 1)

    def attachDropDownBoxQRX(self, parent, name, bEnabled=True):
        widget = self._picture('dropdown', 'flow', parent, name, '', 0, 0, 150, 24, -1, -1, -1,
                               'attachDropDownBoxQRX')
        widget.items, widget.enabled = [], bool(bEnabled)

    def addPullDownString(self, name, szString, iType, iData, bSelected):
        widget = self._itemsOf(name)
        if widget is None:
            return
        widget.items.append((_text(szString), _int(iType), _int(iData), -1, 0))
        if bSelected or widget.selected < 0:
            widget.selected = len(widget.items) - 1
        _changed()

    def getSelectedPullDownID(self, name):
        widget = self._w(name)
        return widget.selected if widget is not None else -1

    def _pullDownItem(self, name, iIndex):
        widget = self._w(name)
        index = int(iIndex)
        if widget is None or widget.items is None or not 0 <= index < len(widget.items):
            return None
        return widget.items[index]

    def getPullDownData(self, name, iIndex):
        item = self._pullDownItem(name, iIndex)
        return item[2] if item is not None else -1

    def getPullDownType(self, name, iIndex):
        item = self._pullDownItem(name, iIndex)
        return item[1] if item is not None else -1

    def addEditBoxQRX(self, name, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1, eFont=1):
        widget = self._s.add(name, 'edit')
        self._rect(widget, iX, iY, iWidth, iHeight, 'addEditBoxQRX')

    def setEditBoxString(self, name, szString):
        widget = self._w(name)
        if widget is not None:
            _set(widget, 'text', _text(szString))

    def getEditBoxString(self, name):
        widget = self._w(name)
        return widget.text if widget is not None else ''

    setEditBoxMaxCharCount = setEditBoxTextColor = _nothing

    def addSlider(self, name, iX, iY, iWidth, iHeight, iDefault, iMin, iMax, eWidgetType=-1, iData1=-1, iData2=-1,
                  bIsVertical=False):
        widget = self._s.add(name, 'slider')
        self._rect(widget, iX, iY, iWidth, iHeight, 'addSlider')
        widget.size = int(iDefault)

    # The minimap's place on the screen.

    # Leaderheads: the texture names the leader, the text carries the attitude, the last gesture asked and
    # how many were asked, which the host plays when that count changes.

    def addLeaderheadQRX(self, name, eLeader, eAttitude, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                         iData2=-1):
        widget = self._s.add(name, 'leaderhead')
        leader = _int(eLeader)
        head = _heads.get(widget.name)
        if head is None or head[0] != leader:
            head = _heads[widget.name] = [leader, -1, 0]
        widget.tex = str(leader)
        widget.text = '%d %d %d' % (_int(eAttitude), head[1], head[2])
        self._rect(widget, iX, iY, iWidth, iHeight, 'addLeaderheadQRX')
        self._data(widget, eWidgetType, iData1, iData2)

    def performLeaderheadAction(self, name, eAction):
        _headAction(self._s, _str(name), _int(eAction))

    def setLeaderheadMood(self, name, eAttitude):
        widget = self._w(name)
        if widget is not None and widget.kind == 'leaderhead':
            numbers = (widget.text.split() + ['-1', '-1', '0'])[:3]
            _set(widget, 'text', ' '.join([str(_int(eAttitude))] + numbers[1:]))

    def initMinimap(self, iLeft, iRight, iTop, iBottom, fZ):
        rect = (int(iLeft), int(iTop), int(iRight), int(iBottom))
        if rect != self._s.minimap:
            self._s.minimap = rect
            _changed()

    # Models: a turning model of the art with its button as the stand-in picture, or the button alone when
    # the art names no model.

    def _model(self, name, art, button, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2, fXRot, fZRot,
               fScale, bAnimate):
        nif, kfm = _artPaths(art)
        if not nif:
            widget = self._s.add(name, 'graphic')
            widget.tex = button
        else:
            widget = self._s.add(name, 'model')
            widget.tex, widget.tex2 = nif, kfm
            widget.text = '%g %g %g %d|%s' % (float(fXRot), float(fZRot), float(fScale), 1 if bAnimate else 0,
                                              button)
        self._rect(widget, iX, iY, iWidth, iHeight, 'model "%s"' % widget.name)
        self._data(widget, eWidgetType, iData1, iData2)
        return widget

    def _emptyGraphic(self, name, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2):
        widget = self._s.add(name, 'graphic')
        self._rect(widget, iX, iY, iWidth, iHeight, 'graphic "%s"' % widget.name)
        self._data(widget, eWidgetType, iData1, iData2)

    def _infoModel(self, getInfo, artOf, name, index, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2, fXRot,
                   fZRot, fScale, bAnimate):
        index = _int(index)
        if index < 0:
            self._emptyGraphic(name, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2)
            return
        info = _read(lambda: getattr(_gk.GyGlobalContext(), getInfo)(index))
        button = _str(_read(lambda: info.getButton()) or '')
        art = _read(lambda: artOf(info))
        self._model(name, art, button, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2, fXRot, fZRot, fScale,
                    bAnimate)

    def addUnitGraphicQRX(self, name, iUnit, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1,
                          fXRot=0, fZRot=0, fScale=1, bAnimate=True):
        self._infoModel('getUnitInfo', lambda info: info.getArtInfo(0, -1, -1), name, iUnit, iX, iY, iWidth,
                        iHeight, eWidgetType, iData1, iData2, fXRot, fZRot, fScale, bAnimate)

    def addSpecificUnitGraphicQRX(self, name, pUnit, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1,
                                  fXRot=0, fZRot=0, fScale=1, bAnimate=True):
        def art():
            gc = _gk.GyGlobalContext()
            player = gc.getPlayer(pUnit.getOwner())
            style = gc.getCivilizationInfo(player.getCivilizationType()).getUnitArtStyleType()
            return gc.getUnitInfo(pUnit.getUnitType()).getArtInfo(0, player.getCurrentEra(), style)
        button = _str(_read(lambda: pUnit.getButton()) or '')
        self._model(name, _read(art), button, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2, fXRot, fZRot,
                    fScale, bAnimate)

    def addBuildingGraphicQRX(self, name, iBuilding, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                              iData2=-1, fXRot=0, fZRot=0, fScale=1, bAnimate=True):
        self._infoModel('getBuildingInfo', lambda info: info.getArtInfo(), name, iBuilding, iX, iY, iWidth,
                        iHeight, eWidgetType, iData1, iData2, fXRot, fZRot, fScale, bAnimate)

    def addImprovementGraphicQRX(self, name, iImprovement, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                                 iData2=-1, fXRot=0, fZRot=0, fScale=1, bAnimate=True):
        self._infoModel('getImprovementInfo',
                        lambda info: _gk.GyArtFileMgr().getImprovementArtInfo(info.getArtDefineTag()), name,
                        iImprovement, iX, iY, iWidth, iHeight, eWidgetType, iData1, iData2, fXRot, fZRot, fScale,
                        bAnimate)

    def addBonusGraphicQRX(self, name, iBonus, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1, iData2=-1,
                           fXRot=0, fZRot=0, fScale=1, bAnimate=True):
        self._infoModel('getBonusInfo', lambda info: info.getArtInfo(), name, iBonus, iX, iY, iWidth, iHeight,
                        eWidgetType, iData1, iData2, fXRot, fZRot, fScale, bAnimate)

    def addReligionMovieWidgetQRX(self, name, szFile, iX, iY, iWidth, iHeight, eWidgetType=-1, iData1=-1,
                                  iData2=-1):
        # A scene with its own camera, played: no turn, scale 1, animated, no button picture.
        widget = self._s.add(name, 'model')
        widget.tex, widget.tex2, widget.text = _str(szFile), '', '0 0 1 1|'
        self._rect(widget, iX, iY, iWidth, iHeight, 'addReligionMovieWidgetQRX')
        self._data(widget, eWidgetType, iData1, iData2)

    def addFlagWidgetQRX(self, name, iX, iY, iWidth, iHeight, iOwner, eWidgetType=-1, iData1=-1, iData2=-1):
        widget = self._s.add(name, 'flag')
        self._rect(widget, iX, iY, iWidth, iHeight, 'addFlagWidgetQRX')
        self._data(widget, eWidgetType, iData1, iData2)

        def look():
            gc = _gk.GyGlobalContext()
            player = gc.getPlayer(int(iOwner))
            art = gc.getCivilizationInfo(player.getCivilizationType()).getArtInfo()
            texture = _str(art.getPath())
            primary = gc.getPlayerColorInfo(player.getPlayerColor()).getColorTypePrimary()
            c = gc.getColorInfo(primary).getColor()
            colour = (float(c.r), float(c.g), float(c.b), 1.0)
            return ('opaque:' + texture if art.isWhiteFlag() else texture), colour
        found = _read(look)
        if found is not None:
            widget.tex, widget.color = found

    def playMovie(self, szFile, iX=0, iY=0, iWidth=0, iHeight=0, fZ=0):
        movie = _moviePath(szFile)
        if not movie:
            return
        width, height = int(iWidth), int(iHeight)
        if vrnhost.movie_playable(movie):
            widget = self._s.add('VRNMovie', 'movie')
            widget.tex = movie
            if width > 0 and height > 0:
                self._rect(widget, iX, iY, width, height, 'playMovie')
            else:
                widget.mode = 'full'
            return
        if width <= 0:
            return
        building = _movieBuilding(movie)
        if building is not None:
            self.addBuildingGraphicQRX('VRNMovieStandIn', building, iX, iY, width, height, -1, -1, -1, -20, 30, 1.0,
                                       True)

    def addPlotGraphicQRX(self, *args, **kwargs):
        _log('GyGInterfaceScreen.addPlotGraphicQRX')

    def addModelGraphicQRX(self, *args, **kwargs):
        _log('GyGInterfaceScreen.addModelGraphicQRX')

    # The screen's own minimap (an advisor's, a replay's), drawn by the host over the terrain.

    def _mm(self):
        if self._s.mm is None:
            self._s.mm = _Minimap()
        return self._s.mm

    def setMinimapMode(self, eMode):
        self._mm().mode = _int(eMode)

    def updateMinimapColorFromMap(self, eMode, fAlpha):
        mm = self._mm()
        mm.territory = float(fAlpha)
        mm.touch()

    def setMinimapColor(self, eMode, iX, iY, iColor, fAlpha):
        mm = self._mm()
        plot = (int(iX), int(iY))
        colour = _packColor(iColor, fAlpha)
        if colour is None:
            if mm.colors.pop(plot, None) is not None:
                mm.touch()
            return
        if mm.colors.get(plot) != colour:
            mm.colors[plot] = colour
            mm.touch()

    def setMinimapMap(self, replayInfo, iLeft, iRight, iTop, iBottom, fZ):
        self.initMinimap(iLeft, iRight, iTop, iBottom, fZ)
        mm = self._mm()
        size = _read(lambda: (int(replayInfo.getMapWidth()), int(replayInfo.getMapHeight())))
        mm.size = size
        mm.touch()

    def minimapFlashPlot(self, iX, iY, iColor, fSeconds):
        colour = _packColor(iColor, 1.0)
        if colour is None:
            return
        seconds = float(fSeconds)
        mm = self._mm()
        mm.flash[(int(iX), int(iY))] = (colour, _clock() + seconds if seconds > 0 else None)
        mm.touch()

    def minimapClearAllFlashingTiles(self):
        mm = self._mm()
        if mm.flash:
            mm.flash.clear()
            mm.touch()

    def updateMinimap(self, fDelta=0):
        mm = self._s.mm
        if mm is None or not mm.flash:
            return
        now = _clock()
        gone = [plot for plot, (colour, end) in mm.flash.items() if end is not None and end <= now]
        for plot in gone:
            del mm.flash[plot]
        if gone:
            mm.touch()

    updateMinimapSection = updateMinimapVisibility = setMinimapNoRender = setMinimapSectionOverride = _nothing
    bringMinimapToFront = markMinimapTexturePlotDirty = renderMinimapWorldTexture = _nothing

    # The spaceship screen: the parts are clips of one launch-pad scene.

    def _spaceshipScene(self):
        description = _spaceshipLayers()
        if not description:
            return
        screen = self._s
        widget = screen.add('VRNSpaceShipScene', 'model')
        widget.tex = 'art/interface/screens/spaceship/launchpad.nif'
        widget.tex2 = 'art/interface/screens/spaceship/launchpad.kfm'
        widget.text = '0 0 1 1||' + description
        widget.x, widget.y, widget.w, widget.h = 0, 0, _resolution[0], _resolution[1]
        # Behind the screen's own widgets.
        if widget.name in screen.order:
            screen.order.remove(widget.name)
        screen.order.insert(0, widget.name)
        widget.seq = 0

    def setSpaceShip(self, iProject):
        _spaceship.update(project=_int(iProject), zoom=None, appear=set(), launched=False)
        self._spaceshipScene()

    def addSpaceShipWidgetQRX(self, name, iX, iY, iWidth, iHeight, iProject, iArtType, eWidgetType=-1, iData1=-1,
                              iData2=-1):
        # The launch pad shows every part.
        self._spaceshipScene()

    def spaceShipCanChangeType(self, iProject):
        part = _spaceshipPart(_int(iProject))
        if part is None or part[1] == 'count':
            return False
        return (_read(lambda: _activeTeam().getProjectCount(int(iProject))) or 0) >= 1

    def spaceShipChangeType(self, iProject):
        project = _int(iProject)

        def change():
            team = _activeTeam()
            team.setProjectDefaultArtType(project, (max(team.getProjectDefaultArtType(project), 0) + 1) % 3)
        _read(change)
        self._spaceshipScene()

    def spaceShipZoom(self, iProject):
        _spaceship['zoom'] = _int(iProject)
        self._spaceshipScene()

    def spaceShipFinalize(self):
        def finalize():
            gc, team = _gk.GyGlobalContext(), _activeTeam()
            for project in range(gc.getNumProjectInfos()):
                if not gc.getProjectInfo(project).isSpaceship():
                    continue
                default = max(team.getProjectDefaultArtType(project), 0)
                for n in range(team.getProjectCount(project)):
                    if team.getProjectArtType(project, n) < 0:
                        team.setProjectArtType(project, n, default)
                        _spaceship['appear'].add((project, n))
        _read(finalize)
        _spaceship['project'] = -1
        self._spaceshipScene()

    def spaceShipLaunch(self):
        def victory():
            gc = _gk.GyGlobalContext()
            found = -1
            for project in range(gc.getNumProjectInfos()):
                info = gc.getProjectInfo(project)
                if info.isSpaceship():
                    found = info.getVictoryPrereq()
            return found
        found = _read(victory)
        if found is not None and found >= 0:
            vrnhost.spaceship_launch(found)
        _spaceship['launched'] = True
        self._spaceshipScene()

    # The interface's selected cities from a table's picked rows.

    def updateAppropriateCitySelection(self, szName='', iNumRows=0, iColumn=1):
        widget = self._w(szName)
        if widget is None or not widget.rows or not widget.picked:
            return
        limit = min(len(widget.rows), int(iNumRows))
        found = []
        for row in sorted(widget.picked):
            if row >= limit:
                continue
            city = _rowCity(widget.rows[row], int(iColumn))
            if city is not None:
                found.append(city)
        found = tuple(found)
        if not found:
            return
        if found == _citySelection[0] and all(vrnhost.ui_city_selected(owner, city) for owner, city in found):
            return
        _citySelection[0] = found
        vrnhost.ui_clear_cities()
        for owner, city in found:
            vrnhost.ui_add_city(owner, city, False)

    # Lines.

    def addLineQRX(self, szDrawCtrlName, name, iStartX, iStartY, iEndX, iEndY, eColor):
        widget = self._s.add(name, 'line', szDrawCtrlName, 'rel')
        widget.points = (int(iStartX), int(iStartY), int(iEndX), int(iEndY))
        widget.color = _color(eColor, 1.0)

    def removeLineQRX(self, szDrawCtrlName, name):
        self._s.remove(_str(name))


# Layout and the display list.

_FONT_LEFT, _FONT_RIGHT, _FONT_CENTER = 1, 2, 4
_TEXT_HEIGHT = {0: 22, 1: 18, 2: 16, 3: 18, 4: 18}
_LIST_ROW = 20
_DROP_ROW = 22
_BAR = 16

_areas = []
_bars = {}
_dropRects = {}
_drop = [None, 0]
_heights = {}
_widths = {}

_NO_WIDGET = (-1, -1, -1)


def _textWidth(text, font=-1):
    key = (text, font)
    width = _widths.get(key)
    if width is not None:
        return width
    width = vrnhost.ui_text_width(text, font)
    if vrnhost.ui_text_measured():
        if len(_widths) > 4000:
            _widths.clear()
        _widths[key] = width
    return width


def _textHeight(text, width, font=1):
    key = (text, width, font)
    height = _heights.get(key)
    if height is not None:
        return height
    try:
        height = vrnhost.ui_text_height(text, width, font)
    except Exception:
        height = (text.count('\n') + 1 + len(text) * 7 // max(1, width)) * 16
    if len(_heights) > 2000:
        _heights.clear()
    _heights[key] = height
    return height


def _clipped(rect, clip):
    if clip is None:
        return rect
    x0, y0 = max(rect[0], clip[0]), max(rect[1], clip[1])
    return (x0, y0, max(x0, min(rect[2], clip[2])), max(y0, min(rect[3], clip[3])))


def _overlaps(item, clip):
    x0, y0, x1, y1 = item[2], item[3], item[4], item[5]
    return (min(x0, x1) < clip[2] and max(x0, x1) > clip[0] and min(y0, y1) < clip[3] and
            max(y0, y1) > clip[1])


def _item(fileId, name, part, kind, rect, clip, style, text, tex, tex2, font, flags, state, enabled, hittest,
          color, data, option, z, order):
    return ((fileId, name, part), kind, rect[0], rect[1], rect[2], rect[3], clip, style, text, tex, tex2, font,
            flags, state, enabled, hittest, color, data[0], data[1], data[2], option, z, order)


def _origin(screen):
    if screen.dims is None:
        return 0, 0
    x, y, w, h = screen.dims
    return max(0, min(x, _resolution[0] - w)), max(0, min(y, _resolution[1] - h))


class _Layout(object):
    """One screen's layout into its items."""

    def __init__(self, screen, corner):
        self.s = screen
        self.corner = corner
        self.items = []
        self.depth = 0
        # What the screen covers: a line of text running past it is cut there, not drawn over the others.
        if screen.dims is None:
            self.box = (0, 0, _resolution[0], _resolution[1])
        else:
            self.box = (corner[0], corner[1], corner[0] + screen.dims[2], corner[1] + screen.dims[3])

    def widget(self, w, ox, oy, clip, cursor, cell=None):
        if not w.shown or (w.mode == 'cell') != (cell is not None):
            return
        if self.depth >= _MAX_DEPTH:
            _warn('screen %d: widgets nested deeper than %d under "%s": left out' % (self.s.id, _MAX_DEPTH, w.name))
            return
        self.depth += 1
        try:
            self._widget(w, ox, oy, clip, cursor, cell)
        finally:
            self.depth -= 1

    def _widget(self, w, ox, oy, clip, cursor, cell):
        if cell is not None:
            x, y = cell
        elif w.mode == 'abs':
            x, y = w.x + self.corner[0], w.y + self.corner[1]
        elif w.mode == 'rel':
            x, y = ox + w.x, oy + w.y
        elif w.mode == 'full':
            x, y = 0, 0
        else:
            x, y = cursor[0], cursor[1]
        width, height = self.size(w)
        if w.mode == 'flow':
            if width == 0:
                width = max(0, cursor[3] - (x - cursor[4]))
            if w.kind == 'multiline' and width > 0:
                height = max(height, _textHeight(w.text, width, w.font))
            if cursor[2]:
                cursor[1] += height + 2
            else:
                cursor[0] += width + 4
        flags = w.flags
        if w.kind in ('label', 'text', 'endturn'):
            if w.kind == 'text' and w.mode == 'rel':
                flags = (flags & ~(_FONT_RIGHT | _FONT_CENTER)) | _FONT_LEFT
            elif flags & _FONT_RIGHT:
                x -= width
            elif flags & _FONT_CENTER:
                x -= width // 2
            box = self.box
            if x < box[0] or x + width > box[2]:
                clip = _clipped(box, clip)
        emit = _EMITTERS.get(w.kind)
        if emit is not None and emit(self, w, x, y, width, height, ox, oy, clip):
            return
        self.items.append(self.single(w, (x, y, x + width, y + height), clip, flags))
        self.children(w, x, y, width, height, clip)

    def single(self, w, rect, clip, flags=None):
        return _item(self.s.id, w.name, -1, w.kind, rect, clip, w.style or w.pstyle, w.text, w.tex, w.tex2, w.font,
                     w.flags if flags is None else flags, w.state, w.enabled, w.hittest, w.color,
                     (w.wt, w.d1, w.d2), w.opt, w.z, w.seq)

    def children(self, w, x, y, width, height, clip):
        if not w.children:
            return
        scrolls = w.kind == 'panel' and w.scroll and width > 0 and height > 0
        if scrolls:
            box = (x, y, x + width, y + height)
            clip = _clipped(box, clip)
            x, y = x - w.hoffset, y - w.offset
            first = len(self.items)
        cursor = [x + 4, y + 4 + (18 if w.text else 0), w.vertical, max(0, width - 8), x + 4]
        widgets = self.s.widgets
        for name in list(w.children):
            child = widgets.get(name)
            if child is not None:
                self.widget(child, x, y, clip, cursor)
        if scrolls:
            emitted = [item for item in self.items[first:] if item[1] != 'scrollbar']
            w.extent = max([item[5] for item in emitted] + [cursor[1]]) + 4 - y
            w.hextent = max([item[4] for item in emitted] + [x]) + 4 - x
            # Measured whole, drawn in part: a panel of thousands of rows hands on only what its box shows.
            self.items[first:] = [item for item in self.items[first:]
                                  if item[1] == 'scrollbar' or _overlaps(item, clip)]
            self.scroll(w, box, 20, True)

    def size(self, w):
        kind = w.kind
        if w.mode == 'full':
            return _resolution[0], _resolution[1]
        if kind == 'label':
            return max(w.w, _textWidth(w.text, w.font)), _TEXT_HEIGHT.get(w.font, 18)
        if kind == 'text':
            return max(w.w, _textWidth(w.text, 3)), _TEXT_HEIGHT.get(w.font, 18)
        if kind == 'multiline':
            if w.mode != 'flow' and w.h > 0:
                return w.w, w.h
            lines = max(1, w.text.count('\n') + 1 + len(w.text) // 60)
            return w.w, max(w.h, lines * 16)
        if kind == 'separator':
            return (8, w.size or 8) if w.vertical else (w.size or 8, 8)
        if kind == 'panel' and w.mode == 'flow' and w.h == 0:
            return w.w, self.flowHeight(w)
        if kind == 'button' and w.w == 0:
            return len(w.text) * 8 + 16, w.h or 24
        return w.w, w.h

    def flowHeight(self, w):
        if self.depth >= _MAX_DEPTH:
            return 8
        self.depth += 1
        try:
            flowed, tallest = 0, 0
            height = 8
            for name in w.children:
                child = self.s.widgets.get(name)
                if child is None or not child.shown:
                    continue
                childHeight = self.size(child)[1]
                if child.mode == 'flow':
                    flowed += childHeight + 2
                    tallest = max(tallest, childHeight)
                elif child.mode == 'rel':
                    height = max(height, child.y + childHeight + 4)
            return max(height, 8 + (flowed if w.vertical else tallest))
        finally:
            self.depth -= 1

    def scroll(self, w, box, step, sideways):
        x0, y0, x1, y1 = box
        boxH, boxW = y1 - y0, x1 - x0
        offset = min(max(w.offset, 0), max(0, w.extent - boxH))
        hoffset = min(max(w.hoffset, 0), max(0, w.hextent - boxW)) if sideways else 0
        if (offset, hoffset) != (w.offset, w.hoffset):
            w.offset, w.hoffset = offset, hoffset
            _changed()
        down = w.extent > boxH > 0
        across = sideways and w.hextent > boxW > 0
        if not (down or across):
            return
        _areas.append((x0, y0, x1, y1, self.s.id, w.name, step, down, across))
        if down:
            rect = (x1 - _BAR, y0, x1, y1)
            self.scrollBar(w, -2, rect, float(w.offset) / w.extent, float(boxH) / w.extent)
        if across:
            rect = (x0, y1 - _BAR, x1 - _BAR if down else x1, y1)
            self.scrollBar(w, -3, rect, float(w.hoffset) / w.hextent, float(boxW) / w.hextent)

    def scrollBar(self, w, part, rect, start, fraction):
        _bars[(self.s.id, w.name, part)] = rect
        self.items.append(_item(self.s.id, w.name, part, 'scrollbar', rect, None, '', '', '', '', 0, 0, False, True,
                                0, None, _NO_WIDGET, False, -1000.0, w.seq) + (start, fraction))


def _emitMultiList(layout, w, x, y, width, height, ox, oy, clip):
    bw, bh = max(1, w.defw), max(1, w.defh)
    places = []
    column = row = 0
    for listIndex, buttons in enumerate(w.lists):
        for index, button in enumerate(buttons):
            if width > 0 and column > 0 and (column + 1) * bw > width:
                column, row = 0, row + 1
            places.append((listIndex, index, button, column, row))
            column += 1
        if column > 0:
            column, row = 0, row + 1
    box = clip
    top = y
    if height > 0:
        box = _clipped((x, y, x + width, y + height), clip)
        w.extent = row * bh
        layout.scroll(w, (x, y, x + width, y + height), max(1, bh // 3), False)
        top = y - w.offset
    for listIndex, index, button, column, row in places:
        bx, by = x + column * bw, top + row * bh
        if height > 0 and (by + bh <= box[1] or by >= box[3]):
            continue
        disabled = button[5]
        texture = disabled if disabled and disabled != '-' else button[0]
        layout.items.append(_item(layout.s.id, w.name, (listIndex << 16) | index, 'imagebutton',
                                  (bx, by, bx + bw, by + bh), box, w.style, '', texture, '', 1, 0, False,
                                  disabled is None and w.enabled, 0, None, button[1:4], button[4], w.z, w.seq))
    return True


def _sortKey(cell):
    if cell is None:
        return (2, 0, '')
    text = _TAGS.sub('', cell[0]).strip()
    number = _NUMBER.match(text)
    if number:
        try:
            return (0, float(number.group(0).replace(',', '').replace(' ', '')), text.lower())
        except ValueError:
            pass
    return (1, 0, text.lower())


def _rowOrder(w):
    order = list(range(len(w.rows)))
    if w.sort is not None and w.sort[0] >= 0:
        column = w.sort[0]
        rows = w.rows
        order.sort(key=lambda index: _sortKey(rows[index].get(column)))
        if w.sort[1]:
            order.reverse()
    return order


def _columnWidths(w, width, scrolls):
    # A scroll bar takes the table's right edge: the columns give it room from the right, so that a
    # right-aligned column (a score, a price) ends beside the bar instead of under it.
    widths = [columnWidth for _, columnWidth, _ in w.columns]
    if scrolls:
        excess = sum(widths) - max(0, width - _BAR)
        for column in range(len(widths) - 1, -1, -1):
            if excess <= 0:
                break
            taken = min(widths[column], excess)
            widths[column] -= taken
            excess -= taken
    return widths


def _emitTable(layout, w, x, y, width, height, ox, oy, clip):
    screenId = layout.s.id
    rowHeight = 24
    if any(cell[1] for row in w.rows for cell in row.values()):
        rowHeight = max(24, w.iconh)
    box = _clipped((x, y, x + width, y + height), clip) if height > 0 else clip
    rowsTop = y + (rowHeight if w.headers else 0)
    widths = _columnWidths(w, width, height > 0 and len(w.rows) * rowHeight > y + height - rowsTop > 0)
    rowsTop = y
    if w.headers:
        columnX = x
        for column, ((header, _, right), columnWidth) in enumerate(zip(w.columns, widths)):
            part = -100 - column if w.sort is not None else -1
            layout.items.append(_item(screenId, w.name, part, 'header',
                                      (columnX, y, columnX + columnWidth, y + rowHeight), box, w.style, header, '',
                                      '', 2, 2 if right else 1, False, True, 0, None, _NO_WIDGET, False, w.z, w.seq))
            columnX += columnWidth
        rowsTop = y + rowHeight
    if height > 0:
        rowsClip = (box[0], max(box[1], rowsTop), box[2], max(box[3], rowsTop))
    else:
        rowsClip = box
    w.extent = len(w.rows) * rowHeight
    bottom = y + height if height > 0 else rowsTop + w.extent
    layout.scroll(w, (x, rowsTop, x + width, bottom), rowHeight, False)
    order = _rowOrder(w)
    first, last = 0, len(order)
    if height > 0:
        first = max(0, w.offset // rowHeight)
        last = min(last, (w.offset + max(0, bottom - rowsTop)) // rowHeight + 1)
    columns = []
    columnX = x
    for (header, _, right), columnWidth in zip(w.columns, widths):
        columns.append((columnX, columnWidth, right))
        columnX += columnWidth
    cells = w.cells or {}
    widgets = layout.s.widgets
    for shown in range(first, last):
        rowY = rowsTop - w.offset + shown * rowHeight
        if height > 0 and (rowY + rowHeight <= rowsTop or rowY >= bottom):
            continue
        index = order[shown]
        row = w.rows[index]
        state = index in w.picked
        for column, (cellX, columnWidth, right) in enumerate(columns):
            cell = row.get(column)
            if cell is not None:
                layout.items.append(_item(screenId, w.name, (index << 8) | column, 'cell',
                                          (cellX, rowY, cellX + columnWidth, rowY + rowHeight), rowsClip, w.style,
                                          cell[0], cell[1], '', 2, 2 if right else cell[5], state, True, 0, None,
                                          cell[2:5], cell[6] if len(cell) > 6 else False, w.z, w.seq))
            control = cells.get((index, column))
            if control is not None and control in widgets:
                layout.widget(widgets[control], cellX, rowY, rowsClip, [cellX, rowY, True, columnWidth, cellX],
                              (cellX, rowY))
    return True


def _emitListBox(layout, w, x, y, width, height, ox, oy, clip):
    box = _clipped((x, y, x + width, y + height), clip) if height > 0 else clip
    w.extent = len(w.items) * _LIST_ROW
    bottom = y + height if height > 0 else y + w.extent
    layout.scroll(w, (x, y, x + width, bottom), _LIST_ROW, False)
    first, last = 0, len(w.items)
    if height > 0:
        first = max(0, w.offset // _LIST_ROW)
        last = min(last, (w.offset + height) // _LIST_ROW + 1)
    for index in range(first, last):
        text, wt, d1, d2, justify = w.items[index]
        rowY = y - w.offset + index * _LIST_ROW
        if height > 0 and (rowY + _LIST_ROW <= y or rowY >= bottom):
            continue
        layout.items.append(_item(layout.s.id, w.name, index, 'cell', (x, rowY, x + width, rowY + _LIST_ROW), box,
                                  w.style, text, '', '', 2, justify, index == w.selected, True, 0, None,
                                  (wt, d1, d2), False, w.z, w.seq))
    return True


def _emitMultiline(layout, w, x, y, width, height, ox, oy, clip):
    if w.mode == 'flow' or width <= 0 or height <= 0:
        return False
    w.extent = _textHeight(w.text, width, w.font)
    layout.scroll(w, (x, y, x + width, y + height), _LIST_ROW, False)
    top = y - w.offset
    layout.items.append(layout.single(w, (x, top, x + width, top + max(height, w.extent)),
                                      _clipped((x, y, x + width, y + height), clip)))
    return True


def _emitDropdown(layout, w, x, y, width, height, ox, oy, clip):
    rect = (x, y, x + width, y + height)
    _dropRects[(layout.s.id, w.name)] = rect
    text = w.items[w.selected][0] if w.items and 0 <= w.selected < len(w.items) else ''
    layout.items.append(_item(layout.s.id, w.name, -1, 'dropdown', rect, clip, w.style, text, '', '', w.font, 1,
                              False, w.enabled, w.hittest, None, (w.wt, w.d1, w.d2), w.opt, w.z, w.seq))
    return True


def _emitLine(layout, w, x, y, width, height, ox, oy, clip):
    x0, y0, x1, y1 = w.points or (0, 0, 0, 0)
    layout.items.append(_item(layout.s.id, w.name, -1, 'line', (ox + x0, oy + y0, ox + x1, oy + y1), clip, '', '',
                              '', '', 0, 0, False, True, 4, w.color, _NO_WIDGET, False, w.z, w.seq))
    return True


def _emitBar(layout, w, x, y, width, height, ox, oy, clip):
    start = 0.0
    last = len(w.bars) - 1
    for index, (fraction, colour) in enumerate(w.bars):
        layout.items.append(_item(layout.s.id, w.name, index, 'bar', (x, y, x + width, y + height), clip, w.style, '',
                                  '', '', 0, 0, False, True, w.hittest, colour, (w.wt, w.d1, w.d2), w.opt, w.z,
                                  w.seq + index * 0.001) + (start, fraction, index == last))
        start += fraction
    return True


_EMITTERS = {
    'multilist': _emitMultiList,
    'table': _emitTable,
    'listbox': _emitListBox,
    'multiline': _emitMultiline,
    'dropdown': _emitDropdown,
    'line': _emitLine,
    'bar': _emitBar,
}


def _runBeforeDisplay():
    for call in list(beforeDisplay):
        try:
            call()
        except Exception:
            traceback.print_exc(file=sys.stderr)


def _minimapItem(screen, ox, oy):
    if screen.minimap is None:
        return None
    left, top, right, bottom = screen.minimap
    if screen.main:
        style = ''
    elif screen.mm is not None:
        left, top, right, bottom, style = left + ox, top + oy, right + ox, bottom + oy, '__screenmap'
    else:
        return None
    return _item(screen.id, '__minimap', -1, 'minimap', (left, top, right, bottom), None, style, '', '', '', 0, 0,
                 False, True, 0, None, _NO_WIDGET, False, 0, 0)


def _coversTheWindow(screen):
    whole = (0, 0, _resolution[0], _resolution[1])
    return not screen.main and screen.shown and screen.dims is not None and tuple(screen.dims) == whole


def _backdrop(screen):
    # A screen that takes the whole window (the diplomacy screen, or one whose dimensions are the window's)
    # stands on an opaque ground: the live main interface and the map would otherwise read through its
    # panels and under its titles. A screen that turned its ground off keeps the map in view.
    if screen.main or not screen.shown:
        return None
    whole = (0, 0, _resolution[0], _resolution[1])
    if screen.id != _DIPLO and not (_coversTheWindow(screen) and screen.windowBackground):
        return None
    return _item(screen.id, '__backdrop', -1, 'panel', whole, None, '__backdrop', '', '', '', 0, 0, False, True, 0,
                 None, _NO_WIDGET, False, 0, 0)


def _itemOrder(item):
    return (-item[21], item[22])


def display():
    _runBeforeDisplay()
    del _areas[:]
    _dropRects.clear()
    _bars.clear()
    result = []
    screens = sorted((screen for screen in _screens.values() if screen.main or screen.shown),
                     key=lambda screen: (not screen.main, screen.id))
    # A screen over the whole window stands in for the main interface: whether it covers the map or keeps
    # it in view, the interface's bars and buttons must neither show through its panels nor take clicks.
    if any(_coversTheWindow(screen) for screen in screens):
        screens = [screen for screen in screens if not screen.main]
    for screen in screens:
        corner = _origin(screen)
        backdrop = _backdrop(screen)
        if backdrop is not None:
            result.append(backdrop)
        layout = _Layout(screen, corner)
        cursor = [corner[0], corner[1], True, 0, 0]
        for name in list(screen.order):
            widget = screen.widgets.get(name)
            if widget is not None:
                layout.widget(widget, corner[0], corner[1], None, cursor)
        layout.items.sort(key=_itemOrder)
        result.extend(layout.items)
        minimap = _minimapItem(screen, corner[0], corner[1])
        if minimap is not None:
            result.append(minimap)
    result.extend(_dropList())
    return result


def _openDrop():
    if _drop[0] is None:
        return None
    fileId, name = _drop[0]
    screen = _screens.get(fileId)
    widget = screen.widgets.get(name) if screen is not None else None
    rect = _dropRects.get(_drop[0])
    if widget is None or rect is None or not widget.items or not (screen.main or screen.shown):
        return None
    return screen, widget, rect


def _dropList():
    found = _openDrop()
    if found is None:
        _drop[0] = None
        return []
    screen, widget, (x0, y0, x1, y1) = found
    width = max([x1 - x0] + [_textWidth(item[0], -1) + 24 for item in widget.items])
    below = _resolution[1] - y1 - 12
    above = y0 - 12
    rows = min(len(widget.items), max(1, max(below, above) // _DROP_ROW))
    height = rows * _DROP_ROW + 8
    top = y1 if below >= height or below >= above else y0 - height
    left = max(0, min(x0, _resolution[0] - width))
    box = (left, top + 4, left + width, top + 4 + rows * _DROP_ROW)
    _drop[1] = min(max(_drop[1], 0), (len(widget.items) - rows) * _DROP_ROW)
    if len(widget.items) > rows:
        _areas.append(box + (-1, '', _DROP_ROW, True, False))
    items = [_item(screen.id, '__droplist', -1, 'panel', (left, top, left + width, top + height), None,
                   '__droplist', '', '', '', 0, 0, False, True, 0, None, _NO_WIDGET, False, 0, 0)]
    first = _drop[1] // _DROP_ROW
    for index in range(first, min(len(widget.items), first + rows + 1)):
        rowY = box[1] - _drop[1] + index * _DROP_ROW
        if rowY + _DROP_ROW <= box[1] or rowY >= box[3]:
            continue
        items.append(_item(screen.id, widget.name, index, 'option', (left, rowY, left + width, rowY + _DROP_ROW),
                           box, '__option', widget.items[index][0], '', '', 2, 1, index == widget.selected, True, 0,
                           None, _NO_WIDGET, False, 0, 0))
    return items


def _dumpText(value):
    return _text(value).encode('utf-8', 'replace')


def dump(path):
    items = display()
    lines = []
    for item in items:
        fileId, name, part = item[0]
        text = _dumpText(item[8])[:60]
        lines.append(b'%d\t%s\t%s\t(%d,%d)-(%d,%d)\tstyle=%s\ttex=%s\ttext=%s\twidget=%d,%d,%d\n' % (
            fileId, _dumpText(name), _dumpText(item[1]), int(item[2]), int(item[3]), int(item[4]), int(item[5]),
            _dumpText(item[7]), _dumpText(item[9]), text, item[17], item[18], item[19]))
    if isinstance(path, (bytes, bytearray)):
        path = bytes(path)
    with open(path, 'wb') as out:
        out.write(b''.join(lines))


class _Minimap(object):
    """A screen's own minimap: plot colours and flashes over the terrain of the game's map or a replay's."""

    def __init__(self):
        self.mode = -1
        self.territory = 0.0
        self.colors = {}
        self.flash = {}
        self.size = None
        self.version = 0

    def touch(self):
        _mmVersion[0] += 1
        self.version = _mmVersion[0]


def _read(call):
    # Art and game state that cannot be read give None: the callers fall back as their widgets say.
    try:
        return call()
    except Exception:
        return None


def _packColor(index, alpha):
    """The colour info's colour as packed RGBA (red in the lowest byte), or None for no colour."""
    if _int(index) < 0:
        return None
    c = _read(lambda: _gk.GyGlobalContext().getColorInfo(int(index)).getColor())
    if c is None:
        return None
    a = int(min(max(float(c.a) * float(alpha), 0.0), 1.0) * 255)
    if a == 0:
        return None

    def byte(value):
        return int(min(max(float(value), 0.0), 1.0) * 255)
    return byte(c.r) | byte(c.g) << 8 | byte(c.b) << 16 | a << 24


def _artPaths(art):
    if art is None:
        return '', ''
    paths = _read(lambda: (_str(art.getNIF()), _str(art.getKFM())))
    return paths if paths is not None else ('', '')


def _moviePath(name):
    return _str(name).replace('/', '\\').lower()


def _movieBuilding(movie):
    gc = _gk.GyGlobalContext()
    for building in range(_read(gc.getNumBuildingInfos) or 0):
        path = _read(lambda: gc.getBuildingInfo(building).getMovie())
        if path and _moviePath(path) == movie:
            return building
    return None


def _activeTeam():
    gc = _gk.GyGlobalContext()
    return gc.getTeam(_gk.GyGame().getActiveTeam())


# A spaceship project's part: base event code, how its clips are chosen, camera code.
_SPACESHIP_PARTS = {
    'PROJECT_SS_THRUSTERS': (2000, 'count', 1600),
    'PROJECT_SS_ENGINE': (3000, 'count', 1300),
    'PROJECT_SS_COCKPIT': (4000, 'kind', 1100),
    'PROJECT_SS_DOCKING_BAY': (5000, 'kind', 1200),
    'PROJECT_SS_LIFE_SUPPORT': (6000, 'kind', 1400),
    'PROJECT_SS_STASIS_CHAMBER': (7000, 'kind', 1500),
    'PROJECT_SS_CASING': (8100, 'casing', 100),
}


def _spaceshipPart(project):
    name = _read(lambda: _str(_gk.GyGlobalContext().getProjectInfo(project).getType()))
    return _SPACESHIP_PARTS.get(name) if name else None


def _partEntries(team, project, part):
    base, chosen, camera = part
    resting = [base + 100 * n for n in range(5)] if chosen == 'casing' else [base]
    entries = ['%d:e' % code for code in resting]
    for n in range(team.getProjectCount(project)):
        art = team.getProjectArtType(project, n)
        pending = art < 0
        if pending:
            art = max(team.getProjectDefaultArtType(project), 0)
        if chosen == 'count':
            first = base + 10 * n
        elif chosen == 'casing':
            first = base + 100 * n + 10 * art
        else:
            first = base + 10 * art
        if pending:
            entries.append('%d:l' % (first + 5))
        elif (project, n) in _spaceship['appear']:
            entries.append('%d:o' % (first + 10))
        else:
            entries.append('%d:e' % (first + 11))
    return entries


def _spaceshipLayers():
    """The launch pad's scene for the active team: the camera node, then one clip entry per part."""
    gc = _gk.GyGlobalContext()
    team = _read(_activeTeam)
    if team is None:
        return ''
    parts, anyPart = [], False
    for project in range(_read(gc.getNumProjectInfos) or 0):
        part = _spaceshipPart(project)
        if part is not None:
            anyPart = True
            parts.extend(_read(lambda: _partEntries(team, project, part)) or [])
    if not anyPart:
        return ''
    cameras, tail = [], []
    zoom = _spaceship['zoom']
    if _spaceship['launched']:
        cameras.append('1001:o')
        tail = ['3031:l', '3041:l']
    elif zoom is not None:
        part = _spaceshipPart(zoom)
        if part is not None:
            code = part[2]
            if part[1] == 'casing':
                code += 100 * max((_read(lambda: team.getProjectCount(zoom)) or 0) - 1, 0)
            cameras.append('%d:o' % code)
    else:
        cameras.append('1000:l')
    return ';'.join(['camera=Spacecraft Camera'] + cameras + parts + tail)


def _rowCity(row, column):
    gc = _gk.GyGlobalContext()
    zoomCity = _read(lambda: int(_gk.WidgetTypes.WIDGET_ZOOM_CITY))
    for index in sorted(row):
        cell = row[index]
        if zoomCity is not None and cell[2] == zoomCity and cell[3] >= 0:
            city = _read(lambda: gc.getPlayer(cell[3]).getCity(cell[4]))
            if city is not None and not _read(city.isNone):
                return int(city.getOwner()), int(city.getID())
            break
    text = row.get(column, ('',))[0]

    def byName():
        player = gc.getPlayer(_gk.GyGame().getActivePlayer())
        city, it = player.firstCity(False)
        while city is not None and not city.isNone():
            name = _str(city.getName())
            if name and name in text:
                return int(city.getOwner()), int(city.getID())
            city, it = player.nextCity(it, False)
        return None
    return _read(byName)


def _headAction(screen, name, action, leader=None):
    # The record outlives the widget, so a gesture asked while the widget is made again still reaches the
    # host once.
    head = _heads.get(name)
    if head is None or (leader is not None and head[0] != leader):
        head = _heads[name] = [leader if leader is not None else -1, -1, 0]
    head[1] = action
    head[2] += 1
    widget = screen.widgets.get(name) if screen is not None else None
    if widget is not None and widget.kind == 'leaderhead':
        first = (widget.text.split() or ['-1'])[0]
        _set(widget, 'text', '%s %d %d' % (first, head[1], head[2]))


def _widgetOf(fileId, name):
    screen = _screens.get(fileId)
    return screen.widgets.get(_str(name)) if screen is not None else None


def wheel(x, y, delta, shift=False):
    for x0, y0, x1, y1, fileId, name, step, down, across in reversed(_areas):
        if not (x0 <= x < x1 and y0 <= y < y1):
            continue
        by = -(int(delta) * 3 * step // 120)
        if fileId == -1:
            _drop[1] = max(0, _drop[1] + by)
            _changed()
            return True
        widget = _widgetOf(fileId, name)
        if widget is None:
            return True
        if across and (shift or not down):
            value = min(max(widget.hoffset + 2 * by, 0), max(0, widget.hextent - (x1 - x0)))
            _set(widget, 'hoffset', value)
        else:
            value = min(max(widget.offset + by, 0), max(0, widget.extent - (y1 - y0)))
            _set(widget, 'offset', value)
        return True
    return False


def scrollTo(fileId, name, part, x, y):
    rect = _bars.get((fileId, _str(name), part))
    widget = _widgetOf(fileId, name)
    if rect is None or widget is None:
        return
    x0, y0, x1, y1 = rect
    if part == -2:
        length = y1 - y0
        at = float(y - y0) / max(1, length)
        _set(widget, 'offset', int(min(max(at * widget.extent - length // 2, 0), max(0, widget.extent - length))))
    elif part == -3:
        length = x1 - x0
        at = float(x - x0) / max(1, length)
        _set(widget, 'hoffset', int(min(max(at * widget.hextent - length // 2, 0), max(0, widget.hextent - length))))


def openDropdown(fileId, name):
    key = (fileId, _str(name))
    _drop[0] = None if _drop[0] == key else key
    _drop[1] = 0
    _changed()


def closeDropdown():
    if _drop[0] is None:
        return False
    _drop[0] = None
    _changed()
    return True


def chooseOption(fileId, name, index):
    _drop[0] = None
    _changed()
    widget = _widgetOf(fileId, name)
    if widget is None or widget.items is None or not 0 <= index < len(widget.items):
        return False
    widget.selected = index
    return True


def sortBy(fileId, name, part):
    widget = _widgetOf(fileId, name)
    if widget is None or widget.sort is None or part > -100:
        return
    column = -100 - part
    descending = widget.sort[0] == column and not widget.sort[1]
    widget.sort = (column, descending)
    _changed()


def rowClicked(fileId, name, part, shift, ctrl):
    widget = _widgetOf(fileId, name)
    if widget is None:
        return None
    if widget.kind == 'table':
        row, column = part >> 8, part & 0xFF
        if ctrl:
            picked = widget.picked ^ {row}
        elif shift and widget.selected >= 0:
            low, high = min(row, widget.selected), max(row, widget.selected)
            picked = frozenset(range(low, high + 1))
        else:
            picked = frozenset((row,))
        if not shift:
            widget.selected = row
        _set(widget, 'picked', frozenset(picked))
        return (row, column)
    if widget.kind == 'listbox':
        _set(widget, 'selected', part)
        return (part, 0)
    return None


def minimapOverlay(version):
    for fileId in sorted(_screens, reverse=True):
        screen = _screens[fileId]
        if screen.shown and not screen.main and screen.minimap is not None and screen.mm is not None:
            return _overlayOf(screen.mm, version)
    return () if version != 0 else None


def _overlayOf(mm, version):
    if mm.version == version:
        return None
    gameMap = _gk.GyMap()
    sameMap = mm.size is None or tuple(mm.size) == (gameMap.getGridWidth(), gameMap.getGridHeight())
    width, height = (0, 0) if sameMap else mm.size
    move = getattr(gameMap, 'getViewportXFromMapX', None) if sameMap else None

    def placed(x, y):
        if move is None:
            return x, y
        return int(move(x)), int(gameMap.getViewportYFromMapY(y))

    colours = [placed(x, y) + (colour,) for (x, y), colour in mm.colors.items()]
    flashes = [placed(x, y) + (flash[0],) for (x, y), flash in mm.flash.items()]
    return (mm.version, width, height, sameMap, mm.territory, colours, flashes, mm.size is not None)


# The interface, sound, globe, engine and camera classes the scripts expect of the engine. Almost every
# method asks vrnhost afresh: the state lives in the host.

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


# Popups: those the scripts build and answer themselves (GyPopup, answered through PopupReturn), and those
# they hand to the game core (GyPopupInfo).

_P_TEXT, _P_BUTTON, _P_RADIO, _P_CHECK, _P_SEPARATOR, _P_IMAGE, _P_EDIT = range(7)
_C_RADIO, _C_PULLDOWN, _C_LISTBOX = 0, 1, 2
_SPIN_GROUPS = 10000
# Items of one popup; a script that asks for more gets them cut here and named once.
_MAX_POPUP_ITEMS = 10000

_popups = {}
_popupNumber = [0]


class _ReportingNone(_Reporting):
    """Answers a method it lacks with None, reported once."""

    def __getattr__(self, name):
        if name.startswith('__'):
            raise AttributeError(name)
        _log(type(self).__name__ + '.' + name)
        return _none


def _lastInt(args, default=0):
    return _int(args[-1], default) if args else default


class GyPopup(_ReportingNone):
    def __init__(self, iID=-1, eContextType=-1, bDynamic=True):
        self.id = _int(iID)
        self.context = _int(eContextType)
        self.header = ''
        self.items = []
        self.userData = None
        self.buttons = 0
        self.spinners = {}
        self.tables = {}
        self.handler = None

    def isNone(self):
        return False

    def setUserData(self, userData):
        self.userData = userData

    setPosition = setSize = setTimer = setEditBoxMaxCharCount = _none
    createPullDown = createPullDownXY = createPythonPullDown = createPythonPullDownXY = _none
    createListBox = createListBoxXY = createPythonListBox = createPythonListBoxXY = _none
    setTableCellSize = setTableYSize = addTableCellImage = addTableCellDDS = _none

    def _add(self, kind, text='', help='', icon='', id=-1, group=0, checked=False, control=0):
        if len(self.items) >= _MAX_POPUP_ITEMS:
            _warn('popup "%s": more than %d items asked for: the rest left out' % (self.header[:40],
                                                                                 _MAX_POPUP_ITEMS))
            return None
        item = [kind, _text(text), _text(help), _str(icon), _int(id), _int(group, 0), bool(checked),
                _int(control, 0)]
        self.items.append(item)
        return item

    def _find(self, kind, control, group, id):
        for item in self.items:
            if item[0] == kind and item[7] == control and item[5] == group and item[4] == id:
                return item
        return None

    def setHeaderString(self, szText, uiFlags=4):
        self.header = _text(szText)

    def setBodyString(self, szText, uiFlags=1):
        self._add(_P_TEXT, szText)

    def setPythonBodyString(self, szText, szName, szHelpText, uiFlags=1):
        self._add(_P_TEXT, szText, szHelpText)

    def setPythonBodyStringXY(self, szText, szName, szHelpText, iX=-1, iY=-1, uiFlags=1):
        self._add(_P_TEXT, szText, szHelpText)

    def addSeparator(self, *args):
        self._add(_P_SEPARATOR)

    def _choices(self, kind, count, group, checkFirst):
        group = _int(group, 0)
        count = _count(max(0, _int(count, 0)), _MAX_POPUP_ITEMS, 'popup "%s" choices' % self.header[:40])
        for index in range(count):
            self._add(kind, id=index, group=group, checked=checkFirst and index == 0)

    def createRadioButtons(self, iNumButtons, iGroup=0):
        self._choices(_P_RADIO, iNumButtons, iGroup, True)

    createPythonRadioButtons = createRadioButtons

    def _setChoiceText(self, kind, id, text, help, group):
        item = self._find(kind, _C_RADIO, _int(group, 0), _int(id))
        if item is not None:
            item[1] = _text(text)
            if help is not None:
                item[2] = _text(help)

    def setRadioButtonText(self, id, szText, iGroup=0):
        self._setChoiceText(_P_RADIO, id, szText, None, iGroup)

    def setPythonRadioButtonText(self, id, szText, szHelpText, iGroup=0):
        self._setChoiceText(_P_RADIO, id, szText, szHelpText, iGroup)

    def createCheckBoxes(self, iNumBoxes, iGroup=0):
        self._choices(_P_CHECK, iNumBoxes, iGroup, False)

    createPythonCheckBoxes = createCheckBoxes

    def setCheckBoxText(self, id, szText, iGroup=0):
        self._setChoiceText(_P_CHECK, id, szText, None, iGroup)

    def setPythonCheckBoxText(self, id, szText, szHelpText, iGroup=0):
        self._setChoiceText(_P_CHECK, id, szText, szHelpText, iGroup)

    def setCheckBoxState(self, id, bChecked, iGroup=0):
        item = self._find(_P_CHECK, _C_RADIO, _int(iGroup, 0), _int(id))
        if item is not None:
            item[6] = bool(bChecked)

    def createEditBox(self, szText, *args):
        self._add(_P_EDIT, szText, group=_lastInt(args))

    def createEditBoxXY(self, szText, iX=-1, iY=-1, iGroup=0):
        self._add(_P_EDIT, szText, group=iGroup)

    def createPythonEditBox(self, szText, szHelpText, iGroup=0):
        self._add(_P_EDIT, szText, szHelpText, group=iGroup)

    def createPythonEditBoxXY(self, szText, szHelpText, iGroup=0, iX=-1, iY=-1):
        self._add(_P_EDIT, szText, szHelpText, group=iGroup)

    def createSpinBox(self, iIndex, szHelpText, iDefault, iIncrement, iMax, iMin):
        index = _int(iIndex, 0)
        default = _int(iDefault, 0)
        self.spinners[index] = (default, _int(iMin, 0), _int(iMax, 0))
        self._add(_P_EDIT, str(default), szHelpText, group=_SPIN_GROUPS + index)

    def _addChoice(self, control, text, id, group):
        group = _int(group, 0)
        first = not any(item[0] == _P_RADIO and item[7] == control and item[5] == group for item in self.items)
        self._add(_P_RADIO, text, id=_int(id, 0), group=group, checked=first, control=control)

    def addPullDownString(self, szText, iID=0, iGroup=0):
        self._addChoice(_C_PULLDOWN, szText, iID, iGroup)

    def addListBoxString(self, szText, iID=0, iGroup=0):
        self._addChoice(_C_LISTBOX, szText, iID, iGroup)

    def _select(self, control, id, group):
        id, group = _int(id), _int(group, 0)
        for item in self.items:
            if item[0] == _P_RADIO and item[7] == control and item[5] == group:
                item[6] = item[4] == id

    def setSelectedPulldownID(self, iID, iGroup=0):
        self._select(_C_PULLDOWN, iID, iGroup)

    def setSelectedListBoxStringID(self, iID, iGroup=0):
        self._select(_C_LISTBOX, iID, iGroup)

    def addButton(self, szText):
        self.addPythonButton('', szText, '')

    def addButtonXY(self, szText, iX=-1, iY=-1):
        self.addPythonButton('', szText, '')

    def addPythonButton(self, szFunctionName, szButtonText, szHelpText, szArt='', iData1=-1, iData2=-1,
                        bOption=True):
        art = _str(szArt)
        icon = art if art.lower().endswith('.dds') else ''
        if self._add(_P_BUTTON, szButtonText, szHelpText, icon, self.buttons) is not None:
            self.buttons += 1

    def addPythonButtonXY(self, szFunctionName, szButtonText, szHelpText, szArt='', iData1=-1, iData2=-1,
                          bOption=True, iX=-1, iY=-1):
        self.addPythonButton(szFunctionName, szButtonText, szHelpText, szArt)

    def addDDS(self, szImageLocation, iX=0, iY=0, iWidth=0, iHeight=0):
        self._add(_P_IMAGE, icon=szImageLocation)

    def addPythonDDS(self, szImageLocation, szHelpText, *args):
        self._add(_P_IMAGE, help=szHelpText, icon=szImageLocation)

    def createTable(self, iRows, iColumns, iGroup=0):
        self.tables[_int(iGroup, 0)] = {}

    def addTableCellText(self, iRow, iCol, szText, iGroup=0):
        self.tables.setdefault(_int(iGroup, 0), {})[(_int(iRow, 0), _int(iCol, 0))] = _text(szText)

    def completeTableAndAttach(self, iGroup=0, iX=-1, iY=-1):
        cells = self.tables.pop(_int(iGroup, 0), {})
        for row in sorted(set(row for row, column in cells)):
            texts = [cells[key] for key in sorted(key for key in cells if key[0] == row) if cells[key]]
            self._add(_P_TEXT, '    '.join(texts))

    def launch(self, bCreateOkButton=True, eState=0):
        _popupNumber[0] += 1
        number = _popupNumber[0]
        _popups[number] = self
        vrnhost.popup_launch(number, self.header, [tuple(item) for item in self.items], bool(bCreateOkButton),
                             _int(eState, 0) == 0)
        return number


class PopupReturn(_ReportingNone):
    def __init__(self):
        self.button = -1
        self.chosen = {}
        self.checked = {}
        self.edits = {}
        self.spinners = {}

    def getButtonClicked(self):
        return self.button

    def getSelectedRadioButton(self, iGroup=0):
        return self.chosen.get((_C_RADIO, _int(iGroup, 0)), -1)

    def getSelectedPullDownValue(self, iGroup=0):
        return self.chosen.get((_C_PULLDOWN, _int(iGroup, 0)), -1)

    def getSelectedListBoxValue(self, iGroup=0):
        return self.chosen.get((_C_LISTBOX, _int(iGroup, 0)), -1)

    def getCheckboxBitfield(self, iGroup=0):
        return self.checked.get(_int(iGroup, 0), 0)

    def getEditBoxString(self, iGroup=0):
        return self.edits.get(_int(iGroup, 0), '')

    def getSpinnerWidgetValue(self, iGroup=0):
        return self.spinners.get(_int(iGroup, 0), 0)

    def _chosenOf(self, control):
        return sum(1 for key in self.chosen if key[0] == control)

    def getRadioButtonSize(self):
        return self._chosenOf(_C_RADIO)

    def getPulldownSize(self):
        return self._chosenOf(_C_PULLDOWN)

    def getListBoxSize(self):
        return self._chosenOf(_C_LISTBOX)

    def getCheckboxSize(self):
        return len(self.checked)

    def getEditboxSize(self):
        return len(self.edits)

    def getSpinnerWidsize(self):
        return len(self.spinners)


def _spinValue(text, default):
    try:
        return int(text.strip())
    except (AttributeError, ValueError):
        return default


def _entries(values, size, what):
    # The host's answer lists, entry by entry: an entry of the wrong shape is named once and skipped.
    for entry in values:
        try:
            entry = tuple(entry)
            if len(entry) == size:
                yield entry
                continue
        except TypeError:
            pass
        _warn('popup answer: a %s entry %r is no %d-tuple: skipped' % (what, type(entry).__name__, size))


def popupAnswered(number, button, chosen, checked, edits):
    popup = _popups.pop(number, None)
    if popup is None or (popup.handler is None and (popup.id == -1 or popup.context == -1)):
        return
    answer = PopupReturn()
    answer.button = _int(button)
    texts = {}
    for group, text in _entries(edits, 2, 'edit'):
        texts[_int(group, 0)] = _text(text)
    for index, (default, low, high) in popup.spinners.items():
        value = _spinValue(texts.get(_SPIN_GROUPS + index), default)
        answer.spinners[index] = min(max(value, min(low, high)), max(low, high))
    answer.edits = dict((group, text) for group, text in texts.items() if group < _SPIN_GROUPS)
    for control, group, id in _entries(chosen, 3, 'chosen'):
        answer.chosen[(_int(control, 0), _int(group, 0))] = _int(id)
    for group, bits in _entries(checked, 2, 'checked'):
        answer.checked[_int(group, 0)] = _int(bits, 0)
    if popup.handler is not None:
        popup.handler(answer)
        return
    events = __import__('GkEventInterface')
    events.applyEvent((popup.id, _gk.GyGame().getActivePlayer(), popup.userData, answer))


class GyPopupInfo(_ReportingNone):
    def __init__(self):
        self.type = 0
        self.data = [-1, -1, -1]
        self.flags = 0
        self.options = [False, False]
        self.text = ''
        self.onFocus = self.onClicked = self.module = ''
        self.buttons = []

    def isNone(self):
        return False

    def setButtonPopupType(self, eValue):
        self.type = _int(eValue, 0)

    def getButtonPopupType(self):
        types = getattr(_gk, 'ButtonPopupTypes', None)
        try:
            return types(self.type)
        except Exception:
            return self.type

    def setData1(self, iValue):
        self.data[0] = _int(iValue)

    def setData2(self, iValue):
        self.data[1] = _int(iValue)

    def setData3(self, iValue):
        self.data[2] = _int(iValue)

    def getData1(self):
        return self.data[0]

    def getData2(self):
        return self.data[1]

    def getData3(self):
        return self.data[2]

    def setFlags(self, iValue):
        self.flags = _int(iValue, 0)

    def getFlags(self):
        return self.flags

    def setOption1(self, bValue):
        self.options[0] = bool(bValue)

    def setOption2(self, bValue):
        self.options[1] = bool(bValue)

    def getOption1(self):
        return self.options[0]

    def getOption2(self):
        return self.options[1]

    def setText(self, szText):
        self.text = _text(szText)

    def getText(self):
        return self.text

    def setOnFocusPythonCallback(self, szName):
        self.onFocus = _str(szName)

    def getOnFocusPythonCallback(self):
        return self.onFocus

    def setOnClickedPythonCallback(self, szName):
        self.onClicked = _str(szName)

    def getOnClickedPythonCallback(self):
        return self.onClicked

    def setPythonModule(self, szName):
        self.module = _str(szName)

    def getPythonModule(self):
        return self.module

    def addPythonButton(self, szText, szArt=''):
        if len(self.buttons) >= _MAX_POPUP_ITEMS:
            _warn('popup info: more than %d buttons asked for: the rest left out' % _MAX_POPUP_ITEMS)
            return
        self.buttons.append((_text(szText), _str(szArt)))

    def getNumPythonButtons(self):
        return len(self.buttons)

    def getPythonButtonText(self, i):
        return self.buttons[int(i)][0]

    def getPythonButtonArt(self, i):
        return self.buttons[int(i)][1]

    def addPopup(self, iPlayer):
        vrnhost.popup_info_add(_int(iPlayer), self.type, self.data[0], self.data[1], self.data[2], self.flags,
                               self.options[0], self.options[1], self.text, self.onFocus, self.onClicked,
                               self.module, list(self.buttons))


# The diplomacy screen: the host's own screen for a talk with a leader, laid out from the host's diplomacy
# session, with the game's diplomacy script deciding what is said.

# Each list of the trade table -> its rows; "answers" -> the answers on offer as (comment, data1, data2).
_diplo = {}
# The item trees the player opened in this talk: "their", "our".
_diploOpen = set()
# One flag per answer being handled: whether the talk was asked to close meanwhile.
_diploAnswering = []

_FRAME_LEFT, _FRAME_TOP, _FRAME_RIGHT, _FRAME_BOTTOM, _FRAME_W, _FRAME_H = 12, 15, 500, 1010, 512, 1024
_FRAME_WINDOW = (76, 70, 436, 680)
_FRAME_SPEECH = (695, 825)
_FRAME_ANSWERS = (830, 1005)
_DIPLO_COLUMN = 480
_DIPLO_SIDE = 254
_DIPLO_ANSWER_STEP = 31

_DIPLO_ESCAPE = ('EXIT', 'NEVERMIND', 'REJECT', 'REJECT_DEMAND', 'REJECT_OFFER', 'REFUSE_HELP', 'NO_CONVERT',
                 'NO_JOIN_WAR', 'NO_MAKE_PEACE_WITH', 'NO_RENEGOTIATE', 'NO_REVOLUTION', 'NO_STOP_TRADING')
_DIPLO_ENTER = ('ACCEPT', 'ACCEPT_DEMAND', 'ACCEPT_OFFER', 'GIVE_HELP', 'PEACE', 'COMPLETE_DEAL')

_KEY_ENTER, _KEY_ESCAPE, _KEY_1, _KEY_9 = 13, 27, 49, 57


_enumValue = vrncommon.enum


def _gameText(key, args=()):
    return _gk.GyTranslator().getText(key, tuple(args))


class GyDiplomacy(_Reporting):
    def getWhoTradingWith(self):
        return vrnhost.diplo_who()

    def getData(self):
        return vrnhost.diplo_data()

    def setAIString(self, szString, *args):
        vrnhost.diplo_set_ai_string(_text(szString), _textArgs(args))

    def setAIComment(self, eComment):
        vrnhost.diplo_set_ai_comment(_int(eComment))

    def clearUserComments(self):
        vrnhost.diplo_clear_user()

    def addUserComment(self, eComment, iData1, iData2, szString, *args):
        vrnhost.diplo_add_user(_int(eComment), _int(iData1), _int(iData2), _text(szString), _textArgs(args))

    def startTrade(self, eComment=-1, bRenegotiate=False):
        vrnhost.diplo_start_trade(bool(bRenegotiate))

    def endTrade(self):
        vrnhost.diplo_end_trade()

    def showAllTrade(self, bShow):
        vrnhost.diplo_show_all(bool(bShow))

    def ourOfferEmpty(self):
        return int(bool(vrnhost.diplo_our_empty()))

    def theirOfferEmpty(self):
        return int(bool(vrnhost.diplo_their_empty()))

    def atWar(self):
        return bool(vrnhost.diplo_at_war())

    def isAIOffer(self):
        return bool(vrnhost.diplo_is_ai_offer())

    def hasAnnualDeal(self):
        return bool(vrnhost.diplo_annual())

    def theirVassalTribute(self):
        return bool(vrnhost.diplo_vassal_tribute())

    def setAIOffer(self, iOffer):
        vrnhost.diplo_set_ai_offer(bool(iOffer))

    def offerDeal(self):
        return int(bool(vrnhost.diplo_offer()))

    def counterPropose(self):
        return int(bool(vrnhost.diplo_counter()))

    def implementDeal(self):
        vrnhost.diplo_implement()

    def declareWar(self):
        vrnhost.diplo_declare_war()

    def diploEvent(self, eDiploEvent, iData1, iData2):
        vrnhost.diplo_event(_int(eDiploEvent), _int(iData1), _int(iData2))

    def closeScreen(self):
        if _diploAnswering:
            _diploAnswering[-1] = True
        else:
            vrnhost.diplo_close()

    def performHeadAction(self, eAction):
        who = vrnhost.diplo_who()
        if who >= 0:
            leader = _gk.GyGlobalContext().getPlayer(who).getLeaderType()
            _headAction(_screens.get(_DIPLO), 'DiploLeader', _int(eAction), _int(leader))


def _textArgs(args):
    # The arguments of a text come either loose or as one tuple or list.
    if len(args) == 1 and isinstance(args[0], (tuple, list)):
        return tuple(args[0])
    return tuple(args)


def _diploScreen():
    return GyGInterfaceScreen('DiplomacyScreen', _DIPLO)


def diploShow():
    screen = _diploScreen()
    record = screen._s
    scrolls = dict((name, (w.offset, w.hoffset)) for name, w in record.widgets.items())
    reset(_DIPLO)
    _diplo.clear()
    who = vrnhost.diplo_who()
    if who < 0:
        _diploOpen.clear()
        _heads.pop('DiploLeader', None)
        hide(_DIPLO)
        vrnhost.audio_talk_music(-1, -1)
        return
    record.closeOnEscape = False
    me = vrnhost.diplo_player()
    gc = _gk.GyGlobalContext()
    other = gc.getPlayer(who)
    leader = _int(other.getLeaderType())
    _diploMusic(gc, leader, me)

    W, H = _resolution
    screen.setDimensions(0, 0, W, H)
    screen.showWindowBackground(False)
    empty = _enumValue('PanelStyles', 'PANEL_STYLE_EMPTY', 0)
    screen.addPanel('DiploCover', '', '', True, False, 0, 0, W, H, empty)

    cx = W // 2 - _DIPLO_COLUMN // 2
    sx = float(_DIPLO_COLUMN) / (_FRAME_RIGHT - _FRAME_LEFT)
    sy = float(H) / (_FRAME_BOTTOM - _FRAME_TOP)

    def at(u, v):
        return int(cx + (u - _FRAME_LEFT) * sx), int((v - _FRAME_TOP) * sy)

    general = _enumValue('WidgetTypes', 'WIDGET_GENERAL', 0)
    leaderWidget = _enumValue('WidgetTypes', 'WIDGET_LEADERHEAD', 20)
    attitude = _guarded(lambda: _int(other.AI_getAttitude(me)), -1)
    x0, y0 = at(_FRAME_WINDOW[0], _FRAME_WINDOW[1])
    x1, y1 = at(_FRAME_WINDOW[2], _FRAME_WINDOW[3])
    screen.addLeaderheadQRX('DiploLeader', leader, attitude, x0, y0, x1 - x0, y1 - y0, leaderWidget, who, me)
    frame = _guarded(lambda: _str(gc.getInterfaceArtInfo('DIPLOMACY_NEW_BACKGROUND').getPath()), '')
    fx, fy = at(0, 0)
    screen.addDDSQRX('DiploFrame', frame, fx, fy, int(_FRAME_W * sx), int(_FRAME_H * sy), general, -1, -1)

    title = '%s - %s' % (_text(other.getName()), _text(other.getCivilizationDescription(0)))
    mood = _guarded(lambda: _text(gc.getAttitudeInfo(attitude).getDescription()), None) if attitude >= 0 else None
    if mood is not None:
        title += ' (%s)' % mood
    titleFont = vrncommon.font('TITLE_FONT')
    gameFont = vrncommon.font('GAME_FONT')
    screen.setText('DiploTitle', 'Background', '<font=3b>' + title + '</font>', _FONT_LEFT, cx + 8,
                   (at(0, _FRAME_WINDOW[1])[1] - 22) // 2, -0.1, titleFont, leaderWidget, who, me)

    speechTop, speechBottom = at(0, _FRAME_SPEECH[0])[1], at(0, _FRAME_SPEECH[1])[1]
    screen.addMultilineText('DiploAIText', '<font=3>' + _text(vrnhost.diplo_ai_text()) + '</font>', cx + 16,
                            speechTop + 14, _DIPLO_COLUMN - 32, max(0, speechBottom - speechTop - 20), general, -1,
                            -1, _FONT_LEFT)

    answersTop = at(0, _FRAME_ANSWERS[0])[1] + 8
    answersBottom = at(0, _FRAME_ANSWERS[1])[1]
    answersWidth = _DIPLO_COLUMN - 16
    screen.addScrollPanel('DiploAnswers', '', cx + 8, answersTop, answersWidth, max(0, answersBottom - answersTop),
                          empty)
    response = _enumValue('WidgetTypes', 'WIDGET_DIPLOMACY_RESPONSE', 21)
    answers = []
    for i, entry in enumerate(vrnhost.diplo_user()):
        comment, data1, data2, text = entry
        markup = '<font=3>' + _text(text) + '</font>'
        x = max(0, (answersWidth - _textWidth(markup, 3)) // 2)
        screen.setTextAt('DiploAnswer%d' % i, 'DiploAnswers', markup, _FONT_LEFT, x, _DIPLO_ANSWER_STEP * i,
                         -0.1, gameFont, response, comment, i)
        answers.append((comment, data1, data2))
    _diplo['answers'] = answers

    _diploTradeTable(screen, gc, other, cx, at(0, _FRAME_SPEECH[0])[1], H)

    for name, (offset, hoffset) in scrolls.items():
        widget = record.widgets.get(name)
        if widget is not None:
            widget.offset, widget.hoffset = offset, hoffset
    screen.showScreen()


def _diploMusic(gc, leader, me):
    def ids():
        era = gc.getPlayer(me).getCurrentEra()
        info = gc.getLeaderHeadInfo(leader)
        if vrnhost.diplo_at_war():
            return info.getDiploWarIntroMusicScriptIds(era), info.getDiploWarMusicScriptIds(era)
        return info.getDiploPeaceIntroMusicScriptIds(era), info.getDiploPeaceMusicScriptIds(era)
    intro, music = _guarded(ids, (-1, -1))
    vrnhost.audio_talk_music(_int(intro), _int(music))


def _diploTradeTable(screen, gc, other, cx, split, H):
    trading, showAll, shown = vrnhost.diplo_trading()
    listsOpen = bool(trading) and bool(showAll) and not shown
    name = _text(other.getName()).upper()
    left = cx - 9 - _DIPLO_SIDE
    right = cx + _DIPLO_COLUMN + 8
    root = _gameText('TXT_KEY_TRADEABLE_ITEMS')
    lower = split + 8
    _diploList(screen, 'DiploTheirItems', _gameText('TXT_KEY_TRADE_PLAYER_HAS', (name,)).upper(), True, False,
               left, 0, split, root, listsOpen or 'their' in _diploOpen)
    _diploList(screen, 'DiploOurItems', _gameText('TXT_KEY_TRADE_YOU_HAVE').upper(), False, False, right, 0, split,
               root, listsOpen or 'our' in _diploOpen)
    _diploList(screen, 'DiploTheirOffer', _gameText('TXT_KEY_TRADE_PLAYER_OFFERS', (name,)).upper(), True, True,
               left, lower, H - lower, None, True)
    _diploList(screen, 'DiploOurOffer', _gameText('TXT_KEY_TRADE_YOU_OFFER').upper(), False, True, right, lower,
               H - lower, None, True)


def _diploList(screen, name, header, theirs, offered, x, y, h, root, opened):
    w = _DIPLO_SIDE
    h = max(0, h)
    side = 'Bottom' if offered else 'Top'
    screen.addPanel(name + 'Panel', '', '', True, False, x, y, w, h, 'Panel_Dip_%s_Style' % side)
    screen.addPanel(name + 'Header', '', '', True, False, x, y, w, 24, 'Panel_Dip_SidesHeader%s_Style' % side)
    general = _enumValue('WidgetTypes', 'WIDGET_GENERAL', 0)
    screen.setLabel(name + 'Title', 'Background', '<font=2b>' + header + '</font>', _FONT_CENTER, x + w // 2, y + 4,
                    -0.1, vrncommon.font('GAME_FONT'), general, -1, -1)
    screen.addTableControlQRX(name, 1, x + 4, y + 28, w - 8, max(0, h - 32), False, False, 24, 24,
                              _enumValue('TableStyles', 'TABLE_STYLE_EMPTY', 1))
    screen.setTableColumnHeader(name, 0, '', w - 8)
    table = screen._w(name)
    rows = []
    if root is not None:
        row = screen.appendTableRow(name)
        screen.setTableText(name, 0, row, root, '', general, -1, -1, _FONT_LEFT)
        rows.append(('root', theirs))
    if opened:
        tradeItem = _enumValue('WidgetTypes', 'WIDGET_TRADE_ITEM', 22)
        underHeading = False
        for itemType, data, text, icon, heading, denied in vrnhost.diplo_items(theirs, offered):
            text = _text(text)
            shown = text
            if heading:
                shown = '<font=2b>' + shown + '</font>'
            elif denied:
                shown = '<color=255,96,96,255>' + shown + '</color>'
            if root is not None:
                shown = ('      ' if underHeading and not heading else '   ') + shown
            if heading:
                underHeading = True
            row = screen.appendTableRow(name)
            if heading:
                screen.setTableText(name, 0, row, shown, icon, general, -1, -1, _FONT_LEFT)
            else:
                screen.setTableText(name, 0, row, shown, icon, tradeItem, itemType, data, _FONT_LEFT)
                if theirs and table is not None and 0 in table.rows[row]:
                    table.rows[row][0] = table.rows[row][0][:6] + (True,)
            rows.append(('item', theirs, offered, itemType, data, bool(heading), bool(denied), text))
    _diplo[name] = rows


def _diploScripts():
    return __import__('GkDiplomacyInterface')


def _diploRefresh():
    _diploScripts().refresh((vrnhost.diplo_comment(),))


def _diploAnswer(entry):
    # Every handler of the answer still sees the talk; a close asked meanwhile happens after them.
    _diploAnswering.append(False)
    try:
        _diploScripts().handleUserResponse(tuple(entry))
    finally:
        if _diploAnswering.pop():
            vrnhost.diplo_close()


def _diploPick(names):
    answers = _diplo.get('answers', [])
    gc = _gk.GyGlobalContext()
    for name in names:
        comment = gc.getInfoTypeForString('USER_DIPLOCOMMENT_' + name)
        for entry in answers:
            if comment >= 0 and entry[0] == comment:
                _diploAnswer(entry)
                return


def _diploBecomeTrade():
    trading, showAll, shown = vrnhost.diplo_trading()
    if trading and showAll and not shown:
        return
    comment = _gk.GyGlobalContext().getInfoTypeForString('AI_DIPLOCOMMENT_TRADING')
    __import__('GkDiplomacy').GkDiplomacy().setAIComment(comment)
    vrnhost.diplo_show_all(True)


def _diploAskGold(theirs, itemType, perTurn, text):
    most = _int(vrnhost.diplo_max_gold(theirs, perTurn), 0)
    if most <= 0:
        return
    popup = GyPopup(-1, -1)
    popup.setHeaderString(text)
    popup.setBodyString(_gameText('TXT_KEY_TRADE_GPT_TO_OFFER' if perTurn else 'TXT_KEY_TRADE_GOLD_TO_OFFER'))
    popup.createSpinBox(0, '', most, 1, most, 0)

    def answered(answer):
        amount = answer.getSpinnerWidgetValue(0)
        if amount > 0 and vrnhost.diplo_who() >= 0:
            vrnhost.diplo_toggle(theirs, False, itemType, 0, amount)
            _diploRefresh()

    popup.handler = answered
    popup.launch(True, 0)


def diploClick(name, part, right=False, shift=False):
    if right:
        return
    name = _str(name)
    digits = name[len('DiploAnswer'):]
    if name.startswith('DiploAnswer') and digits.isdigit():
        answers = _diplo.get('answers', [])
        if int(digits) < len(answers):
            _diploAnswer(answers[int(digits)])
        return
    rows = _diplo.get(name) if name != 'answers' else None
    row = _int(part) >> 8
    if rows is None or not 0 <= row < len(rows):
        return
    entry = rows[row]
    if entry[0] == 'root':
        _diploOpen.symmetric_difference_update(['their' if entry[1] else 'our'])
        diploShow()
        return
    theirs, offered, itemType, data, heading, denied, text = entry[1:]
    if heading or (denied and not offered):
        return
    if offered and vrnhost.diplo_trading()[2]:
        done, reason = vrnhost.diplo_cancel(itemType, data)
        if done:
            _diploScripts().dealCanceled()
        elif reason:
            GyInterface().addImmediateMessage(reason, '')
        _diploRefresh()
        return
    _diploBecomeTrade()
    gold = _enumValue('TradeableItems', 'TRADE_GOLD', 0)
    goldPerTurn = _enumValue('TradeableItems', 'TRADE_GOLD_PER_TURN', 1)
    if not offered and itemType in (gold, goldPerTurn):
        _diploAskGold(theirs, itemType, itemType == goldPerTurn, text)
        return
    vrnhost.diplo_toggle(theirs, offered, itemType, data, 0)
    _diploRefresh()


def diploEscape():
    _diploPick(_DIPLO_ESCAPE)
    return True


def diploKey(key):
    key = _int(key)
    if key == _KEY_ENTER:
        _diploPick(_DIPLO_ENTER)
    elif _KEY_1 <= key <= _KEY_9:
        answers = _diplo.get('answers', [])
        if key - _KEY_1 < len(answers):
            _diploAnswer(answers[key - _KEY_1])
    elif key == _KEY_ESCAPE:
        diploEscape()
    return True


if hasattr(_gk, 'GyUserProfile'):
    _patchProfile(_gk.GyUserProfile)
for _name in ('GyGInterfaceScreen', 'GyInterface', 'GyGlobeLayerManager', 'GyAudioGame', 'GyEngine', 'GyCamera',
              'getClockText', 'GyPopup', 'GyPopupInfo', 'PopupReturn', 'GyDiplomacy'):
    setattr(_gk, _name, globals()[_name])
del _name
