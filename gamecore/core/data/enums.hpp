/*
 * Ties names to numbers at compile time. In the plain name arrays an entry's position is its
 * value, so inserting, removing or moving one renumbers those after it. Where the C++ rules need a
 * value themselves, an enum repeats the position by hand, and the two must be changed together.
 * Widget types have gaps in their numbering, so they carry explicit values in NamedValue pairs
 * instead.
 */
#pragma once
// The game's fixed enumerations: their members are types like the XML's (info names resolve to them), and
// Python sees them as enums of the same names and values. Values are the positions in these lists.
#include <array>

namespace gk {

// DOMAIN_IMMOBILE has position 3 but no constant in the enum below, which covers only the first
// three names.
inline constexpr std::array domainNames = {"DOMAIN_SEA", "DOMAIN_AIR", "DOMAIN_LAND", "DOMAIN_IMMOBILE"};
// A plain enum rather than an enum class, so its constants convert to int without a cast. The same
// holds for the other enums here.
enum Domain : int
{
    domainSea = 0,
    domainAir = 1,
    domainLand = 2,
};

// Has no matching enum; the values run from 0 for UNITAI_NONE to 11 for UNITAI_RAIDER.
inline constexpr std::array unitAINames = {
    "UNITAI_NONE",        "UNITAI_SETTLER",    "UNITAI_WORKER",        "UNITAI_ATTACK",
    "UNITAI_SIEGE",       "UNITAI_COUNTER",    "UNITAI_GUARD",         "UNITAI_EXPLORE",
    "UNITAI_SEA_EXPLORE", "UNITAI_CITY_GUARD", "UNITAI_SEA_TRANSPORT", "UNITAI_RAIDER",
};

// Same order as the enum that follows, which names all four entries. canFound tests plotPeak to
// keep cities off peaks.
inline constexpr std::array plotTypeNames = {"PLOT_PEAK", "PLOT_HILLS", "PLOT_LAND", "PLOT_OCEAN"};
enum PlotType : int
{
    plotPeak = 0,
    plotHills = 1,
    plotLand = 2,
    plotOcean = 3,
};

// These positions are the yield indices used in the city code: in plotValue, yield(0) is food with
// weight 4, yield(1) production with 3 and yield(2) commerce with 2.
inline constexpr std::array yieldNames = {"YIELD_FOOD", "YIELD_PRODUCTION", "YIELD_COMMERCE"};

// The first three match the enum below and are the orders a city can carry out. ORDER_MAINTAIN is
// 3 and has no constant; doCity drops an order of that type as invalid.
inline constexpr std::array orderNames = {"ORDER_TRAIN", "ORDER_CONSTRUCT", "ORDER_CREATE", "ORDER_MAINTAIN"};
// Stored as the type of a city's order. doCity uses it to choose the validity check, and
// completeOrder to choose what is made.
enum Order : int
{
    orderTrain = 0,
    orderConstruct = 1,
    orderCreate = 2,
};

} // namespace gk

