/*
 * Checks how tags, font symbols and entities in game text become markup or plain text, with a fake
 * answering for the game core. The fixture resets the symbol ids, builds a small symbol table and
 * registers the fake; the tag expander, the text store and the converters then work from that
 * shared state. The fake records what it was asked, so the tests can check the calls as well as
 * the text. Ids, table and registration live outside the fixture, so a test that changes an id
 * sets it before rebuilding the table and puts it back afterwards.
 */
#include "platform/text.hpp"
#include "sample_texts.hpp"
#include "texts/font_symbols.hpp"
#include "texts/game_text.hpp"
#include "texts/text_store.hpp"

#include <gtest/gtest.h>
#include <thread>

namespace {

using namespace vrn::texts;

// Builds text from numeric codes, so that symbol codes and single surrogate halves can be written
// where a string literal would be unreadable or not allowed.
std::wstring chars(std::initializer_list<int> codes)
{
    std::wstring text;
    for (int code : codes)
        text += static_cast<wchar_t>(code);
    return text;
}

// The game core's side of tag expansion, answering from a few fixed tables and recording what it was
// asked.
class FakeCore : public GameTextCore
{
public:
    // Three kinds of answer: index 1 is a usable color, 5 lies beyond the count of 3 that
    // numColorInfos gives, and -1 means the name is unknown. The expander has to refuse the last
    // two.
    int32_t infoTypeForString(const std::string& name) override
    {
        askedColor = name;
        ++colorQueries;
        if (name == "COLOR_X" || name == "COLOR_WARNING_TEXT")
            return 1;
        if (name == "COLOR_FAR")
            return 5;
        return -1;
    }
    int32_t numColorInfos() override { return 3; }
    Color color(int32_t index) override { return index == 1 ? Color{1.0f, 0.5f, 0.0f, 1.0f} : Color{}; }
    int32_t diplomacyPlayer() override { return diplomacy; }
    int32_t lastDiplomacyPartner() override { return lastPartner; }
    int32_t activePlayer() override { return active; }
    bool replaceOur(const std::wstring& tag, int32_t form, std::wstring& out) override
    {
        return reply(L"our", tag, form, out);
    }
    bool replaceCt(const std::wstring& tag, int32_t form, std::wstring& out) override
    {
        return reply(L"ct", tag, form, out);
    }

    int32_t diplomacy = -1;
    int32_t lastPartner = -1;
    int32_t active = 0;
    bool accept = true;
    std::string askedColor;
    int colorQueries = 0;
    // Starts at -2 because -1 is a real answer: textPlayer() gives it when no player is set.
    int32_t playerDuringCall = -2;
    // Another thread's view of the text player while the translator call runs; -2 when not asked.
    bool askOtherThread = false;
    int32_t playerElsewhereDuringCall = -2;

private:
    // Packs the kind, tag, form and current text player into the reply, so one string comparison
    // checks everything the expander passed. The tag "CT_NAME:3" with active player 0 comes back
    // as "ct([CT_NAME,2,0)".
    bool reply(const wchar_t* kind, const std::wstring& tag, int32_t form, std::wstring& out)
    {
        playerDuringCall = textPlayer();
        if (askOtherThread) {
            // The thread is joined before the reply returns, so its read falls inside the
            // translator call and its result is stored before the test looks at it.
            std::thread other([this] { playerElsewhereDuringCall = textPlayer(); });
            other.join();
        }
        if (!accept)
            return false;
        out = std::wstring(kind) + L"(" + tag + L"," + std::to_wstring(form) + L"," +
              std::to_wstring(playerDuringCall) + L")";
        return true;
    }
};

class GameTextTest : public testing::Test
{
protected:
    GameTextTest()
    {
        // An id of 0 restores the default code. Indices 0 to 22 run from HAPPY (8483) to POWER
        // (8505), and clearing them first keeps an earlier test's ids out of the table built next.
        for (int32_t i = 0; i < 23; ++i)
            setFontSymbolId(i, 0);
        // The rows are chosen for their edge cases: row 0 has a fourth code without a name, row 1
        // stops before ESPIONAGE, row 3 repeats code 9000 from row 0, and the fifth row has no
        // matching value.
        buildFontSymbolTable(
            {
                {9000, 9001, 9002, 9003},
                {9010, 9011, 9012},
                {9020, 9021, 9022},
                {9030, 9000},
                {9040},
            },
            {1, 2, 3, 4});
        setGameTextCore(&core);
    }
    // The registered pointer refers to a member of this fixture, so it must be cleared before that
    // member is destroyed.
    ~GameTextTest() override { setGameTextCore(nullptr); }

