/*
 * Shapes the ground from the plots, turns it into meshes, and paints the minimap. terrainHeight is
 * the one source of the shape: buildHeightGrid samples it at even steps, and groundHeight, the
 * map's mesh and the skirt read only that grid, so things placed by groundHeight follow the
 * sampled ground. Vertices and indices are made by separate calls and fit together only when both
 * come from the same grid. paintMinimap stands apart and colours its picture straight from the
 * plots.
 */
#include "mapview/terrain_mesh.hpp"

#include "mapview/placement_hash.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <utility>

namespace vrn::mapview {

namespace {

// The coordinate brought into the map on a wrapping axis; unchanged otherwise.
int wrapped(int c, int n, bool wraps)
{
    // The sum lies between 1 and 2n - 1 before the last remainder, so negatives come out right: -1
    // on 80 plots gives 79.
    return wraps && n > 0 ? (n + c % n) % n : c;
}

float distanceToSegment(float px, float py, float ax, float ay, float bx, float by)
{
    const float dx = bx - ax, dy = by - ay;
    const float length2 = dx * dx + dy * dy;
    // A segment of no length gives t = 0, so the result is the distance to its single point and
    // nothing is divided by zero.
    float t = length2 > 0 ? ((px - ax) * dx + (py - ay) * dy) / length2 : 0;
    // Held to the segment's ends: a point beyond one is measured to that end, not to the line run
    // on.
    t = std::clamp(t, 0.0f, 1.0f);
    const float ex = ax + t * dx - px, ey = ay + t * dy - py;
    return std::sqrt(ex * ex + ey * ey);
}

// The smoothed levels alone sink a land plot that has water around below the waterline a third of a plot
// from its centre, and with it the farms and mines built there. A land plot keeps its ground above the
// water up to a narrow beach along the sides and corners it shares with water; sides shared with land
// leave the smoothed level as it is. (u, v) is the point within plot (i, j), each from 0 to 1.
float shoreLevel(const MapSnapshot& s, int i, int j, float u, float v)
{
    const MapSnapshot::Plot* here = s.plot(i, j);
    // Minus infinity loses each maximum, so terrainHeight keeps its smoothed level on water and
    // off the map.
    if (!here || here->water)
        return -std::numeric_limits<float>::infinity();
    constexpr float beach = 0.08f; // plot units
    auto water = [&](int di, int dj) {
        const MapSnapshot::Plot* p = s.plot(i + di, j + dj);
        return p && p->water;
    };
    // One plot is farther than the beach is wide, so a plot without water around it gets the full
    // land level.
    float nearest = 1;
    if (water(-1, 0))
        nearest = std::min(nearest, u);
    if (water(1, 0))
        nearest = std::min(nearest, 1 - u);
    if (water(0, -1))
        nearest = std::min(nearest, v);
    if (water(0, 1))
        nearest = std::min(nearest, 1 - v);
    // Corners are measured on their own, as water that touches only diagonally is found by none of
    // the four side tests.
    for (const int di : {-1, 1}) {
        for (const int dj : {-1, 1}) {
            if (water(di, dj)) {
                const float cu = di < 0 ? u : 1 - u, cv = dj < 0 ? v : 1 - v;
                nearest = std::min(nearest, std::sqrt(cu * cu + cv * cv));
            }
        }
    }
    // The rise starts at 0 on the shoreline and is complete 0.08 plots inland; a point 0.02 plots
    // from the water passes 0.25 to the smoothing.
    return 0.012f * s.plotSize * smootherstep(std::clamp(nearest / beach, 0.0f, 1.0f));
}

} // namespace

// Built in layers whose order counts: the smoothed land and water level, the shore's lower bound,
// the hills and peaks added on top, and last the river valleys cut out. The bound comes before the
// hills so that they rise from the corrected ground.
float terrainHeight(const MapSnapshot& s, float x, float y)
{
    const float plotSize = s.plotSize;
    const float px = x / plotSize, py = y / plotSize;

    // Past an edge that does not wrap the edge plot's level runs on: the polar sea does not rise to a
    // rim of land height at the map's edge.
    auto level = [&](int i, int j) {
        const MapSnapshot::Plot* p = s.plot(i, j);
        if (!p && s.width > 0 && s.height > 0)
            p = s.plot(std::clamp(i, 0, s.width - 1), std::clamp(j, 0, s.height - 1));
        // With no plot at all, as on an empty map, the land level is used.
        return p && p->water ? -0.05f * plotSize : 0.012f * plotSize;
    };
    // Levels belong to plot centres, hence the half: px = 3.2 lies between the centres of plots 2
    // and 3, so i0 is 2 and the blend starts from 0.7.
    const int i0 = int(std::floor(px - 0.5f)), j0 = int(std::floor(py - 0.5f));
    const float fx = smootherstep(std::clamp(px - 0.5f - float(i0), 0.0f, 1.0f));
    const float fy = smootherstep(std::clamp(py - 0.5f - float(j0), 0.0f, 1.0f));
    const float south = level(i0, j0) + (level(i0 + 1, j0) - level(i0, j0)) * fx;
    const float north = level(i0, j0 + 1) + (level(i0 + 1, j0 + 1) - level(i0, j0 + 1)) * fx;
    float height = south + (north - south) * fy;

    const int ci = int(std::floor(px)), cj = int(std::floor(py));
    height = std::max(height, shoreLevel(s, ci, cj, px - float(ci), py - float(cj)));
    // The deepest valley counts, not the sum, so that two river stretches meeting at a corner
    // don't dig twice as deep.
    float valley = 0;
    // One plot around is enough: the widest bump has a radius of 0.6 plots about a point near its
    // plot's centre, and valleys reach 0.22 from a plot's side.
    for (int j = cj - 1; j <= cj + 1; ++j) {
        for (int i = ci - 1; i <= ci + 1; ++i) {
            const MapSnapshot::Plot* p = s.plot(i, j);
            if (!p)
                continue;
            if (!p->water && (p->hills || p->peak)) {
                // The noise takes the wrapped plot, so a hill has the same bumps from both sides
                // of the seam. The centres below use the unwrapped i and j, so that distances
                // across the seam stay short.
                const uint32_t wi = uint32_t(wrapped(i, s.width, s.wrapX));
                const uint32_t wj = uint32_t(wrapped(j, s.height, s.wrapY));
                const float jitter = p->peak ? 0.2f : 0.4f;
                // Each hill or peak is one main bump (k = 0) and two smaller ones, shifted by the
                // plot's own hash, so the shape varies between plots but is the same at each call.
                for (uint32_t k = 0; k < 3; ++k) {
                    const uint32_t hx = hash2(wi, wj, k);
                    const uint32_t hy = mix32(mix32(wj + k * 0x632BE5ABu + 0x42E2DE59u) ^ (wi * 0x9E3779B1u));
                    const float cx = float(i) + 0.5f + (unit(hx) - 0.5f) * jitter;
                    const float cy = float(j) + 0.5f + (unit(hy) - 0.5f) * jitter;
                    const float d = std::sqrt((px - cx) * (px - cx) + (py - cy) * (py - cy));
                    float radius, amplitude;
                    if (p->peak) {
                        radius = k == 0 ? 0.6f : 0.4f;
                        amplitude = (k == 0 ? 1.0f : 0.3f) * plotSize * s.peakScale;
                    } else {
                        radius = k == 0 ? 0.48f : 0.33f;
                        amplitude = (k == 0 ? 0.75f : 0.45f) * plotSize * s.hillScale;
                    }
                    const float r = d / radius;
                    // The falloff is 1 at the centre, 0.5625 at half the radius, and reaches 0
                    // with no slope at the rim, so bumps join the ground without a crease.
                    float w = r < 1 ? (1 - r * r) * (1 - r * r) : 0;
                    if (p->peak)
                        w = std::pow(w, 1.4f);
                    // Bumps add up, those of neighbouring plots too, so adjoining hills merge into
                    // a range.
                    height += w * amplitude;
                }
            }
            auto valleyOf = [&](float ax, float ay, float bx, float by) {
                const float q = std::clamp(distanceToSegment(px, py, ax, ay, bx, by) / 0.22f, 0.0f, 1.0f);
                valley = std::max(valley, 1 - smootherstep(q));
            };
            // The flags tell on which side of the river the plot lies: riverNorth puts the river
            // along the plot's low y side, riverWest along its high x side.
            if (p->riverNorth)
                valleyOf(float(i), float(j), float(i + 1), float(j));
            if (p->riverWest)
                valleyOf(float(i + 1), float(j), float(i + 1), float(j + 1));
        }
    }
    // On flat land at 0.012 plots the full depth of 0.025 brings the river's bed to -0.013, below
    // height 0.
    return height - 0.025f * plotSize * valley;
}

HeightGrid buildHeightGrid(const MapSnapshot& s)
{
    HeightGrid grid;
    // One point more than there are cells. On a wrapping axis the last column or row stands at the
    // place of the first again, so the period there is n - 1, not n.
    grid.columns = s.width * HeightGrid::cellsPerPlot + 1;
    grid.rows = s.height * HeightGrid::cellsPerPlot + 1;
    grid.cell = s.plotSize / float(HeightGrid::cellsPerPlot);
    grid.wrapX = s.wrapX;
    grid.wrapY = s.wrapY;
    grid.heights.resize(size_t(grid.columns) * size_t(grid.rows));
    for (int32_t j = 0; j < grid.rows; ++j)
        for (int32_t k = 0; k < grid.columns; ++k)
            grid.heights[size_t(j) * size_t(grid.columns) + size_t(k)] =
                terrainHeight(s, float(k) * grid.cell, float(j) * grid.cell);
    return grid;
}

// Blends the four grid points round (x, y), without the noise and plot lookups of terrainHeight.
// An empty grid gives 0.
float HeightGrid::groundHeight(float x, float y) const
{
    if (heights.empty())
        return 0;
    float a = x / cell, b = y / cell;
    const float spanX = float(columns - 1);
    if (wrapX && spanX > 0)
        a = std::fmod(std::fmod(a, spanX) + spanX, spanX);
    // Stopping just short of the last point leaves a cell to blend in, with k + 1 still on the
    // grid.
    a = std::clamp(a, 0.0f, float(columns - 1) - 0.001f);
    b = std::clamp(b, 0.0f, float(rows - 1) - 0.001f);
    // A clamp lets NaN through, and converting NaN to an integer is undefined, so the negated test
    // catches it.
    if (!(a >= 0))
        a = 0; // NaN
    if (!(b >= 0))
        b = 0;
    // The bounds also cover a grid with a single column or row, where the index stays 0 and both
    // ends of the blend read the same point.
    const int32_t k = std::min(int32_t(a), std::max(0, columns - 2));
    const int32_t j = std::min(int32_t(b), std::max(0, rows - 2));
    const float fa = a - float(k), fb = b - float(j);
    auto at = [&](int32_t kk, int32_t jj) {
        kk = std::min(kk, columns - 1);
        jj = std::min(jj, rows - 1);
        return heights[size_t(jj) * size_t(columns) + size_t(kk)];
    };
    const float south = at(k, j) + (at(k + 1, j) - at(k, j)) * fa;
    const float north = at(k, j + 1) + (at(k + 1, j + 1) - at(k, j + 1)) * fa;
    return south + (north - south) * fb;
}

namespace {

// The skirt runs this many cells out: farther than the camera, held over the map, sees.
int32_t skirtCells(const HeightGrid& grid)
{
    return 2 * std::max(grid.columns, grid.rows) + 8 * HeightGrid::cellsPerPlot;
}

// The grid indices along one axis with the skirt's: [first, last], -1 and n standing for the skirt's
// vertices past an edge that does not wrap.
struct MeshAxis
{
    // The defaults make an empty axis, with a count of 0.
    int32_t first = 0;
    int32_t last = -1;
    int32_t count() const { return last - first + 1; }
};

MeshAxis meshAxis(int32_t n, bool wraps)
{
    // Five grid points that don't wrap give -1 to 5, seven vertices; five that wrap give 0 to 4.
    // An axis with fewer than two points has no cell and gets no skirt.
    return wraps || n < 2 ? MeshAxis{0, n - 1} : MeshAxis{-1, n};
}

float meshPosition(int32_t i, int32_t n, float cell, int32_t skirt)
{
    // With 5 points, a cell of 1 and a skirt of 10, index -1 lies at -10 and index 5 at 14; the
    // points between stay on the grid.
    return i < 0 ? -float(skirt) * cell : i >= n ? float(n - 1 + skirt) * cell : float(i) * cell;
}

// The vertex of grid point (k, j), k and j from -1 to columns or rows: the grid's, or the skirt's at the
// height and normal of the nearest edge point.
TerrainVertex meshVertex(const HeightGrid& grid, int32_t k, int32_t j, int32_t skirt)
{
    auto index = [](int32_t c, int32_t n, bool wraps) {
        // The last point repeats the first on a wrapping axis, so with n = 5 index -1 reads point
        // 3, and index 4 reads point 0. That skips the repeated point and makes the normals on
        // both sides of the seam agree.
        return wraps && n > 1 ? ((c % (n - 1)) + n - 1) % (n - 1) : std::clamp(c, 0, n - 1);
    };
    auto h = [&](int32_t kk, int32_t jj) {
        return grid.heights[size_t(index(jj, grid.rows, grid.wrapY)) * size_t(grid.columns) +
                            size_t(index(kk, grid.columns, grid.wrapX))];
    };
    const float c = grid.cell;
    // The slopes come from the points on either side, two cells apart, and the normal leans away
    // from the rise.
    const render::Vec3 normal = render::normalize(
        {(h(k - 1, j) - h(k + 1, j)) / (2 * c), (h(k, j - 1) - h(k, j + 1)) / (2 * c), 1.0f});
    return {{meshPosition(k, grid.columns, c, skirt), meshPosition(j, grid.rows, c, skirt), h(k, j)}, normal};
}

} // namespace

// Vertices go row by row, the order that terrainIndices counts on when it numbers grid points as j
// * columns + k. No index here leaves the grid, so the skirt length of 0 has no effect.
std::vector<TerrainVertex> terrainVertices(const HeightGrid& grid)
{
    std::vector<TerrainVertex> vertices;
    if (grid.heights.empty())
        return vertices;
    vertices.reserve(grid.heights.size());
    for (int32_t j = 0; j < grid.rows; ++j)
        for (int32_t k = 0; k < grid.columns; ++k)
            vertices.push_back(meshVertex(grid, k, j, 0));
    return vertices;
}

// Cells are grouped into square regions, row by row, each with its own range of the indices. With
// the cache's regionPlots, range r covers the same plots as entry r of its states, so a region can
// be drawn by its state.
std::vector<uint32_t> terrainIndices(const HeightGrid& grid, int32_t regionPlots,
                                     std::vector<IndexRange>* ranges)
{
    std::vector<uint32_t> indices;
    // Cleared before the early return, so a grid without cells leaves no old ranges behind.
    if (ranges)
        ranges->clear();
    if (grid.columns < 2 || grid.rows < 2)
        return indices;
    indices.reserve(size_t(grid.columns - 1) * size_t(grid.rows - 1) * 6);
    const uint32_t columns = uint32_t(grid.columns), cellsX = columns - 1, cellsY = uint32_t(grid.rows) - 1;
    // Without a region size the whole map is one region and gives a single range.
    const uint32_t region =
        regionPlots > 0 ? uint32_t(regionPlots * HeightGrid::cellsPerPlot) : std::max(cellsX, cellsY);
    for (uint32_t y0 = 0; y0 < cellsY; y0 += region) {
        for (uint32_t x0 = 0; x0 < cellsX; x0 += region) {
            const uint32_t first = uint32_t(indices.size());
            for (uint32_t j = y0; j < std::min(cellsY, y0 + region); ++j) {
                for (uint32_t k = x0; k < std::min(cellsX, x0 + region); ++k) {
                    const uint32_t p = j * columns + k;
                    // Both triangles run anticlockwise seen from above and share the diagonal.
                    // With 5 columns, p = 6 gives 6, 7, 12 and 6, 12, 11.
                    indices.insert(indices.end(),
                                   {p, p + 1, p + columns + 1, p, p + columns + 1, p + columns});
                }
            }
            // Regions cut by the map's edge hold fewer indices, so the count is taken from what
            // was added.
            if (ranges)
                ranges->push_back({first, uint32_t(indices.size()) - first});
        }
    }
    return indices;
}

// In world units, from the same cell count that terrainSkirt uses, so the two agree.
float terrainSkirtLength(const HeightGrid& grid)
{
    return float(skirtCells(grid)) * grid.cell;
}

// The skirt has its own vertices, numbered from 0, and its own indices. Its inner edge uses the
// grid's positions and heights, so it meets the map's mesh without a step. A map that wraps on
// both axes gets an empty skirt.
TerrainSkirt terrainSkirt(const HeightGrid& grid)
{
    TerrainSkirt skirt;
    if (grid.heights.empty() || grid.columns < 2 || grid.rows < 2)
        return skirt;
    const MeshAxis across = meshAxis(grid.columns, grid.wrapX), along = meshAxis(grid.rows, grid.wrapY);
    const int32_t length = skirtCells(grid);
    // The ring of cells between the map's edge and the skirt's far side, each vertex made once.
    std::map<std::pair<int32_t, int32_t>, uint32_t> made;
    auto vertex = [&](int32_t k, int32_t j) {
        // The next free index is offered with the key; if the point was made before, its old index
        // stays and no vertex is added.
        const auto [at, added] = made.try_emplace({k, j}, uint32_t(skirt.vertices.size()));
        if (added)
            skirt.vertices.push_back(meshVertex(grid, k, j, length));
        return at->second;
    };
    auto beyond = [&](int32_t k, int32_t j) { return k < 0 || j < 0 || k >= grid.columns || j >= grid.rows; };
    for (int32_t j = along.first; j < along.last; ++j)
        for (int32_t k = across.first; k < across.last; ++k) {
            // A cell belongs to the map when its lowest and highest corners are both on the grid;
            // the other two corners are then on it too.
            if (!beyond(k, j) && !beyond(k + 1, j + 1))
                continue;
            const uint32_t a = vertex(k, j), b = vertex(k + 1, j), c = vertex(k + 1, j + 1),
                           d = vertex(k, j + 1);
            skirt.indices.insert(skirt.indices.end(), {a, b, c, a, c, d});
        }
    return skirt;
}

// Four bytes a plot, in the order blue, green, red, alpha. The colour is built up in steps:
// terrain, then relief, then the owner's tint, then fog.
std::vector<uint8_t> paintMinimap(const MapSnapshot& s, const std::vector<uint32_t>& terrainColours,
                                  float landTint, float waterTint, bool cityDots, bool fog)
{
    const int32_t width = std::max(0, s.width), height = std::max(0, s.height);
    // Starts as zeros, so a plot missing from the snapshot stays transparent, while painted ones
    // get alpha 255.
    std::vector<uint8_t> out(size_t(width) * size_t(height) * 4, 0);
    for (int32_t y = 0; y < height; ++y) {
        for (int32_t x = 0; x < width; ++x) {
            const size_t index = size_t(y) * size_t(width) + size_t(x);
            if (index >= s.plots.size())
                continue;
            const MapSnapshot::Plot& plot = s.plots[index];
            // A terrain without a colour in the table is painted mid-grey.
            const uint32_t packed = plot.terrain >= 0 && size_t(plot.terrain) < terrainColours.size()
                                        ? terrainColours[size_t(plot.terrain)]
                                        : 0xFF808080u;
            // Blue, green, red.
            float c[3] = {float(packed & 255) / 255, float((packed >> 8) & 255) / 255,
                          float((packed >> 16) & 255) / 255};
            if (plot.peak) {
                c[0] = c[1] = c[2] = 0.75f;
            } else if (plot.hills) {
                for (float& v : c)
                    v *= 0.8f;
            }
            if (plot.owner >= 0 && size_t(plot.owner) < s.players.size()) {
                const auto& primary = s.players[size_t(plot.owner)].primary;
                const float tint = plot.water ? waterTint : landTint;
                // The player's colour is stored red first, so 2 - k turns it round. A tint of 0.5
                // takes 0.2 halfway to 0.8, to 0.5.
                for (size_t k = 0; k < 3; ++k)
                    c[k] += (primary[2 - k] - c[k]) * tint;
            }
            // Comes after the tint, otherwise an owner's colour would show on plots not yet
            // revealed.
            if (fog && !plot.revealed)
                c[0] = c[1] = c[2] = 0;
            // Rows are turned over: plot row 0 goes to the bottom of the picture, row 79 on a map
            // 80 high.
            uint8_t* pixel = &out[(size_t(height - 1 - y) * size_t(width) + size_t(x)) * 4];
            for (size_t k = 0; k < 3; ++k)
                pixel[k] = uint8_t(int(255 * std::clamp(c[k], 0.0f, 1.0f)));
            pixel[3] = 255;
        }
    }
    if (cityDots) {
        // Dots are set after all the plots, so no terrain colour covers them; under fog a city on
        // an unrevealed plot gets none.
        for (const MapSnapshot::City& city : s.cities) {
            // City coordinates are tested against the map as they stand, because they also index
            // the picture, which has no pixels outside it.
            const MapSnapshot::Plot* plot = city.x >= 0 && city.x < width ? s.plot(city.x, city.y) : nullptr;
            if (!plot || city.y < 0 || city.y >= height || (fog && !plot->revealed))
                continue;
            uint8_t* pixel = &out[(size_t(height - 1 - city.y) * size_t(width) + size_t(city.x)) * 4];
            pixel[0] = pixel[1] = pixel[2] = 255;
        }
    }
    return out;
}

} // namespace vrn::mapview
