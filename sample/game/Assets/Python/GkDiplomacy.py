# A talk with a leader: the comment the other side is making and the answers the player may give, told to
# the engine's diplomacy screen through GyDiplomacy.
import GkPythonExtensions as gk

gc = gk.GyGlobalContext()

# The player's answers, by the comment they follow.
ANSWERS = {
    "AI_DIPLOCOMMENT_GREETINGS": ["USER_DIPLOCOMMENT_EXIT"],
    "AI_DIPLOCOMMENT_FIRST_CONTACT": ["USER_DIPLOCOMMENT_EXIT"],
    "AI_DIPLOCOMMENT_REFUSE_TO_TALK": ["USER_DIPLOCOMMENT_EXIT"],
    "AI_DIPLOCOMMENT_TRADING": ["USER_DIPLOCOMMENT_COMPLETE_DEAL", "USER_DIPLOCOMMENT_NEVERMIND"],
    "AI_DIPLOCOMMENT_ACCEPT": ["USER_DIPLOCOMMENT_EXIT"],
    "AI_DIPLOCOMMENT_REJECT": ["USER_DIPLOCOMMENT_EXIT"],
    "AI_DIPLOCOMMENT_DECLARE_WAR": ["USER_DIPLOCOMMENT_EXIT"],
    "AI_DIPLOCOMMENT_OFFER_PEACE": ["USER_DIPLOCOMMENT_PEACE", "USER_DIPLOCOMMENT_REJECT"],
}


def typeName(comment):
    return gc.getDiplomacyCommentInfo(comment).getType() if comment >= 0 else ""


class GkDiplomacy:
    def __init__(self):
        self.comment = -1
        self.answers = []

    def setAIComment(self, comment):
        # What the leader says, and the answers that follow it, as the screen shows them.
        self.comment = comment
        name = typeName(comment)
        self.answers = [gc.getInfoTypeForString(a) for a in ANSWERS.get(name, ["USER_DIPLOCOMMENT_EXIT"])]
        self.answers = [a for a in self.answers if a >= 0]
        talk = gk.GyDiplomacy()
        if comment >= 0:
            talk.setAIComment(comment)
            talk.setAIString("TXT_KEY_" + name, ())
        talk.clearUserComments()
        for answer in self.answers:
            talk.addUserComment(answer, -1, -1, "TXT_KEY_" + typeName(answer), ())
        return self.answers
