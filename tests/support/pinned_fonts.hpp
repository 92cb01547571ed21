#pragma once
// A rasterizer that sees only the DejaVu faces: a fontconfig file of the test's own, so answers do not
// depend on what else the machine has installed.
#include "ui/glyph_rasterizer.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <unistd.h>

namespace vrn::test {

inline std::unique_ptr<ui::GlyphRasterizer> pinnedRasterizer()
{
    static const std::filesystem::path config = [] {
        const auto folder =
            std::filesystem::temp_directory_path() / ("vrn_fonts_" + std::to_string(::getpid()));
        std::filesystem::create_directories(folder / "cache");
        const auto file = folder / "fonts.conf";
        std::ofstream(file) << "<?xml version=\"1.0\"?>\n<fontconfig>\n"
                               "<dir>/usr/share/fonts/truetype/dejavu</dir>\n<cachedir>"
                            << (folder / "cache").string() << "</cachedir>\n</fontconfig>\n";
        return file;
    }();
    ::setenv("FONTCONFIG_FILE", config.c_str(), 1);
    return ui::GlyphRasterizer::create();
}

} // namespace vrn::test
