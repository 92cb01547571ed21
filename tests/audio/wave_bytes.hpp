/*
 * Builds WAVE files in memory, writing every number in little-endian order whatever the host's own
 * byte order. fmtChunk fills the format chunk, riffWave joins chunks behind the RIFF header, and
 * pcm16Wave does both for plain 16-bit samples. No value is checked, so a test can also build a
 * malformed file.
 */
#pragma once
// WAVE files built in memory for the decoder and sound-service tests.
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace vrn::test {

// Bits above the low 16 are dropped: 0x12345 is written as 45 23.
inline void putU16(std::vector<uint8_t>& out, uint32_t value)
{
    out.push_back(static_cast<uint8_t>(value));
    out.push_back(static_cast<uint8_t>(value >> 8));
}

inline void putU32(std::vector<uint8_t>& out, uint32_t value)
{
    putU16(out, value & 0xFFFF);
    putU16(out, value >> 16);
}

struct Chunk
{
    Chunk(std::string id, std::vector<uint8_t> bytes, std::optional<uint32_t> declaredSize = std::nullopt)
        : id(std::move(id)), bytes(std::move(bytes)), declaredSize(declaredSize)
    {}

    std::string id;
    std::vector<uint8_t> bytes;
    std::optional<uint32_t> declaredSize; // none: the real size
};

// RIFF/WAVE around the chunks; odd chunks get their pad byte.
inline std::vector<uint8_t> riffWave(const std::vector<Chunk>& chunks)
{
    std::vector<uint8_t> body = {'W', 'A', 'V', 'E'};
    for (const Chunk& chunk : chunks) {
        body.insert(body.end(), chunk.id.begin(), chunk.id.end());
        // A declared size changes this field alone; the bytes and the pad below still follow the
        // real size.
        putU32(body, chunk.declaredSize.value_or(static_cast<uint32_t>(chunk.bytes.size())));
        body.insert(body.end(), chunk.bytes.begin(), chunk.bytes.end());
        // The pad is left out of the chunk's own size but counted in the RIFF size, which is taken
        // from the whole body.
        if (chunk.bytes.size() % 2 != 0)
            body.push_back(0);
    }
    std::vector<uint8_t> out = {'R', 'I', 'F', 'F'};
    putU32(out, static_cast<uint32_t>(body.size()));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

inline Chunk fmtChunk(uint16_t format, uint16_t channels, uint32_t rate, uint16_t blockSize, uint16_t bits,
                      const std::vector<std::pair<int16_t, int16_t>>& coefficients = {})
{
    Chunk chunk{"fmt ", {}};
    putU16(chunk.bytes, format);
    putU16(chunk.bytes, channels);
    putU32(chunk.bytes, rate);
    putU32(chunk.bytes, rate * blockSize);
    putU16(chunk.bytes, blockSize);
    putU16(chunk.bytes, bits);
    // Coefficients lengthen the chunk by three 16-bit words, the last of them the number of pairs,
    // and then the pairs: two pairs make 16 + 6 + 8 = 30 bytes.
    if (!coefficients.empty()) {
        putU16(chunk.bytes, 4);
        putU16(chunk.bytes, 0);
        putU16(chunk.bytes, static_cast<uint32_t>(coefficients.size()));
        for (const auto& [a, b] : coefficients) {
            putU16(chunk.bytes, static_cast<uint16_t>(a));
            putU16(chunk.bytes, static_cast<uint16_t>(b));
        }
    }
    return chunk;
}

inline std::vector<uint8_t> pcm16Wave(const std::vector<int16_t>& samples, uint16_t channels, uint32_t rate)
{
    Chunk data{"data", {}};
    for (const int16_t s : samples)
        putU16(data.bytes, static_cast<uint16_t>(s));
    // A block is one sample for each channel, so stereo gives 4 bytes and, at 44100 Hz, 176400
    // bytes per second.
    return riffWave({fmtChunk(1, channels, rate, static_cast<uint16_t>(2 * channels), 16), data});
}

} // namespace vrn::test
