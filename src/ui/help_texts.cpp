/*
 * Asks the game core for a help text, lets it write into a wide string buffer and converts the
 * result to a standard string. The plot and selection texts first check that their subject exists,
 * while the widget text passes its arguments straight on.
 */
#include "ui/help_texts.hpp"

#include "gamecore/sdk/GkGlobals.h"
#include "gamecore/sdk/GkMap.h"
#include "gamecore/sdk/GkScreens.h"
#include "iface/interface.hpp"
#include "texts/game_text.hpp"

namespace vrn::ui {

std::string plotHelpText(int x, int y)
{
    GkPlot* plot = GkGlobals::getInstance().getMap().plot(x, y);
    if (plot == nullptr)
        return {};
    GkWStringBuffer buffer;
    GkGameTextMgr::GetInstance().getPlotHelp(plot, nullptr, nullptr, false, buffer);
    return texts::convertGameText(buffer.getText(), true);
}

std::string selectionHelpText(iface::Interface& interface)
{
    GkUnit* unit = interface.getHeadSelectedUnit();
    if (unit == nullptr)
        return {};
    GkWStringBuffer buffer;
    GkGameTextMgr::GetInstance().setUnitHelp(buffer, unit, false, false);
    // Converted with false, unlike the other two texts, because this one is wanted without markup.
    std::string text = texts::convertGameText(buffer.getText(), false);
    const int count = interface.getSelectionLength();
    // A single unit needs no count; three selected add a last line "(3 units selected)".
    if (count > 1)
        text += "\n(" + std::to_string(count) + " units selected)";
    return text;
}

std::string widgetHelpText(int widgetType, int data1, int data2, int option)
{
    GkWidgetDataStruct widget{data1, data2, option != 0, widgetType};
    GkWStringBuffer buffer;
    GkDLLWidgetData::getInstance().parseHelp(buffer, widget);
    return texts::convertGameText(buffer.getText(), true);
}

} // namespace vrn::ui
