// The game's one sound and music player: a catalogue of sound names, effects played from
// memory, music, event music and ambient sound as streams, fades, and layered music groups.
#pragma once

#include "engine/foundation/BxChar.h"
#include "engine/foundation/FileIndex.h"
#include "platform/miles/Miles.h"

#include <cstdint>
#include <map>
#include <vector>

class CMusicLayerInfo;

class SoundManager {
public:
    // Categories: the catalogue's tags.
    enum : uint32_t {
        SOUND_SFX = 1,
        SOUND_MUSIC = 2,
        SOUND_EVENT_MUSIC = 4,
        SOUND_LAYERED_MUSIC = 8,
        SOUND_AMBIENT = 16,
        SOUND_ALL_MUSIC = 32,                 // music, event music and layered music
        SOUND_ALL = FILEINDEX_TAG_ALL,        // "2ALL" (StopCategory only)
    };
    static constexpr float kFadeStep = 0.01f;

    // The new manager becomes the global one when there is none.
    SoundManager();
    ~SoundManager();
    SoundManager(const SoundManager&) = delete;
    SoundManager& operator=(const SoundManager&) = delete;

    // Start-up and catalogue.
    void SetRedistDirectory(const char* folder);
    void Startup();
    bool OpenDigitalDriver();
    HDIGDRIVER GetDigitalDriver();
    // Scans the five masks (relative ones for a null folder); a later scan's sound replaces an
    // earlier one of the same name and category.
    void BuildCatalogue(const BXCHAR* folder);
    FileIndex& GetCatalogue() { return m_catalogue; }

    // Switches (later Play calls only) and volumes (clamped to [0, 1], applied at once).
    void SetSfxEnabled(bool on) { m_sfxOff = !on; }
    void SetMusicEnabled(bool on) { m_musicOff = !on; }
    void SetEventMusicEnabled(bool on) { m_eventMusicOff = !on; }
    int SetSfxVolume(float volume);
    int SetMusicVolume(float volume);
    int SetEventMusicVolume(float volume);
    int SetSfxVolumePercent(int percent) { return SetSfxVolume(percent / 100.0f); }
    int SetMusicVolumePercent(int percent) { return SetMusicVolume(percent / 100.0f); }
    int SetEventMusicVolumePercent(int percent) { return SetEventMusicVolume(percent / 100.0f); }
    int RaiseMusicVolume(float delta);
    int LowerMusicVolume(float delta);
    float GetSfxVolume() const { return m_sfxVolume; }
    float GetMusicVolume() const { return m_musicVolume; }
    float GetEventMusicVolume() const { return m_eventMusicVolume; }

    // 1 when the sound plays (or already played), else 0. loops: 0 repeats without end.
    int Play(const BXCHAR* name, int loops, int crossfade);
    // 1, or 0 for a category it does not know (16 included).
    int StopCategory(uint32_t category);
    void Resume(uint32_t category);
    int PauseAllMusic();
    int ResumeAllMusic();
    void PauseMusic();
    void PauseEventMusic();
    void ResumeMusic();
    void SuspendMusic(bool suspend);
    bool IsMusicPlaying() const;
    bool IsEventMusicPlaying() const;
    // Bits: 1 latest effect, 2 music, 4 event music, 8 a layer.
    uint32_t GetPlayingMask() const;
    // Music held back by StopCategory or PauseAllMusic: it does not come back by itself until a
    // Play of music or event music, a Resume or ResumeAllMusic.
    bool IsMusicHeld() const { return m_musicHeld; }

    void FadeOutMusic(bool on);
    void FadeOutEventMusic(bool on);
    void FadeInMusic(bool on);
    void FadeInEventMusic(bool on);
    // Once per frame: fades, reclaiming of finished effects, dropping of finished layers.
    int Update();

    // Layered music groups.
    int PlayLayeredMusicGroup(const BXCHAR* groupName, bool useFirstList, int loops);
    void FadeOutLayers(bool on);
    void PauseLayers();
    void ResumeLayers();       // every layer whose stream is stopped
    bool IsLayeredMusicPlaying() const;
    void CloseAllLayers();
    void DropFinishedLayers();
    size_t GetLayerCount() const { return m_layers.size(); }
    // The playing layer of a sound name (no added reference), or null.
    CMusicLayerInfo* FindLayer(const BXCHAR* fileName) const;

    // What plays, for the shell's video set-up and for tests.
    HSTREAM GetMusicStream() const { return m_music.stream; }
    HSTREAM GetEventMusicStream() const { return m_eventMusic.stream; }
    HSTREAM GetAmbientStream() const { return m_ambient.stream; }
    HSAMPLE GetLatestSample() const { return m_latest.sample; }
    size_t GetEarlierSampleCount() const { return m_earlier.size(); }

private:
    struct EffectSample {
        HSAMPLE sample = nullptr;
        void* memory = nullptr;
    };
    struct StreamSlot {
        HSTREAM stream = nullptr;
        BXString path;
    };
    struct Fade {
        bool in = false;
        bool out = false;
        float volume = 0.0f;    // the current fade volume
        float target = 1.0f;
    };

    int PlayEffect(const BXString& path, int loops);
    // Same-path handling, opening and starting of a stream slot; 1 when it plays, 0 on failure;
    // restarted is set when the same file was merely started again.
    int StartStream(StreamSlot& slot, const BXString& path, int loops, float volume, bool& restarted);
    void UpdateFades();
    void UpdateLayerFades();
    void ReclaimEffects();
    void ReleaseEffect(EffectSample& effect);
    void CloseStream(StreamSlot& slot);
    void PauseStream(const StreamSlot& slot);
    static bool StreamPlays(const StreamSlot& slot);
    static bool StreamStopped(const StreamSlot& slot);
    static void ApplyVolume(HSTREAM stream, float volume);

    HDIGDRIVER m_driver = nullptr;
    FileIndex m_catalogue;
    EffectSample m_latest;
    std::vector<EffectSample> m_earlier;
    StreamSlot m_music;
    StreamSlot m_eventMusic;
    StreamSlot m_ambient;
    std::map<BXString, CMusicLayerInfo*> m_layers;   // one reference each

    float m_sfxVolume = 1.0f;
    float m_musicVolume = 1.0f;
    float m_eventMusicVolume = 1.0f;
    float m_layeredMusicVolume = 1.0f;
    float m_ambientVolume = 1.0f;
    Fade m_musicFade;
    Fade m_eventFade;
    bool m_sfxOff = false;
    bool m_musicOff = false;
    bool m_eventMusicOff = false;
    bool m_musicSuspended = false;
    bool m_musicHeld = false;
    int m_channels = 2;
};

// The global sound manager (null before the shell creates it).
SoundManager* GetSoundManager();
