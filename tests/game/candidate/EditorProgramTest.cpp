// The candidate editor in the running program, reached as a new player reaches it, only by SDL
// events pushed into the program's window: the title menu's figure view knocks heads; a new
// candidate made on the set-up screen's new-candidate page opens the editor through "Customize";
// a head picked from the head page's grid; a rotate button held turns the figure; Done saves the
// look and its portrait into the user folder; the campaign started with the candidate wears the
// look. A second process started on a copy of that user folder reads the look back and shows the
// candidate last played on the title screen. A screenshot per step in the artefact folder.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "engine/scene/ISceneNode.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateEditorViewWindow.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateGridEntryWnd.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidatePageWnd.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/content/CCandidateFileList.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "platform/d3d9/D3DXMath.h"
#include "tests/game/screens/ProgramDriver.h"

namespace {

namespace fs = std::filesystem;
using roads::ProgramDriver;

// What the first run hands the second: its user folder, the candidate's key and the head worn.
constexpr const char* kFirstRun = "BX_EDITOR_FIRST_RUN";

// The element's name, letting go of the added reference.
std::string Worn(CCandidateConfig* config, int32_t slot)
{
    CCandidateElement* element = config ? config->GetPartElement(slot) : nullptr;
    const std::string name = element ? element->GetInternalName() : "";
    if (element) element->Release();
    return name;
}

TEST(EditorProgram, ANewCandidateIsCustomizedInTheEditorAndItsLookSaved)
{
    const std::string road = "editor_new_user";
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    driver.Shot(road, "01_title");

    // The title figures are knocked with either button; nothing is picked, the wheel does not zoom.
    auto* title = dynamic_cast<CCandidateEditorViewWindow*>(ProgramDriver::Control(GameScreen::MainMenu, "TitleScreen_Model_View"));
    ASSERT_NE(title, nullptr) << "the title menu's view is the editor's kind";
    EXPECT_TRUE(title->IsKnocking() && title->IsRightKnocking());
    EXPECT_FALSE(title->IsPicking() || title->IsWheelZoom());

    ASSERT_TRUE(driver.Click(GameScreen::MainMenu, "Title_Button_1"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::WorldSetup)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "GameNameValue"));
    driver.TypeText("Looks");
    ASSERT_TRUE(driver.Click(GameScreen::WorldSetup, "Create"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 1200)) << driver.Log();

