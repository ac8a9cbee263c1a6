// The map editor's screen from its layout packs at 1280x720, with and without the render thread:
// every control, key and picture the code names, the panel's mode, tool and category states, the
// action buttons' texts, the colour swatches, the data controls' texts and entries written back,
// the file picker, and the whole road over the USA map.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>

#include "engine/foundation/StringTableManager.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/EntryField.h"
#include "engine/ui/LayoutPacks.h"
#include "engine/ui/PushButton.h"
#include "engine/ui/WindowLayoutLoader.h"
#include "game/candidate/CColorSelectWnd.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/map/IStateMeshGraphic.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorGraphic.h"
#include "game/map/editor/CMapEditorWnd.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/GameStrings.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/GameStandIns.h"
#include "tests/game/map/MapDrawFixture.h"

namespace maptest {
namespace {

using W = CMapEditorWnd;
using Pt = OutlinePoint;

// Each key is looked up in the MapEditorWnd table. The list is kept by hand, so a key newly used
// by the panel has to be added here to be covered.
const char* const kKeys[] = {"MapMode",  "StateMode", "NameLabel",  "ShortLabel", "Extension", "ElecVotes",
                             "VotingPop", "Wealth",   "TraceTool",  "TerrainTool", "AnchorTool", "Perspective",
                             "Orthographic", "SnapPoints", "SnapGrid", "SnapEdges", "Gender", "Race", "Age",
                             "Income",   "Party",     "Views",      "AddState",   "CreateMesh", "TraceMap",
                             "Terrain",  "ClearAnchor", "LoadMap",  "SelectTraceMap", "SelectTerrain", "Map",
                             "Load",     "Select",    "Cancel",     "StatGenderTitle", "StatGenderMale",
                             "StatGenderFemale", "StatRaceTitle", "StatRaceWhite", "StatRaceBlack", "StatRaceHispanic",
                             "StatRaceAsian", "StatRaceOther", "StatAgeTitle", "StatAgeYoung", "StatAgeMiddleAged",
                             "StatAgeOld", "StatAgeOldest", "StatIncomeTitle", "StatIncomeLowest", "StatIncomeLow",
                             "StatIncomeMidLow", "StatIncomeMidHigh", "StatIncomeHigh", "StatIncomeHighest",
                             "StatPartyTitle", "StatPartyLeft", "StatPartyRight", "StatPartyIndy", "StatViewsTitle",
                             "StatViewsLiberal", "StatViewsModerate", "StatViewsConservative"};

// The layouts' screen is the test's 1280 x 720.
struct ScreenHost : bxtest::TestHost {
    int32_t GetScreenWidth() override { return 1280; }
    int32_t GetScreenHeight() override { return 720; }
};

// Builds the real screen from the layout packs, loads the USA map and drives the panel with the
// messages that its controls, the mouse and the keys would send. The process-wide pointers set
// here refer to the fixture's own members, so TearDown has to clear them before the fixture goes.
class MapEditorPanelTest : public MapDrawFixture {
protected:
    void SetUp() override
    {
        // The tests run with the content folder as the current directory. The old one is kept and
        // put back as the last step of TearDown.
        previous_ = std::filesystem::current_path();
        std::filesystem::current_path(bxtest::contentDir());
        StartDevice(1280, 720);
        ASSERT_EQ(CBXEffectManager::CreateInstance(), 1);
        ASSERT_TRUE(WaitFor([] { return CBXEffectManager::GetInstance()->IsReady(); }));
        MWin::SetWindowHost(&host_);
        SetKeyMapManager(&keys_);
        // Locked as the program makes it with a render thread: that thread reloads pictures from
        // the packs the panel's colour picker holds.
        ASSERT_TRUE(CreatePackManager(&packs_, true));
        SetGlobalPackManager(packs_);
        // Layouts and user types left by an earlier test are dropped first. The editor's type is
        // registered after that clearing, which would otherwise remove it, and before the screen
        // that needs it is created.
        ClearLayoutCache();
        ClearUserTypes();
        ASSERT_EQ(RegisterMapEditorUserType(), S_OK);
        const auto english = bxtest::contentDir() / "Data" / "English";
        // Both tables go into one manager: the panel's own strings, and the common ones that hold
        // words such as MillionShort.
        ASSERT_EQ(strings_.LoadFile((english / "MapEditorWnd.str").string().c_str()), S_OK);
        ASSERT_EQ(strings_.LoadFile((english / "Common.str").string().c_str()), S_OK);
        standins::g_strings = &strings_;
        // The layouts by their names, as the program finds them.
        ASSERT_GE(RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), true), 2);
        root_ = new MWin(nullptr);
        root_->SetSize(1280, 720);
        panel_ = CreateMapEditorScreen(root_);
        ASSERT_NE(panel_, nullptr);
        ASSERT_TRUE(panel_->HasRecords());
        // Creating the screen also creates the editor, which is then found through the global
        // lookup. It takes 980 of the 1280 pixels and leaves 300 at the right for the panel.
        editor_ = FindMapEditor();
        ASSERT_NE(editor_, nullptr);
        ASSERT_EQ(editor_->GetWidth(), 980);
        ASSERT_EQ(editor_->GetHeight(), 720);
        editor_->UpdateDrawCoordinates();
        editor_->GetGraphic()->SetScreenSize(1280, 720);
        // The key map has to be active before a test calls ProcessKey.
        keys_.ActivateMap("MapEditorKeys", 0);
        ASSERT_EQ(editor_->LoadMap("USA"), 1);
        // Borrowed from the editor and not released here; it is valid as long as the editor keeps
        // this map.
        map_ = editor_->GetStateMap();
        // The states are numbered 0 to 50, so the next one added gets index 51.
        ASSERT_EQ(map_->GetStateCount(), 51);
    }
    void TearDown() override
    {
        // A test that stopped in the middle of a drag may have left the mouse captured by a window
        // that is about to go.
        MWin::ReleaseCapture();
        if (root_)
            OnDevice([&] {
                // Deleted windows may wait in a queue. With the delay at 0 the flush removes them
                // now, inside OnDevice, and the delay is then set to 5.
                root_->DeleteAllChildren();
                delete root_;
                MWin::SetDeletionDelay(0);
                MWin::FlushPendingDeletions();
                MWin::SetDeletionDelay(5);
            });
        // Both lookups must come back empty, which shows that the editor and the panel were really
        // destroyed and not just detached.
        EXPECT_EQ(FindMapEditor(), nullptr);
        EXPECT_EQ(FindMapEditorWnd(), nullptr);
        standins::g_strings = nullptr;
        ClearUserTypes();
        ClearLayoutCache();
        SetGlobalPackManager(nullptr);
        MWin::SetWindowHost(nullptr);
        SetKeyMapManager(nullptr);
        MapDrawFixture::TearDown();
        std::filesystem::current_path(previous_);
    }

