// A fixture for the interfaces the game core drives: a fresh fake game core bound to the engine's
// imports, and a root interface that hands out the engine objects under test.
#pragma once

#include "fake_core.hpp"
#include "iface/engine.hpp"
#include "iface/interface.hpp"
#include "stand_ins.hpp"

#include <gtest/gtest.h>

namespace fake {

struct TestRoot : vrn::test::RootWithoutMemory
{
    GkDLLInterfaceIFaceBase* ui = nullptr;
    GkDLLEngineIFaceBase* engine = nullptr;

    GkDLLInterfaceIFaceBase* getInterfaceIFace() override { return ui; }
    GkDLLEngineIFaceBase* getEngineIFace() override { return engine; }
};

// Sound requests as the sound service would receive them.
struct RecordedSounds : vrn::audio::SoundRequests
{
    struct Request
    {
        bool threeD = false;
        int script = 0;
        std::string name;
        std::optional<Position> position;
        bool suppressed = false;
    };
    std::vector<Request> requests;

    void request(bool threeD, std::int32_t script, std::optional<Position> position) override
    {
        requests.push_back(Request{threeD, script, {}, position, suppress.load() != 0});
    }
    void play(const std::string& script, std::optional<Position> position) override
    {
        requests.push_back(Request{false, -1, script, position, suppress.load() != 0});
    }
};

class CoreTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // These tests were written against a core with a 60-unit plot and nobody active.
        core().plotSize = 60.0f;
        core().activePlayer = -1;
        core().activeTeam = -1;
        root.ui = &ui;
        root.engine = &engine;
        core().root = &root;
    }

    // Made first, so that the core answers for as long as the engine objects live.
    Core gameCore;
    vrn::iface::Interface ui;
    vrn::iface::Engine engine;
    TestRoot root;
    // The game core only ever holds the interfaces as their SDK bases and calls them by slot.
    GkDLLInterfaceIFaceBase& uiSlots = ui;
    GkDLLEngineIFaceBase& engineSlots = engine;
};

} // namespace fake
