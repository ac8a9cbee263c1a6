// The candidate details (popup kind 28): one candidate's portrait, name, party and home state,
// the campaign standing, and a list with two pages, the characteristics (stamina, money,
// fund-raising and the traits) and the stances on issues. Two tabs switch between the current
// player's own candidate and the opponent. Before the campaign runs it shows the candidates
// chosen in the candidate set-up instead of the players' candidates.
//
// A payload names the state and the player it was asked for: a second payload for the same state
// but the other player shows that player (both are compared, so the trailing candidate's details
// never show the leader).
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class classCandidate;
class classCandidateFromFile;
class classPlayer;

class CCandidateDetailsWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kCandidateTab, kOpponentTab, kDoneBtn, kCharacteristicsBtn, kIssuesBtn, kPicture, kNameTitle,
        kPartyStateTitle, kStatePicture, kPartyPicture, kList, kDescription, kStanding, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 28;
    static constexpr int32_t kCharacteristicsGroup = 1;
    static constexpr int32_t kIssuesGroup = 2;
    static constexpr const char* kUnknownPortrait = "Gfx\\Candidate_Images\\UnknownPort.png";
    // The row layouts, found by name through the file index.
    static constexpr const char* kRowLayouts[2] = {"SelectIssueListEntry.kvpack", "CandidateStatsEntry.kvpack"};

    explicit CCandidateDetailsWnd(MWin* parent);
    ~CCandidateDetailsWnd() override;

    // The row layouts and their pictures, then its own layout.
    void LoadLayout() override;
    // Ready when the rows' pictures and its own resources are.
    int32_t IsReady() override;
    void Initialize() override;
    void OnShow() override;
    // The set-up candidate is let go with the window.
    void OnHide() override;
    // A CBXMessageData naming player and state (its reference is the window's to release).
    void ReceiveMessageData(CMessageData* data) override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // 0 the current player's candidate, 1 the opponent; anything else is ignored. Takes the
    // players' candidates while the campaign runs, otherwise the set-up's choices.
    void SetTab(int32_t tab);
    // 0 characteristics, 1 issues.
    void SetPage(int32_t page);
    // The selected row's description into its field.
    void ShowSelectedDescription();

    int32_t GetTab() const { return m_tab; }
    int32_t GetPage() const { return m_page; }
    int32_t GetStateIndex() const { return m_state; }
    classPlayer* GetShownPlayer() const { return m_player; }
    classCandidate* GetShownCandidate() const { return m_candidate; }
    classCandidateFromFile* GetSetupCandidate() const { return m_setupCandidate; }
    CCustomListBox* GetList() const { return m_list; }

protected:
    // The set-up's record of the own (true) or the opponent's candidate; false when it cannot be
    // read (the set-up window's by default).
    virtual bool ReadSetupRecord(uint8_t* out, bool own);
    // Whether the campaign runs (the game controller's flag by default).
    virtual bool CampaignRunning() const;

private:
    void ReleaseSetupCandidate();
    void FillList();
    void SetChildText(const char* name, const char* text);

    CCustomListBox* m_list = nullptr;   // control 10
    classCandidate* m_candidate = nullptr;
    classPlayer* m_player = nullptr;
    classCandidateFromFile* m_setupCandidate = nullptr;   // one reference
    int32_t m_tab = 0;
    int32_t m_page = 0;
    int32_t m_state = -1;
    int32_t m_payloadPlayer = -1;   // the player of the last payload
    int32_t m_rowPacksQueued[2] = {0, 0};
};

// The program's candidate details window (null when none).
CCandidateDetailsWnd* FindCandidateDetailsWnd();
