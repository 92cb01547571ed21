/*
 * Checks the WAVE, IMA ADPCM, Microsoft ADPCM and MP3 decoders against input whose correct output
 * is known. Two small encoders turn a sine into ADPCM blocks, so that the decoded samples can be
 * held against that sine. The block decoders append to a vector the caller owns, which is why
 * tests clear it between calls. Files of the sample game are judged by length and measured pitch
 * through decodeSound, which returns null and prints the reason where the lower decoders fill in
 * an error string.
 */
#include "audio/sound_decoding.hpp"
#include "wave_bytes.hpp"

#include <algorithm>
#include <array>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>

using vrn::audio::decodeImaAdpcm;
using vrn::audio::decodeMp3;
using vrn::audio::decodeMsAdpcm;
using vrn::audio::decodeWave;
using vrn::audio::Pcm;
using namespace vrn::test;

namespace {

// Indexed 0 to 88. Moving the index by 8 roughly doubles the step: entry 60 is 2272 and entry 68
// is 4871.
constexpr std::array<int32_t, 89> imaSteps = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};

std::vector<int16_t> sine(size_t count, double period, double amplitude)
{
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = static_cast<int16_t>(
            std::lround(amplitude * std::sin(2 * M_PI * static_cast<double>(i) / period)));
    return out;
}

// A plain IMA ADPCM encoder, mono, as the format's description gives it: one block, header then codes.
std::vector<uint8_t> imaEncodeBlock(const std::vector<int16_t>& samples, uint8_t startIndex = 0)
{
    std::vector<uint8_t> block;
    putU16(block, static_cast<uint16_t>(samples[0]));
    block.push_back(startIndex);
    block.push_back(0);
    int predictor = samples[0];
    int index = startIndex;
    std::vector<uint8_t> codes;
    for (size_t i = 1; i < samples.size(); ++i) {
        const int step = imaSteps[static_cast<size_t>(index)];
        int diff = samples[i] - predictor;
        uint8_t code = 0;
        if (diff < 0) {
            code = 8;
            diff = -diff;
        }
        int delta = step >> 3;
        // Three magnitude bits by successive subtraction, while delta adds up what the decoder
        // will apply, rounding included. With step 16 and difference 20: bit 4 leaves 4, bit 2 is
        // skipped since 4 < 8, bit 1 is set, giving code 5 and delta 2 + 16 + 4 = 22.
        if (diff >= step) {
            code |= 4;
            diff -= step;
            delta += step;
        }
        if (diff >= step / 2) {
            code |= 2;
            diff -= step / 2;
            delta += step / 2;
        }
        if (diff >= step / 4) {
            code |= 1;
            delta += step / 4;
        }
        // Carries on from the decoder's value instead of the true sample, so the error of one code
        // is corrected by the next rather than piling up.
        predictor = std::clamp(code & 8 ? predictor - delta : predictor + delta, -32768, 32767);
        static constexpr int indexSteps[8] = {-1, -1, -1, -1, 2, 4, 6, 8};
        index = std::clamp(index + indexSteps[code & 7], 0, 88);
        codes.push_back(code);
    }
    for (size_t i = 0; i + 1 < codes.size(); i += 2)
        block.push_back(static_cast<uint8_t>(codes[i] | codes[i + 1] << 4));
    return block;
}

// A plain Microsoft ADPCM encoder, mono, with the one coefficient pair (256, 0): each sample predicted
// from the one before.
std::vector<uint8_t> msEncodeBlock(const std::vector<int16_t>& samples)
{
    static constexpr int adaptation[16] = {230, 230, 230, 230, 307, 409, 512, 614,
                                           768, 614, 512, 409, 307, 230, 230, 230};
    // Header of 7 bytes: pair number 0, the step, then the newer sample before the older one. The
    // input must therefore hold at least two samples.
    std::vector<uint8_t> block = {0};
    int delta = 16;
    putU16(block, static_cast<uint16_t>(delta));
    putU16(block, static_cast<uint16_t>(samples[1]));
    putU16(block, static_cast<uint16_t>(samples[0]));
    int previous = samples[1];
    std::vector<uint8_t> codes;
    for (size_t i = 2; i < samples.size(); ++i) {
        const int code =
            std::clamp(static_cast<int>(std::lround(double(samples[i] - previous) / delta)), -8, 7);
        previous = std::clamp(previous + code * delta, -32768, 32767);
        // Small codes shrink the step, large ones grow it: from 16, code 7 gives 16 * 614 / 256 =
        // 38, while code 0 gives 14 and is held at 16. The mask turns code -1 into entry 15.
        delta = std::max(16, delta * adaptation[code & 15] / 256);
        codes.push_back(static_cast<uint8_t>(code & 15));
    }
    // The earlier code goes in the high nibble, the reverse of the IMA order above.
    for (size_t i = 0; i + 1 < codes.size(); i += 2)
        block.push_back(static_cast<uint8_t>(codes[i] << 4 | codes[i + 1]));
    return block;
}

