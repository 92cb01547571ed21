#pragma once
// The sample game's art: every file is made here from a few numbers, so the bytes are the same on every
// build.
#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace vrn::sampledata {

using Bytes = std::vector<uint8_t>;

struct ArtFile
{
    std::string path; // below the Assets folder, '/'-separated
    Bytes bytes;
};

using ArtFiles = std::vector<ArtFile>;

// A ZPK archive of one asset layer, its entries named as the game's archives name them ("Assets\...").
struct ArtArchive
{
    std::string path; // below the game folder, '/'-separated
    ArtFiles files;   // paths below the layer's Assets folder
};

using ArtArchives = std::vector<ArtArchive>;

// A unit with its skinned model, its KF animations and the KFM set that names them.
void addUnit(ArtFiles& out);
// A second unit, its mesh stored as strips and skinned in several partitions, that runs by a B-spline.
void addScout(ArtFiles& out);
// The sample mod's ship, kept only in the mod's archive; its textures lie in the archives of the layers
// below it, in the folders that textures fall back to.
void addLightship(ArtArchives& out);
// An aircraft of the modern era.
void addBiplane(ArtFiles& out);
// A hall for the buildings, and the palace at the heart of a city.
void addBuilding(ArtFiles& out);
void addFeature(ArtFiles& out);
// The dark disc under a unit figure.
void addUnitShadow(ArtFiles& out);
// A pennant on a pole in the owner's colour, attached to the unit's hand.
void addUnitBanner(ArtFiles& out);
// The ground ring under selected units, with its clips.
void addSelectionRing(ArtFiles& out);
void addParticleEffect(ArtFiles& out);
// A shrine with an animated rune and an emitter of every shape.
void addShrine(ArtFiles& out);
// The spaceship screen's launch pad: every part of the ship in one scene, and its clips by number.
void addLaunchPad(ArtFiles& out);
// A religion's founding scene, played through its own camera.
void addFoundingScene(ArtFiles& out);
// A leader's head with its camera, lights, morphs and animations, and its animated background.
void addLeaderhead(ArtFiles& out);
void addTerrainTextures(ArtFiles& out);
// Road and river pieces, a farm and a mine that work, the resources on plots, a city's houses and walls,
// and the interface modes' mouse cursors.
void addMapPieces(ArtFiles& out);
// The forest's pieces for every shape of the plots around a plot corner.
void addForestCorners(ArtFiles& out);
void addInterfaceTextures(ArtFiles& out);
// The resources' buttons, shown on their plots when the map's resource icons are on: each in its
// resource's colour.
void addBonusButtons(ArtFiles& out);
// A picture of its own for every unit, building, tech and action button the game data in xmlFolder names.
void addButtonPictures(ArtFiles& out, const std::filesystem::path& xmlFolder);
// The interface theme's pictures, their paths below the game folder (beside the asset folders).
void addInterfaceTheme(ArtFiles& out);
// The game font, "res/fonts/gamefont.tga".
void addGameFont(ArtFiles& out);

// A texture of width x height in one of "DXT1", "DXT5", with every mip level, drawn by a pattern seed.
Bytes ddsTexture(const char (&code)[5], uint32_t width, uint32_t height, uint32_t seed);
// The same pattern pulled towards a colour (red, green, blue in 0..1) by `tint` (0 to 1): art whose
// colour the player reads at a glance, such as roads, water and fields.
Bytes tintedTexture(const char (&code)[5], uint32_t width, uint32_t height, uint32_t seed,
                    std::array<float, 3> colour, float tint);
// A DXT1 texture with every mip level whose texels `paint` gives from their (u, v), each 0 to 1, v down.
using Rgbf = std::array<float, 3>;
Bytes paintedTexture(uint32_t width, uint32_t height, const std::function<Rgbf(float u, float v)>& paint);
// A 32-bit top-down, run-length packed TGA painted the same way.
Bytes tgaPainting(uint16_t width, uint16_t height, const std::function<Rgbf(float u, float v)>& paint);
// A 32-bit top-down TGA of the same patterns, run-length packed when rle is set.
Bytes tgaTexture(uint16_t width, uint16_t height, uint32_t seed, bool rle);

} // namespace vrn::sampledata
