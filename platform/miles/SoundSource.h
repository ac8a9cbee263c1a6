// A decoded sound (WAV, OGG, MP3, FLAC through libsndfile) read as stereo float frames at the
// mixer's rate, resampled linearly when the file's rate differs.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

struct sf_private_tag;

namespace miles {

class SoundSource {
public:
    // Sample rates a sound file may declare; others are refused before anything is decoded.
    static constexpr int kMinRate = 4000;
    static constexpr int kMaxRate = 192000;
    // A sample is decoded whole into memory, so it may hold at most five minutes at the mixer's
    // rate (about 110 MB of stereo floats at 48 kHz); longer sounds are played as streams.
    static constexpr int kMaxSampleSeconds = 300;

    // Open a file on disk, or a file image in memory (the image is copied). Null on failure,
    // with the reason in error.
    static std::unique_ptr<SoundSource> OpenFile(const std::string& path, int outRate, std::string& error);
    static std::unique_ptr<SoundSource> OpenMemory(const void* data, size_t size, int outRate, std::string& error);
    ~SoundSource();
    SoundSource(const SoundSource&) = delete;
    SoundSource& operator=(const SoundSource&) = delete;

    // Reads up to frames stereo frames (2 floats each) into out; fewer at the end of the sound.
    int Read(float* out, int frames);
    // Back to the first frame; false when the decoder cannot seek.
    bool Rewind();
    // Length and position in frames at the output rate (length 0 when unknown).
    int64_t LengthFrames() const { return lengthFrames_; }
    int64_t PositionFrames() const { return positionFrames_; }

    // Decodes a whole file image into interleaved stereo frames at outRate; refuses an image
    // that would pass kMaxSampleSeconds. Never throws: running out of memory is an error.
    static bool DecodeAll(const void* data, size_t size, int outRate, std::vector<float>& pcm, std::string& error);

private:
    SoundSource() = default;
    bool Start(int outRate, std::string& error);
    int ReadNative(float* out, int frames);     // stereo frames at the file's own rate
    bool NextNative(float frame[2]);

    sf_private_tag* file_ = nullptr;
    int channels_ = 0;
    int rate_ = 0;
    int outRate_ = 0;
    int64_t lengthFrames_ = 0;
    int64_t positionFrames_ = 0;

    // Memory image for virtual reading.
    std::vector<unsigned char> image_;
    int64_t imagePos_ = 0;
    friend struct SoundSourceIo;

    // Resampling state: the output lies between frames a_ and b_, at frac_ of the way.
    double step_ = 1.0;
    double frac_ = 0.0;
    float a_[2] = {0, 0};
    float b_[2] = {0, 0};
    bool primed_ = false;
    bool ended_ = false;
    std::vector<float> raw_;          // interleaved native frames
    std::vector<float> block_;        // stereo native frames waiting to be used
    size_t blockPos_ = 0;
};

} // namespace miles
