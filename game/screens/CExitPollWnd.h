// The exit poll (popup kind 33): the two tickets side by side — electoral votes, popular vote,
// money, political capital and PR clout spent — and the ten issues that weighed most with how the
// two parties split on each. While the campaign runs it is the pollster's projection with the local
// player first; after the election it is the exit poll of the result with the winner first.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CampaignOutcome.h"

class CBXPopupManager;
class CCustomListBox;

class CExitPollWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kBackground, kTitle, kFirstTrim, kFirstName, kFirstNameBack, kElectoralTitle1, kElectoralValue1, kPopularTitle1,
        kPopularValue1, kMoneyTitle1, kMoneyValue1, kCapitalTitle1, kCapitalValue1, kCloutTitle1, kCloutValue1,
        kFirstPortrait, kFirstLastNameBack, kFirstLastName, kFirstLogo, kSecondTrim, kSecondName, kSecondNameBack,
        kElectoralTitle2, kElectoralValue2, kPopularTitle2, kPopularValue2, kMoneyTitle2, kMoneyValue2, kCapitalTitle2,
        kCapitalValue2, kCloutTitle2, kCloutValue2, kSecondPortrait, kSecondLastNameBack, kSecondLastName, kSecondLogo,
        kList, kIssueBack, kIssueTitle, kIssueDetailsTitle, kAllTitle, kAllBack, kBackButton, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    static constexpr int32_t kPopupKind = 33;
    static constexpr int32_t kMapMode = 0;
    static constexpr int32_t kSummaryMode = 19;

    explicit CExitPollWnd(MWin* parent);
    ~CExitPollWnd() override;

    using classEditFieldWin::Hide;
    // Closes the window (the world's action modes call it when they leave the exit poll's mode).
    void Hide();

    // The rows' layout is read and its pictures loaded with the window's own.
    void LoadLayout() override;
    int32_t IsReady() override;
    void Initialize() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // Fills both sides and the issue list.
    void Fill();

    // The players shown first and second (-1 before a fill with both players).
    int32_t GetFirstSide() const { return m_first; }
    int32_t GetSecondSide() const { return m_second; }
    bool ShowsProjection() const { return m_projection; }
    CCustomListBox* GetList() const { return m_list; }

protected:
    virtual void SetActionMode(int32_t mode);

private:
    void FillSide(int32_t player, int32_t firstControl, const CampaignOutcome& outcome);

    CCustomListBox* m_list = nullptr;
    int32_t m_rowPackQueued = 0;
    int32_t m_first = -1;
    int32_t m_second = -1;
    bool m_projection = false;
};

// The exit poll when it exists, else null.
CExitPollWnd* FindExitPollWnd();
// Registers the window for popup kind 33 with the manager (null: nothing).
void RegisterExitPoll(CBXPopupManager* popups, CExitPollWnd* window);
