// The candidate set-up drawn offscreen at 1024x768 from its shipped packs: the candidate list on
// the side of the player it is for, the party colours of the rows and the statistics, the bars'
// fill, the icons and the locked picture, and one screenshot per role and view under the build
// folder ("candidate-setup-shots") for review.
#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "engine/foundation/CThread.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/CFontManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/DrawManagerThread.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IRenderer.h"
#include "engine/render/TextureTileVertex.h"
#include "engine/ui/CSimpleComboBox.h"
#include "engine/ui/ListBox.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/content/classCandidateFromFile.h"
#include "engine/foundation/FileIndex.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CSimpleComboBox.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CIssueStanceMap.h"
#include "game/content/CScenario.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CCandidateStatsEntry.h"
#include "game/screens/CCandidateStatsWnd.h"
#include "game/screens/CSelectIssueListEntry.h"
#include "game/screens/CNewCandidateWnd.h"
#include "game/screens/CNewCoreCandidateStatEntry.h"
#include "game/screens/CNewIssueListEntry.h"
#include "game/screens/CNewIssueListWnd.h"
#include "game/screens/CSelectCandidateWnd.h"
#include "game/screens/CSelectCandidateEntryWnd.h"
#include "engine/foundation/PrefsFile.h"
#include "game/screens/CLadderSetupWnd.h"
#include "game/screens/CRepLadderWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/screens/LadderScreens.h"
#include "game/shell/CBXPopupManager.h"
#include "game/shell/GameStrings.h"
#include "platform/win32/WinTypes.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/SdlWindow.h"
#include "support/TempDir.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/support/TestPaths.h"
#include "tests/game/screens/ScreenPixels.h"

namespace {

// The screenshots and the read-back buffer have this size. Pixel helpers index m_pixels as y *
// kWidth + x, so the window, the device and the root window must all keep to it.
constexpr int kWidth = 1024, kHeight = 768;

// Gives the windows fixed answers in place of a real input source: the mouse at 0,0, no wheel and
// no modifier keys. Messages posted to the main window are dropped, so a screen that posts one
// gets no reaction here.
struct Host : IWindowHost {
    POINT GetMousePosition() override { return {0, 0}; }
    int16_t GetWheelDelta() override { return 0; }
    uint16_t GetModifierWord() override { return 0; }
    int32_t GetScreenWidth() override { return kWidth; }
    int32_t GetScreenHeight() override { return kHeight; }
    void PostToMainWindow(uint32_t, WPARAM, LPARAM) override {}
};

// Adds a frame count to the real draw manager. The count goes up as a frame starts, before the
// drawing, so a value of n says that n frames have begun, not that the last of them is finished.
class CountingDrawManager : public CDrawManager {
public:
    HRESULT RenderFrame() override
    {
        ++frames;
        return CDrawManager::RenderFrame();
    }
    std::atomic<int> frames{0};
};

// Builds a small but real copy of the running program around each test: window, device, fonts,
// pictures, string tables, layouts, a world with three states, a game and five candidates. A test
// makes a screen with Make, writes the sides' picks with WriteBlock, presses buttons with Click
// and calls Draw. The colour helpers then read m_pixels, which holds the last drawn frame, so a
// change to a window must be followed by another Draw before it is measured. TearDown undoes the
// global settings that SetUp made.
class CandidateSetupDrawTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Installed before the root window and the screens are made, since the windows ask this
        // host for the screen size and the mouse. TearDown takes it away again as its last step.
        MWin::SetWindowHost(&m_host);
        m_window = bx::d3d9::CreateSdlWindow("candidate setup", kWidth, kHeight, false);
        ASSERT_NE(m_window, nullptr);
        m_manager = new CountingDrawManager;
        SetDrawManager(m_manager);
        if (Threaded()) {
            m_manager->SetThreaded(1);
            m_thread = new CThread(GfxThreadProc, new GfxThreadStart{m_window, kWidth, kHeight, 1, 0});
            SetGfxThread(m_thread);
            ASSERT_TRUE(m_thread->Pause());
            ASSERT_EQ(GetGfxThreadInitResult(), S_OK);
        } else {
            // Both values are handed over by address, so they need variables of their own.
            // Windowed mode keeps the display as it is, and a target without multisampling is one
            // that GetRenderTargetData can copy in ReadBack.
            int32_t windowed = 1, multisample = 0;
            ASSERT_EQ(m_manager->InitializeDevice(m_window, kWidth, kHeight, &windowed, &multisample), S_OK);
        }
        IRenderer* renderer = m_manager->GetRenderer();
        IGFXEffect* effect = nullptr;
        const std::string fx = (bxtest::contentDir() / "Gfx" / "fx" / "ScreenSpace.fx").string();
        ASSERT_EQ(renderer->CreateEffectFromFile(&effect, fx.c_str(), nullptr, 0), S_OK);
        ASSERT_EQ(m_manager->InitializeScreenSpaceEffect(effect), S_OK);
        // Drops the references that the test got from CreateEffectFromFile and GetRenderer. The
        // draw manager has been handed the effect by then.
        effect->Release();
        renderer->Release();
        // Expects at least one font loaded from the content folder. Text is measured by its pixels
        // in these tests, so a run without the shipped fonts stops here instead of failing later
        // in a less clear way.
        ASSERT_GT(m_manager->GetFontManager()->LoadPrivateFonts((bxtest::contentDir() / "fonts").string().c_str(), "*.ttf"), 0);
        if (Threaded()) {
            bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
            m_thread->Resume();
        }
        ASSERT_EQ(CreateResourceManager(), S_OK);
        // Pictures named "gfx\\..." resolve through the installation's graphics index, as the shell builds it.
        ASSERT_EQ(SetResourceBaseFolder("gfx"), S_OK);
        ASSERT_EQ(AddResourceFolder((bxtest::contentDir() / "Gfx").string().c_str(), "*.png"), S_OK);
        IKVPackManager* packs = nullptr;
        ASSERT_TRUE(CreatePackManager(&packs, true));
        SetGlobalPackManager(packs);
        // Layouts and user types are kept in program-wide stores. They are emptied before the
        // first screen loads, so that what an earlier test left there cannot stand in for the
        // shipped packs.
        ClearLayoutCache();
        ClearUserTypes();
        const auto english = bxtest::contentDir() / "Data" / "English";
        // The tables are loaded into one manager, and a missing file is reported by its name. This
        // comes before any screen is made, because the layouts take their texts from these tables.
        for (const char* table : {"CandidateSetupWnd.str", "SelectCandidateWnd.str", "CandidateStatsWnd.str",
                                  "CandidateDetailsWnd.str", "Common.str", "NewCandidateWnd.str", "NewIssueListWnd.str",
                                  "Errors.str"})
            ASSERT_EQ(m_strings.LoadFile((english / table).string().c_str()), S_OK) << table;
        SetStringTables(&m_strings);
        // Content is read from the shipped folder, while the user's folder is a temporary one, so
        // a run does not touch a player's own candidates or settings.
        contenttest::UseFolders(bxtest::contentDir().string(), m_user.str());

