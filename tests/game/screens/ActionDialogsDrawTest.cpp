// The action dialogs drawn offscreen at 1280x720 from their shipped packs over a small campaign
// world: panels, buttons, the medium picture and the 3-D picture read back as pixels, and a
// screenshot of each under the build folder ("action-shots") for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <thread>
#include <tuple>
#include <cstdlib>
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
#include "game/content/MapFileXML.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "game/content/classCandidateFromFile.h"
#include "game/content/CState.h"
#include "game/screens/CBuildHeadquartersWnd.h"
#include "game/screens/CCampaignWnd.h"
#include "game/screens/CFundRaisingWnd.h"
#include "game/campaign/CHeadquartersMessageData.h"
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

// Pixels inside the control's frame (a border of 8 left out) that are not the preview scene's clear
// colour (0, 152, 202).
int NotClearColour(const std::vector<uint32_t>& pixels, MWin* view)
{
    const RECT r = view->GetScreenRect();
    int count = 0;
    for (int y = std::max<int>(r.top + 8, 0); y < std::min<int>(r.bottom - 8, kHeight); ++y)
        for (int x = std::max<int>(r.left + 8, 0); x < std::min<int>(r.right - 8, kWidth); ++x) {
            const uint32_t p = pixels[size_t(y) * kWidth + x];
            const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
            if (std::abs(red - 0) + std::abs(green - 152) + std::abs(blue - 202) > 40) ++count;
        }
    return count;
}

