// The main in-game screen drawn offscreen at 1280x720 from its shipped pack over a small campaign
// world: its buttons paint over the cleared frame (the map display itself is not made
// here, so the map area stays clear), the activist announcement, chat balloons, cards and
// colour rows draw from theirs, and a screenshot per case is written under the build folder
// ("main-screen-shots") for review.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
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
#include "engine/ui/CCustomListBox.h"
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
#include "game/map/CEdgeScroll.h"
#include "game/content/InterestGroup.h"
#include "game/map/MapIconKinds.h"
#include "game/screens/CActivistCardEntryWnd.h"
#include "game/screens/CAnnounceActivistWnd.h"
#include "game/screens/CChatBalloonWnd.h"
#include "game/screens/CColorSelectEntryWnd.h"
#include "game/shell/GameScreens.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/CMessageBox.h"
#include "game/screens/CTickerWnd.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameFlowServices.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "platform/win32/Windows.h"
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

class MainScreenDraw : public ::testing::Test {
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
        // The loose pictures (portraits, badges, icons) as the game indexes them.
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        RegisterUserType("EdgeScroll", CreateEdgeScroll);
        RegisterUserType(CTickerWnd::TypeName(), CTickerWnd::CreateFromLayout);
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table :
             {"MainWnd.str", "Common.str", "IssueUtil.str", "StateIssueListEntry.str", "AnnounceActivistWnd.str"})
            ASSERT_EQ(m_strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        standins::g_strings = &m_strings;

        SetGameFlowServices(&m_flow);
        CreateGame();
        InitializeWorld();
        classWorld* world = GetWorld();
        world->ResetCampaign();
        auto* scenario = new CScenario();
        scenario->AddRef();
        auto* steel = new CSpecialInterest();
        steel->AddRef();
        steel->SetTag("Steel");
        steel->SetTitle("Steel and Rail");
        steel->SetDescription("The mills and the yards.");
        steel->SetImage("gfx/Endorsements/SteelAndRail.png");
        steel->SetHolder(0);
        scenario->Endorsements()["Steel"] = steel;
        world->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        map->AddState(new TestState("Ohio", 1000, 40, 40, 20, 18));
        map->AddIssue(new TestIssue("TAXES", false, 9, 7));
        world->SetStateMap(map);
        for (int32_t side = 0; side < 2; ++side) {
            classCandidateFromFile& def = m_defs.emplace_back();
            def.SetKey(side ? "Righty" : "Lefty");
            def.SetFirstName(side ? "Rita" : "Leo");
            def.SetLastName(side ? "Right" : "Left");
            def.SetStamina(6);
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
            const std::filesystem::path dir = std::filesystem::current_path() / "main-screen-shots";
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

    // How many pixels of the control's rectangle have a channel above the limit (a light
    // picture over the navy panels).
    int Light(const MWin* control, uint32_t limit) const
    {
        const POINT at = control->LocalToScreen(0, 0);
        int n = 0;
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x) {
                const uint32_t p = m_pixels[size_t(y) * kWidth + x];
                n += ((p >> 16) & 0xFF) > limit || ((p >> 8) & 0xFF) > limit;
            }
        return n;
    }
    // How many pixels of the control's rectangle, less a margin, are darker than the channel limit.
    int Dark(const MWin* control, int margin, uint32_t limit) const
    {
        const POINT at = control->LocalToScreen(0, 0);
        int n = 0;
        for (int y = std::max<int>(0, at.y + margin); y < std::min<int>(kHeight, at.y + control->GetHeight() - margin); ++y)
            for (int x = std::max<int>(0, at.x + margin); x < std::min<int>(kWidth, at.x + control->GetWidth() - margin); ++x) {
                const uint32_t p = m_pixels[size_t(y) * kWidth + x];
                n += ((p >> 16) & 0xFF) < limit && ((p >> 8) & 0xFF) < limit && (p & 0xFF) < limit;
            }
        return n;
    }
    // The mean colour (r, g, b) of the control's middle quarter.
    std::array<int, 3> Mean(const MWin* control) const
    {
        const POINT at = control->LocalToScreen(0, 0);
        long sum[3] = {0, 0, 0}, n = 0;
        for (int y = at.y + control->GetHeight() * 3 / 8; y < at.y + control->GetHeight() * 5 / 8; ++y)
            for (int x = at.x + control->GetWidth() * 3 / 8; x < at.x + control->GetWidth() * 5 / 8; ++x) {
                const uint32_t p = m_pixels[size_t(y) * kWidth + x];
                sum[0] += (p >> 16) & 0xFF, sum[1] += (p >> 8) & 0xFF, sum[2] += p & 0xFF, ++n;
            }
        if (!n) return {0, 0, 0};
        return {int(sum[0] / n), int(sum[1] / n), int(sum[2] / n)};
    }

    // Draws the screen from its shipped pack, shown over the small world; null when it cannot.
    CMainWnd* DrawScreen(const char* shot)
    {
        auto* main = new CMainWnd(m_root);
        main->LoadLayout();
        if (!main->HasRecords()) return nullptr;
        main->Show();
        if (!main->IsInitialized()) return nullptr;
        Draw(shot);
        return main;
    }
    // Most of the named window is painted.
    void ExpectPainted(CMainWnd* main, const char* name)
    {
        MWin* window = main->FindByName(name);
        ASSERT_NE(window, nullptr) << name;
        ASSERT_FALSE(window->IsHiddenInTree()) << name;
        EXPECT_GT(Painted(window), window->GetWidth() * window->GetHeight() / 2) << name;
    }

    Host m_host;
    HWND m_window = nullptr;
    CDrawManager* m_manager = nullptr;
    MWin* m_root = nullptr;
    StringTableManager m_strings;
    NoFlow m_flow;
    std::deque<classCandidateFromFile> m_defs;
    std::vector<uint32_t> m_pixels;
};

