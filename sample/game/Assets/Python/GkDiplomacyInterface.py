# The engine's diplomacy screen calls these while the player talks with a leader.
import GkDiplomacy
import GkPythonExtensions as gk

diplomacy = GkDiplomacy.GkDiplomacy()
state = {"open": False, "comment": -1, "args": [], "responses": []}


def comment(name):
    return gk.GyGlobalContext().getInfoTypeForString(name)


def beginDiplomacy(args):
    first, count = int(args[0]), int(args[1])
    state["open"] = True
    state["comment"] = first
    state["args"] = list(args[2:2 + count])
    state["responses"] = []
    diplomacy.setAIComment(first)


def refresh(args):
    state["comment"] = int(args[0])
    diplomacy.setAIComment(state["comment"])


def handleUserResponse(args):
    answer, data1, data2 = int(args[0]), int(args[1]), int(args[2])
    state["responses"].append((answer, data1, data2))
    talk = gk.GyDiplomacy()
    if answer == comment("USER_DIPLOCOMMENT_COMPLETE_DEAL"):
        # The leader weighs the table: the deal is signed, or refused and the talk goes on.
        accepted = talk.offerDeal()
        diplomacy.setAIComment(comment("AI_DIPLOCOMMENT_ACCEPT" if accepted else "AI_DIPLOCOMMENT_REJECT"))
        if accepted:
            talk.performHeadAction(1)
        return
    state["open"] = False
    talk.closeScreen()


def dealCanceled():
    state["comment"] = -1
