// The pure rules of play by hand: the --keys tokens, the game's key numbers, the hot-key choice, and the
// autosave's names.
#include "host/play_keys.hpp"
#include "host/play_saves.hpp"
#include "host/play_script.hpp"

#include <gtest/gtest.h>

namespace vrn::host {
namespace {

using Kind = ScriptToken::Kind;

// Each script may run on past its first token, and the expected length is what that token alone
// takes up. In "'Rome'a" the quoted text takes 6 characters, both quotes included, and leaves the
// 'a'; "'open" has no closing quote and runs to the end of the script.
TEST(PlayScript, TokensAreReadByTheirFirstCharactersAndAFailedTestFallsToTheNextKind)
{
    const struct
    {
        const char* script;
        Kind kind;
        std::size_t length;
        // A number of -1 means the token carries none, as in "?{end}", yet "#-1x" reads a real -1.
        int32_t number, x, y;
        // A key of 0 marks a character that is no key; it still counts as a key token of length 1.
        // Letters are expected as capitals, so "a" gives 'A'.
        uint32_t key;
    } cases[] = {
        {"'Rome'a", Kind::typedText, 6, -1, 0, 0, 0},
        {"'open", Kind::typedText, 5, -1, 0, 0, 0},
        {"#2x", Kind::popupAnswer, 2, 2, 0, 0, 0},
        {"#-1x", Kind::popupAnswer, 3, -1, 0, 0, 0}, // the sign goes with the number
        {"# 12", Kind::popupAnswer, 4, 12, 0, 0, 0},
        {"#x", Kind::key, 1, -1, 0, 0, 0}, // no number: '#' is no key
        {"(10,12)b", Kind::plotClick, 7, -1, 10, 12, 0},
        {"[3,-4]", Kind::plotClick, 6, -1, 3, -4, 0},
        {"<400,300>", Kind::windowClick, 9, -1, 400, 300, 0},
        {"(12", Kind::key, 1, -1, 0, 0, 0}, // no closing bracket: '(' is no key
        {"[a,b]", Kind::key, 1, -1, 0, 0, 0},
        {"a", Kind::key, 1, -1, 0, 0, 'A'},
        {"7", Kind::key, 1, -1, 0, 0, '7'},
        {" ", Kind::key, 1, -1, 0, 0, 32},
        {">", Kind::key, 1, -1, 0, 0, 13},
        {"~", Kind::key, 1, -1, 0, 0, 27},
        {"!", Kind::key, 1, -1, 0, 0, 0},
        {"^", Kind::key, 1, -1, 0, 0, 0}, // a prefix at the end
        {"{end/2}", Kind::widget, 7, 2, 0, 0, 0},
        {"?{end}", Kind::widget, 6, -1, 0, 0, 0},
        {"{open", Kind::key, 1, -1, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const ScriptToken t = readScriptToken(c.script);
        EXPECT_EQ(int(t.kind), int(c.kind)) << c.script;
        EXPECT_EQ(t.length, c.length) << c.script;
        // Fields are compared only for the kinds that use them; elsewhere the table's values are
        // fillers, like the -1 under number for "(10,12)b".
        if (c.kind == Kind::popupAnswer || c.kind == Kind::widget) {
            EXPECT_EQ(t.number, c.number) << c.script;
        }
        if (c.kind == Kind::plotClick || c.kind == Kind::windowClick) {
            EXPECT_EQ(t.x, c.x) << c.script;
            EXPECT_EQ(t.y, c.y) << c.script;
        }
        if (c.kind == Kind::key) {
            EXPECT_EQ(t.virtualKey, c.key) << c.script;
        }
    }
    EXPECT_EQ(readScriptToken("'Rome'").text, "Rome");
    // Round and square brackets both make a plot click; only this flag tells them apart.
    EXPECT_TRUE(readScriptToken("(1,2)").right);
    EXPECT_FALSE(readScriptToken("[1,2]").right);
    EXPECT_EQ(readScriptToken("{end/2}").text, "end");
    EXPECT_TRUE(readScriptToken("?{end}").hover);
}

TEST(PlayScript, ModifierPrefixesHoldTheirKeysExceptForEnterAndEsc)
{
    const ScriptToken ctrlS = readScriptToken("^s");
    EXPECT_EQ(ctrlS.virtualKey, uint32_t('S'));
    EXPECT_TRUE(ctrlS.ctrl);
    EXPECT_FALSE(ctrlS.shift);
    // Prefixes add up and count in the length: three of them and the letter make 4.
    const ScriptToken all = readScriptToken("+@^a");
    EXPECT_TRUE(all.shift && all.ctrl && all.alt);
    EXPECT_EQ(all.length, 4u);
    // Enter keeps Shift but loses Ctrl, and Esc below loses Alt; a widget keeps both of its
    // prefixes.
    const ScriptToken enter = readScriptToken("+^>");
    EXPECT_EQ(enter.virtualKey, 13u);
    EXPECT_TRUE(enter.shift);
    EXPECT_FALSE(enter.ctrl);
    const ScriptToken esc = readScriptToken("@~");
    EXPECT_EQ(esc.virtualKey, 27u);
    EXPECT_FALSE(esc.alt);
    const ScriptToken widget = readScriptToken("+^{end}");
    EXPECT_EQ(int(widget.kind), int(Kind::widget));
    EXPECT_TRUE(widget.shift && widget.ctrl);
}

// The cases take the ends of each run of keys. Letters count on from 13, so 'Z' is 13 + 25 = 38,
// while 112 to 121 become 59 to 68 and 122 jumps to 84. The number pad goes in rows of three: 97
// to 99 end at 81, 100 to 102 at 77, 103 to 105 at 73. Keys without a number give -1.
TEST(PlayKeys, VirtualKeysBecomeTheGamesKeyNumbersAsItsScriptsPublishThem)
{
    const struct
    {
        uint32_t vk;
        int32_t number;
    } cases[] = {{'A', 13}, {'Z', 38}, {'0', 2}, {'9', 11}, {112, 59}, {121, 68}, {122, 84},
                 {123, 85}, {8, 40},   {13, 44}, {32, 57},  {37, 102}, {40, 105}, {46, 108},
                 {186, 46}, {222, 47}, {96, 82}, {97, 79},  {99, 81},  {100, 75}, {102, 77},
                 {103, 71}, {105, 73}, {16, -1}, {27, -1},  {124, -1}};
    for (const auto& c : cases)
        EXPECT_EQ(gameKeyNumber(c.vk), c.number) << c.vk;
}

TEST(PlayKeys, TheHighestPriorityAllowedActionWinsAndEqualPrioritiesKeepTheLowerIndex)
{
    std::vector<HotKeyBinding> actions(5);
    actions[0] = {14, false, false, false, 1};
    actions[1] = {14, false, false, false, 5}; // higher, but not allowed
    actions[2] = {14, false, false, false, 3};
    actions[3] = {14, true, false, false, 9}; // needs Shift
    actions[4] = {-1, false, false, false, 0, 14, false, false, false, 3};
    const auto allowed = [](int32_t i) { return i != 1; };
    // Index 3 has the highest priority but lacks its Shift, and index 1 is refused, which leaves 2
    // and 4 tied at 3. Index 4 has no main key and answers to 14 only through its alternative.
    EXPECT_EQ(chooseHotKeyAction(actions, 14, false, false, false, allowed), 2);
    EXPECT_EQ(chooseHotKeyAction(actions, 14, true, false, false, allowed), 3);
    EXPECT_EQ(chooseHotKeyAction(actions, 15, false, false, false, allowed), -1);
    actions[2].priority = 1;
    EXPECT_EQ(chooseHotKeyAction(actions, 14, false, false, false, allowed), 4)
        << "the alternative's priority";
    EXPECT_EQ(chooseHotKeyAction(actions, 14, false, false, false, [](int32_t) { return false; }), -1);
}

TEST(PlaySaves, AutosavesRotateOverTenSlotsAndKeepEveryTwentyFifthTurn)
{
    const std::wstring base = autosaveBase(L"Holy Roman", 0x00ABCDEFu);
    EXPECT_EQ(base, L"AutoSave_Holy_Roman_00ABCDEF");
    // The slot is the turn's last digit, so turn 85 would reuse the name of turn 75, while the
    // turn name below carries the whole number.
    EXPECT_EQ(autosaveSlotName(base, 57), L"AutoSave_Holy_Roman_00ABCDEF_7.TarqIronValeSave");
    EXPECT_EQ(autosaveSlotName(base, 75), L"AutoSave_Holy_Roman_00ABCDEF_5.TarqIronValeSave");
    EXPECT_EQ(autosaveTurnName(base, 75), L"AutoSave_Holy_Roman_00ABCDEF_turn75.TarqIronValeSave");
    EXPECT_EQ(autosaveSlotName(autosaveBase(L"", 1), 0), L"AutoSave__00000001_0.TarqIronValeSave");
    // Spaces stay here, whereas the autosave base turns them into underscores.
    EXPECT_EQ(safeSaveName("Ann/Bo: 4000 BC?"), "Ann_Bo_ 4000 BC_");
}

} // namespace
} // namespace vrn::host
