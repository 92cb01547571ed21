/*
 * Fetches the plot at the given coordinates, lets the game core's text manager fill a buffer, and
 * converts that for the caller.
 */
#include "host/game_help.hpp"

#include "gamecore/sdk/GkGameCore.h"
#include "texts/game_text.hpp"

namespace vrn::host {

std::string plotHelpText(int32_t x, int32_t y)
{
    GkPlot* plot = GkGlobals::getInstance().getMap().plot(x, y);
    if (!plot)
        return {};
    GkWStringBuffer buffer;
    GkGameTextMgr::GetInstance().getPlotHelp(plot, nullptr, nullptr, false, buffer);
    return convertGameText(buffer.getText(), true);
}

} // namespace vrn::host
