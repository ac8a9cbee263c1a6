// The game room drawn offscreen at 1024x768 from its pack: the host's and the guest's room with
// both candidates, settings and a few chat lines, as screenshots in "game-room-shots".
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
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
#include "engine/ui/IWindowHost.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/CGameSetupWnd.h"
#include "game/shell/GameStrings.h"
#include "platform/d3d9/SdlWindow.h"
#include "support/TestPaths.h"
#include "tests/game/campaign/GameStandIns.h"

namespace {

// Renders the game room through the real draw manager and checks the resulting pixels. SetUp
// builds the device, fonts, resources and string tables, fills a setup record, and creates the
// room from its pack with a small set of services. Draw renders the window tree and copies the
// back buffer into pixels, which Region, Differences and Lit then examine. A comparison between
// two states therefore needs its Region copied before the next Draw overwrites the buffer.
// TearDown takes the same globals down in an order that frees windows before the device they draw
// with.
constexpr int kWidth = 1024, kHeight = 768;

// Stands in for the program's main window: the mouse rests at the origin with no wheel or modifier
// keys, so no hover state depends on the machine running the test.
struct Host : IWindowHost {
    POINT mouse{0, 0};
    POINT GetMousePosition() override { return mouse; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

using Pixels = std::vector<uint32_t>;

class GameRoomDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        MWin::SetWindowHost(&host);
        window = bx::d3d9::CreateSdlWindow("game-room", kWidth, kHeight, false);
        ASSERT_NE(window, nullptr);
        manager = new CDrawManager;
        SetDrawManager(manager);
        int32_t windowed = 1, multisample = 0;
        ASSERT_EQ(manager->InitializeDevice(window, kWidth, kHeight, &windowed, &multisample), S_OK);
        renderer = manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(manager->InitializeScreenSpaceEffect(effect), S_OK);
        // Gives up the reference that CreateEffectFromFile handed out, once the manager has been
        // initialised with the effect.
        effect->Release();
        ASSERT_GT(manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
        ASSERT_EQ(CreateResourceManager(), S_OK);
        // The room's pictures (portraits, settings, the scenario's logo) are found as the program
        // finds them: by their paths below the game's folder.
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceRootFolder(bxtest::contentDir().string().c_str()), S_OK);
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        ASSERT_TRUE(CreatePackManager(&packs, true));
        SetGlobalPackManager(packs);
        ClearLayoutCache();
        const auto english = bxtest::contentDir() / "Data" / "English";
        for (const char* table : {"GameSetupWnd.str", "Errors.str", "StatDescriptionText.str"})
            ASSERT_EQ(strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        // A global pointer to a member of this fixture; TearDown must clear it before the fixture
        // is destroyed.
        standins::g_strings = &strings;

        root = new MWin(nullptr);
        root->SetSize(kWidth, kHeight);
        root->CreateDrawRoot();
        // Reads the block, changes four fields and writes it back, so the other fields of that
        // side keep what the record held.
        auto block = [&](int32_t side, const char* player, const char* candidate, const char* party) {
            CandidateSetupBlock b = ReadCandidateSetupBlock(record, side);
            b.playerName = player;
            b.candidateName = candidate;
            b.partyName = party;
            b.homeState = 3;
            WriteCandidateSetupBlock(record, side, b);
        };
        block(0, "Host Player", "Host Candidate", "Democrat");
        block(1, "Guest Player", "Guest Candidate", "Republican");
        const char scenario[] = "Campaign 2012", logo[] = "gfx/Logos/GameLogo.png";
        // The sizes are those of the arrays, so the terminating zero is copied along with the
        // text.
        std::memcpy(record + WorldSetupLayout::kScenarioName, scenario, sizeof scenario);
        std::memcpy(record + WorldSetupLayout::kScenarioLogo, logo, sizeof logo);
        // The values are ints copied bytewise to their offsets, since the record is a plain byte
        // array with no alignment promised.
        for (const auto& [offset, value] : {std::pair{WorldSetupLayout::kCampaignLength, 2}, {WorldSetupLayout::kGameSpeed, 3},
                                            {WorldSetupLayout::kStartingFunds, 1}, {WorldSetupLayout::kDifficulty, 4}})
            std::memcpy(record + offset, &value, sizeof value);
        GameRoomServices services;
        // The room works directly on the fixture's record, not on a copy, so the record must
        // outlive the room.
        services.worldSetup = [this]() -> uint8_t* { return record; };
        services.networkMode = [] { return 3; };
        services.multiplayer = [] { return true; };
        services.gameWindowsCreated = [] { return true; };
        services.candidateSetupExists = [] { return true; };
        // Finds whatever name is asked for. The party is the name itself, so the two candidates
        // end up in different parties.
        services.findCandidate = [](const std::string& id, GameRoomCandidate& found) {
            found.fullName = id;
            found.portrait = "Gfx\\Candidate_Images\\UnknownPort.png";
            found.party = id;
            return true;
        };
        room = new CGameSetupWnd(root, services);
        const std::string pack = (bxtest::contentDir() / "Screens" / "GameSetupWnd.kvpack").string();
        room->SetLayoutName(pack.c_str());
        room->LoadLayout();
        // The layout has to be loaded before the controls are made from it, and HasRecords is
        // checked before Initialize so that a missing pack fails here with its path.
        room->CreateControls();
        ASSERT_TRUE(room->HasRecords()) << pack;
        room->Initialize();
        shots = std::filesystem::current_path() / "game-room-shots";
        std::filesystem::create_directories(shots);
    }
    void TearDown() override
    {
        // Capture, focus and the focus lock are static in MWin and would otherwise still point at
        // this test's windows after they are deleted.
        MWin::ReleaseCapture();
        MWin::KillFocus();
        if (MWin::GetFocusLock()) MWin::UnlockFocus(MWin::GetFocusLock());
        manager->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();
        if (IDirect3DDevice9* device = manager->GetNativeDevice()) {
            // A Direct3D 9 device holds references to what is bound to it. Unbinding the
            // declaration, buffers and texture lets them go before the device is destroyed.
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
        }
        if (root) {
            // Children go first, while the root and its draw root still exist.
            root->DeleteAllChildren();
            root->ReleaseDrawRoot();
            delete root;
        }
        // With no delay the flush can delete the queued windows at once; the delay of 5 is put
        // back for later tests.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        standins::g_strings = nullptr;
        // Releases until the count reaches zero, however many references are left, so the next
        // test creates its own resource manager. The pointer must not be used after the loop.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        // The renderer is released before its manager is deleted, and the window goes after both
        // because the device was created on it.
        if (renderer) renderer->Release();
        delete manager;
        bx::d3d9::DestroySdlWindow(window);
        MWin::SetWindowHost(nullptr);
    }

    // A few frames of the window tree (pictures loading meanwhile show), the back buffer read
    // back and, with a name, kept as that state's screenshot.
    void Draw(const char* shot = nullptr)
    {
        for (int i = 0; i < 3; ++i) {
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            // The local reference keeps the node alive while the tree is built into it, and is
            // dropped once the manager has the node as its root.
            top->AddRef();
            root->BuildDrawTree(top);
            manager->SetRootNode(top);
            top->Release();
            manager->ClearTarget(0);
            ASSERT_EQ(manager->RenderFrame(), S_OK);
        }
        ReadBack();
        if (shot) {
            const std::string path = (shots / (std::string(shot) + ".png")).string();
            ASSERT_EQ(manager->TakeScreenShot(path.c_str(), 3), S_OK);
            GFXImageInfo info{};
            ASSERT_EQ(renderer->GetImageInfoFromFile(path.c_str(), &info), S_OK) << path;
            EXPECT_EQ(info.width, unsigned(kWidth));
            EXPECT_EQ(info.height, unsigned(kHeight));
        }
    }
    void ReadBack()
    {
        // Cleared first, so a read that fails leaves black pixels and Lit returns 0 instead of the
        // previous frame's count.
        pixels.assign(size_t(kWidth) * kHeight, 0);
        IDirect3DDevice9* device = manager->GetNativeDevice();
        IDirect3DSurface9* target = nullptr;
        ASSERT_EQ(device->GetRenderTarget(0, &target), D3D_OK);
        D3DSURFACE_DESC desc{};
        target->GetDesc(&desc);
        IDirect3DSurface9* copy = nullptr;
        // GetRenderTargetData needs a system memory surface with the size and format of the
        // target, hence the values taken from its description.
        ASSERT_EQ(device->CreateOffscreenPlainSurface(desc.Width, desc.Height, desc.Format, D3DPOOL_SYSTEMMEM, &copy, nullptr),
                  D3D_OK);
        if (device->GetRenderTargetData(target, copy) == D3D_OK) {
            D3DLOCKED_RECT locked{};
            if (copy->LockRect(&locked, nullptr, D3DLOCK_READONLY) == D3D_OK) {
                for (int y = 0; y < kHeight; ++y)
                    for (int x = 0; x < kWidth; ++x) {
                        uint32_t p = 0;
                        // Rows are stepped by Pitch, which may be larger than the width times
                        // four. The mask drops the top byte, so 0xFF102030 is kept as 0x00102030
                        // and comparisons ignore it.
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
        }
        copy->Release();
        target->Release();
    }
    static RECT Rect(MWin* control)
    {
        const POINT at = control->LocalToScreen(0, 0);
        return RECT{at.x, at.y, at.x + control->GetWidth(), at.y + control->GetHeight()};
    }
    // Clips the rectangle to the screen and returns its pixels row by row. A rectangle hanging off
    // the left edge by 4 gives 4 fewer pixels per row, and one wholly outside gives none.
    Pixels Region(const RECT& r) const
    {
        Pixels out;
        for (int y = std::max<int>(0, r.top); y < std::min<int>(kHeight, r.bottom); ++y)
            for (int x = std::max<int>(0, r.left); x < std::min<int>(kWidth, r.right); ++x)
                out.push_back(pixels[size_t(y) * kWidth + x]);
        return out;
    }
    // Counts positions that differ, and adds the surplus when one side is longer: 100 pixels
    // against 90 equal ones give 10.
    static int Differences(const Pixels& a, const Pixels& b)
    {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
        return n + int(std::max(a.size(), b.size()) - std::min(a.size(), b.size()));
    }
    // Counts the pixels that are not pure black, the colour ClearTarget(0) leaves where nothing is
    // drawn.
    int Lit() const { return int(pixels.size() - std::count(pixels.begin(), pixels.end(), 0u)); }

    Host host;
    HWND window = nullptr;
    CDrawManager* manager = nullptr;
    IRenderer* renderer = nullptr;
    IKVPackManager* packs = nullptr;
    StringTableManager strings;
    MWin* root = nullptr;
    CGameSetupWnd* room = nullptr;
    uint8_t record[WorldSetupLayout::kSize] = {};
    std::filesystem::path shots;
    Pixels pixels;
};

TEST_F(GameRoomDrawTest, HostAndGuestRoomsDraw)
{
    const RECT start = Rect(room->GetControl(CGameSetupWnd::kStartBtn));
    const RECT chat = Rect(room->GetControl(CGameSetupWnd::kChatBox));
    // The qualified call runs the base class's Hide directly, bypassing an override in the room,
    // so that Show starts from a hidden window.
    room->classEditFieldWin::Hide(0);
    room->Show();
    room->Open(true);
    room->SetHostReady(1);
    room->SetGuestReady(1);
    room->UpdateButtons();
    Draw("host");
    // The screen has 1024 * 768 = 786432 pixels, so about a quarter of them must be lit.
    EXPECT_GT(Lit(), 200000);
    // Both candidates' portraits and the pictures of the settings and the scenario show: an eighth
    // of each one's pixels at least differ from the panel four columns to its left.
    for (const int32_t picture : {CGameSetupWnd::kHostPortrait, CGameSetupWnd::kGuestPortrait, CGameSetupWnd::kLengthPicture,
                                  CGameSetupWnd::kSpeedPicture, CGameSetupWnd::kFundsPicture, CGameSetupWnd::kScenarioPicture}) {
        MWin* control = room->GetControl(picture);
        ASSERT_NE(control, nullptr) << CGameSetupWnd::kControlNames[picture];
        // The same rectangle moved 4 pixels left. Where no picture is drawn, both cover nearly the
        // same panel and few pixels differ.
        const RECT r = Rect(control), left{r.left - 4, r.top, r.right - 4, r.bottom};
        const Pixels shown = Region(r), beside = Region(left);
        int drawn = 0;
        for (size_t i = 0; i < shown.size(); ++i) drawn += shown[i] != beside[i];
        // For a picture of 64 by 64, 4096 pixels, more than 512 must differ.
        EXPECT_GT(drawn, int(shown.size() / 8)) << CGameSetupWnd::kControlNames[picture] << " shows nothing";
    }
    // The backdrop lies behind the empty right-hand side, and the chat box has its gold frame.
    const Pixels open = Region(RECT{540, 300, 1000, 390});
    EXPECT_EQ(std::count(open.begin(), open.end(), 0u), 0) << "the backdrop";
    // A strip one pixel wide along the left edge, with 10 rows cut at both ends to keep clear of
    // the corners.
    const Pixels edge = Region(RECT{chat.left, chat.top + 10, chat.left + 1, chat.bottom - 10});
    // Gold is taken as red above 160 with blue below 128, and nine tenths of the strip must match.
    EXPECT_GT(std::count_if(edge.begin(), edge.end(), [](uint32_t p) { return (p >> 16 & 0xFF) > 0xA0 && (p & 0xFF) < 0x80; }),
              std::ptrdiff_t(edge.size() * 9 / 10)) << "the chat box's frame";
    // Copied now, because the next Draw replaces the pixels these are later compared with.
    const Pixels hostStart = Region(start), emptyChat = Region(chat);
    room->AppendChat("[Guest Player]: ready when you are");
    room->AppendChat("*Host Player waves");
    Draw("host-chat");
    EXPECT_GT(Differences(Region(chat), emptyChat), 50) << "the chat lines show";
    room->Open(false);
    room->UpdateButtons();
    Draw("guest");
    // The rectangle was measured at the start of the test, so the same place on screen is compared
    // although the button is now hidden.
    EXPECT_GT(Differences(Region(start), hostStart), 200) << "a guest has no start button";
}

} // namespace