        GetGlobalFileIndex().findByFileName = true;   // "screens\\X.kvpack" as the installation finds it
        // The packs that the set-up screen's inner windows and list rows ask for by name.
        // CandidateSetupWnd is not among them because Make hands the screen its full path.
        for (const char* pack : {"SelectCandidateWnd", "SelectCandidateEntryWnd", "CandidateStatsWnd",
                                 "CandidateStatsEntry", "SelectIssueListEntry", "NewCandidateWnd", "NewCandidateStatEntry",
                                 "NewCoreCandidateStatEntry", "NewIssueListWnd", "NewIssueListEntry"}) {
            const std::string path = (bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
            GetGlobalFileIndex().AddFile(GetGlobalFileIndex().MakeKey(path.c_str()).c_str(), path.c_str(), FILEINDEX_TAG_ALL, true);
        }
        // The order matters from here: the world first, then its scenario and state map, then the
        // game, then the candidate list. The candidates below use the map's states and issues, and
        // the screens read all of these when shown.
        InitializeWorld();
        m_scenario = new CScenario;
        // The fixture's own reference, given back in TearDown. It keeps m_scenario valid there
        // even after the ladder test has put another scenario into the world.
        m_scenario->AddRef();
        m_scenario->SetPartyName(0, "Left");
        m_scenario->SetPartyName(1, "Right");
        // The two colours are far apart so that pixel tests can tell them: Left is about 41, 82,
        // 184 in bytes and Right about 189, 36, 41. For instance 0.72 * 255 is 183.6.
        m_scenario->SetPartyColor(0, MapColor{0.16f, 0.32f, 0.72f, 1.0f});
        m_scenario->SetPartyColor(1, MapColor{0.74f, 0.14f, 0.16f, 1.0f});
        GetWorld()->SetScenario(m_scenario);
        m_map = new TestStateMap();
        for (const char* state : {"Ohio", "Iowa", "Utah"}) m_map->AddState(new TestState(state, 100, 50, 50, 0, 3));
        // One issue and one trait are enough to give the lists a row to draw. The candidates'
        // stances further down use the same two keys, so the keys must stay in step.
        m_map->AddIssue(new TestIssue("TAXES", false, 5, 0))->SetDisplay("Taxes");
        m_map->AddTrait(new TestIssue("CHARISMA", true, 5, 0))->SetDisplay("Charisma");
        GetWorld()->SetStateMap(m_map);
        CreateGame();
        CCandidateFileList* list = CCandidateFileList::Create();
        const struct { const char* key; const char* first; const char* last; int party; const char* unlock; } listed[] = {
            {"DesmondWhitlock", "Desmond", "Whitlock", 0, ""}, {"GarrisonThale", "Garrison", "Thale", 1, ""},
            {"AdaFinch", "Ada", "Finch", 0, ""}, {"BoRidge", "Bo", "Ridge", 1, ""}, {"LockedLou", "Lou", "Locke", 1, "LouTag"}};
        // LockedLou is the candidate with this tag. With its value at 0 he stays locked, which
        // gives the first test a row with the locked picture. The tags are shared, so TearDown
        // clears them.
        contenttest::UnlockableTags()["LouTag"] = 0;
        int id = 0;
        for (const auto& s : listed) {
            auto* c = new classCandidateFromFile;
            c->AddRef();
            c->SetKey(s.key);
            c->SetFirstName(s.first);
            c->SetLastName(s.last);
            c->SetPoliticalParty(s.party);
            c->SetId(id);
            // The first test samples the Stamina bar at 1/4 and at 9/10 of its width and expects
            // fill and track there. A value of 7 out of 10 lies between the two, so changing it
            // can break those checks.
            c->SetStamina(7);
            c->SetMoneyRating(5);
            c->SetFundRaisingAbility(3);
            // The ids run from 0 to 4, so the home states are 0, 1, 2, 0, 1, which stays within
            // the three states added to the map.
            c->SetHomeState(id % 3, "TestMap");
            // Odd ids get 40 and even ids -60, so both signs occur in the list: AdaFinch, with id
            // 2, is opposed at -60 and BoRidge, with id 3, is in favour at 40.
            c->SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(id % 2 ? 40.0f : -60.0f));
            c->SetIssueStance("CHARISMA", CIssueStanceMap::MakeRecord(6.0f));
            if (s.unlock[0]) c->SetAttribute("UnlockedBy", s.unlock);
            list->Register(c);
            // The loop gives up its own reference once the candidate is registered. The list keeps
            // him findable until CCandidateFileList::Destroy in TearDown.
            c->Release();
            ++id;
        }
        // The root has no parent, covers the whole target and holds its own draw root. Screens
        // from Make become its children, so Draw reaches them through one BuildDrawTree call and
        // TearDown deletes them through it.
        m_root = new MWin(nullptr);
        m_root->SetSize(kWidth, kHeight);
        m_root->CreateDrawRoot();
    }
    void TearDown() override
    {
        if (m_thread) {
            EXPECT_TRUE(m_thread->Stop(1));
            SetGfxThread(nullptr);
            delete m_thread;
            m_thread = nullptr;
        }
        // The drawn nodes go first, while the windows and the device they refer to still exist.
        m_manager->ReleaseRootNodes();
        ReleaseTextureTileInputLayout();
        // A Direct3D device holds references to what is bound to it. Unbinding the declaration,
        // the buffers and the texture lets them be freed before the resource manager and the
        // device go.
        if (IDirect3DDevice9* device = m_manager->GetNativeDevice()) {
            device->SetVertexDeclaration(nullptr);
            device->SetStreamSource(0, nullptr, 0, 0);
            device->SetIndices(nullptr);
            device->SetTexture(0, nullptr);
            if (Threaded()) bx::d3d9::ReleaseDeviceThread(device);
        }
        if (m_root) {
            // The windows are taken down before the game, the world and the candidate list that
            // they show, so none of them is left looking at data that is gone.
            m_root->DeleteAllChildren();
            m_root->ReleaseDrawRoot();
            delete m_root;
        }
        // Deleted windows wait in a queue for a while. With the delay at 0 the flush clears them
        // out now, inside this test, and the delay is then set to 5 for whatever runs next.
        MWin::SetDeletionDelay(0);
        MWin::FlushPendingDeletions();
        MWin::SetDeletionDelay(5);
        SetStringTables(nullptr);
        CCandidateFileList::Destroy();
        DestroyGame();
        GetWorld()->SetStateMap(nullptr);
        GetWorld()->SetScenario(nullptr);
        DeleteWorld();
        // Given back after the world has let go of its scenario and has itself been deleted.
        m_scenario->Release();
        contenttest::UnlockableTags().clear();
        GetGlobalFileIndex().Clear();
        GetGlobalFileIndex().findByFileName = false;
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        CKVObjectDef::SetImagesFromPack(false);
        // Other holders may still have references, so the release is repeated until the count
        // reaches 0. This has to come before the draw manager is deleted, since the pictures live
        // on its device.
        if (CResourceManager* m = GetResourceManager())
            while (m->Release() > 0) {
            }
        delete m_manager;
        bx::d3d9::DestroySdlWindow(m_window);
        MWin::SetWindowHost(nullptr);
    }
    bool Threaded() const { return false; }
    // Stores a pick for one side of the campaign. The block is read first and written back whole,
    // so that just the name and the party change and its other fields keep their values. Screens
    // take the pick up when they are shown, so it is called before Show or RerunOnShow.
    void WriteBlock(int side, const char* name, int32_t party)
    {
        CandidateSetupBlock block = ReadCandidateSetupBlock(GetWorld()->GetWorldSetup(), side);
        block.candidateName = name;
        block.party = party;
        WriteCandidateSetupBlock(GetWorld()->GetWorldSetup(), side, block);
    }
    // A press of the screen's button through the screen's own event (no input host here).
    static void Click(classEditFieldWin* screen, int index)
    {
        // The event carries its control in two ways, as the sender and as the index inside the
        // message word. Both must mean the same control, so they are taken from the one index.
        screen->HandleEvent(screen->GetControl(index), MWinMsg::Word(0x8020, static_cast<uint32_t>(index)), 0, 0);
    }

    template <class Screen>
    Screen* Make(const char* pack)
    {
        // The root becomes the parent, so the caller does not delete the returned screen.
        auto* screen = new Screen(m_root);
        // The name must be set before LoadLayout, which reads it. A full path is used here, so
        // this pack needs no entry in the file index.
        screen->SetLayoutName((bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string().c_str());
        screen->LoadLayout();
        EXPECT_TRUE(screen->IsReady()) << pack;
        return screen;
    }

    // A few frames of the window tree (pictures load meanwhile), read back; the frame is also
    // written as a screenshot under the name.
    void Draw(const char* shot)
    {
        // One frame would not do, since pictures may still be loading when it is drawn. The tree
        // is built anew for each of the four frames, so that what has arrived in the meantime gets
        // into the next one.
        for (int i = 0; i < 4; ++i) {
            CDrawManagerNode* top = CreateDrawManagerNode(nullptr);
            // The local reference keeps the node alive while the tree is built under it. After
            // SetRootNode the manager has the node and the local reference is dropped, so nodes do
            // not pile up from frame to frame.
            top->AddRef();
            m_root->BuildDrawTree(top);
            m_manager->SetRootNode(top);
            top->Release();
            if (Threaded()) {
                const int target = m_manager->frames + 2;
                const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(30);
                while (m_manager->frames < target && std::chrono::steady_clock::now() < end)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
                ASSERT_GE(m_manager->frames, target);
            } else {
                // Clearing to 0 is what makes Painted work: a pixel that nothing has drawn on
                // reads back as 0.
                m_manager->ClearTarget(0);
                ASSERT_EQ(m_manager->RenderFrame(), S_OK);
            }
        }
        if (Threaded()) {
            ASSERT_TRUE(m_thread->Pause());
        }
        // Runs after the last frame, so m_pixels and the picture file show the same image. With a
        // null name the pixels are still refreshed and just the file is left out.
        ReadBack(shot);
        if (Threaded()) {
            bx::d3d9::ReleaseDeviceThread(m_manager->GetNativeDevice());
            m_thread->Resume();
        }
    }
    // Copies the render target into m_pixels and, if a name is given, saves it as a PNG. A render
    // target cannot in general be locked directly, so it goes through a system memory surface, for
    // which Direct3D asks the same size and format as the target.
    void ReadBack(const char* shot)
    {
        // The buffer is zeroed first. If the copy or the lock fails, the frame counts as
        // background everywhere and the painted checks fail, instead of passing on the pixels of
        // the frame before.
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
                        // Rows are found by the surface's own pitch, which may be larger than 1024
                        // * 4 bytes. The step of 4 relies on a target with 32 bits per pixel.
                        std::memcpy(&p, static_cast<const char*>(locked.pBits) + y * locked.Pitch + x * 4, 4);
                        // Drops the top byte and leaves 0xRRGGBB. Without this an opaque black
                        // pixel would read as 0xFF000000, and the comparisons with 0 and with
                        // plain colours would go wrong.
                        m_pixels[size_t(y) * kWidth + x] = p & 0x00FFFFFFu;
                    }
                copy->UnlockRect();
            }
            if (shot) {
                const std::filesystem::path dir = std::filesystem::current_path() / "candidate-setup-shots";
                std::filesystem::create_directories(dir);
                const std::string file = (dir / (std::string(shot) + (Threaded() ? "-gfxthread" : "") + ".png")).string();
                EXPECT_EQ(D3DXSaveSurfaceToFileA(file.c_str(), D3DXIFF_PNG, copy, nullptr, nullptr), D3D_OK) << file;
            }
        }
        copy->Release();
        target->Release();
    }
    // How many pixels of the control's rectangle are not the cleared background.
    int Painted(MWin* control) const
    {
        // A missing control counts as having nothing painted, so a comparison with it fails
        // instead of crashing.
        if (!control) return 0;
        const POINT at = control->LocalToScreen(0, 0);
        int n = 0;
        // The rectangle is cut to the screen. A control at x 1000 that is 100 wide has its columns
        // 1000 to 1023 looked at, so the count can be lower than its full area. Pure black drawing
        // counts as background as well.
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                n += m_pixels[size_t(y) * kWidth + x] != 0;
        return n;
    }
    // Returns the control's pixels row by row, cut to the screen like the count in Painted. The
    // result may therefore be smaller than width times height, and a control wholly off the screen
    // gives an empty one.
    std::vector<uint32_t> Region(MWin* control) const
    {
        std::vector<uint32_t> out;
        const POINT at = control->LocalToScreen(0, 0);
        for (int y = std::max<int>(0, at.y); y < std::min<int>(kHeight, at.y + control->GetHeight()); ++y)
            for (int x = std::max<int>(0, at.x); x < std::min<int>(kWidth, at.x + control->GetWidth()); ++x)
                out.push_back(m_pixels[size_t(y) * kWidth + x]);
        return out;
    }
    // Compares two regions pixel by pixel at equal positions in the list, up to the end of the
    // shorter one. The result means something for controls of the same width; otherwise the rows
    // slide against each other.
    static int Differences(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
    {
        int n = 0;
        for (size_t i = 0; i < std::min(a.size(), b.size()); ++i) n += a[i] != b[i];
        return n;
    }
    // Reads one pixel as 0xRRGGBB at a point given in the control's own coordinates. Unlike Region
    // it does not cut to the screen, so the caller must choose a point that is visible.
    uint32_t PixelAt(MWin* control, int x, int y) const
    {
        const POINT at = control->LocalToScreen(x, y);
        return m_pixels[size_t(at.y) * kWidth + at.x];
    }
    // How many of the control's pixels pass the test (r, g, b).
    template <class Test>
    int Count(MWin* control, Test test) const
    {
        // The test is handed each channel as an int from 0 to 255, so a condition such as r > b +
        // 60 can be written without wrapping round.
        int n = 0;
        for (uint32_t p : Region(control)) n += test(int((p >> 16) & 0xFF), int((p >> 8) & 0xFF), int(p & 0xFF)) ? 1 : 0;
        return n;
    }
    // Most of the control is painted.
    void ExpectPainted(classEditFieldWin* screen, int index)
    {
        MWin* control = screen->GetControl(index);
        // An assertion that fails here leaves just this helper, and the calling test carries on
        // with its next control.
        ASSERT_NE(control, nullptr) << index;
        EXPECT_GT(Painted(control), control->GetWidth() * control->GetHeight() / 2) << control->GetName();
    }

    Host m_host;
    HWND m_window = nullptr;
    CountingDrawManager* m_manager = nullptr;
    CThread* m_thread = nullptr;
    MWin* m_root = nullptr;
    StringTableManager m_strings;
    bxtest::TempDir m_user;
    // The last frame read back, one value per pixel, row by row from the top left. It holds old
    // contents until the next Draw.
    std::vector<uint32_t> m_pixels;
    CScenario* m_scenario = nullptr;
    TestStateMap* m_map = nullptr;
};

