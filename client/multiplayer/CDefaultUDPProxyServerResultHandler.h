// The library's answer to a proxy server's login results: one line each.
#pragma once

#include "platform/raknet/UDPProxyServer.h"

class CDefaultUDPProxyServerResultHandler : public RakNet::UDPProxyServerResultHandler {
public:
    void OnLoginSuccess(const std::string& password, RakNet::UDPProxyServer* plugin) override;
    void OnAlreadyLoggedIn(const std::string& password, RakNet::UDPProxyServer* plugin) override;
    void OnNoPasswordSet(const std::string& password, RakNet::UDPProxyServer* plugin) override;
    void OnWrongPassword(const std::string& password, RakNet::UDPProxyServer* plugin) override;
};
