// The why window: a few sentences on why a candidate leads or trails in a state (both sides'
// issue scores, the voters' awareness of each, the effective figures and the parties' shares).
// Opened from the state details window over it, never through a popup kind of its own.
//
// For the viewing player's own candidate it speaks to the player ("you"); for the other
// player's candidate it gives the same figures from that candidate's side, in the third person
// (the keys of the first person with "They" appended).
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/PartyTriple.h"

class classCandidate;

class CWhyWnd : public classEditFieldWin {
public:
    enum Control : int32_t { kDone, kTitle, kDescription, kControlCount };
    enum Mode : int32_t { kIWin, kILose, kTheyWin, kTheyLose };
    static const char* const kControlNames[kControlCount];
    // The window flag the screens' parent gives its children, cleared for this one.
    static constexpr uint32_t kParentFlag = 0x80;

    explicit CWhyWnd(MWin* parent);
    ~CWhyWnd() override;

    void Initialize() override;
    // Done hides; every button event and the events 0x8004, 0x8006 and 0x800a are consumed.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;
    // Mode, title and explanation for the subject.
    void OnShow() override;

    // The player whose standing is explained (the candidate is held with a reference), the state
    // and whether the player leads there. Nothing is drawn before the window shows.
    void SetSubject(int32_t player, int32_t state, int32_t winning);

    int32_t GetMode() const { return m_mode; }
    int32_t GetPlayer() const { return m_player; }
    int32_t GetStateIndex() const { return m_state; }
    const classCandidate* GetCandidate() const { return m_candidate; }
    const std::string& GetExplanation() const { return m_explanation; }
    // The explanation for the current subject and mode.
    std::string BuildExplanation();

protected:
    // The player's issue-based score per voter party in the state.
    virtual PartyTriple IssueScores(int32_t state, int32_t player);

private:
    void ReleaseCandidate();

    int32_t m_player = 0;
    int32_t m_state = -1;
    int32_t m_winning = 0;
    int32_t m_mode = 0;
    classCandidate* m_candidate = nullptr;   // one reference
    std::string m_explanation;
};

// The program's why window (null when none).
CWhyWnd* FindWhyWnd();
