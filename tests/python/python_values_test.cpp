// Python objects to the engine's values, in the started host.
#include "python/python_values.hpp"
#include "python_fixture.hpp"

#include <gtest/gtest.h>

namespace py = pybind11;
using vrn::test::evalPython;
using vrn::texts::TextArg;

namespace {

class PythonValues : public testing::Test
{
protected:
    // The rows below are Python source, so an interpreter has to be running before a test body
    // evaluates one.
    void SetUp() override { vrn::test::sharedPython(); }
};

TEST_F(PythonValues, WideAndNarrowTextFollowTheBoundaryRules)
{
    struct Row
    {
        const char* expression;
        std::wstring wide;     // toWideString
        std::wstring wideText; // toWideText
        std::string narrow;    // toNarrowString
    };
    // None is the only row where the two wide forms differ: empty text against its str. Bytes end
    // at the first NUL in all three forms, while a str keeps its NUL in wide text and loses the
    // rest only in narrow text. Byte 0xE9 widens to U+00E9 and stays one byte when narrow, whereas
    // the euro sign becomes three UTF-8 bytes. U+1F600 splits into the units D83D and DE00. A lone
    // D800 survives wide, but narrows to EF BF BD, the encoding of U+FFFD. True narrows to 1.
    const Row rows[] = {
        {"None", L"", L"None", ""},
        {"b'a\\x00b'", L"a", L"a", "a"},
        {"'a\\x00b'", std::wstring(L"a\0b", 3), std::wstring(L"a\0b", 3), "a"},
        {"b'\\xe9'", L"\u00e9", L"\u00e9", "\xe9"},
        {"'\\u20ac'", L"\u20ac", L"\u20ac", "\xe2\x82\xac"},
        {"'\\U0001F600'",
         {wchar_t(0xD83D), wchar_t(0xDE00)},
         {wchar_t(0xD83D), wchar_t(0xDE00)},
         "\xf0\x9f\x98\x80"},
        {"'\\ud800'", {wchar_t(0xD800)}, {wchar_t(0xD800)}, "\xef\xbf\xbd"},
        {"5", L"5", L"5", "5"},
        {"-7", L"-7", L"-7", "-7"},
        {"True", L"True", L"True", "1"},
        {"2 ** 40", L"1099511627776", L"1099511627776", "1099511627776"},
        {"2.5", L"2.5", L"2.5", "2.5"},
    };
    for (const Row& row : rows) {
        const py::object value = evalPython(row.expression);
        EXPECT_EQ(vrn::python::toWideString(value), row.wide) << row.expression;
        EXPECT_EQ(vrn::python::toWideText(value), row.wideText) << row.expression;
        EXPECT_EQ(vrn::python::toNarrowString(value), row.narrow) << row.expression;
    }
}

TEST_F(PythonValues, AFailingStrIsRaisedAsThePythonError)
{
    // The class has to land in the namespace evalPython reads, or Bad() below would fail with a
    // NameError instead.
    ASSERT_TRUE(
        vrn::python::runPython("class Bad:\n    def __str__(self):\n        raise KeyError('no text')\n"));
    EXPECT_THROW(vrn::python::toWideString(evalPython("Bad()")), py::error_already_set);
    // The C++ exception carries the error; one left pending in the interpreter would surface in a
    // later, unrelated call.
    EXPECT_FALSE(PyErr_Occurred());
}

TEST_F(PythonValues, EachItemBecomesATextArgumentOfItsTypeAndAValueThatIsNoSequenceGivesNone)
{
    const std::vector<TextArg> args = vrn::python::toTextArgs(evalPython("('a', 1.5, 7, True, b'z')"));
    ASSERT_EQ(args.size(), 5u);
    // std::get throws when the variant holds another alternative, so these lines check the type
    // along with the value.
    EXPECT_EQ(std::get<std::wstring>(args[0]), L"a");
    EXPECT_EQ(std::get<double>(args[1]), 1.5);
    EXPECT_EQ(std::get<std::int64_t>(args[2]), 7);
    EXPECT_EQ(std::get<std::int64_t>(args[3]), 1);
    EXPECT_EQ(std::get<std::wstring>(args[4]), L"z");
    // A str is itself a sequence, so it yields one argument per character.
    EXPECT_EQ(vrn::python::toTextArgs(evalPython("'abc'")).size(), 3u);
    EXPECT_TRUE(vrn::python::toTextArgs(evalPython("None")).empty());
    EXPECT_TRUE(vrn::python::toTextArgs(evalPython("5")).empty());
    // None as the whole value means no arguments, but None as an item has no argument type and
    // raises.
    EXPECT_THROW(vrn::python::toTextArgs(evalPython("[None]")), py::cast_error);
}

TEST_F(PythonValues, NoUnitIsAPairOfMinusOnesAndWideTextWithLoneSurrogatesRoundTrips)
{
    EXPECT_EQ(py::repr(vrn::python::unitTuple(nullptr)).cast<std::string>(), "(-1, -1)");
    // A lone low surrogate, a NUL in the middle and a proper pair: five units that must return as
    // five.
    const std::wstring units{L'a', wchar_t(0xDC00), L'\0', wchar_t(0xD83D), wchar_t(0xDE00)};
    EXPECT_EQ(vrn::python::wideFromPyUnicode(vrn::python::pyUnicodeFromWide(units).ptr()), units);
}

TEST_F(PythonValues, PyToWStringTakesTextAndUtf8Bytes)
{
    struct Row
    {
        const char* expression;
        bool converts;
        std::wstring out;
    };
    const Row rows[] = {
        {"'d\\u00e9j\\u00e0'", true, L"d\u00e9j\u00e0"},
        {"'d\\u00e9j\\u00e0'.encode()", true, L"d\u00e9j\u00e0"},
        {"b'\\xff'", false, L"unchanged"},
        {"5", false, L"unchanged"},
    };
    for (const Row& row : rows) {
        // Refilled for each row, so a failed conversion shows that it left the target alone.
        std::wstring out = L"unchanged";
        EXPECT_EQ(vrn::python::pyToWString(evalPython(row.expression).ptr(), out), row.converts)
            << row.expression;
        EXPECT_EQ(out, row.out) << row.expression;
        EXPECT_FALSE(PyErr_Occurred());
    }
    std::wstring out = L"unchanged";
    EXPECT_FALSE(vrn::python::pyToWString(nullptr, out));
}

TEST_F(PythonValues, PrintedErrorsGoToPythonsErrorStream)
{
    testing::internal::CaptureStderr();
    try {
        evalPython("1 / 0");
        // Non-fatal, so the capture begun above is still ended below.
        ADD_FAILURE() << "no error";
    } catch (py::error_already_set& error) {
        vrn::python::printPythonError(error);
    }
    const std::string printed = testing::internal::GetCapturedStderr();
    EXPECT_NE(printed.find("ZeroDivisionError"), std::string::npos) << printed;
    EXPECT_FALSE(PyErr_Occurred());
}

} // namespace
