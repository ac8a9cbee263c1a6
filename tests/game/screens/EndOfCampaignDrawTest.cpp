// The screens that close a campaign drawn offscreen at 1280x720 from their shipped packs over a
// small campaign world: panels, buttons and party tints read back as pixels, and a screenshot of
// each under the build folder ("end-of-campaign-shots") for review.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/ui/CSceneViewWindow.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "engine/ui/CCustomListBox.h"
#include "game/screens/CEndGameSummaryWnd.h"
#include "game/screens/CExitPollWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/screens/CampaignScreenDraw.h"

void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

using namespace screendraw;

class EndOfCampaignDraw : public CampaignScreenDraw {
protected:
    void SetUp() override
    {
        StartScreens({"EndGameSummary.str", "ExitPollWnd.str", "NewspaperWnd.str", "StatDescriptionText.str"},
                     "end-of-campaign-shots", 12, true);
        if (HasFatalFailure()) return;
        classWorld* world = GetWorld();
        world->SetCurrentWeek(22);
        world->SetLastWeek(21);
        world->RecordStateOutcome(0, 0);
    }
};

TEST_F(EndOfCampaignDraw, TheSummaryDrawsItsPanelsAndWinnerLine)
{
    auto* summary = new CEndGameSummaryWnd(m_root);
    ASSERT_TRUE(Ready(summary));
    summary->Hide(0);
    summary->Show();
    ASSERT_TRUE(summary->LocalPlayerWon());
    Draw("summary");
    ExpectPainted(summary);
    ExpectPainted(summary->GetControl(CEndGameSummaryWnd::kMenuButton));
    // The story and the winner line are written over their backing (text pixels differ from it).
    for (int32_t control : {CEndGameSummaryWnd::kWinnerLine, CEndGameSummaryWnd::kDescription,
                            CEndGameSummaryWnd::kScoreValue}) {
        const MWin* text = summary->GetControl(control);
        const POINT at = text->LocalToScreen(0, 0);
        const uint32_t backing = PixelAt(at.x + text->GetWidth() - 2, at.y + text->GetHeight() - 2);
        int differing = 0;
        for (int y = at.y; y < at.y + text->GetHeight(); ++y)
            for (int x = at.x; x < at.x + text->GetWidth(); ++x) differing += PixelAt(x, y) != backing;
        EXPECT_GT(differing, 40) << text->GetName();
    }
    summary->Hide(0);
}

TEST_F(EndOfCampaignDraw, TheExitPollDrawsBothSidesInTheirColoursAndItsRows)
{
    GetWorld()->GetPlayer(0)->AdjustPoliticalCapital(4);
    GetWorld()->GetPlayer(0)->AdjustPoliticalCapital(-4);
    auto* poll = new CExitPollWnd(m_root);
    ASSERT_TRUE(Ready(poll));
    poll->Hide(0);
    poll->Show();
    ASSERT_EQ(poll->GetFirstSide(), 0);
    ASSERT_GT(poll->GetList()->GetEntryCount(), 0);
    Draw("exit-poll");
    ExpectPainted(poll);
    ExpectPainted(poll->GetControl(CExitPollWnd::kBackButton));
    // Each side's frame shows its party's colour: the first (Left) bluer than red, the second redder.
    auto edge = [&](int32_t control) {
        const MWin* trim = poll->GetControl(control);
        const POINT at = trim->LocalToScreen(0, 0);
        return PixelAt(at.x + trim->GetWidth() / 2, at.y + 2);
    };
    const uint32_t first = edge(CExitPollWnd::kFirstTrim), second = edge(CExitPollWnd::kSecondTrim);
    EXPECT_GT(first & 0xFF, ((first >> 16) & 0xFF) + 40) << std::hex << first;
    EXPECT_GT((second >> 16) & 0xFF, (second & 0xFF) + 40) << std::hex << second;
    // The first row's texts are drawn.
    const MWin* list = poll->GetControl(CExitPollWnd::kList);
    EXPECT_GT(Painted(list), list->GetWidth() * list->GetHeight() / 2);
    poll->Hide(0);
}

}  // namespace