TEST_F(MainScreenDraw, ButtonsPaintOverTheClearedFrame)
{
    CMainWnd* main = DrawScreen("main-screen");
    ASSERT_NE(main, nullptr);
    for (int32_t index : {CMainWnd::kViewButton1, CMainWnd::kViewButton5, CMainWnd::kPollsButton, CMainWnd::kMenuButton,
                          CMainWnd::kCandidateButton, CMainWnd::kAssetsButton, CMainWnd::kStateDetailsButton})
        ExpectPainted(main, CMainWnd::kControlNames[index]);
}

// The panels behind the info bar, the candidate, state and selection readouts and the action
// buttons draw their layout picture.
TEST_F(MainScreenDraw, PanelsPaintOverTheClearedFrame)
{
    CMainWnd* main = DrawScreen("main-screen-panels");
    ASSERT_NE(main, nullptr);
    for (const char* panel : {"Infobar_Back", "Candidate_Back", "State_Back", "Selected_Back", "Action_Back"}) {
        ExpectPainted(main, panel);
        // A click on the panel stays with it rather than passing to the map under it.
        MWin* window = main->FindByName(panel);
        const POINT at = window->LocalToScreen(window->GetWidth() - 2, window->GetHeight() - 2);
        EXPECT_EQ(main->FindWindowAt(at), window) << panel;
    }
}

