/*
 * Lays out a save as one byte image and writes it by replacing the target, and reads such an image
 * back into a record. Building and reading walk the same sequence of version, mod name, game
 * setup, compressed chunks, script text and digest, with reserved gaps between, so a change to one
 * side needs the same change in the other. On reading, each length is checked against the bytes
 * left before it is used, and a record is returned only once its digest matches.
 */
#include "host/save_file.hpp"

#include "assets/file_helpers.hpp"
#include "platform/durable_file.hpp"
#include "platform/text.hpp"

#include <fmt/format.h>
#include <limits>
#include <span>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace vrn::host {

namespace {

// The reserved gaps are written as zeros and skipped without a look at their content; their sizes
// are part of the layout, so changing one shifts every later field.
constexpr size_t reservedAfterMod = 7 * 4;
constexpr size_t reservedAfterInitCore = 4;
constexpr size_t reservedAfterPython = 33;

[[noreturn]] void truncated()
{
    throw std::runtime_error("save file truncated");
}

void requireBytes(const vrn::assets::BinaryReader& reader, uint64_t n)
{
    if (reader.remaining() < n)
        truncated();
}

// Values from 0x80000000 up come out negative, which the callers refuse as a length, count or
// version.
int32_t readInt(vrn::assets::BinaryReader& reader)
{
    requireBytes(reader, 4);
    return static_cast<int32_t>(reader.u32());
}

void appendU32(std::vector<uint8_t>& output, uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        output.push_back(static_cast<uint8_t>(value >> shift));
}

// Lengths are signed 32-bit on disk; a record that cannot be stored is refused rather than wrapped.
void appendSized(std::vector<uint8_t>& output, std::span<const uint8_t> bytes, const char* what)
{
    // Thrown before the record's length or bytes are appended. A length of 2147483648 would read
    // back as -2147483648 and make the save unreadable.
    if (bytes.size() > static_cast<uint64_t>(std::numeric_limits<int32_t>::max()))
        throw std::runtime_error(fmt::format("the save's {} is too large", what));
    appendU32(output, static_cast<uint32_t>(bytes.size()));
    output.insert(output.end(), bytes.begin(), bytes.end());
}

// Only a view: the string must outlive the span.
std::span<const uint8_t> textBytes(const std::string& text)
{
    return {reinterpret_cast<const uint8_t*>(text.data()), text.size()};
}

std::vector<uint8_t> buildSaveFile(const SaveRecord& record)
{
    std::vector<uint8_t> bytes;
    appendU32(bytes, static_cast<uint32_t>(saveVersion));
    appendSized(bytes, textBytes(record.mod), "mod name");
    bytes.insert(bytes.end(), reservedAfterMod, 0);
    appendSized(bytes, record.initCore, "game setup");
    bytes.insert(bytes.end(), reservedAfterInitCore, 0);
    // The chunks carry their own counts and end mark, so this block has no total length in front,
    // unlike its neighbours.
    deflateGameData(record.gameData, bytes);
    appendSized(bytes, textBytes(record.python), "script text");
    bytes.insert(bytes.end(), reservedAfterPython, 0);
    // The digest covers the bytes before compression. The temporary string from md5Hex lives until
    // this statement ends, long enough for the span over it.
    appendSized(bytes, textBytes(md5Hex(record.gameData)), "digest");
    return bytes;
}

bool sameDigest(const std::string& stored, const std::string& computed)
{
    // Only the stored text is lowered, since md5Hex already gives lower case; a file with an
    // upper-case digest is accepted.
    return stored.size() == computed.size() && vrn::assets::toLowerAscii(stored) == computed;
}

} // namespace

std::string readSaveString(vrn::assets::BinaryReader& reader)
{
    const int32_t length = readInt(reader);
    // Tested before the cast: -1 would turn into a huge unsigned length and be reported as a
    // truncated file. A length of 0 gives an empty string.
    if (length < 0)
        throw std::runtime_error("bad string length in save");
    requireBytes(reader, static_cast<uint64_t>(length));
    const std::span<const uint8_t> bytes = reader.bytes(static_cast<uint64_t>(length));
    return std::string(bytes.begin(), bytes.end());
}

