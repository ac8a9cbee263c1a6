// Reads and writes map lists and map files; loads a map with its states, issues and traits.
#include "game/content/MapFileXML.h"

#include <algorithm>
#include <set>

#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "game/content/CIssue.h"
#include "game/content/CIssueXML.h"
#include "game/content/CMapInfo.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMap.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/ContentText.h"
#include "game/content/StateFileXML.h"
#include "game/shell/CBasicGameShell.h"
#include "game/campaign/SaturatingMath.h"

using content::SameName;

namespace {

// Reads and writes the map list and map files, and assembles a CStateMap from them. The readers
// collect names, colours and state files while the walker runs; finishing the tree then hands the
// map info to the map. LoadMapFromPath copies the state file names into the map, optionally loads
// the states and sets a view centre from the table below, while issues and traits are added by
// separate calls. Readers are released at the end of a load, so whatever must outlive them takes a
// reference first.
struct MapView {
    const char* name;
    float x, y;
};

// Keyed by the map's short name, which LookUpMapView compares without regard to letter case.
const MapView kMapViews[] = {
    {"USA", -4.52f, -34.56f}, {"US Civil War", -4.52f, -34.56f}, {"Ombrix", 6.0f, -23.215f}, {"Europa", 0.0f, -28.0f}};

// Scales a colour part from the 0 to 1 range to the file's 0 to 255, so 1.0 is written as "255".
// CMapInfoXML::SetAttribute does the reverse.
std::string ColorText(float c)
{
    std::string s;
    FormatString(s, "%d", SaturatingCast<int32_t>(c * 255.0f));
    return s;
}

void WriteColor(CXMLFileCreator* writer, pug::xml_node parent, const char* name, const MapColor& c)
{
    pug::xml_node e = writer->AddElement(name, parent);
    // The order is the index order of MapColor and must stay equal to the list in
    // CMapInfoXML::SetAttribute, or colours would change their parts between writing and reading.
    static const char* const kParts[4] = {"Red", "Green", "Blue", "Alpha"};
    for (int i = 0; i < 4; ++i) writer->AddAttribute(e, kParts[i], ColorText(c[static_cast<size_t>(i)]).c_str());
}

const char* GameFolder()
{
    CBasicGameShell* shell = GetGameShell();
    // Falls back to the working directory when there is no shell or it has no current folder.
    return shell && shell->GetCurrentFolder() ? shell->GetCurrentFolder() : ".";
}

} // namespace

// ---- Map list ----

int CMapListEntryXML::SetElement(const char* name, const char* text)
{
    const std::string value = text ? text : "";
    if (SameName(name, "MapName")) mapName = value;
    else if (SameName(name, "MapFilename")) mapFilename = value;
    else if (SameName(name, "DisplayName")) displayName = value;
    else return 0;
    return 1;
}

void CMapListEntryXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    writer->AddTextElement(element, "DisplayName", displayName.c_str());
    writer->AddTextElement(element, "MapName", mapName.c_str());
    writer->AddTextElement(element, "MapFilename", mapFilename.c_str());
}

// ---- Map ----

CMapXML::CMapXML() : CBXXMLData("Map"), m_map(new CStateMap) { m_map->AddRef(); }
// Drops only the reader's own reference; a map fetched with GetStateMap(true) lives on.
CMapXML::~CMapXML() { m_map->Release(); }
CCoreRefCount* CMapXML::GetModel() { return GetStateMap(true); }
CStateMap* CMapXML::GetStateMap(bool addRef) const
{
    // With false the pointer is borrowed and valid only while the reader or another holder keeps
    // the map.
    if (addRef) m_map->AddRef();
    return m_map;
}

// ---- MapInfo ----

