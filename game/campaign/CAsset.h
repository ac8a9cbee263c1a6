// One row of the player's asset list: a map icon the campaign put on the map, with the tick and
// week it came, and the texts the asset list shows for it.
#pragma once

#include <cstdint>
#include <string>

// The world keeps its rows by value (classWorld's asset block). The texts and the owner are read
// from the map icon of the row through the map-icon manager, so they follow the icon as it
// changes; an icon that is gone gives -1 and empty texts.
class CAsset {
public:
    CAsset() = default;
    virtual ~CAsset() = default;

    void Set(int32_t tick, int32_t week) { creationTick = tick, creationWeek = week; }
    void SetIconId(int32_t id) { iconId = id; }
    int32_t GetIconId() const { return iconId; }

    // The side the icon works for: -1 for a missing icon, a question-mark marker, a candidate
    // token or an interview icon, and without a world or a side-0 player; otherwise 0 when the
    // icon's party variant is side 0's party, else 1.
    int32_t GetOwnerSide() const;
    // "<state name>, <kind>": the activist's title, or the "Asset" text of an ad, a structure,
    // a running mate or another agent. Only the activist's title when the icon has no state;
    // empty when the icon, its ad or its activist is gone, or for any other kind of icon.
    std::string GetTitle() const;
    // What the asset does each week: an activist's short text; an ad's upkeep and a structure's
    // weekly amount as money ("Asset" texts "NegMoneyEffect", "PosMoneyEffect"); the running
    // mate's and another agent's texts. Empty when the icon or its object is gone.
    std::string GetEffectText() const;

    int32_t creationTick = 0;   // the controller's tick when the row was added
    int32_t creationWeek = 0;   // the world's week then
    int32_t iconId = -1;
};
