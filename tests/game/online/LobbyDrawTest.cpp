// The lobby drawn offscreen at 1024x768 from its shipped packs: the online lobby with rows, a
// row's settings preview and the local-network lobby, read back at a few places, with input
// through the window tree, and a screenshot of each under the build folder ("lobby-shots").
#include <gtest/gtest.h>

#include <map>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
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
#include "game/online/CJoinGameEntryWnd.h"
#include "game/online/CLobbyWnd.h"
#include "game/shell/GameStrings.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/SdlWindow.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/support/TestPaths.h"

// The shell's main window, which the popup manager's table names (none here).
HWND GetMainWindowHandle() { return nullptr; }

namespace {

// The window, the root control and m_pixels share this size, so a control's screen coordinates
// index the read-back picture directly.
constexpr int kWidth = 1024, kHeight = 768;

// Supplies what the window tree asks of its surroundings. Only the mouse position varies, and
// Click sets it; the wheel and modifier keys stay at zero and posted messages are dropped.
struct Host : IWindowHost {
    POINT mouse{0, 0};
    POINT GetMousePosition() override { return mouse; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// Replaces the lobby's questions to the rest of the program with plain fields, so a test picks the
// online or the local-network lobby itself. Ask does nothing, so no question box can cover the
// picture.
class DrawnLobby : public CLobbyWnd {
public:
    using CLobbyWnd::CLobbyWnd;
    using CLobbyWnd::FindDescendant;
    bool online = true;
    // Borrowed, not owned: the test that sets it must clear it before its engine goes away,
    // because the lobby lives on until TearDown.
    CMultiplayerEngine* engine = nullptr;

protected:
    bool IsOnline() override { return online; }
    CMultiplayerEngine* Engine() override { return engine; }
    void Ask(const char*, const char*, uint32_t, int32_t, int32_t) override {}
};

// Gives each test its own window, device, packs, strings and root control. Much of this is reached
// through globals, so TearDown has to put those back or the next test would start with stale
// pointers.
class LobbyDraw : public ::testing::Test {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&m_host);
        m_window = bx::d3d9::CreateSdlWindow("lobby", kWidth, kHeight, false);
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
        // Layouts and user types are cached globally; they are emptied before the packs are
        // registered so that the lobby is built from these packs alone.
        ClearLayoutCache();
        ClearUserTypes();
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false);
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"LobbyWnd.str", "Common.str", "StatDescriptionText.str", "LoginWnd.str", "Errors.str"})
            ASSERT_EQ(m_strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        SetStringTables(&m_strings);
        // Starts from empty services and fills in just the two version texts. They match the "1.0"
        // and "data-1" that Listing writes, which leaves its "other" row as the only mismatch.
        GetLobbyServices() = LobbyServices();
        GetLobbyServices().versionText = [] { return std::string("1.0"); };
        GetLobbyServices().dataVersionText = [] { return std::string("data-1"); };
        CreateGame();
        m_root = new MWin(nullptr);
        m_root->SetSize(kWidth, kHeight);
        m_root->CreateDrawRoot();
    }
    void TearDown() override
    {
        m_manager->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();
        // A Direct3D 9 device holds references to whatever is bound to it. Unbinding here lets the
        // buffers, textures and declaration go when their owners release them below.
        if (IDirect3DDevice9* device = m_manager->GetNativeDevice()) {
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
        }
        // Null if SetUp stopped at a failed ASSERT before making the root; googletest runs
        // TearDown even then.
        if (m_root) {
            m_root->DeleteAllChildren();
            m_root->ReleaseDrawRoot();
            delete m_root;
        }
        // Deleted windows are held back for a delay. Setting it to 0 lets the flush take them now,
        // while the draw manager and resources still exist; 5 is then put back for later tests.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        DestroyGame();
        GetLobbyServices() = LobbyServices();
        SetStringTables(nullptr);
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        // Releases until the count reaches zero, whatever references are still outstanding, so
        // that the resources are gone before the draw manager is deleted.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        delete m_manager;
        bx::d3d9::DestroySdlWindow(m_window);
        MWin::SetWindowHost(nullptr);
    }

    // Builds a new draw tree from the windows and renders it once. A failed ASSERT in here returns
    // from Frame only; the calling test carries on.
    void Frame()
    {
        CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
        top->AddRef();
        m_root->BuildDrawTree(top);
        m_manager->SetRootNode(top);
        // The local reference is given up only after the manager has been handed the tree.
        top->Release();
        m_manager->ClearTarget(0);
        ASSERT_EQ(m_manager->RenderFrame(), S_OK);
    }
    // The lobby made, its packs loaded (the rows' pictures on the render side too).
    DrawnLobby* MakeLobby()
    {
        // The lobby becomes a child of m_root, which deletes it in TearDown; tests must not delete
        // it.
        auto* lobby = new DrawnLobby(m_root);
        lobby->LoadLayout();
        // Loading moves on as frames are drawn. The limit of 50 turns a pack that never loads into
        // a null result, not an endless loop.
        for (int i = 0; i < 50 && !lobby->IsReady(); ++i) Frame();
        return lobby->IsReady() ? lobby : nullptr;
    }
    void Draw(const char* shot)
    {
        // More than one frame, since drawing itself advances loading and row placement; the last
        // frame is the one read back.
        for (int i = 0; i < 4; ++i) Frame();
        // Zeroed before the read-back, so if the copy fails the Painted checks see black, not the
        // previous shot.
        m_pixels.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = m_manager->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData copies only into a system-memory surface of the target's own size
        // and format, hence the values taken from desc.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        // Pitch is the byte length of a surface row and may exceed 1024 * 4 =
                        // 4096, so rows are stepped by it while m_pixels stays tightly packed.
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        // Drops the top byte, so an opaque black pixel 0xFF000000 is stored as 0
                        // and counts as unpainted.
                        m_pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
            const std::filesystem::path dir = std::filesystem::current_path() / "lobby-shots";
            std::filesystem::create_directories(dir);
            const std::string file = (dir / (std::string(shot) + ".png")).string();
            EXPECT_EQ(D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_PNG, copy, nullptr, nullptr), D3D_OK) << file;
        }
        copy->Release();
        target->Release();
    }
    // Counts the pixels in the control's rectangle that differ from the black the target is
    // cleared to. It reads the finished screen, so whatever lies behind or over the control counts
    // too, and pure black drawing does not.
    int Painted(const MWin* control) const
    {
        const POINT at = control->LocalToScreen(0, 0);
        int n = 0;
        // Clipped to the screen: a control 50 wide at x = 1000 is counted over columns 1000 to
        // 1023 only.
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                n += m_pixels[size_t(y) * kWidth + x] != 0;
        return n;
    }
    // Sends the whole sequence of a left click to the centre of the control through the root, so
    // hit testing decides who receives it. The host's mouse is moved as well, to agree with the
    // point in the messages.
    void Click(MWin* control)
    {
        const RECT r = control->GetScreenRect();
        const int32_t x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
        m_host.mouse = {x, y};
        for (uint32_t code : {MWinMsg::MouseMove, MWinMsg::LeftDown, MWinMsg::LeftUp, MWinMsg::LeftClick})
            MWin::RouteInputMessage(m_root, MWinMsg::Word(code), 0, MWinMsg::PackPoint(x, y));
    }

    Host m_host;
    HWND m_window = nullptr;
    CDrawManager* m_manager = nullptr;
    MWin* m_root = nullptr;
    StringTableManager m_strings;
    std::vector<uint32_t> m_pixels;
};

