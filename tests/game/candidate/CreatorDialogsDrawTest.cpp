// The colour picker and the snapshot popup drawn offscreen at 1280x720 from their shipped packs, on
// this thread and by a render thread. The mouse goes in as SDL events, which the Windows layer and
// the shell's message handler deliver to the window tree: the red slider dragged tints the mixed
// swatch on screen; the snapshot popup's Save clicked has its four pictures written by the draw
// manager's tasks and read back. The editor's key maps are off while the popup shows; no text,
// picture or layout the windows name is missing from the log. Screenshots go to "creator-shots".
#include <gtest/gtest.h>
#include <SDL.h>

#include <filesystem>
#include <memory>
#include <string>

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/candidate/CColorSelectWnd.h"
#include "game/candidate/CSnapshotPopupTask.h"
#include "game/candidate/CSnapshotPopupWnd.h"
#include "game/scene/CandidateWindowKeys.h"
#include "game/shell/CBasicGameShell.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/d3d9/D3DXTexture.h"
#include "support/TempDir.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/game/screens/CampaignScreenDraw.h"
#include "tests/game/candidate/QuietEditor.h"
#include "tests/game/candidate/ShellInputWindow.h"

// The shell keeps the main window's device context; the test's window goes before the shell.
namespace {

namespace fs = std::filesystem;

using screendraw::kWidth;

class Editor : public creatortest::QuietEditor {
public:
    using creatortest::QuietEditor::QuietEditor;
    // A stand-in: the editor's own layout, pages and popup stay out of the dialogs' pictures.
    void Initialize() override { classEditFieldWin::Initialize(); }
    int32_t LoadConfig(const char*, int32_t) override { return 1; }
    int32_t SaveConfig(const char*) override { return 1; }
};

class CreatorDialogsDraw : public screendraw::CampaignScreenDraw, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        m_renderThread = GetParam();
        StartScreens({"ColorSelectWnd.str", "SnapshotPopupWnd.str"}, "creator-shots", 0, false);
        m_log = std::make_unique<bxtest::LogCapture>();
        // The game's main window for input: SDL events pushed into it reach the shell's handler.
        m_input.Open("BxCreatorDialogsDraw", kWidth, screendraw::kHeight);
    }
    void TearDown() override
    {
        m_input.Close();
        for (CTextureWrapper* t : textures)
            if (t) t->Release();
        // Every picture, layout and control the windows name was found.
        const std::string log = m_log ? m_log->Read() : std::string();
        for (const char* complaint : {"String Not Found", "does not exist", "Error parsing", "Could not"})
            EXPECT_EQ(log.find(complaint), std::string::npos) << log;
        m_log.reset();
        CampaignScreenDraw::TearDown();
    }
    void Mouse(Uint32 type, int32_t x, int32_t y) { m_input.Mouse(type, x, y); }
    void Click(MWin* control) { m_input.Click(control); }
    uint32_t Centre(MWin* control) const
    {
        const RECT r = control->GetScreenRect();
        return PixelAt((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    }
    void MakeTextures()
    {
        const int sizes[4] = {64, 128, 256, 50};
        const char* names[4] = {"SnapMin", "SnapMid", "SnapMax", "SnapIcon"};
        for (int i = 0; i < 4; ++i) {
            textures[i] = GetResourceManager()->GetUnmanagedTexture(names[i], sizes[i], sizes[i], 1, 21, 3, true, false);
            ASSERT_NE(textures[i], nullptr);
        }
    }
    CTextureWrapper* textures[4] = {};
    std::unique_ptr<bxtest::LogCapture> m_log;   // from the windows' making on
    creatortest::ShellInputWindow m_input;
};

TEST_P(CreatorDialogsDraw, DraggingTheRedSliderTintsTheMixedSwatch)
{
    auto* picker = new CColorSelectWnd(m_root);
    ASSERT_TRUE(Ready(picker));
    picker->ClearEntries();
    for (uint32_t argb : {0xFF2040A0u, 0xFF000000u, 0xFFFFFFFFu}) picker->AddColorEntry(argb);
    picker->SelectColor(0xFF000000u, 1);
    picker->SetPanelPosition(400, 150);
    picker->BringToFront(1);
    picker->Show();
    Draw("picker-black");
    MWin* swatch = picker->GetControl(CColorSelectWnd::kMixedSwatch);
    const uint32_t before = Centre(swatch);
    EXPECT_EQ(before & 0xFF0000, 0u) << std::hex << before;

    // Press on the thumb at the track's start, drag to its end, let go.
    MWin* red = picker->GetControl(CColorSelectWnd::kRedSlider);
    const RECT track = red->GetScreenRect();
    const int32_t y = (track.top + track.bottom) / 2;
    Mouse(SDL_MOUSEMOTION, track.left + 6, y);
    Mouse(SDL_MOUSEBUTTONDOWN, track.left + 6, y);
    Mouse(SDL_MOUSEMOTION, (track.left + track.right) / 2, y);
    Mouse(SDL_MOUSEMOTION, track.right - 1, y);
    Mouse(SDL_MOUSEBUTTONUP, track.right - 1, y);
    EXPECT_GT(picker->GetColor() >> 16 & 0xFF, 0xF0u) << std::hex << picker->GetColor();
    EXPECT_EQ(picker->GetColor() & 0xFF00FFFFu, 0xFF000000u) << std::hex << picker->GetColor();
    Draw("picker-red");
    const uint32_t after = Centre(swatch);
    EXPECT_GT(after >> 16 & 0xFF, 0xC0u) << std::hex << after;
    EXPECT_LT(after & 0xFF, 0x40u) << std::hex << after;
    EXPECT_EQ(Centre(picker->GetControl(CColorSelectWnd::kCurrentSwatch)), before) << "swatch 1 keeps the palette's colour";

    // With a texture selected the mask lies over the sliders.
    picker->SelectTexture("gfx\\CandidateElements\\PaletteTextures\\ColorSelectEntryBlank.png", 0);
    Draw("picker-texture");
    EXPECT_NE(Centre(red), 0u);
    EXPECT_FALSE(picker->GetControl(CColorSelectWnd::kSliderMask)->IsHiddenInTree());
}

TEST_P(CreatorDialogsDraw, TheSnapshotPopupHoldsItsTexturesAndWritesTheFourPictures)
{
    bxtest::TempDir user;
    fs::create_directories(user / "Snapshots");
    CKeyMapManager keys;
    SetKeyMapManager(&keys);
    static const IMKey kTable[] = {{'P', 0, 10, 1, 0}, {0, 0, 0, -1, 0}};
    auto* editor = new Editor(m_root);
    CandidateWindowKeyTargets& targets = GetCandidateWindowKeyTargets();
    targets.candidateWindowShown = [] { return true; };
    targets.candidateWindow = [] { return static_cast<MWin*>(FindCandidateWnd()); };
    targets.candidateKeys = kTable;
    targets.candidateKeyCallback = [](MWin*, int32_t, intptr_t) -> int32_t { return 1; };
    RefreshCandidateWindowKeys();
    ASSERT_NE(keys.FindKeyMap("CandidateWndKeys"), nullptr);
    ASSERT_NE(keys.FindKeyMap("CandidateWndKeys")->active, 0u);

    editor->MWin::Show();
    auto* popup = new CSnapshotPopupWnd(editor);
    popup->SetUserDataFolder(user.str().c_str());
    MakeTextures();
    RunTasks();   // a render thread makes them (holding them meanwhile)
    // The snapshot process shows the popup with a unique name and the four pictures.
    CSnapshotPopupProcess process(textures[0], textures[1], textures[2], textures[3]);
    LONG counts[4];
    for (int i = 0; i < 4; ++i) counts[i] = textures[i]->GetRefCount();
    process.OnInitialize();
    ASSERT_TRUE(popup->IsInitialized());
    EXPECT_STREQ(popup->GetName(), "SnapshotPopupWnd");
    for (int32_t i = 0; i < CSnapshotPopupWnd::kControlCount; ++i)
        EXPECT_NE(popup->GetControl(i), nullptr) << CSnapshotPopupWnd::kControlNames[i];
    EXPECT_EQ(std::string(popup->GetControl(CSnapshotPopupWnd::kSave)->GetText()), "Save");
    EXPECT_FALSE(popup->IsHiddenInTree());
    EXPECT_EQ(std::string(popup->GetEntryText(CSnapshotPopupWnd::kName)).rfind("Snapshot_", 0), 0u);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(popup->GetSnapshot(i), textures[i]);
    EXPECT_EQ(textures[0]->GetRefCount(), counts[0] + 1);
    EXPECT_EQ(keys.FindKeyMap("CandidateWndKeys")->active, 0u) << "the editor's keys are off while the popup shows";

    // Another snapshot replaces the held textures.
    popup->SetSnapshots(textures[1], nullptr, textures[2], nullptr);
    EXPECT_EQ(textures[0]->GetRefCount(), counts[0]);
    EXPECT_EQ(textures[1]->GetRefCount(), counts[1] + 1);
    EXPECT_EQ(textures[3]->GetRefCount(), counts[3]);
    popup->SetSnapshots(textures[0], textures[1], textures[2], textures[3]);

    // Cancel writes nothing and gives the keys back.
    popup->Cancel();
    RunTasks();
    EXPECT_TRUE(fs::is_empty(user / "Snapshots"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(textures[i]->GetRefCount(), counts[i]) << i;
    EXPECT_NE(keys.FindKeyMap("CandidateWndKeys")->active, 0u);

    // Save: the typed name stays inside "Snapshots"; the four files come back at their sizes.
    process.OnInitialize();
    popup->SetFileName("..\\..\\x");
    Click(popup->GetControl(CSnapshotPopupWnd::kSave));
    EXPECT_TRUE(popup->IsHiddenInTree()) << "closed at once";
    EXPECT_EQ(popup->GetSnapshot(0), nullptr);
    RunTasks();
    const struct {
        const char* file;
        UINT size;
        D3DXIMAGE_FILEFORMAT format;
    } files[] = {{"______x_Min.png", 64, D3DXIFF_PNG},
                 {"______x_Mid.png", 128, D3DXIFF_PNG},
                 {"______x_Max.png", 256, D3DXIFF_PNG},
                 {"______x_Icon.jpg", 50, D3DXIFF_JPG}};
    for (const auto& f : files) {
        const fs::path path = user / "Snapshots" / f.file;
        ASSERT_TRUE(fs::exists(path)) << path;
        D3DXIMAGE_INFO info{};
        ASSERT_EQ(D3DXGetImageInfoFromFileA(path.string().c_str(), &info), D3D_OK) << path;
        EXPECT_EQ(info.Width, f.size);
        EXPECT_EQ(info.Height, f.size);
        EXPECT_EQ(info.ImageFileFormat, f.format);
    }
    EXPECT_EQ(std::distance(fs::directory_iterator(user / "Snapshots"), fs::directory_iterator()), 4);
    EXPECT_FALSE(fs::exists(user / "x_Min.png"));
    for (int i = 0; i < 4; ++i) EXPECT_EQ(textures[i]->GetRefCount(), counts[i]) << "the tasks let go too";

    // Names as typed become safe names; an empty one still names the four files.
    const struct {
        const char* typed;
        const char* min;
        const char* icon;
    } names[] = {{"", "_Min.png", "_Icon.jpg"}, {"my look", "my look_Min.png", "my look_Icon.jpg"},
                 {"a/b:c", "a_b -c_Min.png", "a_b -c_Icon.jpg"}};
    const std::string folder = user.str() + "\\Snapshots\\";
    for (const auto& n : names) {
        popup->SetFileName(n.typed);
        EXPECT_EQ(popup->GetPath(CSnapshotPopupWnd::kMin), folder + n.min);
        EXPECT_EQ(popup->GetPath(CSnapshotPopupWnd::kIcon), folder + n.icon);
    }

    // On screen: the panel over the editor with the name proposed.
    process.OnInitialize();
    Draw("snapshot-popup");
    ExpectPainted(popup->GetControl(CSnapshotPopupWnd::kSave));
    EXPECT_GT(Painted(popup->GetControl(CSnapshotPopupWnd::kName)->GetParent()), 10000);
    popup->Cancel();

    targets = CandidateWindowKeyTargets{};
    SetKeyMapManager(nullptr);
}

INSTANTIATE_TEST_SUITE_P(RenderThread, CreatorDialogsDraw, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "GfxThread" : "MainThread"; });

}   // namespace
