// The keyboard commands of the main in-game screen: ending the week, the action windows, the
// state details, the chat entry and the map's colouring modes.
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/screens/CMainWnd.h"
#include "game/screens/StateDetailsPopup.h"
#include "game/shell/GameFlowServices.h"

namespace {

constexpr int32_t kKeySpace = 32;
constexpr int32_t kKeyStateDetails = 54;   // "6"
constexpr int32_t kKeyChat = 84;           // "T"

// Keys "1".."5": ad, speech, fund-raiser, headquarters, special interests.
int32_t ActionModeOfKey(int32_t key)
{
    switch (key) {
    case 49: return 2;
    case 50: return 3;
    case 51: return 4;
    case 52: return 7;
    case 53: return 12;
    default: return -1;
    }
}

// Keys 272..276: the map's colouring modes.
int32_t MapModeOfKey(int32_t key)
{
    switch (key) {
    case 272: return 4;
    case 273: return 1;
    case 274: return 3;
    case 275: return 2;
    case 276: return 7;
    default: return -1;
    }
}

}  // namespace

bool classGame::HandleGameKey(int32_t key)
{
    classWorld* world = GetWorld();
    if (!world) return false;
    const int32_t local = static_cast<int32_t>(world->GetActivePlayer());
    if (world->IsCampaignOver() && key != kKeyChat) return false;

    if (key == kKeySpace) return RequestEndWeek(local, nullptr);
    if (const int32_t mode = ActionModeOfKey(key); mode >= 0) {
        GetGameFlowServices().SetWorldActionMode(mode);
        return true;
    }
    if (const int32_t mode = MapModeOfKey(key); mode >= 0) {
        world->SetMapModeValue(static_cast<uint32_t>(mode));
        if (CMainWnd* main = FindMainWnd(); main && main->IsShown()) {
            main->SetMapMode(static_cast<uint32_t>(mode));
            main->SetMapViewButton(static_cast<uint32_t>(mode));
        }
        return true;
    }
    if (key == kKeyStateDetails) {
        CMainWnd* main = FindMainWnd();
        if (!main) return false;
        const int32_t state = main->GetSelectedState();
        if (state < 0 || state >= world->GetStateCount()) return false;
        QueueStateDetailsPopup(state, world->GetPlayer(local));
        return true;
    }
    if (key == kKeyChat) {
        if (!m_campaignRunning || !m_multiplayer) return false;
        CMainWnd* main = FindMainWnd();
        if (!main) return false;
        const classPlayer* player = world->GetPlayer(local);
        // The local side's balloon: the second one for a player whose party is not the first.
        main->ToggleChatBox(player && player->GetParty() != 0 ? 1 : 0);
        return true;
    }
    return false;
}
