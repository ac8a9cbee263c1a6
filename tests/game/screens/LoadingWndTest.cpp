// The loading screen from its shipped pack: banners, colours and figures by the own candidate's
// party, only "Loading" without candidates, clicks swallowed, and kind 39 handing over the
// payload's candidates.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "game/campaign/PopupPayloads.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/screens/CLoadingWnd.h"
#include "game/screens/SetupSceneLink.h"
#include "tests/game/screens/FrontEndFixture.h"

using namespace bxtest;

namespace {

// What reached the setup scene: the last figure placed on each side and the last camera.
struct SceneRecord {
    // The dash marks a side the link has not been called for. A call with no candidate writes an
    // empty string instead, so a test can tell "cleared" from "never reached".
    std::string right = "-", left = "-";
    std::string camera;
    float seconds = -1.0f;
} g_scene;

// Puts a real loading screen behind the popup manager, with a scenario that colours the two
// parties and a link that writes to g_scene. The fixture holds one reference each on the scenario
// and the two candidates, and TearDown gives them back after the window tree and the world are
// gone.
class LoadingWndTest : public FrontEndFixture {
protected:
    void SetUp() override
    {
        FrontEndFixture::SetUp();
        LoadTable("GameSetupWnd.str");
        g_scene = SceneRecord{};
        SetupSceneLink& link = GetSetupSceneLink();
        // The hooks capture nothing and write to the file's global record. The flag picks the
        // side: true with "Finch" sets right to "Finch", false with no candidate sets left to "".
        link.setVersus = [](bool right, CCandidateConfig*, const classCandidateFromFile* candidate) {
            (right ? g_scene.right : g_scene.left) = candidate ? candidate->GetLastName() : "";
        };
        link.setCamera = [](const char* name, float seconds) {
            g_scene.camera = name;
            g_scene.seconds = seconds;
        };
        InitializeWorld();
        scenario = new CScenario;
        scenario->AddRef();
        scenario->SetPartyColor(0, MapColor{0.1f, 0.2f, 0.9f, 1.0f});
        // Red 1.5 and blue -0.5 lie outside 0 to 1 on purpose, so that the banner's text colour
        // shows the clamping to 255 and 0.
        scenario->SetPartyColor(1, MapColor{1.5f, 0.2f, -0.5f, 1.0f});
        GetWorld()->SetScenario(scenario);
        loading = new CLoadingWnd(root_);
        UsePack(loading, "LoadingWnd");
        // The popup manager reaches the screen through this opener. It has to fill in the shown
        // window, because Open compares the manager's current window with the loading screen.
        KindOpeners()[CLoadingWnd::kPopupKind] = [this](const PopupRequest& request, MWin** shown) {
            *shown = loading;
            return loading->ShowFor(request.data);
        };
        own = Candidate("Finch", 0);
        rival = Candidate("Harcastle", 1);
    }
    void TearDown() override
    {
        FrontEndFixture::TearDown();   // the screen goes with the window tree
        GetSetupSceneLink() = SetupSceneLink{};
        GetWorld()->SetScenario(nullptr);   // the world keeps its own reference
        DeleteWorld();
        scenario->Release();
        own->Release();
        rival->Release();
    }
    static classCandidateFromFile* Candidate(const char* last, int32_t party)
    {
        auto* c = new classCandidateFromFile;
        // The reference taken here belongs to the caller, so a new candidate starts at a count of
        // 1. The reference checks in the first test build on that.
        c->AddRef();
        c->SetLastName(last);
        c->SetPoliticalParty(party);
        return c;
    }
    std::string TextOf(int index) { return loading->GetControl(index)->GetText(); }
    bool ControlShown(int index) { return Shown(loading->GetControl(index)); }
    void Open(classCandidateFromFile* first, classCandidateFromFile* second)
    {
        auto* message = new CLoadingWndMsg(first, second);
        // This reference covers the queueing only. The opener gets the payload later, inside
        // Update, so by then the request itself has to keep it alive.
        message->AddRef();
        popups.QueueRequest(CLoadingWnd::kPopupKind, message, 0);
        message->Release();
        popups.Update();
        // A failed assertion here leaves this helper and not the test that called it, so the
        // test's own checks still run afterwards.
        ASSERT_TRUE(Shown(loading));
        ASSERT_EQ(popups.GetCurrent(), loading);
    }

