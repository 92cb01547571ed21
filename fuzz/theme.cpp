// The interface theme over any text: read as the game's main theme file, it loads what it can and reports
// the rest, and every look-up answers.
#include "ui/theme.hpp"

#include "fuzz_support.hpp"

#include <fstream>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::filesystem::path root = vrn::fuzz::scratchFolder() / "theme";
    std::filesystem::create_directories(root / "Resource");
    {
        std::ofstream out(root / "Resource" / "Tarq.thm", std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    vrn::ui::Theme theme;
    theme.load({root});
    for (const char* name : {"Default", "Button", "Panel", "Text"}) {
        const vrn::ui::Theme::Style* style = theme.findStyle(name);
        theme.lookup(style, "Color");
        theme.lookup(style, "Font");
    }
    return 0;
}
