// The started host over the test game: imports from the layers and archives, the call slots the game
// core uses, and the survival of broken scripts.
#include "platform/text.hpp"
#include "python/game_python.hpp"
#include "python/interpreter_lock.hpp"
#include "python/python_values.hpp"
#include "python_fixture.hpp"

#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <sstream>
#include <thread>

namespace py = pybind11;
using vrn::python::PythonHost;
using vrn::test::evalPython;
using vrn::test::sharedPython;

namespace {

// The first call in a process builds and starts the shared environment, so a test can begin with
// it.
PythonHost& host()
{
    return *sharedPython().host;
}

std::string run(const std::string& code)
{
    // The interpreter has to be running before runPython. A failing script is reported by the
    // expectation and the test goes on; the returned string is always empty.
    sharedPython();
    EXPECT_TRUE(vrn::python::runPython(code)) << code;
    return {};
}

template <typename Value> std::string joined(const std::vector<Value>& values)
{
    std::ostringstream out;
    // The unary plus turns a byte into an int, so 65 prints as 65 and not as the letter A.
    for (std::size_t i = 0; i < values.size(); ++i)
        out << (i == 0 ? "" : " ") << +values[i];
    return out.str();
}

// Calls `function` of hosttest through the named slot (no arguments) and renders its answer and result.
std::string callSlot(const std::string& slot, const char* function)
{
    PythonHost& python = host();
    std::ostringstream out;
    bool ok = false;
    // The branches preset their output with 99 or "unchanged". If that value shows up in the
    // answer, the slot left the output alone, which sets "true 99" apart from a real conversion.
    if (slot == "callFloatList") {
        std::vector<float> values{99};
        ok = python.callFloatList("hosttest", function, nullptr, &values);
        out << joined(values);
    } else if (slot == "callIntList") {
        std::vector<int> values{99};
        ok = python.callIntList("hosttest", function, nullptr, &values);
        out << joined(values);
    } else if (slot == "callBytes") {
        std::vector<std::uint8_t> values{99};
        ok = python.callBytes("hosttest", function, nullptr, &values);
        out << joined(values);
    } else if (slot == "callWideString") {
        std::wstring text = L"unchanged";
        ok = python.callWideString("hosttest", function, nullptr, &text);
        // Units are printed as numbers, which shows how a character beyond the 16-bit range is
        // split in two.
        std::vector<int> units(text.begin(), text.end());
        out << joined(units);
    } else if (slot == "callString") {
        std::string text = "unchanged";
        ok = python.callString("hosttest", function, nullptr, &text);
        std::vector<int> bytes;
        // Plain char may be signed, in which case byte 195 would print as -61 without the cast.
        for (const char c : text)
            bytes.push_back(static_cast<unsigned char>(c));
        out << joined(bytes);
    } else if (slot == "callLong") {
        int value = 99;
        ok = python.callLong("hosttest", function, nullptr, &value);
        out << value;
    } else if (slot == "call") {
        ok = python.call("hosttest", function, nullptr);
    } else if (slot == "callWithInt") {
        int value = 99;
        ok = python.callWithInt("hosttest", function, 5, &value);
        out << value;
    }
    // The separating space is dropped when there is no value, so the plain call slot gives just
    // "true" or "false".
    return std::string(ok ? "true" : "false") + (out.str().empty() ? "" : " ") + out.str();
}

// The answer tells whether the function ran, not whether its result could be converted. A result
// of the wrong type still answers true and leaves lists and strings as they were, while callLong
// writes -1. A missing or raising function answers false and leaves the output alone.
TEST(PythonHost, EverySlotAnswersByItsConversionRules)
{
    struct Row
    {
        const char* slot;
        const char* function;
        const char* expected;
    };
    // Numbers are cut toward zero: 2.9 gives 2 and -3.7 gives -3. In number lists, 'x' becomes -1,
    // as does 2 ** 40 in an int list, being too large. Bytes wrap modulo 256, so 256 gives 0, 257
    // gives 1 and -1 gives 255. Text ends at its first null, but callBytes keeps nulls. U+1F600
    // becomes the surrogate pair 55357 56832 in a wide string and the four bytes 240 159 152 128
    // in a narrow one.
    const Row rows[] = {
        {"callFloatList", "floats", "true 1 2.5 -1 -0.25"},
        {"callFloatList", "notSequence", "true 99"},
        {"callIntList", "ints", "true 1 2 -3 -1 -1 1"},
        {"callIntList", "notSequence", "true 99"},
        {"callBytes", "raw", "true 97 0 98 255"},
        {"callBytes", "rawArray", "true 1 0 2"},
        {"callBytes", "saveText", "true 100 195 169 106 195 160"},
        {"callBytes", "byteList", "true 0 1 255 65"},
        {"callBytes", "notSequence", "true 99"},
        {"callWideString", "text", "true 97 98 233 55357 56832"},
        {"callWideString", "latin", "true 97 98 233"},
        {"callWideString", "number", "true 117 110 99 104 97 110 103 101 100"},
        {"callString", "text", "true 97 98 195 169 240 159 152 128"},
        {"callString", "latin", "true 97 98 233"},
        {"callString", "number", "true 117 110 99 104 97 110 103 101 100"},
        {"callLong", "number", "true 2"},
        {"callLong", "none", "true -1"},
        {"callLong", "big", "true -1"},
        {"callLong", "notSequence", "true 5"},
        {"call", "echo", "true"},
        {"call", "noSuchFunction", "false"},
        {"callLong", "noSuchFunction", "false 99"},
        {"callWithInt", "echo", "true 1"},
        {"callIntList", "raiser", "false 99"},
    };
    // The raiser row prints a traceback; it is caught and dropped to keep the test output
    // readable.
    testing::internal::CaptureStderr();
    for (const Row& row : rows)
        EXPECT_EQ(callSlot(row.slot, row.function), row.expected) << row.slot << " " << row.function;
    testing::internal::GetCapturedStderr();
}

// The count goes in as the number of values wanted and comes out as the number copied. Zero or
// less asks for as many as there are, and the capacity limits both cases.
TEST(PythonHost, IntArrayCopiesWithinTheRequestAndTheCapacity)
{
    struct Row
    {
        const char* function;
        int count;
        std::size_t capacity;
        int expectedCount;
        const char* expectedValues;
    };
    // Five values with a count of 0 and a capacity of 4 give 4, and two values with a request for
    // 3 give 2. A result that is no sequence gives 0, yet the call still answers true.
    const Row rows[] = {
        {"five", 0, 8, 5, "10 20 30 40 50 -9 -9 -9"}, {"five", -2, 8, 5, "10 20 30 40 50 -9 -9 -9"},
        {"five", 3, 8, 3, "10 20 30 -9 -9 -9 -9 -9"}, {"two", 3, 8, 2, "7 8 -9 -9 -9 -9 -9 -9"},
        {"five", 0, 4, 4, "10 20 30 40 -9 -9 -9 -9"}, {"notSequence", 3, 8, 0, "-9 -9 -9 -9 -9 -9 -9 -9"},
    };
    for (const Row& row : rows) {
        // Filled with -9, so a write beyond the copied values shows up in the comparison. The
        // vector has 8 places even where the stated capacity is 4.
        std::vector<int> values(8, -9);
        int count = row.count;
        EXPECT_TRUE(
            host().callIntArray("hosttest", row.function, nullptr, values.data(), row.capacity, &count));
        EXPECT_EQ(count, row.expectedCount) << row.function << " " << row.count;
        EXPECT_EQ(joined(values), row.expectedValues) << row.function << " " << row.count;
    }
    // With a null buffer and no capacity nothing is copied, and the count gives the full length of
    // 5, unlike the row with capacity 4, which reports what was copied.
    int count = 0;
    EXPECT_TRUE(host().callIntArray("hosttest", "five", nullptr, nullptr, 0, &count));
    EXPECT_EQ(count, 5);
}

TEST(PythonHost, TheCalledFunctionReceivesTheGameCoresArgumentTuple)
{
    PythonHost& python = host();
    // The list lives in the shared interpreter and other tests add to it, so it is emptied before
    // its exact content is compared.
    run("import hosttest\nhosttest.received.clear()");
    // The function receives the tuple as one single argument. That is why echo, which returns the
    // number of its arguments, answers 1 and not 2, and why the recorded entry is ((1, 'a'),). The
    // tuple is not released here, because the call takes over the reference.
    PyObject* items[] = {PyLong_FromLong(1), PyUnicode_FromString("a")};
    PyObject* args = python.makeArgumentTuple(items, 2);
    int answer = 0;
    EXPECT_TRUE(python.callLong("hosttest", "echo", args, &answer));
    EXPECT_EQ(answer, 1);
    int out = 0;
    EXPECT_TRUE(python.callWithInt("hosttest", "echo", 5, &out));
    // A list is not an argument tuple: the function is called with none.
    EXPECT_TRUE(python.call("hosttest", "echo", PyList_New(0)));
    EXPECT_EQ(py::repr(evalPython("hosttest.received")).cast<std::string>(), "[((1, 'a'),), ((5,),), ()]");
}

// A slot takes over one reference to the arguments even when it fails early. The test adds a
// reference before a call and expects the count to be back at its start value afterwards. The
// three failures stop at different points: a missing function, an empty module name and a null
// function name.
TEST(PythonHost, ArgsAreReleasedOnEveryPath)
{
    PythonHost& python = host();
    const py::object value = py::reinterpret_steal<py::object>(PyTuple_New(0));
    PyObject* args = PyTuple_Pack(1, value.ptr());
    // Counts the test's own reference, which keeps the tuple alive so that its count can still be
    // read after the calls.
    const Py_ssize_t before = Py_REFCNT(args);
    Py_INCREF(args);
    EXPECT_FALSE(python.call("hosttest", "noSuchFunction", args));
    EXPECT_EQ(Py_REFCNT(args), before);
    Py_INCREF(args);
    EXPECT_FALSE(python.call("", "echo", args));
    EXPECT_EQ(Py_REFCNT(args), before);
    Py_INCREF(args);
    EXPECT_FALSE(python.call("hosttest", nullptr, args));
    EXPECT_EQ(Py_REFCNT(args), before);
    // Gives up the test's own reference, the last step that may touch the tuple.
    Py_DECREF(args);
}

TEST(PythonHost, SlotsOfAHostNotStartedAnswerFalseAndReleaseArgs)
{
    PythonHost& running = host();
    // Shares the resolver but is never started, although an interpreter is already running in this
    // process. The host's own state has to decide, not whether Python is up.
    PythonHost idle(*sharedPython().resolver);
    PyObject* args = PyTuple_Pack(1, Py_None);
    // One reference is for the slot to release and one stays with the test, so the count must drop
    // by exactly one.
    Py_INCREF(args);
    const Py_ssize_t held = Py_REFCNT(args);
    int value = 7;
    EXPECT_FALSE(idle.isInitialized());
    EXPECT_FALSE(idle.callLong("hosttest", "number", args, &value));
    EXPECT_EQ(Py_REFCNT(args), held - 1);
    EXPECT_EQ(value, 7);
    EXPECT_FALSE(idle.callWithInt("hosttest", "echo", 1, &value));
    // The stored name of an idle host is an empty string and not null, so callers can read it
    // without a check.
    EXPECT_STREQ(idle.storedName(), "");
    Py_DECREF(args);
    // The shared host has to be the global instance again before later tests run.
    vrn::python::pythonHostInstance = &running;
}

TEST(PythonHost, BrokenScriptsArePrintedAndSurvived)
{
    struct Row
    {
        const char* module;
        const char* function;
        const char* printed; // empty: nothing printed
    };
    // The rows with broken, raiser, exiter and nosuchmodule fail during the import, the others
    // after it. A script that calls sys.exit is printed as an error and must not end the process.
    // A missing function in a module that loads is silent, since the core may ask for functions
    // that a script does not define.
    const Row rows[] = {
        {"broken", "oops", "SyntaxError"},
        {"raiser", "anything", "KeyError: 'raised while importing'"},
        {"exiter", "anything", "SystemExit: 3"},
        {"hosttest", "exiter", "SystemExit: 4"},
        {"hosttest", "raiser", "ValueError: boom from a script"},
        {"nosuchmodule", "anything", "ModuleNotFoundError"},
        {"hosttest", "noSuchFunction", ""},
    };
    for (const Row& row : rows) {
        // Captured separately for each row, so that text from one failure cannot satisfy the check
        // of another.
        testing::internal::CaptureStderr();
        EXPECT_FALSE(host().call(row.module, row.function, nullptr));
        const std::string printed = testing::internal::GetCapturedStderr();
        if (*row.printed == '\0')
            EXPECT_EQ(printed, "") << row.module << "." << row.function;
        else
            EXPECT_NE(printed.find(row.printed), std::string::npos) << row.module << ": " << printed;
    }
    // A module that failed while loading is gone, so the next import tries again.
    EXPECT_FALSE(evalPython("'raiser' in __import__('sys').modules").cast<bool>());
    // What is printed also reaches the services as a log. If nothing had been logged, the lookup
    // would make an empty entry and the search would fail.
    EXPECT_NE(sharedPython().services.logs["PythonErr.log"].find("SystemExit: 4"), std::string::npos);
}

TEST(PythonHost, AnErrorPrinterThatExitsDoesNotEndTheEngine)
{
    // The original hook and stream are kept in the main module, because the later runs need them
    // to undo the changes. Without that, the following tests would print through the broken ones.
    run("import sys\n"
        "def exitingHook(*args):\n"
        "    sys.exit(5)\n"
        "class ExitingStream:\n"
        "    def write(self, text):\n"
        "        sys.exit(6)\n"
        "    def flush(self):\n"
        "        pass\n"
        "savedHook, savedStderr = sys.excepthook, sys.stderr\n");
    testing::internal::CaptureStderr();
    // First case: the hook itself exits while an error is being reported, once for a slot call and
    // once for runPython.
    run("sys.excepthook = exitingHook");
    EXPECT_FALSE(host().call("hosttest", "raiser", nullptr));
    EXPECT_FALSE(vrn::python::runPython("raise KeyError('second')"));
    // Second case: the normal hook is back, but the stream it writes to exits on the first write.
    run("sys.excepthook = savedHook\nsys.stderr = ExitingStream()");
    EXPECT_FALSE(host().call("hosttest", "raiser", nullptr));
    // Restored before the captured text is read, so a failed expectation cannot leave the broken
    // stream behind.
    run("sys.stderr = savedStderr");
    const std::string printed = testing::internal::GetCapturedStderr();
    // Python's own display stands in for the failed printer.
    EXPECT_NE(printed.find("ValueError: boom from a script"), std::string::npos) << printed;
    EXPECT_NE(printed.find("KeyError: 'second'"), std::string::npos) << printed;
    // The raiser failed again after the KeyError, so its exception is the last one kept.
    EXPECT_TRUE(evalPython("sys.last_value.args == ('boom from a script',)").cast<bool>());
    // A leftover exception would surface in some later, unrelated Python call.
    EXPECT_FALSE(PyErr_Occurred());
}

TEST(PythonHost, TracebacksShowTheLinesOfArchivedScripts)
{
    testing::internal::CaptureStderr();
    EXPECT_FALSE(host().call("zpkonly", "fail", nullptr));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("Scripts0.zpk:python/zpkonly.py\", line 2"), std::string::npos) << printed;
    EXPECT_NE(printed.find("raise RuntimeError('inside the archive')"), std::string::npos) << printed;
}

