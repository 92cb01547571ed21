// Finding and reading the theme, its pictures, its skins and the game's style names.
#include "assets/file_helpers.hpp"
#include "platform/file_lookup.hpp"
#include "ui/theme.hpp"

#include <algorithm>
#include <atomic>
#include <fmt/format.h>
#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

namespace vrn::ui {

namespace {

constexpr const char* mainThemeFile = "Resource/Tarq.thm";
// The scan below an asset root considers files at most this many folders down.
constexpr int maxScanDepth = 3;
// Skins inherit from skins at most this deep.
constexpr int maxInheritDepth = 8;
constexpr uint64_t pictureKeyTag = uint64_t(0x7E) << 56;

// Only ASCII letters are folded, so names with other letters still have to match exactly in those
// letters.
std::string lowerUtf8(const fs::path& part)
{
    return assets::toLowerAscii(assets::toUtf8(part));
}

// The first file named tarq.thm in a folder named resource below `root`, any case; folders that cannot
// be read are passed over.
std::optional<fs::path> scanForTheme(const fs::path& root)
{
    // The error code overloads keep the scan from throwing. A root that cannot be opened, or a
    // failure while moving on, ends the loop and the root counts as having no theme.
    std::error_code error;
    fs::recursive_directory_iterator it(root, fs::directory_options::skip_permission_denied, error);
    for (; !error && it != fs::recursive_directory_iterator(); it.increment(error)) {
        std::error_code kindError;
        const bool folder = it->is_directory(kindError);
        // Direct children of the root have depth 0, so a folder at depth 3 is seen but not
        // entered. The deepest file considered is root/a/b/c/file, which lets
        // root/a/b/resource/tarq.thm be found.
        if (folder && it.depth() >= maxScanDepth)
            it.disable_recursion_pending();
        // An entry whose kind cannot be read is neither folder nor regular file here and is
        // skipped, without ending the scan.
        if (folder || !it->is_regular_file(kindError))
            continue;
        const fs::path& path = it->path();
        // The parent's name is compared as well, so a tarq.thm in another folder does not count.
        // When the root itself is named resource, a file directly in it matches.
        if (lowerUtf8(path.filename()) == "tarq.thm" &&
            lowerUtf8(path.parent_path().filename()) == "resource")
            return path;
    }
    return std::nullopt;
}

// Null means the file could not be opened. An empty file gives an empty vector, which the picture
// decoder then refuses for lack of a header.
std::optional<std::vector<uint8_t>> readWhole(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    return std::vector<uint8_t>{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Little-endian 16-bit read without a bounds check: the caller must know that at + 1 is inside the
// bytes. The bytes 0x00 0x01 give 256.
uint16_t u16At(const std::vector<uint8_t>& bytes, size_t at)
{
    return static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8));
}

} // namespace

uint64_t Theme::nextGeneration()
{
    // One counter serves all themes of the process, and it is atomic, so themes made on different
    // threads still get different numbers. The first value handed out is 1, so 0 is free to mean
    // no theme.
    static std::atomic<uint64_t> last{0};
    return ++last;
}

bool Theme::load(const std::vector<fs::path>& assetRoots)
{
    // Taken before anything is read, so the generation changes even when the load then fails.
    generation_ = nextGeneration();
    roots_.clear();
    // The parents are kept at the same indexes as assetRoots, which the search below relies on.
    // readPicture later appends "Resource/" to each of them.
    for (const fs::path& root : assetRoots)
        roots_.push_back(root.parent_path());

    std::optional<fs::path> file;
    // For each root the fixed place beside it is tried before the slower scan below it, and an
    // earlier root wins over a later one. The scan starts from the asset root itself, not from its
    // parent.
    for (size_t i = 0; i < roots_.size() && !file; ++i) {
        file = platform::findPathIgnoringCase(roots_[i], mainThemeFile, platform::PathKind::File);
        if (!file)
            file = scanForTheme(assetRoots[i]);
    }
    if (file) {
        // For Game/Resource/Tarq.thm the base folder becomes Game and the resource path
        // Game/Resource. Both are set before the file is read.
        baseFolder_ = file->parent_path().parent_path();
        resourcePath_ = file->parent_path();
        readFile(*file, 0);
        // A file that was found but defines no style counts as no theme and gets the same message
        // as a missing one.
        loaded_ = !styles_.empty();
    }
    if (!loaded_)
        addError("no interface theme (Resource/Tarq.thm)");
    return loaded_;
}

// ---- pictures ----

ThemeTga decodeThemeTga(const std::vector<uint8_t>& file)
{
    constexpr size_t headerSize = 18;
    ThemeTga out;
    // Every header field read below lies within these 18 bytes, so this one check covers all of
    // the fixed offsets.
    if (file.size() < headerSize)
        return out;
    const uint8_t idLength = file[0];
    const uint8_t mapType = file[1];
    const uint8_t imageType = file[2];
    const uint16_t mapLength = u16At(file, 5);
    const uint8_t mapEntryBits = file[7];
    const uint32_t width = u16At(file, 12);
    const uint32_t height = u16At(file, 14);
    const uint8_t depth = file[16];
    const uint8_t descriptor = file[17];
    // The side limit also bounds the buffer allocated below: 16384 by 16384 pixels of 4 bytes are
    // 1 GiB. Each early return leaves ok false and the picture empty.
    if ((imageType != 2 && imageType != 10) || (depth != 24 && depth != 32) || width == 0 || height == 0 ||
        width > maxThemePictureSide || height > maxThemePictureSide)
        return out;

    // The pixel data starts after the header, the id text and the colour map, which is skipped
    // even though these types do not use it. Entry bits are rounded up to whole bytes: with an id
    // of 10 bytes and 256 entries of 24 bits, the data starts at 18 + 10 + 768 = 796.
    uint64_t at = headerSize + idLength;
    if (mapType != 0)
        at += uint64_t(mapLength) * ((mapEntryBits + 7u) / 8u);
    const uint64_t source = depth / 8;
    const uint64_t count = uint64_t(width) * height;
    std::vector<uint8_t> pixels(count * 4);
    // The file already stores blue, green, red and then alpha, so bytes are copied in order. A
    // 24-bit source has no alpha and becomes opaque. Callers check beforehand that the source
    // bytes exist.
    auto copyPixel = [&](uint64_t from, uint64_t to) {
        pixels[to * 4] = file[from];
        pixels[to * 4 + 1] = file[from + 1];
        pixels[to * 4 + 2] = file[from + 2];
        pixels[to * 4 + 3] = source == 4 ? file[from + 3] : 255;
    };

    if (imageType == 2) {
        // The first test must come before the subtraction, which is unsigned and would wrap for a
        // start beyond the end. A 2 by 2 picture of 24 bits needs 12 bytes here; bytes after the
        // last pixel are ignored.
        if (at > file.size() || (file.size() - at) / source < count)
            return out;
        for (uint64_t i = 0; i < count; ++i)
            copyPixel(at + i * source, i);
    } else {
        // A run-length file whose data ends before the last pixel is damaged like any other.
        uint64_t made = 0;
        while (made < count) {
            if (at >= file.size())
                return out;
            const uint8_t header = file[at++];
            // The low seven bits hold the run length minus one, so a packet makes 1 to 128 pixels:
            // 0x83 repeats one pixel four times, 0x02 is followed by three separate pixels. The
            // run is cut to the pixels still wanted, so a last packet that is too long cannot
            // write past the buffer. Runs may cross from one row to the next.
            const uint64_t run = std::min<uint64_t>((header & 0x7F) + 1, count - made);
            if (header & 0x80) {
                // The header byte was inside the file, so at is at most the file size and this
                // subtraction cannot wrap.
                if (file.size() - at < source)
                    return out;
                for (uint64_t k = 0; k < run; ++k)
                    copyPixel(at, made + k);
                at += source;
            } else {
                if ((file.size() - at) / source < run)
                    return out;
                for (uint64_t k = 0; k < run; ++k)
                    copyPixel(at + k * source, made + k);
                at += run * source;
            }
            made += run;
        }
    }

    // Bit 5 of the descriptor says that the first stored row is the top one. Otherwise rows are
    // stored from the bottom: with height 4, output row 0 is taken from stored row 3. The flip
    // waits until all pixels are expanded, because runs follow the stored order.
    const bool topDown = descriptor & 0x20;
    out.pixels.resize(pixels.size());
    const uint64_t rowBytes = uint64_t(width) * 4;
    for (uint32_t row = 0; row < height; ++row) {
        const uint32_t from = topDown ? row : height - 1 - row;
        std::copy_n(pixels.begin() + ptrdiff_t(from * rowBytes), rowBytes,
                    out.pixels.begin() + ptrdiff_t(row * rowBytes));
    }
    // Premultiplies each colour by its alpha, rounding down: colour 200 with alpha 128 gives 25600
    // / 255 = 100. Alpha itself stays as it was, and opaque pixels do not change.
    for (uint64_t i = 0; i < count; ++i) {
        uint8_t* p = &out.pixels[i * 4];
        for (int c = 0; c < 3; ++c)
            p[c] = static_cast<uint8_t>(p[c] * p[3] / 255);
    }
    out.width = width;
    out.height = height;
    out.ok = true;
    return out;
}

uint64_t Theme::nextPictureId()
{
    // The serial is raised before use, so the first picture gets 1 in the low bits. Tinted copies
    // and pictures read from files draw from the same serial.
    return pictureKeyTag | ++pictureSerial_;
}

const Theme::Picture* Theme::loadPicture(const std::string& name, const std::optional<Tint>& tint,
                                         float alpha)
{
    // The key ignores ASCII case, and a tint adds its colour and alpha, so each tinted variant is
    // an entry of its own. Without a tint the alpha argument has no effect and is not part of the
    // key.
    std::string key = assets::toLowerAscii(name);
    if (tint)
        key += fmt::format("|{:f},{:f},{:f},{:f}", tint->red * 255.0f, tint->green * 255.0f,
                           tint->blue * 255.0f, alpha * 255.0f);
    // A stored null is a hit too: a picture that could not be read is searched for and reported
    // once, then stays null.
    if (auto it = pictures_.find(key); it != pictures_.end())
        return it->second.get();

    std::unique_ptr<Picture> made;
    if (tint) {
        // The untinted picture comes through this same function, so all tints of one name share a
        // single file read. The inner call has no tint and therefore goes no deeper.
        if (const Picture* plain = loadPicture(name, std::nullopt, 1)) {
            made = std::make_unique<Picture>(*plain);
            // The factors follow the pixel byte order. Colours are also multiplied by alpha
            // because the pixels are premultiplied: with red 0.5 and alpha 0.5, a red byte of 200
            // becomes 50 and an alpha byte of 255 becomes 127. The clamp below keeps factors
            // outside 0 to 1 within a byte.
            const float factors[4] = {tint->blue * alpha, tint->green * alpha, tint->red * alpha, alpha};
            for (size_t i = 0; i < made->pixels.size(); ++i)
                made->pixels[i] =
                    static_cast<uint8_t>(std::clamp(made->pixels[i] * factors[i % 4], 0.0f, 255.0f));
            // The copy brought the plain picture's id along; without a new one, two different
            // pictures would share an id.
            made->id = nextPictureId();
            made->name = name;
        }
    } else {
        made = readPicture(name);
    }
    // Pictures are held by pointer, so the returned address stays valid while further entries are
    // added.
    return pictures_.emplace(key, std::move(made)).first->second.get();
}

// A new picture from the first place that holds the file, or null with its message.
std::unique_ptr<Theme::Picture> Theme::readPicture(const std::string& name)
{
    // The name is taken from the theme's text, so it is tested before it is joined to a folder.
    if (platform::escapesFolder(name)) {
        addError("theme path " + name + " is outside the game");
        return nullptr;
    }
    // The theme's own resource path comes first, then the Resource folder beside each asset root
    // in layer order.
    std::vector<std::pair<fs::path, std::string>> places{{resourcePath_, name}};
    for (const fs::path& root : roots_)
        places.emplace_back(root, "Resource/" + name);
    for (const auto& [base, relative] : places) {
        const auto path = platform::findPathIgnoringCase(base, relative, platform::PathKind::File);
        if (!path)
            continue;
        auto bytes = readWhole(*path);
        if (!bytes)
            continue;
        ThemeTga decoded = decodeThemeTga(*bytes);
        // The search goes on past a place whose file is absent or cannot be opened, but stops at
        // the first file that opens and does not decode. A later copy of that name is then not
        // tried.
        if (!decoded.ok) {
            addError("theme picture " + name + " not readable");
            return nullptr;
        }
        return std::make_unique<Picture>(
            Picture{nextPictureId(), std::move(decoded.pixels), decoded.width, decoded.height, name});
    }
    if (!errorSet_.contains("theme picture " + name + " not readable"))
        addError("theme picture " + name + " not found");
    return nullptr;
}

// ---- image regions and skins ----

Theme::ImageRegion Theme::readImage(const Style* style, const Value* value, const std::optional<Tint>& tint,
                                    float alpha)
{
    // Accepts only a GBitmap call whose first item is a string, the file name. Anything else gives
    // a region with a null picture, which is how callers recognise that there is no image.
    const Value* call = resolve(style, value);
    if (!call || call->kind != Value::Call || call->text != "GBitmap" || call->items.empty() ||
        call->items.front().kind != Value::String)
        return {};
    const Picture* picture = loadPicture(call->items.front().text, tint, alpha);
    if (!picture)
        return {};
    const std::string layout =
        call->items.size() > 1 && call->items[1].kind == Value::Symbol ? call->items[1].text : std::string();
    // A missing item, or one that is not a number, leaves the default in place.
    auto item = [&](size_t index, int& out) {
        if (index < call->items.size() && call->items[index].kind == Value::Number)
            out = clampToInt(call->items[index].number);
    };
    // These defaults describe one cell over the whole picture, which is also what an absent or
    // unknown layout gives.
    int columns = 1, rows = 1, column = 0, row = 0;
    // The grid lists both counts before both indexes. In a 256 by 128 picture, 4 columns, 2 rows,
    // column 1 and row 1 give cells of 64 by 64 and the region from (64, 64) to (128, 128).
    if (layout == "HVGrid") {
        item(2, columns);
        item(3, rows);
        item(4, column);
        item(5, row);
    } else if (layout == "Vertical") {
        item(2, rows);
        item(3, row);
    } else if (layout == "Horizontal") {
        item(2, columns);
        item(3, column);
    }
    // 64-bit arithmetic: the counts come from the theme's text.
    const int64_t cellWidth = std::max<int64_t>(1, int64_t(picture->width) / std::max(columns, 1));
    // For both sizes the inner max prevents a division by zero or a negative count, and the outer
    // one keeps a cell at least one pixel wide when there are more cells than pixels. Remainders
    // are dropped: a width of 100 in 3 columns gives cells of 33, and the last pixel column
    // belongs to none.
    const int64_t cellHeight = std::max<int64_t>(1, int64_t(picture->height) / std::max(rows, 1));
    const int64_t x0 = int64_t(column) * cellWidth;
    const int64_t y0 = int64_t(row) * cellHeight;
    const int64_t x1 = x0 + cellWidth;
    const int64_t y1 = y0 + cellHeight;
    // A cell that is not wholly inside the picture is refused, not clipped. Column 4 of 4 in a
    // width of 256 would span 256 to 320 and gives an empty region.
    if (x0 < 0 || y0 < 0 || x1 > int64_t(picture->width) || y1 > int64_t(picture->height))
        return {};
    return {picture, float(x0), float(y0), float(x1), float(y1)};
}

// The result points into the layer's map and is valid only while that map stays unchanged.
const Theme::Value* Theme::layerProperty(const std::map<std::string, Value>& layer, const std::string& name)
{
    auto it = layer.find(name);
    return it == layer.end() ? nullptr : &it->second;
}

namespace {

// Compares the text of the items whatever their kind. A null value or one that is not a call
// simply has no items.
bool callHasItem(const Theme::Value* call, const std::string& text)
{
    return call && call->kind == Theme::Value::Call &&
           std::ranges::any_of(call->items, [&](const Theme::Value& item) { return item.text == text; });
}

} // namespace

// Writes only what the layer mentions and leaves the rest of `out` alone. buildLayers depends on
// this when it applies a layer on top of an inherited one.
void Theme::readLayer(const Style* style, const std::map<std::string, Value>& layer, SkinLayer& out)
{
    std::optional<Tint> tint;
    float alpha = 1;
    if (const Value* factor = layerProperty(layer, "FactorColor")) {
        const Value* combine = resolve(style, layerProperty(layer, "FactorCombine"));
        // A factor colour counts only together with a combine call that starts with Modulate.
        // Otherwise, or when the colour cannot be read, the images are loaded untinted.
        if (combine && combine->kind == Value::Call && !combine->items.empty() &&
            combine->items.front().text == "Modulate") {
            float rgb[3];
            float a = 1;
            if (readColor(style, factor, rgb, a)) {
                tint = Tint{rgb[0], rgb[1], rgb[2]};
                alpha = a;
            }
        }
    }
    // The tint reaches only images named in this same layer; an inherited image keeps its colours.
    // An image that is named but cannot be read replaces the inherited one with an empty region.
    if (const Value* image = layerProperty(layer, "Image"))
        out.image = readImage(style, image, tint, alpha);
    if (const Value* center = layerProperty(layer, "Center"))
        out.center = readImage(style, center, tint, alpha);
    if (const Value* margin = layerProperty(layer, "Margin"))
        readMargin(style, margin, out.margin);
    if (const Value* indent = layerProperty(layer, "Indent"))
        readMargin(style, indent, out.indent);
    if (const Value* colour = layerProperty(layer, "CenterColor"))
        readColor(style, colour, out.centreColour, out.centreAlpha);
    // The order matches the margins: left, top, right, bottom. A flag can only hide a section, so
    // one hidden by an inherited layer stays hidden.
    const char* sides[4] = {"LeftFlags", "TopFlags", "RightFlags", "BottomFlags"};
    for (int side = 0; side < 4; ++side)
        if (const Value* flags = layerProperty(layer, sides[side]))
            if (callHasItem(resolve(style, flags), "QRX_BITMAPSKIN_SECTION_EMPTY"))
                out.sectionVisible[side] = false;
    if (const Value* flags = resolve(style, layerProperty(layer, "LayerFlags"));
        flags && flags->kind == Value::Call) {
        // The flags are applied in the order written, so the last of several centre modes wins.
        for (const Value& item : flags->items) {
            if (item.text == "QRX_BITMAPSKIN_CENTER_FIXED") {
                out.centreMode = Fixed;
            } else if (item.text == "QRX_BITMAPSKIN_CENTER_EMPTY") {
                out.centreMode = Empty;
            } else if (item.text == "QRX_BITMAPSKIN_CENTER_FILL") {
                out.centreMode = Fill;
            } else if (item.text == "QRX_BITMAPSKIN_SIDES_NOTVISIBLE") {
                out.sidesVisible = false;
            } else if (item.text == "QRX_BITMAPSKIN_NOTVISIBLE") {
                // This must follow the reading of Image and Center above, which would otherwise
                // put the pictures back. buildLayers then drops the layer, unless its centre is
                // filled with a colour.
                out.image = {};
                out.center = {};
            }
        }
    }
}

Theme::Skin Theme::buildLayers(const Style* style, const Value* value, int depth)
{
    Skin skin;
    const Value* object = resolve(style, value);
    // The depth limit also ends skins that inherit from themselves: calls at depth 0 to 8 do work,
    // and one at 9 returns nothing.
    if (!object || object->kind != Value::Object || depth > maxInheritDepth)
        return skin;
    bool inherited = false;
    for (const auto& layer : object->layers) {
        if (const Value* base = layerProperty(layer, "Inherit")) {
            Skin parent = buildLayers(style, base, depth + 1);
            // Stays false for an empty parent, because the next branch edits skin.back() and needs
            // a layer to exist. Other properties beside Inherit in the same layer are not read.
            inherited = !parent.empty();
            skin.insert(skin.end(), parent.begin(), parent.end());
        } else if (inherited && !layerProperty(layer, "LayerFlags")) {
            // A layer without LayerFlags that follows an inherited skin adjusts its topmost layer
            // instead of adding one, and so do further layers of that sort. After a parent of two
            // layers, one holding only Margin changes the second and the skin still has two. A
            // layer with LayerFlags makes a third and ends the adjusting.
            readLayer(style, layer, skin.back());
        } else {
            skin.emplace_back();
            readLayer(style, layer, skin.back());
            inherited = false;
        }
    }
    // A layer without any picture draws something only when its centre is filled with a colour. As
    // this runs at every level, an inherited skin arrives with its empty layers already gone.
    std::erase_if(skin, [](const SkinLayer& layer) {
        return !layer.image.picture && !layer.center.picture && layer.centreMode != Fill;
    });
    return skin;
}

// A game constant is translated first, and any other name is used as given. For PANEL_STYLE_TECH
// this looks for Panel_Tech_Style, then for SF_CtrlTheme_Tarq_Control_Panel_Tech_Style, and gives
// null when neither exists.
const Theme::Style* Theme::styleFor(const std::string& name) const
{
    const auto& table = gameStyleNames();
    auto mapped = table.find(name);
    const std::string& themeName = mapped == table.end() ? name : mapped->second;
    if (const Style* style = findStyle(themeName))
        return style;
    return findStyle("SF_CtrlTheme_Tarq_Control_" + themeName);
}

const std::map<std::string, std::string>& gameStyleNames()
{
    // Built on the first call and unchanged afterwards, so references into it stay valid. Several
    // constants may share a style, as PANEL_STYLE_UNITSTAT and PANEL_STYLE_GAMEHUD_STATS do. Keys
    // are matched exactly, including case.
    static const std::map<std::string, std::string> table = {
        {"PANEL_STYLE_STANDARD", "QRX_Control_StandardPanel_Style"},
        {"PANEL_STYLE_SOLID", "QRX_Control_SolidPanel_Style"},
        {"PANEL_STYLE_EMPTY", "QRX_Control_EmptyPanel_Style"},
        {"PANEL_STYLE_FLAT", "QRX_Control_FlatPanel_Style"},
        {"PANEL_STYLE_IN", "QRX_Control_InPanel_Style"},
        {"PANEL_STYLE_OUT", "QRX_Control_OutPanel_Style"},
        {"PANEL_STYLE_EXTERNAL", "QRX_Control_ExternalPanel_Style"},
        {"PANEL_STYLE_DEFAULT", "QRX_Control_DefaultPanel_Style"},
        {"PANEL_STYLE_UNITSTAT", "Panel_Game_HudStat_Style"},
        {"PANEL_STYLE_BLUELARGE", "Panel_BlueLarge_Style"},
        {"PANEL_STYLE_BLUE50", "Panel_Blue50_Style"},
        {"PANEL_STYLE_TOPBAR", "Panel_TopBar_Style"},
        {"PANEL_STYLE_BOTTOMBAR", "Panel_BottomBar_Style"},
        {"PANEL_STYLE_TECH", "Panel_Tech_Style"},
        {"PANEL_STYLE_GAMEHUD_LEFT", "Panel_Game_HudBL_Style"},
        {"PANEL_STYLE_GAMEHUD_RIGHT", "Panel_Game_HudBR_Style"},
        {"PANEL_STYLE_GAMEHUD_CENTER", "Panel_Game_HudBC_Style"},
        {"PANEL_STYLE_GAMEHUD_STATS", "Panel_Game_HudStat_Style"},
        {"PANEL_STYLE_GAME_MAP", "Panel_Game_HudMap_Style"},
        {"PANEL_STYLE_GAME_TOPBAR", "Panel_Game_HudTC_Style"},
        {"PANEL_STYLE_HUD_HELP", "Panel_HudHelp_Style"},
        {"PANEL_STYLE_CITY_LEFT", "Panel_City_Left_Style"},
        {"PANEL_STYLE_CITY_RIGHT", "Panel_City_Right_Style"},
        {"PANEL_STYLE_CITY_TOP", "Panel_City_Top_Style"},
        {"PANEL_STYLE_CITY_TANSHADE", "Panel_City_TanShade_Style"},
        {"PANEL_STYLE_CITY_INFO", "Panel_City_Info_Style"},
        {"PANEL_STYLE_CITY_TANTL", "Panel_City_TanTL_Style"},
        {"PANEL_STYLE_CITY_TANTR", "Panel_City_TanTR_Style"},
        {"PANEL_STYLE_CITY_COLUMNL", "Panel_City_ColumnL_Style"},
        {"PANEL_STYLE_CITY_COLUMNC", "Panel_City_ColumnC_Style"},
        {"PANEL_STYLE_CITY_COLUMNR", "Panel_City_ColumnR_Style"},
        {"PANEL_STYLE_CITY_TITLE", "Panel_City_Title_Style"},
        {"PANEL_STYLE_DAWN", "Panel_Dawn_Style"},
        {"PANEL_STYLE_DAWNTOP", "Panel_DawnTop_Style"},
        {"PANEL_STYLE_DAWNBOTTOM", "Panel_DawnBottom_Style"},
        {"PANEL_STYLE_MAIN", "Panel_Main_Style"},
        {"PANEL_STYLE_MAIN_BLACK25", "Panel_Black25_Style"},
        {"PANEL_STYLE_MAIN_BLACK50", "Panel_Black50_Style"},
        {"PANEL_STYLE_MAIN_WHITE", "Panel_WhitePanel_Style"},
        {"PANEL_STYLE_MAIN_WHITETAB", "Panel_WhiteTab_Style"},
        {"PANEL_STYLE_MAIN_TAN", "Panel_TanPanel_Style"},
        {"PANEL_STYLE_MAIN_TAN15", "Panel_Tan15_Style"},
        {"PANEL_STYLE_MAIN_TANL", "Panel_TanL_Style"},
        {"PANEL_STYLE_MAIN_TANR", "Panel_TanR_Style"},
        {"PANEL_STYLE_MAIN_TANT", "Panel_TanT_Style"},
        {"PANEL_STYLE_MAIN_TANB", "Panel_TanB_Style"},
        {"PANEL_STYLE_MAIN_BOTTOMBAR", "Panel_BottomBar_Style"},
        {"PANEL_STYLE_MAIN_SELECT", "Panel_Select_Style"},
        {"BUTTON_STYLE_STANDARD", "QRX_Control_StandardButton_Style"},
        {"BUTTON_STYLE_ETCHED", "QRX_Control_EtchedButton_Style"},
        {"BUTTON_STYLE_FLAT", "QRX_Control_FlatButton_Style"},
        {"BUTTON_STYLE_IMAGE", "QRX_Control_ImageButton_Style"},
        {"BUTTON_STYLE_LABEL", "QRX_Control_LabelButton_Style"},
        {"BUTTON_STYLE_LINK", "QRX_Control_LinkButton_Style"},
        {"BUTTON_STYLE_SQUARE", "QRX_Control_SquareButton_Style"},
        {"BUTTON_STYLE_TOOL", "QRX_Control_ToolButton_Style"},
        {"BUTTON_STYLE_DEFAULT", "QRX_Control_DefaultButton_Style"},
        {"BUTTON_STYLE_CITY_B02TL", "Button_CityBtn02_Style"},
        {"BUTTON_STYLE_CITY_B02TR", "Button_CityBtn03_Style"},
        {"BUTTON_STYLE_CITY_B02BL", "Button_CityBtn04_Style"},
        {"BUTTON_STYLE_CITY_B02BR", "Button_CityBtn05_Style"},
        {"BUTTON_STYLE_CITY_B03TL", "Button_CityBtn06_Style"},
        {"BUTTON_STYLE_CITY_B03TC", "Button_CityBtn07_Style"},
        {"BUTTON_STYLE_CITY_B03TR", "Button_CityBtn08_Style"},
        {"BUTTON_STYLE_CITY_B03BL", "Button_CityBtn09_Style"},
        {"BUTTON_STYLE_CITY_B03BC", "Button_CityBtn10_Style"},
        {"BUTTON_STYLE_CITY_B03BR", "Button_CityBtn11_Style"},
        {"BUTTON_STYLE_CITY_PLUS", "Button_Plus_Style"},
        {"BUTTON_STYLE_CITY_MINUS", "Button_Minus_Style"},
        {"BUTTON_STYLE_ARROW_LEFT", "Button_CityArrowL_Style"},
        {"BUTTON_STYLE_ARROW_RIGHT", "Button_CityArrowR_Style"},
    };
    return table;
}

} // namespace vrn::ui