    std::wstring expand(std::wstring_view tag)
    {
        // The preset text tells a refusal from an empty success: a refused tag gives "-", while an
        // expander that reported success without writing would give "untouched".
        std::wstring out = L"untouched";
        return expandGameTextTags(tag, out) ? out : L"-";
    }

    FakeCore core;
};

TEST_F(GameTextTest, SymbolIdsDefaultToTheirIndex)
{
    // The default code is the index plus 8483, so index 5 gives 8488, and a negative index is
    // counted the same way: -3 gives 8480.
    EXPECT_EQ(fontSymbolId(5), 8488);
    setFontSymbolId(5, 9000);
    EXPECT_EQ(fontSymbolId(5), 9000);
    EXPECT_EQ(fontSymbolId(-3), 8480);
    // Setting a negative index has no effect; the lookup still gives the default, 8483 - 1 = 8482.
    setFontSymbolId(-1, 7);
    EXPECT_EQ(fontSymbolId(-1), 8482);
    EXPECT_EQ(fontSymbolId(100000), 108483);
    EXPECT_EQ(fontSymbolId(INT32_MAX), static_cast<int32_t>(0x80000000u + 8482u)); // wraps, no overflow
    // An index beyond the font's codes is ignored: it names no symbol and must not size the table.
    setFontSymbolId(fontSymbolIndexCount - 1, 9001);
    EXPECT_EQ(fontSymbolId(fontSymbolIndexCount - 1), 9001);
    setFontSymbolId(fontSymbolIndexCount, 9002);
    EXPECT_EQ(fontSymbolId(fontSymbolIndexCount), fontSymbolIndexCount + 8483);
    // The ids outlive the test, so both changed entries go back to their defaults.
    setFontSymbolId(fontSymbolIndexCount - 1, 0);
    setFontSymbolId(5, 0);
    EXPECT_EQ(fontSymbolId(5), 8488);
}

TEST_F(GameTextTest, TheTableNamesSymbolsByRowAndGivesTheirStandIns)
{
    ASSERT_EQ(fontSymbolRows().size(), 4u); // a row without a value is left out
    EXPECT_EQ(fontSymbolRows()[2].codes, (std::vector<int32_t>{9020, 9021, 9022}));
    EXPECT_EQ(fontSymbolRows()[3].value, 4);

    // The first six names take their codes from rows 0 and 1 by position. The others are special
    // symbols that follow their own ids: GREATPEOPLE is index 12, so 8483 + 12 = 8495.
    const std::vector<std::pair<std::wstring, int>> names = {
        {L"FOOD", 9000},     {L"PRODUCTION", 9001},    {L"COMMERCE", 9002}, {L"GOLD", 9010},
        {L"RESEARCH", 9011}, {L"CULTURE", 9012},       {L"HAPPY", 8483},    {L"GREATPEOPLE", 8495},
        {L"POWER", 8505},    {L"DEFENSIVEPACT", 8502},
    };
    for (const auto& [name, code] : names)
        EXPECT_EQ(fontSymbolCode(name), code) << name;
    EXPECT_FALSE(fontSymbolCode(L"ESPIONAGE")); // row 1 is too short
    EXPECT_FALSE(fontSymbolCode(L"NOSUCH"));

    const std::vector<std::pair<int, std::string>> texts = {
        {9001, "\u2692"},
        {9002, "\U0001F4B0"},
        {9010, "\U0001FA99"},
        {9012, "\U0001F3AD"},
        {9020, "\u271D"},
        {9021, "\u2726"},
        {9022, "\u271D"},
        {9030, ""},
        {8483, "\U0001F642"},
        {8505, "\u26A1"},
        // Row 3 comes later than row 0 and empties the code both report.
        {9000, ""},
    };
    for (const auto& [code, utf8] : texts) {
        const std::wstring* text = fontSymbolText(static_cast<wchar_t>(code));
        ASSERT_NE(text, nullptr) << code;
        EXPECT_EQ(vrn::platform::utf8FromWide(*text), utf8) << code;
    }
    EXPECT_EQ(fontSymbolText(static_cast<wchar_t>(9003)), nullptr);
    EXPECT_EQ(fontSymbolText(static_cast<wchar_t>(9040)), nullptr);
}

TEST_F(GameTextTest, TheTextManagerAssignsAndReportsTheRows)
{
    // The table builder accepts any type with these two methods, so a local struct can play the
    // text manager. It first assigns ids, then reads the rows and values back.
    struct Manager
    {
        void assignFontIds(int first, int perRow) { assigned = {first, perRow}; }
        void getFontSymbols(std::vector<std::vector<wchar_t>>& rows, std::vector<int>& values)
        {
            rows = {{9100, 9101}, {9125}};
            values = {7, 8};
        }
        std::pair<int, int> assigned;
    } manager;
    buildFontSymbolTable(manager);
    // Ids start at 8483, the code of symbol index 0, with 25 to a row.
    EXPECT_EQ(manager.assigned, std::make_pair(8483, 25));
    ASSERT_EQ(fontSymbolRows().size(), 2u);
    EXPECT_EQ(fontSymbolRows()[1].value, 8);
    // GOLD is the first name of the second row, whatever the length of the first.
    EXPECT_EQ(fontSymbolCode(L"GOLD"), 9125);
}

TEST_F(GameTextTest, SpecialSymbolsFollowTheGameCoresIds)
{
    setFontSymbolId(0, 9500);
    buildFontSymbolTable({}, {});
    EXPECT_EQ(fontSymbolCode(L"HAPPY"), 9500);
    ASSERT_NE(fontSymbolText(static_cast<wchar_t>(9500)), nullptr);
    EXPECT_EQ(fontSymbolText(static_cast<wchar_t>(8483)), nullptr);
    EXPECT_TRUE(fontSymbolRows().empty());
    setFontSymbolId(0, 0);
}

TEST_F(GameTextTest, ExpandsIconColorAndPlayerTags)
{
    // Icon names match with or without underscores but not in lower case. Color channels are cut,
    // not rounded: 0.5 * 255 = 127.5 gives 127. Forms are written from 1 and passed from 0, either
    // after a colon or as a trailing digit, so ":3" becomes 2 and "ADJ2" becomes 1; ":0" stays at
    // 0.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"ICON_GREAT_PEOPLE", chars({8495})},
        {L"ICON_GREATPEOPLE", chars({8495})},
        {L"ICON_FOOD", chars({9000})},
        {L"ICON_NOSUCH", L"-"},
        {L"ICON_", L"-"},
        {L"COLOR_X", L"<color=255,127,0,255>"},
        {L"COLOR_Y", L"-"},
        {L"COLOR_FAR", L"-"},
        {L"CT_NAME", L"ct([CT_NAME,0,0)"},
        {L"CT_NAME:3", L"ct([CT_NAME,2,0)"},
        {L"CT_ADJ2", L"ct([CT_ADJ,1,0)"},
        {L"CT_NAME:0", L"ct([CT_NAME,0,0)"},
        {L"OUR_NAME", L"-"}, // no diplomacy player, no partner yet
        {L"NEWLINE", L"-"},
        {L"icon_food", L"-"},
    };
    for (const auto& [tag, out] : cases)
        EXPECT_EQ(expand(tag), out) << tag;
    // COLOR_FAR is the last color tag in the list, so the core is asked for the full name, prefix
    // included.
    EXPECT_EQ(core.askedColor, "COLOR_FAR");

