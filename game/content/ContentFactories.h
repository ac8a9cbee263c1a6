// The element-type table of every XML element that becomes an object, and the two factories
// that use it: the content reader factory (for the content walker) and the data-definition
// factory (for the generic loader).
#pragma once

#include <cstdint>

class CBXXMLData;
class CDataDefObject;

// Type ids of the element-type table.
enum ContentElementType : int32_t {
    kElemXMLBody = 0, kElemState, kElemStateInfo, kElemStateAnchorPoints, kElemStateMesh,
    kElemStateOutline, kElemStatePieceOutline, kElemMap, kElemMapInfo, kElemMapStates,
    kElemMapList, kElemMapListEntry, kElemScenario, kElemForum, kElemIssue, kElemInterview,
    kElemQuestion, kElemResponse, kElemEndorsement, kElemFileList, kElemFileListEntry,
    kElemCandidateElement, kElemCandidateMaterial, kElemCandidateMaterialPalette,
    kElemCandidateConfig, kElemCandidate, kElemIssueStanceMap, kElemTutorialEntry,
    kElemPrintShopTemplate,
    kElemTypeCount
};

// The type id of an element name (letter case ignored), or -1.
int32_t GetElementTypeId(const char* elementName);
// The table's name of a type id, or null.
const char* GetElementTypeName(int32_t typeId);
// How many objects the factories have made of a type so far (never reset while running).
uint32_t GetElementInstanceCount(int32_t typeId);

// The reader factory of the content walker: a new reader (owned by the parent when there is
// one, else with one reference for the caller), the parent itself for a name not in the
// table, or null.
CBXXMLData* CreateContentReader(const char* elementName, const char* internalName, CBXXMLData* parent);

// The data-definition factory of the generic loader: a new or registered object with one
// reference for the caller, or null.
CDataDefObject* CreateDataDefObject(const char* elementName, const char* internalName, CDataDefObject* parent);

// Every type of the table has its own reader class. A registered creator replaces the reader of
// one type (tests record what the walker hands out); a creator answers a new reader with one
// reference, and null falls back to the type's own class.
using ContentReaderCreator = CBXXMLData* (*)();
void RegisterContentReaderCreator(int32_t typeId, ContentReaderCreator creator);

// Objects of the candidate creator's and the front end's types (candidate elements,
// materials, palettes, configurations, tutorial entries, print-shop templates) are made by
// creators that those subsystems register: the creator makes the object, files it in its own
// registry and answers it with one reference for the caller (or null). Unregistered: null.
using DataDefCreator = CDataDefObject* (*)(const char* internalName);
void RegisterDataDefCreator(int32_t typeId, DataDefCreator creator);

// Installs CreateDataDefObject as the generic loader's factory.
void InstallContentFactories();
