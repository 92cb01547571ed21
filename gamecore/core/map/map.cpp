// The map: its grid of plots and what the engine reads of each plot, and the map's part of a save.
#include "gamecore/core/data/info_tables.hpp"
#include "gamecore/core/game/state.hpp"
#include "gamecore/core/game/stream.hpp"
#include "gamecore/core/host/host.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

namespace gk {

namespace {

// Keeps the grid of plots and serves it to the engine, to distance checks and to saves. GkMap's
// methods work on the one map that map() returns, and GkPlot's methods reach their data by casting
// to gk::Plot. GkMap::init sizes the grid, fills it with ocean and numbers the areas. Saving packs
// the plots into a single byte block, and loading checks that block into a separate map before it
// replaces the current one. writeMap and readMap must agree on the order and width of every field.
constexpr std::int32_t mapTag = 0x504D4B47; // "GKMP"
// readMap accepts this exact number alone, so a change to the layout needs a new one, and saves
// with the old number are then refused.
constexpr std::int32_t mapVersion = 1;
// Listed in the order writeMap packs them; the fixed fields come to 22 bytes, followed by one
// sight byte a team and four culture bytes a player. A field added to the packing must be added
// here too, or readMap rejects the block's size.
constexpr std::size_t plotBytes = 1 + 2 + 2 + 1 + 2 + 2 + 2 + 1 + 4 + 1 + 4 + maxTeams + 4 * maxPlayers;

// Low byte first. A value of -1 becomes FF FF, which i16 turns back into -1.
void put16(std::vector<std::uint8_t>& out, int value)
{
    out.push_back(static_cast<std::uint8_t>(value));
    out.push_back(static_cast<std::uint8_t>(value >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Reads the packed plots back; every value is checked against the tables it indexes.
class PlotBytes
{
public:
    // Holds a reference, so the vector must outlive the reader. The read methods don't test for
    // the end; readMap compares the block's size with the grid before creating one.
    explicit PlotBytes(const std::vector<std::uint8_t>& bytes) : bytes_(bytes) {}
    int u8() { return bytes_[at_++]; }
    int i16()
    {
        // The cast to 16 bits restores the sign: the bytes FF FF join to 65535 and become -1.
        const int value = static_cast<std::int16_t>(bytes_[at_] | (bytes_[at_ + 1] << 8));
        at_ += 2;
        return value;
    }
    std::uint32_t u32()
    {
        std::uint32_t value = 0;
        for (int i = 0; i < 4; ++i)
            value |= static_cast<std::uint32_t>(bytes_[at_++]) << (8 * i);
        return value;
    }
    // Lets -1 through as "none" and returns the value, so that a check can wrap a read in one
    // expression.
    static int index(int value, int size, const char* what)
    {
        if (value < -1 || value >= size)
            throw DamagedData(std::string("a plot's ") + what + " " + std::to_string(value) +
                              " is out of range");
        return value;
    }

private:
    const std::vector<std::uint8_t>& bytes_;
    std::size_t at_ = 0;
};

} // namespace

// Sums the terrain with whichever of feature, resource and improvement is present; routes add
// nothing here.
int Plot::yield(int kind) const
{
    if (kind < 0 || kind >= numYields)
        return 0;
    const InfoTables& tables = infos();
    int total = tables.terrains.at(terrain).yields[kind];
    if (tables.features.has(feature))
        total += tables.features.at(feature).yields[kind];
    if (tables.bonuses.has(bonus))
        total += tables.bonuses.at(bonus).yields[kind];
    if (tables.improvements.has(improvement))
        total += tables.improvements.at(improvement).yields[kind];
    // Only the total is held at zero. Terrain 0, feature -1 and improvement 2 make 1, where
    // clamping after each step would make 2.
    return std::max(total, 0);
}

// Replaces every plot with a fresh one, so earlier contents are lost and plot pointers taken
// before the call must not be used after it.
void Map::resize(int newWidth, int newHeight, bool newWrapX, bool newWrapY)
{
    width = std::clamp(newWidth, 0, maxGridSide);
    height = std::clamp(newHeight, 0, maxGridSide);
    wrapX = newWrapX;
    wrapY = newWrapY;
    plots.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), Plot());
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            Plot& plot = plots[static_cast<std::size_t>(index(x, y))];
            plot.x = x;
            plot.y = y;
        }
}

void Map::clear()
{
    resize(0, 0, false, false);
}

const Plot* Map::acrossEdge(int x, int y) const
{
    // One step across the edge needs no division; anything farther is brought back by the remainder.
    const auto wrap = [](int value, int size) {
        // With a size of 80, -1 becomes 79 and 82 becomes 2. The remainder below handles the rest:
        // -161 % 80 is -1, and adding 80 gives 79.
        if (value < 0 && value >= -size)
            return value + size;
        if (value >= size && value < 2 * size)
            return value - size;
        return (value % size + size) % size;
    };
    // An empty map has no plot to return, and its zero size would be a division by zero in the
    // remainder.
    if (width <= 0 || height <= 0)
        return nullptr;
    // As an unsigned number a negative coordinate is huge, so one comparison catches both sides of
    // the map.
    if (static_cast<unsigned>(x) >= static_cast<unsigned>(width)) {
        if (!wrapX)
            return nullptr;
        x = wrap(x, width);
    }
    if (static_cast<unsigned>(y) >= static_cast<unsigned>(height)) {
        if (!wrapY)
            return nullptr;
        y = wrap(y, height);
    }
    return &plots[static_cast<std::size_t>(index(x, y))];
}

// Runs evenly from bottomLatitude in row 0 to topLatitude in the last row. With 41 rows from -90
// to 90, row 20 gives -90 + 180 * 20 / 40 = 0. A single row would divide by zero, hence the early
// return.
int Map::latitude(int y) const
{
    if (height <= 1)
        return 0;
    return bottomLatitude + (topLatitude - bottomLatitude) * y / (height - 1);
}

// Flood fill that gives each connected stretch of land or water its own number, counting from 0 in
// plot order. Plots touching only at a corner are connected too. The numbers reflect the plot
// types at the time of the call.
void Map::calculateAreas()
{
    // -1 marks a plot as not reached yet, so old numbers have to go before the fill starts.
    for (Plot& plot : plots)
        plot.area = -1;
    int next = 0;
    std::vector<int> queue;
    for (Plot& start : plots) {
        if (start.area >= 0)
            continue;
        start.area = next;
        queue.assign(1, index(start.x, start.y));
        while (!queue.empty()) {
            // Refers to the plot in the grid, not to the queue's entry, so it stays valid after
            // the pop and the pushes.
            const Plot& plot = plots[static_cast<std::size_t>(queue.back())];
            queue.pop_back();
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx) {
                    Plot* next_plot = at(plot.x + dx, plot.y + dy);
                    if (next_plot != nullptr && next_plot->area < 0 && next_plot->water() == start.water()) {
                        // Numbered when queued rather than when taken out, so that no plot enters
                        // the queue twice.
                        next_plot->area = next;
                        queue.push_back(index(next_plot->x, next_plot->y));
                    }
                }
        }
        ++next;
    }
}

