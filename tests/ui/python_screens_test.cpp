/*
 * Feeds display lists written as Python source through an embedded interpreter to readDisplayList
 * and compares the resulting items with expected values. Each read puts a new list into the
 * in-memory vrnscreens module, then calls the reader, which returns UiItems and fills a parallel
 * vector of entries; the same index in both means the same display item. The interpreter, the
 * module and names defined by py::exec outlive a single test, so a test that adds a function or
 * sets an environment variable has to undo it. The last test covers the help text that a screen
 * gives for a widget.
 */
#include "python/interface_texts.hpp"
#include "temp_folder.hpp"
#include "ui/python_screens.hpp"

#include <fstream>
#include <gtest/gtest.h>
#include <pybind11/embed.h>

namespace py = pybind11;
using vrn::ui::LeaderArt;
using vrn::ui::PythonScreens;
using vrn::ui::UiItem;
using vrn::ui::UiItemKind;

namespace {

// One interpreter for the whole test program, with a stand-in screens module whose display list the
// tests set.
class Interpreter : public ::testing::Environment
{
public:
    // An import looks in sys.modules first, so registering the module here makes it importable
    // without a file on disk. display() returns the live list rather than a copy, which lets a
    // test change it during a read. dump() only records its argument, keeping the Python type it
    // arrived with.
    void SetUp() override
    {
        guard_ = std::make_unique<py::scoped_interpreter>();
        py::exec(R"(
import sys, types
screens = types.ModuleType("vrnscreens")
screens.items = []
screens.dumped = []
def display():
    return screens.items
def dump(path):
    screens.dumped.append(path)
screens.display = display
screens.dump = dump
sys.modules["vrnscreens"] = screens
)");
    }
    // Ending the interpreter here, and not in a static destructor, gives it a defined moment after
    // the last test. Python objects held in C++ must be gone by then, so the tests keep theirs in
    // local variables.
    void TearDown() override { guard_.reset(); }

private:
    std::unique_ptr<py::scoped_interpreter> guard_;
};
// The call has to run before RUN_ALL_TESTS, which the initializer of a namespace-scope variable
// achieves. GoogleTest takes ownership of the environment, so nothing here deletes it.
const auto* const interpreter = ::testing::AddGlobalTestEnvironment(new Interpreter);

// Equals the first key element that item() uses by default, so an item belongs to the main screen
// unless its test passes another key.
constexpr int mainScreen = 7;

// Stands in for the game's leader table: ids 0 to 3 exist, and others give nullopt. Leader 2 has
// hasArt false but still gets file names, so a reader that ignores the flag would show
// "leader2.nif" and fail the test.
std::optional<LeaderArt> leaders(int id)
{
    if (id < 0 || id > 3)
        return std::nullopt;
    LeaderArt art;
    art.button = "button" + std::to_string(id);
    art.hasArt = id != 2;
    art.nif = "leader" + std::to_string(id) + ".nif";
    art.kfm = "leader" + std::to_string(id) + ".kfm";
    art.background = "back" + std::to_string(id) + ".kfm";
    return art;
}

// The display list given as Python source; `item(...)` builds a full tuple with the defaults below.
std::vector<UiItem> read(const std::string& items, std::vector<PythonScreens::Entry>& entries)
{
    // Without extra the tuple has 23 elements: key, kind, the four rect values spread out, then
    // clip up to option and two zeros. Values in extra therefore start at index 23. The caller's
    // list expression is appended after the final "= ", and it can use names that earlier py::exec
    // calls defined.
    py::exec(R"(
def item(kind, key=(7, "w", -1), rect=(1, 2, 3, 4), clip=None, style="", text="", tex="", tex2="", font=1,
         flags=1, state=False, enabled=True, hit=0, colour=None, widget=35, d1=-1, d2=-1, option=False,
         extra=()):
    return (key, kind) + tuple(rect) + (clip, style, text, tex, tex2, font, flags, state, enabled, hit, colour,
            widget, d1, d2, option, 0, 0) + tuple(extra)
import sys
sys.modules["vrnscreens"].items = )" +
             items);
    // Python errors leave this function as py::error_already_set. The result is lost then, but
    // entries belongs to the caller and still shows how far the reading came.
    return vrn::ui::readDisplayList(mainScreen, leaders, entries);
}

