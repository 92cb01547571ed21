/*
 * Shows one popup at a time and gathers the user's answer to it. setContent resets marks, typed
 * texts and focus; draw then lays out the box and records the rectangles that hover and click
 * test, so no item of a new popup can be hit until it has been drawn once. Marks and texts live in
 * arrays indexed like the content's items. A button, OK, Enter or Escape leaves the result in
 * pending_ and sets answered_, after which no other answer, mark or typed character is taken until
 * new content is set.
 */
#include "ui/popup_dialog.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <cmath>

namespace vrn::ui {

namespace {

// Compared with typed units in typeChar, while Enter and Escape are codes given to key.
constexpr int keyBackspace = 8;
constexpr int keyEnter = 13;
constexpr int keyEscape = 27;
constexpr char16_t unitDelete = 127;
constexpr int wheelNotch = 120;
// A notch scrolls three rows of 36 pixels.
constexpr float wheelStep = 3 * 36;
constexpr float maxBoxWidth = 396;
constexpr float textInset = 21;
constexpr float buttonIcon = 28;
// The icon's 28 pixels and a gap of 5 before the text.
constexpr float buttonIconRoom = 33;
constexpr float markSpace = 30;
constexpr float helpWidth = 240;
constexpr float helpBoxWidth = 260;

const Rgb textColour{0.97f, 0.97f, 0.97f};
const Rgb hotColour{1.0f, 0.83f, 0.49f};
const Rgb goldColour{0.78f, 0.64f, 0.36f};
const Rgb frameFill{0.05f, 0.06f, 0.09f};

// A character beyond U+FFFF arrives as two UTF-16 units, a high half followed by a low one.
bool isHigh(wchar_t unit)
{
    return unit >= 0xD800 && unit <= 0xDBFF;
}

bool isLow(wchar_t unit)
{
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// Other kinds never become hovered_, so they take no clicks and show no help.
bool reactsToMouse(uint8_t kind)
{
    return kind == PopupDialog::Button || kind == PopupDialog::Radio || kind == PopupDialog::Check ||
           kind == PopupDialog::Edit;
}

} // namespace

// Setting the id that is already shown changes nothing, so repeated calls lose no marks, typed
// text or scroll position; changed items under the same id are not picked up either. Null hides
// the popup but leaves pending_ as it is.
void PopupDialog::setContent(const Content* content)
{
    if (content == nullptr) {
        if (shown_) {
            content_ = Content{};
            shown_ = false;
        }
        itemRects_.clear();
        hovered_ = -1;
        return;
    }
    if (shown_ && content->id == content_.id)
        return;
    content_ = *content;
    shown_ = true;
    const size_t count = content_.items.size();
    checks_.assign(count, false);
    edits_.assign(count, std::wstring());
    focused_ = -1;
    for (size_t i = 0; i < count; ++i) {
        const Item& item = content_.items[i];
        checks_[i] = item.checked != 0;
        if (item.kind == Edit) {
            edits_[i] = platform::wideFromUtf8(item.text);
            // The first edit field takes the keyboard, so typing works without a click.
            if (focused_ < 0)
                focused_ = int(i);
        }
    }
    itemRects_.clear();
    answered_ = false;
    scroll_ = 0;
    // hovered_ is -1 or an index, never -2, so the next drawHelp sees a change and fetches the
    // help anew, even when the mouse rests on the same index as in the last popup.
    helpItem_ = -2;
    okHovered_ = false;
    hovered_ = -1;
}

void PopupDialog::hover(int x, int y)
{
    mouseX_ = x;
    mouseY_ = y;
    hovered_ = -1;
    okHovered_ = false;
    if (!shown_)
        return;
    okHovered_ = content_.okButton && okRect_.contains(x, y);
    if (!listArea_.contains(x, y))
        return;
    for (size_t i = 0; i < itemRects_.size() && i < content_.items.size(); ++i)
        if (itemRects_[i].contains(x, y) && reactsToMouse(content_.items[i].kind))
            hovered_ = int(i);
}

// True for every click while a popup is shown, even one beside the box or after the answer.
bool PopupDialog::click(int x, int y)
{
    if (!shown_)
        return false;
    // Tests the click's own position, which may differ from that of the last mouse move.
    hover(x, y);
    if (answered_)
        return true;
    if (okHovered_) {
        answer(-1);
        return true;
    }
    if (hovered_ < 0)
        return true;
    const Item& item = content_.items[size_t(hovered_)];
    switch (item.kind) {
    case Button:
        answer(hovered_);
        break;
    case Radio:
        // The group is searched through the whole content, not just among neighbours. All its
        // marks are cleared before the clicked one is set, so clicking a marked radio leaves it
        // marked.
        for (size_t i = 0; i < content_.items.size(); ++i)
            if (content_.items[i].kind == Radio && content_.items[i].group == item.group)
                checks_[i] = false;
        checks_[size_t(hovered_)] = true;
        break;
    case Check:
        checks_[size_t(hovered_)] = !checks_[size_t(hovered_)];
        break;
    case Edit:
        focused_ = hovered_;
        break;
    default:
        break;
    }
    return true;
}

// Takes every key while a popup is shown. Enter counts as OK only when the popup has that button;
// Escape always works and carries no marks or texts.
bool PopupDialog::key(int code)
{
    if (!shown_)
        return false;
    if (code == keyEscape && !answered_) {
        Answer escaped;
        escaped.escaped = 1;
        pending_ = std::move(escaped);
        answered_ = true;
    } else if (code == keyEnter && content_.okButton && !answered_) {
        answer(-1);
    }
    return true;
}

// False when there is no field to type into. Control characters and units refused for lack of room
// still return true, though they change nothing.
bool PopupDialog::typeChar(char16_t unit)
{
    if (!shown_ || answered_ || focused_ < 0 || size_t(focused_) >= edits_.size())
        return false;
    std::wstring& text = edits_[size_t(focused_)];
    if (unit == keyBackspace) {
        // A pair goes as one character: half of it would be a broken character in the answer.
        if (!text.empty()) {
            const bool pair = text.size() >= 2 && isLow(text.back()) && isHigh(text[text.size() - 2]);
            text.resize(text.size() - (pair ? 2 : 1));
        }
        return true;
    }
    if (unit <= 31 || unit == unitDelete)
        return true;
    // With room for one more unit, a high half is refused; its low half then finds no high half at
    // the end of the text and is dropped as well.
    if (isHigh(unit)) {
        // Only with room for its low half: the cap never splits a pair.
        if (text.size() + 2 <= maxEditUnits)
            text.push_back(wchar_t(unit));
    } else if (isLow(unit)) {
        // The low half of a pair whose high half was taken; any other is dropped.
        if (!text.empty() && isHigh(text.back()) && text.size() < maxEditUnits)
            text.push_back(wchar_t(unit));
    } else if (text.size() < maxEditUnits) {
        text.push_back(wchar_t(unit));
    }
    return true;
}

// A button of -1 stands for OK. Every edit field is reported, touched or not, but marks only where
// they are set. The indices are the content's, in rising order.
void PopupDialog::answer(int button)
{
    Answer out;
    out.button = button;
    for (size_t i = 0; i < content_.items.size(); ++i) {
        const Item& item = content_.items[i];
        if (item.kind == Edit)
            // A lone surrogate becomes U+FFFD here: the answer keeps the rest of the text.
            out.edits.push_back(
                {int(i), platform::utf8FromWide(i < edits_.size() ? edits_[i] : std::wstring())});
        else if (i < checks_.size() && checks_[i])
            (item.kind == Radio ? out.chosen : out.checked).push_back(int(i));
    }
    pending_ = std::move(out);
    answered_ = true;
}

// A positive delta moves towards the top: from scroll_ 150 one notch of 120 gives 42, and a second
// stops at 0. The lower end, maxScroll_, is the one found by the last draw.
bool PopupDialog::wheel(int x, int y, int delta)
{
    if (!shown_ || !box_.contains(x, y))
        return false;
    scroll_ = std::clamp(scroll_ - float(delta) / wheelNotch * wheelStep, 0.0f, maxScroll_);
    hover(mouseX_, mouseY_);
    return true;
}

// Tried at each draw until the theme has loaded, and not again after that. Where a skin is empty
// or the button look is missing, the drawing code falls back to plain shapes.
void PopupDialog::takeLooks()
{
    if (looksReady_ || theme_ == nullptr || !*theme_ || !(*theme_)->loaded())
        return;
    Theme& theme = **theme_;
    windowSkin_ = theme.skinLayers("QRX_Control_DefaultWindow_Style",
                                   "QRX_CtrlTheme_Bitmap_Control_Window_Skin_Inner_Default");
    borderSkin_ = theme.skinLayers("SF_CtrlTheme_Tarq_Control_Window_NoTitleBar_InFrameBorder_Normal_Style",
                                   "QRX_CtrlTheme_Bitmap_Control_Border_Skin_Full_Default");
    tooltipSkin_ = theme.skinLayers("QRX_Control_StandardToolTip_Style",
                                    "QRX_CtrlTheme_Bitmap_Control_ToolTip_Skin_Inner_Default");
    okLook_ = theme.buttonLook("BUTTON_STYLE_STANDARD");
    bodySize_ = theme.font(4).size;
    itemSize_ = theme.font(3).size;
    helpSize_ = theme.font(2).size;
    looksReady_ = true;
}

// Null without a cache, without a name, or while the image has no width. Measuring and drawing
// both ask here, so a button without its icon gets no icon room in either.
const UiImage* PopupDialog::picture(const std::string& name) const
{
    const UiImage* image = imageCache_ && !name.empty() ? imageCache_->get(name) : nullptr;
    return image && image->width > 0 ? image : nullptr;
}

// The constants are the paddings drawItem draws with. A button is its text or the 28 pixel icon,
// whichever is taller, plus 8, so at least 36; a picture is 64 with 4 above and below. Unknown
// kinds take no room.
float PopupDialog::itemHeight(Painter& painter, const Item& item, float textWidth)
{
    const std::wstring text = platform::wideFromUtf8(item.text);
    auto laidHeight = [&](float width) {
        return text.empty() ? 0.0f
                            : painter.layoutText(text, itemSize_, false, std::max(1.0f, width), true).height;
    };
    switch (item.kind) {
    case Text:
        return laidHeight(textWidth) + 10;
    case Button:
        return std::max(laidHeight(textWidth - (picture(item.art) ? buttonIconRoom : 0)), buttonIcon) + 8;
    case Radio:
    case Check:
        return std::max(laidHeight(textWidth - markSpace) + 8, 26.0f);
    case Separator:
        return 12;
    case Image:
        return 72;
    case Edit:
        return 34;
    default:
        return 0;
    }
}

void PopupDialog::draw(Painter& painter, const std::function<std::string(int)>& help)
{
    if (!shown_)
        return;
    takeLooks();
    const float W = painter.targetWidth(), H = painter.targetHeight();
    // minBoxWidth wins on a narrow target, so the box may then be wider than W - 40.
    const float bw = std::max(std::min(W - 40, maxBoxWidth), minBoxWidth);
    const float tw = bw - 2 * textInset;
    // At its full width of 396 the box docks to the right from W 990 on: with W 1920, x0 is 1920 -
    // 20 - 396 = 1504. Narrower targets and popups without a title bar get it centred.
    const bool docked = W >= 2.5f * bw && !content_.noTitleBar;
    const float x0 = docked ? W - 20 - bw : std::floor((W - bw) / 2);
    const float topMargin = docked ? 80 : 30;

    std::vector<float> heights(content_.items.size());
    float sum = 0;
    for (size_t i = 0; i < content_.items.size(); ++i)
        sum += heights[i] = itemHeight(painter, content_.items[i], tw);
    const std::wstring body = platform::wideFromUtf8(content_.text);
    const float bh =
        body.empty() ? 0 : painter.layoutText(body, bodySize_, false, std::max(1.0f, tw), true).height + 10;
    const float oh = content_.okButton ? 34 : 0;
    // The list gets what margins, body and OK leave over. Docked with H 600, bh 50 and an OK
    // button that is at most 600 - 80 - 20 - 50 - 34 - 18 - 20 = 378; h is then 500 and the box
    // ends at 580, 20 above the target's edge. A longer list scrolls.
    const float lh = std::max(0.0f, std::min(sum, H - topMargin - 20 - bh - oh - 18 - 20));
    const float h = bh + 18 + lh + oh + 20;
    const float y0 = docked ? 80 : std::max(std::floor((H - h) / 2), 30.0f);
    box_ = {x0, y0, x0 + bw, y0 + h};

    // Opaque: what lies under the popup (the score list, the map's labels) must not read through its text,
    // and a theme's window may be see-through.
    if (windowSkin_.empty() && borderSkin_.empty()) {
        painter.fillRect(box_.x0, box_.y0, box_.x1, box_.y1, frameFill, 1, 8);
        painter.strokeRect(box_.x0, box_.y0, box_.x1, box_.y1, goldColour, 0.9f, 8, 1.5f);
    } else {
        painter.fillRect(box_.x0 + 2, box_.y0 + 2, box_.x1 - 2, box_.y1 - 2, frameFill, 1, 6);
        painter.drawSkin(windowSkin_, box_.x0, box_.y0, box_.x1, box_.y1, 1);
        painter.drawSkin(borderSkin_, box_.x0, box_.y0, box_.x1, box_.y1, 1);
    }

    float y = y0 + 18;
    if (!body.empty()) {
        if (painter.drawing())
            painter.drawText(painter.layoutText(body, bodySize_, false, std::max(1.0f, tw), true),
                             x0 + textInset, y, textColour, 1, true);
        y += bh;
    }

    listArea_ = {x0 + textInset - 4, y, x0 + bw - textInset + 4, y + lh};
    maxScroll_ = std::max(0.0f, sum - lh);
    // The target or the font sizes may have changed since the last draw, which could leave the old
    // position beyond the new end.
    scroll_ = std::clamp(scroll_, 0.0f, maxScroll_);
    painter.pushClip(listArea_.x0, listArea_.y0, listArea_.x1, listArea_.y1);
    itemRects_.assign(content_.items.size(), Rect{});
    const float left = x0 + textInset;
    // With a scroll bar the items end 31 pixels from the box's edge, clear of the thumb, which
    // covers 25 to 20.
    const float right = x0 + bw - textInset - (maxScroll_ > 0 ? 10 : 0);
    float iy = listArea_.y0 - scroll_;
    for (size_t i = 0; i < content_.items.size(); ++i) {
        const float height = heights[i];
        if (iy + height > listArea_.y0 && iy < listArea_.y1) {
            // Only the visible part reacts to the mouse. drawItem still gets the full top and
            // height, so an item scrolled halfway out is cut by the clip instead of squeezed.
            itemRects_[i] = {left, std::max(listArea_.y0, iy), right, std::min(listArea_.y1, iy + height)};
            drawItem(painter, content_.items[i], i, left, right, iy, height);
        }
        iy += height;
    }
    painter.popClip();

    if (maxScroll_ > 0) {
        // The thumb's share of the list height is the visible share of the items. With lh 200 and
        // sum 800 it is 50 high, and scroll_ 300 of 600 puts it 0.5 * 150 = 75 below the top. The
        // minimum of 24 keeps it visible in very long lists.
        const float thumb = std::max(lh * lh / sum, 24.0f);
        const float top = scroll_ / maxScroll_ * (lh - thumb) + listArea_.y0;
        painter.fillRect(x0 + bw - 25, top, x0 + bw - 20, top + thumb, goldColour, 0.6f, 2);
    }
    okRect_ = Rect{};
    if (content_.okButton) {
        // 24 pixels high, ending 20 above the box's bottom; with a gap of 10 above, that makes the
        // 34 reserved in oh.
        okRect_ = {x0 + textInset, y0 + h - 44, x0 + bw - textInset, y0 + h - 20};
        drawOkButton(painter);
    }
    // Drawn last and outside the list's clip, because the help box overlaps the popup and reaches
    // beyond it.
    drawHelp(painter, help, W, H);
}

void PopupDialog::drawItem(Painter& painter, const Item& item, size_t index, float left, float right,
                           float top, float height)
{
    // An edit field can be hovered too, but shows its focus instead of turning hot.
    const bool hot =
        int(index) == hovered_ && (item.kind == Button || item.kind == Radio || item.kind == Check);
    const Rgb& colour = hot ? hotColour : textColour;
    const std::wstring text = item.kind == Edit ? std::wstring() : platform::wideFromUtf8(item.text);
    auto drawLaid = [&](float x, float y, float width) {
        if (painter.drawing() && !text.empty())
            painter.drawText(painter.layoutText(text, itemSize_, false, std::max(1.0f, width), true), x, y,
                             colour, 1, true);
    };
    // The centre of the mark sits in the middle of the smallest row, 26 pixels, so beside a text
    // of several lines the mark stays near the top.
    const float cx = left + 9, cy = top + 13;
    switch (item.kind) {
    case Text:
        if (painter.drawing() && !text.empty())
            painter.drawTextBox(text, left, top + 4, right - left, itemSize_, false, colour, 1);
        break;
    case Button: {
        float start = left;
        if (const UiImage* icon = picture(item.art)) {
            // Rounded to whole pixels: a row 51 high at top 100 gives 11.5 + 100, rounded to 112.
            const float r = std::round((height - buttonIcon) / 2 + top);
            painter.drawImage(icon->textureKey, *icon, icon->width, icon->height, 1, left, r,
                              left + buttonIcon, r + buttonIcon, 1);
            start = left + buttonIconRoom;
        }
        if (painter.drawing() && !text.empty()) {
            const TextLayout& laid =
                painter.layoutText(text, itemSize_, false, std::max(1.0f, right - start), true);
            painter.drawText(laid, start, std::round((height - laid.height) / 2 + top), colour, 1, true);
        }
        break;
    }
    case Radio:
        painter.strokeEllipse(cx, cy, 7, 7, goldColour, 0.9f, 1.5f);
        if (checks_[index])
            painter.fillCircle(cx, cy, 4, hotColour, 1);
        drawLaid(left + 26, top + 4, right - left - markSpace);
        break;
    case Check:
        painter.strokeRect(cx - 7, cy - 7, cx + 7, cy + 7, goldColour, 0.9f, 2, 1.5f);
        if (checks_[index])
            painter.fillRect(cx - 4, cy - 4, cx + 4, cy + 4, hotColour, 1, 1);
        drawLaid(left + 26, top + 4, right - left - markSpace);
        break;
    case Separator:
        painter.drawLine(left, top + 6, right, top + 6, textColour, 0.3f, 1);
        break;
    case Image:
        if (const UiImage* image = picture(item.art)) {
            const float middle = (left + right) / 2;
            // Half the width that keeps the proportions at a height of 64: a 200 x 100 picture
            // gives 64, so it is drawn 128 x 64. A picture too wide for the row is narrowed to fit
            // while its height stays 64. The 1 guards against dividing by a zero height.
            const float half =
                std::min((right - left) / 2, float(image->width) * 32 / float(std::max(image->height, 1u)));
            painter.drawImage(image->textureKey, *image, image->width, image->height, 1, middle - half,
                              top + 4, middle + half, top + 68, 1);
        }
        break;
    case Edit: {
        const bool focused = int(index) == focused_;
        painter.fillRect(left, top + 4, right, top + 29, {0.09f, 0.11f, 0.2f}, 0.95f, 3);
        painter.strokeRect(left, top + 4, right, top + 29, {0.62f, 0.72f, 0.9f}, focused ? 0.95f : 0.6f, 3,
                           1);
        if (painter.drawing()) {
            // The caret is a bar after the last character, since typing and deleting happen only
            // at the end. The layout is plain and 4096 wide, so the text does not wrap at the
            // field's edge.
            const std::wstring typed = edits_[index] + (focused ? L"|" : L"");
            if (!typed.empty())
                painter.drawText(painter.layoutText(typed, itemSize_, false, 4096, false), left + 6,
                                 (25 - itemSize_ * 1.3f) / 2 + top + 4, textColour, 1, true);
        }
        break;
    }
    default:
        break;
    }
}

void PopupDialog::drawOkButton(Painter& painter)
{
    const int state = okHovered_ ? Theme::Rollover : Theme::Default;
    const Theme::Skin* skin = nullptr;
    // A look without a rollover skin keeps its default one under the mouse; the text colours below
    // still follow the rollover state.
    if (okLook_ != nullptr)
        skin = okHovered_ && !okLook_->skins[Theme::Rollover].empty() ? &okLook_->skins[Theme::Rollover]
                                                                      : &okLook_->skins[Theme::Default];
    const Rect& r = okRect_;
    if (skin != nullptr && !skin->empty()) {
        painter.drawSkin(*skin, r.x0, r.y0, r.x1, r.y1, 1);
    } else {
        painter.fillRect(r.x0, r.y0, r.x1, r.y1,
                         okHovered_ ? Rgb{0.24f, 0.31f, 0.44f} : Rgb{0.13f, 0.16f, 0.22f}, 0.95f, 5);
        painter.strokeRect(r.x0, r.y0, r.x1, r.y1, goldColour, 0.8f, 5, 1);
    }
    Rgb colour = textColour;
    float alpha = 1;
    if (okLook_ != nullptr && okLook_->hasTextColours) {
        const float* c = okLook_->textColour[state];
        colour = {c[0], c[1], c[2]};
        alpha = okLook_->textAlpha[state];
        const float* s = okLook_->textShadowColour[state];
        painter.shadowColour = {s[0], s[1], s[2]};
        painter.shadowAlpha = okLook_->textShadowAlpha[state];
    }
    if (painter.drawing()) {
        const TextLayout& laid = painter.layoutText(L"OK", itemSize_, false, 4096, false);
        // A line is taken as 1.3 times the font size: at size 14 that is 18.2, leaving 2.9 above
        // it in the 24 pixel button.
        painter.drawText(laid, (r.x0 + r.x1) / 2 - laid.width / 2, (24 - itemSize_ * 1.3f) / 2 + r.y0, colour,
                         alpha, true);
    }
    // The painter's shadow settings apply to all text drawn after this, so without the reset the
    // help text would take on the button's shadow.
    painter.shadowColour = {0, 0, 0};
    painter.shadowAlpha = 0.8f;
}

void PopupDialog::drawHelp(Painter& painter, const std::function<std::string(int)>& help, float W, float H)
{
    // The callback runs only when the hovered item changes, not at every draw; its text is kept in
    // between.
    if (hovered_ != helpItem_) {
        helpItem_ = hovered_;
        helpText_ = hovered_ < 0 || !help ? std::wstring() : platform::wideFromUtf8(help(hovered_));
    }
    if (helpText_.empty() || hovered_ < 0 || size_t(hovered_) >= itemRects_.size() || !painter.drawing())
        return;
    const TextLayout& laid = painter.layoutText(helpText_, helpSize_, false, helpWidth, true);
    const float th = laid.height + 10;
    // The help box is 260 wide and overlaps the popup's left edge by 16. Without room there it
    // goes to the right, ending at least 8 before the target's edge: with W 800 and the box from
    // 202 to 598, -42 is too far left, so tipX becomes min(532, 582) = 532.
    float tipX = box_.x0 - 244;
    if (tipX < 8)
        tipX = std::min(W - 268, box_.x0 + (box_.x1 - box_.x0) - 16);
    // Starts 10 above the item, moved up if needed to end 8 above the target's bottom. Help taller
    // than the target stays at 8, so its beginning shows.
    const float tipY =
        std::min(std::max(itemRects_[size_t(hovered_)].y0 - 10, 8.0f), std::max(H - th - 8, 8.0f));
    if (tooltipSkin_.empty()) {
        painter.fillRect(tipX, tipY, tipX + helpBoxWidth, tipY + th, frameFill, 0.95f, 6);
        painter.strokeRect(tipX, tipY, tipX + helpBoxWidth, tipY + th, goldColour, 0.6f, 6, 1);
    } else {
        painter.drawSkin(tooltipSkin_, tipX, tipY, tipX + helpBoxWidth, tipY + th, 1);
    }
    painter.drawText(laid, tipX + 10, tipY + 5, textColour, 1, true);
}

} // namespace vrn::ui
