#pragma once
// The parsed command line. Built once at start-up; the run modes work on a copy.
#include "host/new_game_settings.hpp"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

struct Options
{
    std::filesystem::path startFolder = std::filesystem::current_path();
    std::filesystem::path gameFolder;
    std::optional<std::filesystem::path> mod; // as typed
    std::filesystem::path pythonHome;
    std::filesystem::path logDir;
    int turns = 0;
    std::filesystem::path probeSave;
    std::filesystem::path load;
    std::filesystem::path save;
    int saveAt = -1;
    std::filesystem::path exec;
    std::filesystem::path execFirst;
    bool randLog = false;
    bool profile = false;
    std::filesystem::path profileOut;
    bool menu = false;
    std::string menuPage;
    // Option pairs a relaunched process must see again, exactly as typed.
    std::vector<std::wstring> forwardedArgs;
    bool view = false;
    bool play = false;
    bool ownInterface = false;
    std::filesystem::path screenshot;
    uint32_t viewWidth = 1600;
    uint32_t viewHeight = 900;
    int lookX = -1;
    int lookY = -1;
    float lookDistance = 9.0f;
    double viewSeconds = 0.0;
    std::string keys;
    int plotHelpX = -1;
    int plotHelpY = -1;
    vrn::ui::NewGameSettings newGame;
    int hostPort = 0; // 0: not hosting
    int humans = 2;
    std::string join;
};

// The whole command line: the arguments, then (for an argument-less start) this executable's mod.
Options parseOptions(int argc, const wchar_t* const* argv);

// The defaults, the environment, the argument loop, the game-folder fall-back and the absolute paths.
Options parseArguments(int argc, const wchar_t* const* argv);

// Moves `index` to the next argument and returns it; throws when there is none.
std::wstring nextOptionValue(int& index, int argc, const wchar_t* const* argv);
