// A placed newspaper, radio or television ad: its record, its costs, its placement, weekly and
// removal effects, and the texts and image the ad dialog and the news show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/SBLinkedList.h"

class classPlayer;
struct NewAdPayload;

// The 120-byte ad description of the ad messages (record bytes 8..127).
struct AdRecord {
    static constexpr size_t kIssueChars = 100;   // with the terminating zero
    int32_t subjectSide = 0;    // the side the ad is about
    int32_t ownerSide = 0;      // the side that pays
    int32_t type = 0;           // 0 newspaper, 1 radio, 2 television
    std::string issue;          // issue or trait name, at most 99 characters
    int32_t positive = 0;       // non-zero: in favour of the subject
    int32_t stateAsked = 0;     // -1: the owner's candidate's current state

    static AdRecord FromPayload(const NewAdPayload& payload);
};

// Money is in thousands of dollars. Any type other than 0..2 costs nothing and does nothing but
// raise awareness like a newspaper.
int32_t AdBaseCost(int32_t type);
int32_t AdBaseUpkeep(int32_t type);
float AdLocalPush(int32_t type);        // the subject's stance in the ad's state at placement
float AdNationalPush(int32_t type);
float AdPlacementAwareness(int32_t type);
float AdWeeklyFactor(int32_t type);
// The weekly awareness base with the owner's national comeliness.
float AdWeeklyAwareness(int32_t type, float comeliness);
// Base cost x max(1 + "__ADCOSTSCALE" of the owner in the state, 0.4), truncated; unscaled
// without an owner player.
int32_t AdCost(int32_t type, int32_t state, int32_t ownerSide);
// Base upkeep x f, f = 1 + "__ADMAINTENANCESCALE" (0.15 when that is negative), truncated;
// unscaled without an owner player.
int32_t AdMaintenance(int32_t type, int32_t state, int32_t ownerSide);
// 0 for itself positive, 1 for itself negative, 2 against the other side positive, and for a
// negative ad about the other side 1 on a trait, else 3.
int32_t AdKind(int32_t subjectSide, int32_t ownerSide, bool positive, bool trait);

// Threads: created, changed and destroyed on the main thread under the world's write lock.
class classAd : public SBLinkedList {
public:
    // All record fields 0 (the saved-game reader fills them).
    classAd();
    // The state is the asked state, or the owner's candidate's current state when that is -1;
    // week placed = the world's current week; weeks running 0; identifier -1.
    explicit classAd(const AdRecord& record);
    ~classAd() override;

    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }
    int32_t GetWeekPlaced() const { return m_weekPlaced; }
    void SetWeekPlaced(int32_t week) { m_weekPlaced = week; }
    int32_t GetState() const { return m_state; }
    void SetState(int32_t state) { m_state = state; }
    uint32_t GetWeeksRunning() const { return m_weeksRunning; }
    void SetWeeksRunning(uint32_t weeks) { m_weeksRunning = weeks; }
    // The week pass adds one just before the weekly effect.
    void AddWeekRunning() { ++m_weeksRunning; }
    const AdRecord& GetRecord() const { return m_record; }
    AdRecord& GetRecord() { return m_record; }
    int32_t GetType() const { return m_record.type; }
    int32_t GetSubjectSide() const { return m_record.subjectSide; }
    int32_t GetOwnerSide() const { return m_record.ownerSide; }
    const char* GetIssue() const { return m_record.issue.c_str(); }
    bool IsPositive() const { return m_record.positive != 0; }
    classAd* GetNextAd() const { return static_cast<classAd*>(GetNext()); }

    classPlayer* GetSubjectPlayer() const;
    classPlayer* GetOwnerPlayer() const;
    // The ad's kind (AdKind with its own record; an issue that no longer exists counts as an
    // issue).
    int32_t GetKind() const;
    int32_t GetUpkeep() const;
    // "gfx\Ad_Images\Ad_<image stem>_<B|G>.png"; false (and empty) when the issue is gone.
    bool GetImagePath(std::string& out) const;
    // Moves the ad; a new state starts its weeks running again from 0.
    void Move(int32_t state);

    // Once, when the ad's icon is put on the map: the subject's stance in the state and
    // nationally, and the owner's awareness in every state.
    void ApplyPlacementEffect();
    // Once a week: upkeep, the subject's stance, the voters' shifts and awareness in the state
    // and its neighbours. An unpaid week sets weeks running to 1 and does nothing else (with
    // "KillAds" on, the ad asks to be withdrawn).
    void ApplyEffect();
    // When the world deletes the ad: takes back the local push of the placement.
    void ApplyRemovalEffect();

    // Ad dialog and news texts (string table "IssueUtil"); false when the issue is gone.
    static bool GetHeadline(const char* issue, int32_t ownerSide, int32_t kind, std::string& first,
                            std::string& second);
    struct VoterReaction {
        std::string text;
        int32_t colour;          // 2 favourable, 4 otherwise
    };
    // One line per party of the side's candidate's current state; false when the issue is gone.
    static bool GetVoterReactions(const char* issue, int32_t side, int32_t kind, std::vector<VoterReaction>& out);
    // The names of the top issues of the side's candidate's current state for the party: 5
    // without a structure there, 10 at level 1, 15 at level 2, every issue at level 3.
    static int32_t GetStateIssueList(int32_t side, int32_t party, std::vector<std::string>& out);

private:
    int32_t m_id = -1;
    int32_t m_weekPlaced = 0;
    int32_t m_state = 0;
    uint32_t m_weeksRunning = 0;
    AdRecord m_record;
};

// The "KillAds" option of "GameOptions", read once per run (tests may set it).
bool AreUnpaidAdsKilled();
void SetUnpaidAdsKilledForTesting(int on);
