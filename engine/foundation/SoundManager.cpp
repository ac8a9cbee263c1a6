// The sound manager: start-up, catalogue, effects, the three streams and their fades.
#include "engine/foundation/SoundManager.h"

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

#include <algorithm>
#include <cstdio>

namespace {

// Plays effects, music, event music and ambient tracks through the Miles Sound System.
// BuildCatalogue scans the folders, then Play looks up a name and lets its category choose between
// PlayEffect and StartStream on a stream slot. Startup has to come before the driver is opened,
// which Play does when needed. Playing, stopping and fading mostly set flags and volumes; Update
// then moves the fades on, frees finished effects and lets music return, so it must be called
// regularly.
SoundManager* g_soundManager = nullptr;

// A name of 259 characters is still looked up, one of 260 is refused.
constexpr size_t kMaxName = 259;

// Steps of 0.01 in float do not land exactly on their target: within this it has arrived.
constexpr float kFadeSlack = 1e-4f;

// For example 1.3 becomes 1.0 and -0.2 becomes 0.0.
float Clamp01(float v)
{
    return std::clamp(v, 0.0f, 1.0f);
}

std::string Utf8(const BXString& s)
{
    return ToUtf8(s.c_str());
}

} // namespace

SoundManager* GetSoundManager()
{
    return g_soundManager;
}

SoundManager::SoundManager()
{
    // The first manager built becomes the global one. A later one leaves the pointer alone, and
    // the destructor clears it only when it names the instance being destroyed.
    if (!g_soundManager)
        g_soundManager = this;
}

SoundManager::~SoundManager()
{
    DebugMessage("Shutting down sound system.");
    DebugMessage("Clearing sound and music handles.");
    // Playback ends before ReleaseEffect frees the memory the sample reads from, and samples and
    // streams are given up before AIL_shutdown.
    if (m_latest.sample)
        AIL_end_sample(m_latest.sample);
    ReleaseEffect(m_latest);
    // Entries here hold a sample, because PlayEffect moves m_latest over only when its handle is
    // set. That is why no null test is needed.
    for (EffectSample& e : m_earlier) {
        AIL_end_sample(e.sample);
        ReleaseEffect(e);
    }
    m_earlier.clear();
    CloseStream(m_music);
    CloseStream(m_eventMusic);
    CloseAllLayers();
    CloseStream(m_ambient);
    AIL_shutdown();
    if (g_soundManager == this)
        g_soundManager = nullptr;
}

// ---------------------------------------------------------------------------------------------
// Start-up and catalogue

void SoundManager::SetRedistDirectory(const char* folder)
{
    if (!folder)
        return;
    // The buffer holds the '*', up to 298 characters of folder and the terminator.
    char text[300];
    std::snprintf(text, sizeof(text), "*%s", folder);
    AIL_set_redist_directory(text);
}

void SoundManager::Startup()
{
    if (!AIL_startup())
        DebugMessage("Failed to startup Miles Sound System.");
}

bool SoundManager::OpenDigitalDriver()
{
    // A repeated call keeps the open driver. After a failure m_driver is still null, so the next
    // call tries again.
    if (m_driver)
        return true;
    m_driver = AIL_open_digital_driver(44100, 16, m_channels, 0);
    if (!m_driver) {
        DebugMessage("Failed to open digitial driver.");
        DebugMessage("%s", AIL_last_error());
        return false;
    }
    return true;
}

// Opens the driver on first need; the result is null when that fails.
HDIGDRIVER SoundManager::GetDigitalDriver()
{
    OpenDigitalDriver();
    return m_driver;
}

