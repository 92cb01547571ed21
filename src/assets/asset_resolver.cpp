#include "assets/asset_resolver.hpp"

#include "assets/binary_reader.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <array>
#include <chrono>
#include <fmt/format.h>
#include <fstream>
#include <map>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <unordered_map>

namespace fs = std::filesystem;

namespace vrn::assets {
namespace {

bool isSeparator(char c)
{
    return c == '/' || c == '\\';
}

// The names of one folder by their lower-cased form, each with every spelling on disk. Keys are lower case
// while files keep the case they were installed with, so loose files are matched through this listing.
// Names that differ only in case are all kept: the all-lower-case one first, as the key's own spelling,
// then the others in ascending order, so the choice does not depend on the listing order.
struct FolderListing
{
    std::unordered_map<std::string, std::vector<std::string>> names;
    // The folder's modification time when it was listed, and whether a later change could still share
    // that time: file systems stamp folders with a coarse clock, so a file added just after the listing
    // may leave the time as it was.
    fs::file_time_type modified;
    bool settled = false;
};

constexpr auto settleTime = std::chrono::seconds(2);

fs::file_time_type modifiedTime(const fs::path& folder)
{
    std::error_code ec;
    const auto time = fs::last_write_time(folder, ec);
    return ec ? fs::file_time_type::min() : time;
}

FolderListing listFolder(const fs::path& folder)
{
    FolderListing listing;
    listing.modified = modifiedTime(folder);
    listing.settled = listing.modified != fs::file_time_type::min() &&
                      fs::file_time_type::clock::now() - listing.modified > settleTime;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().native();
        listing.names[toLowerAscii(name)].push_back(std::move(name));
    }
    // Not a structured binding: clang 14, which builds the fuzz targets, cannot capture one.
    for (auto& entry : listing.names) {
        const std::string& lower = entry.first;
        std::sort(entry.second.begin(), entry.second.end(),
                  [&lower](const std::string& a, const std::string& b) {
                      return (a == lower) != (b == lower) ? a == lower : a < b;
                  });
    }
    return listing;
}

// Keys come from game and mod data, saves and peers: one that is absolute or climbs out with ".." would
// read a file outside every layer, so it names nothing.
bool escapesLayer(std::string_view key)
{
    if (!key.empty() && isSeparator(key.front()))
        return true;
    size_t start = 0;
    while (start <= key.size()) {
        size_t end = start;
        while (end < key.size() && !isSeparator(key[end]))
            ++end;
        if (key.substr(start, end - start) == "..")
            return true;
        start = end + 1;
    }
    return false;
}

bool isRegularFile(const fs::path& path)
{
    std::error_code ec;
    return fs::is_regular_file(fs::status(path, ec)) && !ec;
}

// The standard path extension (none for "." and ".." and for names whose only '.' leads), lower-cased.
std::string lowerExtension(const fs::path& path)
{
    return toLowerAscii(toUtf8(path.extension()));
}

std::string fileNameOfKey(const std::string& key)
{
    const size_t slash = key.rfind('/');
    return slash == std::string::npos ? key : key.substr(slash + 1);
}

} // namespace

// Every loose file below a layer's root, with the modification time of each folder when it was listed.
// The game core asks for a listing before each file it loads, so one walk serves them all while no folder
// changes: checking the folders' times costs a fraction of listing them and asking every file its type.
struct AssetResolver::LooseFiles
{
    struct File
    {
        std::string key;
        std::string extension; // lower case, as lowerExtension gives it
        fs::path path;
    };
    std::vector<File> files; // in listing order
    std::vector<std::pair<fs::path, fs::file_time_type>> folders;
    // False when a folder changed so shortly before the listing that a later change could share its time.
    bool settled = true;

    bool current() const
    {
        return settled && std::all_of(folders.begin(), folders.end(), [](const auto& folder) {
                   return modifiedTime(folder.first) == folder.second;
               });
    }
};

