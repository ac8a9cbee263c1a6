// The popup kinds' table over recording screens: each kind's outcome (waits, transient, current,
// overlay), the order of its steps, payloads handed over and released once, the main screen
// brought up before in-game kinds, the message box kept in front, the movie that cannot open.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/ui/CMessageData.h"
#include "engine/ui/classBinkWin.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/MilestoneEvents.h"
#include "platform/win32/WinUser.h"
#include "tests/engine/ui/WindowTestSupport.h"

using namespace bxtest;

namespace {

// One log shared by the screens and their preparations, so the order between a window's calls and
// its preparation can be checked. Tests empty it just before the step they measure.
std::vector<std::string> g_steps;
// Raised by the HideAllGameWindows defined at the end of the file, which is how the movie test
// sees that call.
int32_t g_hideAllCalls = 0;

// A screen that records what the table does with it; ready unless told otherwise.
class RecordingScreen : public classEditFieldWin {
public:
    RecordingScreen(MWin* parent, std::string tag) : classEditFieldWin(parent), tag_(std::move(tag))
    {
        SetName(tag_.c_str());
    }
    ~RecordingScreen() override
    {
        if (held_) held_->Release();
    }
    int32_t IsReady() override { return ready ? 1 : 0; }
    void LoadLayout() override { Step("load"); }
    // Logs, then runs the plain MWin version. Tests that call MWin::Show or MWin::Hide by
    // qualified name skip this override, so they can set visibility without leaving a step in the
    // log.
    void Show() override
    {
        Step("show");
        MWin::Show();
    }
    int32_t Hide(int32_t notify) override
    {
        Step("hide");
        return MWin::Hide(notify);
    }
    void BringToFront(int32_t on) override
    {
        Step("front");
        MWin::BringToFront(on);
    }
    void RerunOnShow() override { Step("refresh"); }
    // Takes over the reference it is given: no AddRef here, and the previous payload is released
    // first. Passing null therefore just drops what is held, which the tests use to check that the
    // screen had the last reference.
    void ReceiveMessageData(CMessageData* data) override
    {
        Step("data");
        if (held_) held_->Release();
        held_ = data;
    }
    void Step(const char* what) { g_steps.push_back(tag_ + ":" + what); }