void SoundManager::BuildCatalogue(const BXCHAR* folder)
{
    struct Mask {
        const BXCHAR* relative;
        const BXCHAR* inFolder;
        uint32_t tag;
    };
    // The order of the scans decides which of two equal names stays (the later one replaces).
    static const Mask kRelative[] = {
        {BXTEXT("Music\\*.mp3"), nullptr, SOUND_MUSIC},
        {BXTEXT("Event Music\\*.mp3"), nullptr, SOUND_EVENT_MUSIC},
        {BXTEXT("Layered Music\\*.mp3"), nullptr, SOUND_LAYERED_MUSIC},
        {BXTEXT("Ambient SFX\\*.mp3"), nullptr, SOUND_AMBIENT},
        {BXTEXT("Sfx\\*.wav"), nullptr, SOUND_SFX},
    };
    // The two lists differ in order: sfx is scanned last above but first here. Keep that in mind
    // when adding a folder, since the order settles equal names.
    static const Mask kInFolder[] = {
        {nullptr, BXTEXT("\\sfx\\*.wav"), SOUND_SFX},
        {nullptr, BXTEXT("\\Music\\*.mp3"), SOUND_MUSIC},
        {nullptr, BXTEXT("\\Event Music\\*.mp3"), SOUND_EVENT_MUSIC},
        {nullptr, BXTEXT("\\Layered Music\\*.mp3"), SOUND_LAYERED_MUSIC},
        {nullptr, BXTEXT("\\Ambient SFX\\*.mp3"), SOUND_AMBIENT},
    };
    if (!folder) {
        for (const Mask& m : kRelative)
            m_catalogue.ScanFolder(m.relative, true, m.tag, m.tag == SOUND_SFX);
        return;
    }
    for (const Mask& m : kInFolder) {
        const BXString mask = BXString(folder) + m.inFolder;
        m_catalogue.ScanFolder(mask.c_str(), true, m.tag, m.tag == SOUND_SFX);
    }
}

// ---------------------------------------------------------------------------------------------
// Volumes

void SoundManager::ApplyVolume(HSTREAM stream, float volume)
{
    // A stream's volume is set on the sample behind it. A null stream is accepted, so the volume
    // setters can be used before anything is open.
    if (stream)
        AIL_set_sample_volume_pan(AIL_stream_sample_handle(stream), volume, 0.5f);
}

int SoundManager::SetSfxVolume(float volume)
{
    // The value is kept for effects started later. Of the effects already playing, just the newest
    // changes; those in m_earlier keep the volume they have.
    m_sfxVolume = Clamp01(volume);
    if (m_latest.sample)
        AIL_set_sample_volume_pan(m_latest.sample, m_sfxVolume, 0.5f);
    return 1;
}

int SoundManager::SetMusicVolume(float volume)
{
    m_musicVolume = Clamp01(volume);
    ApplyVolume(m_music.stream, m_musicVolume);
    return 1;
}

int SoundManager::SetEventMusicVolume(float volume)
{
    m_eventMusicVolume = Clamp01(volume);
    ApplyVolume(m_eventMusic.stream, m_eventMusicVolume);
    return 1;
}

int SoundManager::RaiseMusicVolume(float delta)
{
    return SetMusicVolume(std::min(m_musicVolume + delta, 1.0f));
}

int SoundManager::LowerMusicVolume(float delta)
{
    return SetMusicVolume(std::max(m_musicVolume - delta, 0.0f));
}

// ---------------------------------------------------------------------------------------------
// Playing

bool SoundManager::StreamPlays(const StreamSlot& slot)
{
    return slot.stream && AIL_stream_status(slot.stream) == SMP_PLAYING;
}

bool SoundManager::StreamStopped(const StreamSlot& slot)
{
    // Stopped means halted by PauseStream and able to continue, which is not the same as played to
    // its end (SMP_DONE).
    return slot.stream && AIL_stream_status(slot.stream) == SMP_STOPPED;
}

void SoundManager::PauseStream(const StreamSlot& slot)
{
    // Stops the sample but leaves the stream open and slot.path set, so AIL_resume_sample can
    // continue from the same place.
    if (StreamPlays(slot))
        AIL_stop_sample(AIL_stream_sample_handle(slot.stream));
}

// Gives the stream up for good. The path is cleared with it, so an empty slot cannot be mistaken
// for one that still holds the track. Calling it on an empty slot is harmless.
void SoundManager::CloseStream(StreamSlot& slot)
{
    if (slot.stream) {
        AIL_pause_stream(slot.stream, 1);
        AIL_close_stream(slot.stream);
    }
    slot.stream = nullptr;
    slot.path.clear();
}

