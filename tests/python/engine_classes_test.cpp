// GyFractal, the engine's vrnhost functions and the installed vrnengine module, in the started host.
#include "iface/unimplemented.hpp"
#include "python/engine_classes.hpp"
#include "python/python_host.hpp"
#include "python_fixture.hpp"

#include <gtest/gtest.h>

namespace py = pybind11;
using vrn::test::coreRecord;
using vrn::test::evalPython;
using vrn::test::sharedPython;

namespace {

class EngineClasses : public testing::Test
{
protected:
    void SetUp() override
    {
        sharedPython();
        coreRecord().fractalCalls.clear();
        ASSERT_TRUE(vrn::host::runPython("from GkPythonExtensions import *\n"
                                         "import vrnhost, sys\n"
                                         "rand = GkRandom()\nrand.seed = 41\n"));
    }

    static std::string pythonError(const std::string& statement)
    {
        const std::string code = "try:\n    " + statement +
                                 "\n    caught = 'nothing'\nexcept Exception as error:\n"
                                 "    caught = type(error).__name__\n";
        EXPECT_TRUE(vrn::host::runPython(code));
        return evalPython("caught").cast<std::string>();
    }

    static std::uint64_t unimplementedCount(const std::string& name)
    {
        for (const vrn::host::UnimplementedRow& row : vrn::host::collectUnimplemented()) {
            if (row.name == name)
                return row.count;
        }
        return 0;
    }
};

TEST_F(EngineClasses, FractalPassesArgumentsAndDefaultsToTheGameCore)
{
    ASSERT_TRUE(vrn::host::runPython("f = GyFractal()\n"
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
    EXPECT_EQ(calls[0].seed, 41);
    EXPECT_EQ(calls[0].xExp, 7);
    EXPECT_EQ(calls[0].yExp, 6);
    EXPECT_FALSE(calls[0].hasRifts);
    EXPECT_EQ(calls[1].xExp, 7);
    EXPECT_EQ(calls[1].yExp, 2);
    EXPECT_EQ(calls[2].hints, (std::vector<int>{0, 1, 255}));
    EXPECT_TRUE(calls[3].hintsNull);
    EXPECT_TRUE(calls[4].hasRifts);
    EXPECT_EQ(calls[4].xExp, 5);
    EXPECT_EQ(evalPython("height").cast<int>(), 0);
}

TEST_F(EngineClasses, FractalRefusesBadArguments)
{
    ASSERT_TRUE(vrn::host::runPython("f = GyFractal()"));
    EXPECT_EQ(pythonError("f.fracInit(1, 1, 1, None, 0)"), "TypeError");
    EXPECT_EQ(pythonError("f.fracInit(1, 1, 1, 'not a generator', 0)"), "TypeError");
    EXPECT_EQ(pythonError("f.fracInitRifts(1, 1, 1, rand, 0, None)"), "TypeError");
    EXPECT_EQ(pythonError("f.getHeight(x=1, y=2)"), "TypeError");
    EXPECT_EQ(pythonError("f.extra = 1"), "AttributeError");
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
    EXPECT_EQ(pythonError("vrnhost.get_text('TXT_KEY_GREETING', 5)"), "TypeError");
    EXPECT_EQ(pythonError("vrnhost.get_text('TXT_KEY_GREETING', (2 ** 70,))"), "OverflowError");
    EXPECT_EQ(pythonError("vrnhost.get_text(key='TXT_KEY_GREETING', args=())"), "TypeError");
}

TEST_F(EngineClasses, LogWritesTextAndBytesToTheNamedLog)
{
    auto& logs = sharedPython().services.logs;
    logs.erase("Mine.log");
    ASSERT_TRUE(vrn::host::runPython("vrnhost.log('Mine.log', 'caf\\u00e9\\x00hidden')\n"
                                     "vrnhost.log(b'Mine.log', b'|a\\x00b|')\n"
                                     "assert vrnhost.log('Mine.log', 5) is None\n"
                                     "vrnhost.log('Mine.log', '\\ud800')\n"));
    EXPECT_EQ(logs["Mine.log"], std::string("caf\xc3\xa9|a\0b|", 10));
    EXPECT_EQ(pythonError("vrnhost.log(3, 'x')"), "TypeError");
}

TEST_F(EngineClasses, PrintGoesToTheDebugLogOnly)
{
    auto& logs = sharedPython().services.logs;
    logs.erase("PythonDbg.log");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    ASSERT_TRUE(vrn::host::runPython("print('hello from a script', 42)\nGyPythonMgr().debugMsg('direct')"));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(logs["PythonDbg.log"], "hello from a script 42\ndirect");
}

TEST_F(EngineClasses, StubsReportTheirUseOnce)
{
    testing::internal::CaptureStderr();
    EXPECT_EQ(evalPython("GyStatistics().anything(1, 2)").cast<int>(), 0);
    EXPECT_EQ(evalPython("GyStatistics().anything()").cast<int>(), 0);
    EXPECT_EQ(evalPython("GyGFlyoutMenu().whatever(3)").cast<int>(), 0);
    ASSERT_TRUE(vrn::host::runPython("vrnhost.unimplemented(b'GyBytes.name')"));
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_EQ(printed, "[vrncore] unimplemented: GyStatistics.anything\n"
                       "[vrncore] unimplemented: GyBytes.name\n");
    EXPECT_EQ(unimplementedCount("GyStatistics.anything"), 2u);
    EXPECT_EQ(unimplementedCount("GyGFlyoutMenu.whatever"), 0u);
    EXPECT_EQ(pythonError("getattr(GyStatistics(), '__len__')"), "AttributeError");
    EXPECT_TRUE(evalPython("GyInterface().noTechSplash()").cast<bool>());
    EXPECT_EQ(evalPython("InputTypes.KB_DELETE + NotifyCode.NOTIFY_TABLE_HEADER_SELECTED").cast<int>(), 127);
}

TEST(EmbeddedModules, AFailingModuleStopsTheInstallation)
{
    sharedPython();
    const vrn::host::EmbeddedModule modules[] = {
        {"vrntest_first", "value = 1\n"},
        {"vrntest_broken", "def (:\n"},
        {"vrntest_later", "value = 3\n"},
    };
    testing::internal::CaptureStderr();
    try {
        vrn::host::installEmbeddedModules(modules);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "vrntest_broken.py failed");
    }
    const vrn::host::EmbeddedModule exits[] = {{"vrntest_exit", "raise SystemExit(2)\n"}};
    EXPECT_THROW(vrn::host::installEmbeddedModules(exits), std::runtime_error);
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("SyntaxError"), std::string::npos) << printed;
    EXPECT_NE(printed.find("SystemExit: 2"), std::string::npos) << printed;
    EXPECT_EQ(evalPython("__import__('vrntest_first').__file__").cast<std::string>(), "vrntest_first.py");
    EXPECT_FALSE(evalPython("'vrntest_later' in __import__('sys').modules").cast<bool>());
    EXPECT_FALSE(evalPython("'vrntest_broken' in __import__('sys').modules").cast<bool>());
}

} // namespace
