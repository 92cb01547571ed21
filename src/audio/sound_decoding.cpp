/*
 * Turns sound file bytes into interleaved signed 16-bit samples, choosing the WAVE reader by the
 * file's header and handing the rest to the MP3 decoder. The WAVE path first walks the chunks to
 * collect the format, the coefficients and a view of the data, then runs the decoder for that
 * format, and last trims the result to whole frames. The ADPCM decoders reload their per-channel
 * state from each block's header, so blocks do not depend on one another. Nothing is kept between
 * calls.
 */
#include "audio/sound_decoding.hpp"

#include "platform/warn.hpp"

#include <algorithm>
#include <array>
#include <cstring>

namespace vrn::audio {
namespace {

constexpr uint16_t pcmFormat = 1;
constexpr uint16_t msAdpcmFormat = 2;
constexpr uint16_t imaAdpcmFormat = 17;
constexpr size_t riffHeaderSize = 12;
constexpr size_t chunkHeaderSize = 8;
// readFmt reads up to byte 15 unconditionally, so walkChunks skips a shorter chunk.
constexpr size_t fmtMinSize = 16;
// The pair count stands at byte 20 and the pairs follow from here, four bytes each.
constexpr size_t fmtCoefficientsOffset = 22;
constexpr size_t factMinSize = 4;

// Past this every non-zero code saturates the sample anyway; the bound only keeps a run of large codes
// in a hostile file from growing the step without end.
constexpr int64_t msAdpcmMaxDelta = int64_t{1} << 24;
// Keeps the step from shrinking to zero, which no later multiplication could raise again.
constexpr int64_t msAdpcmMinDelta = 16;
// Factors in 1/256, indexed by the raw code: small magnitudes shrink the step to about 0.9 of
// itself, the largest triple it or more than double it.
constexpr std::array<int32_t, 16> msAdpcmAdaptation = {230, 230, 230, 230, 307, 409, 512, 614,
                                                       768, 614, 512, 409, 307, 230, 230, 230};

// Step sizes by index, each roughly a tenth larger than the one before once past the smallest.
constexpr std::array<int32_t, 89> imaSteps = {
    7,    8,     9,     10,    11,    12,    13,    14,    16,    17,    19,    21,    23,    25,   28,
    31,   34,    37,    41,    45,    50,    55,    60,    66,    73,    80,    88,    97,    107,  118,
    130,  143,   157,   173,   190,   209,   230,   253,   279,   307,   337,   371,   408,   449,  494,
    544,  598,   658,   724,   796,   876,   963,   1060,  1166,  1282,  1411,  1552,  1707,  1878, 2066,
    2272, 2499,  2749,  3024,  3327,  3660,  4026,  4428,  4871,  5358,  5894,  6484,  7132,  7845, 8630,
    9493, 10442, 11487, 12635, 13899, 15289, 16818, 18500, 20350, 22385, 24623, 27086, 29794, 32767};
// Indexed by the whole code; the two halves are equal because bit 8 is only the sign. Small
// differences lower the step index by one, large ones raise it by up to eight.
constexpr std::array<int32_t, 16> imaIndexSteps = {-1, -1, -1, -1, 2, 4, 6, 8, -1, -1, -1, -1, 2, 4, 6, 8};
constexpr int32_t imaMaxIndex = 88;

// Built from single bytes, so neither the alignment of the pointer nor the byte order of the
// machine matters.
uint16_t u16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | p[1] << 8);
}

// Reinterprets the same 16 bits as signed: FF FF reads as 65535 and becomes -1.
int16_t s16(const uint8_t* p)
{
    return static_cast<int16_t>(u16(p));
}

uint32_t u32(const uint8_t* p)
{
    // Each byte is widened before shifting, since a top byte of 0x80 or more shifted as int would
    // reach the sign bit.
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 |
           static_cast<uint32_t>(p[2]) << 16 | static_cast<uint32_t>(p[3]) << 24;
}

int16_t clampSample(int64_t value)
{
    return static_cast<int16_t>(std::clamp<int64_t>(value, -32768, 32767));
}

std::optional<Pcm> fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

