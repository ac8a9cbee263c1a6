// Stand-ins for the scene's effect-script objects: they count themselves and the calls the
// renderer's DXSAS manager makes on them (the scene issue builds the real classes).
#include "tests/engine/render/DXSASStandIns.h"

#include "engine/scene/DXSASObjects.h"

namespace bxtest {
// Gives the engine's effect-script classes minimal bodies that keep score in one shared
// DXSASCounts. Constructors raise alive and destructors lower it, so at any moment it equals the
// number of these objects in existence, as long as Reset is not called while some still live. The
// engine and texture calls return S_OK and do no other work than counting. The two macros stamp
// out the classes that differ only in name and type number.
DXSASCounts& DXSASCalls()
{
    // A function-local static is built on first use, so an object constructed early, even from
    // another thread, finds the counters ready.
    static DXSASCounts counts;
    return counts;
}
} // namespace bxtest

using bxtest::DXSASCalls;

CDXSASEngine::CDXSASEngine() { ++DXSASCalls().alive; }
CDXSASEngine::~CDXSASEngine() { --DXSASCalls().alive; }
HRESULT CDXSASEngine::Clear(bool deferred)
{
    // A deferred clear succeeds without being counted, so engineClears tells only of immediate
    // ones.
    if (!deferred) ++DXSASCalls().engineClears;
    return S_OK;
}
HRESULT CDXSASEngine::UpdateScreenSize()
{
    ++DXSASCalls().screenSizeUpdates;
    return S_OK;
}
CDXSASTexture::CDXSASTexture() { ++DXSASCalls().alive; }
CDXSASTexture::~CDXSASTexture() { --DXSASCalls().alive; }
HRESULT CDXSASTexture::Apply()
{
    ++DXSASCalls().textureApplies;
    return S_OK;
}

// For classes with a default constructor; CDXSASEffect takes an argument and is therefore written
// out below.
#define BX_PLAIN(Name)                                                                                                \
    Name::Name() { ++DXSASCalls().alive; }                                                                            \
    Name::~Name() { --DXSASCalls().alive; }
BX_PLAIN(CDXSASParamInfo)
BX_PLAIN(CDXSASRenderTargetSet)
BX_PLAIN(CDXSASScriptInstructionPointer)
BX_PLAIN(CDXSASScriptInterpreter)
BX_PLAIN(CDXSASScript)
#undef BX_PLAIN
CDXSASEffect::CDXSASEffect(CEffectWrapper*) { ++DXSASCalls().alive; }
CDXSASEffect::~CDXSASEffect() { --DXSASCalls().alive; }

// The type number goes to the base class: the line for CDXSASScriptClear passes 14.
#define BX_COMMAND(Name, type)                                                                                        \
    Name::Name(CEffectWrapper* owner) : CDXSASScriptCommand(type, owner) { ++DXSASCalls().alive; }                   \
    Name::~Name() { --DXSASCalls().alive; }
// lastExtra holds just the value of the latest pass or draw command, and unlike alive it is not
// atomic.
#define BX_COMMAND_EXTRA(Name, type)                                                                                  \
    Name::Name(CEffectWrapper* owner, intptr_t extra) : CDXSASScriptCommand(type, owner)                             \
    {                                                                                                                 \
        ++DXSASCalls().alive;                                                                                         \
        DXSASCalls().lastExtra = extra;                                                                               \
    }                                                                                                                 \
    Name::~Name() { --DXSASCalls().alive; }
// Numbers run from 0 to 21 with 20 left out, which the factory test relies on.
BX_COMMAND(CDXSASScriptLoopByType, 0)
BX_COMMAND(CDXSASScriptLoopByCount, 1)
BX_COMMAND(CDXSASScriptLoopGetCount, 2)
BX_COMMAND(CDXSASScriptLoopGetIndex, 3)
BX_COMMAND(CDXSASScriptLoopUpdate, 4)
BX_COMMAND(CDXSASScriptLoopEnd, 5)
BX_COMMAND(CDXSASScriptRenderColorTarget, 6)
BX_COMMAND(CDXSASScriptRenderDepthStencilTarget, 7)
BX_COMMAND(CDXSASScriptRenderPort, 8)
BX_COMMAND(CDXSASScriptTechnique, 9)
BX_COMMAND_EXTRA(CDXSASScriptPass, 10)
BX_COMMAND_EXTRA(CDXSASScriptDraw, 11)
BX_COMMAND(CDXSASScriptScriptSignature, 12)
BX_COMMAND(CDXSASScriptScriptExternal, 13)
BX_COMMAND(CDXSASScriptClear, 14)
BX_COMMAND(CDXSASScriptClearSetColor, 15)
BX_COMMAND(CDXSASScriptClearSetDepth, 16)
BX_COMMAND(CDXSASScriptClearSetStencil, 17)
BX_COMMAND(CDXSASScriptGeometryList, 18)
BX_COMMAND(CDXSASScriptHint, 19)
BX_COMMAND(CDXSASScriptUserDefined, 21)
#undef BX_COMMAND
#undef BX_COMMAND_EXTRA
