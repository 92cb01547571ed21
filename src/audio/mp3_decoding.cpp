// MP3 through libmpg123's feed interface: the bytes are handed over from memory, so nothing of the decoder
// touches files, and the output is fixed to interleaved signed 16-bit samples at the stream's own rate.
#include "audio/sound_decoding.hpp"

#include <cstring>
#include <memory>
#include <mpg123.h>

namespace vrn::audio {
namespace {

struct HandleDeleter
{
    void operator()(mpg123_handle* handle) const { mpg123_delete(handle); }
};

std::optional<Pcm> fail(std::string* error, const char* reason)
{
    if (error)
        *error = reason;
    return std::nullopt;
}

// Only needed by libraries older than 1.27, where it is not thread-safe; once per process either way.
bool libraryReady()
{
    static const bool ready = mpg123_init() == MPG123_OK;
    return ready;
}

std::unique_ptr<mpg123_handle, HandleDeleter> openFeed()
{
    if (!libraryReady())
        return nullptr;
    std::unique_ptr<mpg123_handle, HandleDeleter> handle(mpg123_new(nullptr, nullptr));
    if (!handle)
        return nullptr;
    mpg123_param(handle.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0.0);
    const long* rates = nullptr;
    size_t rateCount = 0;
    mpg123_rates(&rates, &rateCount);
    mpg123_format_none(handle.get());
    for (size_t i = 0; i < rateCount; ++i)
        mpg123_format(handle.get(), rates[i], MPG123_MONO | MPG123_STEREO, MPG123_ENC_SIGNED_16);
    if (mpg123_open_feed(handle.get()) != MPG123_OK)
        return nullptr;
    return handle;
}

} // namespace

std::optional<Pcm> decodeMp3(std::span<const uint8_t> bytes, std::string* error)
{
    const auto handle = openFeed();
    if (!handle || mpg123_feed(handle.get(), bytes.data(), bytes.size()) != MPG123_OK)
        return fail(error, "not an MP3");

    Pcm pcm;
    bool formatKnown = false;
    long rate = 0;
    int channels = 0;
    unsigned char* frame = nullptr;
    size_t frameBytes = 0;
    off_t frameNumber = 0;
    for (;;) {
        const int result = mpg123_decode_frame(handle.get(), &frameNumber, &frame, &frameBytes);
        if (result == MPG123_NEW_FORMAT) {
            int encoding = 0;
            mpg123_getformat(handle.get(), &rate, &channels, &encoding);
            formatKnown = true;
            continue;
        }
        if (result != MPG123_OK)
            break;
        const size_t count = frameBytes / sizeof(int16_t);
        // A frame may decode to nothing, and then comes without a buffer at all.
        if (count == 0 || frame == nullptr)
            continue;
        const size_t first = pcm.samples.size();
        pcm.samples.resize(first + count);
        std::memcpy(pcm.samples.data() + first, frame, count * sizeof(int16_t));
    }
    if (!formatKnown)
        return fail(error, "not an MP3");
    if (channels < 1 || channels > 2 || rate <= 0 || pcm.samples.empty())
        return fail(error, "not mono or stereo");
    pcm.samples.resize(pcm.samples.size() - pcm.samples.size() % static_cast<size_t>(channels));
    pcm.sampleRate = static_cast<int32_t>(rate);
    pcm.channels = static_cast<uint16_t>(channels);
    return pcm;
}

} // namespace vrn::audio