    // While false, IsReady answers 0. The table then asks for LoadLayout and leaves the request
    // queued instead of showing the window.
    bool ready = true;
    CMessageData* held_ = nullptr;
    std::string tag_;
};

// Counts its own destruction so that a test sees a payload freed exactly once.
struct CountedPayload : CMessageData {
    // The counter is usually a local of the test, so the last reference must be released before
    // that local goes out of scope.
    explicit CountedPayload(int32_t* deaths) : deaths(deaths) {}
    ~CountedPayload() override { ++*deaths; }
    int32_t* deaths;
};

// Waits keeps the request queued with nothing current, and Current keeps it queued while its
// window is up. Transient, Removed and NoCurrent are checked alike, as an empty queue and no
// current popup; the difference between them shows in the steps.
enum class Outcome { Waits, Transient, Current, Removed, NoCurrent };

// The steps are compared as one string with single spaces. "w" is the window of the row's kind,
// "main" is kind 19 and "menu" is kind 0. "prep" carries no tag, so it doesn't tell whose
// preparation ran.
struct KindRow {
    int32_t kind;
    Outcome outcome;
    const char* steps;   // of the kind's own window, in order
};

// Every kind with its window ready and hidden and the main screen already on screen.
const KindRow kRows[] = {
    {0, Outcome::Transient, "main:hide w:front w:show"},
    {1, Outcome::Transient, "w:front w:show"},
    {2, Outcome::Transient, "prep w:front w:show"},
    {3, Outcome::Transient, "w:front w:show"},
    {4, Outcome::Transient, "w:show"},
    {5, Outcome::Current, "prep w:show w:front"},
    {6, Outcome::Transient, "w:front w:show prep"},
    {7, Outcome::Transient, "main:hide menu:hide w:front w:show"},
    {8, Outcome::Transient, "w:front w:show"},
    {9, Outcome::Transient, "w:front w:show"},
    {10, Outcome::Transient, "w:front w:show"},
    {11, Outcome::Transient, "prep w:front w:show"},
    {12, Outcome::Transient, "menu:hide w:show w:front"},
    {13, Outcome::Waits, ""},   // no payload: the movie waits for one
    {14, Outcome::Transient, "prep w:front w:show"},
    {15, Outcome::Transient, "w:front w:show"},
    {16, Outcome::Removed, ""},
    {17, Outcome::NoCurrent, "prep w:show w:front"},
    {18, Outcome::Removed, ""},
    {19, Outcome::Transient, ""},   // the main screen is already up
    {20, Outcome::Current, "w:front w:show prep"},
    {21, Outcome::Transient, "w:front prep w:show"},
    {22, Outcome::Transient, "w:front w:show"},   // no payload
    {23, Outcome::Transient, "w:front w:show"},
    {24, Outcome::Transient, "prep w:show"},
    {25, Outcome::Current, "w:show"},
    {26, Outcome::Current, "w:show"},
    {27, Outcome::Current, "w:show"},
    {28, Outcome::Current, "prep w:front w:show"},
    {29, Outcome::Current, "w:show"},
    {30, Outcome::Current, "w:show"},
    {31, Outcome::Current, "w:show"},
    {32, Outcome::Current, "w:show"},
    {33, Outcome::Current, "w:show"},
    {34, Outcome::Transient, "main:hide w:show"},
    {35, Outcome::Current, "w:front prep w:show"},
    {36, Outcome::Current, "w:show"},
    {37, Outcome::Transient, "w:front w:show"},
    {38, Outcome::Current, "w:front w:show"},
    {39, Outcome::Current, "w:show w:front"},
    {40, Outcome::Removed, ""},
    {41, Outcome::Removed, ""},
    {42, Outcome::Transient, "w:front w:show"},
    {43, Outcome::Transient, "w:front w:show"},
    {44, Outcome::Removed, ""},
    {-3, Outcome::Removed, ""},
};

class PopupKinds : public WindowFixture {
public:
    void SetUp() override
    {
        WindowFixture::SetUp();
        g_steps.clear();
        g_hideAllCalls = 0;
        // Closing before creating gives each test fresh milestones. The signal is needed because
        // the manager opens nothing until the initial windows exist, and every Update here would
        // otherwise leave the queue untouched.
        CloseMilestoneEvents();
        CreateMilestoneEvents();
        SignalMilestone(Milestone::InitialWindowsCreated);
    }
    void TearDown() override
    {
        // The manager is a member and outlives TearDown, so its requests and payload references
        // are dropped here, before the base fixture takes its part down.
        manager_.Clear(0);
        CloseMilestoneEvents();
        WindowFixture::TearDown();
    }
    // A registered screen; its preparation records "prep" and answers `answer`.
    RecordingScreen* Screen(int32_t kind, const char* tag, int32_t answer = 1)
    {
        auto* screen = new RecordingScreen(root_, tag);
        // The preparation's answer decides whether the window is shown: 1 lets it open, 0 declines
        // it while the request still leaves the queue.
        manager_.SetKindWindow(kind, screen, [answer](const PopupRequest&, classEditFieldWin&) {
            g_steps.push_back("prep");
            return answer;
        });
        return screen;
    }
    // Uses the qualified Show so that having the main screen up adds no "main:show" to the log.
    RecordingScreen* ShownMain()
    {
        RecordingScreen* main = Screen(19, "main");
        main->MWin::Show();
        return main;
    }
    // Joins the log with single spaces and none in front: "main:hide" and "w:front" become
    // "main:hide w:front", and an empty log gives an empty string.
    std::string Steps() const
    {
        std::string out;
        for (const auto& s : g_steps) out += (out.empty() ? "" : " ") + s;
        return out;
    }

