#pragma once
// What the screens ask of the game core: texts and help, popups, widgets, event messages and globe
// layers; the records the engine allocates or destroys itself have their layouts pinned here.
#include "GkForward.h"
#include "GkTypes.h"

#include <cstdint>
#include <string>
#include <vector>

// A wide text that the core's help writers append to; the engine makes it empty, reads it and drops it.
class GkWStringBuffer
{
public:
    void append(const std::wstring& text) { m_text += text; }
    void append(const wchar_t* text)
    {
        if (text)
            m_text += text;
    }
    void clear() { m_text.clear(); }
    bool isEmpty() const { return m_text.empty(); }
    const std::wstring& getText() const { return m_text; }

private:
    std::wstring m_text;
};

class GkGameTextMgr
{
public:
    static GkGameTextMgr& GetInstance();

    void setYearStr(std::wstring& text, int turn, bool save, int calendar, int startYear, int gameSpeed);
    void setTimeStr(std::wstring& text, int turn, bool save);
    void assignFontIds(int firstSymbolCode, int symbolsPerRow);
    // Rows of symbol characters, and one value per row.
    void getFontSymbols(std::vector<std::vector<wchar_t>>& rows, std::vector<int>& rowValues);
    void getGlobeLayerName(int layerType, int option, std::wstring& name);
    void getPlotHelp(GkPlot* plot, GkCity* city, GkPlot* flagPlot, bool alt, GkWStringBuffer& buffer);
    void setUnitHelp(GkWStringBuffer& buffer, const GkUnit* unit, bool oneLine, bool shortForm);
    void buildCityBillboardCityNameString(std::wstring& text, GkCity* city);
    void buildCityBillboardCitySizeString(std::wstring& text, GkCity* city, const GkColor& color);
    void buildCityBillboardProductionString(std::wstring& text, GkCity* city);
    void getCityBillboardFoodbarColors(GkCity* city, std::vector<GkColor>& colors);
    void getCityBillboardProductionbarColors(GkCity* city, std::vector<GkColor>& colors);

private:
    GkGameTextMgr() = default;
};

// Text of the game's [OUR_...] and [CT_...] tags for the player the engine names.
class GkDllTranslator
{
public:
    static bool replaceOur(const std::wstring& tag, int form, std::wstring& text);
    static bool replaceCt(const std::wstring& tag, int form, std::wstring& text);
};

// A popup the core asks for. The engine allocates 192 bytes, constructs it there, and deletes the infos
// it owns through the virtual destructor.
class GkPopupInfo
{
public:
    GkPopupInfo(int buttonPopupType, int data1, int data2, int data3, int flags, bool option1, bool option2);
    virtual ~GkPopupInfo();
    GkPopupInfo(const GkPopupInfo&) = delete;
    GkPopupInfo& operator=(const GkPopupInfo&) = delete;

    int getButtonPopupType() const;
    int getData1() const { return m_data1; }
    int getData2() const { return m_data2; }
    int getData3() const { return m_data3; }
    bool getOption1() const { return m_option1; }
    bool getOption2() const { return m_option2; }
    const std::wstring& getText() const { return m_text; }
    const std::string& getOnClickedPythonCallback() const { return m_onClickedPythonCallback; }
    const std::string& getPythonModule() const { return m_pythonModule; }
    void setFlags(int flags);
    void setText(const std::wstring& text);
    void setOnFocusPythonCallback(const char* name);
    void setOnClickedPythonCallback(const char* name);
    void setPythonModule(const char* name);
    void addPythonButton(const std::wstring& text, const char* art);

    struct Button
    {
        std::wstring text;
        std::string art;
    };
    const std::vector<Button>& getPythonButtons() const { return m_buttons; }

protected:
    std::int32_t m_buttonPopupType = -1;
    std::int32_t m_data1 = -1;
    std::int32_t m_data2 = -1;
    std::int32_t m_data3 = -1;
    std::int32_t m_flags = 0;
    bool m_option1 = false;
    bool m_option2 = false;
    std::wstring m_text;
    std::string m_onFocusPythonCallback;
    std::string m_onClickedPythonCallback;
    std::string m_pythonModule;
    std::vector<Button> m_buttons;
    std::int64_t m_reserved = 0;
};
static_assert(sizeof(GkPopupInfo) == 192);