TEST(PythonHost, ImportsFindScriptsInLayersArchivesAndPublicMaps)
{
    // The name python is the package made by the __init__.py at the top of the archived script
    // folder. The other names come from the archive, the loose scripts and the public maps.
    run("import zpkonly, zpkpkg.inner, screens.widgets, mapone, python, dup\n"
        "import sys\n");
    EXPECT_EQ(evalPython("zpkonly.value").cast<int>(), 7);
    const std::string archive = vrn::platform::pathUtf8(sharedPython().game.game / "Assets" / "Scripts0.zpk");
    EXPECT_EQ(evalPython("zpkonly.__file__").cast<std::string>(), archive + ":python/zpkonly.py");
    EXPECT_EQ(evalPython("zpkpkg.inner.value").cast<std::string>(), "zpkpkg.inner");
    // The package path is empty, yet screens.widgets was imported above, so submodules are not
    // found by searching folders.
    EXPECT_EQ(evalPython("screens.__path__").cast<py::list>().size(), 0u);
    EXPECT_EQ(evalPython("screens.widgets.kind").cast<std::string>(), "widgets");
    // Both map folders offer this module; the earlier one wins, although its file is spelled
    // MapOne.PY.
    EXPECT_EQ(evalPython("mapone.where").cast<std::string>(), "maps1");
    EXPECT_TRUE(evalPython("python.top").cast<bool>());
    EXPECT_EQ(evalPython("dup.which").cast<std::string>(), "a");
    EXPECT_EQ(evalPython("sys.argv").cast<py::list>().size(), 1u);
    // The search ignores case and gives the place of the script first. An unknown name gives None,
    // as does one that ends in a dot.
    EXPECT_EQ(evalPython("vrnhost.find('ZPKONLY')[0]").cast<std::string>(), archive + ":python/zpkonly.py");
    EXPECT_TRUE(evalPython("vrnhost.find('nothing') is None").cast<bool>());
    EXPECT_TRUE(evalPython("vrnhost.find('hosttest.') is None").cast<bool>());
    // The source comes back as raw bytes with its CRLF line ends intact.
    EXPECT_TRUE(evalPython("vrnhost.source('zpkonly').startswith(b'def fail():\\r\\n')").cast<bool>());
    // Where find gives None, source raises for an unknown name, so the script fails.
    EXPECT_FALSE(vrn::python::runPython("vrnhost.source('nothing')"));
    EXPECT_TRUE(evalPython("sys.executable.endswith('TarqIronVale.exe')").cast<bool>());
}

