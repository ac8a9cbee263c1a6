// The element-type table and the two object factories.
#include "game/content/ContentFactories.h"

#include <array>
#include <map>
#include <string>

#include "engine/foundation/CDataDefObject.h"
#include "engine/foundation/StringUtils.h"
#include "game/content/CBXXMLData.h"
#include "game/content/CCandidateFileList.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/CFileListXML.h"
#include "game/content/CForumXML.h"
#include "game/content/CIssueStanceMap.h"
#include "game/content/CIssueXML.h"
#include "game/content/MapFileXML.h"
#include "game/content/StateFileXML.h"
#include "game/content/CQuestionXML.h"
#include "game/content/CScenario.h"
#include "game/content/classCandidateFromFile.h"
#include "platform/win32/PathResolver.h"

namespace {

// Maps XML element names to numeric type ids and makes the object that belongs to each, either a
// content reader or a data-definition object. Both factories look the name up in one shared state,
// make the object, stamp element name, type id and internal name on it, and then raise the type's
// counter. Registered creators come from that same state, so they must be in place before the
// elements they serve are read. A name's position in this table is its type id, so the order has
// to match ContentElementType entry for entry.
const char* const kElementNames[kElemTypeCount] = {
    "XMLBody", "State", "StateInfo", "StateAnchorPoints", "StateMesh", "StateOutline", "StatePieceOutline",
    "Map", "MapInfo", "MapStates", "MapList", "MapListEntry", "Scenario", "Forum", "Issue", "Interview",
    "Question", "Response", "Endorsement", "FileList", "FileListEntry", "CandidateElement",
    "CandidateMaterial", "CandidateMaterialPalette", "CandidateConfig", "Candidate", "IssueStanceMap",
    "TutorialEntry", "PrintShopTemplate"};

// Orders the keys without regard to letter case, so a lookup of "mapinfo" finds "MapInfo".
struct NoCaseLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return bx::path::CompareNoCase(a.c_str(), b.c_str()) < 0;
    }
};

// The arrays are indexed directly by type id, so an id must be range-checked before it gets here.
// A null creator slot means that none is registered.
struct FactoryState {
    std::map<std::string, int32_t, NoCaseLess> table;
    std::array<uint32_t, kElemTypeCount> counters{};
    std::array<ContentReaderCreator, kElemTypeCount> readerCreators{};
    std::array<DataDefCreator, kElemTypeCount> dataDefCreators{};

    FactoryState()
    {
        for (int32_t id = 0; id < kElemTypeCount; ++id) table.emplace(kElementNames[id], id);
    }
};

FactoryState& State()
{
    // Built on first use, so a registration made during another file's static initialisation still
    // finds a filled table.
    static FactoryState state;
    return state;
}

// The automatic name "<element> <n>", n counting the objects made of the type before this one.
std::string AutomaticName(const char* elementName, int32_t typeId)
{
    std::string name;
    // Callers raise the counter only after naming, so the first State made without a name is
    // "State 0". Named objects count too: after one named State, the first unnamed one is "State
    // 1".
    FormatString(name, "%s %lu", elementName, static_cast<unsigned long>(State().counters[typeId]));
    return name;
}

// Both paths answer one reference for the caller: a registered creator's reader already carries
// it, a built-in one gets it from the AddRef at the end. The id indexes the creator table
// unchecked, so it must be valid.
CBXXMLData* MakeReader(int32_t typeId)
{
    if (ContentReaderCreator creator = State().readerCreators[typeId]) {
        if (CBXXMLData* reader = creator()) return reader;
    }
    CBXXMLData* reader = nullptr;
    switch (typeId) {
    case kElemXMLBody: reader = new CXMLBodyData; break;
    case kElemForum: reader = new CForumXML; break;
    case kElemInterview: reader = new CInterviewXML; break;
    case kElemQuestion: reader = new CQuestionXML; break;
    case kElemResponse: reader = new CResponseXML; break;
    case kElemEndorsement: reader = new CEndorsementXML; break;
    case kElemFileList: reader = new CFileListXML; break;
    case kElemFileListEntry: reader = new CFileListEntryXML; break;
    case kElemIssue: reader = new CIssueXML; break;
    case kElemScenario: reader = new CScenarioXML; break;
    case kElemState: reader = new CStateXML; break;
    case kElemStateInfo: reader = new CStateInfoXML; break;
    case kElemStateAnchorPoints: reader = new CStateAnchorPointsXML; break;
    case kElemStateMesh: reader = new CStateMeshXML; break;
    case kElemStateOutline: reader = new CStateOutlineXML; break;
    case kElemStatePieceOutline: reader = new CStatePieceOutlineXML; break;
    case kElemMap: reader = new CMapXML; break;
    case kElemMapInfo: reader = new CMapInfoXML; break;
    case kElemMapStates: reader = new CMapStatesXML; break;
    case kElemMapList: reader = new CMapListXML; break;
    case kElemMapListEntry: reader = new CMapListEntryXML; break;
    // Types without a case, such as kElemCandidate, get the default reader, so a valid id still
    // yields an object.
    default: reader = new CDefaultXMLData; break;
    }
    reader->AddRef();
    return reader;
}

} // namespace

