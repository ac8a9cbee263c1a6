// The payload of the headquarters and build-headquarters dialogs (plain data: the campaign world's
// action modes make it and the dialogs read it).
#pragma once

#include <cstdint>

#include "engine/ui/CMessageData.h"

class CHeadquartersMessageData : public CMessageData {
public:
    CHeadquartersMessageData();   // both fields -1
    ~CHeadquartersMessageData() override;

    int32_t playerIndex;   // the local player
    int32_t stateIndex;    // the state of the selected structure icon when it is the player's own
};
