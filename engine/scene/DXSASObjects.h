// The effect-script engine's objects as the renderer's DXSAS manager creates, collects and
// reports them (declared here for the renderer core; the scene builds the classes).
#pragma once

#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/win32/WinTypes.h"

class CEffectWrapper;

// The operations the manager calls on live objects, as interfaces without a key function: the
// manager's lists need nothing of the classes beyond these declarations.
class IDXSASEngineHooks {
public:
    // With deferred set the clear goes through a task; without it happens at once.
    virtual HRESULT Clear(bool deferred) = 0;
    // The viewport size becomes the draw manager's screen size (after a device reset).
    virtual HRESULT UpdateScreenSize() = 0;

protected:
    ~IDXSASEngineHooks() = default;
};

class IDXSASTextureHooks {
public:
    // Binds the texture to its effect parameter again (after a device reset).
    virtual HRESULT Apply() = 0;

protected:
    ~IDXSASTextureHooks() = default;
};

class CDXSASEngine : public CCoreRefCount, public IDXSASEngineHooks {
public:
    CDXSASEngine();
    ~CDXSASEngine() override;
    HRESULT Clear(bool deferred) override;
    HRESULT UpdateScreenSize() override;
};

class CDXSASParamInfo : public CCoreRefCount {
public:
    CDXSASParamInfo();
    ~CDXSASParamInfo() override;
};

class CDXSASTexture : public CCoreRefCount, public IDXSASTextureHooks {
public:
    CDXSASTexture();
    ~CDXSASTexture() override;
    HRESULT Apply() override;
};

class CDXSASRenderTargetSet : public CCoreRefCount {
public:
    CDXSASRenderTargetSet();
    ~CDXSASRenderTargetSet() override;
};

class CDXSASEffect : public CCoreRefCount {
public:
    explicit CDXSASEffect(CEffectWrapper* effect);
    ~CDXSASEffect() override;
};

class CDXSASScriptInstructionPointer : public CCoreRefCount {
public:
    CDXSASScriptInstructionPointer();
    ~CDXSASScriptInstructionPointer() override;
};

class CDXSASScriptInterpreter : public CCoreRefCount {
public:
    CDXSASScriptInterpreter();
    ~CDXSASScriptInterpreter() override;
};

class CDXSASScript : public CCoreRefCount {
public:
    CDXSASScript();
    ~CDXSASScript() override;
};

// One script command; the type numbers are those of CreateDXSASScriptCommand.
class CDXSASScriptCommand : public CCoreRefCount {
public:
    CDXSASScriptCommand(int32_t type, CEffectWrapper* owner) : m_type(type), m_owner(owner) {}
    int32_t GetType() const { return m_type; }
    CEffectWrapper* GetOwner() const { return m_owner; }

protected:
    int32_t m_type;
    CEffectWrapper* m_owner;
};

#define BX_DXSAS_COMMAND(Name)                                                                                        \
    class Name : public CDXSASScriptCommand {                                                                         \
    public:                                                                                                           \
        explicit Name(CEffectWrapper* owner);                                                                         \
        ~Name() override;                                                                                             \
    };
#define BX_DXSAS_COMMAND_EXTRA(Name)                                                                                  \
    class Name : public CDXSASScriptCommand {                                                                         \
    public:                                                                                                           \
        Name(CEffectWrapper* owner, intptr_t extra);                                                                  \
        ~Name() override;                                                                                             \
    };
BX_DXSAS_COMMAND(CDXSASScriptLoopByType)
BX_DXSAS_COMMAND(CDXSASScriptLoopByCount)
BX_DXSAS_COMMAND(CDXSASScriptLoopGetCount)
BX_DXSAS_COMMAND(CDXSASScriptLoopGetIndex)
BX_DXSAS_COMMAND(CDXSASScriptLoopUpdate)
BX_DXSAS_COMMAND(CDXSASScriptLoopEnd)
BX_DXSAS_COMMAND(CDXSASScriptRenderColorTarget)
BX_DXSAS_COMMAND(CDXSASScriptRenderDepthStencilTarget)
BX_DXSAS_COMMAND(CDXSASScriptRenderPort)
BX_DXSAS_COMMAND(CDXSASScriptTechnique)
BX_DXSAS_COMMAND_EXTRA(CDXSASScriptPass)
BX_DXSAS_COMMAND_EXTRA(CDXSASScriptDraw)
BX_DXSAS_COMMAND(CDXSASScriptScriptSignature)
BX_DXSAS_COMMAND(CDXSASScriptScriptExternal)
BX_DXSAS_COMMAND(CDXSASScriptClear)
BX_DXSAS_COMMAND(CDXSASScriptClearSetColor)
BX_DXSAS_COMMAND(CDXSASScriptClearSetDepth)
BX_DXSAS_COMMAND(CDXSASScriptClearSetStencil)
BX_DXSAS_COMMAND(CDXSASScriptGeometryList)
BX_DXSAS_COMMAND(CDXSASScriptHint)
BX_DXSAS_COMMAND(CDXSASScriptUserDefined)
#undef BX_DXSAS_COMMAND
#undef BX_DXSAS_COMMAND_EXTRA
