// A button picture of its own for every unit, building, tech and action of the sample game: the game data
// names each picture (<Button>Art/Interface/Buttons/<kind>/<Name>.dds</Button>), and each is drawn from its
// name: the kind's colour behind an emblem of its own shape and hue, and the name's initials on it.
#include "art.hpp"
#include "tools/image_writer/image_writer.hpp"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <map>
#include <regex>
#include <set>
#include <stdexcept>

namespace vrn::sampledata {

namespace fs = std::filesystem;
namespace iw = vrn::imagewriter;

namespace {

// Width and height of each picture in pixels. The layout leans on it: the emblem radius of 24 must
// stay within half of it, and two letters with their gap take 33 pixels across.
constexpr uint32_t side = 64;

struct Colour
{
    float r, g, b;
};

// Blends channel by channel: t = 0 gives a, t = 1 gives b. t is not clamped, so callers keep it
// between 0 and 1.
Colour mix(const Colour& a, const Colour& b, float t)
{
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Capital letters and digits, five columns by seven rows, the top row first, bit 4 the left column.
const std::map<char, std::array<uint8_t, 7>>& glyphs()
{
    // Each number is one row of dots. The top row of 'A' is 14, binary 01110, which lights the
    // middle three columns.
    static const std::map<char, std::array<uint8_t, 7>> table{
        {'A', {14, 17, 17, 31, 17, 17, 17}}, {'B', {30, 17, 17, 30, 17, 17, 30}},
        {'C', {14, 17, 16, 16, 16, 17, 14}}, {'D', {30, 17, 17, 17, 17, 17, 30}},
        {'E', {31, 16, 16, 30, 16, 16, 31}}, {'F', {31, 16, 16, 30, 16, 16, 16}},
        {'G', {14, 17, 16, 23, 17, 17, 15}}, {'H', {17, 17, 17, 31, 17, 17, 17}},
        {'I', {14, 4, 4, 4, 4, 4, 14}},      {'J', {7, 2, 2, 2, 2, 18, 12}},
        {'K', {17, 18, 20, 24, 20, 18, 17}}, {'L', {16, 16, 16, 16, 16, 16, 31}},
        {'M', {17, 27, 21, 21, 17, 17, 17}}, {'N', {17, 17, 25, 21, 19, 17, 17}},
        {'O', {14, 17, 17, 17, 17, 17, 14}}, {'P', {30, 17, 17, 30, 16, 16, 16}},
        {'Q', {14, 17, 17, 17, 21, 18, 13}}, {'R', {30, 17, 17, 30, 20, 18, 17}},
        {'S', {15, 16, 16, 14, 1, 1, 30}},   {'T', {31, 4, 4, 4, 4, 4, 4}},
        {'U', {17, 17, 17, 17, 17, 17, 14}}, {'V', {17, 17, 17, 17, 17, 10, 4}},
        {'W', {17, 17, 17, 21, 21, 21, 10}}, {'X', {17, 17, 10, 4, 10, 17, 17}},
        {'Y', {17, 17, 10, 4, 4, 4, 4}},     {'Z', {31, 1, 2, 4, 8, 16, 31}},
        {'0', {14, 17, 19, 21, 25, 17, 14}}, {'1', {4, 12, 4, 4, 4, 4, 14}},
        {'2', {14, 17, 1, 2, 4, 8, 31}},     {'3', {30, 1, 1, 14, 1, 1, 30}},
        {'4', {2, 6, 10, 18, 31, 2, 2}},     {'5', {31, 16, 30, 1, 1, 17, 14}},
        {'6', {6, 8, 16, 30, 17, 17, 14}},   {'7', {31, 1, 2, 4, 8, 8, 8}},
        {'8', {14, 17, 17, 14, 17, 17, 14}}, {'9', {14, 17, 17, 15, 1, 2, 12}},
    };
    return table;
}

// The 32-bit FNV-1a hash. Unsigned overflow wraps by definition and each char is widened as a
// byte, so a name gives the same picture whether char is signed or not.
uint32_t hashOf(const std::string& text)
{
    uint32_t h = 2166136261u;
    for (const char c : text)
        h = (h ^ uint8_t(c)) * 16777619u;
    return h;
}

// "SampleHall" gives "SH", "Warrior" "WA", "Stone2" "S2": the capitals and digits of the name, or its first
// two letters.
std::string initials(const std::string& name)
{
    std::string out;
    // Only the first two matches are kept. The cast matters because isupper and isdigit are
    // undefined for negative char values.
    for (const char c : name)
        if ((std::isupper(uint8_t(c)) || std::isdigit(uint8_t(c))) && out.size() < 2)
            out += c;
    // A name with fewer than two matches drops what was collected and starts again from its first
    // two characters. A one-character name skips this, so "A" stays "A" and "a" gives no letters.
    if (out.size() < 2 && name.size() >= 2)
        out = {char(std::toupper(uint8_t(name[0]))), char(std::toupper(uint8_t(name[1])))};
    return out;
}

// Inside the emblem of shape k (disc, diamond, square, triangle, hexagon, star) of radius r about the centre.
bool inEmblem(int shape, float dx, float dy, float r)
{
    const float ax = std::abs(dx), ay = std::abs(dy);
    switch (shape) {
    case 0:
        return dx * dx + dy * dy <= r * r;
    case 1:
        return ax + ay <= r * 1.25f;
    case 2:
        return ax <= r * 0.85f && ay <= r * 0.85f;
    case 3:
        // dy grows downward, so the point is at the top. With r = 24 it starts 19.2 pixels above
        // the centre and widens to about 25 pixels each side at its base, 21.6 below.
        return dy >= -r * 0.8f && dy <= r * 0.9f && ax <= (dy + r * 0.8f) * 0.62f;
    case 4:
        return ay <= r * 0.87f && ax * 0.5f + ay * 0.87f <= r * 0.87f;
    default: {
        const float angle = std::atan2(dy, dx), distance = std::sqrt(dx * dx + dy * dy);
        // The cosine's absolute value peaks every 72 degrees, giving five points. The edge swings
        // between 0.62 r in the notches and r at the tips.
        return distance <= r * (0.62f + 0.38f * std::abs(std::cos(2.5f * angle)));
    }
    }
}

Bytes buttonPicture(const std::string& kind, const std::string& name)
{
    static const std::map<std::string, Colour> kindColours{{"Units", {0.55f, 0.16f, 0.12f}},
                                                           {"Buildings", {0.18f, 0.26f, 0.50f}},
                                                           {"Techs", {0.10f, 0.42f, 0.36f}},
                                                           {"Actions", {0.52f, 0.38f, 0.10f}}};
    const auto found = kindColours.find(kind);
    const Colour back = found != kindColours.end() ? found->second : Colour{0.3f, 0.3f, 0.3f};
    // The kind is hashed too, so a unit and a building of the same name can still look different.
    const uint32_t h = hashOf(kind + "/" + name);
    const int shape = int(h % 6);
    // An emblem hue of its own, kept light against the darker ground.
    const float hue = float((h >> 8) % 360) * 3.14159265f / 180;
    // The three channels follow one cosine a third of a turn apart, each between 0.32 and 0.92.
    // Hue 0 gives red 0.92 and green and blue about 0.47.
    const Colour emblem{0.62f + 0.3f * std::cos(hue), 0.62f + 0.3f * std::cos(hue - 2.094f),
                        0.62f + 0.3f * std::cos(hue + 2.094f)};
    const std::string letters = initials(name);

    // The letters, three pixels a dot, centred, with a dark rim a pixel wide.
    constexpr int dot = 3, glyphWidth = 5 * dot, gap = 3;
    // Two letters give 2 * 15 + 3 = 33, so left is 15 and top is 21. The size is cast to int
    // before subtracting, since an unsigned 0 - 1 would wrap.
    const int textWidth = int(letters.size()) * glyphWidth + (int(letters.size()) - 1) * gap;
    const int left = (int(side) - textWidth) / 2, top = (int(side) - 7 * dot) / 2;
    auto letterAt = [&](int x, int y) {
        for (size_t i = 0; i < letters.size(); ++i) {
            const auto glyph = glyphs().find(letters[i]);
            const int gx = x - (left + int(i) * (glyphWidth + gap)), gy = y - top;
            // Negative offsets must be rejected before the division below, because -1 / 3 rounds
            // to 0 and would widen the glyph. A character without a glyph leaves its place blank.
            if (glyph == glyphs().end() || gx < 0 || gx >= glyphWidth || gy < 0 || gy >= 7 * dot)
                continue;
            // Three pixels share a dot: gx 0 to 2 reads bit 4, the left column, and gx 12 to 14
            // reads bit 0.
            if (glyph->second[size_t(gy / dot)] >> (4 - gx / dot) & 1)
                return true;
        }
        return false;
    };

    iw::Bytes data;
    for (uint32_t y = 0; y < side; ++y) {
        for (uint32_t x = 0; x < side; ++x) {
            // Measured from the pixel's middle, so columns 31 and 32 lie at -0.5 and 0.5 and the
            // emblem is symmetric.
            const float fx = float(x) + 0.5f - side / 2.0f, fy = float(y) + 0.5f - side / 2.0f;
            Colour c = mix(back, {0, 0, 0}, 0.45f * float(y) / side); // darker toward the bottom
            if (inEmblem(shape, fx, fy, 24))
                c = inEmblem(shape, fx, fy, 21.5f) ? mix(emblem, {1, 1, 1}, 0.15f)
                                                   : mix(emblem, {0, 0, 0}, 0.5f);
            bool rim = false;
            // A pixel belongs to the rim if it or one of its eight neighbours is lit. Letter
            // pixels qualify too, so the letter test must come first below.
            for (int dy = -1; dy <= 1 && !rim; ++dy)
                for (int dx = -1; dx <= 1 && !rim; ++dx)
                    rim = letterAt(int(x) + dx, int(y) + dy);
            if (letterAt(int(x), int(y)))
                c = {1, 1, 1};
            else if (rim)
                c = {0.08f, 0.06f, 0.05f};
            if (x < 2 || y < 2 || x >= side - 2 || y >= side - 2)
                c = mix(back, {1, 1, 1}, 0.55f); // a light frame
            auto byte = [](float v) { return uint8_t(std::clamp(v, 0.0f, 1.0f) * 255 + 0.5f); };
            // Blue goes first, to match the channel masks passed to ddsRgb when read as
            // little-endian 32-bit pixels.
            data.insert(data.end(), {byte(c.b), byte(c.g), byte(c.r), 255});
        }
    }
    return iw::ddsRgb(32, 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000, true, side, side, 0,
                      std::move(data))
        .bytes();
}

} // namespace

void addButtonPictures(ArtFiles& out, const fs::path& xmlFolder)
{
    // Group 1 is the path, group 2 the kind and group 3 the name. A tag with spaces inside it or
    // another folder is passed over.
    const std::regex button(
        R"(<Button>(Art/Interface/Buttons/(Units|Buildings|Techs|Actions)/(\w+)\.dds)</Button>)");
    std::set<std::string> made;
    for (const auto& entry : fs::recursive_directory_iterator(xmlFolder)) {
        if (!entry.is_regular_file() || entry.path().extension() != ".xml")
            continue;
        std::ifstream in(entry.path(), std::ios::binary);
        // The matches point into this string, so it must outlive the loop over them.
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        for (auto it = std::sregex_iterator(text.begin(), text.end(), button); it != std::sregex_iterator();
             ++it) {
            const std::smatch& m = *it;
            // A picture named by several entries is drawn once, at its first mention.
            if (made.insert(m[1].str()).second)
                out.push_back({m[1].str(), buttonPicture(m[2].str(), m[3].str())});
        }
    }
    if (made.empty())
        throw std::runtime_error("no button pictures named under " + xmlFolder.string());
}

} // namespace vrn::sampledata
