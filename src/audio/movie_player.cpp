/*
 * Decodes a movie file on a worker thread and hands its pictures to the caller by playback time.
 * The worker first decodes the whole sound track, then opens the file again for video and converts
 * each picture to BGRA into a bounded queue, waiting while it is full. The caller polls
 * framesReady, fetches the sound, then calls takeDueFrames with the elapsed time and reads the
 * chosen picture through readCurrent. The queue and the current picture are shared under one
 * mutex, and atomic flags report progress. Destruction requests a stop and joins the worker before
 * the shared state goes.
 */
#include "audio/movie_player.hpp"

#include "audio/ffmpeg_library.hpp"
#include "platform/text.hpp"

#include <algorithm>
#include <filesystem>

namespace vrn::audio {
namespace {

constexpr int yuv420p = AV_PIX_FMT_YUV420P;
constexpr int yuva420p = AV_PIX_FMT_YUVA420P;
constexpr double defaultFrameDuration = 1.0 / 30.0;

// yuvToBgra reads chroma at half width and half height, which holds for just these two layouts.
bool supportedPixels(int format)
{
    return format == yuv420p || format == yuva420p;
}

uint8_t clampByte(int value)
{
    return static_cast<uint8_t>(std::clamp(value, 0, 255));
}

// One sample of a decoded sound frame as a signed 16-bit value; formats other than float and 16-bit give
// silence of the same length.
int16_t sampleAt(const AVFrame& frame, int channel, int index)
{
    const int channels = frame.ch_layout.nb_channels;
    switch (frame.format) {
    case AV_SAMPLE_FMT_FLTP:
    case AV_SAMPLE_FMT_FLT: {
        // Planar formats keep one plane per channel; packed ones interleave them in plane 0, so
        // index 3 of channel 1 in stereo is element 3 * 2 + 1 = 7.
        const float* data =
            frame.format == AV_SAMPLE_FMT_FLTP
                ? reinterpret_cast<const float*>(frame.extended_data[channel]) + index
                : reinterpret_cast<const float*>(frame.extended_data[0]) + index * channels + channel;
        // Clamped before the cast, since a decoded peak such as 1.5 would not fit in 16 bits; it
        // becomes 32767.
        return static_cast<int16_t>(std::clamp(*data, -1.0f, 1.0f) * 32767.0f);
    }
    case AV_SAMPLE_FMT_S16P:
        return reinterpret_cast<const int16_t*>(frame.extended_data[channel])[index];
    case AV_SAMPLE_FMT_S16:
        return reinterpret_cast<const int16_t*>(frame.extended_data[0])[index * channels + channel];
    default:
        return 0;
    }
}

} // namespace

struct MoviePlayer::Impl
{
    // One opened file with one stream and its decoder; every other stream is discarded by the demuxer.
    struct Stream
    {
        AVFormatContext* format = nullptr;
        AVCodecContext* codec = nullptr;
        int index = -1;
    };

    Impl(std::wstring path, const audio::FfmpegApi* ffmpeg) : path(std::move(path)), ffmpeg(ffmpeg) {}

    void run(std::stop_token stop);
    bool open(AVMediaType type, Stream& stream, std::stop_token& stop);
    void close(Stream& stream);
    // Reads the stream's packets and hands every decoded frame to `onFrame` until it answers false, the
    // file ends (after the decoder's last frames) or an error ends it.
    void readFrames(Stream& stream, const std::stop_token& stop,
                    const std::function<bool(const AVFrame&)>& onFrame);
    void decodeAudio(std::stop_token stop);
    void decodeVideo(Stream& stream, double timeBase, uint64_t& counter, double frameDuration,
                     std::stop_token stop);