// Writes the header, then the plots in one of two forms: words for a checksum, or the packed bytes
// that readMap understands. A plot's units and city are in neither form.
void writeMap(const Map& m, Writer& out)
{
    out.i32(mapTag);
    out.i32(mapVersion);
    out.i32(m.width);
    out.i32(m.height);
    out.i32(m.topLatitude);
    out.i32(m.bottomLatitude);
    out.flag(m.wrapX);
    out.flag(m.wrapY);
    if (out.forChecksum()) {
        // The checksum takes each plot's numbers as they stand, gathered into one run of words for the
        // hash: its fields, its sight four teams to a word, its culture.
        static_assert(std::endian::native == std::endian::little, "the checksum reads sight bytes as words");
        // Rounded up to whole words: 18 teams, for example, would take 5.
        constexpr std::size_t sightWords = (maxTeams + 3) / 4;
        // The 9 are one word of type, variety and rivers, seven plain values and the revealed
        // mask. It must equal the distance the word pointer moves for each plot.
        constexpr std::size_t plotWords = 9 + sightWords + maxPlayers;
        // Kept between calls to save the allocation. Resizing doesn't clear old words, so the loop
        // has to write every one of them.
        thread_local std::vector<std::uint32_t> words;
        words.resize(m.plots.size() * plotWords);
        std::uint32_t* word = words.data();
        // The first word holds the type in its low byte, the variety from bit 8 and the rivers in
        // bits 16 and 17; a variety above 255 would run into the river bits.
        for (const Plot& plot : m.plots) {
            *word++ =
                static_cast<std::uint32_t>(plot.plotType | plot.featureVariety << 8 |
                                           (plot.nOfRiver ? 1 << 16 : 0) | (plot.wOfRiver ? 1 << 17 : 0));
            for (const std::int32_t value : {plot.terrain, plot.feature, plot.bonus, plot.improvement,
                                             plot.route, plot.owner, plot.area})
                *word++ = static_cast<std::uint32_t>(value);
            *word++ = plot.revealed;
            // Four teams' sight to a word, the first in its lowest byte, as the bytes lie on this machine.
            word[sightWords - 1] = 0;
            // May end partway through the last word. That word was zeroed just before, since
            // leftover bytes would give equal maps different checksums.
            std::memcpy(word, plot.sight.data(), maxTeams);
            word += sightWords;
            std::memcpy(word, plot.culture.data(), maxPlayers * sizeof(std::uint32_t));
            word += maxPlayers;
        }
        out.checksumWords(words.data(), words.size());
        return;
    }
    std::vector<std::uint8_t> bytes;
    bytes.reserve(m.plots.size() * plotBytes);
    for (const Plot& plot : m.plots) {
        bytes.push_back(static_cast<std::uint8_t>(plot.plotType));
        put16(bytes, plot.terrain);
        put16(bytes, plot.feature);
        bytes.push_back(static_cast<std::uint8_t>(plot.featureVariety));
        put16(bytes, plot.bonus);
        put16(bytes, plot.improvement);
        put16(bytes, plot.route);
        // No owner, -1, is stored as the byte FF; readMap casts it back to a signed byte.
        bytes.push_back(static_cast<std::uint8_t>(plot.owner));
        put32(bytes, static_cast<std::uint32_t>(plot.area));
        bytes.push_back(static_cast<std::uint8_t>((plot.nOfRiver ? 1 : 0) | (plot.wOfRiver ? 2 : 0)));
        put32(bytes, plot.revealed);
        bytes.insert(bytes.end(), plot.sight.begin(), plot.sight.end());
        for (const std::int32_t culture : plot.culture)
            put32(bytes, static_cast<std::uint32_t>(culture));
    }
    out.block(bytes);
}

