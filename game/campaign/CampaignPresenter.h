// Where the campaign's presentation goes: the map's ticker, the news window, the popup manager,
// the main screen and election night. The in-game screens install the one presenter at game
// initialisation (the map installs none); without one, texts are dropped and news items and
// payloads are destroyed.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CMessageData;
class CNewsItem;
class ParticleEffectSettings;

// One state of election night, in flight order.
struct ElectionNightStep {
    int32_t state = -1;
    int32_t winner = 0;          // side
    float target[3] = {0, 0, 0};
};

class ICampaignPresenter {
public:
    virtual ~ICampaignPresenter() = default;
    // "[Week 5]", "Ad campaign ...": a line of the map's ticker.
    virtual void AddTickerMessage(const std::string& text) = 0;
    // The news window's list takes the item (and owns it from then on).
    virtual void AddNewsItem(CNewsItem* item) = 0;
    // A popup request of the kind. The payload (null allowed) is reference counted and lent for
    // the call: a presenter that keeps it takes a reference of its own.
    virtual void QueuePopup(int32_t kind, CMessageData* payload) = 0;
    // The main screen's panels after a change of the campaign.
    virtual void RefreshMainScreen() {}
    // The main screen's blocking mode: no popups while it holds.
    virtual bool SuppressesPopups() const { return false; }
    // Election night: the camera flight and the tints in this order. The presenter records each
    // state's result as its tint finishes (RecordElectionStateResult); returns false when it
    // cannot play the night, and the results are then recorded at once.
    virtual bool PlayElectionNight(const std::vector<ElectionNightStep>& /*steps*/) { return false; }
    // The map's sort key of a state (election night flies in descending order of it).
    virtual float GetStateSortKey(int32_t state) { return -static_cast<float>(state); }
    // The shell's award of a platform achievement (the random-game achievement of a new game).
    virtual void AwardAchievement(uint32_t /*number*/) {}
    // The map's results presentation on or off.
    virtual void SetResultsPresentation(bool /*on*/) {}
    // Game controller: a popup request whose option word the window reads (the game room's
    // network mode); presenters whose windows read no option queue it as a plain request.
    virtual void QueuePopupWithOption(int32_t kind, int32_t /*option*/, CMessageData* payload) { QueuePopup(kind, payload); }
    // World: the main screen's activist cards follow the working activists.
    virtual void RebuildActivistCards() {}
    // World: the map camera flies from where it is to the target over the duration value; false
    // when there is no map to fly over.
    virtual bool StartCameraMove(const float /*target*/[3], float /*duration*/) { return false; }
    // World: the campaign was cleared; the news window empties and the map removes its icons.
    virtual void ClearCampaignPresentation() {}
    // World: a particle effect starts at the position; false when there is no particle system.
    virtual bool StartParticleEffect(const ParticleEffectSettings& /*effect*/, const float /*position*/[3]) { return false; }
    // Action modes. The popup manager closes its current popup and then queues the request
    // (with its own reference on the payload); presenters without popups of their own queue it
    // plainly.
    virtual void QueuePopupAfterCurrent(int32_t kind, CMessageData* payload) { QueuePopup(kind, payload); }
    // A mode without a popup of its own: the popup manager closes its root popup.
    virtual void CloseRootPopup() {}
    // The title screen's mode: the popup manager forgets its pending requests first.
    virtual void ResetPendingPopups() {}
    // A new action mode: the action windows that do not belong to it close (presenters without
    // windows close nothing).
    virtual void CloseActionWindows(int32_t /*mode*/) {}
    // World: the main screen shows the map mode when it is up; its answer, else 0.
    virtual int32_t ShowMapMode(uint32_t /*mode*/) { return 0; }
};

// The presenter in use (null: none). Main thread only.
void SetCampaignPresenter(ICampaignPresenter* presenter);
ICampaignPresenter* GetCampaignPresenter();

// Hand-over helpers. A popup payload is held for the call, so that a new payload nobody keeps
// (no presenter, or one that does not keep it) is freed.
void PresentTicker(const std::string& text);
void PresentNewsItem(CNewsItem* item);
void PresentPopup(int32_t kind, CMessageData* payload);
void PresentRefresh();
void PresentPopupWithOption(int32_t kind, int32_t option, CMessageData* payload);
