// The resolver's key rules over any names, against a small game folder with loose files, an archive and
// a file beside the layers: a name never finds a file outside its layer, and what it finds is what its
// normalised key names.
#include "assets/asset_resolver.hpp"
#include "fuzz_support.hpp"
#include "tools/zpk_writer/zpk_writer.hpp"

#include <algorithm>
#include <fstream>
#include <string_view>

using vrn::assets::AssetResolver;
using vrn::fuzz::check;
namespace fs = std::filesystem;

namespace {

void writeFile(const fs::path& path, std::string_view text)
{
    // An output stream does not create missing folders, so the parents must exist before the file
    // is opened.
    fs::create_directories(path.parent_path());
    // The stream is a temporary, so the file is flushed and closed by the end of this statement,
    // before anything reads the folder.
    std::ofstream(path, std::ios::binary) << text;
}

const fs::path& gameFolder()
{
    // The tree is built on the first call and kept for the whole process, so every input meets the
    // same files and nothing may change them in between.
    static const fs::path folder = [] {
        const fs::path game = vrn::fuzz::scratchFolder() / "game";
        writeFile(game / "Assets/Art/Units/Warrior/Warrior.nif", "warrior");
        writeFile(game / "Assets/Art/Shared/Rock.dds", "rock");
        writeFile(game / "Assets/XML/GlobalDefines.xml", "<Defines/>");
        writeFile(game / "Graywatch/Assets/Art/Units/Warrior/Warrior.dds", "warrior texture");
        writeFile(game / "Graywatch/Secret.txt", "beside the layer");
        writeFile(game / "Secret.txt", "beside the layers");
        // The entry names mix case and both kinds of separator, so they match a key only after
        // normalising. The second has a ".." segment, and checkFound rejects any result with such
        // a key.
        vrn::tools::writeZpk(game / "Assets/Assets0.zpk", {{"Assets\\Art\\Terrain\\Grass.dds", {'g'}, 0},
                                                           {"Assets\\..\\Secret.txt", {'s'}, 0},
                                                           {"assets/XML/Archived.xml", {'x'}, 0}});
        return game;
    }();
    return folder;
}

void checkKey(const std::string& key)
{
    check(key.empty() || key.front() != '/', "a key has no leading separator");
    check(key.find('\\') == std::string::npos && key.find("//") == std::string::npos,
          "a key's separators are single forward slashes");
    check(std::none_of(key.begin(), key.end(), [](char c) { return c >= 'A' && c <= 'Z'; }),
          "a key is lower case");
}

bool climbs(std::string_view key)
{
    // The bound is inclusive because a key may end in an empty segment, and substr still accepts a
    // start equal to the size. The last segment ends at the size, which pushes start past it and
    // ends the loop. In "a/../b" the second segment spans 2 to 4 and matches; "a..b" is one
    // segment and does not.
    for (size_t start = 0; start <= key.size();) {
        const size_t end = std::min(key.find('/', start), key.size());
        if (key.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

// The folders and file a key names on disk: its segments without the empty and "." ones.
std::string pathOfKey(std::string_view key)
{
    std::string path;
    for (size_t start = 0; start <= key.size();) {
        const size_t end = std::min(key.find('/', start), key.size());
        const std::string_view segment = key.substr(start, end - start);
        // A separator goes in only before a second or later segment, so "art/./rock.dds" and
        // "art/rock.dds/" both give "art/rock.dds". A ".." would be kept, but checkFound has
        // refused such keys by then.
        if (!segment.empty() && segment != ".")
            path.append(path.empty() ? "" : "/").append(segment);
        start = end + 1;
    }
    return path;
}

void checkFound(const AssetResolver& resolver, const AssetResolver::Location& location)
{
    checkKey(location.key);
    check(!climbs(location.key), "a key with a \"..\" segment finds nothing");
    const std::vector<fs::path> roots = resolver.roots();
    // This must come before roots is indexed with the layer below.
    check(location.layer < roots.size(), "a location names one of the layers");
    if (location.archive) {
        check(location.entry != nullptr && AssetResolver::normalizeKey(location.entry->name) == location.key,
              "an archive entry is found by its normalised name");
    } else {
        // The closing slash keeps a sibling folder whose name merely begins with the layer's name
        // from passing as the layer.
        const std::string root = roots[location.layer].native() + "/";
        check(location.path.native().starts_with(root), "a loose file lies inside its layer");
        // The plain prefix test accepts "Assets/../Secret.txt" under the layer; folding the ".."
        // first turns it into a path beside the layer, which fails here.
        check(location.path.lexically_normal().native().starts_with(root), "a loose file never climbs out");
        // The path may keep the spelling on disk while the key is lower case, so
        // "Art/Shared/Rock.dds" is lowered before it is compared with "art/shared/rock.dds".
        const std::string relative = location.path.lexically_relative(roots[location.layer]).generic_string();
        check(vrn::assets::toLowerAscii(relative) == pathOfKey(location.key),
              "a loose file is the one its key names");
    }
    const uint64_t stored = location.archive ? location.entry->size : fs::file_size(location.path);
    check(resolver.read(location).size() == stored, "a found file reads whole");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // The name to look up, then (after a line feed) a texture name that the named model refers to.
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    // Without a line feed find gives npos, which is clamped to the size: the whole input is the
    // name and the texture is empty. For "a\nb" the split is 1, giving "a" and "b".
    const size_t split = std::min(input.find('\n'), input.size());
    const std::string_view name = input.substr(0, split);
    const std::string_view texture = split < input.size() ? input.substr(split + 1) : std::string_view();

    const std::string key = AssetResolver::normalizeKey(name);
    checkKey(key);

    const AssetResolver resolver(gameFolder());
    if (const auto location = resolver.resolve(name)) {
        check(location->key == key, "a name is looked up by its normalised key");
        checkFound(resolver, *location);
    }
    // The model is passed as its normalised key, whether or not it was found above. The result's
    // key is not compared with that key, since it names the texture.
    if (const auto location = resolver.resolveTexture(key, texture))
        checkFound(resolver, *location);
    return 0;
}