// For tests that do not look at the entries, though it still checks that both vectors have the
// same length. It has to be EXPECT_EQ, because ASSERT_EQ needs a function that returns void.
std::vector<UiItem> read(const std::string& items)
{
    std::vector<PythonScreens::Entry> entries;
    auto result = read(items, entries);
    EXPECT_EQ(entries.size(), result.size());
    return result;
}

TEST(DisplayList, EveryKindNameGivesItsKindAndClickRules)
{
    struct Row
    {
        const char* name;
        UiItemKind kind;
        // The expectation holds for item()'s defaults only; another widget type, part or hit test
        // can change it.
        bool takesClicks; // widget type 35, part -1, hit test 0
        // Expected opacity when the key's first element is 8 and so differs from mainScreen. On
        // the main screen the loop expects false for each row.
        bool opaqueOffMain;
    };
    // "option" and "cell" share the kind Cell, so only the entry's kindName can tell them apart
    // afterwards.
    const Row rows[] = {
        {"panel", UiItemKind::Panel, false, true},
        {"image", UiItemKind::Image, false, true},
        {"imagebutton", UiItemKind::ImageButton, true, false},
        {"button", UiItemKind::Button, true, false},
        {"checkbox", UiItemKind::CheckBox, true, false},
        {"label", UiItemKind::Label, false, false},
        {"text", UiItemKind::Text, true, false},
        {"multiline", UiItemKind::Multiline, false, false},
        {"bar", UiItemKind::Bar, false, false},
        {"line", UiItemKind::Line, false, false},
        {"header", UiItemKind::Header, false, false},
        {"cell", UiItemKind::Cell, true, false},
        {"dropdown", UiItemKind::Dropdown, true, false},
        {"endturn", UiItemKind::EndTurn, false, false},
        {"endbutton", UiItemKind::EndButton, true, false},
        {"minimap", UiItemKind::Minimap, false, false},
        {"graphic", UiItemKind::Graphic, false, true},
        {"separator", UiItemKind::Separator, false, false},
        {"edit", UiItemKind::Edit, false, false},
        {"slider", UiItemKind::Slider, false, false},
        {"option", UiItemKind::Cell, true, false},
        {"flag", UiItemKind::Flag, false, false},
        {"scrollbar", UiItemKind::ScrollBar, true, false},
        {"leaderhead", UiItemKind::Leaderhead, false, true},
        {"model", UiItemKind::Model, false, true},
        {"movie", UiItemKind::Movie, true, true},
    };
    // Each known kind in onMain is followed by an unknown one, so the 26 rows make 52 tuples of
    // which 26 must remain. If a dropped tuple left an entry behind, entries[i] would no longer
    // match rows[i]. The keys in offMain are lists, which the reader has to accept like tuples.
    std::string onMain = "[", offMain = "[";
    for (const Row& row : rows) {
        onMain += std::string("item(\"") + row.name + "\"), item(\"unknown\"), ";
        offMain += std::string("item(\"") + row.name + "\", key=[8, \"w\", -1]), ";
    }
    std::vector<PythonScreens::Entry> entries;
    const auto main = read(onMain + "]", entries);
    // The sizes are asserted and not merely expected, because the loop below indexes these vectors
    // by row.
    ASSERT_EQ(main.size(), std::size(rows)) << "unknown kinds drop their tuple";
    const auto other = read(offMain + "]");
    ASSERT_EQ(other.size(), std::size(rows));
    for (size_t i = 0; i < std::size(rows); ++i) {
        EXPECT_EQ(main[i].kind, rows[i].kind) << rows[i].name;
        EXPECT_EQ(entries[i].kindName, rows[i].name);
        EXPECT_EQ(entries[i].isCheckBox, rows[i].kind == UiItemKind::CheckBox);
        EXPECT_EQ(main[i].takesClicks, rows[i].takesClicks) << rows[i].name;
        EXPECT_FALSE(main[i].opaque) << rows[i].name << " on the main screen";
        EXPECT_EQ(other[i].opaque, rows[i].opaqueOffMain) << rows[i].name;
    }
}

