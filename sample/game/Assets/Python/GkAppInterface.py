# The game's own entry points that the engine calls: at start-up, as a new game's last step, and when a
# game is saved or loaded. The game keeps its scripts' own data here; it goes into the save as JSON, with
# its keys sorted so that the same data always gives the same bytes.
import json

script_data = {}
# Set by onLoad: the engine calls preGameStart right after it, and the loaded data must survive that call.
_loaded = False


def init():
    pass


def preGameStart():
    global _loaded
    if not _loaded:
        script_data.clear()
    _loaded = False


def onSave():
    return json.dumps(script_data, sort_keys=True).encode("utf-8")


def onLoad(args):
    global _loaded
    data = args[0] if args else b""
    script_data.clear()
    _loaded = True
    if not data:
        return
    # A save comes from anywhere: anything but a JSON object leaves the scripts' data empty.
    try:
        loaded = json.loads(bytes(data).decode("utf-8"))
    except (ValueError, UnicodeDecodeError):
        print("GkAppInterface: the save's script data is damaged and was left out")
        return
    if isinstance(loaded, dict):
        script_data.update(loaded)
