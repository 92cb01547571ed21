/*
 * Writes small game text files into a temporary folder, loads them into a TextStore and compares
 * the entries, counts and formatted strings that come out. The fixture lays out a base folder and
 * an expansion folder, then sets the tag expander and the font symbol table, both of which must be
 * in place before a text with tags is formatted. The fixture's tests build a resolver once their
 * files are written and load through it. The last test leaves the fixture aside and reads the
 * sample game from the build folder.
 */
#include "assets/asset_resolver.hpp"
#include "host/iface/font_symbols.hpp"
#include "host/iface/game_text.hpp"
#include "host/iface/text_xml.hpp"
#include "temp_folder.hpp"

#include <gtest/gtest.h>

namespace {

using vrn::host::TextArg;
using vrn::host::TextStore;

std::span<const uint8_t> bytesOf(std::string_view text)
{
    // The span only views the characters, so the text behind it must outlive the use; the string
    // literals passed below do.
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

// The base game's texts; the expansion below replaces one of them.
constexpr std::string_view baseTexts = R"(<?xml version="1.0" encoding="UTF-8"?>
<GameText>
    <TXT_KEY_UNIT_WORKER>
        <English Gender="M">worker:workers</English>
        <Deutsch Gender="M">Arbeiter:Arbeiter</Deutsch>
    </TXT_KEY_UNIT_WORKER>
    <TXT_KEY_UNIT_SCOUT>
        <English Gender="F">scout:scouts</English>
    </TXT_KEY_UNIT_SCOUT>
    <TXT_KEY_UNIT_MILITIA>
        <English Gender="N" Plural="true">militia</English>
    </TXT_KEY_UNIT_MILITIA>
    <TXT_KEY_CITY_FOUNDED>
        <English>%s1_CITY_NAME was founded by %s2:2.</English>
    </TXT_KEY_CITY_FOUNDED>
    <TXT_KEY_UNITS_LEFT>
        <English>%d1 [NUM1:unit:units] left</English>
    </TXT_KEY_UNITS_LEFT>
    <TXT_KEY_TRAINED>
        <English>[NUM1:a new:the new:a new:new:new:new] %s1 is ready</English>
    </TXT_KEY_TRAINED>
    <TXT_KEY_YIELD>
        <English>%D1[ICON_FOOD] and %f2 gold[NEWLINE][BOLD]Total:[\BOLD] %d3</English>
    </TXT_KEY_YIELD>
    <TXT_KEY_WELCOME>
        <English>[H1]Welcome[\H1][PARAGRAPH:2]Rule wisely &amp; well, 100%%.</English>
    </TXT_KEY_WELCOME>
    <TXT_KEY_REPLACED>
        <English>base</English>
    </TXT_KEY_REPLACED>
</GameText>
)";

// TXT_KEY_REPLACED also stands in the base texts, so the value found after loading tells which
// layer won.
constexpr std::string_view expansionTexts = R"(<GameText>
    <TXT_KEY_REPLACED><English>expansion</English></TXT_KEY_REPLACED>
</GameText>
)";

class TextXmlTest : public testing::Test
{
protected:
    // The same folder serves as base game and, under Iron Vale, as expansion. Other.xml lies
    // beside the Text folder and not in it, which makes its key a probe for files that must not be
    // loaded.
    TextXmlTest()
    {
        game.write("Assets/XML/Text/BaseTexts.xml", baseTexts);
        game.write("Iron Vale/Assets/XML/Text/ZExpansion.xml", expansionTexts);
        game.write("Iron Vale/Assets/XML/Other.xml",
                   "<Other><TXT_KEY_NOT><English>x</English></TXT_KEY_NOT></Other>");
        store.setTagExpander(vrn::host::expandGameTextTags);
        // 9000 is the character that [ICON_FOOD] is expected to become in TXT_KEY_YIELD.
        vrn::host::buildFontSymbolTable({{9000}}, {0});
    }

    vrn::test::TempFolder game;
    TextStore store;
};

TEST_F(TextXmlTest, LoadsEveryLayerWithTheUpperOneWinning)
{
    const vrn::AssetResolver resolver(game.path());
    // The count is of texts read, not of distinct keys: nine from the base file plus one from the
    // expansion give 10, although TXT_KEY_REPLACED is among both.
    EXPECT_EQ(vrn::host::loadGameTexts(store, resolver, "English"), 10u);
    EXPECT_EQ(store.formText(L"TXT_KEY_REPLACED", 0), L"expansion");
    EXPECT_EQ(store.findEntry(L"TXT_KEY_NOT"), nullptr);

    const auto* scout = store.findEntry(L"TXT_KEY_UNIT_SCOUT");
    ASSERT_NE(scout, nullptr);
    EXPECT_EQ(scout->gender, L"F");
    // The scout has no Plural attribute, and a missing one reads as "false".
    EXPECT_EQ(scout->plural, L"false");

    TextStore german;
    // Only the worker has a Deutsch element, so a text without the asked language is neither
    // counted nor an error.
    EXPECT_EQ(vrn::host::loadGameTexts(german, resolver, "Deutsch"), 1u);
    // Form 1 is the part after the colon in "Arbeiter:Arbeiter"; forms count from 0.
    EXPECT_EQ(german.formText(L"TXT_KEY_UNIT_WORKER", 1), L"Arbeiter");
}

