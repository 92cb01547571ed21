/*
 * Keeps a flat list of screen items, finds which of them lies under the pointer, and paints them
 * in list order, so a later item covers an earlier one. setItems takes a new list and brings what
 * is tied to list positions into step with it: the kept layouts and looks, the minimap, the
 * hovered and the pressed item. paint then wraps each item in an ItemContext and hands it to the
 * method for its kind, which uses the theme's skins where they exist and plain rectangles and
 * lines where they don't. Text layouts and theme looks stay in kept_ between frames, at the item's
 * own index, so that array and the list must have the same length.
 */
#include "ui/screen_layer.hpp"

#include "platform/text.hpp"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cwctype>

namespace vrn::ui {

namespace {

// The built-in looks' colours.
constexpr Rgb dark{0.05f, 0.06f, 0.09f};
constexpr Rgb gold{0.78f, 0.64f, 0.36f};
constexpr Rgb textColour{0.93f, 0.93f, 0.90f};
constexpr Rgb highlight{1.0f, 0.9f, 0.6f};
constexpr Rgb listColour{0.08f, 0.10f, 0.15f};
constexpr Rgb buttonColour{0.12f, 0.14f, 0.20f};
constexpr Rgb buttonHot{0.22f, 0.27f, 0.36f};
constexpr Rgb ticked{0.35f, 0.30f, 0.15f};
constexpr Rgb headerColour{0.10f, 0.11f, 0.15f};
constexpr Rgb headerText{1.0f, 0.9f, 0.65f};
constexpr Rgb selection{0.25f, 0.30f, 0.42f};
constexpr Rgb endTurnColour{0.85f, 0.85f, 0.80f};
constexpr Rgb wood{0.33f, 0.20f, 0.10f};
constexpr Rgb knot{0.76f, 0.64f, 0.40f};
constexpr Rgb grey{0.5f, 0.5f, 0.5f};
constexpr Rgb black{0, 0, 0};
// The ground of a screen that takes the whole window.
constexpr Rgb backdrop{0.07f, 0.08f, 0.10f};

// Labels, cells and headers are one line however long (a text's own line breaks aside): wider than any
// window, so nothing wraps, and what runs past the item's screen is clipped there.
constexpr float oneLine = 1 << 24;

// The item's colour fields count only while hasColour is set; otherwise each kind of item brings
// its own default.
Rgb itemColour(const UiItem& item, const Rgb& fallback)
{
    return item.hasColour ? Rgb{item.colour[0], item.colour[1], item.colour[2]} : fallback;
}

// compare cuts the length down to what the text has, so a text shorter than the prefix is simply
// unequal and nothing is read past its end.
bool startsWith(const std::string& text, std::string_view prefix)
{
    return text.compare(0, prefix.size(), prefix) == 0;
}

// The size test has to come first: with a shorter text the subtraction would wrap round to a huge
// position and compare would throw.
bool endsWith(const std::string& text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

// ---- the list and hit tests ----

Theme* ScreenLayer::loadedTheme() const
{
    // theme_ points to an owning pointer that may itself be empty, and a theme that exists may not
    // be loaded yet. In all three cases the result is null, which callers take as the sign to use
    // their plain look.
    return theme_ && *theme_ && (*theme_)->loaded() ? theme_->get() : nullptr;
}

// Gathers the font sizes and the skins that don't depend on an item's style. Skins that do depend
// on it are looked up per item through keptLook.
void ScreenLayer::takeSkins(Theme& theme)
{
    skinsReady_ = true;
    // The paint methods use entry 1 for headers, 2 for buttons, cells, small labels and the help
    // box, and 3 for other text.
    for (int t = 0; t < 5; ++t)
        fontSizes_[t] = theme.font(t).size;
    const std::string button = "QRX_CtrlTheme_Bitmap_Control_Button_Skin_Default";
    const std::string buttonRollover = "QRX_CtrlTheme_Bitmap_Control_Button_Skin_Rollover";
    const std::string combo = "QRX_Control_StandardComboBox_Style";
    tooltipSkin_ = theme.skinLayers("QRX_Control_StandardToolTip_Style",
                                    "QRX_CtrlTheme_Bitmap_Control_ToolTip_Skin_Inner_Default");
    // In the pairs for combo items, popup buttons and grips, the last index is 0 for the resting
    // look and 1 for the look under the pointer.
    comboItemSkins_[0] =
        theme.skinLayers(combo, "QRX_CtrlTheme_Bitmap_Control_ComboBox_Skin_ViewItem_Default");
    comboItemSkins_[1] =
        theme.skinLayers(combo, "QRX_CtrlTheme_Bitmap_Control_ComboBox_Skin_ViewItem_Rollover");
    const std::string popupButton = "SF_CtrlTheme_Tarq_Control_ComboBox_Standard_PopupButton_Style";
    popupButtonSkins_[0] = theme.skinLayers(popupButton, button);
    popupButtonSkins_[1] = theme.skinLayers(popupButton, buttonRollover);
    tableSkin_ = theme.skinLayers("SF_CtrlTheme_Tarq_Control_ComboBox_Standard_PopupBoxTable_Style",
                                  "QRX_CtrlTheme_Bitmap_Control_Table_Skin_Inner_Default");
    tableBorderSkin_ =
        theme.skinLayers("SF_CtrlTheme_Tarq_Control_ComboBox_Standard_PopupBoxTableBorder_Style",
                         "QRX_CtrlTheme_Bitmap_Control_Border_Skin_Full_Default");
    popupSelectSkin_ = theme.skinLayers(combo, "QRX_CtrlTheme_Bitmap_Control_ComboBox_Skin_PopupItem_Select");
    const std::string scroll = "QRX_Control_StandardScroll_Style";
    // The first index of the shaft and grip skins is the direction, 0 for vertical and 1 for
    // horizontal, the same numbers paintScrollBar works out.
    shaftSkins_[0] = theme.skinLayers(scroll, "QRX_CtrlTheme_Bitmap_Control_Scroll_Skin_VShaft_Default");
    shaftSkins_[1] = theme.skinLayers(scroll, "QRX_CtrlTheme_Bitmap_Control_Scroll_Skin_HShaft_Default");
    gripSkins_[0][0] = theme.skinLayers("SF_CtrlTheme_Tarq_Control_Scroll_VGripButton_Style", button);
    gripSkins_[0][1] = theme.skinLayers("SF_CtrlTheme_Tarq_Control_Scroll_VGripButton_Style", buttonRollover);
    gripSkins_[1][0] = theme.skinLayers("SF_CtrlTheme_Tarq_Control_Scroll_HGripButton_Style", button);
    gripSkins_[1][1] = theme.skinLayers("SF_CtrlTheme_Tarq_Control_Scroll_HGripButton_Style", buttonRollover);
}

// Everything remembered by index refers to the old list, so it is cleared or matched again here.
// The hit test at the end needs the new items in place.
void ScreenLayer::setItems(std::vector<UiItem> items)
{
    uiItems_ = std::move(items);
    // Kept layouts carry no note of the text they were made from. Dropping them with the old list
    // is what stops an item from showing the text of its predecessor.
    kept_.assign(uiItems_.size(), KeptItem{});
    // The last minimap of the list is the one the screens' map items draw.
    minimap_ = -1;
    for (size_t i = 0; i < uiItems_.size(); ++i) {
        if (uiItems_[i].kind == UiItemKind::Minimap)
            minimap_ = int(i);
    }
    // Skins are taken once, at the first list that arrives with a loaded theme. Before that the
    // flag stays unset, so the next list tries again.
    if (!skinsReady_) {
        if (Theme* theme = loadedTheme())
            takeSkins(*theme);
    }
    // A button held down must survive a rebuild of the list, where its index may shift. It is
    // found again by kind, rectangle, texture and style; text is not compared, so a label that
    // changes during the press doesn't end it. Without a match pressed stays -1.
    if (pressed >= 0) {
        pressed = -1;
        for (size_t i = 0; i < uiItems_.size(); ++i) {
            const UiItem& item = uiItems_[i];
            if (item.kind == pressedItem.kind && item.x0 == pressedItem.x0 && item.y0 == pressedItem.y0 &&
                item.x1 == pressedItem.x1 && item.y1 == pressedItem.y1 &&
                item.texture == pressedItem.texture && item.style == pressedItem.style) {
                pressed = int(i);
                // The stored copy takes over the fields that were not compared, such as the new
                // text. Of several equal items the first one in the list is taken.
                pressedItem = item;
                break;
            }
        }
    }
    // A negative mouseX means there is no position to test. The hovered index then stays as it is
    // if the new list is long enough, and becomes -1 if not.
    if (mouseX < 0)
        hovered = hovered >= 0 && size_t(hovered) < uiItems_.size() ? hovered : -1;
    else
        hovered = itemAt(mouseX, mouseY);
}

// Walks from the last item to the first, the reverse of painting, so the topmost item answers
// first. An item that takes clicks wins, an opaque one that takes none blocks what lies under it,
// and others let the search go on. Disabled items are returned too; paint is what keeps them from
// looking hot.
int ScreenLayer::itemAt(int x, int y) const
{
    // Testing before the decrement lets the unsigned index reach 0 without wrapping: three items
    // give 2, 1, 0, and an empty list gives no round at all.
    for (size_t i = uiItems_.size(); i-- > 0;) {
        const UiItem& item = uiItems_[i];
        if (!item.contains(x, y))
            continue;
        if (item.takesClicks)
            return int(i);
        if (item.opaque)
            return -1;
    }
    return -1;
}

// Uses the same walk as itemAt, but asks for the kind before the click test, so a minimap that
// takes clicks itself still counts. Another clickable or opaque item above it hides it.
bool ScreenLayer::minimapAt(int x, int y) const
{
    for (size_t i = uiItems_.size(); i-- > 0;) {
        const UiItem& item = uiItems_[i];
        if (!item.contains(x, y))
            continue;
        if (item.kind == UiItemKind::Minimap)
            return true;
        if (item.takesClicks || item.opaque)
            return false;
    }
    return false;
}

// Tells whether the interface has something at this point. One covering item is enough, so the
// direction of the walk doesn't matter, and an item that doesn't cover leaves the question to the
// rest.
bool ScreenLayer::covers(int x, int y) const
{
    for (const UiItem& item : uiItems_) {
        if (!item.contains(x, y))
            continue;
        if (item.opaque)
            return true;
        switch (item.kind) {
        case UiItemKind::Panel:
            // Follows the choices of paintPanel: a theme look covers if it has an inner or a
            // border skin, and without a look the style's name decides. A panel that draws nothing
            // therefore leaves the point open.
            if (const Theme::PanelLook* look = panelLookOf(item)) {
                if (!look->inner.empty() || !look->border.empty())
                    return true;
            } else if (!isSeeThroughPanelStyle(item.style)) {
                return true;
            }
            break;
        // These kinds leave most of their rectangle unpainted, so they cover the point only when
        // they take clicks.
        case UiItemKind::Label:
        case UiItemKind::Text:
        case UiItemKind::Line:
        case UiItemKind::EndTurn:
        case UiItemKind::Separator:
            if (item.takesClicks)
                return true;
            break;
        default:
            return true;
        }
    }
    return false;
}

// The names of panels that draw nothing when the theme has no look for them. The search for
// "Empty" respects case and finds it anywhere in the name.
bool ScreenLayer::isSeeThroughPanelStyle(const std::string& style)
{
    return style == "PANEL_STYLE_EMPTY" || style == "PANEL_STYLE_EXTERNAL" ||
           style.find("Empty") != std::string::npos;
}

// The lookup for covers, which has an item but no index into kept_, so it asks the theme afresh at
// each call. Painting goes through the overload that takes an ItemContext.
const Theme::PanelLook* ScreenLayer::panelLookOf(const UiItem& item) const
{
    Theme* theme = loadedTheme();
    if (!theme || item.style.empty())
        return nullptr;
    return theme->panelSkin(item.style);
}

// Picks one character to stand for a button that has neither picture nor skin. Styles starting
// with BUTTON_STYLE_ or a digit give a sign by their ending or nothing. Other names lose their
// common parts and give their first remaining letter: "Button_HUDJumpNext_Style" shrinks to "Next"
// and gives N.
std::wstring ScreenLayer::buttonGlyph(const std::string& style)
{
    // The cast to uint8_t matters because isdigit and toupper are undefined for negative values,
    // which a plain char can hold for bytes outside ASCII.
    if (startsWith(style, "BUTTON_STYLE_") || (!style.empty() && std::isdigit(uint8_t(style[0])))) {
        if (endsWith(style, "PLUS"))
            return L"+";
        if (endsWith(style, "MINUS"))
            return L"-";
        if (endsWith(style, "LEFT"))
            return L"<";
        if (endsWith(style, "RIGHT"))
            return L">";
        return {};
    }
    std::string rest = style;
    // The longer HUD names must come before "HUD" itself. Were "HUD" removed first, "HUDJumpNext"
    // would leave "JumpNext" and the letter would be J. Each part is removed once at most, at its
    // first place.
    for (std::string_view part : {"Button_", "_Style", "HUDAdvisor", "HUDGlobe", "HUDJump", "HUD", "City"}) {
        if (const size_t at = rest.find(part); at != std::string::npos)
            rest.erase(at, part.size());
    }
    if (rest.empty())
        return {};
    return std::wstring(1, wchar_t(std::toupper(uint8_t(rest[0]))));
}

// ---- the frame ----

void ScreenLayer::paint(Painter& painter, const DrawMinimap& drawMinimap, double time,
                        const DrawItem& drawItem)
{
    const float W = painter.targetWidth(), H = painter.targetHeight();
    // This pointer goes into the list itself, so the list must not be replaced by a callback while
    // the frame is being painted.
    const UiItem* minimap = minimap_ >= 0 ? &uiItems_[size_t(minimap_)] : nullptr;
    for (size_t i = 0; i < uiItems_.size(); ++i) {
        const UiItem& item = uiItems_[i];
        // A disabled item is never hot, even with the pointer on it, and so it can't take the
        // pressed look either, which needs hot.
        const bool hot = int(i) == hovered && item.enabled;
        // Disabled items fade to 45 percent on top of their own alpha: an alpha of 0.8 gives 0.36.
        // Methods that use item.alpha instead of this value leave that fading out.
        const float a = (item.enabled ? 1.0f : 0.45f) * item.alpha;
        // The pop after painting hangs on the same flag, so each pushed clip is taken off again
        // before the next item.
        if (item.hasClip)
            painter.pushClip(item.clip[0], item.clip[1], item.clip[2], item.clip[3]);
        paintItem({painter, item, int(i), hot, a, time, W, H, minimap, drawMinimap, drawItem});
        if (item.hasClip)
            painter.popClip();
    }
    // The help box comes last and outside any item's clip, so it lies above the whole list.
    if (!helpText.empty())
        paintHelpBox(painter, W, H);
}

// Starts at the wished width and widens while the text is too tall for the room on its side of the
// anchor. The anchor is a corner of the box; the two extend flags say which one.
void ScreenLayer::paintHelpBox(Painter& painter, float W, float H)
{
    // Room is measured from the anchor to the window's edge in the direction the box grows. The
    // floor of 100 keeps an anchor close to the edge from forcing the box to its full width at
    // once.
    const float hAvail = std::max(100.0f, helpExtendsDown ? H - helpY : helpY);
    const float wAvail = std::max(helpWidth, helpExtendsRight ? W - helpX : helpX);
    float w = helpWidth;
    // The 20 taken from the width and the 10 added to the height are the margins, ten on each side
    // and five above and below, matching the offsets at which the text is drawn.
    const TextLayout* layout =
        &painter.layoutText(helpText, fontSizes_[2], false, std::max(1.0f, w - 20), true);
    float h = layout->height + 10;
    // Each round widens by half, up to the room there is: a width of 200 with room for 500 goes
    // 200, 300, 450, 500. At 500 the second condition fails, so the loop ends even if the text is
    // still too tall.
    while (h > hAvail && wAvail > w) {
        w = std::min(wAvail, w * 1.5f);
        layout = &painter.layoutText(helpText, fontSizes_[2], false, std::max(1.0f, w - 20), true);
        h = layout->height + 10;
    }
    const float x0 = helpExtendsRight ? helpX : helpX - w;
    const float top = helpExtendsDown ? helpY : helpY - h;
    // Moves the box back into the window: with a window height of 600, a box 150 high that would
    // start at 500 starts at 450. The inner max keeps the upper bound from going below 0, which
    // clamp requires, and a box taller than the window starts at the top.
    const float y0 = std::clamp(top, 0.0f, std::max(0.0f, H - h));
    if (!tooltipSkin_.empty()) {
        painter.drawSkin(tooltipSkin_, x0, y0, x0 + w, y0 + h, 1);
    } else {
        painter.fillRect(x0, y0, x0 + w, y0 + h, dark, 0.93f, 5);
        painter.strokeRect(x0, y0, x0 + w, y0 + h, gold, 0.6f, 5, 1);
    }
    if (painter.drawing())
        painter.drawText(*layout, x0 + 10, y0 + 5, textColour, 1, true);
}

// ---- helpers of the kinds ----

bool ScreenLayer::drawNamedImage(Painter& painter, const std::string& name, float x0, float y0, float x1,
                                 float y1, float alpha)
{
    // Without a cache, a name, a found image or a width there is nothing to draw, and false tells
    // the caller to use its substitute.
    const UiImage* image = imageCache_ && !name.empty() ? imageCache_->get(name) : nullptr;
    if (!image || image->width == 0)
        return false;
    painter.drawImage(image->textureKey, *image, image->width, image->height, 1, x0, y0, x1, y1, alpha);
    return true;
}

// Null when the index has no slot; the text is then drawn without anything being kept for it.
Painter::KeptText* ScreenLayer::keptOf(const ItemContext& c)
{
    return size_t(c.index) < kept_.size() ? &kept_[size_t(c.index)].text : nullptr;
}

// Gives the item's text as a single line, or null when there is nothing to draw, so callers need
// just one test. The layout is reused while size and weight are the same.
const TextLayout* ScreenLayer::laidOut(const ItemContext& c, float size, bool bold)
{
    Painter& painter = c.painter;
    const std::string& text = c.item.text;
    if (!painter.drawing() || text.empty())
        return nullptr;
    // The list stays the same from frame to frame: each item keeps its layout.
    KeptItem* kept = size_t(c.index) < kept_.size() ? &kept_[size_t(c.index)] : nullptr;
    const TextLayout* layout = nullptr;
    // Size and weight are compared but not the text, because setItems clears the slots with each
    // new list. layoutAgain may still come back empty, and then the text is laid out anew.
    if (kept && kept->size == size && kept->bold == bold)
        layout = painter.layoutAgain(kept->text.layout);
    if (!layout) {
        // wide_ is a buffer shared with paintMultiline, and its content lasts until the next
        // conversion.
        platform::wideFromUtf8(text, wide_);
        layout = &painter.layoutText(wide_, size, bold, oneLine, true, kept ? &kept->text.layout : nullptr);
        if (kept) {
            // Size and weight are stored together with the new layout; a slot that named one size
            // and held the layout of another would pass the test above.
            kept->size = size;
            kept->bold = bold;
        }
    }
    if (layout->glyphs.empty() && layout->images.empty() && layout->underlines.empty())
        return nullptr;
    return layout;
}

void ScreenLayer::drawItemText(const ItemContext& c, float y, float size, bool bold, const Rgb& colour)
{
    const TextLayout* layout = laidOut(c, size, bold);
    if (!layout)
        return;
    float x = c.item.x0;
    // Flag 4 centres, flag 2 aligns right, and neither means left; with both set, centring wins.
    // For an item from 100 to 300 and a text 50 wide, x is 175 centred and 250 on the right.
    if (c.item.flags & 4)
        x = (c.item.x0 + c.item.x1) / 2 - layout->width / 2;
    else if (c.item.flags & 2)
        x = c.item.x1 - layout->width;
    c.painter.drawText(*layout, x, y, colour, c.a, true, keptOf(c));
}

// Remembers the theme's look for an item's style, so the search by name is not repeated in each
// frame. find does the search and differs between the kinds of look.
template <class Look, class Find> const Look* ScreenLayer::keptLook(const ItemContext& c, Find find)
{
    Theme* theme = loadedTheme();
    if (!theme)
        return nullptr;
    // With no slot to remember it in, the look is searched for at each call.
    if (size_t(c.index) >= kept_.size())
        return find(*theme, c.item.style);
    // Each kind of item has one kind of look: the item's kind says what look points to.
    KeptItem& kept = kept_[size_t(c.index)];
    // lookFound is separate from the pointer so that a style the theme doesn't know is remembered
    // as null and not searched again. A changed generation forces a new search, so a pointer got
    // from an earlier state of the theme is not used.
    if (!kept.lookFound || kept.lookGeneration != theme->generation()) {
        kept.look = find(*theme, c.item.style);
        kept.lookFound = true;
        kept.lookGeneration = theme->generation();
    }
    return static_cast<const Look*>(kept.look);
}

// An empty style gives null without asking the theme, and that null is kept like any other result.
const Theme::PanelLook* ScreenLayer::panelLookOf(const ItemContext& c)
{
    return keptLook<Theme::PanelLook>(c, [](Theme& theme, const std::string& style) {
        return style.empty() ? nullptr : theme.panelSkin(style);
    });
}

const Theme::ButtonLook* ScreenLayer::buttonLookOf(const ItemContext& c)
{
    return keptLook<Theme::ButtonLook>(c, [](Theme& theme, const std::string& style) {
        return style.empty() ? nullptr : theme.buttonLook(style);
    });
}

// Unlike the panel and button lookups, this one passes an empty style on to the theme as well.
const Theme::ProgressLook* ScreenLayer::progressLookOf(const ItemContext& c)
{
    return keptLook<Theme::ProgressLook>(
        c, [](Theme& theme, const std::string& style) { return theme.progressLook(style); });
}

// Returns true as soon as there is a look, even if it has no picture, so callers draw their plain
// box only when the theme doesn't know the style.
bool ScreenLayer::drawButtonSkin(Painter& painter, const UiItem& item, const Theme::ButtonLook* look,
                                 int index, bool hot, bool toggled)
{
    if (!look)
        return false;
    // Looks 0 to 3 are resting, hot, pressed and disabled, and 4 to 7 are the same for a toggled
    // button. A toggled button held under the pointer gets 4 + 2 = 6. Pressed needs the pointer on
    // the button, so sliding off while holding brings back the resting look.
    const int base = toggled ? 4 : 0;
    int s = base;
    if (!item.enabled)
        s = base + 3;
    else if (hot && index == pressed)
        s = base + 2;
    else if (hot)
        s = base + 1;
    // A look may lack some states. State 6 falls back to 4 and then to 0; the picture below makes
    // the same choice on its own, so skin and picture can come from different states.
    const Theme::Skin& skin = !look->skins[s].empty()      ? look->skins[s]
                              : !look->skins[base].empty() ? look->skins[base]
                                                           : look->skins[0];
    // The item's own alpha is used, without the fading of disabled items, since state 3 is there
    // to show that.
    painter.drawSkin(skin, item.x0, item.y0, item.x1, item.y1, item.alpha);
    const Theme::ImageRegion& image = look->images[s].picture      ? look->images[s]
                                      : look->images[base].picture ? look->images[base]
                                                                   : look->images[0];
    if (!image.picture)
        return true;
    const float width = item.x1 - item.x0, height = item.y1 - item.y0;
    const float pw = image.x1 - image.x0, ph = image.y1 - image.y0;
    // The picture shrinks to fit but is not enlarged: one of 64 by 32 in a button of 32 by 32 gets
    // scale 0.5 and becomes 32 by 16, eight below the top. The floor of 1 avoids dividing by an
    // empty size.
    const float scale = std::min({1.0f, width / std::max(1.0f, pw), height / std::max(1.0f, ph)});
    // Rounding puts the corner on a whole position after centring, which could otherwise fall on a
    // half.
    const float left = std::round((width - pw * scale) / 2 + item.x0);
    const float top = std::round((height - ph * scale) / 2 + item.y0);
    painter.drawSkinPicture(image, left, top, left + pw * scale, top + ph * scale, item.alpha);
    return true;
}

// ---- the kinds ----

void ScreenLayer::paintItem(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    switch (item.kind) {
    case UiItemKind::Panel:
        paintPanel(c);
        break;
    case UiItemKind::Image:
    case UiItemKind::Graphic:
        drawNamedImage(painter, item.texture, item.x0, item.y0, item.x1, item.y1, c.a);
        break;
    case UiItemKind::ImageButton:
        paintImageButton(c);
        break;
    case UiItemKind::Button:
    case UiItemKind::Dropdown:
    case UiItemKind::Edit:
        paintButton(c);
        break;
    case UiItemKind::CheckBox:
        paintCheckBox(c);
        break;
    case UiItemKind::Label:
    case UiItemKind::Text:
        paintText(c);
        break;
    case UiItemKind::Multiline:
        paintMultiline(c);
        break;
    case UiItemKind::Bar:
        paintBar(c);
        break;
    case UiItemKind::Line:
        // The two corners are the line's ends, so a line may run at a slant.
        painter.drawLine(item.x0, item.y0, item.x1, item.y1, itemColour(item, gold), item.alpha, 2);
        break;
    case UiItemKind::Header:
        paintHeader(c);
        break;
    case UiItemKind::Cell:
        paintCell(c);
        break;
    case UiItemKind::EndTurn:
        paintEndTurn(c);
        break;
    case UiItemKind::EndButton:
        paintEndButton(c);
        break;
    case UiItemKind::Minimap:
        // The callback may be empty. Its last argument is true for the item whose style marks it
        // as a screen's map.
        if (c.drawMinimap)
            c.drawMinimap(item.x0, item.y0, item.x1, item.y1, item.style == "__screenmap");
        break;
    case UiItemKind::Separator:
    case UiItemKind::Slider:
        paintRule(c);
        break;
    case UiItemKind::Flag:
        paintFlag(c);
        break;
    case UiItemKind::ScrollBar:
        paintScrollBar(c);
        break;
    case UiItemKind::Leaderhead:
    case UiItemKind::Model:
        paintModel(c);
        break;
    case UiItemKind::Movie:
        if (c.drawItem)
            c.drawItem(item);
        break;
    }
}

// Fonts 0 and 4 are bold. The smaller size applies to labels with font 1 or 2 but not to the Text
// kind, which stays at the size of font 3.
void ScreenLayer::paintText(const ItemContext& c)
{
    const UiItem& item = c.item;
    const Rgb& colour = item.takesClicks && c.hot ? highlight : textColour;
    const bool bold = item.font == 0 || item.font == 4;
    float size = fontSizes_[3];
    if (item.kind == UiItemKind::Label && (item.font == 1 || item.font == 2))
        size = fontSizes_[2];
    drawItemText(c, item.y0, size, bold, colour);
}

// Wraps at the item's width, unlike the one-line kinds, and lays the text out in each frame
// without using the item's slot. Items narrower than 20 wrap as if they were 20 wide.
void ScreenLayer::paintMultiline(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    if (!painter.drawing() || item.text.empty())
        return;
    const float size = item.font == 1 || item.font == 2 ? fontSizes_[2] : fontSizes_[3];
    const float width = item.x1 - item.x0;
    platform::wideFromUtf8(item.text, wide_);
    const TextLayout& layout = painter.layoutText(wide_, size, item.font == 0 || item.font == 4,
                                                  std::max(1.0f, std::max(width, 20.0f)), true);
    painter.drawText(layout, item.x0, item.y0, textColour, c.a, true);
}

// Just the right-align flag is looked at here; other headers start at the left. The text keeps a
// margin of 4 on the side it leans to.
void ScreenLayer::paintHeader(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    painter.fillRect(item.x0, item.y0, item.x1, item.y1, headerColour, 0.9f, 0);
    if (const TextLayout* layout = laidOut(c, fontSizes_[1], true)) {
        const float x = item.flags & 2 ? item.x1 - 4 - layout->width : item.x0 + 4;
        painter.drawText(*layout, x, item.y0 + 2, headerText, 1, true, keptOf(c));
    }
}

// The end-of-turn text, centred on the screen and pulsing.
void ScreenLayer::paintEndTurn(const ItemContext& c)
{
    // The opacity swings between 0.2 and 1.0, once in about 2.1 units of the given time. The item
    // supplies just the height; the sideways position comes from the window's width.
    if (const TextLayout* layout = laidOut(c, fontSizes_[3], false))
        c.painter.drawText(*layout, c.W / 2 - layout->width / 2, c.item.y0 + 6, endTurnColour,
                           float(0.6 + 0.4 * std::sin(3 * c.time)), true, keptOf(c));
}

// A separator's line or a slider's track, across the middle of the item.
void ScreenLayer::paintRule(const ItemContext& c)
{
    const UiItem& item = c.item;
    const float ym = item.y0 + (item.y1 - item.y0) / 2;
    if (item.kind == UiItemKind::Separator)
        c.painter.drawLine(item.x0, ym, item.x1, ym, gold, 0.5f, 1);
    else
        c.painter.fillRect(item.x0, ym - 2, item.x1, ym + 2, gold, 0.6f, 2);
}

// A model or leaderhead drawn by the caller; when it draws none, the item's button picture stands in.
void ScreenLayer::paintModel(const ItemContext& c)
{
    const UiItem& item = c.item;
    // An absent callback and one that returns false are treated alike: both lead to the picture
    // below.
    if (c.drawItem && c.drawItem(item))
        return;
    const float width = item.x1 - item.x0, height = item.y1 - item.y0;
    // The picture fills the largest square that fits, up to 192: an item of 300 by 120 gets one of
    // 120, centred.
    const float s = std::min({width, height, 192.0f});
    const float cx = (item.x0 + item.x1) / 2, cy = (item.y0 + item.y1) / 2;
    drawNamedImage(c.painter, item.button, cx - s / 2, cy - s / 2, cx + s / 2, cy + s / 2, c.a);
}

// The order of the tests decides the look: first the two special styles, then the theme's skin,
// then the styles that draw nothing, and last a plain box.
void ScreenLayer::paintPanel(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    const float width = item.x1 - item.x0, height = item.y1 - item.y0;
    // Written as a negated comparison so that a width or height that is not a number is turned
    // away along with zero and negative ones.
    if (!(width > 0) || !(height > 0))
        return;
    if (item.style == "__backdrop") {
        painter.fillRect(item.x0, item.y0, item.x1, item.y1, backdrop, 1, 0);
        return;
    }
    if (item.style == "__droplist") {
        // One of the two skins is enough to take this path, so the plain box is the substitute for
        // having neither.
        if (!tableSkin_.empty() || !tableBorderSkin_.empty()) {
            painter.drawSkin(tableSkin_, item.x0, item.y0, item.x1, item.y1, 1);
            painter.drawSkin(tableBorderSkin_, item.x0, item.y0, item.x1, item.y1, 1);
        } else {
            painter.fillRect(item.x0, item.y0, item.x1, item.y1, listColour, 0.95f, 2);
            painter.strokeRect(item.x0, item.y0, item.x1, item.y1, gold, 0.8f, 2, 1);
        }
        return;
    }
    if (const Theme::PanelLook* look = panelLookOf(c)) {
        painter.drawSkin(look->inner, item.x0, item.y0, item.x1, item.y1, item.alpha);
        painter.drawSkin(look->border, item.x0, item.y0, item.x1, item.y1, item.alpha);
        return;
    }
    // Asked after the theme, so a style with such a name is still drawn if the theme has a look
    // for it.
    if (isSeeThroughPanelStyle(item.style))
        return;
    // A panel gets a ground only below 30 percent of the window's area; a larger one gets just its
    // frame, and what lies under it stays visible. In a window of 1000 by 800 the limit is 240000,
    // so 500 by 400 is filled and 600 by 500 is not.
    if (c.W * 0.3f * c.H > width * height)
        painter.fillRect(item.x0, item.y0, item.x1, item.y1, itemColour(item, dark), c.a * 0.8f, 4);
    painter.strokeRect(item.x0, item.y0, item.x1, item.y1, gold, c.a * 0.45f, 4, 1);
}

// Tries the item's own picture, then the theme's skin, then a plain box with a character from
// buttonGlyph. The picture has no hot version, so a frame shows the pointer there.
void ScreenLayer::paintImageButton(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    const float width = item.x1 - item.x0, height = item.y1 - item.y0;
    if (drawNamedImage(painter, item.texture, item.x0, item.y0, item.x1, item.y1, c.a)) {
        if (c.hot)
            painter.strokeRect(item.x0, item.y0, item.x1, item.y1, highlight, 1, 3, 2);
        return;
    }
    // The skin is tried before the width is looked at, so the width test guards just the plain
    // box.
    if (drawButtonSkin(painter, item, buttonLookOf(c), c.index, c.hot, item.state) || !(width > 0))
        return;
    painter.fillRect(item.x0, item.y0, item.x1, item.y1, dark, c.a * 0.85f, 4);
    painter.strokeRect(item.x0, item.y0, item.x1, item.y1, c.hot ? highlight : gold, c.a * 0.8f, 4, 1);
    painter.drawTextLine(buttonGlyph(item.style), (item.x0 + item.x1) / 2, item.y0 + height / 2 - 8, 13,
                         textColour, c.a, true, 1, true);
}

void ScreenLayer::paintButton(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    const float width = item.x1 - item.x0, height = item.y1 - item.y0;
    // Dropdowns and edit fields get no look here, so drawButtonSkin returns false for them and
    // their ground is chosen below.
    const Theme::ButtonLook* buttonLook = item.kind == UiItemKind::Button ? buttonLookOf(c) : nullptr;
    const bool skinned = drawButtonSkin(painter, item, buttonLook, c.index, c.hot, item.state);

    bool skinnedDropdown = false;
    // A skinned dropdown is two pieces, the field and a popup button at its right end. The button
    // takes a third of the width but at most 25: 20 of 60, and 25 of 120. At a width of 30 or less
    // the plain box is used.
    if (item.kind == UiItemKind::Dropdown && !comboItemSkins_[0].empty() && width > 30) {
        skinnedDropdown = true;
        const float bw = std::min(width / 3, 25.0f);
        const Theme::Skin& field =
            c.hot && !comboItemSkins_[1].empty() ? comboItemSkins_[1] : comboItemSkins_[0];
        painter.drawSkin(field, item.x0, item.y0, item.x1 - bw, item.y1, c.a);
        const Theme::Skin& button =
            c.hot && !popupButtonSkins_[1].empty() ? popupButtonSkins_[1] : popupButtonSkins_[0];
        painter.drawSkin(button, item.x1 - bw, item.y0, item.x1, item.y1, c.a);
    }
    if (!skinned && !skinnedDropdown) {
        painter.fillRect(item.x0, item.y0, item.x1, item.y1, c.hot ? buttonHot : buttonColour, c.a * 0.9f, 4);
        painter.strokeRect(item.x0, item.y0, item.x1, item.y1, c.hot ? highlight : gold, c.a * 0.8f, 4, 1);
    }

    float textX = item.x0 + 6;
    // The picture sits in a square as wide as the item is high: with a height of 24 it runs from 2
    // to 22 and the text starts at 26. If no picture is drawn, the text keeps its start at 6.
    if (drawNamedImage(painter, item.texture, item.x0 + 2, item.y0 + 2, item.x0 + height - 2, item.y1 - 2,
                       c.a))
        textX = item.x0 + height + 2;

    if (const TextLayout* layout = laidOut(c, fontSizes_[2], false)) {
        const float y = (height - layout->height) / 2 + item.y0;
        const Theme::ButtonLook* look = skinned ? buttonLook : nullptr;
        // Text colours use three of the look's states. Pressed and toggled buttons take the hot or
        // the resting one.
        const int state = !item.enabled ? 3 : c.hot ? 1 : 0;
        Rgb colour = textColour;
        float alpha = c.a;
        // The highlight colour is for buttons without a skin. A skinned button takes the theme's
        // colours if it has them and otherwise keeps the usual text colour, hot or not.
        if (item.takesClicks && c.hot && !look) {
            colour = highlight;
        } else if (look && look->hasTextColours) {
            colour = {look->textColour[state][0], look->textColour[state][1], look->textColour[state][2]};
            alpha = look->textAlpha[state];
            // The shadow belongs to the painter, not to this text, so it has to be set before
            // drawText and put back afterwards.
            painter.shadowColour = {look->textShadowColour[state][0], look->textShadowColour[state][1],
                                    look->textShadowColour[state][2]};
            painter.shadowAlpha = look->textShadowAlpha[state];
        }
        // Centring depends on the texture's name being empty, not on whether a picture was found.
        // A button that names a missing picture has its text at the left.
        const float x = item.kind == UiItemKind::Button && item.texture.empty()
                            ? (item.x0 + item.x1) / 2 - layout->width / 2
                            : textX;
        painter.drawText(*layout, x, y, colour, alpha, true, keptOf(c));
    }
    // Puts back the usual shadow, black at 0.8, whichever path was taken; without this the texts
    // of later items would be drawn with this button's shadow.
    painter.shadowColour = black;
    painter.shadowAlpha = 0.8f;

    // The skinned popup button already marks a dropdown, so the arrow is drawn on plain ones only.
    if (item.kind == UiItemKind::Dropdown && !skinnedDropdown && painter.drawing()) {
        const TextLayout& arrow = painter.layoutText(L"\u25BE", 13, false, oneLine, false);
        painter.drawText(arrow, item.x1 - 14, item.y0 + height / 2 - 9, textColour, c.a, true);
    }
    if (!skinned && width > 0 && item.text.empty() && item.texture.empty())
        painter.drawTextLine(buttonGlyph(item.style), (item.x0 + item.x1) / 2, item.y0 + height / 2 - 8, 12,
                             textColour, c.a, true, 1, true);
}

void ScreenLayer::paintCheckBox(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    const float height = item.y1 - item.y0;
    if (drawNamedImage(painter, item.texture, item.x0, item.y0, item.x1, item.y1, c.a)) {
        // The second picture is laid over the first to show the ticked state, so both stay visible
        // where the upper one is transparent.
        if (item.state && !item.texture2.empty())
            drawNamedImage(painter, item.texture2, item.x0, item.y0, item.x1, item.y1, c.a);
    } else if (!drawButtonSkin(painter, item, buttonLookOf(c), c.index, c.hot, item.state)) {
        painter.fillRect(item.x0, item.y0, item.x1, item.y1, item.state ? ticked : dark, c.a * 0.85f, 4);
        painter.strokeRect(item.x0, item.y0, item.x1, item.y1, gold, c.a * 0.8f, 4, 1);
        painter.drawTextLine(buttonGlyph(item.style), (item.x0 + item.x1) / 2, item.y0 + height / 2 - 8, 12,
                             textColour, c.a, true, 1, true);
    }
    // A skin's toggled look differs from its plain one by a shade: a box with a tick in it says which.
    if (item.texture.empty() && height >= 10) {
        // The box is 6 less than the item's height and at most 14: a height of 16 gives a box of
        // 10 with 3 above it, and a height of 30 gives 14 with 8 above.
        const float box = std::min(14.0f, height - 6), x0 = item.x0 + 4, y0 = item.y0 + (height - box) / 2;
        painter.fillRect(x0, y0, x0 + box, y0 + box, dark, c.a * 0.9f, 2);
        painter.strokeRect(x0, y0, x0 + box, y0 + box, item.state ? highlight : textColour, c.a, 2, 1.5f);
        if (item.state) {
            // The two strokes meet at the tick's lowest point. In a box of 10 they run from (2,
            // 5.5) to (4.2, 7.8) and on to (8.2, 2.2).
            painter.drawLine(x0 + box * 0.2f, y0 + box * 0.55f, x0 + box * 0.42f, y0 + box * 0.78f, highlight,
                             c.a, 2.2f);
            painter.drawLine(x0 + box * 0.42f, y0 + box * 0.78f, x0 + box * 0.82f, y0 + box * 0.22f,
                             highlight, c.a, 2.2f);
        }
    }
    // The ticked frame goes before the hot one, so a ticked box looks the same with the pointer on
    // it.
    if (item.state)
        painter.strokeRect(item.x0, item.y0, item.x1, item.y1, highlight, 0.9f, 3, 2);
    else if (c.hot)
        painter.strokeRect(item.x0, item.y0, item.x1, item.y1, highlight, 0.7f, 3, 1.5f);
}

// Draws one stretch of a bar, given by its start and its length as fractions of the width. Several
// items with the same rectangle can thus form one bar in several colours, if the one starting at 0
// comes first.
void ScreenLayer::paintBar(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    const float width = item.x1 - item.x0;
    const float s = std::clamp(item.barStart, 0.0f, 1.0f);
    // Both ends are held within the bar: a start of 0.7 with a length of 0.5 fills from 0.7 to
    // 1.0.
    const float e = std::clamp(item.barStart + item.barPercent, 0.0f, 1.0f);
    const float fx0 = item.x0 + width * s, fx1 = item.x0 + width * e;
    const Rgb fill = itemColour(item, grey);
    Theme* theme = loadedTheme();
    const Theme::ProgressLook* look = theme ? progressLookOf(c) : nullptr;
    if (look) {
        // Only a stretch that starts at the left end draws the track. A later stretch would
        // otherwise paint over those before it.
        if (item.barStart <= 0) {
            painter.drawSkin(look->track, item.x0, item.y0, item.x1, item.y1, 1);
            painter.drawSkin(look->inner, item.x0, item.y0, item.x1, item.y1, 1);
        }
        if (item.barPercent > 0 && look->fillLeft.image.picture && fx1 > fx0) {
            const float rgb[3] = {fill.r, fill.g, fill.b};
            // The layer is copied into a reused buffer and given its tinted picture there, so the
            // theme's own look keeps its colour for other bars.
            fillSkin_.assign(1, look->fillLeft);
            // The item's alpha goes into the tint, which is why the skin is then drawn with 1.
            fillSkin_[0].image = theme->tintedRegion(look->fillLeft.image, rgb, item.alpha);
            // The skin is laid over the whole bar and cut to the stretch, so its picture isn't
            // squeezed into a short piece. On a bar 200 wide, a start of 0.25 and a length of 0.5
            // show the part from 50 to 150.
            painter.pushClip(fx0, item.y0, fx1, item.y1);
            painter.drawSkin(fillSkin_, item.x0, item.y0, item.x1, item.y1, 1);
            painter.popClip();
        }
        if (item.barBorder)
            painter.drawSkin(look->border, item.x0, item.y0, item.x1, item.y1, 1);
        return;
    }
    if (item.barStart <= 0)
        painter.fillRect(item.x0, item.y0, item.x1, item.y1, black, c.a * 0.55f, 2);
    if (item.barPercent > 0)
        painter.fillRect(fx0, item.y0, fx1, item.y1, fill, item.alpha, 1);
}

void ScreenLayer::paintCell(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    const float height = item.y1 - item.y0;
    // Rows of an open drop list: the pointer colours the ground, while the chosen row is told by
    // its text colour, so both can be seen at once.
    if (item.style == "__option") {
        if (c.hot) {
            if (!popupSelectSkin_.empty())
                painter.drawSkin(popupSelectSkin_, item.x0 + 2, item.y0, item.x1 - 2, item.y1, 1);
            else
                painter.fillRect(item.x0 + 2, item.y0, item.x1 - 2, item.y1, selection, 0.7f, 0);
        }
        if (const TextLayout* layout = laidOut(c, fontSizes_[2], false))
            painter.drawText(*layout, item.x0 + 8, (height - layout->height) / 2 + item.y0,
                             item.state ? highlight : textColour, c.a, true, keptOf(c));
        return;
    }
    // In other cells a selected row keeps its stronger ground under the pointer; the weaker one is
    // for hot rows that are not selected.
    if (item.state)
        painter.fillRect(item.x0, item.y0, item.x1, item.y1, selection, 0.7f, 0);
    else if (c.hot)
        painter.fillRect(item.x0, item.y0, item.x1, item.y1, selection, 0.4f, 0);
    float textX = item.x0 + 4;
    if (!item.texture.empty() && drawNamedImage(painter, item.texture, item.x0 + 2, item.y0 + 1,
                                                item.x0 + height - 1, item.y1 - 1, c.a))
        textX = item.x0 + height + 2;
    if (const TextLayout* layout = laidOut(c, fontSizes_[2], false)) {
        float x = textX;
        // Right alignment is tested before centring here, the other way round from drawItemText,
        // so a cell with both flags set goes right. Alignment also overrides the start after a
        // picture.
        if (item.flags & 2)
            x = item.x1 - 4 - layout->width;
        else if (item.flags & 4)
            x = (item.x0 + item.x1) / 2 - layout->width / 2;
        painter.drawText(*layout, x, (height - layout->height) / 2 + item.y0, textColour, c.a, true,
                         keptOf(c));
    }
}

// Draws a round lamp whose colour comes from the item's text, which is not itself shown: "Green"
// gives a pulsing green, and other texts give a steady red.
void ScreenLayer::paintEndButton(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    const float width = item.x1 - item.x0, height = item.y1 - item.y0;
    // An item without a size is placed beside the minimap, or near the window's lower right corner
    // if the list has none. A minimap with its corner at (800, 600) puts the centre at (778, 618),
    // with a radius of 15.
    const float cx = width > 0 ? (item.x0 + item.x1) / 2 : c.minimap ? c.minimap->x0 - 22 : c.W - 240;
    const float cy = height > 0 ? (item.y0 + item.y1) / 2 : c.minimap ? c.minimap->y0 + 18 : c.H - 140;
    const float r = width > 0 ? std::min(width, height) / 2 - 1 : 15;
    Rgb colour{0.75f, 0, 0};
    if (item.text == "Green") {
        const double p = 0.75 + 0.25 * std::sin(5 * c.time);
        // The green runs from 6/16 to 12/16 in steps of a sixteenth. The rounding limits the pulse
        // to seven colours, so recolouredRegion is not asked for a new one in each frame.
        colour = {0, float(std::round(p * 0.75 * 16) / 16), 0};
    }
    Theme* theme = loadedTheme();
    const Theme::ButtonLook* look = theme ? buttonLookOf(c) : nullptr;
    if (look && !look->skins[0].empty()) {
        // This has to be a copy, since the loop below replaces the picture in each layer; the look
        // belongs to the theme and must keep its own.
        Theme::Skin skin = c.hot && !look->skins[1].empty() ? look->skins[1] : look->skins[0];
        const float rgb[3] = {colour.r, colour.g, colour.b};
        for (Theme::SkinLayer& layer : skin)
            layer.image = theme->recolouredRegion(layer.image, rgb);
        painter.drawSkin(skin, cx - r, cy - r, cx + r, cy + r, item.alpha);
        return;
    }
    painter.fillCircle(cx, cy, r + 2, {0.05f, 0.05f, 0.05f}, 0.9f);
    painter.fillCircle(cx, cy, r, colour, 1);
    painter.strokeEllipse(cx, cy, r, r, c.hot ? highlight : gold, 1, c.hot ? 2 : 1.2f);
}

// The sizes are laid out for a flag 68 wide and scaled by k. The pole runs down to the item's
// lower edge, but the cloth's height follows from the width alone.
void ScreenLayer::paintFlag(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    const float width = item.x1 - item.x0;
    const float k = width / 68, cx = item.x0 + width / 2, y0 = item.y0;
    painter.fillRect(cx - 1.5f * k, y0 + 14 * k, cx + 1.5f * k, item.y1, wood, c.a, 0);
    painter.fillRect(item.x0 + 3 * k, y0 + 29 * k, item.x1 - 3 * k, y0 + 33 * k, wood, c.a, 1);
    painter.fillRect(cx - 7 * k, y0 + 27.5f * k, cx + 7 * k, y0 + 34.5f * k, knot, c.a, 3);
    // The edges of the cloth: for an item 136 wide k is 2, so it starts 12 from the left and 66
    // down, and ends 10 from the right and 220 down.
    const float l = item.x0 + 6 * k, t = y0 + 33 * k, r = item.x1 - 5 * k, b = y0 + 110 * k;
    // The colour goes on first, so it shows through transparent parts of the picture and fills the
    // cloth when there is none. The dark edges come after the picture to shade it.
    painter.fillRect(l, t, r, b, itemColour(item, grey), c.a, 0);
    drawNamedImage(painter, item.texture, l, t, r, b, c.a);
    painter.fillRect(l, t, l + 2 * k, b, black, c.a * 0.3f, 0);
    painter.fillRect(r - 2 * k, t, r, b, black, c.a * 0.3f, 0);
    painter.fillRect(l, b - 2 * k, r, b, black, c.a * 0.2f, 0);
    if (c.hot)
        painter.strokeRect(l, t, r, b, highlight, 0.8f, 0, 1.5f);
}

void ScreenLayer::paintScrollBar(const ItemContext& c)
{
    const UiItem& item = c.item;
    Painter& painter = c.painter;
    const float width = item.x1 - item.x0, height = item.y1 - item.y0;
    // The longer side gives the direction, and a square bar counts as vertical.
    const bool vertical = height >= width;
    const int direction = vertical ? 0 : 1;
    const float L = vertical ? height : width;
    // The grip is at least 20 long, so a very long list still leaves something to take hold of.
    const float tl = std::max(L * std::clamp(item.barPercent, 0.0f, 1.0f), 20.0f);
    // The lengthened grip must not run past the end. On a bar of 200, a share of 0.05 gives a grip
    // of 20, and a start of 0.95 would put it at 190, so it is held at 180.
    const float to = std::min(L - tl, L * std::clamp(item.barStart, 0.0f, 1.0f));
    const float tx0 = vertical ? item.x0 : item.x0 + to, ty0 = vertical ? item.y0 + to : item.y0;
    const float tx1 = vertical ? item.x1 : item.x0 + to + tl, ty1 = vertical ? item.y0 + to + tl : item.y1;
    if (!shaftSkins_[direction].empty())
        painter.drawSkin(shaftSkins_[direction], item.x0, item.y0, item.x1, item.y1, 1);
    else
        painter.fillRect(item.x0, item.y0, item.x1, item.y1, dark, 0.6f, 3);
    // Shaft and grip are tested separately, so a skinned shaft can carry a plain grip and the
    // reverse.
    if (!gripSkins_[direction][0].empty()) {
        const Theme::Skin& grip =
            c.hot && !gripSkins_[direction][1].empty() ? gripSkins_[direction][1] : gripSkins_[direction][0];
        painter.drawSkin(grip, tx0, ty0, tx1, ty1, 1);
    } else {
        painter.fillRect(tx0 + 2, ty0 + 2, tx1 - 2, ty1 - 2, c.hot ? highlight : gold, 0.8f, 3);
    }
}

} // namespace vrn::ui
