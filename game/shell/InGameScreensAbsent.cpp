// The in-game screens are not part of the program yet: no screen is found, so none is closed.
// Their popup payloads are plain records, built as the screens' own work will build them.
// The in-game screens' work deletes this file.
#include "game/screens/CHeadquartersMessageData.h"

CHeadquartersMessageData::CHeadquartersMessageData() : playerIndex(-1), stateIndex(-1) {}
CHeadquartersMessageData::~CHeadquartersMessageData() = default;
