#include "gamecore/core/map/rivers.hpp"

#include <array>
#include <cstdint>
#include <deque>
#include <limits>

namespace gk {

namespace {

// Plot corners: corner (e, n) is the south-west corner of plot (e, n). On an axis that wraps there are as
// many corners as plots; on one that does not, one more.
class Corners
{
public:
    explicit Corners(Map& m)
        : m_(m), columns_(m.width + (m.wrapX ? 0 : 1)), rows_(m.height + (m.wrapY ? 0 : 1))
    {}

    int count() const { return columns_ * rows_; }
    int id(int e, int n) const { return n * columns_ + e; }
    int e(int id) const { return id % columns_; }
    int n(int id) const { return id / columns_; }

    // The corner one step east (0), north (1), west (2) or south (3), or -1 off the map.
    int step(int corner, int direction) const
    {
        static constexpr std::array<int, 4> de{1, 0, -1, 0}, dn{0, 1, 0, -1};
        int e = this->e(corner) + de[direction], n = this->n(corner) + dn[direction];
        if (m_.wrapX)
            e = (e + columns_) % columns_;
        if (m_.wrapY)
            n = (n + rows_) % rows_;
        if (e < 0 || e >= columns_ || n < 0 || n >= rows_)
            return -1;
        return id(e, n);
    }

    // The plots on either side of the edge from the corner in that direction; null off the map.
    std::array<Plot*, 2> sides(int corner, int direction) const
    {
        const int e = this->e(corner), n = this->n(corner);
        switch (direction) {
        case 0:
            return {m_.at(e, n), m_.at(e, n - 1)};
        case 1:
            return {m_.at(e - 1, n), m_.at(e, n)};
        case 2:
            return {m_.at(e - 1, n), m_.at(e - 1, n - 1)};
        default:
            return {m_.at(e - 1, n - 1), m_.at(e, n - 1)};
        }
    }

    // A river runs between two land plots only.
    bool overLand(int corner, int direction) const
    {
        const auto [a, b] = sides(corner, direction);
        return a != nullptr && b != nullptr && !a->water() && !b->water();
    }

    bool touchesWater(int corner) const
    {
        const int e = this->e(corner), n = this->n(corner);
        for (const Plot* p : {m_.at(e, n), m_.at(e - 1, n), m_.at(e, n - 1), m_.at(e - 1, n - 1)})
            if (p != nullptr && p->water())
                return true;
        return false;
    }

    // Marks the edge from the corner in that direction as river: the plot north of a horizontal edge
    // holds it as nOfRiver, the plot west of a vertical edge as wOfRiver.
    void markRiver(int corner, int direction) const
    {
        int e = this->e(corner), n = this->n(corner);
        if (direction == 2) {
            e -= 1;
            direction = 0;
        } else if (direction == 3) {
            n -= 1;
            direction = 1;
        }
        if (direction == 0)
            m_.at(e, n)->nOfRiver = true;
        else
            m_.at(e - 1, n)->wOfRiver = true;
    }

private:
    Map& m_;
    int columns_;
    int rows_;
};

constexpr int unreached = std::numeric_limits<int>::max();

// Steps over land edges from every corner to the nearest corner that touches water.
std::vector<int> stepsToTheSea(const Corners& corners)
{
    std::vector<int> steps(static_cast<std::size_t>(corners.count()), unreached);
    std::deque<int> open;
    for (int c = 0; c < corners.count(); ++c) {
        if (corners.touchesWater(c)) {
            steps[static_cast<std::size_t>(c)] = 0;
            open.push_back(c);
        }
    }
    while (!open.empty()) {
        const int c = open.front();
        open.pop_front();
        for (int d = 0; d < 4; ++d) {
            const int next = corners.step(c, d);
            if (next < 0 || steps[static_cast<std::size_t>(next)] != unreached || !corners.overLand(c, d))
                continue;
            steps[static_cast<std::size_t>(next)] = steps[static_cast<std::size_t>(c)] + 1;
            open.push_back(next);
        }
    }
    return steps;
}

} // namespace

void runRivers(Map& m, const std::vector<RiverSpring>& springs)
{
    if (m.width <= 0 || m.height <= 0)
        return;
    const Corners corners(m);
    const std::vector<int> steps = stepsToTheSea(corners);
    std::vector<std::uint8_t> onRiver(static_cast<std::size_t>(corners.count()), 0);
    constexpr int shortestRiver = 2;
    // A spring beside a river would run a second river along the first.
    auto nearRiver = [&](int corner) {
        if (onRiver[static_cast<std::size_t>(corner)])
            return true;
        for (int d = 0; d < 4; ++d) {
            const int next = corners.step(corner, d);
            if (next >= 0 && onRiver[static_cast<std::size_t>(next)])
                return true;
        }
        return false;
    };
    for (const RiverSpring& spring : springs) {
        // The spring's plot's north-east corner, so that rivers rise inside the land, not on its rim.
        int corner = corners.id((spring.x + 1) % (m.wrapX ? m.width : m.width + 1),
                                (spring.y + 1) % (m.wrapY ? m.height : m.height + 1));
        const int length = steps[static_cast<std::size_t>(corner)];
        if (length == unreached || length < shortestRiver || nearRiver(corner))
            continue;
        // Down one step at a time; where two ways are as short, the spring's coin and the step choose.
        for (int step = 0; steps[static_cast<std::size_t>(corner)] > 0; ++step) {
            onRiver[static_cast<std::size_t>(corner)] = 1;
            std::array<int, 4> downhill{};
            int ways = 0;
            for (int d = 0; d < 4; ++d) {
                const int next = corners.step(corner, d);
                if (next >= 0 && corners.overLand(corner, d) &&
                    steps[static_cast<std::size_t>(next)] == steps[static_cast<std::size_t>(corner)] - 1)
                    downhill[static_cast<std::size_t>(ways++)] = d;
            }
            const int d = downhill[static_cast<std::size_t>((std::max(spring.coin, 0) + step / 2) % ways)];
            corners.markRiver(corner, d);
            corner = corners.step(corner, d);
            // Joining another river, it flows on in that river's bed.
            if (onRiver[static_cast<std::size_t>(corner)])
                break;
        }
        onRiver[static_cast<std::size_t>(corner)] = 1;
    }
}

} // namespace gk
