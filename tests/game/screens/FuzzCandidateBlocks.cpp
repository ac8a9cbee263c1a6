// Fuzz target: the two candidate blocks of a world-setup record from a peer or a saved game
// (names that name nothing, unterminated texts, any party, home state or incumbency) through the
// candidate check and every role of the candidate set-up. Nothing may crash, and the check
// leaves blocks whose party and home state index nothing out of range.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/foundation/FileIndex.h"
#include "engine/ui/CKVPackManager.h"
#include "engine/ui/MWin.h"
#include "game/campaign/GameSetupData.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "game/screens/CCandidateSetupWnd.h"
#include "platform/win32/WinTypes.h"
#include "tests/engine/ui/WindowTestSupport.h"
#include "tests/game/campaign/CampaignStandIns.h"
#include "tests/support/TestPaths.h"

namespace {

struct Screen {
    Screen()
    {
        MWin::SetWindowHost(&host);
        root = new MWin(nullptr);
        root->SetSize(1024, 768);
        CreatePackManager(&packs, false);
        SetGlobalPackManager(packs);
        GetGlobalFileIndex().findByFileName = true;
        for (const char* pack : {"SelectCandidateWnd", "SelectCandidateEntryWnd", "CandidateStatsWnd",
                                 "CandidateStatsEntry", "SelectIssueListEntry", "CandidateSetupWnd"}) {
            const std::string path = (bxtest::contentDir() / "Screens" / (std::string(pack) + ".kvpack")).string();
            GetGlobalFileIndex().AddFile(GetGlobalFileIndex().MakeKey(path.c_str()).c_str(), path.c_str(), FILEINDEX_TAG_ALL, true);
        }
        InitializeWorld();
        auto* scenario = new CScenario;
        scenario->AddRef();
        GetWorld()->SetScenario(scenario);
        scenario->Release();
        auto* map = new TestStateMap();
        for (const char* state : {"Ohio", "Iowa", "Utah"}) map->AddState(new TestState(state, 100, 50, 50, 0, 3));
        map->AddIssue(new TestIssue("TAXES", false, 5, 0));
        GetWorld()->SetStateMap(map);
        CreateGame();
        CCandidateFileList* list = CCandidateFileList::Create();
        const char* names[] = {"DesmondWhitlock", "GarrisonThale", "AdaFinch", "BoRidge", "MyCustom"};
        for (int i = 0; i < 5; ++i) {
            auto* c = new classCandidateFromFile;
            c->AddRef();
            c->SetKey(names[i]);
            c->SetLastName(names[i]);
            c->SetPoliticalParty(i == 4 ? 7 : i % 2);   // a hand-edited party too
            c->SetCustom(i == 4);
            c->SetId(i);
            c->SetHomeState(i == 3 ? 250 : i % 3, "TestMap");
            list->Register(c);
            c->Release();
        }
        setup = new CCandidateSetupWnd(root);
        setup->SetLayoutName((bxtest::contentDir() / "Screens" / "CandidateSetupWnd.kvpack").string().c_str());
        setup->LoadLayout();
        setup->IsReady();
    }
    bxtest::TestHost host;
    MWin* root = nullptr;
    IKVPackManager* packs = nullptr;
    CCandidateSetupWnd* setup = nullptr;
};

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Screen screen;
    uint8_t* record = GetWorld()->GetWorldSetup();
    const size_t first = WorldSetupLayout::kCandidateBlock[0];
    const size_t span = CandidateSetupBlock::kSize * 2;
    std::memset(record + first, 0, span);
    std::memcpy(record + first, data, size < span ? size : span);
    GetGame()->SetMultiplayer(size > span && (data[span] & 1), size > span && (data[span] & 2));
    GetGame()->SetNetworkMode(size > span ? data[span] >> 2 & 3 : 0);
    screen.setup->CheckForValidCandidates();
    for (int side : {0, 1}) {
        const CandidateSetupBlock block = ReadCandidateSetupBlock(record, side);
        if (block.homeState < -1 || block.homeState >= GetWorld()->GetStateCount()) std::abort();
        if (block.party < 0 || block.party > 2) std::abort();
    }
    for (int32_t mode = 0; mode <= 6; ++mode) {
        screen.setup->SetMode(mode);
        screen.setup->RefreshPage();
        screen.setup->UpdateReadyButton();
    }
    return 0;
}

// The shell's main window, which this program has none of (the popup table asks for it).
HWND GetMainWindowHandle() { return nullptr; }