TEST(PythonHost, InterpreterIsIsolatedWithFixedHashesAndWrappedStreams)
{
    run("import sys\n");
    // Without randomised hashing, string hashes are the same in every run, which keeps set order
    // repeatable for scripts.
    EXPECT_EQ(evalPython("sys.flags.hash_randomization").cast<int>(), 0);
    EXPECT_EQ(evalPython("sys.flags.no_site").cast<int>(), 1);
    EXPECT_EQ(evalPython("sys.flags.ignore_environment").cast<int>(), 1);
    EXPECT_EQ(evalPython("sys.flags.utf8_mode").cast<int>(), 1);
    // The stream sits on the process's own descriptor without owning it, so closing it in Python
    // leaves the engine's output open.
    EXPECT_TRUE(
        evalPython("sys.__stdout__.buffer.fileno() == 1 and not sys.__stdout__.buffer.closefd").cast<bool>());
    // Write-through hands error text on at once instead of holding it back in the text layer.
    EXPECT_TRUE(
        evalPython("sys.__stderr__.buffer.fileno() == 2 and sys.__stderr__.write_through").cast<bool>());
    EXPECT_EQ(evalPython("sys.__stderr__.encoding").cast<std::string>(), "utf-8");
}

TEST(PythonHost, ModuleExistsLooksInSysModulesThenTheIndex)
{
    struct Row
    {
        const char* module;
        bool load;
        bool exists;
        bool loadedAfter;
    };
    // The order of the rows matters: maptwo must not be loaded until the row that asks for it, so
    // no other test may import it. Without loading, finding the script is enough, which is why
    // broken exists at first and fails once it is really imported. A dotted name is looked up by
    // its last part, so some.pkg.maptwo finds maptwo.
    const Row rows[] = {
        {"sys", false, true, true},
        {"maptwo", false, true, false},
        {"some.pkg.maptwo", false, true, false},
        {"maptwo", true, true, true},
        {"nosuchscript", false, false, false},
        {"broken", false, true, false},
        {"broken", true, false, false},
        {"", false, false, false},
    };
    // Loading broken prints its syntax error, which is not what this test checks.
    testing::internal::CaptureStderr();
    for (const Row& row : rows) {
        EXPECT_EQ(host().moduleExists(row.module, row.load), row.exists) << row.module << " " << row.load;
        const bool loaded =
            evalPython("'" + std::string(row.module) + "' in __import__('sys').modules").cast<bool>();
        EXPECT_EQ(loaded, row.loadedAfter) << row.module << " " << row.load;
    }
    testing::internal::GetCapturedStderr();
    // A null name is answered like an empty one.
    EXPECT_FALSE(host().moduleExists(nullptr, false));
}