CMapInfoXML::CMapInfoXML() : CBXXMLData("MapInfo"), m_info(new CMapInfo) { m_info->AddRef(); }
CMapInfoXML::~CMapInfoXML()
{
    if (m_info) m_info->Release();
}
CCoreRefCount* CMapInfoXML::GetModel()
{
    if (m_info) m_info->AddRef();
    return m_info;
}
// Takes over the caller's reference: the old info is released and the new one stored without an
// AddRef. Null is allowed, and the other methods check for it.
void CMapInfoXML::SetInfo(CMapInfo* info)
{
    if (m_info) m_info->Release();
    m_info = info;
}

int CMapInfoXML::SetElement(const char* name, const char* text)
{
    if (!m_info) return 0;
    const std::string value = text ? text : "";
    // The two colour elements are accepted although their text is ignored, since their values
    // arrive through SetAttribute. Any other unknown name gives 0.
    if (SameName(name, "Name")) m_info->name = value;
    else if (SameName(name, "ShortName")) m_info->shortName = value;
    else if (SameName(name, "TerrainFile")) m_info->terrainFile = value;
    else if (SameName(name, "TraceMapFile")) m_info->traceMapFile = value;
    else if (SameName(name, "IssuesFile")) m_info->issuesFile = value;
    else if (SameName(name, "TraitsFile")) m_info->traitsFile = value;
    else if (!SameName(name, "BorderColor") && !SameName(name, "HighlightColor")) return 0;
    return 1;
}

int CMapInfoXML::SetAttribute(const char* elementName, const char* attributeName, const char* value)
{
    if (!m_info) return 0;
    MapColor* color = nullptr;
    if (SameName(elementName, "BorderColor")) color = &m_info->borderColor;
    else if (SameName(elementName, "HighlightColor")) color = &m_info->highlightColor;
    else return 0;
    static const char* const kParts[4] = {"Red", "Green", "Blue", "Alpha"};
    for (size_t i = 0; i < 4; ++i)
        if (SameName(attributeName, kParts[i]))
            (*color)[i] = static_cast<float>(static_cast<double>(content::LeadingInt(value)) / 255.0);
    return 1;
}

// Passes the info to the map of the enclosing reader. Under any other parent the info stays with
// this reader alone.
int CMapInfoXML::Finish()
{
    CBXXMLData* parent = GetParent();
    if (m_info && parent && parent->GetTypeId() == kElemMap)
        if (auto* mapReader = dynamic_cast<CMapXML*>(parent)) {
            // This reference goes along to the map, because the reader's own is released in its
            // destructor.
            m_info->AddRef();
            mapReader->GetStateMap(false)->SetMapInfo(m_info);
        }
    return CBXXMLData::Finish();
}

void CMapInfoXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    // Without an info, a default one is written, so the element still has its full set of
    // children.
    const CMapInfo empty;
    const CMapInfo& info = m_info ? *m_info : empty;
    writer->AddTextElement(element, "Name", info.name.c_str());
    writer->AddTextElement(element, "ShortName", info.shortName.c_str());
    writer->AddTextElement(element, "TerrainFile", info.terrainFile.c_str());
    writer->AddTextElement(element, "TraceMapFile", info.traceMapFile.c_str());
    writer->AddTextElement(element, "IssuesFile", info.issuesFile.c_str());
    writer->AddTextElement(element, "TraitsFile", info.traitsFile.c_str());
    WriteColor(writer, element, "BorderColor", info.borderColor);
    WriteColor(writer, element, "HighlightColor", info.highlightColor);
}

// ---- MapStates ----

int CMapStatesXML::SetElement(const char* name, const char* text)
{
    if (SameName(name, "NumStates")) {
        // Drops the entries read so far, so NumStates has to come before the StateFile elements;
        // WriteLeaves writes it in that order.
        m_entries.clear();
        const int32_t n = content::LeadingInt(text);
        // The number only reserves memory, and the cap keeps a huge value from asking for a huge
        // block. The real count is the number of entries added.
        if (n > 0) m_entries.reserve(static_cast<size_t>(std::min<int32_t>(n, CStateMap::kMaxStates)));
    } else if (SameName(name, "StateFile")) {
        if (!text || !*text) return 1;   // its attributes then go to the entry before it
        Entry e;
        e.file = text;
        m_entries.push_back(std::move(e));
    } else {
        return 0;
    }
    return 1;
}

