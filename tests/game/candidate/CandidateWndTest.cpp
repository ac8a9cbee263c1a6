// The candidate editor over a layout with every control it binds, a temporary configurations
// folder and catalogue elements made here: loading and its fall-backs, the adjustment panel per
// part, sliders against element limits (also limits a hand-edited file breaks), the snapshot
// frame's growth, and saving (stock candidates, the file replaced, a failed replace).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "engine/foundation/DebugLog.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVObjectDef.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/KVObjectDefLoader.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/candidate/CCandidateBodyWnd.h"
#include "game/candidate/CCandidateHairWnd.h"
#include "game/candidate/CCandidateHeadWnd.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateGridEntryWnd.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateScene.h"
#include "game/candidate/CCandidateMaterial.h"
#include "game/candidate/CCandidateMaterialPalette.h"
#include "game/screens/CColorSelectEntryWnd.h"
#include "game/candidate/CColorSelectWnd.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/GameScreens.h"
#include "game/content/classCandidateFromFile.h"
#include "platform/win32/PathResolver.h"
#include "tests/game/candidate/CreatorDialogsFixture.h"
#include "tests/game/content/ContentStandIns.h"

namespace {

namespace fs = std::filesystem;
using W = CCandidateWnd;

// The editor's layout: every bound control, of the kind the editor expects, 1024 x 768.
std::string EditorLayout()
{
    // Each control gets one text object, placed by its index in a grid ten columns wide: index 23
    // gives X 120 and Y 60 inside its parent. The ids of the editor's control enumeration drive
    // the kind and size, so the branches below depend on the order of that enumeration.
    std::ostringstream out;
    out << "OBJECT\nOBJID CandidateWnd\nX 0\nY 0\nEXPANDEDW 1024\nEXPANDEDH 768\n!OBJECT\n";
    for (int32_t i = 0; i < W::kControlCount; ++i) {
        const char* tag = "Button";
        int w = 40, h = 20;
        const char* parent = "CandidateWnd";
        // The comma joins both assignments into the single statement the if governs; with a
        // semicolon in its place the width would change for every control.
        if (i >= W::kSizeSlider && i <= W::kInOutSlider) tag = "Slider", w = 120;
        if (i >= W::kYawDial && i <= W::kRollDial) tag = "Dial", w = 40, h = 40;
        if (i == W::kModelView) tag = "SceneViewWindow", w = 500, h = 600;
        // The 332 by 286 size is the one the snapshot test adds the growth to, so a change here
        // must be made there as well.
        if (i == W::kOptionsSheet || i == W::kSnapshotFrame || i == W::kAdjustBack) tag = "Frame", w = 332, h = 286;
        // The controls after the snapshot frame, up to its title, become its children. The frame
        // has the lower index, so its object is already in the text when a child names it as
        // parent.
        if (i > W::kSnapshotFrame && i <= W::kSnapshotTitle) parent = W::kControlNames[W::kSnapshotFrame];
        out << "OBJECT\nOBJID " << W::kControlNames[i] << "\nPARENTID " << parent << "\nTAG " << tag
            << "\nCHILD\nX " << (i % 10) * 40 << "\nY " << (i / 10) * 30 << "\nEXPANDEDW " << w << "\nEXPANDEDH " << h
            << "\n!OBJECT\n";
    }
    return out.str();
}

// Each test gets a fresh editor window over the layout text above, an empty configurations folder
// and one catalogue element with known limits. The window and the candidates belong to the
// fixture, so a test that builds another editor stores it in the same member and leaves the
// deletion to TearDown.
class CandidateWndTest : public creatortest::CreatorDialogsFixture {
protected:
    // The base set-up comes first because the temporary folder, the root window and the string
    // tables used here come from it. An ASSERT that fails here skips the test body, but TearDown
    // still runs.
    void SetUp() override
    {
        CreatorDialogsFixture::SetUp();
        LoadTable("CandidateWnd.str");
        InstallContentFactories();
        // The catalogue is state of the whole process, so it is emptied here and once more in
        // TearDown; elements of one test would otherwise be found by the next.
        ResetCandidateManager();
        // No installation looks: the index holds this folder's files only.
        contenttest::UseFolders(user.str(), user.str());
        // The index is rebuilt after the folders are switched, since it takes its files from them.
        RefreshCandidateConfigIndex();
        SetDebugLogPath((user / "debug.log").string().c_str());
        // The dialogs' stand-in editor gives way to the real one.
        delete editor;
        // Cleared so that the member no longer points at the deleted window.
        editor = nullptr;
        configs = (user / "Candidates" / "Configs").string();
        fs::create_directories(configs);
        fs::create_directories(user / "Gfx" / "Candidates");
        window = new CCandidateWnd(root_);
        // The folders are set before a candidate is loaded; loading and saving work on this
        // configurations folder from then on.
        window->SetFolders(configs.c_str(), user.str().c_str());
        std::istringstream text(EditorLayout());
        CKVObjectDef* defs = ParseObjectDefs(text);
        ASSERT_NE(defs, nullptr);
        // The parsed definitions serve only to build the records and are deleted right after; the
        // window receives the records through a shared pointer and must have them before
        // Initialize creates its controls.
        auto records = std::make_shared<UiObjectRecordList>();
        BuildLayoutRecords(defs, "CandidateWnd", *records);
        delete defs;
        window->SetLayoutRecords(records);
        window->Initialize();
        ASSERT_TRUE(window->IsInitialized());

        // The size limits make slider values easy to follow: position 0 is 0.5, position 50 is 1.0
        // and position 100 is 1.5. The default of 1.0 lies in the middle, so moving to either end
        // is a visible change.
        nose = CreateCandidateElement("TestNose");
        nose->SetMinSize(0.5f);
        nose->SetMaxSize(1.5f);
        nose->SetDefaultSize(1.0f);
        nose->SetMinGirth(2.0f);   // a catalogue entry whose girth cannot change
        nose->SetMaxGirth(2.0f);
        nose->SetMinHeight(0.0f);
        nose->SetMaxHeight(1.0f);
        nose->SetIconFileName("TestNose.png");
    }
    // Takes things down in the reverse order: the window goes first, while the candidate and the
    // elements it may still refer to are alive, then the test's own references, then the
    // process-wide catalogue and log path, and the base fixture last.
    void TearDown() override
    {
        delete window;
        // Null when SetUp stopped at one of its ASSERTs before the element was made.
        if (nose) nose->Release();
        for (classCandidateFromFile* c : made) c->Release();
        ReleaseCandidateScenes();   // the setup scene the editor took
        ResetCandidateManager();
        SetDebugLogPath(static_cast<const char*>(nullptr));
        CreatorDialogsFixture::TearDown();
    }
    // A configuration file of the folder wearing the test nose, indexed by name.
    void WriteConfig(const std::string& name, const char* displayName = "")
    {
        // The new configuration is written to disk and the local reference released, so tests meet
        // it through the folder index, as they would a file that was there before. Parts other
        // than the nose keep what a new configuration holds.
        CCandidateConfig* c = CreateCandidateConfig(name.c_str());
        c->SetPartElement(CCandidateConfig::kNose, nose);
        c->SetDisplayName(displayName);
        // A failing ASSERT leaves this helper, not the test that called it. The macro returns
        // without a value, which is why the helper is void.
        ASSERT_TRUE(c->SaveToFile(File(name).c_str()));
        c->Release();
        AddCandidateConfigFolder(configs.c_str());
    }
    std::string File(const std::string& name) const { return configs + "/" + name + ".candidatecfgxml"; }
    // Makes a candidate without a file of its own. The reference taken here is held in the list of
    // made candidates until TearDown, so tests may pass the pointer around without releasing it.
    classCandidateFromFile* Candidate(const char* key, bool custom, int32_t gender = 0)
    {
        auto* c = new classCandidateFromFile;
        c->AddRef();
        c->SetKey(key);
        c->SetCustom(custom);
        c->SetGender(gender);
        made.push_back(c);
        return c;
    }
    void Slide(int32_t slider, int32_t position)
    {
        // The slider is moved first and the editor told second, with the same position in the
        // control and in the event's argument, so a handler reading either one gets the same
        // value.
        window->SetControlPosition(slider, position);
        window->HandleEvent(window, MWinMsg::Word(0x8301, static_cast<uint32_t>(slider)), position, 0);
    }

