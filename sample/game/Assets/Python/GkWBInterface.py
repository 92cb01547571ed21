# The world builder's side of scenario games: reads a world-builder save (a text file of sections and
# "Key=Value" lines), hands the engine the scenario's settings, players and map size as plain values, and
# lays out the map and the first cities and units once the engine has made the game.
#
# A scenario file comes from outside the game: it is read as data only, and every name in it is looked
# up in the game's tables (an unknown civilization or leader leaves that player's slot closed); cities,
# units and plots placed outside the map are left out, with one line for the file on the error stream; so
# are the items the game refuses (a feature where it does not grow, territory of a player not in the game).

import sys

import GkPythonExtensions as gpe

TERRAINS = {
    ".": (3, "TERRAIN_OCEAN"),
    "g": (2, "TERRAIN_GRASS"),
    "p": (2, "TERRAIN_PLAINS"),
    "d": (2, "TERRAIN_DESERT"),
    "t": (2, "TERRAIN_TUNDRA"),
    "h": (1, "TERRAIN_HILL"),
    "m": (0, "TERRAIN_PEAK"),
}
COAST = "TERRAIN_COAST"


class MapDesc:
    def __init__(self):
        self.iGridW = 0
        self.iGridH = 0
        self.iTopLatitude = 90
        self.iBottomLatitude = -90
        self.bWrapX = 0
        self.bWrapY = 0
        self.rows = []


class Desc:
    def __init__(self):
        self.game = {}
        self.players = []
        self.units = []
        self.cities = []
        self.plots = []
        self.mapDesc = MapDesc()


WBDesc = Desc()


def _type(name):
    if not name:
        return -1
    return gpe.GyGlobalContext().getInfoTypeForString(name)


def _int(value, default=-1):
    value = value.strip()
    return int(value) if value else default


def _sections(text):
    section, fields = None, None
    for number, raw in enumerate(text.splitlines(), 1):
        line = raw.strip()
        if not line or line.startswith("#"):
            continue
        if line.startswith("[") and line.endswith("]"):
            if section is not None:
                yield section, fields
            section, fields = line[1:-1], {"Rows": []}
            continue
        key, sep, value = line.partition("=")
        if section is None or not sep:
            raise ValueError("line %d of the scenario is neither a [section] nor Key=Value" % number)
        if key.strip() == "Row":
            fields["Rows"].append(value.strip())
        else:
            fields[key.strip()] = value.strip()
    if section is not None:
        yield section, fields


def readDesc(path):
    global WBDesc
    try:
        with open(path, "rb") as source:
            desc = _parse(source.read().decode("utf-8"))
    except (OSError, UnicodeDecodeError, ValueError) as error:
        print("GkWBInterface: cannot read the scenario %s: %s" % (path, error))
        return -1
    WBDesc = desc
    return 0


def _parse(text):
    desc = Desc()
    for section, fields in _sections(text):
        if section == "Game":
            desc.game = fields
        elif section == "Player":
            desc.players.append(fields)
        elif section == "Map":
            m = desc.mapDesc
            m.iGridW = _int(fields.get("Width", ""), 0)
            m.iGridH = _int(fields.get("Height", ""), 0)
            m.iTopLatitude = _int(fields.get("TopLatitude", ""), 90)
            m.iBottomLatitude = _int(fields.get("BottomLatitude", ""), -90)
            m.bWrapX = _int(fields.get("WrapX", ""), 0)
            m.bWrapY = _int(fields.get("WrapY", ""), 0)
            m.rows = fields["Rows"]
        elif section == "Unit":
            desc.units.append(fields)
        elif section == "City":
            desc.cities.append(fields)
        elif section == "Plot":
            desc.plots.append(fields)
        else:
            raise ValueError("the scenario has an unknown section [%s]" % section)
    return desc


def _list(text):
    names = [name.strip() for name in text.split(",") if name.strip()]
    return [len(names)] + [_type(name) for name in names]


def getGameData():
    g = WBDesc.game
    gc = gpe.GyGlobalContext()
    data = [_type(g.get(key, "")) for key in ("WorldSize", "Climate", "SeaLevel", "Era", "GameSpeed")]
    data.append(gc.getDefineINT("STANDARD_CALENDAR"))
    data += _list(g.get("Options", ""))
    data += [0]  # multiplayer options
    data += [0]  # force controls
    data += _list(g.get("Victories", ""))
    values = [_int(v, 0) for v in g.get("SetupValues", "0,0,0,0,0").split(",")]
    data += (values + [0] * 5)[:5]
    return data


