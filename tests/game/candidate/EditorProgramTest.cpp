// The candidate editor in the running program, reached as a new player reaches it, only by SDL
// events pushed into the program's window: the title menu's figure view knocks heads; a new
// candidate made on the set-up screen's new-candidate page opens the editor through "Customize";
// a head, a hair style and glasses picked from the pages' grids, the jacket coloured through the
// picker, the nose enlarged by the size slider, each seen on the figure; a rotate button held and
// the profile buttons turn it; a snapshot taken by its key is saved from its popup. Done saves the look and its portrait into the user folder; the
// package and the indexes hold it; the campaign started with the candidate wears the look, also
// on the speech stage. A second process started on a copy of that user folder reads the look back,
// draws the candidate's thumbnail again as the first run's portrait (the larger nose included) and
// shows the candidate last played on the title screen. A screenshot per step in the artefact
// folder.
#include <gtest/gtest.h>

#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "engine/render/CTextureWrapper.h"
#include "engine/scene/ISceneNode.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/MWin.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateEditorViewWindow.h"
#include "game/candidate/CCandidateGenerateThumbnailTask.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateGridEntryWnd.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidatePageWnd.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateStageScene.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/candidate/CColorSelectWnd.h"
#include "game/candidate/CSnapshotPopupWnd.h"
#include "game/content/CCandidateFileList.h"
#include "game/candidate/CandidateGraphics.h"
#include "game/screens/CColorSelectEntryWnd.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "platform/d3d9/D3DXImage.h"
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

double Luminance(uint32_t c)
{
    return 0.299 * ((c >> 16) & 0xFF) + 0.587 * ((c >> 8) & 0xFF) + 0.114 * (c & 0xFF);
}

