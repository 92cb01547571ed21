/*
 * Turns the snapshot's terrain and feature art and its plots into the images and the table the
 * terrain shader reads. A terrain's number fixes its place in the atlas, the details and the
 * table, so a picture that fails to load is recorded as a problem and replaced by a plain one
 * instead of being left out. buildDecals has to run before uploadPlotsTexture, because the plot
 * texels carry the decal numbers it hands out. Each build raises the revision, which tells the
 * renderer that a saved picture is out of date.
 */
#include "mapview/terrain_textures.hpp"

#include "assets/image.hpp"
#include "render/gpu_backend.hpp"
#include "render/gpu_device.hpp"

#include <algorithm>
#include <cstring>
#include <fmt/format.h>
#include <span>
#include <stdexcept>

namespace vrn::mapview {

namespace {

// Layer t * 32 + slot of the atlas is a terrain's slot. The clamps to 0..31 in layerTable and
// buildTerrainAtlas rest on this number and must change with it.
constexpr uint32_t slotsPerTerrain = 32;
constexpr uint32_t slotSize = 128;
// Must equal the number of levels addMipLevels leaves: 128 halves down to 1 in 8 levels, and the
// 256 of the details and decals in 9.
constexpr uint32_t atlasLevels = 8;
constexpr uint32_t detailSize = 256;
constexpr uint32_t detailLevels = 9;

std::vector<uint8_t> flat(uint32_t size, uint8_t value, uint8_t alpha)
{
    std::vector<uint8_t> pixels(size_t(size) * size * 4, value);
    for (size_t i = 3; i < pixels.size(); i += 4)
        pixels[i] = alpha;
    return pixels;
}

// The spans of a list of mip chains, chain by chain and level by level, as createImage takes them.
std::vector<std::span<const uint8_t>> spansOf(const std::vector<MipChain>& chains)
{
    // The spans point into the chains' own memory, so the chains have to stay alive and unchanged
    // until createImage has returned.
    std::vector<std::span<const uint8_t>> spans;
    for (const MipChain& chain : chains)
        for (const std::vector<uint8_t>& level : chain.levels)
            spans.emplace_back(level);
    return spans;
}

// Brings any id into the table: with 5 terrains, -1 becomes 0 and 9 becomes 4. An empty table
// gives 0.
int16_t clampTerrain(int32_t terrain, size_t count)
{
    if (terrain < 0 || count == 0)
        return 0;
    return int16_t(std::min<size_t>(size_t(terrain), count - 1));
}

} // namespace

// Expects the chain's last level to be size x size pixels of four bytes, with size a power of two,
// and halves it until one pixel is left.
void addMipLevels(MipChain& chain, uint32_t size)
{
    for (uint32_t above = size; above > 1; above /= 2) {
        // Fetched anew each round, since the push_back at the end may move the levels and leave
        // this reference dangling.
        const std::vector<uint8_t>& from = chain.levels.back();
        const uint32_t next = above / 2;
        std::vector<uint8_t> level(size_t(next) * next * 4);
        for (uint32_t y = 0; y < next; ++y) {
            for (uint32_t x = 0; x < next; ++x) {
                for (uint32_t c = 0; c < 4; ++c) {
                    auto at = [&](uint32_t sx, uint32_t sy) {
                        return uint32_t(from[(size_t(sy) * above + sx) * 4 + c]);
                    };
                    const uint32_t sum = at(2 * x, 2 * y) + at(2 * x + 1, 2 * y) + at(2 * x, 2 * y + 1) +
                                         at(2 * x + 1, 2 * y + 1);
                    // Adding 2 rounds to the nearest value: a sum of 7 gives 2, not 1. The largest
                    // sum, 4 * 255 = 1020, still gives 255 and fits the byte.
                    level[(size_t(y) * next + x) * 4 + c] = uint8_t((sum + 2) / 4);
                }
            }
        }
        chain.levels.push_back(std::move(level));
    }
}

// Cuts a picture four tiles wide into slots of 128 x 128. At 1024 x 2048 a tile is 256 pixels and
// there are 8 rows, so 32 tiles. A picture without one full row of tiles, or with too few bytes,
// gives an empty list, which the caller replaces by grey.
std::vector<std::vector<uint8_t>> atlasSlots(const std::vector<uint8_t>& pixels, uint32_t width,
                                             uint32_t height)
{
    const uint32_t tileSize = width / 4;
    const uint32_t tiles = tileSize == 0 ? 0 : (height / tileSize) * 4;
    std::vector<std::vector<uint8_t>> slots;
    if (tiles == 0 || pixels.size() < size_t(width) * height * 4)
        return slots;
    // A larger tile is averaged down, 2 x 2 pixels each for 256; a smaller one keeps a box of 1
    // and its pixels are repeated.
    const uint32_t box = std::max(1u, tileSize / slotSize);
    for (uint32_t m = 0; m < slotsPerTerrain; ++m) {
        // A picture with fewer than 32 tiles repeats its last one, so a slot number past its end
        // still finds ground. With 16 tiles, slots 16 to 31 all hold tile 15.
        const uint32_t tile = std::min(m, tiles - 1);
        // Tiles are numbered row by row: tile 6 of size 128 lies in row 1, column 2, so top is 128
        // and left is 256.
        const uint32_t top = (tile / 4) * tileSize, left = (tile % 4) * tileSize;
        std::vector<uint8_t> slot(size_t(slotSize) * slotSize * 4);
        for (uint32_t v = 0; v < slotSize; ++v) {
            for (uint32_t w = 0; w < slotSize; ++w) {
                const uint32_t row = top + uint32_t(uint64_t(v) * tileSize / slotSize);
                const uint32_t column = left + uint32_t(uint64_t(w) * tileSize / slotSize);
                for (uint32_t c = 0; c < 4; ++c) {
                    uint32_t sum = 0;
                    for (uint32_t dy = 0; dy < box; ++dy)
                        for (uint32_t dx = 0; dx < box; ++dx)
                            sum += pixels[(size_t(row + dy) * width + column + dx) * 4 + c];
                    slot[(size_t(v) * slotSize + w) * 4 + c] = uint8_t(sum / (box * box));
                }
            }
        }
        slots.push_back(std::move(slot));
    }
    return slots;
}

// Picks one source pixel for each target pixel without averaging, so colour and alpha stay
// together. From 512 rows to 256, row 3 reads row 6; from 64 to 256, rows 0 to 3 all read row 0.
std::vector<uint8_t> resampleNearest(const std::vector<uint8_t>& pixels, uint32_t width, uint32_t height,
                                     uint32_t size)
{
    std::vector<uint8_t> out(size_t(size) * size * 4);
    for (uint32_t i = 0; i < size; ++i) {
        const uint32_t row = uint32_t(uint64_t(i) * height / size);
        for (uint32_t j = 0; j < size; ++j) {
            const uint32_t column = uint32_t(uint64_t(j) * width / size);
            std::memcpy(&out[(size_t(i) * size + j) * 4], &pixels[(size_t(row) * width + column) * 4], 4);
        }
    }
    return out;
}

// Packs three parts into one array of words: n layer orders, 16 list heads per terrain, then the
// lists themselves. A head of 0, as mask 0 and empty terrains' unused words begin with, has a
// count of 0.
std::vector<uint32_t> layerTable(const std::vector<MapSnapshot::TerrainArt>& terrainArt)
{
    const size_t n = terrainArt.size();
    std::vector<uint32_t> words(n + 16 * n, 0);
    for (size_t t = 0; t < n; ++t)
        words[t] = uint32_t(terrainArt[t].layerOrder);
    for (size_t t = 0; t < n; ++t) {
        for (size_t mask = 1; mask < 16; ++mask) {
            const auto& pairs = terrainArt[t].blendLists[mask];
            const uint32_t count = uint32_t(std::min<size_t>(pairs.size(), 255));
            // The list's start is the array's length before its entries are pushed. With 2
            // terrains the lists begin at word 34, so a first list of 3 pairs gets 3 | 34 << 8 =
            // 8707 and the next starts at 37. The count is capped at 255 to stay out of the
            // start's bits.
            words[n + 16 * t + mask] = count | uint32_t(words.size()) << 8;
            for (const auto& [tileNumber, rotation] : pairs) {
                // Tile numbers count from 1 and slots from 0, so tile 1 is slot 0; numbers outside
                // the range go to the nearest end.
                const uint32_t slot = uint32_t(std::clamp(tileNumber - 1, 0, 31));
                // Adding 4 handles negative angles, whose remainder is negative in C++: -90 gives
                // -1, then 3 turns. 450 gives 1.
                const uint32_t turns = uint32_t(((rotation / 90) % 4 + 4) % 4);
                words.push_back(slot | turns << 8);
            }
        }
    }
    return words;
}

// Gives four 16-bit values per plot: terrain, overlay terrain, owner with border sides, and flags
// with the decal. Plots the snapshot's size promises but its list lacks stay zero. The borders
// need a second pass, because they compare owners of plots further on.
std::vector<uint16_t> plotTexels(const MapSnapshot& snapshot, const std::vector<uint16_t>& decalOfFeature)
{
    const size_t terrains = snapshot.terrainArt.size();
    const size_t count = size_t(std::max(0, snapshot.width)) * size_t(std::max(0, snapshot.height));
    std::vector<uint16_t> texels(count * 4, 0);
    for (size_t i = 0; i < count && i < snapshot.plots.size(); ++i) {
        const MapSnapshot::Plot& plot = snapshot.plots[i];
        uint16_t* texel = &texels[i * 4];
        // A terrain id past the table would make the shader read another terrain's heads.
        texel[0] = uint16_t(clampTerrain(plot.terrain, terrains));
        // Marks a plot without an overlay, which water keeps even if it is flagged as hilly. A
        // peak goes before hills, but falls through to them if no peak terrain is set.
        uint16_t overlay = 0xFFFF;
        if (!plot.water) {
            if (plot.peak && snapshot.peakTerrain >= 0)
                overlay = uint16_t(clampTerrain(snapshot.peakTerrain, terrains));
            else if (plot.hills && snapshot.hillTerrain >= 0)
                overlay = uint16_t(clampTerrain(snapshot.hillTerrain, terrains));
        }
        texel[1] = overlay;
        // Shifts owners up by one so that -1, no owner, becomes 0. The value is held to 12 bits
        // because the border sides go into the top four.
        texel[2] = uint16_t(std::clamp(plot.owner + 1, 0, 0xFFF));
        uint16_t flags = (plot.water ? 1 : 0) | (plot.riverNorth || plot.riverWest ? 2 : 0) |
                         (plot.revealed ? 4 : 0) | (plot.visible ? 8 : 0);
        // The decal number takes the upper byte, above the four flag bits; 0 there means no decal.
        if (plot.feature >= 0 && size_t(plot.feature) < decalOfFeature.size())
            flags |= uint16_t((decalOfFeature[size_t(plot.feature)] & 0xFF) << 8);
        texel[3] = flags;
    }
    // The sides a border runs along, worked out once here instead of by every pixel of the frame: a
    // neighbour across an edge that does not wrap is the plot itself.
    const int32_t w = std::max(0, snapshot.width), h = std::max(0, snapshot.height);
    // With fewer plots than the size asks for, some owners would be unfilled zeros and draw false
    // borders, so the pass is left out.
    if (count == size_t(w) * size_t(h) && count <= snapshot.plots.size()) {
        // The mask is needed because plots already visited carry their sides in the top bits. On a
        // wrapping map 10 wide, x = -1 becomes 9; otherwise it is clamped to 0.
        auto ownerAt = [&](int32_t x, int32_t y) {
            x = snapshot.wrapX ? (x % w + w) % w : std::clamp(x, 0, w - 1);
            y = snapshot.wrapY ? (y % h + h) % h : std::clamp(y, 0, h - 1);
            return texels[(size_t(y) * size_t(w) + size_t(x)) * 4 + 2] & 0xFFF;
        };
        for (int32_t y = 0; y < h; ++y) {
            for (int32_t x = 0; x < w; ++x) {
                uint16_t& owner = texels[(size_t(y) * size_t(w) + size_t(x)) * 4 + 2];
                if (owner == 0)
                    continue;
                // Bits 1 and 2 are the sides at x - 1 and x + 1, bits 4 and 8 those at y - 1 and y
                // + 1. Owner value 3 with strangers at x - 1 and y + 1 has sides 9 and is stored
                // as 0x9003.
                const uint16_t sides =
                    uint16_t((ownerAt(x - 1, y) != owner ? 1 : 0) | (ownerAt(x + 1, y) != owner ? 2 : 0) |
                             (ownerAt(x, y - 1) != owner ? 4 : 0) | (ownerAt(x, y + 1) != owner ? 8 : 0));
                owner = uint16_t(owner | sides << 12);
            }
        }
    }
    return texels;
}

TerrainTextures::TerrainTextures(render::GpuDevice& device, const assets::AssetResolver& resolver,
                                 MapProblems& problems)
    : device_(device), resolver_(resolver), problems_(problems)
{}

TerrainTextures::~TerrainTextures() = default;

// Throws on any failure with the reason alone; the callers catch it and put the texture's name in
// front. The folder check comes before the lookup, so a refused name is not resolved at all.
std::vector<uint8_t> TerrainTextures::readPixels(const std::string& name, uint32_t& width,
                                                 uint32_t& height) const
{
    if (leavesAssetFolders(name))
        throw std::runtime_error("refused, the name leaves the asset folders");
    const auto location = resolver_.resolveKey(assets::AssetResolver::normalizeKey(name));
    if (!location)
        throw std::runtime_error("not found");
    const std::vector<uint8_t> bytes = resolver_.read(*location);
    const assets::Image image = assets::decodeDds(bytes);
    width = image.width;
    height = image.height;
    return decompressDxt(image);
}

void TerrainTextures::buildTerrainAtlas(const MapSnapshot& snapshot)
{
    // Raised before the early return too, so losing all terrains also makes a saved picture stale.
    // The atlas and table then stay null, and the renderer draws no terrain.
    ++revision;
    atlas.reset();
    table.reset();
    const size_t n = snapshot.terrainArt.size();
    if (n == 0)
        return;
    std::vector<MipChain> layers;
    layers.reserve(n * slotsPerTerrain);
    for (const MapSnapshot::TerrainArt& art : snapshot.terrainArt) {
        std::vector<std::vector<uint8_t>> slots;
        try {
            uint32_t width = 0, height = 0;
            const std::vector<uint8_t> pixels = readPixels(art.baseTexture, width, height);
            slots = atlasSlots(pixels, width, height);
        } catch (const std::exception& failure) {
            // A terrain that names no texture is not a problem worth reporting; it just gets the
            // grey slots.
            if (!art.baseTexture.empty())
                problems_.record(fmt::format("terrain texture {}: {}", art.baseTexture, failure.what()));
            slots.clear();
        }
        // Each terrain adds exactly 32 layers, with or without a picture, or the layers of the
        // terrains after it would shift.
        for (uint32_t m = 0; m < slotsPerTerrain; ++m) {
            MipChain& chain = layers.emplace_back();
            chain.levels.push_back(slots.empty() ? flat(slotSize, 128, 255) : std::move(slots[m]));
            addMipLevels(chain, slotSize);
        }
    }

    terrainColours.assign(n, 0xFF808080u);
    for (size_t t = 0; t < n; ++t) {
        // The terrain's colour is taken from the first tile of its mask 15 list, or slot 0 if that
        // list is empty. The slot's last mip level is a single pixel, so it is already the tile's
        // average. Tile 17 of terrain 2 is layer 2 * 32 + 16 = 80.
        const auto& full = snapshot.terrainArt[t].blendLists[15];
        const size_t slot = full.empty() ? 0 : size_t(std::clamp(full.front().first - 1, 0, 31));
        const std::vector<uint8_t>& pixel = layers[t * slotsPerTerrain + slot].levels[atlasLevels - 1];
        std::memcpy(&terrainColours[t], pixel.data(), 4);
    }

    const auto spans = spansOf(layers);
    atlas = device_.createImage(slotSize, slotSize, uint32_t(n * slotsPerTerrain), atlasLevels,
                                render::ImageBgra8, spans);
    buildDetailTextures(snapshot);
    const std::vector<uint32_t> words = layerTable(snapshot.terrainArt);
    table = device_.createBuffer(render::gpu::BufferUsageGraphicsStorageRead, words.data(),
                                 uint32_t(words.size() * sizeof(uint32_t)));
}

void TerrainTextures::buildDetailTextures(const MapSnapshot& snapshot)
{
    ++revision;
    details.reset();
    std::vector<MipChain> layers;
    for (const MapSnapshot::TerrainArt& art : snapshot.terrainArt) {
        std::vector<uint8_t> level = flat(detailSize, 128, 128);
        if (!art.detailTexture.empty()) {
            try {
                // A detail texture that is simply absent leaves the flat layer without a report. A
                // name that leaves the asset folders is let through on purpose, so that readPixels
                // refuses it and the refusal is recorded.
                if (leavesAssetFolders(art.detailTexture) ||
                    resolver_.resolveKey(assets::AssetResolver::normalizeKey(art.detailTexture))) {
                    uint32_t width = 0, height = 0;
                    const std::vector<uint8_t> pixels = readPixels(art.detailTexture, width, height);
                    level = resampleNearest(pixels, width, height, detailSize);
                }
            } catch (const std::exception& failure) {
                problems_.record(fmt::format("{}: {}", art.detailTexture, failure.what()));
            }
        }
        MipChain& chain = layers.emplace_back();
        chain.levels.push_back(std::move(level));
        addMipLevels(chain, detailSize);
    }
    if (layers.empty())
        return;
    const auto spans = spansOf(layers);
    details = device_.createImage(detailSize, detailSize, uint32_t(layers.size()), detailLevels,
                                  render::ImageBgra8, spans);
}

// Gives each different decal one layer and each feature the number of its layer plus one, with 0
// for none. Features whose decal names normalise to the same key share a layer.
void TerrainTextures::buildDecals(const MapSnapshot& snapshot)
{
    ++revision;
    decals.reset();
    decalOfFeature.assign(snapshot.featureArt.size(), 0);
    std::vector<std::string> keys;
    std::vector<std::string> names; // as the art gives them, for the problem texts
    for (size_t f = 0; f < snapshot.featureArt.size(); ++f) {
        std::string decal;
        for (const auto& variety : snapshot.featureArt[f].varieties) {
            for (const auto& piece : variety) {
                for (const auto& [path, turns] : piece.models) {
                    std::string lower = path;
                    for (char& c : lower)
                        c = c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c;
                    // The first .dds path among all the feature's models wins; later ones find
                    // decal already set.
                    if (decal.empty() && lower.ends_with(".dds"))
                        decal = path;
                }
            }
        }
        if (decal.empty())
            continue;
        const std::string key = assets::AssetResolver::normalizeKey(decal);
        auto found = std::find(keys.begin(), keys.end(), key);
        if (found == keys.end()) {
            keys.push_back(key);
            names.push_back(decal);
            // Set again because push_back may have moved the keys and made the iterator invalid.
            found = keys.end() - 1;
        }
        decalOfFeature[f] = uint16_t(1 + (found - keys.begin()));
    }

    std::vector<MipChain> layers;
    for (size_t d = 0; d < keys.size(); ++d) {
        // Stays fully transparent if the picture cannot be read, so the layer exists and the
        // numbers already given to features remain right.
        std::vector<uint8_t> level(size_t(detailSize) * detailSize * 4, 0);
        try {
            uint32_t width = 0, height = 0;
            const std::vector<uint8_t> pixels = readPixels(names[d], width, height);
            std::vector<uint8_t> sized = resampleNearest(pixels, width, height, detailSize);
            uint64_t sum[3] = {0, 0, 0}, solid = 0;
            for (size_t i = 0; i < sized.size(); i += 4) {
                if (sized[i + 3] > 199) {
                    for (size_t c = 0; c < 3; ++c)
                        sum[c] += sized[i + c];
                    ++solid;
                }
            }
            // Without a solid texel there is no mean colour to divide out, and the picture is left
            // as it is.
            if (solid > 0) {
                // Transparent texels take the decal's own colour, so filtering does not darken its edges.
                for (size_t i = 0; i < sized.size(); i += 4) {
                    // Mixes the mean colour in by how transparent the texel is, keeping its alpha.
                    // With a mean of 100, a black texel of alpha 51 becomes 100 * 204 / 255 = 80,
                    // while one of alpha 255 is unchanged.
                    const uint32_t alpha = sized[i + 3];
                    for (size_t c = 0; c < 3; ++c)
                        sized[i + c] =
                            uint8_t((uint32_t(sum[c] / solid) * (255 - alpha) + sized[i + c] * alpha) / 255);
                }
            }
            level = std::move(sized);
        } catch (const std::exception& failure) {
            problems_.record(fmt::format("{}: {}", keys[d], failure.what()));
        }
        MipChain& chain = layers.emplace_back();
        chain.levels.push_back(std::move(level));
        addMipLevels(chain, detailSize);
    }
    if (layers.empty()) {
        // Never sampled: no plot has a decal. Only the first level is given.
        MipChain& chain = layers.emplace_back();
        chain.levels.push_back(std::vector<uint8_t>(size_t(detailSize) * detailSize * 4, 0));
    }
    // The shader reads an array: an image of one layer would be made as a plain picture, so a game with a
    // single decal (or none) gets a second, unused layer.
    if (layers.size() == 1)
        layers.push_back(layers.front());
    const auto spans = spansOf(layers);
    decals = device_.createImage(detailSize, detailSize, uint32_t(layers.size()), detailLevels,
                                 render::ImageBgra8, spans);
}

void TerrainTextures::uploadPlotsTexture(const MapSnapshot& snapshot)
{
    const std::vector<uint16_t> texels = plotTexels(snapshot, decalOfFeature);
    const uint32_t width = uint32_t(std::max(0, snapshot.width));
    const uint32_t height = uint32_t(std::max(0, snapshot.height));
    if (width == 0 || height == 0)
        return;
    const std::span<const uint8_t> bytes(reinterpret_cast<const uint8_t*>(texels.data()),
                                         texels.size() * sizeof(uint16_t));
    // An image of the same size is updated in place; a changed map size needs a new one. Equal
    // texels return before the revision is raised, which lets the renderer go on reusing its last
    // picture.
    if (plots && plots->width == width && plots->height == height) {
        // Most updates of a game change no plot the ground shows.
        if (texels == uploadedTexels_)
            return;
        device_.updateImage(*plots, 0, 0, width, height, bytes);
    } else {
        const std::span<const uint8_t> level[1] = {bytes};
        plots = device_.createImage(width, height, 1, 1, render::ImageRgba16Uint, level);
    }
    // Noted only after the upload, so that a failed one is not taken for done at the next call.
    uploadedTexels_ = texels;
    ++revision;
}

} // namespace vrn::mapview
