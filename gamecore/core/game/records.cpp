// The engine's records that the game's state holds and hands over: a popup waiting for a player, a talk
// waiting for one, a message of a player's log, a layer of the globe view.
#include "gamecore/sdk/GkGameCore.h"

GkPopupInfo::GkPopupInfo(int buttonPopupType, int data1, int data2, int data3, int flags, bool option1,
                         bool option2)
    : m_buttonPopupType(buttonPopupType), m_data1(data1), m_data2(data2), m_data3(data3), m_flags(flags),
      m_option1(option1), m_option2(option2)
{}

GkPopupInfo::~GkPopupInfo() = default;

int GkPopupInfo::getButtonPopupType() const
{
    return m_buttonPopupType;
}

void GkPopupInfo::setFlags(int flags)
{
    m_flags = flags;
}

void GkPopupInfo::setText(const std::wstring& text)
{
    m_text = text;
}

// A null name is stored as an empty string, because a string cannot be built from a null pointer.
// The other callback setter and setPythonModule keep the same rule.
void GkPopupInfo::setOnFocusPythonCallback(const char* name)
{
    m_onFocusPythonCallback = name ? name : "";
}

void GkPopupInfo::setOnClickedPythonCallback(const char* name)
{
    m_onClickedPythonCallback = name ? name : "";
}

void GkPopupInfo::setPythonModule(const char* name)
{
    m_pythonModule = name ? name : "";
}

// Buttons are appended, so the order of the calls is the order in m_buttons. Null art becomes an
// empty string.
void GkPopupInfo::addPythonButton(const std::wstring& text, const char* art)
{
    m_buttons.push_back({text, art ? art : ""});
}

// The text becomes the description, and a null sound or icon becomes an empty string, so callers
// may leave both out. A message has no setters here: everything it holds is given at construction.
GkTalkingHeadMessage::GkTalkingHeadMessage(int turn, int length, const std::wstring& text, const char* sound,
                                           int messageType, const char* icon, int color, int x, int y,
                                           bool showOffScreenArrows, bool showOnScreenArrows)
    : m_description(text), m_sound(sound ? sound : ""), m_icon(icon ? icon : ""), m_turn(turn),
      m_length(length), m_messageType(messageType), m_color(color), m_x(x), m_y(y),
      m_showOffScreenArrows(showOffScreenArrows), m_showOnScreenArrows(showOnScreenArrows)
{}

// Returns the member itself and not a copy, so the reference holds only as long as the message
// does. Copy the text before the message leaves its log.
const std::wstring& GkTalkingHeadMessage::getDescription() const
{
    return m_description;
}

int GkTalkingHeadMessage::getLength() const
{
    return m_length;
}

int GkTalkingHeadMessage::getTurn() const
{
    return m_turn;
}

int GkTalkingHeadMessage::getX() const
{
    return m_x;
}

int GkTalkingHeadMessage::getY() const
{
    return m_y;
}

int GkTalkingHeadMessage::getMessageType() const
{
    return m_messageType;
}

GkGlobeLayerData::~GkGlobeLayerData() = default;

// Only the other party is set here; the comment, the data and both offer lists start as their
// declarations leave them.
GkDiploParameters::GkDiploParameters(int whoTalkingTo) : m_whoTalkingTo(whoTalkingTo)
{}

GkDiploParameters::~GkDiploParameters() = default;

int GkDiploParameters::getWhoTalkingTo() const
{
    return m_whoTalkingTo;
}

// The caller walks the list inside this object, so the parameters must outlive the walk. The same
// holds for getTheirOfferList.
const CLinkList<TradeData>& GkDiploParameters::getOurOfferList() const
{
    return m_ourOffer;
}

const CLinkList<TradeData>& GkDiploParameters::getTheirOfferList() const
{
    return m_theirOffer;
}

int GkDiploParameters::getDiploComment() const
{
    return m_diploComment;
}

int GkDiploParameters::getData() const
{
    return m_data;
}