// Accepts a half-built effect, such as PlayEffect has when loading fails. The sample handle goes
// before the memory it plays from, and the fields are reset so that a second call does nothing and
// ReclaimEffects can recognise the entry as empty.
void SoundManager::ReleaseEffect(EffectSample& effect)
{
    if (effect.sample)
        AIL_release_sample_handle(effect.sample);
    if (effect.memory)
        AIL_mem_free_lock(effect.memory);
    effect = EffectSample{};
}

int SoundManager::PlayEffect(const BXString& path, int loops)
{
    if (m_sfxOff)
        return 0;
    // The previous effect is not cut off: it plays on in m_earlier until ReclaimEffects finds it
    // done. This happens before loading, so after a failed load m_latest is empty.
    if (m_latest.sample) {
        m_earlier.push_back(m_latest);
        m_latest = EffectSample{};
    }
    EffectSample effect;
    effect.sample = AIL_allocate_sample_handle(m_driver);
    if (effect.sample)
        effect.memory = AIL_file_read(Utf8(path).c_str(), nullptr);
    // The tests run in order, so the file is handed to the sample only when both the handle and
    // the memory exist. ReleaseEffect then frees whichever part was obtained.
    if (!effect.sample || !effect.memory || !AIL_set_sample_file(effect.sample, effect.memory, 0)) {
        DebugMessage("%s", AIL_last_error());
        ReleaseEffect(effect);
        return 0;
    }
    AIL_set_sample_loop_count(effect.sample, loops);
    AIL_start_sample(effect.sample);
    AIL_set_sample_volume_pan(effect.sample, m_sfxVolume, 0.5f);
    m_latest = effect;
    return 1;
}

// Makes the slot play path. When the slot already holds that track, it is left playing or started
// again, and restarted tells the caller that nothing else needs changing. Otherwise the old stream
// is closed and a new one opened; then the caller still has to set the volume and store slot.path.
// The result is 0 when the stream cannot be opened, and the slot is empty after that.
int SoundManager::StartStream(StreamSlot& slot, const BXString& path, int loops, float volume, bool& restarted)
{
    restarted = false;
    if (slot.stream) {
        if (slot.path == path) {
            if (StreamPlays(slot)) {
                restarted = true;
                return 1;
            }
            AIL_set_stream_loop_count(slot.stream, loops);
            AIL_start_stream(slot.stream);
            ApplyVolume(slot.stream, volume);
            restarted = true;
            return 1;
        }
        CloseStream(slot);
    }
    slot.stream = AIL_open_stream(m_driver, Utf8(path).c_str(), 0);
    if (!slot.stream) {
        DebugMessage("%s", AIL_last_error());
        return 0;
    }
    AIL_set_stream_loop_count(slot.stream, loops);
    AIL_start_stream(slot.stream);
    return 1;
}

