// What the game-message handling shows of confirmed hires, endorsements and chat lines.
#pragma once

#include <cstdint>

struct ActivistPayload;
class CSpecialInterest;

// Popup kind 20 for a confirmed hire (the record's identifier and payload as its first words).
void AnnounceActivistHire(int32_t identifier, const ActivistPayload& hire);
// Popup kind 20 for a won endorsement.
void AnnounceEndorsement(CSpecialInterest* endorsement);
