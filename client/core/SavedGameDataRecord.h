// One saved game kept on the service: its numbers and texts, the game it was saved from with
// its players, the ids of those players and its files (the save itself and its picture).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "client/core/CQPL_GameData.h"
#include "client/core/FileDataRecord.h"
#include "platform/pugxml/XmlNode.h"

class CPropertyBucket;

// How the saved-game list is asked for, page by page (the first page is 1), and the raw text of
// the last listing's reply.
struct SavedGameListQuery {
    uint32_t OrderBy = 1;
    uint32_t SortDirection = 1;
    uint32_t Page = 1;
    uint32_t PageSize = 100;
    std::u16string Reply;
};

class SavedGameDataRecord {
public:
    // Files and players taken from one element; the rest is dropped with a log line.
    static constexpr size_t kMaxFiles = 64;

    uint32_t AccountID = 0;
    uint32_t CategoryID = 0;
    uint32_t Downloads = 0;
    uint32_t LibraryObjectID = 0;
    uint32_t PlayerID = 0;
    uint32_t Revision = 0;
    uint32_t StateID = 0;
    std::u16string Description;
    std::u16string Name;
    std::u16string CreateDate;
    std::u16string UpdateDate;
    CQPL_GameData Game;
    std::vector<uint32_t> PlayerIDs;
    std::vector<FileDataRecord> Files;

    // Property numbers of the reader; 0 for an empty or unknown name.
    static int LookupProperty(const std::u16string& name);

    // Fills the record from a "SavedGame" element: numbers stored when not 0, texts when not
    // empty, then the game ("GameInfo"), its players ("Players"/"Player") and the files
    // ("QPLFiles"/"QPLFile", by position).
    void ReadFromXML(pug::xml_node element, const CPropertyBucket& properties);
    // The same with the element's own properties gathered (its simple children and attributes).
    void ReadFromXML(pug::xml_node element);

    // The file at index; an empty one is appended when the index is at or past the end.
    FileDataRecord& GetFile(size_t index);
    // The file at index, or a shared empty record.
    const FileDataRecord& GetFileOrEmpty(size_t index) const;
    // The index of the first file with that id, or -1.
    int32_t FindFileByID(uint32_t fileID) const;
};
