// The sound manager over the mixer: catalogue, effects, streams, fades, the music's return
// after event music, the held mark, and layered music groups.
#include "engine/foundation/CMusicGroup.h"
#include "engine/foundation/CMusicLayer.h"
#include "engine/foundation/CMusicLayerInfo.h"
#include "engine/foundation/MemBuffer.h"
#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringUtils.h"
#include "platform/miles/MilesMixing.h"
#include "support/TempDir.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <cmath>
#include <filesystem>
#include <vector>

namespace {

// Runs the sound manager against a real decoder and mixer, with small tone files in a temporary
// folder as its sounds. Time is in the tests' hands: streams advance only when Render pulls
// frames, and fades and clean-up move only when Update is called. Each test therefore starts
// sounds, renders or updates a counted number of times, and then reads volumes, stream states or
// the peak of the mix. The fixture builds the files first, then the manager, then its catalogue.
constexpr int kRate = 44100;

#if BX_WIDE
BXString T(const std::string& s) { return ToUtf16(s.c_str()); }
#else
BXString T(const std::string& s) { return s; }
#endif

// A sine of amplitude 0.8 and the given length. The catalogue masks want ".mp3" for music;
// the decoder goes by content, so WAV data keeps the amplitudes exact.
void WriteTone(const std::filesystem::path& path, int frames)
{
    std::filesystem::create_directories(path.parent_path());
    SF_INFO info{};
    info.samplerate = kRate;
    info.channels = 1;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    SNDFILE* f = sf_open(path.c_str(), SFM_WRITE, &info);
    // A gtest ASSERT returns from the function it stands in, so this helper has to return void.
    ASSERT_NE(f, nullptr);
    std::vector<float> data(static_cast<size_t>(frames));
    // At 441 Hz and 44100 frames a second one period is exactly 100 frames, and frame 25 hits the
    // top of the sine. A render of a few hundred frames therefore reaches the full 0.8.
    for (int i = 0; i < frames; ++i)
        data[static_cast<size_t>(i)] = 0.8f * static_cast<float>(std::sin(2.0 * M_PI * 441.0 * i / kRate));
    sf_writef_float(f, data.data(), frames);
    sf_close(f);
}

float VolumeOf(HSTREAM stream)
{
    // No valid volume is -1, so a query that writes nothing shows up as a failed comparison.
    float volume = -1, pan = -1;
    AIL_sample_volume_pan(AIL_stream_sample_handle(stream), &volume, &pan);
    EXPECT_FLOAT_EQ(pan, 0.5f);
    return volume;
}

class SoundManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        WriteTone(dir_ / "Music" / "Theme.mp3", kRate * 4);
        WriteTone(dir_ / "Music" / "Other.mp3", kRate * 4);
        WriteTone(dir_ / "Event Music" / "Victory.mp3", 4410);
        WriteTone(dir_ / "Layered Music" / "Drums.mp3", kRate * 4);
        WriteTone(dir_ / "Layered Music" / "Bass.mp3", kRate * 4);
        WriteTone(dir_ / "Layered Music" / "Strings.mp3", kRate * 4);
        WriteTone(dir_ / "Ambient SFX" / "Crowd.mp3", kRate * 4);
        WriteTone(dir_ / "Sfx" / "Click.wav", 2205);
        WriteTone(dir_ / "Sfx" / "Buttons" / "Pop.wav", 2205);
        dir_.write("Sfx/Broken.wav", "RIFF\x10\0\0\0WAVEjunkjunk");
        // Manual mixing is on before Startup opens the driver; otherwise playback would run by the
        // clock and the exact positions and peaks below would vary from run to run.
        MilesSetManualMixing(true);
        sound_ = std::make_unique<SoundManager>();
        sound_->SetRedistDirectory("Miles");
        sound_->Startup();
        ASSERT_NE(sound_->GetDigitalDriver(), nullptr);
        sound_->BuildCatalogue(T(dir_.str()).c_str());
    }
    void TearDown() override
    {
        // The manager goes while manual mixing is still on and while its files still exist; the
        // mixing mode outlives the fixture, so it is put back last.
        sound_.reset();
        MilesSetManualMixing(false);
    }
    // Mixes the given number of stereo frames, two samples each, and so moves the playing streams
    // on by frames / 44100 seconds: 22050 frames are 500 ms.
    std::vector<int16_t> Render(int frames)
    {
        std::vector<int16_t> out(static_cast<size_t>(frames) * 2);
        MilesRenderDriver(sound_->GetDigitalDriver(), out.data(), frames);
        return out;
    }
    static int Peak(const std::vector<int16_t>& out)
    {
        // Samples are widened to int before abs, because the magnitude of -32768 does not fit in
        // 16 bits.
        int peak = 0;
        for (int16_t v : out)
            peak = std::max(peak, std::abs(static_cast<int>(v)));
        return peak;
    }
    // One call is one fade step of 0.01 in the tests below, so n also tells how far a fade gets.
    void Updates(int n)
    {
        for (int i = 0; i < n; ++i)
            sound_->Update();
    }

    bxtest::TempDir dir_;
    std::unique_ptr<SoundManager> sound_;
};