    std::string configs;
    // Owned by the fixture. A test that deletes it sets it to null or to a new window at once, so
    // that an ASSERT in between cannot lead TearDown to delete it twice.
    CCandidateWnd* window = nullptr;
    CCandidateElement* nose = nullptr;
    // One reference per entry, released in TearDown. Some tests name a local window the same; the
    // Candidate helper still appends to this member.
    std::vector<classCandidateFromFile*> made;
};

// Replaces the fixture's generated layout with the shipped one, and so checks that the names and
// kinds the editor binds exist in the real data, along with the texts it looks up.
TEST_F(CandidateWndTest, TheShippedPackHasEveryControlAndTheTableEveryText)
{
    // The view's own class comes with the editor's pages; a plain scene view stands in for it.
    RegisterUserType("CandidateEditorViewWindow", [](MWin* parent, MemManager*, uint16_t id) -> MWin* {
        // Registered before the layout is loaded, because the loader makes its controls through
        // the registered types. The id is passed on so that the editor can still bind the view.
        auto* view = new CSceneViewWindow(parent);
        view->SetId(id);
        return view;
    });
    delete window;
    window = new CCandidateWnd(root_);
    // The pack has to be chosen before LoadLayout, and the layout loaded before Initialize, which
    // binds the controls checked below.
    UsePack(window, "CandidateWnd");
    window->LoadLayout();
    window->Initialize();
    ASSERT_TRUE(window->IsInitialized());
    // The loop runs over the enumeration and prints the control's name, so a control missing from
    // the pack is named in the failure.
    for (int32_t i = 0; i < W::kControlCount; ++i) EXPECT_NE(window->GetControl(i), nullptr) << W::kControlNames[i];
    EXPECT_NE(dynamic_cast<CSceneViewWindow*>(window->GetControl(W::kModelView)), nullptr);
    EXPECT_EQ(window->GetControl(W::kTitle)->GetText(), Text("CandidateWnd", "Title"));
    EXPECT_STREQ(window->GetControl(W::kTabNumber3)->GetText(), "3");
    for (const char* key : {"Title", "LoadBtn", "SaveBtn", "BackBtn", "DoneBtn", "Size", "MoveUpDown", "Girth",
                            "MoveLeftRight", "Height", "MoveInOut", "FlipBtn", "BodyTab", "HeadTab", "HairTab",
                            "FaceTab", "Yaw", "Pitch", "Roll", "SnapshotHelp", "FacebookButtonText", "Adjust",
                            "BodyStyle", "HeadShape", "Nose", "Ears", "Eyes", "Mouth", "Glasses", "HairStyle",
                            "EyeBrows", "FacialHair", "Hat", "Props"})
        EXPECT_NE(strings.GetString("CandidateWnd", key, true), nullptr) << key;
    // The snapshot frame starts hidden at its unscaled size, the adjustment panel open on the body.
    EXPECT_FALSE(window->IsSnapshotFrameShown());
    EXPECT_EQ(window->GetControl(W::kSnapshotFrame)->GetWidth(), W::kFrameWidth);
    EXPECT_EQ(window->GetControl(W::kSnapshotFrame)->GetHeight(), W::kFrameHeight);
    EXPECT_EQ(window->GetSelectedPart(), CCandidateConfig::kBody);
    EXPECT_FALSE(window->GetControl(W::kAdjustBack)->GetFlags() & MWinFlag::Hidden);
}

// Drives the editor through the link's callbacks, the way the set-up screen does, and tells the
// two ways of saving apart by whether a package file appears.
TEST_F(CandidateWndTest, TheProgramsEditorAnswersTheSetUpScreensCalls)
{
    // The fixture's window is removed first, so that the one CreateCandidateWnd makes is the sole
    // editor under the root.
    delete window;
    window = nullptr;
    auto* made = dynamic_cast<CCandidateWnd*>(CreateCandidateWnd(root_));
    ASSERT_NE(made, nullptr);
    // Handed to the fixture as soon as it is known to be valid, so TearDown deletes it even if a
    // later ASSERT ends the test.
    window = made;
    made->SetFolders(configs.c_str(), user.str().c_str());
    // A second call has to return the existing window instead of making another.
    EXPECT_EQ(CreateCandidateWnd(root_), made) << "one editor";
    EXPECT_FALSE(Shown(made));
    // A reference to the shared link, not a copy: the assignment at the end of the test empties
    // the link itself.
    CandidateSetupLink& link = GetCandidateSetupLink();
    ASSERT_TRUE(link.editorReady && link.showEditor && link.loadAppearance && link.saveAppearance);
    EXPECT_TRUE(link.editorReady()) << "its layout is loaded when it is made";
    WriteConfig("Ann");
    classCandidateFromFile* ann = Candidate("Ann", true);
    link.showEditor(ann);
    EXPECT_TRUE(Shown(made));
    EXPECT_EQ(made->GetCandidate(), ann);
    ASSERT_NE(made->GetWorkingConfig(), nullptr);
    // 1.5 is the test nose's upper limit and differs from its default of 1.0, so finding it again
    // in the file proves that the edit was saved.
    made->GetWorkingConfig()->SetPartSize(CCandidateConfig::kNose, 1.5f);
    // The editor's own save packs the candidate with its look; the set-up screen's save does not,
    // as it writes the candidate file next and that write packs both.
    { std::ofstream(user / "Candidates" / "Ann.candidatexml") << "<PresidentialCandidates/>\n"; }
    const fs::path package = user / "Candidates" / "Packages" / "Ann.candidate";
    made->HandleEvent(made, MWinMsg::Word(MWinMsg::ButtonClicked, W::kDone), 0, 0);
    EXPECT_TRUE(fs::exists(package)) << "Done packs the candidate";
    // Removed so that a package found after the next save could only have come from that save.
    fs::remove(package);
    // Done has finished the first round, so the candidate is shown again and the size set anew
    // before the other way of saving is tried.
    link.showEditor(ann);
    made->GetWorkingConfig()->SetPartSize(CCandidateConfig::kNose, 1.5f);
    // The key differs from that of the candidate being edited. The check for Other's configuration
    // file near the end shows that the call was ignored.
    link.saveAppearance(Candidate("Other", true));   // not the editor's candidate: nothing written
    link.saveAppearance(ann);
    EXPECT_FALSE(fs::exists(package)) << "the set-up screen's save packed the old candidate file";
    // Drops the configuration held in memory, so that the next call reads what was written to
    // disk.
    ForgetCandidateConfigFile("Ann");
    // The returned configuration carries a reference for the caller, given back below.
    CCandidateConfig* reread = GetCandidateConfigFromFile("Ann");
    ASSERT_NE(reread, nullptr);
    EXPECT_FLOAT_EQ(reread->GetPartSize(CCandidateConfig::kNose), 1.5f);
    reread->Release();
    EXPECT_FALSE(fs::exists(configs + "/Other.candidatecfgxml"));
    // The link outlives this test while its editor does not, so the callbacks are cleared before
    // another test can call them.
    link = CandidateSetupLink{};
}

// Walks one live editor through its pages in sequence. Later steps rely on the page, the gender
// and the worn head left by earlier ones, so the order of the blocks matters.
TEST_F(CandidateWndTest, TheProgramsEditorCarriesItsFourPagesInItsOptionsSheet)
{
    delete window;
    window = nullptr;
    auto* made = dynamic_cast<CCandidateWnd*>(CreateCandidateWnd(root_));
    ASSERT_NE(made, nullptr);
    window = made;
    made->SetFolders(configs.c_str(), user.str().c_str());
    WriteConfig("Ann");
    made->LoadCandidateConfigForCandidate(Candidate("Ann", true));
    made->Show();
    MWin* sheet = made->GetControl(W::kOptionsSheet);
    ASSERT_NE(sheet, nullptr);
    const char* const names[] = {"CandidateBodyWnd", "CandidateHeadWnd", "CandidateHairWnd", "CandidateFaceWnd"};
    CCandidatePageWnd* pages[4] = {};
    for (int32_t i = 0; i < 4; ++i) {
        // The pages are found by window name among the sheet's children, and the cast confirms
        // their class. An entry that stays null ends the test at the ASSERT below, before the page
        // is used.
        for (unsigned c = 0; c < sheet->GetChildCount(); ++c)
            if (std::string(sheet->GetChild(c)->GetName()) == names[i])
                pages[i] = dynamic_cast<CCandidatePageWnd*>(sheet->GetChild(c));
        ASSERT_NE(pages[i], nullptr) << names[i];
        EXPECT_EQ(pages[i]->GetParent(), sheet);
        // Every control of the page lies inside the sheet, which clips its children.
        const RECT box = sheet->GetScreenRect();
        for (int32_t c = 0; c < pages[i]->GetDefinition().controlCount; ++c) {
            MWin* control = pages[i]->GetControl(c);
            // A control the page's layout lacks, or one without width, has no area that could be
            // clipped.
            if (!control || control->GetWidth() == 0) continue;
            const RECT r = control->GetScreenRect();
            EXPECT_TRUE(r.left >= box.left && r.right <= box.right && r.bottom <= box.bottom)
                << names[i] << " " << pages[i]->GetDefinition().controls[c];
        }
    }
    // A woman's look: the editor and the body page's boxes take her gender, the editor her party.
    classCandidateFromFile* her = Candidate("Ann", true, 1);
    her->SetPoliticalParty(1);
    made->LoadCandidateConfigForCandidate(her);
    EXPECT_EQ(made->GetWorkingConfig()->GetGender(), 1);
    EXPECT_EQ(made->GetParty(), 1);
    EXPECT_TRUE(pages[0]->IsControlChecked(CCandidateBodyWnd::kFemale));
    EXPECT_FALSE(pages[0]->IsControlChecked(CCandidateBodyWnd::kMale));
    // Back to gender 0 with the same file, which shows that the boxes follow the candidate in both
    // directions. The head grid below is filled for this gender.
    made->LoadCandidateConfigForCandidate(Candidate("Ann", true, 0));
    EXPECT_TRUE(pages[0]->IsControlChecked(CCandidateBodyWnd::kMale));

    // The type comes from the page's own grid definition, so the new element lands in that grid
    // whatever number the definition uses.
    const int32_t headType = pages[1]->GetDefinition().grids[0].type;
    CCandidateElement* shape = CreateCandidateElement("SquareHead");
    shape->SetType(headType);
    shape->SetSex(2);
    // Returns the index of the one visible page, -1 for none and 99 for several. With pages 1 and
    // 3 visible it first becomes 1, then 99, which matches no page, so a page left open under
    // another is caught.
    auto shownPage = [&] {
        int32_t shown = -1;
        for (int32_t i = 0; i < 4; ++i)
            if (Shown(pages[i])) shown = shown < 0 ? i : 99;
        return shown;
    };
    EXPECT_EQ(shownPage(), 0);
    // The tab ids follow one another in page order, so subtracting the body tab gives the page
    // number. The sequence starts away from page 0 and never repeats a page, so every click has to
    // change something.
    for (int32_t tab : {W::kHairTab, W::kFaceTab, W::kBodyTab, W::kHeadTab}) {
        Click(made->GetControl(tab));
        EXPECT_EQ(shownPage(), tab - W::kBodyTab) << W::kControlNames[tab];
        EXPECT_EQ(made->GetPage(), tab - W::kBodyTab);
    }
    // The first action leaves the head page chosen by the last tab, and the last one returns to
    // it, because the grid click below needs that page open.
    for (int32_t action : {3, 0, 2, 1}) {
        W::OnKeyAction(made, action, 1);
        EXPECT_EQ(shownPage(), action);
    }

    // A cell of the head page's grid puts its head on the figure's configuration.
    CCustomListBox* heads = pages[1]->GetGrid(pages[1]->GetDefinition().grids[0].control);
    ASSERT_NE(heads, nullptr);
    CCandidateGridEntryWnd* cell = nullptr;
    // The entries are of a general list type; those that are not grid cells, or show another
    // element, are passed over.
    for (CCustomListBoxEntry* e : heads->GetEntries())
        if (auto* c = dynamic_cast<CCandidateGridEntryWnd*>(e); c && c->GetElement() == shape) cell = c;
    ASSERT_NE(cell, nullptr);
    Click(cell);
    CCandidateElement* worn = made->GetWorkingConfig()->GetPartElement(CCandidateConfig::kHead);
    EXPECT_EQ(worn, shape);
    // GetPartElement hands out a reference that the caller must release. The test for null keeps a
    // failed expectation from turning into a crash.
    if (worn) worn->Release();
    EXPECT_TRUE(made->IsModified());
    // Showing the page again keeps the worn head chosen (the showing refills the grid, so the
    // cell clicked above is gone: the new selection is compared by its element).
    cell = nullptr;
    // Leaves the head page and comes back, so that the page is shown anew and fills its grid
    // again.
    W::OnKeyAction(made, 0, 1);
    W::OnKeyAction(made, 1, 1);
    auto* chosen = dynamic_cast<CCandidateGridEntryWnd*>(heads->GetSelectedEntry());
    ASSERT_NE(chosen, nullptr);
    EXPECT_EQ(chosen->GetElement(), shape);

    // The jacket's colour button opens the picker for the jacket's material.
    W::OnKeyAction(made, 0, 1);
    Click(pages[0]->GetControl(CCandidateBodyWnd::kJacketButton));
    EXPECT_TRUE(Shown(made->GetColorSelect()));
    EXPECT_EQ(made->GetMaterialSlot(), 4);
    // The adjustment panel hides the pages' Adjust buttons.
    Click(pages[0]->GetControl(CCandidateBodyWnd::kBodyStyleAdjust));
    EXPECT_FALSE(Shown(pages[0]->GetControl(CCandidateBodyWnd::kPropsAdjust)));
    // Gives back the reference from CreateCandidateElement.
    shape->Release();
    GetCandidateSetupLink() = CandidateSetupLink{};
}

// Steps down the three fall-backs by varying which files exist: Ann has her own, Bea must take
// GenericFemale, and Carl finds neither.
TEST_F(CandidateWndTest, LoadsTheCandidatesLookElseTheStockLookOfItsGenderElseARandomOne)
{
    WriteConfig("Ann");
    WriteConfig("GenericFemale");
    struct Case {
        const char* key;
        int32_t gender;
        bool indexed;
        const char* expectedFile;   // the configuration file the editor remembers
    };
    // Bea has no file, yet the editor has to remember Bea's name and not GenericFemale's;
    // otherwise her first save would go to the stock look.
    for (const Case& c : {Case{"Ann", 1, true, "Ann"}, Case{"Bea", 1, false, "Bea"}}) {
        classCandidateFromFile* candidate = Candidate(c.key, true, c.gender);
        window->LoadCandidateConfigForCandidate(candidate);
        ASSERT_NE(window->GetWorkingConfig(), nullptr) << c.key;
        EXPECT_FALSE(window->IsModified());
        EXPECT_EQ(candidate->GetConfig(), c.key) << "an empty Config takes the internal name";
        // Both files wear the test nose, so finding it shows that a file was loaded and not a
        // random look made up.
        CCandidateElement* worn = window->GetWorkingConfig()->GetPartElement(CCandidateConfig::kNose);
        EXPECT_EQ(worn, nose) << c.key << ": its own file, or GenericFemale for a female without one";
        if (worn) worn->Release();
        EXPECT_NE(window->GetConfigFile().find(c.expectedFile), std::string::npos);
    }
    // Neither a file nor a stock look of the gender: a random look named after the candidate.
    classCandidateFromFile* carl = Candidate("Carl", true, 0);
    window->LoadCandidateConfigForCandidate(carl);
    ASSERT_NE(window->GetWorkingConfig(), nullptr);
    EXPECT_EQ(window->GetWorkingConfig()->GetName(), "Carl");
    std::ifstream logFile((user / "debug.log").string());
    // The extra parentheses around the first iterator keep the compiler from reading this line as
    // a function declaration.
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    // The message joins folder and file name with a backslash, while the File helper uses a
    // forward slash, so the expected text is put together by hand.
    EXPECT_NE(log.find("Config file '" + configs + "\\Carl.candidatecfgxml' not found. Randomizing candidate config."),
              std::string::npos)
        << log;

    // Keep-identity loading takes the look and keeps the display name.
    window->GetWorkingConfig()->SetDisplayName("Carl's look");
    // The second argument asks for the look alone: the nose has to come from Ann's file while the
    // display name set just above stays.
    window->LoadConfig("Ann", 1);
    EXPECT_STREQ(window->GetWorkingConfig()->GetDisplayName(), "Carl's look");
    CCandidateElement* worn = window->GetWorkingConfig()->GetPartElement(CCandidateConfig::kNose);
    EXPECT_EQ(worn, nose);
    if (worn) worn->Release();
}

// Selects three kinds of part in turn and compares the controls the panel shows for each: the
// body, a mirrored pair and a single part of the head.
TEST_F(CandidateWndTest, ThePanelShowsWhatThePartCanChange)
{
    WriteConfig("Ann");
    window->LoadCandidateConfigForCandidate(Candidate("Ann", true));
    // Looks at the control's own hidden flag, so the answer does not depend on whether the windows
    // around it are shown.
    auto shown = [&](int32_t control) { return !(window->GetControl(control)->GetFlags() & MWinFlag::Hidden); };
    window->SelectPart(CCandidateConfig::kBody, W::kNoPart);
    for (int32_t c : {W::kSizeSlider, W::kGirthSlider, W::kHeightSlider, W::kYawDial}) EXPECT_TRUE(shown(c)) << c;
    for (int32_t c : {W::kLeftRightSlider, W::kUpDownSlider, W::kInOutSlider, W::kPitchDial, W::kRollDial})
        EXPECT_FALSE(shown(c)) << c;
    // The second argument names the mirror part, which follows the edits made to the first.
    window->SelectPart(CCandidateConfig::kEyeLeft, CCandidateConfig::kEyeRight);
    for (int32_t c : {W::kInOutSlider, W::kYawDial, W::kPitchDial, W::kRollDial}) EXPECT_FALSE(shown(c)) << c;
    EXPECT_TRUE(shown(W::kUpDownSlider));
    window->SelectPart(CCandidateConfig::kNose, W::kNoPart);
    // Relies on the six sliders having consecutive ids. The girth slider is shown as well although
    // the nose's girth is fixed; a fixed range disables a slider but does not hide it.
    for (int32_t c = W::kSizeSlider; c <= W::kInOutSlider; ++c) EXPECT_TRUE(shown(c)) << c;
    EXPECT_STREQ(window->GetControl(W::kAdjustTitle)->GetText(), "Adjust Nose");
}

// Checks both directions of the conversion, from slider to part and from part to slider, then the
// buttons that change a part without a slider.
TEST_F(CandidateWndTest, SlidersFollowTheElementsLimitsAndLeaveOddValuesAlone)
{
    WriteConfig("Ann");
    window->LoadCandidateConfigForCandidate(Candidate("Ann", true));
    CCandidateConfig* config = window->GetWorkingConfig();
    // Position 50 between 0.5 and 1.5 is 1.0, on the part and on its mirror.
    window->SelectPart(CCandidateConfig::kNose, CCandidateConfig::kEarLeft);
    // Moved away from the default of 1.0 first, so that the 1.0 expected below can only come from
    // the slider: 0.5 plus half of the range of 1.0.
    config->SetPartSize(CCandidateConfig::kNose, 0.5f);
    Slide(W::kSizeSlider, 50);
    EXPECT_FLOAT_EQ(config->GetPartSize(CCandidateConfig::kNose), 1.0f);
    EXPECT_FLOAT_EQ(config->GetPartSize(CCandidateConfig::kEarLeft), 1.0f);
    EXPECT_TRUE(window->IsModified());

    struct Case {
        int32_t slider;
        float value;
        int32_t position;
        bool disabled;
    };
    // Position is the value's share of the range times 100. Size 0.75 gives (0.75 - 0.5) / 1.0, so
    // 25. Size 9.0 would give 850 and must stop at 100; -3.0 would give -350 and must stop at 0. A
    // fixed girth equal to its limit sits at 50, and one above it at 100, both disabled.
    const Case cases[] = {
        {W::kSizeSlider, 0.75f, 25, false},
        {W::kSizeSlider, 9.0f, 100, false},    // beyond the limits: the slider's end
        {W::kSizeSlider, -3.0f, 0, false},
        {W::kHeightSlider, NAN, 0, false},     // not a number from a hand-edited file
        {W::kGirthSlider, 2.0f, 50, true},     // Min equals Max: fixed, no division
        {W::kGirthSlider, 7.0f, 100, true},
    };
    for (const Case& c : cases) {
        if (c.slider == W::kSizeSlider) config->SetPartSize(CCandidateConfig::kNose, c.value);
        if (c.slider == W::kHeightSlider) config->SetPartHeight(CCandidateConfig::kNose, c.value);
        if (c.slider == W::kGirthSlider) config->SetPartGirth(CCandidateConfig::kNose, c.value);
        // The values are written straight into the configuration, so the part is selected again to
        // make the panel read them.
        window->SelectPart(CCandidateConfig::kNose, W::kNoPart);
        EXPECT_EQ(window->GetControlPosition(c.slider), c.position) << c.slider << " " << c.value;
        EXPECT_EQ(window->GetControl(c.slider)->IsDisabled() != 0, c.disabled) << c.slider << " " << c.value;
    }
    // Showing an odd value changes nothing; a fixed slider moved by force changes nothing either.
    EXPECT_FLOAT_EQ(config->GetPartGirth(CCandidateConfig::kNose), 7.0f);
    // Position 10 lies away from the shown 100, so a handler that took it would pull the girth
    // back to the limit of 2.0.
    Slide(W::kGirthSlider, 10);
    EXPECT_FLOAT_EQ(config->GetPartGirth(CCandidateConfig::kNose), 7.0f);

    // Flip turns the part and its mirror alike, from the part's own state; the beard box's call
    // stores the flag. Each is a change.
    window->LoadCandidateConfigForCandidate(window->GetCandidate());
    config = window->GetWorkingConfig();
    ASSERT_FALSE(window->IsModified());
    window->SelectPart(CCandidateConfig::kNose, CCandidateConfig::kEarLeft);
    // The two start out different on purpose: toggling them separately would give 1 and 0, while
    // copying the nose's new state gives 1 and 1.
    config->SetPartFlipped(CCandidateConfig::kNose, 0);
    config->SetPartFlipped(CCandidateConfig::kEarLeft, 1);
    window->HandleEvent(window, MWinMsg::Word(MWinMsg::ButtonClicked, W::kFlip), 0, 0);
    EXPECT_EQ(config->GetPartFlipped(CCandidateConfig::kNose), 1);
    EXPECT_EQ(config->GetPartFlipped(CCandidateConfig::kEarLeft), 1);
    EXPECT_TRUE(window->IsModified());
    // The second press starts from equal states and has to bring both back to 0.
    window->HandleEvent(window, MWinMsg::Word(MWinMsg::ButtonClicked, W::kFlip), 0, 0);
    EXPECT_EQ(config->GetPartFlipped(CCandidateConfig::kNose), 0);
    EXPECT_EQ(config->GetPartFlipped(CCandidateConfig::kEarLeft), 0);
    window->LoadCandidateConfigForCandidate(window->GetCandidate());
    config = window->GetWorkingConfig();
    ASSERT_FALSE(window->IsModified());
    window->SetBeard(1);
    EXPECT_EQ(config->GetBearded(), 1);
    EXPECT_TRUE(window->IsModified());

    // Dials show degrees; the part keeps radians. Reset returns to the element's defaults.
    config->SetPartYaw(CCandidateConfig::kNose, 3.14159265f / 2);
    config->SetPartSize(CCandidateConfig::kNose, 1.4f);
    config->SetPartFlipped(CCandidateConfig::kNose, 1);
    window->SelectPart(CCandidateConfig::kNose, W::kNoPart);
    // The dial has not been turned since the part was selected, so storing its value must give
    // back the same angle. The small tolerance allows for rounding on the way to degrees and back.
    window->HandleEvent(window, MWinMsg::Word(0x8056, W::kYawDial), 0, 0);
    EXPECT_NEAR(config->GetPartYaw(CCandidateConfig::kNose), 3.14159265f / 2, 1e-4);
    // Size, yaw and flip were all moved off their defaults above, so the three checks below can
    // each fail.
    window->HandleEvent(window, MWinMsg::Word(MWinMsg::ButtonClicked, W::kAdjustReset), 0, 0);
    EXPECT_FLOAT_EQ(config->GetPartSize(CCandidateConfig::kNose), 1.0f);
    EXPECT_FLOAT_EQ(config->GetPartYaw(CCandidateConfig::kNose), 0.0f);
    EXPECT_EQ(config->GetPartFlipped(CCandidateConfig::kNose), 0);
}

TEST_F(CandidateWndTest, TheSnapshotFrameGrowsOnlyWhileItFitsAndMovesInsideTheWindow)
{
    MWin* frame = window->GetControl(W::kSnapshotFrame);
    struct Case {
        int16_t width, height;
        int32_t growth;   // where growing stops: the next step would pass an edge
    };
    // Growth goes in steps of 10 and the nearer edge stops it. At 1024 by 768 the height decides:
    // 286 + 480 is 766, and one step more would be 776. At 1024 by 2000 the width decides: 332 +
    // 690 is 1022, and one more would be 1032.
    for (const Case& c : {Case{1024, 768, 480}, Case{1024, 2000, 690}}) {
        window->SetSize(c.width, c.height);
        // Far more steps than needed, which brings the frame back from the previous case and
        // checks that shrinking stops at 0.
        for (int i = 0; i < 100; ++i) window->ShrinkSnapshotFrame();
        EXPECT_EQ(window->GetSnapshotGrowth(), 0);
        window->GrowSnapshotFrame();
        EXPECT_EQ(window->GetSnapshotGrowth(), 10);
        // The larger case needs 69 steps, so most of these calls meet the limit and must change
        // nothing.
        for (int i = 0; i < 200; ++i) window->GrowSnapshotFrame();
        EXPECT_EQ(window->GetSnapshotGrowth(), c.growth) << c.width << "x" << c.height;
        EXPECT_EQ(frame->GetWidth(), 332 + c.growth);
        EXPECT_EQ(frame->GetHeight(), 286 + c.growth);
        // Pushed far past the corner, the frame must stop with its edges on the window's: in the
        // first case at X 1024 - 812 = 212 and Y 768 - 766 = 2.
        window->MoveSnapshotFrame(1000, 1000);
        EXPECT_EQ(frame->GetX(), c.width - (332 + c.growth));
        EXPECT_EQ(frame->GetY(), c.height - (286 + c.growth));
    }
    for (int i = 0; i < 100; ++i) window->ShrinkSnapshotFrame();
    // The first move is stopped at the corner 0, 0. The second then moves three steps of 10 pixels
    // down, which gives 30.
    window->MoveSnapshotFrame(-1000, -1000);
    window->MoveSnapshotFrame(0, 3);
    EXPECT_EQ(frame->GetX(), 0);
    EXPECT_EQ(frame->GetY(), 30);
}

// Compares the folder's file names before and after each save, so that a temporary file left by
// the replacing shows up as an extra name.
TEST_F(CandidateWndTest, SavingReplacesOnlyThePlayersOwnConfigurationAndSurvivesAFailedReplace)
{
    WriteConfig("Ann");
    WriteConfig("Stock");
    // Sorted because a directory is listed in no fixed order and the lists are compared as a
    // whole.
    const auto listing = [&] {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(configs)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const auto before = listing();
    window->LoadCandidateConfigForCandidate(Candidate("Stock", false));
    window->HandleEvent(window, MWinMsg::Word(MWinMsg::ButtonClicked, W::kDone), 0, 0);
    EXPECT_EQ(listing(), before) << "a candidate that came with the game is never written";

    window->LoadCandidateConfigForCandidate(Candidate("Ann", true));
    window->SelectPart(CCandidateConfig::kNose, W::kNoPart);
    // Position 100 is the upper limit of 1.5, the value expected from the file below.
    Slide(W::kSizeSlider, 100);
    // Null stands for the file the editor remembers from loading; the result is 1 for success and
    // 0 for failure.
    EXPECT_EQ(window->SaveConfig(nullptr), 1);
    EXPECT_FALSE(window->IsModified());
    EXPECT_EQ(listing(), before) << "no temporary file is left beside the configurations";
    ForgetCandidateConfigFile("Ann");
    CCandidateConfig* reread = GetCandidateConfigFromFile("Ann");
    ASSERT_NE(reread, nullptr);
    EXPECT_FLOAT_EQ(reread->GetPartSize(CCandidateConfig::kNose), 1.5f);
    reread->Release();

    // A target that cannot be replaced (a folder of that name) stays, and so does its portrait;
    // nothing is left behind, and the candidate's package is written all the same.
    const std::string blocked = configs + "/Blocked.candidatecfgxml";
    // The folder is not empty, so neither a rename nor a plain removal can put a file in its
    // place.
    fs::create_directories(blocked + "/inside");
    // Shares the target's base name, the name under which a save to that target would store its
    // portrait.
    const fs::path portrait = user / "Gfx" / "Candidates" / "Blocked.png";
    { std::ofstream(portrait) << "the old portrait"; }
    { std::ofstream(user / "Candidates" / "Ann.candidatexml") << "<PresidentialCandidates/>\n"; }
    const fs::path package = user / "Candidates" / "Packages" / "Ann.candidate";
    // The successful save above may have written a package already, so it is removed; one found
    // later must come from the failed save.
    fs::remove(package);
    EXPECT_EQ(window->SaveConfig(blocked.c_str()), 0);
    EXPECT_TRUE(fs::is_directory(blocked + "/inside"));
    std::ifstream kept(portrait);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), std::istreambuf_iterator<char>()), "the old portrait");
    EXPECT_TRUE(fs::exists(package)) << "no package after the failed save";
    auto after = listing();
    // The blocking folder is itself an entry here and was not there at the start. With it taken
    // out, whatever else differs is something the save left behind.
    after.erase(std::remove(after.begin(), after.end(), "Blocked.candidatecfgxml"), after.end());
    EXPECT_EQ(after, before);
}

