/*
 * Checks how a TextStore keeps entries, splits them into forms and turns placeholders, [NUMn:...]
 * choices and bracket tags into finished wide strings. The fixture fills a new store with the
 * sample game's English texts before a test body runs, so a test may add or replace texts without
 * touching the next one. Small builders wrap plain values as FormatArg, and most tests walk a
 * table of input, argument and expected output. The closing tests send TextArg lists through
 * getText, formatTextArgs and formatText and expect the same string from all three.
 */
#include "sample_texts.hpp"
#include "texts/text_store.hpp"

#include <gtest/gtest.h>

namespace {

using vrn::texts::FormatArg;
using vrn::texts::TextArg;
using vrn::texts::TextStore;

FormatArg integer(int64_t value)
{
    FormatArg arg;
    arg.kind = FormatArg::Integer;
    arg.integer = value;
    return arg;
}
FormatArg real(double value)
{
    FormatArg arg;
    arg.kind = FormatArg::Real;
    arg.real = value;
    return arg;
}
FormatArg text(std::wstring value)
{
    FormatArg arg;
    arg.kind = FormatArg::Text;
    arg.text = std::move(value);
    return arg;
}
// Puts a blank argument at index 0, since placeholders count from 1: args({integer(5)}) holds two
// elements, and %d1 reads the 5 at index 1. TextStore::toFormatArgs lays out its result in the
// same way.
std::vector<FormatArg> args(std::vector<FormatArg> list)
{
    list.insert(list.begin(), FormatArg{});
    return list;
}

class TextStoreTest : public testing::Test
{
protected:
    TextStoreTest()
    {
        // The game's own texts: names with genders and plurals, forms and placeholders.
        vrn::test::loadSampleTexts(store);
        // The expander gets the tag without its brackets. Returning true replaces the tag with
        // out, returning false leaves it in the text as written, so ICON_GOLD is the one icon
        // these tests can see expanded.
        store.setTagExpander([](std::wstring_view tag, std::wstring& out) {
            if (tag != L"ICON_GOLD")
                return false;
            out = L"$";
            return true;
        });
    }

    TextStore store;
};

TEST_F(TextStoreTest, AddTextDefaultsReplacesAndWidensKeyBytes)
{
    const auto* entry = store.findEntry(L"TXT_KEY_UNIT_AXEMAN");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->gender, L"N");
    EXPECT_EQ(entry->plural, L"false");

    // A null text is stored as an empty one, and the new entry replaces the loaded one whole
    // instead of being merged with it.
    store.addText("TXT_KEY_UNIT_AXEMAN", nullptr, L"F", L"true");
    // Looked up again because the earlier pointer need not survive a replacement.
    entry = store.findEntry(L"TXT_KEY_UNIT_AXEMAN");
    EXPECT_EQ(entry->text, L"");
    EXPECT_EQ(entry->gender, L"F");

    // A null key and an empty key both add nothing, so the size must not move.
    const size_t before = store.size();
    store.addText(nullptr, L"t", nullptr, nullptr);
    store.addText("", L"t", nullptr, nullptr);
    EXPECT_EQ(store.size(), before);

    // Key bytes above 0x7F must widen as unsigned values: 0xE9 becomes the character 0xE9. Sign
    // extension would give a different character, and the lookup below would find nothing.
    store.addText("K\xE9\xFF", L"high", nullptr, nullptr);
    EXPECT_NE(store.findEntry(std::wstring{L'K', 0xE9, 0xFF}), nullptr);
}

TEST_F(TextStoreTest, TextsSplitIntoFormsAtColonsOutsideBracketsUnlessTheyHavePlaceholders)
{
    // formText counts forms from 0, so 1 is the plural. An index past the last form, such as 7,
    // falls back to the singular.
    EXPECT_EQ(store.formText(L"TXT_KEY_LEADER_QUEEN", 1), L"queens");
    EXPECT_EQ(store.formText(L"TXT_KEY_LEADER_QUEEN", 7), L"queen");
    // A text with placeholders is never split.
    EXPECT_EQ(store.formText(L"TXT_KEY_UNIT_COUNT", 1), L"%d1 unit:%d1 units");
    EXPECT_EQ(store.numForms(L"TXT_KEY_UNIT_COUNT"), 1);
    // Colons inside brackets separate nothing.
    EXPECT_EQ(store.numForms(L"TXT_KEY_ROUTE_ROAD"), 2);
    // The form comes back with its tags already turned into markup, and the colon of ROUTE:ROAD is
    // still in place.
    EXPECT_EQ(store.formText(L"TXT_KEY_ROUTE_ROAD", 0), L"<link=ROUTE:ROAD>road</link>");
    EXPECT_EQ(store.numForms(L"TXT_KEY_UNIT_LEGIONS"), 1);
    // A key that is not in the store acts as its own text with a single form, and its tags are
    // still expanded.
    EXPECT_EQ(store.numForms(L"MISSING"), 1);
    EXPECT_EQ(store.formText(L"MISSING[ICON_GOLD]", 0), L"MISSING$");
}

