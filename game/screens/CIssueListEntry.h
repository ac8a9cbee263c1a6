// One row of the state details window's issue list: the issue with its picture, the smileys of
// the three parties' voters, the trend, and the two candidates' stands with their values.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CIssue;

class CIssueListEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t {
        kBack, kTitle, kIcon, kTrend, kIconsContainer, kPartyRight, kPartyLeft, kPartyCenter, kLeftCandidate,
        kRightCandidate, kLeftValue, kRightValue, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static const char* WindowName();

    // Loads its layout at once, binds the 12 controls, takes the size of control 0 and shows
    // the issue.
    CIssueListEntry(MWin* list, CIssue* issue, int32_t state);

    void OnShow() override;
    // The smileys and values of the two candidates; with refresh, the row is shown again.
    void SetCandidateValues(int32_t leftPlayer, int32_t rightPlayer, int32_t refresh);
    void SetVoterToolTip(const std::string& issueText, int32_t product, int16_t position, int16_t importance,
                         int32_t bucket, int32_t party);
    void SetCandidateToolTip(const std::string& issueText, int32_t value, bool own, bool right, int32_t genderCode);
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    CIssue* GetIssue() const { return m_issue; }
    void* GetUserData() const { return m_issue; }
    int32_t GetState() const { return m_state; }

private:
    CIssue* m_issue;   // the world's
    int32_t m_state;
    MWin* m_list;
};

// The voter product of party 0..2 for the issue in the state (position x importance, each
// truncated to 16 bits); 0 when the state or issue is missing.
int32_t IssueVoterProduct(int32_t state, const CIssue* issue, int32_t party, int16_t* position = nullptr,
                          int16_t* importance = nullptr);
// The player's candidate value of the issue in the state, truncated.
int32_t IssueCandidateValue(int32_t player, const CIssue* issue, int32_t state);