// What the chunk walk found. The data member is a view into the caller's bytes, so it must not
// outlive them.
struct WaveChunks
{
    uint16_t format = 0;
    uint16_t channels = 0;
    uint32_t sampleRate = 0;
    uint16_t blockSize = 0;
    uint16_t bitsPerSample = 0;
    std::vector<std::pair<int16_t, int16_t>> coefficients;
    // Frames per channel by the fact chunk; zero also stands for no such chunk.
    uint32_t factFrames = 0;
    std::span<const uint8_t> data;
    bool hasData = false;
};

void readFmt(std::span<const uint8_t> chunk, WaveChunks& wave)
{
    const uint8_t* p = chunk.data();
    wave.format = u16(p);
    wave.channels = u16(p + 2);
    wave.sampleRate = u32(p + 4);
    wave.blockSize = u16(p + 12);
    wave.bitsPerSample = u16(p + 14);
    // A later fmt chunk replaces an earlier one, so its pairs must not pile up on the old ones.
    wave.coefficients.clear();
    if (wave.format != msAdpcmFormat || chunk.size() < fmtCoefficientsOffset)
        return;
    const size_t declared = u16(p + 20);
    // Limits the declared count to the pairs really present: a 50-byte chunk holds (50 - 22) / 4 =
    // 7, whatever it declares.
    const size_t fitting = (chunk.size() - fmtCoefficientsOffset) / 4;
    for (size_t i = 0; i < std::min(declared, fitting); ++i) {
        const uint8_t* pair = p + fmtCoefficientsOffset + i * 4;
        wave.coefficients.emplace_back(s16(pair), s16(pair + 2));
    }
}

// A chunk's bytes are what it declares or what the file still holds, whichever is less; sizes are added
// in 64 bits, so a declared size of 0xFFFFFFFF simply ends the walk.
WaveChunks walkChunks(std::span<const uint8_t> bytes)
{
    WaveChunks wave;
    uint64_t offset = riffHeaderSize;
    // Since the header fits, start is at most the file size and the subtraction below cannot wrap.
    while (offset + chunkHeaderSize <= bytes.size()) {
        const uint8_t* header = bytes.data() + offset;
        const uint64_t declared = u32(header + 4);
        const uint64_t start = offset + chunkHeaderSize;
        const std::span<const uint8_t> chunk = bytes.subspan(start, std::min(declared, bytes.size() - start));
        if (std::memcmp(header, "fmt ", 4) == 0 && chunk.size() >= fmtMinSize) {
            readFmt(chunk, wave);
        } else if (std::memcmp(header, "fact", 4) == 0 && chunk.size() >= factMinSize) {
            wave.factFrames = u32(chunk.data());
        } else if (std::memcmp(header, "data", 4) == 0) {
            wave.data = chunk;
            wave.hasData = true;
        }
        // Chunks are padded to an even length: a declared size of 5 moves on by 6. The declared
        // size is used, not the clipped one, so a truncated chunk ends the loop.
        offset = start + declared + (declared & 1);
    }
    return wave;
}

void decodePcm16(std::span<const uint8_t> data, std::vector<int16_t>& samples)
{
    // An odd last byte is dropped.
    samples.resize(data.size() / 2);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = s16(data.data() + i * 2);
}

void decodePcm8(std::span<const uint8_t> data, std::vector<int16_t>& samples)
{
    samples.resize(data.size());
    // 8-bit WAVE samples are unsigned around 128: 0 becomes -32768, 128 becomes 0 and 255 becomes
    // 32512.
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = static_cast<int16_t>((data[i] - 128) * 256);
}

// Running state of one IMA channel; index stays within 0 to 88, so the table lookup needs no
// check.
struct ImaChannel
{
    int32_t predictor = 0;
    int32_t index = 0;

    // Bits 1, 2 and 4 add a quarter, a half and the whole of the step to a base of one eighth; bit
    // 8 subtracts the sum. From predictor 0 and index 0 the step is 7, so code 7 gives 0 + 1 + 3 +
    // 7 = 11 and moves the index to 8; code 15 gives -11.
    int16_t decode(uint8_t code)
    {
        const int32_t step = imaSteps[static_cast<size_t>(index)];
        int32_t difference = step >> 3;
        if (code & 1)
            difference += step >> 2;
        if (code & 2)
            difference += step >> 1;
        if (code & 4)
            difference += step;
        predictor = clampSample(code & 8 ? predictor - difference : predictor + difference);
        index = std::clamp(index + imaIndexSteps[code], 0, imaMaxIndex);
        return static_cast<int16_t>(predictor);
    }
};

