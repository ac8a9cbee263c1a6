// The television popup, the why window, the state details, the assets window and the candidate
// details drawn offscreen at 1280x720 from their shipped packs over a small campaign world: panels,
// buttons, the party tints, the stars and the unknown portrait read back as pixels, and a screenshot of each under the build folder ("look-up-shots")
// for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <deque>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/campaign/CNewsItem.h"
#include "game/content/CForum.h"
#include "game/content/CState.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CAssetInfoEntry.h"
#include "game/screens/CAssetInfoWnd.h"
#include "game/screens/CCandidateDetailsWnd.h"
#include "game/screens/CStateDetailsWnd.h"
#include "game/map/CMapIconManager.h"
#include "game/scene/MapIconData.h"
#include "engine/ui/CCustomListBox.h"
#include "game/screens/CTVShowPopupWnd.h"
#include "game/screens/CWhyWnd.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameFlowServices.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/screens/CampaignScreenDraw.h"
#include "tests/support/TestPaths.h"

// Checks look-up windows by their pixels: a test creates one window under m_root, insists that it
// is Ready, gives it its subject through the world or its setters, shows it, calls Draw and then
// samples the picture. Pixels belong to the latest Draw, so a changed state needs another Draw
// before it can be checked. The renderer, the world and m_ohio come from CampaignScreenDraw and
// are started in the fixture's SetUp. The few functions defined ahead of the fixture satisfy the
// linker with empty bodies or null, zero and false results, so message boxes, the main window and
// set-up records play no part.
void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }
// Without the set-up screen no record can be read (the candidate details show the unknown portrait).
bool CCandidateDetailsWnd::ReadSetupRecord(uint8_t*, bool) { return false; }

