// The game's popup payload naming a player and a state.
#include "game/campaign/CBXMessageData.h"

CBXMessageData::CBXMessageData() : playerIndex(-1), stateIndex(-1) {}
CBXMessageData::~CBXMessageData() = default;
void CBXMessageData::SetObject(int32_t player) { playerIndex = player; }
void CBXMessageData::SetId(int32_t state) { stateIndex = state; }