TEST(PythonHost, DefaultImplementationFlagFollowsTheLastCall)
{
    EXPECT_TRUE(host().call("hosttest", "allow", nullptr));
    EXPECT_TRUE(host().defaultImplAllowed());
    // The flag is cleared for a call that reaches Python, so the permission given by the previous
    // function does not carry over.
    EXPECT_TRUE(host().call("hosttest", "echo", nullptr));
    EXPECT_FALSE(host().defaultImplAllowed());
    // Sets the flag outside a slot call, so that the refused call below has something it could
    // wrongly clear.
    run("import vrnhost\nvrnhost.allow_default_impl()");
    // A call refused before reaching Python leaves the flag alone.
    EXPECT_FALSE(host().call("", "echo", nullptr));
    EXPECT_TRUE(host().defaultImplAllowed());
}

TEST(PythonHost, StartRunsOnceAndStoredNameIsTheSessionsMapScript)
{
    PythonHost& python = host();
    EXPECT_TRUE(python.isInitialized());
    // The path leads nowhere, so a second real start would go wrong. The publish count of 1 shows
    // that the call did nothing.
    python.start(L"/nowhere");
    EXPECT_EQ(vrn::test::coreRecord().publishCalls, 1);
    EXPECT_STREQ(python.storedName(), "");
    python.setStoredName("Continents");
    EXPECT_STREQ(python.storedName(), "Continents");
    // Put back to empty because the host is shared and this test expects an empty name at its
    // beginning.
    python.setStoredName("");
}

