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
