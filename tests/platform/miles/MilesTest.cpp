// The sound layer: what the mixer puts out for samples and streams, their states and loops.
#include "platform/miles/Miles.h"
#include "platform/miles/MilesMixing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <thread>
#include <vector>

namespace {

// Rate of the mixer and of most test files. Where both match, frame n of a file is frame n of the
// output, which is what lets the tests check exact positions.
constexpr int kRate = 44100;

// Writes frames of a generator as a sound file of the given format; returns its path.
template <typename Gen>
std::string WriteSound(const bxtest::TempDir& dir, const std::string& name, int format, int rate, int channels,
                       int frames, Gen gen)
{
    const std::string path = (dir / name).string();
    SF_INFO info{};
    info.samplerate = rate;
    info.channels = channels;
    info.format = format;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // EXPECT and an early return, because ASSERT cannot be used in a function that returns a
    // value.
    EXPECT_NE(f, nullptr) << sf_strerror(nullptr);
    if (!f)
        return path;
    // Samples are interleaved: channel c of frame i sits at i * channels + c. The cast makes the
    // product a size_t before it can overflow an int.
    std::vector<float> data(static_cast<size_t>(frames) * channels);
    for (int i = 0; i < frames; ++i)
        for (int c = 0; c < channels; ++c)
            data[static_cast<size_t>(i) * channels + c] = gen(i, c);
    sf_writef_float(f, data.data(), frames);
    // Closing completes the header and flushes the data, so it must come before anyone reads the
    // path.
    sf_close(f);
    return path;
}

// A 441 Hz sine of amplitude amp: its peaks fall exactly on frames 25 and 75 of each period.
auto Sine(float amp, int rate = kRate)
{
    // At 44100 Hz a period is 100 frames, so frame 25 gives sin(pi / 2) = 1. At 22050 Hz it is 50
    // frames and the peak falls between frames 12 and 13, where the sine still reaches 0.998. The
    // channel argument is ignored, so all channels are equal.
    return [amp, rate](int i, int) { return amp * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * i / rate)); };
}

// Largest absolute value on each side, in 16-bit units; both stay 0 for silence or an empty range.
struct Peaks {
    int left = 0;
    int right = 0;
};

// Scans the frames from "from" up to but not including "to" of interleaved stereo. The end is
// clamped to the buffer, so the default covers everything.
Peaks PeakOf(const std::vector<int16_t>& out, size_t from = 0, size_t to = SIZE_MAX)
{
    Peaks p;
    to = std::min(to, out.size() / 2);
    for (size_t i = from; i < to; ++i) {
        // In an int, -32768 can become 32768, which 16 bits cannot hold.
        p.left = std::max(p.left, std::abs(static_cast<int>(out[i * 2])));
        p.right = std::max(p.right, std::abs(static_cast<int>(out[i * 2 + 1])));
    }
    return p;
}

// Runs the layer without an audio device: sound advances only when a test calls Render, by exactly
// the frames it asks for. That makes states and positions repeatable, with no waiting.
class MilesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Chosen before the driver is opened, so that no device starts pulling sound on its own.
        MilesSetManualMixing(true);
        ASSERT_EQ(AIL_startup(), 1);
        driver_ = AIL_open_digital_driver(kRate, 16, 2, 0);
        ASSERT_NE(driver_, nullptr) << AIL_last_error();
    }
    void TearDown() override
    {
        // Some tests end with samples still allocated, so this is the only cleanup those handles
        // get.
        AIL_shutdown();
        MilesSetManualMixing(false);
    }
    // Moves every voice on the driver forward by this many frames; the next call continues where
    // this one ended. Frame i of the result is at i * 2 on the left and i * 2 + 1 on the right.
    std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        MilesRenderDriver(driver_, out.data(), frames);
        return out;
    }
    // Returns a sample that is bound to the file's sound but not started. The handle is free until
    // the image is set, and the caller may release it or leave it to the shutdown.
    HSAMPLE LoadSample(const std::string& path)
    {
        // A null buffer makes the call allocate one, which is why it is given back with
        // AIL_mem_free_lock below.
        void* image = AIL_file_read(path.c_str(), nullptr);
        EXPECT_NE(image, nullptr) << AIL_last_error();
        HSAMPLE s = AIL_allocate_sample_handle(driver_);
        EXPECT_EQ(AIL_sample_status(s), SMP_FREE);
        EXPECT_EQ(AIL_set_sample_file(s, image, 0), 1) << AIL_last_error();
        AIL_mem_free_lock(image);   // the sample keeps its own decoded copy
        return s;
    }

    bxtest::TempDir dir_;
    HDIGDRIVER driver_ = nullptr;
};

