// The registry of unimplemented calls and its end-of-run report. The registry lives for the process, so
// the cases that need it empty run in a fresh process of their own.
#include "iface/stub_ifaces.hpp"
#include "iface/unimplemented.hpp"
#include "stand_ins.hpp"

#include <cstdio>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

// Walks a newly collected list on each call, so the result reflects calls made up to that moment.
// A name that was never recorded gives 0.
std::uint64_t countOf(const std::string& name)
{
    for (const vrn::iface::UnimplementedRow& row : vrn::iface::collectUnimplemented())
        if (row.name == name)
            return row.count;
    return 0;
}

// The total is exact, not relative: 1 call plus 99 more gives 100. No other test may therefore
// record IsDirty in this process before this one; the report case below does so only in its child
// process.
TEST(Unimplemented, FirstCallIsReportedOnceAndEveryCallCounted)
{
    vrn::test::EngineStandIn engine;
    GkDLLEngineIFaceBase& slots = engine;
    testing::internal::CaptureStderr();
    EXPECT_FALSE(slots.IsDirty());
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] unimplemented: GkDLLEngineIFaceBase::IsDirty\n");

    // Reading the captured text ended the first capture, so a second one is needed to show that
    // the repeats print nothing.
    testing::internal::CaptureStderr();
    for (int i = 0; i < 99; ++i)
        slots.IsDirty();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(countOf("GkDLLEngineIFaceBase::IsDirty"), 100u);
}

// The row name carries no parameter types, so five different overloads add up in one row. The
// output is discarded because only the shared count matters here.
TEST(Unimplemented, SharedBodiesCountUnderOneName)
{
    vrn::iface::stubs::IniParserIFace iniParser;
    GkDLLIniParserIFaceBase& ini = iniParser;
    const std::uint64_t before = countOf("GkDLLIniParserIFaceBase::GetKeyValue");
    bool flag = true;
    short shortValue = 1;
    int intValue = 1;
    float floatValue = 1;
    std::string text = "x";
    testing::internal::CaptureStderr();
    EXPECT_FALSE(ini.GetKeyValue(nullptr, "a", &flag));
    EXPECT_FALSE(ini.GetKeyValue(nullptr, "a", &shortValue));
    EXPECT_FALSE(ini.GetKeyValue(nullptr, "a", &intValue));
    EXPECT_FALSE(ini.GetKeyValue(nullptr, "a", &floatValue));
    EXPECT_FALSE(ini.GetKeyValue(nullptr, "a", text));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(countOf("GkDLLIniParserIFaceBase::GetKeyValue"), before + 5);
}

// The row count is compared before and after because earlier tests may already have filled the
// registry. A silent slot still has to give a neutral result where it returns one.
TEST(Unimplemented, SilentSlotsLeaveNoTrace)
{
    vrn::iface::stubs::SymbolIFace symbol;
    vrn::iface::stubs::PlotBuilderIFace plotBuilder;
    vrn::test::InterfaceStandIn interface;
    const std::size_t rowsBefore = vrn::iface::collectUnimplemented().size();
    testing::internal::CaptureStderr();
    static_cast<GkDLLSymbolIFaceBase&>(symbol).reserved0();
    GkDLLPlotBuilderIFaceBase& builder = plotBuilder;
    builder.initEntityId(nullptr);
    EXPECT_FALSE(builder.isEntitySelected(nullptr));
    EXPECT_FALSE(builder.reserved25());
    GkDLLInterfaceIFaceBase& ui = interface;
    EXPECT_EQ(ui.reserved3(), 0);
    EXPECT_FALSE(ui.reserved67());
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_EQ(vrn::iface::collectUnimplemented().size(), rowsBefore);
}

// The narrow and wide results are stored in strings of matching type, then checked for emptiness
// after the calls. The three clearVector calls use different element types but share one name,
// hence the count of 3; both counts assume no earlier caller in this process.
TEST(Unimplemented, StringStubsAnswerEmptyStringsOfTheirOwnWidth)
{
    struct Root : vrn::test::RootWithoutMemory
    {
    } root;
    GkDLLUtilityIFaceBase& utility = root;
    testing::internal::CaptureStderr();
    const std::string host = utility.GetKeelboxSmtpHost();
    const std::wstring login = utility.GetKeelboxSmtpLogin();
    EXPECT_EQ(utility.getSecsPerTurn(), 0.0f);
    EXPECT_EQ(utility.getText(L"TXT_KEY_X", {std::int64_t{1}, 2.5, std::wstring(L"a")}), L"");
    std::vector<int> ints{1};
    std::vector<std::uint8_t> bytes{1};
    std::vector<float> floats{1};
    utility.clearVector(ints);
    utility.clearVector(bytes);
    utility.clearVector(floats);
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(host.empty());
    EXPECT_TRUE(login.empty());
    EXPECT_EQ(countOf("GkDLLUtilityIFaceBase::clearVector"), 3u);
    EXPECT_EQ(countOf("GkDLLUtilityIFaceBase::getText"), 1u);
}

