// The overlay's six status windows: creation, texts, places, callbacks and destruction.
#include "client/multiplayer/OverlayStatusWindows.h"

#include <atomic>
#include <mutex>

#include "client/core/AchievementRecord.h"
#include "client/api/OverlayBinding.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/OverlayModule.h"
#include "client/multiplayer/OverlayTexts.h"
#include "client/multiplayer/PlayerInfoRequests.h"

namespace {

// Keeps one atomic handle per status window and drives the overlay module through its table of
// functions. Each window's Create function runs its set-up steps only when MakeWindow reports that
// its window became the one. Showing or filling a window starts from its handle and does nothing
// while that is 0. The connection window's callback opens the connection list, and the list's
// callback opens the player data window for the chosen id. DestroyOverlayWindows stops the player
// info requests before it swaps the handles back to 0.
constexpr int kWindowCount = static_cast<int>(OverlayWindow::Count);
// Indexed by the enumerator's value. Static storage starts every slot at 0, which means "no
// window" throughout.
std::atomic<uint32_t> g_handles[kWindowCount];

std::atomic<uint32_t>& Slot(OverlayWindow window)
{
    return g_handles[static_cast<int>(window)];
}

OverlayWindowRecord Record(int32_t x, int32_t y, int32_t width, int32_t height, int32_t a, int32_t b, int32_t c,
                           int32_t d)
{
    return OverlayWindowRecord{36, x, y, width, height, {a, b, c, d}};
}

// Makes the window unless it exists; true (with the new handle) only for the caller whose window
// became the one, so that the set-up steps run once.
bool MakeWindow(OverlayWindow window, bool list, const OverlayWindowRecord& record, uint32_t& handle)
{
    const OverlayFunctions& f = GetOverlayFunctions();
    // This check only spares a needless creation; the exchange further down decides between
    // threads that both read 0 here.
    if (Slot(window).load() != 0)
        return false;
    const auto create = list ? f.CreateListWindow : f.CreateWindow;
    if (!create)
        return false;
    handle = create(&record);
    // Nothing is stored for a handle of 0, so the slot stays free and a later call can try again.
    if (handle == 0)
        return false;
    uint32_t expected = 0;
    // Stores the handle only if the slot is still 0. If two threads both read 0 and one stores 5
    // first, the other's exchange with 6 fails and window 6 is destroyed. From here on other
    // threads can see the handle, although the caller has yet to set the text and place.
    if (!Slot(window).compare_exchange_strong(expected, handle)) {
        if (f.DestroyWindow)
            f.DestroyWindow(handle);   // another thread's window won the race
        // The handle parameter may hold the destroyed window's value at this point, so callers may
        // use it only when the result is true.
        return false;
    }
    return true;
}

// The text's height, or -1 when the module cannot set it.
int32_t SetWindowText(uint32_t window, const char16_t* text)
{
    const OverlayFunctions& f = GetOverlayFunctions();
    if (!f.SetText || window == 0)
        return -1;
    return f.SetText(window, text, kOverlayTextControl, 1);
}

void MoveWindow(uint32_t window, int32_t x, int32_t y)
{
    if (const auto move = GetOverlayFunctions().MoveWindow)
        move(window, x, y);
}

void ShowWindow(uint32_t window, bool show)
{
    if (const auto showFn = GetOverlayFunctions().ShowWindow)
        showFn(window, show ? 1 : 0);
}

const char16_t* OrEmpty(const char16_t* text)
{
    return text ? text : u"";
}

} // namespace

uint32_t OverlayWindowHandle(OverlayWindow window)
{
    // Count is one past the last slot, so it must be turned away before it is used as an index.
    if (window == OverlayWindow::Count)
        return 0;
    return Slot(window).load();
}

void GetOverlayScreenSize(int32_t& width, int32_t& height)
{
    // Zeroed first, so that the caller reads 0 and 0 when GetDimensions is not bound.
    width = 0;
    height = 0;
    if (const auto dimensions = GetOverlayFunctions().GetDimensions)
        dimensions(&width, &height);
}

void CenterOverlayWindow(uint32_t window, int32_t textHeight)
{
    if (window == 0)
        return;
    int32_t w = 0, h = 0;
    GetOverlayScreenSize(w, h);
    // On a 1920 x 1080 screen a text 100 high gives x = (1920 - 400) / 2 = 760 and y = (1080 -
    // 100) / 2 = 490. The 400 must match the width in the records of the windows that are centred.
    MoveWindow(window, (w - 400) / 2, (h - textHeight) / 2);
}