// Running state of one Microsoft ADPCM channel; sample1 is the newest sample and sample2 the one
// before it.
struct MsChannel
{
    int32_t coefficient1 = 0;
    int32_t coefficient2 = 0;
    int64_t delta = 0;
    int32_t sample1 = 0;
    int32_t sample2 = 0;

    // 64-bit products: two samples times two coefficients can reach 2^31.
    int16_t decode(uint8_t code)
    {
        // The coefficients are in 1/256, so the pair 256 and 0 predicts the last sample again.
        // With that pair, sample1 at 100 and delta 16, code 2 gives 100 + 2 × 16 = 132.
        const int64_t prediction = (int64_t{sample1} * coefficient1 + int64_t{sample2} * coefficient2) / 256;
        // Codes 8 to 15 stand for -8 to -1.
        const int64_t signedCode = code >= 8 ? code - 16 : code;
        const int16_t value = clampSample(prediction + signedCode * delta);
        sample2 = sample1;
        sample1 = value;
        // Adapted after use, so a code changes the step of the next sample and not its own.
        delta = std::clamp(delta * msAdpcmAdaptation[code] / 256, msAdpcmMinDelta, msAdpcmMaxDelta);
        return value;
    }
};

} // namespace

void decodeImaAdpcm(std::span<const uint8_t> data, int channels, uint32_t blockSize,
                    std::vector<int16_t>& samples)
{
    const size_t headerSize = 4 * static_cast<size_t>(channels);
    // A block size above the header size is also what makes the loop advance and leaves room for
    // codes in a full block.
    if (channels < 1 || channels > 2 || blockSize <= headerSize || data.size() < headerSize)
        return;
    std::array<ImaChannel, 2> state;
    for (size_t blockStart = 0; blockStart + headerSize <= data.size(); blockStart += blockSize) {
        // The last block may be short; it is decoded as far as its whole groups go.
        const std::span<const uint8_t> block =
            data.subspan(blockStart, std::min<size_t>(blockSize, data.size() - blockStart));
        for (int c = 0; c < channels; ++c) {
            const uint8_t* header = block.data() + 4 * c;
            // Each channel has four header bytes: the first sample, the step index and one byte
            // left unread. The index is capped because it comes from the file.
            state[c].predictor = s16(header);
            state[c].index = std::min<int32_t>(header[2], imaMaxIndex);
            samples.push_back(static_cast<int16_t>(state[c].predictor));
        }
        const size_t groupSize = 4 * static_cast<size_t>(channels);
        // An incomplete trailing group is dropped, as it would not serve all channels equally.
        const size_t groups = (block.size() - headerSize) / groupSize;
        for (size_t g = 0; g < groups; ++g) {
            const uint8_t* group = block.data() + headerSize + g * groupSize;
            const size_t first = samples.size();
            samples.resize(first + 8 * static_cast<size_t>(channels));
            for (int c = 0; c < channels; ++c) {
                for (int j = 0; j < 8; ++j) {
                    // A group holds four bytes, or eight codes, for one channel and then for the
                    // other, low half of each byte first. In stereo, channel 1's code j = 3 is the
                    // high half of byte 4 + 1 = 5 and lands at first + 3 × 2 + 1 = first + 7.
                    const uint8_t byte = group[4 * c + j / 2];
                    const uint8_t code = j % 2 == 0 ? byte & 0x0F : byte >> 4;
                    samples[first + static_cast<size_t>(j * channels + c)] = state[c].decode(code);
                }
            }
        }
    }
}

