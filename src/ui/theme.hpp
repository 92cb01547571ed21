#pragma once
// The interface theme: the text format of the main theme file and the files it includes, the store of
// named styles and typed values read from them, the queries the screen painting asks of it, and the
// theme's pictures and skins. Problems in the files are collected as messages, never thrown.
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <tuple>
#include <unordered_map>
#include <utility>
#include <vector>

namespace vrn::ui {

struct FontSpec
{
    std::wstring face = L"Sylfaen"; // UTF-16 units
    float size = 14;
};

class Theme
{
public:
    enum TokenKind : uint8_t
    {
        End = 0,
        Identifier = 1,
        String = 2,
        Number = 3,
        Punct = 4,
    };

    struct Token
    {
        uint8_t kind = End;
        std::string text;
        double number = 0;
    };

    // Always ends with exactly one End token, which the cursor never passes.
    struct TokenStream
    {
        std::vector<Token> tokens;
        uint64_t cursor = 0;

        const Token& current() const { return tokens[cursor]; }
        Token next();
        bool peekIs(char c, uint64_t offset) const;
        bool accept(char c);
    };

    struct Value
    {
        enum Kind : uint8_t
        {
            None = 0,
            Number = 1,
            String = 2,
            Symbol = 3,
            Call = 4,
            Object = 5,
            Indexed = 6,
        };

        uint8_t kind = None;
        double number = 0;
        std::string text;
        std::vector<Value> items;
        std::vector<std::map<std::string, Value>> layers;
    };

    struct Style
    {
        std::unordered_map<std::string, Value> properties;
        std::vector<std::pair<std::string, std::string>> aliases; // (prefix, style name), from map
    };

    struct Picture
    {
        uint64_t id = 0;             // serial number with 0x7E in the top byte
        std::vector<uint8_t> pixels; // blue, green, red, alpha; premultiplied; rows from the top
        uint32_t width = 0;
        uint32_t height = 0;
        std::string name;
    };

    struct ImageRegion
    {
        const Picture* picture = nullptr;
        float x0 = 0;
        float y0 = 0;
        float x1 = 0;
        float y1 = 0;
    };

    enum CenterMode : uint8_t
    {
        Normal = 0,
        Fixed = 1,
        Empty = 2,
        Fill = 3,
    };

    struct SkinLayer
    {
        ImageRegion image;
        ImageRegion center;
        float margin[4] = {0, 0, 0, 0}; // left, top, right, bottom
        float indent[4] = {0, 0, 0, 0};
        uint8_t centreMode = Normal;
        bool sidesVisible = true;
        bool sectionVisible[4] = {true, true, true, true};
        float centreColour[3] = {1, 1, 1};
        float centreAlpha = 0;
    };
    using Skin = std::vector<SkinLayer>;

    struct Tint
    {
        float red = 1;
        float green = 1;
        float blue = 1;
    };

    // What a widget of a game style is drawn with, built once per style name.
    struct PanelLook
    {
        Skin inner;
        Skin border; // drawn over the body
    };

    enum ButtonState : uint8_t
    {
        Default = 0,
        Rollover = 1,
        Press = 2,
        Disable = 3,
        Toggle = 4,
        ToggleRollover = 5,
        TogglePress = 6,
        ToggleDisable = 7,
    };
    static constexpr const char* buttonStateNames[8] = {"Default",     "Rollover",     "Press",
                                                        "Disable",     "Toggle",       "ToggleRollover",
                                                        "TogglePress", "ToggleDisable"};

