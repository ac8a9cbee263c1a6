// A connection-manager session whose client thread runs the test's work instead of the ladder:
// the engine is started toward a facilitator address nobody answers at, the user is player 1
// (host) of TitleID 5 / GameID 9 with a client object, and Run() executes a function on the
// client thread and waits for it.
#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>

#include "client/core/QPL_CLIENT.h"
#include "engine/multiplayer/CMultiplayerEngine.h"
#include "platform/raknet/BitStream.h"

namespace clientthread {

class Session {
public:
    // hostID: the current game's host; queued: a matchmaking game.
    explicit Session(int32_t hostID = 1, bool queued = false);
    ~Session();
    bool Started() const { return m_started; }
    void Run(const std::function<void()>& work);
    QPL_CLIENT& Client() { return *m_client; }
    // A packet as the engine would hand it over, from the facilitator or from a peer.
    static MultiplayerPacket FromFacilitator(const RakNet::BitStream& data);
    static MultiplayerPacket FromPeer(const RakNet::BitStream& data, const char* address, uint16_t port,
                                      const RakNet::RakNetGUID& guid);

private:
    std::unique_ptr<QPL_CLIENT> m_client;
    bool m_started = false;
};

// A time-stamped message with its id and the 32-bit fields.
RakNet::BitStream Message(uint8_t id, std::initializer_list<uint32_t> fields);

} // namespace clientthread