namespace gk {

// The screens' styles and values, by the names the game's screens use.
inline constexpr std::array panelStyleNames = {
    "PANEL_STYLE_EMPTY",
    "PANEL_STYLE_TOPBAR",
    "PANEL_STYLE_MAIN",
    "PANEL_STYLE_IN",
    "PANEL_STYLE_HUD_HELP",
    "PANEL_STYLE_STANDARD",
    "PANEL_STYLE_SOLID",
    "PANEL_STYLE_FLAT",
    "PANEL_STYLE_OUT",
    "PANEL_STYLE_EXTERNAL",
    "PANEL_STYLE_DEFAULT",
    "PANEL_STYLE_UNITSTAT",
    "PANEL_STYLE_BLUELARGE",
    "PANEL_STYLE_BLUE50",
    "PANEL_STYLE_BOTTOMBAR",
    "PANEL_STYLE_TECH",
    "PANEL_STYLE_GAMEHUD_LEFT",
    "PANEL_STYLE_GAMEHUD_RIGHT",
    "PANEL_STYLE_GAMEHUD_CENTER",
    "PANEL_STYLE_GAMEHUD_STATS",
    "PANEL_STYLE_GAME_MAP",
    "PANEL_STYLE_GAME_TOPBAR",
    "PANEL_STYLE_CITY_LEFT",
    "PANEL_STYLE_CITY_RIGHT",
    "PANEL_STYLE_CITY_TOP",
    "PANEL_STYLE_CITY_TANSHADE",
    "PANEL_STYLE_CITY_INFO",
    "PANEL_STYLE_CITY_TANTL",
    "PANEL_STYLE_CITY_TANTR",
    "PANEL_STYLE_CITY_COLUMNL",
    "PANEL_STYLE_CITY_COLUMNC",
    "PANEL_STYLE_CITY_COLUMNR",
    "PANEL_STYLE_CITY_TITLE",
    "PANEL_STYLE_DAWN",
    "PANEL_STYLE_DAWNTOP",
    "PANEL_STYLE_DAWNBOTTOM",
    "PANEL_STYLE_MAIN_BLACK25",
    "PANEL_STYLE_MAIN_BLACK50",
    "PANEL_STYLE_MAIN_WHITE",
    "PANEL_STYLE_MAIN_WHITETAB",
    "PANEL_STYLE_MAIN_TAN",
    "PANEL_STYLE_MAIN_TAN15",
    "PANEL_STYLE_MAIN_TANL",
    "PANEL_STYLE_MAIN_TANR",
    "PANEL_STYLE_MAIN_TANT",
    "PANEL_STYLE_MAIN_TANB",
    "PANEL_STYLE_MAIN_BOTTOMBAR",
    "PANEL_STYLE_MAIN_SELECT",
};
// Stops the build if an entry is added or lost, which would shift the later values. It cannot
// notice two names being swapped, so the order still needs care.
static_assert(panelStyleNames.size() == 48);

// Numbered from 0 for BUTTON_STYLE_STANDARD to 22 for BUTTON_STYLE_ARROW_RIGHT.
inline constexpr std::array buttonStyleNames = {
    "BUTTON_STYLE_STANDARD",   "BUTTON_STYLE_ETCHED",      "BUTTON_STYLE_FLAT",
    "BUTTON_STYLE_IMAGE",      "BUTTON_STYLE_LABEL",       "BUTTON_STYLE_LINK",
    "BUTTON_STYLE_SQUARE",     "BUTTON_STYLE_TOOL",        "BUTTON_STYLE_DEFAULT",
    "BUTTON_STYLE_CITY_B02TL", "BUTTON_STYLE_CITY_B02TR",  "BUTTON_STYLE_CITY_B02BL",
    "BUTTON_STYLE_CITY_B02BR", "BUTTON_STYLE_CITY_B03TL",  "BUTTON_STYLE_CITY_B03TC",
    "BUTTON_STYLE_CITY_B03TR", "BUTTON_STYLE_CITY_B03BL",  "BUTTON_STYLE_CITY_B03BC",
    "BUTTON_STYLE_CITY_B03BR", "BUTTON_STYLE_CITY_PLUS",   "BUTTON_STYLE_CITY_MINUS",
    "BUTTON_STYLE_ARROW_LEFT", "BUTTON_STYLE_ARROW_RIGHT",
};
// The same guard on the count as for the panel styles: a deliberate addition has to change this
// number too.
static_assert(buttonStyleNames.size() == 23);

// The array's length is deduced from its entries, here and in the other lists, so no size needs
// updating when one is added at the end.
inline constexpr std::array tableStyleNames = {"TABLE_STYLE_STANDARD", "TABLE_STYLE_EMPTY",
                                               "TABLE_STYLE_PLAIN"};
// Showing is 0, so a zero value means the interface is visible; the other four each name a
// different state.
inline constexpr std::array interfaceVisibilityNames = {"INTERFACE_SHOW", "INTERFACE_HIDE",
                                                        "INTERFACE_HIDE_ALL", "INTERFACE_MINIMAP_ONLY",
                                                        "INTERFACE_ADVANCED_START"};
// Selection comes first and is therefore mode 0; the last, INTERFACEMODE_SIGN, is 7.
inline constexpr std::array interfaceModeNames = {
    "INTERFACEMODE_SELECTION", "INTERFACEMODE_GO_TO",   "INTERFACEMODE_ROUTE_TO", "INTERFACEMODE_RAID",
    "INTERFACEMODE_VOLLEY",    "INTERFACEMODE_BOMBARD", "INTERFACEMODE_PING",     "INTERFACEMODE_SIGN"};
inline constexpr std::array endTurnButtonNames = {"END_TURN_GO", "END_TURN_OVER_HIGHLIGHT",
                                                  "END_TURN_OVER_DARK"};
// Seven types, 0 to 6, with INFO as the zero value.
inline constexpr std::array messageTypeNames = {
    "MESSAGE_TYPE_INFO", "MESSAGE_TYPE_DISPLAY_ONLY", "MESSAGE_TYPE_MAJOR",    "MESSAGE_TYPE_MINOR",
    "MESSAGE_TYPE_CHAT", "MESSAGE_TYPE_COMBAT",       "MESSAGE_TYPE_DIPLOMACY"};
// The longest list here without a size check. A popup's value is found by counting from zero:
// BUTTONPOPUP_CHOOSE_PRODUCTION is 5, BUTTONPOPUP_CITY_CAPTURED is 7 and BUTTONPOPUP_RECALCULATE,
// the last, is 29.
inline constexpr std::array buttonPopupNames = {
    "BUTTONPOPUP_TEXT",
    "BUTTONPOPUP_MAIN_MENU",
    "BUTTONPOPUP_CONFIRM",
    "BUTTONPOPUP_WAR_WARNING",
    "BUTTONPOPUP_DRAFT",
    "BUTTONPOPUP_CHOOSE_PRODUCTION",
    "BUTTONPOPUP_CHOOSE_RESEARCH",
    "BUTTONPOPUP_CITY_CAPTURED",
    "BUTTONPOPUP_ABANDON_CITY",
    "BUTTONPOPUP_VOTE",
    "BUTTONPOPUP_VOTE_RESULT",
    "BUTTONPOPUP_ALARM",
    "BUTTONPOPUP_DEAL_CANCELED",
    "BUTTONPOPUP_PYTHON",
    "BUTTONPOPUP_GAME_DETAILS",
    "BUTTONPOPUP_HOST_TOOLS",
    "BUTTONPOPUP_HOST_PASSWORD",
    "BUTTONPOPUP_EXTENDED_GAME",
    "BUTTONPOPUP_DIPLOMACY",
    "BUTTONPOPUP_ADD_FRIEND",
    "BUTTONPOPUP_DISCONNECTED",
    "BUTTONPOPUP_SERVER_DISCONNECTED",
    "BUTTONPOPUP_REMOVED",
    "BUTTONPOPUP_TRIBUTE_ASKED",
    "BUTTONPOPUP_TRIBUTE_OFFERED",
    "BUTTONPOPUP_EVENT",
    "BUTTONPOPUP_NEW_COLONY",
    "BUTTONPOPUP_LAUNCH",
    "BUTTONPOPUP_NEW_FAITH",
    "BUTTONPOPUP_RECALCULATE",
};
// Runs from TRADE_GOLD at 0 to TRADE_OPEN_BORDERS at 8.
inline constexpr std::array tradeItemNames = {
    "TRADE_GOLD", "TRADE_GOLD_PER_TURN", "TRADE_MAP",         "TRADE_TECH",        "TRADE_RESOURCE",
    "TRADE_CITY", "TRADE_PEACE_TREATY",  "TRADE_DECLARE_WAR", "TRADE_OPEN_BORDERS"};
// IMMEDIATE is 0, QUEUED 1 and MINIMIZED 2.
inline constexpr std::array popupStateNames = {"POPUPSTATE_IMMEDIATE", "POPUPSTATE_QUEUED",
                                               "POPUPSTATE_MINIMIZED"};
inline constexpr std::array tabGroupNames = {"TABGROUP_GAME", "TABGROUP_GRAPHICS", "TABGROUP_AUDIO",
                                             "TABGROUP_CLOCK"};

// Pairs a name with its number for lists whose values are not consecutive. Widget types jump from
// 22 to 35, for instance, so position cannot serve as the value and entries can be added without
// renumbering others.
struct NamedValue
{
    // Points at a string literal in the table below, so nothing has to be freed and the pointer
    // stays valid for the whole run.
    const char* name;
    int value;
};

// The engine acts on widget types 15 (an action), 35 (none) and hands 38-54 to the world builder.
inline constexpr std::array widgetTypes = {
    NamedValue{"WIDGET_GENERAL", 0},
    NamedValue{"WIDGET_ZOOM_CITY", 5},
    NamedValue{"WIDGET_TRAIN", 11},
    NamedValue{"WIDGET_CONSTRUCT", 12},
    NamedValue{"WIDGET_RESEARCH", 13},
    NamedValue{"WIDGET_ACTION", 15},
    NamedValue{"WIDGET_LEADERHEAD", 20},
    NamedValue{"WIDGET_DIPLOMACY_RESPONSE", 21},
    NamedValue{"WIDGET_TRADE_ITEM", 22},
    NamedValue{"WIDGET_NONE", 35},
    NamedValue{"WIDGET_WB_SAVE_BUTTON", 38},
    NamedValue{"WIDGET_WB_LOAD_BUTTON", 39},
    NamedValue{"WIDGET_WB_ALL_PLOTS_BUTTON", 40},
    NamedValue{"WIDGET_WB_LANDMARK_BUTTON", 41},
    NamedValue{"WIDGET_WB_ERASE_BUTTON", 42},
    NamedValue{"WIDGET_WB_EXIT_BUTTON", 43},
    NamedValue{"WIDGET_WB_UNIT_EDIT_BUTTON", 44},
    NamedValue{"WIDGET_WB_CITY_EDIT_BUTTON", 45},
    NamedValue{"WIDGET_WB_NORMAL_PLAYER_TAB_MODE_BUTTON", 46},
    NamedValue{"WIDGET_WB_NORMAL_MAP_TAB_MODE_BUTTON", 47},
    NamedValue{"WIDGET_WB_REVEAL_TAB_MODE_BUTTON", 48},
    NamedValue{"WIDGET_WB_DIPLOMACY_MODE_BUTTON", 49},
    NamedValue{"WIDGET_WB_REVEAL_ALL_BUTTON", 50},
    NamedValue{"WIDGET_WB_UNREVEAL_ALL_BUTTON", 51},
};

} // namespace gk
