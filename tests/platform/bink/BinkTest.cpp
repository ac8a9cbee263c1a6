// The movie layer: opening by content, the summary, frames copied in every surface type against
// ffmpeg's own decode, pacing and skipping on a stepped clock, the sound through the mixer, and
// files that must be refused or end early.
#include <gtest/gtest.h>
#include <algorithm>

#include <cmath>
#include <cstring>
#include <fstream>
#include <memory>
#include <thread>

#include "platform/bink/Bink.h"
#include "platform/miles/MilesMixing.h"
#include "tests/platform/bink/MovieMaker.h"
#include "tests/support/TempDir.h"

using namespace bxtest;

namespace {

uint64_t g_now = 0;
uint64_t TestClock() { return g_now; }

class BinkTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        dir_ = new TempDir;
        ASSERT_TRUE(MakeMovie(*dir_ / "movie.bik", 64, 48, 10, 20, 440));
        ASSERT_TRUE(MakeMovie(*dir_ / "silent.bik", 32, 16, 25, 6, 0, "-c:v ffv1 -f matroska"));
    }
    static void TearDownTestSuite()
    {
        delete dir_;
        dir_ = nullptr;
    }
    void SetUp() override
    {
        g_now = 1'000'000;
        BinkSetClock(TestClock);
    }
    void TearDown() override { BinkSetClock(nullptr); }
    static std::string Path(const char* name) { return (*dir_ / name).string(); }

    static TempDir* dir_;
};
TempDir* BinkTest::dir_ = nullptr;

struct Closer {
    void operator()(BINK* b) const { BinkClose(b); }
};
using Movie = std::unique_ptr<BINK, Closer>;

TEST_F(BinkTest, OpensByContentWithItsSummary)
{
    // The same AVI under other names, and a Matroska file named like a movie.
    std::filesystem::copy_file(Path("movie.bik"), Path("movie.dat"));
    for (const char* name : {"movie.bik", "movie.dat"}) {
        Movie m(BinkOpen(Path(name).c_str(), 0));
        ASSERT_TRUE(m) << name << ": " << BinkGetError();
        BINKSUMMARY s{};
        BinkGetSummary(m.get(), &s);
        EXPECT_EQ(s.Width, 64u);
        EXPECT_EQ(s.Height, 48u);
        EXPECT_EQ(s.TotalFrames, 20u);
        EXPECT_EQ(m->Frames, 20u);
        EXPECT_EQ(m->FrameNum, 1u);
        EXPECT_EQ(double(s.FrameRate) / s.FrameRateDiv, 10.0);
        EXPECT_EQ(s.TotalTime, 2000u);
        EXPECT_EQ(s.HasSound, 1u);
    }
    Movie mkv(BinkOpen(Path("silent.bik").c_str(), 0));
    ASSERT_TRUE(mkv) << BinkGetError();
    EXPECT_EQ(mkv->Frames, 6u);   // counted: the container keeps no count
    EXPECT_EQ(mkv->Width, 32u);
    BINKSUMMARY s{};
    BinkGetSummary(mkv.get(), &s);
    EXPECT_EQ(s.HasSound, 0u);
}

