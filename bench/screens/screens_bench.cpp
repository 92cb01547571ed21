// Display-list building of the embedded screens module over a stand-in vrnhost (texts 7 pixels a
// character, measured as the window measures them). Goals: a main interface with one changed label is
// laid out again in under 2 ms, a 2,000-row table in under 20 ms, and a frame where nothing changed costs
// only the version check.
#include "python/engine_classes.hpp"

#include <benchmark/benchmark.h>
#include <pybind11/embed.h>
#include <string_view>
#include <vector>

namespace py = pybind11;

namespace {

constexpr const char* standIns = R"(
import enum, sys, types
host = types.ModuleType('vrnhost')
host.ui_text_width = lambda text, font=-1: 7 * len(text)
host.ui_text_measured = lambda: True
host.ui_text_height = lambda text, width, font=1: 16 * (1 + 7 * len(text) // max(1, width))
host.unimplemented = lambda name: None
host.screen_closed = lambda screen: None
gk = types.ModuleType('GkPythonExtensions')
gk.PanelStyles = enum.IntEnum('PanelStyles', ['PANEL_STYLE_EMPTY', 'PANEL_STYLE_MAIN'], start=0)
gk.ButtonStyles = enum.IntEnum('ButtonStyles', ['BUTTON_STYLE_STANDARD'], start=0)
gk.TableStyles = enum.IntEnum('TableStyles', ['TABLE_STYLE_STANDARD'], start=0)
sys.modules['vrnhost'] = host
sys.modules['GkPythonExtensions'] = gk
)";

// A main interface of the size the sample game's has, and more: bars, panels of flowed rows, forty
// labels, a grid of action buttons, a list and a table of scores.
constexpr const char* mainInterface = R"(
import vrnscreens
vrnscreens.setResolution(1024, 768)
s = vrnscreens.GyGInterfaceScreen('Main', 0)
s.setMainInterface(True)
s.showScreen()
s.addPanel('Top', '', '', False, False, 0, 0, 1024, 34, 1)
s.addStackedBarQRX('Research', 350, 6, 320, 22, 2)
for i in range(40):
    s.setLabel('Label%d' % i, 'Top', 'Label number %d' % i, 1 + 3 * (i % 2), 10 + 20 * i, 8 + i, -0.1, 1)
s.addPanel('Bottom', '', '', True, False, 0, 588, 1024, 180, 1)
for i in range(12):
    s.attachPanel('Bottom', 'Row%d' % i, '', '', False, False, 0)
    s.attachImageButton('Row%d' % i, 'Icon%d' % i, 'icon.dds', 2)
    s.attachLabel('Row%d' % i, 'Text%d' % i, 'Row text %d' % i)
s.addMultiListControlQRX('Actions', '', 270, 600, 420, 110, 1, 48, 48)
for i in range(24):
    s.appendMultiListButton('Actions', 'action.dds', 0, 15, i)
s.addListBoxQRX('Messages', '', 10, 470, 360, 110)
for i in range(10):
    s.appendListBoxString('Messages', 'Message %d' % i)
s.addTableControlQRX('Scores', 2, 810, 44, 204, 120, True, False, 0, 0)
for i in range(8):
    s.setTableText('Scores', 0, i, 'Leader %d' % i)
    s.setTableText('Scores', 1, i, str(i * 10))
s.initMinimap(794, 1014, 600, 720, -0.1)
frame = [0]
def changeOne():
    frame[0] += 1
    s.setLabel('Label7', 'Top', 'Turn %d' % frame[0], 1, 150, 15, -0.1, 1)
)";

constexpr const char* bigTable = R"(
import vrnscreens
t = vrnscreens.GyGInterfaceScreen('Advisor', 5)
t.showScreen()
t.addTableControlQRX('Cities', 5, 20, 40, 760, 400, True, True, 24, 24)
for c in range(5):
    t.setTableColumnHeader('Cities', c, 'Column %d' % c, 150)
t.enableSort('Cities')
for r in range(2000):
    t.setTableText('Cities', 0, r, 'City %d' % r, 'hall.dds', 5, 0, r)
    for c in range(1, 5):
        t.setTableInt('Cities', c, r, str((r * 7919 + c) % 1000))
vrnscreens.sortBy(5, 'Cities', -101)
)";

// The screens' modules and the helpers they share with the menu, as the engine installs them.
void installScreens()
{
    std::vector<vrn::python::EmbeddedModule> modules;
    for (const vrn::python::EmbeddedModule& module : vrn::python::engineModules()) {
        const std::string_view name = module.name;
        if (name == "vrncommon" || name.starts_with("vrnscreens"))
            modules.push_back(module);
    }
    vrn::python::installEmbeddedModules(modules);
}

py::module_& screens()
{
    static py::scoped_interpreter interpreter;
    static py::module_ module = [] {
        py::exec(standIns);
        installScreens();
        py::exec(mainInterface, py::globals());
        return py::module_::import("vrnscreens");
    }();
    return module;
}

void changedMainInterface(benchmark::State& state)
{
    py::module_& module = screens();
    py::object change = py::globals()["changeOne"];
    py::object display = module.attr("display");
    for (auto _ : state) {
        change();
        benchmark::DoNotOptimize(display().ptr());
    }
}
BENCHMARK(changedMainInterface)->Unit(benchmark::kMicrosecond);

void bigTableDisplay(benchmark::State& state)
{
    py::module_& module = screens();
    py::exec(bigTable, py::globals());
    py::object display = module.attr("display");
    for (auto _ : state)
        benchmark::DoNotOptimize(display().ptr());
    state.counters["items"] = double(py::len(display()));
    py::exec("vrnscreens.hide(5)", py::globals());
}
BENCHMARK(bigTableDisplay)->Unit(benchmark::kMicrosecond);

// What the bridge does each frame when nothing changed: ask for the version and compare it.
void unchangedFrame(benchmark::State& state)
{
    py::module_& module = screens();
    py::object version = module.attr("version");
    const long seen = version().cast<long>();
    for (auto _ : state)
        benchmark::DoNotOptimize(version().cast<long>() == seen);
}
BENCHMARK(unchangedFrame);

} // namespace

BENCHMARK_MAIN();