// At 1280x720 every shown control lies inside the screen, the large panels and the turn button
// do not overlap, and the ones at the right and bottom edges paint where they are.
TEST_F(MainScreenDraw, LayoutHoldsAtTheWideScreen)
{
    CMainWnd* main = DrawScreen("main-screen-wide");
    ASSERT_NE(main, nullptr);
    for (int32_t index = 0; index < CMainWnd::kControlCount; ++index) {
        MWin* control = main->GetControl(index);
        if (!control || control->IsHiddenInTree()) continue;
        const POINT at = control->LocalToScreen(0, 0);
        EXPECT_GE(at.x, 0) << CMainWnd::kControlNames[index];
        EXPECT_GE(at.y, 0) << CMainWnd::kControlNames[index];
        EXPECT_LE(at.x + control->GetWidth(), kWidth) << CMainWnd::kControlNames[index];
        EXPECT_LE(at.y + control->GetHeight(), kHeight) << CMainWnd::kControlNames[index];
    }
    const char* blocks[] = {"Infobar_Back", "Candidate_Back", "Main_Cards_List_Back", "Selected_Back",
                            "State_Back",   "Action_Back",    "Turn_Button",          "Turn_Counter_Back"};
    std::vector<RECT> rects;
    for (const char* name : blocks) {
        MWin* window = main->FindByName(name);
        ASSERT_NE(window, nullptr) << name;
        const POINT at = window->LocalToScreen(0, 0);
        rects.push_back(RECT{at.x, at.y, at.x + window->GetWidth(), at.y + window->GetHeight()});
    }
    for (size_t a = 0; a < rects.size(); ++a)
        for (size_t b = a + 1; b < rects.size(); ++b) {
            const bool apart = rects[a].right <= rects[b].left || rects[b].right <= rects[a].left ||
                               rects[a].bottom <= rects[b].top || rects[b].bottom <= rects[a].top;
            EXPECT_TRUE(apart) << blocks[a] << " overlaps " << blocks[b];
        }
    for (const char* name : {"State_Back", "Selected_Back", "Turn_Button", "Menu_Button"}) ExpectPainted(main, name);
    // The panels reach the right and bottom edges of the wide screen (not placed for 1024x768).
    EXPECT_GT(rects[4].right, kWidth - 16);
    EXPECT_GT(rects[3].bottom, kHeight - 16);
}

// Choosing an activist card in the shipped screen's card list asks for its map icon (1527 with
// the icon's id).
TEST_F(MainScreenDraw, ChoosingACardSelectsItsIcon)
{
    auto* main = new CMainWnd(m_root);
    main->LoadLayout();
    ASSERT_TRUE(main->HasRecords());
    main->Show();
    ASSERT_TRUE(main->IsInitialized());
    auto* list = dynamic_cast<CCustomListBox*>(main->GetControl(CMainWnd::kCardsList));
    ASSERT_NE(list, nullptr);
    auto* card = new CActivistCardEntryWnd(list);
    card->SetCard(40, 1, "", 4711);
    list->AddEntry(card, 0, 1);
    MSG msg{};
    while (PeekMessageA(&msg, nullptr, 1527, 1527, PM_REMOVE)) {
    }
    list->SelectEntry(card, 1);
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 1527, 1527, PM_REMOVE));
    EXPECT_EQ(msg.wParam, WPARAM(4711));
}

