// Mixing of a driver's voices: loops, volume and pan, and the sample states they pass through.
#include "platform/miles/Mixer.h"

#include <algorithm>
#include <cmath>

namespace miles {

// Voices are summed into one float stereo buffer, which Render then clips and rounds to 16 bits,
// averaging the two sides when the driver has one channel. Render takes the lock and calls
// MixLocked, which clears the buffer and passes playing voices to MixVoice; that pulls frames from
// a queue, a stream or decoded memory. When a stream or memory sound runs out, EndOfPlay rewinds
// it or marks it SMP_DONE.
void Mixer::AddVoice(MilesSample* voice)
{
    voices_.push_back(voice);
}

void Mixer::RemoveVoice(MilesSample* voice)
{
    voices_.erase(std::remove(voices_.begin(), voices_.end(), voice), voices_.end());
}

void Mixer::Gains(float volume, float pan, float& left, float& right)
{
    volume = std::clamp(volume, 0.0f, 1.0f);
    pan = std::clamp(pan, 0.0f, 1.0f);
    // At pan 0.75 and volume 1 the left gain is 2 * 0.25 = 0.5, while min holds the right at 1.
    left = volume * std::min(1.0f, 2.0f * (1.0f - pan));
    right = volume * std::min(1.0f, 2.0f * pan);
}

// playsLeft includes the pass that has just ended: from 3 it goes to 2, then 1, and the next end
// stops the voice. A stream that cannot rewind ends here even with plays left.
bool Mixer::EndOfPlay(MilesSample& v)
{
    bool again = false;
    if (v.loopCount == 0)
        again = true;
    else if (v.playsLeft > 1) {
        --v.playsLeft;
        again = true;
    }
    if (again) {
        if (v.stream)
            again = v.stream->Rewind();
        else
            v.pos = 0;
    }
    if (!again) {
        v.status = SMP_DONE;
        v.playsLeft = 0;
    }
    return again;
}

void Mixer::MixVoice(MilesSample& v, float* stereo, int frames)
{
    float gl = 0, gr = 0;
    Gains(v.volume, v.pan, gl, gr);
    int done = 0;
    bool emptyPass = false;   // a loop that yields nothing ends the voice instead of spinning
    if (v.queued) {
        // Fed by its owner: what is queued plays; running dry is silence, not the end.
        const size_t available = v.queue.size() / 2 - v.queueRead;
        const int got = static_cast<int>(std::min<size_t>(available, static_cast<size_t>(frames)));
        const float* src = v.queue.data() + v.queueRead * 2;
        for (int i = 0; i < got; ++i) {
            stereo[i * 2] += src[i * 2] * gl;
            stereo[i * 2 + 1] += src[i * 2 + 1] * gr;
        }
        v.queueRead += static_cast<size_t>(got);
        // Played frames are dropped in large batches, so the rest are not moved on every call;
        // queueRead counts from the vector's front and so restarts at 0.
        if (v.queueRead > 65536) {
            v.queue.erase(v.queue.begin(), v.queue.begin() + static_cast<std::ptrdiff_t>(v.queueRead * 2));
            v.queueRead = 0;
        }
        return;
    }
    while (done < frames && v.status == SMP_PLAYING) {
        const int want = frames - done;
        const float* src = nullptr;
        int got = 0;
        if (v.stream) {
            if (scratch_.size() < static_cast<size_t>(want) * 2)
                scratch_.resize(static_cast<size_t>(want) * 2);
            got = v.stream->Read(scratch_.data(), want);
            src = scratch_.data();
        } else {
            const size_t total = v.pcm.size() / 2;
            got = static_cast<int>(std::min<size_t>(static_cast<size_t>(want), total - std::min(v.pos, total)));
            src = v.pcm.data() + v.pos * 2;
            v.pos += static_cast<size_t>(got);
        }
        float* dst = stereo + static_cast<size_t>(done) * 2;
        for (int i = 0; i < got; ++i) {
            dst[i * 2] += src[i * 2] * gl;
            dst[i * 2 + 1] += src[i * 2 + 1] * gr;
        }
        done += got;
        if (got < want) {
            // One empty pass is normal: a sound that ended exactly on the previous buffer's edge
            // reads 0 and is then rewound. A second in a row means there is nothing to play.
            if (got == 0 && emptyPass) {
                v.status = SMP_DONE;
                break;
            }
            emptyPass = (got == 0);
            if (!EndOfPlay(v))
                break;
        } else {
            emptyPass = false;
        }
    }
}

void Mixer::MixLocked(float* stereo, int frames)
{
    std::fill(stereo, stereo + static_cast<size_t>(frames) * 2, 0.0f);
    for (MilesSample* v : voices_) {
        if (v->status == SMP_PLAYING)
            MixVoice(*v, stereo, frames);
    }
}

void Mixer::Render(int16_t* out, int frames)
{
    if (frames <= 0)
        return;
    std::lock_guard<std::mutex> lock(mutex_);
    if (accum_.size() < static_cast<size_t>(frames) * 2)
        accum_.resize(static_cast<size_t>(frames) * 2);
    MixLocked(accum_.data(), frames);
    auto toS16 = [](float x) {
        // NaN would pass through clamp and make the integer cast undefined. Scaling by 32767 turns
        // -1 into -32767, inside the 16-bit range.
        if (!std::isfinite(x))
            return int16_t{0};
        const float s = std::round(std::clamp(x, -1.0f, 1.0f) * 32767.0f);
        return static_cast<int16_t>(s);
    };
    if (channels_ == 1) {
        for (int i = 0; i < frames; ++i)
            out[i] = toS16(0.5f * (accum_[i * 2] + accum_[i * 2 + 1]));
    } else {
        for (int i = 0; i < frames * 2; ++i)
            out[i] = toS16(accum_[i]);
    }
}

} // namespace miles
