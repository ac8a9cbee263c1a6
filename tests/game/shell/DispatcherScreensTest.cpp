// What the dispatcher shows on the screens: the other player's chat line in its side's balloon,
// only in a multiplayer game and never the local side's own echo; the interview records reach the
// interview window for the local player only.
#include "tests/game/shell/DispatcherFixture.h"

#include <array>

#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/PopupPayloads.h"
#include "game/content/CForum.h"
#include "game/content/CScenario.h"
#include "game/screens/CChatBalloonWnd.h"
#include "engine/foundation/CProcessManager.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/GameScreens.h"
#include "game/shell/InterviewNotices.h"
#include "game/shell/ShellWindowLink.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/screens/ScreenLayouts.h"

using namespace dispatchtest;

namespace {

// Adds a window tree with one chat balloon per side to the dispatcher fixture, then feeds records
// to the game and checks what becomes visible. A chat record goes through the shell link's
// showReceivedChat entry to the balloon registered for its side, while interview records end in
// the campaign presenter's popups or the interview notices table. All of these are global hooks,
// so whatever a test installs has to be taken out again before its windows or locals are
// destroyed. The window parts are built after the base fixture and removed before it.
class DispatcherScreens : public Dispatcher {
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        // The host is set before the first window is created and removed only after the last one
        // is gone.
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(800, 600);
        for (int32_t side = 0; side < 2; ++side) {
            // The root owns the balloons as its children and deletes them in TearDown; the array
            // only borrows them.
            balloons[side] = new CChatBalloonWnd(root, side ? "RepChatBalloon" : "DemChatBalloon");
            screentest::GiveLayout(*balloons[side], {"Back"});
            ASSERT_TRUE(balloons[side]->IsReady());
            SetChatBalloon(side, balloons[side]);
        }
        // The program's table entry of the chat balloons.
        GetShellWindowLink().showReceivedChat = &ShowReceivedChat;
    }
    void TearDown() override
    {
        GetShellWindowLink().showReceivedChat = nullptr;
        // The registrations go before the windows do, so no global is left pointing at a deleted
        // balloon.
        SetChatBalloon(0, nullptr);
        SetChatBalloon(1, nullptr);
        root->DeleteAllChildren();
        delete root;
        // Deletions can be pending, so they are carried out while the host is still set.
        MWin::FlushPendingDeletions();
        MWin::SetWindowHost(nullptr);
        Dispatcher::TearDown();
    }
    void Chat(int32_t side, const std::string& text)
    {
        ChatPayload chat;
        chat.side = side;
        chat.text = text;
        auto bytes = Record(Make(GAMEMSG_CHAT, chat));
        // Hands the record over directly, not through the queue; bytes keeps the buffer and
        // outlives the Pump that handles any follow-up messages.
        game->OnGameMessage(kGameMessageWindowMessage, 1, bytes.data());
        Pump();
    }

    bxtest::TestHost host;
    MWin* root = nullptr;
    CChatBalloonWnd* balloons[2] = {nullptr, nullptr};
};

TEST_F(DispatcherScreens, TheOtherPlayersChatLineFillsItsSidesBalloon)
{
    Chat(1, "single player");
    EXPECT_TRUE(balloons[1]->IsHiddenInTree()) << "no balloons outside a multiplayer game";

    game->SetMultiplayer(1, 1);   // the host plays side 0
    Chat(0, "my own echo");
    EXPECT_TRUE(balloons[0]->IsHiddenInTree());
    // The format specifiers and the tag must come out unchanged, which shows that the text is
    // neither used as a format string nor read as markup.
    Chat(1, "Good luck in Ohio! %s %n <b>");
    EXPECT_FALSE(balloons[1]->IsHiddenInTree());
    EXPECT_EQ(balloons[1]->GetMode(), 1);
    EXPECT_EQ(balloons[1]->GetBalloonText(), "Good luck in Ohio! %s %n <b>");
    Chat(1, std::string(400, 'z'));
    // A line of 400 characters is cut to the balloon's limit of 74.
    EXPECT_EQ(balloons[1]->GetBalloonText(), std::string(74, 'z'));
    // Side 7 has no balloon; the record only has to be survived, so no expectation follows.
    Chat(7, "no such side");
    game->SetMultiplayer(0, 0);
}


// Keeps the popups queued.
struct Popups : ICampaignPresenter {
    void AddTickerMessage(const std::string&) override {}
    void AddNewsItem(CNewsItem* item) override;
    void QueuePopup(int32_t kind, CMessageData* payload) override
    {
        const auto* interview = dynamic_cast<CInterviewMsgData*>(payload);
        // A payload that is not an interview is still recorded, with -1 for side and slot.
        queued.push_back({kind, interview ? interview->side : -1, interview ? interview->forumSlot : -1});
    }
    std::vector<std::array<int32_t, 3>> queued;   // kind, side, slot
};
// The presenter receives ownership of the item, so it is freed here although the tests do not look
// at it.
void Popups::AddNewsItem(CNewsItem* item) { delete item; }

struct Told {
    std::vector<std::string> lines;
};
// The notice callbacks capture nothing, so they write to this global; the test empties it before
// installing them.
Told g_told;