// The activist announcement, both chat balloons, an activist card and a colour row drawn from
// their shipped packs over the main screen: each paints its pictures, the balloon shows its
// line, and the row's swatch takes its colour ("in-game-windows.png").
TEST_F(MainScreenDraw, ActivistAndChatWindowsDrawFromTheirPacks)
{
    auto* main = new CMainWnd(m_root);
    main->LoadLayout();
    ASSERT_TRUE(main->HasRecords());
    main->Show();
    ASSERT_TRUE(main->IsInitialized());
    auto* dem = dynamic_cast<CChatBalloonWnd*>(CreateChatBalloonWnd(main, "DemChatBalloon"));
    auto* rep = dynamic_cast<CChatBalloonWnd*>(CreateChatBalloonWnd(main, "RepChatBalloon"));
    ASSERT_TRUE(dem && rep);
    ShowReceivedChat(0, "Good luck out there");
    ShowReceivedChat(1, "See you in Ohio");

    auto* announce = new CAnnounceActivistWnd(m_root);
    announce->Hide(0);
    announce->LoadLayout();
    ASSERT_TRUE(announce->IsReady());
    announce->ShowEndorsement(0, "Steel");
    ASSERT_FALSE(announce->IsHiddenInTree());
    EXPECT_NE(announce->GetBody().find("Leo Left"), std::string::npos) << announce->GetBody();

    auto* list = dynamic_cast<CCustomListBox*>(main->GetControl(CMainWnd::kCardsList));
    ASSERT_NE(list, nullptr);
    auto* card = new CActivistCardEntryWnd(list);
    card->SetCard(5, 2, GetMapIconImagePath(classWorld::GetActivistIconType(5, 0), true).c_str(), 1);
    list->AddEntry(card, 0, 1);

    auto* row = new CColorSelectEntryWnd(list);
    row->SetColor(0xFFD02020u);
    list->AddEntry(row, 0, 1);

    Draw("in-game-windows");
    for (MWin* window : {announce->GetControl(CAnnounceActivistWnd::kBackground), announce->GetControl(CAnnounceActivistWnd::kDone),
                         static_cast<MWin*>(dem), static_cast<MWin*>(rep)}) {
        ASSERT_NE(window, nullptr);
        EXPECT_GT(Painted(window), window->GetWidth() * window->GetHeight() / 2) << window->GetName();
    }
    // The badge and the card's icon draw over the navy panels.
    for (MWin* picture : {announce->GetControl(CAnnounceActivistWnd::kPicture), card->GetControl(CActivistCardEntryWnd::kImage)})
        EXPECT_GT(Light(picture, 150), picture->GetWidth() * picture->GetHeight() / 8) << picture->GetName();
    // Each line is drawn in dark letters inside its light balloon.
    for (CChatBalloonWnd* balloon : {dem, rep}) {
        MWin* text = balloon->FindByName(balloon == dem ? "DemChatBalloon_Text" : "RepChatBalloon_Text");
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(text->GetText(), balloon->GetText());
        EXPECT_GT(Dark(text, 0, 90), 40) << balloon->GetName();
    }
    // The row's swatch is the colour it was given.
    const std::array<int, 3> swatch = Mean(row->GetControl(CColorSelectEntryWnd::kTint));
    EXPECT_GT(swatch[0], 150);
    EXPECT_LT(swatch[1], 80);
    EXPECT_LT(swatch[2], 80);
}

// A ticker line enters at the ticker's right edge and moves left at 100 pixels a second in the
// read-back pixels ("main-screen-ticker.png").
TEST_F(MainScreenDraw, TickerTextMovesLeftOnScreen)
{
    CMainWnd* main = DrawScreen("main-screen-ticker-empty");
    ASSERT_NE(main, nullptr);
    CTickerWnd* ticker = GetTickerWnd();
    ASSERT_NE(ticker, nullptr);
    ASSERT_FALSE(ticker->IsHiddenInTree());
    const std::vector<uint32_t> empty = m_pixels;
    // The leftmost column of the ticker that differs from the empty frame, -1 for none.
    auto leftmost = [&]() {
        const POINT at = ticker->LocalToScreen(0, 0);
        for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + ticker->GetWidth()); ++x)
            for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + ticker->GetHeight()); ++y)
                if (m_pixels[size_t(y) * kWidth + x] != empty[size_t(y) * kWidth + x]) return x;
        return -1;
    };
    AddTickerText("Week 3: the campaign reaches Ohio");
    const uint32_t frame = MWinMsg::Word(MWinMsg::FrameUpdate);
    ticker->HandleEvent(ticker, frame, 1500, 0);
    Draw("main-screen-ticker");
    const int first = leftmost();
    ASSERT_GE(first, 0);
    const POINT at = ticker->LocalToScreen(0, 0);
    EXPECT_NEAR(first, at.x + ticker->GetWidth() - 150, 4);
    ticker->HandleEvent(ticker, frame, 500, 0);
    Draw("main-screen-ticker-later");
    EXPECT_NEAR(first - leftmost(), 50, 2);
}

