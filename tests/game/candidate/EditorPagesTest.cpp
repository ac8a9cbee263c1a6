// The editor's four pages and their thumbnails from the shipped packs, over a catalogue made
// here, with an editor that records what the pages ask of it; input through the window tree.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/LayoutPacks.h"
#include "game/campaign/Unlockables.h"
#include "game/candidate/CCandidateBodyWnd.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateFaceWnd.h"
#include "game/candidate/CCandidateGridEntryWnd.h"
#include "game/candidate/CCandidateHairWnd.h"
#include "game/candidate/CCandidateHeadWnd.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMouthEntryWnd.h"
#include "game/candidate/CCandidateWnd.h"
#include "support/TempDir.h"
#include "tests/game/content/ContentStandIns.h"
#include "tests/game/screens/FrontEndFixture.h"
#include "tests/support/TestPaths.h"

namespace {

using Page = CCandidatePageWnd;

// A null element becomes "-", so an empty slot stays visible in the recorded calls and in
// comparisons.
std::string NameOf(const CCandidateElement* e) { return e ? e->GetInternalName() : "-"; }

// Stands in for the editor: its overrides write each request down as a line of text and do nothing
// else. A change seen on a page after a click is therefore the page's own doing.
class RecordingEditor : public CCandidateWnd {
public:
    using CCandidateWnd::CCandidateWnd;
    // Loading and saving report success without touching a file, and leave no line in the record.
    int32_t LoadConfig(const char*, int32_t) override { return 1; }
    int32_t SaveConfig(const char*) override { return 1; }
    void ShowPage(int32_t page) override { Note("ShowPage", page); }
    void ShowPageForPart(int32_t part) override { Note("ShowPageForPart", part); }
    void SelectPart(int32_t part, int32_t mirror) override { Note("SelectPart", part, mirror); }
    void OpenAdjustPanel(int32_t part, int32_t mirror) override { Note("OpenAdjustPanel", part, mirror); }
    // Gives lines such as "SetPartElements 3 B_EarEither 4 B_EarEither" for a pair and
    // "SetPartElements 0 A_BodyMale 17 -" for a single slot, where 17 stands in the second place
    // when there is no second slot.
    void SetPartElements(int32_t part, CCandidateElement* a, int32_t second, CCandidateElement* b) override
    {
        calls.push_back("SetPartElements " + std::to_string(part) + " " + NameOf(a) + " " + std::to_string(second) +
                        " " + NameOf(b));
    }
    void CopyPartSettings(int32_t from, int32_t to) override { Note("CopyPartSettings", from, to); }
    void SetGender(int32_t gender, int32_t refit) override { Note("SetGender", gender, refit); }
    void SetBeard(int32_t on) override { Note("SetBeard", on); }
    // The anchor is a window pointer and does not fit the text record, so it is kept in a list of
    // its own, one entry per call.
    void OpenColorSelect(MWin* anchor, int32_t slot) override
    {
        anchors.push_back(anchor);
        Note("OpenColorSelect", slot);
    }
    // The default of -1000 means "no second number": Note("SetBeard", 1) gives "SetBeard 1", and
    // Note("SelectPart", 3, 17) gives "SelectPart 3 17". A real second argument of -1000 would be
    // left out of the text.
    void Note(const char* op, int32_t a, int32_t b = -1000)
    {
        calls.push_back(std::string(op) + " " + std::to_string(a) + (b == -1000 ? "" : " " + std::to_string(b)));
    }
    // Grows until a test clears it; tests clear it just before the input whose calls they compare.
    std::vector<std::string> calls;
    std::vector<MWin*> anchors;
};

// Puts the four pages on one sheet under the recording editor, over a small catalogue whose names
// tell each element's gender or state. Tests show one page at a time, click its controls and
// compare the recorded calls and the grids' contents.
class EditorPages : public bxtest::FrontEndFixture {
protected:
    void SetUp() override
    {
        // The base comes first because the editor and the sheet below are created under its root
        // window.
        FrontEndFixture::SetUp();
        contenttest::UseFolders(bxtest::contentDir().string(), user.str());
        // The packs have to be registered before the pages are constructed, since the pages take
        // their controls from them. A failure here ends SetUp, and the test body is then not run.
        ASSERT_GT(RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), false), 0);
        RegisterUnlockableTag("PagesTestLocked");
        // Name order is catalogue order: the letters say where each stands.
        Element("A_BodyMale", CCandidateElement::kBody, 0);
        // Second by name but locked, so a test can tell sorting by lock state from sorting by
        // name.
        Element("B_BodyLocked", CCandidateElement::kBody, 0, "PagesTestLocked");
        Element("C_BodyEither", CCandidateElement::kBody, 2);
        Element("D_BodyFemale", CCandidateElement::kBody, 1);
        // Hidden but otherwise fit for a male candidate, so nothing except the hidden flag can
        // keep it out of the grid.
        Element("E_BodyHidden", CCandidateElement::kBody, 0)->SetHidden(1);
        Element("A_EarMale", CCandidateElement::kEar, 0);
        Element("B_EarEither", CCandidateElement::kEar, 2);
        Element("A_EyeEither", CCandidateElement::kEye, 2);
        Element("B_EyeFemale", CCandidateElement::kEye, 1);
        Element("A_MouthEither", CCandidateElement::kMouth, 2);
        Element("A_HatMale", CCandidateElement::kHat, 0);
        Element("B_HatFemale", CCandidateElement::kHat, 1);
        Element("A_BrowEither", CCandidateElement::kEyeBrow, 2);
        editor = new RecordingEditor(root_);
        // Makes the recorder the current editor, so that the pages' requests land in its record.
        SetCandidateWnd(editor);
        sheet = new MWin(root_);
        sheet->SetSize(400, 720);
        sheet->Show();
        body = new CCandidateBodyWnd(sheet);
        head = new CCandidateHeadWnd(sheet);
        hair = new CCandidateHairWnd(sheet);
        face = new CCandidateFaceWnd(sheet);
    }
    void TearDown() override
    {
        // The editor is withdrawn before the base takes the windows down, and the registries are
        // emptied last, when no cell needs an element any more.
        SetCandidateWnd(nullptr);
        FrontEndFixture::TearDown();
        ReleaseCandidateRegistries(0);
    }
    // Sex is 0 for male, 1 for female and 2 for either. The returned pointer is borrowed: the
    // created reference is released before returning, so the caller must not release it and may
    // use it only while the catalogue holds the element.
    CCandidateElement* Element(const char* name, int32_t type, int32_t sex, const char* lockTag = "")
    {
        CCandidateElement* e = CreateCandidateElement(name);
        e->SetType(type);
        e->SetSex(sex);
        e->SetDisplayName((std::string("Shown ") + name).c_str());
        e->SetIconFileName((std::string(name) + "_Icon.png").c_str());
        e->SetUnlockedBy(lockTag);
        // Set on unlocked elements too, so the tooltip checks can show that an open cell uses the
        // display name and a locked one this text.
        e->SetUnlockDescription("Win the ladder");
        e->Release();
        return e;
    }
    // The page alone on the sheet, shown (its grids refilled).
    void ShowOnly(Page* page)
    {
        // The casts give the list one common type; the four page classes would not deduce to one.
        // A page that is already showing is not hidden here, so a test that wants its grids
        // refilled hides it first.
        for (Page* p : {static_cast<Page*>(body), static_cast<Page*>(head), static_cast<Page*>(hair),
                        static_cast<Page*>(face)})
            if (p != page) p->Hide(0);
        page->Show();
    }
    // Lists what the player would see, in grid order. A cell without an element is reported as
    // "locked", which is how a locked entry appears here.
    static std::vector<std::string> Shown(CCustomListBox* grid)
    {
        std::vector<std::string> names;
        // Filter 0 means no filter, and then the full entry list is taken. Otherwise only the
        // entries that pass the filter are returned. Both branches make a vector, as the
        // conditional needs one type.
        const auto entries = grid->GetFilter() ? grid->GetFilteredEntries()
                                               : std::vector<CCustomListBoxEntry*>(grid->GetEntries().begin(),
                                                                                   grid->GetEntries().end());
        for (CCustomListBoxEntry* e : entries) {
            auto* cell = dynamic_cast<CCandidateGridEntryWnd*>(e);
            names.push_back(cell && cell->GetElement() ? NameOf(cell->GetElement()) : "locked");
        }
        return names;
    }
    // Searches all entries, including those the filter keeps out of sight, so a cell found here
    // need not be visible. Locked cells have no element, read as "-" and are never found by their
    // name; the result is then null.
    static CCandidateGridEntryWnd* Cell(CCustomListBox* grid, const char* name)
    {
        for (CCustomListBoxEntry* e : grid->GetEntries()) {
            auto* cell = dynamic_cast<CCandidateGridEntryWnd*>(e);
            if (cell && NameOf(cell->GetElement()) == name) return cell;
        }
        return nullptr;
    }

    bxtest::TempDir user;
    // Plain pointers that the fixture never deletes: the windows are created under a parent and go
    // down with the window tree.
    RecordingEditor* editor = nullptr;
    MWin* sheet = nullptr;
    CCandidateBodyWnd* body = nullptr;
    CCandidateHeadWnd* head = nullptr;
    CCandidateHairWnd* hair = nullptr;
    CCandidateFaceWnd* face = nullptr;
};

