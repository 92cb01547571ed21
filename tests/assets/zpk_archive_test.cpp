/*
 * Checks the archive writer and reader against each other and against bytes laid down by hand.
 * buildZpk supplies well-formed archives, while rawHeader and rawEntry build an index field by
 * field, so that the reader also meets wrong magic, short data and odd names. The bytes reach the
 * reader through a file in a TempFolder, which ZpkArchive::open takes by path. Damage in the
 * header or index must make open throw, and the messages are compared word for word.
 */
#include "assets/binary_reader.hpp"
#include "assets/zpk_archive.hpp"
#include "temp_folder.hpp"
#include "tools/zpk_writer/zpk_writer.hpp"

#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace vrn {
namespace {

namespace fs = std::filesystem;
using test::TempFolder;
using tools::ZpkSource;

// Appends the value least significant byte first, whatever the machine's byte order: 37 becomes 25
// 00 00 00.
void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

// Hand-made archive bytes, so that the reader is also checked against data the writer would never make.
std::vector<uint8_t> rawHeader(uint32_t count, uint32_t version = 4, const char* magic = "ZPK_")
{
    std::vector<uint8_t> out;
    putU32(out, version);
    // Exactly four characters are copied, without a terminating null, so magic must point to at
    // least four. The header comes to 4 + 4 + 1 + 4 = 13 bytes, on which the offsets in the tests
    // rest.
    out.insert(out.end(), magic, magic + 4);
    out.push_back(0xAB); // ignored
    putU32(out, count);
    return out;
}

// Appends one index entry. The name must already be in stored form, and the caller must pass the
// padding that brings it to a multiple of four if the reader is to find the fields after it.
void rawEntry(std::vector<uint8_t>& out, const std::vector<uint8_t>& storedName, size_t padding,
              uint32_t size, uint32_t offset)
{
    putU32(out, static_cast<uint32_t>(storedName.size()));
    out.insert(out.end(), storedName.begin(), storedName.end());
    out.insert(out.end(), padding, 0xEE); // padding contents are ignored
    for (int i = 0; i < 8; ++i)
        out.push_back(static_cast<uint8_t>(0x10 + i));
    putU32(out, size);
    putU32(out, offset);
}

// Gives a name in stored form, each byte raised by one modulo 256: "ab" becomes "bc", and 0xFF
// wraps to 0.
std::vector<uint8_t> shifted(std::string_view name)
{
    std::vector<uint8_t> out;
    for (const char c : name)
        out.push_back(static_cast<uint8_t>(static_cast<uint8_t>(c) + 1));
    return out;
}

// The entry takes 4 + 2 + 2 + 8 + 4 + 4 = 24 bytes after the 13-byte header, so its data starts at
// 37, the 0x25 in the offset field.
TEST(ZpkWriter, LaysOutHeaderIndexAndDataAsTheFormatSays)
{
    const std::vector<uint8_t> expected{
        0x04, 0x00, 0x00, 0x00, 'Z',  'P',  'K',  '_',
        0x00, 0x01, 0x00, 0x00, 0x00,                   // version, magic, byte, count
        0x02, 0x00, 0x00, 0x00, 'B',  'c',  0x00, 0x00, // n, "Ab" shifted, padding
        0x07, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // reserved
        0x03, 0x00, 0x00, 0x00, 0x25, 0x00, 0x00, 0x00, // size, offset 37
        0x01, 0x02, 0x03};
    EXPECT_EQ(tools::buildZpk({ZpkSource{"Ab", {1, 2, 3}, 7}}), expected);
}

// Padding does not depend on the position in the file, since a name at 17 is not aligned itself.
// For abcde, 5 + 3 = 8 puts the reserved field at 25; its outer bytes, 0x88 and 0x11, show that it
// begins and ends there.
TEST(ZpkWriter, PadsNamesToFourBytesByLengthAlone)
{
    // Entry n starts at 13; its name at 17; the reserved field follows the padded name.
    for (const auto& [name, padding] :
         std::vector<std::pair<std::string, size_t>>{{"abcd", 0}, {"abcde", 3}, {"abcdefg", 1}}) {
        const auto bytes = tools::buildZpk({ZpkSource{name, {}, 0x1122334455667788}});
        const size_t reservedAt = 17 + name.size() + padding;
        ASSERT_GT(bytes.size(), reservedAt + 8) << name;
        EXPECT_EQ(bytes[reservedAt], 0x88) << name;
        EXPECT_EQ(bytes[reservedAt + 7], 0x11) << name;
    }
}

// The first two names share the key xml/a.xml: letters are lowered, backslashes become slashes and
// the leading assets folder is dropped. Both stay in entries, while find returns the first.
TEST(ZpkArchive, ReadsEntriesInStoredOrderAndIndexesTheFirstOfEachKey)
{
    TempFolder folder;
    const auto path = folder.write("a.zpk", tools::buildZpk({
                                                ZpkSource{"Assets\\XML\\A.xml", {'a'}, 5},
                                                ZpkSource{"assets/xml/a.XML", {'b', 'b'}, 6},
                                                ZpkSource{"Art\\B.dds", {}, 0},
                                            }));
    const auto archive = assets::ZpkArchive::open(path);
    EXPECT_EQ(archive->path(), path);
    ASSERT_EQ(archive->entries().size(), 3u);
    EXPECT_EQ(archive->entries()[0].name, "Assets\\XML\\A.xml");
    EXPECT_EQ(archive->entries()[1].name, "assets/xml/a.XML");
    EXPECT_EQ(archive->entries()[1].reserved, 6u);
    EXPECT_EQ(archive->entries()[1].size, 2u);
    EXPECT_EQ(archive->entries()[1].offset, archive->entries()[0].offset + 1);

    const assets::ZpkArchive::Entry* found = archive->find("xml/a.xml");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found, &archive->entries()[0]);
    EXPECT_EQ(archive->find("art/b.dds"), &archive->entries()[2]);
    EXPECT_EQ(archive->find("Art\\B.dds"), nullptr); // lookups take normalised keys
    EXPECT_EQ(archive->find("missing"), nullptr);
}

