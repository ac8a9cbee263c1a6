// CCandidatePageWnd: the editor pages' grids, buttons, swatches and side switch.
#include "game/candidate/CCandidatePageWnd.h"

#include <cstring>
#include <string>
#include <vector>

#include "engine/foundation/StringTableManager.h"
#include "engine/ui/CCustomListBox.h"
#include "game/shell/GameStrings.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateGridEntryWnd.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateMouthEntryWnd.h"
#include "game/candidate/CCandidateWnd.h"

namespace {

// Runs an editor page from a constant definition table: controls, grids, colour buttons and side
// boxes are all found by their index in it. OnShow fills the grids with entries numbered across
// the page, and a selection event carries such a number back to OnGridSelection, which finds the
// grid and passes the element to the editor. m_current holds one reference per slot and m_sideMode
// decides which slot of a pair a grid stands for. SetCurrentElement is the one place that replaces
// a held element, so the reference counts stay balanced there.
constexpr uint32_t kOpaqueWhite = 0xFFFFFFFFu;
const char* const kBlankSwatch = "gfx\\CandidateElements\\PaletteTextures\\ColorSelectEntryBlank.png";

// An element's filter key: male 1, female 2, either 0 (shown under both filters).
int32_t FilterKeyOf(const CCandidateElement* element)
{
    // These keys must agree with the ones SetGenderDisplay chooses: sex 0 gives key 1, which is
    // the filter for gender 0.
    switch (element->GetSex()) {
    case 0: return 1;
    case 1: return 2;
    default: return 0;
    }
}

// The grids' order: unlocked first, and the catalogue's order among equals (the list's sort is
// not stable; the entry identifiers follow the catalogue's order).
int32_t CompareForGrid(CCustomListBoxEntry* a, CCustomListBoxEntry* b)
{
    // A nonzero result from the unlocked-first comparison decides alone; the entry numbers are
    // used only to break ties.
    if (const int32_t c = CompareElementsUnlockedFirst(a, b)) return c;
    return a->GetEntryId() < b->GetEntryId() ? -1 : a->GetEntryId() > b->GetEntryId() ? 1 : 0;
}

bool SameElement(const CCandidateElement* a, const CCandidateElement* b)
{
    // With a null on either side the result is true only when both are null, so strcmp never
    // receives a missing element.
    if (!a || !b) return a == b;
    return std::strcmp(a->GetInternalName(), b->GetInternalName()) == 0;
}

}   // namespace

// The definition is kept by reference, so it must outlive the page. The layout has to be loaded
// before Initialize binds controls by name. Because Initialize is called from this constructor, a
// derived class's override would not run here.
CCandidatePageWnd::CCandidatePageWnd(MWin* sheet, const Definition& definition) : classEditFieldWin(sheet), m_def(definition)
{
    SetName(m_def.name);
    SetLayoutName(m_def.layout);
    SetUsesLayout(1);
    LoadLayout();
    SetPosition(0, 0);
    if (sheet) SetSize(static_cast<int16_t>(sheet->GetWidth()), static_cast<int16_t>(sheet->GetHeight()));
    Initialize();
}

CCandidatePageWnd::~CCandidatePageWnd()
{
    for (CCandidateElement*& element : m_current) {
        if (element) element->Release();
        element = nullptr;
    }
}

void CCandidatePageWnd::Initialize()
{
    if (IsInitialized()) return;
    // The index in the controls table becomes the control number that grids, colours, texts and
    // sides refer to, so reordering that table means renumbering the others.
    for (int32_t i = 0; i < m_def.controlCount; ++i) SetControlName(m_def.controls[i], i);
    CreateControls();
    StringTableManager* tables = GetStringTables();
    for (int32_t i = 0; i < m_def.textCount; ++i) {
        const Text& t = m_def.texts[i];
        // Without string tables the key itself is shown as the text.
        SetControlText(t.control, tables ? tables->GetString(t.table, t.key) : t.key);
    }
    // Matches the initial m_sideMode, kSymmetric; pages without side boxes have -1 here and skip
    // it.
    if (m_def.sides.symmetric >= 0) SetControlChecked(m_def.sides.symmetric, 1);
    classEditFieldWin::Initialize();
}

