// Texts of the game for the screens and the map view, popups, widgets and event messages.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/host/host.hpp"
#include "gamecore/core/interface/commands.hpp"
#include "gamecore/core/interface/hot_keys.hpp"

#include <algorithm>

GkGameTextMgr& GkGameTextMgr::GetInstance()
{
    static GkGameTextMgr value;
    return value;
}

void GkGameTextMgr::setYearStr(std::wstring& text, int turn, bool, int, int startYear, int gameSpeed)
{
    // Every turn of the game speed is the same number of years.
    const int years =
        gk::infos().gameSpeeds.has(gameSpeed) ? gk::infos().gameSpeeds.at(gameSpeed).yearsPerTurn : 40;
    const long long year = static_cast<long long>(startYear) + static_cast<long long>(turn) * years;
    text = year < 0 ? std::to_wstring(-year) + L" BC" : L"AD " + std::to_wstring(year);
}

void GkGameTextMgr::setTimeStr(std::wstring& text, int turn, bool)
{
    text = L"Turn " + std::to_wstring(turn);
}

namespace {

// The game font's symbol groups, one row of the font each, in this order: the yields, the commerce
// kinds, religions and corporations (this game has none), the 23 special symbols the engine names, and
// the resources.
constexpr int specialSymbols = 23;
enum FontRow
{
    yieldRow,
    commerceRow,
    religionRow,
    corporationRow,
    specialRow,
    bonusRow,
    fontRows
};

int fontRowSize(int row)
{
    switch (row) {
    case yieldRow:
        return gk::numYields;
    case commerceRow:
        return 4;
    case specialRow:
        return specialSymbols;
    case bonusRow:
        return gk::infos().bonuses.size();
    default:
        return 0;
    }
}

} // namespace

void GkGameTextMgr::assignFontIds(int firstSymbolCode, int symbolsPerRow)
{
    gk::FontLayout& layout = gk::state().fontLayout;
    layout.first = firstSymbolCode;
    layout.perRow = std::max(symbolsPerRow, specialSymbols);
    // The engine keeps the special symbols' codes for its own [ICON_...] tags.
    if (GkDLLUtilityIFaceBase* utility = GkGlobals::getInstance().getDLLIFaceNonInl())
        for (int i = 0; i < specialSymbols; ++i)
            utility->setSymbolID(i, layout.first + specialRow * layout.perRow + i);
}

void GkGameTextMgr::getFontSymbols(std::vector<std::vector<wchar_t>>& rows, std::vector<int>& rowValues)
{
    const gk::FontLayout& layout = gk::state().fontLayout;
    rows.assign(fontRows, {});
    rowValues.assign(fontRows, 1); // every group fits in one row of the font
    for (int row = 0; row < fontRows; ++row)
        for (int i = 0; i < std::min(fontRowSize(row), layout.perRow); ++i)
            rows[static_cast<std::size_t>(row)].push_back(
                static_cast<wchar_t>(layout.first + row * layout.perRow + i));
}

void GkGameTextMgr::getGlobeLayerName(int layerType, int option, std::wstring& name)
{
    // The layers of GkGame::getGlobeLayers: units (all or only the player's) and resources.
    if (layerType == 1)
        name = option == 0 ? L"All units" : L"Own units";
    else if (layerType == 2)
        name = L"All resources";
    else
        name.clear();
}

void GkGameTextMgr::getPlotHelp(GkPlot* plot, GkCity*, GkPlot*, bool, GkWStringBuffer& buffer)
{
    if (plot == nullptr)
        return;
    const gk::Plot& p = *static_cast<gk::Plot*>(plot);
    const gk::InfoTables& tables = gk::infos();
    buffer.append(tables.terrains.at(p.terrain).getDescription());
    if (tables.features.has(p.feature))
        buffer.append(L", " + tables.features.at(p.feature).getDescription());
    const int activeTeam = gk::game().getActiveTeam();
    const int bonus = plot->getBonusType(activeTeam);
    if (tables.bonuses.has(bonus))
        buffer.append(L", " + tables.bonuses.at(bonus).getDescription());
    if (tables.improvements.has(p.improvement))
        buffer.append(L", " + tables.improvements.at(p.improvement).getDescription());
    if (tables.routes.has(p.route))
        buffer.append(L", " + tables.routes.at(p.route).getDescription());
    buffer.append(L"\n" + std::to_wstring(p.yield(0)) + L" food, " + std::to_wstring(p.yield(1)) +
                  L" production, " + std::to_wstring(p.yield(2)) + L" commerce");
}

