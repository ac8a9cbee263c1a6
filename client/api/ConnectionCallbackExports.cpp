// The connection and NAT callback setters, the program's report of a failed connection attempt
// and the direct-connect settings.
#include "client/api/Norvask.h"

#include <atomic>

#include "client/core/QPL_CLIENT.h"
#include "client/multiplayer/ConnectionCallbacks.h"
#include "client/multiplayer/QPLConnectionManager.h"
#include "engine/foundation/StringUtils.h"

namespace {

// Keeps the program's callbacks in the slots shared through GetConnectionCallbackSlots, passes the
// program's report of a failed attempt to the handler in the attemptFailed slot, and reads or
// writes the client's direct-connect settings. The callback setters go through Keep, so these
// exports can replace a callback but not empty its slot. The settings live in the client and need
// one to exist, while the callback setters don't ask for it.
template <class F>
void Keep(std::atomic<F>& slot, F callback)
{
    if (callback)
        slot.store(callback);
}

ConnectionCallbackSlots& Slots() { return GetConnectionCallbackSlots(); }

} // namespace

// The setters: a null pointer leaves the slot as it is.
QPL_API void QPLSetOnFacilitatorUnavailableCallback(QPL_VoidCallback callback)
{
    Keep(Slots().facilitatorUnavailable, callback);
}
QPL_API void QPLSetOnIncompatibleVersionsCallback(QPL_VoidCallback callback)
{
    Keep(Slots().incompatibleVersions, callback);
}
QPL_API void QPLSetOnDisconnectFromFacilitatorCallback(QPL_VoidCallback callback)
{
    // The slot and the connection manager each hold this callback: a null is skipped by the slot
    // but still reaches the manager.
    Keep(Slots().disconnectFromFacilitator, callback);
    // The connection manager calls it at the end of a session it shut down itself (null: the
    // overlay's disconnect message).
    QPLConnectionManager::Instance().SetOnDisconnectFromFacilitatorCallback(callback);
}
QPL_API void QPLSetOnAttemptNATConnectCallbackA(QPL_AttemptNATConnectCallbackA callback)
{
    Keep(Slots().attemptA, callback);
}
QPL_API void QPLSetOnAttemptNATConnectCallbackW(QPL_AttemptNATConnectCallbackW callback)
{
    Keep(Slots().attemptW, callback);
}
QPL_API void QPLSetOnAttemptNATConnectCallbackExA(QPL_AttemptNATConnectCallbackExA callback)
{
    Keep(Slots().attemptExA, callback);
}
QPL_API void QPLSetOnAttemptNATConnectCallbackExW(QPL_AttemptNATConnectCallbackExW callback)
{
    Keep(Slots().attemptExW, callback);
}
QPL_API void QPLSetOnNATCompleteCallbackA(QPL_NATCompleteCallbackA callback) { Keep(Slots().completeA, callback); }
QPL_API void QPLSetOnNATCompleteCallbackW(QPL_NATCompleteCallbackW callback) { Keep(Slots().completeW, callback); }
QPL_API void QPLSetIsConnectedCallbackA(QPL_IsConnectedCallbackA callback) { Keep(Slots().isConnectedA, callback); }
QPL_API void QPLSetIsConnectedCallbackW(QPL_IsConnectedCallbackW callback) { Keep(Slots().isConnectedW, callback); }
QPL_API void QPLSetNATFailedCallbackA(QPL_NATFailedCallbackA callback) { Keep(Slots().failedA, callback); }
QPL_API void QPLSetNATFailedCallbackW(QPL_NATFailedCallbackW callback) { Keep(Slots().failedW, callback); }

QPL_API void QPLOnConnectionAttemptFailedA(const char* address, uint32_t port, uint32_t playerID)
{
    if (!address)
        return;
    std::u16string wide;
    // An address that fails to convert ends the report here, so the handler doesn't see a partial
    // text.
    if (!Utf8ToWideString(address, wide))
        return;
    // One load into a local: the pointer tested is the pointer called, even if another thread
    // changes the slot in between.
    if (auto handler = Slots().attemptFailed.load())
        handler(wide, port, static_cast<int32_t>(playerID));
}

QPL_API void QPLOnConnectionAttemptFailedW(const char16_t* address, uint32_t port, uint32_t playerID)
{
    if (!address)
        return;
    // The address is already UTF-16, so it goes on without the conversion step of the A form.
    if (auto handler = Slots().attemptFailed.load())
        handler(address, port, static_cast<int32_t>(playerID));
}

QPL_API int32_t QPLSetDirectConnectListenerPort(uint32_t port)
{
    QPL_CLIENT* client = GetQPLClient();
    if (!client)
        return 0;
    // The port is stored as given; the only failure is a missing client.
    client->AppData().DirectConnectListenerPort = port;
    return 1;
}

QPL_API int32_t QPLGetDirectConnectListenerPort(uint32_t* port)
{
    QPL_CLIENT* client = GetQPLClient();
    // On a 0 result the caller's variable has not been written, so it must not be read as a port.
    if (!client || !port)
        return 0;
    *port = client->AppData().DirectConnectListenerPort;
    return 1;
}

QPL_API void QPLSetUserDirectConnectEnabled(int32_t on)
{
    // Without a client the value is dropped, not kept for a client created later.
    if (QPL_CLIENT* client = GetQPLClient())
        client->SetUserDirectConnectEnabled(on);
}

QPL_API int32_t QPLGetUserDirectConnectEnabled(void)
{
    QPL_CLIENT* client = GetQPLClient();
    // A 0 can also mean that there is no client.
    return client ? client->IsUserDirectConnectEnabled() : 0;
}