// Gives null both for a missing control and for one that is not a list box, so callers test the
// result before using it.
CCustomListBox* CCandidatePageWnd::GetGrid(int32_t control) { return dynamic_cast<CCustomListBox*>(GetControl(control)); }

const CCandidatePageWnd::Grid* CCandidatePageWnd::FindGridBySlot(int32_t slot) const
{
    for (int32_t i = 0; i < m_def.gridCount; ++i) {
        const Grid& g = m_def.grids[i];
        // The kNone test keeps a query for kNone from matching the first unpaired grid, whose
        // pairedSlot holds that same value.
        if (g.slot == slot || (g.pairedSlot != kNone && g.pairedSlot == slot)) return &g;
    }
    return nullptr;
}

CCustomListBox* CCandidatePageWnd::GetGridForSlot(int32_t slot)
{
    const Grid* grid = FindGridBySlot(slot);
    return grid ? GetGrid(grid->control) : nullptr;
}

CCandidateElement* CCandidatePageWnd::GetCurrentElement(int32_t slot) const
{
    return slot >= 0 && slot < 15 ? m_current[slot] : nullptr;
}

void CCandidatePageWnd::OnShow()
{
    // The counter restarts once per refill and not per grid, so numbers are unique over the page:
    // grids of 10 and 5 elements get 0 to 9 and 10 to 14. OnGridSelection depends on this to tell
    // the grids apart.
    m_nextEntryId = 0;
    for (int32_t i = 0; i < m_def.gridCount; ++i) FillGrid(m_def.grids[i]);
}

void CCandidatePageWnd::FillGrid(const Grid& grid)
{
    CCustomListBox* list = GetGrid(grid.control);
    if (!list) return;
    // The filter is read before the list is cleared and set again after the refill, so the gender
    // choice carries over to the new entries.
    const int32_t key = list->GetFilter();
    list->Clear();
    std::vector<CCandidateElement*> elements;
    GetCandidateElements(elements, grid.type, 2, 1, 0);
    for (CCandidateElement* element : elements) {
        CCandidateGridEntryWnd* entry = grid.mouth ? new CCandidateMouthEntryWnd(list) : new CCandidateGridEntryWnd(list);
        entry->SetEntryId(m_nextEntryId++);
        entry->SetElement(element);
        list->AddEntry(entry, FilterKeyOf(element), 0);
        // Gives back the reference that came with the vector; the loop does not touch the element
        // afterwards.
        element->Release();
    }
    if (key) list->SetFilter(key, 1);
    list->Sort(&CompareForGrid, 1);
    // The sort lays out only lists of two or more entries.
    list->Relayout();
    // The entry worn now stays chosen across a refill.
    SelectElementInGrid(grid, m_current[grid.pairedSlot != kNone && m_sideMode == kRight ? grid.pairedSlot : grid.slot]);
}

void CCandidatePageWnd::SetFilterKey(const Grid& grid, int32_t key)
{
    if (CCustomListBox* list = GetGrid(grid.control)) list->SetFilter(key, 1);
}

void CCandidatePageWnd::SetGenderDisplay(int32_t gender)
{
    // The keys are those FilterKeyOf gives to entries: gender 0 selects key 1 and every other
    // value key 2.
    const int32_t key = gender == 0 ? 1 : 2;
    for (int32_t i = 0; i < m_def.gridCount; ++i)
        if (m_def.grids[i].genderFiltered) SetFilterKey(m_def.grids[i], key);
}

void CCandidatePageWnd::ShowHighlight(int32_t slot)
{
    // The pointer leads into the definition's own grid array, so comparing addresses below
    // identifies the grid. For a slot that no grid serves it is null and all frames are treated
    // alike.
    const Grid* shown = FindGridBySlot(slot);
    for (int32_t i = 0; i < m_def.gridCount; ++i)
        SetControlVisible(m_def.grids[i].highlight, &m_def.grids[i] == shown ? 0 : 1, 0);
}

