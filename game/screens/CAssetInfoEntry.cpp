// A row of the assets window.
#include "game/screens/CAssetInfoEntry.h"

#include <string>

#include "game/map/MapIconKinds.h"
#include "game/scene/MapIconData.h"
#include "game/shell/MapIconTarget.h"

// Shows one asset as a list row, built from a layout pack when the row is constructed. SetAsset
// stores a copy and calls OnShow, which rewrites the controls from the stored values, so a later
// show needs no new data. These names follow the Control enum's order.
const char* const CAssetInfoEntry::kControlNames[kControlCount] = {
    "AssetInfoEntryBack", "AssetInfoEntryHighlight", "AssetInfoEntryTitle",
    "AssetInfoEntryEffect", "AssetInfoEntryIcon", "AssetInfoEntryTint",
};

const char* CAssetInfoEntry::LayoutName()
{
    static const std::string name = "screens\\AssetsInfoListEntry.kvpack";
    return name.c_str();
}

CAssetInfoEntry::CAssetInfoEntry(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("AssetInfoEntryWnd");
    SetLayoutName(LayoutName());
    SetUsesLayout(1);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    // Names are bound and controls created only if loading the layout has not already made them.
    if (GetControlCount() == 0) {
        for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
        CreateControls();
        if (MWin* back = GetControl(kBack)) SetSize(back->GetWidth(), back->GetHeight());
    }
}

void CAssetInfoEntry::SetAsset(const CAsset& asset, uint32_t colour)
{
    m_asset = asset;
    m_colour = colour;
    OnShow();
}

void CAssetInfoEntry::OnShow()
{
    SetControlText(kTitle, m_asset.GetTitle().c_str());
    SetControlText(kEffect, m_asset.GetEffectText().c_str());
    GameMessageIcon icon;
    CMapIconManager* manager = GetMapIconManager();
    const bool found = manager && FindMapIconRecord(*manager, m_asset.GetIconId(), icon);
    // Without an icon manager or a matching record the path is empty, which replaces the picture
    // of an asset shown here before.
    SetControlImage(kIcon, found ? GetMapIconImagePath(icon.iconType, true).c_str() : "", 0);
    if (MWin* tint = GetControl(kTint)) tint->SetColorEnabled(1);
    SetControlColor(kTint, m_colour);
}
