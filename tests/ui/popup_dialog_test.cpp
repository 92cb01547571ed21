// The popup dialog painted headless on the CPU driver: where the box goes, what clicks, keys and typed text
// do to radios, checks and edit fields, the answer it leaves, scrolling, and a picture with probes.
#include "assets/asset_resolver.hpp"
#include "gpu_test.hpp"
#include "pinned_fonts.hpp"
#include "render/png_writer.hpp"
#include "ui/popup_dialog.hpp"

#include <cmath>
#include <gtest/gtest.h>

using namespace vrn::render;
using namespace vrn::ui;
using test::bgra;
using test::NearBgra;

namespace {

using Item = PopupDialog::Item;

Item item(uint8_t kind, std::string text = {}, int group = 0, bool checked = false)
{
    Item out;
    out.kind = kind;
    out.text = std::move(text);
    out.group = group;
    out.checked = checked;
    return out;
}

// Indices of the items of the sample popup.
enum Sample
{
    // These values index both content.items and the dialog's itemRects(), so their order must
    // match the list in samplePopup.
    Body,
    RadioA,
    RadioB,
    PullA,
    PullB,
    CheckItem,
    EditItem,
    SeparatorItem,
    ButtonItem,
};

// The id is what tells the dialog whether content is new, so tests that need a fresh popup pass
// another one. Radios with the same group exclude each other, and group 1001 is a pull-down rather
// than a second plain group. An okButton of 1 gives the box an OK button, and 0 leaves it out.
PopupDialog::Content samplePopup(uint64_t id = 1)
{
    PopupDialog::Content content;
    content.id = id;
    content.text = "Choose <b>wisely</b>";
    content.items = {item(PopupDialog::Text, "A text line"),
                     item(PopupDialog::Radio, "First", 1, true),
                     item(PopupDialog::Radio, "Second", 1),
                     item(PopupDialog::Radio, "Pull one", 1001, true),
                     item(PopupDialog::Radio, "Pull two", 1001),
                     item(PopupDialog::Check, "Tick me", 3),
                     item(PopupDialog::Edit, "Name", 4),
                     item(PopupDialog::Separator),
                     item(PopupDialog::Button, "Go")};
    content.okButton = 1;
    return content;
}

class PopupDialogTest : public test::GpuTest
{
protected:
    // One frame of the dialog on a target of that size; the pixels read back.
    std::vector<uint8_t> frame(int width, int height, const std::function<std::string(int)>& help = {},
                               std::array<float, 4> clear = {0, 0, 0, 1})
    {
        if (!device || device->width != uint32_t(width) || device->height != uint32_t(height)) {
            // The painter refers to the old device and must be gone before that device is
            // replaced.
            painter.reset();
            device = test::makeDevice(uint32_t(width), uint32_t(height));
            painter = std::make_unique<Painter>(*device, vrn::test::pinnedRasterizer());
        }
        device->startFrame();
        device->clearColour = clear;
        painter->beginFrame();
        // Tests read box() and itemRects() after a frame, since drawing is where the dialog learns
        // the size of its target.
        dialog.draw(*painter, help);
        painter->endFrame();
        int32_t w = 0, h = 0;
        return device->readPixels(w, h);
    }

    void clickItem(int index)
    {
        // Aims 12 pixels in from the left at mid-height. An item scrolled out of view has an empty
        // rectangle and cannot be hit this way.
        const PopupDialog::Rect& r = dialog.itemRects().at(size_t(index));
        EXPECT_TRUE(dialog.click(int(r.x0) + 12, int((r.y0 + r.y1) / 2)));
    }

    void type(std::u16string_view units)
    {
        for (char16_t unit : units)
            dialog.typeChar(unit);
    }

    void TearDown() override
    {
        // The painter goes first because it uses the device, which is released last.
        painter.reset();
        GpuTest::TearDown();
        device.reset();
    }

