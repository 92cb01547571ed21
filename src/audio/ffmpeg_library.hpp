#pragma once
// FFmpeg, loaded when a movie is first asked for: the libraries of the major versions that the headers
// describe, and a table of the few functions the movie player calls. Nothing links against FFmpeg, so a
// system without it still runs, only without movies.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/dict.h>
#include <libavutil/frame.h>
}

#include <memory>
#include <string>
#include <vector>

namespace vrn::audio {

struct FfmpegApi
{
    decltype(&::av_frame_alloc) frameAlloc = nullptr;
    decltype(&::av_frame_free) frameFree = nullptr;
    decltype(&::av_dict_set) dictSet = nullptr;
    decltype(&::av_dict_free) dictFree = nullptr;

    decltype(&::avcodec_alloc_context3) codecAllocContext = nullptr;
    decltype(&::avcodec_parameters_to_context) codecParametersToContext = nullptr;
    decltype(&::avcodec_open2) codecOpen = nullptr;
    decltype(&::avcodec_free_context) codecFreeContext = nullptr;
    decltype(&::avcodec_send_packet) codecSendPacket = nullptr;
    decltype(&::avcodec_receive_frame) codecReceiveFrame = nullptr;
    decltype(&::av_packet_alloc) packetAlloc = nullptr;
    decltype(&::av_packet_free) packetFree = nullptr;
    decltype(&::av_packet_unref) packetUnref = nullptr;

    decltype(&::avformat_alloc_context) formatAllocContext = nullptr;
    decltype(&::avformat_open_input) formatOpenInput = nullptr;
    decltype(&::avformat_find_stream_info) formatFindStreamInfo = nullptr;
    decltype(&::av_find_best_stream) findBestStream = nullptr;
    decltype(&::av_read_frame) readFrame = nullptr;
    decltype(&::avformat_close_input) formatCloseInput = nullptr;
};

// The library file names in load order: avutil, avcodec, avformat, each with its major version.
std::vector<std::string> ffmpegLibraryNames();

// Loads the libraries in order, stopping at the first that is missing, and binds the table; null when a
// library or a function is missing. The libraries stay loaded.
std::unique_ptr<const FfmpegApi> loadFfmpeg(const std::vector<std::string>& libraryNames);

// The process's FFmpeg, loaded on the first call (thread-safe); null without FFmpeg.
const FfmpegApi* ffmpeg();

} // namespace vrn::audio
