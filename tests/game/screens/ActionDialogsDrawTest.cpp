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
#include "tests/support/TestPaths.h"

void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

constexpr int kWidth = 1280, kHeight = 720;

struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

struct NoFlow : IGameFlowServices {
    void SetWorldActionMode(int32_t) override {}
};

class ActionDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&m_host);
        m_window = bx::d3d9::CreateSdlWindow("main screen", kWidth, kHeight, false);
        ASSERT_NE(m_window, nullptr);
        m_manager = new CDrawManager;
        SetDrawManager(m_manager);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(m_manager->InitializeDevice(m_window, kWidth, kHeight, &windowed, &multisample), S_OK);
        IRenderer* renderer = m_manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(m_manager->InitializeScreenSpaceEffect(effect), S_OK);
        effect->Release();
        renderer->Release();
        ASSERT_GT(m_manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
        ASSERT_EQ(CreateResourceManager(), S_OK);
        IKVPackManager* packs = nullptr;
        ASSERT_TRUE(CreatePackManager(&packs, true));
        SetGlobalPackManager(packs);
        ClearLayoutCache();
        ClearUserTypes();
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
        // The loose pictures (logos) as the game indexes them.
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"CreateAdWnd.str", "CampaignWnd.str", "FundRaisingWnd.str", "BuildHeadquartersWnd.str", "HeadquartersWnd.str", "StatDescriptionText.str", "ADTypeDesc.str", "Common.str", "IssueUtil.str", "Errors.str"})
            ASSERT_EQ(m_strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        standins::g_strings = &m_strings;

        SetGameFlowServices(&m_flow);
        CreateGame();
        InitializeWorld();
        classWorld* world = GetWorld();
        world->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        scenario->SetPartyColor(0, MapColor{0.15f, 0.30f, 0.85f, 1.0f});
        scenario->SetPartyColor(1, MapColor{0.85f, 0.15f, 0.15f, 1.0f});
        scenario->SetPartyColor(2, MapColor{0.55f, 0.35f, 0.70f, 1.0f});
        world->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        m_ohio = new TestState("Ohio", 1000, 40, 45, 15, 18);
        map->AddState(m_ohio);
        for (int i = 0; i < 8; ++i)
            map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 20 - i, static_cast<int16_t>(i % 5 - 2)))
                ->SetDisplay(("Issue " + std::to_string(i)).c_str());
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = m_defs.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetStamina(6);
            def.SetPoliticalParty(side);
            classPlayer* player = world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0);
            ASSERT_NE(player, nullptr);
            player->GetCandidate()->SetCurrentState(0);
        }
        world->SetCurrentWeek(3);
        world->SetLastWeek(20);

        m_root = new MWin(nullptr);
        m_root->SetSize(kWidth, kHeight);
        m_root->CreateDrawRoot();
    }
    void TearDown() override
    {
        m_manager->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();
        if (IDirect3DDevice9* device = m_manager->GetNativeDevice()) {
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
        }
        if (m_root) {
            m_root->DeleteAllChildren();
            m_root->ReleaseDrawRoot();
            delete m_root;
        }
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        if (classWorld* world = GetWorld()) {
            // The world's scenario and map are not let go by deleting the world.
            world->ResetCampaign();
            world->SetScenario(nullptr);
            world->SetStateMap(nullptr);
        }
        DeleteWorld();
        DestroyGame();
        SetGameFlowServices(nullptr);
        standins::g_strings = nullptr;
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        delete m_manager;
        bx::d3d9::DestroySdlWindow(m_window);
        MWin::SetWindowHost(nullptr);
    }

    // A few frames of the window tree (pictures load meanwhile), read back and written as a
    // screenshot under the name.
    void Draw(const char* shot)
    {
        for (int i = 0; i < 4; ++i) {
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            top->AddRef();
            m_root->BuildDrawTree(top);
            m_manager->SetRootNode(top);
            top->Release();
            m_manager->ClearTarget(0);
            ASSERT_EQ(m_manager->RenderFrame(), S_OK);
        }
        m_pixels.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = m_manager->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        m_pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
            const std::filesystem::path dir = std::filesystem::current_path() / "action-shots";
            std::filesystem::create_directories(dir);
            const std::string file = (dir / (std::string(shot) + ".png")).string();
            EXPECT_EQ(D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_PNG, copy, nullptr, nullptr), D3D_OK) << file;
        }
        copy->Release();
        target->Release();
    }
    // How many pixels of the control's on-screen rectangle are not the cleared background.
    int Painted(const MWin* control) const
    {
        const POINT at = control->LocalToScreen(0, 0);
        int n = 0;
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                n += m_pixels[size_t(y) * kWidth + x] != 0;
        return n;
    }

    // Shows the window from its shipped pack; false when it cannot.
    bool Ready(classEditFieldWin* window)
    {
        window->LoadLayout();
        return window->HasRecords() && window->IsReady();
    }
    // Most of the window is painted.
    void ExpectPainted(const MWin* window)
    {
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->IsHiddenInTree());
        EXPECT_GT(Painted(window), window->GetWidth() * window->GetHeight() / 2) << window->GetName();
    }
    uint32_t PixelAt(int x, int y) const { return m_pixels[size_t(y) * kWidth + x]; }

    Host m_host;
    HWND m_window = nullptr;
    CDrawManager* m_manager = nullptr;
    MWin* m_root = nullptr;
    StringTableManager m_strings;
    NoFlow m_flow;
    std::deque<classCandidateFromFile> m_defs;
    std::vector<uint32_t> m_pixels;
    TestState* m_ohio = nullptr;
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
    payload->playerIndex = 0;
    hq->ReceiveMessageData(payload);   // the window's reference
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
