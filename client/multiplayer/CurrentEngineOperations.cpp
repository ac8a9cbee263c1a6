// The library's operations on its current multiplayer engine.
#include "client/multiplayer/CurrentEngineOperations.h"

#include <atomic>
#include <cstring>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "client/multiplayer/CMultiplayerEngineLibrary.h"
#include "engine/multiplayer/CRakPeerWrapper.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/foundation/UPNPNAT.h"
#include "platform/raknet/NatPunchthroughClient.h"
#include "platform/raknet/UDPProxyClient.h"

using RakNet::SystemAddress;

namespace CurrentEngine {

namespace {

// Holds the current engine without owning it: nothing here deletes it or extends its life, and the
// atomic protects only the pointer itself. While it is null, the operations below do nothing or
// return false, null or an unassigned address.
std::atomic<CMultiplayerEngine*> g_current{nullptr};

CRakPeerWrapper* Peer()
{
    CMultiplayerEngine* engine = Get();
    return engine ? engine->GetPeer() : nullptr;
}

// "host:port" of either width into an address; false for anything else.
bool ParseAddressText(const char* text, SystemAddress& address)
{
    if (!text || !std::strchr(text, ':')) return false;
    SystemAddress parsed;
    if (!ParseSystemAddress(parsed, text, 0) || parsed.GetPort() == 0) return false;
    // Written only on success, so after a false return the caller's address is unchanged.
    address = parsed;
    return true;
}

} // namespace

// Swaps the pointer without starting, stopping or freeing either engine; null leaves no current
// engine.
void Set(CMultiplayerEngine* engine) { g_current.store(engine); }
CMultiplayerEngine* Get() { return g_current.load(); }

bool RequestProxyForwarding(const SystemAddress& target)
{
    CMultiplayerEngine* engine = Get();
    RakNet::UDPProxyClient* client = engine ? engine->GetUDPProxyClient() : nullptr;
    if (!client) {
        TimeStampedDebugMessage("Can not request forwarding, proxyclient not initalized");
        return false;
    }
    const std::string text = target.ToString(true);
    if (text.empty()) TimeStampedDebugMessage("Requesting UDP Proxy Forwarding to (unknown)");
    else TimeStampedDebugMessage("Requesting UDP Proxy Forwarding to %s", text.c_str());
    // The engine cannot be null here, because a non-null client was obtained through it. The
    // server address names the coordinator that is asked, and the unassigned source stands for
    // this system's own address in RakNet.
    return client->RequestForwarding(engine->GetServerAddress(), RakNet::UNASSIGNED_SYSTEM_ADDRESS, target);
}

// The second parameter is ignored. Discovery runs only while the control address is empty, so
// later mappings reuse the router already found.
bool MapPortWithUPnP(const char16_t* localAddress, const char16_t*, uint16_t externalPort, uint16_t internalPort)
{
    CMultiplayerEngine* engine = Get();
    UPNPNAT* upnp = engine ? engine->GetUPnP() : nullptr;
    // The NAT client is only tested for, not used: no port is mapped while the engine lacks one.
    if (!upnp || !engine->GetNatClient()) return false;
    // The router and its control address are found before the first mapping.
    if (upnp->get_control_url().empty() && !upnp->discovery()) return false;
    const std::string local = ToUtf8(localAddress ? localAddress : u"");
    // The external port comes before the internal one; both have the same type, so the compiler
    // would not notice a swap.
    return upnp->add_port_mapping("Description", local.c_str(), externalPort, internalPort, "UDP");
}

bool OpenNATToGuidText(const char* guidText)
{
    CMultiplayerEngine* engine = Get();
    RakNet::NatPunchthroughClient* client = engine ? engine->GetNatClient() : nullptr;
    CRakPeerWrapper* peer = Peer();
    if (!client || !peer || !guidText) return false;
    RakNet::RakNetGUID guid;
    if (!guid.FromString(guidText)) return false;
    // The system at connection index 0 is taken as the facilitator for the punch-through, so this
    // relies on the server holding that slot.
    return client->OpenNAT(guid, peer->GetSystemAddressFromIndex(0));
}

bool OpenNATToGuidText(const char16_t* guidText)
{
    if (!guidText) return false;
    // The temporary UTF-8 string lives until the call returns, so the pointer stays valid
    // throughout.
    return OpenNATToGuidText(ToUtf8(guidText).c_str());
}

// A null text leaves the earlier response in place, while an empty one still replaces it with an
// encoded empty string.
void SetOfflinePingResponse(const char* text)
{
    CRakPeerWrapper* peer = Peer();
    if (!peer || !text) return;
    RakNet::BitStream field;
    // The text goes out in the engine's string encoding, not as raw characters, so whoever reads
    // the response must decode it the same way.
    WriteEngineString(field, text, std::strlen(text));
    peer->SetOfflinePingResponse(reinterpret_cast<const char*>(field.GetData()),
                                 static_cast<unsigned>(field.GetNumberOfBytesUsed()));
}

bool PingHost(const char16_t* host, uint16_t port)
{
    CRakPeerWrapper* peer = Peer();
    if (!peer || !host) return false;
    return peer->Ping(ToUtf8(host).c_str(), port, false, 0);
}

void CancelConnectionAttempt(const SystemAddress& address)
{
    if (CRakPeerWrapper* peer = Peer()) peer->CancelConnectionAttempt(address);
}

bool IsConnectedToAddressText(const char16_t* addressText)
{
    SystemAddress address;
    if (!addressText || !ParseSystemAddress(address, addressText)) return false;
    CMultiplayerEngine* engine = Get();
    CRakPeerWrapper* peer = Peer();
    // The started test comes before the peer is asked, and an address that parses but is
    // unassigned counts as not connected.
    return engine && engine->IsStarted() && peer && address.IsAssigned() && peer->IsConnected(address, true);
}

bool IsConnectedToServer(bool includeInProgress)
{
    CMultiplayerEngine* engine = Get();
    return engine && engine->IsConnectedToServer(includeInProgress ? TRUE : FALSE);
}

SystemAddress GetInternalAddress()
{
    CRakPeerWrapper* peer = Peer();
    return peer ? peer->GetInternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS) : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

SystemAddress GetExternalAddress()
{
    CRakPeerWrapper* peer = Peer();
    return peer ? peer->GetExternalID(RakNet::UNASSIGNED_SYSTEM_ADDRESS) : RakNet::UNASSIGNED_SYSTEM_ADDRESS;
}

bool GetGuidTextOf(const SystemAddress& address, std::u16string& text)
{
    // Cleared first, so that a false return always leaves the text empty, with no peer as well as
    // with an unknown address.
    text.clear();
    CRakPeerWrapper* peer = Peer();
    if (!peer) return false;
    const RakNet::RakNetGUID guid = peer->GetGuidFromSystemAddress(address);
    if (guid != RakNet::UNASSIGNED_RAKNET_GUID) text = GuidToTextW(guid);
    return !text.empty();
}

const char* GetFirstLocalAddress()
{
    CMultiplayerEngine* engine = Get();
    return engine ? engine->GetLocalAddress(0) : nullptr;
}

bool PushLocalPacket(const RakNet::BitStream& stream)
{
    CMultiplayerEngine* engine = Get();
    return engine && engine->PushLocalPacket(stream);
}

bool StartAsDatabaseClient(const char* addressText)
{
    CMultiplayerEngine* engine = Get();
    SystemAddress address;
    // This check also rejects null and text without a colon, which the string construction and the
    // split below depend on.
    if (!engine || !ParseAddressText(addressText, address)) return false;
    const std::string text(addressText);
    const std::string host = text.substr(0, text.rfind(':'));
    return engine->StartAsDatabaseClient(host.c_str(), address.GetPort()) != FALSE;
}

void EnableNetworkThread()
{
    if (CMultiplayerEngine* engine = Get()) engine->EnableNetworkThread(0);
}

bool ConnectTo(const char16_t* host, uint16_t port)
{
    CMultiplayerEngine* engine = Get();
    if (!engine || !host) return false;
    return engine->ConnectTo(ToUtf8(host).c_str(), port, 0, FALSE) != FALSE;
}

bool SendVersionPing(const char* addressText, const char* payload)
{
    CMultiplayerEngine* engine = Get();
    SystemAddress target;
    if (!engine || !engine->GetPeer() || !ParseAddressText(addressText, target)) return false;
    const char* bytes = payload ? payload : "";
    // The length leaves out the terminating zero: "abc" sends 3 bytes, and a null or empty payload
    // sends none.
    return engine->SendUnconnected(target, MP_MSG_VERSION_PING, bytes, static_cast<uint32_t>(std::strlen(bytes)), 0) !=
           FALSE;
}

bool SendVersionPing(const char16_t* addressText, const char16_t* payload)
{
    if (!addressText) return false;
    return SendVersionPing(ToUtf8(addressText).c_str(), ToUtf8(payload ? payload : u"").c_str());
}

void RemoveDatabaseRecord(const char* tableName, const char* password, uint32_t rowId)
{
    // Nothing is returned, so a caller cannot tell a request passed to the engine from one dropped
    // because there was none.
    if (CMultiplayerEngine* engine = Get()) engine->RemoveDatabaseRecord(tableName, password, rowId);
}

} // namespace CurrentEngine
