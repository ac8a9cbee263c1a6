// Hands a new map icon to every machine of the game: the deciding machine sends its record as an
// add-icon message, which adds it here and at the other player's map alike, so both maps show the
// same icon under the same identifier.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"
#include "game/scene/MapIconData.h"

class CPlaceIconProcess : public CProcess {
public:
    static constexpr int kProcessType = 3;
    explicit CPlaceIconProcess(const MAP_ICON_DATA& icon);

    void OnInitialize() override;

    const MAP_ICON_DATA& GetIcon() const { return m_icon; }

    // The identifier a new icon is sent with: its own while no icon on this map has it and none
    // was just sent with it, otherwise the next free one a tick step on. Identifiers hold only 16
    // bits of the tick, so after 65,536 ticks (about four and a half hours) they come round again,
    // and two icons of one kind set up in one state in the same tick share one as well.
    static int32_t FreeIconId(int32_t iconId);
    // Forgets the identifiers sent so far (a new campaign's map starts empty).
    static void ForgetSentIds();

private:
    MAP_ICON_DATA m_icon;
};
