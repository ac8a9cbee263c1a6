// The television popup.
#include "game/screens/CTVShowPopupWnd.h"

#include "engine/foundation/TextFormatter.h"
#include "engine/foundation/Utf8Cut.h"
#include "game/campaign/CAIThread.h"
#include "game/campaign/CNewsItem.h"
#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CScenario.h"
#include "game/screens/ScreenConventions.h"
#include "game/screens/CScreensPresenter.h"
#include "game/shell/GameScreens.h"
#include "game/screens/LookUpScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameFlowServices.h"

namespace {

// Runs one window in two modes, told apart by m_newsMode: an invitation to accept or decline, and
// a reader that pages through queued notices. Requests arrive through the handler given to the
// popup manager and reach ApplyPayload, which picks the mode. Button presses come in through
// HandleEvent and send the attend request, step m_itemIndex through m_queue, or close the window.
// The queue holds borrowed pointers, so a hook set by the constructor empties it when the news
// archive releases its items.
constexpr uint32_t kButtonPressed = 0x8020;
constexpr const char* kTable = "TVShowPopupWnd";

CTVShowPopupWnd* g_tvShow = nullptr;

// Waiting notices point into the news archive too, whether or not the window exists.
void DropWaitingNotices()
{
    CBXPopupManager* popups = GetPopupManager();
    if (!popups) return;
    popups->DropWaitingRequests(CTVShowPopupWnd::kPopupKind, [](const PopupRequest& request) {
        // Only a request without a forum slot (first is -1) that carries an item matches, so
        // waiting invitations survive; a payload of another type fails the cast and stays too.
        const auto* message = dynamic_cast<const CTVShowMsg*>(request.data);
        return message && message->first == -1 && message->item;
    });
}

void ForgetQueuedNews()
{
    if (g_tvShow) g_tvShow->ForgetNews();
    else DropWaitingNotices();
}

} // namespace

const char* const CTVShowPopupWnd::kControlNames[kControlCount] = {
    "TVShowPopupBackground", "TVShowPopupTitle", "TVShowDiscription", "TVShowPictueFrame",
    "TVShow_Senerio_Image",  "YesBtn",           "NoBtn",
};

CTVShowPopupWnd* FindTVShowPopupWnd() { return g_tvShow; }

CTVShowPopupWnd::CTVShowPopupWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("TVShowPopupWnd");
    SetLayoutName("screens\\TVShowPopupWnd.kvpack");
    SetUsesLayout(1);
    // Only a window created while there is no shared one takes that place and sets the hook. The
    // hook is a free function that checks g_tvShow, so it can still run after the window is gone.
    if (!g_tvShow) {
        g_tvShow = this;
        CScreensPresenter::SetNewsReleasingHook(ForgetQueuedNews);
    }
}

CTVShowPopupWnd::~CTVShowPopupWnd()
{
    if (g_tvShow == this) g_tvShow = nullptr;
    // The registration is cleared only while it is still this window's, so a window registered
    // later stays in place.
    if (CBXPopupManager* popups = GetPopupManager(); popups && popups->GetKindWindow(kPopupKind) == this)
        popups->SetKindWindow(kPopupKind, nullptr);
}

void CTVShowPopupWnd::Initialize()
{
    if (IsInitialized()) return;
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
    CreateControls();
    SetControlText(kYes, "YES");
    SetControlText(kNo, "NO");
    m_newsMode = false;
    SetControlVisible(kNo, 0, 0);
    SetControlVisible(kScenarioImage, 1, 0);
    SetControlVisible(kPicture, 0, 0);
    classEditFieldWin::Initialize();
}

void CTVShowPopupWnd::SetTexts(const std::string& title, const std::string& description)
{
    m_title = title;
    m_description = description;
    SetControlText(kTitle, m_title.c_str());
    SetControlText(kDescription, m_description.c_str());
}

