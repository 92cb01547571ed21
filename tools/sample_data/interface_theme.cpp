// The pictures of the sample game's interface theme and its game font.
#include "art.hpp"
#include "image_writer.hpp"

#include <functional>

namespace vrn::sampledata {

namespace iw = vrn::imagewriter;

namespace {

using Painter = std::function<iw::Bgra(uint32_t x, uint32_t y)>;

Bytes picture(uint16_t width, uint16_t height, const Painter& paint, bool rle = false)
{
    std::vector<iw::Bgra> pixels;
    pixels.reserve(size_t(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x)
            pixels.push_back(paint(x, y));
    return iw::tgaImage(width, height, pixels, 32, 0x20, rle).bytes();
}

// A frame `border` pixels wide around a centre, both of one colour each.
Painter framed(uint32_t width, uint32_t height, uint32_t border, iw::Bgra edge, iw::Bgra centre)
{
    return [=](uint32_t x, uint32_t y) {
        const bool inside = x >= border && y >= border && x + border < width && y + border < height;
        return inside ? centre : edge;
    };
}

} // namespace

void addInterfaceTheme(ArtFiles& out)
{
    const std::string art = "Resource/Themes/Art/";
    const iw::Bgra clear{0, 0, 0, 0};
    out.push_back({art + "frame.tga", picture(32, 32, framed(32, 32, 8, {40, 70, 110, 255}, clear))});
    out.push_back(
        {art + "panel.tga", picture(48, 48, framed(48, 48, 12, {90, 140, 180, 255}, {190, 222, 236, 240}))});

    // Four button states stacked: default, rollover, press, disable.
    const iw::Bgra states[4] = {
        {60, 90, 140, 255}, {70, 130, 200, 255}, {30, 50, 90, 255}, {110, 110, 110, 200}};
    out.push_back(
        {art + "button.tga", picture(
                                 32, 128,
                                 [&](uint32_t x, uint32_t y) {
                                     return framed(32, 32, 6, {20, 30, 50, 255}, states[y / 32])(x, y % 32);
                                 },
                                 true)});

    // Icon states in a 2 x 2 grid.
    const iw::Bgra icons[4] = {{0, 160, 0, 255}, {0, 230, 80, 255}, {0, 100, 0, 255}, {90, 90, 90, 255}};
    out.push_back({art + "icons.tga",
                   picture(64, 64, [&](uint32_t x, uint32_t y) { return icons[(y / 32) * 2 + x / 32]; })});

    // Progress bar parts stacked: track, inner, fill (white, tinted when drawn).
    const iw::Bgra parts[3] = {{60, 60, 60, 255}, {30, 30, 30, 255}, {255, 255, 255, 255}};
    out.push_back({art + "progress.tga", picture(32, 48, [&](uint32_t x, uint32_t y) {
                       return framed(32, 16, 4, {20, 20, 20, 255}, parts[y / 16])(x, y % 16);
                   })});

    // The end-turn button: a mid-grey disc, so that its recolouring gives the turn colour itself.
    out.push_back(
        {art + "endturn.tga", picture(32, 32, [](uint32_t x, uint32_t y) -> iw::Bgra {
             const int dx = int(x) * 2 - 31, dy = int(y) * 2 - 31;
             return dx * dx + dy * dy <= 31 * 31 ? iw::Bgra{128, 128, 128, 255} : iw::Bgra{0, 0, 0, 0};
         })});
}

// Rows of 25 glyph cells of 16 x 16 pixels, magenta rows and columns between them, below a title band of
// another height; each glyph a disc of its own colour on a clear ground.
void addGameFont(ArtFiles& out)
{
    constexpr uint32_t cell = 16, columns = 25, rows = 8, titleHeight = 6;
    constexpr uint32_t width = columns * (cell + 1);
    constexpr uint32_t height = titleHeight + 1 + rows * (cell + 1);
    const iw::Bgra magenta{255, 0, 255, 255};
    out.push_back({"res/fonts/gamefont.tga", picture(width, height, [&](uint32_t x, uint32_t y) -> iw::Bgra {
                       if (y < titleHeight)
                           return {200, 200, 200, 255};
                       if (y == titleHeight)
                           return magenta;
                       const uint32_t gy = y - titleHeight - 1;
                       if (gy % (cell + 1) == cell || x % (cell + 1) == cell)
                           return magenta;
                       const uint32_t index = (gy / (cell + 1)) * columns + x / (cell + 1);
                       const int dx = int(x % (cell + 1)) * 2 - int(cell) + 1;
                       const int dy = int(gy % (cell + 1)) * 2 - int(cell) + 1;
                       if (dx * dx + dy * dy > int(cell * cell) - 8)
                           return {0, 0, 0, 0};
                       return {uint8_t(40 + index * 7 % 200), uint8_t(90 + index * 13 % 160),
                               uint8_t(200 - index % 150), 255};
                   })});
}

} // namespace vrn::sampledata
