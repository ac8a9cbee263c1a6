// The lobby window of network games (declared here for the game controller; the window itself is
// built with the online play).
#pragma once

#include <memory>
#include <vector>

class CJoinGameDataHelper;

class CLobbyWnd {
public:
    // Whether the window is shown.
    bool IsShown() const;
    // Whether the window holds a running local-network server.
    bool IsHostingLANServer() const;
    // A connection of a local-network game joined through the lobby was established.
    void OnConnectionEstablished();
    // Offers to shut the local-network server down (box "LANServerPromptTitle" /
    // "LANServerShutdownPromptText" of table "LobbyWnd", commands 1548 and 1549).
    void PromptLANServerShutdown();
    // The online listing's rows replace the game list (the window takes them).
    void RefreshRows(std::vector<std::unique_ptr<CJoinGameDataHelper>> rows);
};

// The lobby window when it exists, else null.
CLobbyWnd* FindLobbyWnd();
