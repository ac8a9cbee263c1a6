// A guest's message route for the map's tests: the requests that leave go through a recording
// engine, and the move requests among them can be read back.
#pragma once

#include <cstdint>
#include <variant>
#include <vector>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "game/shell/GameMessageSenders.h"
#include "game/shell/GameMessages.h"

namespace maptest {

struct RecordingEngine : CMultiplayerEngine {
    std::vector<std::vector<uint8_t>> sent;
    BOOL IsConnectedToServer(BOOL) override { return TRUE; }
    BOOL SendGameData(const void* data, uint32_t length, int, BOOL, int) override
    {
        const auto* bytes = static_cast<const uint8_t*>(data);
        sent.emplace_back(bytes, bytes + length);
        return TRUE;
    }
};

struct RecordingRoute : IGameMessageRoute {
    RecordingEngine engine;
    bool IsMultiplayer() const override { return true; }
    bool IsHost() const override { return false; }
    CMultiplayerEngine* GetMultiplayerEngine() const override { return const_cast<RecordingEngine*>(&engine); }
    HWND GetMainWindowHandle() const override { return nullptr; }

    // The move requests sent since the last call.
    std::vector<IconMovePayload> TakeMoves()
    {
        std::vector<IconMovePayload> out;
        for (const auto& bytes : engine.sent) {
            GameMessage message;
            if (ReadGameMessage(bytes.data(), bytes.size(), message) && message.identifier == GAMEMSG_ICONMOVE_REQUEST)
                out.push_back(std::get<IconMovePayload>(message.payload));
        }
        engine.sent.clear();
        return out;
    }
};

} // namespace maptest
