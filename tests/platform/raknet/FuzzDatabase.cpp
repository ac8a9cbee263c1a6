// The lightweight database's message handling over any bytes: the input is a run of messages,
// each a sender byte (which of four systems, or a disconnect), a 16-bit length and the bytes,
// handed to a server holding two tables and to a client. Nothing may crash, and the server's
// tables keep their shape: a row has a cell per column and the system cells are 8 and 16 bytes.
#include <cstdint>
#include <cstdlib>
#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/raknet/LightweightDatabaseClient.h"
#include "platform/raknet/LightweightDatabaseServer.h"
#include "platform/raknet/MessageIdentifiers.h"

using namespace RakNet;
using DataStructures::Table;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LightweightDatabaseServer server;
    LightweightDatabaseClient client;
    Table* open = server.AddTable("Players", true, true, true, "", "", "", true, true, true, true, true);
    open->AddColumn("Name", Table::STRING);
    open->AddColumn("Score", Table::NUMERIC);
    open->AddColumn("Blob", Table::BINARY);
    Table* shared = server.AddTable("Shared", true, true, true, "q", "u", "r", false, false, false, false, false);
    shared->AddColumn("Name", Table::STRING);
    shared->AddRow(7)->cells[2].Set("x");

    size_t at = 0;
    while (at + 3 <= size) {
        const uint8_t who = data[at];
        const size_t length = std::min<size_t>(size_t(data[at + 1]) << 8 | data[at + 2], size - at - 3);
        at += 3;
        const SystemAddress sender(0x0100007Fu + (uint32_t(who & 3) << 24), uint16_t(1000 + (who & 3)));
        const RakNetGUID guid(who & 3, 1, 2, 3);
        if (who & 0x80) {
            server.OnClosedConnection(sender, guid, (who & 0x40) ? ConnectionCloseReason::ConnectionLost
                                                                 : ConnectionCloseReason::DisconnectionNotification);
            continue;
        }
        if (length == 0) continue;
        std::vector<unsigned char> bytes(data + at, data + at + length);
        at += length;
        Packet packet;
        packet.systemAddress = sender;
        packet.guid = guid;
        packet.systemIndex = (who & 0x40) ? UNASSIGNED_SYSTEM_INDEX : SystemIndex(who & 3);
        packet.data = bytes.data();
        packet.length = static_cast<uint32_t>(bytes.size());
        packet.bitSize = packet.length * 8;
        packet.deleteData = false;
        server.OnReceive(&packet);
        client.OnReceive(&packet);
        DatabaseQueryReply header;
        Table reply;
        LightweightDatabaseClient::ReadQueryReply(bytes.data(), bytes.size(), header, reply);
    }
    for (const char* name : {"Players", "Shared"}) {
        const Table* t = server.GetTable(name);
        for (const auto& [id, row] : t->GetRows()) {
            if (row.cells.size() != t->GetColumnCount()) abort();
            const Table::Cell& address = row.cells[t->ColumnIndex(SYSTEM_ADDRESS_COLUMN_NAME)];
            const Table::Cell& guid = row.cells[t->ColumnIndex(SYSTEM_GUID_COLUMN_NAME)];
            if ((!address.isEmpty && address.c.size() != 8) || (!guid.isEmpty && guid.c.size() != 16)) abort();
        }
    }
    return 0;
}
