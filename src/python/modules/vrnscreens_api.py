# GyGInterfaceScreen, the screen API the game's scripts build their screens with: the screen itself
# (showing, dimensions, resolution) and its widgets' common methods (show, hide, move, delete); the
# methods for each kind of widget come from their parts (_Controls, _Lists, _Scenes).
import time

import vrnhost
from vrnscreens_widgets import (_Screen, _changed, _int, _log, _nothing, _resolution, _screens, _set, _size, _str,
                                _unknownMethod, hide)
from vrnscreens_scenes import _Scenes
from vrnscreens_controls import _Controls
from vrnscreens_lists import _Lists


class GyGInterfaceScreen(_Controls, _Lists, _Scenes):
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
