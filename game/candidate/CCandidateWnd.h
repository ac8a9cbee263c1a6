// The candidate editor as the creator's dialogs see it: the colour picker, the saved
// configurations window and the snapshot popup call these operations on the one editor the shell
// makes, and never more. The editor itself derives nothing further from this class: it completes
// it (the operations below become its own), so the dialogs and their callers stay as they are.
// Tests give a subclass of their own in its place. Its key maps are bound and unbound through
// RefreshCandidateWindowKeys (game/scene/CandidateWindowKeys.h), which the editor fills.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

class CCandidateElement;

class CCandidateWnd : public classEditFieldWin {
public:
    explicit CCandidateWnd(MWin* parent);
    ~CCandidateWnd() override;

    // Loads a configuration (a name of the configuration index or a file path) into the editor;
    // with keepIdentity the candidate keeps its own names and takes only the look. Nonzero when
    // it was loaded.
    virtual int32_t LoadConfig(const char* nameOrPath, int32_t keepIdentity) = 0;
    // Saves the working configuration to the path, or under the candidate's own name for null.
    // Nonzero when it was written.
    virtual int32_t SaveConfig(const char* path) = 0;

    // ---- What the editor's pages and its 3-D view ask of it ----
    // Pages: 0 body, 1 head, 2 hair, 3 face. A body-part slot shows the page that offers it.
    virtual void ShowPage(int32_t page) = 0;
    virtual void ShowPageForPart(int32_t part) = 0;
    // The adjustment panel edits the part and, unless it is 17, its mirror together.
    virtual void SelectPart(int32_t part, int32_t mirror) = 0;
    virtual void OpenAdjustPanel(int32_t part, int32_t mirror) = 0;
    // Both slots take their elements (a second part of 17 is ignored) and become the selection.
    virtual void SetPartElements(int32_t part, CCandidateElement* element, int32_t secondPart,
                                 CCandidateElement* secondElement) = 0;
    // The target slot becomes a copy of the source: element, flip and every placement value.
    virtual void CopyPartSettings(int32_t from, int32_t to) = 0;
    virtual void SetGender(int32_t gender, int32_t refit) = 0;
    virtual void SetBeard(int32_t on) = 0;
    // The colour picker for a material slot, opened above the anchor control (or closed again
    // when it already shows that slot).
    virtual void OpenColorSelect(MWin* anchor, int32_t materialSlot) = 0;
    // ---- end of the pages' and view's operations ----
};

// The editor the shell made (null before it is made and after it went). The editor registers
// itself when made and forgets itself when deleted.
CCandidateWnd* FindCandidateWnd();
void SetCandidateWnd(CCandidateWnd* editor);
