# The engine's side of GkPythonExtensions: the log writers behind print, the script manager and the
# translator, the fractal flags, the input enumerations, and stand-ins for engine classes that the engine
# does not implement, which report their use. The game core's own classes always win: a name is added to
# GkPythonExtensions only where it is still free.
import os
import re
import sys

import vrnhost
import GkPythonExtensions as _gk


class _LogWriter(object):
    def __init__(self, logName, echo=None):
        self.logName = logName
        self.echo = echo

    def write(self, text):
        vrnhost.log(self.logName, text)
        if self.echo is not None:
            self.echo.write(text)

    def flush(self):
        pass


sys.stdout = _LogWriter('PythonDbg.log')
sys.stderr = _LogWriter('PythonErr.log', sys.__stderr__)


def _stubMethod(report, name):
    def method(*args, **kwargs):
        if report:
            vrnhost.unimplemented(name)
        return 0
    return method


class _Stub(object):
    _silent = False
    _logAll = 'VRN_STUB_LOG' in os.environ

    def __init__(self, *args, **kwargs):
        pass

    def __getattr__(self, name):
        # Python's own protocols (copying, pickling, comparisons) must not take a stub for a hook.
        if name.startswith('__'):
            raise AttributeError(name)
        cls = type(self)
        report = not cls._silent or _Stub._logAll
        return _stubMethod(report, cls.__name__ + '.' + name)


true = True
false = False


def NiTextOut(text):
    pass


class GyPythonMgr(object):
    def allowDefaultImpl(self):
        vrnhost.allow_default_impl()

    def debugMsg(self, msg):
        vrnhost.log('PythonDbg.log', msg)

    def errorMsg(self, msg):
        vrnhost.log('PythonErr.log', msg)
        if isinstance(msg, (bytes, bytearray)):
            msg = bytes(msg).decode('utf-8', 'replace')
        sys.__stderr__.write(msg)

    debugMsgWide = debugMsg
    errorMsgWide = errorMsg


class GyTranslator(object):
    _tags = re.compile(r'<[^>]*>')

    def getText(self, key, args=()):
        return vrnhost.get_text(key, args)

    def getObjectText(self, key, form):
        return vrnhost.get_object_text(key, form)

    def getColorText(self, key, args, color):
        return self.changeTextColor(self.getText(key, args), color)

    def changeTextColor(self, text, color):
        rgba = _gk.GyGlobalContext().getColorInfo(color).getColor()
        return '<color=%d,%d,%d,%d>%s</color>' % (int(rgba.r * 255), int(rgba.g * 255), int(rgba.b * 255),
                                                  int(rgba.a * 255), text)

    def stripHTML(self, text):
        return self._tags.sub('', text)


class FracVals(object):
    FRAC_WRAP_X = 0x0001
    FRAC_WRAP_Y = 0x0002
    FRAC_PERCENT = 0x0004
    FRAC_POLAR = 0x0008
    FRAC_CENTER_RIFT = 0x0010
    FRAC_INVERT_HEIGHTS = 0x0020
    DEFAULT_FRAC_X_EXP = 7
    DEFAULT_FRAC_Y_EXP = 6


def _numbered(names, value):
    return dict((name, value(i)) for i, name in enumerate(names))


NotifyCode = type('NotifyCode', (object,), _numbered((
    'NOTIFY_CLICKED', 'NOTIFY_DBL_CLICKED', 'NOTIFY_FOCUS', 'NOTIFY_UNFOCUS', 'NOTIFY_CURSOR_MOVE_ON',
    'NOTIFY_CURSOR_MOVE_OFF', 'NOTIFY_CHARACTER', 'NOTIFY_SCROLL_UP', 'NOTIFY_SCROLL_DOWN',
    'NOTIFY_NEW_HORIZONTAL_STOP', 'NOTIFY_NEW_VERTICAL_STOP', 'NOTIFY_LISTBOX_ITEM_SELECTED',
    'NOTIFY_FLYOUT_ITEM_SELECTED', 'NOTIFY_MOUSEMOVE', 'NOTIFY_MOUSEWHEELUP', 'NOTIFY_MOUSEWHEELDOWN',
    'NOTIFY_LINKEXECUTE', 'NOTIFY_MOVIE_DONE', 'NOTIFY_SLIDER_NEWSTOP', 'NOTIFY_TABLE_HEADER_SELECTED'),
    lambda i: i))

MouseFlags = type('MouseFlags', (object,), _numbered(['MOUSE_' + name for name in (
    'STATE', 'LBUTTON', 'RBUTTON', 'SHIFT', 'CONTROL', 'MBUTTON', 'XBUTTON1', 'XBUTTON2', 'EVENT', 'MOUSEMOVE',
    'LBUTTONDOWN', 'LBUTTONUP', 'LBUTTONDBLCLK', 'RBUTTONDOWN', 'RBUTTONUP', 'RBUTTONDBLCLK', 'MBUTTONDOWN',
    'MBUTTONUP', 'MBUTTONDBLCLK', 'MOUSEWHEELUP', 'MOUSEWHEELDOWN', 'XBUTTONDOWN', 'XBUTTONUP',
    'XBUTTONDBLCLK', 'CLICKED', 'DBLCLICKED', 'RELEASED')], lambda i: 1 << i))

