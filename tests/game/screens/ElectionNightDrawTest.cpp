// The election results window and the interview window drawn offscreen at 1280x720 from their
// shipped packs over a small campaign world: the panel, the party tints of both sides and of the
// local player's frame, the tallies' numbers, the interview's balloons and answers read back as
// pixels, with a screenshot of the night, the strategy view and the interview's answer under the
// build folder ("election-night-shots") for review.
#include <gtest/gtest.h>

#include <string>

#include "game/campaign/Election.h"
#include "game/campaign/classWorld.h"
#include "game/content/CForum.h"
#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "game/screens/CElectionResultsWnd.h"
#include "game/screens/CInterviewWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/shell/CBXShell.h"
#include "tests/game/screens/CampaignScreenDraw.h"

void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

using namespace screendraw;
using ER = CElectionResultsWnd;

class ElectionNightDraw : public CampaignScreenDraw {
protected:
    void SetUp() override
    {
        StartScreens({"ElectionResultsWnd.str", "InterviewWnd.str", "Common.str"}, "election-night-shots", 2, false);
        if (HasFatalFailure()) return;
        window_ = new ER(m_root);
        ASSERT_TRUE(Ready(window_));
        GetWorld()->ResetElectionTallies();
        GetWorld()->AssignStateAllegiance();
    }
    uint32_t Centre(int32_t control, int dx = 0, int dy = 0)
    {
        const MWin* c = window_->GetControl(control);
        const POINT at = c->LocalToScreen(0, 0);
        return PixelAt(at.x + (dx ? dx : c->GetWidth() / 2), at.y + (dy ? dy : c->GetHeight() / 2));
    }
    ER* window_ = nullptr;
};

// Red and blue channels of a pixel (0x00RRGGBB).
uint32_t Red(uint32_t p) { return (p >> 16) & 0xFF; }
uint32_t Blue(uint32_t p) { return p & 0xFF; }

TEST_F(ElectionNightDraw, TheNightPaintsThePanelTheSidesTintsAndTheTallies)
{
    RecordElectionStateResult(*GetWorld(), 0, 1);
    window_->Show();
    window_->UpdateElectionNight();
    Draw("election-night");
    ExpectPainted(window_->GetControl(ER::kBackground));
    // Party 0's frames are blue, party 1's red; the window's frame is the local player's (party 0).
    const uint32_t left = Centre(ER::kLeftCandidateFrame, 2), right = Centre(ER::kRightCandidateFrame, 2);
    EXPECT_GT(Blue(left), Red(left)) << std::hex << left;
    EXPECT_GT(Red(right), Blue(right)) << std::hex << right;
    const uint32_t logo = Centre(ER::kLeftLogoFrame, 1);
    EXPECT_GT(Blue(logo), Red(logo)) << std::hex << logo;
    const uint32_t frame = Centre(ER::kBackgroundFrame, 2);
    EXPECT_GT(Blue(frame), Red(frame)) << std::hex << frame;
    // The numbers are drawn: the right side's "18" covers some of its box, the title too.
    EXPECT_GT(Painted(window_->GetControl(ER::kRightVotes)), 20);
    EXPECT_GT(Painted(window_->GetControl(ER::kTitle)), 20);
    EXPECT_EQ(window_->GetLeader(), 1);
}

TEST_F(ElectionNightDraw, TheStrategyViewPaintsTheProjection)
{
    window_->Show();
    window_->UpdateStrategy();
    Draw("election-strategy");
    ExpectPainted(window_->GetControl(ER::kBackground));
    EXPECT_GT(Painted(window_->GetControl(ER::kRightVotes)), 20);
    EXPECT_GT(Painted(window_->GetControl(ER::kVotesToWinTitle)), 20);
}

TEST_F(ElectionNightDraw, TheInterviewPaintsTheQuestionAndTheAnswers)
{
    CScenario* scenario = GetWorld()->GetScenario();
    auto* forum = new CForum();
    forum->AddRef();
    forum->SetTag("NightDesk");
    scenario->AddForum(forum);
    const int32_t slot = GetWorld()->AddForumSlot("NightDesk", "", -1);
    auto* question = new CQuestion();
    question->AddRef();
    question->SetTag("Q1");
    question->SetForum("NightDesk");
    question->SetMainQuestion(true);
    question->SetDisplay("What will you do about the roads?");
    for (const char* tag : {"A", "B", "C"}) {
        auto* response = new CResponse();
        response->AddRef();
        response->SetTag(tag);
        response->SetForum("NightDesk");
        response->SetSummary((std::string("Answer ") + tag).c_str());
        response->SetDisplay((std::string("The whole of answer ") + tag).c_str());
        scenario->Responses()[response->GetKey()] = response;
        question->AddResponse(tag);
    }
    scenario->Questions()[question->GetKey()] = question;
    auto* interview = new CInterviewWnd(m_root);
    ASSERT_TRUE(Ready(interview));
    ASSERT_TRUE(interview->Open(0, slot));
    interview->Show();
    for (int phase = CInterviewWnd::kLogo; phase < CInterviewWnd::kAnswer; ++phase) interview->AdvancePhase();
    ASSERT_EQ(interview->GetPhase(), CInterviewWnd::kAnswer);
    Draw("interview-answer");
    ExpectPainted(interview->GetControl(CInterviewWnd::kBackground));
    ExpectPainted(interview->GetControl(CInterviewWnd::kAnswerBalloon));
    ExpectPainted(interview->GetControl(CInterviewWnd::kQuestionBalloon));
    EXPECT_GT(Painted(interview->GetControl(CInterviewWnd::kAnswerTitle1)), 20);
    EXPECT_GT(Painted(interview->GetControl(CInterviewWnd::kRespondButton)), 200);
    // Two of five answers stand empty: their boxes are hidden.
    EXPECT_TRUE(interview->GetControl(CInterviewWnd::kAnswerButton5)->IsHiddenInTree());
    interview->Hide(0);
}

}  // namespace
