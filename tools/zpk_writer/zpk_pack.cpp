// zpk-pack OUTPUT.zpk FOLDER [PREFIX]: packs every file below FOLDER into one archive, each named by its
// relative path (with PREFIX before it, for example "Assets\").
#include "tools/zpk_writer/zpk_writer.hpp"

#include <cstdio>
#include <exception>

int main(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: zpk-pack OUTPUT.zpk FOLDER [PREFIX]\n");
        return 2;
    }
    try {
        auto entries = vrn::tools::collectFolder(argv[2], argc == 4 ? argv[3] : "");
        vrn::tools::writeZpk(argv[1], entries);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "zpk-pack: %s\n", error.what());
        return 1;
    }
    return 0;
}
