// The block table is the one list of the types the reader knows: each of them is read into its own class
// in every layout of the file, and any other name, however close to a known one, stops the file there.
#include "block_samples.hpp"
#include "nif/block_table.hpp"

#include <fmt/format.h>
#include <set>

using namespace vrn::nif;

namespace {

// Type names inline before each block (where the old particle blocks live), in the header with a zero
// separator before each block, and in the header alone.
const uint32_t layouts[] = {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 106),
                            nw::usualVersion};

} // namespace

TEST(NifBlockTable, EveryListedTypeIsReadIntoItsClassInEveryLayout)
{
    for (uint32_t version : layouts) {
        nw::NifWriter w(version);
        const auto bodies = blocksamples::samples(w);
        for (const BlockType& type : blockTypes()) {
            SCOPED_TRACE(fmt::format("{} at 0x{:08X}", type.name, version));
            const auto sample = bodies.find(std::string(type.name));
            ASSERT_NE(sample, bodies.end()) << "no sample body";
            nw::NifWriter one = w;
            one.add(std::string(type.name), sample->second.body);
            const File file = parseComplete(one.file());
            ASSERT_EQ(file.blocks.size(), 1u);
            const NiObject& block = *file.blocks[0];
            EXPECT_TRUE(std::type_index(typeid(block)) == sample->second.expectedClass)
                << "read as " << typeid(block).name();
            EXPECT_EQ(block.typeName, type.name);
        }
    }
}

TEST(NifBlockTable, EachNameIsListedOnceAndFindsItsOwnReader)
{
    std::set<std::string_view> seen;
    for (const BlockType& type : blockTypes()) {
        EXPECT_TRUE(seen.insert(type.name).second) << "listed twice: " << type.name;
        const auto found = blockReaders().find(type.name);
        ASSERT_NE(found, blockReaders().end()) << type.name;
        EXPECT_EQ(found->second, type.read) << type.name;
        const BlockReader* reader = findBlockReader(type.name);
        ASSERT_NE(reader, nullptr) << type.name;
        EXPECT_EQ(*reader, type.read) << type.name;
    }
    EXPECT_EQ(blockReaders().size(), seen.size());
    // Names that share a known name's length, its first or its last eight bytes, or are a part of one.
    using namespace std::literals;
    for (const std::string_view name :
         {"NiNodf"sv, "NiNode\0"sv, "NiMaterialPropertY"sv, "XiMaterialProperty"sv,
          "NiPSysGravityModifier "sv, "NiPSysModifier"sv, "Ni"sv, ""sv, "ninode"sv})
        EXPECT_EQ(findBlockReader(name), nullptr) << name;
}

TEST(NifBlockTable, ANameOutsideTheTableStopsTheFileThereWithTheName)
{
    for (uint32_t version : layouts) {
        // Names match exactly: no case folding, no trimming, no prefixes.
        for (const std::string name : {"NiMadeUpBlock", "ninode", "NiNode ", "NiNod", ""}) {
            SCOPED_TRACE(fmt::format("'{}' at 0x{:08X}", name, version));
            nw::NifWriter w(version);
            w.add("NiNode", nw::node(w, {}));
            w.add(name, nw::node(w, {}));
            w.add("NiNode", nw::node(w, {}));
            const nw::Bytes bytes = w.file();
            const File file = parseFile(bytes.data(), bytes.size());
            EXPECT_EQ(file.blocks.size(), 1u);
            EXPECT_EQ(file.errorBlock, 1u);
            EXPECT_EQ(file.error,
                      fmt::format("unknown block type {} at offset 0x{:X}", name, w.bodyStart[1]));
        }
    }
}
