// Fuzz target: icon records as a peer sends them (84 bytes each) through the icon manager's
// add, select, pick, remove, nearest look-up, object update and drawing lists. Every record is
// refused or kept whole; no record crashes the manager.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "game/map/CMapIconManager.h"
#include "game/shell/MapIconTarget.h"
#include "tests/game/map/MapIconStandIns.h"

namespace {

float FloatAt(const uint8_t* data, size_t size, size_t at)
{
    float value = 0.0f;
    if (at + 4 <= size) std::memcpy(&value, data + at, 4);
    return value;
}

}  // namespace

// Per step: one operation byte, then an 84-byte record (the message's bytes, little-endian).
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* icons = new CMapIconManager;
    icons->AddRef();
    InstallMapIconManager(icons);
    size_t at = 0;
    while (at + 1 + sizeof(MAP_ICON_DATA) <= size) {
        const uint8_t op = data[at++];
        MAP_ICON_DATA icon;
        std::memcpy(&icon, data + at, sizeof icon);
        at += sizeof icon;
        g_mapIconOnly = op & 0x80 ? 1 : 0;
        switch (op & 7) {
        case 0:
        case 1:
            ApplyAddIconRecord(*icons, icon);
            break;
        case 2:
            icons->SelectIcon(icon.iconId);
            break;
        case 3: {
            float hit[3];
            icons->PickIcon(icon.position, icon.facing, hit);
            break;
        }
        case 4:
            DeleteMapIconRecord(*icons, icon.iconId);
            break;
        case 5:
            icons->FindNearestIcon(icon.ownerId, icon.objectOption % 3 - 1, icon.stateIndex);
            break;
        case 6:
            icons->UpdateObjects(FloatAt(data, size, at - 4));
            icons->DrawIcons(0);
            icons->DrawIcons(1);
            break;
        default:
            icons->ClearIcons();
            break;
        }
        MAP_ICON_DATA stored;
        if (icons->FindIconData(icon.iconId, stored) && CMapIconManager::CheckRecord(stored, -1)) __builtin_trap();
    }
    InstallMapIconManager(nullptr);
    icons->Release();
    return 0;
}
