// The connection and NAT callback slots and the raising of their events (the exports fill the slots).
#include "client/multiplayer/ConnectionCallbacks.h"

#include <atomic>
#include <mutex>

#include "client/core/PlayerStructures.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/OverlayMessageWindow.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/ConnectionMessages.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Turns connection events into calls of the callback the program registered, and supplies a
// fallback where an event has one. The raise functions load a slot into a local and call that
// copy, so a slot emptied in between cannot lead to a null call. Where an event has several forms,
// one of them is called, narrow text before wide. Player data is copied or converted under the
// client's players lock, and that lock is released before the program's code runs.
ConnectionCallbackSlots& Slots() { return GetConnectionCallbackSlots(); }

// The overlay's message of that key, in the user's language when the client has it.
void ShowMessage(const char16_t* key)
{
    // Without a client the key itself is logged and shown, so the text is never left empty.
    std::u16string text = key;
    if (QPL_CLIENT* client = GetQPLClient())
        client->GetLocalizedMessage(key, text, key);
    TimeStampedDebugMessage(u"%s", text.c_str());
    ShowOverlayMessageWindow(text);
}

std::string Utf8(const std::u16string& text) { return ToUtf8(text.c_str()); }

// The client's own copy of the current game's player, when the game holds one.
bool CopyGamePlayer(int32_t playerID, CQPL_PlayerData& out)
{
    QPL_CLIENT* client = GetQPLClient();
    // Player ID 0 means no player, so it is refused before the lookup.
    if (!client || playerID == 0)
        return false;
    // The lookup returns a reference into the game's data; the lock must stay held until the copy
    // below is finished.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    CQPL_PlayerData& found = client->CurrentGame().GetPlayerDataByID(playerID, 0);
    // A failed lookup still yields a record, not null, so a record without identity is taken as a
    // miss.
    if (!found.HasIdentity())
        return false;
    out.CopyFrom(found, 1);
    return true;
}

// The game's player straight into the ExW form under the players lock: a copy of the record
// would rebuild its XML snapshot, the bulk of an event's cost.
bool GamePlayerAsExW(int32_t playerID, _QPL_PlayerDataExW& out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || playerID == 0)
        return false;
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    const CQPL_PlayerData& found = client->CurrentGame().GetPlayerDataByID(playerID, 0);
    if (!found.HasIdentity())
        return false;
    // The converted form owns its contents: a caller that gets true must release them with
    // ReleasePlayerDataExContents.
    found.ConvertPlayerRecordsToExW(&out);
    return true;
}

// The player in a plain or extended form, handed to the callback and released after it.
template <class S, class Callback>
void CallWithPlayer(const _QPL_PlayerDataExW& wide, Callback callback, const void* data, uint32_t length,
                    int32_t (*convert)(const _QPL_PlayerDataExW*, S*))
{
    S player{};
    // Forms that have a Size field get it filled before the conversion; the same compile-time test
    // below picks the matching release function.
    if constexpr (requires { player.Size; })
        player.Size = sizeof(player);
    convert(&wide, &player);
    // The callback gets a pointer to a local structure whose contents are released right
    // afterwards, so the program must copy what it wants to keep.
    callback(&player, data, length);
    if constexpr (requires { player.Size; })
        ReleasePlayerDataExContents(&player, 0);
    else
        ReleasePlayerDataContents(&player, 0);
}

} // namespace

void RaiseFacilitatorUnavailable()
{
    if (QPL_VoidCallback callback = Slots().facilitatorUnavailable.load())
        callback();
    else
        ReportNoNATFacilitator();
}

void RaiseIncompatibleVersions()
{
    if (QPL_VoidCallback callback = Slots().incompatibleVersions.load())
        callback();
    else
        ShowMessage(u"IncompatibleVersion");
}

void RaiseDisconnectFromFacilitator()
{
    // This event has no fallback: without a callback nothing is logged or shown.
    if (QPL_VoidCallback callback = Slots().disconnectFromFacilitator.load())
        callback();
}

void RaiseAttemptNATConnect(int32_t playerID, const void* data, uint32_t length)
{
    _QPL_PlayerDataExW wide{};
    wide.Size = sizeof(wide);
    // On false nothing was converted, so there is nothing to release on this path.
    if (!GamePlayerAsExW(playerID, wide))
        return;
    // Only the first filled slot is called. With W and ExW both set, for example, W gets the
    // player and ExW hears nothing.
    if (auto a = Slots().attemptA.load())
        CallWithPlayer<_QPL_PlayerDataA>(wide, a, data, length, ConvertPlayerDataExWToA);
    else if (auto w = Slots().attemptW.load())
        CallWithPlayer<_QPL_PlayerDataW>(wide, w, data, length, ConvertPlayerDataExWToW);
    else if (auto exA = Slots().attemptExA.load())
        CallWithPlayer<_QPL_PlayerDataExA>(wide, exA, data, length, ConvertPlayerDataExWToExA);
    else if (auto exW = Slots().attemptExW.load())
        exW(&wide, data, length);
    // Reached whether or not a slot was filled, since the wide form was built before the slots
    // were looked at.
    ReleasePlayerDataExContents(&wide, 0);
}