TEST(ZpkArchive, UndoesTheNameShiftModulo256AndSkipsPaddingUnread)
{
    TempFolder folder;
    auto bytes = rawHeader(3);
    rawEntry(bytes, {0x00, 0x01, 'b'}, 1, 0, 0);     // 0xFF, 0x00, 'a'
    rawEntry(bytes, shifted("abcd"), 0, 0, 0);       // no padding
    rawEntry(bytes, shifted("abcde"), 3, 9, 0xFFFF); // range past the end of the file: found only on read
    const auto archive = assets::ZpkArchive::open(folder.write("x.zpk", bytes));
    ASSERT_EQ(archive->entries().size(), 3u);
    // The literal is split so that the a is not read as another digit of the \x00 escape, and the
    // length is given because the null would otherwise end the string.
    EXPECT_EQ(archive->entries()[0].name, std::string("\xFF\x00"
                                                      "a",
                                                      3));
    EXPECT_EQ(archive->entries()[0].reserved, 0x1716151413121110u);
    EXPECT_EQ(archive->entries()[1].name, "abcd");
    EXPECT_EQ(archive->entries()[2].name, "abcde");
    EXPECT_EQ(archive->entries()[2].offset, 0xFFFFu);
}

TEST(ZpkArchive, EmptyArchiveAndNameLengthLimits)
{
    TempFolder folder;
    EXPECT_TRUE(assets::ZpkArchive::open(folder.write("empty.zpk", rawHeader(0)))->entries().empty());

    const auto longest =
        assets::ZpkArchive::open(folder.write("long.zpk", tools::buildZpk({
                                                              ZpkSource{"x", {}, 0},
                                                              ZpkSource{std::string(1024, 'y'), {}, 0},
                                                          })));
    EXPECT_EQ(longest->entries().at(1).name.size(), 1024u);

    for (const uint32_t length : {0u, 1025u}) {
        auto bytes = rawHeader(1);
        putU32(bytes, length);
        // Adds more bytes than an entry with the longer name needs, so the length itself and not
        // missing data causes the error.
        bytes.resize(bytes.size() + 2000, 'a');
        try {
            assets::ZpkArchive::open(folder.write("bad.zpk", bytes));
            FAIL() << length;
        } catch (const assets::ParseError& error) {
            // The offset is 13 + 4 = 17, or 0x11: the position after the length field, not its
            // start.
            EXPECT_EQ(std::string(error.what()),
                      "bad ZPK name length " + std::to_string(length) + " at offset 0x11");
            EXPECT_EQ(error.offset, 0x11u);
        }
    }
}