TEST_F(TextXmlTest, LoadedTextsFormat)
{
    const vrn::AssetResolver resolver(game.path());
    vrn::host::loadGameTexts(store, resolver, "English");

    struct Case
    {
        const wchar_t* key;
        std::vector<TextArg> args;
        std::wstring expected;
    };
    // A text key given as an argument is looked up, and %s2:2 takes its second form, "scouts". In
    // TXT_KEY_TRAINED the gender of argument 1 picks the article: M the first choice, F the
    // second, and the plural militia one of the last three. The digit in %f2 is the argument's
    // number, so 1.5 prints as 1.50, while %D1 adds the sign that %d3 leaves out.
    const std::vector<Case> cases = {
        {L"TXT_KEY_CITY_FOUNDED",
         {std::wstring(L"Harrowgate"), std::wstring(L"TXT_KEY_UNIT_SCOUT")},
         L"Harrowgate was founded by scouts."},
        {L"TXT_KEY_UNITS_LEFT", {int64_t{1}}, L"1 unit left"},
        {L"TXT_KEY_UNITS_LEFT", {int64_t{4}}, L"4 units left"},
        {L"TXT_KEY_TRAINED", {std::wstring(L"TXT_KEY_UNIT_SCOUT")}, L"the new scout is ready"},
        {L"TXT_KEY_TRAINED", {std::wstring(L"TXT_KEY_UNIT_WORKER")}, L"a new worker is ready"},
        {L"TXT_KEY_TRAINED", {std::wstring(L"TXT_KEY_UNIT_MILITIA")}, L"new militia is ready"},
        {L"TXT_KEY_YIELD",
         {int64_t{2}, 1.5, int64_t{12}},
         std::wstring(L"+2") + wchar_t(9000) + L" and 1.50 gold\n<b>Total:</b> 12"},
        {L"TXT_KEY_WELCOME", {}, L"<font=4b>Welcome</font>\n\nRule wisely & well, 100%."},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.getText(c.key, c.args), c.expected) << std::wstring(c.key);
    // The plain form drops the font tag but keeps both line breaks of [PARAGRAPH:2].
    EXPECT_EQ(vrn::host::gameTextToPlain(store.getText(L"TXT_KEY_WELCOME", {})),
              "Welcome\n\nRule wisely & well, 100%.");
}

TEST_F(TextXmlTest, DamagedFilesAreReportedAndSkipped)
{
    // TXT_KEY_A is never closed, so the file is not well-formed XML.
    game.write("Graywatch/Assets/XML/Text/Broken.xml", "<GameText><TXT_KEY_A><English>x</GameText>");
    const vrn::AssetResolver resolver(game.path());
    testing::internal::CaptureStderr();
    // Still 10, as without the broken file: one bad file does not stop the others from loading.
    EXPECT_EQ(vrn::host::loadGameTexts(store, resolver, "English"), 10u);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.rfind("[vrncore] cannot read the game texts ", 0), 0u) << errors;
    EXPECT_NE(errors.find("Broken.xml"), std::string::npos) << errors;
    // The first line break is also the last character, so the report is exactly one line.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;

    // Starts at 7 so that the 0 expected at the end can only have been written by addGameTexts.
    size_t added = 7;
    std::string error;
    EXPECT_FALSE(vrn::host::addGameTexts(store, bytesOf("<a><b></a>"), "English", added, error));
    EXPECT_FALSE(error.empty());
    // A well-formed document without texts is a success that adds nothing, unlike the mismatched
    // tags before it.
    EXPECT_TRUE(vrn::host::addGameTexts(store, bytesOf("<a/>"), "English", added, error));
    EXPECT_EQ(added, 0u);
}

// The sample game that the build lays out carries texts in an expansion's archive.
TEST(TextXml, SampleGameTexts)
{
    const vrn::AssetResolver resolver(std::filesystem::path(VRN_BUILD_DIR) / "sample/game");
    TextStore store;
    EXPECT_GE(vrn::host::loadGameTexts(store, resolver, "English"), 1u);
    EXPECT_EQ(store.formText(L"TXT_KEY_WATCHTOWER", 0), L"Watchtower");
}

} // namespace