// Attributes go to the newest entry, so a StateFile's text must be delivered before its Name and
// UID. With no entry yet the attribute is refused with 0.
int CMapStatesXML::SetAttribute(const char* elementName, const char* attributeName, const char* value)
{
    if (!SameName(elementName, "StateFile")) return 0;
    if (m_entries.empty()) return 0;
    if (SameName(attributeName, "Name")) m_entries.back().name = value ? value : "";
    else if (SameName(attributeName, "UID")) m_entries.back().uid = content::LeadingInt(value);
    else return 0;
    return 1;
}

void CMapStatesXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    writer->AddIntElement(element, "NumStates", static_cast<int32_t>(m_entries.size()));
    for (const Entry& e : m_entries) {
        pug::xml_node n = writer->AddTextElement(element, "StateFile", e.file.c_str());
        writer->AddAttribute(n, "Name", e.name.c_str());
        writer->AddIntAttribute(n, "UID", e.uid);
    }
}

// ---- Loading ----

std::vector<CMapListEntryXML*>& GameMapList()
{
    // Each pointer in the list carries one reference, which ReleaseMapList gives back.
    static std::vector<CMapListEntryXML*> list;
    return list;
}

// Releases before clearing, as the vector holds plain pointers and would not release them itself.
void ReleaseMapList()
{
    for (CMapListEntryXML* e : GameMapList()) e->Release();
    GameMapList().clear();
}

// Appends to the list without emptying it, so a second load into the same list adds its entries
// after the first ones. The result is true once one file proves to be a map list, even if that
// list has no entries.
bool LoadMapList(std::vector<CMapListEntryXML*>* list)
{
    if (!list) return false;
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    loader.ScanContentFolder("Maps", "*.BX2MapListXML", true);
    bool any = false;
    while (CBXXMLData* top = loader.LoadNextContentFile(nullptr)) {
        top->Finish();
        // Only the first child of the top reader is examined; a map list placed after another
        // element is not found.
        CBXXMLData* first = top->GetChild(0);
        if (first && first->GetTypeId() == kElemMapList) {
            for (size_t i = 0; i < first->GetChildCount(); ++i)
                if (auto* entry = dynamic_cast<CMapListEntryXML*>(first->GetChild(i))) {
                    // The entry must survive the release of its file's reader tree below, so the
                    // list gets its own reference.
                    entry->AddRef();
                    list->push_back(entry);
                }
            EchoDebugMessage("Map list file loaded successfully!");
            any = true;
        } else {
            EchoDebugMessage("File is not a MapList file!");
        }
        top->Clear();
        top->Release();
    }
    return any;
}

// When no name matches, x and y are left untouched and the result is false; a null name matches
// nothing.
bool LookUpMapView(const char* shortName, float& x, float& y)
{
    for (const MapView& v : kMapViews)
        if (SameName(v.name, shortName)) {
            x = v.x, y = v.y;
            return true;
        }
    return false;
}

