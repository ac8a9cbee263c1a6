// The connection messages shown in the overlay's notice window.
#include "client/multiplayer/ConnectionMessages.h"

#include "client/core/LastResponseTable.h"
#include <iterator>

#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/ConnectionManager.h"
#include "client/multiplayer/OverlayStatusWindows.h"
#include "client/multiplayer/OverlayTexts.h"

namespace {

// Picks a text for a failure of online play and hands it to ShowOverlayNotice. Fixed messages go
// through ShowKeyed, while the disconnect message is chosen by the reason number that
// DelayedShutdown filed in the last-response table, so the filing has to come before
// ShowDisconnectMessage. The NAT failure text is filled with names copied out of the current game
// under the players lock.
struct DisconnectMessage {
    const char16_t* key;
    const char16_t* text;
};

// Indexed directly by DisconnectReason, so the rows must keep the order of the enum: reason 3,
// kDisconnectGameStarted, takes the fourth row. A new reason needs its row at the matching
// position.
const DisconnectMessage kDisconnectMessages[] = {
    {u"DisconnectKicked",
     u"You have been disconnected because you were kicked from the game you were attempting to join."},
    {u"DisconnectNATFailed", u"You have been disconnected because NAT has failed."},
    {u"DisconnectIncompatibleVersion",
     u"You have been disconnected because your TidewellReactor version is incompatible."},
    {u"DisconnectGameStarted", u"You have been disconnected because the host has already started the game."},
    {u"DisconnectGameCancelled", u"You have been disconnected because the host has cancelled the game."},
    {u"DisconnectBanned", u"You have been disconnected because you have banned."},
    {u"DisconnectFailedMatch", u"You have been disconnected because the matchmaking service has failed."},
};

// Without a client the key itself is the text.
void ShowKeyed(const char16_t* key, const char16_t* defaultText)
{
    QPL_CLIENT* client = GetQPLClient();
    const std::u16string text = client ? OverlayText(client, key, defaultText) : std::u16string(key);
    ShowOverlayNotice(text.c_str());
}

} // namespace

void ReportNoNATFacilitator()
{
    ShowKeyed(u"NoNATFacilitator", u"Cannot connect to a NAT facilitator. Please try again later.");
}

void ReportIncompatibleVersion()
{
    ShowKeyed(u"IncompatibleVersion", u"An update to Tidewell Reactor is required.");
}

std::u16string DisconnectMessageText(int32_t reason)
{
    // The bound comes from the table's own size: with seven rows, 0 to 6 pass, while -1 or 7 never
    // reaches the index below.
    if (reason < 0 || reason >= static_cast<int32_t>(std::size(kDisconnectMessages)))
        return OverlayText(GetQPLClient(), u"", u"");
    const DisconnectMessage& m = kDisconnectMessages[reason];
    return OverlayText(GetQPLClient(), m.key, m.text);
}

void ShowDisconnectMessage()
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || client->IsGameStarted())
        return;
    ResponseDataRecord entry;
    GetLastResponseTable().Copy(kOperationAutomaticNATShutdown, entry);
    const std::u16string text = DisconnectMessageText(entry.ClientError);
    ShowOverlayNotice(text.c_str());
}

void ReportNATFailed(uint32_t playerID)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return;
    std::u16string player, game, host;
    {
        // The three strings are copied inside this block so that the lock is released before the
        // text is formatted and shown; record is a reference that must not be used after it.
        std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
        const CQPL_PlayerData& record = client->FindGamePlayer(static_cast<int32_t>(playerID));
        if (!record.HasIdentity())
            return;
        player = record.PlayerName;
        game = client->CurrentGame().GameName;
        host = client->CurrentGame().HostPlayerName;
    }
    const std::u16string text =
        OverlayFormat(client, u"NATFailed", u"NAT Failed for player %s. Unable to join game %s with host %s.",
                      {player, game, host});
    ShowOverlayNotice(text.c_str());
}