// Runs the device's task passes until the preview's model is loaded and in use; its size then.
bool ModelLoaded(CDrawManager* manager, ISceneNode* node, D3DXVECTOR3* size)
{
    auto* graphic = dynamic_cast<CGameObjectGraphic*>(node);
    if (!graphic) return false;
    for (int i = 0; i < 400; ++i) {
        manager->ExecuteTaskPass();
        graphic->Update(0.0f);
        CBoundBox box;
        if (!graphic->GetPendingMainBatch() && graphic->IsReady() && graphic->GetBounds(&box) && !box.IsEmpty()) {
            *size = box.GetMax() - box.GetMin();
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return false;
}

// The shipped ad and structure models, under the names the shipped scenarios give them, load into
// the previews (the model and effect folders and the animation manager as the game sets them up),
// each with its own size, and draw inside the view.
TEST_F(ActionDraw, TheAdAndHeadquartersModelsLoadIntoThePreviews)
{
    ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx"), S_OK);
    ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.x"), S_OK);
    ASSERT_EQ(InitializeAnimationManager(), S_OK);
    CScenario* scenario = GetWorld()->GetScenario();
    const char* const ads[] = {"AdPiece_Newspaper.x", "AdPiece_Radio.x", "AdPiece_TV.x"};
    for (int32_t k = 0; k < 3; ++k) scenario->SetAdModel(k, ads[k]);
    const char* const sizes[] = {"Small", "Mid", "Large"};
    for (int32_t line = 0; line < 3; ++line)
        for (int32_t size = 0; size < 3; ++size)
            scenario->SetStructureModel(3 * line + size + 1,
                                        ("HQ" + std::to_string(line + 1) + "_Default_" + sizes[size] + ".x").c_str());

    auto* ad = new CCreateAdWnd(m_root);
    ASSERT_TRUE(Ready(ad));
    ad->Initialize();
    ASSERT_TRUE(ad->SetPlayer(0));
    ad->Show();
    // Newspaper stand, radio mast, television set: each is the tallest of the three or not.
    const float heights[] = {10.0f, 20.0f, 14.0f};
    for (int32_t type = 0; type < 3; ++type) {
        SCOPED_TRACE(type);
        ad->SelectAdType(type);
        D3DXVECTOR3 size{};
        ASSERT_TRUE(ModelLoaded(m_manager, ad->GetPreview().GetGameObject(), &size));
        EXPECT_NEAR(size.y, heights[type], 0.01f);
        EXPECT_GT(size.x, 5.0f);
        Draw(type == 2 ? "create-ad-model" : "create-ad-model-other");
        EXPECT_GT(NotClearColour(m_pixels, ad->GetControl(CCreateAdWnd::kView)), 400);
    }
    ad->Hide(0);

    GetWorld()->BuildStructureDefinitions();
    auto* hq = new CHeadquartersWnd(m_root);
    ASSERT_TRUE(Ready(hq));
    hq->Initialize();
    // A level-1 headquarters shows level 2's model (two floors and wings), level 2 the large one.
    for (const auto& [type, height, width] : {std::tuple{1, 11.0f, 18.0f}, std::tuple{2, 23.0f, 18.0f}}) {
        SCOPED_TRACE(type);
        classState::SideBlock block = m_ohio->GetSideBlock(0);
        block.structureType = type;
        m_ohio->SetSideBlock(0, block);
        auto* payload = new CHeadquartersMessageData;
        payload->AddRef();
        payload->playerIndex = 0;
        hq->ReceiveMessageData(payload);
        hq->Show();
        D3DXVECTOR3 size{};
        ASSERT_TRUE(ModelLoaded(m_manager, hq->GetPreview().GetGameObject(), &size));
        EXPECT_NEAR(size.y, height, 0.01f);
        EXPECT_NEAR(size.x, width, 0.01f);
        Draw(type == 1 ? "headquarters-model" : "headquarters-model-large");
        EXPECT_GT(NotClearColour(m_pixels, hq->GetControl(CHeadquartersWnd::kView)), 400);
        hq->Close();
    }
    GetWorld()->ReleaseStructureDefinitions();
}

// With the map display of the USA map, the ad preview holds the map's graphic of the candidate's
// state and draws it inside the view.
TEST_F(ActionDraw, TheAdPreviewDrawsTheCandidatesStateFromTheMap)
{
    ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.fx"), S_OK);
    ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.x"), S_OK);
    ASSERT_EQ(InitializeAnimationManager(), S_OK);
    const std::filesystem::path here = std::filesystem::current_path();
    std::filesystem::current_path(bxtest::contentDir());
    CStateMap* usa = LoadMap("USA", true);
    std::filesystem::current_path(here);
    ASSERT_NE(usa, nullptr);
    ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
    for (int i = 0; i < 2000 && !CBXEffectManager::GetInstance()->IsReady(); ++i) {
        m_manager->ExecuteTaskPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_TRUE(CBXEffectManager::GetInstance()->IsReady());
    classWorld* world = GetWorld();
    world->SetStateMap(usa);
    auto* display = static_cast<CMapDisplay*>(CreateMapDisplay(m_root, nullptr, 40));
    display->SetSize(kWidth, kHeight);
    display->Show();
    display->UpdateDrawCoordinates();
    display->BuildScene();
    display->LoadMap();
    CMapGraphic* graphic = display->GetMapGraphic();
    ASSERT_NE(graphic, nullptr);
    graphic->SetTerrainTexture((bxtest::contentDir() / "Data/English/Maps/USA/Terrain/USATerrain.png").string().c_str());
    for (int i = 0; i < 4000 && (graphic->GetStateGraphicCount() != 51 || graphic->GetUnlitBatch()); ++i) {
        m_manager->ExecuteTaskPass();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    ASSERT_EQ(graphic->GetStateGraphicCount(), 51);
    graphic->Release();
    display->Hide(0);   // the dialog's view alone is looked at

    auto* ad = new CCreateAdWnd(m_root);
    ASSERT_TRUE(Ready(ad));
    ad->Initialize();
    ASSERT_TRUE(ad->SetPlayer(0));
    ad->Show();
    ad->SelectAdType(2);
    EXPECT_EQ(ad->GetPreview().GetStateIndex(), 0);
    Draw("create-ad-state");
    // The state's slab fills the bottom of the view, below the ad piece; without a map display
    // those rows are the clear colour.
    MWin* view = ad->GetControl(CCreateAdWnd::kView);
    const RECT r = view->GetScreenRect();
    int slab = 0, band = 0;
    for (int y = r.bottom - 8 - (r.bottom - r.top) / 8; y < r.bottom - 8; ++y)
        for (int x = r.left + 8; x < r.right - 8; ++x, ++band) {
            const uint32_t p = PixelAt(x, y);
            const int red = (p >> 16) & 0xFF, green = (p >> 8) & 0xFF, blue = p & 0xFF;
            slab += std::abs(red - 0) + std::abs(green - 152) + std::abs(blue - 202) > 40;
        }
    EXPECT_GT(slab, band / 2) << slab << " of " << band;
    ad->Hide(0);
    display->ReleaseScene();
    display->UnloadMap();
    m_root->DeleteAllChildren();
    world->SetStateMap(nullptr);
    usa->Release();
    CBXEffectManager::DestroyInstance();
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