// Both buttons are pressed after the same edit, and the size is then read through a new load, so
// what counts is the stored state and not the window's.
TEST_F(CandidateWndTest, BackDiscardsTheChangesAndDoneKeepsThemWithThePortraitNamed)
{
    WriteConfig("Ann");
    classCandidateFromFile* ann = Candidate("Ann", true);
    // Loading replaces the working look, so unsaved edits are lost on purpose. Whoever calls this
    // has to select the part again before using a slider.
    const auto sizeAfterReload = [&] {
        window->LoadCandidateConfigForCandidate(ann);
        return window->GetWorkingConfig()->GetPartSize(CCandidateConfig::kNose);
    };
    ASSERT_FLOAT_EQ(sizeAfterReload(), 1.0f);
    window->SelectPart(CCandidateConfig::kNose, W::kNoPart);
    Slide(W::kSizeSlider, 0);
    window->HandleEvent(window, MWinMsg::Word(MWinMsg::ButtonClicked, W::kBack), 0, 0);
    EXPECT_FALSE(Shown(window));
    EXPECT_FLOAT_EQ(sizeAfterReload(), 1.0f) << "Back leaves the file's look";

    window->SelectPart(CCandidateConfig::kNose, W::kNoPart);
    Slide(W::kSizeSlider, 0);
    window->HandleEvent(window, MWinMsg::Word(MWinMsg::ButtonClicked, W::kDone), 0, 0);
    EXPECT_FLOAT_EQ(sizeAfterReload(), 0.5f) << "Done keeps it";
    EXPECT_EQ(ann->GetConfig(), "Ann");
    const std::string image = ann->GetImagePath();
    // Tests two pieces of the path instead of the whole, so the check does not depend on the
    // separators or on what stands before them.
    EXPECT_NE(image.find("Candidates"), std::string::npos) << image;
    EXPECT_NE(image.find("Ann.png"), std::string::npos) << image;
}

