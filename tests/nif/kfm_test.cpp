/*
 * Builds small KFM files in memory with the project's writer, parses them with parseKfm and checks
 * both the values read and the text of failures. Except for the test of transition sizes, the
 * tests start from one set of three sequences and change or cut it, so an expected count or offset
 * follows from the fields set just above it. Valid files go through parse(), while broken ones go
 * mainly through expectError(), which compares the whole message with its offset.
 */
#include "kfm_writer.hpp"
#include "nif/kfm.hpp"
#include "nif_fixture.hpp"

#include <fmt/format.h>

using namespace vrn::nif;

namespace {

// Id 1000 is used twice, and transitions name 1020 although no sequence has that id, so a
// successful parse shows that neither case is refused.
nw::KfmFile unitSet(const std::string& version)
{
    nw::KfmFile f;
    f.version = version;
    f.modelPath = "Warrior.nif";
    f.modelRoot = "Scene Root";
    f.defaultSync = 0.25f;
    f.defaultNonSync = 0.5f;
    nw::KfmSequence idle{1000, "Idle", "Warrior_Idle.kf", 0, {}};
    idle.transitions.push_back({1010, 0, 0.3f, {{"end", "start"}}, {}});
    idle.transitions.push_back({1020, 4, 0, {}, {}});
    nw::KfmSequence move{1010, "Move", "Warrior_Move.kf", 1, {}};
    move.transitions.push_back({1000, 3, 0.4f, {}, {{1020, 0.1f}, {1000, 0.2f}}});
    f.sequences = {idle, move, {1000, "Again", "Other.kf", 2, {}}};
    return f;
}

Kfm parse(const nw::Bytes& bytes)
{
    return parseKfm(bytes.data(), bytes.size());
}

// Upper-case hexadecimal without padding, the form the parser's messages use: 36 gives 0x24.
std::string at(uint64_t offset)
{
    return fmt::format(" at offset 0x{:X}", offset);
}

// Compares the full text, so an offset that is one byte out fails. An exception of another type is
// not caught here and fails the test by itself.
void expectError(const nw::Bytes& bytes, const std::string& text)
{
    try {
        parse(bytes);
        ADD_FAILURE() << "expected " << text;
    } catch (const vrn::assets::ParseError& e) {
        EXPECT_EQ(std::string(e.what()), text);
    }
}

} // namespace

TEST(Kfm, BothVersionsReadTheirSequencesAndOnlyTheOlderNamesThem)
{
    for (const std::string version : {"2.0.0.0b", "1.2.4b"}) {
        const Kfm kfm = parse(unitSet(version).bytes());
        EXPECT_EQ(kfm.version, version);
        EXPECT_EQ(kfm.modelPath, "Warrior.nif");
        EXPECT_EQ(kfm.modelRoot, "Scene Root");
        EXPECT_EQ(kfm.defaultSyncDuration, 0.25f);
        EXPECT_EQ(kfm.defaultNonSyncDuration, 0.5f);
        ASSERT_EQ(kfm.sequences.size(), 3u);
        const auto& idle = kfm.sequences[0];
        EXPECT_EQ(idle.id, 1000u);
        // Only the older version names its sequences.
        EXPECT_EQ(kfm.text(idle.name), version == "1.2.4b" ? "Idle" : "");
        EXPECT_EQ(idle.kfFile, "Warrior_Idle.kf");
        const auto transitions = kfm.transitions(idle);
        ASSERT_EQ(transitions.size(), 2u);
        EXPECT_EQ(transitions[0].destination, 1010u);
        EXPECT_EQ(transitions[0].duration, 0.3f);
        const auto pairs = kfm.blendPairs(transitions[0]);
        ASSERT_EQ(pairs.size(), 1u);
        EXPECT_EQ(kfm.text(pairs[0].startKey), "end");
        EXPECT_EQ(kfm.text(pairs[0].targetKey), "start");
        EXPECT_EQ(transitions[1].type, 4u);
        EXPECT_EQ(transitions[1].duration, 0);
        EXPECT_TRUE(kfm.chain(transitions[1]).empty());
        // This transition has a chain and no blend pairs, while idle's first one has a pair and no
        // chain, so mixed-up lists would show.
        const auto chain = kfm.chain(kfm.transitions(kfm.sequences[1])[0]);
        ASSERT_EQ(chain.size(), 2u);
        EXPECT_EQ(chain[0].sequence, 1020u);
        EXPECT_EQ(chain[1].duration, 0.2f);
        EXPECT_EQ(kfm.sequences[1].index, 1u);
    }
}

TEST(Kfm, FindingASequenceGivesTheFirstWithItsIdOrNull)
{
    const Kfm kfm = parse(unitSet("2.0.0.0b").bytes());
    ASSERT_NE(kfm.findSequence(1000), nullptr);
    EXPECT_EQ(kfm.findSequence(1000)->kfFile, "Warrior_Idle.kf"); // the first of two
    EXPECT_EQ(kfm.findSequence(1010)->index, 1u);
    EXPECT_EQ(kfm.findSequence(7), nullptr);
}

