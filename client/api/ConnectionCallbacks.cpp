// The connection and NAT callback slots and the raising of their events.
#include "client/api/ConnectionCallbacks.h"

#include <atomic>
#include <mutex>

#include "client/core/PlayerStructures.h"
#include "client/core/CQPL_GameData.h"
#include "client/core/CQPL_PlayerData.h"
#include "client/core/OverlayMessageWindow.h"
#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/ConnectionMessages.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Slots are written by the program's thread and read by the library's: atomic pointers.
std::atomic<QPL_VoidCallback> g_facilitatorUnavailable{nullptr};
std::atomic<QPL_VoidCallback> g_incompatibleVersions{nullptr};
std::atomic<QPL_VoidCallback> g_disconnectFromFacilitator{nullptr};
// The four attempt slots are alternatives: RaiseAttemptNATConnect calls the first one set, in the
// order A, W, ExA, ExW.
std::atomic<QPL_AttemptNATConnectCallbackA> g_attemptA{nullptr};
std::atomic<QPL_AttemptNATConnectCallbackW> g_attemptW{nullptr};
std::atomic<QPL_AttemptNATConnectCallbackExA> g_attemptExA{nullptr};
std::atomic<QPL_AttemptNATConnectCallbackExW> g_attemptExW{nullptr};
// In this pair and the two below, the A callback wins when both forms are set.
std::atomic<QPL_NATCompleteCallbackA> g_completeA{nullptr};
std::atomic<QPL_NATCompleteCallbackW> g_completeW{nullptr};
std::atomic<QPL_IsConnectedCallbackA> g_isConnectedA{nullptr};
std::atomic<QPL_IsConnectedCallbackW> g_isConnectedW{nullptr};
std::atomic<QPL_NATFailedCallbackA> g_failedA{nullptr};
std::atomic<QPL_NATFailedCallbackW> g_failedW{nullptr};
// Holds the library's own handler, not a program callback: the QPLOnConnectionAttemptFailed
// exports hand the program's report to it.
std::atomic<ConnectionAttemptFailedHandler> g_attemptFailed{nullptr};

// Skipping null means a setter can replace a callback but not remove it; ClearConnectionCallbacks
// is what empties the slots.
template <class F>
void Keep(std::atomic<F>& slot, F callback)
{
    if (callback)
        slot.store(callback);
}

// The overlay's message of that key, in the user's language when the client has it.
void ShowMessage(const char16_t* key)
{
    // Starting from the key gives the log and the window something to show even when there is no
    // client to ask.
    std::u16string text = key;
    if (QPL_CLIENT* client = GetQPLClient())
        client->GetLocalizedMessage(key, text, key);
    // The text is passed as an argument and not as the format, so a percent sign in a translated
    // message is printed as it stands.
    TimeStampedDebugMessage(u"%s", text.c_str());
    ShowOverlayMessageWindow(text);
}

std::string Utf8(const std::u16string& text) { return ToUtf8(text.c_str()); }

// The client's own copy of the current game's player, when the game holds one.
bool CopyGamePlayer(int32_t playerID, CQPL_PlayerData& out)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client || playerID == 0)
        return false;
    // The lookup gives a reference into the game's data, so the lock has to cover both the lookup
    // and the copy.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    CQPL_PlayerData& found = client->CurrentGame().GetPlayerDataByID(playerID, 0);
    // The lookup returns a reference and so can't answer null; a player the game doesn't hold
    // shows as a record without identity, and out then stays untouched.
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
    // The conversion must end before this lock goes. The lock is released on return, so this
    // function doesn't hold it while the program's callback runs.
    std::lock_guard<std::recursive_mutex> hold(client->PlayersLock());
    const CQPL_PlayerData& found = client->CurrentGame().GetPlayerDataByID(playerID, 0);
    if (!found.HasIdentity())
        return false;
    // After a true result the caller has to release the contents of out, as RaiseAttemptNATConnect
    // does at its end.
    found.ConvertPlayerRecordsToExW(&out);
    return true;
}

// The player in a plain or extended form, handed to the callback and released after it.
template <class S, class Callback>
void CallWithPlayer(const _QPL_PlayerDataExW& wide, Callback callback, const void* data, uint32_t length,
                    int32_t (*convert)(const _QPL_PlayerDataExW*, S*))
{
    // Zeroed first, so a field that the conversion leaves unset doesn't reach the program as stack
    // garbage.
    S player{};
    // The test is made at compile time: a form with a Size member gets it filled in before the
    // conversion and is later released by the Ex function, the others by the plain one.
    if constexpr (requires { player.Size; })
        player.Size = sizeof(player);
    convert(&wide, &player);
    // The structure lives on this stack frame and its contents are released right after the call,
    // so the program must copy whatever it wants to keep.
    callback(&player, data, length);
    if constexpr (requires { player.Size; })
        ReleasePlayerDataExContents(&player, 0);
    else
        ReleasePlayerDataContents(&player, 0);
}

} // namespace