int SoundManager::Play(const BXCHAR* name, int loops, int crossfade)
{
    if (!name || !*name)
        return 0;
    // Names longer than the name buffer are not in the catalogue.
    if (BxStrLen(name) > kMaxName)
        return 0;
    // Only a to z are changed, so "Theme.mp3" is looked up as "THEME.MP3" while accented letters
    // stay as given.
    BXString upper(name);
    for (BXCHAR& c : upper)
        if (c >= 'a' && c <= 'z')
            c = static_cast<BXCHAR>(c - 'a' + 'A');
    uint32_t category = 0;
    const BXCHAR* found = m_catalogue.FindInAllTypes(upper.c_str(), &category);
    if (!found)
        return 0;
    const BXString path(found);
    if (!m_driver)
        OpenDigitalDriver();

    bool restarted = false;
    switch (category) {
    case SOUND_SFX:
        return PlayEffect(path, loops);

    case SOUND_MUSIC: {
        if (m_musicOff || m_musicSuspended)
            return 0;
        // Asking for music ends an earlier hold and cancels a running fade-out, which would
        // otherwise pause the track started here.
        m_musicHeld = false;
        m_musicFade.out = false;
        if (!StartStream(m_music, path, loops, m_musicVolume, restarted))
            return 0;
        // The same track was already in the slot, so the other streams and their fades are left as
        // they are.
        if (restarted)
            return 1;
        // A crossfade needs something to fade from. The fades are merely set up here; UpdateFades
        // carries them out over the following updates. Without a crossfade the event music is
        // closed at once and its fade flags are cleared, so no fade goes on for a closed stream.
        if (crossfade && (IsEventMusicPlaying() || IsLayeredMusicPlaying())) {
            FadeOutLayers(true);
            FadeOutEventMusic(true);
            FadeInMusic(true);
        } else {
            CloseStream(m_eventMusic);
            m_eventFade.in = m_eventFade.out = false;
            ApplyVolume(m_music.stream, m_musicVolume);
        }
        // Stored only after success, as StartStream compares it on the next call to recognise the
        // track.
        m_music.path = path;
        return 1;
    }

    case SOUND_EVENT_MUSIC: {
        if (m_eventMusicOff)
            return 0;
        m_musicHeld = false;
        // Without this, a fade-out still running for the previous event track would pause the new
        // one.
        m_eventFade.out = false;
        if (!StartStream(m_eventMusic, path, loops, m_eventMusicVolume, restarted))
            return 0;
        if (restarted)
            return 1;
        if (crossfade && (IsMusicPlaying() || IsLayeredMusicPlaying())) {
            FadeOutLayers(true);
            FadeOutMusic(true);
            FadeInEventMusic(true);
        } else {
            ApplyVolume(m_eventMusic.stream, m_eventMusicVolume);
        }
        m_eventMusic.path = path;
        return 1;
    }

    case SOUND_LAYERED_MUSIC:
        EchoDebugMessage("Play() called with a track that is part of a layered music group.  Use "
                         "PlayLayeredMusicGroup() instead, passing group name.");
        return 0;

    case SOUND_AMBIENT: {
        if (!StartStream(m_ambient, path, loops, m_ambientVolume, restarted))
            return 0;
        if (restarted)
            return 1;
        if (crossfade && (IsMusicPlaying() || IsEventMusicPlaying() || IsLayeredMusicPlaying())) {
            FadeOutLayers(true);
            FadeOutMusic(true);
        } else {
            ApplyVolume(m_ambient.stream, m_ambientVolume);
        }
        m_ambient.path = path;
        return 1;
    }

    default:
        DebugMessage("Attempted to play unknown format");
        return 0;
    }
}

// ---------------------------------------------------------------------------------------------
// Stopping, pausing and resuming

int SoundManager::StopCategory(uint32_t category)
{
    switch (category) {
    case SOUND_SFX:
        if (AIL_sample_status(m_latest.sample) == SMP_PLAYING)
            AIL_end_sample(m_latest.sample);
        for (EffectSample& e : m_earlier)
            if (AIL_sample_status(e.sample) == SMP_PLAYING)
                AIL_end_sample(e.sample);
        return 1;
    case SOUND_MUSIC:
        PauseStream(m_music);
        m_musicFade.in = false;
        // Marks the silence as intended. Without it UpdateFades would resume the music as soon as
        // event music and layers were silent.
        m_musicHeld = true;
        return 1;
    case SOUND_EVENT_MUSIC:
        PauseStream(m_eventMusic);
        m_eventFade.in = false;
        return 1;
    case SOUND_LAYERED_MUSIC:
        PauseLayers();
        return 1;
    case SOUND_ALL_MUSIC:
        PauseStream(m_music);
        PauseStream(m_eventMusic);
        PauseLayers();
        m_musicHeld = true;
        return 1;
    case SOUND_ALL:
        StopCategory(SOUND_SFX);
        PauseStream(m_music);
        PauseStream(m_eventMusic);
        PauseLayers();
        m_musicHeld = true;
        return 1;
    default:
        DebugMessage("Attempted to stop unknown format");
        return 0;
    }
}

void SoundManager::Resume(uint32_t category)
{
    // SOUND_ALL_MUSIC sets all three flags. Other categories, SOUND_ALL and SOUND_SFX among them,
    // change nothing.
    const bool music = category == SOUND_MUSIC || category == SOUND_ALL_MUSIC;
    const bool event = category == SOUND_EVENT_MUSIC || category == SOUND_ALL_MUSIC;
    const bool layers = category == SOUND_LAYERED_MUSIC || category == SOUND_ALL_MUSIC;
    if (!music && !event && !layers)
        return;
    // Resuming event music or layers lifts the hold too, so the music can return by itself after
    // them.
    m_musicHeld = false;
    // Only a stopped stream is resumed, so a track that has finished is not touched here.
    // Suspended music stays silent until SuspendMusic(false).
    if (music && StreamStopped(m_music) && !m_musicSuspended)
        AIL_resume_sample(AIL_stream_sample_handle(m_music.stream));
    if (event && StreamStopped(m_eventMusic))
        AIL_resume_sample(AIL_stream_sample_handle(m_eventMusic.stream));
    if (layers)
        ResumeLayers();
}