TEST_F(CandidateSetupDrawTest, EachRoleDrawsItsListsOnItsSide)
{
    CCandidateSetupWnd* setup = Make<CCandidateSetupWnd>("CandidateSetupWnd");
    // Both sides have a pick before the first mode is shown, as the loop goes through the player's
    // and the opponent's roles with one and the same screen.
    WriteBlock(0, "AdaFinch", 0);
    WriteBlock(1, "BoRidge", 1);
    struct Shot {
        int32_t mode;
        const char* name;
    };
    std::vector<uint32_t> ownSide;
    for (const Shot& shot : {Shot{0, "mode0-own"}, Shot{1, "mode1-opponent"}, Shot{2, "mode2-running-mate"},
                             Shot{3, "mode3-opponent-running-mate"}, Shot{4, "mode4-ladder"}, Shot{5, "mode5-print-shop"}}) {
        SCOPED_TRACE(shot.name);
        setup->SetMode(shot.mode);
        // The mode takes effect as the screen is shown. In the first round the screen is hidden
        // and Show does it; in later rounds it is already up, so the same work is asked for again.
        if (setup->IsHiddenInTree()) setup->Show(); else setup->RerunOnShow();
        Draw(shot.name);
        for (int index : {CCandidateSetupWnd::kBack, CCandidateSetupWnd::kReady, CCandidateSetupWnd::kSelectTab})
            ExpectPainted(setup, index);
        CSelectCandidateWnd* list = setup->GetSelectList();
        ASSERT_NE(list, nullptr);
        EXPECT_GT(Painted(list), list->GetWidth() * list->GetHeight() / 2);
        // The list's first row shows its party's colour at its portrait's back.
        CCustomListBoxEntry* first = list->GetList()->GetSelectedEntry();
        ASSERT_NE(first, nullptr);
        const POINT at = list->LocalToScreen(0, 0);
        // The list's left edge decides: beyond x 512 it stands on the right. That is expected for
        // modes 1 and 3, the two opponent roles, and for none of the other four.
        const bool rightSide = at.x > kWidth / 2;
        EXPECT_EQ(rightSide, shot.mode == 1 || shot.mode == 3) << "the candidate list stands on its player's side";
    }
    // The loop ended in mode 5, so the player's own view is brought back and drawn again before
    // its details are measured.
    setup->SetMode(0);
    setup->RerunOnShow();
    Draw(nullptr);
    {
        // Stamina 7 of 10: the gold fill covers the bar's start, the dark track shows past it.
        CCustomListBox* stats = setup->GetStatsList()->GetList();
        ASSERT_FALSE(stats->GetEntries().empty());
        auto* stamina = static_cast<CCandidateStatsEntry*>(stats->GetEntries().front());
        MWin* bar = stamina->GetControl(CCandidateStatsEntry::kBar);
        ASSERT_NE(bar, nullptr);
        // A quarter of the way along lies inside a fill of 7 tenths, nine tenths lies past it.
        // Gold is recognised by red standing more than 60 above blue, the track by blue above red.
        const uint32_t filled = PixelAt(bar, bar->GetWidth() / 4, bar->GetHeight() / 2);
        const uint32_t empty = PixelAt(bar, bar->GetWidth() * 9 / 10, bar->GetHeight() / 2);
        EXPECT_GT(int((filled >> 16) & 0xFF), int(filled & 0xFF) + 60) << std::hex << filled << ": the fill is gold";
        EXPECT_GT(int(empty & 0xFF), int((empty >> 16) & 0xFF)) << std::hex << empty << ": the track past the value";
        // Its icon (dark blue under a gold rim) covers the row's light back.
        MWin* icon = stamina->GetControl(CCandidateStatsEntry::kImage);
        ASSERT_NE(icon, nullptr);
        EXPECT_GT(Count(icon, [](int r, int, int b) { return b > r; }), icon->GetWidth() * icon->GetHeight() / 2)
            << "the Stamina icon is drawn";
        // The locked row shows the locked picture over its party's red back.
        CSelectCandidateEntryWnd* locked = nullptr;
        // Rows that are not candidate rows turn into null in the cast and are passed over.
        // LockedLou is the one set up to be locked.
        for (CCustomListBoxEntry* row : setup->GetSelectList()->GetList()->GetEntries())
            if (auto* candidate = dynamic_cast<CSelectCandidateEntryWnd*>(row); candidate && candidate->IsLocked())
                locked = candidate;
        ASSERT_NE(locked, nullptr);
        MWin* portrait = locked->GetControl(CSelectCandidateEntryWnd::kPortrait);
        ASSERT_NE(portrait, nullptr);
        // Right's plain colour, about 189, 36, 41, passes this test for red. If the picture were
        // not drawn, the portrait would be red nearly throughout and go well over the quarter
        // allowed here.
        EXPECT_LT(Count(portrait, [](int r, int g, int b) { return r > g + 60 && r > b + 60; }),
                  portrait->GetWidth() * portrait->GetHeight() / 4)
            << "the locked picture covers the red back";
    }
    Click(setup->GetStatsList(), CCandidateStatsWnd::kIssues);
    Draw("mode0-issues-view");
    ExpectPainted(setup->GetStatsList(), CCandidateStatsWnd::kList);
    // The statistics' name back carries the Left party's blue (0.16, 0.32, 0.72).
    MWin* back = setup->GetStatsList()->GetControl(CCandidateStatsWnd::kNameBack);
    const POINT at = back->LocalToScreen(4, back->GetHeight() / 2);
    const uint32_t pixel = m_pixels[size_t(at.y) * kWidth + at.x];
    EXPECT_GT(pixel & 0xFF, (pixel >> 16) & 0xFF) << std::hex << pixel << ": blue outweighs red";
    setup->Hide(1);
}

