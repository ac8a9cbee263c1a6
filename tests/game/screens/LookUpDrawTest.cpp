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
#include "tests/support/TestPaths.h"

void CMessageBox::QueueMessage(HWND, const char*, const char*, uint32_t, uint32_t, uint32_t, uint32_t) {}
void HideAllGameWindows() {}
HWND GetMainWindowHandle() { return nullptr; }
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }
// Without the set-up screen no record can be read (the candidate details show the unknown portrait).
bool CCandidateDetailsWnd::ReadSetupRecord(uint8_t*, bool) { return false; }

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

class LookUpDraw : public ::testing::Test {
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
        for (const char* table : {"TVShowPopupWnd.str", "WhyWnd.str", "StateDetailsWnd.str", "Common.str", "IssueUtil.str",
                                  "StateIssueListEntry.str", "AssetInfoWnd.str", "Asset.str", "HeadquartersWnd.str", "MainWnd.str",
                                  "CandidateDetailsWnd.str", "NewCandidateWnd.str"})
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
            map->AddIssue(new TestIssue(("ISSUE" + std::to_string(i)).c_str(), false, 20 - i, static_cast<int16_t>(i % 5 - 2)));
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = m_defs.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetStamina(6);
            def.SetPoliticalParty(side);
            ASSERT_NE(world->CreatePlayer(side, &def, nullptr, nullptr, nullptr, 0), nullptr);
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
            const std::filesystem::path dir = std::filesystem::current_path() / "look-up-shots";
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

TEST_F(LookUpDraw, TheTelevisionNoticePaintsItsPanelAndButtons)
{
    auto* tv = new CTVShowPopupWnd(m_root);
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
    const uint32_t inside = PixelAt(at.x + 40, at.y + 70), panel = PixelAt(at.x - 6, at.y + 70);
    EXPECT_NE(inside, panel);
    EXPECT_GT(inside & 0xFF, 0x80u) << std::hex << inside;   // blue
    tv->Hide(0);
}

TEST_F(LookUpDraw, TheWhyWindowPaintsItsExplanation)
{
    auto* why = new CWhyWnd(m_root);
    ASSERT_TRUE(Ready(why));
    m_ohio->SetAwareness(60.0f, 0);
    m_ohio->SetAwareness(35.0f, 1);
    why->SetSubject(0, 0, 1);
    why->Show();
    Draw("why");
    ExpectPainted(why->GetControl(CWhyWnd::kTitle));
    ExpectPainted(why->GetControl(CWhyWnd::kDone));
    EXPECT_FALSE(why->GetExplanation().empty());
}

TEST_F(LookUpDraw, StateDetailsPaintTintsAndLitStars)
{
    auto* details = new CStateDetailsWnd(m_root);
    ASSERT_TRUE(Ready(details));
    EXPECT_TRUE(IsTexturePackLoaded(CStateDetailsWnd::kRowLayout)) << "the rows' pictures come with the window";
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
    EXPECT_NE(PixelAt(l.x + 1, l.y + 1), PixelAt(r.x + 1, r.y + 1));
    // Two lit stars and a dark one at level 2.
    auto centre = [&](int32_t control) {
        const MWin* star = details->GetControl(control);
        const POINT at = star->LocalToScreen(0, 0);
        return PixelAt(at.x + star->GetWidth() / 2, at.y + star->GetHeight() / 2);
    };
    EXPECT_EQ(centre(CStateDetailsWnd::kHQStar3), centre(CStateDetailsWnd::kHQStar2));
    EXPECT_NE(centre(CStateDetailsWnd::kHQStar2), centre(CStateDetailsWnd::kHQStar1));
}

TEST_F(LookUpDraw, TheAssetsWindowTintsItsRowsInTheOwnersColour)
{
    auto* icons = new CMapIconManager();
    icons->AddRef();
    InstallMapIconManager(icons);
    MAP_ICON_DATA icon;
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
    ASSERT_EQ(assets->GetList()->GetEntries().size(), 1u);
    const MWin* tint = assets->GetList()->GetEntries().front()->GetControl(CAssetInfoEntry::kTint);
    const POINT at = tint->LocalToScreen(0, 0);
    const uint32_t pixel = PixelAt(at.x + tint->GetWidth() / 2, at.y + tint->GetHeight() / 2);
    EXPECT_GT(pixel & 0xFF, (pixel >> 16) & 0xFF) << std::hex << pixel;   // party 0's blue over red
    assets->Hide(0);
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
    ExpectPainted(details->GetControl(CCandidateDetailsWnd::kStanding)->GetParent());
    ASSERT_GE(details->GetList()->GetEntries().size(), 3u);
    ExpectPainted(details->GetList()->GetEntries().front());

    // Before the campaign, without a readable set-up record: the unknown portrait, a grey
    // silhouette on navy.
    GetGame()->SetCampaignRunning(0);
    details->Hide(0);
    details->SetTab(0);
    details->Show();
    Draw("candidate-details-unknown");
    const MWin* picture = details->GetControl(CCandidateDetailsWnd::kPicture);
    const POINT at = picture->LocalToScreen(0, 0);
    const uint32_t backdrop = PixelAt(at.x + 6, at.y + 6);
    const uint32_t body = PixelAt(at.x + picture->GetWidth() / 2, at.y + picture->GetHeight() - 8);
    EXPECT_GT(backdrop & 0xFF, (backdrop >> 16) & 0xFF) << std::hex << backdrop;   // navy: more blue than red
    for (int shift : {0, 8, 16}) EXPECT_GT((body >> shift) & 0xFF, 0x70u) << std::hex << body;   // light grey
    details->Hide(0);
}

}   // namespace
