#include "mapview/map_snapshot.hpp"

namespace vrn::mapview {

namespace {

// n > 0. The remainder keeps the dividend's sign, so it is added back once.
int wrapInto(int c, int n)
{
    return (n + c % n) % n;
}

} // namespace

const MapSnapshot::Plot* MapSnapshot::plot(int x, int y) const
{
    // A map without plots on an axis has nothing to wrap into.
    if (width <= 0 || height <= 0)
        return nullptr;
    if (wrapX)
        x = wrapInto(x, width);
    if (wrapY)
        y = wrapInto(y, height);
    if (x < 0 || y < 0 || x >= width || y >= height)
        return nullptr;
    const size_t index = size_t(y) * size_t(width) + size_t(x);
    return index < plots.size() ? &plots[index] : nullptr;
}

} // namespace vrn::mapview
