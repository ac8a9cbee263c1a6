// A third program on the players' network that is not in their match: an engine of its own (no
// game, no screens) that asks the host to connect with a wrong password, joins the host's full
// room with the right one, and sends whole packets to both players on that connection and out of
// band. It hears and tells steps through the referee's pipes, as the players do.
#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "tests/game/online/match/StepPipe.h"

class CMultiplayerEngine;

namespace match {

// The seeds of a fuzz folder that are whole engine packets (their first byte's bit 2), each
// without that first byte, in the order of their file names.
std::vector<std::vector<uint8_t>> PacketSeeds(const std::filesystem::path& folder);

class StrangerPeer {
public:
    StrangerPeer();
    ~StrangerPeer();
    StrangerPeer(const StrangerPeer&) = delete;
    StrangerPeer& operator=(const StrangerPeer&) = delete;

    void Tell(const std::string& step) { m_pipe.Tell(step); }
    // Waits for the players' step (false when it never came or the pipe closed).
    bool Await(const std::string& step, std::chrono::seconds bound);
    // The value of a step "<key>=<value>" (empty when it never came).
    std::string AwaitValue(const std::string& key, std::chrono::seconds bound);

    // From the own port, asks the host for a connection with the password; whether the host
    // refused the password.
    bool AskWithPassword(const std::string& host, uint16_t hostPort, uint16_t ownPort, const std::string& password);

    struct Join {
        bool accepted = false;   // the host's engine took the connection
        bool closed = false;     // and then closed it
        int sent = 0;            // packets sent on it meanwhile
    };
    // From the own port, connects to the host with the password and once accepted sends the
    // packets on the connection; waits until the host closes it.
    Join JoinWith(const std::string& host, uint16_t hostPort, uint16_t ownPort, const std::string& password,
                  const std::vector<std::vector<uint8_t>>& packets);

    struct OutOfBand {
        int sent = 0;            // packets that went
        int pingsAnswered = 0;   // average-ping replies that came back
    };
    // From the own port, each packet out of band to the address ("ip:port"); then waits until
    // each average-ping request among them was answered, or a while when one is not.
    OutOfBand SendOutOfBand(const std::string& address, uint16_t ownPort, const std::vector<std::vector<uint8_t>>& packets);

private:
    bool StartEngine(uint16_t ownPort, const std::string& host, uint16_t hostPort, const std::string& password);
    void StopEngine();
    // Runs the engine's packet passes until the condition holds or the bound passed.
    template <typename Done>
    bool Pump(Done done, std::chrono::seconds bound);

    std::unique_ptr<CMultiplayerEngine> m_engine;
    StepPipe m_pipe;
};

}  // namespace match
