// One saved game in the save and load screen's list: its name with the save picture, and what
// the list sorts and acts on (description, time stamp, path).
//
// The saved-game file starts with its format and version only: it carries no description of its
// own. A row's description is the save manager's text of the file's last-write time, kept for
// callers and never shown (the row layout has no column for it; the name says which game it is
// and the list's order says how recent).
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"
#include "platform/win32/WinTypes.h"

class CSaveLoadEntryWnd : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kName, kImage, kControlCount };
    // Names and descriptions are cut to this many characters.
    static constexpr size_t kMaxText = 99;
    static constexpr const char* kIcon = "./gfx/Icons/Save_Game_Icon.png";

    // Named "SaveLoadConfigEntry"; its layout is loaded at once.
    explicit CSaveLoadEntryWnd(MWin* list);
    ~CSaveLoadEntryWnd() override;

    void Initialize() override;
    // Shows the name and the save picture.
    void OnShow() override;

    void SetSave(const char* name, const char* description, const SYSTEMTIME& time, const char* path,
                 const char* subfolder);
    const std::string& GetSaveName() const { return m_name; }
    const std::string& GetDescription() const { return m_description; }
    const SYSTEMTIME& GetTime() const { return m_time; }
    const std::string& GetPath() const { return m_path; }
    // The save's subfolder of the save folder (empty for the folder itself).
    const std::string& GetSubfolder() const { return m_subfolder; }

private:
    std::string m_name;
    std::string m_description;
    SYSTEMTIME m_time{};
    std::string m_path;
    std::string m_subfolder;
};

// Newest last as an ascending order: negative when a is older than b, 0 for the same second,
// positive when newer; a missing row is older than any row, two missing rows equal. Day of the
// week and milliseconds play no part.
int32_t CompareSaveTimes(CCustomListBoxEntry* a, CCustomListBoxEntry* b);
