// The DXSAS factories: every object is made here and listed with a reference of the list's own.
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/DXSASLists.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASObjects.h"

namespace {

// Creates the effect-script objects and enters them in the shared lists, one list per kind. The
// factories allocate without throwing and pass the result to this helper, which turns on the
// object's locking, takes two references and appends it under the list's own lock. One reference
// belongs to the list and the other to the caller, who must release it when done. A failed
// allocation gives null and lists nothing.
template <class T>
T* Listed(T* object, dxsas::List<T>& list, const char* outOfMemory)
{
    if (!object) {
        // A null message means that the caller has already reported the failure.
        if (outOfMemory) EchoDebugMessage("%s", outOfMemory);
        return nullptr;
    }
    // The device thread counts the object's references while its builder may release it: the
    // count takes the object's own lock. Both references come before the object is listed, so
    // that a collection running meanwhile never finds it held by the list alone.
    object->SetThreadSafe(1);
    object->AddRef();
    object->AddRef();
    // Held until the return, so the append can't overlap other work done under this lock. The
    // reference counting above needs no list lock, as no other thread can reach the object through
    // the list yet.
    RecursiveLockGuard guard(&list.lock);
    list.objects.push_back(object);
    return object;
}

} // namespace

CDXSASEngine* CreateDXSASEngine()
{
    // T is deduced from the object and from the list, and both must agree, so naming another
    // kind's list here fails to compile.
    return Listed(new (std::nothrow) CDXSASEngine, dxsas::GetLists().engines,
                  "CDXSASManager ERROR: CreateDXSASEngine failed to create engine - out of memory");
}

CDXSASParamInfo* CreateDXSASParamInfo()
{
    return Listed(new (std::nothrow) CDXSASParamInfo, dxsas::GetLists().paramInfos,
                  "CDXSASManager ERROR: CreateDXSASParamInfo failed to create parameter info - out of memory");
}

CDXSASTexture* CreateDXSASTexture()
{
    return Listed(new (std::nothrow) CDXSASTexture, dxsas::GetLists().textures,
                  "CDXSASManager ERROR: CreateDXSASParamInfo failed to create DXSAS texture - out of memory");
}

CDXSASRenderTargetSet* CreateDXSASRenderTargetSet()
{
    return Listed(new (std::nothrow) CDXSASRenderTargetSet, dxsas::GetLists().renderTargetSets,
                  "CDXSASManager ERROR: CreateDXSASRenderTargetSet failed to create DXSAS render target set - out of memory");
}

CDXSASEffect* CreateDXSASEffect(CEffectWrapper* effect)
{
    // With the nothrow form a failed allocation skips the constructor and yields null, which
    // Listed turns into the message.
    return Listed(new (std::nothrow) CDXSASEffect(effect), dxsas::GetLists().effects,
                  "CDXSASManager ERROR: CreateDXSASEffect failed to create DXSAS effect - out of memory");
}

CDXSASScriptInstructionPointer* CreateDXSASScriptInstructionPointer()
{
    return Listed(new (std::nothrow) CDXSASScriptInstructionPointer, dxsas::GetLists().instructionPointers,
                  "CDXSASManager ERROR: CreateDXSASScriptInstructionPointer failed to create DXSAS script instruction "
                  "pointer - out of memory");
}

CDXSASScriptInterpreter* CreateDXSASScriptInterpreter()
{
    return Listed(new (std::nothrow) CDXSASScriptInterpreter, dxsas::GetLists().interpreters,
                  "CDXSASManager ERROR: CreateDXSASScriptInterpreter failed to create DXSAS script interpreter - out of "
                  "memory");
}

// Accepts types 0 to 19 and 21. Null has two causes: type 20, like any other number without a
// case, returns null silently, while type 3 without memory logs its number first. The extra value
// reaches only types 10 and 11 and is ignored for the rest.
CDXSASScriptCommand* CreateDXSASScriptCommand(int32_t type, CEffectWrapper* owner, intptr_t extra)
{
    // Declared as the base class so that every case fits one variable and Listed deduces the
    // element type of the shared command list.
    CDXSASScriptCommand* command = nullptr;
    switch (type) {
    case 0: command = new (std::nothrow) CDXSASScriptLoopByType(owner); break;
    case 1: command = new (std::nothrow) CDXSASScriptLoopByCount(owner); break;
    case 2: command = new (std::nothrow) CDXSASScriptLoopGetCount(owner); break;
    case 3: command = new (std::nothrow) CDXSASScriptLoopGetIndex(owner); break;
    case 4: command = new (std::nothrow) CDXSASScriptLoopUpdate(owner); break;
    case 5: command = new (std::nothrow) CDXSASScriptLoopEnd(owner); break;
    case 6: command = new (std::nothrow) CDXSASScriptRenderColorTarget(owner); break;
    case 7: command = new (std::nothrow) CDXSASScriptRenderDepthStencilTarget(owner); break;
    case 8: command = new (std::nothrow) CDXSASScriptRenderPort(owner); break;
    case 9: command = new (std::nothrow) CDXSASScriptTechnique(owner); break;
    case 10: command = new (std::nothrow) CDXSASScriptPass(owner, extra); break;
    case 11: command = new (std::nothrow) CDXSASScriptDraw(owner, extra); break;
    case 12: command = new (std::nothrow) CDXSASScriptScriptSignature(owner); break;
    case 13: command = new (std::nothrow) CDXSASScriptScriptExternal(owner); break;
    case 14: command = new (std::nothrow) CDXSASScriptClear(owner); break;
    case 15: command = new (std::nothrow) CDXSASScriptClearSetColor(owner); break;
    case 16: command = new (std::nothrow) CDXSASScriptClearSetDepth(owner); break;
    case 17: command = new (std::nothrow) CDXSASScriptClearSetStencil(owner); break;
    case 18: command = new (std::nothrow) CDXSASScriptGeometryList(owner); break;
    case 19: command = new (std::nothrow) CDXSASScriptHint(owner); break;
    case 21: command = new (std::nothrow) CDXSASScriptUserDefined(owner); break;
    // Leaves before the check below, so an unknown type isn't logged as a lack of memory.
    default: return nullptr;
    }
    // Reported here because the text includes the type number, which Listed can't format. The cast
    // makes the argument match %ld, since int32_t need not be a long.
    if (!command)
        EchoDebugMessage("CDXSASManager ERROR: CreateDXSASScript command failed to create command of type %ld - out of memory",
                         static_cast<long>(type));
    // Also reached with a null command; Listed then returns null and, given no message, doesn't
    // log a second time.
    return Listed(command, dxsas::GetLists().commands, nullptr);
}

CDXSASScript* CreateDXSASScript()
{
    // Construction finishes before Listed is entered, so a thread walking the list never meets a
    // half-built script.
    return Listed(new (std::nothrow) CDXSASScript, dxsas::GetLists().scripts,
                  "CDXSASManager ERROR: CreateDXSASScript failed to create DXSAS script - out of memory");
}
