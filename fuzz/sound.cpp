// The sound decoders over any bytes: WAVE by its header, anything else as MP3, as the game picks them.
// A decoded clip holds whole frames of one or two channels.
#include "audio/sound_decoding.hpp"
#include "fuzz_support.hpp"

#include <cstring>
#include <string>

using vrn::fuzz::check;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::span<const uint8_t> bytes(data, size);
    std::string error;
    const bool wave = size >= 4 && std::memcmp(data, "RIFF", 4) == 0;
    const std::optional<vrn::audio::Pcm> pcm =
        wave ? vrn::audio::decodeWave(bytes, &error) : vrn::audio::decodeMp3(bytes, &error);
    if (!pcm) {
        check(!error.empty(), "a sound that does not decode says why");
        return 0;
    }
    check(pcm->channels == 1 || pcm->channels == 2, "a clip has one or two channels");
    check(pcm->samples.size() % pcm->channels == 0, "a clip holds whole frames");
    return 0;
}
