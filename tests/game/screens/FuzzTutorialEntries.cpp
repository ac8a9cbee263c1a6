// Fuzz target: the bytes as a tutorial data file (as mods ship them), read into the tutorial list
// and shown as the browser's rows, then paged through. Nothing may crash, tints stay within
// 0..1, and the selection never lands on a heading.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "engine/foundation/CGenericXMLWalker.h"
#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "game/content/ContentFactories.h"
#include "game/screens/CTutorialEntry.h"
#include "game/screens/CTutorialEntryWnd.h"
#include "game/screens/CTutorialWnd.h"
#include "game/screens/TutorialList.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "game/shell/CBXShell.h"
#include "tests/support/TempDir.h"
#include "tests/support/TestPaths.h"

namespace {

struct Screen {
    Screen()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(800, 600);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        RegisterLayoutPacks((bxtest::contentDir() / "Screens").string().c_str(), true);
        InstallContentFactories();
        CreateTutorialList();
        file = (temp / "Tutorials.xml").string();
        screen = new CTutorialWnd(root);
        screen->LoadLayout();
        if (!screen->IsReady()) std::abort();
    }
    bxtest::TestHost host;
    bxtest::TempDir temp;   // removed when the run ends
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    std::string file;
    CTutorialWnd* screen = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Screen s;
    if (FILE* f = std::fopen(s.file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    LoadGenericXMLFile(s.file.c_str(), nullptr, 0, nullptr);
    for (const CTutorialEntry* entry : TutorialList::GetEntries())
        for (int i = 0; i < 3; ++i)
            if (!(entry->GetTint()[i] >= 0.0f && entry->GetTint()[i] <= 1.0f)) std::abort();
    s.screen->FillList();
    CCustomListBox* list = s.screen->GetList();
    const int32_t count = list->GetEntryCount();
    for (int32_t step = 0; step < 2 * count + 2; ++step) {
        const bool forward = step <= count;
        s.screen->HandleEvent(s.screen, MWinMsg::Word(MWinMsg::ButtonClicked, forward ? CTutorialWnd::kNextBtn
                                                                                         : CTutorialWnd::kPreviousBtn),
                              0, 0);
        auto* row = static_cast<CTutorialEntryWnd*>(list->GetSelectedEntry());
        if (row && row->GetEntry() && row->GetEntry()->IsHeading() && count > 1 &&
            s.screen->FindSelectable(-1, true) < count)
            std::abort();
    }
    list->Clear();
    DestroyTutorialList();
    return 0;
}

// The shell's side of the popup table, which this program never asks to show anything.
HWND GetMainWindowHandle() { return nullptr; }
void HideAllGameWindows() {}