// Throws DamagedData on the first value that doesn't fit, leaving m as it was. The stream has been
// partly read by then.
void readMap(Map& m, Reader& in)
{
    if (in.i32() != mapTag || in.i32() != mapVersion)
        throw DamagedData("the map block is not this game core's");
    const int width = in.i32();
    const int height = in.i32();
    // Checked before the sides are multiplied, so the plot count below stays within known bounds.
    if (width < 0 || height < 0 || width > maxGridSide || height > maxGridSide)
        throw DamagedData("a map of " + std::to_string(width) + " x " + std::to_string(height) +
                          " plots is beyond what the game plays (0 to " + std::to_string(maxGridSide) +
                          " a side)");
    Map read;
    read.topLatitude = in.i32();
    read.bottomLatitude = in.i32();
    const bool wrapX = in.flag();
    const bool wrapY = in.flag();
    const std::size_t count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    // Compares what the header calls for with what is left before the block is read: a 10 x 10 map
    // needs 100 * plotBytes + 4 bytes.
    if (in.left() < 4 + count * plotBytes)
        throw DamagedData("the map's plots run past the end of the data");
    const std::vector<std::uint8_t> bytes = in.block("the map's plots");
    // An exact match is required because PlotBytes reads on without looking for the end.
    if (bytes.size() != count * plotBytes)
        throw DamagedData("the map's plots do not fill its grid");
    // Sets each plot's x and y from its place in the grid, which is why the block doesn't carry
    // them. Units and city stay as in a new Plot.
    read.resize(width, height, wrapX, wrapY);
    const InfoTables& tables = infos();
    PlotBytes packed(bytes);
    for (Plot& plot : read.plots) {
        plot.plotType = packed.u8();
        if (plot.plotType > plotOcean)
            throw DamagedData("a plot's type " + std::to_string(plot.plotType) + " is unknown");
        plot.terrain = PlotBytes::index(packed.i16(), tables.terrains.size(), "terrain");
        plot.feature = PlotBytes::index(packed.i16(), tables.features.size(), "feature");
        plot.featureVariety = packed.u8();
        plot.bonus = PlotBytes::index(packed.i16(), tables.bonuses.size(), "resource");
        plot.improvement = PlotBytes::index(packed.i16(), tables.improvements.size(), "improvement");
        plot.route = PlotBytes::index(packed.i16(), tables.routes.size(), "route");
        // Without the cast the stored FF would read as 255 and be rejected instead of meaning no
        // owner.
        plot.owner = PlotBytes::index(static_cast<std::int8_t>(packed.u8()), maxPlayers, "owner");
        // The plot count is a sufficient limit, as calculateAreas can't make more areas than there
        // are plots.
        plot.area =
            PlotBytes::index(static_cast<std::int32_t>(packed.u32()), static_cast<int>(count), "area");
        const int rivers = packed.u8();
        if (rivers > 3)
            throw DamagedData("a plot's rivers " + std::to_string(rivers) + " are unknown");
        plot.nOfRiver = (rivers & 1) != 0;
        plot.wOfRiver = (rivers & 2) != 0;
        plot.revealed = packed.u32();
        // The mask has one bit a team, so bits from maxTeams upwards must be clear.
        if ((plot.revealed >> maxTeams) != 0)
            throw DamagedData("a plot is revealed to teams that are none");
        for (std::uint8_t& sight : plot.sight)
            sight = static_cast<std::uint8_t>(packed.u8());
        for (std::int32_t& culture : plot.culture) {
            culture = static_cast<std::int32_t>(packed.u32());
            // Stored values with the top bit set turn negative in the cast and are refused here as
            // well.
            if (culture < 0 || culture > maxStore)
                throw DamagedData("a plot's culture " + std::to_string(culture) + " is out of range (0 to " +
                                  std::to_string(maxStore) + ")");
        }
    }
    // The current map changes only here, after every check has passed.
    m = std::move(read);
}