// Makes rows whose names run against their order: with a count of 12, row 0 is "Campaign 12" and
// row 11 is "Campaign 01". A sort by name therefore has to move them.
std::vector<std::unique_ptr<CJoinGameDataHelper>> Listing(int count)
{
    std::vector<std::unique_ptr<CJoinGameDataHelper>> rows;
    for (int i = 0; i < count; ++i) {
        JoinGameData d;
        InitJoinGameData(d);
        std::snprintf(d.gameName, sizeof(d.gameName), "Campaign %02d", count - i);
        std::snprintf(d.playerName, sizeof(d.playerName), "Player %d", i);
        std::snprintf(d.ipAddress, sizeof(d.ipAddress), "10.0.%d.%d", i / 250, i % 250 + 1);
        std::strcpy(d.party, i % 2 ? "Democratic" : "Republican");
        std::strcpy(d.scenario, "Election Year");
        std::strcpy(d.version, "1.0");
        std::strcpy(d.dataVersion, i == 1 ? "other" : "data-1");
        d.startingFunds = i % 4;
        d.numTurns = i % 4;
        d.gameSpeed = i % 5;
        rows.push_back(std::make_unique<CJoinGameDataHelper>(d));
        rows.back()->SetAddressText((std::string(d.ipAddress) + ":6112").c_str());
    }
    return rows;
}