int32_t RaiseNATComplete(int32_t playerID, const std::u16string& peerAddress, uint32_t peerPort,
                         const std::u16string& ownAddress, uint32_t ownPort, uint32_t socket)
{
    // Both forms are loaded up front, because the log line before the call is wanted for either
    // one.
    const auto a = Slots().completeA.load();
    const auto w = Slots().completeW.load();
    if (a || w) {
        const std::string peer = Utf8(peerAddress);
        const std::string own = Utf8(ownAddress);
        TimeStampedDebugMessage("QPL: Calling QPLOnNATCompleteCallback for player %lu SystemAddress: %s:%lu. My "
                                "External Address: %s:%lu",
                                static_cast<unsigned long>(static_cast<uint32_t>(playerID)), peer.c_str(),
                                static_cast<unsigned long>(peerPort), own.c_str(),
                                static_cast<unsigned long>(ownPort));
        const int32_t result = a ? a(peer.c_str(), peerPort, own.c_str(), ownPort, static_cast<uint32_t>(playerID),
                                     socket)
                                 : w(peerAddress.c_str(), peerPort, ownAddress.c_str(), ownPort,
                                     static_cast<uint32_t>(playerID), socket);
        TimeStampedDebugMessage("QPL: QPLOnNATCompleteCallback returned %ld", static_cast<long>(result));
        return result;
    }
    // No box on a library thread: the line goes to the log and the overlay's message window.
    CQPL_PlayerData record;
    if (CopyGamePlayer(playerID, record)) {
        const std::u16string text =
            u"NAT Complete for player " + record.PlayerName + u". Attempting in-game connection.";
        TimeStampedDebugMessage(u"%s", text.c_str());
        ShowOverlayMessageWindow(text);
    }
    // The answer is 1 even when the game does not hold the player; the lookup above only decides
    // whether a message appears.
    return 1;
}

int32_t RaiseIsConnected(int32_t playerID, const std::u16string& address, uint32_t port)
{
    // The temporary UTF-8 string lives until the full call expression ends, so the pointer holds
    // for the callback's duration and no longer.
    if (auto a = Slots().isConnectedA.load())
        return a(static_cast<uint32_t>(playerID), Utf8(address).c_str(), port, 1);
    if (auto w = Slots().isConnectedW.load())
        return w(static_cast<uint32_t>(playerID), address.c_str(), port, 1);
    return 0;
}

void RaiseNATFailed(int32_t playerID, const std::u16string& address, uint32_t port)
{
    // The copy serves the log line only; the callback below is called even for a player the game
    // lacks.
    CQPL_PlayerData record;
    if (CopyGamePlayer(playerID, record))
        TimeStampedDebugMessage("NAT failed for player %s (%lu) address: %s port: %lu", Utf8(record.PlayerName).c_str(),
                                static_cast<unsigned long>(static_cast<uint32_t>(playerID)), Utf8(address).c_str(),
                                static_cast<unsigned long>(port));
    if (auto a = Slots().failedA.load())
        a(static_cast<uint32_t>(playerID), Utf8(address).c_str(), port);
    else if (auto w = Slots().failedW.load())
        w(static_cast<uint32_t>(playerID), address.c_str(), port);
    else if (GetQPLClient())
        ShowMessage(u"NATFailed");
}

void SetConnectionAttemptFailedHandler(ConnectionAttemptFailedHandler handler)
{
    Slots().attemptFailed.store(handler);
}

void ClearConnectionCallbacks()
{
    // From here on the raises take their no-callback paths. The connection layer's own
    // attemptFailed handler is not touched.
    Slots().facilitatorUnavailable.store(nullptr);
    Slots().incompatibleVersions.store(nullptr);
    Slots().disconnectFromFacilitator.store(nullptr);
    Slots().attemptA.store(nullptr);
    Slots().attemptW.store(nullptr);
    Slots().attemptExA.store(nullptr);
    Slots().attemptExW.store(nullptr);
    Slots().completeA.store(nullptr);
    Slots().completeW.store(nullptr);
    Slots().isConnectedA.store(nullptr);
    Slots().isConnectedW.store(nullptr);
    Slots().failedA.store(nullptr);
    Slots().failedW.store(nullptr);
}

ConnectionCallbackSlots& GetConnectionCallbackSlots()
{
    // Built on first use, with initialisation the language makes thread-safe, so callers need no
    // set-up order.
    static ConnectionCallbackSlots slots;
    return slots;
}