TEST_F(SoundManagerTest, CatalogueAndNames)
{
    EXPECT_EQ(GetSoundManager(), sound_.get());
    // Nine tones plus Broken.wav: a file enters the catalogue without being decoded, and bad
    // content shows only when it is played.
    EXPECT_EQ(sound_->GetCatalogue().GetCount(), 10u);
    // The name is found without its extension and regardless of case.
    EXPECT_EQ(sound_->Play(BXTEXT("theme"), 0, 1), 1);
    // The mask has one bit for each kind of sound: 2 is music here, and 8 stands for layered music
    // further down.
    EXPECT_EQ(sound_->GetPlayingMask(), 2u);
    EXPECT_EQ(sound_->Play(BXTEXT("Pop"), 1, 1), 1);   // found in a subfolder of Sfx
    EXPECT_EQ(sound_->Play(BXTEXT("nothing"), 0, 1), 0);
    EXPECT_EQ(sound_->Play(nullptr, 0, 1), 0);
    EXPECT_EQ(sound_->Play(BXTEXT(""), 0, 1), 0);
    EXPECT_EQ(sound_->Play(T(std::string(300, 'A')).c_str(), 0, 1), 0);
    EXPECT_EQ(sound_->Play(BXTEXT("Drums"), 0, 1), 0);   // layered music plays only in a group
    EXPECT_EQ(sound_->Play(BXTEXT("Broken"), 1, 1), 0);  // logged; the game plays on
    EXPECT_EQ(sound_->Play(BXTEXT("Crowd"), 0, 0), 1);
    EXPECT_EQ(sound_->StopCategory(16), 0);              // ambient is only closed, never stopped
    EXPECT_EQ(AIL_stream_status(sound_->GetAmbientStream()), SMP_PLAYING);
    EXPECT_EQ(sound_->StopCategory(64), 0);
}

TEST_F(SoundManagerTest, VolumesAndWhatComesOut)
{
    // Volumes are held to 0..1, so 1.7 is accepted and stored as 1.0.
    EXPECT_EQ(sound_->SetMusicVolume(1.7f), 1);
    EXPECT_FLOAT_EQ(sound_->GetMusicVolume(), 1.0f);
    sound_->SetSfxVolumePercent(60);
    EXPECT_FLOAT_EQ(sound_->GetSfxVolume(), 0.6f);
    sound_->RaiseMusicVolume(50);
    EXPECT_FLOAT_EQ(sound_->GetMusicVolume(), 1.0f);
    // The argument is not a percentage: 50 takes the volume from 1.0 all the way down to 0.0.
    sound_->LowerMusicVolume(50);
    EXPECT_FLOAT_EQ(sound_->GetMusicVolume(), 0.0f);

    sound_->SetMusicVolume(0.5f);
    ASSERT_EQ(sound_->Play(BXTEXT("Theme"), 0, 1), 1);
    // The tone's 0.8 times the volume 0.5 is 0.4 of full scale, about 13107; the tolerance of 40
    // leaves room for rounding in the file and the mixer.
    EXPECT_NEAR(Peak(Render(2000)), 0.4 * 32767, 40);
    sound_->SetMusicVolume(0.25f);                        // applied at once
    EXPECT_NEAR(Peak(Render(2000)), 0.2 * 32767, 40);
}