void writeSaveFile(const SaveRecord& record, const fs::path& path)
{
    // The whole image is built first, so a record that is refused throws before the existing save
    // is touched.
    const std::vector<uint8_t> bytes = buildSaveFile(record);
    // Two saves to one name (a quick save while an autosave is written) never share a temporary file.
    vrn::assets::writeFileReplacing(path, {reinterpret_cast<const char*>(bytes.data()), bytes.size()},
                                    vrn::platform::uniqueTemporaryPath(path));
}

SaveRecord readSaveFile(const fs::path& path, uint64_t gameDataLimit)
{
    const std::vector<uint8_t> file = vrn::assets::readFileBytes(path);
    vrn::assets::BinaryReader reader(file);
    SaveRecord record;
    record.version = readInt(reader);
    // Nothing past the version is read until it matches, since the layout below holds for that
    // version alone.
    if (record.version != saveVersion)
        throw std::runtime_error(fmt::format("unsupported save version {}", record.version));
    record.mod = readSaveString(reader);
    requireBytes(reader, reservedAfterMod);
    reader.skip(reservedAfterMod);

    const int32_t initCoreSize = readInt(reader);
    if (initCoreSize < 0)
        throw std::runtime_error("bad init block size in save");
    requireBytes(reader, static_cast<uint64_t>(initCoreSize));
    const std::span<const uint8_t> initCore = reader.bytes(static_cast<uint64_t>(initCoreSize));
    record.initCore.assign(initCore.begin(), initCore.end());
    requireBytes(reader, reservedAfterInitCore);
    reader.skip(reservedAfterInitCore);

    // The chunks' bytes are already in memory, so their total is bounded by the file's size.
    std::vector<uint8_t> compressed;
    // Joins the chunks into the one stream inflateGameData expects; counts of 65536, 65536, 100
    // and 0 give 131172 bytes. A file that ends without the 0 fails in readInt as truncated.
    for (;;) {
        const int32_t count = readInt(reader);
        if (count == 0)
            break;
        if (count < 0)
            throw std::runtime_error("bad chunk size in save");
        requireBytes(reader, static_cast<uint64_t>(count));
        const std::span<const uint8_t> chunk = reader.bytes(static_cast<uint64_t>(count));
        compressed.insert(compressed.end(), chunk.begin(), chunk.end());
    }
    // The digest can only be checked on the inflated bytes, so the inflation itself is bounded by what
    // this much compressed data can plausibly hold.
    try {
        // The caller's limit serves as the cap: 1,000,000 compressed bytes may inflate to
        // 64,000,000 at most, or to the caller's limit if that is lower.
        record.gameData = inflateGameData(compressed, gameDataLimitFor(compressed.size(), gameDataLimit));
    } catch (const GameDataTooLarge& error) {
        // Only the size refusal is reworded to name the file; other inflation errors pass through
        // unchanged.
        throw std::runtime_error(fmt::format("{}: its game data inflates past {} bytes from {} compressed "
                                             "bytes; the save is damaged",
                                             vrn::platform::pathUtf8(path.filename()), error.limit(),
                                             compressed.size()));
    }

    record.python = readSaveString(reader);
    requireBytes(reader, reservedAfterPython);
    reader.skip(reservedAfterPython);
    record.digest = readSaveString(reader);
    // A stream cut short or altered can still inflate cleanly; the digest is what tells it apart from the
    // game that was saved, before the game core reads a byte of it.
    if (!sameDigest(record.digest, md5Hex(record.gameData)))
        throw std::runtime_error("save game data does not match its digest");
    return record;
}

std::string saveSummary(const fs::path& path, const SaveRecord& record)
{
    // The mod name is escaped because readSaveString accepts any bytes, line breaks included. The
    // game data size is the inflated one, not its size on disk.
    return fmt::format("save {}: version {}, mod \"{}\", init core {} bytes, game data {} bytes, python {} "
                       "bytes\n",
                       vrn::platform::pathUtf8(path.filename()), record.version,
                       vrn::platform::escapedForLine(record.mod, maxModNameShown), record.initCore.size(),
                       record.gameData.size(), record.python.size());
}

} // namespace vrn::host