    // Sends the panel the message that a clicked button would send, with the control's index
    // packed into it. No mouse position or hit test is involved.
    void Press(int32_t index) { panel_->HandleEvent(panel_, MWinMsg::Word(MWinMsg::ButtonClicked, index), 0, 0); }
    std::string TextOf(int32_t index)
    {
        MWin* control = panel_->GetControl(index);
        // The marker keeps a control that does not exist apart from one whose text is empty.
        return control ? control->GetText() : "<none>";
    }
    bool Checked(int32_t index) { return panel_->IsControlChecked(index) != 0; }
    bool Disabled(int32_t index)
    {
        MWin* control = panel_->GetControl(index);
        return control && control->IsDisabled() != 0;
    }
    bool Hidden(int32_t index)
    {
        MWin* control = panel_->GetControl(index);
        // A missing control counts as hidden here, whereas Disabled reports it as not disabled.
        return !control || (control->GetFlags() & MWinFlag::Hidden) != 0;
    }
    // Turns a map point into whole screen pixels through the editor's camera, rounding to the
    // nearest. A z of 0 is the ground; the slabs' tops are at -1.5.
    POINT Screen(float x, float y, float z = 0.0f)
    {
        D3DXVECTOR2 s;
        editor_->GetEditorCamera()->ProjectToScreen(&s, D3DXVECTOR3(x, y, z));
        return POINT{static_cast<LONG>(std::lround(s.x)), static_cast<LONG>(std::lround(s.y))};
    }
    // Enters at the root window, so the message is routed to a child by position, as real input
    // would be.
    void Mouse(uint32_t code, POINT p) { MWin::RouteInputMessage(root_, MWinMsg::Word(code), 0, MWinMsg::PackPoint(p.x, p.y)); }
    // Sends the full series of a click: move, down, up, then the click message itself.
    void Click(float x, float y)
    {
        const POINT p = Screen(x, y);
        Mouse(MWinMsg::MouseMove, p);
        Mouse(MWinMsg::LeftDown, p);
        Mouse(MWinMsg::LeftUp, p);
        Mouse(MWinMsg::LeftClick, p);
    }
    void RightClick(float x, float y)
    {
        // Projected at the height of the slab's top, so that the pixel falls on the state as drawn
        // and not on the ground below it.
        const POINT p = Screen(x, y, -1.5f);
        Mouse(MWinMsg::RightDown, p);
        Mouse(MWinMsg::RightUp, p);
        Mouse(MWinMsg::RightClick, p);
    }
    void Enter(int32_t index, const char* text)
    {
        // Setting the text does not commit it; the Enter message that follows makes the panel read
        // the field.
        panel_->SetEntryText(index, text, 0);
        panel_->HandleEvent(panel_, MWinMsg::Word(EntryFieldMsg::EnterPressed, index), 0, 0);
    }
    int32_t StateNamed(const char* name)
    {
        for (int32_t i = 0; i < map_->GetStateCount(); ++i)
            if (std::string(map_->GetStateName(i)) == name) return i;
        // An unknown name gives -1. The tests compare the selected state with this index before
        // going on.
        return -1;
    }
    // A point inside the state's first piece, well away from its border.
    Pt Inside(int32_t state)
    {
        const CState* s = map_->GetState(state);
        // The loop returns on its first turn: the result is the state's first anchor point, and a
        // state without anchors gives a default point.
        for (const AnchorPoint& a : s->GetAnchorPoints()) return Pt{a.x, a.y};
        return Pt{};
    }
    std::filesystem::path previous_;
    ScreenHost host_;
    CKeyMapManager keys_;
    IKVPackManager* packs_ = nullptr;
    StringTableManager strings_;
    MWin* root_ = nullptr;
    CMapEditorWnd* panel_ = nullptr;
    CMapEditor* editor_ = nullptr;
    CStateMap* map_ = nullptr;
};

