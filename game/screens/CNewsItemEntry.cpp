// A row of the news window.
#include "game/screens/CNewsItemEntry.h"

#include <string>

#include "game/campaign/CNewsItem.h"
#include "game/campaign/classWorld.h"
#include "game/campaign/classPlayer.h"
#include "game/content/CScenario.h"
#include "game/map/MapIconKinds.h"

// Builds one row of the news list from the row's own layout and fills it from a news item. The
// constructor loads the layout and binds the controls, giving each name its index in this list as
// id, so the order here must match the Control enum. Fill then writes the texts, picks the picture
// by the kind of item and colours the strip. The row keeps a bare pointer to the item, so the list
// must be cleared before the archive frees its items.
const char* const CNewsItemEntry::kControlNames[kControlCount] = {
    "ListEntryWnd", "Asset_Entry_Title_Back", "AssetNameTitle", "AssetEffectTitle", "EntryPictureFrame",
    "Asset_Entry_Image_Frame",
};

const char* CNewsItemEntry::LayoutName()
{
    static const std::string name = "screens\\NewsEntryWnd.kvpack";
    return name.c_str();
}

CNewsItemEntry::CNewsItemEntry(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("NewsItemEntry");
    SetLayoutName(LayoutName());
    SetUsesLayout(1);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    if (GetControlCount() == 0) {
        for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kControlNames[i], i);
        CreateControls();
        if (MWin* back = GetControl(kBack)) SetSize(back->GetWidth(), back->GetHeight());
    }
}

void CNewsItemEntry::Fill(const CNewsItem* item, uint32_t colour)
{
    // Stored before the null test: a row filled with null reports no item, and its controls stay
    // as they were.
    m_item = item;
    m_colour = colour;
    if (!item) return;
    SetControlText(kTitle, item->GetCaption().c_str());
    SetControlText(kSubtitle, item->GetNameLine().c_str());
    std::string picture = item->GetIconImage();
    if (item->GetType() == CNewsItem::kGameStatus) {
        const classWorld* world = GetWorld();
        const CScenario* scenario = world ? world->GetScenario() : nullptr;
        picture = std::string("Gfx\\Logos\\") + (scenario ? scenario->scenarioImage : std::string());
    }
    // A structure's item carries no picture of its own: it shows the building's map icon in the
    // colours of the builder's party, as the map and State Details show it.
    const auto* built = dynamic_cast<const CHQUpgradeNewsItem*>(item);
    if (picture.empty() && built) {
        const classWorld* world = GetWorld();
        const classPlayer* player = world && built->GetPlayer() >= 0 && built->GetPlayer() < 2
                                        ? world->GetPlayer(built->GetPlayer())
                                        : nullptr;
        // Without a valid builder the icon is that of party 0.
        const int32_t kind = StructureIconKind(built->GetStructureType(), player ? player->GetParty() : 0);
        picture = GetMapIconImagePath(kind, true);
    }
    SetControlImage(kPicture, picture.c_str(), 0);
    if (MWin* tint = GetControl(kTint)) tint->SetColorEnabled(1);
    SetControlColor(kTint, colour);
}
