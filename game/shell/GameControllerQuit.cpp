// The game controller's reaction to a player leaving a network game: in the lobby only the count
// changes; in the game room the room is closed, cleared or left; during a campaign the local
// player is told, and offered the computer as the new opponent while it can still take over.
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/foundation/StringTableManager.h"
#include "game/campaign/CampaignPresenter.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/online/CGameSetupWnd.h"
#include "game/online/CTidewellReactor.h"
#include "game/shell/GameStrings.h"
#include "game/shell/ShellWindowLink.h"

namespace {

constexpr int32_t kPopupLobby = 4;

const char* ErrorText(const char* key)
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString("Errors", key, true) : nullptr;
    return text ? text : key;
}

}  // namespace

classGame::PlayerQuitNotice classGame::OnPlayerQuit(int32_t side)
{
    PlayerQuitNotice notice;
    OnPlayerQuitCount();

    if (IsLobbyShown()) return notice;

    classWorld* world = GetWorld();
    const int32_t local = world ? static_cast<int32_t>(world->GetActivePlayer()) : ((m_multiplayer && !m_host) ? 1 : 0);
    CGameSetupWnd* room = FindGameSetupWnd();

    if (room && room->IsShown()) {
        if (side == local) {
            room->Hide();
            PresentPopup(kPopupLobby, nullptr);
            // The host's cancel ends the listed game; a guest's quits it, or the service keeps the
            // guest as one of its players and the host's only seat stays taken.
            if ((m_networkMode == 3 || m_networkMode == 2) && m_returnWindow) {
                if (CTidewellReactor* bridge = FindTidewellReactor()) bridge->CancelGame();
            }
            if (m_engine) {
                m_engine->DisconnectAll(TRUE);
                m_engine->RequestShutdown(TRUE, TRUE);
            }
        } else if (m_networkMode == 3) {
            // The host keeps its room open for the next guest.
            room->ClearGameRoom();
            return notice;
        } else {
            if (m_engine) m_engine->RequestShutdown(TRUE, TRUE);
            room->ResetOnPlayerQuit(side);
            room->Hide();
            ReturnToLobby();
        }
    } else if (world && side != local) {
        notice.show = true;
        if (m_campaignRunning && !m_aiThread && world->GetCurrentWeek() <= world->GetLastWeek()) {
            notice.text = side == 0 ? "HostQuitContinue" : "GuestQuitContinue";
            notice.offersContinue = true;
            notice.command = 1535;
        } else {
            notice.text = local == 1 ? "HostQuit" : "GuestQuit";
        }
        QueueMessageBox(ErrorText(notice.text), ErrorText(notice.title), notice.offersContinue ? kMessageBoxYesNo : kMessageBoxOk,
                        notice.command, 0);
    }

    if (room) room->ResetOnPlayerQuit(side);
    return notice;
}
