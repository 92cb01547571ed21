# Scenarios: the world builder writes the game into a file of plain data (JSON, names for every type) and
# a scenario game reads it back. Nothing in the file is ever run: scenarios come from anywhere.
import json

import GkPythonExtensions as gk

gc = gk.GyGlobalContext()
VERSION = 1


class MapDesc:
    def __init__(self, data=None):
        data = data or {}
        self.iGridW = int(data.get("gridW", 0))
        self.iGridH = int(data.get("gridH", 0))
        self.iTopLatitude = int(data.get("top", 90))
        self.iBottomLatitude = int(data.get("bottom", -90))
        self.bWrapX = 1 if data.get("wrapX") else 0
        self.bWrapY = 1 if data.get("wrapY") else 0


class Desc:
    def __init__(self):
        self.data = {}
        self.mapDesc = MapDesc()


WBDesc = Desc()


def _type(name):
    return gc.getInfoTypeForString(name) if isinstance(name, str) and name else -1


def _name(getter, index):
    return getter(index).getType() if index is not None and index >= 0 else None


def readDesc(path):
    try:
        with open(path, "r", encoding="utf-8") as f:
            data = json.load(f)
        if not isinstance(data, dict) or data.get("version") != VERSION:
            return -1
        for key, kind in (("game", dict), ("players", list), ("map", dict), ("plots", list), ("units", list),
                          ("cities", list)):
            if not isinstance(data.setdefault(key, kind()), kind):
                return -1
        WBDesc.data = data
        WBDesc.mapDesc = MapDesc(data["map"])
    except (OSError, ValueError, TypeError, AttributeError):
        return -1
    return 0


def getGameData():
    game = WBDesc.data.get("game", {})
    values = [_type(game.get(key)) for key in ("worldSize", "climate", "seaLevel", "era", "gameSpeed")]
    values.append(int(game.get("calendar", 0)))
    for key in ("options", "mpOptions", "forceControls", "victories"):
        items = [_type(name) for name in game.get(key, [])]
        values.append(len(items))
        values.extend(items)
    extra = [int(v) for v in game.get("extra", [])][:5]
    return values + extra + [0] * (5 - len(extra))


def getPlayerData():
    values = []
    for p in WBDesc.data.get("players", []):
        values += [_type(p.get("civ")), bool(p.get("playable", True)), _type(p.get("leader")),
                   _type(p.get("handicap")), int(p.get("team", 0)), int(p.get("color", -1)),
                   int(p.get("artStyle", -1)), bool(p.get("minor", False)), bool(p.get("whiteFlag", False))]
    return values


def getPlayerDesc():
    values = []
    for p in WBDesc.data.get("players", []):
        texts = [str(t) for t in p.get("desc", [])][:5]
        values += texts + [""] * (5 - len(texts))
    return values


def applyMapDesc():
    m = gk.GyMap()
    for entry in WBDesc.data.get("plots", []):
        x, y, bonus, improvement, route = entry
        plot = m.plot(int(x), int(y))
        if plot.isNone():
            return -1
        plot.setBonusType(_type(bonus))
        plot.setImprovementType(_type(improvement))
        plot.setRouteType(_type(route))
    return 0


def getAssignedStartingPlots():
    return [tuple(c[1:3]) for c in WBDesc.data.get("cities", [])]


def applyInitialItems():
    for owner, x, y in WBDesc.data.get("cities", []):
        gc.getPlayer(int(owner)).initCity(int(x), int(y))
    for owner, unit, x, y in WBDesc.data.get("units", []):
        gc.getPlayer(int(owner)).initUnit(_type(unit), int(x), int(y))
    return 0


def writeDesc(args):
    path = args[0] if isinstance(args, (tuple, list)) else args
    game, m = gk.GyGame(), gk.GyMap()
    data = {"version": VERSION, "game": {
        "worldSize": _name(gc.getWorldInfo, m.getWorldSize()), "climate": _name(gc.getClimateInfo, m.getClimate()),
        "seaLevel": _name(gc.getSeaLevelInfo, m.getSeaLevel()), "era": "ERA_ANCIENT",
        "gameSpeed": _name(gc.getGameSpeedInfo, game.getGameSpeedType()), "calendar": game.getCalendar(),
        "options": [], "mpOptions": [], "forceControls": [],
        "victories": [gc.getVictoryInfo(v).getType() for v in range(gc.getNumVictoryInfos())], "extra": [0] * 5},
        "players": [], "map": {"gridW": m.getGridWidth(), "gridH": m.getGridHeight(), "top": m.getTopLatitude(),
                               "bottom": m.getBottomLatitude(), "wrapX": m.isWrapX(), "wrapY": m.isWrapY()},
        "plots": [], "units": [], "cities": []}
    for i in range(gc.getMAX_CIV_PLAYERS()):
        p = gc.getPlayer(i)
        if p.isNone() or not p.isEverAlive():
            break
        data["players"].append({
            "civ": _name(gc.getCivilizationInfo, p.getCivilizationType()), "playable": True,
            "leader": _name(gc.getLeaderHeadInfo, p.getLeaderType()), "handicap": None, "team": p.getTeam(),
            "color": p.getPlayerColor(), "artStyle": -1, "minor": False, "whiteFlag": False,
            "desc": [p.getCivilizationDescription(0), p.getCivilizationShortDescription(0), p.getName(0), "", ""]})
        city, it = p.firstCity(False)
        while not city.isNone():
            data["cities"].append([i, city.getX(), city.getY()])
            city, it = p.nextCity(it, False)
        unit, it = p.firstUnit(False)
        while not unit.isNone():
            data["units"].append([i, gc.getUnitInfo(unit.getUnitType()).getType(), unit.getX(), unit.getY()])
            unit, it = p.nextUnit(it, False)
    for i in range(m.numPlots()):
        plot = m.plotByIndex(i)
        items = [_name(gc.getBonusInfo, plot.getBonusType(-1)), _name(gc.getImprovementInfo, plot.getImprovementType()),
                 _name(gc.getRouteInfo, plot.getRouteType())]
        if any(items):
            data["plots"].append([plot.getX(), plot.getY()] + items)
    with open(path, "w", encoding="utf-8") as f:
        json.dump(data, f, sort_keys=True)
    return 0
