// One saved candidate look in the saved configurations window: its name and its portrait
// thumbnail. The row layout is the one the saved-game screen's rows use.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/CCustomListBoxEntry.h"

class CSaveLoadConfigEntry : public CCustomListBoxEntry {
public:
    enum Control : int32_t { kName, kImage, kControlCount };
    static constexpr size_t kMaxName = 255;

    // Named "SaveLoadConfigEntry"; its layout is loaded at once and gives the row its size.
    explicit CSaveLoadConfigEntry(MWin* list);
    ~CSaveLoadConfigEntry() override;

    // The configuration file and its thumbnail. A path names the row after its file (without
    // folder and extension, at most 255 bytes) and shows the thumbnail; an empty path blanks the
    // row and keeps the name it had. A thumbnail file that is not there gives an empty picture.
    void SetContent(const char* path, const char* thumbnail);
    const std::string& GetPath() const { return m_path; }
    const std::string& GetThumbnail() const { return m_thumbnail; }
    const std::string& GetConfigName() const { return m_name; }

private:
    std::string m_path;
    std::string m_thumbnail;
    std::string m_name;
};

// For the list's descending sort: the names compared without regard to case (UTF-8 letters
// folded too); a missing row before a present one, two missing rows equal.
int32_t CompareConfigEntriesByName(CCustomListBoxEntry* a, CCustomListBoxEntry* b);