// Checks that the pages and the packs agree: a control that a page names but its pack lacks would
// come back null.
TEST_F(EditorPages, ShippedPacksHoldEveryControl)
{
    // The names serve the failure messages only; the controls themselves are looked up by index.
    const struct {
        Page* page;
        const char* const* names;
        int32_t count;
    } pages[] = {{body, CCandidateBodyWnd::kControlNames, CCandidateBodyWnd::kControlCount},
                 {head, CCandidateHeadWnd::kControlNames, CCandidateHeadWnd::kControlCount},
                 {hair, CCandidateHairWnd::kControlNames, CCandidateHairWnd::kControlCount},
                 {face, CCandidateFaceWnd::kControlNames, CCandidateFaceWnd::kControlCount}};
    for (const auto& p : pages) {
        EXPECT_EQ(p.page->GetWidth(), 400);
        EXPECT_EQ(p.page->GetHeight(), 720);
        for (int32_t i = 0; i < p.count; ++i)
            EXPECT_NE(p.page->GetControl(i), nullptr) << p.page->GetName() << " " << p.names[i];
        // Grids are reached through the page's definition, which gives the control index of each,
        // so a definition that points at a control of another kind fails here.
        for (int32_t i = 0; i < p.page->GetDefinition().gridCount; ++i)
            EXPECT_NE(p.page->GetGrid(p.page->GetDefinition().grids[i].control), nullptr) << p.page->GetName();
    }
    // The thumbnails take the size of their entry control; the mouth grid has its own kind.
    ShowOnly(face);
    // The catalogue has a single mouth, so entry 0 must be it. With an empty grid at() throws
    // instead of reading past the end.
    auto* mouth = dynamic_cast<CCandidateMouthEntryWnd*>(face->GetGrid(CCandidateFaceWnd::kMouthGrid)->GetEntries().at(0));
    ASSERT_NE(mouth, nullptr);
    EXPECT_STREQ(mouth->GetName(), "CandidateMouthEntryWnd");
    EXPECT_EQ(mouth->GetWidth(), mouth->GetControl(CCandidateGridEntryWnd::kEntry)->GetWidth());
    auto* eye = dynamic_cast<CCandidateGridEntryWnd*>(face->GetGrid(CCandidateFaceWnd::kEyesGrid)->GetEntries().at(0));
    ASSERT_NE(eye, nullptr);
    // The mouth cell also passes as a grid entry, so the plain kind has to be proved by this cast
    // failing.
    EXPECT_EQ(dynamic_cast<CCandidateMouthEntryWnd*>(eye), nullptr);
    EXPECT_STREQ(eye->GetName(), "CandidateGridEntryWnd");
    EXPECT_GT(eye->GetWidth(), 0);
    EXPECT_NE(eye->GetControl(CCandidateGridEntryWnd::kPicture), nullptr);
    EXPECT_STREQ(GetCandidateListEntryLayoutName(), "screens\\CandidateListEntry.kvpack");
}

