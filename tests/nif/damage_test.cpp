#include "block_samples.hpp"
#include "nif/block_table.hpp"

#include <random>

using namespace vrn::nif;

namespace {

// Every block type once, in table order, at one version.
nw::NifWriter everyBlock(uint32_t version)
{
    nw::NifWriter w(version);
    const auto bodies = blocksamples::samples(w);
    for (const BlockType& type : blockTypes())
        w.add(std::string(type.name), bodies.at(std::string(type.name)).body);
    return w;
}

const uint32_t versions[] = {nw::ver(4, 0, 0, 2), nw::ver(10, 0, 1, 0), nw::ver(10, 1, 0, 106),
                             nw::usualVersion};

} // namespace

TEST(NifDamage, AFileWithEveryBlockTypeReadsCompletelyAtEveryLayout)
{
    for (uint32_t version : versions) {
        auto w = everyBlock(version);
        const auto file = parseComplete(w.file());
        EXPECT_EQ(file.blocks.size(), 130u) << std::hex << version;
    }
}

TEST(NifDamage, CutAnywhereKeepsTheBlocksBefore)
{
    for (uint32_t version : versions) {
        auto w = everyBlock(version);
        const auto bytes = w.file();
        for (size_t cut = w.blockStart[0]; cut < bytes.size(); ++cut) {
            const nw::Bytes part(bytes.begin(), bytes.begin() + cut);
            const File file = parseFile(part.data(), part.size());
            ASSERT_TRUE(file.error.has_value()) << cut;
            // Exactly the blocks that end at or before the cut survive.
            size_t whole = 0;
            while (whole < w.blockStart.size() &&
                   (whole + 1 < w.blockStart.size() ? w.blockStart[whole + 1] : w.footerStart) <= cut)
                ++whole;
            EXPECT_EQ(file.blocks.size(), whole) << std::hex << version << " cut " << std::dec << cut;
            EXPECT_EQ(file.errorBlock, whole);
            const bool shortData =
                file.error->starts_with("unexpected end of data at offset 0x") ||
                file.error->starts_with("array length exceeds remaining data at offset 0x");
            EXPECT_TRUE(shortData) << *file.error;
        }
    }
}

TEST(NifDamage, FlippedBytesGiveErrorsNotCrashes)
{
    // Any outcome is allowed but a crash, an over-read or an exception leaving parseFile after the header.
    std::mt19937 random(1234);
    for (uint32_t version : versions) {
        auto w = everyBlock(version);
        const auto bytes = w.file();
        for (int round = 0; round < 400; ++round) {
            nw::Bytes damaged = bytes;
            for (int i = 0; i < 4; ++i) {
                const size_t at = w.blockStart[0] + random() % (bytes.size() - w.blockStart[0]);
                damaged[at] = uint8_t(random());
            }
            const File file = parseFile(damaged.data(), damaged.size());
            EXPECT_LE(file.blocks.size(), 130u);
            // The block that failed is dropped; a failing footer names the block count.
            if (file.error) {
                EXPECT_EQ(file.errorBlock, file.blocks.size());
            }
        }
    }
}
