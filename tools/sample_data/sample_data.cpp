// sample-data GAME_FOLDER: writes the sample game's models, animations and textures: loose files below
// GAME_FOLDER/Assets (the art and the game font), the interface theme's pictures below GAME_FOLDER/Resource,
// and the art archives of the layers. Every file is written to a temporary name and
// renamed into place, so an interrupted build never leaves a half-written model behind.
#include "art.hpp"
#include "tools/zpk_writer/zpk_writer.hpp"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {

// Returns false after printing the reason to stderr, so callers only have to stop. A failed write
// or rename can leave the .tmp file behind; the next run truncates and reuses it.
bool writeLoose(const fs::path& target, const vrn::sampledata::Bytes& bytes)
{
    // The suffix goes on the full target path, so both names share a directory and the rename
    // stays within one file system.
    const fs::path temporary = target.string() + ".tmp";
    std::error_code ec;
    // The error code is not checked here: if the folder is missing, opening the stream below fails
    // and is reported there.
    fs::create_directories(target.parent_path(), ec);
    {
        // The inner scope closes the stream before the rename, because Windows can refuse to
        // rename a file that is still open.
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        // A failed open or write leaves the stream in a failed state, so this one test covers
        // opening, writing and flushing.
        if (!out.flush()) {
            std::fprintf(stderr, "sample-data: cannot write %s\n", temporary.string().c_str());
            return false;
        }
    }
    fs::rename(temporary, target, ec);
    if (ec) {
        std::fprintf(stderr, "sample-data: cannot write %s: %s\n", target.string().c_str(),
                     ec.message().c_str());
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit code 2 means wrong usage; 1 means that generating or writing failed.
    if (argc != 3) {
        std::fprintf(stderr, "usage: sample-data GAME_FOLDER XML_SOURCE_FOLDER\n");
        return 2;
    }
    using namespace vrn::sampledata;
    ArtFiles files;
    ArtFiles gameFiles; // below the game folder itself
    ArtArchives archives;
    // All lists are filled before the first write below, so an exception here ends the run before
    // any of the output loops start.
    try {
        addUnit(files);
        addScout(files);
        addBiplane(files);
        addBuilding(files);
        addFeature(files);
        addUnitShadow(files);
        addUnitBanner(files);
        addSelectionRing(files);
        addParticleEffect(files);
        addShrine(files);
        addLeaderhead(files);
        addLaunchPad(files);
        addFoundingScene(files);
        addTerrainTextures(files);
        addMapPieces(files);
        addForestCorners(files);
        addInterfaceTextures(files);
        addBonusButtons(files);
        addButtonPictures(files, fs::u8path(argv[2]));
        addGameFont(files);
        addInterfaceTheme(gameFiles);
        addLightship(archives);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample-data: %s\n", e.what());
        return 1;
    }
    const fs::path game = fs::u8path(argv[1]);
    // Paths in this list are relative to Assets, while those in gameFiles start at the game
    // folder. The first failure ends the run, and files already renamed stay in place.
    for (const ArtFile& file : files)
        if (!writeLoose(game / "Assets" / fs::u8path(file.path), file.bytes))
            return 1;
    for (const ArtFile& file : gameFiles)
        if (!writeLoose(game / fs::u8path(file.path), file.bytes))
            return 1;
    size_t entries = 0;
    for (const ArtArchive& archive : archives) {
        std::vector<vrn::tools::ZpkSource> sources;
        for (const ArtFile& file : archive.files) {
            // Entry names carry the Assets prefix and use backslashes on every platform: a path of
            // "art/x.dds" becomes "Assets\art\x.dds".
            std::string name = "Assets\\" + file.path;
            std::replace(name.begin(), name.end(), '/', '\\');
            sources.push_back({std::move(name), file.bytes, 0});
        }
        entries += sources.size();
        const fs::path target = game / fs::u8path(archive.path);
        try {
            // This overload throws, unlike the one in writeLoose, so a folder failure reaches the
            // same handler as an exception from writeZpk.
            fs::create_directories(target.parent_path());
            vrn::tools::writeZpk(target, sources);
        } catch (const std::exception& e) {
            std::fprintf(stderr, "sample-data: %s\n", e.what());
            return 1;
        }
    }
    // Archive entries are counted apart from loose files: two archives holding 3 and 4 files print
    // as "7 more in 2 archives".
    std::printf("  sample art: %zu files, %zu more in %zu archives\n", files.size() + gameFiles.size(),
                entries, archives.size());
    return 0;
}