// A new candidate has no file of its own yet: it starts from the stock look of its gender, and its
// first Done writes its own file without an error in the log, leaving the stock look as it was.
TEST_F(CandidateWndTest, ANewCandidatesFirstSaveWritesItsOwnFileQuietly)
{
    WriteConfig("GenericFemale");
    classCandidateFromFile* dee = Candidate("Dee", true, 1);
    window->LoadCandidateConfigForCandidate(dee);
    window->SelectPart(CCandidateConfig::kNose, W::kNoPart);
    // Gives the working look a size of 1.5, apart from the stock look's 1.0, which is needed to
    // see below whether both share one object.
    Slide(W::kSizeSlider, 100);
    window->HandleEvent(window, MWinMsg::Word(MWinMsg::ButtonClicked, W::kDone), 0, 0);
    EXPECT_TRUE(fs::exists(configs + "/Dee.candidatecfgxml"));
    std::ifstream logFile((user / "debug.log").string());
    const std::string log((std::istreambuf_iterator<char>(logFile)), std::istreambuf_iterator<char>());
    EXPECT_EQ(log.find("Error loading file"), std::string::npos) << log;
    // ForgetCandidateConfigFile is not called first, unlike where other tests read a file again: a
    // copy still held in memory is then the one compared, and edits that leaked into it would
    // show.
    CCandidateConfig* stock = GetCandidateConfigFromFile("GenericFemale");
    ASSERT_NE(stock, nullptr);
    EXPECT_FLOAT_EQ(stock->GetPartSize(CCandidateConfig::kNose), 1.0f) << "the new candidate's edits reached the stock look";
    stock->Release();
}

