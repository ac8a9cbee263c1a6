// The readers and writers of map list files and "Map.xml", and the loading of a map with its
// states, issues and traits.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/content/CBXXMLData.h"

class CMapInfo;
class CStateMap;

class CMapListXML : public CBXXMLData {
public:
    CMapListXML() : CBXXMLData("MapList") {}
    int SetElement(const char*, const char*) override { return 0; }
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
};

class CMapListEntryXML : public CBXXMLData {
public:
    CMapListEntryXML() : CBXXMLData("MapListEntry") {}
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    std::string displayName, mapName, mapFilename;

private:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;
};

class CMapXML : public CBXXMLData {
public:
    CMapXML();
    ~CMapXML() override;
    int SetElement(const char*, const char*) override { return 0; }
    int SetAttribute(const char*, const char*, const char*) override { return 0; }
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    CStateMap* GetStateMap(bool addRef) const;

private:
    CStateMap* m_map;   // one reference
};

class CMapInfoXML : public CBXXMLData {
public:
    CMapInfoXML();
    ~CMapInfoXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char* elementName, const char* attributeName, const char* value) override;
    int Finish() override;
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    // Replaces the info written; takes over the caller's reference (null: none).
    void SetInfo(CMapInfo* info);

private:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;
    CMapInfo* m_info;   // one reference, or null
};

class CMapStatesXML : public CBXXMLData {
public:
    struct Entry {
        int32_t uid = -1;
        std::string name = "Default";
        std::string file;
    };
    CMapStatesXML() : CBXXMLData("MapStates") {}
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char* elementName, const char* attributeName, const char* value) override;
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    std::vector<Entry>& Entries() { return m_entries; }

private:
    void WriteLeaves(CXMLFileCreator* writer, pug::xml_node element) override;
    std::vector<Entry> m_entries;
};

// Every "*.BX2MapListXML" of the content folder "Maps": its entries are appended (one reference
// each); true when any file was a map list.
bool LoadMapList(std::vector<CMapListEntryXML*>* list);
// The game's map list, filled at initialisation and emptied by ReleaseMapList.
std::vector<CMapListEntryXML*>& GameMapList();
void ReleaseMapList();

// "<game folder>/Data/English/Maps/<folder>/Map.xml" as a state map (one reference for the
// caller), or null. A map listing more than 100 states is refused with a log line.
CStateMap* LoadMap(const char* mapFolder, bool loadStates);
CStateMap* LoadMapFromPath(const char* path, bool loadStates);
// Every state file of the map, in order (a file that does not load leaves an empty entry);
// adjacencies to states the map does not have are dropped with a log line.
void LoadStatesOfMap(CStateMap* map);
void LoadIssuesOfMap(CStateMap* map);
void LoadTraitsOfMap(CStateMap* map);
// The view centre of a map's ShortName (letter case ignored); false when it has none.
bool LookUpMapView(const char* shortName, float& x, float& y);