namespace {

AssetResolver::LooseFiles listLooseFiles(const fs::path& root)
{
    AssetResolver::LooseFiles listing;
    const auto now = fs::file_time_type::clock::now();
    // Taken before the folder is read, so a change during the walk shows as a changed time.
    const auto noteFolder = [&](const fs::path& folder) {
        const fs::file_time_type time = modifiedTime(folder);
        listing.settled = listing.settled && time != fs::file_time_type::min() && now - time > settleTime;
        listing.folders.emplace_back(folder, time);
    };
    noteFolder(root);
    std::error_code ec;
    for (fs::recursive_directory_iterator it(root, fs::directory_options::none, ec), end; !ec && it != end;
         it.increment(ec)) {
        // The entry's type comes with the listing; only a symbolic link costs a query.
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            noteFolder(it->path());
            continue;
        }
        if (!it->is_regular_file(typeError))
            continue;
        const fs::path& path = it->path();
        listing.files.push_back(
            {AssetResolver::normalizeKey(toUtf8(path.lexically_relative(root))), lowerExtension(path), path});
    }
    return listing;
}

} // namespace

struct AssetResolver::Cache
{
    std::mutex mutex;
    std::unordered_map<std::string, std::optional<Location>> lookups;
    // Folder listings by the folder's path on disk; read-only once stored, so they are used unlocked. A
    // name missing from a listing makes it be taken anew when the folder changed since: files added during
    // the run are found by keys that were not looked up before.
    std::unordered_map<std::string, std::shared_ptr<const FolderListing>> folders;
    // The loose files of each layer, by layer; read-only once stored, like the folder listings.
    std::vector<std::shared_ptr<const LooseFiles>> looseFiles;
};

std::string AssetResolver::normalizeKey(std::string_view text)
{
    std::string key;
    key.reserve(text.size());
    for (const char c : text) {
        if (isSeparator(c)) {
            if (!key.empty() && key.back() != '/')
                key += '/';
        } else if (c >= 'A' && c <= 'Z') {
            key += static_cast<char>(c - 'A' + 'a');
        } else {
            key += c;
        }
    }
    if (key.size() >= 2 && key.starts_with("./"))
        key.erase(0, 2);
    if (key.size() >= 7 && key.starts_with("assets/"))
        key.erase(0, 7);
    return key;
}

AssetResolver::AssetResolver(const fs::path& gameFolder, const std::optional<fs::path>& modAssetFolder)
    : cache_(std::make_unique<Cache>())
{
    if (modAssetFolder)
        addLayer(*modAssetFolder);
    for (const char* folder : {"Iron Vale/Assets", "Graywatch/Assets", "Assets"}) {
        const fs::path path = gameFolder / folder;
        // A missing folder is no layer; any other failure of the query is the file system's error.
        if (fs::is_directory(fs::status(path)))
            addLayer(path);
    }
}

AssetResolver::~AssetResolver() = default;

void AssetResolver::addLayer(const fs::path& folder)
{
    std::vector<fs::path> archivePaths;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (isRegularFile(it->path()) && lowerExtension(it->path()) == ".zpk")
            archivePaths.push_back(it->path());
    }
    std::sort(archivePaths.begin(), archivePaths.end());

    Layer layer{folder, {}};
    for (const fs::path& path : archivePaths) {
        // The index reader knows only offsets; start-up's one line must also say which archive is damaged.
        try {
            layer.archives.push_back(ZpkArchive::open(path));
        } catch (const ParseError& error) {
            throw ParseError(platform::pathUtf8(path) + ": " + error.what(), error.offset);
        }
    }
    layers_.push_back(std::move(layer));

    std::lock_guard lock(cache_->mutex);
    cache_->lookups.clear();
    cache_->folders.clear();
    cache_->looseFiles.clear();
}

