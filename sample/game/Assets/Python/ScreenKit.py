# What every screen of the sample game shares: the game objects it reads, the styles it draws with, and
# a guard that prints a screen's error once and leaves the rest of the interface standing.
import sys
import traceback

import GkPythonExtensions as gk

gc = gk.GyGlobalContext()
WIDGET_GENERAL = gk.WidgetTypes.WIDGET_GENERAL
WIDGET_ACTION = gk.WidgetTypes.WIDGET_ACTION
WIDGET_ZOOM_CITY = gk.WidgetTypes.WIDGET_ZOOM_CITY
WIDGET_NONE = gk.WidgetTypes.WIDGET_NONE
# Buttons for a unit, a building or a tech to choose: the game core gives their help, the screens act.
WIDGET_TRAIN = gk.WidgetTypes.WIDGET_TRAIN
WIDGET_CONSTRUCT = gk.WidgetTypes.WIDGET_CONSTRUCT
WIDGET_RESEARCH = gk.WidgetTypes.WIDGET_RESEARCH
CENTER = 4
RIGHT = 2

_printed = set()


def guarded(what, call, *args):
    try:
        return call(*args)
    except Exception:
        text = traceback.format_exc()
        if text not in _printed:
            _printed.add(text)
            sys.stderr.write('%s failed:\n%s' % (what, text))
        return None


def widgetName(args):
    """The name of the widget a click came from, without its trailing digits: the engine hands it over as
    bytes."""
    name = args[5]
    return name.decode('utf-8') if isinstance(name, (bytes, bytearray)) else name


def activePlayer():
    return gc.getPlayer(gc.getGame().getActivePlayer())


def cities(player):
    found = []
    for index in range(player.getNumCities() * 4 + 8):
        city = player.getCity(index)
        if not city.isNone():
            found.append(city)
        if len(found) == player.getNumCities():
            break
    return found


def screen(name, screenId):
    return gk.GyGInterfaceScreen(name, screenId)


def movesText(unit):
    """Moves as a player counts them: those left of the unit's full moves ("1/1" before it moved)."""
    left = max(0, unit.maxMoves() - unit.getMoves())
    full = unit.maxMoves() // 60
    if left % 60:
        return '%.1f/%d' % (left / 60.0, full)
    return '%d/%d' % (left // 60, full)


def ownUnitsOn(plot, owner):
    """The units of one player standing on a plot, in the plot's order."""
    if plot is None or plot.isNone():
        return []
    found = []
    for index in range(plot.getNumUnits()):
        unit = plot.getUnit(index)
        if not unit.isNone() and unit.getOwner() == owner:
            found.append(unit)
    return found