TEST_F(LobbyDraw, OnlineLobbyWithRowsAndAPreview)
{
    DrawnLobby* lobby = MakeLobby();
    ASSERT_NE(lobby, nullptr);
    lobby->Show();
    lobby->RefreshRows(Listing(12));
    ASSERT_EQ(lobby->GetRowsInUse(), 12);
    Draw("lobby_online");
    CCustomListBox* list = lobby->GetGameList();
    EXPECT_GT(Painted(list), list->GetWidth() * list->GetHeight() / 2);
    // Asks for more lit pixels than the control is wide, so a single one-pixel line across it does
    // not pass.
    for (int32_t control : {CLobbyWnd::kJoinBtn, CLobbyWnd::kCreateBtn, CLobbyWnd::kBackBtn, CLobbyWnd::kSortGame})
        EXPECT_GT(Painted(lobby->GetControl(control)), lobby->GetControl(control)->GetWidth()) << control;
    // A game of other data shows its name as plainly as one of the same data, in another colour.
    auto ink = [&](const MWin* control) {
        // Takes the most frequent colour as the background and returns the count of all other
        // pixels: 2000 pixels with 1800 of one colour give 200. Nothing is clipped here, so the
        // control must lie wholly on the screen.
        std::map<uint32_t, int> colours;
        const POINT at = control->LocalToScreen(0, 0);
        for (int y = at.y; y < at.y + control->GetHeight(); ++y)
            for (int x = at.x; x < at.x + control->GetWidth(); ++x) ++colours[m_pixels[size_t(y) * kWidth + x]];
        int background = 0;
        for (const auto& [colour, n] : colours) background = std::max(background, n);
        return control->GetWidth() * control->GetHeight() - background;
    };
    const MWin* otherName = nullptr;
    const MWin* sameName = nullptr;
    // One listed row carries "other"; of the matching rows the last one visited is kept, as any of
    // them will do.
    for (CJoinGameEntryWnd* entry : lobby->GetListedRows())
        (std::string(entry->GetData().dataVersion) == "other" ? otherName : sameName) = entry->GetControl(CJoinGameEntryWnd::kGameName);
    ASSERT_TRUE(otherName && sameName);
    EXPECT_GT(ink(sameName), 40);
    // Half is enough, because the two names end in different digits and need not cover equally
    // many pixels.
    EXPECT_GT(ink(otherName), ink(sameName) / 2) << "the other data's game name is not drawn";
    // The backdrop fills the screen behind everything, and the entry fields show their boxes (their
    // dark text is read on them), not only their text.
    const MWin* backdrop = lobby->FindDescendant("Lobby_Background");
    ASSERT_NE(backdrop, nullptr);
    EXPECT_EQ(backdrop->GetWidth(), kWidth);
    EXPECT_EQ(backdrop->GetHeight(), kHeight);
    // Nine tenths of 786432 pixels is 707788, which leaves room for black parts in the picture.
    EXPECT_GT(Painted(backdrop), kWidth * kHeight * 9 / 10);
    for (int32_t control : {CLobbyWnd::kPlayerName, CLobbyWnd::kServerAddress, CLobbyWnd::kChatEntry}) {
        const MWin* field = lobby->GetControl(control);
        // Equality means that not one pixel of the field is pure black, its text included.
        EXPECT_EQ(Painted(field), field->GetWidth() * field->GetHeight()) << control;
        const POINT at = field->LocalToScreen(0, 0);
        // Samples one pixel at mid-height, 4 in from the right edge; its low byte is the blue
        // channel, which must be above 192.
        EXPECT_GT(m_pixels[size_t(at.y + field->GetHeight() / 2) * kWidth + at.x + field->GetWidth() - 4] & 0xFF, 0xC0u)
            << control << ": a light box";
    }

    // A sort button and a row clicked through the window tree: the rows follow the game's name,
    // and the row's settings show in the preview.
    Click(lobby->GetControl(CLobbyWnd::kSortGame));
    EXPECT_EQ(lobby->GetSortColumn(), 1);
    // This was the last row handed over, so finding it in front shows that the click really sorted
    // the list.
    EXPECT_STREQ(lobby->GetListedRows().front()->GetData().gameName, "Campaign 01");
    Draw("lobby_sorted");   // rows are placed at the draw
    CJoinGameEntryWnd* row = lobby->GetListedRows()[1];
    Click(row);
    EXPECT_EQ(list->GetSelectedEntry(), row);
    Draw("lobby_preview");
    MWin* picture = lobby->GetControl(CLobbyWnd::kPreviewImage2);
    EXPECT_GT(Painted(picture), picture->GetWidth() * picture->GetHeight() / 4);
    EXPECT_STREQ(lobby->GetControl(CLobbyWnd::kPreviewTitle4)->GetText(), "Election Year");
}

TEST_F(LobbyDraw, LocalNetworkLobbyHostingItsServer)
{
    CMultiplayerEngine engine;
    engine.EnableNetworkThread(0);
    DrawnLobby* lobby = MakeLobby();
    ASSERT_NE(lobby, nullptr);
    lobby->online = false;
    lobby->engine = &engine;
    lobby->Show();
    // Checked before drawing, since the controls below are meant to be seen in the hosting state.
    ASSERT_TRUE(lobby->IsHostingLANServer());
    Draw("lobby_lan");
    for (int32_t control : {CLobbyWnd::kServerAddress, CLobbyWnd::kServerCombo, CLobbyWnd::kLanCheckbox,
                            CLobbyWnd::kHostServerBtn})
        EXPECT_GT(Painted(lobby->GetControl(control)), 0) << control;
    MWin* combo = lobby->GetControl(CLobbyWnd::kServerCombo);
    // A high share, so that an outline or the drop button alone does not pass for the field.
    EXPECT_GT(Painted(combo), combo->GetWidth() * combo->GetHeight() * 9 / 10) << "the field of the server list";
    EXPECT_STREQ(lobby->GetControl(CLobbyWnd::kHostServerBtn)->GetText(), "Host Server");
    // The engine is a local and ends with this test, while the lobby lasts until TearDown. So the
    // lobby is hidden while the engine still runs, then loses its pointer, and only then is the
    // engine shut down.
    lobby->Hide(1);
    lobby->engine = nullptr;
    engine.Shutdown(TRUE);
}

}   // namespace