TEST_F(SoundManagerTest, SamePathDoesNotRestart)
{
    ASSERT_EQ(sound_->Play(BXTEXT("Theme"), 0, 1), 1);
    HSTREAM first = sound_->GetMusicStream();
    Render(kRate / 2);
    // The names differ in case but lead to the same file, so the call succeeds and the running
    // stream is left alone. The position of 500 ms below proves it, as a restart would show 0.
    EXPECT_EQ(sound_->Play(BXTEXT("THEME"), 0, 1), 1);
    EXPECT_EQ(sound_->GetMusicStream(), first);
    S32 position = 0;
    AIL_stream_ms_position(first, nullptr, &position);
    EXPECT_EQ(position, 500);
    // Paused, the same file starts again from the beginning at the music volume.
    sound_->PauseMusic();
    sound_->SetMusicVolume(0.3f);
    EXPECT_EQ(sound_->Play(BXTEXT("Theme"), 0, 1), 1);
    EXPECT_EQ(sound_->GetMusicStream(), first);
    AIL_stream_ms_position(first, nullptr, &position);
    EXPECT_EQ(position, 0);
    EXPECT_FLOAT_EQ(VolumeOf(first), 0.3f);
    // Another file replaces the stream.
    EXPECT_EQ(sound_->Play(BXTEXT("Other"), 0, 1), 1);
    // Only checks that there is a stream: a new one may get the address of the closed one, so
    // comparing it with first would prove nothing.
    EXPECT_NE(sound_->GetMusicStream(), nullptr);
}

TEST_F(SoundManagerTest, EffectsOverlapAndAreReclaimed)
{
    ASSERT_EQ(sound_->Play(BXTEXT("Click"), 1, 1), 1);
    ASSERT_EQ(sound_->Play(BXTEXT("Pop"), 1, 1), 1);
    // Starting Pop moved Click from the latest slot to the list of earlier samples; Pop itself is
    // not counted there.
    EXPECT_EQ(sound_->GetEarlierSampleCount(), 1u);
    // Both tones start on the same frame and in phase, so their peaks add up to 1.6 and hit the
    // 16-bit limit.
    EXPECT_EQ(Peak(Render(500)), 32767);   // both sound at once: 0.8 + 0.8, clipped
    sound_->Update();
    EXPECT_EQ(sound_->GetEarlierSampleCount(), 1u);   // still playing
    // With the 500 frames before, 3500 have been mixed, more than the 2205 of either effect. Both
    // are done now, but only Update releases the earlier one.
    Render(3000);
    sound_->Update();
    EXPECT_EQ(sound_->GetEarlierSampleCount(), 0u);   // released once done
    EXPECT_NE(sound_->GetLatestSample(), nullptr);    // the latest stays until the next effect

    sound_->SetSfxEnabled(false);
    EXPECT_EQ(sound_->Play(BXTEXT("Click"), 1, 1), 0);
    // The refused Play did not push Pop from the latest slot into the list either.
    EXPECT_EQ(sound_->GetEarlierSampleCount(), 0u);
}