void CCandidatePageWnd::SelectElementInGrid(const Grid& grid, CCandidateElement* element)
{
    CCustomListBox* list = GetGrid(grid.control);
    if (!list) return;
    // Without an element nothing is chosen: a locked entry (which holds none) must not look worn.
    if (element) {
        for (CCustomListBoxEntry* entry : list->GetEntries()) {
            auto* cell = dynamic_cast<CCandidateGridEntryWnd*>(entry);
            // Matching goes by internal name, so an entry is found even if the catalogue handed
            // out a different object for the same element.
            if (cell && cell->GetElement() && SameElement(cell->GetElement(), element)) {
                list->SelectById(cell->GetEntryId(), 0);
                return;
            }
        }
    }
    list->ClearSelection();
}

// Replaces the element held for a slot and, on request, moves the grid's selection. A slot that no
// grid serves is ignored. The definition's slots must lie within 0 to 14, since they index
// m_current directly.
void CCandidatePageWnd::SetCurrentElement(int32_t slot, CCandidateElement* element, int32_t select)
{
    const Grid* grid = FindGridBySlot(slot);
    if (!grid) return;
    // The new reference is taken before the old one is dropped, so passing the element already
    // held cannot destroy it midway. OnSideBox does exactly that.
    if (element) element->AddRef();
    if (m_current[slot]) m_current[slot]->Release();
    m_current[slot] = element;
    if (!select) return;
    const bool paired = grid->pairedSlot != kNone;
    // A paired grid can mark only one side. With slots 3 and 4 in symmetric mode, setting slot 4
    // stores the element but leaves the selection alone, because slot 3 is the one shown.
    const int32_t shownSlot = paired && m_sideMode == kRight ? grid->pairedSlot : grid->slot;
    if (slot == shownSlot) SelectElementInGrid(*grid, element);
}

void CCandidatePageWnd::RefreshSwatches(const CCandidateConfig* config)
{
    if (!config) return;
    for (int32_t i = 0; i < m_def.colourCount; ++i) {
        const Colour& c = m_def.colours[i];
        MWin* swatch = GetControl(c.swatch);
        if (!swatch) continue;
        const bool texture = config->GetMaterialKind(c.material) == CCandidateMaterial::kTexture;
        SetControlImage(c.swatch, texture ? config->GetMaterialTexturePath(c.material).c_str() : kBlankSwatch, 0);
        // White multiplies a texture without changing it, while a plain colour material passes its
        // own colour on to the blank swatch.
        const uint32_t tint = texture ? kOpaqueWhite : config->GetMaterialColor(c.material);
        swatch->SetColorEnabled(1);
        swatch->SetColorARGB(tint);
        // The blank swatch is a sheen over the white square the layout lays under it: the square
        // carries the colour too.
        const std::string back = std::string(m_def.controls[c.swatch]) + "_Back";
        if (MWin* square = FindDescendant(back.c_str())) {
            square->SetColorEnabled(1);
            square->SetColorARGB(tint);
        }
    }
}

void CCandidatePageWnd::ShowAdjustButtons(int32_t show)
{
    for (int32_t i = 0; i < m_def.gridCount; ++i) SetControlVisible(m_def.grids[i].adjust, show ? 0 : 1, 0);
}

// Returns 1 for events the page consumes and 0 for the rest. A button's control number sits in the
// low 16 bits of the code word, while a list selection carries its entry number in the first
// parameter.
int32_t CCandidatePageWnd::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    switch (code) {
    case CustomListMsg::Selected:
        OnGridSelection(static_cast<int32_t>(static_cast<uint32_t>(first)));
        return 1;
    case MWinMsg::ButtonClicked:
        OnButton(static_cast<int32_t>(codeWord & 0xFFFF));
        return 1;
    case 0x8004:
    case 0x8006:
    case 0x800A:
        return 1;
    default:
        return 0;
    }
}