// With magic and version both wrong the magic is reported, although the version comes first in the
// file. Errors met while reading are ParseErrors and give an offset; the magic and version errors
// name the file instead.
TEST(ZpkArchive, DamagedHeadersGiveTheirMessagesInCheckOrder)
{
    TempFolder folder;
    const auto path = folder.path() / "d.zpk";
    const std::string name = path.string();

    auto badMagicAndVersion = rawHeader(0, 3, "ZPK!");
    auto truncatedEntry = rawHeader(2);
    rawEntry(truncatedEntry, shifted("ab"), 2, 0, 0);
    // The second entry starts at 13 + 24 = 37, and seven bytes are enough for its length field,
    // which ends at 41, or 0x29.
    truncatedEntry.resize(truncatedEntry.size() + 7); // the second entry's name length reads as 0
    auto cutInName = rawHeader(1);
    putU32(cutInName, 10);
    // Ten name bytes are announced and three are there; the error gives 0x11, where the name
    // begins, not where the data ends.
    cutInName.insert(cutInName.end(), {1, 2, 3});

    struct Case
    {
        std::vector<uint8_t> bytes;
        std::string message;
        bool parseError;
    };
    const std::vector<Case> cases{
        {{}, "unexpected end of data at offset 0x0", true},
        {{4, 0, 0, 0, 'Z', 'P'}, "unexpected end of data at offset 0x4", true},
        {badMagicAndVersion, name + ": not an ZPK archive", false},
        {rawHeader(0, 3), name + ": unsupported ZPK version 3", false},
        {{4, 0, 0, 0, 'Z', 'P', 'K', '_'}, "unexpected end of data at offset 0x8", true},
        {{4, 0, 0, 0, 'Z', 'P', 'K', '_', 0, 1, 0}, "unexpected end of data at offset 0x9", true},
        {cutInName, "unexpected end of data at offset 0x11", true},
        {truncatedEntry, "bad ZPK name length 0 at offset 0x29", true},
        // A count from the header sizes nothing: four billion entries announced, none there.
        {rawHeader(0xFFFFFFFF), "unexpected end of data at offset 0xD", true},
    };
    for (const Case& c : cases) {
        folder.write("d.zpk", c.bytes);
        try {
            assets::ZpkArchive::open(path);
            ADD_FAILURE() << c.message;
        } catch (const assets::ParseError& error) {
            EXPECT_TRUE(c.parseError) << c.message;
            EXPECT_EQ(std::string(error.what()), c.message);
        } catch (const std::runtime_error& error) {
            EXPECT_FALSE(c.parseError) << c.message;
            EXPECT_EQ(std::string(error.what()), c.message);
        }
    }

    // A directory with an archive's name must fail with the same message as a path that does not
    // exist.
    fs::create_directories(folder.path() / "folder.zpk");
    for (const char* unopenable : {"folder.zpk", "missing.zpk"}) {
        try {
            assets::ZpkArchive::open(folder.path() / unopenable);
            ADD_FAILURE() << unopenable;
        } catch (const std::runtime_error& error) {
            EXPECT_EQ(std::string(error.what()), "cannot open " + (folder.path() / unopenable).string());
        }
    }
}

// Entries are 4-aligned after the 13-byte header, so an index can end no later than 0x7FFFFD.
std::vector<ZpkSource> indexOfSize(size_t fullEntries, size_t lastNameLength)
{
    // A full entry takes 4 + 1024 + 8 + 4 + 4 = 1044 bytes in the index, so the last name's length
    // fine-tunes where the index ends.
    std::vector<ZpkSource> entries(fullEntries, ZpkSource{std::string(1024, 'n'), {}, 0});
    entries.push_back(ZpkSource{std::string(lastNameLength, 'm'), {}, 0});
    return entries;
}

TEST(ZpkArchive, IndexIsReadFromTheFirstEightMebibytesOnly)
{
    TempFolder folder;
    // 13 + 8035 * 1044 + (20 + 32) = 0x7FFFFD: the latest end an index can have; data lies beyond 8 MiB.
    auto fits = indexOfSize(8035, 32);
    // Only the last entry has data, so its offset is the end of the index, and its 100 bytes run
    // across the 8 MiB mark. Opening must still succeed, as the limit concerns the index alone.
    fits.back().data.assign(100, 'd');
    const auto archive = assets::ZpkArchive::open(folder.write("fits.zpk", tools::buildZpk(fits)));
    ASSERT_EQ(archive->entries().size(), 8036u);
    EXPECT_EQ(archive->entries().back().offset, 0x7FFFFDu);

    // 13 + 8034 * 1044 + 72 puts the next entry's 1023-byte name right up to 0x800000; its padding byte
    // lies beyond the limit although the file goes on.
    auto crosses = indexOfSize(8034, 52);
    // The name begins at 13 + 8034 * 1044 + 72 + 4 = 8387585, and 1023 bytes more end at 8388608,
    // which is 0x800000.
    crosses.push_back(ZpkSource{std::string(1023, 'c'), std::vector<uint8_t>(64, 'd'), 0});
    try {
        assets::ZpkArchive::open(folder.write("crosses.zpk", tools::buildZpk(crosses)));
        FAIL();
    } catch (const assets::ParseError& error) {
        EXPECT_EQ(std::string(error.what()), "unexpected end of data at offset 0x800000");
    }
}

} // namespace
} // namespace vrn
