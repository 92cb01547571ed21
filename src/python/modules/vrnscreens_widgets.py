# What the game's screens hold: each screen's widgets as the scripts set them, the bounds a script's
# request is held to (with one warning per kind of problem), the readers of the values scripts pass, and
# the host's entry points on the screens themselves (resolution, mouse, hide, reset, which are up).
#
# Texts: Python 3 has one text type, so every name, texture, style and text the screens keep is a str.
# Bytes that scripts pass are decoded as UTF-8 (Latin-1 when they are no UTF-8); vrnhost answers str
# throughout (globe layer names, the profile path, diplomacy icons), because the scripts compare those
# answers with str literals and format them into str texts.
import sys

import vrnhost
import GkPythonExtensions as _gk
import vrncommon


_version = [1]
_screens = {}
_resolution = [1024, 768]
_mouse = [0, 0]
_logged = set()

# The diplomacy screen's file id: the host's own screen, never modal.
_DIPLO = 9000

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


# A screen method that only matters to another engine: taken and ignored.
def _nothing(self, *args, **kwargs):
    return None