namespace {

// Takes the shorter way round on a wrapped axis: between 2 and 78 on a width of 80 it gives 4, not
// 76. Both coordinates must already lie on the map.
int wrappedDelta(int a, int b, int size, bool wrap)
{
    int d = std::abs(a - b);
    if (wrap && size > 0)
        d = std::min(d, size - d);
    return d;
}

} // namespace

// The larger of the two axis distances, so a diagonal step counts as one: a plot 3 across and 5 up
// is 5 away.
int plotDistance(int x1, int y1, int x2, int y2)
{
    const Map& m = map();
    return std::max(wrappedDelta(x1, x2, m.width, m.wrapX), wrappedDelta(y1, y2, m.height, m.wrapY));
}

} // namespace gk

using gk::map;

namespace {

// The cast is unchecked and relies on every GkPlot being the base of a gk::Plot, as those in the
// map's grid are.
const gk::Plot& self(const GkPlot* plot)
{
    return *static_cast<const gk::Plot*>(plot);
}

} // namespace

void GkMap::reset()
{
    map().clear();
}

// A null stream leaves the map alone. DamagedData from readMap isn't caught here and goes on to
// the caller.
void GkMap::read(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Reader in(*stream);
    gk::readMap(map(), in);
}

void GkMap::write(ZDataStreamBase* stream)
{
    if (stream == nullptr)
        return;
    gk::Writer out(*stream);
    gk::writeMap(map(), out);
}