TEST(DisplayList, FieldsAreReadElementByElement)
{
    std::vector<PythonScreens::Entry> entries;
    const auto items = read(R"([
        item("button", key=[9, "Ok", 3], rect=(1.5, 2, 30, 40.25), clip=(0, 1, 2, 3), style="BUTTON_STYLE_STANDARD",
             text=u"Go \u2123", tex="a.dds", tex2="b.dds", font=3, flags=4, state=1, enabled=0, colour=(0.5, 0.25, 1, 0.75),
             widget=12, d1=5, d2=6, option=True),
        item("panel"),
        item("movie", tex="intro.mov"),
    ])",
                            entries);
    ASSERT_EQ(items.size(), 3u);
    const UiItem& b = items[0];
    EXPECT_EQ(b.kind, UiItemKind::Button);
    EXPECT_EQ(std::vector<float>({b.x0, b.y0, b.x1, b.y1}), std::vector<float>({1.5f, 2, 30, 40.25f}));
    EXPECT_TRUE(b.hasClip);
    EXPECT_EQ(std::vector<float>(b.clip, b.clip + 4), std::vector<float>({0, 1, 2, 3}));
    EXPECT_EQ(b.style, "BUTTON_STYLE_STANDARD");
    // 0x2123 is 8483 in decimal, the number that the picture tag carries.
    EXPECT_EQ(b.text, "Go <img=font:8483>") << "font symbols become the game font's pictures";
    EXPECT_EQ(b.texture, "a.dds");
    EXPECT_EQ(b.texture2, "b.dds");
    EXPECT_EQ(b.font, 3);
    EXPECT_EQ(b.flags, 4);
    EXPECT_TRUE(b.state);
    EXPECT_FALSE(b.enabled);
    EXPECT_TRUE(b.hasColour);
    // Only the first three components go to colour; the fourth, 0.75, goes to alpha.
    EXPECT_EQ(std::vector<float>(b.colour, b.colour + 3), std::vector<float>({0.5f, 0.25f, 1}));
    EXPECT_EQ(b.alpha, 0.75f);
    const PythonScreens::Entry& e = entries[0];
    EXPECT_EQ(e.fileId, 9);
    EXPECT_EQ(e.name, "Ok");
    EXPECT_EQ(e.part, 3);
    EXPECT_EQ(e.widgetType, 12);
    EXPECT_EQ(e.data1, 5);
    EXPECT_EQ(e.data2, 6);
    EXPECT_TRUE(e.option);

    // None for clip and colour leaves the defaults: a zero clip with hasClip false, and opaque
    // white with hasColour false.
    const UiItem& p = items[1];
    EXPECT_FALSE(p.hasClip);
    EXPECT_EQ(std::vector<float>(p.clip, p.clip + 4), std::vector<float>(4, 0));
    EXPECT_FALSE(p.hasColour);
    EXPECT_EQ(std::vector<float>(p.colour, p.colour + 3), std::vector<float>(3, 1));
    EXPECT_EQ(p.alpha, 1);
    // A movie's path comes from the tex element and is kept in the entry; for a panel it stays
    // empty.
    EXPECT_EQ(entries[2].moviePath, "intro.mov");
    EXPECT_TRUE(entries[1].moviePath.empty());
}