int SoundManager::PauseAllMusic()
{
    PauseStream(m_music);
    PauseStream(m_eventMusic);
    PauseLayers();
    m_musicHeld = true;
    return 0;
}

int SoundManager::ResumeAllMusic()
{
    Resume(SOUND_ALL_MUSIC);
    m_musicHeld = false;
    return 0;
}

void SoundManager::PauseMusic()
{
    // Leaves m_musicHeld as it is: unless that is set, or music is suspended, UpdateFades resumes
    // the track once event music and layers are silent.
    PauseStream(m_music);
}

void SoundManager::PauseEventMusic()
{
    PauseStream(m_eventMusic);
}

void SoundManager::ResumeMusic()
{
    if (m_musicSuspended || !m_music.stream || StreamPlays(m_music))
        return;
    // A finished fade-out leaves the sample close to silent, so the full volume is set again
    // before it continues.
    ApplyVolume(m_music.stream, m_musicVolume);
    AIL_resume_sample(AIL_stream_sample_handle(m_music.stream));
}

void SoundManager::SuspendMusic(bool suspend)
{
    // Suspension is a flag of its own beside m_musicHeld: Play refuses music while it is set, and
    // both Resume and ResumeMusic respect it. Lifting it resumes the track at once.
    if (suspend == m_musicSuspended)
        return;
    m_musicSuspended = suspend;
    if (!suspend) {
        ResumeMusic();
    } else {
        PauseMusic();
        m_musicFade.in = false;
    }
}

bool SoundManager::IsMusicPlaying() const
{
    return StreamPlays(m_music);
}

bool SoundManager::IsEventMusicPlaying() const
{
    return StreamPlays(m_eventMusic);
}

// Returns a sum of bits: 1 for the newest effect, 2 for music, 4 for event music, 8 for layers.
// Music with an effect over it gives 3. Effects in m_earlier and the ambient stream are not
// counted.
uint32_t SoundManager::GetPlayingMask() const
{
    uint32_t mask = 0;
    if (m_latest.sample && AIL_sample_status(m_latest.sample) == SMP_PLAYING)
        mask |= 1;
    if (IsMusicPlaying())
        mask |= 2;
    if (IsEventMusicPlaying())
        mask |= 4;
    if (IsLayeredMusicPlaying())
        mask |= 8;
    return mask;
}

// ---------------------------------------------------------------------------------------------
// Fades and the per-frame update

void SoundManager::FadeOutMusic(bool on)
{
    // A repeated request returns here, so it does not throw a running fade back to its starting
    // volume.
    if (on == m_musicFade.out)
        return;
    m_musicFade.out = on;
    if (!on)
        return;
    m_musicFade.volume = m_musicVolume;
    m_musicFade.target = 0.0f;
    if (IsMusicPlaying())
        ApplyVolume(m_music.stream, m_musicFade.volume);
}

void SoundManager::FadeOutEventMusic(bool on)
{
    if (on == m_eventFade.out)
        return;
    m_eventFade.out = on;
    if (!on)
        return;
    m_eventFade.volume = m_eventMusicVolume;
    m_eventFade.target = 0.0f;
    if (IsEventMusicPlaying())
        ApplyVolume(m_eventMusic.stream, m_eventFade.volume);
}

// Starts from silence and takes the music volume of this moment as the target. Turning the fade
// off just stops it and leaves the volume where it is.
void SoundManager::FadeInMusic(bool on)
{
    if (on == m_musicFade.in)
        return;
    m_musicFade.in = on;
    if (!on)
        return;
    m_musicFade.volume = 0.0f;
    m_musicFade.target = m_musicVolume;
    if (IsMusicPlaying())
        ApplyVolume(m_music.stream, m_musicFade.volume);
}