// An issue row's bar fills from its middle mark toward the stance: left for opposed, right in
// favour, half a side for 5 and a whole side from 10 on, so that small stances are plainly seen.
TEST_F(CandidateSetupDrawTest, TheIssueBarsShowEachStancesSignAndSize)
{
    // The percentage is the size of the stance times ten, capped at 100: -2 gives 20, 3 gives 30,
    // and 40 gives 100 just as 10 would.
    const struct {
        const char* issue;
        float stance;
        int side;      // -1 left of the middle, +1 right
        int percent;   // of the half bar
    } cases[] = {{"S_MINUS10", -10.0f, -1, 100}, {"S_MINUS5", -5.0f, -1, 50}, {"S_MINUS2", -2.0f, -1, 20},
                 {"S_PLUS3", 3.0f, 1, 30},       {"S_PLUS5", 5.0f, 1, 50},     {"S_PLUS40", 40.0f, 1, 100}};
    classCandidateFromFile* ada = CCandidateFileList::Get()->FindCandidate("AdaFinch");
    ASSERT_NE(ada, nullptr);
    ada->SetIssueStance("TAXES", CIssueStanceMap::MakeRecord(0.0f));
    for (const auto& c : cases) {
        // Each case gets an issue of its own, named by its key, so that its row can be found again
        // by GetKeyText. The issues and stances are in place before the screen is made and shown.
        m_map->AddIssue(new TestIssue(c.issue, false, 5, 0))->SetDisplay(c.issue);
        ada->SetIssueStance(c.issue, CIssueStanceMap::MakeRecord(c.stance));
    }
    // FindCandidate hands out a reference, which is given back here. The candidate himself stays
    // in the list with the new stances.
    ada->Release();
    CCandidateSetupWnd* setup = Make<CCandidateSetupWnd>("CandidateSetupWnd");
    WriteBlock(0, "AdaFinch", 0);
    WriteBlock(1, "BoRidge", 1);
    setup->SetMode(0);
    setup->Show();
    Click(setup->GetStatsList(), CCandidateStatsWnd::kIssues);
    CCustomListBox* list = setup->GetStatsList()->GetList();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.issue);
        CSelectIssueListEntry* row = nullptr;
        for (CCustomListBoxEntry* entry : list->GetFilteredEntries())
            if (auto* issue = dynamic_cast<CSelectIssueListEntry*>(entry); issue && issue->GetKeyText() == c.issue) row = issue;
        ASSERT_NE(row, nullptr);
        // A row outside the visible part of the list has no pixels to measure, so it is scrolled
        // into view first, and the frame is drawn anew for this row.
        list->ScrollToEntry(row);
        Draw(nullptr);
        MWin* bar = row->GetControl(CCandidateStatsEntry::kBar);
        ASSERT_NE(bar, nullptr);
        ASSERT_FALSE(bar->IsHiddenInTree());
        // The gold columns along the bar's middle line, each side of its middle.
        const int middle = bar->GetWidth() / 2;
        int left = 0, right = 0;
        for (int x = 0; x < bar->GetWidth(); ++x) {
            const uint32_t p = PixelAt(bar, x, bar->GetHeight() / 2);
            const int r = int((p >> 16) & 0xFF), g = int((p >> 8) & 0xFF), b = int(p & 0xFF);
            // A column counts as gold when red and green are both high and red is well above blue.
            // The requirement on green keeps a plain red from being counted.
            if (r > 170 && g > 130 && r > b + 60) (x < middle ? left : right) += 1;
        }
        const int filled = c.side < 0 ? left : right, other = c.side < 0 ? right : left;
        // For a bar 120 wide the middle is 60, so a stance of -2 should fill 60 * 20 / 100 = 12
        // columns, and 5 should fill 30.
        const int expected = middle * c.percent / 100;
        EXPECT_EQ(other, 0) << "gold on the wrong side of the middle";
        // Allows 4 columns either way for whole-number rounding and blended ends. The wrong side,
        // checked before this, has no such allowance.
        EXPECT_NEAR(filled, expected, 4) << "stance " << c.stance << " fills " << filled << " of " << middle;
    }
    setup->Hide(1);
}