TEST_F(BinkTest, CopiedFramesMatchFfmpegsOwnDecode)
{
    const std::vector<uint8_t> ref = ReferenceFrame(Path("movie.bik"), 4, *dir_ / "ref4.raw");
    ASSERT_EQ(ref.size(), size_t(64 * 48 * 4));
    Movie m(BinkOpen(Path("movie.bik").c_str(), 0));
    ASSERT_TRUE(m);
    BinkGoto(m.get(), 5, 0);
    ASSERT_EQ(BinkDoFrame(m.get()), 0);

    auto near = [](int a, int b, int tolerance) { return std::abs(a - b) <= tolerance; };
    struct Case {
        U32 type;
        int bytes;
    };
    for (Case c : {Case{BINKSURFACE32, 4}, Case{BINKSURFACE32A, 4}, Case{BINKSURFACE555, 2}, Case{BINKSURFACE565, 2},
                   Case{BINKSURFACE655, 2}}) {
        SCOPED_TRACE(c.type);
        const U32 pitch = 64 * c.bytes + 12;   // a pitch wider than the rows
        std::vector<uint8_t> buffer(size_t(pitch) * 48, 0xCD);
        ASSERT_EQ(BinkCopyToBufferRect(m.get(), buffer.data(), pitch, 48, 0, 0, 0, 0, 64, 48, c.type | 0x80080000u), 1);
        int bad = 0;
        for (int y = 0; y < 48; ++y) {
            for (int x = 0; x < 64; ++x) {
                const uint8_t* r = &ref[(size_t(y) * 64 + x) * 4];
                const uint8_t* p = &buffer[size_t(y) * pitch + size_t(x) * c.bytes];
                int b, g, rr, a = 255;
                if (c.bytes == 4) {
                    b = p[0], g = p[1], rr = p[2], a = p[3];
                } else {
                    uint16_t v;
                    std::memcpy(&v, p, 2);
                    if (c.type == BINKSURFACE555) {
                        EXPECT_TRUE(v & 0x8000);
                        rr = (v >> 10 & 31) << 3, g = (v >> 5 & 31) << 3, b = (v & 31) << 3;
                    } else if (c.type == BINKSURFACE565) {
                        rr = (v >> 11 & 31) << 3, g = (v >> 5 & 63) << 2, b = (v & 31) << 3;
                    } else {
                        rr = (v >> 10 & 63) << 2, g = (v >> 5 & 31) << 3, b = (v & 31) << 3;
                    }
                }
                const int tolerance = c.bytes == 4 ? 12 : 20;
                if (!near(b, r[0], tolerance) || !near(g, r[1], tolerance) || !near(rr, r[2], tolerance) || a != 255)
                    ++bad;
            }
            // Bytes past the row are left alone.
            EXPECT_EQ(buffer[size_t(y) * pitch + 64 * c.bytes], 0xCD);
        }
        EXPECT_LE(bad, 64 * 48 / 100) << "pixels off";
    }

    // A rectangle into a place of a buffer, clipped to the frame.
    std::vector<uint32_t> small(16 * 8, 0);
    ASSERT_EQ(BinkCopyToBufferRect(m.get(), small.data(), 16 * 4, 8, 2, 1, 60, 40, 16, 16, BINKSURFACE32), 1);
    uint32_t full[64 * 48];
    BinkCopyToBufferRect(m.get(), full, 64 * 4, 48, 0, 0, 0, 0, 64, 48, BINKSURFACE32);
    EXPECT_EQ(small[0], 0u);
    EXPECT_EQ(small[1 * 16 + 2], full[40 * 64 + 60]);
    EXPECT_EQ(small[7 * 16 + 5], full[46 * 64 + 63]);
    EXPECT_EQ(small[7 * 16 + 6], 0u);   // past the frame's right edge
    // Outside the frame, a destination point outside the buffer, or an unknown type: nothing.
    EXPECT_EQ(BinkCopyToBufferRect(m.get(), small.data(), 64, 8, 0, 0, 64, 0, 4, 4, BINKSURFACE32), 0);
    EXPECT_EQ(BinkCopyToBufferRect(m.get(), small.data(), 64, 8, 16, 0, 0, 0, 4, 4, BINKSURFACE32), 0);
    EXPECT_EQ(BinkCopyToBufferRect(m.get(), small.data(), 64, 8, 0, 8, 0, 0, 4, 4, BINKSURFACE32), 0);
    EXPECT_EQ(BinkCopyToBufferRect(m.get(), small.data(), 64, 8, 0, 0, 0, 0, 4, 4, 7), 0);
}

