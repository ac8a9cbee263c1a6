// One thumbnail of the editor pages' element grids: the element's icon with its name as tool
// tip, or, while the element is locked, the locked picture with the text that says how to unlock
// it (such an entry holds no element and choosing it does nothing).
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CCandidateElement;

class CCandidateGridEntryWnd : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kPicture, kEntry, kControlCount };
    static const char* const kLockedPicture;

    // Named "CandidateGridEntryWnd"; its layout is loaded at once and gives the entry its size.
    explicit CCandidateGridEntryWnd(MWin* list);
    ~CCandidateGridEntryWnd() override;

    void SetElement(CCandidateElement* element);
    CCandidateElement* GetElement() const { return m_element; }   // no reference added
    const std::string& GetPicture() const { return m_picture; }
    const std::string& GetToolTip() const { return m_toolTip; }

    // A mouse-down on the entry selects it in its grid (the page hears of it).
    int32_t HandleMouse(uint32_t codeWord, WPARAM first, LPARAM second) override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

protected:
    CCandidateGridEntryWnd(MWin* list, const char* name, const char* layout);

private:
    void Build(const char* name, const char* layout);
    void SelectInGrid();

    CCandidateElement* m_element = nullptr;   // one reference
    std::string m_picture;
    std::string m_toolTip;
};

// For the grids' sort: an entry with an unlocked element before one whose element is locked
// (an entry that holds none); otherwise equal.
int32_t CompareElementsUnlockedFirst(CCustomListBoxEntry* a, CCustomListBoxEntry* b);
