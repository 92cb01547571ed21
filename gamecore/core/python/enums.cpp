// The game's enumerations in Python, by the names and values of the core's lists.
#include "gamecore/core/data/enums.hpp"

#include "gamecore/core/python/classes.hpp"

#include <array>

namespace gk::pyclasses {

namespace {

// Every Python enum needs a C++ enum type of its own.
template <int Id> struct EnumOf
{
    enum Value : int
    {
    };
};

template <int Id, std::size_t N>
void addEnum(py::module_& m, const char* name, const std::array<const char*, N>& members)
{
    using Value = typename EnumOf<Id>::Value;
    py::enum_<Value> values(m, name, py::arithmetic());
    for (std::size_t i = 0; i < N; ++i)
        values.value(members[i], static_cast<Value>(i));
    values.export_values();
}

// The interface's font types, in the order the engine's screens number them. Its enum id stands apart
// from the lists' so that enums added beside them never share it.
constexpr std::array<const char*, 5> fontTypeNames{"TITLE_FONT", "GAME_FONT", "SMALL_FONT", "MENU_FONT",
                                                   "MENU_HIGHLIGHT_FONT"};

} // namespace

void registerEnums(py::module_& m)
{
    addEnum<2>(m, "UnitAITypes", gk::unitAINames);
    addEnum<3>(m, "DomainTypes", gk::domainNames);
    addEnum<4>(m, "PlotTypes", gk::plotTypeNames);
    addEnum<5>(m, "YieldTypes", gk::yieldNames);
    addEnum<6>(m, "OrderTypes", gk::orderNames);
    addEnum<7>(m, "PanelStyles", gk::panelStyleNames);
    addEnum<8>(m, "ButtonStyles", gk::buttonStyleNames);
    addEnum<9>(m, "TableStyles", gk::tableStyleNames);
    addEnum<10>(m, "InterfaceVisibility", gk::interfaceVisibilityNames);
    addEnum<11>(m, "InterfaceModeTypes", gk::interfaceModeNames);
    addEnum<12>(m, "EndTurnButtonStates", gk::endTurnButtonNames);
    addEnum<13>(m, "InterfaceMessageTypes", gk::messageTypeNames);
    addEnum<14>(m, "ButtonPopupTypes", gk::buttonPopupNames);
    addEnum<15>(m, "TradeableItems", gk::tradeItemNames);
    addEnum<16>(m, "PopupStates", gk::popupStateNames);
    addEnum<17>(m, "TabGroupTypes", gk::tabGroupNames);
    addEnum<40>(m, "FontTypes", fontTypeNames);
    // Widgets have fixed numbers of their own: the engine sends exactly 38-54 to the world builder.
    using Widget = EnumOf<0>::Value;
    py::enum_<Widget> widgets(m, "WidgetTypes", py::arithmetic());
    for (const auto& [name, value] : gk::widgetTypes)
        widgets.value(name, static_cast<Widget>(value));
    widgets.export_values();
}

} // namespace gk::pyclasses