void CreateConnectionWindow()
{
    uint32_t window = 0;
    if (!MakeWindow(OverlayWindow::Connection, false, Record(0, 0, 200, 200, 0, 0, 0, 0), window))
        return;
    // Runs once per window made, because a repeated call has already left after MakeWindow; the
    // callback is not added twice to the same window.
    if (const auto add = GetOverlayFunctions().AddCallBack)
        add(window, 0, &OnConnectionWindowClicked);
    QPL_CLIENT* client = GetQPLClient();
    const std::u16string text =
        client ? OverlayText(client, u"ConnectionInfo", u"Player Info...") : std::u16string(u"Player Info...");
    const int32_t h = SetWindowText(window, text.c_str());
    int32_t w = 0, height = 0;
    GetOverlayScreenSize(w, height);
    // Bottom right corner with a margin of 2: the 200-wide window on a 1920 x 1080 screen with a
    // text 20 high goes to x = 1718 and y = 1058. The height comes from setting the text, so the
    // text has to be set before the move.
    MoveWindow(window, w - 202, height - h - 2);
}

void CreateConnectionListWindow()
{
    uint32_t window = 0;
    if (!MakeWindow(OverlayWindow::ConnectionList, true, Record(300, 10, 400, 500, 0, 1, 0, 0), window))
        return;
    if (const auto add = GetOverlayFunctions().AddCallBack)
        add(window, 0, &OnConnectionListRowChosen);
    // The place in the record is only provisional; the height returned for the text decides the
    // final one.
    CenterOverlayWindow(window, SetWindowText(window, nullptr));
}

void CreateNoticeWindow()
{
    uint32_t window = 0;
    if (!MakeWindow(OverlayWindow::Notice, false, Record(300, 10, 400, 400, 0, 1, 0, 1), window))
        return;
    CenterOverlayWindow(window, SetWindowText(window, u""));
}

void CreateMessageWindow()
{
    uint32_t window = 0;
    if (!MakeWindow(OverlayWindow::Message, false, Record(300, 10, 400, 400, 0, 0, -5000, 0), window))
        return;
    CenterOverlayWindow(window, SetWindowText(window, u""));
}

void CreateMatchmakingWindow()
{
    uint32_t window = 0;
    if (!MakeWindow(OverlayWindow::Matchmaking, false, Record(0, 0, 200, 200, 0, 0, 0, 0), window))
        return;
    QPL_CLIENT* client = GetQPLClient();
    // The two fallbacks differ: a client without a translation is given "Connection Info..." as
    // default, while no client at all gives "Match Making Info".
    const std::u16string text = client ? OverlayText(client, u"Matchmaking", u"Connection Info...")
                                       : std::u16string(u"Match Making Info");
    SetWindowText(window, text.c_str());
    int32_t w = 0, h = 0;
    GetOverlayScreenSize(w, h);
    // Anchored to the top edge, so unlike the connection window it needs no text height.
    MoveWindow(window, w - 202, 2);
}

void CreatePlayerDataWindow()
{
    uint32_t window = 0;
    if (!MakeWindow(OverlayWindow::PlayerData, false, Record(0, 0, 400, 400, 1, 1, 0, 1), window))
        return;
    int32_t w = 0, h = 0;
    GetOverlayScreenSize(w, h);
    // The 400-wide window ends 2 short of the right edge. It gets no text here;
    // ShowPlayerDataWindow fills it once it exists.
    MoveWindow(window, w - 402, 2);
}

void CreateOverlayStatusWindows()
{
    CreateConnectionWindow();
    CreateConnectionListWindow();
    CreateNoticeWindow();
    CreateMessageWindow();
    CreateMatchmakingWindow();
    CreatePlayerDataWindow();
}

void DestroyOverlayWindows()
{
    StopPlayerInfoRequests();   // its rows would go to a window that is going away
    const auto destroy = GetOverlayFunctions().DestroyWindow;
    for (std::atomic<uint32_t>& slot : g_handles) {
        // The exchange hands each handle to exactly one caller, so two threads destroying at once
        // cannot pass the same window to the module twice. The slot is emptied even when
        // DestroyWindow is not bound.
        const uint32_t window = slot.exchange(0);
        if (window != 0 && destroy)
            destroy(window);
    }
}

