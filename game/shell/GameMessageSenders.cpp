// The game-message senders: posting to the main window in single player, handing records to
// the multiplayer engine in a match.
#include "game/shell/GameMessageSenders.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/shell/GameMessageReceipt.h"
#include "game/shell/GameMessages.h"
#include "platform/win32/WinUser.h"

namespace {

std::atomic<IGameMessageRoute*> g_route{nullptr};

int32_t ReadRecordIdentifier(const void* record)
{
    const auto* bytes = static_cast<const uint8_t*>(record);
    return static_cast<int32_t>(static_cast<uint32_t>(bytes[0]) | static_cast<uint32_t>(bytes[1]) << 8 |
                                static_cast<uint32_t>(bytes[2]) << 16 | static_cast<uint32_t>(bytes[3]) << 24);
}

// Posts a heap copy of `size` bytes (the record's first `available` bytes, then zeros).
BOOL PostCopy(const IGameMessageRoute& route, const void* record, size_t available, size_t size)
{
    HWND window = route.GetMainWindowHandle();
    if (!window) return FALSE;
    // The receiver reads a record by its identifier's layout: a copy cut short by a smaller
    // sender is padded with zeros up to that layout, never read past its end.
    size_t allocated = size;
    if (available >= 4) allocated = std::max(size, GameMessageDefaultSize(ReadRecordIdentifier(record)));
    auto* copy = static_cast<uint8_t*>(AllocateGameMessage(allocated));
    if (!copy) return FALSE;
    const size_t taken = std::min(available, size);
    std::memcpy(copy, record, taken);
    std::memset(copy + taken, 0, allocated - taken);
    if (!PostMessageA(window, kGameMessageWindowMessage, 0, reinterpret_cast<LPARAM>(copy))) {
        FreeGameMessage(copy);   // never reached the receiver: still ours
        return FALSE;
    }
    return TRUE;
}

} // namespace

void SetGameMessageRoute(IGameMessageRoute* route) { g_route.store(route); }
IGameMessageRoute* GetGameMessageRoute() { return g_route.load(); }

void* AllocateGameMessage(size_t size) { return std::malloc(size ? size : 1); }
void FreeGameMessage(void* record) { std::free(record); }

size_t FreeQueuedGameMessages(HWND window)
{
    size_t taken = 0;
    MSG msg{};
    // A filtered look still answers the quit message, which must stay for the main loop.
    while (PeekMessageA(&msg, window, kGameMessageWindowMessage, kGameMessageWindowMessage, PM_NOREMOVE) &&
           msg.message == kGameMessageWindowMessage &&
           PeekMessageA(&msg, window, kGameMessageWindowMessage, kGameMessageWindowMessage, PM_REMOVE)) {
        if (msg.wParam == 0) FreeGameMessage(reinterpret_cast<void*>(msg.lParam));
        ++taken;
    }
    return taken;
}

BOOL SendGameMessageOfSize(const void* record, uint32_t length, uint32_t defaultSize, GameMessageScope scope)
{
    IGameMessageRoute* route = g_route.load();
    if (!record || !route) return FALSE;
    if (!route->IsMultiplayer()) return PostCopy(*route, record, length ? length : defaultSize, defaultSize);
    const bool host = route->IsHost();
    if (scope == GameMessageScope::Host && !host) return FALSE;
    CMultiplayerEngine* engine = route->GetMultiplayerEngine();
    // A guest's records go to its host, the engine's server. A host's go to its guest, who is no
    // server of its engine: the host of a local game may have stopped the lobby server its engine
    // was a client of once the guest came, and goes on sending.
    if (!engine || !(host ? engine->HasConnectedSystem() : engine->IsConnectedToServer(FALSE))) return FALSE;
    const uint32_t size = length ? length : defaultSize;
    // A host decides its own requests: the guest takes requests from nobody and would drop them,
    // so they reach only the host's dispatcher, which sends the confirmed form to both.
    if (host && size >= 4 && GetGameMessageAuthority(ReadRecordIdentifier(record)) == GameMessageAuthority::Request)
        return PostCopy(*route, record, size, size);
    const int channel = scope == GameMessageScope::Host ? kHostScopeChannel : kAnyScopeChannel;
    if (!engine->SendGameData(record, size, channel, FALSE, kGameMessagePriority)) return FALSE;
    // The host's dispatcher decides and applies too: its own requests and confirmed records
    // reach it as a local post (keeping the completion token, which is ours).
    if (host) PostCopy(*route, record, size, size);
    return TRUE;
}
