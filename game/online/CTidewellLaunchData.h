// The launch data of the online services: the login, the game to join and the test server
// given on the command line, read when the online screens start.
#pragma once

#include <cstdint>
#include <string>

class CTidewellLaunchData {
public:
    virtual ~CTidewellLaunchData();

    // Stores user name and password (null or empty clears), then the host address.
    void SetLoginAndHost(const char* userName, const char* password, const char* hostAddress);
    // "host[:port]": the port after the first ':' replaces the default 6112 (a port that is not
    // a number from 1 to 65535 leaves the port as it was); a non-empty text sets the multiplayer
    // flag.
    void SetHostAddress(const char* text);
    void SetGamePassword(const char* text);
    // The game document of the game to join (null or empty clears): the join falls back on it
    // when the service's game information cannot be read.
    void SetGameData(const char* text);
    // The port is kept only with a non-empty address; 0 means the engine's default server port.
    void SetTestServer(const char* address, int32_t port);
    void SetMultiplayer(int32_t on);
    void SetLobby(int32_t on);
    void SetGameId(int32_t id);
    void SetLan(int32_t on);
    void SetDebug(int32_t on);

    bool HasCredentials() const { return !m_userName.empty() && !m_password.empty(); }
    bool HasHostAddress() const { return !m_hostAddress.empty(); }
    const std::string& GetUserName() const { return m_userName; }
    // Never logged or written anywhere.
    const std::string& GetPassword() const { return m_password; }
    const std::string& GetHostAddress() const { return m_hostAddress; }
    const std::string& GetGamePassword() const { return m_gamePassword; }
    const std::string& GetGameData() const { return m_gameData; }
    const std::string& GetTestServerAddress() const { return m_testServerAddress; }
    int32_t GetPort() const { return m_port; }
    int32_t GetGameId() const { return m_gameId; }
    int32_t GetMultiplayer() const { return m_multiplayer; }
    int32_t GetDebug() const { return m_debug; }
    int32_t GetLan() const { return m_lan; }
    int32_t GetLobby() const { return m_lobby; }
    int32_t GetTestServerPort() const { return m_testServerPort; }

protected:
    std::string m_userName, m_password, m_hostAddress, m_gamePassword, m_gameData;
    int32_t m_port = 6112;
    int32_t m_gameId = 0;
    int32_t m_multiplayer = 0, m_debug = 0, m_lan = 0, m_lobby = 0;
    std::string m_testServerAddress;
    int32_t m_testServerPort = 0;
};

// The one launch data record.
CTidewellLaunchData* GetTidewellLaunchData();
