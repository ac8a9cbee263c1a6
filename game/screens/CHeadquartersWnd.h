// The headquarters dialog of a structure the player already has in the candidate's state: its
// level with stars, the next level's upgrade price, weekly amount, awareness and description,
// a 3-D preview of the next level's building, and the upgrade request. Popup kind 30; its
// headquarters payload names the local player.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CActionPreview.h"

class CHeadquartersWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kView, kTitle, kExpenseTitle, kStaminaTitle, kStaminaLeftBar, kStaminaBar, kStaminaValue,
        kCashTitle, kCashValue, kBackButton, kUpgradeButton, kDetailsTitle, kInfoValue1, kInfoValue2, kInfoValue3,
        kDescription, kInfoTitle2, kInfoTitle1, kInfoTitle3, kDetailsButton, kStateTitle, kStar1, kStar2, kStar3,
        kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 30;
    static constexpr int32_t kStaminaBase = 4;

    explicit CHeadquartersWnd(MWin* parent);
    ~CHeadquartersWnd() override;

    // Closes the dialog: the structure leaves the preview, the map selects the candidate's state
    // again and the window hides.
    void Close();

    void Initialize() override;
    // The next level's building in the preview, then the window.
    void Show() override;
    // The popup's headquarters payload: the dialog is filled for its player, then let go.
    void ReceiveMessageData(CMessageData* data) override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Fills the dialog for the player's structure in the state (-1: the candidate's state);
    // false without player, state or structure.
    bool SetPlayer(int32_t player, int32_t state = -1);
    // Checks stamina and money and asks the game for the next level.
    void OnUpgrade();

    int32_t GetLevelShown() const { return m_level; }
    // The structure type the preview shows and the upgrade asks for (the next level's below 3).
    int32_t GetModelType() const { return m_modelType; }
    const CActionPreview& GetPreview() const { return m_preview; }

protected:
    virtual bool SendHeadquarters(int32_t state, int32_t type);
    virtual void ReturnToMainScreen();

private:
    void RefreshObject();

    int32_t m_player = -1;
    int32_t m_state = -1;
    int32_t m_level = 1;
    int32_t m_type = 0;
    int32_t m_modelType = -1;
    int32_t m_shownModel = -1;
    CActionPreview m_preview;
};

// The headquarters dialog when it exists, else null.
CHeadquartersWnd* FindHeadquartersWnd();
