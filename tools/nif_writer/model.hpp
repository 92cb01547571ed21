#pragma once
// A whole model of the kind the game ships: a node tree with a bone chain, a textured (UV-mapped) mesh
// with its render states, and the skin that binds the mesh to the bones.
#include "nif_writer.hpp"

namespace vrn::nifwriter {

struct ModelOptions
{
    uint32_t version = usualVersion;
    uint32_t columns = 16; // the mesh is a grid of columns x rows vertices
    uint32_t rows = 16;
    uint32_t bones = 4;
    bool strips = false; // triangle strips instead of a triangle list
};

struct Model
{
    Bytes bytes;
    uint32_t blockCount = 0;
    int32_t shape = -1; // the mesh block
    int32_t data = -1;  // its vertex data
    int32_t skin = -1;  // the skin instance
    int32_t skinData = -1;
    int32_t partition = -1;
    uint32_t vertexCount = 0;
    uint32_t triangleCount = 0;
};

Model skinnedModel(const ModelOptions& options);

} // namespace vrn::nifwriter
