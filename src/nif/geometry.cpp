/*
 * Reads the two kinds of triangle mesh and their data blocks, and turns strips into separate
 * triangles on demand. The data readers take the shared geometry fields first, then the triangle
 * count and the index lists, some of which depend on the version or on a flag byte.
 */
#include "nif/geometry.hpp"

#include "nif/records.hpp"

namespace vrn::nif {

std::vector<Triangle> NiTriStripsData::triangles() const
{
    std::vector<Triangle> out;
    const uint16_t* s = strips.indices.data();
    size_t used = 0;
    for (uint16_t length : strips.lengths) {
        // A strip longer than the indices left ends the walk, keeping the triangles found so far.
        // The subtraction cannot wrap, since used never passes the index count.
        if (length > strips.indices.size() - used)
            break;
        used += length;
        for (size_t i = 2; i < length; ++i) {
            // Every other triangle of a strip is wound the other way; swapping two corners keeps the
            // winding of the whole strip consistent.
            const Triangle t =
                i % 2 == 0 ? Triangle{s[i - 2], s[i - 1], s[i]} : Triangle{s[i - 2], s[i], s[i - 1]};
            // Triangles with a repeated corner have no area and are dropped: 5, 6, 6, 7 yields (5,
            // 6, 6) and (6, 7, 6), so nothing.
            if (t.a != t.b && t.b != t.c && t.a != t.c)
                out.push_back(t);
        }
        s += length;
    }
    return out;
}

Block readNiTriShape(Reader& r)
{
    auto shape = makeBlock<NiTriShape>();
    readGeometry(r, *shape);
    return shape;
}

Block readNiTriStrips(Reader& r)
{
    auto strips = makeBlock<NiTriStrips>();
    readGeometry(r, *strips);
    return strips;
}

Block readNiTriShapeData(Reader& r)
{
    auto data = makeBlock<NiTriShapeData>();
    readGeometryData(r, *data);
    data->triangleCount = r.u16();
    r.skip(4); // number of triangle points
    if (r.version < nifVersion(10, 1, 0, 0) || r.byteBool())
        r.list(data->triangleList, data->triangleCount);
    const uint16_t groups = r.u16();
    // The groups are not kept, but their varying sizes mean each must be walked to reach the
    // block's end.
    for (uint16_t g = 0; g < groups; ++g) {
        const uint16_t count = r.u16();
        r.requireArray(count, 2);
        r.skip(uint64_t(count) * 2);
    }
    return data;
}

Block readNiTriStripsData(Reader& r)
{
    auto data = makeBlock<NiTriStripsData>();
    readGeometryData(r, *data);
    data->triangleCount = r.u16();
    // The lengths stand before the flag, so they are read even when no indices follow.
    List<uint16_t> lengths = r.u16Array(r.u16());
    if (r.version < nifVersion(10, 0, 1, 3) || r.byteBool())
        data->strips = readStrips(r, std::move(lengths));
    return data;
}

} // namespace vrn::nif