TEST_P(MapEditorPanelTest, EveryControlKeyAndPictureTheCodeNamesExists)
{
    // Indexes left out of the list, such as 45, 49 and 52, are not required to exist.
    for (int32_t index : {1, 2, 5, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31,
                          32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 46, 47, 48, 50, 51, 53, 54, 55})
        EXPECT_NE(panel_->GetControl(index), nullptr) << index;
    for (const char* key : kKeys) EXPECT_NE(strings_.GetString("MapEditorWnd", key, true, false), nullptr) << key;
    EXPECT_NE(strings_.GetString("Common", "MillionShort", true, false), nullptr);

    // The picker is a child of the root window and is deleted with the root's other children in
    // TearDown.
    auto* picker = new CMapFilePickerWnd(root_);
    picker->Initialize();
    for (int32_t index : {0, 1, 2, 4, 5, 6, 7, 8}) EXPECT_NE(picker->GetControl(index), nullptr) << index;

    const auto data = bxtest::contentDir() / "Data";
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "AnchorPoint.png"));
    // The trace picture's name is taken from the loaded map, so this also checks that the map's
    // data points at a file that is there.
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "Trace Maps" / map_->GetMapInfo()->traceMapFile));
    EXPECT_TRUE(std::filesystem::is_regular_file(data / "English" / "Maps" / "USA" / "StateWood.png"));
    // Without this check an empty list would let the loop below pass without looking at a single
    // file.
    EXPECT_FALSE(editor_->GetTerrainFiles().empty());
    for (const std::string& file : editor_->GetTerrainFiles()) EXPECT_TRUE(std::filesystem::is_regular_file(data / "Terrain" / file));
}