// Takes the size from the scenario's data when given, otherwise from the world size of the setup.
// A scenario size out of range is reported and leaves an empty map rather than a clamped one.
void GkMap::init(GkMapInitData* initData)
{
    gk::Map& m = map();
    if (initData != nullptr) {
        // A scenario's map: its own size, made by the world-builder script.
        if (initData->gridWidth <= 0 || initData->gridHeight <= 0 || initData->gridWidth > gk::maxGridSide ||
            initData->gridHeight > gk::maxGridSide) {
            gk::report("GkMap::init", "a scenario map of " + std::to_string(initData->gridWidth) + " x " +
                                          std::to_string(initData->gridHeight) + " plots is left empty");
            m.clear();
            return;
        }
        m.resize(initData->gridWidth, initData->gridHeight, initData->wrapX, initData->wrapY);
        m.topLatitude = std::clamp(initData->topLatitude, -90, 90);
        // Limited by the top latitude just set, so the bottom can't lie above it: top 20 with
        // bottom 50 gives 20 for both.
        m.bottomLatitude = std::clamp(initData->bottomLatitude, -90, m.topLatitude);
    } else {
        // A map-script game: the world size of the setup says how large.
        const gk::WorldInfo& world = gk::infos().worlds.at(gk::initCore().m_worldSize);
        m.resize(world.gridWidth, world.gridHeight, true, false);
        m.topLatitude = 90;
        m.bottomLatitude = -90;
    }
    for (gk::Plot& plot : m.plots) {
        plot.plotType = gk::plotOcean;
        plot.terrain = gk::infos().typeIndex("TERRAIN_OCEAN");
    }
    // Comes after the ocean fill because the areas depend on the plot types; with all plots alike,
    // the whole grid becomes area 0.
    m.calculateAreas();
}

int GkMap::getGridWidth() const
{
    return map().width;
}

int GkMap::getGridHeight() const
{
    return map().height;
}

bool GkMap::isWrapX() const
{
    return map().wrapX;
}

bool GkMap::isWrapY() const
{
    return map().wrapY;
}

GkPlot* GkMap::plot(int x, int y) const
{
    return map().at(x, y);
}

int GkMap::numPlots() const
{
    return static_cast<int>(map().plots.size());
}

// Null for an index outside the grid, including any index on an empty map.
GkPlot* GkMap::plotByIndex(int index) const
{
    auto& plots = map().plots;
    return index >= 0 && index < static_cast<int>(plots.size()) ? &plots[static_cast<std::size_t>(index)]
                                                                : nullptr;
}

namespace {

// The plot column or row a point lies in. A point far beyond the map, or no number at all, gives a
// coordinate off every map rather than converting a float outside the int range (undefined).
int plotCoordinate(float cells)
{
    // Rounds down before converting, since a plain cast would turn -0.5 into column 0 instead of
    // -1.
    const float cell = std::floor(cells);
    // Written as a negated range so that NaN, which fails both comparisons, is caught too.
    if (!(cell >= -2147483648.0f && cell < 2147483648.0f))
        return std::numeric_limits<int>::min();
    return static_cast<int>(cell);
}

} // namespace