// A button wider than its picture stretches the picture's middle and keeps both borders: the
// picture is symmetric, so a column just inside the left border matches its mirror on the right.
TEST_F(MainScreenDraw, WideButtonsStretchTheirMiddle)
{
    CMainWnd* main = DrawScreen("main-screen-buttons");
    ASSERT_NE(main, nullptr);
    for (int32_t control : {CMainWnd::kPollsButton, CMainWnd::kNewsButton, CMainWnd::kMenuButton,
                            CMainWnd::kAssetsButton, CMainWnd::kCandidateButton, CMainWnd::kStateDetailsButton}) {
        MWin* button = main->GetControl(control);
        ASSERT_NE(button, nullptr) << control;
        ASSERT_GT(button->GetWidth(), 80) << button->GetName();
        const POINT at = button->LocalToScreen(0, 0);
        int differ = 0;
        for (int inset = 7; inset <= 12; ++inset)
            for (int y = at.y; y < at.y + button->GetHeight(); ++y) {
                const int left = at.x + inset, right = at.x + button->GetWidth() - 1 - inset;
                if (m_pixels[size_t(y) * kWidth + left] != m_pixels[size_t(y) * kWidth + right]) ++differ;
            }
        EXPECT_EQ(differ, 0) << button->GetName();
    }
}

// Each map-view button shows its own sign: no two of the five draw alike, and each has white
// pixels inside its border.
TEST_F(MainScreenDraw, ViewButtonsShowTheirOwnSigns)
{
    CMainWnd* main = DrawScreen("main-screen-view-buttons");
    ASSERT_NE(main, nullptr);
    std::vector<std::vector<uint32_t>> faces;
    for (int32_t control : {CMainWnd::kViewButton1, CMainWnd::kViewButton2, CMainWnd::kViewButton3,
                            CMainWnd::kViewButton4, CMainWnd::kViewButton5}) {
        MWin* button = main->GetControl(control);
        ASSERT_NE(button, nullptr) << control;
        const POINT at = button->LocalToScreen(0, 0);
        std::vector<uint32_t> face;
        int white = 0;
        for (int y = at.y + 7; y < at.y + button->GetHeight() - 7; ++y)
            for (int x = at.x + 7; x < at.x + button->GetWidth() - 7; ++x) {
                const uint32_t c = m_pixels[size_t(y) * kWidth + x];
                face.push_back(c);
                white += ((c >> 16) & 0xFF) > 200 && ((c >> 8) & 0xFF) > 200 && (c & 0xFF) > 200;
            }
        EXPECT_GT(white, 8) << button->GetName();
        for (const auto& other : faces) EXPECT_NE(face, other) << button->GetName();
        faces.push_back(std::move(face));
    }
}

// The panels keep their thin gold border at every size: a few pixels in from each edge, halfway
// along, the panel's inside shows, as in the middle of that row or column.
TEST_F(MainScreenDraw, PanelBordersStayThinAtEverySize)
{
    CMainWnd* main = DrawScreen("main-screen-borders");
    ASSERT_NE(main, nullptr);
    auto at = [&](int x, int y) { return m_pixels[size_t(y) * kWidth + x]; };
    for (const char* name : {"Infobar_Back", "Candidate_Back", "State_Back", "Selected_Back", "Action_Back"}) {
        MWin* frame = main->FindByName(name);
        ASSERT_NE(frame, nullptr) << name;
        const POINT corner = frame->LocalToScreen(0, 0);
        const int left = corner.x, top = corner.y, right = left + frame->GetWidth() - 1,
                  bottom = top + frame->GetHeight() - 1, midX = (left + right) / 2, midY = (top + bottom) / 2;
        // Inside the border on the left and right of the middle row: the colour a little further in.
        auto near = [](uint32_t a, uint32_t b) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF)) > 6) return false;
            return true;
        };
        auto navy = [](uint32_t c) { return (c & 0xFF) > ((c >> 16) & 0xFF); };
        EXPECT_TRUE(near(at(left + 3, midY), at(left + 5, midY))) << name;
        EXPECT_TRUE(near(at(right - 3, midY), at(right - 5, midY))) << name;
        for (int x : {left + 3, left + 5, right - 3, right - 5}) EXPECT_TRUE(navy(at(x, midY))) << name << " at " << x;
        // Gold on the outer pixel of every edge (the selected-object panel takes a tint instead).
        if (std::strcmp(name, "Selected_Back") == 0) continue;
        for (POINT p : {POINT{left, midY}, POINT{right, midY}, POINT{midX, top}, POINT{midX, bottom}}) {
            const uint32_t c = at(p.x, p.y);
            EXPECT_GT((c >> 16) & 0xFF, 150u) << name << " at " << p.x << "," << p.y;
            EXPECT_LT(c & 0xFF, 150u) << name << " at " << p.x << "," << p.y;
        }
    }
}

