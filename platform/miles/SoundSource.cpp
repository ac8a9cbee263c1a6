// Decoding through libsndfile, from files or memory images, with a linear resampler.
#include "platform/miles/SoundSource.h"

#include "platform/miles/MilesFiles.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

namespace miles {

// libsndfile's virtual I/O over the source's private copy of a file image.
struct SoundSourceIo {
    // Turns a sound file or a memory image into stereo float frames at the caller's rate. Both
    // ways of opening end in Start, which checks the rates and sets the resampling step; for an
    // image, libsndfile reads through the callbacks here, with the position kept in the source.
    // Read takes frames directly when the rates match and otherwise interpolates between two
    // neighbouring native frames supplied by NextNative. Its state carries over from call to call
    // until Rewind resets it. DecodeAll runs the same path over a whole image into one vector.
    static sf_count_t Length(void* user) { return static_cast<sf_count_t>(Self(user)->image_.size()); }
    static sf_count_t Seek(sf_count_t offset, int whence, void* user)
    {
        SoundSource* s = Self(user);
        const int64_t size = static_cast<int64_t>(s->image_.size());
        int64_t pos = offset;
        if (whence == SEEK_CUR)
            pos = s->imagePos_ + offset;
        else if (whence == SEEK_END)
            pos = size + offset;
        // A seek before the start fails and one past the end stops at the end, so imagePos_ stays
        // within 0..size, which Read relies on for its subtraction.
        if (pos < 0)
            return -1;
        s->imagePos_ = std::min(pos, size);
        return s->imagePos_;
    }
    static sf_count_t Read(void* ptr, sf_count_t count, void* user)
    {
        SoundSource* s = Self(user);
        const int64_t size = static_cast<int64_t>(s->image_.size());
        const int64_t n = std::max<int64_t>(0, std::min<int64_t>(count, size - s->imagePos_));
        if (n > 0)
            std::memcpy(ptr, s->image_.data() + s->imagePos_, static_cast<size_t>(n));
        s->imagePos_ += n;
        return n;
    }
    static sf_count_t Write(const void*, sf_count_t, void*) { return 0; }
    static sf_count_t Tell(void* user) { return Self(user)->imagePos_; }
    static SoundSource* Self(void* user) { return static_cast<SoundSource*>(user); }
};

std::unique_ptr<SoundSource> SoundSource::OpenFile(const std::string& path, int outRate, std::string& error)
{
    std::unique_ptr<SoundSource> s(new SoundSource());
    const std::string real = ResolveSoundPath(path);
    SF_INFO info{};
    s->file_ = sf_open(real.c_str(), SFM_READ, &info);
    if (!s->file_) {
        error = "Unable to open sound file '" + path + "': " + sf_strerror(nullptr);
        return nullptr;
    }
    s->channels_ = info.channels;
    s->rate_ = info.samplerate;
    s->lengthFrames_ = info.frames;
    if (!s->Start(outRate, error))
        return nullptr;
    return s;
}

std::unique_ptr<SoundSource> SoundSource::OpenMemory(const void* data, size_t size, int outRate, std::string& error)
{
    std::unique_ptr<SoundSource> s(new SoundSource());
    if (!data || size == 0) {
        error = "Empty sound file image";
        return nullptr;
    }
    s->image_.assign(static_cast<const unsigned char*>(data), static_cast<const unsigned char*>(data) + size);
    SF_VIRTUAL_IO io{&SoundSourceIo::Length, &SoundSourceIo::Seek, &SoundSourceIo::Read, &SoundSourceIo::Write,
                     &SoundSourceIo::Tell};
    SF_INFO info{};
    // The callbacks receive s.get(), so the source must keep its address while file_ is open;
    // returning the unique_ptr moves only the pointer. image_ must not change from here on, as
    // decoding keeps reading from it.
    s->file_ = sf_open_virtual(&io, SFM_READ, &info, s.get());
    if (!s->file_) {
        error = std::string("Invalid or unsupported sound file image: ") + sf_strerror(nullptr);
        return nullptr;
    }
    s->channels_ = info.channels;
    s->rate_ = info.samplerate;
    s->lengthFrames_ = info.frames;
    if (!s->Start(outRate, error))
        return nullptr;
    return s;
}

SoundSource::~SoundSource()
{
    // file_ is null after a failed open. Closing happens while image_ still exists, since members
    // are destroyed after this body.
    if (file_)
        sf_close(file_);
}

bool SoundSource::Start(int outRate, std::string& error)
{
    if (channels_ < 1 || rate_ < 1 || outRate < 1) {
        error = "Sound file has no channels or no sample rate";
        return false;
    }
    if (rate_ < kMinRate || rate_ > kMaxRate) {
        error = "Sound file's sample rate of " + std::to_string(rate_) + " Hz is outside " + std::to_string(kMinRate) +
                ".." + std::to_string(kMaxRate) + " Hz";
        return false;
    }
    // Floats come back in -1..1 whatever the file's sample format.
    sf_command(file_, SFC_SET_NORM_FLOAT, nullptr, SF_TRUE);
    outRate_ = outRate;
    step_ = static_cast<double>(rate_) / outRate;
    // An unknown length becomes 0. A known one is converted to output frames: 1000 frames at 96000
    // Hz for a 48000 Hz mixer have a step_ of 2 and give 500.
    if (lengthFrames_ < 0 || lengthFrames_ == SF_COUNT_MAX)
        lengthFrames_ = 0;
    else if (rate_ != outRate)
        lengthFrames_ = static_cast<int64_t>(std::floor(static_cast<double>(lengthFrames_) / step_));
    return true;
}

// Mono goes to both sides; of more than two channels the first two are kept. Decoding goes through
// raw_ because a native frame may be narrower or wider than the two floats that out holds per
// frame.
int SoundSource::ReadNative(float* out, int frames)
{
    if (raw_.size() < static_cast<size_t>(frames) * channels_)
        raw_.resize(static_cast<size_t>(frames) * channels_);
    const sf_count_t got = sf_readf_float(file_, raw_.data(), frames);
    if (got <= 0)
        return 0;
    // A float file may hold infinities or NaN: they play as silence rather than poison the mix.
    auto finite = [](float v) { return std::isfinite(v) ? v : 0.0f; };
    for (sf_count_t i = 0; i < got; ++i) {
        const float* f = &raw_[static_cast<size_t>(i) * channels_];
        out[i * 2] = finite(f[0]);
        out[i * 2 + 1] = finite(channels_ > 1 ? f[1] : f[0]);
    }
    return static_cast<int>(got);
}

// Hands out native frames one at a time for the interpolation, decoding 1024 at once so that
// libsndfile is not called for each. At the end block_ is left empty and frame untouched.
bool SoundSource::NextNative(float frame[2])
{
    if (blockPos_ * 2 >= block_.size()) {
        block_.resize(1024 * 2);
        const int got = ReadNative(block_.data(), 1024);
        block_.resize(static_cast<size_t>(got) * 2);
        blockPos_ = 0;
        if (got == 0)
            return false;
    }
    frame[0] = block_[blockPos_ * 2];
    frame[1] = block_[blockPos_ * 2 + 1];
    ++blockPos_;
    return true;
}

int SoundSource::Read(float* out, int frames)
{
    if (ended_ || frames <= 0)
        return 0;
    // Equal rates need no interpolation, so a_, b_ and block_ stay unused; a short count is taken
    // as the end of the sound.
    if (rate_ == outRate_) {
        const int got = ReadNative(out, frames);
        positionFrames_ += got;
        if (got < frames)
            ended_ = true;
        return got;
    }
    if (!primed_) {
        if (!NextNative(a_) || !NextNative(b_)) {
            ended_ = true;
            return 0;
        }
        primed_ = true;
        frac_ = 0.0;
    }
    int done = 0;
    while (done < frames) {
        const float t = static_cast<float>(frac_);
        out[done * 2] = a_[0] + (b_[0] - a_[0]) * t;
        out[done * 2 + 1] = a_[1] + (b_[1] - a_[1]) * t;
        ++done;
        frac_ += step_;
        bool more = true;
        // step_ is the native distance one output frame covers. From 96000 to 48000 Hz it is 2, so
        // the pair moves on two frames each time; from 24000 Hz it is 0.5, so one pair serves two
        // output frames.
        while (frac_ >= 1.0) {
            a_[0] = b_[0];
            a_[1] = b_[1];
            if (!NextNative(b_)) {
                more = false;
                break;
            }
            frac_ -= 1.0;
        }
        if (!more) {
            ended_ = true;
            break;
        }
    }
    positionFrames_ += done;
    return done;
}

bool SoundSource::Rewind()
{
    if (sf_seek(file_, 0, SEEK_SET) < 0)
        return false;
    positionFrames_ = 0;
    primed_ = false;
    ended_ = false;
    frac_ = 0.0;
    // Buffered frames belong to the old position and would otherwise play first after the rewind.
    block_.clear();
    blockPos_ = 0;
    return true;
}

bool SoundSource::DecodeAll(const void* data, size_t size, int outRate, std::vector<float>& pcm, std::string& error)
{
    pcm.clear();
    try {
        std::unique_ptr<SoundSource> s = OpenMemory(data, size, outRate, error);
        if (!s)
            return false;
        const int64_t maxFrames = static_cast<int64_t>(kMaxSampleSeconds) * outRate;
        auto tooLong = [&] {
            error = "Sound file image would decode to more than " + std::to_string(kMaxSampleSeconds) +
                    " seconds; play it as a stream";
            // A fresh vector gives the memory back, which clear() would keep as capacity.
            pcm = std::vector<float>();
            return false;
        };
        // Checking the declared length first refuses an oversized image before decoding and bounds
        // the reserve below. The loop checks again, since that length may be unknown or wrong. At
        // 48000 Hz the limit is 300 * 48000 = 14400000 frames.
        if (s->lengthFrames_ > maxFrames)
            return tooLong();
        if (s->lengthFrames_ > 0)
            pcm.reserve(static_cast<size_t>(s->lengthFrames_ + 16) * 2);
        float chunk[4096 * 2];
        for (;;) {
            const int got = s->Read(chunk, 4096);
            if (got <= 0)
                break;
            pcm.insert(pcm.end(), chunk, chunk + static_cast<size_t>(got) * 2);
            if (static_cast<int64_t>(pcm.size() / 2) > maxFrames)
                return tooLong();
        }
    } catch (const std::bad_alloc&) {
        error = "Out of memory decoding a sound file image";
        pcm = std::vector<float>();
        return false;
    }
    if (pcm.empty()) {
        error = "Sound file image holds no audio";
        return false;
    }
    return true;
}

} // namespace miles
