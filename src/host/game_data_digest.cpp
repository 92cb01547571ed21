/*
 * Feeds one MD5 context with the mod's name and then, root by root in the resolver's order, with
 * the relative name and the bytes of each XML or Python file below that root. The result depends
 * on file contents, names and layer order, but not on where the game is installed. Failure to set
 * up or finish the hash throws.
 */
#include "host/game_data_digest.hpp"

#include "assets/file_helpers.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <filesystem>
#include <memory>
#include <openssl/evp.h>
#include <stdexcept>
#include <vector>

namespace vrn::host {
namespace {

namespace fs = std::filesystem;

// Art and sound do not change what happens in the game; the rules live in these.
bool holdsRules(const fs::path& path)
{
    const std::string extension = vrn::platform::pathUtf8(path.extension());
    return extension == ".xml" || extension == ".py";
}

} // namespace

std::array<uint8_t, 16> gameDataDigest(const assets::AssetResolver& resolver, const std::string& modName)
{
    const std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!context || EVP_DigestInit_ex(context.get(), EVP_md5(), nullptr) != 1)
        throw std::runtime_error("MD5 is unavailable");
    const auto add = [&](const void* bytes, size_t size) { EVP_DigestUpdate(context.get(), bytes, size); };
    // The extra byte is the string's terminating zero, which marks where the name ends: "ab"
    // followed by "c" hashes differently from "a" followed by "bc".
    add(modName.data(), modName.size() + 1);
    for (const fs::path& root : resolver.roots()) {
        // Each layer's files in the order of their names, so that every machine reads them alike.
        std::vector<fs::path> files;
        std::error_code error;
        for (fs::recursive_directory_iterator entry(root, error), end; !error && entry != end;
             entry.increment(error))
            if (entry->is_regular_file(error) && holdsRules(entry->path()))
                files.push_back(entry->path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            // Relative to the root, so two machines with different install folders still hash the
            // same name.
            const std::string name = vrn::platform::pathUtf8(file.lexically_relative(root));
            const std::vector<uint8_t> bytes = vrn::assets::readFileBytes(file);
            add(name.data(), name.size() + 1);
            add(bytes.data(), bytes.size());
        }
    }
    std::array<uint8_t, 16> digest{};
    unsigned int length = 0;
    if (EVP_DigestFinal_ex(context.get(), digest.data(), &length) != 1 || length != digest.size())
        throw std::runtime_error("MD5 is unavailable");
    return digest;
}

} // namespace vrn::host