TEST_F(SoundManagerTest, EventMusicCrossfadesAndMusicReturns)
{
    sound_->SetMusicVolume(0.5f);
    ASSERT_EQ(sound_->Play(BXTEXT("Theme"), 0, 1), 1);
    HSTREAM music = sound_->GetMusicStream();
    ASSERT_EQ(sound_->Play(BXTEXT("Victory"), 1, 1), 1);
    HSTREAM event = sound_->GetEventMusicStream();
    // Play only sets the crossfade up; both volumes still stand at their starting points until the
    // first Update.
    EXPECT_FLOAT_EQ(VolumeOf(music), 0.5f);
    EXPECT_FLOAT_EQ(VolumeOf(event), 0.0f);
    sound_->Update();
    EXPECT_NEAR(VolumeOf(music), 0.49f, 1e-4);
    EXPECT_NEAR(VolumeOf(event), 0.01f, 1e-4);
    // That makes 49 steps: the music is at 0.5 - 0.49 = 0.01 and still counts as playing. The 50th
    // step takes it to 0 and pauses it.
    Updates(48);
    EXPECT_NEAR(VolumeOf(music), 0.01f, 1e-4);
    EXPECT_TRUE(sound_->IsMusicPlaying());
    Updates(1);
    EXPECT_FALSE(sound_->IsMusicPlaying());   // faded out and paused
    // The event music needs 100 steps from 0 to 1. These bring the total to 110, so it must also
    // stop at 1.0 and not climb past it.
    Updates(60);
    EXPECT_FLOAT_EQ(VolumeOf(event), 1.0f);
    EXPECT_FALSE(sound_->IsMusicPlaying());   // held back while event music plays
    // Victory is 4410 frames long, so 5000 run it to its end. The music stays paused until the
    // next Update notices, and then returns at 0.5 at once, without a fade.
    Render(5000);                             // the event music plays out its one loop
    EXPECT_FALSE(sound_->IsEventMusicPlaying());
    sound_->Update();
    EXPECT_TRUE(sound_->IsMusicPlaying());    // and the music comes back at its volume
    EXPECT_FLOAT_EQ(VolumeOf(music), 0.5f);
}

TEST_F(SoundManagerTest, MusicWithoutCrossfadeClosesEventMusic)
{
    ASSERT_EQ(sound_->Play(BXTEXT("Victory"), 0, 0), 1);
    EXPECT_NE(sound_->GetEventMusicStream(), nullptr);
    // With 0 as the last argument there is no crossfade: the event stream is closed inside Play,
    // with no Update needed.
    ASSERT_EQ(sound_->Play(BXTEXT("Theme"), 0, 0), 1);
    EXPECT_EQ(sound_->GetEventMusicStream(), nullptr);
    EXPECT_EQ(sound_->GetPlayingMask(), 2u);
}

TEST_F(SoundManagerTest, StoppedMusicStaysStoppedUntilAskedBack)
{
    ASSERT_EQ(sound_->Play(BXTEXT("Theme"), 0, 1), 1);
    EXPECT_EQ(sound_->StopCategory(2), 1);
    // Update restarts paused music once nothing stands in its way, as after event music. The held
    // mark set by the stop has to keep it from doing so here.
    Updates(3);
    EXPECT_FALSE(sound_->IsMusicPlaying());
    EXPECT_TRUE(sound_->IsMusicHeld());
    sound_->Resume(2);
    EXPECT_TRUE(sound_->IsMusicPlaying());

    // The shell's deactivation and activation.
    EXPECT_EQ(sound_->PauseAllMusic(), 0);
    // PauseAllMusic must hold the music too, or one of these updates would bring it back.
    Updates(3);
    EXPECT_EQ(sound_->GetPlayingMask(), 0u);
    EXPECT_EQ(sound_->ResumeAllMusic(), 0);
    EXPECT_EQ(sound_->GetPlayingMask(), 2u);

    // "2ALL" ends effects and pauses music; Play of music lifts the hold.
    sound_->Play(BXTEXT("Click"), 0, 1);
    EXPECT_EQ(sound_->StopCategory(SoundManager::SOUND_ALL), 1);
    // Effects are ended for good, while music is only paused and can go on later.
    EXPECT_EQ(AIL_sample_status(sound_->GetLatestSample()), SMP_DONE);
    Updates(2);
    EXPECT_FALSE(sound_->IsMusicPlaying());
    EXPECT_EQ(sound_->Play(BXTEXT("Theme"), 0, 1), 1);
    EXPECT_TRUE(sound_->IsMusicPlaying());
    EXPECT_FALSE(sound_->IsMusicHeld());

    // Pausing keeps the position.
    Render(kRate / 4);
    // The music has played 11025 frames, or 250 ms, since Play restarted it, so the comparison
    // below is not just 0 with 0.
    sound_->PauseMusic();
    S32 before = 0, after = 0;
    AIL_stream_ms_position(sound_->GetMusicStream(), nullptr, &before);
    // A whole second is mixed while the music is paused; a stream that still ran would have moved
    // on by 1000 ms.
    Render(kRate);
    sound_->Resume(2);
    AIL_stream_ms_position(sound_->GetMusicStream(), nullptr, &after);
    EXPECT_EQ(before, after);
}

