// One row of a custom list: a general window built from its own layout, with the screen's id
// for the row, its selection and hover marks and the filter group it was added under. The row
// keeps its list as parent without being one of the list's children: the list places, draws and
// routes input to its rows itself.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class CCustomListBox;

namespace CustomListMsg {
constexpr uint32_t Clicked = 0x8400, DoubleClicked = 0x8401, RightClicked = 0x8402, RangeSelected = 0x8403,
                   Scrolled = 0x8404, Selected = 0x8405;
constexpr uint32_t ShiftKey = 0x8000, CtrlKey = 0x4000;
}   // namespace CustomListMsg

class CCustomListBoxEntry : public classEditFieldWin {
public:
    static constexpr uint32_t kType = 16;

    explicit CCustomListBoxEntry(MWin* parent);
    ~CCustomListBoxEntry() override;

    int32_t GetEntryId() const { return m_entryId; }
    void SetEntryId(int32_t id) { m_entryId = id; }
    int32_t IsSelected() const { return m_selected; }
    void SetSelected(int32_t on) { m_selected = on; }
    int32_t IsHovered() const { return m_hovered; }
    void SetHovered(int32_t on) { m_hovered = on; }
    int32_t GetGroup() const { return m_group; }
    void SetGroup(int32_t group) { m_group = group; }
    CCustomListBox* GetOwner() const { return m_owner; }
    void SetOwner(CCustomListBox* list) { m_owner = list; }
    // The list goes: the row stops naming it as owner or parent.
    void ForgetList(CCustomListBox* list);

    // A row is as large as its layout's first object.
    size_t CreateControls();
    // Shown through the row's first child (its background).
    void SetNodeState(uint32_t state) override;
    // Focus changes keep the list's hovered row.
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;
    // The mouse event the list found under this row; the point in the row's coordinates.
    virtual int32_t HandleMouse(uint32_t codeWord, WPARAM first, LPARAM second);
    // 0x8405 (row's window id, entry id, the row) to the owner list's parent.
    void NotifySelected();

private:
    int32_t m_entryId = -1;
    int32_t m_selected = 0;
    int32_t m_hovered = 0;
    int32_t m_group = 0;
    CCustomListBox* m_owner = nullptr;   // not owned
};
