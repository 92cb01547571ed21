#pragma once
// The modal dialog that shows the game's popups over the screens: its body text, a scrolling list of
// texts, buttons, radio buttons, check boxes, separators, pictures and edit fields, and an OK button. It
// takes the mouse, keys and typed text while it is shown and leaves one answer for the play loop to apply.
// The map window owns it, routes input to it and draws it after the screen layer; main thread only.
#include "ui/image_cache.hpp"
#include "ui/painter.hpp"
#include "ui/theme.hpp"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vrn::ui {

class PopupDialog
{
public:
    enum ItemKind : uint8_t
    {
        Text = 0,
        Button = 1,
        Radio = 2,
        Check = 3,
        Separator = 4,
        Image = 5,
        Edit = 6,
    };

    struct Item
    {
        uint8_t kind = Text;
        std::string text; // UTF-8; engine markup except for edit fields, whose text is the initial value
        std::string art;  // image-cache name of a button's icon or an image item's picture
        int group = 0;    // radio buttons: 1000 x control + group number
        uint8_t checked = 0;
    };

    struct Content
    {
        uint64_t id = 0; // the same id is the same popup
        std::string text;
        std::vector<Item> items;
        uint8_t okButton = 0;
        uint8_t noTitleBar = 0;
    };

    struct EditAnswer
    {
        int index = 0;
        std::string text; // UTF-8
        bool operator==(const EditAnswer&) const = default;
    };

    struct Answer
    {
        int button = -1; // -1 for OK, Enter or Esc, else the index of the clicked button item
        std::vector<int> chosen;
        std::vector<int> checked;
        std::vector<EditAnswer> edits;
        uint8_t escaped = 0;
    };

    struct Rect
    {
        float x0 = 0;
        float y0 = 0;
        float x1 = 0;
        float y1 = 0;
        bool contains(int x, int y) const
        {
            return x0 <= float(x) && float(x) < x1 && y0 <= float(y) && float(y) < y1;
        }
    };

    // Typed text longer than this (UTF-16 units) is refused.
    static constexpr size_t maxEditUnits = 256;
    // The dialog is never narrower than this, however narrow the window.
    static constexpr float minBoxWidth = 100;

    PopupDialog(ImageCache* imageCache, std::unique_ptr<Theme>* theme)
        : imageCache_(imageCache), theme_(theme)
    {}

    // Null hides the dialog; the content shown already (same id) changes nothing, so ticks and typed text
    // stay; another content starts afresh.
    void setContent(const Content* content);
    void hover(int x, int y);
    // Every click is the dialog's while it is shown.
    bool click(int x, int y);
    bool key(int code);
    bool typeChar(char16_t unit);
    void answer(int button);
    // A wheel turn over the box scrolls the list; false when the point is outside the box or nothing is
    // shown (the window then zooms the map).
    bool wheel(int x, int y, int delta);
    // help gives the UTF-8 help text of a content item by index; it may be empty.
    void draw(Painter& painter, const std::function<std::string(int)>& help);

    bool shown() const { return shown_; }
    bool answered() const { return answered_; }
    std::optional<Answer> takeAnswer()
    {
        std::optional<Answer> out = std::move(pending_);
        pending_.reset();
        return out;
    }
    const Content& content() const { return content_; }
    const Rect& box() const { return box_; }
    const Rect& listArea() const { return listArea_; }
    const Rect& okRect() const { return okRect_; }
    const std::vector<Rect>& itemRects() const { return itemRects_; }
    int hovered() const { return hovered_; }
    int focused() const { return focused_; }
    float scroll() const { return scroll_; }
    float maxScroll() const { return maxScroll_; }
    bool checkBit(size_t item) const { return item < checks_.size() && checks_[item]; }
    const std::wstring& editText(size_t item) const { return edits_.at(item); }

private:
    void takeLooks();
    float itemHeight(Painter& painter, const Item& item, float textWidth);
    void drawItem(Painter& painter, const Item& item, size_t index, float left, float right, float top,
                  float height);
    void drawOkButton(Painter& painter);
    void drawHelp(Painter& painter, const std::function<std::string(int)>& help, float W, float H);
    const UiImage* picture(const std::string& name) const;

    ImageCache* imageCache_;
    std::unique_ptr<Theme>* theme_;
    bool looksReady_ = false;
    Theme::Skin windowSkin_;
    Theme::Skin borderSkin_;
    Theme::Skin tooltipSkin_;
    const Theme::ButtonLook* okLook_ = nullptr;
    float bodySize_ = 22;
    float itemSize_ = 16;
    float helpSize_ = 14;

    Content content_;
    bool shown_ = false;
    std::vector<bool> checks_;
    std::vector<std::wstring> edits_;
    int focused_ = -1;
    std::optional<Answer> pending_;
    bool answered_ = false;
    float scroll_ = 0;
    float maxScroll_ = 0;
    Rect box_;
    Rect listArea_;
    Rect okRect_;
    std::vector<Rect> itemRects_;
    int hovered_ = -1;
    int helpItem_ = -1;
    bool okHovered_ = false;
    std::wstring helpText_;
    int mouseX_ = -1;
    int mouseY_ = -1;
};

} // namespace vrn::ui