// Answers the map with one reference for the caller, or null when the file fails to load, its
// first child is not a map, or it lists too many states.
CStateMap* LoadMapFromPath(const char* path, bool loadStates)
{
    if (!path) return nullptr;
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path, nullptr);
    if (!top) return nullptr;
    // Has to run before the map is used, because CMapInfoXML::Finish is the step that gives the
    // map its info, including the short name.
    top->Finish();
    CStateMap* map = nullptr;
    auto* mapReader = dynamic_cast<CMapXML*>(top->GetChild(0));
    if (mapReader && mapReader->GetTypeId() == kElemMap) {
        // The added reference keeps the map alive when the reader tree is released at the end.
        map = mapReader->GetStateMap(true);
        for (size_t i = 0; i < mapReader->GetChildCount(); ++i)
            if (auto* states = dynamic_cast<CMapStatesXML*>(mapReader->GetChild(i)))
                for (const CMapStatesXML::Entry& e : states->Entries()) map->AddStateFile(e.file.c_str());
        // Checked before any state is loaded, so a map over the limit is refused whole rather than
        // cut short.
        if (map->GetStateFileCount() > CStateMap::kMaxStates) {
            EchoDebugMessage("Map %s refused: it lists %d states, a map holds at most %d",
                             map->GetMapShortName() ? map->GetMapShortName() : path, map->GetStateFileCount(),
                             CStateMap::kMaxStates);
            map->Release();
            map = nullptr;
        }
    }
    if (map) {
        if (loadStates) LoadStatesOfMap(map);
        float x = 0.0f, y = 0.0f;
        if (LookUpMapView(map->GetMapShortName(), x, y)) map->SetViewCentre(x, y);
    }
    top->Clear();
    top->Release();
    return map;
}

CStateMap* LoadMap(const char* mapFolder, bool loadStates)
{
    std::string path;
    // For the folder "USA" this gives "Data/English/Maps/USA/Map.xml" below the game folder.
    FormatString(path, "%s/%s%s/%s", GameFolder(), "Data/English/Maps/", mapFolder ? mapFolder : "", "Map.xml");
    return LoadMapFromPath(path.c_str(), loadStates);
}

// Loads the states from the folder named by the map's short name, then removes neighbours that the
// map does not have. The map info must already be set for the short name to be known.
void LoadStatesOfMap(CStateMap* map)
{
    if (!map) return;
    const char* folder = map->GetMapShortName() ? map->GetMapShortName() : "";
    for (int32_t i = 0; i < map->GetStateFileCount(); ++i) map->AddState(LoadStateFile(folder, map->GetStateFile(i)));
    // All ids are gathered before any list is checked, since a state may name a neighbour that is
    // loaded after it. With states 1, 2 and 3, a list of 2 and 9 on state 1 keeps 2 and loses 9.
    std::set<int32_t> uids;
    for (int32_t i = 0; i < map->GetStateCount(); ++i)
        if (const CState* s = map->GetState(i); s && s->GetStateInfo()) uids.insert(s->GetUID());
    for (int32_t i = 0; i < map->GetStateCount(); ++i) {
        CState* s = map->GetState(i);
        CStateInfo* info = s ? s->GetStateInfo() : nullptr;
        if (!info) continue;
        auto& adj = info->adjacent;
        for (auto it = adj.begin(); it != adj.end();) {
            if (uids.count(*it)) {
                ++it;
                continue;
            }
            // Logged before the erase, which invalidates the iterator being read here.
            EchoDebugMessage("Map %s: state %s lists unknown adjacent state %d; dropped", folder, info->name.c_str(), *it);
            it = adj.erase(it);
        }
    }
}

// A separate step after loading the map, since LoadMapFromPath adds no issues. A missing short
// name or map info is passed on as empty text.
void LoadIssuesOfMap(CStateMap* map)
{
    if (!map) return;
    std::vector<CIssue*> issues;
    const CMapInfo* info = map->GetMapInfo();
    LoadMapIssues(map->GetMapShortName() ? map->GetMapShortName() : "", info ? info->issuesFile.c_str() : "", issues);
    for (CIssue* i : issues) map->AddIssue(i);
}

void LoadTraitsOfMap(CStateMap* map)
{
    if (!map) return;
    std::vector<CIssue*> traits;
    // The file name is fixed, so the choice of traits does not depend on the map.
    LoadIssuesFromIssuesFolder("Traits.BX2issuesXML", traits);
    for (CIssue* t : traits) map->AddTrait(t);
}
