#pragma once
#include <cstdint>
#include <string>

namespace vrn::ui {

// How a new game is set up; the command line fills it, and the main menu's answer carries one too.
struct NewGameSettings
{
    std::string mapScript = "Continents";
    std::string worldSize = "WORLDSIZE_SMALL";
    std::string climate = "CLIMATE_TEMPERATE";
    std::string seaLevel = "SEALEVEL_MEDIUM";
    std::string era = "ERA_ANCIENT";
    std::string gameSpeed = "GAMESPEED_NORMAL";
    std::string handicap = "HANDICAP_NOBLE";
    std::string civilization; // empty: not chosen
    std::string leader;       // empty: not chosen
    int players = 0;          // 0: the world size's default
    uint32_t seed = 1;
};

} // namespace vrn::ui