TEST_F(EditorPages, GridsFilterByGenderSortUnlockedFirstAndShowLockedEntries)
{
    // The gender is set before the page is first shown, so the filter has to survive the filling
    // of the grids.
    body->SetGenderDisplay(1);
    hair->SetGenderDisplay(1);
    ShowOnly(body);
    CCustomListBox* bodies = body->GetGrid(CCandidateBodyWnd::kBodyGrid);
    // Female: the male elements go, the either-gender one stays; the locked one sorts last;
    // hidden elements are never offered.
    EXPECT_EQ(Shown(bodies), (std::vector<std::string>{"C_BodyEither", "D_BodyFemale"}));
    EXPECT_EQ(Shown(body->GetGrid(CCandidateBodyWnd::kBodyGrid)).size(), 2u);
    // Five bodies were made and the hidden one gets no entry, which leaves four. The filter hides
    // entries without removing them: two of the four show.
    EXPECT_EQ(bodies->GetEntryCount(), 4);
    // The groups are not the sex numbers: either (2) is group 0, male (0) is group 1 and female
    // (1) is group 2. The filter uses the same numbers, so a female candidate sees groups 2 and 0.
    EXPECT_EQ(Cell(bodies, "C_BodyEither")->GetGroup(), 0);
    EXPECT_EQ(Cell(bodies, "D_BodyFemale")->GetGroup(), 2);
    EXPECT_EQ(Cell(bodies, "A_BodyMale")->GetGroup(), 1);
    body->SetGenderDisplay(0);
    // The locked body is B by name, yet comes after C because unlocked entries sort first.
    EXPECT_EQ(Shown(bodies), (std::vector<std::string>{"A_BodyMale", "C_BodyEither", "locked"}));
    EXPECT_EQ(body->IsControlChecked(CCandidateBodyWnd::kMale), 1);
    EXPECT_EQ(body->IsControlChecked(CCandidateBodyWnd::kFemale), 0);

    // Locked entries sort last, so the one locked body is at the back of the full list whatever
    // the filter.
    auto* locked = dynamic_cast<CCandidateGridEntryWnd*>(bodies->GetEntries().back());
    ASSERT_NE(locked, nullptr);
    EXPECT_EQ(locked->GetElement(), nullptr);
    EXPECT_EQ(locked->GetPicture(), "gfx\\CandidateElements\\Thumbnails\\LockedElement.png");
    EXPECT_EQ(locked->GetToolTip(), "Win the ladder");
    auto* open = Cell(bodies, "A_BodyMale");
    EXPECT_EQ(open->GetPicture(), "gfx\\CandidateElements\\Thumbnails\\A_BodyMale_Icon.png");
    EXPECT_EQ(open->GetToolTip(), "Shown A_BodyMale");
    // A locked entry cannot be chosen, through the window tree or otherwise.
    bodies->Relayout();
    Click(locked);
    // Goes straight to the grid, past the window tree, so the refusal cannot rest on the click
    // alone. The record was not cleared earlier in this test, so its being empty also shows that
    // SetGenderDisplay and showing a page ask nothing of the editor.
    bodies->SelectEntry(locked, 1);
    EXPECT_TRUE(editor->calls.empty());
    // Unlocked, it is offered with its picture at the next showing.
    SetUnlockableTagValue("PagesTestLocked", 1);
    // ShowOnly does not hide the page it is given; without this the page would still be showing
    // and its grid would not be filled afresh with the unlocked element.
    body->Hide(0);
    ShowOnly(body);
    // Once unlocked, B returns to its place by name between A and C.
    EXPECT_EQ(Shown(bodies), (std::vector<std::string>{"A_BodyMale", "B_BodyLocked", "C_BodyEither"}));
    // Puts the tag back to the locked value that SetUp counts on, as it registers the tag without
    // setting one.
    SetUnlockableTagValue("PagesTestLocked", 0);

    // Hats are offered whatever the gender.
    ShowOnly(hair);
    // The hair page was set to female at the start, yet the male hat is still listed.
    EXPECT_EQ(Shown(hair->GetGrid(CCandidateHairWnd::kHatGrid)), (std::vector<std::string>{"A_HatMale", "B_HatFemale"}));
}

