/*
 * Follows texts from XML files to finished strings: loadGameTexts finds the files through an
 * AssetResolver and fills a TextStore, which then formats them with the game's own tag expander.
 * The tests cover the order of the layers, the choice of language, genders and plurals, the folder
 * that is read, and damaged files. The fixture's store starts empty, so a test loads what it needs
 * first. The font symbols live outside the fixture and are therefore set up again for each test.
 */
#include "assets/asset_resolver.hpp"
#include "platform/text.hpp"
#include "sample_texts.hpp"
#include "temp_folder.hpp"
#include "texts/font_symbols.hpp"
#include "texts/game_text.hpp"
#include "texts/text_xml.hpp"

#include <gtest/gtest.h>
#include <optional>

namespace {

namespace fs = std::filesystem;
using vrn::texts::TextArg;
using vrn::texts::TextStore;

// Views the characters as bytes without copying them, so the text must outlive the span. The
// callers pass string literals, which last for the whole program.
std::span<const uint8_t> bytesOf(std::string_view text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

class TextXmlTest : public testing::Test
{
protected:
    TextXmlTest()
    {
        // The ids are reset first, so that none set earlier in the same process can leak into this
        // test.
        for (int32_t i = 0; i < 23; ++i)
            vrn::texts::setFontSymbolId(i, 0);
        // The table holds one symbol, character 9000, which the tests below see as [ICON_FOOD]. An
        // icon without a symbol stays in the text as its tag.
        vrn::texts::buildFontSymbolTable({{9000}}, {0});
        store.setTagExpander(vrn::texts::expandGameTextTags);
    }

    TextStore store;
};

TEST_F(TextXmlTest, LoadsEveryLayerWithTheUpperOneWinning)
{
    struct LayerCase
    {
        std::optional<fs::path> mod;
        const wchar_t* layer;
        size_t replaced; // definitions of TXT_KEY_SAMPLE_LAYER below the top one
    };
    // Without the mod three layers define the key, so two definitions are replaced; the mod adds a
    // fourth layer and makes it three.
    for (const LayerCase& c :
         {LayerCase{std::nullopt, L"iron vale", 2}, LayerCase{vrn::test::sampleMod, L"harbor lights", 3}}) {
        SCOPED_TRACE(vrn::platform::utf8FromWide(c.layer));
        const vrn::assets::AssetResolver resolver(vrn::test::sampleGame, c.mod);
        // New stores in each round, so that nothing loaded without the mod can hide a text that is
        // missing with it.
        TextStore english;
        // Every definition counts, the replaced ones too.
        const size_t added = vrn::texts::loadGameTexts(english, resolver, "English");
        // Replacing a text does not grow the store, so the two numbers differ by the replaced
        // definitions. The check also fails if another English key turns up in two layers.
        EXPECT_EQ(added, english.size() + c.replaced);
        EXPECT_EQ(english.formText(L"TXT_KEY_SAMPLE_LAYER", 0), c.layer);
        EXPECT_NE(english.findEntry(L"TXT_KEY_UNIT_SCOUT"), nullptr);
        EXPECT_EQ(english.formText(L"TXT_KEY_WATCHTOWER", 0), L"Watchtower"); // from the archive
        EXPECT_NE(english.findEntry(L"TXT_KEY_DIPLO_GREETING"), nullptr);
        // The lightship comes from the mod alone: it must be there with the mod and absent without
        // it.
        EXPECT_EQ(english.findEntry(L"TXT_KEY_UNIT_LIGHTSHIP") != nullptr, c.mod.has_value());

        TextStore german;
        const size_t addedGerman = vrn::texts::loadGameTexts(german, resolver, "Deutsch");
        // No German text is defined twice, so here the number added equals the size.
        EXPECT_EQ(addedGerman, german.size());
        EXPECT_EQ(german.formText(L"TXT_KEY_UNIT_WORKER", 1), L"Arbeiter");
        EXPECT_EQ(german.formText(L"TXT_KEY_UNIT_SCOUT", 1), L"Sp\u00E4herinnen");
        EXPECT_EQ(german.formText(L"TXT_KEY_WATCHTOWER", 0), L"Wachturm");
        // Keys without the language are left out.
        EXPECT_EQ(german.findEntry(L"TXT_KEY_UNIT_AXEMAN"), nullptr);
        EXPECT_EQ(german.findEntry(L"TXT_KEY_SAMPLE_LAYER"), nullptr);
    }
}

TEST_F(TextXmlTest, GenderAndPluralAreKeptAsWritten)
{
    vrn::test::loadSampleTexts(store);
    struct Case
    {
        const wchar_t* key;
        const wchar_t* gender;
        const wchar_t* plural;
    };
    // The spellings differ on purpose: "n", "1", "True" and an empty gender are stored untouched.
    // They get their meaning only when a [NUMn:...] list picks a form.
    for (const Case& c :
         {Case{L"TXT_KEY_UNIT_SCOUT", L"F", L"false"}, Case{L"TXT_KEY_UNIT_MILITIA", L"N", L"true"},
          Case{L"TXT_KEY_FEATURE_TREES", L"n", L"1"}, Case{L"TXT_KEY_RESOURCE_FISH", L"", L"True"},
          Case{L"TXT_KEY_UNIT_AXEMAN", L"N", L"false"}}) {
        const auto* entry = store.findEntry(c.key);
        // ASSERT rather than EXPECT, because the lines below dereference the entry; a missing key
        // ends the test here.
        ASSERT_NE(entry, nullptr) << std::wstring(c.key);
        EXPECT_EQ(entry->gender, c.gender) << std::wstring(c.key);
        EXPECT_EQ(entry->plural, c.plural) << std::wstring(c.key);
    }
}

// The info files have the shape of text files (an element per entry, a child that could be a language),
// but only files in the text folder hold texts.
TEST_F(TextXmlTest, OnlyTheTextFolderIsRead)
{
    for (const auto& mod : {std::optional<fs::path>{}, std::optional<fs::path>{vrn::test::sampleMod}}) {
        const vrn::assets::AssetResolver resolver(vrn::test::sampleGame, mod);
        // Shows that the resolver can reach the info file. Otherwise the zero below could simply
        // mean that the file was not found.
        ASSERT_TRUE(resolver.resolve("XML/GameInfo/SampleEras.xml"));
        // The name of a child element is passed as the language, so reading the info files would
        // add texts and make the count differ from 0.
        EXPECT_EQ(vrn::texts::loadGameTexts(store, resolver, "Description"), 0u);
        EXPECT_EQ(store.size(), 0u);
    }
}

TEST_F(TextXmlTest, LoadedTextsFormatWithTheirArgumentsGendersAndPlurals)
{
    vrn::test::loadSampleTexts(store);

    struct Case
    {
        const wchar_t* key;
        std::vector<TextArg> args;
        std::wstring expected;
    };
    const std::wstring food(1, wchar_t(9000));
    // The rows go through getText with the loaded texts. A key given as an argument brings its own
    // gender and number: the scout is feminine, the militia is plural and loses its article, and
    // "Bob", which is no key, is worded like the worker. In the trade row a symbol code of 0
    // writes no character, so the text starts with the amount.
    const std::vector<Case> cases = {
        {L"TXT_KEY_CITY_FOUNDED",
         {std::wstring(L"Harrowgate"), std::wstring(L"TXT_KEY_UNIT_SCOUT")},
         L"Harrowgate was founded by Scouts."},
        {L"TXT_KEY_UNITS_LEFT", {int64_t{1}}, L"1 unit left"},
        {L"TXT_KEY_UNITS_LEFT", {int64_t{-1}}, L"-1 unit left"},
        {L"TXT_KEY_UNITS_LEFT", {int64_t{4}}, L"4 units left"},
        {L"TXT_KEY_UNITS_LEFT", {int64_t{0}}, L"0 units left"},
        {L"TXT_KEY_TRAINED", {std::wstring(L"TXT_KEY_UNIT_SCOUT")}, L"the new Scout is ready"},
        {L"TXT_KEY_TRAINED", {std::wstring(L"TXT_KEY_UNIT_WORKER")}, L"a new Worker is ready"},
        {L"TXT_KEY_TRAINED", {std::wstring(L"TXT_KEY_UNIT_MILITIA")}, L"new militia is ready"},
        {L"TXT_KEY_TRAINED", {std::wstring(L"Bob")}, L"a new Bob is ready"},
        {L"TXT_KEY_PLAYER_WINS", {std::wstring(L"Ann")}, L"Ann wins"},
        {L"TXT_KEY_TREASURY", {std::wstring(L"Ann"), int64_t{4}, 1.5}, L"Ann has 4 gold and 1.50 per turn"},
        {L"TXT_KEY_TREASURY", {std::wstring(L"Ann")}, L"Ann has  gold and  per turn"},
        {L"TXT_KEY_YIELD",
         {int64_t{2}, 1.5, int64_t{12}},
         L"+2" + food + L" and 1.50 gold\n<b>Total:</b> 12"},
        // A symbol code as an argument; none below 1.
        {L"TXT_KEY_TRADE_INCOME",
         {int64_t{9000}, int64_t{-3}, std::wstring(L"four")},
         L"-3" + food + L" from four trade routes"},
        {L"TXT_KEY_TRADE_INCOME", {int64_t{0}, int64_t{0}, std::wstring(L"no")}, L"0 from no trade routes"},
        {L"TXT_KEY_WELCOME", {}, L"<font=4b>Welcome</font>\n\nRule wisely & well, 100%."},
        // A key argument in its second form; the paragraph after a line break adds no second one.
        {L"TXT_KEY_PEDIA_ROUTE",
         {std::wstring(L"TXT_KEY_ROUTE_ROAD"), std::wstring(L"TXT_KEY_UNIT_WORKER"), std::wstring(L"Scouts")},
         L"<font=3b><link=ROUTE:ROAD>roads</link></font>\n<i>Built by</i>\tWorkers, "
         L"<link=UNIT_SCOUT>Scouts</link>"},
        // An icon that the font does not have stays as written.
        {L"TXT_KEY_ESPIONAGE_POINTS", {int64_t{3}}, L"3[ICON_ESPIONAGE] espionage"},
        {L"TXT_KEY_NOT_IN_THE_GAME[ICON_FOOD]", {int64_t{3}}, L"TXT_KEY_NOT_IN_THE_GAME" + food},
    };
    for (const auto& c : cases)
        EXPECT_EQ(store.getText(c.key, c.args), c.expected) << std::wstring(c.key);
    // Lists of converted arguments, as the scripts pass them, format every kind by the placeholder's type.
    const std::vector<Case> converted = {
        {L"TXT_KEY_YIELD", {-2.9, int64_t{3}, 7.9}, L"-2" + food + L" and 3.00 gold\n<b>Total:</b> 7"},
        {L"TXT_KEY_TRADE_INCOME", {9000.7, int64_t{5}, 2.5}, L"+5" + food + L" from 2.50 trade routes"},
        {L"TXT_KEY_TRADE_INCOME",
         {int64_t{9000}, int64_t{-3}, int64_t{4}},
         L"-3" + food + L" from 4 trade routes"},
        {L"TXT_KEY_TREASURY",
         {std::wstring(L"TXT_KEY_LEADER_QUEEN"), 4.2, std::wstring(L"x")},
         L"queen has 4 gold and x per turn"},
    };
    // The placeholder's letter decides how a number is written: -2.9 is cut to -2, the integer 3
    // becomes 3.00 where a real is expected, and 9000.7 still gives symbol 9000.
    for (const auto& c : converted)
        EXPECT_EQ(store.formatTextArgs(c.key, c.args), c.expected) << std::wstring(c.key);
    // The plain version drops the font markup but keeps the line breaks, and comes back as a
    // narrow string.
    EXPECT_EQ(vrn::texts::gameTextToPlain(store.getText(L"TXT_KEY_WELCOME", {})),
              "Welcome\n\nRule wisely & well, 100%.");

    // Six forms: masculine, feminine and neuter, singular and plural.
    TextStore german;
    // A store of its own, because loading German into the English one would replace the texts of
    // shared keys.
    vrn::test::loadSampleTexts(german, "Deutsch");
    // Gender and number come from the loaded language: the militia is plural in English, but its
    // German entry picks the neuter singular, the third of the six forms.
    for (const auto& [unit, expected] : std::vector<std::pair<std::wstring, std::wstring>>{
             {L"TXT_KEY_UNIT_WORKER", L"Bereit: ein neuer Arbeiter"},
             {L"TXT_KEY_UNIT_SCOUT", L"Bereit: eine neue Sp\u00E4herin"},
             {L"TXT_KEY_UNIT_MILITIA", L"Bereit: ein neues Aufgebot"}})
        EXPECT_EQ(german.getText(L"TXT_KEY_TRAINED", std::vector<TextArg>{unit}), expected) << unit;
}

// A damaged file among good ones.
TEST_F(TextXmlTest, DamagedFilesAreReportedAndSkipped)
{
    vrn::test::TempFolder game;
    game.write(
        "Assets/XML/Text/Good.xml",
        "<GameText><TXT_KEY_A><English>a</English></TXT_KEY_A><TXT_KEY_B><English>b</English></TXT_KEY_B>"
        "</GameText>");
    // Defines TXT_KEY_A a second time, and the element is already open when the mismatched closing
    // tag comes. A loader that kept what it had read so far would change the text checked below.
    game.write("Graywatch/Assets/XML/Text/Broken.xml", "<GameText><TXT_KEY_A><English>x</GameText>");
    const vrn::assets::AssetResolver resolver(game.path());
    // Capturing must start before the load, since the message is written to stderr during it.
    testing::internal::CaptureStderr();
    EXPECT_EQ(vrn::texts::loadGameTexts(store, resolver, "English"), 2u);
    const std::string errors = testing::internal::GetCapturedStderr();
    EXPECT_EQ(errors.rfind("[vrncore] cannot read the game texts ", 0), 0u) << errors;
    EXPECT_NE(errors.find("Broken.xml"), std::string::npos) << errors;
    // The only line break is the last character, so the damaged file gives exactly one line of
    // output.
    EXPECT_EQ(errors.find('\n'), errors.size() - 1) << errors;
    // Still the text of the good file: the damaged one added nothing, not even in part.
    EXPECT_EQ(store.formText(L"TXT_KEY_A", 0), L"a");

    // Starts at a value that no call here should produce, so the 0 at the end proves that the
    // function wrote it.
    size_t added = 7;
    std::string error;
    EXPECT_FALSE(vrn::texts::addGameTexts(store, bytesOf("<a><b></a>"), "English", added, error));
    EXPECT_FALSE(error.empty());
    // A well-formed document without entries is a success that adds 0 texts, whatever its root
    // element is called.
    EXPECT_TRUE(vrn::texts::addGameTexts(store, bytesOf("<a/>"), "English", added, error));
    EXPECT_EQ(added, 0u);
}

} // namespace