// Walks through the panel in one session: map mode first, then Kansas selected, then its
// categories, tools, view and snap buttons. The steps build on each other, so their order matters.
TEST_P(MapEditorPanelTest, ModeToolAndCategoryControlStates)
{
    // Map mode: Add State and Trace Map, the piece group hidden, the map's name shown.
    EXPECT_EQ(panel_->GetMode(), W::kMapMode);
    EXPECT_TRUE(Checked(W::kMapMode));
    EXPECT_FALSE(Checked(W::kStateMode));
    EXPECT_EQ(TextOf(W::kAction), "Add State");
    EXPECT_EQ(TextOf(W::kFileAction), "Trace Map");
    EXPECT_TRUE(Hidden(W::kExtension));
    EXPECT_EQ(TextOf(W::kTitle), map_->GetMapInfo()->name);

    const int32_t kansas = StateNamed("Kansas");
    const Pt at = Inside(kansas);
    // A right click on the map selects the state under it and takes the panel to state mode with
    // it.
    RightClick(at.x, at.y);
    ASSERT_EQ(editor_->GetSelectedState(), kansas);
    EXPECT_EQ(panel_->GetMode(), W::kStateMode);
    EXPECT_EQ(editor_->GetFlag(), 1);
    EXPECT_EQ(TextOf(W::kAction), "Create Mesh");
    EXPECT_TRUE(Disabled(W::kAction));   // it has its mesh
    EXPECT_FALSE(Hidden(W::kExtension));
    EXPECT_TRUE(Hidden(W::kDetailsBody));
    EXPECT_EQ(TextOf(W::kName), "Kansas");
    EXPECT_EQ(TextOf(W::kShortName), "KS");
    const CStateInfo* info = map_->GetState(kansas)->GetStateInfo();
    EXPECT_EQ(TextOf(W::kElecVotes), std::to_string(info->elecVotes));
    // The numbers are stored in thousands. Widening to 64 bits comes before the multiplication,
    // since a value above about 4.29 million thousands would no longer fit 32 bits.
    EXPECT_EQ(TextOf(W::kVotingPop), FormatLargeNumber(static_cast<int64_t>(info->votingPop) * 1000, true));
    EXPECT_EQ(TextOf(W::kWealth), "$" + FormatLargeNumber(static_cast<int64_t>(info->wealth) * 1000, true));
    // A fixed text beside the computed one, so that a fault in FormatLargeNumber cannot pass by
    // being the same on both sides. A stored 123930 reads as 123.93 million.
    EXPECT_EQ(TextOf(W::kWealth), "$123.93 million");

    // Categories: rows filled by the category's count, the rest empty and read-only.
    struct Category {
        int32_t button, rows;
        const char* title;
        const char* first;
    };
    // Six buttons, 36 to 41, share six rows of label and value. Age fills four of them, so its
    // rows 4 and 5 must be blank.
    for (const Category& c : {Category{36, 2, "Gender", "Male"}, Category{37, 5, "Race", "White"}, Category{38, 4, "Age", "18 to 29"},
                              Category{39, 6, "Income", "Under $15,000"}, Category{40, 3, "Party", "Left"},
                              Category{41, 3, "Views", "Liberal"}}) {
        Press(c.button);
        EXPECT_TRUE(Checked(c.button));
        EXPECT_EQ(TextOf(W::kCategoryTitle), c.title);
        EXPECT_EQ(TextOf(W::kFirstLabel), c.first);
        for (int32_t row = 0; row < 6; ++row) {
            const int32_t category = c.button - 36;
            const std::string value = row < c.rows ? std::to_string(info->GetShare(category, row)) : "";
            // Labels and values alternate among the control indexes, so a row is two steps from
            // the next: row 4's value is at kFirstValue + 8.
            EXPECT_EQ(TextOf(W::kFirstValue + 2 * row), value) << c.title << " row " << row;
            EXPECT_EQ(TextOf(W::kFirstLabel + 2 * row).empty(), row >= c.rows) << c.title << " row " << row;
        }
        // The category buttons act as a group: pressing one must leave the other five unchecked.
        for (int32_t other = 36; other <= 41; ++other)
            if (other != c.button) {
                EXPECT_FALSE(Checked(other));
            }
    }

    // Tools: button 44's text by tool, the tool title, the others unchecked.
    struct Tool {
        int32_t button, tool;
        const char* title;
        const char* action;
        bool actionDisabled;
        int32_t anchors;
    };
    // The tool's number is the button's index less 44. The trace tool comes last because it
    // removes the state's mesh, which the checks after the loop look for.
    for (const Tool& t : {Tool{47, 3, "Edit State Terrain Texture", "Terrain", false, 0},
                          Tool{48, 4, "Edit State Anchor Points", "Clear Anchors", false, 1},
                          Tool{46, 2, "Edit State Outline", "", true, 0}}) {
        Press(t.button);
        EXPECT_EQ(editor_->GetTool(), t.tool);
        EXPECT_EQ(TextOf(W::kToolTitle), t.title);
        EXPECT_EQ(TextOf(W::kFileAction), t.action);
        EXPECT_EQ(Disabled(W::kFileAction), t.actionDisabled);
        // The anchors are shown with the anchor tool alone; the other two tools turn them off.
        EXPECT_EQ(editor_->GetGraphic()->GetAnchorFlag(), t.anchors);
        for (int32_t other : {46, 47, 48})
            if (other != t.button) {
                EXPECT_FALSE(Checked(other));
            }
    }
    // The trace tool on a meshed state took its mesh away and enabled Create Mesh.
    EXPECT_EQ(editor_->HasMeshGraphic(kansas), 0);
    EXPECT_FALSE(Disabled(W::kAction));

    // Tracing dims the tool buttons.
    panel_->SetTracing(1);
    for (int32_t b : {46, 47, 48}) EXPECT_TRUE(Disabled(b));
    panel_->SetTracing(0);
    for (int32_t b : {46, 47, 48}) EXPECT_FALSE(Disabled(b));

    // View and snap buttons.
    Press(W::kPerspective);
    EXPECT_EQ(editor_->GetViewMode(), 1);
    EXPECT_FALSE(Checked(W::kOrthographic));
    Press(W::kOrthographic);
    EXPECT_EQ(editor_->GetViewMode(), 0);
    struct Snap {
        int32_t button, bit;
    };
    // The bits do not follow the order of the buttons: 53 sets 2, 54 sets 1 and 55 sets 4. Each is
    // pressed twice, once to set its bit and once to clear it.
    for (const Snap& s : {Snap{53, 2}, Snap{54, 1}, Snap{55, 4}}) {
        Press(s.button);
        EXPECT_TRUE(editor_->GetSnapFlags() & s.bit);
        EXPECT_TRUE(Checked(s.button));
        Press(s.button);
        EXPECT_FALSE(editor_->GetSnapFlags() & s.bit);
        EXPECT_FALSE(Checked(s.button));
    }
}