    const std::wstring path;
    const audio::FfmpegApi* const ffmpeg;
    std::atomic<bool> failed{false};
    // Also publishes `audio`: the worker writes that pointer before it sets this flag, and readers
    // test the flag before touching the pointer.
    std::atomic<bool> framesReady{false};
    std::atomic<bool> videoDone{false};
    std::shared_ptr<const audio::Pcm> audio;
    mutable std::mutex mutex;
    // The _any variant can wait with a stop token, so a stop request wakes a worker blocked on a
    // full queue.
    std::condition_variable_any queueChanged;
    std::deque<Frame> queue;
    // The picture last taken from the queue. Queued pictures have serials from 1, so serial 0
    // means that none has been taken yet.
    Frame current;
    std::jthread thread;
};

namespace {

// FFmpeg asks this while it blocks in I/O: a stop request ends opening and reading at once.
int interrupted(void* opaque)
{
    return static_cast<const std::stop_token*>(opaque)->stop_requested() ? 1 : 0;
}

} // namespace

// Can return false with the stream partly filled, so the caller must call close whatever the
// result.
bool MoviePlayer::Impl::open(AVMediaType type, Stream& stream, std::stop_token& stop)
{
    const audio::FfmpegApi& av = *ffmpeg;
    stream.format = av.formatAllocContext();
    if (!stream.format)
        return false;
    stream.format->interrupt_callback.callback = &interrupted;
    // The context keeps this address for later reads, so the caller's token must outlive the
    // stream until close.
    stream.format->interrupt_callback.opaque = &stop;
    // Only the file itself: a movie must not make FFmpeg open other files or reach the network.
    AVDictionary* options = nullptr;
    av.dictSet(&options, "protocol_whitelist", "file", 0);
    const std::string file = platform::utf8FromWide(path);
    const int opened = av.formatOpenInput(&stream.format, file.c_str(), nullptr, &options);
    // FFmpeg leaves the options it did not use in the dictionary, which still belongs to this
    // function on success and on failure.
    av.dictFree(&options);
    if (opened < 0) {
        stream.format = nullptr; // freed by FFmpeg on failure
        return false;
    }
    if (av.formatFindStreamInfo(stream.format, nullptr) < 0)
        return false;
    const AVCodec* decoder = nullptr;
    // The two -1 arguments leave the choice of stream to FFmpeg; a negative result means there is
    // none of this type or no decoder for it.
    stream.index = av.findBestStream(stream.format, type, -1, -1, &decoder, 0);
    if (stream.index < 0 || !decoder)
        return false;
    stream.codec = av.codecAllocContext(decoder);
    if (!stream.codec ||
        av.codecParametersToContext(stream.codec, stream.format->streams[stream.index]->codecpar) < 0 ||
        av.codecOpen(stream.codec, decoder, nullptr) < 0)
        return false;
    for (unsigned i = 0; i < stream.format->nb_streams; ++i) {
        if (static_cast<int>(i) != stream.index)
            stream.format->streams[i]->discard = AVDISCARD_ALL;
    }
    return true;
}

// Each pointer is tested and FFmpeg nulls it when freeing, so this works after a partial open and
// when called twice.
void MoviePlayer::Impl::close(Stream& stream)
{
    if (stream.codec)
        ffmpeg->codecFreeContext(&stream.codec);
    if (stream.format)
        ffmpeg->formatCloseInput(&stream.format);
    stream.index = -1;
}

void MoviePlayer::Impl::readFrames(Stream& stream, const std::stop_token& stop,
                                   const std::function<bool(const AVFrame&)>& onFrame)
{
    const audio::FfmpegApi& av = *ffmpeg;
    AVPacket* packet = av.packetAlloc();
    AVFrame* frame = av.frameAlloc();
    bool draining = false;
    // If either allocation failed the loop is skipped, and the frees below accept the null one.
    bool more = packet && frame;
    while (more && !stop.stop_requested()) {
        if (av.readFrame(stream.format, packet) < 0) {
            // End of file, or an error: the flush delivers what the decoder still holds.
            draining = true;
            // A null packet switches the decoder to draining, after which it gives out its delayed
            // frames.
            av.codecSendPacket(stream.codec, nullptr);
        } else {
            // Packets of other streams may still turn up despite the discard setting, and this
            // decoder must not get them.
            if (packet->stream_index == stream.index)
                av.codecSendPacket(stream.codec, packet);
            // Each read packet holds a reference to its data, which would leak if the next read
            // overwrote it.
            av.packetUnref(packet);
        }
        // One packet may yield no frame or several. Emptying the decoder here leaves it ready to
        // accept the next packet.
        while (more && av.codecReceiveFrame(stream.codec, frame) == 0)
            more = onFrame(*frame);
        if (draining)
            break;
    }
    av.frameFree(&frame);
    av.packetFree(&packet);
}

void MoviePlayer::Impl::decodeAudio(std::stop_token stop)
{
    Stream stream;
    if (open(AVMEDIA_TYPE_AUDIO, stream, stop)) {
        audio::Pcm pcm;
        pcm.sampleRate = stream.codec->sample_rate;
        // Mono stays mono and anything wider is cut to its first two channels, the most that the
        // mixer plays.
        pcm.channels = static_cast<uint16_t>(std::clamp(stream.codec->ch_layout.nb_channels, 1, 2));
        readFrames(stream, stop, [&](const AVFrame& frame) {
            appendSamples(frame, pcm);
            return !stop.stop_requested();
        });
        // Without a usable track `audio` stays null and the movie goes on silent; sound problems
        // do not set `failed`.
        if (!pcm.samples.empty() && pcm.sampleRate > 0)
            audio = std::make_shared<const audio::Pcm>(std::move(pcm));
    }
    close(stream);
}

void MoviePlayer::Impl::decodeVideo(Stream& stream, double timeBase, uint64_t& counter, double frameDuration,
                                    std::stop_token stop)
{
    readFrames(stream, stop, [&](const AVFrame& decoded) {
        // Skips the picture but keeps reading; the counter does not move.
        if (!supportedPixels(decoded.format))
            return true;
        Frame picture;
        // With a time base of 1/90000, timestamp 45000 is 0.5 s. Without a timestamp the count of
        // earlier pictures is used: the third one at 1/25 s each gets 2 * 0.04 = 0.08 s.
        picture.time = decoded.best_effort_timestamp != AV_NOPTS_VALUE
                           ? static_cast<double>(decoded.best_effort_timestamp) * timeBase
                           : static_cast<double>(counter) * frameDuration;
        YuvPlanes planes;
        // These only point into the decoder's frame, which the next receive reuses, so the
        // conversion must finish inside this callback.
        planes.y = decoded.data[0];
        planes.u = decoded.data[1];
        planes.v = decoded.data[2];
        planes.yStride = decoded.linesize[0];
        planes.uStride = decoded.linesize[1];
        planes.vStride = decoded.linesize[2];
        if (decoded.format == yuva420p) {
            planes.alpha = decoded.data[3];
            planes.alphaStride = decoded.linesize[3];
        }
        planes.width = static_cast<uint32_t>(std::max(decoded.width, 0));
        planes.height = static_cast<uint32_t>(std::max(decoded.height, 0));
        yuvToBgra(planes, picture);
        picture.serial = ++counter;

        // Locked after the conversion, so the caller's thread does not wait for the pixel work.
        std::unique_lock lock(mutex);
        // Waits for takeDueFrames to free a place. False means a stop was requested while the
        // queue was still full, and it ends readFrames.
        if (!queueChanged.wait(lock, stop, [&] { return queue.size() < maxQueuedFrames; }))
            return false;
        queue.push_back(std::move(picture));
        framesReady = true;
        return true;
    });
}

void MoviePlayer::Impl::run(std::stop_token stop)
{
    // Must come before the video: `audio` is read without the lock once the first picture has set
    // framesReady.
    decodeAudio(stop);
    Stream stream;
    // The codec exists only if open succeeded, so the order of the two tests matters.
    if (!open(AVMEDIA_TYPE_VIDEO, stream, stop) || !supportedPixels(stream.codec->pix_fmt)) {
        close(stream);
        failed = true;
        return;
    }
    const AVStream& video = *stream.format->streams[stream.index];
    const double timeBase = av_q2d(video.time_base);
    // The inverse of the rate: 30000/1001 gives 1001 / 30000 = 0.0334 s. The cast keeps the
    // division from being done in integers.
    const double frameDuration =
        video.avg_frame_rate.num != 0 && video.avg_frame_rate.den != 0
            ? static_cast<double>(video.avg_frame_rate.den) / video.avg_frame_rate.num
            : defaultFrameDuration;
    uint64_t counter = 0;
    decodeVideo(stream, timeBase, counter, frameDuration, stop);
    {
        // Set after the last push, under the lock that finished() takes.
        std::lock_guard lock(mutex);
        videoDone = true;
    }
    // Set even if no picture was decoded, so that the sound can still be fetched.
    framesReady = true;
    close(stream);
}

bool MoviePlayer::available()
{
    return audio::ffmpeg() != nullptr;
}

MoviePlayer::MoviePlayer(const std::wstring& path) : MoviePlayer(path, audio::ffmpeg())
{}

MoviePlayer::MoviePlayer(const std::wstring& path, const audio::FfmpegApi* ffmpeg)
    : impl_(std::make_unique<Impl>(path, ffmpeg))
{
    // Any failure to see the file (missing, a folder, an unreadable folder on the way) fails this movie only.
    std::error_code error;
    const bool regular =
        !path.empty() && std::filesystem::is_regular_file(platform::pathFromWide(path), error) && !error;
    if (!ffmpeg || !regular) {
        impl_->failed = true;
        return;
    }
    // The worker holds a raw pointer to Impl, which stays valid because destroyImpl joins before
    // it resets impl_.
    impl_->thread = std::jthread([impl = impl_.get()](std::stop_token stop) { impl->run(stop); });
}

MoviePlayer::~MoviePlayer()
{
    destroyImpl();
}

void MoviePlayer::destroyImpl()
{
    if (!impl_)
        return;
    if (impl_->thread.joinable()) {
        // The request reaches the worker wherever it may block: in FFmpeg's I/O through
        // `interrupted`, or in the wait on a full queue.
        impl_->thread.request_stop();
        impl_->thread.join();
    }
    impl_.reset();
}

bool MoviePlayer::failed() const
{
    return !impl_ || impl_->failed.load();
}

bool MoviePlayer::framesReady() const
{
    return impl_ && impl_->framesReady.load();
}

std::shared_ptr<const audio::Pcm> MoviePlayer::audio() const
{
    // Null until framesReady, and also when the movie has no usable sound.
    return impl_ && impl_->framesReady.load() ? impl_->audio : nullptr;
}

bool MoviePlayer::finished() const
{
    // A failed movie counts as finished, so callers waiting for the end do not hang. This also
    // covers a null impl_ before it is used below.
    if (failed())
        return true;
    std::lock_guard lock(impl_->mutex);
    // True as soon as the last picture has left the queue; it remains readable as the current one.
    return impl_->videoDone && impl_->queue.empty();
}

bool MoviePlayer::takeDueFrames(double elapsed)
{
    if (!impl_)
        return false;
    bool taken = false;
    {
        std::lock_guard lock(impl_->mutex);
        // Late pictures are passed over: with 0.00, 0.04, 0.08 and 0.12 queued and 0.09 elapsed,
        // 0.08 becomes current and 0.12 stays. The first picture is taken whatever its time, so
        // there is something to show.
        while (!impl_->queue.empty() &&
               (impl_->queue.front().time <= elapsed || impl_->current.serial == 0)) {
            impl_->current = std::move(impl_->queue.front());
            impl_->queue.pop_front();
            taken = true;
        }
    }
    if (taken)
        impl_->queueChanged.notify_all();
    return taken;
}

void MoviePlayer::readCurrent(const std::function<void(const Frame&)>& reader) const
{
    if (!impl_)
        return;
    // The reader runs under the lock, so it must not call finished, takeDueFrames or readCurrent
    // on this player, and a slow one holds up the worker. The reference may change after the call,
    // so data needed later must be copied.
    std::lock_guard lock(impl_->mutex);
    reader(impl_->current);
}

void MoviePlayer::appendSamples(const AVFrame& frame, audio::Pcm& track)
{
    const int frameChannels = std::max(frame.ch_layout.nb_channels, 1);
    for (int i = 0; i < frame.nb_samples; ++i) {
        // A track channel that the frame lacks repeats the frame's last one: a mono frame in a
        // stereo track gives min(1, 0) = 0, the same sample on both sides.
        for (int j = 0; j < track.channels; ++j)
            track.samples.push_back(sampleAt(frame, std::min(j, frameChannels - 1), i));
    }
}

void MoviePlayer::yuvToBgra(const YuvPlanes& planes, Frame& frame)
{
    frame.width = planes.width;
    frame.height = planes.height;
    // Widened first, so the product is not computed in 32 bits.
    frame.pixels.resize(size_t{planes.width} * planes.height * 4);
    for (uint32_t y = 0; y < planes.height; ++y) {
        // Signed arithmetic, because FFmpeg allows negative strides for pictures stored bottom up.
        const uint8_t* yRow = planes.y + static_cast<ptrdiff_t>(y) * planes.yStride;
        // Rows 0 and 1 share chroma row 0, rows 2 and 3 share row 1; columns are halved the same
        // way below.
        const uint8_t* uRow = planes.u + static_cast<ptrdiff_t>(y / 2) * planes.uStride;
        const uint8_t* vRow = planes.v + static_cast<ptrdiff_t>(y / 2) * planes.vStride;
        const uint8_t* aRow =
            planes.alpha ? planes.alpha + static_cast<ptrdiff_t>(y) * planes.alphaStride : nullptr;
        uint8_t* out = frame.pixels.data() + size_t{y} * planes.width * 4;
        for (uint32_t x = 0; x < planes.width; ++x) {
            // Fixed point with 8 fraction bits; the 128 added below rounds. Luma 16 with neutral
            // chroma gives 0, and 235 gives (298 * 219 + 128) >> 8 = 255. Strong colours leave the
            // range: Y 81, U 90, V 240 gives -1 for blue, which clampByte lifts to 0.
            const int c = 298 * (yRow[x] - 16);
            const int d = uRow[x / 2] - 128;
            const int e = vRow[x / 2] - 128;
            int b = clampByte((c + 516 * d + 128) >> 8);
            int g = clampByte((c - 100 * d - 208 * e + 128) >> 8);
            int r = clampByte((c + 409 * e + 128) >> 8);
            const int a = aRow ? aRow[x] : 255;
            // The colour is stored premultiplied by alpha: 200 at alpha 128 becomes 200 * 128 /
            // 255 = 100. Without an alpha plane the pixel is opaque and needs no scaling.
            if (aRow) {
                b = b * a / 255;
                g = g * a / 255;
                r = r * a / 255;
            }
            out[4 * x] = static_cast<uint8_t>(b);
            out[4 * x + 1] = static_cast<uint8_t>(g);
            out[4 * x + 2] = static_cast<uint8_t>(r);
            out[4 * x + 3] = static_cast<uint8_t>(a);
        }
    }
}

} // namespace vrn::audio