TEST(PythonHost, RunPythonReportsErrorsAndSurvivesSystemExit)
{
    sharedPython();
    EXPECT_TRUE(vrn::python::runPython("x_from_test = 3"));
    testing::internal::CaptureStderr();
    EXPECT_FALSE(vrn::python::runPython("raise SystemExit(9)"));
    // An exit without a code counts as a failure just like one with a code.
    EXPECT_FALSE(vrn::python::runPython("import sys\nsys.exit()"));
    EXPECT_FALSE(vrn::python::runPython("def (:"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("SystemExit: 9"), std::string::npos) << printed;
    EXPECT_NE(printed.find("SyntaxError"), std::string::npos) << printed;
    // The failures in between did not reset the main module, so the variable set at the top is
    // still there.
    EXPECT_EQ(evalPython("x_from_test").cast<int>(), 3);
}

TEST(PythonHost, ScriptFunctionsCalledForTheInterfaceReportTheirErrorText)
{
    sharedPython();
    std::string error;
    EXPECT_TRUE(vrn::python::callScriptFunction("GkAppInterface", "init", error));
    // The script adds an entry per call and the interpreter is shared, so a second test that calls
    // init would break this count.
    EXPECT_EQ(evalPython("__import__('GkAppInterface').started").cast<py::list>().size(), 1u);
    // Errors come back as one line made of the type and the message, without a traceback.
    EXPECT_FALSE(vrn::python::callScriptFunction("hosttest", "raiser", error));
    EXPECT_EQ(error, "ValueError: boom from a script");
    EXPECT_FALSE(vrn::python::callScriptFunction("hosttest", "exiter", error));
    EXPECT_EQ(error, "SystemExit: 4");
    EXPECT_FALSE(vrn::python::callScriptFunction("hosttest", "missing", error));
    // Unlike the call slots, which pass over a missing function in silence, this path reports it.
    EXPECT_EQ(error, "AttributeError: module 'hosttest' has no attribute 'missing'");
    EXPECT_FALSE(PyErr_Occurred());
}

TEST(PythonHost, TheWorldBuilderSwitchRunsTheGamesScreensScripts)
{
    sharedPython();
    vrn::iface::Interface ui;
    vrn::python::connectScreensScripts(ui);
    // Called through the base class, so the test goes through the virtual slot and not through the
    // derived type.
    GkDLLInterfaceIFaceBase& slots = ui;
    slots.setWorldBuilder(true);
    EXPECT_EQ(evalPython("repr(__import__('GkScreensInterface').shown)").cast<std::string>(),
              "['world builder']");
    testing::internal::CaptureStderr();
    slots.setWorldBuilder(false);
    // Compared in full: a failing screen script gives this one line and no traceback.
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] world builder: RuntimeError: no screen to hide\n");
    // The switch is off even though the script that hides the screen failed.
    EXPECT_FALSE(ui.worldBuilder);
}