TEST_P(MapEditorPanelTest, SwatchesEntriesAndTheExtensionBoxWithoutAPiece)
{
    // The colour picker: the map's colour, the two state defaults, then seventeen fixed swatches.
    EXPECT_EQ(panel_->IsColourPickerHidden(), 1);
    // The picker is opened by its key, through the active key map, and not by a direct call.
    keys_.ProcessKey('C', 0x4000, 1, 1);
    ASSERT_EQ(panel_->IsColourPickerHidden(), 0);
    const std::vector<uint32_t> swatches = panel_->GetColourPicker()->GetColorEntries();
    // One map colour, two state defaults and seventeen fixed swatches make twenty.
    ASSERT_EQ(swatches.size(), 20u);
    EXPECT_EQ(swatches[0], 0xFF104010u);   // the USA map's normal colour
    EXPECT_EQ(swatches[1], 0xFF104010u);
    EXPECT_EQ(swatches[2], 0xFFCCCC00u);
    EXPECT_EQ(std::vector<uint32_t>(swatches.begin() + 3, swatches.end()),
              std::vector<uint32_t>(std::begin(W::kSwatches), std::end(W::kSwatches)));
    // The trace overlay is off while the picker is open, and Accept brings it back.
    EXPECT_EQ(editor_->GetGraphic()->GetOverlayFlag(), 0);
    panel_->GetColourPicker()->SelectColor(0xFF0000FFu, 0);
    panel_->GetColourPicker()->Accept();
    // The picked colour is packed as alpha, red, green, blue, so 0xFF0000FF is pure blue and shows
    // up as 1.0 in the third component.
    EXPECT_FLOAT_EQ(map_->GetState(0)->GetNormalColor()[2], 1.0f);
    EXPECT_EQ(editor_->GetGraphic()->GetOverlayFlag(), 1);
    EXPECT_EQ(panel_->IsColourPickerHidden(), 1);

    // Entries committed with Enter reach the state; bad text gets the old value back.
    const int32_t kansas = StateNamed("Kansas");
    const Pt at = Inside(kansas);
    RightClick(at.x, at.y);
    ASSERT_EQ(editor_->GetSelectedState(), kansas);
    CStateInfo* info = map_->GetState(kansas)->GetStateInfo();
    // Gender uses the first two rows, whose fields are two indexes apart.
    Enter(W::kFirstValue, "47");
    Enter(W::kFirstValue + 2, "53");
    EXPECT_EQ(info->GetGender(0), 47);
    EXPECT_EQ(info->GetGender(1), 53);
    // Not a number, above 100, below 0, empty, and a number with a letter behind it. The last one
    // shows that the whole text must be valid: reading just its start would store 4.
    for (const char* bad : {"abc", "101", "-1", "", "4x"}) {
        Enter(W::kFirstValue, bad);
        EXPECT_EQ(info->GetGender(0), 47) << bad;
        // The field must show the stored value again, so that the rejected text does not stay on
        // screen as if it were accepted.
        EXPECT_EQ(TextOf(W::kFirstValue), "47") << bad;
    }
    Enter(W::kElecVotes, "9");
    EXPECT_EQ(info->elecVotes, 9u);

    // The extension box with no piece selected sets nothing.
    const CStateOutline* outline = map_->GetStateOutline(kansas);
    // The flags are copied before the tool changes and the box is pressed, to be compared piece by
    // piece afterwards.
    std::vector<int32_t> before;
    for (uint32_t p = 0; p < outline->GetPieceCount(); ++p) before.push_back(outline->GetExtension(p));
    Press(W::kTraceTool);
    keys_.ProcessKey(256, 0, 1, 1);   // Esc: undo leaves the selected piece at -1
    EXPECT_EQ(editor_->GetSelectedPiece(), -1);
    Press(W::kExtension);
    // The second bound keeps before[p] inside the copy in case the number of pieces has changed
    // since it was made.
    for (uint32_t p = 0; p < outline->GetPieceCount() && p < before.size(); ++p) EXPECT_EQ(outline->GetExtension(p), before[p]);
}