std::shared_ptr<const AssetResolver::LooseFiles> AssetResolver::looseFilesOf(uint64_t layer) const
{
    std::shared_ptr<const LooseFiles> listing;
    {
        std::lock_guard lock(cache_->mutex);
        if (layer < cache_->looseFiles.size())
            listing = cache_->looseFiles[layer];
    }
    if (listing && listing->current())
        return listing;
    listing = std::make_shared<const LooseFiles>(listLooseFiles(layers_[layer].root));
    std::lock_guard lock(cache_->mutex);
    if (cache_->looseFiles.size() < layers_.size())
        cache_->looseFiles.resize(layers_.size());
    cache_->looseFiles[layer] = listing;
    return listing;
}

std::vector<std::string> AssetResolver::spellingsIn(const fs::path& folder,
                                                    const std::string& lowerName) const
{
    const std::string folderText = folder.native();
    std::shared_ptr<const FolderListing> listing;
    {
        std::lock_guard lock(cache_->mutex);
        if (auto it = cache_->folders.find(folderText); it != cache_->folders.end())
            listing = it->second;
    }
    if (listing) {
        if (auto match = listing->names.find(lowerName); match != listing->names.end())
            return match->second;
        if (listing->settled && modifiedTime(folder) == listing->modified)
            return {};
    }
    auto fresh = std::make_shared<const FolderListing>(listFolder(folder));
    std::vector<std::string> spellings;
    if (auto match = fresh->names.find(lowerName); match != fresh->names.end())
        spellings = match->second;
    std::lock_guard lock(cache_->mutex);
    cache_->folders.insert_or_assign(folderText, std::move(fresh));
    return spellings;
}

std::optional<fs::path> AssetResolver::findLooseFile(const fs::path& root, std::string_view key) const
{
    std::vector<std::string> segments;
    size_t start = 0;
    while (true) {
        size_t end = start;
        while (end < key.size() && !isSeparator(key[end]))
            ++end;
        const std::string_view segment = key.substr(start, end - start);
        const bool last = end >= key.size();
        if (segment.empty() || segment == ".") {
            if (last)
                return std::nullopt; // the key names a folder
        } else {
            segments.push_back(toLowerAscii(std::string(segment)));
        }
        if (last)
            break;
        start = end + 1;
    }
    return findBelow(root, segments, 0);
}

// Every spelling of a segment is tried in turn: two folders whose names differ only in case may each
// hold part of the assets.
std::optional<fs::path> AssetResolver::findBelow(const fs::path& folder,
                                                 const std::vector<std::string>& segments, size_t next) const
{
    if (next == segments.size())
        return isRegularFile(folder) ? std::optional(folder) : std::nullopt;
    for (const std::string& spelling : spellingsIn(folder, segments[next]))
        if (auto found = findBelow(folder / spelling, segments, next + 1))
            return found;
    return std::nullopt;
}

std::optional<AssetResolver::Location> AssetResolver::resolveKey(const std::string& key) const
{
    if (key.empty() || escapesLayer(key))
        return std::nullopt;
    {
        std::lock_guard lock(cache_->mutex);
        if (auto it = cache_->lookups.find(key); it != cache_->lookups.end())
            return it->second;
    }

    // Searched without the lock: two threads missing the same key both search, and the first to store
    // its answer wins.
    std::optional<Location> found;
    for (uint64_t i = 0; i < layers_.size() && !found; ++i) {
        const Layer& layer = layers_[i];
        if (auto path = findLooseFile(layer.root, key)) {
            found = Location{key, i, std::move(*path), nullptr, nullptr};
            break;
        }
        for (const auto& archive : layer.archives) {
            if (const ZpkArchive::Entry* entry = archive->find(key)) {
                found = Location{key, i, {}, archive.get(), entry};
                break;
            }
        }
    }

    std::lock_guard lock(cache_->mutex);
    return cache_->lookups.try_emplace(key, std::move(found)).first->second;
}

std::optional<AssetResolver::Location> AssetResolver::resolve(std::string_view name) const
{
    return resolveKey(normalizeKey(name));
}

