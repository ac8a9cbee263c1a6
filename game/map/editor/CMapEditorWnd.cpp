// The map editor's side panel and its file picker.
#include "game/map/editor/CMapEditorWnd.h"

#include <cerrno>
#include <cstdlib>
#include <limits>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringTableManager.h"
#include "engine/ui/EntryField.h"
#include "game/candidate/CColorSelectWnd.h"
#include "game/content/CStateMap.h"
#include "game/content/MapFileXML.h"
#include "game/map/editor/CMapEditor.h"
#include "game/map/editor/CMapEditorGraphic.h"
#include "game/screens/NumberFormat.h"
#include "game/shell/GameStrings.h"

namespace {

// The newest panel: the constructor sets it, the destructor clears it, and FindMapEditorWnd
// returns it, so it is null while no panel exists.
CMapEditorWnd* g_panel = nullptr;

// Both tables are indexed by m_category, which is a category button's index minus kGenderButton.
// Their order must stay that of the buttons: Gender, Race, Age, Income, Party, Views.
const char* const kCategoryTitles[kCatCount] = {"StatGenderTitle", "StatRaceTitle",  "StatAgeTitle",
                                                "StatIncomeTitle", "StatPartyTitle", "StatViewsTitle"};
// Shorter categories leave null keys at the end of their row. RefreshData reads only the first
// CategoryCount keys, so that count must not exceed the keys given here: Text cannot make a string
// from a null key.
const char* const kCategoryKeys[kCatCount][6] = {
    {"StatGenderMale", "StatGenderFemale"},
    {"StatRaceWhite", "StatRaceBlack", "StatRaceHispanic", "StatRaceAsian", "StatRaceOther"},
    {"StatAgeYoung", "StatAgeMiddleAged", "StatAgeOld", "StatAgeOldest"},
    {"StatIncomeLowest", "StatIncomeLow", "StatIncomeMidLow", "StatIncomeMidHigh", "StatIncomeHigh", "StatIncomeHighest"},
    {"StatPartyLeft", "StatPartyRight", "StatPartyIndy"},
    {"StatViewsLiberal", "StatViewsModerate", "StatViewsConservative"},
};

// The editor is looked up at each use instead of being kept, and callers allow for null.
CMapEditor* Editor() { return FindMapEditor(); }

// Turns a colour part of 0 to 1 into a byte, rounded to the nearest: 0.25 gives 63.75 + 0.5, cut
// to 64. The clamps keep the result within 8 bits, so it cannot spill into a neighbouring part
// when the caller shifts it into place.
uint32_t PackFloat(float c)
{
    if (c >= 1.0f) return 255;
    if (c <= 0.0f) return 0;
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

// A whole number within the bounds, or false.
bool ParseWhole(const char* text, long long low, long long high, long long* out)
{
    // Empty text needs its own test: strtoll would return 0 and stop at the terminator, which
    // would pass below as a valid zero.
    if (!text || !*text) return false;
    // strtoll sets errno on overflow but does not reset it on success, so a value left from an
    // earlier call would reject a good number.
    errno = 0;
    char* end = nullptr;
    const long long value = std::strtoll(text, &end, 10);
    // The number must reach the end of the text: "12a" stops at the a and "1,000" at the comma,
    // and both fail. Leading spaces and a sign are accepted by strtoll. On failure *out keeps its
    // old value.
    if (errno != 0 || !end || *end != '\0' || value < low || value > high) return false;
    *out = value;
    return true;
}

} // namespace

// A missing table or entry falls back to the key itself, so the control still shows something. The
// key must not be null.
std::string CMapEditorWnd::Text(const char* key)
{
    StringTableManager* strings = GetStringTables();
    const char* text = strings ? strings->GetString("MapEditorWnd", key, true, false) : nullptr;
    return text ? text : key;
}

CMapEditorWnd* FindMapEditorWnd() { return g_panel; }

// ---- Construction ----------------------------------------------------------------------------

CMapEditorWnd::CMapEditorWnd(MWin* parent) : classEditFieldWin(parent)
{
    // The constructor only ties the layout's control names to the Control indices; the layout is
    // loaded and the controls are made in Initialize.
    SetName("MapEditorWnd");
    SetLayoutName("screens\\MapEditorWnd.kvpack");
    static const struct {
        const char* name;
        int32_t index;
    } kNames[] = {{"Title", kTitle},           {"MapMode", kMapMode},         {"StateMode", kStateMode},
                  {"StateName", kName},        {"ShortName", kShortName},     {"Extension", kExtension},
                  {"PieceGroup", kPieceGroup}, {"Details", kDetails},         {"DetailsBody", kDetailsBody},
                  {"ElecVotes", kElecVotes},   {"VotingPop", kVotingPop},     {"Wealth", kWealth},
                  {"CategoryTitle", kCategoryTitle}, {"ToolTitle", kToolTitle}, {"Action", kAction},
                  {"FileAction", kFileAction}, {"TraceTool", kTraceTool},     {"TerrainTool", kTerrainTool},
                  {"AnchorTool", kAnchorTool}, {"Perspective", kPerspective}, {"Orthographic", kOrthographic},
                  {"SnapPoints", kSnapPoints}, {"SnapGrid", kSnapGrid},       {"SnapEdges", kSnapEdges},
                  {"NameLabel", kNameLabel},   {"ShortLabel", kShortLabel},   {"ExtensionLabel", kExtensionLabel},
                  {"VotesLabel", kVotesLabel}, {"PopLabel", kPopLabel},       {"WealthLabel", kWealthLabel}};
    for (const auto& n : kNames) SetControlName(n.name, n.index);
    for (int32_t row = 0; row < 6; ++row) {
        const std::string number = std::to_string(row + 1);
        // Labels and values alternate: row 0 takes 24 and 25, row 5 takes 34 and 35, the last
        // being kLastValue. RefreshData and CommitEntry use the same step of two.
        SetControlName(("StatLabel" + number).c_str(), kFirstLabel + 2 * row);
        SetControlName(("StatValue" + number).c_str(), kFirstValue + 2 * row);
    }
    static const char* const kCategoryButtons[kCatCount] = {"Gender", "Race", "Age", "Income", "Party", "Views"};
    // The category buttons take consecutive indices from 36, so Age, the third, is 38. SetCategory
    // gets the category back by subtraction.
    for (int32_t c = 0; c < kCatCount; ++c) SetControlName(kCategoryButtons[c], kGenderButton + c);
    SetUsesLayout(1);
    g_panel = this;
}

CMapEditorWnd::~CMapEditorWnd()
{
    // A newer panel may have taken over g_panel; destroying the older one must not clear it.
    if (g_panel == this) g_panel = nullptr;
}

void CMapEditorWnd::Initialize()
{
    // Later calls do nothing, so the captions, the picker and the starting mode are set once.
    if (m_initialised) return;
    if (!HasRecords()) LoadLayout();
    // This leaves before the base class is initialised, which is how CreateMapEditorScreen can
    // tell that the layout was missing.
    if (!HasRecords()) return;   // no layout: nothing to show
    // The layout's controls, the editor's view among them (made unless a caller made them).
    if (!GetControl(kTitle)) CreateControls();
    classEditFieldWin::Initialize();
    // The layout's own captions.
    static const struct {
        int32_t index;
        const char* key;
    } kCaptions[] = {{kMapMode, "MapMode"},         {kStateMode, "StateMode"},       {kNameLabel, "NameLabel"},
                     {kShortLabel, "ShortLabel"},   {kExtensionLabel, "Extension"},  {kVotesLabel, "ElecVotes"},
                     {kPopLabel, "VotingPop"},      {kWealthLabel, "Wealth"},        {kTraceTool, "TraceTool"},
                     {kTerrainTool, "TerrainTool"}, {kAnchorTool, "AnchorTool"},     {kPerspective, "Perspective"},
                     {kOrthographic, "Orthographic"}, {kSnapPoints, "SnapPoints"},   {kSnapGrid, "SnapGrid"},
                     {kSnapEdges, "SnapEdges"},     {kGenderButton, "Gender"},       {kGenderButton + 1, "Race"},
                     {kGenderButton + 2, "Age"},    {kGenderButton + 3, "Income"},   {kGenderButton + 4, "Party"},
                     {kViewsButton, "Views"}};
    // kAction and kFileAction are not in the table because SetMode writes their texts, which
    // depend on the mode and the tool.
    for (const auto& c : kCaptions) SetControlText(c.index, Text(c.key).c_str());
    // The picker is made once and kept hidden; ToggleColourPicker fills and shows it.
    if (!m_picker) {
        m_picker = new CColorSelectWnd(this);
        m_picker->Hide(0);
    }
    SetControlChecked(kOrthographic, 1);
    // These two calls bring the panel to its starting state. SetMode also gives the action buttons
    // their first captions and fills the entries.
    SetCategory(kGenderButton);
    SetMode(kMapMode);
}

int32_t CMapEditorWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    // The low 16 bits carry the index of the control that sent the event.
    const int32_t index = static_cast<int32_t>(codeWord & 0xFFFF);
    if (code == MWinMsg::ButtonClicked) {
        // Each button click counts as handled, even when OnControl has no case for its index; the
        // base class does not see it.
        OnControl(index);
        return 1;
    }
    if (code == EntryFieldMsg::EnterPressed) {
        CommitEntry(index);
        return 1;
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}

// ---- Commands --------------------------------------------------------------------------------

void CMapEditorWnd::OnControl(int32_t index)
{
    CMapEditor* editor = Editor();
    switch (index) {
    case kMapMode:
    case kStateMode: SetMode(index); break;
    case kExtension:
        // The flag is flipped here and then handed to the selected piece. SetMode reads it back
        // from the editor whenever it rebuilds state mode with a state selected.
        m_extension = m_extension ? 0 : 1;
        SetControlChecked(kExtension, m_extension);
        if (editor) editor->SetPieceExtension(editor->GetSelectedState(), editor->GetSelectedPiece(), m_extension);
        break;
    case kDetails:
        SetControlChecked(kDetails, m_details);
        m_details = m_details ? 0 : 1;
        SetControlVisible(kDetailsBody, m_details ? 0 : 1, 0);
        break;
    case kAction:
        // The same button carries two commands; the test matches the caption SetMode gave it,
        // CreateMesh in state mode and AddState in map mode.
        if (m_mode == kStateMode) CreateMesh();
        else AddState();
        break;
    case kFileAction:
        // Before any map is loaded the button offers the map chooser (the chooser may have been
        // cancelled at the start); with a map it chooses the trace image.
        if (m_mode == kMapMode) OpenFilePicker(editor && editor->GetStateMap() ? 1 : 0);
        else if (editor && editor->GetTool() == CMapEditor::kToolTerrain) OpenFilePicker(2);
        else if (editor && editor->GetTool() == CMapEditor::kToolAnchors) editor->ClearAnchorPoints();
        break;
    case kTraceTool:
    case kTerrainTool:
    case kAnchorTool: SetTool(index); break;
    case kPerspective:
    case kOrthographic:
        SetControlChecked(index, 1);
        // The two view buttons work as a pair: checking one unchecks the other, and clicking the
        // active one leaves it checked.
        SetControlChecked(index == kPerspective ? kOrthographic : kPerspective, 0);
        if (editor) editor->SetViewMode(index == kOrthographic ? 0 : 1);
        break;
    case kSnapPoints:
    case kSnapGrid:
    case kSnapEdges:
        if (editor) {
            const int32_t bit = index == kSnapPoints ? CMapEditor::kSnapPoints : index == kSnapGrid ? CMapEditor::kSnapGrid : CMapEditor::kSnapEdges;
            // The exclusive or flips this one bit and leaves the other snap flags alone. The
            // button is then checked from the editor's flags, so it shows what the editor really
            // holds.
            editor->SetSnapFlags(editor->GetSnapFlags() ^ bit);
            SetControlChecked(index, (editor->GetSnapFlags() & bit) ? 1 : 0);
        }
        break;
    default:
        if (index >= kGenderButton && index <= kViewsButton) SetCategory(index);
        break;
    }
}

// Switches the panel and the editor's flag together (0 for map, 1 for state), then sets up the
// action buttons and the entries. It is also called with the mode already active, to bring changed
// disabled flags or a new tool onto the buttons.
void CMapEditorWnd::SetMode(int32_t button)
{
    CMapEditor* editor = Editor();
    SetControlChecked(button, 1);
    // This must be set before RefreshData at the end, which picks the state's or the map's data by
    // it.
    m_mode = button;
    if (button == kMapMode) {
        if (editor) editor->SetFlag(0);
        SetControlText(kAction, Text("AddState").c_str());
        // One button serves both modes, so each mode keeps its own disabled flag and applies it
        // again on every switch.
        SetControlDisabled(kAction, m_addStateDisabled, 1);
        // An editor without a map gets the LoadMap caption; once a map is loaded, the next SetMode
        // changes it to TraceMap.
        SetControlText(kFileAction, Text(editor && !editor->GetStateMap() ? "LoadMap" : "TraceMap").c_str());
        SetControlDisabled(kFileAction, 0, 1);
        // The loop relies on kExtension to kDetailsBody being consecutive, 12 to 15.
        for (int32_t i = kExtension; i <= kDetailsBody; ++i) SetControlVisible(i, 1, 0);
        SetControlChecked(kStateMode, 0);
    } else {
        if (editor) editor->SetFlag(1);
        SetControlText(kAction, Text("CreateMesh").c_str());
        SetControlDisabled(kAction, m_createMeshDisabled, 1);
        const int32_t tool = editor ? editor->GetTool() : 0;
        // In state mode the file button follows the tool: terrain chooses a picture, anchors
        // clears the points. Any other tool has no use for it, so it is blank and disabled.
        if (tool == CMapEditor::kToolTerrain || tool == CMapEditor::kToolAnchors) {
            SetControlText(kFileAction, Text(tool == CMapEditor::kToolTerrain ? "Terrain" : "ClearAnchor").c_str());
            SetControlDisabled(kFileAction, 0, 1);
        } else {
            SetControlText(kFileAction, "");
            SetControlDisabled(kFileAction, 1, 1);
        }
        if (!editor || editor->GetSelectedState() < 0) {
            for (int32_t i = kExtension; i <= kDetailsBody; ++i) SetControlVisible(i, 1, 0);
        } else {
            for (int32_t i = kExtension; i <= kDetails; ++i) SetControlVisible(i, 0, 0);
            SetControlVisible(kDetailsBody, m_details ? 0 : 1, 0);
            // The flag belongs to the selected piece, so it is read again here; otherwise the
            // button would keep the value of the piece selected before.
            m_extension = editor->GetPieceExtension(editor->GetSelectedState(), editor->GetSelectedPiece());
            SetControlChecked(kExtension, m_extension);
        }
        SetControlChecked(kMapMode, 0);
    }
    RefreshData();
}

// The mode comes from the editor's flag and not from m_mode, so the panel falls in with the editor
// if the two differ. Without an editor it is map mode.
void CMapEditorWnd::RebuildMode() { SetMode(Editor() && Editor()->GetFlag() == 1 ? kStateMode : kMapMode); }

void CMapEditorWnd::SetTool(int32_t button)
{
    CMapEditor* editor = Editor();
    // A tool needs a loaded map and a selected state. Without them the click returns before any
    // button or tool is changed.
    if (!editor || !editor->GetStateMap() || editor->GetSelectedState() < 0) return;
    SetControlChecked(button, 1);
    if (button == kTraceTool) {
        editor->SetTool(CMapEditor::kToolTrace);
        if (editor->HasMeshGraphic(editor->GetSelectedState())) {
            // Going back to the outline drops the mesh built from it, and the CreateMesh button is
            // enabled so that a new one can be made.
            editor->RemoveMeshGraphic(editor->GetSelectedState());
            SetCreateMeshDisabled(0);
        }
        SetControlText(kToolTitle, "Edit State Outline");
        SetControlChecked(kTerrainTool, 0);
        SetControlChecked(kAnchorTool, 0);
        // The anchor flag is on for the anchor tool alone, so both other tools switch it off.
        editor->SetAnchorFlag(0);
    } else if (button == kTerrainTool) {
        editor->SetTool(CMapEditor::kToolTerrain);
        SetControlText(kToolTitle, "Edit State Terrain Texture");
        SetControlChecked(kTraceTool, 0);
        SetControlChecked(kAnchorTool, 0);
        editor->SetAnchorFlag(0);
    } else if (button == kAnchorTool) {
        editor->SetTool(CMapEditor::kToolAnchors);
        SetControlText(kToolTitle, "Edit State Anchor Points");
        SetControlChecked(kTraceTool, 0);
        SetControlChecked(kTerrainTool, 0);
        editor->SetAnchorFlag(1);
    }
    // This comes after the editor's SetTool, because SetMode reads the tool to choose the file
    // button's caption.
    SetMode(kStateMode);
}

void CMapEditorWnd::SetCategory(int32_t button)
{
    if (button < kGenderButton || button > kViewsButton) return;
    // The old button is unchecked before the new one is checked; in the other order, clicking the
    // current category would leave it unchecked.
    SetControlChecked(kGenderButton + m_category, 0);
    m_category = button - kGenderButton;
    SetControlText(kCategoryTitle, Text(kCategoryTitles[m_category]).c_str());
    SetControlChecked(button, 1);
    // The share rows are written in state mode only. In map mode the new category is remembered
    // and its rows appear when state mode is entered.
    RefreshData();
}

// Ends the work on a state: the mesh is built, the panel returns to map mode with no tool, and
// AddState is allowed again while CreateMesh is not. Together with AddState this makes the two
// commands take turns.
void CMapEditorWnd::CreateMesh()
{
    CMapEditor* editor = Editor();
    if (editor) editor->CreateMesh();
    SetMode(kMapMode);
    if (editor) editor->SetTool(CMapEditor::kToolNone);
    SetControlChecked(kTraceTool, 0);
    SetControlChecked(kTerrainTool, 0);
    m_createMeshDisabled = 1;
    // The disabled flags are plain members; they reach the buttons only when the mode is rebuilt.
    RebuildMode();
    m_addStateDisabled = 0;
    RebuildMode();
}

void CMapEditorWnd::AddState()
{
    CMapEditor* editor = Editor();
    if (!editor) return;
    // A new state gets its mesh before the next one is added.
    if (editor->GetSelectedState() >= 0 && !editor->HasMeshGraphic(editor->GetSelectedState())) return;
    editor->AddState();
    SetMode(kStateMode);
    // SetTool acts only with a map and a selected state, so it must follow the editor's AddState.
    SetTool(kTraceTool);
    // This stands after SetTool, which can enable the button when it removes a mesh. The button
    // stays off until SetCreateMeshDisabled(0) is called, and AddState stays off until CreateMesh
    // has run.
    m_createMeshDisabled = 1;
    RebuildMode();
    m_addStateDisabled = 1;
    RebuildMode();
}

void CMapEditorWnd::SetTracing(int32_t tracing)
{
    m_tracing = tracing;
    // While tracing is nonzero the three tool buttons are disabled, so the tool cannot be changed
    // from them in the middle of an outline.
    for (int32_t i : {kTraceTool, kTerrainTool, kAnchorTool}) SetControlDisabled(i, tracing, 1);
}

void CMapEditorWnd::SetCreateMeshDisabled(int32_t disabled)
{
    m_createMeshDisabled = disabled;
    RebuildMode();
}

void CMapEditorWnd::ShowStateInfo(const CStateInfo* info)
{
    // Null leaves the shown state as it was. Otherwise m_info becomes the panel's working copy:
    // CommitEntry edits it and hands it back to the editor.
    if (!info) return;
    m_info.uid = info->uid;
    m_info.name = info->name;
    m_info.shortName = info->shortName;
    m_info.strategyDefaultLeft = info->strategyDefaultLeft;
    m_info.strategyDefaultRight = info->strategyDefaultRight;
    m_info.wealth = info->wealth;
    m_info.votingPop = info->votingPop;
    m_info.elecVotes = info->elecVotes;
    m_info.shares = info->shares;
    m_info.imagePath = info->imagePath;
    m_info.adjacent = info->adjacent;
    RefreshData();
}

void CMapEditorWnd::RefreshData()
{
    CMapEditor* editor = Editor();
    if (m_mode == kStateMode) {
        SetEntryText(kName, m_info.name.c_str(), 0);
        SetEntryText(kShortName, m_info.shortName.c_str(), 0);
        SetEntryText(kElecVotes, std::to_string(m_info.elecVotes).c_str(), 0);
        // Population and wealth are held in thousands: 250 is shown as the formatted 250000. The
        // cast comes before the multiplication because the product can exceed 32 bits, as 5000000
        // would.
        SetEntryText(kVotingPop, FormatLargeNumber(static_cast<int64_t>(m_info.votingPop) * 1000, true).c_str(), 0);
        SetEntryText(kWealth, ("$" + FormatLargeNumber(static_cast<int64_t>(m_info.wealth) * 1000, true)).c_str(), 0);
        const int32_t count = CStateInfo::CategoryCount(m_category);
        // All six rows are visited whatever the category, so that going from six shares to two
        // also clears the four rows left over and makes them read-only.
        for (int32_t row = 0; row < 6; ++row) {
            const int32_t label = kFirstLabel + 2 * row, value = kFirstValue + 2 * row;
            if (row < count) {
                SetControlText(label, Text(kCategoryKeys[m_category][row]).c_str());
                SetEntryText(value, std::to_string(m_info.GetShare(m_category, row)).c_str(), 0);
                SetControlReadOnly(value, 0);
            } else {
                SetControlText(label, "");
                SetEntryText(value, "", 0);
                SetControlReadOnly(value, 1);
            }
        }
        return;
    }
    // Map mode shows the map's own names; without an editor, a map or its info they are blank.
    CStateMap* map = editor ? editor->GetStateMap() : nullptr;
    CMapInfo* info = map ? map->GetMapInfo() : nullptr;
    m_mapName = info ? info->name : "";
    m_mapShortName = info ? info->shortName : "";
    SetControlText(kTitle, m_mapName.c_str());
    SetEntryText(kName, m_mapName.c_str(), 0);
    SetEntryText(kShortName, m_mapShortName.c_str(), 0);
}

void CMapEditorWnd::CommitEntry(int32_t index)
{
    CMapEditor* editor = Editor();
    // Entries are editable data only for a selected state; Enter in map mode changes nothing.
    if (m_mode != kStateMode || !editor || editor->GetSelectedState() < 0) return;
    const char* text = GetEntryText(index);
    long long value = 0;
    if (index == kName || index == kShortName) {
        // An empty name is not taken over; the refresh below puts the old one back.
        if (text && *text) (index == kName ? m_info.name : m_info.shortName) = text;
    } else if (index == kElecVotes) {
        if (ParseWhole(text, 0, 1000, &value)) m_info.elecVotes = static_cast<uint32_t>(value);
    } else if (index >= kFirstValue && index <= kLastValue && (index - kFirstValue) % 2 == 0) {
        // Values sit at every second index from 25: index 29 gives (29 - 25) / 2 = row 2, while 28
        // is a label and fails the test for an even offset. A row beyond the category's count is
        // ignored, and a share must be 0 to 100.
        const int32_t row = (index - kFirstValue) / 2;
        if (row < CStateInfo::CategoryCount(m_category) && ParseWhole(text, 0, 100, &value))
            m_info.SetShare(m_category, row, static_cast<int32_t>(value));
    } else {
        // Other indices, kVotingPop and kWealth among them, leave the state alone.
        return;
    }
    // This is reached for rejected input too, with m_info unchanged. The refresh then writes the
    // entry again from m_info, which restores the old text.
    editor->UpdateSelectedStateInfo(m_info);
    RefreshData();
}

// ---- Colour picker ---------------------------------------------------------------------------

int32_t CMapEditorWnd::IsColourPickerHidden() const { return !m_picker || m_picker->IsHiddenInTree() ? 1 : 0; }

void CMapEditorWnd::ToggleColourPicker(int32_t hide)
{
    if (!m_picker) return;
    CMapEditor* editor = Editor();
    CMapEditorGraphic* graphic = editor ? editor->GetGraphic() : nullptr;
    // Closing needs no map or editor. The overlay returns to the value saved when the picker was
    // opened, or to 1 if it never was.
    if (hide) {
        m_picker->Hide(0);
        if (graphic) graphic->SetOverlayFlag(m_savedOverlay);
        return;
    }
    if (!editor || !editor->GetStateMap()) return;
    float colour[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    editor->GetMapColour(colour);
    // Packs alpha, red, green and blue from the top byte down: red 1, green 0.5, blue 0 and alpha
    // 1 give 0xFFFF8000. The starting value of colour is opaque black.
    const uint32_t argb = PackFloat(colour[3]) << 24 | PackFloat(colour[0]) << 16 | PackFloat(colour[1]) << 8 | PackFloat(colour[2]);
    m_picker->SelectColor(argb, 0);
    // The picker is reused, so its list is emptied first or it would grow with each opening. The
    // map's present colour then comes first, followed by two fixed colours and the 17 swatches.
    m_picker->ClearEntries();
    m_picker->AddColorEntry(argb);
    m_picker->AddColorEntry(0xFF104010u);
    m_picker->AddColorEntry(0xFFCCCC00u);
    for (uint32_t swatch : kSwatches) m_picker->AddColorEntry(swatch);
    // The callbacks are static, so the panel travels as the context pointer and is cast back
    // there.
    m_picker->SetAcceptCallback(&OnColourAccepted, this);
    m_picker->SetCancelCallback(&OnColourCancelled, this);
    m_picker->BringToFront(1);
    m_picker->Show();
    if (graphic) {
        // The flag is saved before it is cleared; the other order would save 0 and the overlay
        // would not come back.
        m_savedOverlay = graphic->GetOverlayFlag();
        graphic->SetOverlayFlag(0);
    }
}

// The chosen swatch becomes the map's normal state colour.
void CMapEditorWnd::OnColourAccepted(CColorSelectWnd* picker, void* context)
{
    auto* panel = static_cast<CMapEditorWnd*>(context);
    if (CMapEditor* editor = Editor()) editor->SetMapColour(picker->GetColor());
    if (CMapEditor* editor = Editor())
        if (CMapEditorGraphic* graphic = editor->GetGraphic()) graphic->SetOverlayFlag(panel->m_savedOverlay);
}

void CMapEditorWnd::OnColourCancelled(CColorSelectWnd*, void* context)
{
    // Cancelling keeps the map's colour and only brings the overlay back.
    auto* panel = static_cast<CMapEditorWnd*>(context);
    if (CMapEditor* editor = Editor())
        if (CMapEditorGraphic* graphic = editor->GetGraphic()) graphic->SetOverlayFlag(panel->m_savedOverlay);
}

// ---- File picker -----------------------------------------------------------------------------

void CMapEditorWnd::OpenFilePicker(int32_t mode)
{
    // Made at first use and then reused. The panel's parent is preferred as its parent, which
    // makes the picker a sibling of the panel and not a child.
    if (!m_filePicker) m_filePicker = new CMapFilePickerWnd(GetParent() ? GetParent() : this);
    m_filePicker->Initialize();
    // Initialize returns at once after the first success, but Open runs each time, so the list
    // follows the mode and the editor's present files.
    m_filePicker->Open(mode);
    m_filePicker->BringToFront(1);
}

CMapFilePickerWnd::CMapFilePickerWnd(MWin* parent) : classEditFieldWin(parent)
{
    SetName("MapFilePickerWnd");
    SetLayoutName("screens\\MapFilePickerWnd.kvpack");
    static const struct {
        const char* name;
        int32_t index;
    } kNames[] = {{"Title", kTitle},   {"Caption", kCaption}, {"Caption2", kCaption2}, {"Field", kField},
                  {"Field2", kField2}, {"Confirm", kConfirm}, {"Cancel", kCancel},     {"Choices", kList}};
    for (const auto& n : kNames) SetControlName(n.name, n.index);
    SetUsesLayout(1);
}

void CMapFilePickerWnd::Initialize()
{
    if (m_initialised) return;
    if (!HasRecords()) LoadLayout();
    if (!HasRecords()) return;
    // An existing confirm button means the controls are already there and must not be made twice.
    if (!GetControl(kConfirm)) CreateControls();
    classEditFieldWin::Initialize();
}

void CMapFilePickerWnd::Open(int32_t mode)
{
    m_mode = mode;
    m_choice = 0;
    // Cleared before filling, so without an editor the list for modes 1 and 2 is empty and Confirm
    // returns 0.
    m_choices.clear();
    if (mode == 0) {
        // A map is loaded by its folder (the entry's map name), not by the file inside it.
        for (CMapListEntryXML* entry : GameMapList())
            if (entry && !entry->mapName.empty()) m_choices.push_back(entry->mapName);
    } else if (CMapEditor* editor = Editor()) {
        m_choices = mode == 1 ? editor->GetTraceMapFiles() : editor->GetTerrainFiles();
    }
    static const char* const kTitles[3] = {"LoadMap", "SelectTraceMap", "SelectTerrain"};
    // A mode outside 0 to 2 falls back to the first title, which keeps the index inside the array.
    SetControlText(kTitle, CMapEditorWnd::Text(kTitles[mode >= 0 && mode <= 2 ? mode : 0]).c_str());
    SetControlText(kCaption, CMapEditorWnd::Text("Map").c_str());
    SetControlText(kCaption2, CMapEditorWnd::Text("Map").c_str());
    for (int32_t field : {kField, kField2}) {
        SetEntryText(field, "", 0);
        // The two fields are emptied and disabled; the choice is made in the list alone.
        SetControlDisabled(field, 1, 1);
    }
    SetControlText(kConfirm, CMapEditorWnd::Text(mode == 0 ? "Load" : "Select").c_str());
    SetControlText(kCancel, CMapEditorWnd::Text("Cancel").c_str());
    // The list control gets a copy, so m_choices stays intact for Confirm, which uses the list's
    // position as an index into it. Both must keep the same order.
    std::vector<std::string> items = m_choices;
    SetSpinnerItems(kList, items, 0, 1);
    Show();
}

int32_t CMapFilePickerWnd::Confirm()
{
    CMapEditor* editor = Editor();
    // An empty list or an index out of range returns 0 and leaves the picker open. The negative
    // test comes before the cast, which would turn -1 into a huge number.
    if (!editor || m_choice < 0 || static_cast<size_t>(m_choice) >= m_choices.size()) return 0;
    const std::string& choice = m_choices[static_cast<size_t>(m_choice)];
    int32_t done = 0;
    if (m_mode == 0) {
        done = editor->LoadMap(choice.c_str());
    } else if (CMapEditorGraphic* graphic = editor->GetGraphic()) {
        // The folder must match the list Open filled for the mode. A trace image named a.png
        // becomes "Trace Maps/a.png" before MapEditorDataPath completes it.
        const std::string folder = m_mode == 1 ? "Trace Maps/" : "Terrain/";
        const std::string path = MapEditorDataPath((folder + choice).c_str());
        done = m_mode == 1 ? graphic->SetTraceTexture(path.c_str()) : graphic->SetTerrainTexture(path.c_str());
        // The trace image is switched on only once its texture has been set; a failed load leaves
        // the flag as it was.
        if (done && m_mode == 1) graphic->SetTraceImageFlag(1);
    }
    // The picker closes whether or not the choice could be applied; the return value is what tells
    // the two apart.
    Hide(0);
    return done;
}

int32_t CMapFilePickerWnd::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const int32_t index = static_cast<int32_t>(codeWord & 0xFFFF);
    // Unlike the panel, the picker takes only its own two buttons; other clicks go on to the base
    // class.
    if (code == MWinMsg::ButtonClicked && (index == kConfirm || index == kCancel)) {
        if (index == kConfirm) {
            const int32_t spin = GetSpinnerValue(kList);
            // A negative spinner value keeps the earlier choice, which is 0 after Open unless
            // SetChoice changed it.
            if (spin >= 0) m_choice = spin;
            Confirm();
        } else {
            Hide(0);
        }
        return 1;
    }
    return classEditFieldWin::HandleEvent(sender, codeWord, first, second);
}

CMapEditorWnd* CreateMapEditorScreen(MWin* root)
{
    if (!root) return nullptr;
    auto* panel = new CMapEditorWnd(root);
    panel->Initialize();
    // Initialize returns nothing, so a layout that could not be loaded is seen here. The panel is
    // then closed and the caller gets null, as it does for a null root.
    if (!panel->IsInitialized()) {
        EchoDebugMessage("WARNING: the map editor's layout %s could not be loaded.", "screens\\MapEditorWnd.kvpack");
        panel->Close();
        return nullptr;
    }
    panel->IsReady();
    panel->Show();
    return panel;
}
