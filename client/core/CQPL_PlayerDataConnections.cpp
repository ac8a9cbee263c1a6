// The player record's connection list: look-ups, the state rules, the derived ID lists and
// the list's XML text.
#include "client/core/CQPL_PlayerData.h"

#include <algorithm>

#include "client/core/RecordXml.h"
#include "client/core/TextConversion.h"
#include "engine/foundation/CPropertyBucket.h"
#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/XmlNodeText.h"

namespace {

// What a failed look-up answers: one per thread, reset every time, so what one caller wrote
// into it is never seen by the next.
PlayerConnectionData& EmptyEntry()
{
    // The static lifetime keeps the returned reference valid after the call. Two failed look-ups
    // on one thread return the same object, so the second wipes whatever was written through the
    // first.
    thread_local PlayerConnectionData empty;
    empty.Reset();
    return empty;
}

void AppendId(std::u16string& list, int32_t id)
{
    // The comma goes in front of an id when the list already holds one, so 12 and then 7 give
    // "12,7" with no trailing comma.
    if (!list.empty()) list += u',';
    // "%lu" of the 32-bit id.
    std::string digits = std::to_string(static_cast<uint32_t>(id));
    // The digits are ASCII, so copying them char by char into the UTF-16 text is a complete
    // conversion. The id is printed as unsigned: -1 would appear as 4294967295.
    list.append(digits.begin(), digits.end());
}

} // namespace

// Shared scan behind the Find methods. A plain function pointer cannot carry captures, so the key
// travels as an untyped pointer and each caller's lambda casts it back to the type it passed in.
// The first match in list order wins. The result refers into the vector, so adding or removing
// entries can invalidate it.
PlayerConnectionData& CQPL_PlayerData::FirstConnection(bool (*match)(const PlayerConnectionData&, const void*),
                                                       const void* key)
{
    for (PlayerConnectionData& c : m_connections)
        if (match(c, key)) return c;
    return EmptyEntry();
}

PlayerConnectionData& CQPL_PlayerData::FindConnection(int32_t playerID)
{
    // The key is the address of the parameter, which lives as long as the scan. A change made
    // through the returned entry does not reach the ID lists or the XML text by itself;
    // SetConnectionState updates them as well.
    return FirstConnection([](const PlayerConnectionData& c, const void* k) { return c.PlayerID == *static_cast<const int32_t*>(k); },
                           &playerID);
}

PlayerConnectionData& CQPL_PlayerData::FindConnectionByAddress(const char16_t* ip, int32_t port)
{
    // A null address is searched as empty text, so it can match an entry whose IP is empty and
    // whose port agrees.
    struct Key {
        std::u16string ip;
        int32_t port;
    } key{ip ? ip : u"", port};
    return FirstConnection(
        [](const PlayerConnectionData& c, const void* k) {
            const Key& key = *static_cast<const Key*>(k);
            return c.Port == key.port && c.IP == key.ip;
        },
        &key);
}

PlayerConnectionData& CQPL_PlayerData::FindConnectionBySystemGUID(const char16_t* guid)
{
    // A null GUID becomes an empty key and then finds the first entry that has no GUID, not the
    // empty entry, if the list has such an entry.
    const std::u16string key = guid ? guid : u"";
    return FirstConnection(
        [](const PlayerConnectionData& c, const void* k) { return c.SystemGUID == *static_cast<const std::u16string*>(k); },
        &key);
}

PlayerConnectionData& CQPL_PlayerData::GetConnectionAt(uint32_t index)
{
    if (index < m_connections.size()) return m_connections[index];
    return EmptyEntry();
}

// Reads the entries themselves, not m_connectedPlayerIDs, so it also sees a flag changed through a
// Find reference. An unknown player counts as not connected.
int32_t CQPL_PlayerData::IsPlayerConnected(int32_t playerID) const
{
    for (const PlayerConnectionData& c : m_connections)
        if (c.PlayerID == playerID) return c.IsConnected != 0;
    return 0;
}