void decodeMsAdpcm(std::span<const uint8_t> data, int channels, uint32_t blockSize,
                   std::span<const std::pair<int16_t, int16_t>> coefficients, std::vector<int16_t>& samples)
{
    // Per channel one byte for the pair number and two each for delta, sample1 and sample2; each
    // field is stored for all channels before the next begins.
    const size_t headerSize = 7 * static_cast<size_t>(channels);
    if (channels < 1 || channels > 2 || blockSize <= headerSize || coefficients.empty())
        return;
    std::array<MsChannel, 2> state;
    for (size_t blockStart = 0; blockStart + headerSize <= data.size(); blockStart += blockSize) {
        const std::span<const uint8_t> block =
            data.subspan(blockStart, std::min<size_t>(blockSize, data.size() - blockStart));
        const uint8_t* p = block.data();
        for (int c = 0; c < channels; ++c) {
            // A pair number past the table uses the last pair; the table is known not to be empty
            // here.
            const auto& pair = coefficients[std::min<size_t>(p[c], coefficients.size() - 1)];
            state[c].coefficient1 = pair.first;
            state[c].coefficient2 = pair.second;
            state[c].delta = s16(p + channels + 2 * c);
            state[c].sample1 = s16(p + 3 * channels + 2 * c);
            state[c].sample2 = s16(p + 5 * channels + 2 * c);
        }
        // The header's two samples are output too, the older first, to keep them in time order.
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(state[c].sample2));
        for (int c = 0; c < channels; ++c)
            samples.push_back(static_cast<int16_t>(state[c].sample1));
        // Starts on the last channel so that the first code goes to channel 0. High half first,
        // the codes alternate between channels in stereo and stay on channel 0 in mono.
        int channel = channels - 1;
        for (size_t i = headerSize; i < block.size(); ++i) {
            for (const uint8_t code :
                 {static_cast<uint8_t>(block[i] >> 4), static_cast<uint8_t>(block[i] & 0x0F)}) {
                channel = (channel + 1) % channels;
                samples.push_back(state[channel].decode(code));
            }
        }
    }
}

std::optional<Pcm> decodeWave(std::span<const uint8_t> bytes, std::string* error)
{
    if (bytes.size() < riffHeaderSize || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0)
        return fail(error, "not a WAVE file");
    const WaveChunks wave = walkChunks(bytes);
    // Also guarantees a non-zero channel count for the remainder taken below.
    if (wave.channels < 1 || wave.channels > 2 || wave.sampleRate == 0 || !wave.hasData || wave.data.empty())
        return fail(error, "no sound in the WAVE file");

    Pcm pcm;
    switch (wave.format) {
    case pcmFormat:
        if (wave.bitsPerSample == 16)
            decodePcm16(wave.data, pcm.samples);
        else if (wave.bitsPerSample == 8)
            decodePcm8(wave.data, pcm.samples);
        else
            return fail(error, "unsupported PCM sample size");
        break;
    case msAdpcmFormat:
        decodeMsAdpcm(wave.data, wave.channels, wave.blockSize, wave.coefficients, pcm.samples);
        break;
    case imaAdpcmFormat:
        decodeImaAdpcm(wave.data, wave.channels, wave.blockSize, pcm.samples);
        break;
    default:
        return fail(error, "unsupported WAVE format");
    }
    // Drops a trailing partial frame, so the count is a multiple of the channels as Pcm requires.
    size_t keep = pcm.samples.size() - pcm.samples.size() % wave.channels;
    // The fact chunk tells how much of the last ADPCM block is padding.
    if (wave.format != pcmFormat && wave.factFrames != 0)
        keep = std::min<uint64_t>(keep, uint64_t{wave.channels} * wave.factFrames);
    pcm.samples.resize(keep);
    // Capped because the file's rate is unsigned and Pcm holds a signed one.
    pcm.sampleRate = static_cast<int32_t>(std::min<uint32_t>(wave.sampleRate, INT32_MAX));
    pcm.channels = wave.channels;
    return pcm;
}

std::shared_ptr<const Pcm> decodeSound(std::span<const uint8_t> bytes, const std::string& name)
{
    std::string error;
    // Tests the header itself, so a damaged WAVE reports its own reason instead of being tried as
    // an MP3.
    const bool wave = bytes.size() >= riffHeaderSize && std::memcmp(bytes.data(), "RIFF", 4) == 0 &&
                      std::memcmp(bytes.data() + 8, "WAVE", 4) == 0;
    std::optional<Pcm> pcm = wave ? decodeWave(bytes, &error) : decodeMp3(bytes, &error);
    if (!pcm) {
        vrn::platform::warn("sound {}: {}", name, error);
        return nullptr;
    }
    return std::make_shared<const Pcm>(std::move(*pcm));
}

} // namespace vrn::audio