// Searches the grids for the entry number and handles the first match. The highlight moves even
// for an entry without an element, but then neither the editor nor m_current changes.
void CCandidatePageWnd::OnGridSelection(int32_t entryId)
{
    for (int32_t i = 0; i < m_def.gridCount; ++i) {
        const Grid& grid = m_def.grids[i];
        CCustomListBox* list = GetGrid(grid.control);
        CCustomListBoxEntry* found = list ? list->FindEntryById(entryId) : nullptr;
        if (!found) continue;
        ShowHighlight(grid.slot);
        auto* cell = dynamic_cast<CCandidateGridEntryWnd*>(found);
        CCandidateElement* element = cell ? cell->GetElement() : nullptr;
        CCandidateWnd* editor = FindCandidateWnd();
        if (!element || !editor) return;
        element->AddRef();   // the editor may refill this grid while it is busy
        if (grid.pairedSlot == kNone) {
            editor->SetPartElements(grid.slot, element, kNone, nullptr);
            // Select is 0 here and below because the user's click has already chosen the entry in
            // the list.
            SetCurrentElement(grid.slot, element, 0);
        } else if (m_sideMode == kSymmetric) {
            editor->SetPartElements(grid.slot, element, grid.pairedSlot, element);
            SetCurrentElement(grid.slot, element, 0);
            SetCurrentElement(grid.pairedSlot, element, 0);
        } else {
            // In a one-sided mode only that side's slot changes, and the other side keeps its
            // element.
            const int32_t slot = m_sideMode == kLeft ? grid.slot : grid.pairedSlot;
            editor->SetPartElements(slot, element, kNone, nullptr);
            SetCurrentElement(slot, element, 0);
        }
        element->Release();
        return;
    }
}

// Tries the Adjust buttons first, then the colour buttons, then the side boxes; the first match
// ends the search. In symmetric mode the adjustment panel is opened for both slots of a pair,
// otherwise for one.
void CCandidatePageWnd::OnButton(int32_t control)
{
    CCandidateWnd* editor = FindCandidateWnd();
    for (int32_t i = 0; i < m_def.gridCount; ++i) {
        const Grid& grid = m_def.grids[i];
        if (control != grid.adjust) continue;
        if (!editor) return;
        if (grid.pairedSlot == kNone) editor->OpenAdjustPanel(grid.slot, kNone);
        else if (m_sideMode == kSymmetric) editor->OpenAdjustPanel(grid.slot, grid.pairedSlot);
        else editor->OpenAdjustPanel(m_sideMode == kLeft ? grid.slot : grid.pairedSlot, kNone);
        return;
    }
    for (int32_t i = 0; i < m_def.colourCount; ++i) {
        const Colour& c = m_def.colours[i];
        if (control != c.button) continue;
        if (editor) editor->OpenColorSelect(GetControl(c.anchor), c.material);
        return;
    }
    const Sides& s = m_def.sides;
    // The test on s.left keeps pages without side boxes, whose three numbers are -1, out of this
    // branch.
    if (s.left >= 0 && (control == s.left || control == s.right || control == s.symmetric)) OnSideBox(control);
}

void CCandidatePageWnd::OnSideBox(int32_t control)
{
    const Sides& s = m_def.sides;
    const Grid* grid = nullptr;
    // The boxes act on the first paired grid of the page; without one the click does nothing.
    for (int32_t i = 0; i < m_def.gridCount && !grid; ++i)
        if (m_def.grids[i].pairedSlot != kNone) grid = &m_def.grids[i];
    if (!grid) return;
    // Makes the three boxes behave as one radio group, with exactly the clicked one checked.
    for (int32_t box : {s.left, s.right, s.symmetric}) SetControlChecked(box, box == control ? 1 : 0);
    const int32_t left = grid->slot, right = grid->pairedSlot;
    CCandidateWnd* editor = FindCandidateWnd();
    if (control == s.left) {
        m_sideMode = kLeft;
        if (editor) editor->SelectPart(left, kNone);
        SelectElementInGrid(*grid, m_current[left]);
    } else if (control == s.right) {
        m_sideMode = kRight;
        if (editor) editor->SelectPart(right, kNone);
        SelectElementInGrid(*grid, m_current[right]);
    } else {
        m_sideMode = kSymmetric;
        if (editor) {
            // The left settings are copied to the right before both parts are selected together,
            // so the selection starts from equal sides.
            editor->CopyPartSettings(left, right);
            editor->SelectPart(left, right);
        }
        // The right side is now a copy of the left.
        SetCurrentElement(right, m_current[left], 0);
        // Stores the left element again only to move the selection. The mode must already be
        // symmetric, otherwise the grid's shown slot could still be the right one and nothing
        // would be selected.
        SetCurrentElement(left, m_current[left], 1);
    }
}

const char* GetCandidateListEntryLayoutName()
{
    static const char* const kName = "screens\\CandidateListEntry.kvpack";
    return kName;
}