void GkGameTextMgr::setUnitHelp(GkWStringBuffer& buffer, const GkUnit* unit, bool oneLine, bool)
{
    if (unit == nullptr)
        return;
    const gk::Unit& u = *static_cast<const gk::Unit*>(unit);
    const gk::UnitInfo& info = u.info();
    buffer.append(info.getDescription());
    if (oneLine)
        return;
    buffer.append(L"\nStrength " + std::to_wstring(info.combat) + L", moves " +
                  std::to_wstring((u.maxMoves() - u.moves + 59) / 60) + L"/" + std::to_wstring(info.moves) +
                  L", health " + std::to_wstring(unit->currHitPoints()) + L"/" +
                  std::to_wstring(unit->maxHitPoints()));
}

void GkGameTextMgr::buildCityBillboardCityNameString(std::wstring& text, GkCity* city)
{
    text = city != nullptr ? static_cast<gk::City*>(city)->name : std::wstring();
}

void GkGameTextMgr::buildCityBillboardCitySizeString(std::wstring& text, GkCity* city, const GkColor&)
{
    // The billboard reads this back as a number: nothing but the digits.
    text = city != nullptr ? std::to_wstring(static_cast<gk::City*>(city)->population) : std::wstring();
}

void GkGameTextMgr::buildCityBillboardProductionString(std::wstring& text, GkCity* city)
{
    text.clear();
    if (city == nullptr)
        return;
    const gk::City& c = *static_cast<gk::City*>(city);
    if (c.orders.empty())
        return;
    const OrderData& order = c.orders.front();
    if (order.type == gk::orderTrain)
        text = gk::infos().units.at(order.data1).getDescription();
    else if (order.type == gk::orderConstruct)
        text = gk::infos().buildings.at(order.data1).getDescription();
    else if (order.type == gk::orderCreate)
        text = gk::infos().projects.at(order.data1).getDescription();
}

void GkGameTextMgr::getCityBillboardFoodbarColors(GkCity*, std::vector<GkColor>& colors)
{
    colors.assign(1, gk::infos().colors.at(gk::infos().typeIndex("COLOR_GREEN")).color);
}

void GkGameTextMgr::getCityBillboardProductionbarColors(GkCity*, std::vector<GkColor>& colors)
{
    colors.assign(1, gk::infos().colors.at(gk::infos().typeIndex("COLOR_ORANGE")).color);
}

namespace {

// The player words of a text: [OUR_...] for the player the engine names, [CT_...] for the active player.
bool replacePlayerTag(const std::wstring& tag, std::size_t prefix, int playerIndex, int form,
                      std::wstring& text)
{
    const gk::Player* player = gk::playerOrNull(playerIndex);
    if (player == nullptr || !player->everAlive || tag.size() <= prefix)
        return false;
    const std::wstring word = tag.substr(prefix);
    const gk::CivilizationInfo& civ = gk::infos().civilizations.at(player->civ);
    if (word == L"NAME")
        text = player->getName(static_cast<unsigned>(form));
    else if (word == L"EMPIRE")
        text = civ.getDescription(static_cast<unsigned>(form));
    else if (word == L"CIV_SHORT")
        text = player->getCivilizationShortDescription(static_cast<unsigned>(form));
    else if (word == L"CIV_ADJ")
        text = civ.adjective;
    else
        return false;
    return true;
}

} // namespace

bool GkDllTranslator::replaceOur(const std::wstring& tag, int form, std::wstring& text)
{
    GkDLLUtilityIFaceBase* utility = GkGlobals::getInstance().getDLLIFaceNonInl();
    if (utility == nullptr || tag.rfind(L"[OUR_", 0) != 0)
        return false;
    return replacePlayerTag(tag, 5, utility->getDiplomacyPlayer(), form, text);
}

bool GkDllTranslator::replaceCt(const std::wstring& tag, int form, std::wstring& text)
{
    if (tag.rfind(L"[CT_", 0) != 0)
        return false;
    return replacePlayerTag(tag, 4, gk::game().activePlayer, form, text);
}

GkDLLButtonPopup& GkDLLButtonPopup::getInstance()
{
    static GkDLLButtonPopup value;
    return value;
}

GkDLLWidgetData& GkDLLWidgetData::getInstance()
{
    static GkDLLWidgetData value;
    return value;
}

