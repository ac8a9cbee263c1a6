// The speech dialog: the player's candidate gives a campaign speech in the state where he
// stands, on an issue of that state and with a stance. It shows the stamina the speech takes,
// each voter group's reaction, the speech's headline and the candidate on the shared 3-D stage,
// and on confirmation asks the game for the speech. Popup kind 26; its payload names the local
// player.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCandidateStageScene;
class CIssue;
class ListBox;

class CCampaignWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kTitle, kIssueTitle, kSubjectTitle, kStanceBox1, kStanceBox2, kStanceBox3, kStanceBox4,
        kStanceTitle1, kStanceTitle2, kStanceTitle3, kStanceTitle4, kCostTitle, kStaminaTitle, kStaminaValue,
        kStaminaBar, kStaminaLeftBar, kEffectTitle, kLeftPicture, kLeftValue, kRightPicture, kRightValue,
        kIndependentPicture, kIndependentValue, kList, kListEntry, kListScroll, kBackButton, kDetailsButton,
        kSpeechButton, kView, kAdCopy, kAdCopyShadow, kBonusTitle, kBonusImage1, kBonusValue1, kBonusImage2,
        kBonusValue2, kBonusImage3, kBonusValue3, kStateTitle, kStatePicture, kHeadline, kHeadlineShadow,
        kBonusLabel1, kBonusLabel2, kBonusLabel3, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 26;
    static constexpr int32_t kStaminaBase = 5;

    explicit CCampaignWnd(MWin* parent);
    ~CCampaignWnd() override;

    // Closes the speech dialog: its stage view goes, the stage scene is released, the window hides.
    void Close();

    void Initialize() override;
    // The shared stage built and shown in the view, then the window (and the speech tutorial).
    void Show() override;
    // Bonuses, the state, and the candidate on the stage.
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Fills the dialog for the player: stamina bars, the state's issues, the first issue and
    // stance 0. False (nothing changed) without player or state.
    bool SetPlayer(int32_t player);
    // The selected row's issue (none: no issue).
    void SelectIssue();
    // An issue as if its row were selected: traits offer stances 0 and 1 only.
    void SelectIssue(CIssue* issue);
    void SelectStance(int32_t stance);
    // Checks stamina and asks the game for the speech; the dialog closes once the request is on
    // its way and stays open with the reason shown when it is refused.
    void OnGiveSpeech();

    // The side the speech is about and whether it favours the issue, by stance; for a trait
    // stance 0 is the own candidate having it and 1 the opponent lacking it. False for a player
    // or stance out of range (none is stance 0).
    static bool SpeechTarget(int32_t player, int32_t stance, bool trait, int32_t& target, int32_t& favour);

    int32_t GetPlayer() const { return m_player; }
    int32_t GetStance() const;
    CIssue* GetIssue() const { return m_issue; }
    ListBox* GetList() const { return m_list; }
    CCandidateStageScene* GetStage() const { return m_stage; }
    const std::array<int32_t, 3>& GetReactions() const { return m_reactions; }

protected:
    // The request and the way back to the main screen (tests record them).
    virtual bool SendSpeech(int32_t target, int32_t favour, const char* issue);
    virtual void ReturnToMainScreen();
    // The shared stage scene with a reference for the dialog, or null.
    virtual CCandidateStageScene* TakeStageScene();

private:
    int32_t CandidateState() const;
    void RefreshEffects();
    void ReleaseStage();

    ListBox* m_list = nullptr;
    CIssue* m_issue = nullptr;
    bool m_trait = false;
    int32_t m_player = 0;
    std::array<int32_t, 4> m_stance{};
    std::array<int32_t, 3> m_reactions{};
    std::array<std::string, 3> m_reactionTexts;
    CCandidateStageScene* m_stage = nullptr;   // one reference while held
};

// The speech dialog when it exists, else null.
CCampaignWnd* FindCampaignWnd();
