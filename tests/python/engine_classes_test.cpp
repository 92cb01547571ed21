// GyFractal, the engine's vrnhost functions and the installed vrnengine module, in the started host.
#include "iface/unimplemented.hpp"
#include "python/embedded_sources.hpp"
#include "python/engine_classes.hpp"
#include "python/python_host.hpp"
#include "python_fixture.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace py = pybind11;
using vrn::test::coreRecord;
using vrn::test::evalPython;
using vrn::test::sharedPython;

namespace {

// Gives each test the shared host, an empty record of fractal calls and, in Python, the engine's
// names and `rand`, the generator the fractal tests pass on. The interpreter is shared, so a name
// such as `f` set by one test is still there in the next; each test sets what it reads.
class EngineClasses : public testing::Test
{
protected:
    void SetUp() override
    {
        // Comes first because the Python code below needs the running host.
        sharedPython();
        coreRecord().fractalCalls.clear();
        ASSERT_TRUE(vrn::python::runPython("from GkPythonExtensions import *\n"
                                           "import vrnhost, sys\n"
                                           "rand = GkRandom()\n"));
    }

    // Runs one statement and answers the class name of the exception it raised, or 'nothing'. The
    // statement is indented once to sit inside the `try`, so it has to be a single line. One that
    // does not compile breaks the whole snippet, and then runPython itself reports the failure.
    static std::string pythonError(const std::string& statement)
    {
        const std::string code = "try:\n    " + statement +
                                 "\n    caught = 'nothing'\nexcept Exception as error:\n"
                                 "    caught = type(error).__name__\n";
        EXPECT_TRUE(vrn::python::runPython(code));
        return evalPython("caught").cast<std::string>();
    }

