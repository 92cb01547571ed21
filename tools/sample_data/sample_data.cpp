// sample-data ASSETS_FOLDER: writes the sample game's models, animations and textures below
// ASSETS_FOLDER/Art. Every file is written to a temporary name and renamed into place, so an interrupted
// build never leaves a half-written model behind.
#include "art.hpp"

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: sample-data ASSETS_FOLDER\n");
        return 2;
    }
    using namespace vrn::sampledata;
    ArtFiles files;
    try {
        addUnit(files);
        addBuilding(files);
        addFeature(files);
        addSelectionRing(files);
        addParticleEffect(files);
        addShrine(files);
        addLeaderhead(files);
        addTerrainTextures(files);
        addInterfaceTextures(files);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "sample-data: %s\n", e.what());
        return 1;
    }
    const fs::path root = fs::u8path(argv[1]);
    for (const ArtFile& file : files) {
        const fs::path target = root / fs::u8path(file.path);
        const fs::path temporary = target.string() + ".tmp";
        std::error_code ec;
        fs::create_directories(target.parent_path(), ec);
        {
            std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
            out.write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
            if (!out.flush()) {
                std::fprintf(stderr, "sample-data: cannot write %s\n", temporary.string().c_str());
                return 1;
            }
        }
        fs::rename(temporary, target, ec);
        if (ec) {
            std::fprintf(stderr, "sample-data: cannot write %s: %s\n", target.string().c_str(),
                         ec.message().c_str());
            return 1;
        }
    }
    std::printf("  sample art: %zu files\n", files.size());
    return 0;
}
