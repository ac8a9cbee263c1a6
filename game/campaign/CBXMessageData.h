// The game's popup payload that opens a screen for one player and, for some screens, one state
// (plain data: the campaign world's action modes make it and the screens read it).
#pragma once

#include <cstdint>

#include "engine/ui/CMessageData.h"

class CBXMessageData : public CMessageData {
public:
    CBXMessageData();   // both fields -1
    ~CBXMessageData() override;
    void SetObject(int32_t player);   // the player index
    void SetId(int32_t state);        // the state index
    int32_t GetObject() const { return playerIndex; }

    // Readers read the fields directly.
    int32_t playerIndex;   // side 0 or 1 of the player the screen opens for
    int32_t stateIndex;    // -1 when the screen concerns no state
};
