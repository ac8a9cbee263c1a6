// A test double of the multiplayer engine: two processes joined by one loopback TCP connection.
// Engine packets and the test's own control frames travel on it, each as one length-prefixed
// frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"

class SocketEngine : public CMultiplayerEngine {
public:
    enum class Frame : uint8_t { Packet = 0, Control = 1 };

    // Takes the connected socket; `peerIsHost` is set on the guest (its only peer is the host).
    SocketEngine(int socket, bool peerIsHost);
    ~SocketEngine() override;

    BOOL IsConnectedToServer(BOOL includeInProgress) override;
    BOOL SendGameData(const void* data, uint32_t length, int orderingChannel, BOOL loopback, int priority) override;
    void SetPacketCallback(MultiplayerPacketCallback callback) override { m_callback = callback; }
    // Hands every complete packet frame received so far to the callback; control frames are kept
    // for TakeControl.
    void ProcessPackets() override;
    // Ends the session: nothing is sent or received any more (the socket closes with the engine).
    void Shutdown() override { m_open = false; }

    // Delivers a packet to this process's own callback, as the real engine does for connection
    // events.
    void DeliverLocal(const std::vector<uint8_t>& packet);
    bool SendControl(const std::string& text);
    // Waits (pumping packets, up to the bound) for the next control frame; false on time-out or
    // a closed connection.
    bool WaitControl(std::string& text, int boundMs, void (*betweenPolls)() = nullptr);

private:
    bool WriteFrame(Frame kind, const uint8_t* data, size_t size);
    bool ReadAvailable(int waitMs);

    int m_socket;
    bool m_peerIsHost;
    bool m_open = true;
    MultiplayerPacketCallback m_callback = nullptr;
    std::vector<uint8_t> m_inbox;
    std::vector<std::string> m_controls;
};

// Loopback helpers: a listening socket on 127.0.0.1 with a port the system chooses.
int ListenOnLoopback(uint16_t& port);
int AcceptOne(int listener, int boundMs);
int ConnectToLoopback(uint16_t port);

// The peer of a two-process test: this test program again, running only the test the filter
// names, with `portVariable` set to the port in its environment; -1 when it could not start.
int SpawnSelfAsPeer(const char* gtestFilter, const char* portVariable, uint16_t port);
// Waits up to boundMs for the peer to end (killing it then); true with its exit status 0.
bool PeerEndedCleanly(int child, int boundMs, std::string& why);
