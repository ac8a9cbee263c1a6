// The headquarters dialogs' payload.
#include "game/campaign/CHeadquartersMessageData.h"

// Creates and destroys the dialogs' payload, with both indexes starting at -1.
CHeadquartersMessageData::CHeadquartersMessageData() : playerIndex(-1), stateIndex(-1) {}
CHeadquartersMessageData::~CHeadquartersMessageData() = default;
