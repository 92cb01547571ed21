/*
 * Opens the three FFmpeg libraries at run time and fills a table of function pointers from them,
 * all or nothing. ffmpeg() is the way in: it passes the names from ffmpegLibraryNames to
 * loadFfmpeg and keeps the result until the process ends. loadFfmpeg opens the libraries by
 * position, then looks up each entry by its exported name through bind.
 */
#include "audio/ffmpeg_library.hpp"

#include "platform/shared_library.hpp"

#include <array>

namespace vrn::audio {
namespace {

// Binds one table entry from one library; false when the library does not export it.
template <typename Function> bool bind(void* library, const char* name, Function& slot)
{
    slot = reinterpret_cast<Function>(platform::librarySymbol(library, name));
    return slot != nullptr;
}

} // namespace

std::vector<std::string> ffmpegLibraryNames()
{
    // The majors come from the headers compiled in, since struct layouts and signatures may change
    // between majors. A header major of 59 gives libavutil.so.59.
    return {"libavutil.so." + std::to_string(LIBAVUTIL_VERSION_MAJOR),
            "libavcodec.so." + std::to_string(LIBAVCODEC_VERSION_MAJOR),
            "libavformat.so." + std::to_string(LIBAVFORMAT_VERSION_MAJOR)};
}

std::unique_ptr<const FfmpegApi> loadFfmpeg(const std::vector<std::string>& libraryNames)
{
    if (libraryNames.size() != 3)
        return nullptr;
    std::array<void*, 3> libraries{};
    for (size_t i = 0; i < libraries.size(); ++i) {
        std::string error;
        libraries[i] = platform::openSystemLibrary(libraryNames[i], error);
        if (libraries[i] == nullptr)
            return nullptr;
    }
    // The position in the list alone decides which library a symbol is looked up in, so the names
    // must keep their order.
    void* const util = libraries[0];
    void* const codec = libraries[1];
    void* const format = libraries[2];
    auto api = std::make_unique<FfmpegApi>();
    // The chain stops at the first missing symbol, and the half-filled table is dropped with
    // `api`, so callers never get a table with a null entry.
    const bool bound =
        bind(util, "av_frame_alloc", api->frameAlloc) && bind(util, "av_frame_free", api->frameFree) &&
        bind(util, "av_dict_set", api->dictSet) && bind(util, "av_dict_free", api->dictFree) &&
        bind(codec, "avcodec_alloc_context3", api->codecAllocContext) &&
        bind(codec, "avcodec_parameters_to_context", api->codecParametersToContext) &&
        bind(codec, "avcodec_open2", api->codecOpen) &&
        bind(codec, "avcodec_free_context", api->codecFreeContext) &&
        bind(codec, "avcodec_send_packet", api->codecSendPacket) &&
        bind(codec, "avcodec_receive_frame", api->codecReceiveFrame) &&
        bind(codec, "av_packet_alloc", api->packetAlloc) && bind(codec, "av_packet_free", api->packetFree) &&
        bind(codec, "av_packet_unref", api->packetUnref) &&
        bind(format, "avformat_alloc_context", api->formatAllocContext) &&
        bind(format, "avformat_open_input", api->formatOpenInput) &&
        bind(format, "avformat_find_stream_info", api->formatFindStreamInfo) &&
        bind(format, "av_find_best_stream", api->findBestStream) &&
        bind(format, "av_read_frame", api->readFrame) &&
        bind(format, "avformat_close_input", api->formatCloseInput);
    if (!bound)
        return nullptr;
    return api;
}

const FfmpegApi* ffmpeg()
{
    // A failed load is kept as well: later calls return null without trying again.
    static const std::unique_ptr<const FfmpegApi> api = loadFfmpeg(ffmpegLibraryNames());
    return api.get();
}

} // namespace vrn::audio