    CBXPopupManager manager_;
};

TEST_F(PopupKinds, EveryKindShowsItsWindowWithItsStepsAndOutcome)
{
    // Each row starts from new windows and an empty queue, so no row depends on the one before.
    // For kind 7, the main screen and menu are up and "w" is hidden; one Update must hide both,
    // then bring "w" to the front and show it.
    for (const KindRow& row : kRows) {
        SCOPED_TRACE("kind " + std::to_string(row.kind));
        root_->DeleteAllChildren();
        manager_.Clear(0);
        // The windows of the previous row have just been deleted, so their registrations are
        // cleared too; otherwise the table could still reach them.
        for (int32_t k = 0; k <= 43; ++k) manager_.SetKindWindow(k, nullptr);
        RecordingScreen* main = ShownMain();
        // The visible menu gives kinds 7 and 12 something to hide. For kind 0 the menu is itself
        // the window under test, so it is registered below as "w" and left hidden.
        if (row.kind != 0) Screen(0, "menu")->MWin::Show();
        // Kind 19 reuses the main screen instead of replacing it. Kinds 44 and -3 lie outside 0 to
        // 43 and get no window; their requests must still be removed rather than block the queue.
        RecordingScreen* window = row.kind == 19 ? main : (row.kind >= 0 && row.kind <= 43 ? Screen(row.kind, "w") : nullptr);
        (void)window;
        g_steps.clear();

        manager_.QueuePopup(row.kind, 0);
        manager_.Update();

        EXPECT_EQ(Steps(), row.steps);
        switch (row.outcome) {
        case Outcome::Waits:
            EXPECT_EQ(manager_.GetQueueLength(), 1u);
            EXPECT_EQ(manager_.GetCurrent(), nullptr);
            break;
        case Outcome::Transient:
        case Outcome::NoCurrent:
        case Outcome::Removed:
            EXPECT_EQ(manager_.GetQueueLength(), 0u);
            EXPECT_EQ(manager_.GetCurrent(), nullptr);
            EXPECT_EQ(manager_.GetCurrentKind(), -1);
            break;
        case Outcome::Current:
            // The request of an open popup stays queued until its window closes, hence a length of
            // one rather than zero.
            EXPECT_EQ(manager_.GetQueueLength(), 1u);
            EXPECT_EQ(manager_.GetCurrent(), window);
            EXPECT_EQ(manager_.GetCurrentKind(), row.kind);
            break;
        }
    }
}

TEST_F(PopupKinds, AMissingOrLoadingWindowKeepsItsRequestWaiting)
{
    ShownMain();
    // Kinds whose windows belong to screens not made yet wait rather than reach a null window.
    for (int32_t kind : {2, 11, 14, 15, 17, 24, 30, 38, 39}) {
        SCOPED_TRACE(kind);
        manager_.Clear(0);
        manager_.QueuePopup(kind, 0);
        manager_.Update();
        // The second Update shows that the request is retried and kept, not dropped after one
        // failed attempt.
        manager_.Update();
        EXPECT_EQ(manager_.GetQueueLength(), 1u);
        EXPECT_EQ(manager_.GetCurrent(), nullptr);
    }
    manager_.Clear(0);
    RecordingScreen* ad = Screen(25, "ad");
    ad->ready = false;
    manager_.QueuePopup(25, 0);
    manager_.Update();
    // The log holds just this step: the kinds above had no window to record anything, and the main
    // screen was shown without logging.
    EXPECT_EQ(Steps(), "ad:load");
    EXPECT_EQ(manager_.GetQueueLength(), 1u);
    ad->ready = true;
    manager_.Update();
    EXPECT_EQ(manager_.GetCurrent(), ad);
}

TEST_F(PopupKinds, InGameKindsBringTheMainScreenUpFirstInTheListedModes)
{
    ASSERT_TRUE(InitializeWorld());
    // Whether an in-game kind raises the main screen depends on the world's action mode, so a
    // world must exist; mode 0 is one of those that do.
    GetWorld()->SetActionMode(0);
    RecordingScreen* main = Screen(19, "main");
    RecordingScreen* news = Screen(35, "news");
    // The news window is ready and the main screen is not, so any news step in the log would mean
    // the popup had overtaken it.
    main->ready = false;
    manager_.QueuePopup(35, 0);
    manager_.Update();
    EXPECT_EQ(Steps(), "main:load") << "nothing else while the main screen's layout loads";
    EXPECT_EQ(manager_.GetCurrent(), nullptr);

    main->ready = true;
    g_steps.clear();
    manager_.Update();
    // After "main:show" come the same steps that kind 35 has in the table when the main screen is
    // already up.
    EXPECT_EQ(Steps(), "main:show news:front prep news:show");
    EXPECT_EQ(manager_.GetCurrent(), news);

    // Modes outside the list leave the main screen hidden; a kind before 19 never shows it.
    struct Case {
        int32_t mode, kind;
        bool mainShown;
    };
    // Kind 35 is tried in modes 1 and 5, which leave the main screen hidden, and in 9 and 18,
    // which raise it. The last case returns to mode 0, where kind 35 did raise it, so there the
    // kind alone makes the difference.
    for (const Case& c : {Case{1, 35, false}, Case{5, 35, false}, Case{9, 35, true}, Case{18, 35, true},
                          Case{0, 8, false}}) {
        SCOPED_TRACE(std::to_string(c.mode) + "/" + std::to_string(c.kind));
        manager_.Clear(1);
        // Hidden again without logging, since an earlier case may have left the main screen up.
        main->MWin::Hide(0);
        GetWorld()->SetActionMode(c.mode);
        if (!manager_.GetKindWindow(c.kind)) Screen(c.kind, "other");
        manager_.QueuePopup(c.kind, 0);
        manager_.Update();
        EXPECT_EQ(!main->IsHiddenInTree(), c.mainShown);
    }
    manager_.Clear(1);
    DeleteWorld();
}

TEST_F(PopupKinds, MessageBoxOpensOverTheCurrentDialogAndStaysInFront)
{
    ShownMain();
    RecordingScreen* ad = Screen(25, "ad");
    RecordingScreen* box = Screen(17, "box");
    manager_.QueuePopup(25, 0);
    manager_.Update();
    ASSERT_EQ(manager_.GetCurrent(), ad);
    int32_t deaths = 0;
    auto* payload = new CountedPayload(&deaths);
    PopupRequest request = PopupRequest::InitWithKind(17);
    request.SetData(payload);
    manager_.QueueNext(request);
    // The queue has its own hold on the payload by now. Letting go of the local request's hold
    // leaves the box as the last holder once its request is gone, which the death counts below
    // rely on.
    request.ReleaseData();
    g_steps.clear();
    manager_.Update();
    // The data arrives before the preparation and before the window is shown, and bringing the box
    // to the front comes last.
    EXPECT_EQ(Steps(), "box:data prep box:show box:front");
    EXPECT_EQ(manager_.GetQueueLength(), 1u) << "the box's request goes, the dialog's stays";
    EXPECT_EQ(manager_.GetCurrent(), ad);
    EXPECT_EQ(box->held_, payload);
    EXPECT_EQ(deaths, 0);

    // A popup shown after the box goes under it.
    box->ReceiveMessageData(nullptr);
    EXPECT_EQ(deaths, 1);
    // With the dialog closed and its request gone, kind 38 opens as the current popup instead of
    // as an overlay. The box is still visible although its request left long ago, so it must be
    // raised again after the new window.
    ad->MWin::Hide(0);
    manager_.Update();   // the dialog's request leaves
    Screen(38, "state");
    manager_.QueuePopup(38, 0);
    g_steps.clear();
    manager_.Update();
    EXPECT_EQ(Steps(), "state:front state:show box:front");
}

TEST_F(PopupKinds, OverlayKindsOpenOverTheCurrentPopupAndLeaveItCurrent)
{
    ShownMain();
    RecordingScreen* ad = Screen(25, "ad");
    RecordingScreen* state = Screen(38, "state");
    int32_t deaths = 0;
    manager_.QueuePopup(25, 0);
    manager_.Update();
    {
        auto* payload = new CountedPayload(&deaths);
        // A new payload starts with no references. This raises the count to one, queuing makes it
        // two, and the Release below leaves the queue as the sole holder.
        payload->AddRef();
        manager_.QueueRequest(38, payload, 0);
        payload->Release();
    }
    manager_.Update();
    EXPECT_EQ(manager_.GetCurrent(), ad);
    EXPECT_EQ(manager_.GetStacked(), state);
    EXPECT_EQ(manager_.GetStackedKind(), 38);
    // The overlay's request leaves as soon as it opens; the one remaining belongs to the dialog
    // underneath.
    EXPECT_EQ(manager_.GetQueueLength(), 1u);
    EXPECT_EQ(deaths, 1) << "the overlay's payload is released once its window read it";

    state->MWin::Hide(0);
    manager_.Update();
    EXPECT_EQ(manager_.GetStacked(), nullptr);
    EXPECT_EQ(manager_.GetCurrent(), ad);
}

TEST_F(PopupKinds, PayloadsAreHandedOverWithoutLeakOrDoubleRelease)
{
    ShownMain();
    // These kinds pass the payload to the window. The queue's reference and the window's are
    // separate: clearing the queue must cause no death, and the window letting go must cause
    // exactly one.
    for (int32_t kind : {5, 17, 28, 29, 30, 31}) {
        SCOPED_TRACE(kind);
        manager_.Clear(0);
        RecordingScreen* window = Screen(kind, "w");
        int32_t deaths = 0;
        auto* payload = new CountedPayload(&deaths);
        payload->AddRef();
        manager_.QueueRequest(kind, payload, 0);
        payload->Release();
        manager_.Update();
        EXPECT_EQ(window->held_, payload) << "the window keeps its own reference";
        manager_.Clear(1);
        EXPECT_EQ(deaths, 0);
        window->ReceiveMessageData(nullptr);
        EXPECT_EQ(deaths, 1);
        manager_.SetKindWindow(kind, nullptr);
    }
    // Kinds whose preparation reads the payload: released once the queue lets go.
    for (int32_t kind : {20, 25, 35, 37, 38, 39}) {
        SCOPED_TRACE(kind);
        manager_.Clear(0);
        Screen(kind, "w");
        int32_t deaths = 0;
        const CMessageData* seen = nullptr;
        // Registers the same window again with a preparation that notes the payload's address. The
        // address is compared but never followed, because a transient kind such as 37 may have
        // freed the payload by the end of Update.
        manager_.SetKindWindow(kind, manager_.GetKindWindow(kind), [&seen](const PopupRequest& r, classEditFieldWin&) {
            seen = r.data;
            return 1;
        });
        auto* payload = new CountedPayload(&deaths);
        payload->AddRef();
        manager_.QueueRequest(kind, payload, 0);
        payload->Release();
        manager_.Update();
        EXPECT_EQ(seen, payload);
        manager_.Clear(1);
        // One death is expected on either path: transient kinds release with their request during
        // Update, kinds that stay current when Clear empties the queue.
        EXPECT_EQ(deaths, 1);
    }
}

TEST_F(PopupKinds, RefreshesAVisibleSetUpAndTheMainScreenRequestOnlyLeaves)
{
    RecordingScreen* main = ShownMain();
    RecordingScreen* setup = Screen(2, "setup");
    setup->MWin::Show();
    manager_.QueuePopup(2, 0);
    manager_.Update();
    // A hidden window of this kind gets "prep w:front w:show". One already visible is prepared and
    // refreshed in place, without being shown or raised again.
    EXPECT_EQ(Steps(), "prep setup:refresh");
    EXPECT_EQ(manager_.GetQueueLength(), 0u);

    g_steps.clear();
    manager_.QueuePopup(19, 0);
    manager_.Update();
    EXPECT_EQ(Steps(), "");
    EXPECT_EQ(manager_.GetQueueLength(), 0u);

    // An interview already on screen takes no second forum slot.
    RecordingScreen* interview = Screen(24, "interview");
    interview->MWin::Show();
    g_steps.clear();
    manager_.QueuePopup(24, 0);
    manager_.Update();
    // Not even the preparation runs when the interview is already visible.
    EXPECT_EQ(Steps(), "");
    EXPECT_EQ(manager_.GetQueueLength(), 0u);
    // Declined by its preparation: not shown, the request still goes.
    interview->MWin::Hide(0);
    manager_.SetKindWindow(24, interview, [](const PopupRequest&, classEditFieldWin&) { return 0; });
    manager_.QueuePopup(24, 0);
    manager_.Update();
    EXPECT_TRUE(interview->IsHiddenInTree());
    EXPECT_EQ(manager_.GetQueueLength(), 0u);
    (void)main;
}

// A movie window over a file that is not there.
class MissingMovieWindow : public classBinkWin {
public:
    // Reports itself ready and shows as a plain window, so the failure under test comes from
    // opening the movie file, not from loading a layout.
    MissingMovieWindow(MWin* parent, uint16_t id) : classBinkWin(parent, id) {}
    int32_t IsReady() override { return 1; }
    void Show() override { MWin::Show(); }
};

TEST_F(PopupKinds, AMovieThatCannotOpenIsClosedAndTheMainWindowTold)
{
    auto* movie = new MissingMovieWindow(root_, 0);
    manager_.SetKindWindow(13, movie);
    // Registering kind 13 also sets the manager's movie window, the one whose visibility holds
    // back other popups.
    EXPECT_EQ(manager_.GetMovieWindow(), movie);
    auto* payload = new CMessageData;
    payload->text1 = "no such movie.bik";
    payload->AddRef();
    manager_.QueueRequest(13, payload, 0);
    payload->Release();
    manager_.Update();
    EXPECT_EQ(g_hideAllCalls, 1);
    EXPECT_TRUE(movie->IsHiddenInTree());
    MSG message{};
    ASSERT_TRUE(PeekMessageA(&message, nullptr, 0x401, 0x401, PM_REMOVE));
    EXPECT_EQ(message.wParam, 0u);
    manager_.Update();   // the closed movie's request leaves
    EXPECT_EQ(manager_.GetQueueLength(), 0u);
    manager_.SetKindWindow(13, nullptr);
    EXPECT_EQ(manager_.GetMovieWindow(), nullptr);
}

} // namespace

// These two definitions sit outside the unnamed namespace because the game code under test links
// against them.
void HideAllGameWindows() { ++g_hideAllCalls; }
HWND GetMainWindowHandle() { return nullptr; }
