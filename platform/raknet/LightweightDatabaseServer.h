// The lightweight database's server plugin: named tables that connected systems query, and
// whose rows they add, update and remove, each table with its own rights and passwords.
//
// Rows are owned: the server binds a row to the connection that created it and fills the
// "__SystemAddress" and "__SystemGuid" cells from that connection, whatever the client sent.
// With "only update own rows" no other system may change or remove it; with "remove row on
// disconnect" it goes when its connection ends. Passwords compare byte for byte. Only systems
// connected to the server are heard; the identifiers of the answers are in
// LightweightDatabaseCommon.h.
#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "platform/raknet/LightweightDatabaseCommon.h"
#include "platform/raknet/PluginInterface.h"
#include "platform/raknet/Table.h"

namespace RakNet {

class BitStream;

class LightweightDatabaseServer : public PluginInterface {
public:
    LightweightDatabaseServer() = default;
    LightweightDatabaseServer(const LightweightDatabaseServer&) = delete;
    LightweightDatabaseServer& operator=(const LightweightDatabaseServer&) = delete;

    // A new table holding the two system columns; the caller adds its own. Null when the name
    // is empty, longer than DATABASE_MAX_TABLE_NAME_LENGTH or taken. Null passwords are empty.
    DataStructures::Table* AddTable(const char* tableName, bool allowRemoteQuery, bool allowRemoteUpdate,
                                    bool allowRemoteRemove, const char* queryPassword, const char* updatePassword,
                                    const char* removePassword, bool oneRowPerSystemAddress, bool onlyUpdateOwnRows,
                                    bool removeRowOnPingFailure, bool removeRowOnDisconnect, bool autogenerateRowIDs);
    // The table by name, or null. The pointer stays valid until the table is removed. While the
    // peer runs, its network thread changes tables too: hold LockTables around any use of it.
    DataStructures::Table* GetTable(const char* tableName);
    void LockTables() { m_mutex.lock(); }
    void UnlockTables() { m_mutex.unlock(); }
    bool RemoveTable(const char* tableName);
    void Clear();
    unsigned GetTableCount();

    // The system address cell's bytes: IPv4 in network order, port little-endian, 2 zero bytes.
    static void EncodeSystemAddress(const SystemAddress& address, unsigned char out[8]);
    // The GUID cell's bytes: four 32-bit words, little-endian.
    static void EncodeSystemGuid(const RakNetGUID& guid, unsigned char out[16]);

    PluginReceiveResult OnReceive(Packet* packet) override;
    void OnClosedConnection(const SystemAddress& address, const RakNetGUID& guid,
                            ConnectionCloseReason reason) override;

private:
    struct Owner {
        SystemAddress address;
        RakNetGUID guid;
    };
    struct DatabaseTable {
        std::string name;
        DataStructures::Table table;
        bool allowRemoteQuery = true, allowRemoteUpdate = true, allowRemoteRemove = true;
        std::string queryPassword, updatePassword, removePassword;
        bool oneRowPerSystemAddress = true, onlyUpdateOwnRows = true, removeRowOnPingFailure = true,
             removeRowOnDisconnect = true, autogenerateRowIDs = true;
        std::map<unsigned, Owner> owners;        // rows a remote system created
    };

    DatabaseTable* Find(const std::string& name);
    void HandleQuery(Packet* packet, BitStream& in);
    void HandleUpdate(Packet* packet, BitStream& in);
    void HandleRemove(Packet* packet, BitStream& in);
    void Answer(const Packet* packet, const BitStream& answer);
    void AnswerTable(const Packet* packet, unsigned char id, const std::string& table);
    void AnswerRequest(const Packet* packet, unsigned char id, unsigned char request, const std::string& table);
    void AnswerRow(const Packet* packet, const std::string& table, unsigned rowId);
    static void PruneOwners(DatabaseTable& table);
    void WriteSystemCells(DatabaseTable& table, unsigned rowId, const Owner& owner);

    std::recursive_mutex m_mutex;     // the tables, between the network thread and callers
    std::map<std::string, std::unique_ptr<DatabaseTable>> m_tables;
};

} // namespace RakNet
