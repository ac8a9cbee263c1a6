// What the game-message handling shows of confirmed hires, endorsements and chat lines.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/SmartPtr.h"

struct ActivistPayload;
class CSpecialInterest;

// Popup kind 20 for a confirmed hire (the record's identifier and payload as its first words),
// holding the process that puts the activist to work until the player closes it. False, the
// process left to the caller, when no announcement can be shown.
bool AnnounceActivistHire(int32_t identifier, const ActivistPayload& hire, const SmartPtr<CProcess>& placement);
// Popup kind 20 for a won endorsement.
void AnnounceEndorsement(CSpecialInterest* endorsement);
