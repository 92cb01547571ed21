# The engine's diplomacy screen calls these while the player talks with a leader.
import GkDiplomacy

diplomacy = GkDiplomacy.GkDiplomacy()
state = {"open": False, "comment": -1, "args": [], "responses": []}


def beginDiplomacy(args):
    comment, count = int(args[0]), int(args[1])
    state["open"] = True
    state["comment"] = comment
    state["args"] = list(args[2:2 + count])
    state["responses"] = []
    diplomacy.setAIComment(comment)


def refresh(args):
    state["comment"] = int(args[0])
    diplomacy.setAIComment(state["comment"])


def handleUserResponse(args):
    comment, data1, data2 = int(args[0]), int(args[1]), int(args[2])
    state["responses"].append((comment, data1, data2))


def dealCanceled():
    state["comment"] = -1
