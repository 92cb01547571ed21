/*
 * Checks the readers of sequences, controller managers and object palettes against bytes built in
 * memory. One description of a sequence is written in the layout of a chosen version, read back
 * and compared, so the differences between versions show in the fields filled in, the fields left
 * at their defaults and the number of bytes. Reading must use up the whole body. Counts that
 * promise more than the data holds must fail at the position just before the array.
 */
#include "animation_blocks.hpp"
#include "block_body.hpp"
#include "nif/sequence.hpp"

using namespace vrn::nif;

namespace {

// Describes the sequence that the tests write at different versions. The first block has eight
// different numbers, so a field read in place of another shows up where it is compared.
nw::ControllerSequence sequence()
{
    nw::ControllerSequence s;
    s.name = "Idle";
    nw::ControlledBlock a;
    a.targetName = "Bip01";
    a.interpolator = 3;
    a.controller = 4;
    a.stringPalette = 9;
    a.nodeName = 0;
    a.propertyType = 6;
    a.controllerType = 7;
    a.controllerId = 8;
    a.interpolatorId = 10;
    // The second block differs only in interpolator and node name, enough to tell that it was read
    // from its own place.
    nw::ControlledBlock b = a;
    b.interpolator = 5;
    b.nodeName = 12;
    s.blocks = {a, b};
    // Weight, frequency and stop time differ from the defaults of 1, 1 and 0, so a test can tell a
    // value that was read from one that was not. The fractions are exact in binary, so they can be
    // compared with EXPECT_EQ.
    s.weight = 0.5f;
    s.textKeys = 2;
    s.cycleType = 2;
    s.frequency = 1.5f;
    s.start = 0.25f;
    s.stop = 4;
    s.manager = 1;
    s.accumRootName = "Root";
    s.stringPalette = 7;
    return s;
}

} // namespace

TEST(NifSequences, SequencesReadTheLayoutOfTheirVersion)
{
    const auto s = sequence();
    // The palette era, with and without the priority byte of files with a user version.
    for (uint32_t user : {0u, 1u}) {
        const uint32_t v = nw::ver(20, 0, 0, 5);
        nw::NifWriter w(v, user);
        const auto bytes = nw::controllerSequence(w, s);
        const auto q = readBody<NiControllerSequence>(readNiControllerSequence, v, bytes, user);
        EXPECT_TRUE(q.consumed()) << user;
        const NiControllerSequence& seq = *q.block;
        EXPECT_EQ(seq.name, "Idle");
        ASSERT_EQ(seq.controlledBlocks.size(), 2u);
        EXPECT_EQ(seq.controlledBlocks[1].interpolator, 5);
        EXPECT_EQ(seq.controlledBlocks[1].controller, 4);
        EXPECT_EQ(seq.controlledBlocks[1].stringPalette, 9);
        EXPECT_EQ(seq.controlledBlocks[1].nodeNameOffset, 12u);
        EXPECT_EQ(seq.controlledBlocks[0].controllerIdOffset, 8u);
        EXPECT_EQ(seq.controlledBlocks[0].interpolatorIdOffset, 10u);
        // The name set in the description is not part of this layout, so the field stays empty.
        EXPECT_EQ(seq.controlledBlocks[0].targetName, "");
        EXPECT_EQ(seq.weight, 0.5f);
        EXPECT_EQ(seq.textKeys, 2);
        EXPECT_EQ(seq.cycleType, 2u);
        EXPECT_EQ(seq.frequency, 1.5f);
        EXPECT_EQ(seq.startTime, 0.25f);
        EXPECT_EQ(seq.stopTime, 4);
        EXPECT_EQ(seq.manager, 1);
        EXPECT_EQ(seq.accumRootName, "Root");
        EXPECT_EQ(seq.stringPalette, 7);
        if (user == 1) {
            // Two blocks with one priority byte each make the difference of 2.
            EXPECT_EQ(bytes.size(), nw::controllerSequence(nw::NifWriter(v), s).size() + 2);
        }
    }
    // 10.1.0.106 carries an extra u32 after the cycle type and a byte after the stop time; 10.1.0.113
    // neither.
    {
        nw::NifWriter a(nw::ver(10, 1, 0, 106)), b(nw::ver(10, 1, 0, 113));
        const auto old =
            readBody<NiControllerSequence>(readNiControllerSequence, a.version, nw::controllerSequence(a, s));
        const auto newer =
            readBody<NiControllerSequence>(readNiControllerSequence, b.version, nw::controllerSequence(b, s));
        EXPECT_TRUE(old.consumed());
        EXPECT_TRUE(newer.consumed());
        // Per block six skipped bytes up to 10.1.0.110; the palette link arrives at 10.1.0.113.
        EXPECT_EQ(old.bytes.size(), newer.bytes.size() + 2 * 6 + 4 + 1 - 4);
        EXPECT_EQ(old.block->stringPalette, -1);
        EXPECT_EQ(newer.block->stringPalette, 7);
        EXPECT_EQ(old.block->stopTime, 4);
        // Without a palette there are no offsets into one, and noOffset says so; 0 would not do,
        // as it is a valid offset.
        EXPECT_EQ(old.block->controlledBlocks[0].nodeNameOffset, noOffset);
    }
    // Old files name the node inline and keep the timing defaults.
    {
        const uint32_t v = nw::ver(10, 1, 0, 103);
        nw::NifWriter w(v);
        const auto q =
            readBody<NiControllerSequence>(readNiControllerSequence, v, nw::controllerSequence(w, s));
        EXPECT_TRUE(q.consumed());
        EXPECT_EQ(q.block->accumRootName, "Root");
        EXPECT_EQ(q.block->textKeys, 2);
        EXPECT_EQ(q.block->controlledBlocks[0].targetName, "Bip01");
        EXPECT_EQ(q.block->controlledBlocks[0].controller, 4);
        // The description has 3 here, so -1 shows that the link is not part of this layout.
        EXPECT_EQ(q.block->controlledBlocks[0].interpolator, -1);
        EXPECT_EQ(q.block->frequency, 1);
        EXPECT_EQ(q.block->weight, 1);
        EXPECT_EQ(q.block->stopTime, 0);
    }
    // 10.1.0.104 and 10.1.0.105 read neither the name nor the links, only the skipped six bytes.
    {
        const uint32_t v = nw::ver(10, 1, 0, 104);
        nw::NifWriter w(v);
        const auto q =
            readBody<NiControllerSequence>(readNiControllerSequence, v, nw::controllerSequence(w, s));
        EXPECT_TRUE(q.consumed());
        // The name takes 4 bytes for its length and 4 for "Idle", the count 4 and the two blocks
        // 12, in all 24.
        EXPECT_EQ(q.bytes.size(), 8u + 4 + 2 * 6);
        EXPECT_EQ(q.block->controlledBlocks[1].controller, -1);
        // Six bytes a block: two blocks fill the twelve bytes left after the count.
        auto blocks = nw::controllerSequence(w, s);
        // One byte less leaves 11 for two blocks that need 12. The error is placed at 12, after
        // the 8 bytes of the name and the 4 of the count.
        blocks.resize(blocks.size() - 1);
        expectBodyFailure(readNiControllerSequence, v, blocks, "array length exceeds remaining data", 12);
    }
}