    // A new candidate, named, then "Customize".
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "CanNewBtn"));
    ASSERT_TRUE(driver.WaitFor([] {
        MWin* customize = ProgramDriver::Control(GameScreen::CandidateSetup, "New_Custom_Button");
        return customize && !customize->IsHiddenInTree();
    }, 300)) << driver.Log();
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "New_Name_First_Value"));
    driver.TypeText("Ada");
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "New_Name_Last_Value"));
    driver.TypeText("Quill");
    driver.Shot(road, "02_new_candidate");
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "New_Custom_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Candidate, 600)) << driver.Log();
    auto* editor = dynamic_cast<CCandidateWnd*>(GetGameScreen(GameScreen::Candidate));
    ASSERT_NE(editor, nullptr);
    ASSERT_NE(editor->GetWorkingConfig(), nullptr);
    driver.Shot(road, "03_editor");
    // The tabs and the bottom buttons have dark faces: their texts must be light to read.
    for (const char* name : {"Candidate_Tab_Body", "Candidate_Tab_Head", "Candidate_Tab_Hair", "Candidate_Tab_Face",
                             "Candidate_Load_Button", "Candidate_Save_Button", "Candidate_Back_Button", "Candidate_Done_Button",
                             "Candidate_Reset_Button_Image", "Candidate_Snapshot_Button", "Candidate_Adjust_Reset_Button",
                             "Facebook_Button", "Candidate_Profile_Left_Button", "Candidate_Profile_Front_Button",
                             "Candidate_Profile_Right_Button"}) {
        MWin* button = ProgramDriver::Control(GameScreen::Candidate, name);
        ASSERT_NE(button, nullptr) << name;
        // The tabs' words are their own controls; every other button carries its word itself.
        if (std::string_view(name).find("_Tab_") == std::string_view::npos)
            EXPECT_NE(std::string(button->GetText()), "") << name << " shows no text";
        const uint32_t c = button->GetTextColor();
        const double luminance = 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
        EXPECT_GT(luminance, 128.0) << name << " text colour " << std::hex << c;
    }

    // The head page by its tab; a head other than the one worn, clicked where its cell shows.
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Tab_Head"));
    MWin* sheet = ProgramDriver::Control(GameScreen::Candidate, "Candidate_Options_Sheet");
    auto* page = dynamic_cast<CCandidatePageWnd*>(ProgramDriver::Control(GameScreen::Candidate, "CandidateHeadWnd"));
    ASSERT_TRUE(sheet && page && !page->IsHiddenInTree());
    driver.Frame();
    CCustomListBox* heads = page->GetGrid(page->GetDefinition().grids[0].control);
    ASSERT_NE(heads, nullptr);
    const std::string before = Worn(editor->GetWorkingConfig(), CCandidateConfig::kHead);
    const RECT inside = sheet->GetScreenRect(), grid = heads->GetScreenRect();
    CCandidateGridEntryWnd* cell = nullptr;
    for (CCustomListBoxEntry* e : heads->GetEntries()) {
        auto* c = dynamic_cast<CCandidateGridEntryWnd*>(e);
        if (!c || c->IsHiddenInTree() || !c->GetElement() || c->GetPicture() == CCandidateGridEntryWnd::kLockedPicture) continue;
        const RECT r = c->GetScreenRect();
        if (c->GetElement()->GetName() == before || r.top < grid.top || r.bottom > grid.bottom) continue;
        cell = c;
        break;
    }
    ASSERT_NE(cell, nullptr) << "no other unlocked head shows";
    const std::string chosen = cell->GetElement()->GetName();
    const RECT r = cell->GetScreenRect();
    // The cell shows its head, not another screen's picture of the same name laid over it.
    driver.Shot(road, "04_head_page");
    const uint32_t centre = driver.ShotPixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_NE(centre & 0xFFFFFF, 0xF5EED7u) << "the cell's centre is the grid's cream";
    ASSERT_TRUE(driver.ClickAt(GameScreen::Candidate, "Candidate_Options_Sheet", (r.left + r.right) / 2 - inside.left,
                               (r.top + r.bottom) / 2 - inside.top));
    EXPECT_EQ(Worn(editor->GetWorkingConfig(), CCandidateConfig::kHead), chosen);
    EXPECT_TRUE(editor->IsModified());
    driver.Shot(road, "04_new_head");

    // A rotate button held over one 0.2 s frame turns the figure by a quarter turn a second for at
    // most 0.05 s; let go, the next frame turns nothing.
    auto* scene = dynamic_cast<CCandidateSetupScene*>(GetCandidateScene(0));
    ASSERT_NE(scene, nullptr);
    scene->Release();   // the editor holds it
    ISceneNode* figure = scene->GetCandidateNode();
    ASSERT_NE(figure, nullptr);
    D3DXMATRIX start, after, inverse, turn;
    figure->GetLocalTransform(&start);
    MWin* rotate = editor->GetControl(CCandidateWnd::kRotateRight);
    editor->HandleEvent(rotate, MWinMsg::Word(0x8570, CCandidateWnd::kRotateRight), 0, 0);
    editor->HandleEvent(editor, MWinMsg::Word(MWinMsg::FrameUpdate), 200, 0);
    editor->HandleEvent(rotate, MWinMsg::Word(0x8571, CCandidateWnd::kRotateRight), 0, 0);
    editor->HandleEvent(editor, MWinMsg::Word(MWinMsg::FrameUpdate), 200, 0);
    ASSERT_EQ(scene->GetCandidateNode(), figure);
    figure->GetLocalTransform(&after);
    D3DXMatrixInverse(&inverse, nullptr, &start);
    D3DXMatrixMultiply(&turn, &after, &inverse);
    EXPECT_NEAR(std::atan2(turn._31, turn._11), 3.14159265f / 2 * 0.05f, 1e-4f);
    EXPECT_NEAR(turn._22, 1.0f, 1e-4f) << "the turn is about the upright axis only";

    // Done: back on the set-up screen, the look saved in the user folder with its portrait.
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Done_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 600)) << driver.Log();
    std::string saved, files;
    for (const auto& entry : fs::recursive_directory_iterator(driver.UserFolder())) {
        files += " " + entry.path().filename().string();
        if (entry.path().extension() == ".candidatecfgxml" && entry.path().stem().string().find("Ada") != std::string::npos)
            saved = entry.path().stem().string();
    }
    ASSERT_FALSE(saved.empty()) << "no configuration of the new candidate in the user folder:" << files;
    EXPECT_NE(files.find(" " + saved + ".png"), std::string::npos) << "no portrait:" << files;
    driver.Shot(road, "05_back_to_setup");

    // Ready keeps the new candidate, Ready again takes it; the opponent's first row, Start.
    auto* setup = dynamic_cast<CCandidateSetupWnd*>(GetGameScreen(GameScreen::CandidateSetup));
    ASSERT_NE(setup, nullptr);
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    driver.Frame();
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitFor([&] { return setup->GetMode() == 1; }, 300)) << driver.Log();
    ASSERT_TRUE(driver.ClickAt(GameScreen::CandidateSetup, "CandidateListBoxBack", 100, 36));
    ASSERT_TRUE(driver.Click(GameScreen::CandidateSetup, "ReadyBtn"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Main, 3000)) << "no campaign after Start\n" << driver.Log();
    // The editor saved the look before the candidate had a file: no error for it, and the package
    // came with the file.
    EXPECT_EQ(driver.Log().find(".candidatexml could not be opened"), std::string::npos) << driver.Log();
    bool packed = false;
    for (const auto& entry : fs::recursive_directory_iterator(driver.UserFolder()))
        packed = packed || (entry.path().extension() == ".candidate" && entry.path().stem().string().find("Ada") != std::string::npos);
    EXPECT_TRUE(packed) << "no package of the new candidate";
    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    classPlayer* player = world->GetPlayer(0);
    ASSERT_TRUE(player && player->GetCandidate());
    classCandidate* candidate = player->GetCandidate();
    EXPECT_NE(candidate->GetLastName().find('Q'), std::string::npos) << candidate->GetLastName();
    CCandidateConfig* look = candidate->GetConfig();   // a reference of ours
    EXPECT_EQ(Worn(look, CCandidateConfig::kHead), chosen);
    if (look) look->Release();
    driver.Shot(road, "06_week_1");
    driver.KeepLog(road);
    const std::string key = candidate->GetKey();
    driver.Stop();

    // The second run, on a copy of this user folder.
    const std::string handed = std::string(kFirstRun) + "=" + driver.UserFolder().string() + "|" + key + "|" + chosen;
    std::vector<char*> env;
    for (char** e = environ; *e; ++e) env.push_back(*e);
    env.push_back(const_cast<char*>(handed.c_str()));
    env.push_back(nullptr);
    std::string self = "/proc/self/exe", filter = "--gtest_filter=EditorProgram.SecondRunReadsTheLookBack";
    char* argv[] = {self.data(), filter.data(), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, self.c_str(), nullptr, nullptr, argv, env.data()), 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "the second run failed";
}

