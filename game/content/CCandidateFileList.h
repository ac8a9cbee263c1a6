// The registry of the running game's candidate definitions: by key and by id, saved as
// candidate files in the player's candidates folder.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class classCandidateFromFile;

// Keys compare without regard to letter case. Every registered definition is held twice, by the
// list and by the key map, with a reference each.
class CCandidateFileList {
public:
    struct NoCaseLess {
        bool operator()(const std::string& a, const std::string& b) const;
    };
    using Definitions = std::vector<classCandidateFromFile*>;
    using KeyMap = std::map<std::string, classCandidateFromFile*, NoCaseLess>;

    // Creates the one list (once, during game initialisation); Destroy releases everything.
    static CCandidateFileList* Create();
    static void Destroy();
    static CCandidateFileList* Get();

    std::pair<Definitions::const_iterator, Definitions::const_iterator> GetCandidateRange() const
    {
        return {m_definitions.begin(), m_definitions.end()};
    }
    size_t GetCount() const { return m_definitions.size(); }

    // With an added reference, or null.
    classCandidateFromFile* FindById(int32_t id) const;
    classCandidateFromFile* FindCandidate(const char* key) const;
    // The definition of the key (added reference), made and registered when missing; null for
    // an empty key or when no definition can be made.
    classCandidateFromFile* GetOrCreate(const char* key, const char* sourceFile);
    int Register(classCandidateFromFile* definition);
    int Remove(classCandidateFromFile* definition);
    // The id under which the definition now stands, or -1 when its key is taken (replace 0).
    int32_t AddOrUpdate(classCandidateFromFile* definition, bool save, bool replace);
    // Saves "<candidates folder>\<key>.candidatexml"; 1 on success.
    int SaveCandidateFile(classCandidateFromFile* definition);
    // Deletes the candidate's file (only a file inside the player's candidates folder) and, when
    // that worked, unregisters it. Non-zero for success.
    int DeleteCandidateFile(const char* key);
    // Reads a candidate file through the generic loader; 1 on success.
    int LoadCandidateFile(const char* path);
    // The base entries become a copy of the key map.
    void TakeBaseSnapshot();
    const KeyMap& GetBaseEntries() const { return m_base; }

private:
    CCandidateFileList() = default;
    ~CCandidateFileList();
    CCandidateFileList(const CCandidateFileList&) = delete;
    CCandidateFileList& operator=(const CCandidateFileList&) = delete;

    Definitions m_definitions;
    KeyMap m_byKey;
    KeyMap m_base;
    uint32_t m_nextId = 0;
};
