// The stand-in data-definition factory of the foundation's XML tests.
#include "DataDefStandIn.h"

#include <strings.h>

namespace bxtest {

// Makes recording objects for the XML loader and keeps a second reference to each in a registry,
// so a test can still inspect an object after the loader has let go of it. ResetStandInRegistry
// gives those references back, after which liveCount tells whether someone still holds an object.
int RecordingDefObject::liveCount = 0;

std::vector<RecordingDefObject*>& StandInRegistry()
{
    static std::vector<RecordingDefObject*> registry;
    return registry;
}

void ResetStandInRegistry()
{
    for (RecordingDefObject* o : StandInRegistry()) o->Release();
    StandInRegistry().clear();
}

CDataDefObject* StandInFactory(const BXCHAR* elementName, const BXCHAR* internalName, CDataDefObject* parent)
{
    const std::string name = XmlTextFrom(elementName);
    int typeId = -1;
    if (strcasecmp(name.c_str(), "Candidate") == 0) typeId = 25;
    if (strcasecmp(name.c_str(), "IssueStanceMap") == 0) typeId = 26;
    if (strcasecmp(name.c_str(), "Thing") == 0) typeId = 99;
    if (typeId < 0) return nullptr;
    static unsigned long counter = 0;
    auto* object = new RecordingDefObject;
    object->AddRef();                                  // the caller's reference
    object->AddRef();                                  // the registry's
    StandInRegistry().push_back(object);
    object->SetElementName(elementName);
    object->SetTypeId(typeId);
    object->SetName(internalName);
    // The counter also rises for named objects and is never reset, so a nameless Candidate made
    // after three other objects becomes "Candidate 3".
    if (object->GetName().empty()) {
        const std::string automatic = name + " " + std::to_string(counter);
        object->SetName(BxTextFromXml(automatic).c_str());
    }
    ++counter;
    if (parent) parent->AddChild(object);
    return object;
}

} // namespace bxtest
