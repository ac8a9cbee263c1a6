// The library's own handler of player-data changes: the connection-list window's rows, one per
// player of the current game, with the player's record and to whom the player is connected.
#include "client/api/ConnectionListRows.h"

#include <new>
#include <utility>
#include <string>
#include <vector>

#include "client/api/Norvask.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/OverlayModule.h"
#include "client/multiplayer/OverlayStatusWindows.h"
#include "client/multiplayer/OverlayTexts.h"
#include "client/multiplayer/PlayerInfoRequests.h"
#include "engine/foundation/DebugLog.h"

namespace {

// The status codes of a connection entry that are named after the player.
constexpr uint32_t kConnectedThroughNAT = 3;
constexpr uint32_t kConnectedThroughProxy = 4;

// One group of the body ("Connected to: A, B").
struct Group {
    explicit Group(std::u16string text) : header(std::move(text)) {}

    std::u16string header;
    std::u16string names;
    int count = 0;

    // Tests the count before raising it, so the first name gets no comma and each later one does:
    // A, then B with " (NAT)", gives "A, B (NAT)".
    void Add(const std::u16string& name, const char16_t* suffix = u"")
    {
        if (count++ > 0)
            names += u", ";
        names += name;
        names += suffix;
    }
};

// A null name becomes an empty text here, because building a std::u16string from a null pointer is
// undefined.
std::u16string Text(const char16_t* text)
{
    return text ? std::u16string(text) : std::u16string();
}

// Sorts the player's connection entries into four groups and prints those that hold a name. The
// entry list and each remote player's record are fetched here and must be freed here; `players`
// still belongs to the caller.
std::u16string ConnectedBody(QPL_CLIENT* client, const _QPL_PlayerDataW* players, uint32_t count, uint32_t self)
{
    Group attempting{OverlayText(client, u"AttemptingMessage", u"Attempting to connect to: ")};
    Group connected{OverlayText(client, u"ConnectedMessage", u"Connected to: ")};
    Group failed{OverlayText(client, u"NATFailedMessage", u"Failed to connect to: ")};
    Group waiting{OverlayText(client, u"WaitingMessage", u"Waiting to connect to: ")};

    _QPL_PlayerConnectionDataW* entries = nullptr;
    uint32_t entryCount = 0;
    // A call that fails or reports no entries may still have set the pointer, so it is tested and
    // freed before the early return.
    if (!QPLGetConnectionDataW(players[self].PlayerID, &entries, &entryCount) || !entries || entryCount == 0) {
        if (entries)
            QPLFreePlayerConnectionDataListW(entries, entryCount);
        return OverlayText(client, u"NotConnectedMessage", u"This player has not connected to anyone yet.") + u"\n";
    }
    for (uint32_t e = 0; e < entryCount; ++e) {
        const _QPL_PlayerConnectionDataW& entry = entries[e];
        // An entry gives only a player ID, so the name takes a lookup of its own. A player whose
        // record cannot be had is left out of the body, and the loop goes on with the next entry.
        _QPL_PlayerDataW* remote = nullptr;
        if (!QPLGetPlayerDataW(entry.PlayerID, &remote) || !remote)
            continue;
        // Text makes its own copy, which is why the record can be freed on the next line while the
        // name is still needed.
        const std::u16string name = Text(remote->PlayerName);
        QPLFreePlayerDataW(remote);
        // The order of the tests decides the group: a pending entry counts as attempting even if
        // IsConnected or NATFailed is set, and waiting takes what is left. IsConnected is a status
        // code as well as a flag: 4 adds " (Proxied)", 3 adds " (NAT)", and another nonzero value
        // adds nothing.
        if (entry.IsPending)
            attempting.Add(name);
        else if (entry.IsConnected)
            connected.Add(name, entry.IsConnected == kConnectedThroughProxy ? u" (Proxied)"
                                : entry.IsConnected == kConnectedThroughNAT ? u" (NAT)"
                                                                             : u"");
        else if (entry.NATFailed)
            failed.Add(name);
        else
            waiting.Add(name);
    }
    QPLFreePlayerConnectionDataListW(entries, entryCount);
    // Computer players are taken from the player list, not from the entries, and count as
    // connected without a suffix. The row's own player is skipped.
    for (uint32_t other = 0; other < count; ++other) {
        if (other != self && players[other].AIPlayer)
            connected.Add(Text(players[other].PlayerName));
    }
    std::u16string body;
    // The order of this list is the order of the lines. With A connected through NAT, B connected
    // and C waiting, the body is "Connected to: A (NAT), B", then "Waiting to connect to: C", then
    // the blank line added below.
    for (const Group* g : {&attempting, &connected, &failed, &waiting}) {
        if (g->count > 0)
            body += g->header + g->names + u"\n";
    }
    body += u"\n";
    return body;
}

// Names every other player in the list under the connected header, without looking at any
// connection state. A player alone in the list gets the bare header. Unlike ConnectedBody, the
// text does not end in a newline.
std::u16string SimpleBody(QPL_CLIENT* client, const _QPL_PlayerDataW* players, uint32_t count, uint32_t self)
{
    std::u16string body = OverlayText(client, u"ConnectedMessage", u"Connected to: ");
    bool first = true;
    for (uint32_t other = 0; other < count; ++other) {
        if (other == self)
            continue;
        if (!first)
            body += u", ";
        body += Text(players[other].PlayerName);
        first = false;
    }
    return body;
}

} // namespace

