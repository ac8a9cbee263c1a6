// The candidate editor as the creator's dialogs see it: the colour picker, the saved
// configurations window and the snapshot popup call these operations on the one editor the shell
// makes, and never more. The editor itself derives nothing further from this class: it completes
// it (the operations below become its own), so the dialogs and their callers stay as they are.
// Tests give a subclass of their own in its place. Its key maps are bound and unbound through
// RefreshCandidateWindowKeys (game/scene/CandidateWindowKeys.h), which the editor fills.
#pragma once

#include <cstdint>

#include "engine/ui/classEditFieldWin.h"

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
};

// The editor the shell made (null before it is made and after it went). The editor registers
// itself when made and forgets itself when deleted.
CCandidateWnd* FindCandidateWnd();
void SetCandidateWnd(CCandidateWnd* editor);
