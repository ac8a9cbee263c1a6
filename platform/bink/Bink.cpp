// The movie layer on FFmpeg: demuxing, video decoding converted to 32-bit frames, sound decoded
// into the mixer's PCM queue voice, and the pacing clock.
#include "platform/bink/Bink.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <vector>

#include "platform/miles/MilesMixing.h"
#include "platform/win32/PathResolver.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/channel_layout.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

namespace {

// The text belongs to the calling thread, so a failure has to be read on the thread whose call
// failed. BinkOpen empties it on entry, and the next failure on that thread overwrites it.
thread_local char t_error[256] = "";
// BinkOpen reads this when it opens a movie, and BinkDoFrame reads it again on a rewind. A change
// therefore leaves the voices already open alone until their movie next goes back.
std::atomic<HDIGDRIVER> g_driver{nullptr};
std::atomic<BinkClock> g_clock{nullptr};
std::mutex g_rateLock;
// A rate of 0 means none is waiting. BinkOpen resets the pair once it has looked at it, whether or
// not the flags asked for it, so one BinkSetFrameRate serves at most one movie.
U32 g_nextRate = 0, g_nextRateDiv = 1;

// Movies arrive with content and mods: only local files, and only the containers movies come in
// (no playlists or concatenation lists that would reach other files or the network).
constexpr const char* kDemuxers = "bink,matroska,webm,ogg,mov,mp4,avi";
// Counted afresh in each DecodeNext call and in the packet scan of BinkOpen: 63 failed reads are
// passed over, and the 64th is treated as the end of the input.
constexpr int kMaxReadErrors = 64;

// Each format holds one %s, and a null detail fills it with nothing, so "%sno file name" gives
// just the words. Text from FFmpeg goes in as the detail and never as the format, so a percent
// sign in it does no harm. Longer text is cut to 255 characters.
void SetError(const char* format, const char* detail)
{
    std::snprintf(t_error, sizeof t_error, format, detail ? detail : "");
}

int64_t Now()
{
    // The pointer is loaded once into a local, so a BinkSetClock(nullptr) on another thread cannot
    // turn it null between the test and the call.
    if (BinkClock clock = g_clock.load()) return int64_t(clock());
    return int64_t(std::chrono::duration_cast<std::chrono::microseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}

void QuietFfmpeg()
{
    // The log level is one setting for the whole process, so setting it once covers every later
    // movie.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_level(AV_LOG_QUIET); });
}

}   // namespace

struct BinkMovie {
    // Already resolved. It is kept because the packet scan and a rewind that cannot seek both open
    // the file again.
    std::string path;
    AVFormatContext* format = nullptr;
    AVCodecContext* video = nullptr;
    AVCodecContext* audio = nullptr;
    // -1 when there is no such stream. DecodeNext compares packet stream numbers with these, and a
    // real one is 0 or more.
    int videoIndex = -1, audioIndex = -1;
    AVPacket* packet = nullptr;
    AVFrame* frame = nullptr;
    SwsContext* scaler = nullptr;
    SwrContext* resampler = nullptr;
    // Goes together with the decoder's own draining state: set when the null packet is sent,
    // cleared when SeekToStart flushes the decoder or OpenInput makes a new one.
    bool flushed = false;          // the video decoder was told the input ended
    bool alpha = false;
    // Also the number of the frame last taken, counted from 1. When it equals FrameNum,
    // BinkDoFrame has nothing to decode; when it is larger, the movie has to go back to the start.
    U32 decoded = 0;               // frames taken from the decoder since the start
    std::vector<uint8_t> work;     // the frame being converted, B G R A
    std::vector<int16_t> pcm;

    // The render thread reads the finished frame and the pacing while the main thread decodes.
    std::mutex lock;
    std::vector<uint8_t> ready;    // the last finished frame, B G R A
    bool readyOpaque = true;       // every alpha byte of it is 255
    int64_t start = 0;             // when frame 1 was due, microseconds (may be before 0)
    // Set in BinkOpen before the handle is returned and not changed afterwards, so BinkGetSummary
    // can read it without the lock.
    double period = 33333.3;       // microseconds per frame
    U32 current = 1;               // FrameNum, for other threads

    U32 fileRate = 30, fileRateDiv = 1;
    U32 decodedFrames = 0, skippedFrames = 0;
    // The movie owns this voice. It stays null without a driver or a usable sound stream, and
    // everything that uses it tests for that.
    HSAMPLE sound = nullptr;
    bool soundOn = true;
    float volume = 1.0f;

