// One card of the main screen's activist list: the picture and count of one kind of activist
// the local player has on the map.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CActivistCardEntryWnd : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kBack, kImage, kCount, kControlCount };
    static const char* const kControlNames[kControlCount];

    // Named "ActivistCardEntryWnd"; its layout is loaded and laid out at once.
    explicit CActivistCardEntryWnd(MWin* list);

    // Creates the layout's controls and takes the size of "Activist_Card_Entry_Back" when the
    // layout has it (the default size otherwise).
    void BuildFromLayout();
    void SetCard(int32_t kind, uint32_t count, const char* picture, int32_t iconReference);

    int32_t GetKind() const { return m_kind; }
    uint32_t GetCount() const { return m_count; }
    const std::string& GetPicture() const { return m_picture; }
    int32_t GetIconReference() const { return m_iconReference; }

private:
    int32_t m_kind = -1;
    uint32_t m_count = 0;
    std::string m_picture;
    int32_t m_iconReference = -1;
};