TEST_F(BinkTest, PacingOnTheMoviesClockAndSkipping)
{
    for (bool forced : {false, true}) {
        SCOPED_TRACE(forced);
        BinkSetFrameRate(20, 1);   // used only with the flag
        Movie m(BinkOpen(Path("movie.bik").c_str(), forced ? 0x83000u : 0x3000u));
        ASSERT_TRUE(m);
        const uint64_t period = forced ? 50'000 : 100'000;
        EXPECT_EQ(m->FrameRate, forced ? 20u : 10u);
        EXPECT_EQ(BinkWait(m.get()), 0);   // frame 1 is due at once
        EXPECT_EQ(BinkDoFrame(m.get()), 0);
        BinkNextFrame(m.get());
        EXPECT_EQ(m->FrameNum, 2u);
        EXPECT_EQ(BinkWait(m.get()), 1);
        g_now += period - 1;
        EXPECT_EQ(BinkWait(m.get()), 1);
        g_now += 1;
        EXPECT_EQ(BinkWait(m.get()), 0);
        EXPECT_EQ(BinkShouldSkip(m.get()), 0);
        g_now += period;   // exactly one frame late: not yet skipping
        EXPECT_EQ(BinkShouldSkip(m.get()), 0);
        g_now += 1;
        EXPECT_EQ(BinkShouldSkip(m.get()), 1);
        // Catching up decodes through the late frames.
        int steps = 0;
        BinkDoFrame(m.get());
        while (BinkShouldSkip(m.get()) && steps < 10) {
            BinkNextFrame(m.get());
            BinkDoFrame(m.get());
            ++steps;
        }
        EXPECT_EQ(steps, 1);
        EXPECT_EQ(m->FrameNum, 3u);
    }
    BinkSetFrameRate(0, 1);

    // After the last frame the first one follows, due a frame after the last.
    Movie m(BinkOpen(Path("silent.bik").c_str(), 0));
    ASSERT_TRUE(m);
    uint32_t first[32 * 16], again[32 * 16], last[32 * 16];
    BinkDoFrame(m.get());
    BinkCopyToBufferRect(m.get(), first, 128, 16, 0, 0, 0, 0, 32, 16, BINKSURFACE32);
    BinkGoto(m.get(), 6, 0);
    EXPECT_EQ(BinkWait(m.get()), 0);
    EXPECT_EQ(BinkDoFrame(m.get()), 0);
    BinkCopyToBufferRect(m.get(), last, 128, 16, 0, 0, 0, 0, 32, 16, BINKSURFACE32);
    EXPECT_NE(std::memcmp(first, last, sizeof first), 0);
    BinkNextFrame(m.get());
    EXPECT_EQ(m->FrameNum, 1u);
    EXPECT_EQ(BinkWait(m.get()), 1);
    g_now += 40'000;
    EXPECT_EQ(BinkWait(m.get()), 0);
    EXPECT_EQ(BinkDoFrame(m.get()), 0);
    BinkCopyToBufferRect(m.get(), again, 128, 16, 0, 0, 0, 0, 32, 16, BINKSURFACE32);
    EXPECT_EQ(std::memcmp(first, again, sizeof first), 0);
}

TEST_F(BinkTest, SoundPlaysThroughTheMixerAtTheVolumeAndStopsOnClose)
{
    MilesSetManualMixing(true);
    ASSERT_EQ(AIL_startup(), 1);
    HDIGDRIVER driver = AIL_open_digital_driver(22050, 16, 2, 0);
    ASSERT_NE(driver, nullptr);
    EXPECT_EQ(BinkSetSoundSystem(BinkOpenMiles, 0), 0);
    EXPECT_STRNE(BinkGetError(), "");
    ASSERT_EQ(BinkSetSoundSystem(BinkOpenMiles, reinterpret_cast<uintptr_t>(driver)), 1);

    auto play = [&](S32 volume, bool on) {
        Movie m(BinkOpen(Path("movie.bik").c_str(), 0));
        EXPECT_TRUE(m);
        if (!m) return std::vector<int16_t>{};
        BinkSetSoundOnOff(m.get(), on);
        BinkSetVolume(m.get(), 0, volume);
        for (int i = 0; i < 5; ++i) {
            BinkDoFrame(m.get());
            BinkNextFrame(m.get());
        }
        std::vector<int16_t> out(2205 * 2);
        MilesRenderDriver(driver, out.data(), 2205);
        return out;
    };
    auto peak = [](const std::vector<int16_t>& out) {
        int p = 0;
        for (int16_t v : out) p = std::max(p, std::abs(int(v)));
        return p;
    };
    const std::vector<int16_t> loud = play(32767, true);
    // A tenth of a second of a 440 Hz tone: about 88 zero crossings on the left channel.
    int crossings = 0;
    for (size_t i = 2; i < loud.size(); i += 2) crossings += (loud[i - 2] < 0) != (loud[i] < 0);
    EXPECT_NEAR(crossings, 88, 6);
    const int full = peak(loud);
    EXPECT_GT(full, 1000);
    const int half = peak(play(16384, true));
    EXPECT_NEAR(double(half) / full, 0.5, 0.05);
    EXPECT_EQ(peak(play(32767, false)), 0);
    // Every movie above was closed: nothing is left playing.
    std::vector<int16_t> after(1000 * 2);
    MilesRenderDriver(driver, after.data(), 1000);
    EXPECT_EQ(peak(after), 0);

    BinkSetSoundSystem(nullptr, 0);
    AIL_close_digital_driver(driver);
    AIL_shutdown();
    MilesSetManualMixing(false);
}

