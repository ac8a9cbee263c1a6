// The headquarters dialogs' payload is defined with the shell's library: the campaign's action modes
// make it without the dialogs, which the program links separately.
#include "game/screens/CHeadquartersMessageData.h"

CHeadquartersMessageData::CHeadquartersMessageData() : playerIndex(-1), stateIndex(-1) {}
CHeadquartersMessageData::~CHeadquartersMessageData() = default;
