// The game room's bridge parts in the program: the listed game made anew when the room opens for
// a new guest, and the game's document rebuilt from the world setup whenever the host changes it
// (the reactor thread's next host update sends it); a failed online connection reported to the
// online library.
#include <vector>

#include "client/api/Norvask.h"
#include "game/campaign/GameSetupData.h"
#include "game/online/CBXTidewellReactor.h"
#include "game/online/CGameSetupWnd.h"
#include "game/online/CTidewellReactor.h"
#include "game/shell/GameRoomNotices.h"

namespace {

const bool g_installed = [] {
    GameRoomBridgeHooks& hooks = GetGameRoomBridgeHooks();
    hooks.relistGame = [] {
        CTidewellReactor* bridge = FindTidewellReactor();
        if (!bridge) return;
        bridge->SetMaxPlayers(2);
        if (bridge->IsHosting()) {
            bridge->CancelGame();
            bridge->CreateGame();
        }
    };
    hooks.buildGameDocument = [](const uint8_t* record) {
        auto* bridge = dynamic_cast<CBXTidewellReactor*>(FindTidewellReactor());
        if (!bridge || !record) return;
        std::vector<uint8_t> copy(record, record + WorldSetupLayout::kSize);
        bridge->BuildGameSpecificData(copy);
    };
    // A connection to an online game that failed for good: the library learns the address.
    GetGameRoomNotices().connectionFailed = [](const char* address, uint16_t port) {
        QPLOnConnectionAttemptFailedA(address, port, 0);
    };
    return true;
}();

} // namespace
