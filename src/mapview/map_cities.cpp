// The city list: each city a small town on a 16 x 16 grid of cells about its plot centre (its buildings,
// generic buildings, walls with posts and a gate, and the buildings at the water's edge), and the great
// wall along the borders. Layouts come from the hash of the city's plot, so a city looks the same every
// time; a laid-out city is kept and reused while nothing that shapes it changes.
#include "mapview/map_view_impl.hpp"
#include "mapview/placement_hash.hpp"
#include "mapview/pose_math.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fmt/format.h>
#include <numeric>
#include <set>

namespace vrn::mapview {

namespace {

constexpr float pi = 3.14159265358979f;
// The middle of the grid is written out below as 7.5 (cell centres) and 8 (grid lines), so a
// change here needs those numbers changed too.
constexpr int32_t gridCells = 16;
// Stands in for the primary colour when a city's owner is not an index into the snapshot's
// players.
constexpr render::Vec3 defaultColour{0.75f, 0.12f, 0.1f};

// Copies the object's raw bytes, so T must be trivially copyable. Floats are therefore compared
// bit by bit in a signature, with no tolerance.
template <typename T> void appendBytes(std::string& out, const T& value)
{
    char bytes[sizeof(T)];
    std::memcpy(bytes, &value, sizeof(T)); // little-endian on every machine we build for
    out.append(bytes, sizeof(T));
}

// The length goes first so that neighbouring texts cannot run together: "ab" then "c" gives other
// bytes than "a" then "bc".
void appendText(std::string& out, const std::string& text)
{
    appendBytes(out, uint64_t(text.size()));
    out += text;
}

// Changes only A to Z and leaves every other byte alone, so the result does not depend on the
// locale.
std::string lowerAscii(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// Moves the middle of the box to the origin in x and y but leaves z alone, so a model keeps its
// own height above its base. A box from x = 2 to x = 6 shifts by -4.
render::Transform centring(const render::Vec3& min, const render::Vec3& max)
{
    render::Transform t;
    t.translation = {-(min[0] + max[0]) / 2, -(min[1] + max[1]) / 2, 0};
    return t;
}

// Lays out one city: the grid, the order its cells fill in, and the instances it adds.
class CityLayoutBuilder
{
public:
    // Keeps references to the view and the city, which must outlive the builder. Model scale
    // follows the cell size: a cell 50 units wide gives scale 1, one of 10 units gives 0.2.
    CityLayoutBuilder(MapView::Impl& view, const MapSnapshot::City& city, const render::Vec3& colour,
                      float cell)
        : view_(view), s_(view.snapshot), city_(city), colour_(colour), c_(cell), s0_(cell / 50)
    {
        const float a = s_.cityAngle;
        cosA_ = std::cos(a);
        sinA_ = std::sin(a);
        centre_ = {(float(city.x) + 0.5f) * s_.plotSize, (float(city.y) + 0.5f) * s_.plotSize, 0};
        orderCells();
    }

    // The order matters. Named buildings claim cells before the generic ones fill what is left,
    // and a wall is drawn around the claimed cells, so it has to follow both. Coastal buildings
    // stand off the grid and claim nothing. Claimed cells are not released, so a builder serves
    // for one layout.
    void layOut()
    {
        placeBuildings();
        placeGenericBuildings();
        for (const MapSnapshot::WallPieces& pieces : city_.walls)
            placeWall(pieces);
        placeCoastalBuildings();
    }

private:
    // A claimed rectangle of cells: its centre relative to the city centre, before the city's
    // rotation, and whether width and height were swapped to make it fit.
    struct Room
    {
        render::Vec3 local{0, 0, 0};
        bool turned = false;
    };

    void orderCells()
    {
        std::array<float, gridCells * gridCells> key{};
        for (int32_t i = 0; i < gridCells * gridCells; ++i) {
            const float du = float(i % gridCells) - 7.5f, dv = float(i / gridCells) - 7.5f;
            // The larger of the two offsets makes square rings around the middle, the weighted
            // distance puts the corners of a ring last, and the hash term roughens the order so
            // that towns do not grow as plain squares. Without that term a middle cell scores
            // about 0.71 and a corner cell about 10.7.
            key[size_t(i)] = 0.3f * std::hypot(du, dv) + std::max(std::abs(du), std::abs(dv)) +
                             1.5f * unit(hash2(uint32_t(city_.x), uint32_t(city_.y), uint32_t(i)));
        }
        std::iota(order_.begin(), order_.end(), 0);
        // Equal keys keep the order of their cell indices, so the town is the same on every run.
        std::stable_sort(order_.begin(), order_.end(),
                         [&key](int32_t a, int32_t b) { return key[size_t(a)] < key[size_t(b)]; });
    }

    // The bounds are tested first, which keeps the index into taken_ within the array. A width or
    // height of zero leaves no cell to test, so the answer is then yes.
    bool fits(int32_t firstColumn, int32_t firstRow, int32_t columns, int32_t rows) const
    {
        if (firstColumn < 0 || firstRow < 0 || firstColumn + columns > gridCells ||
            firstRow + rows > gridCells)
            return false;
        for (int32_t r = firstRow; r < firstRow + rows; ++r)
            for (int32_t col = firstColumn; col < firstColumn + columns; ++col)
                if (taken_[size_t(r * gridCells + col)])
                    return false;
        return true;
    }

    // Takes the first cell in filling order around which the rectangle fits, trying it upright
    // before turned, and marks its cells as taken before returning. Callers should therefore ask
    // only once they have a model to place, or the cells stay empty. Returns nothing, and claims
    // nothing, if no position fits.
    std::optional<Room> findRoom(int32_t w, int32_t h)
    {
        for (int32_t cell : order_) {
            const int32_t column = cell % gridCells, row = cell / gridCells;
            for (bool turned : {false, true}) {
                const int32_t columns = turned ? h : w, rows = turned ? w : h;
                // Centres the rectangle on the cell, with the extra cell of an even size on the
                // higher side: at column 7, three columns cover 6 to 8 and two cover 7 to 8.
                const int32_t firstColumn = column - (columns - 1) / 2, firstRow = row - (rows - 1) / 2;
                if (!fits(firstColumn, firstRow, columns, rows))
                    continue;
                for (int32_t r = firstRow; r < firstRow + rows; ++r)
                    for (int32_t col = firstColumn; col < firstColumn + columns; ++col)
                        taken_[size_t(r * gridCells + col)] = 1;
                return Room{{(float(firstColumn) + float(columns) * 0.5f - 8) * c_,
                             (float(firstRow) + float(rows) * 0.5f - 8) * c_, 0},
                            turned};
            }
        }
        return std::nullopt;
    }

    // Turns a local point by the city angle, moves it to the city centre and takes its height from
    // the ground there; the local z is ignored.
    render::Vec3 world(const render::Vec3& local) const
    {
        const float x = centre_[0] + local[0] * cosA_ - local[1] * sinA_;
        const float y = centre_[1] + local[0] * sinA_ + local[1] * cosA_;
        return {x, y, view_.groundHeight(x, y)};
    }

    // A turned room adds a quarter turn to match its swapped sides, and the top bit of the hash
    // adds a half turn or nothing, which leaves the footprint unchanged. The hash depends on
    // placed_, so this must run before placed_ is raised for the building. Starting at 500 keeps
    // these hash inputs apart from the cell indices 0 to 255.
    float buildingAngle(const Room& room) const
    {
        const uint32_t h = hash2(uint32_t(city_.x), uint32_t(city_.y), uint32_t(500 + placed_));
        return s_.cityAngle + (room.turned ? pi / 2 : 0) + pi * float(h >> 31);
    }

    // Everything the builder places goes through here, which is what gives it the city's colour.
    void add(MapView::Instance instance)
    {
        instance.colour = colour_;
        view_.cityInstances.push_back(std::move(instance));
    }

    void placeBuildings()
    {
        for (const MapSnapshot::BuildingSlot& slot : city_.buildings) {
            // Slots with a nonzero special are left to placeCoastalBuildings.
            if (slot.special != 0 || slot.modelIndex < 0 || size_t(slot.modelIndex) >= s_.modelArt.size())
                continue;
            const MapSnapshot::ModelArt& art = s_.modelArt[size_t(slot.modelIndex)];
            MapView::Model* m = view_.model(art.nif, art.kfm);
            if (!m)
                continue;
            const auto room = findRoom(slot.width, slot.height);
            // A building without room is skipped rather than ending the loop, since a smaller one
            // later in the list may still fit.
            if (!room)
                continue;
            add(view_.addInstance(
                *m, placementTransform(world(room->local), buildingAngle(*room), s0_ * art.scale),
                render::Transform{}));
            ++placed_;
        }
    }

    void placeGenericBuildings()
    {
        if (city_.genericList < 0 || size_t(city_.genericList) >= s_.genericBuildingLists.size())
            return;
        const std::vector<int32_t>& list = s_.genericBuildingLists[size_t(city_.genericList)];
        // The empty test also protects the remainder below from a division by zero. Each pick
        // depends only on the plot and v, so a higher count keeps the earlier picks and adds new
        // ones after them.
        for (int32_t v = 0; !list.empty() && v < city_.genericCount; ++v) {
            const int32_t pick =
                list[hash2(uint32_t(city_.x), uint32_t(city_.y), uint32_t(1000 + v)) % list.size()];
            if (pick < 0 || size_t(pick) >= s_.genericBuildings.size())
                continue;
            const MapSnapshot::GenericBuilding& g = s_.genericBuildings[size_t(pick)];
            MapView::Model* m = view_.model(g.nif, "");
            if (!m)
                continue;
            // The parts are searched right after this call, so it has to come first.
            view_.models.buildParts(*m);
            const std::string node = lowerAscii(g.node);
            const auto part =
                std::find_if(m->parts.begin(), m->parts.end(), [&](const MapView::ModelPart& p) {
                    return lowerAscii(m->scene.nodes[size_t(p.node)].name) == node;
                });
            // A pick whose node is not among the parts is dropped without a substitute, so a city
            // can show fewer generic buildings than its count.
            if (part == m->parts.end())
                continue;
            const auto room = findRoom(g.width, g.height);
            if (!room)
                return; // the town is full
            const render::Bounds box{part->boxMin, part->boxMax};
            // The instance gets the node mask and box of this one part. Centring on the part's own
            // box puts it in the middle of its room, wherever it lies within the model.
            add(view_.addInstance(*m, placementTransform(world(room->local), buildingAngle(*room), s0_),
                                  centring(part->boxMin, part->boxMax), &part->nodeMask, &box));
            ++placed_;
        }
    }

    // Replaces the z of the point with the ground height and draws at scale 1, so lengths measured
    // on a model's bounds can be used directly as distances along a wall.
    void placeOnGround(MapView::Model& m, render::Vec3 point, float angle)
    {
        point[2] = view_.groundHeight(point[0], point[1]);
        add(view_.addInstance(m, placementTransform(point, angle, 1), centring(m.bounds.min, m.bounds.max)));
    }

    void placeWall(const MapSnapshot::WallPieces& pieces)
    {
        // The limits start inside out, so a maxColumn still at -1 after the loop means that no
        // cell is taken.
        int32_t minColumn = gridCells, maxColumn = -1, minRow = gridCells, maxRow = -1;
        for (int32_t i = 0; i < gridCells * gridCells; ++i) {
            if (!taken_[size_t(i)])
                continue;
            minColumn = std::min(minColumn, i % gridCells);
            maxColumn = std::max(maxColumn, i % gridCells);
            minRow = std::min(minRow, i / gridCells);
            maxRow = std::max(maxRow, i / gridCells);
        }
        if (maxColumn < 0)
            return; // nothing built, nothing to enclose
        const int32_t c0 = std::max(minColumn - 1, 0), c1 = std::min(maxColumn + 2, gridCells);
        const int32_t r0 = std::max(minRow - 1, 0), r1 = std::min(maxRow + 2, gridCells);

        MapView::Model* post = view_.model(pieces.post, "");
        // The width of a post, or 0 without a usable one, in which case the wall pieces follow
        // each other directly.
        const float m = post && !boundsEmpty(post->bounds) ? post->bounds.max[0] - post->bounds.min[0] : 0;
        std::vector<std::pair<MapView::Model*, float>> variants;
        // The order is the order of preference: further down, the first variant that fits the
        // remaining stretch is used. A path without "%1" is taken as it stands for all three.
        for (const char* suffix : {"04", "02", "01"}) {
            std::string path = pieces.wall;
            if (const size_t at = path.find("%1"); path.size() > 1 && at != std::string::npos)
                path.replace(at, 2, suffix);
            MapView::Model* piece = view_.model(path, "");
            if (!piece || boundsEmpty(piece->bounds))
                continue;
            const float length = piece->bounds.max[0] - piece->bounds.min[0];
            if (!(length > 0) && !(m > 0)) {
                // Laid end to end, a piece of no length would never reach the next corner.
                view_.problems.record(fmt::format("{}: a wall piece of no length", path));
                continue;
            }
            variants.emplace_back(piece, length);
        }
        if (variants.empty())
            return;
        MapView::Model* gate = pieces.gate.empty() ? nullptr : view_.model(pieces.gate, "");

        // Turns a crossing of grid lines into a world position. The height is dropped because
        // placeOnGround sets it for each piece.
        auto gridPoint = [&](int32_t column, int32_t row) {
            render::Vec3 p = world({float(column - 8) * c_, float(row - 8) * c_, 0});
            p[2] = 0;
            return p;
        };
        // Listed in order around the rectangle, so side k runs from corner k to the next one, and
        // side 3 closes the ring back to corner 0.
        const std::array<render::Vec3, 4> corners{gridPoint(c0, r0), gridPoint(c1, r0), gridPoint(c1, r1),
                                                  gridPoint(c0, r1)};
        // The gate goes to the side whose midpoint has the lowest world y after rotation;
        // comparing the sums of both ends gives the same result as comparing midpoints. On a tie
        // the earlier side keeps it.
        int32_t gateSide = 0;
        float lowest = corners[0][1] + corners[1][1];
        for (int32_t k = 1; k < 4; ++k) {
            const float sum = corners[size_t(k)][1] + corners[size_t(k + 1) % 4][1];
            if (sum < lowest) {
                lowest = sum;
                gateSide = k;
            }
        }
        for (int32_t k = 0; k < 4; ++k) {
            const render::Vec3& from = corners[size_t(k)];
            const render::Vec3& to = corners[size_t(k + 1) % 4];
            const float H = std::hypot(to[0] - from[0], to[1] - from[1]);
            // The lower bound on H avoids a division by zero if two corners coincide.
            const float dx = (to[0] - from[0]) / std::max(H, 0.001f),
                        dy = (to[1] - from[1]) / std::max(H, 0.001f);
            const float angle = std::atan2(dy, dx);
            auto along = [&](float distance) {
                return render::Vec3{from[0] + distance * dx, from[1] + distance * dy, 0};
            };
            // Each side sets a post at its starting corner only; its far corner is the start of
            // the next side.
            if (post)
                placeOnGround(*post, from, angle);
            // s is where the next piece begins, at first the edge of the corner post. With H = 72,
            // posts of 4 and pieces of 40, 20 and 10, the 40 is centred at 22 with a post at 44,
            // then from s = 46 only the 20 or the 10 fits, so the 20 goes in with a post at 68.
            // From s = 70 nothing fits and the side ends.
            for (float s = m / 2;;) {
                const auto variant = std::find_if(variants.begin(), variants.end(), [&](const auto& v) {
                    // The piece and half of the post after it must end within the side, with one
                    // unit of tolerance.
                    return s + v.second + m / 2 <= H + 1;
                });
                if (variant == variants.end())
                    break;
                const float l = variant->second;
                placeOnGround(*variant->first, along(s + l / 2), angle);
                if (post)
                    placeOnGround(*post, along(s + l + m / 2), angle);
                // The step is above zero because variants holds no piece without length unless the
                // posts have width; the loop relies on that to end.
                s += l + m;
            }
            // The gate is added at the middle of the side, and the run of wall pieces is not
            // interrupted for it.
            if (gate && k == gateSide)
                placeOnGround(*gate, along(H / 2), angle);
        }
    }

    void placeCoastalBuildings()
    {
        static constexpr int32_t offsets[8][2] = {{0, 1},  {1, 1},   {1, 0},  {1, -1},
                                                  {0, -1}, {-1, -1}, {-1, 0}, {-1, 1}};
        // Adds up unit vectors towards the neighbouring water plots, diagonals shortened to length
        // 1 so they weigh no more than the others. Water at (1, 0) and (1, 1) sums to (1.71,
        // 0.71), a direction of about (0.92, 0.38).
        float sx = 0, sy = 0;
        for (const auto& o : offsets) {
            const MapSnapshot::Plot* p = s_.plot(city_.x + o[0], city_.y + o[1]);
            if (!p || !p->water)
                continue;
            const float length = std::hypot(float(o[0]), float(o[1]));
            sx += float(o[0]) / length;
            sy += float(o[1]) / length;
        }
        const float length = std::hypot(sx, sy);
        // Either there is no water around or it cancels out, as with water on two opposite sides
        // only. No direction can be chosen then, and the city's special buildings are left out.
        if (length < 0.001f)
            return;
        const float dx = sx / length, dy = sy / length;
        const float P = s_.plotSize;
        int32_t n = 0;
        for (const MapSnapshot::BuildingSlot& slot : city_.buildings) {
            if (slot.special == 0 || slot.modelIndex < 0 || size_t(slot.modelIndex) >= s_.modelArt.size())
                continue;
            const MapSnapshot::ModelArt& art = s_.modelArt[size_t(slot.modelIndex)];
            MapView::Model* m = view_.model(art.nif, art.kfm);
            if (!m)
                continue;
            // Spreads the buildings along the shore, alternating sides: for n = 0, 1, 2, 3, 4 the
            // offset is 0, +0.28, -0.28, +0.56 and -0.56 plots.
            const float q = float((n + 1) / 2) * (n % 2 == 1 ? 1.0f : -1.0f) * 0.28f * P;
            // Half a plot from the centre towards the water, then q sideways along the
            // perpendicular (-dy, dx).
            render::Vec3 point{centre_[0] + P / 2 * dx - q * dy, centre_[1] + P / 2 * dy + q * dx, 0};
            // Ground below height 0 counts as 0, so a building at the edge does not sink with the
            // sea floor.
            point[2] = std::max(0.0f, view_.groundHeight(point[0], point[1]));
            add(view_.addInstance(
                *m, placementTransform(point, std::atan2(dy, dx) - pi / 2, s0_ * slot.scale * art.scale),
                render::Transform{}));
            // Raised only for a building that was placed, so a model that fails to load leaves no
            // gap in the row.
            ++n;
        }
    }

    MapView::Impl& view_;
    const MapSnapshot& s_;
    const MapSnapshot::City& city_;
    render::Vec3 colour_;
    float c_;
    float s0_;
    float cosA_ = 1, sinA_ = 0;
    render::Vec3 centre_{0, 0, 0};
    // Cell indices, row * 16 + column, in the order findRoom tries them.
    std::array<int32_t, gridCells * gridCells> order_{};
    // Nonzero for claimed cells; findRoom writes it, and placeWall reads it to find the extent of
    // the town.
    std::array<uint8_t, gridCells * gridCells> taken_{};
    // Counts the buildings placed on the grid and varies the hash in buildingAngle.
    int32_t placed_ = 0;
};

// Two equal signatures let buildCities reuse a layout, so a new city or style value that the
// builder reads has to be added here, or a change in it goes unnoticed. The plot is not included
// because it is the cache key. Slots are written in list order, as that order decides who claims
// cells first.
std::string citySignature(const MapSnapshot::City& city, const render::Vec3& colour, float cell, float angle)
{
    std::string out;
    appendBytes(out, city.owner);
    appendBytes(out, city.genericCount);
    appendBytes(out, city.genericList);
    for (float channel : colour)
        appendBytes(out, channel);
    appendBytes(out, cell);
    appendBytes(out, angle);
    for (const MapSnapshot::BuildingSlot& slot : city.buildings) {
        appendBytes(out, slot.modelIndex);
        appendBytes(out, slot.width);
        appendBytes(out, slot.height);
        appendBytes(out, slot.special);
        appendBytes(out, slot.scale);
    }
    for (const MapSnapshot::WallPieces& wall : city.walls) {
        appendText(out, wall.post);
        appendText(out, wall.wall);
        appendText(out, wall.gate);
    }
    return out;
}

} // namespace

void MapView::Impl::buildCities()
{
    cityInstances.clear();
    // Must follow the clear above, since it appends to the same list. The great wall is built anew
    // on each call and stays out of the city cache.
    buildGreatWall();
    const MapSnapshot& s = snapshot;
    const float cell = s.cityFootprint * 2 * s.plotSize / gridCells;
    // Takes over only the layouts of cities in this snapshot; replacing the cache with it at the
    // end drops those of cities that are gone.
    std::unordered_map<uint32_t, CityLayout> fresh;
    for (const MapSnapshot::City& city : s.cities) {
        const render::Vec3 colour = city.owner >= 0 && size_t(city.owner) < s.players.size()
                                        ? s.players[size_t(city.owner)].primary
                                        : defaultColour;
        std::string signature = citySignature(city, colour, cell, s.cityAngle);
        const uint32_t key = uint32_t(city.x) + uint32_t(city.y) * uint32_t(s.width);
        if (const auto cached = cityLayoutCache.find(key);
            cached != cityLayoutCache.end() && cached->second.signature == signature) {
            // The copy has to come before the move below, which empties the cached entry.
            cityInstances.insert(cityInstances.end(), cached->second.instances.begin(),
                                 cached->second.instances.end());
            if (!fresh.count(key))
                fresh.emplace(key, std::move(cached->second));
            continue;
        }
        // The builder appends to the shared list, so the entries from this position on are this
        // city's. An index is kept because an iterator would not survive the list growing.
        const size_t first = cityInstances.size();
        CityLayoutBuilder(*this, city, colour, cell).layOut();
        CityLayout& entry = fresh[key];
        entry.signature = std::move(signature);
        entry.instances.assign(cityInstances.begin() + std::ptrdiff_t(first), cityInstances.end());
    }
    cityLayoutCache = std::move(fresh);
}

void MapView::Impl::buildGreatWall()
{
    const MapSnapshot& s = snapshot;
    if (s.greatWall.empty())
        return;
    Model* segment = model(s.greatWallSegment.path, "");
    if (!segment)
        return;
    // The post is optional: without it the wall is drawn as segments alone, whereas a missing
    // segment model ends the function.
    Model* post = model(s.greatWallPost.path, "");
    const float segmentScale = s.greatWallSegment.scale > 0 ? s.greatWallSegment.scale : 1;
    const float postScale = s.greatWallPost.scale > 0 ? s.greatWallPost.scale : 1;
    const float P = s.plotSize;
    const render::Bounds& box = segment->bounds;
    // The longer horizontal side of the model, so it does not matter along which axis it was
    // built.
    const float D =
        boundsEmpty(box) ? 37.0f : std::max(box.max[0] - box.min[0], box.max[1] - box.min[1]) * segmentScale;
    // The number of pieces that comes closest to filling one plot edge, at least one. With P = 160
    // and D = 37 the ratio is 4.3, so four pieces stand 40 apart. Raising D to 1 keeps a tiny
    // model from giving a huge count.
    const int32_t pieces = std::max(1, int32_t(std::lround(P / std::max(1.0f, D))));
    // Edge ends rounded to whole units, so that segments meeting at a corner share one post even
    // if their floats differ slightly.
    std::set<std::pair<long, long>> posts;
    for (const MapSnapshot::WallSegment& wall : s.greatWall) {
        const float x = float(wall.x), y = float(wall.y);
        std::array<float, 4> edge{}; // x0, y0, x1, y1 in plots
        // Picks the plot's edge: 0 is at y + 1, 1 at x + 1, 2 at y, and any other value at x.
        // Every edge runs towards +x or +y, so the angle below is either 0 or a quarter turn.
        switch (wall.direction) {
        case 0:
            edge = {x, y + 1, x + 1, y + 1};
            break;
        case 1:
            edge = {x + 1, y, x + 1, y + 1};
            break;
        case 2:
            edge = {x, y, x + 1, y};
            break;
        default:
            edge = {x, y, x, y + 1};
            break;
        }
        for (float& v : edge)
            v *= P;
        const float angle = std::atan2(edge[3] - edge[1], edge[2] - edge[0]);
        const int32_t plot = wall.y * s.width + wall.x;
        for (int32_t k = 0; k < pieces; ++k) {
            // Places each piece at the middle of its share of the edge: four pieces stand at
            // 0.125, 0.375, 0.625 and 0.875.
            const float f = (float(k) + 0.5f) / float(pieces);
            const float px = edge[0] + (edge[2] - edge[0]) * f, py = edge[1] + (edge[3] - edge[1]) * f;
            Instance piece =
                addInstance(*segment, placementTransform({px, py, groundHeight(px, py)}, angle, segmentScale),
                            render::Transform{});
            piece.plot = plot;
            cityInstances.push_back(std::move(piece));
        }
        if (!post)
            continue;
        for (int end = 0; end < 2; ++end) {
            const float px = edge[size_t(2 * end)], py = edge[size_t(2 * end + 1)];
            // The first segment to reach a corner sets the post, which then carries that segment's
            // plot index.
            if (!posts.insert({std::lround(px), std::lround(py)}).second)
                continue;
            Instance placed = addInstance(
                *post, placementTransform({px, py, groundHeight(px, py)}, 0, postScale), render::Transform{});
            placed.plot = plot;
            cityInstances.push_back(std::move(placed));
        }
    }
}

} // namespace vrn::mapview
