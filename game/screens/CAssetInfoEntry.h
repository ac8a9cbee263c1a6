// One row of the assets window: the asset's title and weekly effect, its icon's picture and a
// strip in its owner's party colour.
#pragma once

#include <cstdint>

#include "engine/ui/CCustomListBoxEntry.h"
#include "game/campaign/CAsset.h"

class CAssetInfoEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kBack, kHighlight, kTitle, kEffect, kIcon, kTint, kControlCount };
    static const char* const kControlNames[kControlCount];
    static const char* LayoutName();

    // Loads its layout at once and binds its controls.
    explicit CAssetInfoEntry(MWin* list);

    void OnShow() override;
    // A copy of the asset and the owner's colour (ARGB), then the row drawn afresh.
    void SetAsset(const CAsset& asset, uint32_t colour);
    const CAsset& GetAsset() const { return m_asset; }
    uint32_t GetColour() const { return m_colour; }

private:
    CAsset m_asset;
    uint32_t m_colour = 0xFFFFFFFFu;
};