// Identifiers run on across the grids of one page. Numbering that carried over from the showing
// before would fail in the second round.
TEST_F(EditorPages, EntryIdentifiersStartAtZeroOnEveryShowing)
{
    for (int round = 0; round < 2; ++round) {
        ShowOnly(face);
        std::vector<int32_t> ids;
        for (int32_t control : {CCandidateFaceWnd::kEyesGrid, CCandidateFaceWnd::kMouthGrid, CCandidateFaceWnd::kGlassesGrid})
            for (CCustomListBoxEntry* e : face->GetGrid(control)->GetEntries()) ids.push_back(e->GetEntryId());
        // The two eyes take 0 and 1, the filter playing no part as all entries are read, the mouth
        // takes 2, and the glasses grid is empty.
        EXPECT_EQ(ids, (std::vector<int32_t>{0, 1, 2})) << round;
        face->Hide(0);
    }
}

// In symmetric mode a click fills both slots of a pair, in left or right mode one slot, with 17
// and no element in the second place. The pairs are 3 and 4 for ears, 5 and 6 for eyes, 10 and 11
// for brows.
TEST_F(EditorPages, GridClicksSetTheSlotsBySideMode)
{
    // The order of the cases counts, as pages keep their side mode: the first ears case needs the
    // symmetric mode the page starts in, before the later ones switch it.
    const struct {
        Page* page;
        int32_t grid;
        int32_t sideBox;   // -1: the page's mode as it is
        const char* element;
        const char* expected;
    } cases[] = {
        {body, CCandidateBodyWnd::kBodyGrid, -1, "A_BodyMale", "SetPartElements 0 A_BodyMale 17 -"},
        {head, CCandidateHeadWnd::kEarsGrid, -1, "B_EarEither", "SetPartElements 3 B_EarEither 4 B_EarEither"},
        {head, CCandidateHeadWnd::kEarsGrid, CCandidateHeadWnd::kEarsLeft, "A_EarMale", "SetPartElements 3 A_EarMale 17 -"},
        {head, CCandidateHeadWnd::kEarsGrid, CCandidateHeadWnd::kEarsRight, "B_EarEither", "SetPartElements 4 B_EarEither 17 -"},
        {face, CCandidateFaceWnd::kEyesGrid, CCandidateFaceWnd::kEyesRight, "A_EyeEither", "SetPartElements 6 A_EyeEither 17 -"},
        {face, CCandidateFaceWnd::kMouthGrid, -1, "A_MouthEither", "SetPartElements 7 A_MouthEither 17 -"},
        {hair, CCandidateHairWnd::kBrowsGrid, CCandidateHairWnd::kBrowsSymmetric, "A_BrowEither",
         "SetPartElements 10 A_BrowEither 11 A_BrowEither"},
    };
    for (const auto& c : cases) {
        ShowOnly(c.page);
        // Clicking a side box itself calls the editor, so it has to come before the record is
        // cleared.
        if (c.sideBox >= 0) Click(c.page->GetControl(c.sideBox));
        editor->calls.clear();
        CCustomListBox* grid = c.page->GetGrid(c.grid);
        // Clears the choice so that the cell is not already selected when clicked, as an earlier
        // case may have left it.
        grid->ClearSelection();
        Click(Cell(grid, c.element));
        EXPECT_EQ(editor->calls, (std::vector<std::string>{c.expected})) << c.expected;
        // The call alone is not enough: the grid must also mark the clicked cell as chosen.
        EXPECT_EQ(grid->GetSelectedEntry(), Cell(grid, c.element)) << c.expected;
        c.page->Hide(0);
    }
}

