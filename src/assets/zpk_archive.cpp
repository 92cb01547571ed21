/*
 * Opens an archive by loading its leading bytes, checking the version and magic, then walking the
 * entry records into a list and a map from normalised name to list position. After open returns,
 * find works from that map alone. Failures throw before the archive is handed over, so a caller
 * does not get a partly read index.
 */
#include "assets/zpk_archive.hpp"

#include "assets/asset_resolver.hpp"
#include "assets/binary_reader.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <fmt/format.h>
#include <fstream>
#include <stdexcept>
#include <system_error>

namespace vrn::assets {
namespace {

constexpr uint32_t zpkMagic = 0x5F4B505A; // "ZPK_" read as a little-endian u32
constexpr uint32_t zpkVersion = 4;

// The leading bytes that hold the header and the index; the entries' data is never read here.
std::vector<uint8_t> readIndexBytes(const std::filesystem::path& path)
{
    std::error_code ec;
    std::ifstream in;
    // An ifstream can open a directory on some platforms, so one is ruled out first. The
    // error_code keeps this test from throwing, and a path that does not exist then fails at the
    // open check.
    if (!std::filesystem::is_directory(path, ec))
        in.open(path, std::ios::binary | std::ios::ate);
    const std::streamoff fileSize = in.is_open() && in ? static_cast<std::streamoff>(in.tellg()) : -1;
    if (!in.is_open() || !in || fileSize < 0)
        throw std::runtime_error("cannot open " + platform::pathUtf8(path));
    const auto wanted = std::min<uint64_t>(static_cast<uint64_t>(fileSize), ZpkArchive::indexLimit);
    std::vector<uint8_t> bytes(wanted);
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(wanted));
    // A file that shrank under us simply has fewer bytes to parse.
    bytes.resize(static_cast<size_t>(std::max<std::streamsize>(in.gcount(), 0)));
    return bytes;
}

} // namespace

std::unique_ptr<ZpkArchive> ZpkArchive::open(const std::filesystem::path& path)
{
    std::unique_ptr<ZpkArchive> archive(new ZpkArchive(path));
    const std::vector<uint8_t> bytes = readIndexBytes(path);
    BinaryReader reader(bytes);

    const uint32_t version = reader.u32();
    const uint32_t magic = reader.u32();
    if (magic != zpkMagic)
        throw std::runtime_error(platform::pathUtf8(path) + ": not an ZPK archive");
    if (version != zpkVersion)
        throw std::runtime_error(
            fmt::format("{}: unsupported ZPK version {}", platform::pathUtf8(path), version));
    reader.skip(1);
    const uint32_t count = reader.u32();

    // The count is not trusted to size anything: every entry is read (and bounded) before it is kept.
    for (uint32_t i = 0; i < count; ++i) {
        const uint32_t nameLength = reader.u32();
        if (nameLength == 0 || nameLength > maxNameLength)
            reader.fail(fmt::format("bad ZPK name length {}", nameLength));
        const auto stored = reader.bytes(nameLength);
        std::string name(nameLength, '\0');
        // Undoes a shift of one per byte: a stored 'B' becomes 'A', and 0 wraps to 255.
        std::transform(stored.begin(), stored.end(), name.begin(),
                       [](uint8_t byte) { return static_cast<char>(static_cast<uint8_t>(byte - 1)); });
        // Names are padded to a multiple of four bytes: a length of 5 skips 3, a length of 8 skips
        // none.
        if (nameLength % 4 != 0)
            reader.skip(4 - nameLength % 4);
        Entry entry;
        entry.reserved = reader.u64();
        entry.size = reader.u32();
        entry.offset = reader.u32();
        entry.name = std::move(name);

        // entries_.size() is the position the entry is about to take, so this must run before the
        // push_back. For names that normalise alike, try_emplace keeps the first.
        archive->index_.try_emplace(AssetResolver::normalizeKey(entry.name), archive->entries_.size());
        archive->entries_.push_back(std::move(entry));
    }
    return archive;
}

const ZpkArchive::Entry* ZpkArchive::find(const std::string& key) const
{
    const auto it = index_.find(key);
    return it == index_.end() ? nullptr : &entries_[it->second];
}

} // namespace vrn::assets
