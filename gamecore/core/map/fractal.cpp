// The fractal height map the map scripts shape land with: a square grid refined by diamond and square
// steps from a few random (or hinted) points, then stretched over the map. Heights run from 0 to 255.
#include "gamecore/core/game/random.hpp"
#include "gamecore/sdk/GkGameCore.h"

#include <algorithm>
#include <vector>

namespace {

// Builds a field of heights from random numbers and answers queries about it. Both init methods
// end in fracInitHinted, which seeds a square grid, refines it level by level, then samples it
// into m_heights at the map's own size. getHeight and getHeightFromPercent read that result, so an
// init must come first; before it, or with a zero side, they have no heights to give. The order of
// the random draws decides the outcome, so reordering loops changes the land a given seed
// produces.
constexpr int wrapXFlag = 1;
constexpr int wrapYFlag = 2;
constexpr int polarFlag = 4;
constexpr int maxSide = 4096;

// Doubles from 1 until the value is reached: 80 gives 128, 128 stays 128, and 0 or less gives 1.
int powerOfTwoAtLeast(int value)
{
    int side = 1;
    while (side < value && side < maxSide)
        side <<= 1;
    return side;
}

} // namespace

GkFractal::GkFractal()
{}

GkFractal::~GkFractal() = default;

void GkFractal::fracInit(int width, int height, int grain, GkRandom& random, int flags, GkFractal* rifts,
                         int xExp, int yExp)
{
    fracInitHinted(width, height, grain, random, nullptr, 0, flags, rifts, xExp, yExp);
}

void GkFractal::fracInitHinted(int width, int height, int grain, GkRandom& random, const int* hints,
                               std::size_t hintCount, int flags, GkFractal* rifts, int xExp, int yExp)
{
    m_width = std::clamp(width, 0, maxSide);
    m_height = std::clamp(height, 0, maxSide);
    m_flags = flags;
    m_grain = grain;
    m_xExp = xExp;
    m_yExp = yExp;
    m_heights.assign(static_cast<std::size_t>(m_width) * static_cast<std::size_t>(m_height), 0);
    if (m_width == 0 || m_height == 0)
        return;

    // One square grid of side n + 1 covers the map; the grain says how coarse the first random points are.
    const int n = powerOfTwoAtLeast(std::max(m_width, m_height));
    // Spacing of the seed points. With n = 128 and grain 3 it is 16, so seeds lie at 0, 16, up to
    // 128. A spacing of 1 seeds every cell and skips the refinement below.
    const int first = std::max(1, n >> std::clamp(grain, 0, 12));
    const int side = n + 1;
    std::vector<int> grid(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    const bool wrapX = (flags & wrapXFlag) != 0;
    const bool wrapY = (flags & wrapYFlag) != 0;
    // On a wrapped axis, n and 0 are the same cell, so the two map edges meet without a step. On
    // other axes, coordinates outside the grid fall back to the border cell.
    auto cell = [&](int x, int y) -> int& {
        x = wrapX ? ((x % n) + n) % n : std::clamp(x, 0, n);
        y = wrapY ? ((y % n) + n) % n : std::clamp(y, 0, n);
        return grid[static_cast<std::size_t>(y) * static_cast<std::size_t>(side) +
                    static_cast<std::size_t>(x)];
    };
    // Hints are used up row by row, and random draws take over when they run out. The mask keeps
    // the low eight bits, so a hint of 260 counts as 4.
    std::size_t hint = 0;
    for (int y = 0; y <= n; y += first)
        for (int x = 0; x <= n; x += first)
            cell(x, y) = hints != nullptr && hint < hintCount ? (hints[hint++] & 0xFF) : random.get(256);

    int amplitude = 128;
    for (int step = first; step > 1; step /= 2) {
        const int half = step / 2;
        // Centres come first: the second pass below averages them together with the corners.
        for (int y = half; y < n + 1; y += step)
            for (int x = half; x < n + 1; x += step) {
                const int sum = cell(x - half, y - half) + cell(x + half, y - half) +
                                cell(x - half, y + half) + cell(x + half, y + half);
                cell(x, y) = sum / 4 + random.get(2 * amplitude + 1) - amplitude;
            }
        // Fills the midpoints between corners and centres. With step 16, row 0 starts at x = 8 and
        // row 8 at x = 0, so the starting column alternates.
        for (int y = 0; y <= n; y += half)
            for (int x = (y / half) % 2 == 0 ? half : 0; x <= n; x += step) {
                const int sum = cell(x - half, y) + cell(x + half, y) + cell(x, y - half) + cell(x, y + half);
                cell(x, y) = sum / 4 + random.get(2 * amplitude + 1) - amplitude;
            }
        amplitude = std::max(amplitude / 2, 1);
    }

    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            // Scales map coordinates to the grid: for width 80 and n = 128, column 79 reads grid
            // column 126.
            int value = cell(x * n / m_width, y * n / m_height);
            if ((flags & polarFlag) != 0) {
                // Land thins out towards the top and bottom rows.
                const int edge = std::min(y, m_height - 1 - y);
                // For a height of 40 the outer five rows are lowered: row 0 by 5 * 256 / 10 = 128,
                // row 4 by 25.
                if (edge < m_height / 8)
                    value -= (m_height / 8 - edge) * 256 / std::max(m_height / 4, 1);
            }
            if (rifts != nullptr)
                value -= rifts->getHeight(x, y) / 2;
            // Grid values may have drifted outside the range during refinement, so the clamp has
            // to come last.
            m_heights[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                      static_cast<std::size_t>(x)] = std::clamp(value, 0, 255);
        }
}

int GkFractal::getHeight(int x, int y)
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    return m_heights[static_cast<std::size_t>(y) * static_cast<std::size_t>(m_width) +
                     static_cast<std::size_t>(x)];
}

int GkFractal::getHeightFromPercent(int percent)
{
    if (m_heights.empty())
        return 0;
    // Works on a copy because nth_element reorders its input, and m_heights is addressed by
    // position.
    std::vector<std::int32_t> sorted = m_heights;
    // Rank of the wanted height: 75 percent of 3200 heights gives 75 * 3199 / 100 = 2399. Using
    // size - 1 keeps 100 percent on the last element.
    const std::size_t at = static_cast<std::size_t>(std::clamp(percent, 0, 100)) * (sorted.size() - 1) / 100;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<std::ptrdiff_t>(at), sorted.end());
    return sorted[at];
}