// The statistics' name and home state stand on their party's colour and read on it: the text's
// colour contrasts with the drawn back beside it (dark blue, dark red and a pale party colour).
TEST_F(CandidateSetupDrawTest, TheNameAndHomeStateReadOnTheirPartysColour)
{
    // BoRidge comes twice with the same party and different colours. The pale one needs dark text
    // where the first two need light, so one fixed text colour could not pass every case.
    const struct {
        const char* candidate;
        int32_t party;
        MapColor colour;
    } cases[] = {{"AdaFinch", 0, MapColor{0.16f, 0.32f, 0.72f, 1.0f}},
                 {"BoRidge", 1, MapColor{0.74f, 0.14f, 0.16f, 1.0f}},
                 {"BoRidge", 1, MapColor{0.98f, 0.92f, 0.55f, 1.0f}}};
    CCandidateSetupWnd* setup = Make<CCandidateSetupWnd>("CandidateSetupWnd");
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.candidate) + " in " + std::to_string(c.colour[0]) + "," + std::to_string(c.colour[1]) +
                     "," + std::to_string(c.colour[2]));
        // The scenario's colour is changed before the screen is shown again, because the
        // statistics choose their colours at that point.
        m_scenario->SetPartyColor(c.party, c.colour);
        WriteBlock(0, c.candidate, c.party);
        setup->SetMode(0);
        if (setup->IsHiddenInTree()) setup->Show(); else setup->RerunOnShow();
        Draw(nullptr);
        CCandidateStatsWnd* stats = setup->GetStatsList();
        for (int index : {CCandidateStatsWnd::kName, CCandidateStatsWnd::kState}) {
            MWin* text = stats->GetControl(index);
            ASSERT_NE(text, nullptr);
            ASSERT_STRNE(text->GetText(), "");
            // The back just past the text's last letter, and the text's own pixels.
            const uint32_t back = PixelAt(text, text->GetWidth() - 3, text->GetHeight() / 2);
            const uint32_t colour = text->GetTextColor() & 0xFFFFFFu;
            // The ratio runs from 1 for equal colours to 21 for black on white. A value of 4.5 is
            // the usual accessibility limit for normal text.
            EXPECT_GE(candidatesetup::ContrastRatio(colour, back), 4.5)
                << text->GetName() << ": text " << std::hex << colour << " on " << back;
            // Contrast alone would pass for a text that is not drawn. So pixels near the text
            // colour are counted, with up to 59 of total channel difference for smoothed edges:
            // against white, 240, 240, 240 differs by 45 and counts, 230, 230, 230 differs by 75
            // and does not.
            EXPECT_GT(Count(text, [&](int r, int g, int b) {
                          return std::abs(r - int(colour >> 16)) + std::abs(g - int((colour >> 8) & 0xFF)) +
                                     std::abs(b - int(colour & 0xFF)) < 60;
                      }),
                      4)
                << text->GetName() << ": no pixel of its text colour " << std::hex << colour;
        }
    }
    setup->Hide(1);
}