std::optional<AssetResolver::Location> AssetResolver::resolveTexture(const std::string& referencingPath,
                                                                     std::string_view textureName) const
{
    const std::string key = normalizeKey(textureName);
    if (key.empty())
        return std::nullopt;

    std::vector<std::string> candidates{key};
    if (!(key.size() >= 4 && key.ends_with(".dds"))) {
        const size_t slash = key.rfind('/');
        const size_t dot = key.rfind('.');
        const bool hasExtension = dot != std::string::npos && (slash == std::string::npos || dot > slash);
        candidates.push_back((hasExtension ? key.substr(0, dot) : key) + ".dds");
    }

    const size_t lastSlash = referencingPath.rfind('/');
    const std::string folder =
        lastSlash == std::string::npos ? std::string() : referencingPath.substr(0, lastSlash + 1);

    for (const std::string& candidate : candidates) {
        if (auto location = resolveKey(folder + fileNameOfKey(candidate)))
            return location;
    }
    for (const std::string& candidate : candidates) {
        if (auto location = resolveKey(candidate))
            return location;
    }
    for (const char* shared : {"art/shared/", "art/interface/teamcolor/", "art/terrain/plottextures/"}) {
        for (const std::string& candidate : candidates) {
            if (auto location = resolveKey(shared + fileNameOfKey(candidate)))
                return location;
        }
    }
    return std::nullopt;
}

std::vector<uint8_t> AssetResolver::read(const Location& location) const
{
    if (!location.archive)
        return readFileBytes(location.path);

    const ZpkArchive::Entry& entry = *location.entry;
    // An empty entry holds no bytes, so where its offset points does not matter.
    if (entry.size == 0)
        return {};
    const auto shortRead = [&] {
        return std::runtime_error(
            fmt::format("{}: short read of {}", platform::pathUtf8(location.archive->path()), entry.name));
    };
    std::ifstream in(location.archive->path(), std::ios::binary | std::ios::ate);
    if (!in)
        throw shortRead();
    // The stored range is checked against the file before anything is allocated for it.
    const std::streamoff fileSize = in.tellg();
    if (fileSize < 0 || uint64_t{entry.offset} + entry.size > static_cast<uint64_t>(fileSize))
        throw shortRead();
    std::vector<uint8_t> bytes(entry.size);
    in.seekg(entry.offset);
    if (!in.read(reinterpret_cast<char*>(bytes.data()), entry.size))
        throw shortRead();
    return bytes;
}

std::vector<AssetResolver::Location> AssetResolver::findAll(std::string_view extension) const
{
    const std::string wanted = toLowerAscii(std::string(extension));
    std::map<std::string, Location> found;

    for (uint64_t i = 0; i < layers_.size(); ++i) {
        const Layer& layer = layers_[i];
        for (const LooseFiles::File& file : looseFilesOf(i)->files) {
            if (file.extension == wanted)
                found.try_emplace(file.key, Location{file.key, i, file.path, nullptr, nullptr});
        }
        for (const auto& archive : layer.archives) {
            for (const ZpkArchive::Entry& entry : archive->entries()) {
                std::string key = normalizeKey(entry.name);
                // An entry named with ".." is never found by key either.
                if (!key.ends_with(wanted) || escapesLayer(key))
                    continue;
                found.try_emplace(key, Location{key, i, {}, archive.get(), &entry});
            }
        }
    }

    std::vector<Location> result;
    result.reserve(found.size());
    for (auto& [key, location] : found)
        result.push_back(std::move(location));
    return result;
}

std::vector<fs::path> AssetResolver::roots() const
{
    std::vector<fs::path> result;
    result.reserve(layers_.size());
    for (const Layer& layer : layers_)
        result.push_back(layer.root);
    return result;
}

std::string AssetResolver::Location::displayName() const
{
    if (archive)
        return platform::pathUtf8(archive->path()) + ":" + key;
    return platform::pathUtf8(path);
}

} // namespace vrn::assets