TEST(PythonHost, ModFolderModuleHoldsTheFolderWhateverItsName)
{
    sharedPython();
    // The name holds both kinds of quote, a backslash and a line break. If it were pasted into
    // Python source as it stands, it would end the string early or change its content.
    vrn::python::createModFolderModule("/games/it's a \"mod\"\\\nnext");
    EXPECT_EQ(evalPython("__import__('GkModFolder').modFolder").cast<std::string>(),
              "/games/it's a \"mod\"\\\nnext");
}

TEST(PythonHost, TheInterpreterLockPassesToAWorkerAndBack)
{
    sharedPython();
    run("import hosttest\nhosttest.received.clear()");
    // Must happen before the worker starts. Otherwise the worker would wait for the lock while
    // this thread waits in join, and neither could go on.
    void* saved = vrn::python::releaseInterpreterLock();
    ASSERT_NE(saved, nullptr);
    bool called = false;
    std::thread worker([&] {
        // Holds the lock until the end of the lambda, which covers both the slot call and
        // runPython.
        vrn::python::InterpreterLockHold hold;
        called = host().call("hosttest", "echo", nullptr) &&
                 vrn::python::runPython("import threading\nworker = threading.get_ident()");
    });
    worker.join();
    // This thread needs the lock and its saved state back before it touches Python again below.
    vrn::python::retakeInterpreterLock(saved);
    EXPECT_TRUE(called);
    // Differing thread numbers show that the script really ran on the worker.
    EXPECT_NE(evalPython("worker").cast<long>(), evalPython("threading.get_ident()").cast<long>());
    EXPECT_EQ(evalPython("len(hosttest.received)").cast<int>(), 1);
}

