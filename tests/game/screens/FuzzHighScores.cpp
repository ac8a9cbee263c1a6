// Fuzz target: the bytes as a hand-edited high-score file, read into the screen's rows and then
// a game entered. Nothing may crash, the table never holds more than ten rows, and the file
// written back reads as a table again.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/ui/CCustomListBox.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/LayoutPacks.h"
#include "game/screens/CHighScoresWnd.h"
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
        file = (temp / "HighScores.BXScoreData").string();
        screen = new CHighScoresWnd(root);
        screen->SetScoreFile(file);
        screen->LoadLayout();
        if (!screen->IsReady()) std::abort();
    }
    bxtest::TestHost host;
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    bxtest::TempDir temp;   // removed when the run ends
    std::string file;
    CHighScoresWnd* screen = nullptr;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Screen s;
    if (FILE* f = std::fopen(s.file.c_str(), "wb")) {
        std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    s.screen->LoadScores();
    if (s.screen->GetScores().size() > CHighScoresWnd::kTableSize) std::abort();
    if (s.screen->GetList()->GetEntryCount() != static_cast<int32_t>(s.screen->GetScores().size())) std::abort();
    const std::string id(reinterpret_cast<const char*>(data), std::min<size_t>(size, 12));
    s.screen->AddScore(size > 4 ? static_cast<int32_t>(data[size - 1]) * 1000 : -5, "Fuzz", id.c_str(),
                       size ? data[0] : 0, id.c_str());
    s.screen->LoadScores();
    if (s.screen->GetScores().size() > CHighScoresWnd::kTableSize) std::abort();
    s.screen->GetList()->Clear();
    return 0;
}

// The shell's side of the popup table, which this program never asks to show anything.
HWND GetMainWindowHandle() { return nullptr; }
void HideAllGameWindows() {}
