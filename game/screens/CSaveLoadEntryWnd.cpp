// CSaveLoadEntryWnd: a saved game's row.
#include "game/screens/CSaveLoadEntryWnd.h"

#include "engine/foundation/Utf8Cut.h"
#include "engine/ui/WindowLayoutLoader.h"

namespace {

// Holds one saved game's data as a list row and orders such rows by time. The constructor loads
// the layout and creates the controls, SetSave stores the data and redraws, and CompareSaveTimes
// is handed to the list's sort.
constexpr uint32_t kEntryFlag = 0x80;
const char* const kNames[CSaveLoadEntryWnd::kControlCount] = {"ConfigLoadSaveEntry_Name", "Config_Image"};

// Cut to the limit without splitting a UTF-8 character.
std::string Bounded(const char* text)
{
    return Utf8Prefix(text ? text : "", CSaveLoadEntryWnd::kMaxText);
}

}   // namespace

CSaveLoadEntryWnd::CSaveLoadEntryWnd(MWin* list) : CCustomListBoxEntry(list)
{
    SetName("SaveLoadConfigEntry");
    SetLayoutName("screens/SaveLoadConfigEntry.kvpack");
    for (int32_t i = 0; i < kControlCount; ++i) SetControlName(kNames[i], i);
    LoadWindowLayout(GetLayoutName().c_str(), this);
    SetUsesLayout(1);
    CreateControls();
    ClearFlags(kEntryFlag);
    // The row takes the size of its background, when the layout has one.
    if (MWin* back = FindDescendant("ConfigLoadSaveEntry_Back")) SetSize(back->GetWidth(), back->GetHeight());
}

CSaveLoadEntryWnd::~CSaveLoadEntryWnd() = default;

void CSaveLoadEntryWnd::Initialize()
{
    if (IsInitialized()) return;
    CCustomListBoxEntry::Initialize();
}

void CSaveLoadEntryWnd::OnShow()
{
    SetControlText(kName, m_name.c_str());
    SetControlImage(kImage, kIcon, 0);
}

// Null texts become empty. Name and description are cut, but path and subfolder are kept whole,
// since a shortened one would name another place.
void CSaveLoadEntryWnd::SetSave(const char* name, const char* description, const SYSTEMTIME& time, const char* path,
                                const char* subfolder)
{
    m_name = Bounded(name);
    m_description = Bounded(description);
    m_time = time;
    m_path = path ? path : "";
    m_subfolder = subfolder ? subfolder : "";
    OnShow();
}

int32_t CompareSaveTimes(CCustomListBoxEntry* a, CCustomListBoxEntry* b)
{
    auto* left = dynamic_cast<CSaveLoadEntryWnd*>(a);
    auto* right = dynamic_cast<CSaveLoadEntryWnd*>(b);
    // With only the left row present this gives 1 - 0 = 1, with only the right one -1.
    if (!left || !right) return (left ? 1 : 0) - (right ? 1 : 0);
    const SYSTEMTIME& x = left->GetTime();
    const SYSTEMTIME& y = right->GetTime();
    const uint16_t xs[] = {x.wYear, x.wMonth, x.wDay, x.wHour, x.wMinute, x.wSecond};
    const uint16_t ys[] = {y.wYear, y.wMonth, y.wDay, y.wHour, y.wMinute, y.wSecond};
    // The first differing field decides, from year down to second: 14:05:59 against 14:06:00 on
    // one day differs at the minute, 5 < 6, giving -1.
    for (size_t i = 0; i < 6; ++i)
        if (xs[i] != ys[i]) return xs[i] < ys[i] ? -1 : 1;
    return 0;
}
