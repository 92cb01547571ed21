#pragma once
// Finds the game's files by asset key across the layered asset folders (the mod's, the expansions', the
// base game's), each a folder of loose files plus the ZPK archives lying directly in it.
#include "assets/file_helpers.hpp"
#include "assets/zpk_archive.hpp"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vrn::assets {

class AssetResolver
{
public:
    struct Layer
    {
        std::filesystem::path root;
        std::vector<std::unique_ptr<ZpkArchive>> archives; // in sorted file-name order
    };

    struct Cache;
    struct LooseFiles;

    struct Location
    {
        std::string key;
        uint64_t layer = 0;
        std::filesystem::path path;               // the loose file; empty for an archive entry
        const ZpkArchive* archive = nullptr;      // null for a loose file
        const ZpkArchive::Entry* entry = nullptr; // null for a loose file

        // "<archive path>:<key>" for an archive entry, the file's path for a loose file.
        std::string displayName() const;
    };

    // Lower-case, '/'-separated, with no leading separator, doubled separator, "./" or "assets/".
    static std::string normalizeKey(std::string_view text);

    // Layers in search order: the mod's asset folder (given with "Assets" appended), then
    // "Iron Vale/Assets", "Graywatch/Assets" and "Assets" under the game folder, each when it exists.
    // Archive errors leave the constructor as exceptions.
    explicit AssetResolver(const std::filesystem::path& gameFolder,
                           const std::optional<std::filesystem::path>& modAssetFolder = std::nullopt);
    ~AssetResolver();
    AssetResolver(const AssetResolver&) = delete;
    AssetResolver& operator=(const AssetResolver&) = delete;

    // Lookup of an already normalised key; every answer, found or not, is kept for the rest of the run.
    // Thread-safe.
    std::optional<Location> resolveKey(const std::string& key) const;
    std::optional<Location> resolve(std::string_view name) const;

    // A texture named by a model: beside the model, then as named, then in the shared art folders; each
    // with the name as given and with ".dds".
    std::optional<Location> resolveTexture(const std::string& referencingPath,
                                           std::string_view textureName) const;

    // The complete bytes of a loose file or an archive entry. Throws std::runtime_error. Thread-safe.
    std::vector<uint8_t> read(const Location& location) const;

    // Every asset with the extension, one location per key, in ascending key order.
    std::vector<Location> findAll(std::string_view extension) const;

    std::vector<std::filesystem::path> roots() const;

private:
    void addLayer(const std::filesystem::path& folder);
    std::optional<std::filesystem::path> findLooseFile(const std::filesystem::path& root,
                                                       std::string_view key) const;
    std::optional<std::filesystem::path> findBelow(const std::filesystem::path& folder,
                                                   const std::vector<std::string>& segments,
                                                   size_t next) const;
    // The spellings on disk of a lower-cased name in a folder, from its listing.
    std::vector<std::string> spellingsIn(const std::filesystem::path& folder,
                                         const std::string& lowerName) const;

    // The loose files below a layer, listed anew only when one of its folders changed.
    std::shared_ptr<const LooseFiles> looseFilesOf(uint64_t layer) const;

    std::vector<Layer> layers_;
    std::unique_ptr<Cache> cache_;
};

} // namespace vrn::assets