    ~BinkMovie() { CloseInput(); if (sound) AIL_release_sample_handle(sound); }

    // May run on a movie that is half open or already closed: the FFmpeg calls that take the
    // address of a pointer accept null and set it to null afterwards. sws_freeContext takes the
    // plain pointer, so scaler is cleared by hand. The voice, the finished frame and the pacing
    // are left as they are.
    void CloseInput()
    {
        if (scaler) sws_freeContext(scaler);
        scaler = nullptr;
        swr_free(&resampler);
        avcodec_free_context(&video);
        avcodec_free_context(&audio);
        avformat_close_input(&format);
        av_packet_free(&packet);
        av_frame_free(&frame);
        videoIndex = audioIndex = -1;
    }

    // Static because BinkOpen also uses it for a second, independent context to count packets. The
    // caller owns the result and closes it with avformat_close_input.
    static AVFormatContext* OpenFormat(const std::string& path, std::string& error)
    {
        AVFormatContext* ctx = avformat_alloc_context();
        if (!ctx) {
            error = "out of memory";
            return nullptr;
        }
        AVDictionary* options = nullptr;
        av_dict_set(&options, "protocol_whitelist", "file", 0);
        av_dict_set(&options, "format_whitelist", kDemuxers, 0);
        const int rc = avformat_open_input(&ctx, path.c_str(), nullptr, &options);
        // The open leaves the entries it did not use in the dictionary, so it is freed on success
        // and on failure alike.
        av_dict_free(&options);
        if (rc < 0) {
            char text[128];
            av_strerror(rc, text, sizeof text);
            error = text;
            return nullptr;   // freed by the failed open
        }
        return ctx;
    }

    // The input, its video decoder and (when usable) its sound decoder, from the start.
    bool OpenInput(std::string& error)
    {
        CloseInput();
        format = OpenFormat(path, error);
        if (!format) return false;
        if (avformat_find_stream_info(format, nullptr) < 0) {
            error = "unreadable streams";
            return false;
        }
        videoIndex = av_find_best_stream(format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
        if (videoIndex < 0) {
            error = "no video";
            return false;
        }
        const AVCodecParameters* vp = format->streams[videoIndex]->codecpar;
        // The sign is tested before the cast, since a negative side would turn into a huge U32.
        // The bound also keeps the B G R A buffer to 4096 * 4096 * 4 bytes, 64 MiB.
        if (vp->width <= 0 || vp->height <= 0 || U32(vp->width) > kBinkMaxSide || U32(vp->height) > kBinkMaxSide) {
            error = "frame size out of bounds";
            return false;
        }
        const AVCodec* codec = avcodec_find_decoder(vp->codec_id);
        video = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!video || avcodec_parameters_to_context(video, vp) < 0) {
            error = "no decoder for the video";
            return false;
        }
        video->thread_count = 1;
        // The check above sees only the size the container declares; this limit holds for the size
        // the decoder finds in the stream itself.
        video->max_pixels = int64_t(kBinkMaxSide) * kBinkMaxSide;
        if (avcodec_open2(video, codec, nullptr) < 0) {
            error = "the video decoder refused the stream";
            return false;
        }
        // Its result is not checked: a movie whose sound cannot be decoded still opens, and plays
        // silent.
        OpenAudio();
        packet = av_packet_alloc();
        frame = av_frame_alloc();
        if (!packet || !frame) {
            error = "out of memory";
            return false;
        }
        flushed = false;
        decoded = 0;
        return true;
    }

