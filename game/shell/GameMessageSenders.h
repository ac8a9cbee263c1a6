// The game-message senders: one per record size and scope. In single player a heap copy of
// the record goes to the main window as window message 1524 (wParam 0: the receiver frees it
// with FreeGameMessage); in a match the record goes to the peers through the multiplayer
// engine, and the host also posts itself a copy, because the host applies its own records.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/win32/WinTypes.h"

class CMultiplayerEngine;

// What the senders need to know of the running game; the game controller registers itself.
class IGameMessageRoute {
public:
    virtual ~IGameMessageRoute() = default;
    virtual bool IsMultiplayer() const = 0;
    virtual bool IsHost() const = 0;                              // only together with IsMultiplayer
    virtual CMultiplayerEngine* GetMultiplayerEngine() const = 0;   // null when there is none
    virtual HWND GetMainWindowHandle() const = 0;
};

// The route in use (null: every sender sends nothing and answers 0). Senders may run on any
// thread; the route must outlive its registration.
void SetGameMessageRoute(IGameMessageRoute* route);
IGameMessageRoute* GetGameMessageRoute();

enum class GameMessageScope { Any, Host };

constexpr int kAnyScopeChannel = 4;
constexpr int kHostScopeChannel = 3;
constexpr int kGameMessagePriority = 2;   // medium

// The heap copies that travel in window message 1524: one allocator for both ends.
void* AllocateGameMessage(size_t size);
void FreeGameMessage(void* record);
// Takes every record still queued for the window on the calling thread (its owner) out of the
// queue and frees those handed over (wParam 0); the quit message stays. Called as the window
// goes, when nothing will read them any more. The number of records taken.
size_t FreeQueuedGameMessages(HWND window);

// Sends a record: length 0 means the sender's default size. In single player exactly the
// default size is posted (a shorter length is padded with zeros). A host-scope send on a
// guest does nothing. Nonzero when the record was posted or handed to the engine.
BOOL SendGameMessageOfSize(const void* record, uint32_t length, uint32_t defaultSize, GameMessageScope scope);

#define BX_GAME_MESSAGE_SENDER(name, size, scope) \
    inline BOOL name(const void* record, uint32_t length) { return SendGameMessageOfSize(record, length, size, scope); }

BX_GAME_MESSAGE_SENDER(SendGameMessage8, 8, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage12, 12, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage16, 16, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage24, 24, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage28, 28, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage64, 64, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage68, 68, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage96, 96, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage132, 132, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage136, 136, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage284, 284, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendGameMessage324, 324, GameMessageScope::Any)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage8, 8, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage12, 12, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage16, 16, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage20, 20, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage24, 24, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage28, 28, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage64, 64, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage68, 68, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage92, 92, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage96, 96, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage116, 116, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage132, 132, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage136, 136, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage324, 324, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage368, 368, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage512, 512, GameMessageScope::Host)
BX_GAME_MESSAGE_SENDER(SendHostGameMessage2032, 2032, GameMessageScope::Host)

#undef BX_GAME_MESSAGE_SENDER