// Every one-line caption of the screen fits its control in its own font (a longer one wraps
// onto the row below, as "Electoral Votes:" did).
TEST_F(MainScreenDraw, CaptionsFitTheirControls)
{
    CMainWnd* main = DrawScreen("main-screen-captions");
    ASSERT_NE(main, nullptr);
    CFontManager* fonts = m_manager->GetFontManager();
    ASSERT_NE(fonts, nullptr);
    int checked = 0;
    std::vector<MWin*> pending{main};
    while (!pending.empty()) {
        MWin* control = pending.back();
        pending.pop_back();
        if (!control || control->IsHiddenInTree()) continue;
        for (unsigned i = 0; i < control->GetChildCount(); ++i) pending.push_back(control->GetChild(i));
        const char* text = control->GetText();
        const char* font = control->GetFontName();
        if (!text || !*text || std::strchr(text, '\n') || !font || !*font) continue;
        RECT rect{0, 0, 0, 0};
        ASSERT_EQ(fonts->CalcTextRect(font, text, &rect, DT_SINGLELINE | DT_CALCRECT, false, nullptr), S_OK);
        EXPECT_LE(rect.right - rect.left, control->GetWidth()) << control->GetName() << " \"" << text << "\"";
        ++checked;
    }
    EXPECT_GT(checked, 10);
}

// A line is cut at the ticker's edges: entering, nothing of it shows right of the ticker; leaving,
// nothing shows over the panel left of it, while its part inside is drawn.
TEST_F(MainScreenDraw, TickerTextIsCutAtTheTickersEdges)
{
    CMainWnd* main = DrawScreen("main-screen-ticker-empty");
    ASSERT_NE(main, nullptr);
    CTickerWnd* ticker = GetTickerWnd();
    ASSERT_NE(ticker, nullptr);
    const std::vector<uint32_t> empty = m_pixels;
    const POINT at = ticker->LocalToScreen(0, 0);
    const int top = std::max<int>(0, at.y), bottom = std::min<int>(kHeight, at.y + ticker->GetHeight());
    auto changed = [&](int from, int to) {
        int count = 0;
        for (int x = std::max(0, from); x < std::min(kWidth, to); ++x)
            for (int y = top; y < bottom; ++y)
                if (m_pixels[size_t(y) * kWidth + x] != empty[size_t(y) * kWidth + x]) ++count;
        return count;
    };
    const int left = at.x, right = at.x + ticker->GetWidth();
    AddTickerText("Week 3: the campaign reaches Ohio and Pennsylvania at last");
    const uint32_t frame = MWinMsg::Word(MWinMsg::FrameUpdate);
    // 40 px inside, the rest of the line beyond the right edge.
    ticker->HandleEvent(ticker, frame, 400, 0);
    Draw("main-screen-ticker-entering");
    EXPECT_GT(changed(right - 40, right), 0);
    EXPECT_EQ(changed(right, kWidth), 0);
    // The line's start 100 px beyond the left edge.
    ticker->HandleEvent(ticker, frame, static_cast<uint32_t>((right - left + 100 - 40) * 10), 0);
    Draw("main-screen-ticker-leaving");
    EXPECT_GT(changed(left, left + 100), 0);
    EXPECT_EQ(changed(0, left), 0);
}

}   // namespace