void SoundManager::FadeInEventMusic(bool on)
{
    if (on == m_eventFade.in)
        return;
    m_eventFade.in = on;
    if (!on)
        return;
    m_eventFade.volume = 0.0f;
    m_eventFade.target = m_eventMusicVolume;
    if (IsEventMusicPlaying())
        ApplyVolume(m_eventMusic.stream, m_eventFade.volume);
}

// Moves each fade by one step per call, so a fade's length depends on how often Update runs: at
// the step of 0.01, going from 0 to 0.5 takes about 50 calls. For each stream a fade-in is handled
// before a fade-out, and one of the two advances per call.
void SoundManager::UpdateFades()
{
    // Event music.
    if (m_eventFade.in) {
        m_eventFade.volume = std::min(m_eventFade.volume + kFadeStep, 1.0f);
        // Adding 0.01 thirty times may end just below 0.3. The slack accepts that as arrived
        // instead of overshooting to 0.31, and the exact target is then stored.
        if (m_eventFade.volume >= m_eventFade.target - kFadeSlack) {
            m_eventFade.in = false;
            m_eventFade.volume = m_eventFade.target;
        }
        ApplyVolume(m_eventMusic.stream, m_eventFade.volume);
    } else if (m_eventFade.out) {
        m_eventFade.volume = std::max(m_eventFade.volume - kFadeStep, 0.0f);
        if (m_eventFade.volume <= m_eventFade.target + kFadeSlack || m_eventFade.volume == 0.0f) {
            PauseStream(m_eventMusic);
            m_eventFade.in = m_eventFade.out = false;
            // The paused stream stays open, but with no path a later Play of this track opens it
            // afresh instead of restarting this stream.
            m_eventMusic.path.clear();
            // Brings music that is still playing back to its set volume, unless a fade-in is
            // already raising it.
            if (!m_musicFade.in && IsMusicPlaying())
                ApplyVolume(m_music.stream, m_musicVolume);
        } else {
            ApplyVolume(m_eventMusic.stream, m_eventFade.volume);
        }
    }

    // Music.
    if (m_musicFade.in) {
        m_musicFade.volume = std::min(m_musicFade.volume + kFadeStep, 1.0f);
        if (m_musicFade.volume >= m_musicFade.target - kFadeSlack) {
            m_musicFade.in = false;
            m_musicFade.volume = m_musicFade.target;
        }
        ApplyVolume(m_music.stream, m_musicFade.volume);
    } else if (m_musicFade.out) {
        m_musicFade.volume = std::max(m_musicFade.volume - kFadeStep, 0.0f);
        if (m_musicFade.volume <= m_musicFade.target + kFadeSlack || m_musicFade.volume == 0.0f) {
            PauseStream(m_music);
            m_musicFade.in = m_musicFade.out = false;
            // As for event music, the next Play opens the track anew. The stream itself remains,
            // so ResumeMusic can still continue it.
            m_music.path.clear();
        } else {
            ApplyVolume(m_music.stream, m_musicFade.volume);
        }
    }

    // Done before the test below, which then sees the layers as this update leaves them.
    UpdateLayerFades();

    // Music comes back by itself once event music and layers are silent, unless it is held.
    if (!m_musicHeld && !IsEventMusicPlaying() && !IsLayeredMusicPlaying() && m_music.stream && !IsMusicPlaying())
        ResumeMusic();
}

// Releases finished effects in a first pass, which sets their sample to null, and erases those
// empty entries in a second. m_latest is not looked at: it is freed after a later PlayEffect has
// moved it to m_earlier, or by the destructor.
void SoundManager::ReclaimEffects()
{
    auto done = [](const EffectSample& e) { return AIL_sample_status(e.sample) == SMP_DONE; };
    for (EffectSample& e : m_earlier)
        if (done(e))
            ReleaseEffect(e);
    m_earlier.erase(std::remove_if(m_earlier.begin(), m_earlier.end(),
                                   [](const EffectSample& e) { return e.sample == nullptr; }),
                    m_earlier.end());
}

int SoundManager::Update()
{
    // Fades come first, so layers are still in place while UpdateLayerFades runs and the finished
    // ones are dropped afterwards.
    UpdateFades();
    ReclaimEffects();
    DropFinishedLayers();
    return 0;
}
