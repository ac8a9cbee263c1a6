// The client object's way into the connection manager.
#include "client/multiplayer/ConnectionManager.h"

#include "client/multiplayer/QPLConnectionManager.h"

// Forwards each call to the one QPLConnectionManager instance and returns its answer unchanged, so
// the client object can start and steer the manager through free functions without knowing the
// class.
void SetConnectionManagerFacilitator(const std::string& address, uint32_t port)
{
    QPLConnectionManager::Instance().SetFacilitator(address, port);
}

bool IsConnectionManagerEngineRunning()
{
    return QPLConnectionManager::Instance().IsEngineRunning();
}

bool ConnectConnectionManagerToFacilitator()
{
    return QPLConnectionManager::Instance().ConnectToFacilitator();
}

int InitializeMultiplayerClient(int rejoin)
{
    return QPLConnectionManager::Instance().InitializeMultiplayerClient(rejoin);
}