// Follows one picker through opening, preview, acceptance and closing. Colour changes are read
// from the configuration, and whether they count from the modified mark.
TEST_F(CandidateWndTest, TheSameSwatchTwiceOpensAndClosesThePickerWhichPreviewsWithoutAChange)
{
    const uint32_t colours[] = {0xFF102030u, 0xFFC00000u, 0xFF00C000u};
    CCandidateMaterialPalette* palette = CreateCandidateMaterialPalette("Jackets");
    // This entry is what ties the palette to the jacket, which is material slot 4 in the checks
    // below.
    palette->SetElement("MaterialID", "Jacket");
    for (uint32_t argb : colours) {
        // The colour's decimal value makes each name unique, so three separate materials are
        // created; 0xFF102030 becomes Jacket4279246896.
        CCandidateMaterial* m = CreateCandidateMaterial(("Jacket" + std::to_string(argb)).c_str());
        m->SetColor(argb);
        palette->AddMaterial(m);
        // The palette keeps what it was given, as the picker's list below shows, so the local
        // reference can go.
        m->Release();
    }
    palette->Release();
    WriteConfig("Ann");
    window->LoadCandidateConfigForCandidate(Candidate("Ann", true));
    CCandidateConfig* config = window->GetWorkingConfig();
    // The middle colour, so that a picker which simply chose the first row would fail the
    // preselection check.
    config->SetMaterialColor(4, colours[1]);
    CColorSelectWnd* picker = window->GetColorSelect();
    ASSERT_NE(picker, nullptr);
    // Sized explicitly because the expected panel place below is worked out for a window 1024
    // wide, whose middle is 512.
    window->SetSize(1024, 768);
    picker->SetSize(1024, 768);
    MWin* anchor = window->GetControl(W::kFacebookButton);   // at (320, 180) in the editor
    window->Show();
    ASSERT_TRUE(Shown(window));

    window->OpenColorSelect(anchor, 4);
    ASSERT_TRUE(Shown(picker));
    EXPECT_EQ(window->GetMaterialSlot(), 4);
    EXPECT_EQ(picker->GetColorEntries(), std::vector<uint32_t>(std::begin(colours), std::end(colours)));
    EXPECT_EQ(picker->GetColor(), colours[1]) << "preselected from the slot";
    // The panel is reached as the parent of the picker's title; the picker window itself covers
    // the whole area.
    const RECT panel = picker->GetControl(CColorSelectWnd::kTitle)->GetParent()->GetScreenRect();
    EXPECT_LE(panel.right, 512) << "the panel's right edge stays left of the picker's middle";
    EXPECT_EQ(panel.top, anchor->GetScreenRect().bottom) << "below its swatch: above it, it would cover the tabs";

    // A row previews on the figure without counting as a change; Accept counts.
    Click(picker->FindRow(2));
    // Rows count from 0, so row 2 is the third colour. The configuration already holds it here
    // although the look still counts as unmodified.
    EXPECT_EQ(config->GetMaterialColor(4), colours[2]);
    EXPECT_FALSE(window->IsModified());
    Click(picker->GetControl(CColorSelectWnd::kAccept));
    EXPECT_EQ(config->GetMaterialColor(4), colours[2]);
    EXPECT_TRUE(window->IsModified());

    // Accept has closed the picker; had it stayed open, this call for the same slot would close it
    // and the next check would fail.
    window->OpenColorSelect(anchor, 4);
    ASSERT_TRUE(Shown(picker));
    window->OpenColorSelect(anchor, 4);
    EXPECT_FALSE(Shown(picker)) << "the same swatch again closes it";
    // Another slot opens the picker even though no colours exist for it; the list is then empty.
    window->OpenColorSelect(anchor, 3);
    EXPECT_TRUE(Shown(picker));
    EXPECT_TRUE(picker->GetColorEntries().empty()) << "no palette serves the shirt";
}

