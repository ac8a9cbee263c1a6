// The NAT facilitator: the library's engine as database server of the players' NAT table, with
// NAT punchthrough, the version ping's answer, and the game notices relayed to the other
// players of the same title and game.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <memory>
#include <string>

#include "engine/multiplayer/CMultiplayerEngine.h"

class NatFacilitator : public IMPPacketHelper {
public:
    // Who a connection is, as its row in the NAT table said.
    struct Identity {
        uint32_t titleID = 0;
        uint32_t gameID = 0;
        uint32_t playerID = 0;
        bool ended = false;   // it sent its quit, cancel or start notice: its drop says nothing
    };

    // version: what a version ping must carry to be answered with the free connections.
    NatFacilitator(const std::u16string& version, uint32_t maximumConnections);
    ~NatFacilitator() override;
    NatFacilitator(const NatFacilitator&) = delete;
    NatFacilitator& operator=(const NatFacilitator&) = delete;

    // Listens on the port (0: one the system chooses) and creates the table; false on failure.
    bool Start(uint16_t port);
    void Stop();
    uint16_t GetPort() const;
    // One packet pass of the engine.
    void Pump();

    void HandleEnginePacket(RakNet::Packet* packet) override;
    // The reader behind HandleEnginePacket (also what the fuzz target drives): true when handled.
    bool HandlePacket(const uint8_t* data, size_t length, const RakNet::SystemAddress& sender);

    CMultiplayerEngine& Engine() { return *m_engine; }
    // Free connections: the maximum less the systems connected now.
    uint32_t GetFreeConnections() const;
    const std::map<RakNet::SystemAddress, Identity>& Identities() const { return m_identities; }

private:
    void RefreshIdentities();
    void AnswerVersionPing(const uint8_t* payload, size_t length, const RakNet::SystemAddress& sender);
    void RelayToGame(const uint8_t* data, size_t length, const RakNet::SystemAddress& sender, uint32_t titleID,
                     uint32_t gameID);
    void OnConnectionDropped(const RakNet::SystemAddress& sender);

    std::unique_ptr<CMultiplayerEngine> m_engine;
    std::string m_version;
    uint32_t m_maximumConnections;
    std::map<RakNet::SystemAddress, Identity> m_identities;
};
