// The DXSAS manager's lists, shared by its factories and its collection (internal to the
// renderer core).
#pragma once

#include <vector>

#include "engine/foundation/RecursiveLock.h"

class CDXSASEffect;
class CDXSASEngine;
class CDXSASParamInfo;
class CDXSASRenderTargetSet;
class CDXSASScript;
class CDXSASScriptCommand;
class CDXSASScriptInstructionPointer;
class CDXSASScriptInterpreter;
class CDXSASTexture;

namespace dxsas {

// One reference per entry; the lock guards the vector (factories may run on any thread).
template <class T>
struct List {
    std::vector<T*> objects;
    RecursiveLock lock;
};

struct Lists {
    List<CDXSASEngine> engines;
    List<CDXSASParamInfo> paramInfos;
    List<CDXSASTexture> textures;
    List<CDXSASRenderTargetSet> renderTargetSets;
    List<CDXSASEffect> effects;
    List<CDXSASScriptInstructionPointer> instructionPointers;
    List<CDXSASScriptInterpreter> interpreters;
    List<CDXSASScriptCommand> commands;
    List<CDXSASScript> scripts;
};

Lists& GetLists();

} // namespace dxsas
