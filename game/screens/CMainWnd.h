// The main in-game screen: the map in the middle (the map display, drawn behind the screen), the
// candidate, state and selected-object panels, the action buttons, the poll bar, the map views,
// the ticker, the activist cards, the turn button and, in a network game, the chat box.
//
// The class is final so that the shell's and the map's calls through a CMainWnd pointer go
// straight to these operations.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;
class CEdgeScroll;
class CSlideShowFrame;
class classPlayer;

struct MAP_ICON_DATA;

class CMainWnd final : public classEditFieldWin {
public:
    // Control indexes in bind order.
    enum Control : int32_t {
        kMapBack = 0, kCandidateModel, kCandidatePartyImage, kStaminaValue, kCandidateName, kFundsValue, kAssetsButton,
        kStaminaCost, kStaminaCurrent, kStateName, kStateImage, kStatePollDem, kStatePollRep, kStatePollInd,
        kContextImage1, kContextImage3, kContextImage2, kContextBack1, kContextBack3, kContextBack2, kStateWealth,
        kStateVotes, kStateAwareness, kStateDetailsButton, kColumnImage2, kColumnImage4, kColumnImage3, kColumnImage1,
        kColumnHeader2, kColumnHeader4, kColumnHeader3, kIssueList, kSelectedPartyImage, kSelectedStateModel,
        kSelectedStateName, kSelectedTitle, kSelectedDescription, kSelectedMore, kSelectedBack, kSpeechButton,
        kFundRaisingButton, kInterestButton, kInterestGlow, kBuildGlow, kAdButton, kBuildButton, kCardsList, kTicker,
        kPollsButton, kCapitalTitle, kCapitalValue, kCloutTitle, kCloutValue, kPollDemImage, kPollRepImage,
        kPollIndImage, kPollDemValue, kPollRepValue, kPollIndValue, kNewsButton, kMenuButton, kTurnButton,
        kCandidateButton, kViewList, kViewButton1, kViewButton2, kViewButton3, kViewButton4, kViewButton5,
        kTurnCounterBack, kTurnCounterValues, kChatHistory, kChatEntry, kSendButton, kCloseChatButton, kShowChatButton,
        kEdgeScrollFirst, kEdgeScrollLast = kEdgeScrollFirst + 7, kStatePollDemTitle, kStatePollRepTitle,
        kStatePollIndTitle,
        kControlCount
    };
    static const char* const kControlNames[kControlCount];

    explicit CMainWnd(MWin* parent);
    ~CMainWnd() override;

    // The screen's window hooks.
    void Initialize() override;
    void Show() override;
    int32_t HitTest(int32_t x, int32_t y) override;
    MWin* FindWindowAt(POINT point) override;
    void LoadLayout() override;
    int32_t IsReady() override;
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;
    // The refresh the campaign asks for: runs when the screen is marked (MarkForUpdate).
    void Update();
    void MarkForUpdate() { m_needsUpdate = true; }
    bool NeedsUpdate() const { return m_needsUpdate; }

    // What the shell, the game controller and the map ask of the screen.
    bool IsShown() const;
    // Shows the map in the colouring mode (the world's mode is the caller's); 1 when done.
    int32_t SetMapMode(uint32_t mode);
    // Checks the map-view button of the mode (1, 2, 3, 4, 7; others check none).
    void SetMapViewButton(uint32_t mode);
    // Selects the view in the view list; the strategy view (7) turns the world's action mode to
    // 18, any other to 0. A refresh (keepOpenAction) switches only between those two: an action
    // whose dialog is open (a speech, an ad, ...) stays open.
    void SetViewMode(uint32_t mode, bool keepOpenAction = false);
    // The state selected on the screen's map, -1 when none.
    int32_t GetSelectedState() const;
    // Closes the chat box when close is above 0, opens it at 0, and toggles it below 0 (the 'T'
    // key of a network game, whether the screen or the game's key handler gets it first).
    void ToggleChatBox(int32_t close);
    bool IsChatBoxHidden() const;
    // Whether the keyboard focus is on the chat entry (typing goes on while input is locked).
    bool HasChatEntryFocus() const;
    // Opens the chat box and appends the line; null clears the history.
    void AddChatLine(const char* text);
    // The line typed in the chat entry, sent to the other players and cleared; false when the
    // entry was empty or there is nobody to send to.
    bool SendChatLine();
    // Delivers an event of the root window to the screen; the screen's answer.
    intptr_t SendEvent(uint32_t eventWord, uintptr_t first, intptr_t second);

    // Follows the campaign clock first when the game runs one (real-time weeks are timed turns).
    void UpdateTurnButton(int32_t waiting);
    void ShowTurnCounter(int32_t hide);
    void SetPartyColors(int32_t party);
    void RebuildActivistCards();
    void RefreshActivistCards(int32_t clear);
    void HideAndClearEffects();
    void UpdateActionButtons();

    // The panels.
    void UpdateCandidatePanel(classPlayer* player);
    void UpdateStaminaReadout();
    void UpdatePollBar();
    void UpdateWeekCounter();
    void ShowSelectedObject(const char* title, const char* description, const char* picture, int32_t state,
                            int32_t iconId);
    void UpdateSelectedObjectPanel(int32_t iconId);
    void UpdateSelectedStatePanel(int32_t state);

