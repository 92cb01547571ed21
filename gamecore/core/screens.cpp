// Texts, popups, widgets and event messages with nothing to say yet.
#include "gamecore/core/info_tables.hpp"

// Gives the engine the text, popup, widget and message objects it calls, with most display hooks
// left empty. Only the year and turn texts are composed here; the other text hooks leave their
// output arguments as the caller passed them. Popup descriptions and talking-head messages are
// data holders, filled by constructors and setters. The text manager, button popup and widget data
// are each one shared instance, built at the first request.
GkGameTextMgr& GkGameTextMgr::GetInstance()
{
    static GkGameTextMgr value;
    return value;
}

// Years below zero print as BC, the rest as AD, zero included. From a start at -4000 with 40 years
// a turn, turn 10 gives -3600, printed as 3600 BC, and turn 100 gives AD 0. An unknown game speed
// counts 40 years a turn.
void GkGameTextMgr::setYearStr(std::wstring& text, int turn, bool, int, int startYear, int gameSpeed)
{
    // Every turn of the game speed is the same number of years.
    const int years =
        gk::infos().gameSpeeds.has(gameSpeed) ? gk::infos().gameSpeeds.at(gameSpeed).yearsPerTurn : 40;
    // Widened before the multiplication, so that a large turn number cannot overflow int.
    const long long year = static_cast<long long>(startYear) + static_cast<long long>(turn) * years;
    text = year < 0 ? std::to_wstring(-year) + L" BC" : L"AD " + std::to_wstring(year);
}

void GkGameTextMgr::setTimeStr(std::wstring& text, int turn, bool)
{
    text = L"Turn " + std::to_wstring(turn);
}

void GkGameTextMgr::assignFontIds(int, int)
{}

void GkGameTextMgr::getFontSymbols(std::vector<std::vector<wchar_t>>&, std::vector<int>&)
{}

void GkGameTextMgr::getGlobeLayerName(int, int, std::wstring&)
{}

void GkGameTextMgr::getPlotHelp(GkPlot*, GkCity*, GkPlot*, bool, GkWStringBuffer&)
{}

void GkGameTextMgr::setUnitHelp(GkWStringBuffer&, const GkUnit*, bool, bool)
{}

void GkGameTextMgr::buildCityBillboardCityNameString(std::wstring&, GkCity*)
{}

void GkGameTextMgr::buildCityBillboardCitySizeString(std::wstring&, GkCity*, const GkColor&)
{}

void GkGameTextMgr::buildCityBillboardProductionString(std::wstring&, GkCity*)
{}

void GkGameTextMgr::getCityBillboardFoodbarColors(GkCity*, std::vector<GkColor>&)
{}

void GkGameTextMgr::getCityBillboardProductionbarColors(GkCity*, std::vector<GkColor>&)
{}

bool GkDllTranslator::replaceOur(const std::wstring&, int, std::wstring&)
{
    // The empty braces make false, and the output text stays untouched.
    return {};
}

bool GkDllTranslator::replaceCt(const std::wstring&, int, std::wstring&)
{
    return {};
}

// Text, callbacks, module and buttons are not parameters here; they come later through the setters
// below.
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

void GkPopupInfo::setOnFocusPythonCallback(const char* name)
{
    // A null name becomes empty text, here and in the two setters below, since a C++ string must
    // not be made from a null pointer.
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

void GkPopupInfo::addPythonButton(const std::wstring& text, const char* art)
{
    // Buttons keep the order in which they were added.
    m_buttons.push_back({text, art ? art : ""});
}

GkDLLButtonPopup& GkDLLButtonPopup::getInstance()
{
    static GkDLLButtonPopup value;
    return value;
}

bool GkDLLButtonPopup::launchButtonPopup(GkPopup*, GkPopupInfo&)
{
    return false;
}

void GkDLLButtonPopup::tableEntry0()
{}

void GkDLLButtonPopup::OnOkClicked(GkPopup*, GkPopupReturn*, GkPopupInfo&)
{}

void GkDLLButtonPopup::tableEntry2()
{}

void GkDLLButtonPopup::OnFocus(GkPopup*, GkPopupInfo&)
{}

GkDLLWidgetData& GkDLLWidgetData::getInstance()
{
    static GkDLLWidgetData value;
    return value;
}

void GkDLLWidgetData::executeAction(GkWidgetDataStruct&)
{}

void GkDLLWidgetData::executeAltAction(GkWidgetDataStruct&)
{}

void GkDLLWidgetData::parseHelp(GkWStringBuffer&, GkWidgetDataStruct&)
{}

// Sound and icon may be null and are then kept as empty text; the remaining values are stored as
// given.
GkTalkingHeadMessage::GkTalkingHeadMessage(int turn, int length, const std::wstring& text, const char* sound,
                                           int messageType, const char* icon, int color, int x, int y,
                                           bool showOffScreenArrows, bool showOnScreenArrows)
    : m_description(text), m_sound(sound ? sound : ""), m_icon(icon ? icon : ""), m_turn(turn),
      m_length(length), m_messageType(messageType), m_color(color), m_x(x), m_y(y),
      m_showOffScreenArrows(showOffScreenArrows), m_showOnScreenArrows(showOnScreenArrows)
{}

const std::wstring& GkTalkingHeadMessage::getDescription() const
{
    // Returned by reference, so it is valid only while the message itself lives.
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