void DestroyOverlayStatusWindows()
{
    DestroyOverlayWindows();
}

void ShowOverlayNotice(const char16_t* text)
{
    const uint32_t window = OverlayWindowHandle(OverlayWindow::Notice);
    if (window == 0)
        return;
    const int32_t h = SetWindowText(window, OrEmpty(text));
    // With -1 there is no height to centre by, so the window keeps its place but is still shown.
    if (h != -1)
        CenterOverlayWindow(window, h);
    ShowWindow(window, true);
}

void ShowOverlayMessageWindow(const char16_t* text)
{
    const uint32_t window = OverlayWindowHandle(OverlayWindow::Message);
    if (window == 0)
        return;
    const int32_t h = SetWindowText(window, OrEmpty(text));
    if (h != -1) {
        int32_t w = 0, height = 0;
        GetOverlayScreenSize(w, height);
        // Centred across the screen but always 10 from the top; the text's height only tells
        // whether the text was set.
        MoveWindow(window, (w - 400) / 2, 10);
    }
    ShowWindow(window, true);
}

void SetMatchmakingText(const char16_t* text)
{
    const uint32_t window = OverlayWindowHandle(OverlayWindow::Matchmaking);
    if (window != 0)
        SetWindowText(window, OrEmpty(text));
}

void ShowMatchmakingWindow(bool show)
{
    const uint32_t window = OverlayWindowHandle(OverlayWindow::Matchmaking);
    if (window != 0)
        ShowWindow(window, show);
}

void ShowOverlayWindow(OverlayWindow which, bool show)
{
    const uint32_t window = OverlayWindowHandle(which);
    if (window != 0)
        ShowWindow(window, show);
}

void ClearConnectionListData()
{
    const uint32_t window = OverlayWindowHandle(OverlayWindow::ConnectionList);
    const auto setList = GetOverlayFunctions().SetListData;
    if (window != 0 && setList)
        setList(window, nullptr, 0);
}

std::u16string MatchmakingQueueText(uint32_t players)
{
    QPL_CLIENT* client = GetQPLClient();
    // Covers 0 as well, so the plural text starts at 2 players.
    if (players <= 1)
        return OverlayText(client, u"SinglePlayerInQueue",
                           u"You are currently the only player waiting for a match.  Please wait...");
    return OverlayFormat(client, u"PlayersInQueue",
                         u"There are currently %ld players waiting for a match.  Please wait...",
                         {static_cast<long long>(players)});
}

void ShowMatchmakingQueueMessage(uint32_t players)
{
    const std::u16string text = MatchmakingQueueText(players);
    // Must come before the text and the showing, which both skip a missing window. When the window
    // exists already this call changes nothing and only the text is replaced.
    CreateMatchmakingWindow();
    SetMatchmakingText(text.c_str());
    ShowMatchmakingWindow(true);
}

void ShowPlayerDataWindow(uint32_t playerID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return;
    std::u16string text;
    {
        // Held while the record is looked up and its text built, since the text also reads other
        // players' records. The block ends before any window call, so the module is never entered
        // with this lock held by this function.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_PlayerData record = client->FindGamePlayer(static_cast<int32_t>(playerID));
        if (!record.HasIdentity())
            return;   // a row id the current game does not hold: nothing to show
        text = PlayerDataWindowText(*client, record);
    }
    CreatePlayerDataWindow();
    const uint32_t window = OverlayWindowHandle(OverlayWindow::PlayerData);
    if (window == 0)
        return;
    SetWindowText(window, text.c_str());
    ShowWindow(window, true);
}

void ShowPostedAchievements(const std::vector<AchievementRecord>& achievements, int32_t value)
{
    const auto show = GetOverlayFunctions().ShowAchievement;
    if (!show)
        return;
    for (const AchievementRecord& a : achievements)
        show(a.AchievementName.c_str(), a.AchievementImageURL.c_str(), value);
}

void OnConnectionWindowClicked(uint32_t)
{
    // Makes the list again if it is missing; otherwise the existing window is simply shown.
    CreateConnectionListWindow();
    const uint32_t window = OverlayWindowHandle(OverlayWindow::ConnectionList);
    if (window != 0)
        ShowWindow(window, true);
}

void OnConnectionListRowChosen(uint32_t playerID)
{
    // An id of 0 names no player, so such a row opens nothing.
    if (playerID != 0)
        ShowPlayerDataWindow(playerID);
}
