// Music groups (two ordered lists of layers under a name) and the source that finds them by
// name. The game program installs no source; a program that wants layered music makes a
// CMusicGroupManager, fills it and installs it.
#pragma once

#include "engine/foundation/BxChar.h"
#include "engine/foundation/CCoreRefCount.h"

#include <map>
#include <vector>

class CMusicLayer;

class CMusicGroup : public CCoreRefCount {
public:
    explicit CMusicGroup(const BXCHAR* name);
    ~CMusicGroup() override;   // releases its layers

    const BXString& GetName() const { return m_name; }
    // Appends a layer to the first or the second list (the list keeps a reference).
    void AddLayer(bool firstList, CMusicLayer* layer);
    int GetLayerCount(bool firstList) const;
    // The layer at an index with an added reference, or null out of range.
    CMusicLayer* GetLayer(bool firstList, int index) const;

private:
    BXString m_name;
    std::vector<CMusicLayer*> m_first;
    std::vector<CMusicLayer*> m_second;
};

class CMusicGroupManager {
public:
    CMusicGroupManager();
    ~CMusicGroupManager();     // releases its groups
    CMusicGroupManager(const CMusicGroupManager&) = delete;
    CMusicGroupManager& operator=(const CMusicGroupManager&) = delete;

    // Files a group under its name (a reference is kept; an earlier group of the name goes).
    void AddGroup(CMusicGroup* group);
    // The group of that name with an added reference, or null.
    CMusicGroup* FindGroup(const BXCHAR* name) const;

private:
    std::map<BXString, CMusicGroup*> m_groups;
};

// The music-group source: null unless a program installs one (the caller keeps ownership).
CMusicGroupManager* GetMusicGroupManager();
void SetMusicGroupManager(CMusicGroupManager* manager);