TEST_F(EditorPages, SideBoxesAdjustAndColourButtonsCallTheEditor)
{
    // The cases run as one sequence on pages that keep their state. The ears' Adjust button is
    // clicked three times and gives "3 4", "3 17" and "4 17" after symmetric, left and right; the
    // beard box turns on at the first click and off at the second. Reordering the rows changes
    // what they expect.
    const struct {
        Page* page;
        int32_t control;
        std::vector<std::string> expected;
    } cases[] = {
        {head, CCandidateHeadWnd::kEarsAdjust, {"OpenAdjustPanel 3 4"}},
        {head, CCandidateHeadWnd::kEarsLeft, {"SelectPart 3 17"}},
        {head, CCandidateHeadWnd::kEarsAdjust, {"OpenAdjustPanel 3 17"}},
        {head, CCandidateHeadWnd::kEarsRight, {"SelectPart 4 17"}},
        {head, CCandidateHeadWnd::kEarsAdjust, {"OpenAdjustPanel 4 17"}},
        {head, CCandidateHeadWnd::kEarsSymmetric, {"CopyPartSettings 3 4", "SelectPart 3 4"}},
        {head, CCandidateHeadWnd::kNoseAdjust, {"OpenAdjustPanel 2 17"}},
        {face, CCandidateFaceWnd::kEyesLeft, {"SelectPart 5 17"}},
        {face, CCandidateFaceWnd::kEyesSymmetric, {"CopyPartSettings 5 6", "SelectPart 5 6"}},
        {face, CCandidateFaceWnd::kGlassesAdjust, {"OpenAdjustPanel 8 17"}},
        {hair, CCandidateHairWnd::kBrowsRight, {"SelectPart 11 17"}},
        {hair, CCandidateHairWnd::kHatAdjust, {"OpenAdjustPanel 13 17"}},
        {hair, CCandidateHairWnd::kBeard, {"SetBeard 1"}},
        {hair, CCandidateHairWnd::kBeard, {"SetBeard 0"}},
        {body, CCandidateBodyWnd::kPropsAdjust, {"OpenAdjustPanel 14 17"}},
        {body, CCandidateBodyWnd::kJacketButton, {"OpenColorSelect 4"}},
        {body, CCandidateBodyWnd::kShirtButton, {"OpenColorSelect 3"}},
        {body, CCandidateBodyWnd::kPantsButton, {"OpenColorSelect 6"}},
        {body, CCandidateBodyWnd::kTieButton, {"OpenColorSelect 5"}},
        {body, CCandidateBodyWnd::kShoesButton, {"OpenColorSelect 7"}},
        {head, CCandidateHeadWnd::kSkinButton, {"OpenColorSelect 2"}},
        {hair, CCandidateHairWnd::kHairButton, {"OpenColorSelect 0"}},
        {hair, CCandidateHairWnd::kFacialHairButton, {"OpenColorSelect 1"}},
        // A title is not a button: nothing.
        {body, 4, {}},
    };
    // Hiding the page after its case means the next case shows it anew, so the side modes and the
    // beard box must keep their state over a hide and a show.
    for (const auto& c : cases) {
        ShowOnly(c.page);
        editor->calls.clear();
        editor->anchors.clear();
        Click(c.page->GetControl(c.control));
        EXPECT_EQ(editor->calls, c.expected) << c.page->GetName() << " " << c.control;
        c.page->Hide(0);
    }
    // The picker opens at the button on the body page and at the swatch on the others.
    const struct {
        Page* page;
        int32_t button, anchor;
    } anchors[] = {{body, CCandidateBodyWnd::kTieButton, CCandidateBodyWnd::kTieButton},
                   {head, CCandidateHeadWnd::kSkinButton, CCandidateHeadWnd::kSkinSwatch},
                   {hair, CCandidateHairWnd::kFacialHairButton, CCandidateHairWnd::kFacialHairSwatch}};
    for (const auto& a : anchors) {
        ShowOnly(a.page);
        editor->anchors.clear();
        Click(a.page->GetControl(a.button));
        // The size must be checked before element 0 is read, and it also shows that one click
        // opens the picker once.
        ASSERT_EQ(editor->anchors.size(), 1u);
        EXPECT_EQ(editor->anchors[0], a.page->GetControl(a.anchor));
        a.page->Hide(0);
    }
    // The side boxes: the clicked one pressed, the other two released.
    EXPECT_EQ(hair->IsControlChecked(CCandidateHairWnd::kBrowsRight), 1);
    EXPECT_EQ(hair->IsControlChecked(CCandidateHairWnd::kBrowsSymmetric), 0);
    // Left from the table above: the brows were last set to right, and the eyes to left and then
    // back to symmetric.
    EXPECT_EQ(hair->GetSideMode(), Page::kRight);
    EXPECT_EQ(face->GetSideMode(), Page::kSymmetric);
    EXPECT_EQ(face->IsControlChecked(CCandidateFaceWnd::kEyesSymmetric), 1);
    EXPECT_EQ(face->IsControlChecked(CCandidateFaceWnd::kEyesLeft), 0);
}