def getPlayerData():
    data = []
    for team, p in enumerate(WBDesc.players):
        data += [
            _type(p.get("Civilization", "")),
            p.get("Playable", "1") == "1",
            _type(p.get("Leader", "")),
            _type(p.get("Handicap", "")),
            _int(p.get("Team", ""), team),
            _type(p.get("Color", "")),
            _type(p.get("ArtStyle", "")),
            p.get("MinorNation", "0") == "1",
            p.get("WhiteFlag", "0") == "1",
        ]
    return data


def getPlayerDesc():
    texts = []
    for p in WBDesc.players:
        for key in ("Description", "ShortDescription", "LeaderName", "Adjective", "FlagDecal"):
            texts.append(p.get(key, ""))
    return texts


def applyMapDesc():
    m = WBDesc.mapDesc
    gmap = gpe.GyMap()
    if len(m.rows) != m.iGridH or any(len(row) != m.iGridW for row in m.rows):
        return -1
    land = set()
    for i, row in enumerate(m.rows):
        y = m.iGridH - 1 - i  # the file lists the northernmost row first
        for x, letter in enumerate(row):
            if letter not in TERRAINS:
                return -1
            plotType, terrain = TERRAINS[letter]
            plot = gmap.plot(x, y)
            plot.setPlotType(plotType)
            if plotType != 3:
                land.add((x, y))
                plot.setTerrainType(_type(terrain))
    for y in range(m.iGridH):
        for x in range(m.iGridW):
            if (x, y) in land:
                continue
            nearLand = any((x + dx, y + dy) in land for dx in (-1, 0, 1) for dy in (-1, 0, 1))
            gmap.plot(x, y).setTerrainType(_type(COAST if nearLand else "TERRAIN_OCEAN"))
    gmap.recalculateAreas()
    return 0


def getAssignedStartingPlots():
    return None


def _onMap(gmap, item, kind, outside):
    """The item's plot, or None after noting an item whose plot lies outside the map."""
    x, y = _int(item.get("X", "")), _int(item.get("Y", ""))
    # The file's numbers may be of any size; the map's coordinates are 32-bit.
    fits = all(-2 ** 31 <= v < 2 ** 31 for v in (x, y))
    plot = gmap.plot(x, y) if fits else None
    if plot is None or plot.isNone():
        outside.append("the %s at %d,%d" % (kind, x, y))
        return None
    return plot


def _reportOutside(gmap, outside):
    # One line on the error stream for the whole file, however many items a damaged or hostile scenario
    # places off the map.
    if not outside:
        return
    named = ", ".join(outside[:3]) + (" and %d more" % (len(outside) - 3) if len(outside) > 3 else "")
    print("GkWBInterface: %d items of the scenario lie outside its %dx%d map and are left out: %s" %
          (len(outside), gmap.getGridWidth(), gmap.getGridHeight(), named), file=sys.stderr)


def applyInitialItems():
    gc = gpe.GyGlobalContext()
    gmap = gpe.GyMap()
    outside, refused = [], []
    for c in WBDesc.cities:
        plot = _onMap(gmap, c, "city", outside)
        if plot is None:
            continue
        city = gc.getPlayer(_int(c.get("Owner", ""))).initCity(plot.getX(), plot.getY())
        if c.get("Population"):
            city.setPopulation(_int(c["Population"]))
        for name in [n.strip() for n in c.get("Buildings", "").split(",") if n.strip()]:
            _refusable(refused, "the building %s at %d,%d" % (name, plot.getX(), plot.getY()),
                       city.setNumRealBuilding, _type(name), 1)
    for u in WBDesc.units:
        plot = _onMap(gmap, u, "unit", outside)
        if plot is None:
            continue
        gc.getPlayer(_int(u.get("Owner", ""))).initUnit(_type(u.get("Type", "")), plot.getX(), plot.getY())
    for p in WBDesc.plots:
        plot = _onMap(gmap, p, "plot", outside)
        if plot is None:
            continue
        if p.get("Bonus"):
            plot.setBonusType(_type(p["Bonus"]))
        if p.get("Improvement"):
            plot.setImprovementType(_type(p["Improvement"]))
        if p.get("Route"):
            plot.setRouteType(_type(p["Route"]))
        where = "%d,%d" % (plot.getX(), plot.getY())
        if p.get("Feature"):
            _refusable(refused, "the feature at " + where, plot.setFeatureType, _type(p["Feature"]),
                       _int(p.get("Variety", ""), 0))
        if p.get("Owner"):
            _refusable(refused, "the territory at " + where, plot.setOwner, _int(p["Owner"]))
    _reportOutside(gmap, outside)
    _report(refused, "items of the scenario are refused by the game and left out")
    return 0


def _refusable(refused, what, change, *args):
    try:
        change(*args)
    except (ValueError, TypeError, OverflowError):
        refused.append(what)


def _report(items, text):
    if items:
        named = ", ".join(items[:3]) + (" and %d more" % (len(items) - 3) if len(items) > 3 else "")
        print("GkWBInterface: %d %s: %s" % (len(items), text, named), file=sys.stderr)


