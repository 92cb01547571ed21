/*
 * Builds the Python environment that the tests of one process share: a small game on disk, a game
 * core reached through recorders, and a started host over both. sharedPython runs the steps in
 * order on first use, writing the files before the resolver is made over them and binding the core
 * before the host starts. The recorders put what they see in the single CoreRecord, which tests
 * read afterwards or set beforehand. The scripts written to disk include clashing names and
 * failing code, so that imports have something to choose between and to survive.
 */
#include "python_fixture.hpp"

#include "coreimports/game_core_imports.hpp"
#include "platform/shared_library.hpp"
#include "tools/zpk_writer/zpk_writer.hpp"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <stdexcept>
#include <unistd.h>

namespace fs = std::filesystem;
namespace py = pybind11;

namespace vrn::test {

CoreRecord& coreRecord()
{
    // Made on the first call and shared from then on, so a test may set publishFailure before the
    // core is bound. Nothing here clears it, so calls add up over the process.
    static CoreRecord record;
    return record;
}

namespace {

// The core's own DLLPublishToPython. The classes it publishes are the core's; a stand-in class of the same
// name made here would share its type name in the binding layer's registry with a different layout.
void (*corePublish)() = nullptr;

void recordPublish()
{
    CoreRecord& record = coreRecord();
    // Counted before the failure check, so a publish that throws is counted too.
    ++record.publishCalls;
    if (!record.publishFailure.empty())
        throw std::runtime_error(record.publishFailure);
    // Not null here: bindRecordingCore fills the pointer before it hands out the address of this
    // function.
    corePublish();
}

// Stands in for a member function, so the object it is called on arrives as an explicit first
// pointer. The fractal itself is left untouched; the call is just recorded, with hintsNull true
// because this form takes no hints.
void recordFracInit(GkFractal*, int width, int height, int grain, GkRandom& random, int flags,
                    GkFractal* rifts, int xExp, int yExp)
{
    coreRecord().fractalCalls.push_back(
        {width, height, grain, flags, rifts != nullptr, xExp, yExp, {}, true, &random});
}

void recordFracInitHinted(GkFractal*, int width, int height, int grain, GkRandom& random, const int* hints,
                          std::size_t hintCount, int flags, GkFractal* rifts, int xExp, int yExp)
{
    CoreRecord::FractalCall call{width, height,           grain,  flags, rifts != nullptr, xExp, yExp,
                                 {},    hints == nullptr, &random};
    // The hints are copied because the record can outlive the caller's array. A null pointer stays
    // distinguishable from an empty list through hintsNull.
    if (hints != nullptr)
        call.hints.assign(hints, hints + hintCount);
    coreRecord().fractalCalls.push_back(call);
}

void write(const fs::path& file, const std::string& text)
{
    // An output stream does not create folders, so they are made first; existing ones are no
    // error.
    fs::create_directories(file.parent_path());
    // Binary mode keeps the line ends as given.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
}

tools::ZpkSource entry(std::string name, const std::string& text)
{
    return {std::move(name), std::vector<uint8_t>(text.begin(), text.end())};
}

} // namespace

void bindRecordingCore()
{
    std::string error;
    void* core = platform::openLibrary(VRN_GAME_CORE, error);
    if (core == nullptr)
        throw std::runtime_error("the game core did not load");
    // Taken straight from the library, because the lookup below answers this name with the
    // recorder. The library stays open, since this pointer and the bound imports point into it.
    corePublish = reinterpret_cast<void (*)()>(platform::librarySymbol(core, "_Z18DLLPublishToPythonv"));
    if (corePublish == nullptr)
        throw std::runtime_error("the game core lacks DLLPublishToPython");
    auto lookup = [core](const char* name) -> void* {
        const std::string symbol = name;
        if (symbol == "_Z18DLLPublishToPythonv")
            return reinterpret_cast<void*>(&recordPublish);
        if (symbol == "_ZN9GkFractal8fracInitEiiiR8GkRandomiPS_ii")
            return reinterpret_cast<void*>(&recordFracInit);
        if (symbol == "_ZN9GkFractal14fracInitHintedEiiiR8GkRandomPKimiPS_ii")
            return reinterpret_cast<void*>(&recordFracInitHinted);
        return platform::librarySymbol(core, name);
    };
    // Checked with the same lookup before binding, so a missing name throws while no import has
    // been bound yet.
    if (!coreimports::missingGameCoreImports(lookup).empty())
        throw std::runtime_error("the game core lacks imports");
    coreimports::bindGameCoreImports(lookup);
}

TestGame writeTestGame(const fs::path& root)
{
    TestGame test;
    test.root = root;
    test.game = root / "game";
    const fs::path python = test.game / "Assets" / "Python";
    write(python / "hosttest.py", R"(import sys
import vrnhost

received = []

def echo(*args):
    received.append(args)
    return len(args)

def floats(*args):
    return [1, 2.5, 'x', -0.25]

def ints(*args):
    return [1, 2.9, -3.7, 'x', 2 ** 40, True]

def five(*args):
    return [10, 20, 30, 40, 50]

def two(*args):
    return [7, 8]

def raw(*args):
    return b'a\x00b\xff'

def rawArray(*args):
    return bytearray(b'\x01\x00\x02')

def saveText(*args):
    return 'd\u00e9j\u00e0'

def byteList(*args):
    return [256, 257, -1, 65]

def text(*args):
    return 'ab\u00e9\U0001F600\x00tail'

def latin(*args):
    return b'ab\xe9\x00z'

def number(*args):
    return 2.9

def none(*args):
    return None

def big(*args):
    return 2 ** 40

def notSequence(*args):
    return 5

def raiser(*args):
    raise ValueError('boom from a script')

def exiter(*args):
    sys.exit(4)

def allow(*args):
    vrnhost.allow_default_impl()
    return 1
)");
    write(python / "GkScreensInterface.py", R"(shown = []

def showWorldBuilderScreen():
    shown.append('world builder')

def hideWorldBuilderScreen():
    raise RuntimeError('no screen to hide')
)");
    write(python / "GkAppInterface.py", "started = []\n\ndef init():\n    started.append(True)\n");
    write(python / "Screens" / "__init__.py", "kind = 'screens package'\n");
    write(python / "Screens" / "widgets.py", "kind = 'widgets'\n");
    write(python / "broken.py", "def oops(:\n    pass\n");
    write(python / "raiser.py", "raise KeyError('raised while importing')\n");
    write(python / "exiter.py", "import sys\nsys.exit(3)\n");
    // Two scripts share the module name dup; the one in folder a is the one imports are expected
    // to find.
    write(python / "a" / "dup.py", "which = 'a'\n");
    write(python / "b" / "dup.py", "which = 'b'\n");
    write(test.game / "Assets" / "Misc" / "notpython.py", "outside = True\n");
    // Entry names use backslashes and mixed case, while imports find them in lower case. The CRLF
    // line ends must come back unchanged from vrnhost.source.
    tools::writeZpk(
        test.game / "Assets" / "Scripts0.zpk",
        {entry("Assets\\Python\\__init__.py", "top = True\n"),
         entry("Assets\\Python\\ZpkPkg\\__init__.py", "name = 'zpkpkg'\n"),
         entry("Assets\\Python\\ZpkPkg\\inner.py", "from zpkpkg import name\nvalue = name + '.inner'\n"),
         entry("Assets\\Python\\ZpkOnly.py",
               "def fail():\r\n    raise RuntimeError('inside the archive')\r\n\r\nvalue = 7\r\n")});
    const fs::path maps1 = root / "maps1";
    const fs::path maps2 = root / "maps2";
    // Differs from mapone.py in maps2 by case alone, so the order of the folders decides: maps1
    // wins.
    write(maps1 / "MapOne.PY", "where = 'maps1'\n");
    // Must lose to the hosttest.py in Assets/Python, whose functions the tests call.
    write(maps1 / "hosttest.py", "where = 'public map'\n");
    write(maps1 / "readme.txt", "not a script\n");
    write(maps1 / "sub" / "hidden.py", "hidden = True\n");
    write(maps2 / "mapone.py", "where = 'maps2'\n");
    write(maps2 / "maptwo.py", "where = 'maps2'\n");
    // The middle folder is never created, so the host has to cope with a missing one.
    test.publicMaps = {maps1, root / "missing", maps2};
    return test;
}

SharedPython& sharedPython()
{
    // Held by pointer and never deleted, so the host's destructor does not run at exit. If a step
    // throws, the static stays unset and the next call starts over.
    static SharedPython* shared = [] {
        auto* made = new SharedPython;
        const fs::path root = fs::temp_directory_path() / ("vrn_python_" + std::to_string(::getpid()));
        fs::remove_all(root);
        made->game = writeTestGame(root);
        // An exit handler cannot capture, so the path is worked out again. The error code keeps a
        // failed removal from throwing during exit.
        std::atexit([] {
            std::error_code ignored;
            fs::remove_all(fs::temp_directory_path() / ("vrn_python_" + std::to_string(::getpid())), ignored);
        });
        // Must come before start, which publishes the core's classes through the bound import.
        bindRecordingCore();
        made->resolver = std::make_unique<assets::AssetResolver>(made->game.game);
        made->host = std::make_unique<python::PythonHost>(*made->resolver);
        made->host->publicMapsFolders = made->game.publicMaps;
        made->host->setExecutablePath(made->game.game / "Iron Vale" / "TarqIronVale.exe");
        made->host->start(L"/usr");
        made->services.texts.addText("TXT_KEY_GREETING", L"Hello %s1, you have %d2 coins", nullptr, nullptr);
        made->services.texts.addText("TXT_KEY_FORMS", L"sword:swords", nullptr, nullptr);
        python::registerEngineClasses(made->services);
        return made;
    }();
    return *shared;
}

py::object evalPython(const std::string& expression)
{
    py::object main = py::module_::import("__main__");
    // Evaluates against the globals of the main module, so names that earlier runPython calls set
    // there are visible. A statement instead of an expression raises.
    return py::eval(expression, main.attr("__dict__"));
}

const void* heldObject(py::handle object)
{
    // Guards the cast below, which is valid just for objects laid out by the binding layer; other
    // types give null.
    if (py::detail::all_type_info(Py_TYPE(object.ptr())).empty())
        return nullptr;
    return reinterpret_cast<py::detail::instance*>(object.ptr())->get_value_and_holder().value_ptr();
}

} // namespace vrn::test
