/*
 * Lays out a little-endian archive in memory and saves it to disk, or gathers a folder's files as
 * input for that. The index comes before the data but holds each entry's size and offset, so
 * buildZpk writes zeros there first and patches them as it appends each data block. Offsets count
 * from the start of the archive. Bad names and oversized archives throw before writeZpk touches
 * the disk.
 */
#include "tools/zpk_writer/zpk_writer.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

namespace vrn::tools {
namespace {

void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void putU64(std::vector<uint8_t>& out, uint64_t value)
{
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

void patchU32(std::vector<uint8_t>& out, size_t at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

} // namespace

std::vector<uint8_t> buildZpk(const std::vector<ZpkSource>& entries)
{
    std::vector<uint8_t> out;
    putU32(out, 4);
    out.insert(out.end(), {'Z', 'P', 'K', '_'});
    out.push_back(0);
    putU32(out, static_cast<uint32_t>(entries.size()));

    // Where each entry's size and offset go, filled in once the data's place is known.
    std::vector<size_t> rangeFields;
    for (const ZpkSource& entry : entries) {
        if (entry.name.empty() || entry.name.size() > 1024)
            throw std::invalid_argument("ZPK entry names are 1 to 1024 bytes: '" + entry.name + "'");
        putU32(out, static_cast<uint32_t>(entry.name.size()));
        for (const char c : entry.name)
            out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) + 1));
        // Padding follows the name's length, not the position in the archive: a 2-byte name gets 2
        // zeros, a 4-byte name none. The stored length leaves the padding out.
        const size_t rest = entry.name.size() % 4;
        if (rest != 0)
            out.insert(out.end(), 4 - rest, 0);
        putU64(out, entry.reserved);
        rangeFields.push_back(out.size());
        putU32(out, 0);
        putU32(out, 0);
    }
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::vector<uint8_t>& data = entries[i].data;
        // The first test keeps the subtraction in the second from wrapping. Together they ensure
        // that both the offset and the end of the data fit in 32 bits.
        if (out.size() > UINT32_MAX || data.size() > UINT32_MAX - out.size())
            throw std::invalid_argument("ZPK archives hold at most 4 GiB");
        patchU32(out, rangeFields[i], static_cast<uint32_t>(data.size()));
        // out.size() is the offset only until the data is appended. A lone entry "ab" has its size
        // field at 29 and its data at 37.
        patchU32(out, rangeFields[i] + 4, static_cast<uint32_t>(out.size()));
        out.insert(out.end(), data.begin(), data.end());
    }
    return out;
}

void writeZpk(const std::filesystem::path& path, const std::vector<ZpkSource>& entries)
{
    const std::vector<uint8_t> bytes = buildZpk(entries);
    std::filesystem::path temporary = path;
    temporary += ".part";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        out.close();
        // Checked after close, so that an error while flushing the last bytes counts too.
        if (!out) {
            std::error_code ignored;
            std::filesystem::remove(temporary, ignored);
            throw std::runtime_error("cannot write " + path.string());
        }
    }
    std::filesystem::rename(temporary, path);
}

std::vector<ZpkSource> collectFolder(const std::filesystem::path& folder, const std::string& prefix)
{
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::recursive_directory_iterator(folder)) {
        if (item.is_regular_file())
            files.push_back(item.path());
    }
    // Directory iteration order is unspecified; sorting gives the same tree the same entry order.
    std::sort(files.begin(), files.end());

    std::vector<ZpkSource> entries;
    for (const auto& file : files) {
        std::string name = prefix + file.lexically_relative(folder).string();
        // Converts the prefix too, which is joined without a separator and so must bring its own.
        std::replace(name.begin(), name.end(), '/', '\\');
        std::ifstream in(file, std::ios::binary);
        std::vector<uint8_t> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        // A failed open sets only failbit, so an unopenable file throws instead of becoming an
        // empty entry.
        if (!in.good() && !in.eof())
            throw std::runtime_error("cannot read " + file.string());
        entries.push_back({std::move(name), std::move(data), 0});
    }
    return entries;
}

} // namespace vrn::tools
