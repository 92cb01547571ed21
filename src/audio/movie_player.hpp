#pragma once
// One movie of an interface item: a thread of its own decodes the whole sound track first, then the
// pictures as BGRA into a short queue; the map window takes the pictures that are due each frame and
// starts the sound track when the first picture is ready. Without FFmpeg, or for a path that is not a
// readable regular file, the player fails at once and the movie is skipped.
#include "audio/pcm.hpp"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct AVFrame;

namespace vrn::audio {

struct FfmpegApi;

class MoviePlayer
{
public:
    static constexpr size_t maxQueuedFrames = 6;

    struct Frame
    {
        double time = 0.0;           // seconds from the start of the movie
        std::vector<uint8_t> pixels; // BGRA, rows top to bottom, no padding
        uint32_t width = 0;
        uint32_t height = 0;
        uint64_t serial = 0; // 1 for the first picture decoded; 0: none
    };

    // One picture's planes as the decoder gives them; `alpha` is null for YUV 4:2:0 without alpha.
    struct YuvPlanes
    {
        const uint8_t* y = nullptr;
        const uint8_t* u = nullptr;
        const uint8_t* v = nullptr;
        const uint8_t* alpha = nullptr;
        int yStride = 0;
        int uStride = 0;
        int vStride = 0;
        int alphaStride = 0;
        uint32_t width = 0;
        uint32_t height = 0;
    };

    struct Impl;

    // Whether FFmpeg can be used; loads it on the first call.
    static bool available();

    // Starts decoding with the process's FFmpeg, when there is one and the path names a regular file.
    explicit MoviePlayer(const std::wstring& path);
    // The same with the FFmpeg given (null: none).
    MoviePlayer(const std::wstring& path, const audio::FfmpegApi* ffmpeg);
    ~MoviePlayer();
    MoviePlayer(const MoviePlayer&) = delete;
    MoviePlayer& operator=(const MoviePlayer&) = delete;

    // Stops the decoding thread, joins it and frees everything; the player is empty afterwards.
    void destroyImpl();

    // What the map window reads each frame. `audio` is complete once `framesReady` is set.
    bool failed() const;
    bool framesReady() const;
    std::shared_ptr<const audio::Pcm> audio() const;
    // Failed, or decoding has ended and every picture has been taken.
    bool finished() const;
    // Makes the newest due picture current: every queued picture whose time is at most `elapsed`, and the
    // first one whatever its time when none is current yet. True when at least one was taken (the
    // decoder, if it waits for room, goes on).
    bool takeDueFrames(double elapsed);
    // Reads the current picture under the player's lock.
    void readCurrent(const std::function<void(const Frame&)>& reader) const;

    // Appends a decoded sound frame to the track: each of the track's channels from the frame's channel
    // of the same number (or its last), float and 16-bit samples as 16-bit, any other format as silence.
    static void appendSamples(const AVFrame& frame, audio::Pcm& track);

    // Integer BT.601 studio range; alpha premultiplies the colour.
    static void yuvToBgra(const YuvPlanes& planes, Frame& frame);

private:
    std::unique_ptr<Impl> impl_;
};

} // namespace vrn::audio