int32_t GetElementTypeId(const char* elementName)
{
    if (!elementName) return -1;
    const auto& table = State().table;
    auto it = table.find(elementName);
    return it == table.end() ? -1 : it->second;
}

const char* GetElementTypeName(int32_t typeId)
{
    return typeId >= 0 && typeId < kElemTypeCount ? kElementNames[typeId] : nullptr;
}

uint32_t GetElementInstanceCount(int32_t typeId)
{
    return typeId >= 0 && typeId < kElemTypeCount ? State().counters[typeId] : 0;
}

void RegisterContentReaderCreator(int32_t typeId, ContentReaderCreator creator)
{
    // An id outside the table is ignored silently. A later registration replaces the earlier one,
    // and null removes it.
    if (typeId >= 0 && typeId < kElemTypeCount) State().readerCreators[typeId] = creator;
}

void RegisterDataDefCreator(int32_t typeId, DataDefCreator creator)
{
    if (typeId >= 0 && typeId < kElemTypeCount) State().dataDefCreators[typeId] = creator;
}

CBXXMLData* CreateContentReader(const char* elementName, const char* internalName, CBXXMLData* parent)
{
    if (!elementName || !*elementName) return nullptr;
    const int32_t typeId = GetElementTypeId(elementName);
    // At the root there is no parent, so an unknown name there gives null.
    if (typeId < 0) return parent;   // transparent: the enclosing reader gets the contents

    CBXXMLData* reader = MakeReader(typeId);
    reader->SetElementName(elementName);
    reader->SetTypeId(typeId);
    reader->SetInternalName(internalName);
    if (reader->GetInternalName().empty()) reader->SetInternalName(AutomaticName(elementName, typeId).c_str());
    ++State().counters[typeId];
    if (parent) {
        parent->AddChild(reader);
        // The parent holds its own reference, so the creation reference is dropped. The pointer
        // returned is then borrowed and must not be released by the caller.
        reader->Release();
    }
    return reader;
}

CDataDefObject* CreateDataDefObject(const char* elementName, const char* internalName, CDataDefObject* parent)
{
    if (!elementName || !*elementName) return nullptr;
    const int32_t typeId = GetElementTypeId(elementName);
    if (typeId < 0) return nullptr;
    const char* name = internalName ? internalName : "";

    CDataDefObject* object = nullptr;
    switch (typeId) {
    case kElemCandidate:
        // The list may answer a candidate it already has; the naming steps below then run on that
        // object again.
        if (CCandidateFileList* list = CCandidateFileList::Get()) object = list->GetOrCreate(name, nullptr);
        break;
    case kElemIssueStanceMap: {
        // A stance map is made only beneath a candidate; under another parent, or none, the
        // element gives no object.
        if (!parent || parent->GetTypeId() != kElemCandidate) return nullptr;
        if (CDataDefObject* existing = parent->FindChild(elementName, name)) {
            // Its entries then reach the candidate itself.
            existing->Release();
            return nullptr;
        }
        object = new CIssueStanceMap(name);
        object->AddRef();
        break;
    }
    case kElemCandidateElement:
    case kElemCandidateMaterial:
    case kElemCandidateMaterialPalette:
    case kElemCandidateConfig:
    case kElemTutorialEntry:
    case kElemPrintShopTemplate:
        // Without a registered creator the object stays null, and the call ends below before the
        // counter moves.
        if (DataDefCreator creator = State().dataDefCreators[typeId]) object = creator(name);
        break;
    default:
        return nullptr;   // these elements belong to the content walker
    }
    if (!object) return nullptr;

    object->SetElementName(elementName);
    object->SetTypeId(typeId);
    object->SetName(name);
    if (object->GetName().empty()) object->SetName(AutomaticName(elementName, typeId).c_str());
    ++State().counters[typeId];
    // No Release follows, in contrast to CreateContentReader: the caller keeps its reference even
    // when a parent takes the object as a child.
    if (parent) parent->AddChild(object);
    return object;
}

void InstallContentFactories()
{
    SetDataDefObjectFactory(CreateDataDefObject);
}
