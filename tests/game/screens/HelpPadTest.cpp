// The help pad from its shipped pack: tips queued behind each other, the once-per-run kinds, the
// pictures by party, paging, the hide box and its settings, and when the pad stays away.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CHelpPadWnd.h"
#include "tests/game/screens/ExtrasFixture.h"

using namespace bxtest;

namespace {

// Lives outside the fixture because the query installed in SetUp captures nothing. It survives
// from test to test, hence the reset there.
bool g_blocked = false;

// Runs the pad through the real popup queue: a request of its kind reaches the opener registered
// in SetUp, which calls Show, and the pad itself decides whether to appear.
class HelpPadTest : public ExtrasFixture {
protected:
    void SetUp() override
    {
        ExtrasFixture::SetUp();
        InitializeWorld();
        g_blocked = false;
        CHelpPadWnd::SetMainScreenBlockedQuery([] { return g_blocked; });
        pad = new CHelpPadWnd(root_);
        pad->Hide(0);
        pad->LoadLayout();
        ASSERT_TRUE(pad->IsReady());
        // Reports success and names the pad even when Show declines to appear, so the tests check
        // visibility on the pad and not the opener's answer.
        KindOpeners()[CHelpPadWnd::kPopupKind] = [this](const PopupRequest&, MWin** shown) {
            *shown = pad;
            pad->Show();
            return true;
        };
    }
    // The query is static and would outlast this fixture, so it is cleared. The world is deleted
    // after the base has torn down its part.
    void TearDown() override
    {
        ExtrasFixture::TearDown();
        CHelpPadWnd::SetMainScreenBlockedQuery(nullptr);
        DeleteWorld();
    }
    // Does not assert that the pad appeared, because several tests open it expecting a refusal.
    void Open()
    {
        popups.QueueRequest(CHelpPadWnd::kPopupKind, nullptr, 0);
        Settle();
    }
    // Keeps what follows the last backslash, so "a\b\X.png" gives "X.png". Without a backslash,
    // npos + 1 wraps to 0 and the whole name is kept.
    std::vector<std::string> Pictures()
    {
        std::vector<std::string> out;
        for (const auto& p : pad->GetQueue()) out.push_back(p.file.substr(p.file.find_last_of('\\') + 1));
        return out;
    }
    std::string Label() { return TextOf(pad, CHelpPadWnd::kHideTitle); }
    std::string NextText() { return TextOf(pad, CHelpPadWnd::kNextDoneBtn); }
    void Next() { Click(pad->GetControl(CHelpPadWnd::kNextDoneBtn)); }
    // The default -7 is neither 0 nor 1, so a setting that was not written cannot pass for either
    // state of the box.
    int Setting(const char* key) { return prefs->ReadInt("GameOptions", key, -7); }

