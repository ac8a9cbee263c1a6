// What the login window asks of the rest of the program: the launch data, the online bridge, the
// preferences, the game controller and the shell. The program fills these in when it makes the
// window; a hook left empty counts as "nothing there" (no bridge, no credentials, offline).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

struct LoginServices {
    // The launch data's user name and password, when it holds both.
    std::function<bool(std::string& user, std::string& password)> launchCredentials;
    // Both texts into the launch data (the bridge's later logins read them there).
    std::function<void(const std::string& user, const std::string& password)> storeLaunchCredentials;
    // The login remembered on this machine, when there is one.
    std::function<bool(std::string& user, std::string& password)> rememberedLogin;
    std::function<bool()> updateRequired;
    std::function<bool()> hasBridge;
    // The bridge's credentials set, then its login; true when the service admitted the player.
    std::function<bool(const std::string& user, const std::string& password)> bridgeLogin;
    std::function<std::string()> bridgePlayerName;
    // The preference "SetupOptions" / "PlayerName".
    std::function<std::string()> playerName;
    std::function<void(const std::string& name)> setPlayerName;
    // A message box of the string table (title key, text key).
    std::function<void(const char* table, const char* title, const char* text)> messageBox;
    std::function<bool()> iconOnlyMode;
    // The launch data's local-network flag (the -LAN switch): offers network play without the service.
    std::function<bool()> localNetworkOffered;
    std::function<void(int32_t kind, int32_t option)> queuePopup;
    std::function<void()> hideGameWindows;
    std::function<bool()> online;
    std::function<void(bool on)> setOnline;
    // The first candidate block's name in the world-setup record.
    std::function<void(const std::string& name)> setSetupPlayerName;
    std::function<void()> returnToLobby;
    // Joining a private game: online through the service with the typed password (the bridge's
    // credentials from the launch data); on a local network with the connection request.
    std::function<bool()> canJoinOnline;   // online flag, launch-data credentials and a bridge
    std::function<void(const std::string& password)> joinOnline;
    std::function<void(const std::string& host, const std::string& password)> joinLocal;
    // Hosting with a password.
    std::function<std::string()> setupGameName;
    std::function<std::string()> gamePassword;
    std::function<void(const std::string& password)> setGamePassword;
    std::function<bool()> bridgeHosting;
    std::function<void()> cancelHostedGame;
    std::function<void()> applyHostOverride;   // the launch data's test-server address, when set
    std::function<int32_t()> networkMode;
    std::function<bool()> hostOnlineGame;       // with the world-setup record
    std::function<void()> clearGameRoom;
    std::function<void()> openGameRoom;         // the room opened and a guitar pluck played
    // The service's create-account page (a setting) and the platform's opener: false when the
    // page could not be opened (the opener logs why).
    std::function<std::string()> createAccountUrl;
    std::function<bool(const std::string& url)> openUrl;
};