// The other three pages are not on show when the box is clicked, so their filters must be set
// while they are hidden.
TEST_F(EditorPages, SexBoxesRefitAndTellTheOtherPages)
{
    ShowOnly(body);
    Click(body->GetControl(CCandidateBodyWnd::kFemale));
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"SetGender 1 1"}));
    EXPECT_EQ(body->IsControlChecked(CCandidateBodyWnd::kFemale), 1);
    EXPECT_EQ(body->IsControlChecked(CCandidateBodyWnd::kMale), 0);
    EXPECT_EQ(Shown(body->GetGrid(CCandidateBodyWnd::kBodyGrid)), (std::vector<std::string>{"C_BodyEither", "D_BodyFemale"}));
    // The filter is the gender plus one, 2 for female and 1 for male, to match the cells' groups.
    // The hat grid keeps 0 and so shows everything.
    EXPECT_EQ(head->GetGrid(CCandidateHeadWnd::kEarsGrid)->GetFilter(), 2);
    EXPECT_EQ(face->GetGrid(CCandidateFaceWnd::kEyesGrid)->GetFilter(), 2);
    EXPECT_EQ(hair->GetGrid(CCandidateHairWnd::kHatGrid)->GetFilter(), 0);
    ShowOnly(face);
    EXPECT_EQ(Shown(face->GetGrid(CCandidateFaceWnd::kEyesGrid)), (std::vector<std::string>{"A_EyeEither", "B_EyeFemale"}));
    ShowOnly(body);
    editor->calls.clear();
    Click(body->GetControl(CCandidateBodyWnd::kMale));
    EXPECT_EQ(editor->calls, (std::vector<std::string>{"SetGender 0 1"}));
    EXPECT_EQ(face->GetGrid(CCandidateFaceWnd::kEyesGrid)->GetFilter(), 1);
    // The face page is hidden here and not shown again, so the new filter works on the entries it
    // already has.
    EXPECT_EQ(Shown(face->GetGrid(CCandidateFaceWnd::kEyesGrid)), (std::vector<std::string>{"A_EyeEither"}));
}