// The program's callback replaces the default report: ReportNoNATFacilitator runs only while the
// slot is empty.
void RaiseFacilitatorUnavailable()
{
    if (QPL_VoidCallback callback = g_facilitatorUnavailable.load())
        callback();
    else
        ReportNoNATFacilitator();
}

void RaiseIncompatibleVersions()
{
    // As above, the overlay message is the fallback and is not shown in addition to the callback.
    if (QPL_VoidCallback callback = g_incompatibleVersions.load())
        callback();
    else
        ShowMessage(u"IncompatibleVersion");
}

// This event has no fallback here: with an empty slot nothing happens.
void RaiseDisconnectFromFacilitator()
{
    if (QPL_VoidCallback callback = g_disconnectFromFacilitator.load())
        callback();
}

// The player is converted to the ExW form once, and the other three forms are made from that. An
// id of 0, a missing client or a player the game doesn't hold ends the event before any callback.
void RaiseAttemptNATConnect(int32_t playerID, const void* data, uint32_t length)
{
    _QPL_PlayerDataExW wide{};
    wide.Size = sizeof(wide);
    if (!GamePlayerAsExW(playerID, wide))
        return;
    // Exactly one callback runs at most: with W and ExW both set, W is called and ExW is not.
    if (auto a = g_attemptA.load())
        CallWithPlayer<_QPL_PlayerDataA>(wide, a, data, length, ConvertPlayerDataExWToA);
    else if (auto w = g_attemptW.load())
        CallWithPlayer<_QPL_PlayerDataW>(wide, w, data, length, ConvertPlayerDataExWToW);
    else if (auto exA = g_attemptExA.load())
        CallWithPlayer<_QPL_PlayerDataExA>(wide, exA, data, length, ConvertPlayerDataExWToExA);
    else if (auto exW = g_attemptExW.load())
        exW(&wide, data, length);
    // Reached from every branch, including the one where no slot is set. The ExW callback receives
    // this very structure, so its contents may go only after that call.
    ReleasePlayerDataExContents(&wide, 0);
}