    static std::uint64_t unimplementedCount(const std::string& name)
    {
        for (const vrn::iface::UnimplementedRow& row : vrn::iface::collectUnimplemented()) {
            if (row.name == name)
                return row.count;
        }
        // A name without a row was not reported, which counts as zero uses.
        return 0;
    }
};

TEST_F(EngineClasses, FractalPassesArgumentsAndDefaultsToTheGameCore)
{
    // The five initialisations fill the record in this order, and the checks below go by that
    // index. The two height getters at the end add nothing to it.
    ASSERT_TRUE(vrn::python::runPython("f = GyFractal()\n"
                                       "f.fracInit(10, 8, 3, rand, GyFractal.FracVals.FRAC_WRAP_X)\n"
                                       "f.fracInit(10, 8, 3, rand, 0, fracYExp=2)\n"
                                       "f.fracInitHints(4, 4, 1, rand, 0, [256, 257, -1])\n"
                                       "f.fracInitHints(4, 4, 1, rand, 0, [])\n"
                                       "f.fracInitRifts(4, 4, 1, rand, 0, GyFractal(), 5, 4)\n"
                                       "height = f.getHeight(1, 2) + f.getHeightFromPercent(50)\n"));
    const auto& calls = coreRecord().fractalCalls;
    ASSERT_EQ(calls.size(), 5u);
    EXPECT_EQ(calls[0].width, 10);
    EXPECT_EQ(calls[0].flags, 1);
    // The address of the generator inside the Python object: the core must get that very object
    // and not a copy, or the script's own random sequence would not advance with the fractal's
    // draws.
    const void* scriptsGenerator = vrn::test::heldObject(evalPython("rand"));
    ASSERT_NE(scriptsGenerator, nullptr);
    for (const auto& call : calls)
        EXPECT_EQ(call.random, scriptsGenerator);
    // Exponents left out arrive as 7 and 6. In the next call the keyword replaces only the second
    // one.
    EXPECT_EQ(calls[0].xExp, 7);
    EXPECT_EQ(calls[0].yExp, 6);
    EXPECT_FALSE(calls[0].hasRifts);
    EXPECT_EQ(calls[1].xExp, 7);
    EXPECT_EQ(calls[1].yExp, 2);
    // Hints are reduced to bytes: 256 wraps to 0, 257 to 1 and -1 to 255.
    EXPECT_EQ(calls[2].hints, (std::vector<int>{0, 1, 255}));
    // An empty list reaches the core as null, not as an array without elements.
    EXPECT_TRUE(calls[3].hintsNull);
    EXPECT_TRUE(calls[4].hasRifts);
    EXPECT_EQ(calls[4].xExp, 5);
    EXPECT_EQ(evalPython("height").cast<int>(), 0);
}

TEST_F(EngineClasses, FractalRefusesBadArguments)
{
    ASSERT_TRUE(vrn::python::runPython("f = GyFractal()"));
    EXPECT_EQ(pythonError("f.fracInit(1, 1, 1, None, 0)"), "TypeError");
    EXPECT_EQ(pythonError("f.fracInit(1, 1, 1, 'not a generator', 0)"), "TypeError");
    // None is refused here although the core can be called without rifts, as fracInit does above.
    EXPECT_EQ(pythonError("f.fracInitRifts(1, 1, 1, rand, 0, None)"), "TypeError");
    // The parameters have no names for Python, so keywords are refused.
    EXPECT_EQ(pythonError("f.getHeight(x=1, y=2)"), "TypeError");
    EXPECT_EQ(pythonError("f.extra = 1"), "AttributeError");
    // The arguments are checked before the core is called, so no refused call leaves a trace.
    EXPECT_TRUE(coreRecord().fractalCalls.empty());
    EXPECT_EQ(evalPython("GyFractal.FracVals.DEFAULT_FRAC_Y_EXP").cast<int>(), 6);
}

TEST_F(EngineClasses, GetTextFormatsWithConvertedArguments)
{
    struct Row
    {
        const char* call;
        const char* expected;
    };
    // The arguments may come from a tuple, a list or a one-shot iterator. Bytes are decoded, True
    // counts as 1 and None is written as its name. A key without a text answers itself, and a key
    // is cut at its first NUL, so the junk after it does not spoil the lookup.
    const Row rows[] = {
        {"vrnhost.get_text('TXT_KEY_GREETING', ('Ann', 3))", "Hello Ann, you have 3 coins"},
        {"vrnhost.get_text('TXT_KEY_GREETING', [b'Bo', True])", "Hello Bo, you have 1 coins"},
        {"vrnhost.get_text('TXT_KEY_GREETING', iter([None, 2]))", "Hello None, you have 2 coins"},
        {"vrnhost.get_text('TXT_KEY_UNKNOWN', ())", "TXT_KEY_UNKNOWN"},
        {"vrnhost.get_object_text('TXT_KEY_FORMS', 1)", "swords"},
        {"vrnhost.get_object_text('TXT_KEY_FORMS\\x00junk', 0)", "sword"},
        {"GyTranslator().getText('TXT_KEY_GREETING', ('Cy', 0))", "Hello Cy, you have 0 coins"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(evalPython(row.call).cast<std::string>(), row.expected) << row.call;
    // The number 5 cannot be iterated, and 2 ** 70 in the next check is too large for a 64-bit
    // integer; each raises the matching Python error instead of giving a wrong text.
    EXPECT_EQ(pythonError("vrnhost.get_text('TXT_KEY_GREETING', 5)"), "TypeError");
    EXPECT_EQ(pythonError("vrnhost.get_text('TXT_KEY_GREETING', (2 ** 70,))"), "OverflowError");
    EXPECT_EQ(pythonError("vrnhost.get_text(key='TXT_KEY_GREETING', args=())"), "TypeError");
}

TEST_F(EngineClasses, LogWritesTextAndBytesToTheNamedLog)
{
    auto& logs = sharedPython().services.logs;
    // The logs belong to the shared services and outlive a test, so the entry is removed before it
    // is compared.
    logs.erase("Mine.log");
    ASSERT_TRUE(vrn::python::runPython("vrnhost.log('Mine.log', 'caf\\u00e9\\x00hidden')\n"
                                       "vrnhost.log(b'Mine.log', b'|a\\x00b|')\n"
                                       "assert vrnhost.log('Mine.log', 5) is None\n"
                                       "vrnhost.log('Mine.log', '\\ud800')\n"));
    // The text is cut at its NUL while the bytes keep theirs: five bytes of "café" plus the five
    // of "|a\0b|" make 10. The length is given because the literal would otherwise end at the NUL.
    // The number and the lone surrogate add nothing and raise nothing.
    EXPECT_EQ(logs["Mine.log"], std::string("caf\xc3\xa9|a\0b|", 10));
    EXPECT_EQ(pythonError("vrnhost.log(3, 'x')"), "TypeError");
}

TEST_F(EngineClasses, PrintGoesToTheDebugLogOnly)
{
    auto& logs = sharedPython().services.logs;
    logs.erase("PythonDbg.log");
    // Both streams are captured to show that a script's print does not reach the process's own
    // output.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(vrn::python::runPython("print('hello from a script', 42)\nGyPythonMgr().debugMsg('direct')"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // print brings its newline along, while debugMsg writes its text without one.
    EXPECT_EQ(logs["PythonDbg.log"], "hello from a script 42\ndirect");
}

TEST_F(EngineClasses, StubsReportTheirUseOnce)
{
    testing::internal::CaptureStderr();
    // Two uses of one name print a single line but count as 2 below. No other test in this file
    // uses these names, which the exact output relies on.
    EXPECT_EQ(evalPython("GyVariableSystem().anything(1, 2)").cast<int>(), 0);
    EXPECT_EQ(evalPython("GyVariableSystem().anything()").cast<int>(), 0);
    EXPECT_EQ(evalPython("GyGFlyoutMenu().whatever(3)").cast<int>(), 0);
    ASSERT_TRUE(vrn::python::runPython("vrnhost.unimplemented(b'GyBytes.name')"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "[vrncore] unimplemented: GyVariableSystem.anything\n"
                       "[vrncore] unimplemented: GyBytes.name\n");
    EXPECT_EQ(unimplementedCount("GyVariableSystem.anything"), 2u);
    // This class answers 0 as well but reports nothing, so its name has no count and no line
    // above.
    EXPECT_EQ(unimplementedCount("GyGFlyoutMenu.whatever"), 0u);
    // Names with double underscores are not answered by a stub, otherwise Python's own protocol
    // lookups would find methods that are not there.
    EXPECT_EQ(pythonError("getattr(GyVariableSystem(), '__len__')"), "AttributeError");
    // A method with an answer of its own: a stub's 0 would be false here.
    EXPECT_TRUE(evalPython("GyInterface().noTechSplash()").cast<bool>());
    EXPECT_EQ(evalPython("InputTypes.KB_DELETE + NotifyCode.NOTIFY_TABLE_HEADER_SELECTED").cast<int>(), 127);
}

// Modules are installed in order up to the first that fails. Those before it stay, the failing one
// is left out of sys.modules, and those after it are not run.
TEST(EmbeddedModules, AFailingModuleStopsTheInstallation)
{
    sharedPython();
    const vrn::python::EmbeddedModule modules[] = {
        {"vrntest_first", "value = 1\n"},
        {"vrntest_broken", "def (:\n"},
        {"vrntest_later", "value = 3\n"},
    };
    testing::internal::CaptureStderr();
    try {
        vrn::python::installEmbeddedModules(modules);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "vrntest_broken.py failed");
    }
    // SystemExit is no subclass of Exception; it has to come out as the same C++ error instead of
    // ending the process.
    const vrn::python::EmbeddedModule exits[] = {{"vrntest_exit", "raise SystemExit(2)\n"}};
    EXPECT_THROW(vrn::python::installEmbeddedModules(exits), std::runtime_error);
    const std::string printed = testing::internal::GetCapturedStderr();
    // The Python error itself goes to stderr, since the C++ exception names only the module.
    EXPECT_NE(printed.find("SyntaxError"), std::string::npos) << printed;
    EXPECT_NE(printed.find("SystemExit: 2"), std::string::npos) << printed;
    EXPECT_EQ(evalPython("__import__('vrntest_first').__file__").cast<std::string>(), "vrntest_first.py");
    EXPECT_FALSE(evalPython("'vrntest_later' in __import__('sys').modules").cast<bool>());
    EXPECT_FALSE(evalPython("'vrntest_broken' in __import__('sys').modules").cast<bool>());
}

// A compiled-code record as the build makes it (see embed_modules.py), stamped as coming from `text`, its
// body the marshalled value of the Python expression `body`.
std::vector<unsigned char> compiledRecord(const std::string& text, const std::string& body)
{
    sharedPython();
    py::dict scope;
    scope["text"] = py::bytes(text);
    // The record is a 4-byte magic number, the 32-byte SHA-256 of the text, the 32-byte SHA-256 of
    // the body, and then the body, which therefore starts at byte 68.
    const std::string script = "import hashlib, importlib.util, marshal\n"
                               "body = marshal.dumps(" +
                               body + ")\n" +
                               "record = importlib.util.MAGIC_NUMBER + hashlib.sha256(text).digest()"
                               " + hashlib.sha256(body).digest() + body\n";
    py::exec(script, scope);
    const std::string bytes = scope["record"].cast<std::string>();
    return {bytes.begin(), bytes.end()};
}

// Gives 3, a value none of the module texts below sets, so the result tells whether the code or
// the text ran.
const std::string threeCode = "compile('value = 3\\n', 'vrntest.py', 'exec')";

// Installs one module made of `text` and `record` and answers its `value`.
int installedValue(const char* name, const char* text, const std::vector<unsigned char>& record)
{
    // Each caller passes a name of its own, because `__import__` answers from sys.modules when it
    // already holds the name.
    const vrn::python::EmbeddedModule modules[] = {{name, text, record}};
    vrn::python::installEmbeddedModules(modules);
    return evalPython(std::string("__import__('") + name + "').value").cast<int>();
}

TEST(EmbeddedModules, CompiledCodeRunsOnlyWhenItFitsTheTextAndThisPython)
{
    // The record's code says 3 although its stamp names the text "value = 1": the code ran, not the text.
    const std::vector<unsigned char> record = compiledRecord("value = 1\n", threeCode);
    std::vector<unsigned char> otherPython = record;
    // Byte 0 belongs to the magic number, so the record now looks as if another Python had made
    // it.
    otherPython[0] ^= 0x01;
    testing::internal::CaptureStderr();
    EXPECT_EQ(installedValue("vrntest_fits", "value = 1\n", record), 3);
    EXPECT_EQ(installedValue("vrntest_edited", "value = 2\n", record), 2); // one byte of the text changed
    EXPECT_EQ(installedValue("vrntest_python", "value = 1\n", otherPython), 1);
    EXPECT_EQ(installedValue("vrntest_none", "value = 1\n", {}), 1);
    // A changed text, another Python and an absent record are ordinary cases and not damage: the
    // text is compiled without a word.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
}

TEST(EmbeddedModules, DamagedCompiledCodeIsSaidOnceAndTheTextIsCompiled)
{
    const std::vector<unsigned char> record = compiledRecord("value = 1\n", threeCode);
    std::vector<unsigned char> flipped = record;
    // The last byte lies in the marshalled body, so the magic number and the text's digest still
    // fit and only the body's digest is wrong.
    flipped.back() ^= 0x40;
    const struct
    {
        // The four cases fail at different checks: 20 bytes do not fill the 68-byte header, the
        // flipped byte and the missing body break the body's digest, and a marshalled 3 has a
        // correct digest but is no code.
        const char* name;
        std::vector<unsigned char> record;
        const char* why;
    } cases[] = {
        {"vrntest_short", std::vector<unsigned char>(record.begin(), record.begin() + 20), "too short"},
        {"vrntest_flipped", flipped, "its digest does not match"},
        {"vrntest_empty", std::vector<unsigned char>(record.begin(), record.begin() + 68),
         "its digest does not match"},
        {"vrntest_number", compiledRecord("value = 1\n", "3"), "not a code object"},
    };
    for (const auto& item : cases) {
        testing::internal::CaptureStderr();
        // 1 is the text's value; 3 would mean that the damaged record had run.
        EXPECT_EQ(installedValue(item.name, "value = 1\n", item.record), 1) << item.name;
        EXPECT_EQ(testing::internal::GetCapturedStderr(), std::string("[vrncore] the compiled code of ") +
                                                              item.name + ".py is damaged (" + item.why +
                                                              "); compiling its text\n");
    }
}

TEST(EmbeddedModules, AnEngineModuleWithOneByteChangedRunsItsNewText)
{
    sharedPython();
    std::string text = vrn::python::embeddedPythonSource("vrncommon");
    const std::span<const unsigned char> built = vrn::python::embeddedPythonCode("vrncommon");
    const std::vector<unsigned char> record(built.begin(), built.end());
    const size_t at = text.find("decode('utf-8')");
    ASSERT_NE(at, std::string::npos);
    // The bytes `+AKE-` tell the two codecs apart. UTF-8 leaves them as they are, while UTF-7
    // reads AKE as base64 for 0x00A1.
    const auto decodedText = [](const char* name) {
        return evalPython(std::string("__import__('") + name + "').decoded(b'+AKE-')").cast<std::string>();
    };
    // Points into `text`, so this module is installed before the text is edited in place.
    const vrn::python::EmbeddedModule asBuilt[] = {{"vrntest_common_built", text.c_str(), record}};
    vrn::python::installEmbeddedModules(asBuilt);
    EXPECT_EQ(decodedText("vrntest_common_built"), "+AKE-");
    // Turns the 8 of 'utf-8' into a 7. The length stays the same and the record is still the one
    // built for the old text, so only the digest can reveal the change.
    text[at + std::string("decode('utf-").size()] = '7';
    const vrn::python::EmbeddedModule edited[] = {{"vrntest_common_edited", text.c_str(), record}};
    vrn::python::installEmbeddedModules(edited);
    EXPECT_EQ(decodedText("vrntest_common_edited"), "\u00A1") << "read as UTF-7: the edited text ran";
}

TEST(EmbeddedModules, TheBuildsCompiledCodeIsWhatTheTextCompilesTo)
{
    sharedPython();
    for (const char* name : {"vrnengine", "vrnscreens", "vrnwb"}) {
        const std::span<const unsigned char> record = vrn::python::embeddedPythonCode(name);
        // More than the 68 bytes of header, so that there is a body to compare.
        ASSERT_GT(record.size(), 68u) << name;
        py::dict scope;
        scope["text"] = vrn::python::embeddedPythonSource(name);
        scope["body"] = py::bytes(reinterpret_cast<const char*>(record.data()) + 68, record.size() - 68);
        scope["file"] = std::string(name) + ".py";
        // Code objects compare by content. dont_inherit keeps future statements of the surrounding
        // code from changing how the text is compiled.
        py::exec("import marshal\n"
                 "same = marshal.loads(body) == compile(text, file, 'exec', dont_inherit=True)\n",
                 scope);
        EXPECT_TRUE(scope["same"].cast<bool>()) << name;
    }
}

} // namespace