TEST(NifSequences, ABlockCountBeyondTheDataFails)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    auto s = sequence();
    // The count is written as given, whatever the list holds, which lets the test promise blocks
    // that are not there.
    s.blockCount = 1000;
    s.blocks.clear();
    s.name = "x";
    auto bytes = nw::controllerSequence(w, s);
    // The one-letter name takes 5 bytes and 8 more come before the blocks, so 105 bytes in all
    // leave 92 for a thousand blocks.
    bytes.resize(4 + 1 + 8 + 100 - 8, 0);
    expectBodyFailure(readNiControllerSequence, v, bytes, "array length exceeds remaining data", 4 + 1 + 8);

    // From 10.2.0.0 a block takes 32 bytes: ten of them do not fit in the 100 bytes left, although ten of
    // the smallest older blocks would.
    s.blockCount = 10;
    bytes = nw::controllerSequence(w, s);
    bytes.resize(4 + 1 + 8 + 100, 0);
    expectBodyFailure(readNiControllerSequence, v, bytes, "array length exceeds remaining data", 4 + 1 + 8);
}

TEST(NifSequences, ManagersAndObjectPalettesReadTheirLinks)
{
    const uint32_t v = nw::usualVersion;
    nw::NifWriter w(v);
    nw::TimeController t;
    // Link 0 is a real link to the first block, unlike -1.
    t.target = 0;
    const auto m = readBody<NiControllerManager>(readNiControllerManager, v,
                                                 nw::controllerManager(w, t, true, {4, 5}, 6));
    EXPECT_TRUE(m.consumed());
    EXPECT_TRUE(m.block->cumulative);
    EXPECT_EQ(m.block->sequences, (std::vector<Link>{4, 5}));
    EXPECT_EQ(m.block->objectPalette, 6);
    EXPECT_EQ(m.block->target, 0);
    // With no sequences the palette link follows the count directly and must still be read.
    const auto none =
        readBody<NiControllerManager>(readNiControllerManager, v, nw::controllerManager(w, t, false, {}, 3));
    EXPECT_TRUE(none.block->sequences.empty());
    EXPECT_EQ(none.block->objectPalette, 3);

    const auto p = readBody<NiDefaultAVObjectPalette>(
        readNiDefaultAVObjectPalette, v, nw::defaultAVObjectPalette(w, 0, {{"Bip01", 1}, {"", 2}}));
    EXPECT_TRUE(p.consumed());
    EXPECT_EQ(p.block->scene, 0);
    ASSERT_EQ(p.block->objects.size(), 2u);
    EXPECT_EQ(p.block->objects[0].name, "Bip01");
    // An entry with an empty name is kept, with its link.
    EXPECT_EQ(p.block->objects[1].name, "");
    EXPECT_EQ(p.block->objects[1].object, 2);
    // Two objects are promised and one is written. It fills 9 bytes, while two need at least 16
    // for their name lengths and links. The 8 is the scene link and the count.
    expectBodyFailure(readNiDefaultAVObjectPalette, v, nw::defaultAVObjectPalette(w, 0, {{"a", 1}}, 2),
                      "array length exceeds remaining data", 8);
}