void CTVShowPopupWnd::ShowInvitation(int32_t forumSlot)
{
    m_newsMode = false;
    SetControlVisible(kNo, 0, 0);
    // Each mode passes 0 for the picture it uses and 1 for the other: here the logo goes into
    // kPicture, in news mode into kScenarioImage.
    SetControlVisible(kScenarioImage, 1, 0);
    SetControlVisible(kPicture, 0, 0);
    SetControlText(kYes, "YES");
    SetControlText(kNo, "NO");
    SetControlDisabled(kYes, 0, 0);
    SetControlDisabled(kNo, 0, 0);
    m_forumSlot = forumSlot;

    std::string title, description;
    m_logo.clear();
    classWorld* world = GetWorld();
    classWorld::ForumSlot* slot = world ? world->GetForumSlot(forumSlot) : nullptr;
    const CForum* forum = slot ? world->FindForumDef(slot->forumName.c_str()) : nullptr;
    if (forum) {
        // The forum's words come from scenario files and mods: arguments only, never formats.
        TextFormatter::Format(ScreenText(kTable, "Title"), {FormatArg(Utf8Prefix(forum->GetTitle(), kMaxTitle))}, title);
        // The first cut bounds the argument; this one bounds the result, which the format's own
        // words may have made longer.
        title = Utf8Prefix(title, kMaxTitle);
        m_logo = "Gfx\\Logos\\" + forum->GetLogo();
        description = Utf8Prefix(ScreenText(kTable, forum->GetTag().c_str()), kMaxInvitation);
    }
    SetControlImage(kPicture, m_logo.c_str(), 0);
    SetTexts(title, description);
    RerunOnShow();
}

void CTVShowPopupWnd::AddNewsItem(CNewsItem* item)
{
    if (!item) return;
    m_queue.push_back(item);
    MWin* next = GetControl(kNo);
    // A disabled NEXT means the last notice is being read. With one notice at index 0, a second
    // makes the queue two long, so NEXT can now lead to index 1.
    if (m_newsMode && !IsHiddenInTree() && next && next->IsDisabled()) {
        SetControlDisabled(kNo, 0, 0);
        RerunOnShow();
    }
}

void CTVShowPopupWnd::ForgetNews()
{
    DropWaitingNotices();
    const bool reading = m_newsMode && !IsHiddenInTree();
    m_queue.clear();
    m_itemIndex = 0;
    m_followUp = false;
    if (reading) Hide(1);
}

void CTVShowPopupWnd::ShowNews()
{
    // While the window is up, a new notice just waits in the queue; starting again would throw the
    // reader back to index 0.
    if (!IsHiddenInTree()) return;
    Show();
    SetControlDisabled(kYes, 0, 0);
    // ShowItem disables NEXT at the last notice but does not enable it, so the state left by an
    // earlier reading has to be undone before it runs.
    SetControlDisabled(kNo, 0, 0);
    m_newsMode = true;
    SetControlVisible(kNo, 0, 0);
    SetControlVisible(kScenarioImage, 0, 0);
    SetControlVisible(kPicture, 1, 0);
    m_itemIndex = 0;
    SetControlText(kNo, "NEXT");
    SetControlText(kYes, "DONE");
    ShowItem();
}

void CTVShowPopupWnd::ShowItem()
{
    CNewsItem* item = m_itemIndex < m_queue.size() ? m_queue[m_itemIndex] : nullptr;
    if (!item) {
        // Nothing left to read: the notices already read are not shown again.
        m_queue.clear();
        m_itemIndex = 0;
        Hide(1);
        return;
    }
    SetTexts(Utf8Prefix(item->GetSubject(), kMaxNewsText), Utf8Prefix(item->GetStory(), kMaxNewsText));
    // With three notices, index 2 gives 3 < 3, so NEXT is dimmed there.
    const bool hasNext = m_itemIndex + 1 < m_queue.size() && m_queue[m_itemIndex + 1];
    if (!hasNext) SetControlDisabled(kNo, 1, 1);
    classWorld* world = GetWorld();
    const CScenario* scenario = world ? world->GetScenario() : nullptr;
    m_logo = "gfx/Logos/" + (scenario ? scenario->scenarioImage : std::string());
    SetControlImage(kScenarioImage, m_logo.c_str(), 0);
    RerunOnShow();
}

