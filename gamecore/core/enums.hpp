#pragma once
// The game's fixed enumerations: their members are types like the XML's (info names resolve to them), and
// Python sees them as enums of the same names and values. Values are the positions in these lists.
#include <array>

namespace gk {

inline constexpr std::array domainNames = {"DOMAIN_SEA", "DOMAIN_AIR", "DOMAIN_LAND", "DOMAIN_IMMOBILE"};
enum Domain : int
{
    domainSea = 0,
    domainAir = 1,
    domainLand = 2,
};

inline constexpr std::array unitAINames = {
    "UNITAI_UNKNOWN",     "UNITAI_SETTLE",       "UNITAI_WORKER",      "UNITAI_ATTACK",
    "UNITAI_ATTACK_CITY", "UNITAI_COUNTER",      "UNITAI_DEFENSE",     "UNITAI_EXPLORE",
    "UNITAI_EXPLORE_SEA", "UNITAI_CITY_DEFENSE", "UNITAI_ASSAULT_SEA", "UNITAI_BARBARIAN",
};

inline constexpr std::array plotTypeNames = {"PLOT_PEAK", "PLOT_HILLS", "PLOT_LAND", "PLOT_OCEAN"};
enum PlotType : int
{
    plotPeak = 0,
    plotHills = 1,
    plotLand = 2,
    plotOcean = 3,
};

inline constexpr std::array yieldNames = {"YIELD_FOOD", "YIELD_PRODUCTION", "YIELD_COMMERCE"};

inline constexpr std::array orderNames = {"ORDER_TRAIN", "ORDER_CONSTRUCT", "ORDER_CREATE", "ORDER_MAINTAIN"};
enum Order : int
{
    orderTrain = 0,
    orderConstruct = 1,
};

} // namespace gk