TEST_P(MapEditorPanelTest, FilePickerLoadsTheMapsAndSetsThePictures)
{
    // Mode 1 offers trace pictures, mode 2 terrains and mode 0 maps. One picker window serves the
    // three and is refilled by Open.
    panel_->OpenFilePicker(1);
    CMapFilePickerWnd* picker = panel_->GetFilePicker();
    ASSERT_TRUE(picker);
    EXPECT_TRUE(picker->IsInitialized());
    EXPECT_EQ(picker->GetMode(), 1);
    // The list is compared whole, so another picture in the trace folder would fail this line.
    EXPECT_EQ(picker->GetChoices(), std::vector<std::string>{"USATrace.png"});
    EXPECT_STREQ(picker->GetControl(CMapFilePickerWnd::kTitle)->GetText(), "Select a Trace Map");
    EXPECT_STREQ(picker->GetControl(CMapFilePickerWnd::kConfirm)->GetText(), "Select");
    EXPECT_STREQ(picker->GetControl(CMapFilePickerWnd::kCancel)->GetText(), "Cancel");
    // Nothing is chosen before this call, so Open must already have selected an entry for Confirm
    // to succeed.
    EXPECT_EQ(picker->Confirm(), 1);
    EXPECT_TRUE(editor_->GetGraphic()->HasTraceTexture());
    EXPECT_EQ(editor_->GetGraphic()->GetTraceImageFlag(), 1);
    picker->Open(2);
    EXPECT_EQ(picker->GetChoices(), editor_->GetTerrainFiles());
    EXPECT_EQ(picker->Confirm(), 1);
    EXPECT_TRUE(editor_->GetGraphic()->HasTerrainTexture());
    picker->Open(0);
    EXPECT_STREQ(picker->GetControl(CMapFilePickerWnd::kConfirm)->GetText(), "Load");
    // A map that does not load leaves the one being edited.
    EXPECT_EQ(editor_->LoadMap("NoSuchMap"), 0);
    // The same pointer must come back: a failed load may not replace or delete the map that the
    // panel is working on.
    EXPECT_EQ(editor_->GetStateMap(), map_);
}