    // The buttons' commands (the map's keys reach them too).
    void OnAdButton();
    void OnSpeechButton();
    // option 1: the right-click form (a fund-raiser at once).
    void OnFundRaisingButton(int32_t option);
    // option 1: the quick form (the next level where the candidate stands).
    void OnBuildButton(int32_t option);
    // option 1: the right-click form (hire the chosen activist at once).
    void OnSpecialInterestQuick(int32_t option);
    void OnStateDetailsButton();
    void OnCandidateButton();
    void OnTurnButton();
    void OnNewsButton();
    void OnMenuButton();
    void OnSelectedMoreButton();
    // Whether the selected ad or structure may be stopped or destroyed from this screen: only
    // the local player's own, while the campaign runs.
    bool MayRemoveAsset(const MAP_ICON_DATA& icon) const;

    // The edge strips' summed velocity times the seconds, with the fraction of each axis kept
    // for the next frame; what was sent to the map (0, 0 when nothing).
    POINT ScrollEdges(float seconds);
    // One frame of edge scrolling: the whole units of rest + velocity x seconds per axis, the
    // fractions left in rest.
    static POINT AccumulateScroll(float rest[2], float velocityX, float velocityY, float seconds);
    // The chat line the entry becomes: "*<name> <rest>" after a leading "/me" (any case) and one
    // space after it, else "[<name>]: <entry>". Name and entry are inserted as plain text.
    static std::string ComposeChatLine(const std::string& name, const std::string& entry);

    // The blocked state: set while a screen holds a blocking sub-window over the main screen;
    // message boxes are dropped and the help pad stays away meanwhile.
    static bool IsBlocked();
    static void SetBlocked(bool blocked);
    // The view the hover preview returns to (starts as the polling view, 4).
    static uint32_t GetChosenView();
    static void ResetChosenView();

    // What the campaign's weekly summaries and timed turns tell the screen: the week of the last
    // summary shown (summaries are pending while it is below the current week and summaries
    // are kept; while none are, the week counter shows the campaign's last week instead), the
    // timed-turn clock, and how the next summary is shown.
    struct TurnClock {
        uint32_t summaryWeek = 0;
        bool summariesKept = false;
        bool timed = false;
        float elapsedFraction = 0.0f;
        uint32_t turnMilliseconds = 0;
        void (*showNextSummary)() = nullptr;
    };
    static void SetTurnClock(const TurnClock& clock);
    static const TurnClock& GetTurnClock();
    // The activist kind chosen in the political-capital window (-1 none): the right-click on
    // the special-interest button hires it at once.
    static void SetChosenActivistKind(int32_t kind);
    static int32_t GetChosenActivistKind();

    int32_t GetViewMode() const { return m_viewMode; }
    const std::vector<std::string>& GetViewTexts() const { return m_viewTexts; }
    const std::vector<std::string>& GetChatLines() const { return m_chatLines; }
    int32_t GetPlayerIndex() const { return m_player; }
    int32_t GetParty() const { return m_party; }
    bool IsBuildPending() const { return m_buildPending; }
    CEdgeScroll* GetEdgeScroll(int32_t index) const;
    MWin* GetChatFrame() const { return m_chatFrame; }

private:
    classPlayer* LocalPlayer() const;
    bool SummariesPending() const;
    bool IsNetworkGame() const;
    void OpenChatBox();
    void UpdateChatButton();
    void SetViewButtonChecked(int32_t control);
    // Shows what the colours of the map mode mean (hidden for a mode without a legend).
    void UpdateMapLegend(uint32_t mode);
    void QuickBuild();
    void UpdateGlows(uint32_t milliseconds);
    int32_t HandleKey(uint32_t code, WPARAM first, LPARAM second);
    bool IsInputLockedFor(uint32_t code, int32_t index, WPARAM first) const;
    void FillStateIssueRows(int32_t state);
    void ReleaseRowPackTasks();
    // The control's auxiliary text, shown as its tool tip when the pointer rests on it.
    void SetControlTip(int32_t index, const char* text);

    static TurnClock s_turnClock;
    static int32_t s_chosenActivistKind;

    CCustomListBox* m_cardList = nullptr;
    CCustomListBox* m_issueList = nullptr;
    std::vector<CEdgeScroll*> m_edgeScrolls;
    CSlideShowFrame* m_interestGlow = nullptr;
    CSlideShowFrame* m_buildGlow = nullptr;
    MWin* m_chatFrame = nullptr;
    int32_t m_player = 0;
    int32_t m_selectedState = -1;
    int32_t m_selectedIcon = -1;
    int32_t m_viewMode = 0;
    int32_t m_party = 0;
    bool m_buildPending = false;
    bool m_needsUpdate = false;
    uint32_t m_endWeekAskedIn = 0;   // the week whose turn button the player pressed (0: none)
    bool m_settingViewMode = false;
    bool m_rowPacksRequested = false;
    float m_scrollRest[2] = {0.0f, 0.0f};
    std::vector<std::string> m_chatLines;
    std::vector<std::string> m_viewTexts;
    std::vector<class CLoadTexturePack*> m_rowPackTasks;
};

// The main screen when it exists, else null.
CMainWnd* FindMainWnd();
// The screen made by the shell (named "MainUIWindow", hidden, its layout loading) and handed to
// the popup manager as kind 19.
MWin* CreateMainWnd(MWin* parent);
