# What the engine draws into a screen rather than the layout: leaderheads and their gestures, models of
# the game's units, buildings and resources, flags, movies, a screen's own minimap (and the overlay the
# host reads of it) and the spaceship's launch-pad scene. The screen methods for them are the _Scenes
# part of GyGInterfaceScreen.
import time

import vrnhost
import GkPythonExtensions as _gk
from vrnscreens_widgets import _changed, _int, _log, _nothing, _resolution, _screens, _set, _str


# Leaderhead widget name -> [leader, last gesture asked, number of gestures asked], for the whole run.
_heads = {}
# The spaceship screen's scene: the project shown, the project zoomed to, the (project, instance) pairs
# coming on, whether the ship was launched.
_spaceship = {'project': -1, 'zoom': None, 'appear': set(), 'launched': False}
# Counter shared by the screens' own minimaps.
_mmVersion = [0]
# The clock that minimap flashes end by; a test may set another.
_clock = time.perf_counter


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


class _Scenes(object):
    """The screen methods for what the engine draws into a screen: leaderheads, models of the
    game's things, flags, movies, the screen's own minimap and the spaceship."""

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

    # The minimap's place on the screen.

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