    // The dialog is given the address of this empty pointer, so it runs without a theme. It is
    // declared before the dialog and therefore outlives it.
    std::unique_ptr<Theme> noTheme;
    PopupDialog dialog{nullptr, &noTheme};
    std::unique_ptr<Painter> painter;
};

TEST_F(PopupDialogTest, TheBoxDocksRightOnWideWindowsWithATitleBarAndStaysOnNarrowOnes)
{
    struct Case
    {
        int width;
        bool noTitleBar;
        float x0, y0, boxWidth;
    };
    // A y0 of -1 marks a vertically centred box. On the wide window 1504 + 396 = 1900 leaves 20
    // pixels at the right. Without a title bar it is centred: (1920 - 396) / 2 = 762. At 300 the
    // box shrinks to 260, keeping 20 on either side.
    const Case cases[] = {
        {1920, false, 1504, 80, 396},
        {1920, true, 762, -1, 396},
        {900, false, 252, -1, 396},
        {300, false, 20, -1, 260},
        {60, false, -20, -1, PopupDialog::minBoxWidth}, // narrower than the box: clamped, not negative
    };
    for (const Case& c : cases) {
        PopupDialog::Content content = samplePopup();
        content.noTitleBar = c.noTitleBar;
        // All the cases share one id, and content with the id already shown is ignored; clearing
        // it first lets the changed title bar setting take effect.
        dialog.setContent(nullptr);
        dialog.setContent(&content);
        frame(c.width, 600);
        const PopupDialog::Rect& box = dialog.box();
        EXPECT_EQ(box.x0, c.x0) << c.width;
        EXPECT_EQ(box.x1 - box.x0, c.boxWidth) << c.width;
        if (c.y0 >= 0)
            EXPECT_EQ(box.y0, c.y0) << c.width;
        else
            EXPECT_EQ(box.y0, std::max(std::floor((600 - (box.y1 - box.y0)) / 2), 30.0f)) << c.width;
        EXPECT_GT(box.y1, box.y0);
    }
}

TEST_F(PopupDialogTest, NothingUnderTheBoxShowsThroughIt)
{
    PopupDialog::Content content = samplePopup();
    dialog.setContent(&content);
    // Clearing to white makes leaks obvious: anything showing through would lift the dark channels
    // checked below.
    const std::vector<uint8_t> pixels = frame(900, 600, {}, {1, 1, 1, 1});
    const PopupDialog::Rect& box = dialog.box();
    // Inside the box, clear of its frame and text: the box's own colour over the white below it.
    EXPECT_THAT(pixel(pixels, 900, int(box.x1) - 12, int(box.y1) - 6),
                test::NearBgra(test::bgra(23, 15, 13, 255)));
}

TEST_F(PopupDialogTest, RadiosChecksAndTypedTextMakeTheAnswer)
{
    PopupDialog::Content content = samplePopup();
    dialog.setContent(&content);
    frame(900, 700);
    EXPECT_EQ(dialog.focused(), EditItem) << "the first edit field takes typed text";

    clickItem(PullB);
    EXPECT_TRUE(dialog.checkBit(RadioA)) << "a pull-down's group is not the radio group of the same number";
    // Choosing PullB clears PullA, its partner in the pull-down, while RadioA keeps its mark.
    EXPECT_FALSE(dialog.checkBit(PullA));
    clickItem(RadioB);
    // Three clicks turn the box on, off and on again, so it ends up ticked.
    clickItem(CheckItem);
    clickItem(CheckItem);
    clickItem(CheckItem);
    clickItem(EditItem);
    // Backspace turns Name into Nam, and the two letters make it Named.
    type(u"\bed");
    clickItem(Body); // texts take no clicks
    EXPECT_FALSE(dialog.answered());

    // Copied rather than referenced, so later changes in the dialog cannot alter it.
    const PopupDialog::Rect ok = dialog.okRect();
    EXPECT_TRUE(dialog.click(int(ok.x0) + 5, int(ok.y0) + 5));
    std::optional<PopupDialog::Answer> answer = dialog.takeAnswer();
    ASSERT_TRUE(answer);
    // OK answers with -1, while a button among the items answers with its own index.
    EXPECT_EQ(answer->button, -1);
    EXPECT_EQ(answer->chosen, (std::vector<int>{RadioB, PullB}));
    EXPECT_EQ(answer->checked, (std::vector<int>{CheckItem}));
    EXPECT_EQ(answer->edits, (std::vector<PopupDialog::EditAnswer>{{EditItem, "Named"}}));
    EXPECT_FALSE(answer->escaped);

    // Frozen until the next content.
    EXPECT_TRUE(dialog.key(27));
    clickItem(ButtonItem);
    EXPECT_FALSE(dialog.typeChar(u'x'));
    EXPECT_FALSE(dialog.takeAnswer());
}

TEST_F(PopupDialogTest, EscapeEnterAndButtonsAnswerOnce)
{
    PopupDialog::Content content = samplePopup();
    content.okButton = 0;
    dialog.setContent(&content);
    frame(900, 700);
    // Enter is consumed even though there is no OK button for it to press.
    EXPECT_TRUE(dialog.key(13));
    EXPECT_FALSE(dialog.answered()) << "Enter without an OK button";
    EXPECT_TRUE(dialog.click(2, 2)) << "a click outside the box is swallowed";
    EXPECT_FALSE(dialog.answered());
    EXPECT_TRUE(dialog.key(27));
    // The second Escape is swallowed as well and must not leave another answer behind.
    EXPECT_TRUE(dialog.key(27));
    std::optional<PopupDialog::Answer> escaped = dialog.takeAnswer();
    ASSERT_TRUE(escaped);
    EXPECT_TRUE(escaped->escaped);
    EXPECT_EQ(escaped->button, -1);
    // Escaping returns no field contents, not even unchanged ones.
    EXPECT_TRUE(escaped->edits.empty());
    EXPECT_FALSE(dialog.takeAnswer());

    PopupDialog::Content next = samplePopup(2);
    // A new id ends the frozen state left by the first answer.
    dialog.setContent(&next);
    frame(900, 700);
    clickItem(ButtonItem);
    std::optional<PopupDialog::Answer> clicked = dialog.takeAnswer();
    ASSERT_TRUE(clicked);
    EXPECT_EQ(clicked->button, ButtonItem);
    EXPECT_EQ(clicked->chosen, (std::vector<int>{RadioA, PullA}));
    // An edit field is reported with its initial text even when nothing was typed into it.
    EXPECT_EQ(clicked->edits, (std::vector<PopupDialog::EditAnswer>{{EditItem, "Name"}})) << "never focused";

    dialog.setContent(nullptr);
    EXPECT_FALSE(dialog.shown());
    // With no content shown, input is reported as unhandled, leaving it for whatever lies beneath.
    EXPECT_FALSE(dialog.key(27));
    EXPECT_FALSE(dialog.click(500, 300));
}

TEST_F(PopupDialogTest, TypedTextIsCappedAndNeverSplitsACharacter)
{
    PopupDialog::Content content = samplePopup();
    content.items[EditItem].text.clear();
    dialog.setContent(&content);
    const std::u16string pair = u"\U0001F600"; // two units
    struct Case
    {
        const char* name;
        std::u16string typed;
        std::string answer;
    };
    // Some literals are written in two pieces because a hexadecimal escape would otherwise swallow
    // a following a or b as a digit. The limit is 256 UTF-16 units: after 255 of them a pair would
    // need 257, so neither half is kept. A high surrogate followed by an ordinary character is
    // replaced by U+FFFD, and that character is still taken.
    const Case cases[] = {
        {"Backspace on an empty field", u"\b", ""},
        {"control units are ignored",
         u"a\t\x7f\x1b"
         u"b",
         "ab"},
        {"Backspace takes a pair whole", u"x" + pair + u"\b", "x"},
        {"a pair stays whole", pair, "\xF0\x9F\x98\x80"},
        {"a lone high surrogate is U+FFFD",
         u"\xD83D"
         u"a",
         "\xEF\xBF\xBD"
         "a"},
        {"a lone low surrogate is dropped",
         u"\xDE00"
         u"a",
         "a"},
        {"the 257th unit is ignored", std::u16string(257, u'z'), std::string(256, 'z')},
        {"a pair that does not fit is dropped whole", std::u16string(255, u'z') + pair,
         std::string(255, 'z')},
    };
    for (size_t i = 0; i < std::size(cases); ++i) {
        PopupDialog::Content fresh = content;
        // A fresh id for each case empties the field again; with the same id the text of the
        // previous case would remain.
        fresh.id = 100 + i;
        dialog.setContent(&fresh);
        for (char16_t unit : cases[i].typed)
            EXPECT_TRUE(dialog.typeChar(unit)) << cases[i].name;
        dialog.answer(-1);
        std::optional<PopupDialog::Answer> answer = dialog.takeAnswer();
        ASSERT_TRUE(answer);
        ASSERT_EQ(answer->edits.size(), 1u);
        EXPECT_EQ(answer->edits[0].text, cases[i].answer) << cases[i].name;
    }
    content.items.erase(content.items.begin() + EditItem);
    content.id = 7;
    dialog.setContent(&content);
    EXPECT_FALSE(dialog.typeChar(u'a')) << "no edit field";
}

TEST_F(PopupDialogTest, TheSameContentKeepsTicksAndTextANewOneResetsThem)
{
    PopupDialog::Content content = samplePopup();
    dialog.setContent(&content);
    frame(900, 700);
    clickItem(CheckItem);
    // No click is needed before typing, as the edit field has the focus from the start, and the
    // character goes in at the end.
    type(u"!");
    PopupDialog::Content again = samplePopup();
    again.items[0].text = "changed, but the same popup";
    // The id is still 1, so the new content is ignored as a whole: ticks and typed text survive,
    // and so does the old item text.
    dialog.setContent(&again);
    EXPECT_TRUE(dialog.checkBit(CheckItem));
    EXPECT_EQ(dialog.editText(EditItem), L"Name!");
    EXPECT_EQ(dialog.content().items[0].text, "A text line");
    PopupDialog::Content other = samplePopup(2);
    dialog.setContent(&other);
    EXPECT_FALSE(dialog.checkBit(CheckItem));
    EXPECT_EQ(dialog.editText(EditItem), L"Name");
}

TEST_F(PopupDialogTest, AManyItemListScrollsAndHidesWhatIsScrolledOut)
{
    PopupDialog::Content content;
    content.id = 9;
    for (int i = 0; i < 40; ++i)
        content.items.push_back(item(PopupDialog::Check, "Box " + std::to_string(i), 0));
    content.okButton = 1;
    dialog.setContent(&content);
    frame(900, 400);
    // Enough room for a full wheel step of 108, so that the step checked below is not cut short by
    // the end of the list.
    ASSERT_GT(dialog.maxScroll(), 300.0f);
    const PopupDialog::Rect box = dialog.box();
    const int mx = int(box.x0) + 40, my = int(dialog.listArea().y0) + 10;
    EXPECT_FALSE(dialog.wheel(2, 2, -120)) << "outside the box the map zooms";
    EXPECT_TRUE(dialog.wheel(mx, my, -120));
    // One notch of -120 scrolls down by 108.
    EXPECT_EQ(dialog.scroll(), 108);
    EXPECT_TRUE(dialog.wheel(mx, my, 120 * 2));
    // Two notches up would be 216, but scrolling stops at the top.
    EXPECT_EQ(dialog.scroll(), 0);
    dialog.wheel(mx, my, -120 * 100);
    EXPECT_EQ(dialog.scroll(), dialog.maxScroll());
    // The rectangles follow the new scroll position only once the dialog is drawn again.
    frame(900, 400);
    const PopupDialog::Rect first = dialog.itemRects()[0];
    // Items out of view get an empty rectangle, so a click on the list cannot reach them.
    EXPECT_EQ(first.x1, 0) << "the first box is scrolled out";
    dialog.hover(mx, my);
    EXPECT_GT(dialog.hovered(), 0);
    dialog.click(mx, my);
    EXPECT_FALSE(dialog.checkBit(0));
    // The click must tick the item now under the pointer, not the one that was there before
    // scrolling.
    EXPECT_TRUE(dialog.checkBit(size_t(dialog.hovered())));
}

TEST_F(PopupDialogTest, PictureShowsTheMarksTheFieldAndTheButton)
{
    PopupDialog::Content content = samplePopup();
    dialog.setContent(&content);
    frame(900, 700);
    clickItem(CheckItem);
    clickItem(EditItem);
    type(u"d");
    const PopupDialog::Rect& check = dialog.itemRects()[CheckItem];
    // Hovering only marks the item; its help text is fetched by index and painted in the next
    // frame, which is why the frame comes after it.
    dialog.hover(int(check.x0) + 40, int(check.y0) + 10);
    std::vector<uint8_t> pixels = frame(900, 700, [](int index) {
        return index == CheckItem ? std::string("Ticks <b>the box</b>") : std::string();
    });
    const auto folder = std::filesystem::path(VRN_BUILD_DIR) / "gallery";
    std::filesystem::create_directories(folder);
    // Leaves the picture in the build folder for viewing; the checks below use the pixels in
    // memory.
    writePng(folder / "popup_dialog.png", pixels, 900, 700);

    auto at = [&](float x, float y) { return pixel(pixels, 900, int(x), int(y)); };
    // Each channel is the fraction times 255, in blue, green, red order: 0.49 gives 125 and 0.83
    // gives 212.
    const auto hot = bgra(125, 212, 255, 255); // rgb (1.0, 0.83, 0.49)
    const PopupDialog::Rect& radio = dialog.itemRects()[RadioA];
    EXPECT_THAT(at(radio.x0 + 9, radio.y0 + 13), NearBgra(hot)) << "the chosen radio's dot";
    const PopupDialog::Rect& other = dialog.itemRects()[RadioB];
    // Index 2 is red, which would be 255 if the dot were drawn.
    EXPECT_LT(at(other.x0 + 9, other.y0 + 13)[2], 60) << "an empty ring";
    EXPECT_THAT(at(check.x0 + 9, check.y0 + 13), NearBgra(hot)) << "the ticked box";
    const PopupDialog::Rect& edit = dialog.itemRects()[EditItem];
    // The field's fill over the frame's: rgb (0.09, 0.11, 0.2) at 0.95.
    const auto field = at(edit.x1 - 20, edit.y0 + 10);
    // Blue is 0.2 * 255 * 0.95 = 48.5, and the 5 percent of the colour beneath brings it to about
    // 50.
    EXPECT_NEAR(field[0], 50, 4);
    EXPECT_NEAR(field[2], 23, 4);
    const PopupDialog::Rect& ok = dialog.okRect();
    const auto button = at(ok.x0 + 10, ok.y1 - 6);
    EXPECT_NEAR(button[0], 54, 4) << "the OK button's fill, rgb (0.13, 0.16, 0.22) at 0.95";
    // The help box sits left of the dialog, the tip's text is light.
    int brightest = 0;
    // Taking the brightest green value over an area avoids depending on where exactly the letters
    // fall. The box starts at x = 252 here, so the area runs from 12 to 231 and stays inside the
    // picture.
    for (int y = int(check.y0) - 10; y < int(check.y0) + 20; ++y)
        for (int x = int(dialog.box().x0) - 240; x < int(dialog.box().x0) - 20; ++x)
            brightest = std::max(brightest, at(float(x), float(y))[1]);
    EXPECT_GT(brightest, 200) << "the help text";
}

} // namespace