// The tests below need an interpreter of their own: each runs in a fresh process.
class PythonHostFreshProcess : public testing::Test
{
protected:
    // The threadsafe style runs the test binary again for the child instead of continuing from a
    // fork. The child therefore starts without the interpreter that earlier tests may have started
    // in this process.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

class NoServices : public vrn::test::RecordingServices
{};

TEST_F(PythonHostFreshProcess, StartsOverTheSampleGame)
{
    // The conditions are folded into the exit code, so the child gives 0 just when they all hold.
    // The script count is checked separately through the text on the error stream. The mod folder
    // contains a quote, which has to survive the whole start as well.
    EXPECT_EXIT(
        {
            vrn::test::bindRecordingCore();
            vrn::assets::AssetResolver resolver{std::filesystem::path(VRN_SAMPLE_GAME)};
            PythonHost python(resolver);
            python.setExecutablePath(std::filesystem::path(VRN_SAMPLE_GAME) / "Iron Vale" /
                                     "TarqIronVale.exe");
            python.publicMapsFolders = {std::filesystem::path(VRN_SAMPLE_GAME) / "PublicMaps"};
            NoServices services;
            const bool ok = vrn::python::initGamePython(python, services, "/usr",
                                                        std::filesystem::path("/mods/it's"), true);
            vrn::python::printScriptIndexSize(python, stderr);
            const bool installed = evalPython("'vrnengine' in __import__('sys').modules").cast<bool>();
            const bool modFolder =
                evalPython("__import__('GkModFolder').modFolder == \"/mods/it's\"").cast<bool>();
            std::exit(ok && python.isInitialized() && installed && modFolder ? 0 : 1);
        },
        testing::ExitedWithCode(0), "\\([0-9]+ game scripts indexed\\)");
}

// The sample game has scripts named random, decoder and utils: Python's own modules of those names, and
// the json and email packages that import them by dotted name, must stay Python's.
TEST_F(PythonHostFreshProcess, GameScriptsNeverStandInForPythonsOwnModules)
{
    // A failed check does not change the exit code, which shows just whether the script ran
    // through. The names of failed checks go to the error stream instead, and the expected text
    // matches when nothing stands between "failed: " and the line end. The attribute origin marks
    // a game script, so it must be absent from random and json.decoder and present in utils.
    EXPECT_EXIT(
        {
            vrn::test::bindRecordingCore();
            vrn::assets::AssetResolver resolver{std::filesystem::path(VRN_SAMPLE_GAME)};
            PythonHost python(resolver);
            python.start(L"/usr");
            const bool ok = vrn::python::runPython(R"(import sys
import random, json, email.utils, utils, decoder
checks = [
    ('random', not hasattr(random, 'origin') and random.Random(5).randint(1, 6) in range(1, 7)),
    ('json', json.loads('{"a": [1]}') == {'a': [1]}),
    ('json.decoder', not hasattr(sys.modules['json.decoder'], 'origin')),
    ('email.utils', email.utils.parseaddr('A <a@b.c>') == ('A', 'a@b.c')),
    ('utils', utils.origin == 'sample game'),
    ('decoder', decoder.plots('1,2;3,4') == [(1, 2), (3, 4)]),
]
failed = [name for name, passed in checks if not passed]
sys.__stderr__.write('failed: %s\n' % ' '.join(failed))
)");
            std::exit(ok ? 0 : 1);
        },
        testing::ExitedWithCode(0), "failed: \n");
}

TEST_F(PythonHostFreshProcess, ScriptFunctionsBeforeTheInterpreterRunsFailWithoutCrashing)
{
    // The child neither binds a core nor makes a host, so the function has to notice that no
    // interpreter runs before it uses Python. It must return false and explain itself in the error
    // text.
    EXPECT_EXIT(
        {
            std::string error;
            const bool called =
                vrn::python::callScriptFunction("GkScreensInterface", "showWorldBuilderScreen", error);
            std::fprintf(stderr, "%s\n", error.c_str());
            std::exit(called ? 1 : 0);
        },
        testing::ExitedWithCode(0), "Python is not running");
}

TEST_F(PythonHostFreshProcess, PublishFailureEndsStartWithTheCoresMessage)
{
    // The failure text is set before start, which is when the recorder reads it. The exit codes
    // keep the outcomes apart: 0 for the expected exception, 1 for a host that still calls itself
    // initialised, and 2 for a start that did not throw.
    EXPECT_EXIT(
        {
            vrn::test::coreRecord().publishFailure = "no classes today";
            vrn::test::bindRecordingCore();
            vrn::assets::AssetResolver resolver{std::filesystem::path(VRN_SAMPLE_GAME)};
            PythonHost python(resolver);
            try {
                python.start(L"/usr");
            } catch (const std::runtime_error& error) {
                // The message carries the core's own text behind a prefix that names the failed
                // step, so the cause is not lost.
                std::fprintf(stderr, "caught: %s\n", error.what());
                std::exit(python.isInitialized() ? 1 : 0);
            }
            std::exit(2);
        },
        testing::ExitedWithCode(0), "caught: DLLPublishToPython failed: no classes today");
}

} // namespace
