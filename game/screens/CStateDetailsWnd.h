// The state details window (popup kind 38): a state's statistics, how its voters lean, who leads
// there with poll, awareness and portraits, what the viewing player has built there, and the
// state's issues that matter most as rows. From it the player opens either candidate's details
// and the why window.
//
// A tie in the state's support is decided without any random draw: the viewing player leads.
// Drawing it would take a number from the generator both machines of a network game share (so
// merely looking at a state would set them apart), and the leader would flip between the two
// fillings of one opening.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class CPopupManager;
class CWhyWnd;
class classPlayer;

class CStateDetailsWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kCloseBtn, kWindowTitle, kNameTitle, kTabTitle, kIssueTitle, kStatePicture, kHQStarsPictureBox,
        kStatisticsTitle, kWealthTitle, kWealthValue, kPopulationTitle, kPopulationValue, kElectoralTitle,
        kElectoralValue, kVotersTitle, kVotersLeft, kVotersCenter, kVotersRight, kListBack, kIssueDescriptionTitle,
        kIssueDescriptionValue, kHeaderIndy, kHeaderDem, kHeaderRep, kDoneBtn, kCandidateName2, kCandidateName1,
        kCandidatePicture1, kCandidateFrame1, kCandidatePicture2, kCandidateFrame2, kCandidateTitle1,
        kCandidateTitle2, kPollValue1, kPollTitle1, kPollValue2, kPollTitle2, kAwarenessTitle2, kAwarenessValue2,
        kAwarenessValue1, kAwarenessTitle1, kDetailsButton1, kDetailsButton2, kPartyImagesContainer, kLeftPartyIcon,
        kLeftPartyFrame, kCenterPartyIcon, kCenterPartyFrame, kRightPartyIcon, kRightPartyFrame, kVotersLeftIcon,
        kVotersLeftFrame, kVotersCenterIcon, kVotersCenterFrame, kVotersRightIcon, kVotersRightFrame,
        kLeftCandidatePicture, kLeftCandidateFrame, kRightCandidatePicture, kRightCandidateFrame, kHQContainer,
        kHQTitle, kHQValue, kHQPicture, kHQStar3, kHQStar2, kHQStar1, kWhyButton1, kWhyButton2, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 38;
    static constexpr int32_t kCandidateDetailsKind = 28;
    static constexpr const char* kNoStructureIcon = "gfx\\map_data\\icons\\nostructure_icon.png";
    static constexpr const char* kRowLayout = "screens\\StateDetailsEntryWnd.kvpack";

    explicit CStateDetailsWnd(MWin* parent);
    ~CStateDetailsWnd() override;

    void Initialize() override;
    // The rows' layout and pictures, its own layout, then the why window's.
    void LoadLayout() override;
    // Ready when the rows' pictures, its own layout and the why window are.
    int32_t IsReady() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Stores the state and the viewing player and fills the window.
    void SetStateAndPlayer(int32_t state, int32_t player);
    // The selected row's issue: its name and description.
    int32_t ShowIssueDescription();

    int32_t GetStateIndex() const { return m_state; }
    int32_t GetViewingPlayer() const { return m_player; }
    classPlayer* GetLeadingPlayer() const { return m_leading; }
    classPlayer* GetTrailingPlayer() const { return m_trailing; }
    CCustomListBox* GetIssueList() const { return m_list; }
    // The side leading the state's poll; a tie goes to the viewing player.
    static int32_t DecideLeader(int32_t leftSupport, int32_t rightSupport, int32_t viewingPlayer);
    // The structure's words by type (1-3, 4-6, 7-9; anything else "NoStructure").
    static const char* StructureKey(int32_t type);

protected:
    // The popup manager whose queue the details buttons use (the game's by default).
    virtual CPopupManager* Popups();
    virtual CWhyWnd* WhyWindow();
    virtual void PlaySound(const char* name);

private:
    void FillLocalSupport(int32_t state, int32_t player);
    void FillCandidateBlock(classPlayer* player, bool leader, const float poll[3]);
    void SetTint(int32_t control, uint32_t argb);
    void OpenDetails(classPlayer* player);
    void OpenWhy(classPlayer* player, int32_t winning);

    CCustomListBox* m_list = nullptr;   // control 19
    classPlayer* m_leading = nullptr;
    classPlayer* m_trailing = nullptr;
    int32_t m_state = -1;
    int32_t m_player = 0;
    int32_t m_rowPackQueued = 0;
};

// The program's state details window (null when none).
CStateDetailsWnd* FindStateDetailsWnd();