TEST_F(DispatcherScreens, InterviewRecordsReachTheLocalPlayersInterviewOnly)
{
    Popups popups;
    SetCampaignPresenter(&popups);
    g_told = Told();
    InterviewNotices& notices = GetInterviewNotices();
    // A copy of the whole table, put back at the end so that later tests do not call these
    // callbacks.
    const InterviewNotices saved = notices;
    notices.questionReceived = [](int32_t side, const uint8_t* record, size_t size) {
        // Byte 12 is where the first element of the payload's data is expected, so the 7 set below
        // shows that the record arrives with its header and at the right offset.
        g_told.lines.push_back("question " + std::to_string(side) + " " + std::to_string(size) + " " +
                               std::to_string(record[12]));
    };
    notices.responseReceived = [](int32_t side, const std::string& key) {
        g_told.lines.push_back("response " + std::to_string(side) + " " + key);
    };
    notices.ended = [](int32_t side) { g_told.lines.push_back("ended " + std::to_string(side)); };
    notices.refused = [] { g_told.lines.push_back("refused"); };
    auto* scenario = new CScenario();
    scenario->AddRef();
    world->SetScenario(scenario);
    // The world holds its own reference from SetScenario on, so the test's reference is dropped
    // and the pointer stays usable until the scenario is replaced.
    scenario->Release();
    auto* forum = new CForum();
    forum->AddRef();
    forum->SetTag("NightDesk");
    scenario->AddForum(forum);   // the scenario takes the reference
    const int32_t slot = world->AddForumSlot("NightDesk", "", -1);
    auto send = [&](int32_t id, const GameMessagePayload& payload) {
        GameMessage m;
        m.identifier = id;
        m.payload = payload;
        auto bytes = Record(m);
        game->OnGameMessage(kGameMessageWindowMessage, 1, bytes.data());
        Pump();
    };

    // Single player: the local side is 0.
    send(GAMEMSG_INTERVIEW_ATTEND, InterviewAttendPayload{slot, 1});
    EXPECT_TRUE(popups.queued.empty()) << "the other side's interview opens nothing here";
    // The record changes the world whichever side it names; only the popup depends on the side
    // being local.
    EXPECT_EQ(world->GetForumSlot(slot)->owner, 1);
    send(GAMEMSG_INTERVIEW_ATTEND, InterviewAttendPayload{slot, 0});   // taken by the other side
    send(GAMEMSG_INTERVIEW_ATTEND, InterviewAttendPayload{slot + 5, 0});
    EXPECT_TRUE(popups.queued.empty());
    // An owner of -1 marks the slot as free. Without this the next record would be turned away
    // like the one for the taken slot.
    world->GetForumSlot(slot)->owner = -1;
    send(GAMEMSG_INTERVIEW_ATTEND, InterviewAttendPayload{slot, 0});
    ASSERT_EQ(popups.queued.size(), 1u);   // a slot of a forum the scenario has
    EXPECT_EQ(popups.queued[0], (std::array<int32_t, 3>{24, 0, slot}));

    InterviewDataPayload data;
    data.data[0] = 7;   // the record's state
    for (int32_t side : {1, 0, 3}) {
        data.side = side;
        send(GAMEMSG_INTERVIEW_DATA, data);
        send(GAMEMSG_INTERVIEW_RESPONSE, InterviewResponsePayload{side, -1, "NIGHTDESKA"});
        send(GAMEMSG_INTERVIEW_END, InterviewEndPayload{side});
    }
    // The list covers the whole test, including the attend records above. Side 1 adds only its
    // end, with no question or response, and side 3 adds nothing: the last line is still side 0's.
    EXPECT_EQ(g_told.lines, (std::vector<std::string>{"refused", "refused", "ended 1", "question 0 368 7",
                                                      "response 0 NIGHTDESKA", "ended 0"}));

    notices = saved;
    SetCampaignPresenter(nullptr);
    world->SetScenario(nullptr);
}

} // namespace

TEST_F(DispatcherScreens, TheStartOfTheCampaignClosesTheGameRoom)
{
    // A child of the root, so the fixture's TearDown deletes it.
    auto* room = new MWin(root);
    room->Show();
    SetGameScreen(GameScreen::GameSetup, room);
    CProcessManager processes;
    SetHandOverProcessManager(&processes);
    // A network game in which this machine is not the host; the chat test passes 1, 1 for the
    // host.
    game->SetMultiplayer(1, 0);
    auto start = Record(Make(GAMEMSG_STARTGAME, EmptyPayload{}));
    // Enters through the network receive call, unlike the other tests here, and the room is
    // checked only after the queue has been pumped.
    ASSERT_TRUE(game->ReceiveNetworkGameMessage(start.data(), start.size(), true));
    Pump();
    EXPECT_TRUE(room->IsHiddenInTree());
    SetHandOverProcessManager(nullptr);
    processes.RemoveAll(false);
    // Unregistered before TearDown deletes the room, so the screen table keeps no dead window.
    SetGameScreen(GameScreen::GameSetup, nullptr);
}
