#pragma once
// The window's keeper of the screens' display list: which item is under the mouse and which is pressed,
// the hit tests, and the painting of the list back to front with the theme's looks, then the help box.
#include "ui/image_cache.hpp"
#include "ui/painter.hpp"
#include "ui/theme.hpp"
#include "ui/ui_item.hpp"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace vrn::ui {

class ScreenLayer
{
public:
    // Draws the minimap into the rectangle; screenMap is set for a screen's own map.
    using DrawMinimap = std::function<void(float x0, float y0, float x1, float y1, bool screenMap)>;
    // Draws a leaderhead, model or movie item; false while it has nothing to show yet.
    using DrawItem = std::function<bool(const UiItem& item)>;

    ScreenLayer(ImageCache* imageCache, std::unique_ptr<Theme>* theme)
        : imageCache_(imageCache), theme_(theme)
    {}

    void setItems(std::vector<UiItem> items);
    // The item that would take a click at the point, or -1.
    int itemAt(int x, int y) const;
    // The screens hide the map at the point.
    // A minimap is the topmost item at the point that a click would reach: the click moves the camera.
    bool minimapAt(int x, int y) const;
    bool covers(int x, int y) const;
    void paint(Painter& painter, const DrawMinimap& drawMinimap, double time, const DrawItem& drawItem);

    static bool isSeeThroughPanelStyle(const std::string& style);
    const Theme::PanelLook* panelLookOf(const UiItem& item) const;
    static std::wstring buttonGlyph(const std::string& style);

    const std::vector<UiItem>& items() const { return uiItems_; }
    const float* fontSizes() const { return fontSizes_; }

    // Written by the window's mouse handling and the screens bridge.
    int hovered = -1;
    int pressed = -1;
    UiItem pressedItem;
    bool pressedLeft = false;
    int mouseX = -1;
    int mouseY = -1;
    std::wstring helpText;
    float helpX = 0;
    float helpY = 0;
    float helpWidth = 350;
    bool helpExtendsRight = true;
    bool helpExtendsDown = false;

private:
    // What the drawing of one item sees.
    struct ItemContext
    {
        Painter& painter;
        const UiItem& item;
        int index;
        bool hot;
        float a; // the item alpha: the field, dimmed when disabled
        double time;
        float W;
        float H;
        const UiItem* minimap;
        const DrawMinimap& drawMinimap;
        const DrawItem& drawItem;
    };

    Theme* loadedTheme() const;
    void takeSkins(Theme& theme);
    void paintItem(const ItemContext& c);
    void paintPanel(const ItemContext& c);
    void paintText(const ItemContext& c);
    void paintMultiline(const ItemContext& c);
    void paintHeader(const ItemContext& c);
    void paintEndTurn(const ItemContext& c);
    void paintRule(const ItemContext& c);
    void paintModel(const ItemContext& c);
    void paintImageButton(const ItemContext& c);
    void paintButton(const ItemContext& c);
    void paintCheckBox(const ItemContext& c);
    void paintBar(const ItemContext& c);
    void paintCell(const ItemContext& c);
    void paintEndButton(const ItemContext& c);
    void paintFlag(const ItemContext& c);
    void paintScrollBar(const ItemContext& c);
    void paintHelpBox(Painter& painter, float W, float H);

    bool drawNamedImage(Painter& painter, const std::string& name, float x0, float y0, float x1, float y1,
                        float alpha);
    void drawItemText(const ItemContext& c, float y, float size, bool bold, const Rgb& colour);
    bool drawButtonSkin(Painter& painter, const UiItem& item, const Theme::ButtonLook* look, int index,
                        bool hot, bool toggled);
    // The theme's looks of the item, found by its style name once for each theme; null without one.
    const Theme::PanelLook* panelLookOf(const ItemContext& c);
    const Theme::ButtonLook* buttonLookOf(const ItemContext& c);
    const Theme::ProgressLook* progressLookOf(const ItemContext& c);
    // The item's text laid out rich on one line, never wrapped, or null when it would be empty.
    const TextLayout* laidOut(const ItemContext& c, float size, bool bold);
    // What laidOut kept of the item's text, for the painter to draw it again as it was drawn before.
    Painter::KeptText* keptOf(const ItemContext& c);

    ImageCache* imageCache_;
    std::unique_ptr<Theme>* theme_;
    bool skinsReady_ = false;
    Theme::Skin tooltipSkin_;
    Theme::Skin comboItemSkins_[2];
    Theme::Skin popupButtonSkins_[2];
    Theme::Skin tableSkin_;
    Theme::Skin tableBorderSkin_;
    Theme::Skin popupSelectSkin_;
    Theme::Skin shaftSkins_[2];
    Theme::Skin gripSkins_[2][2];
    float fontSizes_[5] = {10, 12, 14, 16, 22};
    std::vector<UiItem> uiItems_;
    int minimap_ = -1; // index of the list's last minimap item
    // What each item's painting found before: the layout of its text as last laid out, found again without
    // converting or hashing the text, and its look in the theme of that generation.
    struct KeptItem
    {
        Painter::KeptText text;
        float size = -1;
        bool bold = false;
        bool lookFound = false;
        uint64_t lookGeneration = 0;
        const void* look = nullptr; // the look of the item's kind: panel, button or progress bar
    };
    // The item's look as kept, found anew by find when the theme changed since.
    template <class Look, class Find> const Look* keptLook(const ItemContext& c, Find find);
    std::vector<KeptItem> kept_;
    std::wstring wide_;    // reused for the UTF-16 form of item texts
    Theme::Skin fillSkin_; // reused for the tinted fill of progress bars
};

} // namespace vrn::ui
