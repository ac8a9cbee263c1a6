// What the editor's four tabbed pages (body, head, hair, face) share: grids of element
// thumbnails, one per body-part type, that set the part worn in a slot; Adjust buttons that open
// the editor's adjustment panel; colour swatches that open the colour picker for a material
// slot; and, on three pages, a left/right/symmetric switch for a pair of parts. A page keeps no
// look of its own: it shows the editor's working configuration and calls the editor.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/classEditFieldWin.h"

class CCandidateConfig;
class CCandidateElement;
class CCustomListBox;

class CCandidatePageWnd : public classEditFieldWin {
public:
    static constexpr int32_t kNone = 17;
    enum SideMode : int32_t { kSymmetric = 0, kLeft = 1, kRight = 2 };

    // One grid: its control, element type, slot (and the right-hand slot of a pair), highlight
    // frame and Adjust button; gender-filtered grids follow the candidate's gender.
    struct Grid {
        int32_t control, type, slot, pairedSlot, highlight, adjust;
        bool genderFiltered, mouth;
    };
    // A colour button: where the picker opens, the material slot and the swatch showing it.
    struct Colour {
        int32_t button, anchor, material, swatch;
    };
    struct Text {
        int32_t control;
        const char* table;
        const char* key;
    };
    // The left/right/symmetric check boxes of the page's pair (none on the body page).
    struct Sides {
        int32_t left, right, symmetric;
    };
    struct Definition {
        const char* name;
        const char* layout;
        const char* const* controls;
        int32_t controlCount;
        const Grid* grids;
        int32_t gridCount;
        const Colour* colours;
        int32_t colourCount;
        const Text* texts;
        int32_t textCount;
        Sides sides;   // all -1 without
    };

    ~CCandidatePageWnd() override;

    // Binds the controls and texts (once; missing controls are skipped).
    void Initialize() override;
    // Rebuilds every grid from the catalogue; entry identifiers start again at 0.
    void OnShow() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // What the editor tells the page.
    // Gender 0 shows male elements (filter key 1), any other female ones (2); hats stay unfiltered.
    virtual void SetGenderDisplay(int32_t gender);
    // Shows the highlight frame of the grid serving the slot and hides the page's others.
    void ShowHighlight(int32_t slot);
    // Holds the slot's element as current (a reference); with select, chooses its entry in the
    // grid (a paired grid shows the left element unless the page is in right mode).
    void SetCurrentElement(int32_t slot, CCandidateElement* element, int32_t select);
    // Each swatch shows its material slot of the configuration (a texture untinted, else the
    // blank swatch tinted with the colour).
    void RefreshSwatches(const CCandidateConfig* config);
    // The Adjust buttons are hidden while the editor's adjustment panel is open.
    void ShowAdjustButtons(int32_t show);

    int32_t GetSideMode() const { return m_sideMode; }
    CCandidateElement* GetCurrentElement(int32_t slot) const;   // no reference added
    // The grid control serving the slot, or null.
    CCustomListBox* GetGridForSlot(int32_t slot);
    CCustomListBox* GetGrid(int32_t control);
    const Definition& GetDefinition() const { return m_def; }

protected:
    // Made inside the editor's options sheet with the page's layout, at (0, 0) with the sheet's
    // size, controls bound at once.
    CCandidatePageWnd(MWin* sheet, const Definition& definition);

    virtual void OnButton(int32_t control);
    const Grid* FindGridBySlot(int32_t slot) const;
    void FillGrid(const Grid& grid);
    void OnGridSelection(int32_t entryId);
    void OnSideBox(int32_t control);
    // Chooses the grid entry of the element (by internal name); none clears the selection.
    void SelectElementInGrid(const Grid& grid, CCandidateElement* element);
    void SetFilterKey(const Grid& grid, int32_t key);

    const Definition& m_def;
    int32_t m_nextEntryId = 0;
    int32_t m_sideMode = kSymmetric;
    CCandidateElement* m_current[15] = {};   // one reference each
};

// The row layout of the setup screens' candidate lists.
const char* GetCandidateListEntryLayoutName();