TEST_F(SoundManagerTest, SuspendedMusicWaitsForTheMovie)
{
    ASSERT_EQ(sound_->Play(BXTEXT("Theme"), 0, 1), 1);
    sound_->SuspendMusic(true);
    EXPECT_FALSE(sound_->IsMusicPlaying());
    Updates(2);
    EXPECT_FALSE(sound_->IsMusicPlaying());
    // Suspension is stronger than the held mark: Play lifts a hold, but is refused with 0 while
    // the music is suspended.
    EXPECT_EQ(sound_->Play(BXTEXT("Other"), 0, 1), 0);
    sound_->SuspendMusic(false);
    EXPECT_TRUE(sound_->IsMusicPlaying());
}

TEST_F(SoundManagerTest, LayeredGroupsCrossfadeLayerByLayer)
{
    // No source: nothing plays.
    EXPECT_EQ(sound_->PlayLayeredMusicGroup(BXTEXT("Calm"), true, 0), 0);
    EXPECT_FALSE(sound_->IsLayeredMusicPlaying());

    CMusicGroupManager groups;
    SetMusicGroupManager(&groups);
    auto* calm = new CMusicGroup(BXTEXT("Calm"));
    calm->AddLayer(true, new CMusicLayer(0.5f, BXTEXT("Drums")));
    calm->AddLayer(true, new CMusicLayer(0.8f, BXTEXT("Bass")));
    auto* tense = new CMusicGroup(BXTEXT("Tense"));
    tense->AddLayer(true, new CMusicLayer(0.3f, BXTEXT("Bass")));
    tense->AddLayer(true, new CMusicLayer(0.6f, BXTEXT("Strings")));
    tense->AddLayer(true, new CMusicLayer(0.6f, BXTEXT("Missing")));
    groups.AddGroup(calm);
    groups.AddGroup(tense);

    ASSERT_EQ(sound_->Play(BXTEXT("Theme"), 0, 1), 1);
    EXPECT_EQ(sound_->PlayLayeredMusicGroup(BXTEXT("Nope"), true, 0), 0);
    ASSERT_EQ(sound_->PlayLayeredMusicGroup(BXTEXT("Calm"), true, 0), 1);
    EXPECT_EQ(sound_->GetLayerCount(), 2u);
    EXPECT_EQ(sound_->GetPlayingMask() & 8u, 8u);
    // Each layer climbs by 0.01 a step to its own target, Drums to 0.5 and Bass to 0.8. A hundred
    // steps are also enough to fade music out from the highest volume, 1.0.
    Updates(100);
    EXPECT_FALSE(sound_->IsMusicPlaying());   // the music faded out under the layers
    CMusicLayerInfo* bass = sound_->FindLayer(BXTEXT("Bass"));
    ASSERT_NE(bass, nullptr);
    // Bass is in both groups. Keeping its layer and stream handle lets the test show that the
    // change of group only moves its volume.
    const HSTREAM bassStream = bass->stream;
    EXPECT_NEAR(bass->GetLayer()->GetVolume(), 0.8f, 1e-3);
    EXPECT_NEAR(sound_->FindLayer(BXTEXT("Drums"))->GetLayer()->GetVolume(), 0.5f, 1e-3);

    ASSERT_EQ(sound_->PlayLayeredMusicGroup(BXTEXT("Tense"), true, 0), 1);   // "Missing" is logged
    // Drums still counts while it fades out, next to Bass and Strings. The missing file adds no
    // layer and does not make the call fail.
    EXPECT_EQ(sound_->GetLayerCount(), 3u);
    EXPECT_NEAR(sound_->FindLayer(BXTEXT("Strings"))->GetLayer()->GetVolume(), 0.01f, 1e-4);
    // Enough steps for all three: Drums falls from 0.5 to 0 in 50, Bass from 0.8 to 0.3 in 50, and
    // Strings rises from 0.01 to 0.6 in 59.
    Updates(60);
    EXPECT_EQ(sound_->FindLayer(BXTEXT("Drums")), nullptr);                   // faded out and closed
    ASSERT_EQ(sound_->FindLayer(BXTEXT("Bass")), bass);
    EXPECT_EQ(bass->stream, bassStream);                                      // never restarted
    EXPECT_NEAR(bass->GetLayer()->GetVolume(), 0.3f, 1e-3);                   // settled at its new target
    EXPECT_EQ(AIL_stream_status(bass->stream), SMP_PLAYING);
    EXPECT_NEAR(sound_->FindLayer(BXTEXT("Strings"))->GetLayer()->GetVolume(), 0.6f, 1e-3);

    // Stopping layered music pauses the layers but keeps them, so Resume can pick them up again.
    sound_->StopCategory(8);
    EXPECT_FALSE(sound_->IsLayeredMusicPlaying());
    sound_->Resume(8);
    EXPECT_TRUE(sound_->IsLayeredMusicPlaying());
    sound_->FadeOutLayers(true);
    // The loudest layer stands at 0.6 and needs 60 steps to reach 0; each layer is closed once it
    // is silent.
    Updates(70);
    EXPECT_EQ(sound_->GetLayerCount(), 0u);
    sound_->Update();
    EXPECT_TRUE(sound_->IsMusicPlaying());   // the music returns once the layers are gone
    // The registered manager is a local of this test, while the sound manager lives until
    // TearDown, so the pointer has to be cleared before groups goes out of scope.
    SetMusicGroupManager(nullptr);
}