int maxDifference(std::span<const int16_t> a, std::span<const int16_t> b)
{
    int worst = 0;
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        worst = std::max(worst, std::abs(a[i] - b[i]));
    return worst;
}

// Upward zero crossings of channel 0 per second between 1/8 and 5/8 of the clip (the sample tones fade
// in and out): the tone's frequency.
double frequency(const Pcm& pcm)
{
    const size_t frames = pcm.samples.size() / pcm.channels;
    int crossings = 0;
    // Counts a move from below zero to zero or above, so a period scores once. For 5512 frames at
    // 22050 Hz the window is 2756 frames, an eighth of a second, so one crossing is worth 8 Hz,
    // inside the 5 % that a 220 Hz tone is allowed.
    for (size_t i = frames / 8 + 1; i < frames * 5 / 8; ++i)
        crossings += pcm.samples[(i - 1) * pcm.channels] < 0 && pcm.samples[i * pcm.channels] >= 0;
    return crossings * double(pcm.sampleRate) / double(frames / 2);
}

std::vector<uint8_t> readSample(const std::string& relative)
{
    std::ifstream in(std::filesystem::path(VRN_SAMPLE_GAME) / relative, std::ios::binary);
    return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
}

std::optional<Pcm> decode(const std::vector<uint8_t>& bytes, std::string& error)
{
    return decodeWave(bytes, &error);
}

} // namespace

TEST(WaveDecoding, PcmSamplesKeepWholeFramesAndMapEightBitToSixteen)
{
    std::string error;
    const auto eight = decode(riffWave({fmtChunk(1, 1, 8000, 1, 8), {"data", {0, 128, 255}}}), error);
    ASSERT_TRUE(eight) << error;
    // Eight-bit WAVE samples are unsigned around 128: (0 - 128) * 256 = -32768 and (255 - 128) *
    // 256 = 32512.
    EXPECT_EQ(eight->samples, (std::vector<int16_t>{-32768, 0, 32512}));

    const auto odd = decode(riffWave({fmtChunk(1, 1, 8000, 2, 16), {"data", {1, 0, 2, 0, 3}}}), error);
    ASSERT_TRUE(odd);
    EXPECT_EQ(odd->samples, (std::vector<int16_t>{1, 2}));

    // Five samples over two channels: the fifth has no partner and is left out, as was the half
    // sample in the case before.
    const auto stereo = decode(pcm16Wave({1, 2, 3, 4, 5}, 2, 44100), error);
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->samples, (std::vector<int16_t>{1, 2, 3, 4}));
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->sampleRate, 44100);
}

// A chunk's third value replaces the size written to the file while its bytes stay as given.
// 0xFFFFFFFF is a harsh case: adding a header or pad byte to it in 32 bits would wrap round to a
// small offset.
TEST(WaveDecoding, ChunksAreWalkedByDeclaredSizeWithPadAndCutToTheFile)
{
    std::string error;
    // An odd chunk before the data: the data is found after its pad byte.
    const auto padded =
        decode(riffWave({{"junk", {9, 9, 9}}, fmtChunk(1, 1, 8000, 2, 16), {"data", {7, 0}}}), error);
    ASSERT_TRUE(padded) << error;
    EXPECT_EQ(padded->samples, (std::vector<int16_t>{7}));

    // A data chunk that claims 4 GiB keeps what the file holds.
    const auto huge =
        decode(riffWave({fmtChunk(1, 1, 8000, 2, 16), {"data", {1, 0, 2, 0}, 0xFFFFFFFF}}), error);
    ASSERT_TRUE(huge) << error;
    EXPECT_EQ(huge->samples, (std::vector<int16_t>{1, 2}));

    // A chunk that claims 4 GiB before the data ends the walk: nothing after it is seen.
    const auto hidden = decode(
        riffWave({fmtChunk(1, 1, 8000, 2, 16), {"junk", {0, 0}, 0xFFFFFFFF}, {"data", {1, 0}}}), error);
    EXPECT_FALSE(hidden);
    EXPECT_EQ(error, "no sound in the WAVE file");

    // The last fmt chunk counts.
    const auto last =
        decode(riffWave({fmtChunk(1, 1, 8000, 2, 16), fmtChunk(1, 1, 11025, 1, 8), {"data", {128}}}), error);
    ASSERT_TRUE(last);
    EXPECT_EQ(last->sampleRate, 11025);
    EXPECT_EQ(last->samples, (std::vector<int16_t>{0}));
}

