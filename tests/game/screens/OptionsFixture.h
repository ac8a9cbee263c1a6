// The options and save-and-load screens' fixture: the shipped packs and string tables, the
// stand-in campaign, a preferences file, a sound manager and a save manager of a temporary user
// folder, the popups the screens queue, and the options screen's outside services as recorded
// values.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/SoundManager.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/screens/OptionsServices.h"
#include "game/shell/SaveGameManager.h"
#include "support/TempDir.h"
#include "tests/game/screens/FrontEndFixture.h"

namespace optionstest {

// The engine's shut-downs with the controller's flags as they were at each.
class RecordingEngine : public CMultiplayerEngine {
public:
    BOOL IsConnectedToServer(BOOL) override { return TRUE; }
    BOOL SendGameData(const void*, uint32_t, int, BOOL, int) override { return TRUE; }
    void Shutdown() override {}
    void ProcessPackets() override {}
    BOOL SendEngineMessage(uint8_t, int32_t) override { return TRUE; }
    void DisconnectAll(BOOL) override {}
    void RequestShutdown(BOOL, BOOL notify) override;
    struct ShutdownCall {
        bool notify, multiplayer, campaignRunning;
    };
    std::vector<ShutdownCall> shutdowns;
};

class RecordingPresenter : public ICampaignPresenter {
public:
    void AddTickerMessage(const std::string& text) override { ticker.push_back(text); }
    void AddNewsItem(CNewsItem*) override {}
    void QueuePopup(int32_t kind, CMessageData* payload) override { QueuePopupWithOption(kind, -1, payload); }
    void QueuePopupWithOption(int32_t kind, int32_t, CMessageData*) override { kinds.push_back(kind); }
    std::vector<int32_t> kinds;
    std::vector<std::string> ticker;
};

// What the options screen's outside services hold and were told.
struct Outside {
    std::vector<GFXResolution> modes;
    int32_t maxMultisample = 8;
    int32_t drawsOwnCursor = 1, outlines = 1, iconRate = 5, snapBack = 1, bobbling = 1;
    std::vector<std::pair<std::string, float>> cameras;
    bool cameraMoving = false;
};

class OptionsFixture : public bxtest::FrontEndFixture {
protected:
    void SetUp() override;
    void TearDown() override;
    // The preferences as a fresh reader sees them in the file.
    int32_t FileInt(const char* section, const char* key, int32_t fallback = -999);
    // A save file of the given size in the save folder (or a subfolder path under it).
    std::string WriteSave(const std::string& name, size_t bytes);

    bxtest::TempDir user;
    std::string prefsPath;
    std::unique_ptr<PrefsFile> prefs;
    std::unique_ptr<SoundManager> sound;
    SaveGameManager saves;
    std::vector<std::string> loaded;   // paths the load callback was given
    RecordingEngine engine;
    RecordingPresenter presenter;
    Outside outside;
};

}   // namespace optionstest