// World coordinates have their origin at the map's centre: on a width of 80, x = 0 falls in column
// 40. The result isn't wrapped or limited to the grid.
int GkMap::pointXToPlotX(float x) const
{
    const float size = GkGlobals::getInstance().getPLOT_SIZE();
    return plotCoordinate(x / size + static_cast<float>(map().width) / 2.0f);
}

int GkMap::pointYToPlotY(float y) const
{
    const float size = GkGlobals::getInstance().getPLOT_SIZE();
    return plotCoordinate(y / size + static_cast<float>(map().height) / 2.0f);
}

// clang-format off
int GkPlot::getX() const { return self(this).x; }
int GkPlot::getY() const { return self(this).y; }
int GkPlot::getOwner() const { return self(this).owner; }
int GkPlot::getTerrainType() const { return self(this).terrain; }
int GkPlot::getFeatureType() const { return self(this).feature; }
int GkPlot::getFeatureVariety() const { return self(this).featureVariety; }
int GkPlot::getImprovementType() const { return self(this).improvement; }
int GkPlot::getRouteType() const { return self(this).route; }
bool GkPlot::isWater() const { return self(this).water(); }
bool GkPlot::isHills() const { return self(this).plotType == gk::plotHills; }
bool GkPlot::isPeak() const { return self(this).plotType == gk::plotPeak; }
bool GkPlot::isNOfRiver() const { return self(this).nOfRiver; }
bool GkPlot::isWOfRiver() const { return self(this).wOfRiver; }
int GkPlot::getYield(int yield) const { return self(this).yield(yield); }
int GkPlot::getNumUnits() const { return static_cast<int>(self(this).units.size()); }
int GkPlot::getAreaIdForGreatWall() const { return self(this).area; }
// clang-format on

int GkPlot::getBonusType(int team) const
{
    const gk::Plot& plot = self(this);
    // A negative team asks without a viewer and gets the resource as it stands; a plot without one
    // returns its own value for any team.
    if (team < 0 || !gk::infos().bonuses.has(plot.bonus))
        return plot.bonus;
    // A resource shows only to a team that knows the tech revealing it.
    return gk::team(team).hasTech(gk::infos().bonuses.at(plot.bonus).techReveal) ? plot.bonus : -1;
}

bool GkPlot::isRevealed(int team, bool debug) const
{
    return debug || self(this).revealedTo(team);
}

bool GkPlot::isVisible(int team, bool debug) const
{
    return debug || self(this).visibleTo(team);
}

// Takes a player, unlike isVisible, which takes a team. Units count only while the viewer's team
// can see the plot.
bool GkPlot::isVisibleEnemyUnit(int player) const
{
    const gk::Player* viewer = gk::playerOrNull(player);
    if (viewer == nullptr || !self(this).visibleTo(viewer->team))
        return false;
    const gk::Team& team = gk::team(viewer->team);
    for (const IDInfo& id : self(this).units) {
        const gk::Player* owner = gk::playerOrNull(id.owner);
        // wars holds one bit a team, so a value of 6 means war with teams 1 and 2. The test for a
        // negative team must come first, as shifting by a negative count is undefined.
        if (owner != nullptr && owner->team >= 0 && (team.wars >> owner->team & 1u) != 0)
            return true;
    }
    return false;
}

// The plot stores owner and id pairs instead of pointers, so the unit is looked up through its
// owner on each call.
GkUnit* GkPlot::getUnitByIndex(int index) const
{
    const auto& units = self(this).units;
    if (index < 0 || index >= static_cast<int>(units.size()))
        return nullptr;
    gk::Player* owner = gk::playerOrNull(units[static_cast<std::size_t>(index)].owner);
    return owner != nullptr ? owner->unit(units[static_cast<std::size_t>(index)].id) : nullptr;
}

// Resolved through the owner like the units; a city entry whose owner is no player gives null.
GkCity* GkPlot::getPlotCity() const
{
    const IDInfo& city = self(this).city;
    gk::Player* owner = gk::playerOrNull(city.owner);
    return owner != nullptr ? owner->city(city.id) : nullptr;
}
