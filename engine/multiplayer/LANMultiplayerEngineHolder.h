// The LAN lobby's engine: a database server of the game table "BXGameDataTable" whose rows are
// the games on the local network, and the carrier of the lobby's chat.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/multiplayer/CMultiplayerEngine.h"
#include "engine/multiplayer/GameTableDescription.h"

class LANMultiplayerEngineHolder {
public:
    LANMultiplayerEngineHolder();
    ~LANMultiplayerEngineHolder();
    LANMultiplayerEngineHolder(const LANMultiplayerEngineHolder&) = delete;
    LANMultiplayerEngineHolder& operator=(const LANMultiplayerEngineHolder&) = delete;

    CMultiplayerEngine* GetEngine() const { return m_engine.get(); }
    const GameTableDescription& GetDescription() const { return m_description; }

private:
    std::unique_ptr<CMultiplayerEngine> m_engine;
    GameTableDescription m_description;
};

// The name of the game table ("BXGameDataTable").
const char* GetGameDataTableName();
// The engine the data callback serves; null when no holder exists.
CMultiplayerEngine* GetRegisteredLANEngine();
// The LAN engine's data callback: drops lobby messages (110) and passes lobby chat (111) on as
// this engine's own chat when the engine is the listening one; 0 when no LAN engine exists.
int OnLANEngineData(int32_t systemIndex, BOOL timestamped, uint8_t identifier, const uint8_t* data, uint32_t length);