namespace {

using namespace screendraw;

class LookUpDraw : public CampaignScreenDraw {
protected:
    void SetUp() override
    {
        // One list of string tables serves the whole fixture, so a window added to these tests
        // needs its table here too, including those of its row entries.
        StartScreens({"TVShowPopupWnd.str", "WhyWnd.str", "StateDetailsWnd.str", "Common.str", "IssueUtil.str",
                      "StateIssueListEntry.str", "AssetInfoWnd.str", "Asset.str", "HeadquartersWnd.str", "MainWnd.str",
                      "CandidateDetailsWnd.str", "NewCandidateWnd.str"},
                     "look-up-shots", 8, false);
        // A fatal failure inside StartScreens returns from that function only. Anything added to
        // this SetUp belongs after this check; the test body itself is skipped by the framework
        // after such a failure.
        if (HasFatalFailure()) return;
    }
};

TEST_F(LookUpDraw, TheTelevisionNoticePaintsItsPanelAndButtons)
{
    auto* tv = new CTVShowPopupWnd(m_root);
    // Stops the test here if the window did not load, because the checks below use its controls
    // without testing for null.
    ASSERT_TRUE(Ready(tv));
    CGameStatusNewsItem item;
    item.SetSubject("Running Mate Hits the Trail");
    item.SetStory("The campaign has reached its halfway mark.");
    tv->AddNewsItem(&item);
    tv->ShowNews();
    Draw("tv-show-news");
    ExpectPainted(tv->GetControl(CTVShowPopupWnd::kBackground));
    ExpectPainted(tv->GetControl(CTVShowPopupWnd::kYes));
    ExpectPainted(tv->GetControl(CTVShowPopupWnd::kNo));
    tv->Hide(0);
}

TEST_F(LookUpDraw, TheInvitationShowsTheForumsLogo)
{
    auto* forum = new CForum();
    forum->AddRef();
    forum->SetTag("CivicHour");
    forum->SetTitle("The Civic Hour");
    forum->SetLogo("CivicHour.png");
    GetWorld()->GetScenario()->AddForum(forum);
    // The slot names its forum by tag, so the text must equal the tag set above for the logo to be
    // found.
    GetWorld()->AddForumSlot("CivicHour", "", -1);
    auto* tv = new CTVShowPopupWnd(m_root);
    ASSERT_TRUE(Ready(tv));
    tv->Show();
    tv->ShowInvitation(0);
    Draw("tv-show-invitation");
    ExpectPainted(tv->GetControl(CTVShowPopupWnd::kYes));
    // The logo's screen is the forum's blue, unlike the panel around it.
    const MWin* logo = tv->GetControl(CTVShowPopupWnd::kPicture);
    const POINT at = logo->LocalToScreen(0, 0);
    // Both samples lie on the same row: one 40 pixels inside the logo's left edge, the other 6
    // pixels outside it on the panel.
    const uint32_t inside = PixelAt(at.x + 40, at.y + 70), panel = PixelAt(at.x - 6, at.y + 70);
    EXPECT_NE(inside, panel);
    // Blue is the lowest byte of a pixel, so this asks for more than 128 of 255.
    EXPECT_GT(inside & 0xFF, 0x80u) << std::hex << inside;   // blue
    tv->Hide(0);
}

TEST_F(LookUpDraw, TheWhyWindowPaintsItsExplanation)
{
    auto* why = new CWhyWnd(m_root);
    ASSERT_TRUE(Ready(why));
    m_ohio->SetAwareness(60.0f, 0);
    // The two sides get different values, 60 and 35, so that the window has a difference to
    // explain.
    m_ohio->SetAwareness(35.0f, 1);
    why->SetSubject(0, 0, 1);
    why->Show();
    Draw("why");
    ExpectPainted(why->GetControl(CWhyWnd::kTitle));
    ExpectPainted(why->GetControl(CWhyWnd::kDone));
    // The painted checks cover the title and the button only, so the explanation's text is tested
    // on its own.
    EXPECT_FALSE(why->GetExplanation().empty());
}

TEST_F(LookUpDraw, StateDetailsPaintTintsAndLitStars)
{
    auto* details = new CStateDetailsWnd(m_root);
    ASSERT_TRUE(Ready(details));
    EXPECT_TRUE(IsTexturePackLoaded(CStateDetailsWnd::kRowLayout)) << "the rows' pictures come with the window";
    // The block is read, changed in one field and written back, which keeps its other fields as
    // the world set them.
    classState::SideBlock block = m_ohio->GetSideBlock(0);
    block.structureType = 2;   // headquarters, level 2
    m_ohio->SetSideBlock(0, block);
    details->SetStateAndPlayer(0, 0);
    details->Show();
    Draw("state-details");
    ExpectPainted(details->GetControl(CStateDetailsWnd::kBackground));
    ExpectPainted(details->GetControl(CStateDetailsWnd::kDoneBtn));
    // The frames' tints are the parties' colours: party 0's frame and party 1's differ.
    const MWin* left = details->GetControl(CStateDetailsWnd::kLeftPartyFrame);
    const MWin* right = details->GetControl(CStateDetailsWnd::kRightPartyFrame);
    const POINT l = left->LocalToScreen(0, 0), r = right->LocalToScreen(0, 0);
    // One pixel in from the corner is enough to hit the frame itself and miss what it surrounds.
    EXPECT_NE(PixelAt(l.x + 1, l.y + 1), PixelAt(r.x + 1, r.y + 1));
    // Two lit stars and a dark one at level 2.
    auto centre = [&](int32_t control) {
        const MWin* star = details->GetControl(control);
        const POINT at = star->LocalToScreen(0, 0);
        // The middle of the star is sampled, where its own picture decides the colour and the
        // background does not.
        return PixelAt(at.x + star->GetWidth() / 2, at.y + star->GetHeight() / 2);
    };
    // The stars light from kHQStar3 downwards: at level 2, stars 3 and 2 match and star 1 differs.
    EXPECT_EQ(centre(CStateDetailsWnd::kHQStar3), centre(CStateDetailsWnd::kHQStar2));
    EXPECT_NE(centre(CStateDetailsWnd::kHQStar2), centre(CStateDetailsWnd::kHQStar1));
}

TEST_F(LookUpDraw, TheAssetsWindowTintsItsRowsInTheOwnersColour)
{
    auto* icons = new CMapIconManager();
    icons->AddRef();
    InstallMapIconManager(icons);
    MAP_ICON_DATA icon;
    // The id ties the two records together: AddAsset(1, 0) below refers to this icon by its number
    // 1.
    icon.iconId = 1;
    icon.iconType = 13;   // a first-party headquarters
    icon.stateIndex = 0;
    ASSERT_TRUE(icons->AddIcon(icon));
    ASSERT_TRUE(GetWorld()->AddAsset(1, 0));
    auto* assets = new CAssetInfoWnd(m_root);
    ASSERT_TRUE(Ready(assets));
    assets->SetPlayer(0);
    assets->Show();
    Draw("assets");
    ExpectPainted(assets->GetControl(CAssetInfoWnd::kBackground));
    ExpectPainted(assets->GetControl(CAssetInfoWnd::kDoneButton));
    ExpectPainted(assets->GetControl(CAssetInfoWnd::kActionButton));
    // A fatal check, because front() on an empty list is undefined.
    ASSERT_EQ(assets->GetList()->GetEntries().size(), 1u);
    const MWin* tint = assets->GetList()->GetEntries().front()->GetControl(CAssetInfoEntry::kTint);
    const POINT at = tint->LocalToScreen(0, 0);
    // The centre of the row's tint is sampled; shifting by 16 below brings red into the low byte
    // for the comparison with blue.
    const uint32_t pixel = PixelAt(at.x + tint->GetWidth() / 2, at.y + tint->GetHeight() / 2);
    EXPECT_GT(pixel & 0xFF, (pixel >> 16) & 0xFF) << std::hex << pixel;   // party 0's blue over red
    assets->Hide(0);
    // The clean-up runs backwards: the assets that name icons go first, then the global pointer to
    // the manager, and last the test's own reference. Releasing earlier could leave the global
    // pointing at a deleted manager.
    GetWorld()->ClearAssets();
    InstallMapIconManager(nullptr);
    icons->Release();
}

TEST_F(LookUpDraw, CandidateDetailsPaintTheirRowsAndTheUnknownPortrait)
{
    auto* details = new CCandidateDetailsWnd(m_root);
    ASSERT_TRUE(Ready(details));
    for (const char* rows : CCandidateDetailsWnd::kRowLayouts) EXPECT_TRUE(IsTexturePackLoaded(rows)) << rows;
    GetGame()->SetCampaignRunning(1);
    details->SetTab(0);
    details->Show();
    Draw("candidate-details");
    ExpectPainted(details->GetControl(CCandidateDetailsWnd::kDoneBtn));
    ExpectPainted(details->GetControl(CCandidateDetailsWnd::kCharacteristicsBtn));
    // The check is made on the panel that holds the standing control and not on the control
    // itself.
    ExpectPainted(details->GetControl(CCandidateDetailsWnd::kStanding)->GetParent());
    ASSERT_GE(details->GetList()->GetEntries().size(), 3u);
    ExpectPainted(details->GetList()->GetEntries().front());

    // Before the campaign, without a readable set-up record: the unknown portrait, a grey
    // silhouette on navy.
    GetGame()->SetCampaignRunning(0);
    // The window is hidden, given its tab again and shown again, so that it fills itself under the
    // changed campaign flag.
    details->Hide(0);
    details->SetTab(0);
    details->Show();
    Draw("candidate-details-unknown");
    const MWin* picture = details->GetControl(CCandidateDetailsWnd::kPicture);
    const POINT at = picture->LocalToScreen(0, 0);
    const uint32_t backdrop = PixelAt(at.x + 6, at.y + 6);
    // The bottom centre, 8 pixels above the edge, falls on the silhouette, while the sample near
    // the top left corner falls on the backdrop.
    const uint32_t body = PixelAt(at.x + picture->GetWidth() / 2, at.y + picture->GetHeight() - 8);
    EXPECT_GT(backdrop & 0xFF, (backdrop >> 16) & 0xFF) << std::hex << backdrop;   // navy: more blue than red
    // The shifts test blue, green and red in turn against 112. A grey such as 0x808080 passes,
    // while navy fails on its red.
    for (int shift : {0, 8, 16}) EXPECT_GT((body >> shift) & 0xFF, 0x70u) << std::hex << body;   // light grey
    details->Hide(0);
}

}   // namespace
