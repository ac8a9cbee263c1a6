// What the shell's controller, its root-window rules and its processes ask of windows that are
// built above it (the main screen, the lobby, the map display, the chat balloons, the message box,
// the candidate set-up and ladder panels). The program fills in the entries once it has made its
// windows; an empty entry answers as if the window did not exist, which is what the shell meets
// before the windows are made and after they are gone.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

class CJoinGameDataHelper;

struct ShellWindowLink {
    // The main screen: whether it exists and whether it is shown; its chat entry's keyboard focus;
    // its chat box (hidden or not, and toggled: 1 closes it, -1 opens or closes it); an event
    // handed to it (its answer); the state panel of a state brought up with the screen; the map
    // mode shown with its view button; the state it has selected (-1: none).
    bool (*mainScreenExists)() = nullptr;
    bool (*mainScreenShown)() = nullptr;
    bool (*mainChatEntryHasFocus)() = nullptr;
    bool (*mainChatBoxHidden)() = nullptr;
    void (*toggleMainChatBox)(int32_t close) = nullptr;
    intptr_t (*sendToMainScreen)(uint32_t eventWord, uintptr_t first, intptr_t second) = nullptr;
    void (*showStatePanel)(int32_t state) = nullptr;
    void (*showMainMapMode)(uint32_t mode) = nullptr;
    int32_t (*mainSelectedState)() = nullptr;

    // The lobby: whether it exists and whether it is shown; whether it hosts a LAN server, and
    // its question whether to shut that server down; the connection it asked for made; a listed
    // game's ping reply and a server's answer (with the time they came); the online listing's rows.
    bool (*lobbyExists)() = nullptr;
    bool (*lobbyShown)() = nullptr;
    bool (*lobbyHostsLANServer)() = nullptr;
    void (*promptLANServerShutdown)() = nullptr;
    void (*lobbyConnected)() = nullptr;
    void (*updateLobbyPing)(const char* address, uint32_t time) = nullptr;
    void (*rememberLobbyServer)(const char* address, uint32_t time) = nullptr;
    void (*refreshLobbyRows)(std::vector<std::unique_ptr<CJoinGameDataHelper>> rows) = nullptr;

    // The map display selects the state (with its click sound when asked).
    void (*selectMapState)(int32_t state, bool sound) = nullptr;
    // The other side's chat line in the balloon of its side.
    void (*showReceivedChat)(int32_t side, const char* text) = nullptr;
    // The message box queues a box: its text, its caption, its buttons (kMessageBoxOk,
    // kMessageBoxYesNo) and the command and value its answer sends back.
    void (*queueMessageBox)(const char* text, const char* caption, uint32_t buttons, uint32_t command,
                            uint32_t value) = nullptr;
    // The candidate set-up window checks the candidates it offers; the ladder panel's existence
    // and the refresh of its ladder.
    void (*checkCandidateSetup)() = nullptr;
    bool (*ladderSetupExists)() = nullptr;
    void (*refreshLadder)() = nullptr;
};

// The message box's button sets.
constexpr uint32_t kMessageBoxOk = 0;
constexpr uint32_t kMessageBoxYesNo = 4;

// The one table of the program (main thread only).
ShellWindowLink& GetShellWindowLink();

// The entries' answers, false when the entry is empty.
bool HasMainScreen();
bool IsMainScreenShown();
bool HasLobby();
bool IsLobbyShown();
// The entries' calls, doing nothing when the entry is empty.
void SelectStateOnMap(int32_t state, bool sound);
void ShowChatLine(int32_t side, const char* text);
void QueueMessageBox(const char* text, const char* caption, uint32_t buttons, uint32_t command, uint32_t value);
