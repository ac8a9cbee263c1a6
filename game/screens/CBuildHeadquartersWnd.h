// The dialog that founds a structure where the candidate stands, when the player has none
// there yet: a headquarters, a consulting office or an outreach center, each with its three
// levels, its description and a 3-D preview; it checks stamina and money and asks the game for
// the structure. Popup kind 29; its payload names the local player.
#pragma once

#include <array>
#include <cstdint>

#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CActionPreview.h"

class CBuildHeadquartersWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kScreenBack, kDialogueBack, kTitle, kTypeButton1, kTypeFrame1, kTypeTitle1, kTypePicture1, kTypeButton2,
        kTypeFrame2, kTypeTitle2, kTypePicture2, kTypeButton3, kTypeFrame3, kTypeTitle3, kTypePicture3,
        kDescriptionFrame, kDescriptionTitle, kDescription, kIconFrame1, kIcon1, kName1, kBonus1, kIconFrame2, kIcon2,
        kName2, kBonus2, kIconFrame3, kIcon3, kName3, kBonus3, kExpenseFrame, kExpenseTitle, kStaminaTitle,
        kStaminaValue, kStaminaLeftBar, kStaminaBar, kCashTitle, kCashValue, kWarChestFrame, kWarChestTitle,
        kWarChestValue, kCancelButton, kBuildButton, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 29;
    static constexpr int32_t kStaminaBase = 4;
    static constexpr float kRestYaw = 3.97f;
    static constexpr float kEase = 0.06f;

    explicit CBuildHeadquartersWnd(MWin* parent);
    ~CBuildHeadquartersWnd() override;

    // Closes the dialog: the map selects the candidate's state again and the window hides.
    void Close();

    void Initialize() override;
    // The previews (made once), the state in each, the headquarters kind, then the window.
    void Show() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;
    // The popup's headquarters payload: the dialog is filled for its player, then let go.
    void ReceiveMessageData(CMessageData* data) override;

    // Fills the dialog for the player (nothing without the candidate's state).
    void SetPlayer(int32_t player);
    // The kind of a control of its column (button, frame, title or picture); another control
    // only refreshes the kind's texts.
    void SelectKind(int32_t control);
    // Checks stamina and money and asks the game for the structure.
    void OnBuild();

    // 0 headquarters, 1 consulting office, 2 outreach center.
    int32_t GetKind() const { return m_kind; }
    int32_t GetPlayer() const { return m_player; }
    // The level-1 structure type of a kind (1, 4, 7).
    static int32_t StructureType(int32_t kind) { return 1 + 3 * kind; }
    const CActionPreview& GetPreview(int32_t kind) const { return m_previews[static_cast<size_t>(kind)]; }

protected:
    virtual bool SendHeadquarters(int32_t state, int32_t type);
    virtual void ReturnToMainScreen();

private:
    void SetKindTexts();
    void SetUpPreviews();

    int32_t m_kind = 0;
    int32_t m_player = -1;
    int32_t m_state = -1;
    bool m_previewsMade = false;
    std::array<CActionPreview, 3> m_previews;
};

// The build dialog when it exists, else null.
CBuildHeadquartersWnd* FindBuildHeadquartersWnd();
