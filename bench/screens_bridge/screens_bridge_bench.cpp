// The screens bridge's per-frame update (PythonScreens::update) over the sample game's screens and the
// project's game core, with the main interface, the diplomacy screen of a first meeting and the turn log
// open. Goal: a frame in which nothing changed costs under 0.5 ms of CPU.
#include "core_objects.hpp"
#include "core_session.hpp"
#include "host/game_core_loader.hpp"
#include "iface/utility.hpp"
#include "ui/python_screens.hpp"

#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <memory>
#include <new>
#include <pybind11/eval.h>
#include <utility>

namespace py = pybind11;

namespace {

using namespace vrn::render;
using namespace vrn::ui;

constexpr int width = 1024, height = 768;

// The map window as the bridge sees it, counting the display lists handed over.
class BenchWindow : public ScreensWindow
{
public:
    std::pair<int, int> mousePosition() const override { return {400, 300}; }
    std::vector<UiClick> takeUiClicks() override { return {}; }
    std::vector<std::string> takeFinishedMovies() override { return {}; }
    void setUiItems(std::vector<UiItem> items) override
    {
        ++lists;
        layer.setItems(std::move(items));
    }
    void setMinimapOverlay(MinimapOverlay) override { ++overlays; }
    ScreenLayer& screenLayer() override { return layer; }

    int lists = 0;
    int overlays = 0;
    std::unique_ptr<Theme> noTheme;
    ScreenLayer layer{nullptr, &noTheme};
};

struct Scene
{
    BenchWindow window;
    std::unique_ptr<vrn::ui::PythonScreens> bridge;
    bool ready = false;
};

// A talk the computer's leader (player 1) asks of the person, as the game core queues one: the game's own
// constructor, in storage of the size the engine allocates.
GkDiploParameters* talkWithLeaderOne()
{
    using Construct = void (*)(GkDiploParameters*, int);
    const auto construct =
        reinterpret_cast<Construct>(dlsym(vrn::host::gameCoreModule(), "_ZN17GkDiploParametersC1Ei"));
    if (construct == nullptr)
        return nullptr;
    auto* talk = static_cast<GkDiploParameters*>(::operator new(sizeof(GkDiploParameters)));
    construct(talk, 1);
    return talk;
}

// The two players met and the leader's talk waiting: the first update opens the diplomacy screen, and the
// turn log is asked for with it.
Scene& scene()
{
    static Scene made = [] {
        Scene s;
        vrn::test::coreSession(VRN_SAMPLE_GAME, std::nullopt);
        vrn::test::startNewGame({"Continents", "WORLDSIZE_DUEL", 3, 2});
        vrn::test::beginPlay();
        vrn::test::meet(vrn::test::player(0).getTeam(), vrn::test::player(1).getTeam());
        GkDiploParameters* talk = talkWithLeaderOne();
        if (talk == nullptr)
            return s;
        vrn::test::player(0).addDiplomacy(talk);
        vrn::iface::Utility& utility = vrn::test::utility();
        utility.interface.closeCurrentPopup();
        utility.interface.clearPopupQueue();
        while (!vrn::test::player(0).getPopups().empty())
            delete vrn::test::player(0).popFrontPopup();
        s.bridge = std::make_unique<vrn::ui::PythonScreens>(utility);
        if (!s.bridge->startMainInterface(width, height))
            return s;
        utility.interface.turnLogRequest.store(2);
        for (int i = 0; i < 3; ++i)
            s.bridge->update(s.window, width, height);
        s.ready = utility.isDiplomacy() && py::eval("__import__('vrnturnlog').isShown() and 9000 in "
                                                    "__import__('vrnscreens').shownScreens()")
                                               .cast<bool>();
        return s;
    }();
    return made;
}

void unchangedFrame(benchmark::State& state)
{
    Scene& s = scene();
    if (!s.ready) {
        state.SkipWithError("the diplomacy screen and the turn log did not open");
        return;
    }
    const int lists = s.window.lists;
    for (auto _ : state)
        s.bridge->update(s.window, width, height);
    state.counters["lists"] = double(s.window.lists - lists);
    state.counters["errors"] = double(s.bridge->errorCount());
}
BENCHMARK(unchangedFrame)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
