// The effect-script engine: draws a scene through a chain of effects whose scripts follow the
// standard annotations and semantics, each frame binding their semantics and running their
// scripts; the render-target stack, clears and drawing the scripts use.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/scene/CDXSASScriptCommand.h"
#include "engine/scene/DXSASHooks.h"
#include "platform/d3d9/D3D9Types.h"

class CDXSASDrawManagerNode;
class CDXSASEffect;
class CDXSASParamInfo;
class CDXSASRenderTargetSet;
class CDXSASScript;
class CDXSASScriptInterpreter;
class CDXSASTexture;
class CEffectWrapper;
class CInputLayoutWrapper;
class CScene;
class CSurfaceWrapper;
class CVertexBufferWrapper;
class IGFXEffect;
class IGFXEffectParameter;

// A value the owner binds to parameters of a semantic no table names.
class CDXSASUserDefinedSemantic : public CCoreRefCount {
public:
    enum Kind : int32_t { kBool = 1, kInteger = 2, kFloat = 3, kFloat2 = 4, kFloat3 = 5, kFloat4 = 6 };
    CDXSASUserDefinedSemantic(const char* name, int32_t kind, float x, float y, float z, float w)
        : name(name ? name : ""), kind(kind), value{x, y, z, w}
    {
    }
    std::string name;
    int32_t kind;
    float value[4];
};

// No lock: every operation but the queued forms runs on the thread that holds the device.
class CDXSASEngine : public CCoreRefCount, public IDXSASEngineHooks {
public:
    CDXSASEngine();
    ~CDXSASEngine() override;
    CDXSASEngine(const CDXSASEngine&) = delete;
    CDXSASEngine& operator=(const CDXSASEngine&) = delete;

    // ---- Set-up and teardown -------------------------------------------------------------------
    HRESULT Init();
    // Deferred: through a task (none without a draw manager); else at once.
    HRESULT Clear(bool deferred) override;
    HRESULT SetResourcePath(const char* path);
    const std::string& GetResourcePath() const { return m_resourcePath; }
    HRESULT UpdateScreenSize() override;
    int32_t ClearResetPulse();
    int32_t GetResetPulse() const { return m_resetPulse; }

    // ---- Effects ------------------------------------------------------------------------------
    // An effect of the name already held is released, its share of the enabled count taken out.
    HRESULT AddEffect(CEffectWrapper* wrapper, const char* name, int32_t enabled);
    HRESULT EnableEffect(const char* name, int32_t enable);
    int32_t SetEffectUIParameterValue(const char* effectName, const char* uiName, int32_t value);
    CDXSASEffect* FindEffect(const char* name);         // a reference added
    int32_t GetEnabledEffectCount() const { return m_enabledCount; }
    uint32_t GetEffectCount() const { return static_cast<uint32_t>(m_effects.size()); }
    CDXSASEffect* GetEffectByIndex(uint32_t index);     // map order; a reference added
    HRESULT RemoveAllEffects();
    HRESULT QueueAddEffect(CEffectWrapper* wrapper, const char* name, int32_t enabled);
    HRESULT QueueEnableEffect(const char* name, int32_t enable);
    HRESULT QueueSetEffectUIParameterValue(const char* effectName, const char* uiName, int32_t value);
    HRESULT QueueAddUserDefinedCommand(const char* name, DXSASCommandUpdateFunction update,
                                       DXSASCommandExecuteFunction execute);

    // ---- Execution ----------------------------------------------------------------------------
    int32_t Execute(CDXSASDrawManagerNode* node, CScene* scene);
    CDXSASScript* ParseScript(const char* text, CEffectWrapper* wrapper, int32_t technique);
    CDXSASDrawManagerNode* GetDrawManagerNode();        // a reference added
    CScene* GetScene() const { return m_scene; }
    void GetViewportSize(float* width, float* height) const;