    // Leaves audio, resampler and audioIndex either all usable or all cleared, so HasSound can go
    // by audio alone.
    void OpenAudio()
    {
        audioIndex = av_find_best_stream(format, AVMEDIA_TYPE_AUDIO, -1, -1, nullptr, 0);
        if (audioIndex < 0) return;
        const AVCodecParameters* ap = format->streams[audioIndex]->codecpar;
        const AVCodec* codec = avcodec_find_decoder(ap->codec_id);
        audio = codec ? avcodec_alloc_context3(codec) : nullptr;
        if (!audio || avcodec_parameters_to_context(audio, ap) < 0 || avcodec_open2(audio, codec, nullptr) < 0 ||
            audio->sample_rate < 4000 || audio->sample_rate > 192000 || audio->ch_layout.nb_channels < 1 ||
            audio->ch_layout.nb_channels > 8) {
            avcodec_free_context(&audio);
            audioIndex = -1;
            return;
        }
        AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
        // The output is interleaved 16-bit stereo at the stream's own rate. Only the sample format
        // and the channel count change here, which is why MilesQueuePcm is given the stream's
        // rate.
        if (swr_alloc_set_opts2(&resampler, &stereo, AV_SAMPLE_FMT_S16, audio->sample_rate, &audio->ch_layout,
                                audio->sample_fmt, audio->sample_rate, 0, nullptr) < 0 ||
            swr_init(resampler) < 0) {
            swr_free(&resampler);
            avcodec_free_context(&audio);
            audioIndex = -1;
        }
    }

    bool HasSound() const { return audio != nullptr; }

    // Back to the first frame without opening the file again; false when the container cannot.
    bool SeekToStart()
    {
        if (!format || !video) return false;
        // A container may start at a time other than 0, so its own start time is the target when
        // it has one. The backward flag lets the seek land on a key frame at or before that time.
        if (av_seek_frame(format, -1, format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time,
                          AVSEEK_FLAG_BACKWARD) < 0)
            return false;
        // Flushing drops pictures held from the old position and lets a decoder that was told of
        // the end take packets again. Without it the first frames after a rewind would be stale or
        // missing.
        avcodec_flush_buffers(video);
        if (audio) avcodec_flush_buffers(audio);
        // Initialising again discards the samples the resampler still holds from the old position.
        if (resampler) swr_init(resampler);
        flushed = false;
        decoded = 0;
        return true;
    }

    void QueueSound()
    {
        if (!audio || !resampler) return;
        // The decoder is emptied even when there is no voice or the sound is off. Those samples
        // are dropped, so sound switched on again continues at the current position and not with a
        // backlog.
        while (avcodec_receive_frame(audio, frame) >= 0) {
            // The resampler was set up for one rate and one channel count. A frame that differs is
            // left out, because swr_convert would read its planes by the wrong layout.
            if (sound && soundOn && frame->nb_samples > 0 && frame->sample_rate == audio->sample_rate &&
                frame->ch_layout.nb_channels == audio->ch_layout.nb_channels) {
                const int room = swr_get_out_samples(resampler, frame->nb_samples);
                if (room > 0) {
                    // room counts samples per channel and is an upper bound, hence the factor of 2
                    // for stereo: a room of 1024 needs 2048 values. got is per channel too.
                    pcm.resize(size_t(room) * 2);
                    uint8_t* out[1] = {reinterpret_cast<uint8_t*>(pcm.data())};
                    const int got = swr_convert(resampler, out, room, const_cast<const uint8_t**>(frame->extended_data),
                                                frame->nb_samples);
                    if (got > 0) MilesQueuePcm(sound, pcm.data(), got, audio->sample_rate, 2);
                }
            }
            av_frame_unref(frame);
        }
    }

    // The next picture from the video decoder into frame; sound met on the way is queued.
    bool DecodeNext()
    {
        if (!video) return false;
        int errors = 0;
        for (;;) {
            const int rc = avcodec_receive_frame(video, frame);
            if (rc >= 0) {
                ++decoded;
                return true;
            }
            // EAGAIN is the one result that asks for more input. Once the input has ended, there
            // is none to give, so every failure ends the movie.
            if (rc != AVERROR(EAGAIN) || flushed) return false;
            const int read = av_read_frame(format, packet);
            if (read < 0) {
                if (read != AVERROR_EOF && read != AVERROR(EIO) && ++errors < kMaxReadErrors) continue;
                // A null packet starts draining: decoders that reorder pictures still hold some,
                // and the following rounds of the loop bring them out before false is returned.
                avcodec_send_packet(video, nullptr);
                flushed = true;
                if (audio) {
                    avcodec_send_packet(audio, nullptr);
                    QueueSound();
                }
                continue;
            }
            if (packet->stream_index == videoIndex) {
                avcodec_send_packet(video, packet);   // a broken packet is dropped
            } else if (packet->stream_index == audioIndex && audio) {
                if (avcodec_send_packet(audio, packet) >= 0) QueueSound();
            }
            av_packet_unref(packet);
        }
    }

