#pragma once
// The main menu's answer: what the player chose, with what the chosen way into a game needs.
#include "ui/new_game_settings.hpp"

#include <filesystem>
#include <string>

namespace vrn::ui {

struct MenuResult
{
    enum Choice : int
    {
        newGame = 0,
        load = 1,
        join = 2,
        switchMod = 3,
        exit = 4,
    };

    Choice choice = exit;
    NewGameSettings settings;
    std::filesystem::path savePath;
    int humans = 0; // human players to host for; 0 plays on this computer alone
    std::string address;
    std::string mod; // the mod's folder as saves name it; empty for the game without a mod
};

// One place where saved games are looked for, and the label the load page shows beside its saves.
struct SaveFolder
{
    std::filesystem::path path;
    std::string label;
};

} // namespace vrn::ui
