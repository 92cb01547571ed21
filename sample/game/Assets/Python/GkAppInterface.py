# The game's entry points around a game's start, its saves and its loads.
#
# What the scripts keep in a save is a few "key value" lines of text. A save comes from outside the game,
# so its text is read as data only: split into lines and numbers, never run.

import GkPythonExtensions as gpe

SAVE_FORMAT = 1

# What the last load found in its save; the scripts' own state.
savedState = {}


def preGameStart():
    game = gpe.GyGame()
    savedState.setdefault("startTurn", game.getGameTurn())


def onSave():
    game = gpe.GyGame()
    lines = [
        "format %d" % SAVE_FORMAT,
        "startTurn %d" % savedState.get("startTurn", 0),
        "savedTurn %d" % game.getGameTurn(),
    ]
    return ("\n".join(lines) + "\n").encode("utf-8")


def onLoad(argsList):
    savedState.clear()
    text = argsList[0] if argsList else b""
    if isinstance(text, str):
        text = text.encode("utf-8", "surrogateescape")
    for line in bytes(text).decode("utf-8", "replace").splitlines():
        key, _, value = line.partition(" ")
        try:
            savedState[key] = int(value)
        except ValueError:
            continue