    // OUR tags use the current diplomacy player and fall back to the last partner when that number
    // is not usable. Both -1 and 19 fall back to partner 4, while 2 is taken as it is.
    core.lastPartner = 4;
    EXPECT_EQ(expand(L"OUR_NAME:2"), L"our([OUR_NAME,1,4)");
    core.diplomacy = 2;
    EXPECT_EQ(expand(L"OUR_NAME"), L"our([OUR_NAME,0,2)");
    core.diplomacy = 19;
    EXPECT_EQ(expand(L"OUR_NAME"), L"our([OUR_NAME,0,4)");
    // CT tags use the active player and have no fallback, so an unusable number leaves the tag
    // unexpanded.
    core.active = 19;
    EXPECT_EQ(expand(L"CT_NAME"), L"-");
    core.accept = false;
    EXPECT_EQ(expand(L"OUR_NAME"), L"-");
    // The text player is cleared again even after the translator refused the tag.
    EXPECT_EQ(textPlayer(), -1);

    // Color tags need the game core, but icon tags need only the symbol table and still expand
    // without it.
    setGameTextCore(nullptr);
    EXPECT_EQ(expand(L"COLOR_X"), L"-");
    EXPECT_EQ(expand(L"ICON_FOOD"), chars({9000}));
}

TEST_F(GameTextTest, TextPlayerIsSetOnlyDuringTheCallAndOnlyOnItsThread)
{
    core.active = 7;
    core.askOtherThread = true;
    std::wstring out;
    ASSERT_TRUE(expandGameTextTags(L"CT_NAME", out));
    EXPECT_EQ(core.playerDuringCall, 7);
    // Asked while the override is set: a process-wide override would show 7 here.
    EXPECT_EQ(core.playerElsewhereDuringCall, -1);
    EXPECT_EQ(textPlayer(), -1);
}

