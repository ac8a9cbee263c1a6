// Our mixer: the voices of one digital driver summed, with volume and pan, into 16-bit output.
#pragma once

#include "platform/miles/Miles.h"
#include "platform/miles/SoundSource.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

// One voice. A sample plays a decoded image from memory; a stream's sample decodes its file as
// it plays. All fields are guarded by the owning mixer's lock.
struct MilesSample {
    MilesDriver* driver = nullptr;
    U32 status = SMP_FREE;
    F32 volume = 1.0f;
    F32 pan = 0.5f;
    S32 loopCount = 1;            // plays in all; 0 without end
    S32 playsLeft = 1;
    std::vector<float> pcm;       // stereo frames at the mixer's rate (memory samples)
    size_t pos = 0;               // next frame of pcm
    std::unique_ptr<miles::SoundSource> stream;   // set for a stream's sample
    // A queue voice: frames its owner keeps feeding (movie sound), consumed from queueRead.
    bool queued = false;
    std::vector<float> queue;     // stereo frames at the mixer's rate
    size_t queueRead = 0;
    float queuePrev[2] = {0, 0};  // resampling state across the owner's chunks
    bool queueHasPrev = false;
    double queueFrac = 0.0;
    bool streamOwned = false;     // belongs to a MilesStream; not released on its own
};

struct MilesStream {
    MilesSample* sample = nullptr;
    std::string path;
};

namespace miles {

class Mixer {
public:
    explicit Mixer(int rate, int channels) : rate_(rate), channels_(channels) {}
    Mixer(const Mixer&) = delete;
    Mixer& operator=(const Mixer&) = delete;

    int Rate() const { return rate_; }
    int Channels() const { return channels_; }
    std::mutex& Lock() { return mutex_; }

    // Voices: the mixer keeps pointers only; the driver owns them. Call with the lock held.
    void AddVoice(MilesSample* voice);
    void RemoveVoice(MilesSample* voice);
    const std::vector<MilesSample*>& Voices() const { return voices_; }

    // Mixes frames frames of every playing voice into out (Channels() values per frame),
    // advancing them; takes the lock.
    void Render(int16_t* out, int frames);
    // The same into float stereo frames, without the lock (the caller holds it).
    void MixLocked(float* stereo, int frames);

    // Left and right gains of a voice: pan 0.5 gives both the volume; towards a side the other
    // side falls linearly to 0.
    static void Gains(float volume, float pan, float& left, float& right);

private:
    void MixVoice(MilesSample& v, float* stereo, int frames);
    bool EndOfPlay(MilesSample& v);    // true when the voice goes on from its beginning

    std::mutex mutex_;
    int rate_;
    int channels_;
    std::vector<MilesSample*> voices_;
    std::vector<float> accum_;
    std::vector<float> scratch_;
};

} // namespace miles

struct MilesDriver {
    MilesDriver(int rate, int channels) : mixer(rate, channels) {}
    miles::Mixer mixer;
    uint32_t device = 0;                          // SDL audio device; 0 when mixed by hand
    std::vector<std::unique_ptr<MilesSample>> samples;   // guarded by the mixer's lock
    std::vector<std::unique_ptr<MilesStream>> streams;
};
