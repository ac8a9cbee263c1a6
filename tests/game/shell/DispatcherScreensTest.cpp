// What the dispatcher shows on the screens: the other player's chat line in its side's balloon,
// only in a multiplayer game and never the local side's own echo.
#include "tests/game/shell/DispatcherFixture.h"

#include "game/screens/CChatBalloonWnd.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/screens/ScreenLayouts.h"

using namespace dispatchtest;

namespace {

class DispatcherScreens : public Dispatcher {
protected:
    void SetUp() override
    {
        Dispatcher::SetUp();
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(800, 600);
        for (int32_t side = 0; side < 2; ++side) {
            balloons[side] = new CChatBalloonWnd(root, side ? "RepChatBalloon" : "DemChatBalloon");
            screentest::GiveLayout(*balloons[side], {"Back"});
            ASSERT_TRUE(balloons[side]->IsReady());
            SetChatBalloon(side, balloons[side]);
        }
    }
    void TearDown() override
    {
        SetChatBalloon(0, nullptr);
        SetChatBalloon(1, nullptr);
        root->DeleteAllChildren();
        delete root;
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
    Chat(1, "Good luck in Ohio! %s %n <b>");
    EXPECT_FALSE(balloons[1]->IsHiddenInTree());
    EXPECT_EQ(balloons[1]->GetMode(), 1);
    EXPECT_EQ(balloons[1]->GetBalloonText(), "Good luck in Ohio! %s %n <b>");
    Chat(1, std::string(400, 'z'));
    EXPECT_EQ(balloons[1]->GetBalloonText(), std::string(74, 'z'));
    Chat(7, "no such side");
    game->SetMultiplayer(0, 0);
}

} // namespace