TEST_F(GameTextTest, TextStoreUsesTheGameTagExpander)
{
    TextStore store;
    store.setTagExpander(expandGameTextTags);
    // A tag the expander refuses stays in the text with its brackets.
    EXPECT_EQ(store.expandTags(L"[ICON_NOSUCH]"), L"[ICON_NOSUCH]");
    EXPECT_EQ(store.expandTags(L"[COLOR_X]a[COLOR_REVERT]"), L"<color=255,127,0,255>a</color>");
}

std::wstring repeated(std::wstring_view piece, size_t times)
{
    std::wstring text;
    text.reserve(piece.size() * times);
    for (size_t i = 0; i < times; ++i)
        text += piece;
    return text;
}

// Openers whose closing character never comes, or comes only once at the very end: every one of them
// stays as written, and the tags after them still expand.
TEST_F(GameTextTest, LongRunsOfUnclosedTagsStayAsWritten)
{
    // With this many openers, a search that rescanned the rest of the text for each one would take
    // quadratic time.
    constexpr size_t times = 100000;
    TextStore store;
    store.setTagExpander(expandGameTextTags);
    store.addText("TXT_KEY_UNIT_WORD", L"unit:units", nullptr, nullptr);

    const std::wstring brackets = repeated(L"[", times);
    EXPECT_EQ(store.expandTags(brackets + L"[BOLD]x"), brackets + L"<b>x");
    EXPECT_EQ(expandRawTextTags(brackets + L"[NEWLINE]"), brackets + L"\n");
    // The only closing bracket belongs to the last opener, and "ICON_" with no name after it is no
    // symbol, so nothing changes.
    const std::wstring icons = repeated(L"[ICON_", times) + L"]";
    EXPECT_EQ(store.expandTags(icons), icons);
    // Only the innermost tag is a candidate: the game core is asked once, not once per opener.
    const std::wstring colors = repeated(L"[COLOR_", times) + L"X]";
    EXPECT_EQ(store.expandTags(colors), repeated(L"[COLOR_", times - 1) + L"<color=255,127,0,255>");
    EXPECT_EQ(core.colorQueries, 1);

    // Arguments are addressed from 1, as in [NUM1, so entry 0 is only a placeholder. The value 1
    // picks the first of the two forms, "a".
    std::vector<FormatArg> one(2);
    one[1].kind = FormatArg::Integer;
    one[1].integer = 1;
    // The first [NUM reaches the only ":" and "]", so it takes everything up to them.
    EXPECT_EQ(store.format(repeated(L"[NUM1", times) + L"[NUM1:a:b]x", one), L"ax");
    EXPECT_EQ(store.format(repeated(L"[NUM1:", times), one), repeated(L"[NUM1:", times));

    const std::wstring opens = repeated(L"<b=", times);
    const std::string opensUtf8 = vrn::platform::utf8FromWide(opens);
    EXPECT_EQ(gameTextToMarkup(opens), opensUtf8);
    // The unclosed openers stay, yet the entity after them is still decoded.
    EXPECT_EQ(gameTextToPlain(opens + L"x&lt;"), opensUtf8 + "x<");
    // Once a ">" follows, the first "<b=" reaches it and the whole run counts as one tag, which
    // plain text drops.
    EXPECT_EQ(gameTextToPlain(opens + L">x"), "x");
}