TEST(DisplayList, BarsLeadersAndModelsReadTheirOwnFields)
{
    // Covers the elements whose meaning depends on the kind. A bar reads start and percent once it
    // has 25 elements and the border flag from a 26th. A leaderhead takes its leader id from tex
    // and up to three numbers from text. A model's text holds numbers, a button path and a spec,
    // separated by bars.
    const auto items = read(R"([
        item("bar", extra=(0.25, 0.5)),
        item("bar", extra=(0.25, 0.5, 1)),
        item("scrollbar", extra=(0.1,)),
        item("panel", extra=(0.25, 0.5, 1)),
        item("leaderhead", tex="3", text="2 7 4"),
        item("leaderhead", tex="1", text="2"),
        item("leaderhead", tex="abc"),
        item("leaderhead", tex="-1", text="x"),
        item("leaderhead", tex="99999999999999", text="99999999999999"),
        item("leaderhead", tex="2"),
        item("model", text="30 -20 1.5 0"),
        item("model", text="10 20 2|art/button.dds"),
        item("model", text="1 2 3 1||spec text"),
        item("model", text="|a|b|c"),
    ])");
    ASSERT_EQ(items.size(), 14u);
    EXPECT_EQ(items[0].barStart, 0.25f);
    EXPECT_EQ(items[0].barPercent, 0.5f);
    EXPECT_FALSE(items[0].barBorder);
    EXPECT_TRUE(items[1].barBorder);
    EXPECT_EQ(items[2].barStart, 0) << "23 or 24 elements keep the defaults";
    EXPECT_EQ(items[3].barStart, 0) << "a panel's extra elements are not read";

    // tex "3" is looked up through leaders(), and its nif, kfm, background and button replace the
    // item's own texture fields. The text "2 7 4" becomes attitude, action and actionCount, and is
    // then cleared so that it is not left as visible text.
    EXPECT_EQ(items[4].texture, "leader3.nif");
    EXPECT_EQ(items[4].texture2, "leader3.kfm");
    EXPECT_EQ(items[4].background, "back3.kfm");
    EXPECT_EQ(items[4].button, "button3");
    EXPECT_EQ(std::vector<int>({items[4].attitude, items[4].action, items[4].actionCount}),
              std::vector<int>({2, 7, 4}));
    EXPECT_TRUE(items[4].text.empty());
    // With only "2" given, the missing action and count keep their defaults, -1 and 0.
    EXPECT_EQ(std::vector<int>({items[5].attitude, items[5].action, items[5].actionCount}),
              std::vector<int>({2, -1, 0}));
    EXPECT_EQ(items[6].texture, "leader0.nif") << "a texture that is no number reads as leader 0";
    // Leader -1 is not in the table, so the art fields stay empty, and the text "x", which is no
    // number, leaves the attitude at -1.
    EXPECT_TRUE(items[7].texture.empty());
    EXPECT_TRUE(items[7].button.empty());
    EXPECT_EQ(items[7].attitude, -1);
    EXPECT_TRUE(items[8].texture.empty());
    // 99999999999999 does not fit an int and is clamped to the largest one instead of wrapping to
    // some other value.
    EXPECT_EQ(items[8].attitude, 2147483647);
    EXPECT_EQ(items[9].button, "button2");
    EXPECT_TRUE(items[9].texture.empty()) << "a leader without art has a button only";

    // The numbers are x rotation, z rotation, scale and the animate flag, in that order. Without a
    // fourth number, as in item 11, animate is true.
    EXPECT_EQ(items[10].xRotation, 30);
    EXPECT_EQ(items[10].zRotation, -20);
    EXPECT_EQ(items[10].scale, 1.5f);
    EXPECT_FALSE(items[10].animate);
    EXPECT_TRUE(items[10].button.empty());
    EXPECT_TRUE(items[10].spec.empty());
    EXPECT_TRUE(items[10].text.empty());
    EXPECT_TRUE(items[11].animate);
    EXPECT_EQ(items[11].button, "art/button.dds");
    EXPECT_TRUE(items[11].spec.empty());
    // The empty part between the two bars gives an empty button, and the spec still comes from the
    // third part.
    EXPECT_TRUE(items[12].button.empty());
    EXPECT_EQ(items[12].spec, "spec text");
    // Only the first two bars separate, so the spec keeps the rest of the text, further bars
    // included.
    EXPECT_EQ(items[13].button, "a");
    EXPECT_EQ(items[13].spec, "b|c");
}

