// One movie frame decoded, converted and copied into 32-bit texture memory through the movie
// layer, beside FFmpeg's own decode and scale of the same file, at 640x480 and 1280x720. A 30
// frames-per-second movie takes 30 x the time per frame of one core.
#include "platform/bink/Bink.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libswscale/swscale.h>
}

namespace {

// Compares two routes from the same movie file to 32-bit pixels: the movie layer's open, decode,
// copy and advance calls, and a hand-written FFmpeg loop of demuxing, decoding and scaling. Both
// take their file from a shared helper that makes a test movie on first use and gives an empty
// path on failure, which each benchmark turns into a skipped run. Opening and closing stay outside
// the timed loops.
std::string Movie(int width, int height)
{
    const std::string path = (std::filesystem::temp_directory_path() /
                              ("bx_bench_movie_" + std::to_string(width) + "x" + std::to_string(height) + ".bik"))
                                 .string();
    // The size is part of the file name, so each size has its own movie and later runs skip the
    // encoding. At 30 frames per second, 150 frames give five seconds.
    if (!std::filesystem::exists(path)) {
        const std::string command = "ffmpeg -nostdin -loglevel error -y -f lavfi -i testsrc2=size=" +
                                    std::to_string(width) + "x" + std::to_string(height) +
                                    ":rate=30 -frames:v 150 -c:v mpeg4 -q:v 4 -f avi '" + path + "'";
        if (std::system(command.c_str()) != 0) return {};
    }
    return path;
}

void BM_LayerFrame(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::string path = Movie(width, height);
    HBINK bink = path.empty() ? nullptr : BinkOpen(path.c_str(), 0);
    if (!bink) {
        state.SkipWithError("no movie");
        return;
    }
    // For a width of 640 this is 640 x 4 + 64 = 2,624 bytes, so the copy has to step by the pitch
    // and not by the row length.
    const U32 pitch = U32(width) * 4 + 64;   // a texture's pitch is wider than its rows
    std::vector<uint8_t> texture(size_t(pitch) * height);
    for (auto _ : state) {
        BinkDoFrame(bink);
        BinkCopyToBufferRect(bink, texture.data(), pitch, U32(height), 0, 0, 0, 0, U32(width), U32(height),
                             BINKSURFACE32 | 0x80080000u);
        BinkNextFrame(bink);   // the last frame is followed by the first: the file is opened again
    }
    state.SetItemsProcessed(state.iterations());
    BinkClose(bink);
}
BENCHMARK(BM_LayerFrame)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

// FFmpeg alone: demux, decode and scale to B G R A, starting over at the end.
void BM_FfmpegFrame(benchmark::State& state)
{
    const int width = int(state.range(0)), height = int(state.range(1));
    const std::string path = Movie(width, height);
    AVFormatContext* format = nullptr;
    if (path.empty() || avformat_open_input(&format, path.c_str(), nullptr, nullptr) < 0 ||
        avformat_find_stream_info(format, nullptr) < 0) {
        state.SkipWithError("no movie");
        return;
    }
    const int index = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    const AVCodec* codec = avcodec_find_decoder(format->streams[index]->codecpar->codec_id);
    AVCodecContext* decoder = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(decoder, format->streams[index]->codecpar);
    // Set before avcodec_open2, which is where the decoder sets up its threads; one thread keeps
    // the result a cost per core.
    decoder->thread_count = 1;
    avcodec_open2(decoder, codec, nullptr);
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    SwsContext* scaler = nullptr;
    std::vector<uint8_t> out(size_t(width) * height * 4);
    for (auto _ : state) {
        bool got = false;
        while (!got) {
            // The decoder is asked first, since it may already hold a finished frame; only when it
            // has none to give is another packet read.
            if (avcodec_receive_frame(decoder, frame) == 0) {
                got = true;
                break;
            }
            // At the end of the file the demuxer goes back to the start, and the flush drops the
            // decoder's old reference frames so that they don't mix with the first packets.
            if (av_read_frame(format, packet) < 0) {
                av_seek_frame(format, index, 0, AVSEEK_FLAG_BACKWARD);
                avcodec_flush_buffers(decoder);
                continue;
            }
            if (packet->stream_index == index) avcodec_send_packet(decoder, packet);
            // Each successful read hands over a packet reference, which must be dropped for
            // packets of other streams too.
            av_packet_unref(packet);
        }
        // Returns the same scaler while sizes and formats stay unchanged, so its set-up is paid on
        // the first frame and not on each one.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), width,
                                      height, AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        // B G R A is a packed format, so only the first plane and pitch are used.
        uint8_t* planes[4] = {out.data(), nullptr, nullptr, nullptr};
        int pitches[4] = {width * 4, 0, 0, 0};
        sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches);
        av_frame_unref(frame);
    }
    state.SetItemsProcessed(state.iterations());
    sws_freeContext(scaler);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avcodec_free_context(&decoder);
    avformat_close_input(&format);
}
BENCHMARK(BM_FfmpegFrame)->Args({640, 480})->Args({1280, 720})->Unit(benchmark::kMillisecond);

}   // namespace