TEST(Kfm, DefaultTransitionsTakeEightBytesAndOthersTwenty)
{
    // A default-type transition is its destination and type; type 0 without pairs or chain adds 12 bytes.
    nw::KfmFile f;
    f.sequences = {{1, "", "a.kf", 0, {}}};
    // Measuring against the same file without a transition leaves just the transition's own bytes
    // in the difference.
    const size_t bare = f.bytes().size();
    f.sequences[0].transitions = {{2, 4, 0, {}, {}}};
    EXPECT_EQ(f.bytes().size(), bare + 8);
    Kfm kfm = parse(f.bytes());
    EXPECT_EQ(kfm.transitions(kfm.sequences[0])[0].type, 4u);
    f.sequences[0].transitions = {{2, 0, 1.0f, {}, {}}};
    EXPECT_EQ(f.bytes().size(), bare + 20);
    kfm = parse(f.bytes());
    EXPECT_EQ(kfm.transitions(kfm.sequences[0])[0].duration, 1.0f);
}

TEST(Kfm, DamagedFilesFailWithTheirMessageAndOffset)
{
    auto withLine = [](const std::string& line) {
        nw::Bytes b(line.begin(), line.end());
        b.push_back('\n');
        return b;
    };
    const std::string prefix = ";Gamebryo KFM File Version ";
    // The prefix has 27 characters, so cutting it to 26 drops the closing space. The offset is the
    // position after the line: 26 characters and the newline make 27.
    expectError(withLine(prefix.substr(0, 26)), "not a KFM file" + at(27));
    expectError(withLine("Gamebryo File Format, Version 20.0.0.4"), "not a KFM file" + at(39));
    expectError(withLine(prefix), "unsupported KFM version " + at(28));
    // The carriage return stays part of the version, which is then unknown. 27 + 9 characters and
    // the newline give 37.
    expectError(withLine(prefix + "2.0.0.0b\r"), "unsupported KFM version 2.0.0.0b\r" + at(37));
    expectError(withLine(prefix + "2.0.0.0b"),
                "unexpected end of data" + at(36)); // its marker byte is missing
    // With no newline in 300 bytes, the search for the line's end gives up after 257 instead of
    // running on through the data.
    expectError(nw::Bytes(300, 'x'), "line too long" + at(257));

    auto f = unitSet("2.0.0.0b");
    // Only the start of this message is compared, so the check does not depend on how many bytes
    // come before the changed transition.
    f.sequences[1].transitions[0].type = 6;
    try {
        parse(f.bytes());
        ADD_FAILURE();
    } catch (const vrn::assets::ParseError& e) {
        EXPECT_EQ(std::string(e.what()).rfind("unknown KFM transition type 6 at offset", 0), 0u) << e.what();
    }

    f = unitSet("1.2.4b");
    // Without its closing word the file ends early, and the offset is the end of the data. With
    // the word back and two bytes added, it is the first extra byte.
    f.finalWord = false;
    const auto cut = f.bytes();
    expectError(cut, "unexpected end of data" + at(cut.size()));
    f.finalWord = true;
    f.trailing = {1, 2};
    const auto extra = f.bytes();
    expectError(extra, "2 trailing bytes" + at(extra.size() - 2));

    f = unitSet("2.0.0.0b");
    // Only the 4-byte closing word follows the count, so size minus 4 is the position right after
    // the count: the refusal comes before a sequence is read.
    f.sequenceCount = 1000000;
    f.sequences.clear();
    const auto lie = f.bytes();
    expectError(lie, "array length exceeds remaining data" + at(lie.size() - 4));

    // A named sequence takes at least 20 bytes: 1000 of them do not fit in 16,000.
    f = unitSet("1.2.4b");
    f.sequenceCount = 1000;
    f.sequences.clear();
    f.finalWord = false;
    f.trailing.assign(16000, 0);
    const auto named = f.bytes();
    expectError(named, "array length exceeds remaining data" + at(named.size() - 16000));

    f = unitSet("2.0.0.0b");
    // 37 is the 36-byte version line plus the marker byte. The 4-byte length is read before it is
    // judged, which puts the offset at 41.
    f.modelPath = std::string(1025, 'm');
    expectError(f.bytes(), "string length 1025 too large" + at(37 + 4));
}

TEST(Kfm, TruncatedFilesNeverReadPastTheEnd)
{
    const auto bytes = unitSet("1.2.4b").bytes();
    // The copy holds just the first cut bytes, so the missing rest does not lie behind it in
    // memory. The full length is left out because that file parses.
    for (size_t cut = 0; cut < bytes.size(); ++cut)
        EXPECT_THROW(parse(nw::Bytes(bytes.begin(), bytes.begin() + cut)), vrn::assets::ParseError) << cut;
}