namespace {

// The widget types this game's screens use; the engine hands every one but 35 and 38-54 to the core.
enum WidgetType : int
{
    widgetAction = 15,     // data1: the action
    widgetZoomCity = 5,    // data1: the owner, data2: the city
    widgetTrain = 11,      // data1: the unit type; the screens act on the click, the core gives the help
    widgetConstruct = 12,  // data1: the building type, likewise
    widgetResearch = 13,   // data1: the tech, likewise
    widgetLeaderhead = 20, // data1: the player shown
};

GkDLLInterfaceIFaceBase* interfaceIFace()
{
    GkDLLUtilityIFaceBase* utility = gk::root();
    return utility != nullptr ? utility->getInterfaceIFace() : nullptr;
}

// A city of the local player's, the only ones its screens act on.
gk::City* ownCity(const GkWidgetDataStruct& widget)
{
    gk::Player* owner = gk::playerOrNull(widget.data1);
    return owner != nullptr && owner->id == gk::game().activePlayer ? owner->city(widget.data2) : nullptr;
}

} // namespace

void GkDLLWidgetData::executeAction(GkWidgetDataStruct& widget)
{
    switch (widget.widgetType) {
    case widgetAction:
        gk::handleAction(widget.data1, false);
        break;
    case widgetZoomCity:
        if (gk::City* city = ownCity(widget))
            if (GkDLLInterfaceIFaceBase* iface = interfaceIFace())
                iface->selectCity(city);
        break;
    default:
        break;
    }
}

void GkDLLWidgetData::executeAltAction(GkWidgetDataStruct& widget)
{
    switch (widget.widgetType) {
    case widgetAction:
        // The right button gives the order to the head of the selection alone.
        gk::handleAction(widget.data1, true);
        break;
    case widgetZoomCity:
        if (gk::City* city = ownCity(widget))
            if (GkDLLInterfaceIFaceBase* iface = interfaceIFace())
                iface->lookAtCity(city->id);
        break;
    default:
        break;
    }
}

void GkDLLWidgetData::parseHelp(GkWStringBuffer& buffer, GkWidgetDataStruct& widget)
{
    // Reads only: help is asked for on every peer at its own moments.
    const gk::InfoTables& tables = gk::infos();
    switch (widget.widgetType) {
    case widgetAction: {
        if (!tables.actions.has(widget.data1))
            return;
        const gk::ActionInfo& info = tables.actions.at(widget.data1);
        buffer.append(info.getDescription());
        if (const std::wstring key = gk::hotKeyText(info); !key.empty())
            buffer.append(L" (" + key + L")");
        if (!gk::game().canHandleAction(widget.data1, nullptr, false, false))
            buffer.append(L"\nNot possible now");
        return;
    }
    case widgetZoomCity: {
        const gk::Player* owner = gk::playerOrNull(widget.data1);
        const gk::City* city = owner != nullptr ? owner->city(widget.data2) : nullptr;
        const gk::Plot* plot = city != nullptr ? gk::map().at(city->x, city->y) : nullptr;
        // Only what the local player has seen.
        if (plot != nullptr && plot->revealedTo(gk::game().getActiveTeam()))
            buffer.append(city->name + L" (" + std::to_wstring(city->population) + L")");
        return;
    }
    case widgetTrain: {
        if (!tables.units.has(widget.data1))
            return;
        const gk::UnitInfo& info = tables.units.at(widget.data1);
        buffer.append(info.getDescription(0) + L"\nStrength " + std::to_wstring(info.combat) + L", moves " +
                      std::to_wstring(info.moves) + L"\nCosts " + std::to_wstring(info.cost) +
                      L" production");
        return;
    }
    case widgetConstruct: {
        if (!tables.buildings.has(widget.data1))
            return;
        const gk::BuildingInfo& info = tables.buildings.at(widget.data1);
        buffer.append(info.getDescription(0) + L"\nCosts " + std::to_wstring(info.cost) + L" production");
        return;
    }
    case widgetResearch: {
        if (!tables.techs.has(widget.data1))
            return;
        const gk::TechInfo& info = tables.techs.at(widget.data1);
        buffer.append(info.getDescription(0) + L"\nCosts " + std::to_wstring(info.researchCost) +
                      L" research");
        std::wstring needs;
        for (const int need : info.prereqs)
            if (tables.techs.has(need))
                needs += (needs.empty() ? L"" : L", ") + tables.techs.at(need).getDescription(0);
        if (!needs.empty())
            buffer.append(L"\nNeeds " + needs);
        return;
    }
    case widgetLeaderhead: {
        const gk::Player* shown = gk::playerOrNull(widget.data1);
        if (shown != nullptr && shown->everAlive)
            buffer.append(shown->getName(0) + L", " + shown->getCivilizationShortDescription(0));
        return;
    }
    default:
        return;
    }
}
