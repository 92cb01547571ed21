#pragma once
// One running Python host per test process, over a small game made here: loose scripts, an archive, and
// public-maps folders. The game core is the project's own, with a few of its functions replaced by
// recorders so that tests see what the engine passes.
#include "assets/asset_resolver.hpp"
#include "gamecore/sdk/GkForward.h"
#include "python/engine_classes.hpp"
#include "python/python_host.hpp"
#include "python/python_services.hpp"

#include <filesystem>
#include <map>
#include <memory>
#include <pybind11/eval.h>
#include <pybind11/pybind11.h>
#include <string>
#include <vector>

namespace vrn::test {

// What the replaced game-core functions saw.
struct CoreRecord
{
    struct FractalCall
    {
        int width = 0;
        int height = 0;
        int grain = 0;
        int flags = 0;
        bool hasRifts = false;
        int xExp = 0;
        int yExp = 0;
        std::vector<int> hints;
        bool hintsNull = false;
        // The generator the fractal was handed: the core's own object behind the script's GkRandom.
        const GkRandom* random = nullptr;
    };

    std::vector<FractalCall> fractalCalls;
    // When set, DLLPublishToPython throws std::runtime_error with this text.
    std::string publishFailure;
    int publishCalls = 0;
};

CoreRecord& coreRecord();

// Binds the engine's game-core imports to the project's game core, with DLLPublishToPython and the
// fractal's two initialisers replaced by recorders. The recording DLLPublishToPython counts the call, fails
// when told to, and otherwise publishes the core's classes with the core's own function.
void bindRecordingCore();

class RecordingServices : public python::PythonServices
{
public:
    const texts::TextStore& textStore() const override { return texts; }
    void logBytes(const std::string& file, std::string_view bytes) override { logs[file].append(bytes); }

    texts::TextStore texts;
    std::map<std::string, std::string> logs;
};

// The test game: folder, layers and public-maps folders.
struct TestGame
{
    std::filesystem::path root;
    std::filesystem::path game;
    std::vector<std::filesystem::path> publicMaps;
};

// Writes the test game below `root`.
TestGame writeTestGame(const std::filesystem::path& root);

struct SharedPython
{
    TestGame game;
    std::unique_ptr<assets::AssetResolver> resolver;
    std::unique_ptr<python::PythonHost> host;
    RecordingServices services;
};

// The process's started host over the test game, with the engine's classes registered; made on first use.
SharedPython& sharedPython();

// Runs Python text in the main module and returns the value of `expression` afterwards.
pybind11::object evalPython(const std::string& expression);

// The C++ object a Python object of a class the game core published holds.
const void* heldObject(pybind11::handle object);

} // namespace vrn::test
