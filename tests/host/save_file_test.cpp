/*
 * Checks the save file container from both ends: written saves must have the expected bytes and
 * read back equal, and damaged or hand-built files must be refused with an exact message. A file
 * holds a version, the mod, an init block, the game data as a zlib stream cut into sized chunks,
 * the python text and the MD5 of the uncompressed game data. Tests patch, cut or assemble raw
 * bytes and pass them to readSaveFile, often through errorOf. The inflation tests use long runs of
 * zeros to see that reading stops at a limit tied to the compressed size.
 */
#include "host/save_data.hpp"
#include "host/save_file.hpp"
#include "temp_folder.hpp"

#include <cstring>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>
#include <zlib.h>

namespace {

namespace fs = std::filesystem;
using vrn::host::readSaveFile;
using vrn::host::SaveRecord;
using vrn::host::writeSaveFile;
using vrn::test::TempFolder;

using Bytes = std::vector<uint8_t>;

Bytes fileBytes(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

void writeBytes(const fs::path& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// memcpy is used because fields follow strings of any length and so may be unaligned. The bytes
// are taken in the machine's own order and the offset is not checked: offset + 4 must not pass the
// end.
uint32_t u32At(const Bytes& bytes, size_t offset)
{
    uint32_t value;
    std::memcpy(&value, bytes.data() + offset, 4);
    return value;
}

void putU32(Bytes& bytes, size_t offset, uint32_t value)
{
    std::memcpy(bytes.data() + offset, &value, 4);
}

void appendU32(Bytes& bytes, uint32_t value)
{
    bytes.resize(bytes.size() + 4);
    putU32(bytes, bytes.size() - 4, value);
}

// The seed fixes the sequence, so a failure can be repeated. Such bytes hardly compress, which
// makes the stream about as long as the data and lets it fill several chunks.
Bytes randomBytes(size_t size, uint32_t seed)
{
    std::mt19937 random(seed);
    Bytes bytes(size);
    for (uint8_t& byte : bytes)
        byte = static_cast<uint8_t>(random());
    return bytes;
}

// A finished zlib stream of `size` zero bytes, made without holding them all: the shape of a bomb.
Bytes deflatedZeros(uint64_t size)
{
    z_stream stream{};
    EXPECT_EQ(deflateInit(&stream, 9), Z_OK);
    const Bytes zeros(1 << 20);
    Bytes out;
    uint8_t buffer[65536];
    uint64_t left = size;
    int flush = Z_NO_FLUSH;
    // Each pass feeds up to 1 MiB from the same zero block, and the last one asks deflate to
    // finish, so 24 MiB takes 24 passes. The do form sends even size 0 through once, so that its
    // stream is ended too.
    do {
        const uint64_t piece = std::min<uint64_t>(left, zeros.size());
        left -= piece;
        flush = left == 0 ? Z_FINISH : Z_NO_FLUSH;
        stream.next_in = const_cast<Bytef*>(zeros.data());
        stream.avail_in = static_cast<uInt>(piece);
        // A full output buffer may mean that more is waiting, so deflate is called again until it
        // leaves room.
        do {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            deflate(&stream, flush);
            out.insert(out.end(), buffer, buffer + (sizeof buffer - stream.avail_out));
        } while (stream.avail_out == 0);
    } while (flush != Z_FINISH);
    deflateEnd(&stream);
    return out;
}

// A container assembled field by field, so that a test can put any stream or length in it.
Bytes handMadeSave(const Bytes& compressed, const std::string& digest)
{
    Bytes bytes;
    appendU32(bytes, 302);
    appendU32(bytes, 0);
    bytes.insert(bytes.end(), 28, 0);
    appendU32(bytes, 0);
    appendU32(bytes, 0);
    // Each chunk is its size and then at most 65536 bytes: a stream of 150000 bytes gives 65536,
    // 65536 and 18928. An empty stream writes no chunk.
    for (size_t at = 0; at < compressed.size(); at += 65536) {
        const size_t n = std::min<size_t>(65536, compressed.size() - at);
        appendU32(bytes, static_cast<uint32_t>(n));
        bytes.insert(bytes.end(), compressed.begin() + static_cast<ptrdiff_t>(at),
                     compressed.begin() + static_cast<ptrdiff_t>(at + n));
    }
    // A chunk size of zero ends the stream; the zero after it is the length of an empty python
    // text.
    appendU32(bytes, 0);
    appendU32(bytes, 0);
    bytes.insert(bytes.end(), 33, 0);
    appendU32(bytes, static_cast<uint32_t>(digest.size()));
    bytes.insert(bytes.end(), digest.begin(), digest.end());
    return bytes;
}

std::string errorOf(const fs::path& path, uint64_t limit = vrn::host::maxGameDataBytes)
{
    try {
        readSaveFile(path, limit);
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return "(no error)";
}

SaveRecord sampleRecord()
{
    SaveRecord record;
    record.mod = "Mods\\Vale Plus\\";
    record.initCore = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    record.gameData = Bytes(5000, 7);
    // The explicit length keeps the NUL and what follows it, 7 + 1 + 5 bytes. Code that took the
    // text for a C string would lose the second half.
    record.python = std::string("scripts\0state", 13);
    return record;
}

TEST(SaveFile, AnEmptyRecordHasTheFixedLayout)
{
    TempFolder folder;
    const fs::path path = folder.path() / "empty.TarqIronValeSave";
    writeSaveFile(SaveRecord{}, path);
    const Bytes bytes = fileBytes(path);

    ASSERT_GE(bytes.size(), 44u);
    EXPECT_EQ(u32At(bytes, 0), 302u);
    EXPECT_EQ(u32At(bytes, 4), 0u);
    EXPECT_EQ(Bytes(bytes.begin() + 8, bytes.begin() + 36), Bytes(28, 0));
    EXPECT_EQ(u32At(bytes, 36), 0u);
    EXPECT_EQ(u32At(bytes, 40), 0u);
    // One chunk: the zlib header and an empty stored block, the synchronisation point.
    const uint32_t n = u32At(bytes, 44);
    ASSERT_EQ(n, 7u);
    EXPECT_EQ(Bytes(bytes.begin() + 48, bytes.begin() + 55),
              Bytes({0x78, 0x9c, 0x00, 0x00, 0x00, 0xff, 0xff}));
    // With n = 7 this is offset 55. The zero that ends the chunks is there, the python length at
    // 59, 33 zero bytes from 63, the digest length at 96 and its text from 100 to the end. That
    // text is the MD5 of no bytes at all.
    const size_t afterChunk = 48 + n;
    EXPECT_EQ(u32At(bytes, afterChunk), 0u);
    EXPECT_EQ(u32At(bytes, afterChunk + 4), 0u);
    EXPECT_EQ(Bytes(bytes.begin() + static_cast<ptrdiff_t>(afterChunk + 8),
                    bytes.begin() + static_cast<ptrdiff_t>(afterChunk + 41)),
              Bytes(33, 0));
    EXPECT_EQ(u32At(bytes, afterChunk + 41), 32u);
    EXPECT_EQ(std::string(bytes.begin() + static_cast<ptrdiff_t>(afterChunk + 45), bytes.end()),
              "d41d8cd98f00b204e9800998ecf8427e");
    EXPECT_TRUE(vrn::host::inflateGameData(Bytes(bytes.begin() + 48, bytes.begin() + 48 + n)).empty());
}

TEST(SaveFile, RecordsComeBackAsTheyWereWritten)
{
    SaveRecord large = sampleRecord();
    large.gameData = randomBytes(300000, 1);
    SaveRecord compressible = sampleRecord();
    // Zeros with one byte set at the start of each 4096, numbered by block and wrapping after 255,
    // so that a lost or misplaced block would show.
    compressible.gameData = Bytes(3 << 20, 0);
    for (size_t i = 0; i < compressible.gameData.size(); i += 4096)
        compressible.gameData[i] = static_cast<uint8_t>(i >> 12);
    SaveRecord noMod;
    noMod.gameData = {42};

    TempFolder folder;
    for (const SaveRecord& record : {sampleRecord(), large, compressible, noMod}) {
        const fs::path path = folder.path() / "game.TarqIronValeSave";
        writeSaveFile(record, path);
        const SaveRecord read = readSaveFile(path);
        EXPECT_EQ(read.version, 302);
        EXPECT_EQ(read.mod, record.mod);
        EXPECT_EQ(read.initCore, record.initCore);
        EXPECT_EQ(read.gameData, record.gameData);
        EXPECT_EQ(read.python, record.python);
        EXPECT_EQ(read.digest, vrn::host::md5Hex(record.gameData));
        EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 1);
    }
}

TEST(SaveFile, LargeGameDataIsCutIntoFullChunks)
{
    Bytes data = randomBytes(200000, 2);
    Bytes out;
    vrn::host::deflateGameData(data, out);
    std::vector<uint32_t> counts;
    Bytes joined;
    for (size_t at = 0;;) {
        const uint32_t n = u32At(out, at);
        at += 4;
        if (n == 0) {
            EXPECT_EQ(at, out.size());
            break;
        }
        counts.push_back(n);
        joined.insert(joined.end(), out.begin() + static_cast<ptrdiff_t>(at),
                      out.begin() + static_cast<ptrdiff_t>(at + n));
        at += n;
    }
    // 200000 bytes that hardly compress need a fourth chunk, as 3 x 65536 is only 196608. The last
    // chunk may be short, so the loop leaves it out.
    ASSERT_GE(counts.size(), 4u);
    for (size_t i = 0; i + 1 < counts.size(); ++i)
        EXPECT_EQ(counts[i], 65536u);
    EXPECT_EQ(vrn::host::inflateGameData(joined), data);
    // Never finished: the stream ends at its synchronisation point, with no trailer.
    EXPECT_EQ(Bytes(joined.end() - 4, joined.end()), Bytes({0x00, 0x00, 0xff, 0xff}));
}

TEST(SaveFile, AFileCutAnywhereIsTruncated)
{
    TempFolder folder;
    const fs::path whole = folder.path() / "whole";
    writeSaveFile(sampleRecord(), whole);
    const Bytes bytes = fileBytes(whole);
    const fs::path cut = folder.path() / "cut";
    // Each length from empty to one byte short is tried, so a cut inside a number, a string, a
    // chunk or the digest has to give the same message.
    for (size_t size = 0; size < bytes.size(); ++size) {
        writeBytes(cut, Bytes(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(size)));
        EXPECT_EQ(errorOf(cut), "save file truncated") << "cut at " << size;
    }
    // Whatever follows the digest is ignored.
    Bytes longer = bytes;
    longer.push_back(9);
    writeBytes(cut, longer);
    EXPECT_EQ(readSaveFile(cut).gameData, sampleRecord().gameData);
}

TEST(SaveFile, DamagedFieldsAreRefusedWithTheirReason)
{
    TempFolder folder;
    const fs::path whole = folder.path() / "whole";
    const SaveRecord record = sampleRecord();
    writeSaveFile(record, whole);
    const Bytes good = fileBytes(whole);
    // The sample's mod has 15 bytes and its init block 9, so the init size is at 51 and the first
    // chunk size at 68. Fields behind the chunks are counted from the end, since the compressed
    // length varies: 36 bytes for the digest and its length, 33 zeros, the python text and its
    // 4-byte length.
    const size_t modLength = record.mod.size();
    const size_t initSize = 36 + modLength;
    const size_t firstChunk = 44 + modLength + record.initCore.size();
    const size_t pythonLength = good.size() - 36 - 33 - record.python.size() - 4;
    const size_t digestText = good.size() - 32;

    struct Case
    {
        const char* name;
        size_t offset;
        uint32_t value;
        std::string message;
    };
    // Lengths are read as signed numbers, so 0xffffffff is -1 and gets the message for a bad size.
    // A large positive one passes that check but promises more than the file holds, so it counts
    // as truncated. 0x30303030 writes four '0' characters over the start of the digest, and a
    // digest length of 31 leaves its last character out.
    const Case cases[] = {
        {"older version", 0, 301, "unsupported save version 301"},
        {"negative version", 0, 0xffffffff, "unsupported save version -1"},
        {"negative mod length", 4, 0xfffffffe, "bad string length in save"},
        {"lying mod length", 4, 0x7fffffff, "save file truncated"},
        {"negative init size", initSize, 0x80000000, "bad init block size in save"},
        {"lying init size", initSize, 0x7ffffff0, "save file truncated"},
        {"negative chunk", firstChunk, 0xffffffff, "bad chunk size in save"},
        {"lying chunk", firstChunk, 0x7fffffff, "save file truncated"},
        {"broken zlib header", firstChunk + 4, 0xffffffff, "corrupt compressed data in save"},
        {"negative python length", pythonLength, 0xfffffff0, "bad string length in save"},
        {"lying python length", pythonLength, 0x10000000, "save file truncated"},
        {"damaged digest", digestText, 0x30303030, "save game data does not match its digest"},
        {"short digest", digestText - 4, 31, "save game data does not match its digest"},
    };
    // Proves the offset counted from the end before anything is written there; a wrong one would
    // damage some other field.
    ASSERT_EQ(u32At(good, pythonLength), record.python.size());
    const fs::path damaged = folder.path() / "damaged";
    for (const Case& testCase : cases) {
        Bytes bytes = good;
        putU32(bytes, testCase.offset, testCase.value);
        writeBytes(damaged, bytes);
        EXPECT_EQ(errorOf(damaged), testCase.message) << testCase.name;
    }
}

TEST(SaveFile, AStreamThatInflatesCleanlyButIsNotTheSavedGameIsRefused)
{
    // A valid stream that holds only the first half of the game that was saved.
    const Bytes data = randomBytes(1000, 3);
    Bytes halfStream;
    vrn::host::deflateGameData(Bytes(data.begin(), data.begin() + 500), halfStream);
    // 500 random bytes fit into one chunk, so dropping the first 4 bytes, its size, and the last
    // 4, the closing zero, leaves the bare stream for handMadeSave to frame again.
    Bytes compressed(halfStream.begin() + 4, halfStream.end() - 4);
    TempFolder folder;
    const fs::path path = folder.path() / "half";
    writeBytes(path, handMadeSave(compressed, vrn::host::md5Hex(data)));
    EXPECT_EQ(errorOf(path), "save game data does not match its digest");
    // The same stream with the digest of its own 500 bytes is accepted, which shows that the
    // refusal above came from the digest alone.
    writeBytes(path, handMadeSave(compressed, vrn::host::md5Hex(Bytes(data.begin(), data.begin() + 500))));
    EXPECT_EQ(readSaveFile(path).gameData.size(), 500u);
}

TEST(SaveFile, AFinishedStreamIsReadToo)
{
    const Bytes data = randomBytes(150000, 4);
    // compressBound gives room for the worst case, and compress2 then sets size to the length
    // really used. The result has a final block and a checksum, unlike the streams the writer
    // leaves open.
    uLongf size = compressBound(data.size());
    Bytes compressed(size);
    ASSERT_EQ(compress2(compressed.data(), &size, data.data(), data.size(), 6), Z_OK);
    compressed.resize(size);
    TempFolder folder;
    const fs::path path = folder.path() / "finished";
    writeBytes(path, handMadeSave(compressed, vrn::host::md5Hex(data)));
    EXPECT_EQ(readSaveFile(path).gameData, data);
}

TEST(SaveFile, AnInflationBombIsRefusedAtTheLimit)
{
    const Bytes bomb = deflatedZeros(uint64_t{24} << 20);
    ASSERT_LT(bomb.size(), 100000u);
    // The inner catch checks the message and throws again, because EXPECT_THROW has to see the
    // exception itself. The limit 8 << 20 is the 8388608 in the message.
    EXPECT_THROW(
        {
            try {
                vrn::host::inflateGameData(bomb, uint64_t{8} << 20);
            } catch (const std::runtime_error& error) {
                EXPECT_STREQ(error.what(), "save game data is larger than 8388608 bytes");
                throw;
            }
        },
        std::runtime_error);
    TempFolder folder;
    const fs::path path = folder.path() / "bomb";
    writeBytes(path, handMadeSave(bomb, vrn::host::md5Hex(Bytes(uint64_t{24} << 20, 0))));
    // readSaveFile names the file and both sizes, where inflateGameData gives only the limit.
    // Under the default limit the same file is read in full, so nothing but the limit refuses it
    // here.
    EXPECT_EQ(errorOf(path, uint64_t{4} << 20), "bomb: its game data inflates past 4194304 bytes from " +
                                                    std::to_string(bomb.size()) +
                                                    " compressed bytes; the save is damaged");
    EXPECT_EQ(readSaveFile(path).gameData.size(), uint64_t{24} << 20);
}

// The MD5 of `size` zero bytes, computed without holding them.
std::string md5OfZeros(uint64_t size)
{
    EVP_MD_CTX* context = EVP_MD_CTX_new();
    EVP_DigestInit_ex(context, EVP_md5(), nullptr);
    const Bytes zeros(1 << 20);
    for (uint64_t left = size; left > 0;) {
        const uint64_t piece = std::min<uint64_t>(left, zeros.size());
        EVP_DigestUpdate(context, zeros.data(), piece);
        left -= piece;
    }
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_DigestFinal_ex(context, digest, &length);
    EVP_MD_CTX_free(context);
    std::string text;
    for (unsigned int i = 0; i < length; ++i)
        text += fmt::format("{:02x}", digest[i]);
    return text;
}

TEST(SaveFile, GameDataFarBeyondItsCompressedSizeIsRefusedEarly)
{
    // Just under the overall cap, with the right digest: only its inflation ratio gives it away.
    const uint64_t size = uint64_t{255} << 20;
    const Bytes bomb = deflatedZeros(size);
    ASSERT_LT(bomb.size(), 300000u);
    TempFolder folder;
    const fs::path path = folder.path() / "zeros.sav";
    writeBytes(path, handMadeSave(bomb, md5OfZeros(size)));
    const uint64_t limit = vrn::host::gameDataLimitFor(bomb.size());
    EXPECT_EQ(limit, vrn::host::gameDataFloorBytes);
    EXPECT_EQ(errorOf(path), "zeros.sav: its game data inflates past " + std::to_string(limit) +
                                 " bytes from " + std::to_string(bomb.size()) +
                                 " compressed bytes; the save is damaged");

    // What the reader holds before refusing is bounded by the limit: inflating exactly up to it never
    // grows the result past it.
    const uint64_t exact = (uint64_t{3} << 20) + 5;
    const std::vector<uint8_t> inflated = vrn::host::inflateGameData(deflatedZeros(exact), exact);
    EXPECT_EQ(inflated.size(), exact);
    EXPECT_LE(inflated.capacity(), exact);
}

TEST(SaveFile, TheInflationLimitFollowsTheCompressedSize)
{
    using vrn::host::gameDataFloorBytes;
    using vrn::host::gameDataInflationRatio;
    using vrn::host::maxGameDataBytes;
    // The limit is the compressed size times the ratio, raised to the floor and then held to the
    // cap. In the last row the cap wins over the floor: 1000 bytes with a cap of 4 MiB give 4 MiB.
    // For the largest 64-bit size the product would overflow, and the result must still be the
    // cap.
    const struct
    {
        uint64_t compressed;
        uint64_t cap;
        uint64_t limit;
    } cases[] = {
        {0, maxGameDataBytes, gameDataFloorBytes},
        {1000, maxGameDataBytes, gameDataFloorBytes},
        {uint64_t{1} << 20, maxGameDataBytes, gameDataInflationRatio << 20},
        {uint64_t{100} << 20, maxGameDataBytes, maxGameDataBytes},
        {~uint64_t{0}, maxGameDataBytes, maxGameDataBytes},
        {1000, uint64_t{4} << 20, uint64_t{4} << 20},
    };
    for (const auto& c : cases)
        EXPECT_EQ(vrn::host::gameDataLimitFor(c.compressed, c.cap), c.limit) << c.compressed << " " << c.cap;
}

TEST(SaveFile, MissingFilesAreNamed)
{
    TempFolder folder;
    const fs::path path = folder.path() / "none.TarqIronValeSave";
    EXPECT_EQ(errorOf(path), "cannot open " + path.string());
}

TEST(SaveFile, SavingReplacesTheOldFileOnlyWhenTheNewOneIsWhole)
{
    TempFolder folder;
    const fs::path path = folder.path() / "x.TarqIronValeSave";
    SaveRecord first = sampleRecord();
    first.python = "first";
    writeSaveFile(first, path);
    SaveRecord second = sampleRecord();
    second.python = "second";
    writeSaveFile(second, path);
    EXPECT_EQ(readSaveFile(path).python, "second");

    // Each write has a temporary file of its own beside the target, gone once the save stands.
    const auto isTemporaryOf = [](const fs::path& temporary, const fs::path& target) {
        // A temporary name is the target's name, a dot, at least one more character and .tmp. For
        // blocked, "blocked.7.tmp" has 13 characters and passes the test for more than 12, while
        // "blocked.tmp" with 11 does not.
        const std::string name = temporary.filename().string();
        const std::string stem = target.filename().string() + ".";
        return temporary.parent_path() == target.parent_path() && name.rfind(stem, 0) == 0 &&
               name.size() > stem.size() + 4 && name.ends_with(".tmp");
    };
    const fs::path missingFolder = folder.path() / "gone" / "y.TarqIronValeSave";
    try {
        writeSaveFile(first, missingFolder);
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_EQ(std::string(error.what()), "cannot write " + missingFolder.string() + ": the folder " +
                                                 missingFolder.parent_path().string() + " does not exist")
            << "the path asked for, not the temporary file's";
        EXPECT_FALSE(fs::exists(missingFolder.parent_path()));
    }

    // The target is a folder that cannot be replaced: the rename fails, names both paths and leaves no
    // temporary file behind.
    const fs::path blocked = folder.path() / "blocked";
    fs::create_directories(blocked / "inside");
    try {
        writeSaveFile(first, blocked);
        ADD_FAILURE() << "no error";
    } catch (const fs::filesystem_error& error) {
        EXPECT_NE(std::string(error.what()).find("rename"), std::string::npos);
        EXPECT_TRUE(isTemporaryOf(error.path1(), blocked)) << error.path1();
        EXPECT_EQ(error.path2(), blocked);
    }
    // The two entries are the first save and the blocked folder, so neither failed write left
    // anything behind.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()), 2);
    EXPECT_TRUE(fs::is_directory(blocked / "inside"));
}

TEST(SaveFile, TheSummaryNamesTheFileAndItsParts)
{
    SaveRecord record = sampleRecord();
    // Only the file name is printed, without its folder, and the python size counts the bytes past
    // the NUL as well.
    EXPECT_EQ(
        vrn::host::saveSummary("/saves/auto/a b.TarqIronValeSave", record),
        "save a b.TarqIronValeSave: version 302, mod \"Mods\\Vale Plus\\\", init core 9 bytes, game data "
        "5000 bytes, python 13 bytes\n");
}

} // namespace
