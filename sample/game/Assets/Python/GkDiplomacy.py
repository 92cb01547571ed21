# A talk with a leader: the comment the other side is making and the answers the player may give.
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


class GkDiplomacy:
    def __init__(self):
        self.comment = -1
        self.answers = []

    def setAIComment(self, comment):
        self.comment = comment
        name = gc.getDiplomacyCommentInfo(comment).getType() if comment >= 0 else ""
        self.answers = [gc.getInfoTypeForString(a) for a in ANSWERS.get(name, ["USER_DIPLOCOMMENT_EXIT"])]
        self.answers = [a for a in self.answers if a >= 0]
        return self.answers
