// The game controller's request builders: each fills a record, checks it where a check exists
// and hands it to the sender of its size. A refused or unsent request sends nothing.
#include <vector>

#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CompletionEvents.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"

namespace {

// Registers the event (when there is one), writes and sends; the token is forgotten again when
// the record never left.
bool SendRequest(GameMessage& message, HANDLE event, GameMessageScope scope)
{
    message.completionToken = event ? RegisterCompletionEvent(event) : 0;
    const std::vector<uint8_t> bytes = WriteGameMessage(message);
    const bool sent = !bytes.empty() &&
                      SendGameMessageOfSize(bytes.data(), static_cast<uint32_t>(bytes.size()),
                                            static_cast<uint32_t>(bytes.size()), scope) != 0;
    if (!sent) ForgetCompletionEvent(message.completionToken);
    return sent;
}

}  // namespace

bool classGame::RequestFundRaiser(int32_t side, HANDLE event)
{
    if (AreRequestsBlocked()) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_FUNDRAISE_REQUEST, message);
    auto& fund = std::get<FundRaisePayload>(message.payload);
    fund.side = side;
    fund.amount = 0;   // the deciding machine fills it
    if (!ValidateFundRaiser(fund)) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

bool classGame::RequestBuildCapital(int32_t side, HANDLE event)
{
    GameMessage message;
    MakeGameMessage(GAMEMSG_BUILD_CAPITAL_REQUEST, message);
    std::get<SidePayload>(message.payload).side = side;
    if (!ValidateBuildCapital(std::get<SidePayload>(message.payload))) return false;
    return SendRequest(message, event, GameMessageScope::Any);
}

bool classGame::RequestEndWeek(int32_t side, HANDLE event)
{
    classWorld* world = GetWorld();
    if (m_campaignEnded || (side != 0 && side != 1)) return false;
    if (world && world->GetCurrentWeek() > world->GetLastWeek()) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_WEEK_REQUEST, message);
    std::get<SidePayload>(message.payload).side = side;
    const bool sent = SendRequest(message, event, GameMessageScope::Any);
    if (m_multiplayer && !m_host && world) SetWeekEndFlag(static_cast<int32_t>(world->GetActivePlayer()), 1);
    return sent;
}

bool classGame::SendGameSync()
{
    classWorld* world = GetWorld();
    if (!m_multiplayer || !m_host || !world) return false;
    GameMessage message;
    MakeGameMessage(GAMEMSG_GAMESYNCDATA, message);
    auto& sync = std::get<GameSyncPayload>(message.payload);
    {
        WorldReadLock lock;
        for (int side = 0; side < 2; ++side) {
            if (classPlayer* p = world->GetPlayer(side)) {
                sync.funds[side] = p->GetFunds();
                sync.stamina[side] = p->GetStamina();
            }
        }
    }
    SendRequest(message, nullptr, GameMessageScope::Host);
    return true;
}
