# The game's event handler: keys the engine offers before acting on them itself, and the answers to the
# popups that the game's scripts raise.
EVENT_KEY_DOWN = 6
EVENT_KEY_UP = 7
KEY_F1 = 59  # the game's key number of F1

# What the handler has seen, for the screens and for tests: keys taken, popups answered.
log = []
# Popup handlers by popup id: functions of (player, user data, answer).
popup_handlers = {}


def onEvent(args):
    if len(args) < 13 or args[0] not in (b"kbdEvent", "kbdEvent"):
        return False
    event, key = int(args[1]), int(args[2])
    alt, ctrl, shift = bool(args[9]), bool(args[10]), bool(args[11])
    if event == EVENT_KEY_DOWN and key == KEY_F1 and not (alt or ctrl or shift):
        # F1 opens the game's own help: the screens take the key.
        log.append(("help", int(args[5]), int(args[6])))
        return True
    return False


def addPopupHandler(popup_id, handler):
    popup_handlers[int(popup_id)] = handler


def applyEvent(args):
    popup_id, player, user_data, answer = args[0], args[1], args[2], args[3]
    log.append(("popup", int(popup_id), int(player)))
    handler = popup_handlers.pop(int(popup_id), None)
    if handler is not None:
        handler(int(player), user_data, answer)
    return 0