    CScenario* scenario = nullptr;
    CLoadingWnd* loading = nullptr;
    classCandidateFromFile* own = nullptr;
    classCandidateFromFile* rival = nullptr;
};

TEST_F(LoadingWndTest, BannersAndFiguresFollowTheOwnCandidatesParty)
{
    // The bytes run alpha, red, green, blue from the top. For party 0, 0.1 * 255 = 25.5 rounds to
    // 26 (0x1A) and 0.9 * 255 = 229.5 rounds to 230 (0xE6).
    const uint32_t party1 = 0xFFFF3300u;   // (1.5, 0.2, -0.5, 1.0): 255, 51, 0, 255
    const uint32_t party0 = 0xFF1A33E6u;   // (0.1, 0.2, 0.9, 1.0): 26, 51, 230, 255
    struct Case {
        int32_t ownParty;
        const char* banner1;
        const char* banner2;
    };
    // The rival stays in party 1 throughout, so in the first round both candidates have party 1
    // and the own one still takes banner 1. Party 2 lands on banner 2 just as party 0 does.
    for (const Case& c : {Case{1, "Finch", "Harcastle"}, Case{0, "Harcastle", "Finch"}, Case{2, "Harcastle", "Finch"}}) {
        SCOPED_TRACE(c.ownParty);
        own->SetPoliticalParty(c.ownParty);
        Open(own, rival);
        EXPECT_EQ(TextOf(CLoadingWnd::kBannerTitle1), c.banner1);
        EXPECT_EQ(TextOf(CLoadingWnd::kBannerTitle2), c.banner2);
        // The colours belong to the banners and not to the candidates: banner 1 keeps party 1's
        // colour even when the names change places.
        EXPECT_EQ(loading->GetControl(CLoadingWnd::kBannerTitle1)->GetTextColor(), party1);
        EXPECT_EQ(loading->GetControl(CLoadingWnd::kBannerTitle2)->GetTextColor(), party0);
        EXPECT_TRUE(ControlShown(CLoadingWnd::kBannerBack1));
        EXPECT_TRUE(ControlShown(CLoadingWnd::kBannerBack2));
        EXPECT_TRUE(ControlShown(CLoadingWnd::kVersusGraphic));
        EXPECT_EQ(TextOf(CLoadingWnd::kTitle), Text("GameSetupWnd", "Loading"));
        EXPECT_EQ(g_scene.right, c.banner1);   // banner 1's figure stands on the right
        EXPECT_EQ(g_scene.left, c.banner2);
        EXPECT_EQ(g_scene.camera, "Cam_Options");
        EXPECT_FLOAT_EQ(g_scene.seconds, 0.75f);
        loading->Hide(1);
        // This gives the manager a pass with the screen hidden before the next round queues its
        // request.
        popups.Update();
    }
    // The screen holds the candidates after the payload went; the references balance.
    EXPECT_EQ(loading->GetFirstCandidate(), own);
    // One reference is the fixture's and one the screen's. After three openings with the same
    // pair, a reference kept from an earlier round would show here as 3 or more.
    EXPECT_EQ(own->GetRefCount(), 2);
    // The screen is taken out of the tree before it is deleted, so the tree no longer lists it
    // when the base TearDown runs.
    root_->RemoveChild(loading);
    delete loading;
    EXPECT_EQ(own->GetRefCount(), 1);
    EXPECT_EQ(rival->GetRefCount(), 1);
}

TEST_F(LoadingWndTest, WithoutCandidatesOnlyLoadingShows)
{
    Open(nullptr, nullptr);
    for (int i = 0; i < CLoadingWnd::kControlCount; ++i) EXPECT_NE(loading->GetControl(i), nullptr) << i;
    EXPECT_FALSE(ControlShown(CLoadingWnd::kBannerBack1));
    EXPECT_FALSE(ControlShown(CLoadingWnd::kBannerBack2));
    EXPECT_FALSE(ControlShown(CLoadingWnd::kVersusGraphic));
    EXPECT_EQ(TextOf(CLoadingWnd::kBannerTitle1), "");
    EXPECT_EQ(TextOf(CLoadingWnd::kTitle), Text("GameSetupWnd", "Loading"));
    // Empty and not the initial dash: the screen did call the link for both sides, with no
    // candidate, which clears figures left from before.
    EXPECT_EQ(g_scene.right, "");
    EXPECT_EQ(g_scene.left, "");
    // Only the own candidate: banner 1 (party 1 by default when none) is empty, so no versus.
    loading->Hide(1);
    popups.Update();
    // Party 0 sends the own candidate to banner 2, so one banner is filled and the other stays
    // empty.
    own->SetPoliticalParty(0);
    Open(own, nullptr);
    EXPECT_FALSE(ControlShown(CLoadingWnd::kBannerBack1));
    EXPECT_TRUE(ControlShown(CLoadingWnd::kBannerBack2));
    EXPECT_FALSE(ControlShown(CLoadingWnd::kVersusGraphic));
    EXPECT_EQ(TextOf(CLoadingWnd::kBannerTitle2), "Finch");
}

TEST_F(LoadingWndTest, ClicksAreSwallowedAndOtherPopupsWait)
{
    Open(own, rival);
    // A result of 1 means the screen took the message, 0 that it left it alone. The two loops fix
    // which codes fall on which side.
    for (uint32_t code : {0x8004u, 0x8006u, 0x800Au, 0x8020u})
        EXPECT_EQ(loading->HandleEvent(nullptr, MWinMsg::Word(code, 3), 0, 0), 1) << std::hex << code;
    for (uint32_t code : {0x8012u, 0x8016u, 0x8042u})
        EXPECT_EQ(loading->HandleEvent(nullptr, MWinMsg::Word(code, 3), 0, 0), 0) << std::hex << code;
    // A click through the window tree reaches no window below.
    Log().Clear();
    Click(loading->GetControl(CLoadingWnd::kTitle));
    EXPECT_TRUE(Log().Of(MWinMsg::LeftClick).empty());

    popups.SetLoadingWindow(loading);
    // The request must survive the wait: two updates leave the loading screen current, and after
    // it hides the manager reaches kind 25 without a new request.
    popups.QueuePopup(25, 0);
    popups.Update();
    popups.Update();
    EXPECT_EQ(popups.GetCurrent(), loading);
    loading->Hide(1);
    popups.Update();
    popups.Update();
    EXPECT_NE(popups.GetCurrent(), loading);
    EXPECT_EQ(popups.GetCurrentKind(), 25);
}

TEST(LoadingColours, ComponentsBecomeBytes)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The pairs sit on both sides of the rounding step: 0.0019 * 255 = 0.48 gives 0, 0.002 * 255 =
    // 0.51 gives 1, and 0.998 * 255 = 254.49 gives 254. A NaN fails ordinary comparisons, so it
    // needs a defined result of its own.
    const std::pair<float, uint32_t> cases[] = {{-1.0f, 0},   {0.0f, 0},     {0.0019f, 0}, {0.002f, 1},
                                                {0.5f, 128},  {0.998f, 254}, {1.0f, 255},  {42.0f, 255},
                                                {nan, 0}};
    for (const auto& [in, out] : cases) EXPECT_EQ(ColorComponentByte(in), out) << in;
}

}   // namespace