TEST(DisplayList, ItemsTakeClicksAndOpacityByTheirKindAndWidget)
{
    // The cases differ from the kind table in one value each. A label normally takes no clicks
    // with widget type 35 but does with 12, and -1 counts as no widget. A header becomes clickable
    // through part -100. The last label is opaque off the main screen because of its style alone.
    const auto items = read(R"([
        item("button", hit=4),
        item("label", widget=35),
        item("label", widget=12),
        item("label", widget=-1),
        item("header", key=(7, "t", -100)),
        item("header", key=(7, "t", -1)),
        item("label", key=(8, "l", -1), style="__droplist"),
    ])");
    ASSERT_EQ(items.size(), 7u);
    EXPECT_FALSE(items[0].takesClicks) << "hit test 4 overrides the kind";
    EXPECT_FALSE(items[1].takesClicks);
    EXPECT_TRUE(items[2].takesClicks);
    EXPECT_FALSE(items[3].takesClicks);
    EXPECT_TRUE(items[4].takesClicks);
    EXPECT_FALSE(items[5].takesClicks);
    EXPECT_TRUE(items[6].opaque);
}

// A wrong-typed value is a Python error that the screens' update prints and counts; the entries read
// before it stay.
TEST(DisplayList, WrongTypesAndShortTuplesArePythonErrors)
{
    struct Case
    {
        const char* list;
        // Name of the exception class, looked up in Python's builtins when the error is checked.
        const char* error;
        // An empty string is found in any message, so those cases check only the type and the
        // item's name.
        const char* message; // after the item's name
    };
    // A valid panel comes first in each list, so a single remaining entry proves that it was kept
    // and that the bad item added none.
    const Case cases[] = {
        {R"([item("panel"), item("panel", font="big")])", "TypeError", "display list: the font must be"},
        {R"([item("panel"), item("panel", rect=("a", 2, 3, 4))])", "TypeError", "display list: x0 must be"},
        {R"([item("panel"), item("panel", clip=(1, 2, 3))])", "IndexError", ""},
        {R"([item("panel"), item("panel", colour=5)])", "TypeError", "display list: the colour must be"},
        {R"([item("panel"), item("panel", key=5)])", "TypeError", ""},
        {R"([item("panel"), ((7, "w", -1), "panel", 1, 2)])", "IndexError",
         "4 values where an item has at least 21"},
        {R"([item("panel"), item("panel", widget=1.5)])", "TypeError",
         "display list: the widget type must be"},
        {R"([item("panel"), 17])", "TypeError", "display list: an item must be a tuple"},
    };
    for (const Case& c : cases) {
        std::vector<PythonScreens::Entry> entries;
        try {
            read(c.list, entries);
            // Reached only when the read raised nothing, which is a failure for each of these
            // lists.
            ADD_FAILURE() << c.list;
        } catch (py::error_already_set& error) {
            EXPECT_TRUE(error.matches(py::module_::import("builtins").attr(c.error)))
                << c.list << ": " << error.what();
            // The second item is named by its place and what it says it is.
            const std::string message = py::str(error.value());
            // The list with 17 has an item without a key or kind to quote, so its message says "no
            // tuple" where the others describe the item in the brackets.
            const std::string named = std::string(c.list).find("17") != std::string::npos
                                          ? "display list item 1 (no tuple): "
                                          : "display list item 1 (";
            // rfind with position 0 can match only at the start, which makes it a prefix test.
            EXPECT_EQ(message.rfind(named, 0), 0u) << message;
            EXPECT_NE(message.find(c.message), std::string::npos) << message;
        }
        EXPECT_EQ(entries.size(), 1u) << c.list;
    }
    // Huge numbers are clamped, and an int given where a float is read is a number.
    const auto items = read(R"([item("panel", rect=(1e300, 2, 3, 4), font=10**30, flags=-10**30)])");
    EXPECT_EQ(items[0].x0, 1e9f);
    EXPECT_EQ(items[0].font, 2147483647);
    // Written as a subtraction because 2147483648 is no int literal, so negating it would give a
    // wider type.
    EXPECT_EQ(items[0].flags, -2147483647 - 1);
}

