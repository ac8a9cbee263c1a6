// The LAN lobby's engine and its lobby records.
#include "engine/multiplayer/LANMultiplayerEngineHolder.h"

#include <atomic>
#include <new>
#include <string>

#include "engine/multiplayer/CJoinGameDataHelper.h"
#include "engine/foundation/DebugLog.h"

namespace {
// Runs the LAN lobby's engine as a database server with one table and answers its incoming
// messages. The constructor configures the engine, adds the table and only then publishes the
// pointer here. The data callback is a plain function without a context argument, so it finds its
// engine through this atomic. The destructor takes the pointer out before it shuts the engine
// down, so a callback that starts after that sees null and returns 0.
std::atomic<CMultiplayerEngine*> g_lanEngine{nullptr};
}

const char* GetGameDataTableName() { return "BXGameDataTable"; }

CMultiplayerEngine* GetRegisteredLANEngine() { return g_lanEngine.load(); }

LANMultiplayerEngineHolder::LANMultiplayerEngineHolder()
{
    m_engine.reset(new (std::nothrow) CMultiplayerEngine());
    // After a failed allocation the holder stays without an engine: GetEngine() returns null and
    // nothing is registered.
    if (!m_engine) return;
    m_engine->SetName("LANMultiplayerEngine");
    m_engine->SetDataCallback(&OnLANEngineData);
    m_engine->EnableNetworkThread(0);
    m_engine->StartAsDatabaseServer(10);
    m_description.Release();
    CJoinGameDataHelper columns;
    DescribeGameDataTable(m_description, GetGameDataTableName(), columns.GetColumnCount(), columns.GetColumnNames(),
                          columns.GetColumnTypes());
    m_engine->AddDatabaseTable(m_description);
    g_lanEngine = m_engine.get();
}

LANMultiplayerEngineHolder::~LANMultiplayerEngineHolder()
{
    m_description.Release();
    if (!m_engine) return;
    CMultiplayerEngine* expected = m_engine.get();
    // Clears the slot only while it still holds this engine, so destroying an older holder does
    // not unregister a newer one.
    g_lanEngine.compare_exchange_strong(expected, nullptr);
    m_engine->Shutdown(TRUE);
    m_engine.reset();
}

int OnLANEngineData(int32_t /*systemIndex*/, BOOL timestamped, uint8_t /*identifier*/, const uint8_t* data,
                    uint32_t length)
{
    CMultiplayerEngine* engine = g_lanEngine.load();
    if (!engine) return 0;
    if (!data || length == 0) return 1;
    RakNet::BitStream in(data, length, false);
    // The identifier of a time-stamped message stands behind the 9-byte header, so the header is
    // skipped first.
    if (timestamped && !in.IgnoreBytes(kEngineTimestampSize)) return 1;
    uint8_t id = 0;
    if (!in.Read(id)) return 1;
    if (id == MP_MSG_GENERIC_LOBBY_MSG) {
        uint32_t count = 0;
        if (in.Read(count) && count <= in.GetNumberOfUnreadBits() / 8) in.IgnoreBytes(count);
        return 1;
    }
    if (id != MP_MSG_LOBBY_CHAT_MSG) return 1;
    std::string bytes;
    uint32_t characters = 0;
    // The raw form keeps the bytes in the width they arrived in, and the character count tells
    // 8-bit text from UTF-16.
    if (!ReadEngineStringRaw(in, bytes, characters)) {
        TimeStampedDebugMessage("%s: malformed MP_MSG_LOBBY_CHAT_MSG dropped", engine->GetLogName());
        return 1;
    }
    // Only the listening engine passes chat on: with clients relaying too, a line would travel
    // back and forth for ever. Its copy goes to every system, the line's origin included.
    if (engine->IsListening() && !bytes.empty()) engine->SendLobbyChat(bytes.data(), characters);
    return 1;
}