// Started by the test above only.
TEST(EditorProgram, SecondRunReadsTheLookBack)
{
    const char* handed = std::getenv(kFirstRun);
    if (!handed) GTEST_SKIP() << "the first run starts this one";
    const std::string all = handed;
    const size_t a = all.find('|'), b = all.find('|', a + 1);
    ASSERT_TRUE(a != std::string::npos && b != std::string::npos) << all;
    const fs::path first = all.substr(0, a);
    const std::string key = all.substr(a + 1, b - a - 1), head = all.substr(b + 1);

    ProgramDriver driver;
    fs::create_directories(driver.UserFolder());
    fs::copy(first, driver.UserFolder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    driver.Shot("editor_new_user", "07_second_run_title");

    // The candidate's look read back from the user folder.
    ASSERT_NE(CCandidateFileList::Get(), nullptr);
    classCandidateFromFile* candidate = CCandidateFileList::Get()->FindCandidate(key.c_str());
    ASSERT_NE(candidate, nullptr) << key;
    CCandidateConfig* look = GetCandidateConfigFromFile(candidate->GetConfig().c_str());
    candidate->Release();
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(Worn(look, CCandidateConfig::kHead), head);
    look->Release();

    // The title screen shows the candidate last played beside the four title figures.
    auto* scene = dynamic_cast<CCandidateSetupScene*>(GetCandidateScene(0));
    ASSERT_NE(scene, nullptr);
    ISceneNode* special = scene->GetTitleNode(CCandidateSetupScene::kTitleCount - 1);
    EXPECT_NE(special, nullptr) << "no candidate last played on the title screen";
    scene->Release();
    driver.KeepLog("editor_new_user_second");
}

}  // namespace
