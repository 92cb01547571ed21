#pragma once
// A ZPK archive: many asset files stored uncompressed in one file. Only the index is read and kept; the
// data stays on disk and is read per request by the asset resolver.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

namespace vrn::assets {

class ZpkArchive
{
public:
    struct Entry
    {
        std::string name; // as stored, with the name bytes' shift undone; not normalised
        uint64_t reserved = 0;
        uint32_t size = 0;
        uint32_t offset = 0; // from the start of the archive file
    };

    // The index is read from at most this many leading bytes of the file.
    static constexpr uint64_t indexLimit = 0x800000;
    static constexpr uint32_t maxNameLength = 1024;

    // Reads the archive's index. Throws std::runtime_error (cannot open, bad magic, bad version) or
    // vrn::ParseError (a damaged index).
    static std::unique_ptr<ZpkArchive> open(const std::filesystem::path& path);

    const std::filesystem::path& path() const { return path_; }
    const std::vector<Entry>& entries() const { return entries_; }

    // The first entry whose name normalises to key; null when none does.
    const Entry* find(const std::string& key) const;

private:
    explicit ZpkArchive(std::filesystem::path path) : path_(std::move(path)) {}

    std::filesystem::path path_;
    std::vector<Entry> entries_;
    std::unordered_map<std::string, size_t> index_;
};

} // namespace vrn::assets
