// Hears what the candidate set-up's screens play: the game's sound manager over a catalogue that
// holds only the named shipped sounds, mixed by hand (no audio device). Any effect it plays is
// one of them; a name outside the catalogue plays nothing and leaves no trace.
#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/SoundManager.h"
#include "engine/foundation/StringUtils.h"
#include "platform/miles/MilesMixing.h"
#include "support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace bxtest {

class SoundsHeard {
public:
    // files: paths under the installation folder ("Sfx/Error_1.wav", "Music/Title_Temp.mp3").
    explicit SoundsHeard(const std::vector<std::string>& files)
    {
        for (const std::string& file : files) {
            std::filesystem::create_directories((folder_.path() / file).parent_path());
            std::filesystem::copy_file(contentDir() / file, folder_.path() / file);
        }
        MilesSetManualMixing(true);
        sound_ = std::make_unique<SoundManager>();
        sound_->SetRedistDirectory("Miles");
        sound_->Startup();
#if BX_WIDE
        sound_->BuildCatalogue(ToUtf16(folder_.str().c_str()).c_str());
#else
        sound_->BuildCatalogue(folder_.str().c_str());
#endif
    }
    ~SoundsHeard()
    {
        sound_.reset();
        MilesSetManualMixing(false);
    }
    SoundsHeard(const SoundsHeard&) = delete;
    SoundsHeard& operator=(const SoundsHeard&) = delete;

    // Whether this is the game's sound manager (another one made earlier would take the plays).
    bool IsTheGames() const { return GetSoundManager() == sound_.get(); }
    // Effects started so far (nothing reclaims them: the manager's frame update never runs).
    size_t Effects() const { return sound_->GetEarlierSampleCount() + (sound_->GetLatestSample() ? 1 : 0); }
    bool MusicPlaying() const { return sound_->IsMusicPlaying(); }

private:
    TempDir folder_;
    std::unique_ptr<SoundManager> sound_;
};

}   // namespace bxtest
