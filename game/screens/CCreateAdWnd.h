// The ad dialog: the player buys a newspaper, radio or television ad in the state where the
// candidate stands, on an issue of that state and with one of four stances. It shows the price,
// the weekly upkeep, the stamina the ad takes, each voter group's reaction, the ad copy and a
// 3-D picture of the ad over the state, and on confirmation asks the game for the ad. Popup
// kind 25; its payload names the local player.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CActionPreview.h"

class CIssue;
class ListBox;
struct NewAdPayload;

class CCreateAdWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kTitle, kAdTypeTitle, kStateTitle, kNewspaperBox, kNewspaperTitle, kRadioBox, kRadioTitle,
        kTelevisionBox, kTelevisionTitle, kIssueTitle, kSubjectTitle, kStanceBox1, kStanceTitle1, kStanceBox2,
        kStanceTitle2, kStanceBox3, kStanceTitle3, kStanceBox4, kStanceTitle4, kCostTitle, kStaminaTitle,
        kStaminaBar, kStaminaLeftBar, kExpenseTitle, kExpenseValue, kUpkeepTitle, kUpkeepValue, kEffectTitle,
        kLeftPicture, kLeftValue, kRightPicture, kRightValue, kIndependentPicture, kIndependentValue, kList,
        kListEntry, kListScroll, kAdTypePicture, kPortrait, kPortraitFrame, kSponsor, kStaminaValue, kStatePicture,
        kDescription, kDetailsButton, kBackButton, kCreateButton, kView, kAdCopy, kAdCopyShadow, kBonusTitle,
        kBonusImage1, kBonusValue1, kBonusImage2, kBonusValue2, kBonusImage3, kBonusValue3, kBonusLabel1,
        kBonusLabel2, kBonusLabel3, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 25;
    static constexpr int32_t kStaminaBase = 3;
    static constexpr int32_t kNoChoice = -1;

    explicit CCreateAdWnd(MWin* parent);
    ~CCreateAdWnd() override;

    using classEditFieldWin::Hide;
    // Closes the dialog (the world's action modes call it when they leave the ad mode).
    void Hide();

    void Initialize() override;
    // The ad piece and the state picture, then the window (and the ad tutorial when it is on).
    void Show() override;
    // The map selects the candidate's state again, as the headquarters dialogs do: showing the
    // dialog switched the state's highlight off.
    void OnHide() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Fills the dialog for the player: the state's issues, newspaper, stance 0, the first issue,
    // the ad-type names, the stamina bars. False (nothing changed) without player, state or list.
    bool SetPlayer(int32_t player);
    void SelectAdType(int32_t type);
    void SelectStance(int32_t stance);
    // Reactions, copy, bonuses, description and sponsor of the selection, and the ad piece.
    void RefreshEffects();
    // Checks stamina and money and asks the game for the ad; the dialog closes once the request
    // is on its way, and stays open with the reason shown when it is refused.
    void OnCreate();

    // The ad record of a choice: the subject is the opponent for stances 2 and 3, in favour
    // for stances 0 and 2, the issue name cut to the record's 99 characters. False for a
    // player, type or stance out of range or no issue.
    static bool BuildAdRecord(int32_t player, int32_t type, int32_t stance, const CIssue* issue, NewAdPayload& out);

    int32_t GetPlayer() const { return m_player; }
    int32_t GetAdType() const;
    int32_t GetStance() const;
    CIssue* GetSelectedIssue() const;
    ListBox* GetList() const { return m_list; }
    const CActionPreview& GetPreview() const { return m_preview; }
    const std::array<int32_t, 3>& GetReactions() const { return m_reactions; }

protected:
    // The request and the way back to the main screen (tests record them).
    virtual bool SendAd(const NewAdPayload& record);
    virtual void ReturnToMainScreen();

private:
    int32_t CandidateState() const;
    void RefreshAdObject();

    ListBox* m_list = nullptr;
    int32_t m_player = 0;
    std::array<int32_t, 3> m_adType{};
    std::array<int32_t, 4> m_stance{};
    std::array<int32_t, 3> m_reactions{};
    std::array<std::string, 3> m_reactionTexts;
    CActionPreview m_preview;
};

// The ad dialog when it exists, else null.
CCreateAdWnd* FindCreateAdWnd();
