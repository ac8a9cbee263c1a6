// Fuzz target: saved-game bytes through the reader's first pass (and, when they parse, the
// second), which must refuse damage without crashing; a game that loads plays a week (with no
// computer opponent running), so that values which load cleanly but poison later arithmetic
// are found too.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "game/campaign/SavedCampaign.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CNewsArchive.h"
#include "game/shell/SavedProcesses.h"
#include "tests/game/saves/SaveTestWorld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool built = [] {
        savetest::CampaignShape shape;
        shape.states = 4;
        savetest::BuildCampaign(shape);
        // The news window's archive reads its own record, as in the game.
        static CNewsArchive* news = new CNewsArchive;
        news->InstallSaveHandler();
        // So are the campaign's waiting processes (invitations, activists).
        InstallSavedProcessesHandler();
        return true;
    }();
    (void)built;
    std::unique_ptr<SavedCampaign> parsed = GetWorld()->ParseSaveGame(data, size);
    if (!parsed) return 0;
    GetWorld()->ApplySavedCampaign(*parsed);
    GetWorld()->ProcessWeek();
    return 0;
}