int32_t CQPL_PlayerData::IsPlayerPending(int32_t playerID) const
{
    for (const PlayerConnectionData& c : m_connections)
        if (c.PlayerID == playerID) return c.IsPending != 0;
    return 0;
}

int32_t CQPL_PlayerData::HasPlayerNATFailed(int32_t playerID) const
{
    for (const PlayerConnectionData& c : m_connections)
        if (c.PlayerID == playerID) return c.NATFailed != 0;
    return 0;
}

uint32_t CQPL_PlayerData::CountConnectedPlayers() const
{
    return static_cast<uint32_t>(
        std::count_if(m_connections.begin(), m_connections.end(), [](const PlayerConnectionData& c) { return c.IsConnected != 0; }));
}

// Derives both texts afresh from the entries, in list order. An entry with both flags goes into
// both lists, one with neither into none: 12 connected and 7 connected and pending give "12,7" and
// "7".
void CQPL_PlayerData::RebuildConnectionIDLists()
{
    m_connectedPlayerIDs.clear();
    m_pendingPlayerIDs.clear();
    for (const PlayerConnectionData& c : m_connections) {
        if (c.IsConnected) AppendId(m_connectedPlayerIDs, c.PlayerID);
        if (c.IsPending) AppendId(m_pendingPlayerIDs, c.PlayerID);
    }
}

void CQPL_PlayerData::AddOrUpdateConnection(const PlayerConnectionData& entry)
{
    // An entry for the record's own player is dropped silently. PlayerID starts at 0, so a record
    // without an id also refuses an entry with id 0.
    if (entry.PlayerID == PlayerID) return;
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [&](const PlayerConnectionData& c) { return c.PlayerID == entry.PlayerID; });
    // A known player's entry is replaced whole and in place. The order of the list stays, and the
    // size limit below does not apply because nothing grows.
    if (it != m_connections.end()) {
        *it = entry;
    } else {
        // LoadConnectionDataXml stops at the same limit, so a list grown here is not cut when its
        // text is read back.
        if (m_connections.size() >= records::kMaxConnectionEntries) {
            TimeStampedDebugMessage("Connection list full (%zu entries), player %d not added (CONNECTION ACTIVITY)",
                                    records::kMaxConnectionEntries, entry.PlayerID);
            return;
        }
        m_connections.push_back(entry);
    }
    // Both derived forms are refreshed after the entries change; leaving one out would let its
    // getter answer with the state before the call.
    WriteConnectionDataXml();
    RebuildConnectionIDLists();
}

void CQPL_PlayerData::RemoveConnection(int32_t playerID)
{
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [&](const PlayerConnectionData& c) { return c.PlayerID == playerID; });
    if (it == m_connections.end()) return;
    m_connections.erase(it);
    WriteConnectionDataXml();
    RebuildConnectionIDLists();
}

void CQPL_PlayerData::SetConnectionState(int32_t playerID, uint32_t value)
{
    auto it = std::find_if(m_connections.begin(), m_connections.end(),
                           [&](const PlayerConnectionData& c) { return c.PlayerID == playerID; });
    if (it == m_connections.end()) return;
    // SetConnectionStatus decides what the value does to the entry's flags. The ID lists are built
    // from those flags, so they can be refreshed only afterwards.
    it->SetConnectionStatus(value);
    WriteConnectionDataXml();
    RebuildConnectionIDLists();
}

// RebuildConnectionIDLists puts an entry that is neither connected nor pending into no list, so
// removing such entries leaves the ID lists as they are and only the XML text has to follow.
void CQPL_PlayerData::RemoveIdleConnections()
{
    if (m_connections.empty()) return;
    std::erase_if(m_connections, [](const PlayerConnectionData& c) { return c.IsConnected == 0 && c.IsPending == 0; });
    WriteConnectionDataXml();
}