// The answer to a popup, as the engine fills it for GkDLLButtonPopup's table entry 1 (192 bytes).
struct GkPopupReturn
{
    std::vector<int> radioButtons;       // category 0, one per group
    std::vector<int> checkBoxMasks;      // one bit mask per group
    std::vector<std::wstring> editTexts; // one per edit field
    std::vector<int> unusedA;
    std::vector<int> radioButtons1; // category 1
    std::vector<int> radioButtons2; // category 2
    std::vector<int> buttonClicked; // one element: the clicked button
    std::vector<int> unusedB;
};
static_assert(sizeof(GkPopupReturn) == 192);

class GkDLLButtonPopup
{
public:
    static GkDLLButtonPopup& getInstance();

    // Describes the popup through the interface's popup slots and asks for it to be shown.
    bool launchButtonPopup(GkPopup* popup, GkPopupInfo& info);

    virtual void tableEntry0(); // 0
    // Applies the answer.
    virtual void OnOkClicked(GkPopup* popup, GkPopupReturn* answer, GkPopupInfo& info); // 1
    virtual void tableEntry2();                                                         // 2
    // Runs each time the popup is shown; may mark it done.
    virtual void OnFocus(GkPopup* popup, GkPopupInfo& info); // 3

protected:
    GkDLLButtonPopup() = default;
    ~GkDLLButtonPopup() = default;
};

class GkDLLWidgetData
{
public:
    static GkDLLWidgetData& getInstance();
    void executeAction(GkWidgetDataStruct& widget);
    void executeAltAction(GkWidgetDataStruct& widget);
    void parseHelp(GkWStringBuffer& buffer, GkWidgetDataStruct& widget);

private:
    GkDLLWidgetData() = default;
};

// An event message: made by the engine for GkPlayer::addMessage, kept in the player's log.
class GkTalkingHeadMessage
{
public:
    GkTalkingHeadMessage(int turn, int length, const std::wstring& text, const char* sound, int messageType,
                         const char* icon, int color, int x, int y, bool showOffScreenArrows,
                         bool showOnScreenArrows);

    const std::wstring& getDescription() const;
    int getLength() const;
    int getTurn() const;
    int getX() const;
    int getY() const;
    int getMessageType() const;
    // The rest of the message, for the core's own saving of a player's log.
    const std::string& getSound() const { return m_sound; }
    const std::string& getIcon() const { return m_icon; }
    int getColor() const { return m_color; }
    bool getShowOffScreenArrows() const { return m_showOffScreenArrows; }
    bool getShowOnScreenArrows() const { return m_showOnScreenArrows; }

private:
    std::wstring m_description;
    std::string m_sound;
    std::string m_icon;
    std::int32_t m_turn = 0;
    std::int32_t m_length = 0;
    std::int32_t m_messageType = 0;
    std::int32_t m_color = -1;
    std::int32_t m_x = -1;
    std::int32_t m_y = -1;
    bool m_showOffScreenArrows = false;
    bool m_showOnScreenArrows = false;
};

// One globe layer of GkGame::getGlobeLayers (112 bytes); the engine destroys the elements of its vector.
class GkGlobeLayerData
{
public:
    ~GkGlobeLayerData();

    std::int32_t m_type = -1; // 1 units, 2 resources
    std::string m_name;
    std::string m_buttonHelpTag;
    std::string m_buttonStyle;
    bool m_globeViewRequired = false;
    std::int32_t m_numOptions = 0;
};
static_assert(sizeof(GkGlobeLayerData) == 112);
GK_ASSERT_OFFSET(GkGlobeLayerData, m_name, 8)
GK_ASSERT_OFFSET(GkGlobeLayerData, m_buttonHelpTag, 40)
GK_ASSERT_OFFSET(GkGlobeLayerData, m_buttonStyle, 72)
GK_ASSERT_OFFSET(GkGlobeLayerData, m_globeViewRequired, 104)
GK_ASSERT_OFFSET(GkGlobeLayerData, m_numOptions, 108)