// A configuration's text as its writer puts it, for field-by-field comparisons.
std::string Written(CCandidateConfig* config, const fs::path& scratch)
{
    if (!config || !config->SaveToFile(scratch.string().c_str())) return "";
    std::ifstream in(scratch, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string FileText(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The text between two marker lines of a package ("" without them).
std::string Between(const std::string& text, const std::string& begin, const std::string& end)
{
    const size_t a = text.find(begin + "\n"), b = text.find("\n" + end);
    return a == std::string::npos || b == std::string::npos || b < a ? "" : text.substr(a + begin.size() + 1, b - a - begin.size() - 1);
}

// A PNG file's pixels (0xAARRGGBB), none when it cannot be read.
std::vector<uint32_t> ReadPicture(const fs::path& file, int* width, int* height)
{
    const std::string bytes = FileText(file);
    d3dx::Image image;
    if (bytes.empty() || d3dx::decodeImage(bytes.data(), bytes.size(), image) != D3D_OK || image.surfaces.empty()) return {};
    std::vector<d3dx::Color4> colours(size_t(image.width) * image.height);
    if (!d3dx::decodePixels(image.format, image.surface(0, 0).data(), d3dx::rowPitch(image.format, image.width),
                            image.width, image.height, colours.data()))
        return {};
    *width = int(image.width);
    *height = int(image.height);
    std::vector<uint32_t> out(colours.size());
    auto byte = [](float v) { return uint32_t(std::clamp(v, 0.0f, 1.0f) * 255.0f + 0.5f); };
    for (size_t i = 0; i < colours.size(); ++i)
        out[i] = byte(colours[i].a) << 24 | byte(colours[i].r) << 16 | byte(colours[i].g) << 8 | byte(colours[i].b);
    return out;
}

// Pixels of the colour's hue, lit or shaded: the channels in the same order with the same spread
// relative to the brightest.
bool OfHue(uint32_t pixel, uint32_t colour)
{
    const int r = (pixel >> 16) & 0xFF, g = (pixel >> 8) & 0xFF, b = pixel & 0xFF;
    const int cr = (colour >> 16) & 0xFF, cg = (colour >> 8) & 0xFF, cb = colour & 0xFF;
    const int top = std::max({r, g, b}), ctop = std::max({cr, cg, cb});
    if (top < 40 || ctop == 0) return false;
    const auto near = [&](int v, int c) { return std::abs(v * ctop - c * top) <= 12 * top; };
    return near(r, cr) && near(g, cg) && near(b, cb);
}

// The last shot's pixels inside the rectangle, row by row.
std::vector<uint32_t> Region(const ProgramDriver& driver, const RECT& r)
{
    std::vector<uint32_t> out;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x) out.push_back(driver.ShotPixel(x, y));
    return out;
}

// How many pixels of two regions differ visibly.
int Differing(const std::vector<uint32_t>& a, const std::vector<uint32_t>& b)
{
    int n = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        for (int shift : {0, 8, 16})
            if (std::abs(int((a[i] >> shift) & 0xFF) - int((b[i] >> shift) & 0xFF)) > 24) {
                ++n;
                break;
            }
    return n;
}

// An unlocked cell of the page's grid for the slot, wholly shown, holding another element than
// the one worn; null when there is none.
CCandidateGridEntryWnd* OtherCell(CCandidatePageWnd* page, int32_t slot, const std::string& worn)
{
    CCustomListBox* grid = page ? page->GetGridForSlot(slot) : nullptr;
    if (!grid) return nullptr;
    const RECT inside = grid->GetScreenRect();
    for (CCustomListBoxEntry* e : grid->GetEntries()) {
        auto* c = dynamic_cast<CCandidateGridEntryWnd*>(e);
        if (!c || c->IsHiddenInTree() || !c->GetElement() || c->GetPicture() == CCandidateGridEntryWnd::kLockedPicture) continue;
        const RECT r = c->GetScreenRect();
        if (c->GetElement()->GetName() == worn || r.top < inside.top || r.bottom > inside.bottom) continue;
        return c;
    }
    return nullptr;
}

// A click at the cell's centre, through the editor's options sheet it lies in.
bool ClickCell(ProgramDriver& driver, CCandidateGridEntryWnd* cell)
{
    MWin* sheet = ProgramDriver::Control(GameScreen::Candidate, "Candidate_Options_Sheet");
    if (!sheet || !cell) return false;
    const RECT inside = sheet->GetScreenRect(), r = cell->GetScreenRect();
    return driver.ClickAt(GameScreen::Candidate, "Candidate_Options_Sheet", (r.left + r.right) / 2 - inside.left,
                          (r.top + r.bottom) / 2 - inside.top);
}

CCandidatePageWnd* Page(const char* name)
{
    auto* page = dynamic_cast<CCandidatePageWnd*>(ProgramDriver::Control(GameScreen::Candidate, name));
    return page && !page->IsHiddenInTree() ? page : nullptr;
}

// Whether a click at the control's centre reaches it: shown, enabled and not under another window.
bool Reachable(MWin* control)
{
    if (!control || control->IsHiddenInTree() || control->IsDisabled()) return false;
    const RECT r = control->GetScreenRect();
    const POINT centre{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    MWin* from = MWin::GetFocusLock();
    if (!from || !from->HitTest(centre.x, centre.y)) from = MWin::GetRootWindow();
    for (MWin* hit = from ? from->FindWindowAt(centre) : nullptr; hit; hit = hit->GetParent())
        if (hit == control) return true;
    return false;
}

TEST(EditorProgram, ANewCandidateIsCustomizedInTheEditorAndItsLookSaved)
{
    const std::string road = "editor_new_user";
    ProgramDriver driver;
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    const fs::path firstTitle = driver.Shot(road, "01_title");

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
        EXPECT_GT(Luminance(button->GetTextColor()), 128.0) << name << " text colour " << std::hex << button->GetTextColor();
    }

    // The adjustment panel's small close button shows its light cross on the dark face.
    MWin* close = ProgramDriver::Control(GameScreen::Candidate, "Candidate_Adjust_Close_Button");
    ASSERT_TRUE(close && !close->IsHiddenInTree());
    const RECT x = close->GetScreenRect();
    EXPECT_GT(Luminance(driver.ShotPixel((x.left + x.right) / 2, (x.top + x.bottom) / 2)), 200.0) << "the close button is blank";

    // The figure's part of the screen: left of the options sheet, inside the view.
    MWin* sheet = ProgramDriver::Control(GameScreen::Candidate, "Candidate_Options_Sheet");
    MWin* view = ProgramDriver::Control(GameScreen::Candidate, "Candidate_Modle_View");
    ASSERT_TRUE(sheet && view);
    RECT figureRect = view->GetScreenRect();
    figureRect.right = std::min(figureRect.right, sheet->GetScreenRect().left);
    std::vector<uint32_t> seen = Region(driver, figureRect);
    // A screenshot of the step; how many of the figure's pixels changed since the one before.
    const auto changed = [&](const std::string& step) {
        driver.Shot(road, step);
        std::vector<uint32_t> now = Region(driver, figureRect);
        const int n = Differing(seen, now);
        seen = std::move(now);
        return n;
    };
    // Held here: the editor lets go of the look it edited when the set-up screen loads the saved one.
    CCandidateConfig* config = editor->GetWorkingConfig();
    ASSERT_NE(config, nullptr);
    config->AddRef();

    // The head page by its tab; a head other than the one worn, clicked where its cell shows.
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Tab_Head"));
    driver.Frame();
    CCandidatePageWnd* page = Page("CandidateHeadWnd");
    ASSERT_NE(page, nullptr);
    CCandidateGridEntryWnd* cell = OtherCell(page, CCandidateConfig::kHead, Worn(config, CCandidateConfig::kHead));
    ASSERT_NE(cell, nullptr) << "no other unlocked head shows";
    const std::string chosen = cell->GetElement()->GetName();
    const RECT r = cell->GetScreenRect();
    // The cell shows its head, not another screen's picture of the same name laid over it.
    driver.Shot(road, "04_head_page");
    const uint32_t centre = driver.ShotPixel((r.left + r.right) / 2, (r.top + r.bottom) / 2);
    EXPECT_NE(centre & 0xFFFFFF, 0xF5EED7u) << "the cell's centre is the grid's cream";
    ASSERT_TRUE(ClickCell(driver, cell));
    EXPECT_EQ(Worn(config, CCandidateConfig::kHead), chosen);
    EXPECT_TRUE(editor->IsModified());
    EXPECT_GT(changed("05_new_head"), 200) << "the figure's head looks the same";

    // A hair style and glasses, each from its page's grid.
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Tab_Hair"));
    driver.Frame();
    cell = OtherCell(Page("CandidateHairWnd"), CCandidateConfig::kHairStyle, Worn(config, CCandidateConfig::kHairStyle));
    ASSERT_NE(cell, nullptr) << "no other unlocked hair style shows";
    const std::string hair = cell->GetElement()->GetName();
    ASSERT_TRUE(ClickCell(driver, cell));
    EXPECT_EQ(Worn(config, CCandidateConfig::kHairStyle), hair);
    EXPECT_GT(changed("06_hair"), 100) << "the figure's hair looks the same";

    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Tab_Face"));
    driver.Frame();
    cell = OtherCell(Page("CandidateFaceWnd"), CCandidateConfig::kGlasses, Worn(config, CCandidateConfig::kGlasses));
    ASSERT_NE(cell, nullptr) << "no other unlocked glasses show";
    const std::string glasses = cell->GetElement()->GetName();
    ASSERT_TRUE(ClickCell(driver, cell));
    EXPECT_EQ(Worn(config, CCandidateConfig::kGlasses), glasses);
    EXPECT_GT(changed("07_glasses"), 20) << "the figure's glasses look the same";

    // The jacket's colour button opens the picker; the lightest colour of its palette, Accept.
    constexpr int32_t kJacket = 4;
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Tab_Body"));
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Jacket_Color_Button"));
    auto* picker = dynamic_cast<CColorSelectWnd*>(ProgramDriver::Control(GameScreen::Candidate, "ColorSelectWnd"));
    ASSERT_TRUE(picker && !picker->IsHiddenInTree()) << "no picker";
    const std::vector<uint32_t> rows = picker->GetColorEntries();
    int32_t row = -1;
    for (size_t i = 0; i < rows.size(); ++i)
        if (rows[i] && rows[i] != config->GetMaterialColor(kJacket) && (row < 0 || Luminance(rows[i]) > Luminance(rows[size_t(row)])))
            row = int32_t(i);
    ASSERT_GE(row, 0) << "the jacket's palette has no other colour";
    const uint32_t jacket = rows[size_t(row)];
    ASSERT_TRUE(driver.ClickWindow(picker->FindRow(row)));
    ASSERT_TRUE(driver.ClickWindow(picker->GetControl(CColorSelectWnd::kAccept)));
    EXPECT_EQ(config->GetMaterialKind(kJacket), CCandidateMaterial::kColor);
    EXPECT_EQ(config->GetMaterialColor(kJacket) & 0xFFFFFF, jacket & 0xFFFFFF);
    EXPECT_GT(changed("08_jacket"), 1000) << "the figure's jacket looks the same";
    EXPECT_GT(std::count_if(seen.begin(), seen.end(), [&](uint32_t p) { return OfHue(p, jacket); }), 2000)
        << "little of the jacket's new colour shows";

    // The panel closed by its small button; the nose's Adjust button opens it for the nose, and
    // clicks on the size slider's track after its thumb enlarge the nose.
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Adjust_Close_Button"));
    EXPECT_TRUE(ProgramDriver::Control(GameScreen::Candidate, "Candidate_Adjust_Height_Back_Button")->IsHiddenInTree());
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Tab_Head"));
    driver.Frame();
    page = Page("CandidateHeadWnd");
    ASSERT_NE(page, nullptr);
    int32_t adjust = -1;
    for (int32_t i = 0; i < page->GetDefinition().gridCount; ++i)
        if (page->GetDefinition().grids[i].slot == CCandidateConfig::kNose) adjust = page->GetDefinition().grids[i].adjust;
    ASSERT_TRUE(driver.ClickWindow(page->GetControl(adjust)));
    EXPECT_EQ(editor->GetSelectedPart(), CCandidateConfig::kNose);
    const float noseBefore = config->GetPartSize(CCandidateConfig::kNose);
    MWin* slider = ProgramDriver::Control(GameScreen::Candidate, "Candidate_Adjust_Size_Scroll");
    ASSERT_TRUE(slider && !slider->IsHiddenInTree());
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(driver.ClickAt(GameScreen::Candidate, "Candidate_Adjust_Size_Scroll", slider->GetWidth() - 3, slider->GetHeight() / 2));
    const float nose = config->GetPartSize(CCandidateConfig::kNose);
    EXPECT_GT(nose, noseBefore + 0.01f);
    EXPECT_GT(changed("09_nose"), 20) << "the figure's nose looks the same";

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

    // The profile buttons turn the figure to one side, to the front and to the other side: a
    // quarter turn between the front and each side, a half turn between the sides, and the
    // figure's picture differs between each two.
    const char* profiles[] = {"Candidate_Profile_Left_Button", "Candidate_Profile_Front_Button", "Candidate_Profile_Right_Button"};
    float heading[3] = {};
    std::vector<uint32_t> pictures[3];
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(driver.Click(GameScreen::Candidate, profiles[i]));
        D3DXMATRIX m;
        figure->GetLocalTransform(&m);
        heading[i] = std::atan2(m._31, m._11);
        changed(std::string("10_profile_") + "LFR"[i]);
        pictures[i] = seen;
    }
    const auto apart = [](float a, float b) { return std::fabs(std::remainder(a - b, 2 * 3.14159265f)); };
    EXPECT_NEAR(apart(heading[0], heading[1]), 3.14159265f / 2, 1e-3f);
    EXPECT_NEAR(apart(heading[2], heading[1]), 3.14159265f / 2, 1e-3f);
    EXPECT_NEAR(apart(heading[0], heading[2]), 3.14159265f, 1e-3f);
    EXPECT_GT(Differing(pictures[0], pictures[1]), 500) << "left and front look alike";
    EXPECT_GT(Differing(pictures[1], pictures[2]), 500) << "front and right look alike";
    EXPECT_GT(Differing(pictures[0], pictures[2]), 500) << "left and right look alike";

    // The snapshot frame by its button: the snapshot keys take over, an arrow key moves the frame,
    // Enter takes the picture of what its guide holds and the popup offers it; Save writes the four
    // sizes into the player's "Snapshots" folder, the largest showing the new jacket (and kept among
    // the artefacts).
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Snapshot_Button"));
    EXPECT_TRUE(editor->IsSnapshotFrameShown());
    MWin* frame = ProgramDriver::Control(GameScreen::Candidate, "Candidate_Snapshot_Window");
    ASSERT_NE(frame, nullptr);
    const int frameX = frame->GetX();
    driver.Key(SDLK_LEFT);
    EXPECT_EQ(frame->GetX(), frameX - 10) << "the arrow key did not move the frame";
    driver.Shot(road, "10_snapshot_frame");
    auto* snapshot = dynamic_cast<CSnapshotPopupWnd*>(editor->FindByName("SnapshotPopupWnd"));
    ASSERT_NE(snapshot, nullptr);
    driver.Key(SDLK_RETURN);
    ASSERT_TRUE(driver.WaitFor([&] { return !snapshot->IsHiddenInTree(); }, 300)) << "no snapshot popup after Enter";
    EXPECT_FALSE(editor->IsSnapshotFrameShown());
    driver.Shot(road, "10_snapshot_popup");
    ASSERT_TRUE(driver.ClickWindow(snapshot->GetControl(CSnapshotPopupWnd::kSave)));
    EXPECT_TRUE(snapshot->IsHiddenInTree());
    std::vector<uint32_t> largest;
    std::string snapshots;
    EXPECT_TRUE(driver.WaitFor([&] {
        snapshots.clear();
        for (const auto& entry : fs::recursive_directory_iterator(driver.UserFolder()))
            if (entry.path().parent_path().filename() == "Snapshots") {
                snapshots += " " + entry.path().filename().string();
                int w = 0, h = 0;
                if (entry.path().string().ends_with("_Max.png")) {
                    largest = ReadPicture(entry.path(), &w, &h);
                    std::error_code ignored;
                    fs::copy_file(entry.path(), roads::ArtefactFolder() / (road + "_10_snapshot_max.png"),
                                  fs::copy_options::overwrite_existing, ignored);
                }
            }
        return !largest.empty() && std::count(snapshots.begin(), snapshots.end(), ' ') == 4;
    }, 300)) << "snapshots:" << snapshots;
    EXPECT_EQ(largest.size(), 256u * 256u);
    EXPECT_GT(std::count_if(largest.begin(), largest.end(), [&](uint32_t p) { return OfHue(p, jacket); }), 1000)
        << "the snapshot shows little of the jacket";

    // Done: back on the set-up screen, the look saved in the user folder with its portrait.
    ASSERT_TRUE(driver.Click(GameScreen::Candidate, "Candidate_Done_Button"));
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::CandidateSetup, 600)) << driver.Log();
    std::string saved, files;
    fs::path savedFile;
    for (const auto& entry : fs::recursive_directory_iterator(driver.UserFolder())) {
        files += " " + entry.path().filename().string();
        if (entry.path().extension() == ".candidatecfgxml" && entry.path().stem().string().find("Ada") != std::string::npos)
            saved = entry.path().stem().string(), savedFile = entry.path();
    }
    ASSERT_FALSE(saved.empty()) << "no configuration of the new candidate in the user folder:" << files;
    EXPECT_NE(files.find(" " + saved + ".png"), std::string::npos) << "no portrait:" << files;
    driver.Shot(road, "11_back_to_setup");
    const fs::path scratch = driver.UserFolder() / "look.scratch";
    EXPECT_EQ(Written(config, scratch), FileText(savedFile)) << "the saved file is not the edited look";
    config->Release();

    // The portrait, read back from its file, wears the jacket's new colour.
    fs::path portrait;
    for (const auto& entry : fs::recursive_directory_iterator(driver.UserFolder()))
        if (entry.path().filename() == saved + ".png") portrait = entry.path();
    int width = 0, height = 0;
    std::vector<uint32_t> pixels;
    EXPECT_TRUE(driver.WaitFor([&] { return !(pixels = ReadPicture(portrait, &width, &height)).empty(); }, 300)) << portrait;
    EXPECT_EQ(width, 211);
    EXPECT_EQ(height, 256);
    EXPECT_GT(std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return OfHue(p, jacket); }), 300)
        << "the portrait's jacket is not the new colour";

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
    // came with the file. Each save packed once: only the editor's Done, before the file, says so.
    const std::string log = driver.Log();
    EXPECT_EQ(log.find(".candidatexml could not be opened"), std::string::npos) << log;
    size_t unsaved = 0;
    for (size_t at = log.find("is not saved yet"); at != std::string::npos; at = log.find("is not saved yet", at + 1)) ++unsaved;
    EXPECT_EQ(unsaved, 1u) << "packed again before the candidate file was written\n" << log;

    // The package holds the candidate file and the look as they are on disk.
    fs::path package, candidateFile;
    for (const auto& entry : fs::recursive_directory_iterator(driver.UserFolder())) {
        if (entry.path().stem().string().find("Ada") == std::string::npos) continue;
        if (entry.path().extension() == ".candidate") package = entry.path();
        if (entry.path().extension() == ".candidatexml") candidateFile = entry.path();
    }
    ASSERT_FALSE(package.empty()) << "no package of the new candidate";
    ASSERT_FALSE(candidateFile.empty()) << "no candidate file";
    const std::string packed = FileText(package);
    EXPECT_EQ(Between(packed, "[BEGIN_CANDIDATE_XML]", "[END_CANDIDATE_XML]"), FileText(candidateFile));
    EXPECT_EQ(Between(packed, "[BEGIN_CANDIDATE_CFG_XML]", "[END_CANDIDATE_CFG_XML]"), FileText(savedFile));

    classWorld* world = GetWorld();
    ASSERT_NE(world, nullptr);
    classPlayer* player = world->GetPlayer(0);
    ASSERT_TRUE(player && player->GetCandidate());
    classCandidate* candidate = player->GetCandidate();
    EXPECT_NE(candidate->GetLastName().find('Q'), std::string::npos) << candidate->GetLastName();
    const std::string key = candidate->GetKey();

    // The index of looks and the candidate list know the new candidate by its saved file.
    const char* indexed = FindCandidateDataFile(saved.c_str());
    EXPECT_NE(std::string(indexed ? indexed : "").find(saved + ".candidatecfgxml"), std::string::npos) << (indexed ? indexed : "none");
    classCandidateFromFile* listed = CCandidateFileList::Get() ? CCandidateFileList::Get()->FindCandidate(key.c_str()) : nullptr;
    ASSERT_NE(listed, nullptr) << key;
    EXPECT_EQ(listed->GetConfig(), saved);
    listed->Release();

    // The world's candidate wears the whole look.
    CCandidateConfig* look = candidate->GetConfig();   // a reference of ours
    ASSERT_NE(look, nullptr);
    EXPECT_EQ(Written(look, scratch), FileText(savedFile));
    look->Release();
    driver.Shot(road, "12_week_1");

    // The speech stage shows the candidate in the look (the start's help answered first).
    MWin* speech = ProgramDriver::Control(GameScreen::Main, "Action_GiveSpeech_Button");
    for (int i = 0; i < 40 && !Reachable(speech); ++i) {
        if (Reachable(ProgramDriver::Control(GameScreen::HelpPad, "HelpPad_Next_Done_Button")))
            driver.Click(GameScreen::HelpPad, "HelpPad_Next_Done_Button");
        else if (Reachable(ProgramDriver::Control(GameScreen::MessageBox, "CloseBtn")))
            driver.Click(GameScreen::MessageBox, "CloseBtn");
        driver.Frame();
    }
    ASSERT_TRUE(driver.Click(GameScreen::Main, "Action_GiveSpeech_Button")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::Campaign, 300)) << driver.Log();
    auto* stage = dynamic_cast<CCandidateStageScene*>(GetCandidateScene(CCandidateScene::kStage));
    ASSERT_NE(stage, nullptr);
    stage->Release();   // the speech screen holds it
    EXPECT_NE(stage->GetCandidateNode(), nullptr);
    EXPECT_EQ(Written(stage->GetCandidateConfig(), scratch), FileText(savedFile)) << "the stage's candidate wears another look";
    driver.Shot(road, "13_speech");
    driver.KeepLog(road);
    driver.Stop();

    // The second run, on a copy of this user folder.
    char noseText[32];
    std::snprintf(noseText, sizeof noseText, "%.9g", noseBefore);   // every digit of the float
    const std::string handed = std::string(kFirstRun) + "=" + driver.UserFolder().string() + "|" + key + "|" + saved + "|" +
                               std::to_string(jacket) + "|" + firstTitle.string() + "|" + noseText;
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
    // The first run's user folder, the candidate's key and look, the jacket's colour, its title shot
    // and the nose's size before the slider.
    std::vector<std::string> parts;
    std::stringstream all(handed);
    for (std::string part; std::getline(all, part, '|');) parts.push_back(part);
    ASSERT_EQ(parts.size(), 6u) << handed;
    const fs::path first = parts[0], firstTitle = parts[4];
    const std::string key = parts[1], saved = parts[2];
    const uint32_t jacket = uint32_t(std::stoul(parts[3]));
    const float noseBefore = std::stof(parts[5]);

    ProgramDriver driver;
    fs::create_directories(driver.UserFolder());
    fs::copy(first, driver.UserFolder(), fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    ASSERT_TRUE(driver.Start("-W")) << driver.Log();
    ASSERT_TRUE(driver.WaitForScreen(GameScreen::MainMenu, 3000)) << driver.Log();
    driver.Shot("editor_new_user", "14_second_run_title");
    // The candidate last played stands among the title figures in the new jacket: more of its
    // colour than on the first run's title screen, which had no such candidate.
    int width = 0, height = 0;
    const std::vector<uint32_t> firstScreen = ReadPicture(firstTitle, &width, &height);
    const std::vector<uint32_t> now = Region(driver, RECT{0, 0, driver.ShotWidth(), driver.ShotHeight()});
    const auto ofJacket = [&](const std::vector<uint32_t>& pixels) {
        return std::count_if(pixels.begin(), pixels.end(), [&](uint32_t p) { return OfHue(p, jacket); });
    };
    ASSERT_FALSE(firstScreen.empty()) << firstTitle;
    EXPECT_GT(ofJacket(now), ofJacket(firstScreen) + 300) << "no new jacket on the title screen";

    // The candidate's look read back from the user folder, every field as the first run saved it.
    ASSERT_NE(CCandidateFileList::Get(), nullptr);
    classCandidateFromFile* candidate = CCandidateFileList::Get()->FindCandidate(key.c_str());
    ASSERT_NE(candidate, nullptr) << key;
    EXPECT_EQ(candidate->GetConfig(), saved);
    CCandidateConfig* look = GetCandidateConfigFromFile(candidate->GetConfig().c_str());
    candidate->Release();
    ASSERT_NE(look, nullptr);
    fs::path savedFile;
    for (const auto& entry : fs::recursive_directory_iterator(driver.UserFolder()))
        if (entry.path().filename() == saved + ".candidatecfgxml") savedFile = entry.path();
    EXPECT_EQ(Written(look, driver.UserFolder() / "look.scratch"), FileText(savedFile)) << savedFile;

    // The thumbnail drawn here from the look read back is the first run's portrait, larger nose and
    // all; the same look with the nose as it was before the slider differs from it.
    fs::path firstPortrait;
    for (const auto& entry : fs::recursive_directory_iterator(driver.UserFolder()))
        if (entry.path().filename() == saved + ".png") firstPortrait = entry.path();
    const std::vector<uint32_t> portrait = ReadPicture(firstPortrait, &width, &height);
    ASSERT_FALSE(portrait.empty()) << "no portrait of the first run";
    const auto thumbnail = [&](const std::string& name, CCandidateConfig* shown) {
        const fs::path file = driver.UserFolder() / (name + ".png");
        if (CTextureWrapper* picture = CreateCandidateImage(name.c_str(), width, height, shown,
                                                            CCandidateGenerateThumbnailTask::kCloseUp, file.string().c_str()))
            picture->Release();
        std::vector<uint32_t> pixels;
        int w = 0, h = 0;
        EXPECT_TRUE(driver.WaitFor([&] { return !(pixels = ReadPicture(file, &w, &h)).empty(); }, 300)) << file;
        return pixels;
    };
    const std::vector<uint32_t> again = thumbnail("SecondRunThumbnail", look);
    auto* smallNose = new CCandidateConfig(*look);
    smallNose->AddRef();
    smallNose->SetPartSize(CCandidateConfig::kNose, noseBefore);
    const std::vector<uint32_t> before = thumbnail("SecondRunSmallNose", smallNose);
    smallNose->Release();
    look->Release();
    // The close-up frames the whole figure: the nose is a few faint pixels, so every changed pixel
    // counts here, not only the plainly changed ones.
    ASSERT_EQ(again.size(), portrait.size());
    ASSERT_EQ(before.size(), portrait.size());
    const auto changedPixels = [&](const std::vector<uint32_t>& drawn) {
        int n = 0;
        for (size_t i = 0; i < drawn.size(); ++i) n += (drawn[i] & 0xFFFFFF) != (portrait[i] & 0xFFFFFF);
        return n;
    };
    const int sameLook = changedPixels(again), otherNose = changedPixels(before);
    EXPECT_LT(sameLook, 20) << "the look read back draws another portrait";
    EXPECT_GT(otherNose, sameLook + 20) << "the portrait's nose is the one before the slider";

    // The title screen shows the candidate last played beside the four title figures.
    auto* scene = dynamic_cast<CCandidateSetupScene*>(GetCandidateScene(0));
    ASSERT_NE(scene, nullptr);
    ISceneNode* special = scene->GetTitleNode(CCandidateSetupScene::kTitleCount - 1);
    EXPECT_NE(special, nullptr) << "no candidate last played on the title screen";
    scene->Release();
    driver.KeepLog("editor_new_user_second");
}

}  // namespace
