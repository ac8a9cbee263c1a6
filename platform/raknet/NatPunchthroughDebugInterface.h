// Where NAT punchthrough's debug lines go: an interface the client calls for each step it takes,
// and a version that prints them.
#pragma once

namespace RakNet {

class NatPunchthroughDebugInterface {
public:
    virtual ~NatPunchthroughDebugInterface() = default;
    // One line, without line end; called on the peer's network thread or the caller of OpenNAT.
    virtual void OnClientMessage(const char* message) = 0;
};

class NatPunchthroughDebugInterface_Printf : public NatPunchthroughDebugInterface {
public:
    void OnClientMessage(const char* message) override;
};

} // namespace RakNet