TEST(WaveDecoding, BadFilesGiveTheirReason)
{
    const std::vector<uint8_t> data = {0, 0, 0, 0};
    // Two fail on the RIFF header, five lack a usable format or data, and the last two are well
    // formed but in a sample size or format that is not decoded.
    const struct
    {
        std::vector<uint8_t> bytes;
        const char* reason;
    } cases[] = {
        {{'R', 'I', 'F', 'F'}, "not a WAVE file"},
        {{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'A', 'V', 'I', ' '}, "not a WAVE file"},
        {riffWave({fmtChunk(1, 3, 8000, 6, 16), {"data", data}}), "no sound in the WAVE file"},
        {riffWave({fmtChunk(1, 1, 0, 2, 16), {"data", data}}), "no sound in the WAVE file"},
        {riffWave({fmtChunk(1, 1, 8000, 2, 16)}), "no sound in the WAVE file"},
        {riffWave({fmtChunk(1, 1, 8000, 2, 16), {"data", {}}}), "no sound in the WAVE file"},
        {riffWave({{"fmt ", {1, 0, 1, 0}}, {"data", data}}), "no sound in the WAVE file"},
        {riffWave({fmtChunk(1, 1, 8000, 3, 24), {"data", data}}), "unsupported PCM sample size"},
        {riffWave({fmtChunk(3, 1, 8000, 4, 32), {"data", data}}), "unsupported WAVE format"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(decodeWave(c.bytes, &error));
        EXPECT_EQ(error, c.reason);
        EXPECT_FALSE(decodeWave(c.bytes, nullptr));
    }
}

TEST(ImaAdpcm, DecodesWhatAPlainEncoderMadeBlockByBlock)
{
    // Start index 60 gives a step large enough to follow the tone from its first move: the second
    // sample is 4592 and code 7 reaches 284 + 2272 + 1136 + 568 = 4260. From index 0 the first
    // move could be 11 at most.
    const std::vector<int16_t> tone = sine(65, 16.0, 12000.0);
    std::vector<uint8_t> data = imaEncodeBlock(tone, 60);
    ASSERT_EQ(data.size(), 4u + 32u);
    data.insert(data.end(), data.begin(), data.end()); // two identical blocks
    std::vector<int16_t> samples;
    decodeImaAdpcm(data, 1, 36, samples);
    ASSERT_EQ(samples.size(), 130u);
    EXPECT_LT(maxDifference(std::span(samples).first(65), tone), 1200);
    // Equal halves show that predictor and step index are reloaded from the block header and not
    // carried over.
    EXPECT_TRUE(std::equal(samples.begin(), samples.begin() + 65, samples.begin() + 65));
}

TEST(ImaAdpcm, TheFactChunkAndACutBlockLimitTheSamplesAndAStepIndexPastTheTableDecodesAsItsLast)
{
    std::string error;
    // A 20-byte block holds 1 + 8 x 4 samples; the fact chunk cuts the second block's padding.
    Chunk fact{"fact", {}};
    putU32(fact.bytes, 50);
    std::vector<uint8_t> blocks(40, 0x11);
    const auto cut = decode(riffWave({fmtChunk(17, 1, 8000, 20, 4), fact, {"data", blocks}}), error);
    ASSERT_TRUE(cut) << error;
    EXPECT_EQ(cut->samples.size(), 50u);
    const auto whole = decode(riffWave({fmtChunk(17, 1, 8000, 20, 4), {"data", blocks}}), error);
    ASSERT_TRUE(whole);
    EXPECT_EQ(whole->samples.size(), 66u);

    // A truncated last block gives the groups its bytes hold; a stereo block interleaves 8 codes a channel.
    std::vector<int16_t> samples;
    // 33 bytes are one full block plus 13: a 4-byte header, two 4-byte groups of 8 codes, and one
    // byte over that fills no group and is dropped.
    decodeImaAdpcm(std::span(blocks).first(33), 1, 20, samples);
    EXPECT_EQ(samples.size(), 33u + 1u + 8u * 2u);
    samples.clear();
    // Two 4-byte headers start the channels at 0x0010 = 16 and 0xFFF0 = -16; four code bytes for
    // each channel follow. Nibble 7 is the largest rise and F the largest fall, so mixing up the
    // channels would break the strict climb on the left and the fall on the right.
    std::vector<uint8_t> stereo = {0x10, 0,    0,    0,    0xF0, 0xFF, 0,    0,
                                   0x77, 0x77, 0x77, 0x77, 0xFF, 0xFF, 0xFF, 0xFF};
    decodeImaAdpcm(stereo, 2, 16, samples);
    ASSERT_EQ(samples.size(), 18u);
    EXPECT_EQ(samples[0], 16);
    EXPECT_EQ(samples[1], -16);
    for (size_t j = 1; j < 9; ++j) {
        EXPECT_GT(samples[2 * j], samples[2 * j - 2]);
        EXPECT_LT(samples[2 * j + 1], samples[2 * j - 1]);
    }

    // A step index beyond the table decodes as the last entry.
    std::vector<uint8_t> high = {0, 0, 200, 0, 0x77, 0x77, 0x77, 0x77};
    std::vector<uint8_t> top = {0, 0, 88, 0, 0x77, 0x77, 0x77, 0x77};
    std::vector<int16_t> fromHigh, fromTop;
    decodeImaAdpcm(high, 1, 8, fromHigh);
    decodeImaAdpcm(top, 1, 8, fromTop);
    EXPECT_EQ(fromHigh, fromTop);
    EXPECT_EQ(fromHigh.back(), 32767);
}

TEST(MsAdpcm, DecodesWhatAPlainEncoderMadeStartingWithTheHeaderSamples)
{
    const std::vector<int16_t> tone = sine(202, 25.0, 9000.0);
    const std::vector<uint8_t> block = msEncodeBlock(tone);
    Chunk fact{"fact", {}};
    putU32(fact.bytes, 202);
    std::string error;
    const auto pcm = decode(
        riffWave({fmtChunk(2, 1, 22050, static_cast<uint16_t>(block.size()), 4, {{256, 0}, {512, -256}}),
                  fact,
                  {"data", block}}),
        error);
    ASSERT_TRUE(pcm) << error;
    ASSERT_EQ(pcm->samples.size(), 202u);
    EXPECT_EQ(pcm->samples[0], tone[0]);
    EXPECT_EQ(pcm->samples[1], tone[1]);
    // The encoder starts with the smallest step: judge it once the step has caught up with the tone.
    EXPECT_LT(maxDifference(std::span(pcm->samples).subspan(20), std::span(tone).subspan(20)), 1500);
}

TEST(MsAdpcm, MaximalCodesSaturateWithoutOverflowAndTruncatedBlocksKeepTheirSamples)
{
    // Header: predictor 0 (the pair 32767, 32767), delta 32767, samples 32767; then a long run of +7 and
    // -8 codes, which grow the step by 3 on every code.
    std::vector<uint8_t> block = {0, 0xFF, 0x7F, 0xFF, 0x7F, 0xFF, 0x7F};
    block.insert(block.end(), 200, 0x77);
    block.insert(block.end(), 200, 0x88);
    const std::vector<std::pair<int16_t, int16_t>> pairs = {{32767, 32767}};
    std::vector<int16_t> samples;
    // Sample 400 is still on the rising run, which ends at 401. Turning round is the hard part:
    // two samples of 32767 through this pair predict about 8.4 million, so -8 times the step must
    // outweigh that, which takes a step of about a million. The step more than doubles on each
    // code, so it has to be bounded, but not below that.
    decodeMsAdpcm(block, 1, static_cast<uint32_t>(block.size()), pairs, samples);
    ASSERT_EQ(samples.size(), 2u + 800u);
    EXPECT_EQ(samples[400], 32767);
    EXPECT_EQ(samples.back(), -32768);

    // Stereo: codes alternate between the channels, and a cut block decodes as far as it goes.
    std::vector<uint8_t> stereo = {0, 0, 16, 0, 16, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0x1F, 0x1F, 0x1F};
    samples.clear();
    decodeMsAdpcm(stereo, 2, 64, std::span(pairs).first(1), samples);
    ASSERT_EQ(samples.size(), 4u + 6u);
    EXPECT_GT(samples[4], 0);
    EXPECT_LT(samples[5], 0);

    // Without coefficient pairs, or with a block too small for its header, nothing is decoded.
    samples.clear();
    // Seven bytes are the mono header with no code byte behind it, and even its two samples are
    // not output. The second call has codes but no pair to predict with.
    decodeMsAdpcm(block, 1, 7, pairs, samples);
    decodeMsAdpcm(block, 1, 64, {}, samples);
    EXPECT_TRUE(samples.empty());
}

TEST(SampleSounds, EachKindDecodesToItsTone)
{
    const struct
    {
        const char* file;
        int32_t rate;
        uint16_t channels;
        size_t frames;
        double hertz;
    } cases[] = {
        {"Assets/Sounds/Interface/Alert.wav", 22050, 2, 6615, 660.0},
        {"Assets/Sounds/Units/Sword-000.wav", 22050, 1, 5512, 220.0},
        {"Assets/Sounds/Units/Sword-001.wav", 22050, 1, 5512, 247.0},
        {"Assets/Music/Stone1.mp3", 22050, 1, 88200, 196.0},
        {"Assets/Music/Bronze1.mp3", 22050, 1, 88200, 247.0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const auto pcm = vrn::audio::decodeSound(readSample(c.file), c.file);
        ASSERT_TRUE(pcm);
        EXPECT_EQ(pcm->sampleRate, c.rate);
        EXPECT_EQ(pcm->channels, c.channels);
        // MP3 frames may add up to an encoder delay and a frame of padding where gapless data is absent.
        const size_t frames = pcm->samples.size() / pcm->channels;
        // The same bounds serve WAVE and MP3: for Stone1 they allow 87048 to 91033 frames.
        EXPECT_GE(frames + 1152, c.frames);
        EXPECT_LE(frames, c.frames + 2 * 1152 + 529);
        EXPECT_NEAR(frequency(*pcm), c.hertz, c.hertz * 0.05);
    }
}

TEST(Mp3Decoding, OtherBytesAreNotAnMp3)
{
    // The run of 0xFF bytes looks like frame sync throughout but is no valid frame header. The
    // RIFF text is given its length, since its zero bytes would otherwise end the string.
    for (const std::string& text : {std::string("hello, world"), std::string(), std::string(4096, '\xFF'),
                                    std::string("RIFF\0\0\0\0WAVX", 12)}) {
        std::string error;
        const std::vector<uint8_t> bytes(text.begin(), text.end());
        EXPECT_FALSE(decodeMp3(bytes, &error));
        EXPECT_EQ(error, "not an MP3");
    }
    // A real MP3 cut in the middle decodes the frames it holds.
    const std::vector<uint8_t> mp3 = readSample("Assets/Music/Stone2.mp3");
    std::string error;
    const auto half = decodeMp3(std::span(mp3).first(mp3.size() / 2), &error);
    ASSERT_TRUE(half) << error;
    EXPECT_GT(half->samples.size(), 30000u);
    EXPECT_LT(half->samples.size(), 60000u);
}

TEST(SoundDecoding, FailuresPrintOneLineAndGiveNull)
{
    // decodeSound takes no error pointer, so the printed line carries the reason. Bytes that are
    // not a WAVE file are reported as not an MP3, whatever the name's extension says.
    testing::internal::CaptureStderr();
    const std::string text = "not a sound";
    EXPECT_EQ(vrn::audio::decodeSound(std::vector<uint8_t>(text.begin(), text.end()), "Sounds/Foo.ogg"),
              nullptr);
    EXPECT_EQ(
        vrn::audio::decodeSound(riffWave({fmtChunk(3, 1, 8000, 4, 32), {"data", {0, 0, 0, 0}}}), "x.wav"),
        nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "[vrncore] sound Sounds/Foo.ogg: not an MP3\n[vrncore] sound x.wav: unsupported WAVE format\n");
}
