// The small dialog (class CSpecialInterestWnd) from which the local player chooses how to spend
// the campaign's soft currencies: hiring activists with political capital or winning endorsements
// with PR clout (both open the political capital dialog in the matching view), or turning three
// stamina into one political capital. Popup kind 32 opens it; it carries no payload.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class CBXPopupManager;

class CSpecialInterestWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kTitle, kCancel, kCapitalHeading, kCapitalLabel, kCapitalValue, kCapitalText, kHireButton,
        kOutreachHeading, kCloutLabel, kCloutValue, kOutreachText, kEndorseButton, kBuildCapitalButton, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 32;
    static constexpr int32_t kEndorseMode = 10;
    static constexpr int32_t kHireMode = 11;
    static constexpr int32_t kTutorialTip = 5;

    explicit CSpecialInterestWnd(MWin* parent);
    ~CSpecialInterestWnd() override;

    using classEditFieldWin::Hide;
    // Closes the dialog (the world's action modes call it when they leave mode 12).
    void Hide();

    void Initialize() override;
    // Shows, then the tutorial tip while its option is on.
    void Show() override;
    // The local player's two balances.
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    void SetTexts();
    void OpenEndorsements();
    void OpenHire();
    // Asks to turn stamina into one political capital; a refusal explains the missing stamina.
    void BuildCapital();

protected:
    virtual bool SendBuildCapitalRequest(int32_t side);
    virtual void SetActionMode(int32_t mode);
    virtual void ShowTutorialTip(int32_t tip);
    // The main screen's stamina display.
    virtual void RefreshStamina();
};

// The special-interest dialog when it exists, else null.
CSpecialInterestWnd* FindSpecialInterestWnd();
// Registers the dialog for popup kind 32 with the manager (null: nothing).
void RegisterSpecialInterest(CBXPopupManager* popups, CSpecialInterestWnd* window);