TEST_F(GameTextTest, RawTextExpandsOnlyTheTagsItKnows)
{
    // Raw expansion leaves [BOLD] and [LINK=x] alone, although the store does expand [BOLD]. A
    // paragraph count of 2 gives two line breaks, and the other counts tried give one. In
    // "[[NEWLINE]" the first bracket is plain text and the second opens the tag.
    const std::vector<std::pair<std::wstring, std::wstring>> cases = {
        {L"[PARAGRAPH:1]", L"\n"},
        {L"[PARAGRAPH:2]", L"\n\n"},
        {L"[PARAGRAPH:3]", L"\n"},
        {L"a[NEWLINE]b[TAB]c[SPACE]d[COLOR_REVERT]", L"a\nb\tc d</color>"},
        {L"[ICON_FOOD]", chars({9000})},
        {L"[COLOR_X]", L"<color=255,127,0,255>"},
        {L"[BOLD]", L"[BOLD]"},
        {L"[ICON_NOSUCH]", L"[ICON_NOSUCH]"},
        {L"[icon_food]", L"[icon_food]"},
        {L"[9X]", L"[9X]"},
        {L"[]", L"[]"},
        {L"[NEWLINE", L"[NEWLINE"},
        {L"[LINK=x]", L"[LINK=x]"},
        {L"[[NEWLINE]", L"[\n"},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(expandRawTextTags(in), out) << in;
}

TEST_F(GameTextTest, ConvertsToMarkupAndPlainText)
{
    struct Case
    {
        std::wstring text;
        std::string markup;
        std::string plain;
    };
    // Entities are decoded once, so "&amp;lt;" ends as "&lt;" and not "<". Code 13482 still
    // becomes a font image while 13483 is an ordinary character. Unknown tags such as "<br>"
    // survive in plain text. Spaces and line breaks at the end are trimmed, but tabs and leading
    // spaces stay. Surrogate halves join into one character, and a lone half becomes U+FFFD.
    const std::vector<Case> cases = {
        {L"a&lt;b", "a&lt;b", "a<b"},
        {L"&gt;&amp;&amp;lt;&x", "&gt;&amp;&amp;lt;&x", ">&&lt;&x"},
        {chars({8483}), "<img=font:8483>", "\U0001F642"},
        {chars({9003}), "<img=font:9003>", ""},
        {chars({13482, 13483}), "<img=font:13482>" + vrn::platform::utf8FromWide(chars({13483})),
         vrn::platform::utf8FromWide(chars({13483}))},
        {L"<B>x</B>", "<B>x</B>", "x"},
        {L"<br>", "<br>", "<br>"},
        {L"<color=1,2,3>x</color>", "<color=1,2,3>x</color>", "x"},
        {L"<img=font:9000> <outline>", "<img=font:9000> <outline>", ""},
        {L"<font x>", "<font x>", "<font x>"},
        {L"<link=a", "<link=a", "<link=a"},
        {L"<>", "<>", "<>"},
        {L"text  \n\n", "text", "text"},
        {L"tab\t", "tab\t", "tab\t"},
        {L"[ICON_FOOD]x", "<img=font:9000>x", "x"},
        {L"[ICON_PRODUCTION][NEWLINE]", "<img=font:9001>", "\u2692"},
        {L"[COLOR_X]red[COLOR_REVERT]", "<color=255,127,0,255>red</color>", "red"},
        {chars({0xD83D, 0xDE00}), "\U0001F600", "\U0001F600"},
        {chars({L'a', 0xD83D}), "a\uFFFD", "a\uFFFD"},
        {chars({0xDE00, L'b'}), "\uFFFDb", "\uFFFDb"},
        {L"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(gameTextToMarkup(c.text), c.markup) << c.text;
        EXPECT_EQ(gameTextToPlain(c.text), c.plain) << c.text;
    }
    EXPECT_EQ(convertGameText(static_cast<const wchar_t*>(nullptr), true), "");
    EXPECT_EQ(convertGameText(L"  x ", false), "  x");
}

// The sample game's texts as they reach the screen: formatted by the store and converted, or converted
// as they are written (a game text that did not come through the store).
TEST_F(GameTextTest, TheSampleGamesTextsConvertToMarkupAndPlainText)
{
    TextStore store;
    store.setTagExpander(expandGameTextTags);
    vrn::test::loadSampleTexts(store);
    // Different players for the two tag families show in the greeting which one each tag used: 2
    // for OUR, 3 for CT.
    core.diplomacy = 2;
    core.active = 3;

    struct Case
    {
        const wchar_t* key;
        std::vector<TextArg> args;
        std::string markup;
        std::string plain;
    };
    const std::vector<Case> cases = {
        // Special symbols by their default codes; the line break at the end goes.
        {L"TXT_KEY_CITY_MOOD",
         {int64_t{3}, int64_t{1}},
         "<img=font:8483> 3 content, <img=font:8484> 1 unhappy",
         "\U0001F642 3 content, \U0001F641 1 unhappy"},
        {L"TXT_KEY_GREAT_PEOPLE_POINTS",
         {int64_t{2}},
         "2<img=font:8495> great people points",
         "2\U0001F464 great people points"},
        // Symbols of the game core's rows; FOOD shares its code with row 3, whose texts are empty.
        {L"TXT_KEY_CITY_YIELDS",
         {std::wstring(L"Harrowgate")},
         "<img=font:9000><img=font:9001> Harrowgate",
         "\u2692 Harrowgate"},
        {L"TXT_KEY_FAMINE",
         {std::wstring(L"Harrowgate")},
         "<color=255,127,0,255>Famine in Harrowgate!</color> <img=font:8497>",
         "Famine in Harrowgate! \U0001F342"},
        {L"TXT_KEY_YIELD",
         {int64_t{2}, 1.5, int64_t{12}},
         "+2<img=font:9000> and 1.50 gold\n<b>Total:</b> 12",
         "+2 and 1.50 gold\nTotal: 12"},
        {L"TXT_KEY_PEDIA_ROUTE",
         {std::wstring(L"TXT_KEY_ROUTE_ROAD"), std::wstring(L"TXT_KEY_UNIT_WORKER"), std::wstring(L"Scouts")},
         "<font=3b><link=ROUTE:ROAD>roads</link></font>\n<i>Built by</i>\tWorkers, "
         "<link=UNIT_SCOUT>Scouts</link>",
         "roads\nBuilt by\tWorkers, Scouts"},
        // Engine tags written into the text, a tag-like "<br>" and entities.
        {L"TXT_KEY_HARBOR_BANNER",
         {},
         "<shadow>Harbor</shadow> <br> &lt;tide&gt; &amp; <wave>",
         "Harbor <br> <tide> & <wave>"},
        // A symbol code without a stand-in, and a character beyond the 16-bit range as its two halves.
        {L"TXT_KEY_MOOD_SYMBOLS",
         {},
         "Mood: <img=font:8483> <img=font:9003>\U0001F600",
         "Mood: \U0001F642 \U0001F600"},
        {L"TXT_KEY_DIPLO_GREETING",
         {},
         "Greetings from our([OUR_NAME,0,2), ruler of ct([CT_NAME,1,3).",
         "Greetings from our([OUR_NAME,0,2), ruler of ct([CT_NAME,1,3)."},
        {L"TXT_KEY_ESPIONAGE_POINTS",
         {int64_t{3}},
         "3[ICON_ESPIONAGE] espionage",
         "3[ICON_ESPIONAGE] espionage"},
        // The store drops a paragraph of any other count; raw text (below) gives it one line break.
        {L"TXT_KEY_CHAPTER_BREAK",
         {},
         "\nChapter\n\nVerseEnd<img=font:9000><color=255,127,0,255>[9X]",
         "\nChapter\n\nVerseEnd[9X]"},
    };
    for (const auto& c : cases) {
        const std::wstring text = store.getText(c.key, c.args);
        EXPECT_EQ(gameTextToMarkup(text), c.markup) << std::wstring(c.key);
        EXPECT_EQ(gameTextToPlain(text), c.plain) << std::wstring(c.key);
    }

    // The entry holds the text as written, with its tags unexpanded, so here the converter has to
    // expand them itself. The flag chooses markup (true) or plain text (false).
    const TextEntry* raw = store.findEntry(L"TXT_KEY_CHAPTER_BREAK");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(convertGameText(raw->text.c_str(), true),
              "\nChapter\n\nVerse\nEnd<img=font:9000><color=255,127,0,255>[9X]");
    EXPECT_EQ(convertGameText(raw->text.c_str(), false), "\nChapter\n\nVerse\nEnd[9X]");
    raw = store.findEntry(L"TXT_KEY_DIPLO_GREETING");
    ASSERT_NE(raw, nullptr);
    EXPECT_EQ(convertGameText(raw->text.c_str(), false),
              "Greetings from our([OUR_NAME,0,2), ruler of ct([CT_NAME,1,3).");
}

TEST_F(GameTextTest, SymbolTextsOutsideTheSymbolRangeApplyInBothModes)
{
    setFontSymbolId(4, 0x41); // BULLET moved onto "A"
    buildFontSymbolTable({}, {});
    EXPECT_EQ(gameTextToMarkup(L"A"), "\u2022");
    EXPECT_EQ(gameTextToPlain(L"A"), "\u2022");
    setFontSymbolId(4, 0);
}

TEST_F(GameTextTest, FindWideCharSearchesFromAClampedStartWithinTheLength)
{
    const wchar_t* text = L"a<b<c";
    // Results are positions in the whole text, not offsets from the start: searching from 2 finds
    // the second "<" at 3. A start at or past the length finds nothing, a negative one counts as
    // 0, and null text gives -1.
    EXPECT_EQ(findWideChar(text, 5, 0, L'<'), 1);
    EXPECT_EQ(findWideChar(text, 5, 2, L'<'), 3);
    EXPECT_EQ(findWideChar(text, 5, 4, L'<'), -1);
    EXPECT_EQ(findWideChar(text, 5, 5, L'a'), -1);
    EXPECT_EQ(findWideChar(text, 5, 9, L'a'), -1);
    EXPECT_EQ(findWideChar(text, 5, -4, L'a'), 0);
    EXPECT_EQ(findWideChar(nullptr, 5, 0, L'a'), -1);
}

} // namespace