void CTVShowPopupWnd::OnYesOrDone()
{
    if (!m_newsMode) {
        classWorld* world = GetWorld();
        SendAttendRequest(world ? static_cast<int32_t>(world->GetActivePlayer()) : 0, m_forumSlot);
        Hide(1);
        return;
    }
    // The flag works once: it is cleared so that the next reading does not open the action again.
    if (m_followUp) {
        GetGameFlowServices().SetWorldActionMode(kFollowUpMode);
        m_followUp = false;
    }
    m_queue.clear();
    m_itemIndex = 0;
    Hide(1);
    ResumeOpponent();
}

void CTVShowPopupWnd::OnNoOrNext()
{
    if (!m_newsMode) {
        Hide(1);
        return;
    }
    MWin* next = GetControl(kNo);
    // Without this check a press at the last notice would step past the end, and ShowItem would
    // close the window without the follow-up action or ResumeOpponent.
    if (next && next->IsDisabled()) return;
    ++m_itemIndex;
    ShowItem();
}

int32_t CTVShowPopupWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    (void)sender, (void)first, (void)second;
    // The upper half of the word is the event, the lower half the control index: 0x80200005 is a
    // press of control 5, kYes.
    if ((codeWord >> 16) != kButtonPressed) return 0;
    switch (static_cast<int32_t>(codeWord & 0xFFFF)) {
    case kYes: OnYesOrDone(); return 1;
    case kNo: OnNoOrNext(); return 1;
    default: return 0;
    }
}

// A slot other than -1 wins over an item; a null message, or one with neither, returns 1. The item
// is queued before ShowNews, which would find an empty queue otherwise and close the window at
// once.
int32_t CTVShowPopupWnd::ApplyPayload(const CTVShowMsg* message)
{
    if (message && message->first != -1) {
        Show();
        ShowInvitation(message->first);
        return 0;
    }
    if (message && message->item) {
        if (message->value) m_followUp = true;
        AddNewsItem(message->item);
        ShowNews();
        return 0;
    }
    return 1;
}

void CTVShowPopupWnd::SendAttendRequest(int32_t side, int32_t forumSlot)
{
    if (classGame* game = GetGame()) game->RequestInterviewAttend(side, forumSlot, nullptr);
}

void CTVShowPopupWnd::ResumeOpponent()
{
    classGame* game = GetGame();
    classWorld* world = GetWorld();
    // News shown in the player's own week (the opening news, the mid-campaign notice) leaves the
    // opponent waiting for the player's end of the week: let go now, it would play its part while
    // the player still plays, and saving and loading would wait for its end of the week.
    if (!game || !world || !game->IsWeekRequested(static_cast<int32_t>(world->GetActivePlayer()))) return;
    if (CAIThread* opponent = game->GetAIThread(); opponent && opponent->IsSuspended()) opponent->Resume();
}

void RegisterTVShowPopup(CBXPopupManager* popups, CTVShowPopupWnd* window)
{
    if (!popups || !window) return;
    // A payload of another type, or none, becomes null in the cast, and ApplyPayload then returns
    // 1.
    popups->SetKindWindow(CTVShowPopupWnd::kPopupKind, window,
                          [](const PopupRequest& request, classEditFieldWin& shown) {
                              return static_cast<CTVShowPopupWnd&>(shown).ApplyPayload(
                                  dynamic_cast<const CTVShowMsg*>(request.data));
                          });
}

MWin* CreateTVShowPopupWnd(MWin* parent)
{
    auto* window = new CTVShowPopupWnd(parent);
    // The window starts hidden because ShowNews does nothing for a visible one.
    window->Hide(0);
    RegisterTVShowPopup(GetPopupManager(), window);
    return window;
}
