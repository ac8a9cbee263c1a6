// The program's candidate editor: made with the other screens, it answers the candidate set-up
// screen's and the new-candidate page's calls for a candidate's look.
#include <new>

#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/GameScreens.h"

namespace {

void ReturnToSetup()
{
    if (CCandidateSetupWnd* setup = FindCandidateSetupWnd()) {
        setup->Show();
        setup->BringToFront(1);
    }
}

void InstallEditorLinks()
{
    CandidateSetupLink& link = GetCandidateSetupLink();
    // Without an editor (it went at shut-down) nothing is waited for.
    link.editorReady = [] {
        CCandidateWnd* editor = FindCandidateWnd();
        return !editor || editor->IsReady() != 0;
    };
    link.loadAppearance = [](classCandidateFromFile* candidate) {
        if (CCandidateWnd* editor = FindCandidateWnd()) editor->LoadCandidateConfigForCandidate(candidate);
    };
    // Only the look the editor holds for that very candidate is written under its name.
    link.saveAppearance = [](classCandidateFromFile* candidate) {
        CCandidateWnd* editor = FindCandidateWnd();
        if (editor && candidate && editor->GetCandidate() == candidate) editor->SaveConfig(nullptr);
    };
    link.forgetAppearance = [](classCandidateFromFile* candidate) {
        if (candidate) ForgetCandidateConfigFile(candidate->GetConfig().c_str());
    };
    link.showEditor = [](classCandidateFromFile* candidate) {
        CCandidateWnd* editor = FindCandidateWnd();
        if (!editor || !candidate) return;
        editor->LoadCandidateConfigForCandidate(candidate);
        editor->Show();
        editor->BringToFront(1);
    };
    GetCandidateEditorPages().returnToSetup = &ReturnToSetup;
}

}   // namespace

MWin* CreateCandidateWnd(MWin* parent)
{
    if (CCandidateWnd* existing = FindCandidateWnd()) return existing;
    auto* editor = new (std::nothrow) CCandidateWnd(parent);
    if (!editor) return nullptr;
    editor->LoadLayout();
    editor->Hide(0);
    InstallEditorLinks();
    return editor;
}
