// The map's effect animations, built as ready-to-run processes: a number rising out of a state,
// event flashes, status icons flying off it, the speech and fund-raiser strips and the coin burst.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/SmartPtr.h"
#include "engine/scene/ParticleEffectSettings.h"
#include "game/shell/MapIconTarget.h"
#include "platform/d3d9/D3DXMath.h"

// Positions are map positions (smaller z is higher). Each builder returns a new process for the
// caller to attach, or an empty one when the shell's process makers are not registered (then
// nothing is left behind).

// The amount's whole part on the positive sheet (above 0) or the negative one.
SmartPtr<CProcess> CreateNumberSheetAnimation(float amount, const D3DXVECTOR3& position);
// Kind 0 green, 1 red, 2 yellow; nothing for any other kind.
SmartPtr<CProcess> CreateEventAnimation(const D3DXVECTOR3& position, int32_t kind);

// A composite of delayed icon flights: stamina, then cash (mirrored), then awareness; with
// kStatusCoins the coin burst starts through the particle effect manager, if there is one, when
// the composite first runs.
SmartPtr<CProcess> CreateStatusChangeAnimation(const D3DXVECTOR3& position, uint32_t flags, uint32_t staminaCount,
                                               uint32_t cashCount);
SmartPtr<CProcess> CreateSpeechAnimation(const D3DXVECTOR3& position);
// The fund-raiser strip beside a stamina flight; its coins follow when the strip ends.
SmartPtr<CProcess> CreateFundraiserAnimation(const D3DXVECTOR3& position);

// The coin burst's effect settings, "GainMoneyEffect".
ParticleEffectSettings GainMoneyEffectSettings();