void QPLDefaultPlayerDataUpdatedCallback()
{
    _QPL_PlayerDataW* players = nullptr;
    uint32_t count = 0;
    // As with the connection entries, a list that was set is freed even when the call failed or
    // the count is zero.
    if (!QPLGetPlayerDataListW(&players, &count) || !players || count == 0) {
        if (players)
            QPLFreePlayerDataListW(players, count);
        return;
    }
    TimeStampedDebugMessage("QPLDefaultPlayerDataUpdatedCallback had %d players", static_cast<int>(count));
    QPL_CLIENT* client = GetQPLClient();
    if (!client) {
        QPLFreePlayerDataListW(players, count);
        return;
    }
    // Running out of memory while the rows are built is caught below, so control still reaches the
    // final free of the player list.
    try {
        // Both vectors get their full size at once and do not grow later. The rows keep c_str()
        // pointers into these strings, and a reallocation could leave those pointers dangling.
        std::vector<std::u16string> titles(count), bodies(count);
        std::vector<ConnectionListRow> rows(count);

        std::u16string signatureText;
        std::vector<int32_t> ids;
        // Joins the IDs as decimal digits in list order, so a player joining or leaving changes
        // the text that is hashed. The same IDs are collected as numbers for the request.
        for (uint32_t i = 0; i < count; ++i) {
            const std::string id = std::to_string(players[i].PlayerID);
            signatureText.append(id.begin(), id.end());
            ids.push_back(static_cast<int32_t>(players[i].PlayerID));
        }
        const uint32_t signature = WStringHash(signatureText);
        // Player info is requested only when the hash differs from the one kept in the client.
        // Without this test each data update would send a new request, even with the same players.
        if (signature != client->GetPlayerListFingerprint()) {
            client->SetPlayerListFingerprint(signature);
            int32_t gameID = 0;
            {
                // The lock covers just the read of the game's ID and is released before the
                // request is made.
                std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
                gameID = client->CurrentGame().GameID;
            }
            RequestPlayerInfo(ids, gameID);
        }

        const std::u16string gamesWord = OverlayText(client, u"ConnectionWindow_Completed", u"Games");
        const std::u16string wonWord = OverlayText(client, u"ConnectionWindow_Won", u"Won");
        for (uint32_t i = 0; i < count; ++i) {
            const _QPL_PlayerDataW& p = players[i];
            // The detailed body is only for human players marked as connected; computer players
            // and the rest get the plain list of names.
            bodies[i] = (!p.AIPlayer && p.IsConnected) ? ConnectedBody(client, players, count, i)
                                                       : SimpleBody(client, players, count, i);
            int32_t wins = 0, losses = 0;
            {
                // The record is a reference into data guarded by this lock, so wins and losses are
                // copied out and the title is built after the lock is released.
                std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
                const CQPL_PlayerData& record = client->FindGamePlayer(static_cast<int32_t>(p.PlayerID));
                wins = record.TotalWins;
                losses = record.TotalLosses;
            }
            titles[i] = ConnectionRowTitle(Text(p.PlayerName), wins, losses, gamesWord, wonWord);
            // The row borrows its title and body from the vectors above, which live until the end
            // of the try block, past the hand-over below.
            rows[i] = ConnectionListRow{titles[i].c_str(), bodies[i].c_str(), u"", p.PlayerID, 0};
        }
        // With no window handle or no list function the finished rows are simply dropped. The
        // function pointer is read once, so the test and the call use the same value.
        const uint32_t window = OverlayWindowHandle(OverlayWindow::ConnectionList);
        const auto setList = GetOverlayFunctions().SetListData;
        if (window != 0 && setList)
            setList(window, rows.data(), count);
    } catch (const std::bad_alloc&) {
        TimeStampedDebugMessage("QPLDefaultPlayerDataUpdatedCallback: out of memory for %d rows",
                                static_cast<int>(count));
    }
    QPLFreePlayerDataListW(players, count);
}