// Here the calls run the other way, from the editor to the pages: what they are told must appear
// in the selection, highlights, buttons and swatches.
TEST_F(EditorPages, EditorShowsCurrentElementsSwatchesHighlightsAndAdjustButtons)
{
    ShowOnly(face);
    // Looking an element up by name adds a reference, which is given back below once the last
    // comparison with it is done.
    CCandidateElement* eye = GetCandidateElementByName("A_EyeEither");
    CCandidateElement* female = GetCandidateElementByName("B_EyeFemale");
    CCustomListBox* eyes = face->GetGrid(CCandidateFaceWnd::kEyesGrid);
    // Slot 5 is the left eye and 6 the right. Giving them different elements shows which of the
    // two the grid follows in each side mode.
    face->SetCurrentElement(5, eye, 1);
    face->SetCurrentElement(6, female, 1);
    EXPECT_EQ(eyes->GetSelectedEntry(), Cell(eyes, "A_EyeEither")) << "symmetric shows the left eye";
    Click(face->GetControl(CCandidateFaceWnd::kEyesRight));
    EXPECT_EQ(eyes->GetSelectedEntry(), Cell(eyes, "B_EyeFemale")) << "right mode shows the right eye";
    // A slot left empty (an element the catalogue did not know) chooses nothing, not a locked entry.
    face->SetCurrentElement(6, nullptr, 1);
    EXPECT_EQ(eyes->GetSelectedEntry(), nullptr);
    EXPECT_EQ(face->GetCurrentElement(6), nullptr);
    // Symmetric again: the right eye becomes the left one's copy.
    Click(face->GetControl(CCandidateFaceWnd::kEyesSymmetric));
    // The recorder's CopyPartSettings changes nothing, so this copy was made by the page itself.
    EXPECT_EQ(face->GetCurrentElement(6), eye);
    EXPECT_EQ(eyes->GetSelectedEntry(), Cell(eyes, "A_EyeEither"));
    // The current element stays chosen when the page is shown again.
    face->Hide(0);
    ShowOnly(face);
    // The grids are refilled on showing, so the cell is looked up again rather than kept from
    // before.
    eyes = face->GetGrid(CCandidateFaceWnd::kEyesGrid);
    EXPECT_EQ(eyes->GetSelectedEntry(), Cell(eyes, "A_EyeEither"));
    eye->Release();
    female->Release();

    // Both eyes share one grid, so the right eye's slot must light the section's single highlight
    // and leave the others dark.
    face->ShowHighlight(6);
    EXPECT_FALSE(face->GetControl(CCandidateFaceWnd::kEyesHighlight)->IsHiddenInTree());
    EXPECT_TRUE(face->GetControl(CCandidateFaceWnd::kMouthHighlight)->IsHiddenInTree());
    EXPECT_TRUE(face->GetControl(CCandidateFaceWnd::kGlassesHighlight)->IsHiddenInTree());
    face->ShowAdjustButtons(0);
    for (int32_t b : {CCandidateFaceWnd::kEyesAdjust, CCandidateFaceWnd::kMouthAdjust, CCandidateFaceWnd::kGlassesAdjust})
        EXPECT_TRUE(face->GetControl(b)->IsHiddenInTree()) << b;
    face->ShowAdjustButtons(1);
    EXPECT_FALSE(face->GetControl(CCandidateFaceWnd::kMouthAdjust)->IsHiddenInTree());

    // Swatches: a colour tints the blank swatch, a texture shows untinted.
    CCandidateConfig* config = CreateCandidateConfig("PagesTestLook");
    // Materials use the same numbers as the colour buttons: 4 for the jacket and 3 for the shirt.
    config->SetMaterialColor(4, 0xFF102030u);
    config->SetMaterialTexturePath(3, "gfx\\CandidateElements\\PaletteTextures\\Plaid.png");
    body->RefreshSwatches(config);
    MWin* jacket = body->GetControl(CCandidateBodyWnd::kJacketSwatch);
    MWin* shirt = body->GetControl(CCandidateBodyWnd::kShirtSwatch);
    EXPECT_EQ(jacket->GetColor(), 0xFF102030u);
    // Opaque white multiplies each channel by one, so the texture keeps its own colours.
    EXPECT_EQ(shirt->GetColor(), 0xFFFFFFFFu);
    config->Release();
}

}   // namespace
