#include "platform/code_index_file.hpp"
#include "platform/code_tables.hpp"
#include "platform/mapped_file.hpp"
#include "temp_folder.hpp"

#include <dlfcn.h>
#include <fstream>
#include <gtest/gtest.h>
#include <string>

namespace vrn::platform {
namespace {

namespace fs = std::filesystem;
using vrn::test::TempFolder;

constexpr unsigned long indexedFirstLine = __LINE__ + 1;
[[gnu::noinline]] int indexedHelper(int value)
{
    asm volatile("" ::: "memory");
    return value * 5;
}
constexpr unsigned long indexedLastLine = __LINE__ - 1;

// This test program's own tables, read once: reading the debug information is the slow part.
const platform::CodeTables& ownTables()
{
    static const platform::CodeTables tables = readCodeTables("/proc/self/exe");
    return tables;
}

std::vector<std::uint8_t> ownBuildId()
{
    return buildIdOfImage(platform::MappedFile("/proc/self/exe").bytes());
}

std::string text(const char* name)
{
    return name ? name : "(none)";
}

// The address of a function of this program as the file gives it, before the loader moved the program.
std::uint64_t fileAddressOf(const void* function)
{
    Dl_info info = {};
    EXPECT_NE(dladdr(function, &info), 0);
    return reinterpret_cast<std::uint64_t>(function) - reinterpret_cast<std::uint64_t>(info.dli_fbase);
}

TEST(CodeIndexFile, AMappedIndexNamesEveryAddressAsTheDebugInformationDoes)
{
    ASSERT_FALSE(ownBuildId().empty());
    ASSERT_GT(ownTables().symbols.size(), 100u);
    ASSERT_GT(ownTables().lines.size(), 100u);
    TempFolder folder;
    const fs::path path = folder.path() / "platform_tests.codeindex";
    writeCodeIndex(ownTables(), ownBuildId(), path);
    const std::optional<platform::MappedCodeIndex> index =
        platform::MappedCodeIndex::open(path, ownBuildId());
    ASSERT_TRUE(index);

    // Every symbol's start and middle, every line row, and the addresses just before them.
    const platform::CodeTablesView read = ownTables().view();
    std::vector<std::uint64_t> addresses;
    for (const platform::CodeSymbol& symbol : read.symbols)
        addresses.insert(addresses.end(), {symbol.start, symbol.start + symbol.size / 2, symbol.start - 1});
    for (const platform::CodeLine& line : read.lines)
        addresses.insert(addresses.end(), {line.address, line.address - 1});
    std::size_t named = 0, lined = 0;
    for (const std::uint64_t address : addresses) {
        const platform::CodeName expected = lookUpCodeName(read, address);
        const platform::CodeName mapped = lookUpCodeName(index->view(), address);
        ASSERT_EQ(text(mapped.symbol), text(expected.symbol)) << std::hex << address;
        ASSERT_EQ(mapped.symbolStart, expected.symbolStart) << std::hex << address;
        ASSERT_EQ(text(mapped.file), text(expected.file)) << std::hex << address;
        ASSERT_EQ(mapped.line, expected.line) << std::hex << address;
        named += expected.symbol ? 1 : 0;
        lined += expected.file ? 1 : 0;
    }
    EXPECT_GT(named, addresses.size() / 2);
    EXPECT_GT(lined, addresses.size() / 2);

    // A function of this file by its demangled name and its own lines.
    const platform::CodeName helper =
        lookUpCodeName(index->view(), fileAddressOf(reinterpret_cast<const void*>(&indexedHelper)));
    EXPECT_EQ(text(helper.symbol), "vrn::platform::(anonymous namespace)::indexedHelper(int)");
    EXPECT_TRUE(text(helper.file).ends_with("code_index_file_test.cpp")) << text(helper.file);
    EXPECT_GE(helper.line, indexedFirstLine);
    EXPECT_LE(helper.line, indexedLastLine);
}

// An index that is not the build's own, or not whole, would name frames wrongly or make the lookup read
// outside it: it is not used at all.
TEST(CodeIndexFile, AnIndexOfAnotherBuildOrADamagedOneIsNotUsed)
{
    TempFolder folder;
    const fs::path good = folder.path() / "good.codeindex";
    platform::CodeTables tables;
    tables.strings = std::string("f()\0a.cpp\0", 10);
    tables.symbols = {{0x1000, 0x10, 0, 0}};
    tables.files = {4};
    tables.lines = {{0x1000, 0, 7}, {0x1010, 0, 0}};
    const std::vector<std::uint8_t> buildId = {1, 2, 3, 4, 5, 6, 7, 8};
    writeCodeIndex(tables, buildId, good);
    const std::optional<platform::MappedCodeIndex> whole = platform::MappedCodeIndex::open(good, buildId);
    ASSERT_TRUE(whole);
    const platform::CodeName name = lookUpCodeName(whole->view(), 0x1004);
    EXPECT_EQ(text(name.symbol), "f()");
    EXPECT_EQ(text(name.file), "a.cpp");
    EXPECT_EQ(name.line, 7u);

    std::string bytes;
    {
        std::ifstream in(good, std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    const std::size_t headerSize = 8 + 4 + 4 + 64 + 4 * 16;
    struct Case
    {
        const char* what;
        std::string bytes;
        std::vector<std::uint8_t> buildId;
    };
    std::string wrongMagic = bytes;
    wrongMagic[0] = 'X';
    std::string unterminated = bytes;
    unterminated.back() = 'x';
    std::string tableOutside = bytes;
    tableOutside[headerSize - 1] = 0x7f; // the strings' count (the last field), far past the end
    // A header that claims a longer id than it holds, whose table fields go on as the loaded file's id
    // does: only the id's first bytes are the header's own, so it names no build.
    std::string longId(headerSize, '\0');
    longId.replace(0, 8, "VRNCODE", 8);
    longId[8] = 1;    // the version
    longId[12] = 100; // the build id's size
    std::vector<std::uint8_t> longBuildId(100, 0);
    for (std::size_t i = 0; i < 64; ++i)
        longId[16 + i] = static_cast<char>(longBuildId[i] = static_cast<std::uint8_t>(i + 1));
    const Case cases[] = {
        {"another build", bytes, {1, 2, 3, 4, 5, 6, 7, 9}},
        {"a build id longer than an index holds", longId, longBuildId},
        {"no build id", bytes, {}},
        {"cut short", bytes.substr(0, bytes.size() - 3), buildId},
        {"only a header", bytes.substr(0, headerSize), buildId},
        {"empty", "", buildId},
        {"another format", wrongMagic, buildId},
        {"strings without their end", unterminated, buildId},
        {"a table outside the file", tableOutside, buildId},
    };
    for (const Case& c : cases) {
        const fs::path path = folder.path() / "case.codeindex";
        std::ofstream(path, std::ios::binary | std::ios::trunc) << c.bytes;
        EXPECT_FALSE(platform::MappedCodeIndex::open(path, c.buildId)) << c.what;
    }
    EXPECT_FALSE(platform::MappedCodeIndex::open(folder.path() / "missing.codeindex", buildId));
}

TEST(CodeIndexFile, TheBuildIdIsReadFromTheFileAsTheLoaderMapsIt)
{
    const std::vector<std::uint8_t> id = ownBuildId();
    // GNU ld writes a 20-byte digest unless told otherwise.
    EXPECT_EQ(id.size(), 20u);
    EXPECT_TRUE(buildIdOfImage(std::vector<std::uint8_t>(64, 0)).empty());
    const std::uint8_t notes[] = {4, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 'G', 'N', 'U', 0, 0xab, 0xcd, 0, 0};
    EXPECT_EQ(buildIdInNotes(notes), (std::vector<std::uint8_t>{0xab, 0xcd}));
    // A note whose sizes run past the segment gives nothing.
    const std::uint8_t cut[] = {4, 0, 0, 0, 9, 0, 0, 0, 3, 0, 0, 0, 'G', 'N', 'U', 0, 0xab, 0xcd, 0, 0};
    EXPECT_TRUE(buildIdInNotes(cut).empty());
}

} // namespace
} // namespace vrn::platform
