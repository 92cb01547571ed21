/*
 * Writes a binary's code tables as one flat file and maps such a file back as a view. The writer
 * reserves the header, appends symbols, lines, files and strings, then fills in the header once
 * their positions are known. The reader checks the header, the build id and the bounds of each
 * table before it hands out spans that point straight into the mapping.
 */
#include "platform/code_index_file.hpp"

#include "platform/durable_file.hpp"

#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vrn::platform {

namespace {

constexpr char indexMagic[8] = {'V', 'R', 'N', 'C', 'O', 'D', 'E', '\0'};
// The records are stored as they lie in memory, so a changed record or header layout needs a new
// number here; open refuses any other.
constexpr std::uint32_t indexVersion = 1;
constexpr std::size_t buildIdCapacity = 64;
// Every table starts at a multiple of this, so the mapped records are aligned.
constexpr std::size_t tableAlignment = 8;

// A table's place in the file: offset counts bytes from the file's start, count counts records.
struct Table
{
    std::uint64_t offset = 0;
    std::uint64_t count = 0;
};

struct IndexHeader
{
    char magic[8] = {};
    std::uint32_t version = 0;
    std::uint32_t buildIdSize = 0;
    std::uint8_t buildId[buildIdCapacity] = {};
    Table symbols;
    Table lines;
    Table files;
    Table strings;
};

template <typename T> Table appendTable(std::string& bytes, std::span<const T> records)
{
    // Rounds the size up with zero bytes: 61 becomes 68 / 8 * 8 = 64, and 64 stays 64.
    bytes.resize((bytes.size() + tableAlignment - 1) / tableAlignment * tableAlignment, '\0');
    const Table table{bytes.size(), records.size()};
    bytes.append(reinterpret_cast<const char*>(records.data()), records.size_bytes());
    return table;
}

template <typename T>
std::span<const T> tableIn(std::span<const std::uint8_t> file, const Table& table, bool& whole)
{
    // The offset is tested before the subtraction, which so cannot wrap. Dividing the room left
    // avoids overflow from a huge count: 100 bytes left hold at most 4 symbols of 24 bytes.
    if (table.offset % tableAlignment != 0 || table.offset > file.size() ||
        table.count > (file.size() - table.offset) / sizeof(T)) {
        whole = false;
        return {};
    }
    return {reinterpret_cast<const T*>(file.data() + table.offset), static_cast<std::size_t>(table.count)};
}

} // namespace

void writeCodeIndex(const CodeTables& tables, std::span<const std::uint8_t> buildId,
                    const std::filesystem::path& path)
{
    if (buildId.size() > buildIdCapacity)
        throw std::runtime_error("a build id of " + std::to_string(buildId.size()) + " bytes is too long");
    IndexHeader header;
    std::memcpy(header.magic, indexMagic, sizeof indexMagic);
    header.version = indexVersion;
    header.buildIdSize = static_cast<std::uint32_t>(buildId.size());
    std::copy(buildId.begin(), buildId.end(), header.buildId);

    std::string bytes(sizeof header, '\0');
    header.symbols = appendTable(bytes, std::span(tables.symbols));
    header.lines = appendTable(bytes, std::span(tables.lines));
    header.files = appendTable(bytes, std::span(tables.files));
    header.strings = appendTable(bytes, std::span(tables.strings.data(), tables.strings.size()));
    std::memcpy(bytes.data(), &header, sizeof header);

    const std::filesystem::path temporary = uniqueTemporaryPath(path);
    std::error_code error;
    // The rename runs only after a successful write, and the comma then tests its error. Either
    // failure removes the temporary file.
    if (!writeFileFlushed(temporary, bytes) || (std::filesystem::rename(temporary, path, error), error)) {
        std::filesystem::remove(temporary, error);
        throw std::runtime_error("cannot write the code index " + path.string());
    }
}

std::optional<MappedCodeIndex> MappedCodeIndex::open(const std::filesystem::path& path,
                                                     std::span<const std::uint8_t> buildId)
{
    MappedFile file(path);
    const std::span<const std::uint8_t> bytes = file.bytes();
    // An empty build id identifies no build, so it opens no index.
    if (buildId.empty() || bytes.size() < sizeof(IndexHeader))
        return std::nullopt;
    IndexHeader header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // A loaded file's notes may carry a build id of any length, but no index holds more than its capacity:
    // a longer one is never compared past the header's bytes.
    if (std::memcmp(header.magic, indexMagic, sizeof indexMagic) != 0 || header.version != indexVersion ||
        header.buildIdSize > buildIdCapacity || header.buildIdSize != buildId.size() ||
        !std::equal(buildId.begin(), buildId.end(), header.buildId))
        return std::nullopt;

    bool whole = true;
    CodeTablesView view;
    view.symbols = tableIn<CodeSymbol>(bytes, header.symbols, whole);
    view.lines = tableIn<CodeLine>(bytes, header.lines, whole);
    view.files = tableIn<std::uint32_t>(bytes, header.files, whole);
    view.strings = tableIn<char>(bytes, header.strings, whole);
    // The lookup reads names up to their NUL: the strings must end with one.
    if (!whole || (!view.strings.empty() && view.strings.back() != '\0'))
        return std::nullopt;

    MappedCodeIndex index;
    // The view was taken before this move and relies on the mapping keeping its address.
    index.file_ = std::move(file);
    index.view_ = view;
    return index;
}

} // namespace vrn::platform