TEST_F(BinkTest, BadFilesAreRefusedOrEndEarly)
{
    const std::string good = readFile(Path("movie.bik"));
    TempDir dir;
    ASSERT_TRUE(RunFfmpeg("-f lavfi -i sine=frequency=440 -t 0.5 -f wav '" + (dir / "tone.bik").string() + "'"));
    ASSERT_TRUE(MakeMovie(dir / "wide.bik", 4100, 8, 10, 2, 0, "-c:v ffv1 -f matroska"));
    struct Case {
        const char* name;
        std::string bytes;
    };
    for (const Case& c : {Case{"empty.bik", ""}, Case{"garbage.bik", std::string(5000, 'x')},
                          Case{"header.bik", good.substr(0, 600)}, Case{"missing.bik", "-"}, Case{"tone.bik", "-"},
                          Case{"wide.bik", "-"}}) {
        SCOPED_TRACE(c.name);
        if (c.bytes != "-") dir.write(c.name, c.bytes);
        EXPECT_EQ(BinkOpen((dir / c.name).string().c_str(), 0), nullptr);
        EXPECT_STRNE(BinkGetError(), "");
    }
    EXPECT_EQ(BinkOpen(nullptr, 0), nullptr);

    // Cut in the middle: opens, then ends at the last frame it holds.
    dir.write("cut.bik", good.substr(0, good.size() / 2));
    Movie m(BinkOpen((dir / "cut.bik").string().c_str(), 0));
    ASSERT_TRUE(m) << BinkGetError();
    int frames = 0;
    while (frames < 40) {
        ++frames;
        if (BinkDoFrame(m.get()) != 0) break;
        if (m->FrameNum == m->Frames) break;
        BinkNextFrame(m.get());
    }
    EXPECT_LT(m->Frames, 20u);
    EXPECT_EQ(m->FrameNum, m->Frames);
    EXPECT_LT(frames, 20);
}

// The real output path: SDL's disk driver records what the mixer made of the movie's sound.
TEST_F(BinkTest, SoundReachesTheDiskDriver)
{
    TempDir dir;
    const std::string raw = (dir / "out.raw").string();
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", raw.c_str(), 1);
    setenv("SDL_DISKAUDIODELAY", "1", 1);
    MilesSetManualMixing(false);
    ASSERT_EQ(AIL_startup(), 1);
    HDIGDRIVER driver = AIL_open_digital_driver(22050, 16, 2, 0);
    ASSERT_NE(driver, nullptr) << AIL_last_error();
    ASSERT_EQ(BinkSetSoundSystem(BinkOpenMiles, reinterpret_cast<uintptr_t>(driver)), 1);
    Movie m(BinkOpen(Path("movie.bik").c_str(), 0));
    ASSERT_TRUE(m);
    BinkSetVolume(m.get(), 0, 32767);
    for (int i = 0; i < 20; ++i) {
        BinkDoFrame(m.get());
        BinkNextFrame(m.get());
    }
    // A second of stereo 16-bit output, waited for on the file itself (bounded).
    const uintmax_t wanted = 22050 * 4;
    for (int i = 0; i < 3000; ++i) {
        std::error_code error;
        if (std::filesystem::file_size(raw, error) >= wanted && !error) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    m.reset();
    BinkSetSoundSystem(nullptr, 0);
    AIL_shutdown();   // closes the device and the file
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    unsetenv("SDL_DISKAUDIOFILE");
    unsetenv("SDL_DISKAUDIODELAY");

    const std::string bytes = readFile(raw);
    ASSERT_GE(bytes.size(), wanted);
    std::vector<int16_t> out(bytes.size() / 2);
    std::memcpy(out.data(), bytes.data(), out.size() * 2);
    // The tone's pitch on the left channel: 440 Hz crosses zero every 22050 / 880 = 25 frames.
    // The median gap between crossings is taken, not their count: on a loaded machine the disk
    // driver may write silence where the mixer was late, which drops crossings but not the pitch.
    size_t start = 0;
    while (start < out.size() && std::abs(int(out[start])) < 200) start += 2;
    ASSERT_LT(start + 22050, out.size());
    std::vector<size_t> gaps;
    size_t last = 0;
    int peak = 0;
    for (size_t i = start + 2; i < start + 22050; i += 2) {
        peak = std::max(peak, std::abs(int(out[i])));
        if ((out[i - 2] < 0) == (out[i] < 0)) continue;
        if (last != 0) gaps.push_back((i - last) / 2);
        last = i;
    }
    ASSERT_GT(gaps.size(), 100u) << "the tone hardly sounds in the first half second";
    std::nth_element(gaps.begin(), gaps.begin() + gaps.size() / 2, gaps.end());
    EXPECT_NEAR(double(gaps[gaps.size() / 2]), 25.0, 1.0);
    EXPECT_GT(peak, 1000);
}

}   // namespace
