// Where the campaign's presentation goes once the screens exist: ticker texts to the ticker,
// popups to the game's popup manager (dropped while the main screen is missing or holds them
// back); the map's sort key and icons through the main screen that holds the map, looked up at
// each call; particle effects through the engine's particle system; the rest answers as the plain presenter until its window exists.
#pragma once

#include "game/campaign/CampaignPresenter.h"

class CBXPopupManager;

class CScreensPresenter : public ICampaignPresenter {
public:
    explicit CScreensPresenter(CBXPopupManager* popups) : m_popups(popups) {}

    void AddTickerMessage(const std::string& text) override;
    void AddNewsItem(CNewsItem* item) override;
    void QueuePopup(int32_t kind, CMessageData* payload) override;
    void QueuePopupWithOption(int32_t kind, int32_t option, CMessageData* payload) override;
    void QueuePopupAfterCurrent(int32_t kind, CMessageData* payload) override;
    void CloseRootPopup() override;
    void ResetPendingPopups() override;
    // The action windows that exist and do not belong to the mode close (through the hook).
    void CloseActionWindows(int32_t mode) override;
    // The main screen's answer while it exists (0 when it is hidden or missing).
    int32_t ShowMapMode(uint32_t mode) override;
    void RefreshMainScreen() override;
    void RebuildActivistCards() override;
    bool SuppressesPopups() const override;
    // The map display's key once there is one (election night's order), else the plain key.
    float GetStateSortKey(int32_t state) override;
    // The Steam platform's award (the random-game achievement of a new campaign).
    void AwardAchievement(uint32_t number) override;
    // The map's icons are removed.
    void ClearCampaignPresentation() override;
    // The map display hides its icons and animations while the results are presented.
    void SetResultsPresentation(bool on) override;
    // A flight of the map display's camera in the shell's processes (the duration value is the
    // flight's speed in map units a second; the target's height its zoom).
    bool StartCameraMove(const float target[3], float duration) override;
    // An effect of the engine's particle system.
    bool StartParticleEffect(const ParticleEffectSettings& effect, const float position[3]) override;
    // Election night as one chain of the shell's processes under the interface lock: a flight to
    // each state and its tint, a flight back over the whole map, a pause, the end of the election
    // and the unlock. False without the map's points or the shell's processes.
    bool PlayElectionNight(const std::vector<ElectionNightStep>& steps) override;

    // Where election night flies, set while the map display can answer: each step's target from
    // its state's place on the map, the camera's present point and the map's home view (its
    // height the flight's zoom there). False when there is no map to fly over.
    struct ElectionNightHooks {
        bool (*points)(std::vector<ElectionNightStep>& steps, float start[3], float home[3]) = nullptr;
        // The campaign's screens put away before the night (whether or not it is played).
        void (*begin)() = nullptr;
    };
    static void SetElectionNightHooks(const ElectionNightHooks& hooks);
    static const ElectionNightHooks& GetElectionNightHooks();

    // What the main screen answers for, set when it is made (null entries do nothing).
    struct MainScreenHooks {
        void (*refresh)() = nullptr;
        void (*rebuildCards)() = nullptr;
        bool (*blocked)() = nullptr;
        // False when there is no map display (the key is then not set).
        bool (*stateSortKey)(int32_t state, float* key) = nullptr;
        void (*clearMapIcons)() = nullptr;
        void (*resultsPresentation)(bool on) = nullptr;
        // False when there is no map camera or no process to fly it.
        bool (*cameraMove)(const float target[3], float speed) = nullptr;
        // The map mode shown when the screen is up; what it answers, else 0.
        int32_t (*mapMode)(uint32_t mode) = nullptr;
    };
    static void SetMainScreenHooks(const MainScreenHooks& hooks);
    static const MainScreenHooks& GetMainScreenHooks();

    // The action windows, set by the program that makes them all (their table names windows of
    // every screen library; without it no window closes).
    struct ActionWindowHooks {
        void (*closeOutsideMode)(int32_t mode) = nullptr;
    };
    static void SetActionWindowHooks(const ActionWindowHooks& hooks);
    static const ActionWindowHooks& GetActionWindowHooks();

    // What the news window answers for, set while it exists: it takes every news item (the
    // presenter frees them without it) and empties its archive with a cleared campaign.
    struct NewsHooks {
        void (*add)(CNewsItem* item) = nullptr;
        void (*clear)() = nullptr;
    };
    static void SetNewsHooks(const NewsHooks& hooks);
    static const NewsHooks& GetNewsHooks();
    // Who else keeps the running game's news items without owning them (the television popup's
    // queue): told before the archive empties or is replaced by a loaded game, while they exist.
    static void SetNewsReleasingHook(void (*releasing)());
    static void NewsReleasing();

private:
    // The popup manager, when popups may be queued now.
    CBXPopupManager* Popups() const;

    CBXPopupManager* m_popups;   // not owned
};
