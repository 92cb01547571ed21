#pragma once
// The five GPU resources the terrain shader reads, built from a snapshot's terrain and feature art and its
// plots: the atlas of blend tiles (32 per terrain type), the layer table that says which tiles each corner
// mask may draw, the detail textures, the decals some features paint on the ground, and one texel of four
// 16-bit values per plot. Also the terrain types' average colours, which the minimap paints with.
#include "assets/asset_resolver.hpp"
#include "mapview/map_problems.hpp"
#include "mapview/map_snapshot.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace vrn::render {
class GpuBuffer;
class GpuDevice;
class GpuImage;
} // namespace vrn::render

namespace vrn::mapview {

// One square picture of 4-byte pixels (blue, green, red, alpha) and its mip levels down to 1x1.
struct MipChain
{
    std::vector<std::vector<uint8_t>> levels;
};

// The 2x2 rounded averages of a square level, down to 1x1.
void addMipLevels(MipChain& chain, uint32_t size);

// The 32 atlas slots of 128x128 pixels cut from a blend texture of `width` x `height` pixels (4 tiles a
// row); an empty list when the texture holds no tile.
std::vector<std::vector<uint8_t>> atlasSlots(const std::vector<uint8_t>& pixels, uint32_t width,
                                             uint32_t height);

// Nearest-pixel resampling to a square of `size`.
std::vector<uint8_t> resampleNearest(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                     uint32_t size);

// The layer table's 32-bit words for the terrain art.
std::vector<uint32_t> layerTable(const std::vector<MapSnapshot::TerrainArt>& terrainArt);

// The plots texture's texels, four 16-bit values per plot, row by row from y = 0: terrain; hills or peak
// (0xFFFF none); owner + 1 (0 none) in the low 12 bits and, for an owned plot, which sides face another
// owner's land in the top four (west, east, south, north); flags, and the decal from bit 8.
std::vector<uint16_t> plotTexels(const MapSnapshot& snapshot, const std::vector<uint16_t>& decalOfFeature);

class TerrainTextures
{
public:
    TerrainTextures(render::GpuDevice& device, const assets::AssetResolver& resolver, MapProblems& problems);
    ~TerrainTextures();

    void buildTerrainAtlas(const MapSnapshot& snapshot);
    void buildDetailTextures(const MapSnapshot& snapshot);
    void buildDecals(const MapSnapshot& snapshot);
    void uploadPlotsTexture(const MapSnapshot& snapshot);

    std::shared_ptr<render::GpuImage> atlas;
    std::shared_ptr<render::GpuBuffer> table;
    std::shared_ptr<render::GpuImage> details;
    std::shared_ptr<render::GpuImage> decals;
    std::shared_ptr<render::GpuImage> plots;
    std::vector<uint32_t> terrainColours; // 0xAARRGGBB
    std::vector<uint16_t> decalOfFeature; // 0 none, else 1 + the decal's layer
    // Counts the changes of what the terrain shader reads: a picture drawn at one revision is drawn the
    // same again while it stays.
    uint64_t revision = 0;
    // The plots texture's texels as last uploaded (plotTexels).
    const std::vector<uint16_t>& uploadedTexels() const { return uploadedTexels_; }

private:
    // The first level of a texture as 4-byte pixels; throws "not found" and the readers' errors.
    std::vector<uint8_t> readPixels(const std::string& name, uint32_t& width, uint32_t& height) const;

    render::GpuDevice& device_;
    const assets::AssetResolver& resolver_;
    MapProblems& problems_;
    std::vector<uint16_t> uploadedTexels_;
};

} // namespace vrn::mapview