// Every stub-only class answers every slot, and every stand-in made from the slot lists; only the engine's
// own classes serve the rest of theirs.
static_assert(!std::is_abstract_v<vrn::iface::stubs::SymbolIFace>);
static_assert(!std::is_abstract_v<vrn::iface::stubs::IniParserIFace>);
static_assert(!std::is_abstract_v<vrn::iface::stubs::FeatureIFace>);
static_assert(!std::is_abstract_v<vrn::iface::stubs::RouteIFace>);
static_assert(!std::is_abstract_v<vrn::iface::stubs::RiverIFace>);
static_assert(!std::is_abstract_v<vrn::iface::stubs::PlotBuilderIFace>);
static_assert(!std::is_abstract_v<vrn::iface::stubs::FlagEntityIFace>);
// A class stays abstract while any pure virtual slot is unanswered, so a slot added to an
// interface without an answer stops the build here.
static_assert(!std::is_abstract_v<vrn::iface::MemoryOnlyRoot>);
static_assert(!std::is_abstract_v<vrn::test::EngineStandIn>);
static_assert(!std::is_abstract_v<vrn::test::InterfaceStandIn>);
static_assert(!std::is_abstract_v<vrn::test::EntityStandIn>);
static_assert(!std::is_abstract_v<vrn::test::XmlStandIn>);
static_assert(!std::is_abstract_v<vrn::test::PythonStandIn>);

// The report cases run alone in a fresh process, where the registry starts empty.
class UnimplementedReport : public testing::Test
{
protected:
    // The threadsafe style starts the test program again for the death test, so the child's
    // registry holds none of the counts made by other tests. The fast style would fork this
    // process and inherit them.
    void SetUp() override { GTEST_FLAG_SET(death_test_style, "threadsafe"); }
};

// The pattern is anchored at both ends, so the child may print nothing else to stderr. It must
// exit with code 0 after the report, and the parent's registry is left untouched.
TEST_F(UnimplementedReport, SaysSoWhenNothingWasCalled)
{
    EXPECT_EXIT(
        {
            vrn::iface::printUnimplementedReport();
            std::exit(0);
        },
        testing::ExitedWithCode(0), "^\\[vrncore\\] no unimplemented interface methods were called\n$");
}

// The 103 calls make three rows, with counts padded to ten columns. The expected order differs
// from name order: GyPlayer.isAlive, with 2 calls, comes before GkDLLXmlIFaceBase::WriteXml, with
// 1.
TEST_F(UnimplementedReport, ListsRowsLargestCountFirst)
{
    // First calls print their own lines before the report. The "--" line marks where those end, so
    // the pattern is left open at the start and anchored only at the end, where nothing may follow
    // the last row.
    EXPECT_EXIT(
        {
            vrn::test::EngineStandIn engine;
            for (int i = 0; i < 100; ++i)
                static_cast<GkDLLEngineIFaceBase&>(engine).IsDirty();
            vrn::iface::recordUnimplemented("GyPlayer.isAlive");
            vrn::iface::recordUnimplemented("GyPlayer.isAlive");
            vrn::test::XmlStandIn xml;
            static_cast<GkDLLXmlIFaceBase&>(xml).WriteXml(nullptr, "a.xml");
            std::fflush(stderr);
            std::fprintf(stderr, "--\n");
            vrn::iface::printUnimplementedReport();
            std::exit(0);
        },
        testing::ExitedWithCode(0),
        "--\n\\[vrncore\\] 3 unimplemented interface methods were called:\n"
        "       100  GkDLLEngineIFaceBase::IsDirty\n"
        "         2  GyPlayer\\.isAlive\n"
        "         1  GkDLLXmlIFaceBase::WriteXml\n$");
}

} // namespace