// display() hands out the live list, so the reader needs its own references to the items before it
// converts the first value: any conversion can run Python code of the screen. Without them the
// emptied list would lose the label and free the tuple being read.
TEST(DisplayList, AScreenThatChangesTheListWhileItIsReadChangesOnlyItsOwnList)
{
    // The font's __index__ empties the list, and drops the last reference to the item being read.
    py::exec(R"(
import fractions
class Emptying(object):
    def __index__(self):
        del sys.modules["vrnscreens"].items[:]
        return 2
)");
    std::vector<PythonScreens::Entry> entries;
    const auto items =
        read(R"([item("panel", font=Emptying()), item("label", rect=(fractions.Fraction(1, 2), 2.5, 3, 4))])",
             entries);
    ASSERT_EQ(items.size(), 2u) << "the list as it was when it was taken";
    EXPECT_EQ(items[0].font, 2);
    EXPECT_EQ(items[1].x0, 0.5f) << "a number that converts to float is a number";
    // Shows that __index__ really ran and emptied the module's list; otherwise the checks above
    // would prove nothing.
    EXPECT_TRUE(py::list(py::module_::import("vrnscreens").attr("items")).empty());
}

TEST(DisplayList, TheDumpIsAskedForWhenSet)
{
    // The variable is set around one read only, so that later reads ask for no dump. The exact
    // count below also depends on no earlier read having run with it set.
    vrn::test::TempFolder temp;
    const std::string path = (temp.path() / "dump.txt").string();
    ::setenv("VRN_UI_DUMP", path.c_str(), 1);
    read("[]");
    ::unsetenv("VRN_UI_DUMP");
    py::list dumped = py::module_::import("vrnscreens").attr("dumped");
    ASSERT_EQ(dumped.size(), 1u);
    EXPECT_EQ(dumped[0].cast<std::string>(), path);
    // The cast to std::string accepts both text and bytes, so the type needs a check of its own.
    EXPECT_TRUE(py::isinstance<py::bytes>(dumped[0]));
}

TEST(WidgetHelp, TheScreensTextIsTheHelpAndIsKeptForTheScriptsUnlessItFails)
{
    // The stub records the arguments before it may raise, so the failing call shows up in asked as
    // well.
    py::exec(R"(
import sys
asked = []
def widgetText(fileId, name):
    asked.append((fileId, name))
    if name == 'Broken':
        raise ValueError('no help')
    return u'Found a city \xe9'
sys.modules['vrnscreens'].widgetText = widgetText
)");
    // A known older text tells the two outcomes apart: success has to replace it, and failure has
    // to leave it.
    vrn::python::setLastWidgetHelp(L"older");
    PythonScreens::Entry entry;
    entry.fileId = 31;
    entry.name = "Button3";
    EXPECT_EQ(PythonScreens::widgetText(entry), "Found a city \u00e9");
    EXPECT_EQ(vrn::python::lastWidgetHelp(), L"Found a city \u00e9");
    entry.name = "Broken";
    vrn::python::setLastWidgetHelp(L"older");
    EXPECT_EQ(PythonScreens::widgetText(entry), "") << "the error is printed";
    EXPECT_EQ(vrn::python::lastWidgetHelp(), L"older");
    // The repr compares ids, names and call order in one string, and shows that each request
    // called the script once.
    EXPECT_EQ(py::repr(py::module_::import("__main__").attr("asked")).cast<std::string>(),
              "[(31, 'Button3'), (31, 'Broken')]");
    // The module is shared by the whole test program, so the function and the remembered help are
    // removed again.
    py::exec("del sys.modules['vrnscreens'].widgetText\n");
    vrn::python::setLastWidgetHelp({});
}

} // namespace
