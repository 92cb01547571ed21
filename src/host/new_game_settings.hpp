#pragma once
// The new-game settings are plain data that the main menu's answer carries too, so they live with the
// menu's bridge, below the host.
#include "ui/new_game_settings.hpp"