def _typeName(info, index):
    return info(index).getType() if index >= 0 else ""


def _letter(plot):
    # The map rows name each plot by the first letter its terrain has in the scenario's key.
    terrain = gpe.GyGlobalContext().getTerrainInfo(plot.getTerrainType()).getType() if plot.getTerrainType() >= 0 else ""
    for letter, (plotType, name) in TERRAINS.items():
        if plotType == plot.getPlotType() and (plotType == 3 or name == terrain):
            return letter
    return "." if plot.isWater() else "g"


def writeDesc(args):
    """Writes the game in play as a scenario file of sections and Key=Value lines, as readDesc reads it."""
    path = args[0] if isinstance(args, (tuple, list)) else args
    gc = gpe.GyGlobalContext()
    game, gmap = gpe.GyGame(), gpe.GyMap()
    lines = ["[Game]",
             "WorldSize=" + _typeName(gc.getWorldInfo, gmap.getWorldSize()),
             "Climate=" + _typeName(gc.getClimateInfo, gmap.getClimate()),
             "SeaLevel=" + _typeName(gc.getSeaLevelInfo, gmap.getSeaLevel()),
             "Era=" + _typeName(gc.getEraInfo, game.getStartEra()),
             "GameSpeed=" + _typeName(gc.getGameSpeedInfo, game.getGameSpeedType()),
             "Victories=" + ",".join(gc.getVictoryInfo(v).getType() for v in range(gc.getNumVictoryInfos())),
             "SetupValues=0,0,0,0,0", ""]
    units, cities = [], []
    for i in range(gc.getMAX_CIV_PLAYERS()):
        p = gc.getPlayer(i)
        if p.isNone() or not p.isEverAlive():
            break
        lines += ["[Player]",
                  "Civilization=" + _typeName(gc.getCivilizationInfo, p.getCivilizationType()),
                  "Leader=" + _typeName(gc.getLeaderHeadInfo, p.getLeaderType()),
                  "Team=%d" % p.getTeam(),
                  "Handicap=" + _typeName(gc.getHandicapInfo, p.getHandicapType()),
                  "Description=" + p.getCivilizationDescription(0),
                  "ShortDescription=" + p.getCivilizationShortDescription(0),
                  "LeaderName=" + p.getName(0), ""]
        city, it = p.firstCity(False)
        while not city.isNone():
            built = [gc.getBuildingInfo(b).getType() for b in range(gc.getNumBuildingInfos())
                     if city.getNumRealBuilding(b) > 0]
            cities += ["[City]", "Owner=%d" % i, "X=%d" % city.getX(), "Y=%d" % city.getY(),
                       "Population=%d" % city.getPopulation(), "Buildings=" + ",".join(built), ""]
            city, it = p.nextCity(it, False)
        unit, it = p.firstUnit(False)
        while not unit.isNone():
            units += ["[Unit]", "Owner=%d" % i, "Type=" + gc.getUnitInfo(unit.getUnitType()).getType(),
                      "X=%d" % unit.getX(), "Y=%d" % unit.getY(), ""]
            unit, it = p.nextUnit(it, False)
    width, height = gmap.getGridWidth(), gmap.getGridHeight()
    lines += ["[Map]", "Width=%d" % width, "Height=%d" % height,
              "TopLatitude=%d" % gmap.getTopLatitude(), "BottomLatitude=%d" % gmap.getBottomLatitude(),
              "WrapX=%d" % int(bool(gmap.isWrapX())), "WrapY=%d" % int(bool(gmap.isWrapY()))]
    for y in range(height - 1, -1, -1):
        lines.append("Row=" + "".join(_letter(gmap.plot(x, y)) for x in range(width)))
    lines.append("")
    plots = []
    for i in range(gmap.numPlots()):
        plot = gmap.plotByIndex(i)
        items = [("Bonus", _typeName(gc.getBonusInfo, plot.getBonusType(-1))),
                 ("Improvement", _typeName(gc.getImprovementInfo, plot.getImprovementType())),
                 ("Route", _typeName(gc.getRouteInfo, plot.getRouteType())),
                 ("Feature", _typeName(gc.getFeatureInfo, plot.getFeatureType()))]
        if plot.getFeatureType() >= 0:
            items.append(("Variety", "%d" % plot.getFeatureVariety()))
        if plot.getOwner() >= 0:
            items.append(("Owner", "%d" % plot.getOwner()))
        if any(value for _, value in items):
            plots += ["[Plot]", "X=%d" % plot.getX(), "Y=%d" % plot.getY()]
            plots += ["%s=%s" % (key, value) for key, value in items if value] + [""]
    with open(path, "w", encoding="utf-8") as out:
        out.write("\n".join(lines + cities + units + plots))
    return 0
