// The action dialogs drawn offscreen at 1280x720 from their shipped packs over a small campaign
// world: panels, buttons, the medium picture and the 3-D picture read back as pixels, and a
// screenshot of each under the build folder ("action-shots") for review.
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
#include "game/content/CState.h"
#include "game/screens/CBuildHeadquartersWnd.h"
#include "game/screens/CCampaignWnd.h"
#include "game/screens/CFundRaisingWnd.h"
#include "game/screens/CHeadquartersMessageData.h"
#include "game/screens/CHeadquartersWnd.h"
#include "game/screens/CCreateAdWnd.h"
#include "game/candidate/CCandidateScene.h"
#include "game/screens/CMessageBox.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/campaign/classCandidate.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameFlowServices.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/screens/CampaignScreenDraw.h"
#include "tests/support/TestPaths.h"

void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

using namespace screendraw;

class ActionDraw : public CampaignScreenDraw {
protected:
    void SetUp() override
    {
        StartScreens({"CreateAdWnd.str", "CampaignWnd.str", "FundRaisingWnd.str", "BuildHeadquartersWnd.str", "HeadquartersWnd.str",
                      "StatDescriptionText.str", "ADTypeDesc.str", "Common.str", "IssueUtil.str", "Errors.str"},
                     "action-shots", 8, true);
        if (HasFatalFailure()) return;
        // The dialogs act where the candidate stands.
        for (int32_t side = 0; side < 2; ++side) GetWorld()->GetPlayer(side)->GetCandidate()->SetCurrentState(0);
    }
};

TEST_F(ActionDraw, TheAdDialogPaintsItsPanelButtonsMediumAndPicture)
{
    auto* ad = new CCreateAdWnd(m_root);
    ASSERT_TRUE(Ready(ad));
    ad->Initialize();
    ASSERT_TRUE(ad->SetPlayer(0));
    ad->Show();
    ad->SelectAdType(2);
    Draw("create-ad");
    ExpectPainted(ad->GetControl(CCreateAdWnd::kBackground));
    ExpectPainted(ad->GetControl(CCreateAdWnd::kCreateButton));
    ExpectPainted(ad->GetControl(CCreateAdWnd::kBackButton));
    ExpectPainted(ad->GetControl(CCreateAdWnd::kAdTypePicture));
    ExpectPainted(ad->GetControl(CCreateAdWnd::kView));
    // The television picture's screen is light blue, unlike the navy panel beside it.
    const MWin* medium = ad->GetControl(CCreateAdWnd::kAdTypePicture);
    const POINT at = medium->LocalToScreen(0, 0);
    const uint32_t screen = PixelAt(at.x + 32, at.y + 28);
    EXPECT_GT(screen & 0xFF, 0xA0u) << std::hex << screen;
    ad->Hide(0);
}

TEST_F(ActionDraw, TheSpeechDialogPaintsItsPanelButtonsAndStage)
{
    auto* speech = new CCampaignWnd(m_root);
    ASSERT_TRUE(Ready(speech));
    speech->Initialize();
    ASSERT_TRUE(speech->SetPlayer(0));
    speech->Show();
    Draw("campaign");
    ExpectPainted(speech->GetControl(CCampaignWnd::kBackground));
    ExpectPainted(speech->GetControl(CCampaignWnd::kSpeechButton));
    // The shared stage is held and shown in the view while the dialog is open.
    EXPECT_NE(speech->GetStage(), nullptr);
    EXPECT_FALSE(speech->GetControl(CCampaignWnd::kView)->IsHiddenInTree());
    speech->Close();
    EXPECT_EQ(speech->GetStage(), nullptr);
    ReleaseCandidateScenes();
}

TEST_F(ActionDraw, TheFundRaisingDialogPaintsItsPanelAndButtons)
{
    auto* fund = new CFundRaisingWnd(m_root);
    ASSERT_TRUE(Ready(fund));
    fund->Initialize();
    ASSERT_TRUE(fund->SetPlayer(0));
    fund->Show();
    fund->Begin();
    Draw("fund-raising");
    ExpectPainted(fund->GetControl(CFundRaisingWnd::kBackground));
    ExpectPainted(fund->GetControl(CFundRaisingWnd::kOkButton));
    fund->Close();
    ReleaseCandidateScenes();
}

TEST_F(ActionDraw, TheBuildDialogPaintsItsThreeKindsAndIcons)
{
    GetWorld()->BuildStructureDefinitions();
    auto* build = new CBuildHeadquartersWnd(m_root);
    ASSERT_TRUE(Ready(build));
    build->Initialize();
    build->SetPlayer(0);
    build->Show();
    Draw("build-headquarters");
    ExpectPainted(build->GetControl(CBuildHeadquartersWnd::kScreenBack));
    ExpectPainted(build->GetControl(CBuildHeadquartersWnd::kBuildButton));
    for (int32_t view : {CBuildHeadquartersWnd::kTypePicture1, CBuildHeadquartersWnd::kTypePicture2,
                         CBuildHeadquartersWnd::kTypePicture3})
        ExpectPainted(build->GetControl(view));
    ExpectPainted(build->GetControl(CBuildHeadquartersWnd::kIcon1));
    // The level icon's stars are gold, unlike the navy panel.
    const MWin* icon = build->GetControl(CBuildHeadquartersWnd::kIcon1);
    const POINT at = icon->LocalToScreen(0, 0);
    const uint32_t star = PixelAt(at.x + icon->GetWidth() / 2, at.y + icon->GetHeight() * 42 / 48);
    EXPECT_GT((star >> 16) & 0xFF, 0xC0u) << std::hex << star;
    build->Close();
    GetWorld()->ReleaseStructureDefinitions();
}

TEST_F(ActionDraw, TheHeadquartersDialogPaintsItsPanelStarsAndPicture)
{
    GetWorld()->BuildStructureDefinitions();
    classState::SideBlock block = m_ohio->GetSideBlock(0);
    block.structureType = 5;   // a consulting office, level 2
    m_ohio->SetSideBlock(0, block);
    auto* hq = new CHeadquartersWnd(m_root);
    ASSERT_TRUE(Ready(hq));
    hq->Initialize();
    auto* payload = new CHeadquartersMessageData;
    payload->AddRef();   // the window's reference, let go when it has read the payload
    payload->playerIndex = 0;
    hq->ReceiveMessageData(payload);
    hq->Show();
    Draw("headquarters");
    ExpectPainted(hq->GetControl(CHeadquartersWnd::kBackground));
    ExpectPainted(hq->GetControl(CHeadquartersWnd::kUpgradeButton));
    ExpectPainted(hq->GetControl(CHeadquartersWnd::kView));
    // Three stars at level 3 shown (the upgrade's): the third is lit like the first.
    auto centre = [&](int32_t control) {
        const MWin* star = hq->GetControl(control);
        const POINT at = star->LocalToScreen(0, 0);
        return PixelAt(at.x + star->GetWidth() / 2, at.y + star->GetHeight() / 2);
    };
    EXPECT_EQ(centre(CHeadquartersWnd::kStar3), centre(CHeadquartersWnd::kStar1));
    hq->Close();
    GetWorld()->ReleaseStructureDefinitions();
}

}   // namespace
