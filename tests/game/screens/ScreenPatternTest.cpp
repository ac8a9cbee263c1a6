// The screens' shared pieces: the game's popup payload and the state-details request, the
// case-blind name order, error boxes through the shared message box, tutorial switches.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/foundation/PrefsFile.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "engine/ui/MWin.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/screens/CActivistCardEntryWnd.h"
#include "game/campaign/CBXMessageData.h"
#include "game/screens/CChatBalloonWnd.h"
#include "game/screens/CColorSelectEntryWnd.h"
#include "game/screens/CTickerWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/ScreenConventions.h"
#include "game/shell/StateDetailsPopup.h"
#include "game/shell/CBXPopupManager.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TempDir.h"
#include "tests/game/shell/ShellWindowFill.h"

namespace {
// The program fills in the shell's table of its windows at start-up; here with the box below.
const bool g_messageBoxLinked = (shellwindowfill::MessageBox(), true);
}  // namespace

// The table that text lookups read. The error box test points it at a local table and has to set
// it back to null before that table goes.
extern StringTableManager* g_aiStringTables;

namespace {

// Holds copies of the strings, so a test can read them after the caller's buffers are gone.
struct QueuedBox {
    std::string text, caption;
    uint32_t buttons;
};
// Filled by the QueueMessage definition at the end of the file and shared by the whole program, so
// a test clears it before counting.
std::vector<QueuedBox> g_boxes;

TEST(ScreenPayload, FreshPayloadReadsMinusOneAndSettersStoreTheirField)
{
    CBXMessageData data;
    EXPECT_EQ(data.playerIndex, -1);
    EXPECT_EQ(data.stateIndex, -1);
    // A reference count of 0 means nobody holds the payload yet; the next test sees it become 1
    // once a request is queued.
    EXPECT_EQ(data.GetRefCount(), 0);
    data.SetObject(1);
    data.SetId(42);
    EXPECT_EQ(data.playerIndex, 1);
    EXPECT_EQ(data.stateIndex, 42);
}

TEST(ScreenPayload, StateDetailsQueuedTwiceGivesTwoRequestsWithTheirOwnPayloads)
{
    // The viewer is a player of the world, so the world must exist before GetPlayer is called.
    ASSERT_TRUE(InitializeWorld());
    CBXPopupManager popups;
    QueueStateDetailsPopup(3, nullptr);   // nowhere to queue: nothing happens
    SetPopupManager(&popups);
    classPlayer* viewer = GetWorld()->GetPlayer(1);
    QueueStateDetailsPopup(7, viewer);
    QueueStateDetailsPopup(9, nullptr);
    ASSERT_EQ(popups.GetQueueLength(), 2u);
    const PopupRequest& first = popups.GetRequest(0);
    const PopupRequest& second = popups.GetRequest(1);
    EXPECT_EQ(first.kind, 38);
    EXPECT_EQ(second.kind, 38);
    // Each request needs its own payload: with a shared one, the second call's state 9 would
    // overwrite the first's 7.
    ASSERT_NE(first.data, second.data);
    auto* a = dynamic_cast<CBXMessageData*>(first.data);
    auto* b = dynamic_cast<CBXMessageData*>(second.data);
    ASSERT_TRUE(a && b);
    EXPECT_EQ(a->stateIndex, 7);
    // The payload carries the viewer's side, or -1 when there is no viewer, as in the second
    // request.
    EXPECT_EQ(a->playerIndex, viewer ? viewer->GetSide() : -1);
    EXPECT_EQ(b->stateIndex, 9);
    EXPECT_EQ(b->playerIndex, -1);
    EXPECT_EQ(a->GetRefCount(), 1) << "only the queued request holds it";
    // The manager is a local variable, so the global pointer is cleared before it goes out of
    // scope.
    SetPopupManager(nullptr);
    DeleteWorld();
}

// The order is strict, as sorted containers need: names differing only in case are less in neither
// direction, and a prefix such as "Activist" comes before "activistCard".
TEST(ScreenNames, CaseInsensitiveLessOrdersWithoutRegardToCase)
{
    struct Case {
        const char* a;
        const char* b;
        bool less;
    };
    const Case cases[] = {
        {"donebtn", "DoneBtn", false}, {"DoneBtn", "donebtn", false}, {"Activist", "activistCard", true},
        {"activistcard", "ACTIVIST", false}, {"a", "B", true}, {"B", "a", false}, {"", "a", true}, {"", "", false},
        {"Main_Ticker", "main_tickerz", true},
    };
    for (const Case& c : cases) EXPECT_EQ(CaseInsensitiveLess(c.a, c.b), c.less) << c.a << " < " << c.b;
}

// The accessors every window shares answer alike through a plain window pointer, whatever the
// screen class: the input word, an integer word, the text and its length (a screen's own text
// handling leaves them alone).
TEST(ScreenWindows, SharedAccessorsAnswerAlikeForEveryWindowClass)
{
    MWin root(nullptr);
    struct Kind {
        const char* name;
        std::function<MWin*(MWin*)> make;
    };
    // Each factory returns a plain MWin pointer, so the calls below go through the base class
    // whatever was built.
    const Kind kinds[] = {
        {"window", [](MWin* p) { return new MWin(p); }},
        {"layout window", [](MWin* p) { return static_cast<MWin*>(new classEditFieldWin(p)); }},
        {"ticker", [](MWin* p) { return static_cast<MWin*>(new CTickerWnd(p)); }},
        {"balloon", [](MWin* p) { return static_cast<MWin*>(new CChatBalloonWnd(p, "DemChatBalloon")); }},
        {"colour row", [](MWin* p) { return static_cast<MWin*>(new CColorSelectEntryWnd(p)); }},
        {"activist card", [](MWin* p) { return static_cast<MWin*>(new CActivistCardEntryWnd(p)); }},
    };
    // Empty, plain, with percent signs and a placeholder that must come back unexpanded, and 300
    // characters to show that nothing is cut.
    const std::string texts[] = {"", "Leo", "%n %s <CandidateName>", std::string(300, 'x')};
    for (const Kind& kind : kinds) {
        MWin* window = kind.make(&root);
        ASSERT_NE(window, nullptr) << kind.name;
        window->SetAcceptsWheel(1);
        EXPECT_EQ(window->AcceptsWheel(), 1) << kind.name;
        window->SetAcceptsWheel(0);
        EXPECT_EQ(window->AcceptsWheel(), 0) << kind.name;
        window->SetShadowOffset(3);
        EXPECT_EQ(window->GetShadowOffset(), 3) << kind.name;
        window->SetTextOption(1);
        window->SetTextExtra(-2, 7);
        for (const std::string& text : texts) {
            window->SetText(text.c_str());
            EXPECT_EQ(std::string(window->GetText()), text) << kind.name;
            EXPECT_EQ(window->GetTextLength(), static_cast<int32_t>(text.size())) << kind.name;
        }
        // Read again after all the texts, to show that storing text does not disturb this value.
        EXPECT_EQ(window->GetShadowOffset(), 3) << kind.name;
        // List rows are their list's to delete, not their parent's: each window goes here.
        delete window;
    }
    // Each deleted window has taken itself off the root, so the root holds no dead children.
    EXPECT_EQ(root.GetChildCount(), 0u);
}

TEST(ScreenTexts, ErrorBoxesAndTutorialSwitches)
{
    StringTableManager tables;
    tables.AddString("Errors", "NeedMoney", "Not enough money.");
    tables.AddString("Errors", "ErrorMoney", "Money");
    g_aiStringTables = &tables;
    g_boxes.clear();
    QueueScreenError("NeedMoney", "ErrorMoney");
    // Neither key is in the table, yet the box is still queued, with "String Not Found" as its
    // text.
    QueueScreenError("NeedStamina", "ErrorStamina");
    ASSERT_EQ(g_boxes.size(), 2u);
    EXPECT_EQ(g_boxes[0].text, "Not enough money.");
    EXPECT_EQ(g_boxes[0].caption, "Money");
    EXPECT_EQ(g_boxes[0].buttons, CMessageBox::kOk);
    EXPECT_EQ(g_boxes[1].text, "String Not Found");
    g_aiStringTables = nullptr;
    // Having no table at all gives the same fallback text as a missing key.
    EXPECT_STREQ(ScreenText("Errors", "NeedMoney"), "String Not Found");

    EXPECT_FALSE(IsTutorialOn("ShowSpeechTutorial")) << "no preferences";
    bxtest::TempDir dir;
    const std::string path = dir.str() + "/prefs.ini";
    {
        FILE* f = std::fopen(path.c_str(), "w");
        ASSERT_TRUE(f);
        std::fputs("[GameOptions]\nShowSpeechTutorial=1\nShowAdTutorial=2\nChatBalloonDelay=1500\n", f);
        // Closed before PrefsFile opens the path, so the buffered text is really on disk.
        std::fclose(f);
    }
    PrefsFile prefs(path.c_str(), true);
    contenttest::SetPreferences(&prefs);
    EXPECT_TRUE(IsTutorialOn("ShowSpeechTutorial"));
    EXPECT_TRUE(IsTutorialOn("showspeechtutorial"));
    EXPECT_FALSE(IsTutorialOn("ShowAdTutorial")) << "only the value 1 switches a tip on";
    EXPECT_FALSE(IsTutorialOn("ShowBuildTutorial"));
    // The file's 1500 wins over 3000, which is the value to use when the option is missing.
    EXPECT_EQ(ReadGameOption("ChatBalloonDelay", 3000), 1500);
    contenttest::SetPreferences(nullptr);
}

} // namespace

// Records each message box instead of showing one, which lets the error test read what was queued.
// A null text or caption becomes an empty string, since a std::string must not be built from null.
void CMessageBox::QueueMessage(HWND, const char* text, const char* caption, uint32_t buttons, uint32_t, uint32_t,
                               uint32_t)
{
    g_boxes.push_back({text ? text : "", caption ? caption : "", buttons});
}
void HideAllGameWindows() {}
// There is no main window in this program; the null handle does no harm to QueueMessage above,
// which ignores its window argument.
HWND GetMainWindowHandle() { return nullptr; }