// Returns the callback's own answer, or 1 when neither form is set.
int32_t RaiseNATComplete(int32_t playerID, const std::u16string& peerAddress, uint32_t peerPort,
                         const std::u16string& ownAddress, uint32_t ownPort, uint32_t socket)
{
    // Both slots are read once, so the test and the later choice between the two work on the same
    // pointers even if a slot changes meanwhile.
    const auto a = g_completeA.load();
    const auto w = g_completeW.load();
    if (a || w) {
        // The UTF-8 texts serve the log line for both forms and the arguments of the A callback;
        // as named locals they stay valid through all these calls.
        const std::string peer = Utf8(peerAddress);
        const std::string own = Utf8(ownAddress);
        // The id passes through uint32_t so that it prints as the unsigned number the callback
        // gets: -1 appears as 4294967295.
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
    // Only the message depends on finding the player; the result is 1 either way.
    if (CopyGamePlayer(playerID, record)) {
        const std::u16string text =
            u"NAT Complete for player " + record.PlayerName + u". Attempting in-game connection.";
        TimeStampedDebugMessage(u"%s", text.c_str());
        ShowOverlayMessageWindow(text);
    }
    return 1;
}

int32_t RaiseIsConnected(int32_t playerID, const std::u16string& address, uint32_t port)
{
    // The temporary UTF-8 text lasts until the end of this statement, so the callback may use the
    // pointer only while it runs.
    if (auto a = g_isConnectedA.load())
        return a(static_cast<uint32_t>(playerID), Utf8(address).c_str(), port, 1);
    if (auto w = g_isConnectedW.load())
        return w(static_cast<uint32_t>(playerID), address.c_str(), port, 1);
    // With no callback the answer is 0, where RaiseNATComplete answers 1.
    return 0;
}

void RaiseNATFailed(int32_t playerID, const std::u16string& address, uint32_t port)
{
    // The copy serves only the name in the log line; the event goes on even when the game doesn't
    // hold the player.
    CQPL_PlayerData record;
    if (CopyGamePlayer(playerID, record))
        TimeStampedDebugMessage("NAT failed for player %s (%lu) address: %s port: %lu", Utf8(record.PlayerName).c_str(),
                                static_cast<unsigned long>(static_cast<uint32_t>(playerID)), Utf8(address).c_str(),
                                static_cast<unsigned long>(port));
    // The overlay message comes last: it needs both slots empty and a client present.
    if (auto a = g_failedA.load())
        a(static_cast<uint32_t>(playerID), Utf8(address).c_str(), port);
    else if (auto w = g_failedW.load())
        w(static_cast<uint32_t>(playerID), address.c_str(), port);
    else if (GetQPLClient())
        ShowMessage(u"NATFailed");
}

void SetConnectionAttemptFailedHandler(ConnectionAttemptFailedHandler handler)
{
    // Unlike the callback setters, this stores null too, which turns the reports of failed
    // attempts into no-ops.
    g_attemptFailed.store(handler);
}

// Empties the slots of the program's callbacks. Each store is atomic by itself, but an event on
// another thread that loaded its pointer just before can still call it, so the program's code must
// stay loaded until such calls end.
void ClearConnectionCallbacks()
{
    g_facilitatorUnavailable.store(nullptr);
    g_incompatibleVersions.store(nullptr);
    g_disconnectFromFacilitator.store(nullptr);
    g_attemptA.store(nullptr);
    g_attemptW.store(nullptr);
    g_attemptExA.store(nullptr);
    g_attemptExW.store(nullptr);
    g_completeA.store(nullptr);
    g_completeW.store(nullptr);
    g_isConnectedA.store(nullptr);
    g_isConnectedW.store(nullptr);
    g_failedA.store(nullptr);
    g_failedW.store(nullptr);
}

// The setters: a null pointer leaves the slot as it is.
QPL_API void QPLSetOnFacilitatorUnavailableCallback(QPL_VoidCallback callback)
{
    Keep(g_facilitatorUnavailable, callback);
}
QPL_API void QPLSetOnIncompatibleVersionsCallback(QPL_VoidCallback callback) { Keep(g_incompatibleVersions, callback); }
QPL_API void QPLSetOnDisconnectFromFacilitatorCallback(QPL_VoidCallback callback)
{
    // Keep ignores a null here, but the manager below is given it all the same.
    Keep(g_disconnectFromFacilitator, callback);
    // The connection manager calls it at the end of a session it shut down itself (null: the
    // overlay's disconnect message).
    QPLConnectionManager::Instance().SetOnDisconnectFromFacilitatorCallback(callback);
}
QPL_API void QPLSetOnAttemptNATConnectCallbackA(QPL_AttemptNATConnectCallbackA callback) { Keep(g_attemptA, callback); }
QPL_API void QPLSetOnAttemptNATConnectCallbackW(QPL_AttemptNATConnectCallbackW callback) { Keep(g_attemptW, callback); }
QPL_API void QPLSetOnAttemptNATConnectCallbackExA(QPL_AttemptNATConnectCallbackExA callback)
{
    Keep(g_attemptExA, callback);
}
QPL_API void QPLSetOnAttemptNATConnectCallbackExW(QPL_AttemptNATConnectCallbackExW callback)
{
    Keep(g_attemptExW, callback);
}
QPL_API void QPLSetOnNATCompleteCallbackA(QPL_NATCompleteCallbackA callback) { Keep(g_completeA, callback); }
QPL_API void QPLSetOnNATCompleteCallbackW(QPL_NATCompleteCallbackW callback) { Keep(g_completeW, callback); }
QPL_API void QPLSetIsConnectedCallbackA(QPL_IsConnectedCallbackA callback) { Keep(g_isConnectedA, callback); }
QPL_API void QPLSetIsConnectedCallbackW(QPL_IsConnectedCallbackW callback) { Keep(g_isConnectedW, callback); }
QPL_API void QPLSetNATFailedCallbackA(QPL_NATFailedCallbackA callback) { Keep(g_failedA, callback); }
QPL_API void QPLSetNATFailedCallbackW(QPL_NATFailedCallbackW callback) { Keep(g_failedW, callback); }

QPL_API void QPLOnConnectionAttemptFailedA(const char* address, uint32_t port, uint32_t playerID)
{
    if (!address)
        return;
    // The handler takes UTF-16, so the A form converts first and drops the report if that fails.
    std::u16string wide;
    if (!Utf8ToWideString(address, wide))
        return;
    if (auto handler = g_attemptFailed.load())
        handler(wide, port, static_cast<int32_t>(playerID));
}

QPL_API void QPLOnConnectionAttemptFailedW(const char16_t* address, uint32_t port, uint32_t playerID)
{
    if (!address)
        return;
    if (auto handler = g_attemptFailed.load())
        handler(address, port, static_cast<int32_t>(playerID));
}

QPL_API int32_t QPLSetDirectConnectListenerPort(uint32_t port)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // Written straight into the client's application data, so the setting belongs to that client.
    client->AppData().DirectConnectListenerPort = port;
    return 1;
}

QPL_API int32_t QPLGetDirectConnectListenerPort(uint32_t* port)
{
    QPL_CLIENT* client = GetQPLClient();
    // Both the client and the destination are checked before the write; on 0 the caller's variable
    // keeps its old value.
    if (!client || !port)
        return 0;
    *port = client->AppData().DirectConnectListenerPort;
    return 1;
}

QPL_API void QPLSetUserDirectConnectEnabled(int32_t on)
{
    if (QPL_CLIENT* client = GetQPLClient())
        client->SetUserDirectConnectEnabled(on);
}

QPL_API int32_t QPLGetUserDirectConnectEnabled(void)
{
    QPL_CLIENT* client = GetQPLClient();
    // No client reads as 0, so the result alone doesn't tell a missing client from a 0 setting.
    return client ? client->IsUserDirectConnectEnabled() : 0;
}