void CQPL_PlayerData::RemovePendingConnections()
{
    m_pendingPlayerIDs.clear();
    std::erase_if(m_connections, [](const PlayerConnectionData& c) { return c.IsPending == 1; });
    WriteConnectionDataXml();
}

void CQPL_PlayerData::RemoveNATFailedConnections()
{
    std::erase_if(m_connections, [](const PlayerConnectionData& c) { return c.NATFailed == 1; });
    WriteConnectionDataXml();
}

void CQPL_PlayerData::ReplaceConnections(const std::vector<PlayerConnectionData>& source)
{
    // Passing the record's own list skips the copy but still rebuilds both derived forms. Entries
    // are taken as they come, the record's own player included.
    if (&source != &m_connections) m_connections = source;
    WriteConnectionDataXml();
    RebuildConnectionIDLists();
}

// An empty list has empty derived texts, so they are cleared directly instead of being rebuilt.
void CQPL_PlayerData::ClearConnections()
{
    m_connections.clear();
    m_connectedPlayerIDs.clear();
    m_pendingPlayerIDs.clear();
    m_connectionDataXml.clear();
}

// Does nothing when the list has no entry for the record's own player. AddOrUpdateConnection
// refuses such an entry, but ReplaceConnections and LoadConnectionDataXml can bring one in.
void CQPL_PlayerData::MarkSelfInLobby()
{
    for (PlayerConnectionData& c : m_connections)
        if (c.PlayerID == PlayerID) {
            c.IsInLobby = 1;
            return;
        }
}

void CQPL_PlayerData::WriteConnectionDataXml()
{
    m_connectionDataXml.clear();
    // No entries means no text at all, not a bare root element; LoadConnectionDataXml returns
    // early on that empty text.
    if (m_connections.empty()) return;
    CXMLFileCreator writer(u"PlayerConnectionDataList", u"utf-8", false);
    for (const PlayerConnectionData& c : m_connections) c.WriteXml(writer);
    writer.WriteToString(m_connectionDataXml);
}

// Text that does not parse or holds no entry leaves the present entries alone, yet the ID lists
// are still rebuilt from them at the end. Empty text returns before that.
void CQPL_PlayerData::LoadConnectionDataXml()
{
    if (m_connectionDataXml.empty()) return;
    pug::xml_parser document;
    if (records::ParseDocument(m_connectionDataXml, document, u"LoadConnectionDataXml")) {
        bool cut = false;
        const std::vector<pug::xml_node> elements =
            records::FindElements(document.document(), "PlayerConnectionData", records::kMaxConnectionEntries, &cut);
        if (cut)
            TimeStampedDebugMessage("Connection data holds more than %zu entries, the rest ignored (CONNECTION ACTIVITY)",
                                    records::kMaxConnectionEntries);
        if (!elements.empty()) {
            // The list takes the length of the XML: surplus entries are dropped and new ones start
            // default-constructed. SetConnectionDataXmlUtf8 clears the list first, so on that path
            // every element is read into a new entry.
            m_connections.resize(elements.size());
            CPropertyBucket bucket;
            for (size_t i = 0; i < elements.size(); ++i) {
                records::BuildBucket(elements[i], bucket);
                m_connections[i].ReadFromBucket(bucket);
            }
        }
    }
    RebuildConnectionIDLists();
}

void CQPL_PlayerData::SetConnectionDataXmlUtf8(const char* text)
{
    // The old entries go before the conversion is tried, so after a failure the record holds
    // neither entries nor text, not old entries beside a rejected text.
    ClearConnections();
    if (!Utf8CStringToWString(text, m_connectionDataXml)) {
        TimeStampedDebugMessage("SetConnectionDataXmlUtf8: connection data is not UTF-8, ignored (CONNECTION ACTIVITY)");
        m_connectionDataXml.clear();
        return;
    }
    LoadConnectionDataXml();
}
