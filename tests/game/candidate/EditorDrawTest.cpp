// The program's candidate editor drawn offscreen from its shipped packs, on this thread and by a
// render thread. Clicks and keys go in as SDL events, which the Windows layer, the shell's message
// handler and the root window's event rules deliver: the four pages chosen by their tabs and by keys
// 1-4 (through the key maps), a head cell clicked on the head page dresses the editor's look, the
// jacket's colour button opens the picker above its button; no text, picture or layout the editor
// names is missing from the log. A screenshot per page in "creator-shots".
#include <gtest/gtest.h>
#include <SDL.h>

#include <memory>
#include <string>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKeyMapManager.h"
#include "game/candidate/CCandidateBodyWnd.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateEditorViewWindow.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateGridEntryWnd.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidatePageWnd.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/candidate/CColorSelectWnd.h"
#include "game/scene/CandidateWindowKeys.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/CBXShell.h"
#include "game/shell/GameScreens.h"
#include "game/shell/RootWindowEvents.h"
#include "support/TempDir.h"
#include "tests/engine/foundation/FoundationTestLog.h"
#include "tests/game/candidate/ShellInputWindow.h"
#include "tests/game/screens/CampaignScreenDraw.h"

// The root window's rules reach the main screen, which is linked but never made here: the map
// shows full icons.
int32_t CBXShell::GetMapIconOnlyMode() { return 0; }

namespace {

using W = CCandidateWnd;

class EditorDraw : public screendraw::CampaignScreenDraw, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        m_renderThread = GetParam();
        StartScreens({"CandidateWnd.str", "ColorSelectWnd.str", "Common.str"}, "creator-shots", 0, false);
        SetKeyMapManager(&m_keys);
        m_log = std::make_unique<bxtest::LogCapture>();
        // The game's main window: SDL events pushed into it reach the shell's handler, and keys the
        // root window's rules (focus first, then the key maps).
        m_root->SetCallback(RootWindowEvent);
        m_input.Open("BxEditorDraw", screendraw::kWidth, screendraw::kHeight);
    }
    void TearDown() override
    {
        m_input.Close();
        if (m_root) m_root->SetCallback(nullptr);
        const std::string log = m_log ? m_log->Read() : std::string();
        for (const char* complaint : {"String Not Found", "does not exist", "Error parsing"})
            EXPECT_EQ(log.find(complaint), std::string::npos) << log;
        m_log.reset();
        CampaignScreenDraw::TearDown();
        GetCandidateWindowKeyTargets() = CandidateWindowKeyTargets{};
        SetKeyMapManager(nullptr);
        ReleaseCandidateRegistries(0);
    }
    void ClickAt(MWin* control) { m_input.Click(control); }
    // The digit key of the page (0 body .. 3 face) pressed and let go.
    void Key(int32_t page) { m_input.Key(SDLK_1 + page, static_cast<SDL_Scancode>(SDL_SCANCODE_1 + page)); }
    int ShownPage() const
    {
        int shown = -1;
        for (int i = 0; i < 4; ++i)
            if (!pages[i]->IsHiddenInTree()) shown = shown < 0 ? i : 99;
        return shown;
    }

    CKeyMapManager m_keys;
    std::unique_ptr<bxtest::LogCapture> m_log;
    creatortest::ShellInputWindow m_input;
    CCandidatePageWnd* pages[4] = {};
};