// The program's editor at the smallest and at a wide display: the colour picker opened from the
// pages' swatches, high and low, stays clear of the title bar, the tabs and its own swatch, and on
// the display.
TEST_F(CandidateWndTest, TheColourPickerOpensClearOfTheTitleBarAndTabsOnTheDisplay)
{
    for (const SIZE display : {SIZE{1024, 768}, SIZE{1280, 800}}) {
        SCOPED_TRACE(std::to_string(display.cx) + "x" + std::to_string(display.cy));
        delete window;
        window = nullptr;
        // The cache is cleared and the host and root resized before the editor is made, so its
        // layout is worked out for this display and not taken from the previous pass.
        ClearLayoutCache();
        host_.width = display.cx;
        host_.height = display.cy;
        root_->SetSize(static_cast<int16_t>(display.cx), static_cast<int16_t>(display.cy));
        auto* made = dynamic_cast<CCandidateWnd*>(CreateCandidateWnd(root_));
        ASSERT_NE(made, nullptr);
        window = made;
        made->SetFolders(configs.c_str(), user.str().c_str());
        WriteConfig("Ann");
        made->LoadCandidateConfigForCandidate(Candidate("Ann", true));
        made->Show();
        MWin* sheet = made->GetControl(W::kOptionsSheet);
        ASSERT_NE(sheet, nullptr);
        // Finds a page by its window name among the sheet's children; an unknown name gives null
        // and ends the test at the ASSERT below.
        auto page = [&](const char* name) -> CCandidatePageWnd* {
            for (unsigned c = 0; c < sheet->GetChildCount(); ++c)
                if (std::string(sheet->GetChild(c)->GetName()) == name) return dynamic_cast<CCandidatePageWnd*>(sheet->GetChild(c));
            return nullptr;
        };
        // The title's parent stands for the whole title bar, which is larger than the text
        // control.
        std::vector<std::pair<const char*, RECT>> keepClear{{"title bar", made->GetControl(W::kTitle)->GetParent()->GetScreenRect()}};
        for (int32_t tab : {W::kBodyTab, W::kHeadTab, W::kHairTab, W::kFaceTab})
            keepClear.push_back({W::kControlNames[tab], made->GetControl(tab)->GetScreenRect()});
        const struct {
            const char* page;
            int32_t anchor, slot;
        } swatches[] = {{"CandidateBodyWnd", CCandidateBodyWnd::kJacketButton, 4},
                        {"CandidateBodyWnd", CCandidateBodyWnd::kShoesButton, 7},
                        {"CandidateHeadWnd", CCandidateHeadWnd::kSkinSwatch, 2},
                        {"CandidateHairWnd", CCandidateHairWnd::kHairSwatch, 0},
                        {"CandidateHairWnd", CCandidateHairWnd::kFacialHairSwatch, 1}};
        for (const auto& swatch : swatches) {
            CCandidatePageWnd* owner = page(swatch.page);
            ASSERT_NE(owner, nullptr) << swatch.page;
            MWin* anchor = owner->GetControl(swatch.anchor);
            ASSERT_NE(anchor, nullptr);
            made->OpenColorSelect(anchor, swatch.slot);
            CColorSelectWnd* picker = made->GetColorSelect();
            ASSERT_TRUE(picker && Shown(picker)) << swatch.slot;
            const RECT panel = picker->GetControl(CColorSelectWnd::kTitle)->GetParent()->GetScreenRect();
            // Edges that merely touch do not count as overlap, so a panel whose top equals the
            // bottom of its swatch passes.
            auto overlaps = [&](const RECT& r) {
                return panel.left < r.right && r.left < panel.right && panel.top < r.bottom && r.top < panel.bottom;
            };
            for (const auto& [name, r] : keepClear) EXPECT_FALSE(overlaps(r)) << "slot " << swatch.slot << " over the " << name;
            EXPECT_FALSE(overlaps(anchor->GetScreenRect())) << "slot " << swatch.slot << " over its swatch";
            EXPECT_TRUE(panel.left >= 0 && panel.top >= 0 && panel.right <= display.cx && panel.bottom <= display.cy)
                << "slot " << swatch.slot << ": " << panel.left << "," << panel.top << "-" << panel.right << ","
                << panel.bottom;
            // Closed again so that the next swatch opens the picker from the same state.
            picker->Hide(0);
        }
    }
}

