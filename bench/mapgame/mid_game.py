# Grows the game in play into the middle of a game as the world builder would: more cities for the living
# players (each on free land at least three plots from any other city, given to the player whose city is
# nearest) and more units at their cities and on the land around them, until the map holds at least
# CITIES cities and UNITS units. Everything goes through the game core's own world-builder calls, so the
# position is the core's own: its plots, owners, culture and art.
import GkPythonExtensions as gpe

CITIES = 36
UNITS = 300
UNIT_TYPES = ["UNIT_WARRIOR", "UNIT_ARCHER", "UNIT_MACEMAN", "UNIT_RIDER", "UNIT_WORKER", "UNIT_SCOUT"]

gc = gpe.GyGlobalContext()
gmap = gpe.GyMap()
width, height = gmap.getGridWidth(), gmap.getGridHeight()


def living_players():
    players = []
    for i in range(gc.getMAX_CIV_PLAYERS()):
        p = gc.getPlayer(i)
        if not p.isNone() and p.isAlive():
            players.append(p)
    return players


def cities_of(player):
    found, (city, it) = [], player.firstCity(False)
    while not city.isNone():
        found.append((city.getX(), city.getY()))
        city, it = player.nextCity(it, False)
    return found


def distance(a, b):
    dx = abs(a[0] - b[0])
    if gmap.isWrapX():
        dx = min(dx, width - dx)
    return max(dx, abs(a[1] - b[1]))


def totals(players):
    return sum(p.getNumCities() for p in players), sum(p.getNumUnits() for p in players)


def grow():
    players = living_players()
    sites = {p: cities_of(p) for p in players}
    every = [c for p in players for c in sites[p]]
    for y in range(1, height - 1):
        for x in range(width):
            if totals(players)[0] >= CITIES:
                break
            plot = gmap.plot(x, y)
            if plot.isWater() or plot.isPeak() or plot.isCity():
                continue
            if any(distance((x, y), c) < 3 for c in every):
                continue
            owners = [p for p in players if sites[p]]
            if not owners:
                continue
            owner = min(owners, key=lambda p: min(distance((x, y), c) for c in sites[p]))
            owner.initCity(x, y)
            sites[owner].append((x, y))
            every.append((x, y))
    types = [gc.getInfoTypeForString(name) for name in UNIT_TYPES]
    turn = 0
    while totals(players)[1] < UNITS:
        for p in players:
            for k, (cx, cy) in enumerate(sites[p]):
                # The city's own plot, then the land around it, so the stacks differ in size and place.
                for dx, dy in [(0, 0), (1, 0), (0, 1), (-1, 0), (0, -1), (1, 1)][turn % 6:turn % 6 + 1]:
                    plot = gmap.plot(cx + dx, cy + dy)
                    if plot.isNone() or plot.isWater() or plot.isPeak():
                        continue
                    p.initUnit(types[(turn + k) % len(types)], plot.getX(), plot.getY())
        turn += 1
    return totals(players)


grow()