    CHelpPadWnd* pad = nullptr;
};

// Kind 1 brings one picture and kind 8 brings two, so the pad has three pages and the hide label
// can be followed across kinds and within one kind.
TEST_F(HelpPadTest, TipsQueueBehindEachOtherAndPageWithNextAndDone)
{
    pad->ShowTutorialTip(1);
    pad->ShowTutorialTip(8);
    EXPECT_EQ(Pictures(), (std::vector<std::string>{"PopTut_Speech.png", "PopTut_YouCanBuyOperatives.png",
                                                    "PopTut_YouCanBuyEndorsements.png"}));
    Open();
    ASSERT_TRUE(Shown(pad));
    EXPECT_EQ(Label(), Text("HelpPadWnd", "HideTutSpeech"));
    EXPECT_EQ(NextText(), Text("HelpPadWnd", "Next"));
    EXPECT_EQ(TextOf(pad, CHelpPadWnd::kBackBtn), Text("HelpPadWnd", "Done"));

    // Ticking the box, then paging to another kind clears it and shows that kind's label.
    Click(pad->GetControl(CHelpPadWnd::kHideCheckbox));
    EXPECT_TRUE(pad->IsHideChecked());
    // The box writes its setting on the click, without waiting for the pad to close: ticked stores
    // 0, meaning do not show.
    EXPECT_EQ(Setting("ShowSpeechTutorial"), 0);
    Next();
    EXPECT_FALSE(pad->IsHideChecked());
    EXPECT_EQ(Label(), Text("HelpPadWnd", "HideTutPoliticalCapital"));
    Next();
    EXPECT_EQ(Label(), Text("HelpPadWnd", "HideTutPRClout"));
    EXPECT_EQ(NextText(), Text("HelpPadWnd", "Done"));
    // Kind 8's second picture writes the shared setting.
    Click(pad->GetControl(CHelpPadWnd::kHideCheckbox));
    EXPECT_EQ(Setting("ShowPRCandPCTutorial"), 0);
    Click(pad->GetControl(CHelpPadWnd::kHideCheckbox));
    EXPECT_EQ(Setting("ShowPRCandPCTutorial"), 1);
    // On the last page the next button reads Done and closes the pad, which also resets the
    // current kind to -1.
    Next();
    EXPECT_FALSE(Shown(pad));
    EXPECT_EQ(pad->GetCurrentKind(), -1);

    // A new tip after the pad closed starts a fresh queue; Done closes at once.
    pad->ShowTutorialTip(2);
    // One picture alone proves the three pages before it were dropped on closing; otherwise this
    // tip would be the fourth.
    EXPECT_EQ(Pictures(), std::vector<std::string>{"PopTut_Ads.png"});
    Open();
    EXPECT_EQ(NextText(), Text("HelpPadWnd", "Done"));
    Click(pad->GetControl(CHelpPadWnd::kBackBtn));
    EXPECT_FALSE(Shown(pad));
}

TEST_F(HelpPadTest, SomeKindsComeOncePerRunAndTheStartTipFollowsTheParty)
{
    for (int kind : {6, 7, 8, 9, 10, 12}) {
        // Closing empties the queue before each request. The empty queue after the second request
        // thus means the kind was refused, not that its pictures had already been shown.
        pad->Close();
        pad->ShowTutorialTip(kind);
        EXPECT_FALSE(pad->GetQueue().empty()) << kind;
        pad->Close();
        pad->ShowTutorialTip(kind);
        EXPECT_TRUE(pad->GetQueue().empty()) << kind;
    }
    // Kind 1 is not limited to once per run. The size stays 1 in both rounds because Close clears
    // the first round's picture.
    for (int round = 0; round < 2; ++round) {
        pad->Close();
        pad->ShowTutorialTip(1);
        EXPECT_EQ(pad->GetQueue().size(), 1u);
    }
    pad->Close();
    pad->ShowTutorialTip(40);   // unknown: nothing to show, the generic label
    EXPECT_TRUE(pad->GetQueue().empty());
    EXPECT_STREQ(CHelpPadWnd::HideLabelOf(40), "DontShow");

    // Kind 0 also repeats within a run, so both parties can be tried on one pad. Party 0 gets the
    // "_dem" goal picture, party 1 the plain one; the two pages after it are shared.
    for (int party : {1, 0}) {
        classPlayer* player = GetWorld()->CreatePlayer(0, 0);
        player->SetParty(party);
        pad->Close();
        pad->ShowTutorialTip(0);
        EXPECT_EQ(Pictures(), (std::vector<std::string>{party == 0 ? "PopTut_Goal_dem.png" : "PopTut_Goal.png",
                                                        "PopTut_Move.png", "PopTut_TakeAction.png"}));
        // Frees slot 0 so the next round can create its own player there.
        GetWorld()->DeletePlayer(0);
    }
}

// Each condition is lifted in turn on the same pad, so the final opening shows that nothing else
// was holding it back.
TEST_F(HelpPadTest, NothingShowsWhileBlockedAfterTheLastWeekWithoutATipOrWhenShown)
{
    Open();
    EXPECT_FALSE(Shown(pad));   // no tip
    // This one request serves all the openings below. A refused opening must leave the tip queued,
    // or the last one would have nothing to show.
    pad->ShowTutorialTip(3);
    g_blocked = true;
    Open();
    EXPECT_FALSE(Shown(pad));
    g_blocked = false;
    // With the last week at 10, week 11 is refused and week 10 is accepted: the last week itself
    // still counts as play.
    GetWorld()->SetLastWeek(10);
    GetWorld()->SetCurrentWeek(11);
    Open();
    EXPECT_FALSE(Shown(pad));
    GetWorld()->SetCurrentWeek(10);
    Open();
    EXPECT_TRUE(Shown(pad));
    Next();
    EXPECT_FALSE(Shown(pad));
}

}   // namespace