// Calls the copying directly, then sends the key actions through the static handler to see that
// they reach pages, parts and frame.
TEST_F(CandidateWndTest, SymmetricCopiesEverythingAndKeyActionsReachTheirOperations)
{
    WriteConfig("Ann");
    window->LoadCandidateConfigForCandidate(Candidate("Ann", true));
    CCandidateConfig* config = window->GetWorkingConfig();
    // The values differ from each other and from zero, so a setting that was skipped or mixed up
    // with another cannot go unnoticed.
    config->SetPartElement(CCandidateConfig::kEyeLeft, nose);
    config->SetPartSize(CCandidateConfig::kEyeLeft, 1.25f);
    config->SetPartUpDown(CCandidateConfig::kEyeLeft, -0.5f);
    config->SetPartRoll(CCandidateConfig::kEyeLeft, 0.3f);
    config->SetPartFlipped(CCandidateConfig::kEyeLeft, 1);
    window->CopyPartSettings(CCandidateConfig::kEyeLeft, CCandidateConfig::kEyeRight);
    CCandidateElement* right = config->GetPartElement(CCandidateConfig::kEyeRight);
    EXPECT_EQ(right, nose);
    if (right) right->Release();
    EXPECT_FLOAT_EQ(config->GetPartSize(CCandidateConfig::kEyeRight), 1.25f);
    EXPECT_FLOAT_EQ(config->GetPartUpDown(CCandidateConfig::kEyeRight), -0.5f);
    EXPECT_FLOAT_EQ(config->GetPartRoll(CCandidateConfig::kEyeRight), 0.3f);
    EXPECT_EQ(config->GetPartFlipped(CCandidateConfig::kEyeRight), 1);
    // Neither this call nor the next, which copies a part onto itself, has a check after it; they
    // only have to return.
    window->CopyPartSettings(CCandidateConfig::kEyeLeft, 15);   // beyond the slots: nothing
    window->CopyPartSettings(CCandidateConfig::kEyeLeft, CCandidateConfig::kEyeLeft);

    // Actions 0-3 choose the pages (and the page's first part), 4-9 move and size the frame.
    struct Case {
        int32_t action;
        int32_t page, part;
    };
    // Each action changes the page left by the one before, and the last returns to page 0, the
    // state the ignored release below is compared with.
    for (const Case& c : {Case{1, 1, 1}, Case{2, 2, 9}, Case{3, 3, 5}, Case{0, 0, 0}}) {
        EXPECT_EQ(W::OnKeyAction(window, c.action, 1), 1);
        EXPECT_EQ(window->GetPage(), c.page) << c.action;
        EXPECT_EQ(window->GetSelectedPart(), c.part) << c.action;
    }
    EXPECT_EQ(W::OnKeyAction(window, 2, 0), 0) << "only a press acts";
    EXPECT_EQ(window->GetPage(), 0);
    window->SetSize(1024, 768);
    MWin* frame = window->GetControl(W::kSnapshotFrame);
    // A fixed start for the sums below: action 4 moves up by 10, two times action 7 move right by
    // 20, giving 120 and 90, and action 8 grows the frame by one step of 10.
    frame->SetPosition(100, 100);
    for (int32_t action : {4, 7, 7, 8}) W::OnKeyAction(window, action, 1);
    EXPECT_EQ(frame->GetX(), 120);
    EXPECT_EQ(frame->GetY(), 90);
    EXPECT_EQ(window->GetSnapshotGrowth(), 10);
    W::OnKeyAction(window, 9, 1);
    EXPECT_EQ(window->GetSnapshotGrowth(), 0);
    // Every row of both tables names one of the eleven actions.
    for (const IMKey* table : {CandidateWndKeyTable, CandidateWndSnapshotKeyTable})
        for (const IMKey* row = table; row->eventMask != -1; ++row) {
            // A row with an event mask of -1 ends its table and is not checked itself.
            EXPECT_GE(row->command, 0);
            EXPECT_LE(row->command, 10);
        }
}

}   // namespace
