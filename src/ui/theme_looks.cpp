// The looks that widgets of a game style are drawn with: panels, buttons, progress bars, fonts, and the
// tinted and recoloured copies of skin pictures.
#include "assets/file_helpers.hpp"
#include "ui/theme.hpp"

#include <algorithm>
#include <cmath>
#include <fmt/format.h>

namespace vrn::ui {

namespace {

// Set in the top byte of a recoloured copy's id, above the counter that fills the lower bits, so
// these ids form a range of their own.
constexpr uint64_t recolouredKeyTag = uint64_t(0x7E) << 56;

// The skin a style's property names, or an empty one.
Theme::Skin built(Theme& theme, const Theme::Style* style, const std::string& property)
{
    return theme.buildLayers(style, theme.lookup(style, property), 0);
}

// Snaps a value to one of 65 steps from 0 to 1: 0.3 becomes 19.2 sixty-fourths, rounded to 19/64.
// Sixty-fourths are exact in a float, so multiplying by 64 again gives a whole number, which
// tintedRegion relies on for its key.
float toSixtyFourths(float value)
{
    // NaN is replaced first because std::clamp would let it through.
    const float clamped = std::clamp(std::isnan(value) ? 0.0f : value, 0.0f, 1.0f);
    return std::round(clamped * 64) / 64;
}

} // namespace

// Each name is resolved once and its look kept in panelLooks_. A null is kept too, so a name
// without a style isn't searched for again. The pointer returned is owned by the map's entry and
// is valid as long as that entry stays.
const Theme::PanelLook* Theme::panelSkin(std::string_view name)
{
    if (auto it = panelLooks_.find(name); it != panelLooks_.end())
        return it->second.get();
    std::unique_ptr<PanelLook> look;
    const Style* style = loaded_ ? styleFor(std::string(name)) : nullptr;
    if (style) {
        look = std::make_unique<PanelLook>();
        look->inner = built(*this, style, "QRX_CtrlTheme_Bitmap_Control_Panel_Skin_Inner_Default");
        // The border comes from a second style: the property must be a GPropertyId call whose
        // first item names that style. With any other value, or an unknown name, the look keeps
        // its empty border.
        const Value* border = resolve(style, lookup(style, "QRX_Control_Panel_StyleId_Border"));
        if (border && border->kind == Value::Call && border->text == "GPropertyId" &&
            !border->items.empty()) {
            if (const Style* frame = findStyle(border->items.front().text))
                look->border = built(*this, frame, "QRX_CtrlTheme_Bitmap_Control_Border_Skin_Full_Default");
        }
    }
    return panelLooks_.emplace(std::string(name), std::move(look)).first->second.get();
}

// Cached by name like panelSkin, nulls included. The eight states differ only in the ending of the
// property names, taken from buttonStateNames, where index 0 is the state the others fall back on.
const Theme::ButtonLook* Theme::buttonLook(std::string_view name)
{
    if (auto it = buttonLooks_.find(name); it != buttonLooks_.end())
        return it->second.get();
    std::unique_ptr<ButtonLook> look;
    const Style* style = loaded_ ? styleFor(std::string(name)) : nullptr;
    if (style) {
        look = std::make_unique<ButtonLook>();
        // These remember which states had colours of their own, which the colour arrays can't tell
        // afterwards.
        bool textRead[8] = {};
        bool shadowRead[8] = {};
        for (int i = 0; i < 8; ++i) {
            const std::string state = buttonStateNames[i];
            look->skins[i] = built(*this, style, "QRX_CtrlTheme_Bitmap_Control_Button_Skin_" + state);
            look->images[i] =
                readImage(style, lookup(style, "QRX_Control_Button_Image_" + state), std::nullopt, 1);
            textRead[i] = readColor(style, lookup(style, "QRX_Control_Button_Color_Text_" + state),
                                    look->textColour[i], look->textAlpha[i]);
            shadowRead[i] = readColor(style, lookup(style, "QRX_Control_Button_Color_TextShadow_" + state),
                                      look->textShadowColour[i], look->textShadowAlpha[i]);
            // One state with both a text and a shadow colour is enough. This is decided before the
            // fallback below copies colours around.
            if (textRead[i] && shadowRead[i])
                look->hasTextColours = true;
        }
        // A state without colours of its own takes those of the default state: a caption that turns
        // invisible under the mouse is never what a theme meant.
        for (int i = 1; i < 8; ++i) {
            // Text and shadow fall back separately: a state with its own text colour but no shadow
            // takes only the shadow of state 0.
            if (!textRead[i] && textRead[0]) {
                std::copy_n(look->textColour[0], 3, look->textColour[i]);
                look->textAlpha[i] = look->textAlpha[0];
            }
            if (!shadowRead[i] && shadowRead[0]) {
                std::copy_n(look->textShadowColour[0], 3, look->textShadowColour[i]);
                look->textShadowAlpha[i] = look->textShadowAlpha[0];
            }
        }
    }
    return buttonLooks_.emplace(std::string(name), std::move(look)).first->second.get();
}

const Theme::ProgressLook* Theme::progressLook(std::string_view name)
{
    // Found by the name as it is: bars ask every frame.
    if (auto it = progressLooks_.find(name); it != progressLooks_.end())
        return it->second.get();
    // Every way out after a cache miss goes through here, so a null result is stored as well and
    // the next frame's question ends at the find above.
    auto record = [&](std::unique_ptr<ProgressLook> look) {
        return progressLooks_.emplace(std::string(name), std::move(look)).first->second.get();
    };
    if (!loaded_)
        return record(nullptr);
    static const std::string innerName = "QRX_CtrlTheme_Bitmap_Control_Progress_Skin_HInner_Default";
    const Style* style = styleFor(std::string(name));
    // A style that has no inner skin, neither itself nor through the globals, is replaced by the
    // standard progress style.
    if (!style || (!lookupInStyle(style, innerName, 0) && !lookupInStyle(&globals_, innerName, 0)))
        style = findStyle("QRX_Control_StandardProgress_Style");
    if (!style)
        return record(nullptr);
    auto look = std::make_unique<ProgressLook>();
    look->track = built(*this, style, "QRX_CtrlTheme_Bitmap_Control_Progress_Skin_HTrack_Default");
    look->inner = built(*this, style, innerName);
    look->border = built(*this, style, "QRX_CtrlTheme_Bitmap_Control_Progress_Skin_HBorder_Default");
    Skin fill = built(*this, style, "QRX_CtrlTheme_Bitmap_Control_Progress_Skin_HFillLeft_Default");
    // Only the last layer of the fill skin is used, and back() needs a layer to exist.
    if (!fill.empty())
        look->fillLeft = fill.back();
    // A track or border alone makes no bar: without an inner skin or a fill picture the result is
    // null, as for a missing style.
    if (look->inner.empty() && !look->fillLeft.image.picture)
        look.reset();
    return record(std::move(look));
}

// An empty style name reads the property from the globals. An unknown style gives an empty skin.
// The result is returned by value and not stored here.
Theme::Skin Theme::skinLayers(std::string_view styleName, const std::string& skinName)
{
    if (!loaded_)
        return {};
    if (styleName.empty())
        return buildLayers(nullptr, lookupGlobal(skinName), 0);
    const Style* style = styleFor(std::string(styleName));
    return style ? built(*this, style, skinName) : Skin{};
}

// A type outside 0 to 4 is clamped, so 7 gives the default size 22. A GFont value with at least
// three items then overrides the face from its first item and the size from its third, each only
// if it has the right kind.
FontSpec Theme::font(int type)
{
    static constexpr float defaultSizes[5] = {10, 12, 14, 16, 22};
    const int t = std::clamp(type, 0, 4);
    FontSpec spec;
    spec.size = defaultSizes[t];
    const Value* value = lookupGlobal("SF_CtrlTheme_Tarq_Control_Font_Size" + std::to_string(t) + "_Normal");
    if (value && value->kind == Value::Call && value->text == "GFont" && value->items.size() >= 3) {
        if (value->items[0].kind == Value::String) {
            spec.face.clear();
            // Read as unsigned so that a byte above 127 doesn't turn into a negative number before
            // it is widened.
            for (unsigned char c : value->items[0].text)
                spec.face.push_back(wchar_t(c));
        }
        if (value->items[2].kind == Value::Number)
            spec.size = float(value->items[2].number);
    }
    return spec;
}

Theme::ImageRegion Theme::tintedRegion(const ImageRegion& region, const float rgb[3], float alpha)
{
    if (!region.picture)
        return region;
    const Tint tint{toSixtyFourths(rgb[0]), toSixtyFourths(rgb[1]), toSixtyFourths(rgb[2])};
    const float rounded = toSixtyFourths(alpha);
    // Bars ask for the same few tints every frame: found again without building the picture cache's key.
    const auto key = std::make_tuple(region.picture, int(tint.red * 64), int(tint.green * 64),
                                     int(tint.blue * 64), int(rounded * 64));
    // The null placeholder goes in first, so loading runs once for each key. A load that fails
    // leaves the null there and isn't tried again.
    auto [it, added] = tintedPictures_.try_emplace(key, nullptr);
    if (added)
        it->second = loadPicture(region.picture->name, tint, rounded);
    ImageRegion out = region;
    // Without a tinted copy the caller gets the untinted picture.
    if (it->second)
        out.picture = it->second;
    return out;
}

// Shifts each colour channel by its distance from 128, so 128 leaves it as it was. For 0.75 the
// channel is 191 and the shift +63: a stored byte 64 at alpha 128 is 127 un-premultiplied, 190
// shifted and 95 premultiplied again.
Theme::ImageRegion Theme::recolouredRegion(const ImageRegion& region, const float rgb[3])
{
    if (!region.picture)
        return region;
    int channel[3];
    for (int i = 0; i < 3; ++i) {
        const float scaled = std::isnan(rgb[i]) ? 0.0f : std::clamp(rgb[i] * 255.0f, 0.0f, 255.0f);
        channel[i] = int(scaled);
    }
    const std::string key = fmt::format("{}|+{},{},{}", assets::toLowerAscii(region.picture->name),
                                        channel[0], channel[1], channel[2]);
    // This reference is still used after loadPicture returns, so pictures_ must keep its elements
    // in place if that call adds to it.
    std::unique_ptr<Picture>& entry = pictures_[key];
    if (!entry) {
        if (const Picture* plain = loadPicture(region.picture->name, std::nullopt, 1)) {
            auto copy = std::make_unique<Picture>(*plain);
            // Bytes are blue, green, red: each is un-premultiplied, shifted and premultiplied again.
            const int offsets[3] = {channel[2] - 128, channel[1] - 128, channel[0] - 128};
            for (size_t at = 0; at + 3 < copy->pixels.size(); at += 4) {
                const int a = copy->pixels[at + 3];
                // A fully transparent pixel has no colour to recover, and the division by alpha
                // below would be by zero.
                if (a == 0)
                    continue;
                for (int c = 0; c < 3; ++c) {
                    const int v = std::clamp(copy->pixels[at + size_t(c)] * 255 / a + offsets[c], 0, 255);
                    copy->pixels[at + size_t(c)] = uint8_t(a * v / 255);
                }
            }
            // The copy arrives with the plain picture's id and needs one of its own to be told
            // apart.
            copy->id = recolouredKeyTag | ++pictureSerial_;
            entry = std::move(copy);
        }
    }
    ImageRegion out = region;
    // After a failed load the entry is still null: the plain picture is returned and the next call
    // tries again.
    if (entry)
        out.picture = entry.get();
    return out;
}

} // namespace vrn::ui