// Follows one screen through its pages: New with the default name refused, the name put right, the
// party list opened and closed, Back, and then Edit on a candidate made custom. The steps depend
// on each other, since page, issues and first are found once and used to the end.
TEST_F(CandidateSetupDrawTest, TheEditingPagesDrawTheirRowsAndARefusedNamesLook)
{
    CCandidateSetupWnd* setup = Make<CCandidateSetupWnd>("CandidateSetupWnd");
    WriteBlock(0, "AdaFinch", 0);
    setup->SetMode(0);
    setup->Show();
    // The button belongs to the candidate list, but the page changes in the set-up screen around
    // it, which is why the next line asks setup for its page.
    Click(setup->GetSelectList(), CSelectCandidateWnd::kNew);
    ASSERT_EQ(setup->GetPage(), CCandidateSetupWnd::kNewPage);
    CNewCandidateWnd* page = FindNewCandidateWnd();
    CNewIssueListWnd* issues = FindNewIssueListWnd();
    ASSERT_NE(page, nullptr);
    ASSERT_NE(issues, nullptr);
    ASSERT_TRUE(page->NamesMarkedInvalid()) << "the default name";
    Draw("new-candidate-default-name");
    EXPECT_GT(Painted(page), page->GetWidth() * page->GetHeight() / 2);
    EXPECT_GT(Painted(issues), issues->GetWidth() * issues->GetHeight() / 2);
    EXPECT_FALSE(page->GetControl(CNewCandidateWnd::kCoreList)->IsHiddenInTree());
    // Stamina 5 of 10: gold fill at a quarter of the bar, the track at nine tenths.
    auto* stamina = dynamic_cast<CNewCoreCandidateStatEntry*>(page->GetCoreList()->GetEntries().front());
    ASSERT_NE(stamina, nullptr);
    MWin* bar = stamina->GetControl(CNewCoreCandidateStatEntry::kSlider);
    const uint32_t filled = PixelAt(bar, bar->GetWidth() / 4, bar->GetHeight() / 2);
    const uint32_t empty = PixelAt(bar, bar->GetWidth() * 9 / 10, bar->GetHeight() / 2);
    EXPECT_GT(int((filled >> 16) & 0xFF), int(filled & 0xFF) + 60) << std::hex << filled << ": the fill is gold";
    EXPECT_GT(int(empty & 0xFF), int((empty >> 16) & 0xFF)) << std::hex << empty;
    // No stance: the issue's slider is filled to its middle.
    ASSERT_FALSE(issues->GetList()->GetEntries().empty());
    MWin* stance = static_cast<classEditFieldWin*>(issues->GetList()->GetEntries().front())->GetControl(CNewIssueListEntry::kSlider);
    // A third of the width lies inside the filled half, so gold is expected at this point.
    const uint32_t half = PixelAt(stance, stance->GetWidth() / 3, stance->GetHeight() / 2);
    EXPECT_GT(int((half >> 16) & 0xFF), int(half & 0xFF) + 60) << std::hex << half;
    // The refused name entries are tinted red; a name of its own clears them.
    MWin* first = page->GetControl(CNewCandidateWnd::kFirstName);
    auto reddish = [&](uint32_t p) { return int((p >> 16) & 0xFF) > int((p >> 8) & 0xFF) + 60; };
    // The sample is taken near the lower right corner, away from the letters of the name, so that
    // it shows the entry's tint and not its text.
    EXPECT_TRUE(reddish(PixelAt(first, first->GetWidth() - 6, first->GetHeight() - 4)))
        << std::hex << PixelAt(first, first->GetWidth() - 6, first->GetHeight() - 4);
    page->SetEntryText(CNewCandidateWnd::kFirstName, "Jo", CNewCandidateWnd::kNameLength);
    page->SetEntryText(CNewCandidateWnd::kLastName, "Park", CNewCandidateWnd::kNameLength);
    // Stands for the focus leaving the first name entry, after which the names must no longer be
    // marked. Both names are set beforehand, so that this one event sees the complete new name.
    page->HandleEvent(first, MWinMsg::Word(MWinMsg::FocusLost, CNewCandidateWnd::kFirstName), 0, 0);
    ASSERT_FALSE(page->NamesMarkedInvalid());
    Draw("new-candidate-named");
    // The party drop-down opened: its list stands over the Home State row with the party names
    // dark on its cream; closed again, the Home State row shows its state.
    auto darkIn = [&](MWin* control) {
        // Counts pixels whose three channels are all below 96, that is dark letters on a light
        // box. The outer 3 pixels are left out, because the frame would otherwise be counted as
        // text.
        int n = 0;
        for (int y = 3; y < control->GetHeight() - 3; ++y)   // inside the box's frame
            for (int x = 3; x < control->GetWidth() - 3; ++x) {
                const uint32_t p = PixelAt(control, x, y);
                n += (p & 0xFF) < 0x60 && ((p >> 8) & 0xFF) < 0x60 && ((p >> 16) & 0xFF) < 0x60;
            }
        return n;
    };
    auto* party = dynamic_cast<CSimpleComboBox*>(page->GetControl(CNewCandidateWnd::kPartyCombo));
    ASSERT_TRUE(party && party->GetList());
    // Mode 1 opens the drop-down and mode 0 closes it. Each change needs its own Draw before the
    // list or the row beneath it can be judged.
    party->SetMode(1);
    Draw("new-candidate-party-open");
    EXPECT_GT(darkIn(party->GetList()), 20) << "the party names do not show on the open list";
    party->SetMode(0);
    Draw("new-candidate-party-closed");
    EXPECT_GT(darkIn(page->GetControl(CNewCandidateWnd::kHomeCombo)), 20) << "the Home State row does not show";
    EXPECT_FALSE(reddish(PixelAt(first, first->GetWidth() - 6, first->GetHeight() - 4)))
        << std::hex << PixelAt(first, first->GetWidth() - 6, first->GetHeight() - 4);

    // The edit page of a custom candidate: its tab shown, the same two pages.
    classCandidateFromFile* ada = CCandidateFileList::Get()->FindCandidate("AdaFinch");
    ASSERT_NE(ada, nullptr);
    // Changes the shared candidate object itself, which does no harm to other tests, because the
    // fixture builds a new list for each one.
    ada->SetCustom(true);
    ada->Release();
    Click(setup, CCandidateSetupWnd::kBack);
    ASSERT_EQ(setup->GetPage(), CCandidateSetupWnd::kSelectPage);
    // Edit works on the selected row, so AdaFinch's row is selected first. Rows of another kind or
    // without a candidate are passed over before the key is read.
    for (CCustomListBoxEntry* row : setup->GetSelectList()->GetList()->GetEntries())
        if (auto* r = dynamic_cast<CSelectCandidateEntryWnd*>(row); r && r->GetCandidate() && r->GetCandidate()->GetKey() == "AdaFinch")
            setup->GetSelectList()->GetList()->SelectEntry(row, 1);
    Click(setup->GetSelectList(), CSelectCandidateWnd::kEdit);
    ASSERT_EQ(setup->GetPage(), CCandidateSetupWnd::kEditPage);
    Draw("edit-candidate");
    ExpectPainted(setup, CCandidateSetupWnd::kEditTab);
    EXPECT_GT(Painted(page), page->GetWidth() * page->GetHeight() / 2);
    EXPECT_GT(Painted(issues), issues->GetWidth() * issues->GetHeight() / 2);
    EXPECT_EQ(page->GetEntryText(CNewCandidateWnd::kFirstName), std::string("Ada"));
    EXPECT_FALSE(page->NamesMarkedInvalid()) << "its own name is not in use by another";
    EXPECT_TRUE(page->GetControl(CNewCandidateWnd::kMale)->GetFlags() & MWinFlag::Checked) << "a file without a gender";
    setup->Hide(1);
}

}   // namespace