    // ---- User-defined commands and semantics --------------------------------------------------
    void AddUserDefinedCommand(const char* name, DXSASCommandUpdateFunction update, DXSASCommandExecuteFunction execute);
    uint32_t GetUserDefinedCommandCount() const { return static_cast<uint32_t>(m_commands.size()); }
    const char* GetUserDefinedCommandNameByIndex(uint32_t index);
    DXSASCommandUpdateFunction GetUserDefinedCommandUpdateFunctionByIndex(uint32_t index);
    DXSASCommandExecuteFunction GetUserDefinedCommandExecuteFunctionByIndex(uint32_t index);
    // Registers a semantic's value (the engine holds a reference).
    void AddUserDefinedSemantic(CDXSASUserDefinedSemantic* semantic);
    uint32_t GetUserDefinedSemanticCount() const { return static_cast<uint32_t>(m_semantics.size()); }
    CDXSASUserDefinedSemantic* GetUserDefinedSemanticByIndex(uint32_t index);   // a reference added
    CDXSASUserDefinedSemantic* FindUserDefinedSemantic(const char* name);       // no reference added
    void ClearUserDefinedSemantics();
    void ClearUserDefinedCommands();

    // ---- Render targets, clears and drawing ---------------------------------------------------
    CDXSASRenderTargetSet* GetCurrentRenderTargetSet();   // a reference added
    uint32_t GetRenderTargetSetDepth() const { return static_cast<uint32_t>(m_targetSets.size()); }
    void PushRenderTargetSet();
    void PopRenderTargetSet();
    int32_t ScriptCommandSetColorTarget(uint32_t slot, CDXSASTexture* texture);
    int32_t ScriptCommandSetDepthTarget(CSurfaceWrapper* depth);
    int32_t ResetTargets();
    int32_t ScriptCommandClearColor(const float colour[4]);
    int32_t ScriptCommandClearDepth(float depth);
    int32_t ScriptCommandClearStencil(int32_t stencil);
    HRESULT RenderScene();
    HRESULT RenderBufferQuad();
    HRESULT DrawGeometry() { return 0; }

    // ---- Semantic binding ---------------------------------------------------------------------
    HRESULT PreEffectRender(CScene* scene, CDXSASEffect* effect);
    int32_t ApplyUserDefinedSemantic(CDXSASUserDefinedSemantic* semantic, IGFXEffect* effect,
                                     IGFXEffectParameter* parameter);

private:
    struct UserCommand {
        std::string name;
        DXSASCommandUpdateFunction update;
        DXSASCommandExecuteFunction execute;
    };
    // Binds a colour slot's surface (or clears the slot); E_FAIL with the text written.
    int32_t BindDefaultColorTarget(uint32_t slot);
    // Whether colour slot 0 is the frame's own target (no texture of the script's bound).
    bool DrawsIntoFrame() const;
    // The viewport a draw into the frame uses: the one the run began with (a view window's own
    // rectangle), else the whole target of the given size.
    D3DVIEWPORT9 FrameViewport(float width, float height) const;

    std::map<std::string, CDXSASEffect*> m_effects;        // one reference each; byte order
    std::string m_resourcePath;
    CDXSASScriptInterpreter* m_interpreter = nullptr;      // one reference
    std::vector<CDXSASRenderTargetSet*> m_targetSets;      // one reference each; the top is current
    CSurfaceWrapper* m_backBuffer = nullptr;               // one reference
    CSurfaceWrapper* m_defaultDepth = nullptr;             // one reference
    float m_viewportWidth = 0.0f;
    float m_viewportHeight = 0.0f;
    CInputLayoutWrapper* m_quadLayout = nullptr;           // one reference
    CVertexBufferWrapper* m_quadBuffer = nullptr;          // one reference
    CDXSASDrawManagerNode* m_node = nullptr;               // one reference, during Execute only
    CScene* m_scene = nullptr;                             // not held
    // The viewport set when Execute began: binding the frame's target again (which resets the
    // device's viewport to the whole target) returns to it, and the run ends with it.
    D3DVIEWPORT9 m_frameViewport{};
    bool m_hasFrameViewport = false;
    int32_t m_resetPulse = 1;
    int32_t m_enabledCount = 0;
    std::vector<CDXSASUserDefinedSemantic*> m_semantics;   // one reference each
    std::vector<UserCommand> m_commands;
};
