#pragma once
// Sound files to PCM: WAVE (8- and 16-bit PCM, Microsoft and IMA ADPCM) read here, MP3 through libmpg123.
// Every decoder is a plain function of a byte span that keeps no state, so any thread may run several at
// once. Bad input never throws: the answer is empty and the reason goes to `error` (when not null).
#include "audio/pcm.hpp"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace vrn::audio {

std::optional<Pcm> decodeWave(std::span<const uint8_t> bytes, std::string* error);
std::optional<Pcm> decodeMp3(std::span<const uint8_t> bytes, std::string* error);

// Appends the samples of every block of an IMA ADPCM data chunk.
void decodeImaAdpcm(std::span<const uint8_t> data, int channels, uint32_t blockSize,
                    std::vector<int16_t>& samples);
// Appends the samples of every block of a Microsoft ADPCM data chunk decoded with those coefficient pairs.
void decodeMsAdpcm(std::span<const uint8_t> data, int channels, uint32_t blockSize,
                   std::span<const std::pair<int16_t, int16_t>> coefficients, std::vector<int16_t>& samples);

// WAVE by its header, anything else as MP3. Null after printing "[vrncore] sound <name>: <reason>".
std::shared_ptr<const Pcm> decodeSound(std::span<const uint8_t> bytes, const std::string& name);

} // namespace vrn::audio
