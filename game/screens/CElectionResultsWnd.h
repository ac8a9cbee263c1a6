// The electoral scoreboard. On election night (popup kind 37, mode 0) it shows each side's
// electoral votes so far, the votes not yet reported, the states still to report, the votes
// needed to win and the leader, refreshed as each state is decided; the end of the election
// reads the leader it holds. In the strategy view (action mode 18, popup kind 37, mode 1) it
// shows the votes each side would win if every state went to its projected winner, refreshed as
// the player flips states on the map. Party 0 is always drawn on the left, party 1 on the right.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class classPlayer;

class CElectionResultsWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kTitle, kLeftPicture, kRightPicture, kLeftLogo, kRightLogo, kLeftVotes, kUnreportedVotes,
        kRightVotes, kUnreportedTitle, kRightName, kLeftName, kDetailsTitle, kLeaderTitle, kRemainingTitle,
        kLeaderValue, kVotesToWinTitle, kLeftCandidateFrame, kLeftLogoFrame, kRightCandidateFrame, kRightLogoFrame,
        kBackgroundFrame, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 37;
    enum Mode : int32_t { kElectionNight = 0, kStrategy = 1 };
    // The message a message box sends its owner when the user confirms.
    static constexpr uint32_t kConfirmed = 1531;

    explicit CElectionResultsWnd(MWin* parent);
    ~CElectionResultsWnd() override;

    using classEditFieldWin::Hide;
    // Closes the window (the world's action modes call it when they leave the strategy view).
    void Hide();

    void Initialize() override;
    // A confirmed message box hides the window; every other event is left to the caller. The
    // frame update refreshes the shown mode when the tallies under it changed.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;
    void OnShow() override;
    void OnHide() override;

    // Election night: each player's votes won so far, the unreported votes, the states still to
    // report and the leader.
    void UpdateElectionNight();
    // The strategy view: the votes of each side's projected states, nothing unreported.
    void UpdateStrategy();
    // The payload's mode: 0 the night, 1 the strategy view; any other mode keeps what is shown.
    void ShowMode(int32_t mode);

    // The side (player index) that led at the last update: read by the end of the election.
    int32_t GetLeader() const { return m_leader; }
    int32_t GetMode() const { return m_mode; }

    // Votes needed to win out of the total: more than half.
    static int32_t VotesToWin(int32_t total);
    // Election night's leader of two players' votes: the one with more, player 0 on a tie (the
    // rule every machine and the end of the game share: no random draw).
    static int32_t NightLeader(int32_t votes0, int32_t votes1);

private:
    // What both updates share; `left` and `right` are the sides' votes.
    void Refresh(bool night, int32_t leftVotes, int32_t rightVotes);
    void SetTint(int32_t control, uint32_t argb);
    // The player drawn on the right (party 1's), and the other.
    static int32_t RightSide();
    // The tallies the frame update compares, to refresh only on a change.
    int64_t TallyStamp() const;

    int32_t m_leader = 0;
    int32_t m_mode = -1;
    int64_t m_stamp = -1;
};

// The election results window when it exists, else null.
CElectionResultsWnd* FindElectionResultsWnd();