InputTypes = type('InputTypes', (object,), _numbered(['KB_' + name for name in (
    ['ESCAPE'] + [str(digit) for digit in range(10)] + ['MINUS'] +
    [chr(letter) for letter in range(ord('A'), ord('Z') + 1)] + [
        'EQUALS', 'BACKSPACE', 'TAB', 'LBRACKET', 'RBRACKET', 'RETURN', 'LCONTROL', 'SEMICOLON',
        'APOSTROPHE', 'GRAVE', 'LSHIFT', 'BACKSLASH', 'COMMA', 'PERIOD', 'SLASH', 'RSHIFT', 'NUMPADSTAR',
        'LALT', 'SPACE', 'CAPSLOCK', 'F1', 'F2', 'F3', 'F4', 'F5', 'F6', 'F7', 'F8', 'F9', 'F10', 'NUMLOCK',
        'SCROLL', 'NUMPAD7', 'NUMPAD8', 'NUMPAD9', 'NUMPADMINUS', 'NUMPAD4', 'NUMPAD5', 'NUMPAD6',
        'NUMPADPLUS', 'NUMPAD1', 'NUMPAD2', 'NUMPAD3', 'NUMPAD0', 'NUMPADPERIOD', 'F11', 'F12',
        'NUMPADEQUALS', 'AT', 'UNDERLINE', 'COLON', 'NUMPADENTER', 'RCONTROL', 'VOLUMEDOWN', 'VOLUMEUP',
        'NUMPADCOMMA', 'NUMPADSLASH', 'SYSRQ', 'RALT', 'PAUSE', 'HOME', 'UP', 'PGUP', 'LEFT', 'RIGHT', 'END',
        'DOWN', 'PGDN', 'INSERT', 'DELETE'])], lambda i: i + 1))


def _stubClass(name, silent):
    return type(name, (_Stub,), {'_silent': silent})


# Silent stand-ins: classes the engine's own modules replace later.
GyAudioGame = _stubClass('GyAudioGame', True)
GyCamera = _stubClass('GyCamera', True)
GyEngine = _stubClass('GyEngine', True)
GyGFlyoutMenu = _stubClass('GyGFlyoutMenu', True)
GyGInterfaceScreen = _stubClass('GyGInterfaceScreen', True)
GyGTabCtrl = _stubClass('GyGTabCtrl', True)
GyGlobeLayerManager = _stubClass('GyGlobeLayerManager', True)
GyInterface = _stubClass('GyInterface', True)
GyInterfaceScreen = _stubClass('GyInterfaceScreen', True)
GyPopup = _stubClass('GyPopup', True)
GyPopupInfo = _stubClass('GyPopupInfo', True)
GyUnitEntity = _stubClass('GyUnitEntity', True)

# Reporting stand-ins.
GyDiplomacy = _stubClass('GyDiplomacy', False)
GyMessageControl = _stubClass('GyMessageControl', False)
GyKeelbox = _stubClass('GyKeelbox', False)
GyStatistics = _stubClass('GyStatistics', False)
GyUserProfile = _stubClass('GyUserProfile', False)
GyVariableSystem = _stubClass('GyVariableSystem', False)
GyGet = _stubClass('GyGet', False)



def _noTechSplash(self):
    return True


GyInterface.noTechSplash = _noTechSplash

_gk.GyFractal.FracVals = FracVals

_stubNames = ('GyAudioGame', 'GyCamera', 'GyEngine', 'GyGFlyoutMenu', 'GyGInterfaceScreen', 'GyGTabCtrl',
              'GyGlobeLayerManager', 'GyInterface', 'GyInterfaceScreen', 'GyPopup', 'GyPopupInfo',
              'GyUnitEntity', 'GyDiplomacy', 'GyMessageControl', 'GyKeelbox', 'GyStatistics',
              'GyUserProfile', 'GyVariableSystem', 'GyGet')
for _name in ('true', 'false', 'NiTextOut', 'GyPythonMgr', 'GyTranslator', 'NotifyCode', 'MouseFlags',
              'InputTypes') + _stubNames:
    if not hasattr(_gk, _name):
        setattr(_gk, _name, globals()[_name])
del _name


def _wrapRebuild(rebuild):
    def wrapper(self, iGridW, iGridH, iTop, iBottom, bWrapX, bWrapY, eWorldSize, eClimate, eSeaLevel,
                iNumCustom=0, aeCustom=None):
        custom = int(iNumCustom or 0) if aeCustom is not None else 0
        return rebuild(self, int(iGridW), int(iGridH), int(iTop), int(iBottom), bool(bWrapX), bool(bWrapY),
                       int(eWorldSize), int(eClimate), int(eSeaLevel), custom, 0)
    return wrapper


if hasattr(_gk, 'GyMap') and hasattr(_gk.GyMap, 'rebuild'):
    _gk.GyMap.rebuild = _wrapRebuild(_gk.GyMap.rebuild)
