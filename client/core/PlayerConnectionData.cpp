// One entry of a player's connection list, its XML form and its exported structure.
#include "client/core/PlayerConnectionData.h"

#include "client/api/Norvask.h"
#include "client/core/ExportedFields.h"
#include "client/core/RecordXml.h"
#include "client/core/TextConversion.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/CXMLFileCreator.h"

// The local address plays no part: an entry with only LocalIP and LocalPort filled gives 0.
int32_t PlayerConnectionData::HasAddress() const
{
    return PlayerID != 0 && !IP.empty() && Port != 0 && !SystemGUID.empty();
}

// PlayerID and the status flags are left out, so entries of two different players can match, and
// two freshly reset entries do.
int32_t PlayerConnectionData::SameAddress(const PlayerConnectionData& other) const
{
    return LocalPort == other.LocalPort && Port == other.Port && IP == other.IP && LocalIP == other.LocalIP &&
           SystemGUID == other.SystemGUID;
}

// With 3 stored, a value of 2 leaves 3 but still clears IsPending and NATFailed; a value of 0
// clears only IsConnected and leaves both flags as they were.
void PlayerConnectionData::SetConnectionStatus(uint32_t value)
{
    if (value == 0) {
        IsConnected = 0;
        return;
    }
    if (value > IsConnected) IsConnected = value;
    IsPending = 0;
    NATFailed = 0;
}

void PlayerConnectionData::SetAddress(const char16_t* ip, int32_t port)
{
    // A string cannot be assigned from a null pointer, so null is turned into the empty text
    // first.
    IP = ip ? ip : u"";
    Port = port;
}

void PlayerConnectionData::SetLocalAddress(const char16_t* ip, int32_t port)
{
    LocalIP = ip ? ip : u"";
    LocalPort = port;
}

void PlayerConnectionData::SetSystemGUID(const char16_t* guid)
{
    SystemGUID = guid ? guid : u"";
}

void PlayerConnectionData::SetSystemGUIDUtf8(const char* guid)
{
    AssignUtf8CString(SystemGUID, guid);
}

// The order of the three state fields matters here. Each later one overrides the earlier: an
// element with IsConnected 2, IsPending 1 and NATFailed 1 ends with only NATFailed set.
void PlayerConnectionData::ReadFromBucket(const CPropertyBucket& bucket)
{
    auto text = [&](const char16_t* key) {
        std::u16string out;
        bucket.GetString(key, out);
        return out;
    };
    auto number = [&](const char16_t* key) { return records::ParseLong(text(key)); };
    auto truth = [&](const char16_t* key) { return records::ParseTruth(text(key)); };

    PlayerID = number(u"PlayerID");
    // The stored value takes part in the comparison, so reading into an entry already in use does
    // not lower its status to a smaller non-zero one.
    SetConnectionStatus(static_cast<uint32_t>(number(u"IsConnected")));
    IsInLobby = truth(u"IsInLobby");
    // Read after the status, because SetConnectionStatus clears IsPending for a non-zero value.
    IsPending = truth(u"IsPending");
    if (IsPending) {
        IsConnected = 0;
        NATFailed = 0;
    }
    NATFailed = truth(u"NATFailed");
    if (NATFailed) {
        IsPending = 0;
        IsConnected = 0;
    }
    IsRequired = truth(u"IsRequired");
    HasTriedDirectConnect = truth(u"HasTriedDirectConnect");
    HasTriedNAT = truth(u"HasTriedNAT");
    HasTriedProxyServer = truth(u"HasTriedProxyServer");
    Port = number(u"Port");
    IP = text(u"IP");
    LocalPort = number(u"LocalPort");
    LocalIP = text(u"LocalIP");
    SystemGUID = text(u"SystemGUID");
    SentPing = truth(u"SentPing");
    ReceivedPing = truth(u"ReceivedPing");
}

// The element names are the keys ReadFromBucket asks for; a name changed on one side only reads
// back as 0 or empty.
void PlayerConnectionData::WriteXml(CXMLFileCreator& writer) const
{
    pug::xml_node e = writer.AddElement(u"PlayerConnectionData", writer.GetRoot());
    writer.AddLongElement(e, u"PlayerID", PlayerID);
    writer.AddLongElement(e, u"IsConnected", static_cast<int32_t>(IsConnected));
    writer.AddBoolElement(e, u"IsInLobby", IsInLobby);
    writer.AddBoolElement(e, u"IsPending", IsPending);
    writer.AddBoolElement(e, u"NATFailed", NATFailed);
    writer.AddBoolElement(e, u"IsRequired", IsRequired);
    writer.AddBoolElement(e, u"HasTriedDirectConnect", HasTriedDirectConnect);
    writer.AddBoolElement(e, u"HasTriedNAT", HasTriedNAT);
    writer.AddBoolElement(e, u"HasTriedProxyServer", HasTriedProxyServer);
    writer.AddTextElement(e, u"IP", IP.c_str());
    writer.AddLongElement(e, u"Port", Port);
    writer.AddTextElement(e, u"LocalIP", LocalIP.c_str());
    writer.AddLongElement(e, u"LocalPort", LocalPort);
    writer.AddTextElement(e, u"SystemGUID", SystemGUID.c_str());
    writer.AddBoolElement(e, u"SentPing", SentPing);
    writer.AddBoolElement(e, u"ReceivedPing", ReceivedPing);
}

// The caller sets Size before the call, since it decides which fields are written; a field beyond
// it keeps its old content.
void PlayerConnectionData::ToConnectionDataEx(_QPL_PlayerConnectionDataExW* out) const
{
    if (!out) return;
    using S = _QPL_PlayerConnectionDataExW;
    const size_t limit = exported::Limit(out);
    if (BX_FIELD_FITS(S, PlayerID, limit)) out->PlayerID = static_cast<uint32_t>(PlayerID);
    // The pointer is overwritten without releasing what it held, and the new block then belongs to
    // the holder of the structure.
    if (BX_FIELD_FITS(S, IP, limit)) out->IP = exported::NewTextW(IP);
    if (BX_FIELD_FITS(S, Port, limit)) out->Port = static_cast<uint32_t>(Port);
    if (BX_FIELD_FITS(S, IsConnected, limit)) out->IsConnected = IsConnected;
    if (BX_FIELD_FITS(S, IsPending, limit)) out->IsPending = static_cast<uint32_t>(IsPending);
    if (BX_FIELD_FITS(S, NATFailed, limit)) out->NATFailed = static_cast<uint32_t>(NATFailed);
}
