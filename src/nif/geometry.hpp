#pragma once
// Triangle meshes in the scene graph and their vertex data, as an indexed list or as strips.
#include "nif/object.hpp"
#include "nif/reader.hpp"

#include <memory>

namespace vrn::nif {

class NiTriShape : public NiGeometry
{};

class NiTriStrips : public NiGeometry
{};

class NiTriShapeData : public NiTriBasedGeomData
{
public:
    Array<Triangle> triangleList;

    std::vector<Triangle> triangles() const override { return {triangleList.begin(), triangleList.end()}; }
};

class NiTriStripsData : public NiTriBasedGeomData
{
public:
    Strips strips;

    std::vector<Triangle> triangles() const override;
};

Block readNiTriShape(Reader& r);
Block readNiTriStrips(Reader& r);
Block readNiTriShapeData(Reader& r);
Block readNiTriStripsData(Reader& r);

} // namespace vrn::nif
