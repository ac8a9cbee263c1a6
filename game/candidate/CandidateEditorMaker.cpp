// The program's candidate editor: made with the other screens, it answers the candidate set-up
// screen's and the new-candidate page's calls for a candidate's look.
#include <new>

#include "game/candidate/CCandidateBodyWnd.h"
#include "game/candidate/CCandidateConfig.h"
#include "game/candidate/CCandidateElement.h"
#include "game/candidate/CCandidateFaceWnd.h"
#include "game/candidate/CCandidateHairWnd.h"
#include "game/candidate/CCandidateHeadWnd.h"
#include "game/candidate/CCandidateManager.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/shell/GameScreens.h"

namespace {

// Pages 0-3 in the editor's tab order: body, head, hair, face.
MWin* CreatePage(int32_t page, MWin* sheet)
{
    switch (page) {
    case 0: return new (std::nothrow) CCandidateBodyWnd(sheet);
    case 1: return new (std::nothrow) CCandidateHeadWnd(sheet);
    case 2: return new (std::nothrow) CCandidateHairWnd(sheet);
    case 3: return new (std::nothrow) CCandidateFaceWnd(sheet);
    default: return nullptr;
    }
}

CCandidatePageWnd* AsPage(MWin* page) { return dynamic_cast<CCandidatePageWnd*>(page); }

void ShowBeard(MWin* page, int32_t bearded)
{
    if (auto* hair = dynamic_cast<CCandidateHairWnd*>(page)) hair->SetBeardDisplay(bearded);
}

// The page shows what the configuration wears now: each grid's element chosen, and on the hair
// page the beard switch.
void EnterPage(MWin* window, CCandidateConfig* config)
{
    CCandidatePageWnd* page = AsPage(window);
    if (!page || !config) return;
    const CCandidatePageWnd::Definition& def = page->GetDefinition();
    for (int32_t i = 0; i < def.gridCount; ++i) {
        for (int32_t slot : {def.grids[i].slot, def.grids[i].pairedSlot}) {
            if (slot == CCandidatePageWnd::kNone) continue;
            CCandidateElement* element = config->GetPartElement(slot);
            page->SetCurrentElement(slot, element, 1);
            if (element) element->Release();
        }
    }
    ShowBeard(window, config->GetBearded());
}

void InstallPages()
{
    CandidateEditorPages& pages = GetCandidateEditorPages();
    pages.create = &CreatePage;
    pages.enter = &EnterPage;
    pages.refreshSwatches = [](MWin* page, CCandidateConfig* config) {
        if (CCandidatePageWnd* p = AsPage(page)) p->RefreshSwatches(config);
    };
    pages.showGender = [](MWin* page, int32_t gender) {
        if (CCandidatePageWnd* p = AsPage(page)) p->SetGenderDisplay(gender);
    };
    pages.showAdjustButtons = [](MWin* page, int32_t shown) {
        if (CCandidatePageWnd* p = AsPage(page)) p->ShowAdjustButtons(shown);
    };
    pages.highlightPart = [](MWin* page, int32_t part) {
        if (CCandidatePageWnd* p = AsPage(page)) p->ShowHighlight(part);
    };
    pages.sideMode = [](MWin* page, int32_t) -> int32_t {
        CCandidatePageWnd* p = AsPage(page);
        return p ? p->GetSideMode() : 0;
    };
    pages.showBeard = &ShowBeard;
}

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
    // Only the look the editor holds for that very candidate is written under its name. The set-up
    // screen writes the candidate file right after, and that write packs the two files: packing
    // here too would pack the file as it was before (or find none for a new candidate).
    link.saveAppearance = [](classCandidateFromFile* candidate) {
        CCandidateWnd* editor = FindCandidateWnd();
        if (editor && candidate && editor->GetCandidate() == candidate) editor->SaveConfigUnpacked(nullptr);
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
    // The pages are made while the editor lays itself out.
    InstallPages();
    auto* editor = new (std::nothrow) CCandidateWnd(parent);
    if (!editor) return nullptr;
    editor->LoadLayout();
    editor->Hide(0);
    InstallEditorLinks();
    return editor;
}