    // frame to B G R A at the movie's size, then handed over as the finished frame.
    bool Publish(U32 width, U32 height)
    {
        if (frame->width <= 0 || frame->height <= 0) return false;
        // Returns the old scaler while size and format stay the same and otherwise replaces it, so
        // a stream that changes size midway is still scaled to the movie's fixed Width and Height.
        scaler = sws_getCachedContext(scaler, frame->width, frame->height, AVPixelFormat(frame->format), int(width),
                                      int(height), AV_PIX_FMT_BGRA, SWS_BILINEAR, nullptr, nullptr, nullptr);
        if (!scaler) return false;
        work.resize(size_t(width) * height * 4);
        uint8_t* planes[4] = {work.data(), nullptr, nullptr, nullptr};
        int pitches[4] = {int(width) * 4, 0, 0, 0};
        if (sws_scale(scaler, frame->data, frame->linesize, 0, frame->height, planes, pitches) <= 0) return false;
        // Pictures without alpha come out opaque already; an alpha channel not asked for is dropped.
        const AVPixFmtDescriptor* desc = av_pix_fmt_desc_get(AVPixelFormat(frame->format));
        const bool sourceAlpha = desc && (desc->flags & AV_PIX_FMT_FLAG_ALPHA);
        if (sourceAlpha && !alpha)
            for (size_t i = 3; i < work.size(); i += 4) work[i] = 255;
        // The slow conversion is done by now, so a thread copying the frame waits for a swap of
        // two vectors at most. work gets the previous buffer back, and after the first few frames
        // nothing more is allocated.
        std::lock_guard<std::mutex> guard(lock);
        ready.swap(work);
        readyOpaque = !sourceAlpha || !alpha;
        return true;
    }