TEST_F(MilesTest, VolumeAndPanGiveTheExpectedAmplitudes)
{
    const std::string wav = WriteSound(dir_, "sine.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, kRate, Sine(0.8f));
    struct Case {
        float volume, pan, left, right;
    } cases[] = {
        {1.0f, 0.5f, 0.8f, 0.8f},   // centre: both sides at the volume
        {0.5f, 0.5f, 0.4f, 0.4f},
        {0.5f, 0.0f, 0.4f, 0.0f},   // half volume, hard left
        {1.0f, 0.75f, 0.4f, 0.8f},  // right of centre: the left side falls linearly
        {0.5f, 1.0f, 0.0f, 0.4f},
        {0.0f, 0.5f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        HSAMPLE s = LoadSample(wav);
        AIL_set_sample_volume_pan(s, c.volume, c.pan);
        AIL_start_sample(s);
        // 4410 frames hold 44 whole periods, so the exact peaks are among them.
        const Peaks p = PeakOf(Render(4410));
        EXPECT_NEAR(p.left, c.left * 32767, 40) << "volume " << c.volume << " pan " << c.pan;
        EXPECT_NEAR(p.right, c.right * 32767, 40) << "volume " << c.volume << " pan " << c.pan;
        // The file lasts a full second and only a tenth was played; left alone, the rest would be
        // added to the next case.
        AIL_release_sample_handle(s);
    }
}

TEST_F(MilesTest, OverlappingSamplesAreSummed)
{
    const std::string wav = WriteSound(dir_, "sine.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 4410, Sine(0.3f));
    HSAMPLE a = LoadSample(wav);
    HSAMPLE b = LoadSample(wav);
    AIL_start_sample(a);
    AIL_start_sample(b);
    const Peaks p = PeakOf(Render(1000));
    EXPECT_NEAR(p.left, 0.6 * 32767, 40);
    EXPECT_NEAR(p.right, 0.6 * 32767, 40);
}

TEST_F(MilesTest, LoopCountsAndStates)
{
    // 1000 frames of sound; played 3 times it lasts exactly 3000 frames.
    const std::string wav = WriteSound(dir_, "short.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 1000, Sine(0.5f));
    HSAMPLE s = LoadSample(wav);
    // A sample that is bound but has not played yet reports done, not free.
    EXPECT_EQ(AIL_sample_status(s), SMP_DONE);
    // The count is the total number of plays, not of extra repeats.
    AIL_set_sample_loop_count(s, 3);
    AIL_start_sample(s);
    EXPECT_EQ(AIL_sample_status(s), SMP_PLAYING);
    std::vector<int16_t> out = Render(4000);
    // This window is exactly one period long, so it must contain a peak of about 16383 if the
    // sound is still running.
    EXPECT_GT(PeakOf(out, 2900, 3000).left, 15000);   // still the third play
    EXPECT_EQ(PeakOf(out, 3000, 4000).left, 0);       // then silence
    EXPECT_EQ(AIL_sample_status(s), SMP_DONE);

    // Loop count 0 repeats without end.
    AIL_set_sample_loop_count(s, 0);
    // A finished sample can be started again without setting its image a second time.
    AIL_start_sample(s);
    // 50000 frames are 50 passes over the sound, far beyond the earlier count of 3.
    out = Render(50000);
    EXPECT_GT(PeakOf(out, 49000, 50000).left, 15000);
    EXPECT_EQ(AIL_sample_status(s), SMP_PLAYING);
    // Ends the endless loop at once: the status is done before another frame is mixed.
    AIL_end_sample(s);
    EXPECT_EQ(AIL_sample_status(s), SMP_DONE);
    EXPECT_EQ(PeakOf(Render(1000)).left, 0);
}

TEST_F(MilesTest, PausedStreamResumesWhereItStopped)
{
    // A ramp makes every position recognisable: frame i holds (i % 2000) * 15 / 32768.
    const std::string wav = WriteSound(dir_, "ramp.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, 20000,
                                       [](int i, int) { return static_cast<float>((i % 2000) * 15) / 32768.0f; });
    // The ramp peaks at 1999 * 15 = 29985, within 16 bits, so no position is lost to clipping.
    HSTREAM st = AIL_open_stream(driver_, wav.c_str(), 0);
    ASSERT_NE(st, nullptr) << AIL_last_error();
    AIL_set_stream_loop_count(st, 1);
    AIL_start_stream(st);
    // Plays frames 0 to 1233, so the stream stops with frame 1234 as the next one due.
    std::vector<int16_t> out = Render(1234);
    EXPECT_NEAR(out[1233 * 2], 1233 * 15, 2);

    // The stream is paused through its underlying sample handle, and the stream's own status has
    // to follow.
    AIL_stop_sample(AIL_stream_sample_handle(st));
    EXPECT_EQ(AIL_stream_status(st), SMP_STOPPED);
    S32 total = 0, current = 0;
    AIL_stream_ms_position(st, &total, &current);
    // Integer division rounds down: 20000 frames are 453 ms, and the position of 1234 frames is 27
    // ms.
    EXPECT_EQ(total, 20000 * 1000 / kRate);
    EXPECT_EQ(current, 1234 * 1000 / kRate);
    EXPECT_EQ(PeakOf(Render(5000)).left, 0);          // silent while paused, position kept

    AIL_resume_sample(AIL_stream_sample_handle(st));
    out = Render(10);
    // The 5000 silent frames must not have moved the position: the first frame after resuming is
    // 1234 and the tenth is 1243.
    EXPECT_NEAR(out[0], 1234 * 15, 2);
    EXPECT_NEAR(out[9 * 2 + 1], 1243 * 15, 2);

    // The same pause and resume through the stream call, 1 to stop and 0 to go on; the next frame
    // due is 1244.
    AIL_pause_stream(st, 1);
    EXPECT_EQ(AIL_stream_status(st), SMP_STOPPED);
    AIL_pause_stream(st, 0);
    out = Render(1);
    EXPECT_NEAR(out[0], 1244 * 15, 2);

    AIL_start_stream(st);   // starting again goes back to the beginning
    out = Render(2);
    // Frame 0 of the ramp is zero and would look like silence, so the check uses frame 1, whose
    // value is 15.
    EXPECT_NEAR(out[2], 1 * 15, 2);
    AIL_close_stream(st);
}

TEST_F(MilesTest, StreamsLoopAndFinish)
{
    const std::string wav = WriteSound(dir_, "loop.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 2, 3000, Sine(0.5f));
    HSTREAM st = AIL_open_stream(driver_, wav.c_str(), 0);
    ASSERT_NE(st, nullptr);
    // Two plays of 3000 frames end at exactly 6000, which the two windows below test from either
    // side.
    AIL_set_stream_loop_count(st, 2);
    AIL_start_stream(st);
    std::vector<int16_t> out = Render(7000);
    EXPECT_GT(PeakOf(out, 5900, 6000).left, 15000);
    EXPECT_EQ(PeakOf(out, 6000, 7000).left, 0);
    EXPECT_EQ(AIL_stream_status(st), SMP_DONE);
    AIL_close_stream(st);
}

// Each file is tried both as a stream and as a sample from memory. The 22050 Hz files show that
// the output keeps its pitch and length when the rate has to be converted.
TEST_F(MilesTest, DecodesWavOggAndMp3AtAnyRate)
{
    struct Case {
        const char* name;
        int format;
        int rate;
    } cases[] = {
        {"a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate},
        {"b.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050},
        {"c.ogg", SF_FORMAT_OGG | SF_FORMAT_VORBIS, kRate},
        {"d.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, kRate},
        {"e.mp3", SF_FORMAT_MPEG | SF_FORMAT_MPEG_LAYER_III, 22050},
    };
    for (const Case& c : cases) {
        // Half a second of a 441 Hz sine at amplitude 0.5, in mono.
        const std::string path = WriteSound(dir_, c.name, c.format, c.rate, 1, c.rate / 2, Sine(0.5f, c.rate));
        HSTREAM st = AIL_open_stream(driver_, path.c_str(), 0);
        ASSERT_NE(st, nullptr) << c.name << ": " << AIL_last_error();
        // No loop count is set, so this also relies on a new stream playing once.
        AIL_start_stream(st);
        std::vector<int16_t> out = Render(kRate);
        // Looks only at the first quarter second, well inside the sound. The 8 percent margin,
        // about 1310 units, leaves room for lossy coding and resampling.
        const Peaks p = PeakOf(out, 0, kRate / 4);
        EXPECT_NEAR(p.left, 0.5 * 32767, 0.5 * 32767 * 0.08) << c.name;
        EXPECT_NEAR(p.right, p.left, 2) << c.name;
        // The sound lasts half a second, whatever the file's rate (codec padding allowed).
        EXPECT_EQ(PeakOf(out, kRate * 6 / 10, kRate).left, 0) << c.name;
        EXPECT_EQ(AIL_stream_status(st), SMP_DONE) << c.name;
        AIL_close_stream(st);

        // The same file as a sample from memory.
        HSAMPLE s = LoadSample(path);
        S32 total = 0;
        // The current position is not wanted, so null is passed for it.
        AIL_sample_ms_position(s, &total, nullptr);
        // The length is half a second by construction; 60 ms are allowed for padding added by the
        // codecs.
        EXPECT_NEAR(total, 500, 60) << c.name;
        AIL_release_sample_handle(s);
    }
}

TEST_F(MilesTest, FilesAreFoundWhateverTheCaseAndSlashes)
{
    // The sound file library does not create folders, so this one must exist before the file is
    // written.
    std::filesystem::create_directories(dir_ / "Sfx");
    WriteSound(dir_, "Sfx/Click.WAV", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 100, Sine(0.5f));
    // Folder and file name differ from the disk in letter case, and both separators are
    // backslashes, so a direct open on a case-sensitive system would fail.
    const std::string asGameWritesIt = dir_.str() + "\\SFX\\click.wav";
    // A 44-byte WAV header plus 100 mono frames of 2 bytes each.
    EXPECT_EQ(AIL_file_size(asGameWritesIt.c_str()), 244);
    void* image = AIL_file_read(asGameWritesIt.c_str(), nullptr);
    ASSERT_NE(image, nullptr) << AIL_last_error();
    AIL_mem_free_lock(image);
    HSTREAM st = AIL_open_stream(driver_, asGameWritesIt.c_str(), 0);
    ASSERT_NE(st, nullptr) << AIL_last_error();
    AIL_close_stream(st);
}

TEST_F(MilesTest, BadFilesFailWithAnErrorText)
{
    const std::string junk = dir_.write("junk.wav", std::string(5000, 'x')).string();
    // Reading does not look at the content, so junk loads fine and is refused only when it is set
    // as a sample.
    void* image = AIL_file_read(junk.c_str(), nullptr);
    ASSERT_NE(image, nullptr);
    HSAMPLE s = AIL_allocate_sample_handle(driver_);
    EXPECT_EQ(AIL_set_sample_file(s, image, 0), 0);
    EXPECT_STRNE(AIL_last_error(), "");
    AIL_start_sample(s);                       // nothing bound: stays free and silent
    EXPECT_EQ(AIL_sample_status(s), SMP_FREE);
    EXPECT_EQ(PeakOf(Render(100)).left, 0);
    AIL_mem_free_lock(image);
    AIL_release_sample_handle(s);

    // A WAV cut short after its header claims a huge size: only the bytes read are used.
    const std::string wav = WriteSound(dir_, "cut.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 10000, Sine(0.5f));
    std::string bytes = bxtest::readFile(wav);
    // Bytes 4 to 7 hold the RIFF size, lowest byte first. With the top byte still zero this claims
    // 0x7F7F7F, or 8355711 bytes, for a file that had 20044.
    bytes[4] = bytes[5] = bytes[6] = '\x7f';
    bytes.resize(bytes.size() / 2);
    const std::string cut = dir_.write("cut2.wav", bytes).string();
    image = AIL_file_read(cut.c_str(), nullptr);
    ASSERT_NE(image, nullptr);
    s = AIL_allocate_sample_handle(driver_);
    AIL_set_sample_file(s, image, 0);          // decodes what is there, or fails cleanly
    AIL_mem_free_lock(image);
    AIL_start_sample(s);
    // Asks for more frames than the whole original held, so mixing runs past the end of whatever
    // was decoded.
    Render(20000);
    AIL_release_sample_handle(s);

    EXPECT_EQ(AIL_open_stream(driver_, (dir_ / "missing.mp3").c_str(), 0), nullptr);
    // The error text must name the file, so that a log line shows which one is missing.
    EXPECT_NE(std::string(AIL_last_error()).find("missing.mp3"), std::string::npos);
    EXPECT_EQ(AIL_open_stream(driver_, junk.c_str(), 0), nullptr);
    EXPECT_EQ(AIL_file_read((dir_ / "missing.wav").c_str(), nullptr), nullptr);
}

// Log lines of the layer, caught for the tests that expect a refusal to be logged.
std::vector<std::string> g_logLines;
// The callback receives only the text and no context pointer, hence the global list. The line is
// copied, so it stays valid after the call returns.
void CatchLog(const char* line)
{
    g_logLines.emplace_back(line);
}

// The accepted rates run from 4000 to 192000 Hz, both ends included, and the table steps just over
// each end. The last row has a good rate but 301 seconds of sound, so only its length is at fault.
TEST_F(MilesTest, RatesOutsideTheRangeAndOverlongSamplesAreRefusedAndLogged)
{
    MilesSetLogCallback(&CatchLog);
    struct Case {
        int rate;
        int frames;
        bool accepted;
    } cases[] = {
        {1, 100000, false},        // a 200 KB file that would decode to hours at the mixer's rate
        {3999, 4000, false},
        {4000, 4000, true},
        {192000, 4000, true},
        {192001, 4000, false},
        {4000, 4000 * 301, false}, // just over the five minutes a sample may hold
    };
    for (const Case& c : cases) {
        // Emptied for each case, so that the count below belongs to this case alone.
        g_logLines.clear();
        const std::string wav =
            WriteSound(dir_, "rate.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, c.rate, 1, c.frames, Sine(0.5f, c.rate));
        void* image = AIL_file_read(wav.c_str(), nullptr);
        ASSERT_NE(image, nullptr);
        HSAMPLE s = AIL_allocate_sample_handle(driver_);
        EXPECT_EQ(AIL_set_sample_file(s, image, 0), c.accepted ? 1 : 0) << c.rate << " Hz, " << c.frames << " frames";
        AIL_mem_free_lock(image);
        if (!c.accepted) {
            EXPECT_STRNE(AIL_last_error(), "");
            // Exactly one line per refusal, counted before the stream is opened, since that may
            // log as well.
            EXPECT_EQ(g_logLines.size(), 1u) << c.rate << " Hz";
            AIL_start_sample(s);
            EXPECT_EQ(AIL_sample_status(s), SMP_FREE);
        }
        AIL_release_sample_handle(s);
        // A stream checks the rate too (it decodes as it plays, so its length is free).
        HSTREAM stream = AIL_open_stream(driver_, wav.c_str(), 0);
        // Depends on the rate alone: the 301-second file is refused as a sample but opens as a
        // stream.
        EXPECT_EQ(stream != nullptr, c.rate >= 4000 && c.rate <= 192000) << c.rate << " Hz";
        // For a refused rate this passes null, so the call has to accept it.
        AIL_close_stream(stream);
    }
    // Takes the callback out again, so later tests do not fill the list.
    MilesSetLogCallback(nullptr);
}

TEST_F(MilesTest, ARiffSizeIsBoundedByTheBytesReadIntoTheCallersBuffer)
{
    const std::string wav = WriteSound(dir_, "big.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 4410, Sine(0.5f));
    std::string bytes = bxtest::readFile(wav);
    bytes[4] = bytes[5] = bytes[6] = '\xff';   // claims almost 4 GB
    // Lowest byte first, the four bytes now read 0x7FFFFFFF, or 2147483647, while the file holds
    // only 8864.
    bytes[7] = '\x7f';
    const std::string lying = dir_.write("lying.wav", bytes).string();
    // Exactly as large as the file, so reading as far as the header claims would leave the buffer.
    std::vector<unsigned char> buffer(bytes.size());
    // Given a buffer, the call fills it and returns the same pointer. The vector keeps ownership,
    // so there is no AIL_mem_free_lock here.
    ASSERT_EQ(AIL_file_read(lying.c_str(), buffer.data()), buffer.data());
    HSAMPLE s = AIL_allocate_sample_handle(driver_);
    // This call takes no length, so the header's claim must be limited by what was read into this
    // address.
    EXPECT_EQ(AIL_set_sample_file(s, buffer.data(), 0), 1) << AIL_last_error();
    AIL_start_sample(s);
    EXPECT_NEAR(PeakOf(Render(1000)).left, 0.5 * 32767, 40);
    AIL_release_sample_handle(s);
}

// A single NaN added to the mix would spoil the sum for every voice. The sine played alongside
// must therefore come out at its own 0.3, with nothing added by the two bad sounds.
TEST_F(MilesTest, SamplesThatAreNotFiniteMixAsSilence)
{
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Written as float, because 16-bit PCM cannot hold NaN or infinity.
    const std::string bad = WriteSound(dir_, "bad.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, kRate, 1, 4410,
                                       [&](int i, int) { return i % 3 == 0 ? nan : (i % 3 == 1 ? inf : -inf); });
    const std::string sine = WriteSound(dir_, "sine.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 4410, Sine(0.3f));
    // Streamed at another rate, resampled, it is silent as well.
    const std::string badSlow = WriteSound(dir_, "bad22.wav", SF_FORMAT_WAV | SF_FORMAT_FLOAT, 22050, 1, 2205,
                                           [&](int i, int) { return i % 2 ? nan : inf; });
    HSAMPLE a = LoadSample(bad);
    HSAMPLE b = LoadSample(sine);
    // Its 2205 frames become 4410 at the mixer's rate, so it is active during the whole render.
    HSTREAM c = AIL_open_stream(driver_, badSlow.c_str(), 0);
    ASSERT_NE(c, nullptr);
    AIL_start_sample(a);
    AIL_start_sample(b);
    AIL_start_stream(c);
    const Peaks p = PeakOf(Render(1000));
    EXPECT_NEAR(p.left, 0.3 * 32767, 40);
    EXPECT_NEAR(p.right, 0.3 * 32767, 40);
    AIL_close_stream(c);
}

// A queue voice is fed with PCM while it plays instead of being bound to a file. It counts as
// playing from the moment it is opened and stays so when empty.
TEST_F(MilesTest, QueueVoiceCarriesMovieSound)
{
    HSAMPLE q = MilesOpenPcmQueue(driver_);
    ASSERT_NE(q, nullptr);
    EXPECT_EQ(AIL_sample_status(q), SMP_PLAYING);
    std::vector<int16_t> chunk(1000 * 2, 16384);
    EXPECT_EQ(MilesQueuePcm(q, chunk.data(), 1000, kRate, 2), 1000);
    EXPECT_EQ(MilesPcmQueued(q), 1000);
    // Set after the chunk was queued and still expected to apply to it, so volume and pan act when
    // mixing, not when queueing.
    AIL_set_sample_volume_pan(q, 1.0f, 0.0f);
    // 500 frames more than were queued, to see what happens when the voice runs dry.
    std::vector<int16_t> out = Render(1500);
    EXPECT_NEAR(out[999 * 2], 16383, 2);
    EXPECT_EQ(out[999 * 2 + 1], 0);                  // panned hard left
    EXPECT_EQ(PeakOf(out, 1000, 1500).left, 0);      // ran dry: silence, still playing
    EXPECT_EQ(AIL_sample_status(q), SMP_PLAYING);
    EXPECT_EQ(MilesPcmQueued(q), 0);

    // Half the rate in two chunks comes out twice as long, without a gap between the chunks.
    std::vector<int16_t> mono(200, 8192);
    MilesQueuePcm(q, mono.data(), 200, kRate / 2, 1);
    MilesQueuePcm(q, mono.data(), 200, kRate / 2, 1);
    // The count is in output frames: each chunk of 200 at half the rate becomes about 400, so two
    // make about 800.
    EXPECT_NEAR(MilesPcmQueued(q), 800, 3);
    // Stops about ten frames short of the end. Only the left side is compared, because the voice
    // is still panned hard left.
    out = Render(790);
    for (size_t i = 0; i < 790; ++i)
        ASSERT_NEAR(out[i * 2], 8191, 2) << i;
    // Three channels are not supported, so no frames are taken.
    EXPECT_EQ(MilesQueuePcm(q, mono.data(), 10, kRate, 3), 0);
    AIL_release_sample_handle(q);
}

// The real output path: SDL's dummy driver pulls the mixer on its own thread. A machine
// without a usable device (here: a driver name that does not exist) falls back to it.
TEST(MilesDevice, PlaysThroughTheDummyDriver)
{
    for (const char* driverName : {"dummy", "no-such-driver"}) {
        SCOPED_TRACE(driverName);
        bxtest::TempDir dir;
        const std::string wav = WriteSound(dir, "s.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 2205, Sine(0.5f));
        // SDL reads this when its audio starts, so it must be set before the layer is started and
        // the driver opened.
        setenv("SDL_AUDIODRIVER", driverName, 1);
        MilesSetManualMixing(false);
        ASSERT_EQ(AIL_startup(), 1);
        HDIGDRIVER d = AIL_open_digital_driver(kRate, 16, 2, 0);
        ASSERT_NE(d, nullptr) << AIL_last_error();
        void* image = AIL_file_read(wav.c_str(), nullptr);
        HSAMPLE s = AIL_allocate_sample_handle(d);
        ASSERT_EQ(AIL_set_sample_file(s, image, 0), 1);
        AIL_mem_free_lock(image);
        AIL_start_sample(s);
        // The sound lasts 50 ms, but the device runs on its own thread, so the state is polled,
        // for at most 500 * 10 ms = 5 seconds.
        for (int i = 0; i < 500 && AIL_sample_status(s) != SMP_DONE; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        EXPECT_EQ(AIL_sample_status(s), SMP_DONE);
        // Closes the device, so that the next round can start with the other driver name.
        AIL_shutdown();
    }
}

// SDL's disk driver writes what was mixed to a file: the sample comes out at its volume.
TEST(MilesDevice, DiskDriverRecordsTheMix)
{
    bxtest::TempDir dir;
    const std::string wav = WriteSound(dir, "s.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, kRate, 1, 4410, Sine(0.8f));
    const std::string raw = (dir / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    // Sets the driver's wait between buffers to 1 ms, so recording need not take as long as
    // playing.
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    MilesSetManualMixing(false);
    ASSERT_EQ(AIL_startup(), 1);
    HDIGDRIVER d = AIL_open_digital_driver(kRate, 16, 2, 0);
    ASSERT_NE(d, nullptr) << AIL_last_error();
    void* image = AIL_file_read(wav.c_str(), nullptr);
    HSAMPLE s = AIL_allocate_sample_handle(d);
    ASSERT_EQ(AIL_set_sample_file(s, image, 0), 1);
    AIL_mem_free_lock(image);
    // Must come before the start: the device thread mixes as soon as the sample plays, and its
    // first frames would otherwise be recorded at the default volume.
    AIL_set_sample_volume_pan(s, 0.5f, 0.0f);
    AIL_start_sample(s);
    for (int i = 0; i < 500 && AIL_sample_status(s) != SMP_DONE; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(AIL_sample_status(s), SMP_DONE);
    AIL_shutdown();   // closes the device and the file
    const std::string bytes = bxtest::readFile(raw);
    // The recording is raw 16-bit stereo without a header, so two bytes make one value.
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    const Peaks p = PeakOf(out);
    // 0.8 in the file times volume 0.5 gives 0.4, about 13107. Hard left leaves the right side at
    // exactly zero, and silence recorded around the sound does not affect a peak.
    EXPECT_NEAR(p.left, 0.4 * 32767, 40);
    EXPECT_EQ(p.right, 0);
}

} // namespace