    struct ButtonLook
    {
        Skin skins[8];
        ImageRegion images[8];
        bool hasTextColours = false;
        float textColour[8][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1},
                                  {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        float textShadowColour[8][3] = {{1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1},
                                        {1, 1, 1}, {1, 1, 1}, {1, 1, 1}, {1, 1, 1}};
        float textAlpha[8] = {0, 0, 0, 0, 0, 0, 0, 0};
        float textShadowAlpha[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    };

    struct ProgressLook
    {
        Skin track;
        Skin inner; // drawn over the track
        SkinLayer fillLeft;
        Skin border; // drawn over the fill
    };

    // Include files nest at most this deep below the main file.
    static constexpr int maxIncludeDepth = 8;
    // Blocks and values nested deeper than this within a file are reported and skipped.
    static constexpr int maxNesting = 256;
    static constexpr size_t maxErrors = 200;

    Theme() = default;
    Theme(const Theme&) = delete;
    Theme& operator=(const Theme&) = delete;

    // Finds "Resource/Tarq.thm" beside or below the asset roots (in layer order) and reads it; true when
    // the theme defines at least one style.
    bool load(const std::vector<std::filesystem::path>& assetRoots);

    // Reading.
    static std::vector<Token> lex(std::string_view text);
    static std::string qualifyName(std::string_view prefix, std::string_view name);
    void readFile(const std::filesystem::path& path, int depth);
    void addError(const std::string& message);

    // Queries; a null style has nothing of its own.
    const Style* findStyle(const std::string& name) const;
    const Value* lookupInStyle(const Style* style, const std::string& name, int depth) const;
    const Value* lookup(const Style* style, const std::string& name) const;
    const Value* lookupGlobal(const std::string& name);
    const Value* resolve(const Style* style, const Value* value);
    bool readColor(const Style* style, const Value* value, float rgb[3], float& alpha);
    void readMargin(const Style* style, const Value* value, float out[4]);

    // Pictures and skins.
    const Picture* loadPicture(const std::string& name, const std::optional<Tint>& tint, float alpha);
    ImageRegion readImage(const Style* style, const Value* value, const std::optional<Tint>& tint,
                          float alpha);
    static const Value* layerProperty(const std::map<std::string, Value>& layer, const std::string& name);
    void readLayer(const Style* style, const std::map<std::string, Value>& layer, SkinLayer& out);
    Skin buildLayers(const Style* style, const Value* value, int depth);
    const Style* styleFor(const std::string& name) const;

    // Looks, cached under the name as given for the Theme's life; null when the style has none. A name
    // asked for before the theme was loaded stays without a look.
    const PanelLook* panelSkin(std::string_view name);
    const ButtonLook* buttonLook(std::string_view name);
    const ProgressLook* progressLook(std::string_view name);
    Skin skinLayers(std::string_view styleName, const std::string& skinName);
    FontSpec font(int type);
    // A copy of the region's picture multiplied by the colour (rounded to 1/64), for progress fills.
    ImageRegion tintedRegion(const ImageRegion& region, const float rgb[3], float alpha);
    // A copy of the region's picture with its colours shifted by rgb - 0.5 (the end-turn button).
    ImageRegion recolouredRegion(const ImageRegion& region, const float rgb[3]);

    const std::vector<std::string>& errors() const { return errors_; }
    const Style& globals() const { return globals_; }
    const std::unordered_map<std::string, Style>& styles() const { return styles_; }
    const std::filesystem::path& resourcePath() const { return resourcePath_; }
    const std::filesystem::path& baseFolder() const { return baseFolder_; }
    bool loaded() const { return loaded_; }
    // Differs between any two themes and changes with every load: what was taken from a theme is kept
    // only while its generation stays.
    uint64_t generation() const { return generation_; }

private:
    const Value* lookupInStyle(const Style* style, const std::string& name, int depth, int& visits) const;
    void include(const std::filesystem::path& folder, const std::string& name, int depth);
    void setResourcePath(const std::filesystem::path& folder, const std::string& name);
    std::optional<std::filesystem::path> resolveModPath(const std::string& name, bool wantFolder) const;
    void parseBlock(TokenStream& tokens, const std::string& prefix, Style* target,
                    const std::filesystem::path& folder, int depth);
    void parseStatement(TokenStream& tokens, const std::string& prefix, Style* target,
                        const std::filesystem::path& folder, int depth);
    void parseNestedBlock(TokenStream& tokens, const std::string& prefix, Style* target,
                          const std::filesystem::path& folder, int depth);
    Value parseValue(TokenStream& tokens, const std::string& prefix);
    Value parseSkin(TokenStream& tokens, const std::string& prefix);
    void setProperty(Style* target, const std::string& name, Value value);
    bool enterNesting(TokenStream& tokens, char open, char close);
    std::unique_ptr<Picture> readPicture(const std::string& name);
    uint64_t nextPictureId();
    static uint64_t nextGeneration();

    std::vector<std::filesystem::path> roots_;
    std::filesystem::path baseFolder_;
    std::filesystem::path resourcePath_;
    std::unordered_map<std::string, Style> styles_;
    Style globals_;
    std::unordered_map<std::string, const Value*> symbolCache_;
    std::map<std::string, std::unique_ptr<Picture>> pictures_;
    std::map<std::string, std::unique_ptr<PanelLook>, std::less<>> panelLooks_;
    std::map<std::string, std::unique_ptr<ButtonLook>, std::less<>> buttonLooks_;
    std::map<std::string, std::unique_ptr<ProgressLook>, std::less<>> progressLooks_;
    std::map<std::tuple<const Picture*, int, int, int, int>, const Picture*> tintedPictures_;
    std::vector<std::string> errors_;
    std::set<std::string> errorSet_;
    bool loaded_ = false;
    uint64_t generation_ = nextGeneration();
    uint64_t pictureSerial_ = 0;
    int nesting_ = 0; // blocks and values open in the file being read
};

// A theme picture file (TGA, types 2 and 10, 24 or 32 bits) in the Picture layout.
struct ThemeTga
{
    std::vector<uint8_t> pixels;
    uint32_t width = 0;
    uint32_t height = 0;
    bool ok = false;
};
// Pictures larger than this on a side are refused as damaged.
inline constexpr uint32_t maxThemePictureSide = 16384;
ThemeTga decodeThemeTga(const std::vector<uint8_t>& file);

// The game's style constants ("PANEL_STYLE_STANDARD", ...) to the theme's style names.
const std::map<std::string, std::string>& gameStyleNames();

// A number of the theme's text as an int: cut towards zero, clamped to the int range, NaN as 0.
int clampToInt(double value);

} // namespace vrn::ui