    // Counted from start each time and not added up frame by frame, so rounding does not pile up.
    // At 25 frames a second the period is 40000, and frame 4 is due at start + 120000. The caller
    // holds the lock, and frameNumber is at least 1.
    int64_t Due(U32 frameNumber) const { return start + int64_t(period * double(frameNumber - 1)); }
};

S32 BinkOpenMiles(uintptr_t param)
{
    auto* driver = reinterpret_cast<HDIGDRIVER>(param);
    if (!driver) {
        SetError("%sno sound driver", nullptr);
        return 0;
    }
    g_driver.store(driver);
    return 1;
}

S32 BinkSetSoundSystem(BINKSNDSYSOPEN open, uintptr_t param)
{
    if (!open) {
        g_driver.store(nullptr);
        SetError("%sno sound system", nullptr);
        return 0;
    }
    return open(param);
}

char* BinkGetError() { return t_error; }

void BinkSetFrameRate(U32 rate, U32 div)
{
    // The rate and its divisor are changed and read as a pair under this lock, so BinkOpen cannot
    // combine a new rate with an old divisor.
    std::lock_guard<std::mutex> guard(g_rateLock);
    g_nextRate = rate;
    g_nextRateDiv = div ? div : 1;
}

void BinkSetClock(BinkClock clock) { g_clock.store(clock); }

HBINK BinkOpen(const char* path, U32 flags)
{
    QuietFfmpeg();
    t_error[0] = 0;
    if (!path || !*path) {
        SetError("%sno file name", nullptr);
        return nullptr;
    }
    auto* movie = new (std::nothrow) BinkMovie;
    if (!movie) {
        SetError("%sout of memory", nullptr);
        return nullptr;
    }
    movie->path = bx::path::Resolve(path);   // '\\' separators and letter case as content names them
    movie->alpha = (flags & BINKALPHA) != 0;
    std::string error;
    if (!movie->OpenInput(error)) {
        SetError("%s", error.c_str());
        delete movie;
        return nullptr;
    }
    AVStream* stream = movie->format->streams[movie->videoIndex];
    auto* bink = new BINK;
    bink->movie = movie;
    bink->Width = U32(stream->codecpar->width);
    bink->Height = U32(stream->codecpar->height);

    AVRational rate = stream->avg_frame_rate.num > 0 && stream->avg_frame_rate.den > 0 ? stream->avg_frame_rate
                                                                                      : stream->r_frame_rate;
    // Containers may carry a missing or absurd rate. Anything outside 0.1 to 1000 frames a second
    // plays at 30, which also keeps the division for the period away from 0.
    if (rate.num <= 0 || rate.den <= 0 || av_q2d(rate) < 0.1 || av_q2d(rate) > 1000) rate = AVRational{30, 1};
    movie->fileRate = U32(rate.num);
    movie->fileRateDiv = U32(rate.den);
    bink->FrameRate = movie->fileRate;
    bink->FrameRateDiv = movie->fileRateDiv;
    {
        std::lock_guard<std::mutex> guard(g_rateLock);
        if ((flags & BINKFRAMERATE) && g_nextRate > 0 && double(g_nextRate) / g_nextRateDiv <= 1000) {
            bink->FrameRate = g_nextRate;
            bink->FrameRateDiv = g_nextRateDiv;
        }
        g_nextRate = 0;
        g_nextRateDiv = 1;
    }
    // 25 frames per 1 second gives 40000 microseconds, 30000 per 1001 about 33366.7.
    movie->period = 1e6 * double(bink->FrameRateDiv) / double(bink->FrameRate);

    // The frame count: the stream's own, else counted over the packets.
    int64_t frames = stream->nb_frames;
    if (frames <= 0) {
        frames = 0;
        // A second context does the counting, so the movie's own input stays at the start for the
        // first decode. Packets need not match pictures exactly; if there are fewer pictures,
        // BinkDoFrame lowers Frames.
        if (AVFormatContext* scan = BinkMovie::OpenFormat(movie->path, error)) {
            AVPacket* p = av_packet_alloc();
            int errors = 0;
            for (int rc; p && (rc = av_read_frame(scan, p)) != AVERROR_EOF;) {
                if (rc < 0) {
                    if (rc == AVERROR(EIO) || ++errors >= kMaxReadErrors) break;
                    continue;
                }
                if (p->stream_index == movie->videoIndex) ++frames;
                av_packet_unref(p);
            }
            av_packet_free(&p);
            avformat_close_input(&scan);
        }
    }
    bink->Frames = U32(std::clamp<int64_t>(frames, 1, 10'000'000));

    // The first frame must decode, so that a broken file fails here.
    if (!movie->DecodeNext() || !movie->Publish(bink->Width, bink->Height)) {
        SetError("%sthe first frame does not decode", nullptr);
        delete movie;
        delete bink;
        return nullptr;
    }
    ++movie->decodedFrames;
    if (movie->HasSound()) {
        if (HDIGDRIVER driver = g_driver.load()) {
            movie->sound = MilesOpenPcmQueue(driver);
            if (movie->sound) AIL_set_sample_volume_pan(movie->sound, 1.0f, 0.5f);
        }
    }
    movie->start = Now();
    return bink;
}

void BinkGetSummary(HBINK bink, BINKSUMMARY* summary)
{
    if (!summary) return;
    std::memset(summary, 0, sizeof *summary);
    if (!bink || !bink->movie) return;
    BinkMovie* m = bink->movie;
    summary->Width = bink->Width;
    summary->Height = bink->Height;
    summary->TotalFrames = bink->Frames;
    summary->FileFrameRate = m->fileRate;
    summary->FileFrameRateDiv = m->fileRateDiv;
    summary->FrameRate = bink->FrameRate;
    summary->FrameRateDiv = bink->FrameRateDiv;
    // Microseconds over 1000: 250 frames of 40000 make 10000 ms. The cap stays below the U32 limit
    // of about 4.29e9, because a long movie at a very low rate would pass it.
    summary->TotalTime = U32(std::min<double>(m->period * bink->Frames / 1000.0, 4e9));
    summary->FramesDecoded = m->decodedFrames;
    summary->FramesSkipped = m->skippedFrames;
    summary->HasAlpha = m->alpha;
    summary->HasSound = m->HasSound();
    summary->SoundRate = m->audio ? U32(m->audio->sample_rate) : 0;
    summary->SoundChannels = m->audio ? U32(m->audio->ch_layout.nb_channels) : 0;
}

// The choice is kept in soundOn as well as applied to the voice, because QueueSound tests it and
// BinkDoFrame must apply it again to the new voice after a rewind.
void BinkSetSoundOnOff(HBINK bink, S32 on)
{
    if (!bink || !bink->movie) return;
    BinkMovie* m = bink->movie;
    m->soundOn = on != 0;
    if (!m->sound) return;
    if (m->soundOn)
        AIL_resume_sample(m->sound);
    else
        AIL_stop_sample(m->sound);
}

void BinkSetVolume(HBINK bink, U32 track, S32 volume)
{
    if (!bink || !bink->movie || track != 0) return;
    BinkMovie* m = bink->movie;
    // 32767 gives 1.0, 16384 about 0.5, and a negative volume 0. The value is stored so that a
    // voice opened by a later rewind starts with it.
    m->volume = std::clamp(float(volume) / 32767.0f, 0.0f, 1.0f);
    if (m->sound) AIL_set_sample_volume_pan(m->sound, m->volume, 0.5f);
}

// The lock that BinkCopyToBufferRect, BinkWait and BinkShouldSkip take lives in the movie, so no
// other thread may still be using the handle.
void BinkClose(HBINK bink)
{
    if (!bink) return;
    delete bink->movie;   // its sound voice goes with it
    delete bink;
}

void BinkGoto(HBINK bink, U32 frame, S32)
{
    if (!bink || !bink->movie) return;
    BinkMovie* m = bink->movie;
    frame = std::clamp<U32>(frame, 1, bink->Frames);
    std::lock_guard<std::mutex> guard(m->lock);
    bink->FrameNum = frame;
    m->current = frame;
    // start is moved back so that the chosen frame is due right now: for frame 51 at 40000
    // microseconds it becomes Now() - 2000000. With a clock that began recently this can be
    // negative. Nothing is decoded until the next BinkDoFrame.
    m->start = Now() - int64_t(m->period * double(frame - 1));
}

S32 BinkWait(HBINK bink)
{
    if (!bink || !bink->movie) return 0;
    std::lock_guard<std::mutex> guard(bink->movie->lock);
    return Now() < bink->movie->Due(bink->movie->current) ? 1 : 0;
}

S32 BinkShouldSkip(HBINK bink)
{
    if (!bink || !bink->movie) return 0;
    BinkMovie* m = bink->movie;
    std::lock_guard<std::mutex> guard(m->lock);
    if (m->current >= bink->Frames) return 0;   // nothing further to skip to
    // One whole period of grace: at 25 frames a second, frame 4 is due at start + 120000 and is
    // skipped only after start + 160000.
    return double(Now()) > double(m->Due(m->current)) + m->period ? 1 : 0;
}

// Brings the decoder to FrameNum in up to three steps: back to the start if it is already past
// that frame, forward through the frames between, then Publish for the target alone. After a
// BinkGoto the cost therefore grows with the distance from the decoder's position or, going back,
// from frame 1.
S32 BinkDoFrame(HBINK bink)
{
    if (!bink || !bink->movie) return 1;
    BinkMovie* m = bink->movie;
    const U32 target = bink->FrameNum;
    if (target < m->decoded) {
        // Back to the start: the decoder only goes forward. The queued sound of the old
        // position is dropped with its voice.
        std::string error;
        if (m->sound) {
            AIL_release_sample_handle(m->sound);
            m->sound = nullptr;
        }
        // Seeking keeps the decoders and is tried first; a container that cannot seek is opened
        // anew. Both set decoded to 0, so the loop below counts up from frame 1 again.
        if (!m->SeekToStart() && !m->OpenInput(error)) {
            bink->Frames = std::max<U32>(1, std::min(bink->Frames, target));
            return 1;
        }
        if (m->HasSound())
            if (HDIGDRIVER driver = g_driver.load())
                if ((m->sound = MilesOpenPcmQueue(driver))) {
                    AIL_set_sample_volume_pan(m->sound, m->volume, 0.5f);
                    if (!m->soundOn) AIL_stop_sample(m->sound);
                }
    }
    if (target == m->decoded) return 0;   // already the finished frame
    // Frames in between are decoded too, since later ones build on them, but they are not
    // converted. With decoded at 3 and target 6, frames 4 and 5 count as skipped and 6 is
    // published. Their sound is queued all the same.
    while (m->decoded < target) {
        if (!m->DecodeNext()) {
            // The file ends before its count: the movie ends at the last frame it has.
            const U32 last = std::max<U32>(1, m->decoded);
            // Frames and FrameNum change under the lock because BinkShouldSkip reads Frames from
            // other threads. FrameNum is pulled back with it and so never points past the new end.
            std::lock_guard<std::mutex> guard(m->lock);
            bink->Frames = last;
            bink->FrameNum = std::min(bink->FrameNum, last);
            m->current = bink->FrameNum;
            return 1;
        }
        if (m->decoded < target) {
            ++m->skippedFrames;
            av_frame_unref(m->frame);
        }
    }
    const bool ok = m->Publish(bink->Width, bink->Height);
    av_frame_unref(m->frame);
    ++m->decodedFrames;
    return ok ? 0 : 1;
}

void BinkNextFrame(HBINK bink)
{
    if (!bink || !bink->movie) return;
    BinkMovie* m = bink->movie;
    std::lock_guard<std::mutex> guard(m->lock);
    if (bink->FrameNum >= bink->Frames) {
        // The new frame 1 is due one period after the last frame, so a loop keeps its rhythm. With
        // 100 frames of 40000, the last is due at start + 3960000 and the first again at start +
        // 4000000.
        m->start += int64_t(m->period * double(bink->Frames));
        bink->FrameNum = 1;
    } else {
        ++bink->FrameNum;
    }
    m->current = bink->FrameNum;
}

namespace {

// Keeps the top bits of each channel. For r 255, g 128, b 0 the 565 form is 31, 32, 0, or 0xFC00;
// the 555 form is 31, 16, 0 with the top bit set, or 0xFE00.
inline uint16_t Pack16(const uint8_t* bgra, U32 type)
{
    const uint32_t b = bgra[0], g = bgra[1], r = bgra[2];
    switch (type) {
    case BINKSURFACE555: return uint16_t(0x8000 | (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
    case BINKSURFACE565: return uint16_t((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
    default: return uint16_t((r >> 2) << 10 | (g >> 3) << 5 | (b >> 3));   // 6-5-5
    }
}

}   // namespace

S32 BinkCopyToBufferRect(HBINK bink, void* dest, U32 destPitch, U32 destHeight, U32 destX, U32 destY, U32 srcX,
                         U32 srcY, U32 srcWidth, U32 srcHeight, U32 flags)
{
    if (!bink || !bink->movie || !dest) return 0;
    const U32 type = flags & BINKSURFACEMASK;
    U32 bytes = 0;
    if (type == BINKSURFACE32 || type == BINKSURFACE32A)
        bytes = 4;
    else if (type == BINKSURFACE555 || type == BINKSURFACE565 || type == BINKSURFACE655)
        bytes = 2;
    else
        return 0;
    // The product is taken in 64 bits so that a huge destX cannot wrap round and pass. These tests
    // also keep the subtractions below from going under 0.
    if (srcX >= bink->Width || srcY >= bink->Height || destY >= destHeight || uint64_t(destX) * bytes >= destPitch)
        return 0;
    // With Width 640, srcX 600 and srcWidth 100, 40 pixels remain in the frame; a pitch of 256
    // bytes at 4 per pixel with destX 32 leaves room for 32, so 32 are copied.
    const U32 width = std::min({srcWidth, bink->Width - srcX, U32((destPitch / bytes) - destX)});
    const U32 height = std::min({srcHeight, bink->Height - srcY, destHeight - destY});
    BinkMovie* m = bink->movie;
    std::lock_guard<std::mutex> guard(m->lock);
    // The row offsets below are worked out from Width and Height, so a buffer of any other size
    // would be read out of bounds.
    if (m->ready.size() != size_t(bink->Width) * bink->Height * 4) return 0;
    for (U32 row = 0; row < height; ++row) {
        const uint8_t* in = m->ready.data() + (size_t(srcY + row) * bink->Width + srcX) * 4;
        uint8_t* out = static_cast<uint8_t*>(dest) + size_t(destY + row) * destPitch + size_t(destX) * bytes;
        if (type == BINKSURFACE32A) {
            std::memcpy(out, in, size_t(width) * 4);
        } else if (type == BINKSURFACE32) {
            std::memcpy(out, in, size_t(width) * 4);
            // An opaque frame already has 255 in each alpha byte, so the second pass over the row
            // is needed only when alpha was kept.
            if (!m->readyOpaque)
                for (U32 x = 0; x < width; ++x) out[4 * x + 3] = 255;
        } else {
            for (U32 x = 0; x < width; ++x) {
                const uint16_t v = Pack16(in + 4 * x, type);
                // Copied as bytes because the destination and its pitch are the caller's and need
                // not be aligned for 16-bit writes.
                std::memcpy(out + 2 * x, &v, 2);
            }
        }
    }
    return 1;
}
