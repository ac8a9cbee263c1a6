// A stand-in for the game's data-definition factory: knows "Candidate", "IssueStanceMap" and
// "Thing", records everything the loader hands to its objects.
#pragma once

#include <string>
#include <vector>

#include "engine/foundation/CDataDefObject.h"
#include "engine/foundation/XmlText.h"

namespace bxtest {

class RecordingDefObject : public CDataDefObject {
public:
    std::vector<std::string> calls;                 // "name=value", UTF-8
    std::vector<RecordingDefObject*> children;      // not owned
    static int liveCount;

    RecordingDefObject() { ++liveCount; }
    RecordingDefObject(const RecordingDefObject& other) : CDataDefObject(other), calls(other.calls) { ++liveCount; }
    ~RecordingDefObject() override { --liveCount; }

    CDataDefObject* FindChild(const BXCHAR*, const BXCHAR*) override { return nullptr; }
    int AddChild(CDataDefObject* child) override
    {
        children.push_back(static_cast<RecordingDefObject*>(child));
        return 1;
    }
    bool SetElement(const BXCHAR* name, const BXCHAR* value) override
    {
        calls.push_back(XmlTextFrom(name) + "=" + XmlTextFrom(value));
        return true;
    }
    bool FinishLoading() override { return true; }
    HRESULT Save(const BXCHAR*) override { return E_FAIL; }
};

// Every object made, with a reference of the registry's own (as the game's registries keep
// theirs); cleared by ResetStandInRegistry.
std::vector<RecordingDefObject*>& StandInRegistry();
void ResetStandInRegistry();
CDataDefObject* StandInFactory(const BXCHAR* elementName, const BXCHAR* internalName, CDataDefObject* parent);

} // namespace bxtest
