// The fund-raising dialog: the player's candidate holds a fund-raiser in the state where he
// stands. It shows the candidate on the shared stage, the state's figures and, after "Begin",
// the money the fund-raiser brings; closing it afterwards (OK, Cancel or Close) asks the game
// for the fund-raiser. Popup kind 27; its payload names the local player.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class CCandidateStageScene;

class CFundRaisingWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kCloseButton, kTitle, kCandidateTitle, kAwarenessTitle, kAwarenessValue, kApprovalTitle,
        kApprovalValue, kAbilityTitle, kAbilityValue, kPortrait, kWealthTitle, kStatePicture, kDetailsButton,
        kWealthValue, kRaisedTitle, kRaisedValue, kTotalTitle, kTotalValue, kCancelButton, kBeginButton, kOkButton,
        kStaminaLeftBar, kStaminaBar, kStaminaValue, kStaminaTitle, kVisitsTitle, kVisitsValue, kView,
        kStateVoters, kDetailsTitle, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 27;
    static constexpr int32_t kStaminaBase = 3;

    explicit CFundRaisingWnd(MWin* parent);
    ~CFundRaisingWnd() override;

    // Closes the dialog: its stage view goes, the stage scene is released, the window hides (a
    // raised amount not yet sent stays for the next opening).
    void Close();

    void Initialize() override;
    // The shared stage built and shown in the view, then the window (and the tutorial tip).
    void Show() override;
    // The candidate on the stage.
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Fills the dialog for the player; false (nothing changed) without player, candidate or state.
    bool SetPlayer(int32_t player);
    // Begin: the stamina check, then the amount computed once and shown.
    void Begin();
    // OK, or Cancel and Close once raised: the request, then back to the main screen.
    void Finish();

    int32_t GetPlayer() const { return m_player; }
    bool IsRaised() const { return m_raised; }
    int32_t GetRaisedAmount() const { return m_amount; }
    CCandidateStageScene* GetStage() const { return m_stage; }

protected:
    // The request and the way back to the main screen (tests record them).
    virtual bool SendFundRaiser();
    virtual void ReturnToMainScreen();
    // The shared stage scene with a reference for the dialog, or null.
    virtual CCandidateStageScene* TakeStageScene();

private:
    void ShowResult(bool raised);
    void ReleaseStage();

    bool m_raised = false;
    int32_t m_player = -1;
    int32_t m_state = -1;
    int32_t m_amount = 0;
    CCandidateStageScene* m_stage = nullptr;   // one reference while held
};

// The fund-raising dialog when it exists, else null.
CFundRaisingWnd* FindFundRaisingWnd();