// An argument gives a gender and a number, and the count of forms decides which of them matter. A
// form list that is not well formed, with no colon straight after the number, stays in the output
// as written.
TEST_F(TextStoreTest, NumChoosesFormsByNumberGenderAndPlural)
{
    struct Case
    {
        const wchar_t* text;
        FormatArg arg;
        const wchar_t* expected;
    };
    // Two forms go by number alone: 1 and -1 take the first; 0, 1.5 and a missing argument take
    // the second. Four forms run masculine and feminine singular, then the same in plural, so the
    // fish, plural without a gender, gets index 0 + 2, which is c. Six forms add a neuter to each
    // half: the trees, neuter plural, get index 2 + 3, which is f.
    const std::vector<Case> cases = {
        {L"[NUM1:unit:units]", integer(1), L"unit"},
        {L"[NUM1:unit:units]", integer(0), L"units"},
        {L"[NUM1:unit:units]", integer(2), L"units"},
        {L"[NUM1:unit:units]", real(1.5), L"units"},
        {L"[NUM1:unit:units]", integer(-1), L"unit"},
        {L"[NUM1:unit:units]", real(-1.0), L"unit"},
        {L"[NUM1:unit:units]", FormatArg{}, L"units"},
        // A text that is no key is singular, gender 0.
        {L"[NUM1:unit:units]", text(L"Bob"), L"unit"},
        {L"[NUM1:a:b:c:d]", text(L"TXT_KEY_RESOURCE_FISH"), L"c"},
        {L"[NUM1:a:b:c:d]", text(L"TXT_KEY_UNIT_LEGIONS"), L"c"},
        {L"[NUM1:a:b:c:d]", text(L"TXT_KEY_LEADER_QUEEN"), L"b"},
        {L"[NUM1:a:b:c:d:e:f]", text(L"TXT_KEY_FEATURE_TREES"), L"f"},
        {L"[NUM1:a:b:c:d:e:f]", text(L"TXT_KEY_LEADER_QUEEN"), L"b"},
        // Odd counts choose by gender only.
        {L"[NUM1:a:b:c]", text(L"TXT_KEY_FEATURE_TREES"), L"c"},
        {L"[NUM1:a:b:c]", integer(5), L"a"},
        {L"[NUM1:a:b]", text(L"TXT_KEY_LEADER_QUEEN"), L"a"},
        {L"x [NUM2:one:many] y", integer(1), L"x many y"},
        {L"[NUM:one:many]", integer(1), L"many"},
        {L"[NUM1 unit:units", integer(1), L"[NUM1 unit:units"},
        {L"[NUM1]:x", integer(1), L"[NUM1]:x"},
        {L"[NUM1:only]", integer(2), L"only"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.format(c.text, args({c.arg})), c.expected) << std::wstring(c.text);
}

TEST_F(TextStoreTest, FourFormsFollowGenderAndPluralOfAKey)
{
    // Feminine is 1 and plural adds 2, so this key picks index 3, the form d; the masculine
    // singular below picks index 0, the form a.
    store.addText("TXT_KEY_F_PL", L"x", L"F", L"true");
    store.addText("TXT_KEY_M_SG", L"x", L"M", L"false");
    EXPECT_EQ(store.format(L"[NUM1:a:b:c:d]", args({text(L"TXT_KEY_F_PL")})), L"d");
    EXPECT_EQ(store.format(L"[NUM1:a:b:c:d]", args({text(L"TXT_KEY_M_SG")})), L"a");
}

TEST_F(TextStoreTest, PlaceholdersFormatTheirArguments)
{
    struct Case
    {
        const wchar_t* text;
        FormatArg arg;
        // A string rather than a pointer, because the %F rows build their expected character at
        // run time and a pointer into such a temporary would dangle.
        std::wstring expected;
    };
    // %d cuts towards zero (-2.9 gives -2), %D also puts a plus before positive numbers but not
    // before 0, and %f writes two decimals. The form after a colon counts from 1, unlike in
    // formText, so %s1:2 is "axemen". %F writes the character with that code, and nothing for 0 or
    // 0x10000. A placeholder beyond the argument list writes nothing, while %d0, %x1 and a bare %d
    // are no placeholders and stay.
    const std::vector<Case> cases = {
        {L"%s1_PLAYER_NAME wins", text(L"Ann"), L"Ann wins"},
        {L"%s1 wins", text(L"Ann"), L"Ann wins"},
        {L"%s1PLAYER_NAME wins", text(L"Ann"), L"Ann wins"},
        {L"%s1units", text(L"Ann"), L"Annunits"}, // no underscore: not an annotation
        {L"%s1_ x", text(L"Ann"), L"Ann_ x"},     // an underscore alone is kept
        {L"%s1_AB12", text(L"Ann"), L"Ann2"},     // one digit right after a letter
        {L"%s1_A__B", text(L"Ann"), L"Ann__B"},   // an underscore before another is not swallowed
        {L"%D1", integer(5), L"+5"},
        {L"%D1", integer(-5), L"-5"},
        {L"%D1", integer(0), L"0"},
        {L"%d1", real(-2.9), L"-2"},
        {L"%D1", real(3.7), L"+3"},
        {L"%f1", integer(2), L"2.00"},
        {L"%f1", real(2.345), L"2.35"},
        {L"%s1", real(2.5), L"2.50"},
        {L"%s1", integer(-12), L"-12"},
        {L"%s1", text(L"TXT_KEY_UNIT_AXEMAN"), L"axeman"},
        {L"%s1:2", text(L"TXT_KEY_UNIT_AXEMAN"), L"axemen"},
        {L"%s1:0", text(L"TXT_KEY_UNIT_AXEMAN"), L"axeman"},
        {L"%s1", text(L"Txt_key"), L"Txt_key"},
        {L"%s1", text(L"TXT_KEY_NOPE"), L"TXT_KEY_NOPE"},
        // Text arguments are not tag-expanded.
        {L"%s1", text(L"a[ICON_GOLD]"), L"a[ICON_GOLD]"},
        {L"%d1", text(L"TXT_KEY_UNIT_AXEMAN"), L"axeman"},
        {L"%F1", integer(8483), std::wstring(1, wchar_t(8483))},
        {L"%F1", real(8484.9), std::wstring(1, wchar_t(8484))},
        {L"%F1", integer(0), L""},
        {L"%F1", integer(0x10000), L""},
        {L"a%d1b", FormatArg{}, L"ab"},
        {L"%d0 and %x1", integer(1), L"%d0 and %x1"},
        {L"%d1", integer(7), L"7"},
        {L"%d", integer(7), L"%d"},
        {L"100%% [ICON_GOLD]%d1", integer(3), L"100% $3"},
        {L"%d2", integer(3), L""},
        {L"%d99999999999", integer(3), L""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.format(c.text, args({c.arg})), c.expected) << std::wstring(c.text);
}

TEST_F(TextStoreTest, PlaceholderScanReportsSpansTypesAndForms)
{
    const auto found = TextStore::findPlaceholders(L"x %s2:3_NAME y %D10");
    ASSERT_EQ(found.size(), 2u);
    // The span runs from the percent sign to one past the annotation: "%s2:3_NAME" starts at 2 and
    // is 10 characters long, so it ends at 12.
    EXPECT_EQ(found[0].start, 2u);
    EXPECT_EQ(found[0].end, 12u);
    EXPECT_EQ(found[0].type, L's');
    EXPECT_EQ(found[0].argument, 2);
    EXPECT_EQ(found[0].form, 3);
    EXPECT_EQ(found[1].type, L'D');
    // Both digits belong to the argument number: this is argument 10, not argument 1 followed by a
    // 0.
    EXPECT_EQ(found[1].argument, 10);
    // Without a colon the form is 1, the first one.
    EXPECT_EQ(found[1].form, 1);
    EXPECT_EQ(found[1].end, 19u);
}

TEST_F(TextStoreTest, BracketTagsBecomeMarkupAndUnknownOnesStayAsWritten)
{
    // Tag names are case-sensitive and closing tags carry a backslash. In nested brackets the
    // inner tag expands while the unknown outer one stays. PARAGRAPH:n tops up the line breaks
    // already at the end of the output to n, so after one NEWLINE a PARAGRAPH:2 adds just one
    // more; 3 adds none at all.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"[BOLD]x[\\BOLD]", L"<b>x</b>"},
        {L"[ITALIC]x[\\ITALIC]", L"<i>x</i>"},
        {L"[H1]a[\\H1][H2]b[\\H2]", L"<font=4b>a</font><font=3b>b</font>"},
        {L"[LINK=ref]x[\\LINK]", L"<link=ref>x</link>"},
        {L"a[NEWLINE]b[TAB]c[SPACE]d", L"a\nb\tc d"},
        {L"[COLOR_REVERT]", L"</color>"},
        {L"[FOO]", L"[FOO]"},
        {L"[bold]", L"[bold]"},
        {L"[ICON_GOLD]", L"$"},
        {L"[x[ICON_GOLD]]", L"[x$]"},
        {L"open [", L"open ["},
        {L"line[NEWLINE][PARAGRAPH:2]", L"line\n\n"},
        {L"a[PARAGRAPH:2]b", L"a\n\nb"},
        {L"a[PARAGRAPH:1]b", L"a\nb"},
        {L"a[NEWLINE][PARAGRAPH:1]b", L"a\nb"},
        {L"a[PARAGRAPH:3]b", L"ab"},
        {L"50%%", L"50%"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(store.expandTags(in), out) << in;

    // Without an expander, icon tags count as unknown and stay as written.
    TextStore bare;
    EXPECT_EQ(bare.expandTags(L"[ICON_GOLD]"), L"[ICON_GOLD]");
}

TEST_F(TextStoreTest, PlaceholderOutputCountsForParagraphs)
{
    // The argument already ends in a line break, so PARAGRAPH:1 has nothing to add. Looking at the
    // pattern alone instead of the output so far would give two breaks.
    EXPECT_EQ(store.format(L"%s1[PARAGRAPH:1]b", args({text(L"a\n")})), L"a\nb");
}

TEST_F(TextStoreTest, MissingKeysAreTheirOwnText)
{
    EXPECT_EQ(store.getText(L"NOT_A_KEY", {}), L"NOT_A_KEY");
    EXPECT_EQ(store.formatText(L"NOT_A_KEY[ICON_GOLD]", args({integer(1)})), L"NOT_A_KEY$");
    const std::vector<TextArg> list = {int64_t{3}};
    // The unknown key is itself the pattern here, so its placeholder is filled in like that of a
    // stored text.
    EXPECT_EQ(store.formatTextArgs(L"%d1 left", list), L"3 left");
}

TEST_F(TextStoreTest, FormatTextArgsConvertsEveryAlternative)
{
    const std::vector<TextArg> list = {std::wstring(L"Ann"), int64_t{4}, 1.5};
    EXPECT_EQ(store.formatTextArgs(L"TXT_KEY_TREASURY", list), L"Ann has 4 gold and 1.50 per turn");
    const auto converted = TextStore::toFormatArgs(list);
    // Three arguments become four, because index 0 holds the blank that keeps numbering from 1.
    ASSERT_EQ(converted.size(), 4u);
    EXPECT_EQ(converted[0].kind, FormatArg::None);
    EXPECT_EQ(converted[1].kind, FormatArg::Text);
    EXPECT_EQ(converted[2].kind, FormatArg::Integer);
    EXPECT_EQ(converted[3].kind, FormatArg::Real);
}

TEST_F(TextStoreTest, GetTextFormatsEveryArgumentAsPythonAndDiplomacyDo)
{
    store.addText("TXT_KEY_COUNTED", L"[NUM1:unit:units] %d1", nullptr, nullptr);
    // Reaches for argument 32, to show that a high argument number is still served when the list
    // is long enough.
    store.addText("TXT_KEY_FAR", L"<%d32> %d1", nullptr, nullptr);
    struct Case
    {
        const wchar_t* key;
        std::vector<TextArg> list;
        const wchar_t* expected;
    };
    // Arguments that are not given leave gaps but keep the text around them. A key asked for
    // directly returns its whole text, "axeman:axemen"; forms are picked only where a key is
    // passed as an argument.
    const std::vector<Case> cases = {
        {L"TXT_KEY_TREASURY", {std::wstring(L"Ann"), int64_t{4}, 1.5}, L"Ann has 4 gold and 1.50 per turn"},
        // Each argument formats by its own type, whatever letter its placeholder has.
        {L"TXT_KEY_TREASURY", {int64_t{7}, 4.9, std::wstring(L"x")}, L"7 has 4 gold and x per turn"},
        {L"TXT_KEY_TREASURY", {std::wstring(L"Ann")}, L"Ann has  gold and  per turn"},
        {L"TXT_KEY_PLAYER_WINS", {2.5}, L"2.50 wins"},
        // [NUMn] sees its argument even when no placeholder uses it.
        {L"TXT_KEY_UNIT_WORD", {int64_t{1}}, L"unit"},
        {L"TXT_KEY_COUNTED", {1.0}, L"unit 1"},
        {L"TXT_KEY_COUNTED", {int64_t{3}}, L"units 3"},
        {L"TXT_KEY_UNIT_AXEMAN", {int64_t{1}}, L"axeman:axemen"},
        {L"TXT_KEY_FAR", std::vector<TextArg>(40, TextArg{int64_t{9}}), L"<9> 9"},
    };
    for (const auto& c : cases) {
        // All three entry points must agree. formatText takes the converted list with its blank at
        // index 0, while the other two take the plain list.
        const std::wstring viaCore = store.getText(c.key, c.list);
        EXPECT_EQ(viaCore, c.expected) << std::wstring(c.key);
        EXPECT_EQ(viaCore, store.formatTextArgs(c.key, c.list)) << std::wstring(c.key);
        EXPECT_EQ(viaCore, store.formatText(c.key, TextStore::toFormatArgs(c.list))) << std::wstring(c.key);
    }
}

} // namespace