TEST_P(EditorDraw, PagesSwitchByTabsAndKeysAGridClickDressesTheLookAndAColourButtonOpensThePicker)
{
    CCandidateElement* head = CreateCandidateElement("DrawSquareHead");
    head->SetSex(2);
    head->SetIconFileName("BodySlim_Icon.png");
    bxtest::TempDir user;
    RegisterCandidateEditorViewWindow();
    auto* editor = dynamic_cast<W*>(CreateCandidateWnd(m_root));
    ASSERT_NE(editor, nullptr);
    editor->SetFolders(user.str().c_str(), user.str().c_str());
    ASSERT_TRUE(Ready(editor));
    MWin* sheet = editor->GetControl(W::kOptionsSheet);
    ASSERT_NE(sheet, nullptr);
    const char* const names[4] = {"CandidateBodyWnd", "CandidateHeadWnd", "CandidateHairWnd", "CandidateFaceWnd"};
    for (unsigned c = 0; c < sheet->GetChildCount(); ++c)
        for (int i = 0; i < 4; ++i)
            if (std::string(sheet->GetChild(c)->GetName()) == names[i])
                pages[i] = dynamic_cast<CCandidatePageWnd*>(sheet->GetChild(c));
    for (int i = 0; i < 4; ++i) ASSERT_NE(pages[i], nullptr) << names[i];
    head->SetType(pages[1]->GetDefinition().grids[0].type);
    CCandidateConfig* look = CreateCandidateConfig("DrawLook");
    look->SetMaterialColor(4, 0xFFD02020u);
    editor->SetWorkingConfig(look);
    editor->Show();
    RefreshCandidateWindowKeys();
    auto* view = dynamic_cast<CCandidateEditorViewWindow*>(editor->GetControl(W::kModelView));
    ASSERT_NE(view, nullptr) << "the figure view is the editor's own kind";
    EXPECT_TRUE(view->IsPicking() && view->IsRightKnocking() && view->IsWheelZoom() && !view->IsKnocking());
    // The set-up screen's view knocks with either button instead.
    auto* setupView = new CCandidateEditorViewWindow(m_root);
    ASSERT_NE(GetCandidateSetupLink().setupViewSwitches, nullptr);
    GetCandidateSetupLink().setupViewSwitches(setupView);
    EXPECT_TRUE(setupView->IsKnocking() && setupView->IsRightKnocking() && !setupView->IsWheelZoom() && !setupView->IsPicking());
    delete setupView;

    const char* const shots[4] = {"editor-body", "editor-head", "editor-hair", "editor-face"};
    for (int32_t tab : {W::kHeadTab, W::kHairTab, W::kFaceTab, W::kBodyTab}) {
        const int page = tab - W::kBodyTab;
        ClickAt(editor->GetControl(tab));
        EXPECT_EQ(ShownPage(), page) << shots[page];
        Draw(shots[page]);
        EXPECT_GT(Painted(pages[page]), sheet->GetWidth() * sheet->GetHeight() / 5) << shots[page];
    }
    for (int action : {3, 2, 0, 1}) {
        Key(action);
        EXPECT_EQ(ShownPage(), action) << "key " << action + 1;
    }

    // The head page's cell of the new head, clicked where it shows.
    Draw("editor-head-grid");
    CCustomListBox* heads = pages[1]->GetGrid(pages[1]->GetDefinition().grids[0].control);
    ASSERT_NE(heads, nullptr);
    CCandidateGridEntryWnd* cell = nullptr;
    for (CCustomListBoxEntry* e : heads->GetEntries())
        if (auto* c = dynamic_cast<CCandidateGridEntryWnd*>(e); c && c->GetElement() == head) cell = c;
    ASSERT_NE(cell, nullptr);
    ClickAt(cell);
    CCandidateElement* worn = look->GetPartElement(CCandidateConfig::kHead);
    EXPECT_EQ(worn, head);
    if (worn) worn->Release();
    EXPECT_TRUE(editor->IsModified());

    // The jacket's button: the picker opens for the jacket, its panel above the button.
    Key(0);
    MWin* button = pages[0]->GetControl(CCandidateBodyWnd::kJacketButton);
    ClickAt(button);
    CColorSelectWnd* picker = editor->GetColorSelect();
    ASSERT_NE(picker, nullptr);
    EXPECT_FALSE(picker->IsHiddenInTree());
    EXPECT_EQ(editor->GetMaterialSlot(), 4);
    Draw("editor-jacket-picker");
    const RECT panel = picker->GetControl(CColorSelectWnd::kTitle)->GetParent()->GetScreenRect();
    EXPECT_LE(panel.bottom, button->GetScreenRect().top + 1);
    ExpectPainted(picker->GetControl(CColorSelectWnd::kTitle)->GetParent());

    look->Release();
    head->Release();
}

INSTANTIATE_TEST_SUITE_P(RenderThread, EditorDraw, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) { return info.param ? "GfxThread" : "MainThread"; });

}   // namespace