// The program's link reaches the creator's cached setup scene at each call: an unbuilt scene has
// no graph (empty views), the camera name lands on the scene, kinds outside the cache give none.
TEST(SetupSceneLinkTest, ReachesTheCachedSetupScene)
{
    InstallSetupSceneLink();
    const SetupSceneLink& link = GetSetupSceneLink();
    ASSERT_TRUE(link.getScene && link.setCandidate && link.setVersus && link.setCamera && link.refreshTitle);
    // The call hands out a reference, which the Release near the end of the test gives back. The
    // cache's own hold goes with ReleaseCandidateScenes.
    CCandidateScene* cached = GetCandidateScene(CCandidateScene::kSetup);
    ASSERT_NE(cached, nullptr);
    EXPECT_EQ(link.getScene(0), cached->GetScene());
    EXPECT_EQ(link.getScene(-1), nullptr);
    EXPECT_EQ(link.getScene(3), nullptr);
    link.setCamera("Cam_Title", 0.5f);
    EXPECT_EQ(cached->GetCameraName(), "Cam_Title");
    // No graph yet: every figure operation leaves the scene as it is.
    link.setCandidate(nullptr);
    link.setVersus(true, nullptr, nullptr);
    link.refreshTitle();
    EXPECT_EQ(static_cast<CCandidateSetupScene*>(cached)->GetConfig(), nullptr);
    cached->Release();
    // The link goes before the cache, since its hooks look into the cache whenever they are
    // called.
    RemoveSetupSceneLink();
    EXPECT_EQ(GetSetupSceneLink().getScene, nullptr);
    ReleaseCandidateScenes();
}
