// The candidate set-up screen: where a candidate is chosen for one role (mode 0 own candidate,
// 1 opponent, 2 own running mate, 3 opponent's running mate, 4 ladder campaign, 5 print shop),
// with the candidate list and the statistics on two sheets, the new-candidate and issue pages,
// and the setup scene's figure between them. Ready writes the choice into the candidate blocks
// of the world-setup record and moves on; Back returns where the player came from.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "engine/ui/classEditFieldWin.h"

class CCandidateStatsWnd;
class CSelectCandidateWnd;
class classCandidateFromFile;
struct CandidateSetupBlock;

class CCandidateSetupWnd : public classEditFieldWin {
public:
    enum Control : int32_t {
        kScreenTitle, kModelView, kCandidateTitle, kNewTitle, kEditTitle, kSelectTab, kEditTab, kBack, kReady,
        kLeftSheet, kRightSheet, kLeftPlaceholder, kRightSheetRightPlaceholder, kRightPlaceholder,
        kRightSheetLeftPlaceholder, kSocialBack, kSocialTitle, kSocialTitleFont, kSocialButton, kSocialBack2,
        kSocialTitle2, kSocialTitleFont2, kSocialButton2, kControlCount
    };
    static const char* const kControlNames[kControlCount];
    enum Page : int32_t { kSelectPage, kEditPage, kNewPage };
    // The child layouts the screen loads for its sheets.
    static const std::array<const char*, 11> kChildLayouts;
    static constexpr int32_t kPopupKind = 2, kPopupKindWithData = 11, kPopupKindPrintShop = 14;
    static constexpr size_t kBlockSize = 680;

    explicit CCandidateSetupWnd(MWin* parent);
    ~CCandidateSetupWnd() override;

    void LoadLayout() override;
    int32_t IsReady() override;
    void Initialize() override;
    // The ready button follows the frame updates while the screen shows.
    void OnShow() override;
    void OnHide() override { StopFrameUpdates(); }
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    void SetupControls();
    // Mode 0-5 (larger values are ignored).
    void SetMode(int32_t mode);
    int32_t GetMode() const { return m_mode; }
    int32_t GetPage() const { return m_page; }
    void RefreshPage();
    // Makes sure that both candidate blocks of the world setup name usable candidates.
    void CheckForValidCandidates();
    void ClearRunningMates();
    // The own (true) or the opponent's block into a 680-byte buffer; false with a log line when
    // the block names no candidate or its incumbency is -1.
    bool GetCandidateData(uint8_t* out, bool own);
    // Selects the candidate the block names in the list (the ladder screens).
    void ShowBlockCandidate(const CandidateSetupBlock& block);
    // The current candidate again from the list under its name, and its appearance reloaded.
    void RefreshCurrentCandidate();
    void UpdateReadyButton();
    void SaveCurrentCandidate();
    void Done();
    void Back();
    // Action modes: closes the screen.
    void Hide();
    using classEditFieldWin::Hide;

    // The current candidate (null: none); a copy of a list entry or a new custom candidate.
    void SetCurrentCandidate(classCandidateFromFile* candidate, bool withCandidate = true);
    classCandidateFromFile* GetCurrentCandidate() const;

    CSelectCandidateWnd* GetSelectList() const { return m_select; }
    CCandidateStatsWnd* GetStatsList() const { return m_stats; }
    // The children the later pages bring (null until they exist).
    void SetNewCandidatePage(classEditFieldWin* page) { m_newPage = page; }
    void SetIssueEditor(classEditFieldWin* editor) { m_issueEditor = editor; }
    void SetLadderPanel(classEditFieldWin* panel) { m_ladderPanel = panel; }
    bool SheetsSwapped() const { return m_sheetsSwapped; }

private:
    void SetPage(int32_t page);
    void ShowChild(classEditFieldWin* child, bool show);
    void ReloadAppearance();
    void SwapSheets(bool opponentSide);
    void CreateChild(classEditFieldWin* child, MWin* sheet);
    void OnCandidateChosen(classCandidateFromFile* candidate);
    void OnNewCandidate();
    void OnEditCandidate(classCandidateFromFile* candidate);
    void Ready();
    void SetReadyText(const char* key);

    int32_t m_mode = 0;
    int32_t m_page = kSelectPage;
    bool m_firstCheck = true;
    bool m_sheetsSwapped = false;
    std::string m_readyKey = "ReadyBtn";
    CSelectCandidateWnd* m_select = nullptr;
    CCandidateStatsWnd* m_stats = nullptr;
    classEditFieldWin* m_newPage = nullptr;
    classEditFieldWin* m_issueEditor = nullptr;
    classEditFieldWin* m_ladderPanel = nullptr;
    std::array<bool, 11> m_missingLogged{};
    bool m_editorLogged = false;
};

// The candidate set-up screen when it exists, else null.
CCandidateSetupWnd* FindCandidateSetupWnd();
// The program-wide current candidate of the set-up (no reference added), or null.
classCandidateFromFile* GetSetupCurrentCandidate();