// One editing session from start to end. All edits are made first, through the panel and the
// mouse; the map's data is checked after that, and the drawn pixels last.
TEST_P(MapEditorPanelTest, TheWholeRoad)
{
    const int32_t kansas = StateNamed("Kansas");
    const Pt inside = Inside(kansas);
    RightClick(inside.x, inside.y);
    ASSERT_EQ(editor_->GetSelectedState(), kansas);
    // Kansas' gender split in the panel.
    Enter(W::kFirstValue, "48");
    Enter(W::kFirstValue + 2, "52");
    // Its piece's terrain moved by a drag with the terrain tool.
    Press(W::kTerrainTool);
    CStateOutline* ks = map_->GetStateOutline(kansas);
    Pt placeBefore;
    // The position before the drag is kept, because the check at the end measures the shift and
    // not an absolute place.
    ks->GetTerrainPosition(0, &placeBefore);
    const POINT from = Screen(inside.x, inside.y);
    Mouse(MWinMsg::LeftDown, from);
    // A drag of ten pixels to the right, with no change in y.
    Mouse(MWinMsg::MouseMove, POINT{from.x + 10, from.y});
    Mouse(MWinMsg::LeftUp, POINT{from.x + 10, from.y});
    // An anchor added with the anchor tool.
    Press(W::kAnchorTool);
    const int32_t anchors = map_->GetAnchorPointCount(kansas);
    // Set off by a unit and a half unit, because the inside point is itself an anchor of this
    // state.
    Click(inside.x + 1.0f, inside.y + 0.5f);
    // A new state of two pieces far from the map, the second one an extension.
    Press(W::kMapMode);
    Press(W::kAction);
    const int32_t added = map_->GetStateCount() - 1;
    ASSERT_EQ(added, 51);
    ASSERT_EQ(editor_->GetSelectedState(), added);
    EXPECT_EQ(editor_->GetTool(), CMapEditor::kToolTrace);
    // Add State stays disabled from here until Create Mesh has been pressed for the new state.
    EXPECT_TRUE(panel_->IsAddStateDisabled());
    // Two squares of 10 units, from -95 to -85 and from -80 to -70, with a gap of 5 between them.
    for (float x0 : {-95.0f, -80.0f}) {
        Click(x0, 40);
        EXPECT_EQ(editor_->IsTracing(), 1);
        Click(x0, 50);
        Click(x0 + 10, 50);
        Click(x0 + 10, 40);
        // The last click lands close to the first point, not on it. That is near enough to close
        // the piece, and the next turn can start a new one.
        Click(x0 + 0.3f, 40.2f);
    }
    ASSERT_EQ(map_->GetStateOutline(added)->GetPieceCount(), 2u);
    // The piece closed last is the selected one, so the extension box that follows applies to the
    // second square.
    EXPECT_EQ(editor_->GetSelectedPiece(), 1);
    Press(W::kExtension);
    Press(W::kAction);   // Create Mesh
    EXPECT_FALSE(panel_->IsAddStateDisabled());

    // What the map holds now.
    const CStateInfo* info = map_->GetState(kansas)->GetStateInfo();
    EXPECT_EQ(info->GetGender(0), 48);
    EXPECT_EQ(info->GetGender(1), 52);
    Pt placeAfter;
    ks->GetTerrainPosition(0, &placeAfter);
    // The shift grows with the camera's distance: at 100, ten pixels would move the terrain 1.3
    // units. The distance is read here, after the drag, so the steps between must not zoom.
    EXPECT_NEAR(placeAfter.x, placeBefore.x + editor_->GetEditorCamera()->GetDistance() * 10 * 0.0013f, 1e-3f);
    EXPECT_EQ(map_->GetAnchorPointCount(kansas), anchors + 1);
    const CState* state = map_->GetState(added);
    // New states are named by their index plus one: index 51 becomes State52 and XX52.
    EXPECT_STREQ(state->GetName(), "State52");
    EXPECT_STREQ(state->GetShortName(), "XX52");
    const CStateOutline* outline = state->GetStateOutline();
    EXPECT_EQ(outline->GetExtension(0), 0);
    EXPECT_EQ(outline->GetExtension(1), 1);
    // Four corners plus the repeated first point that closes the piece.
    EXPECT_EQ(outline->GetPiecePointCount(0), 5u);
    EXPECT_EQ(editor_->HasMeshGraphic(added), 1);

    // The map graphic draws the new state: its slab where the pieces are, the ground between.
    IStateMeshGraphic* mesh = map_->GetStateMesh(added)->GetMeshGraphic(true);
    ASSERT_TRUE(mesh);
    ASSERT_TRUE(WaitFor([&] { return mesh->IsReady() != 0; }));
    EXPECT_EQ(mesh->HasExtension(), 1);
    EXPECT_EQ(mesh->GetShowExtension(), 1);
    mesh->Release();
    // The middle of each square, and a point halfway across the gap.
    const std::vector<POINT> points = {Screen(-90, 45, -1.5f), Screen(-75, 45, -1.5f), Screen(-82.5f, 45, -1.5f)};
    editor_->GetEditorCamera()->CopyToRenderCopy();
    std::vector<uint32_t> pixels;
    auto frame = [&] {
        // The lambda runs once for every poll. Without clearing, the first two entries would stay
        // those of the first frame and the wait could not see a change.
        pixels.clear();
        OnDevice([&] {
            IDirect3DDevice9* device = GetDrawManager()->GetNativeDevice();
            // The view's own viewport (the panel takes the right of the screen).
            D3DVIEWPORT9 viewport = editor_->GetViewport();
            GetDrawManager()->SetViewport(&viewport);
            device->BeginScene();
            Clear(0x808080);
            editor_->GetScene()->Render();
            device->EndScene();
            for (const POINT& p : points) pixels.push_back(PixelAt(p.x, p.y));
        });
        // Read after OnDevice has returned, which is when the pixels are filled in. Both squares
        // must be visible for the wait to end.
        return pixels[0] != 0x808080 && pixels[1] != 0x808080;
    };
    ASSERT_TRUE(WaitFor(frame)) << Hex(pixels[0]) << " " << Hex(pixels[1]);
    // The gap still shows the clear colour, so the two pieces are drawn apart and not joined into
    // one slab.
    EXPECT_TRUE(Near(pixels[2], 0x808080, 2)) << Hex(pixels[2]);
}

// Every test runs twice, and the lambda turns the parameter into a readable suffix: 0 gives
// Unthreaded and 1 gives Threaded.
INSTANTIATE_TEST_SUITE_P(RenderThread, MapEditorPanelTest, ::testing::Values(0, 1),
                         [](const auto& info) { return info.param ? "Threaded" : "Unthreaded"; });

} // namespace
} // namespace maptest