TEST(MusicLayer, AttributesAndBufferForm)
{
    CMusicLayer layer;
    EXPECT_TRUE(layer.SetElement(BXTEXT("internalname"), BXTEXT("Layer1")));
    EXPECT_TRUE(layer.SetElement(BXTEXT("FILENAME"), BXTEXT("Drums")));
    EXPECT_TRUE(layer.SetElement(BXTEXT("Volume"), BXTEXT("45")));
    // Attribute names match regardless of case, and an unknown one is refused with false.
    EXPECT_FALSE(layer.SetElement(BXTEXT("Tempo"), BXTEXT("3")));
    EXPECT_FLOAT_EQ(layer.GetVolume(), 0.45f);
    // The text is a percentage, held to 0.01..1: 45 gives 0.45, 0 is raised to 0.01 and 250 is cut
    // to 1.0.
    layer.SetElement(BXTEXT("Volume"), BXTEXT("0"));
    EXPECT_FLOAT_EQ(layer.GetVolume(), 0.01f);
    layer.SetElement(BXTEXT("Volume"), BXTEXT("250"));
    EXPECT_FLOAT_EQ(layer.GetVolume(), 1.0f);
    layer.SetVolume(0.7f);

    MemBuffer buffer(64, 64);
    layer.WriteToBuffer(&buffer);
    // Writing leaves the position behind the data, so reading has to start over from the front.
    buffer.Rewind();
    CMusicLayer back;
    back.ReadFromBuffer(&buffer);
    EXPECT_TRUE(back.GetName() == layer.GetName());
    EXPECT_TRUE(back.GetFileName() == BXString(BXTEXT("Drums")));
    EXPECT_FLOAT_EQ(back.GetVolume(), 0.7f);
}

} // namespace