// The shell's main window, which this program has none of (the popup table asks for it).
HWND GetMainWindowHandle() { return nullptr; }

// The ladder panel in the set-up's left sheet and the ladder campaign screen, drawn.
TEST_F(CandidateSetupDrawTest, TheLadderPanelAndTheLadderScreenDrawTheirPlacesAndColours)
{
    const auto english = bxtest::contentDir() / "Data" / "English";
    // These go into the manager that SetUp has already installed, beside the tables loaded there,
    // before the ladder windows are created.
    for (const char* table : {"LadderSetupWnd.str", "RepLadderWnd.str", "CampaignModeDesc.str", "Errors.str", "GameSetupWnd.str"})
        ASSERT_EQ(m_strings.LoadFile((english / table).string().c_str()), S_OK) << table;
    for (const char* pack : {"LadderSetupWnd", "LadderWnd"}) {
        const std::string path = (bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
        GetGlobalFileIndex().AddFile(GetGlobalFileIndex().MakeKey(path.c_str()).c_str(), path.c_str(), FILEINDEX_TAG_ALL, true);
    }
    // The player in this test is GarrisonThale of party 1, so his opponents come from the Dem
    // slots: AdaFinch at place 6 and DesmondWhitlock at place 5.
    const auto ladderPath = m_user.write("CampaignLadder.Ladder", "[DemSlot6]\nCandidate=AdaFinch\n[DemSlot5]\n"
                                                                  "Candidate=DesmondWhitlock\n[RepSlot6]\nCandidate=BoRidge\n");
    PrefsFile ladderFile(ladderPath.string().c_str(), true);
    PrefsFile users((m_user.path() / "CampaignUsers.Users").string().c_str(), false);
    // Both settings files are locals of this test and are handed over by address. They must
    // therefore outlive the ladder screens and be taken back at the end.
    SetLadderSettingsFile(&ladderFile);
    SetCampaignUsersFile(&users);
    CBXPopupManager popups;
    // Creates the panel and the ladder screen that the two Find calls below return. It runs before
    // the set-up screen is made and shown, as mode 4 puts the panel into that screen's sheet.
    InstallLadderScreens(m_root, &popups);
    CLadderSetupWnd* panel = FindLadderSetupWnd();
    CRepLadderWnd* screen = FindRepLadderWnd();
    ASSERT_NE(panel, nullptr);
    ASSERT_NE(screen, nullptr);
    CCandidateSetupWnd* setup = Make<CCandidateSetupWnd>("CandidateSetupWnd");
    WriteBlock(0, "GarrisonThale", 1);
    // The panel's "Campaign 2012" replaces the hand-made scenario: the party colours are the
    // shipped scenario's from here on.
    setup->SetMode(4);
    setup->Show();
    ASSERT_FALSE(panel->IsHiddenInTree());
    // The ladder is climbed from place 6 down to place 1. With 5 as the current opponent, place 6
    // is beaten and place 1 is still out of reach.
    users.WriteInt("GarrisonThaleLadderProfile", "CurOpponentIndex", 5);
    // The panel was filled when it was shown, before this value was written, so it has to be told
    // to read the progress again.
    panel->RefreshLadder();
    Draw("mode4-ladder-panel");
    ExpectPainted(panel, CLadderSetupWnd::kList);
    ExpectPainted(panel, CLadderSetupWnd::kReset);
    MWin* manager = panel->GetControl(CLadderSetupWnd::kManagerValue);
    int light = 0;   // the manager's name box: mostly its parchment
    for (uint32_t p : Region(manager)) light += screenpixels::IsLight(p);
    EXPECT_GT(light, manager->GetWidth() * manager->GetHeight() / 2) << "the manager's name box";
    // The dot carries the challenger's (party 0) colour; the beaten place's marker is latched.
    MWin* dot = panel->GetControl(CLadderSetupWnd::kWhiteDot);
    // Worked out after the panel has brought in its own scenario, so it is that scenario's colour
    // and not the blue from SetUp. The top byte is dropped to match the form of the pixels read
    // back.
    const uint32_t expected = candidatesetup::PartyTint(0) & 0x00FFFFFFu;
    const uint32_t drawn = PixelAt(dot, dot->GetWidth() / 2, dot->GetHeight() / 2);
    // Takes red, green and blue in turn and lets each differ by up to 24, so that shading on the
    // dot's picture does not count as another colour.
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((drawn >> shift) & 0xFF), int((expected >> shift) & 0xFF), 24) << std::hex << drawn << " " << expected;
    EXPECT_GT(Differences(Region(panel->GetControl(CLadderSetupWnd::kPlace6)), Region(panel->GetControl(CLadderSetupWnd::kPlace1))), 20)
        << "place 6 beaten, place 1 not";

    setup->Hide(1);
    // This screen does not come from Make, so its layout is loaded here before it is shown.
    screen->LoadLayout();
    ASSERT_TRUE(screen->IsReady());
    screen->Show();
    ASSERT_FALSE(screen->IsHiddenInTree());
    Draw("ladder-screen");
    // The first two are cast because a braced list needs one common type, and adding 10 to the
    // third already makes it an int.
    for (int index : {int(CRepLadderWnd::kStart), int(CRepLadderWnd::kBack), CRepLadderWnd::kPlaceButton1 + 10})
        ExpectPainted(screen, index);
    // Place 1 is not reached: its portrait is the unknown one (gold question mark on navy).
    MWin* hidden = screen->GetControl(CRepLadderWnd::kPlaceButton1 + 1);
    EXPECT_GT(Count(hidden, [](int r, int g, int b) { return r > 150 && g > 110 && b < 110; }), 40) << "the question mark";
    EXPECT_GT(Count(hidden, [](int r, int, int b) { return b > r + 30; }), hidden->GetWidth() * hidden->GetHeight() / 4)
        << "the navy field";
    // The ladder's dots carry the opponents' colour.
    MWin* numberDot = screen->GetControl(CRepLadderWnd::kPlaceDot1);
    const uint32_t dotPixel = PixelAt(numberDot, numberDot->GetWidth() / 2, numberDot->GetHeight() / 2);
    for (int shift : {16, 8, 0})
        EXPECT_NEAR(int((dotPixel >> shift) & 0xFF), int((expected >> shift) & 0xFF), 24) << std::hex << dotPixel;
    screen->Hide(1);
    // The screens are removed while the popup manager and both files still exist. The two pointers
    // are cleared after that, before the locals go out of scope.
    RemoveLadderScreens();
    SetLadderSettingsFile(nullptr);
    SetCampaignUsersFile(nullptr);
    // The link is shared by the whole program, so it is set back to its empty state and the next
    // test does not call into screens that are gone.
    GetCandidateSetupLink() = CandidateSetupLink{};
}
