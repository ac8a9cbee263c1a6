// The effect-script engine: set-up and teardown, its effects, the queued forms for other threads,
// the frame's execution and the registries of user-defined commands and semantics.
#include "engine/scene/CDXSASEngine.h"

#include <cstring>
#include <iterator>
#include <new>

#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CSurfaceWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXSurface.h"
#include "engine/scene/CDXSASDrawManagerNode.h"
#include "engine/scene/CDXSASEffect.h"
#include "engine/scene/CDXSASRenderTargetSet.h"
#include "engine/scene/CDXSASScriptInterpreter.h"
#include "engine/scene/CDXSASTexture.h"
#include "engine/scene/DXSASEngineTasks.h"
#include "engine/scene/DXSASUtility.h"

namespace {

// The full-screen quad: position and one texture coordinate, 20 bytes, drawn as a strip.
constexpr GFXInputElement kQuadElements[] = {
    {GFXDU_POSITION, 0, GFXEF_FLOAT3, 0, 0, 0, 1, 0},
    {GFXDU_TEXCOORD, 0, GFXEF_FLOAT2, 0, 12, 0, 1, 0},
    GFX_INPUT_ELEMENT_END,
};
// Each row is x, y, z, u, v, so the texture coordinate starts after three floats, at byte 12, as
// the layout above says. The rows run top left, bottom left, top right, bottom right, and a strip
// makes its two triangles from rows 0 to 2 and 1 to 3. V grows downward while y grows upward, so y
// = 1 goes with v = 0.
constexpr float kQuadVertices[4][5] = {
    {-1.0f, 1.0f, 0.9f, 0.0f, 0.0f},
    {-1.0f, -1.0f, 0.9f, 0.0f, 1.0f},
    {1.0f, 1.0f, 0.9f, 1.0f, 0.0f},
    {1.0f, -1.0f, 0.9f, 1.0f, 1.0f},
};

// Takes the pointer by reference so that it can set it to null. That lets Init run again and Clear
// run twice without releasing the same object a second time.
template <class T>
void SafeDrop(T*& p)
{
    if (p) p->Release();
    p = nullptr;
}

// Queues a new task for the draw manager; false without one.
bool Queue(CDrawManagerTask* task)
{
    // The task belongs to this function from the call on: with no manager it is deleted here, so
    // callers can pass a new task without checking. A null task, from a failed allocation, also
    // ends here, since deleting null does nothing.
    CDrawManager* manager = GetDrawManager();
    if (!manager || !task) {
        delete task;
        return false;
    }
    task->SetThreadSafe(1);   // the queuing thread and the render thread both release it
    // This reference keeps the task alive until QueueTask has returned, even if the render thread
    // finishes with it first. The thread-safe mode is set before queuing, because from then on
    // both threads can change the count.
    task->AddRef();
    manager->QueueTask(task);
    task->Release();
    return true;
}

} // namespace

CDXSASEngine::CDXSASEngine() = default;

CDXSASEngine::~CDXSASEngine()
{
    // Clear removes the effects and registries only while a draw manager exists. When it has done
    // so, the calls below find empty lists and do nothing.
    Clear(false);
    // Without a draw manager the immediate clear keeps the registries: they go now.
    RemoveAllEffects();
    ClearUserDefinedSemantics();
    ClearUserDefinedCommands();
}

// Gets the device surfaces, the interpreter, the bottom target set and the quad. It can run again:
// each member is released before it is replaced. It must come before AddEffect, because parsing an
// effect's scripts needs the interpreter.
HRESULT CDXSASEngine::Init()
{
    if (GetDrawManager()) RemoveAllEffects();
    CResourceManager* resources = AcquireResourceManager();
    if (!resources) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Init failed because there is no resource manager");
        return E_FAIL;
    }
    // Pairs the successful AcquireResourceManager with one release on every return below, early
    // failures included. It is declared after the null check, so a failed acquire is not released.
    struct Scoped {
        ~Scoped() { ReleaseResourceManager(); }
    } scoped;
    SafeDrop(m_backBuffer);
    m_backBuffer = resources->GetBackBufferSurface("DXSASBackBufferWrapper");
    if (!m_backBuffer) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Init failed to get device back buffer");
        return E_FAIL;
    }
    SafeDrop(m_defaultDepth);
    m_defaultDepth = resources->GetDeviceDepthStencilSurface("DXSASDepthStencilWrapper");
    if (!m_defaultDepth) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Init failed to get depth stencil surface");
        return E_FAIL;
    }
    SafeDrop(m_interpreter);
    m_interpreter = CreateDXSASScriptInterpreter();
    if (!m_interpreter) return E_FAIL;
    // Any target sets left from an earlier run are released, and the stack starts again with one
    // new set at the bottom.
    for (CDXSASRenderTargetSet* set : m_targetSets) set->Release();
    m_targetSets.clear();
    if (CDXSASRenderTargetSet* bottom = CreateDXSASRenderTargetSet()) m_targetSets.push_back(bottom);
    // The viewport starts at the size of the back buffer. If the surface or its description is not
    // available, the former size stays.
    if (IGFXSurface* surface = m_backBuffer->GetSurface(true)) {
        GFXSurfaceDesc desc{};
        if (SUCCEEDED(surface->GetDesc(&desc))) {
            m_viewportWidth = static_cast<float>(desc.width);
            m_viewportHeight = static_cast<float>(desc.height);
        }
        surface->Release();
    }
    SafeDrop(m_quadLayout);
    // The count 2 covers the position and the texture coordinate, not the end marker that closes
    // the array.
    m_quadLayout = resources->GetVertexDeclaration("DXSASQuadVertDeclWrapper", kQuadElements, 2, true, false);
    if (!m_quadLayout) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Init failed to create vertex declaration");
        return E_FAIL;
    }
    SafeDrop(m_quadBuffer);
    // The size is that of the whole table: 4 vertices of 5 floats, 80 bytes. The copy below uses
    // the same sizeof, so buffer and data stay equal in size if the table changes.
    m_quadBuffer = resources->GetVertexBuffer("DXSASQuadVertBufferWrapper", sizeof kQuadVertices, 0, 0, true, false);
    if (!m_quadBuffer) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Init failed to create vertex buffer for buffer quad");
        return E_FAIL;
    }
    IGFXBuffer* buffer = m_quadBuffer->GetBuffer(true);
    if (!buffer) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to get vertex buffer from wrapper when updating the buffer in Init");
        return E_FAIL;
    }
    void* data = nullptr;
    if (SUCCEEDED(buffer->Map(GFXMAP_WRITE, &data, true)) && data) {
        std::memcpy(data, kQuadVertices, sizeof kQuadVertices);
        buffer->Unmap();
    }
    buffer->Release();
    return S_OK;
}

// The deferred form leaves the work to a task on the draw manager's queue and returns at once, so
// the engine's objects may still be there afterwards. The immediate form releases them before it
// returns and can be repeated, since each pointer becomes null and each list empty.
HRESULT CDXSASEngine::Clear(bool deferred)
{
    if (deferred) {
        Queue(new (std::nothrow) CDXSASEngineClearTask(this));
        return S_OK;
    }
    if (GetDrawManager()) {
        RemoveAllEffects();
        ClearUserDefinedSemantics();
        ClearUserDefinedCommands();
    }
    // The device holds the targets bound to it: they go back to the device's own first.
    if (GetDrawManager() && !m_targetSets.empty()) ResetTargets();
    SafeDrop(m_defaultDepth);
    SafeDrop(m_backBuffer);
    SafeDrop(m_quadLayout);
    SafeDrop(m_quadBuffer);
    SafeDrop(m_interpreter);
    SafeDrop(m_node);
    for (CDXSASRenderTargetSet* set : m_targetSets) set->Release();
    m_targetSets.clear();
    return S_OK;
}

HRESULT CDXSASEngine::SetResourcePath(const char* path)
{
    m_resourcePath = path ? path : "";
    return S_OK;
}

HRESULT CDXSASEngine::UpdateScreenSize()
{
    // Without a draw manager the old size stays, but the pulse is still raised and the targets are
    // set up again. The new size is stored before the loop so that InitTargets, which receives
    // this engine, can read it.
    if (CDrawManager* manager = GetDrawManager()) {
        int32_t width = 0, height = 0;
        manager->GetScreenSize(&width, &height);
        m_viewportWidth = static_cast<float>(width);
        m_viewportHeight = static_cast<float>(height);
    }
    m_resetPulse = 1;
    // Targets sized by the viewport follow the new screen size.
    for (auto& [name, effect] : m_effects)
        for (CDXSASTexture* texture : effect->GetTextures())
            if (texture->HasViewportRatio()) texture->InitTargets(this);
    return S_OK;
}

// Lowers the flag that UpdateScreenSize and AddEffect raise. Neither of them lowers it again, so
// it stays up until this call.
int32_t CDXSASEngine::ClearResetPulse()
{
    m_resetPulse = 0;
    return 1;
}

// Registers the effect under its name, replacing one that is there already. The return value tells
// whether the effect was registered, not whether it has loaded.
HRESULT CDXSASEngine::AddEffect(CEffectWrapper* wrapper, const char* name, int32_t enabled)
{
    if (!wrapper || !name) {
        DebugTrace("CDXSASEngine WARNING: Invalid parameter(s) passed to AddEffect");
        return E_INVALIDARG;
    }
    CDXSASEffect* effect = CreateDXSASEffect(wrapper);
    if (!effect) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Failed to allocated new DXSAS effect - out of memory");
        return E_OUTOFMEMORY;
    }
    // Init fails while the effect file is still loading, so a failure does not reject the effect.
    // It is registered anyway, and with a draw manager a task is queued that gets the effect and
    // the engine.
    if (FAILED(effect->Init(this)) && GetDrawManager())
        Queue(new (std::nothrow) CDXSASInitEffectTask(effect, this));
    effect->SetEnabled(enabled ? 1 : 0);
    if (enabled) ++m_enabledCount;
    CDXSASEffect*& slot = m_effects[name];
    if (slot) {
        // The effect replaced leaves with its share of the enabled count.
        if (slot->IsEnabled()) --m_enabledCount;
        slot->Release();
    }
    slot = effect;   // the factory's reference
    m_resetPulse = 1;
    return S_OK;
}

HRESULT CDXSASEngine::EnableEffect(const char* name, int32_t enable)
{
    if (!name) {
        WriteDebugLogMessage("CDXSASEngine ERROR: EnableEffect failed because effect name was invalid");
        return E_INVALIDARG;
    }
    auto found = m_effects.find(name);
    if (found == m_effects.end()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: EnableEffect failed to find effect %s", name);
        return E_FAIL;
    }
    // Any nonzero value becomes 1, so it can be compared with the stored state. The count moves
    // only when the state changes: enabling an effect twice adds 1, not 2.
    const int32_t want = enable ? 1 : 0;
    if (found->second->IsEnabled() != want) {
        found->second->SetEnabled(want);
        m_enabledCount += want ? 1 : -1;
    }
    return S_OK;
}

int32_t CDXSASEngine::SetEffectUIParameterValue(const char* effectName, const char* uiName, int32_t value)
{
    if (!effectName) {
        WriteDebugLogMessage("CDXSASEngine ERROR: SetEffectUIParameterValue failed because effect name was invalid");
        return 0;
    }
    auto found = m_effects.find(effectName);
    if (found == m_effects.end()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: SetEffectUIParameterValue failed to find effect %s", effectName);
        return 0;
    }
    return found->second->SetUIParameterValue(uiName, value);
}

CDXSASEffect* CDXSASEngine::FindEffect(const char* name)
{
    if (!name) return nullptr;
    auto found = m_effects.find(name);
    if (found == m_effects.end()) return nullptr;
    found->second->AddRef();
    return found->second;
}

// The index counts along the order of the map, not the order of adding, and it can shift when
// effects are added or removed. The caller releases the effect it gets.
CDXSASEffect* CDXSASEngine::GetEffectByIndex(uint32_t index)
{
    if (index >= m_effects.size()) return nullptr;
    auto it = m_effects.begin();
    std::advance(it, index);
    it->second->AddRef();
    return it->second;
}

HRESULT CDXSASEngine::RemoveAllEffects()
{
    // Drops the engine's references only. An effect that someone got from FindEffect or
    // GetEffectByIndex lives on until that reference is released. The count returns to 0 with the
    // map, as the two must agree.
    for (auto& [name, effect] : m_effects) effect->Release();
    m_effects.clear();
    m_enabledCount = 0;
    return S_OK;
}

// Queues an add for the draw manager. E_FAIL means that there was no manager or no memory for the
// task. S_OK means that the task is queued, and the outcome of the later add is not reported here.
HRESULT CDXSASEngine::QueueAddEffect(CEffectWrapper* wrapper, const char* name, int32_t enabled)
{
    if (!GetDrawManager()) return E_FAIL;
    auto* task = new (std::nothrow) CDXSASEngineAddEffectTask(this, wrapper, name, enabled);
    return task && Queue(task) ? S_OK : E_FAIL;
}

HRESULT CDXSASEngine::QueueEnableEffect(const char* name, int32_t enable)
{
    if (!GetDrawManager()) return E_FAIL;
    Queue(new (std::nothrow) CDXSASEngineEnableEffectTask(this, name, enable));
    return S_OK;
}

HRESULT CDXSASEngine::QueueSetEffectUIParameterValue(const char* effectName, const char* uiName, int32_t value)
{
    // Here and in QueueAddUserDefinedCommand, S_OK comes back even without a draw manager, when
    // nothing is queued. Callers cannot learn from it whether the value was set.
    if (GetDrawManager()) Queue(new (std::nothrow) CDXSASEngineSetEffectUIParameterValueIntTask(this, effectName, uiName, value));
    return S_OK;
}

HRESULT CDXSASEngine::QueueAddUserDefinedCommand(const char* name, DXSASCommandUpdateFunction update,
                                                 DXSASCommandExecuteFunction execute)
{
    if (GetDrawManager()) Queue(new (std::nothrow) CDXSASEngineAddUserDefinedCommandTask(this, name, update, execute));
    return S_OK;
}

// Runs the scripts for one frame and returns the interpreter's result. The node and the scene are
// stored in the engine first, so that code called during the run can reach them.
int32_t CDXSASEngine::Execute(CDXSASDrawManagerNode* node, CScene* scene)
{
    if (!m_interpreter) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Execute failed because script interpreter was not initialized");
        return 0;
    }
    if (!node || !scene) {
        WriteDebugLogMessage("CDXSASEngine ERROR: Execute failed because one or more parameters was invalid");
        return 0;
    }
    SafeDrop(m_node);
    node->AddRef();
    m_node = node;
    m_scene = scene;
    CDrawManager* manager = GetDrawManager();
    // The viewport is saved because the run may change it, and it is put back afterwards. A
    // viewport with zero width or height counts as none, and then nothing is restored.
    m_hasFrameViewport = manager && SUCCEEDED(manager->GetViewport(&m_frameViewport)) && m_frameViewport.Width &&
                         m_frameViewport.Height;
    // The interpreter may be released by a clear a script runs: keep it for the run.
    CDXSASScriptInterpreter* interpreter = m_interpreter;
    interpreter->AddRef();
    const int32_t result = interpreter->RunScript(scene, this);
    interpreter->Release();
    if (m_hasFrameViewport && manager) manager->SetViewport(&m_frameViewport);
    m_hasFrameViewport = false;
    // The node is held for this run alone. After it, GetDrawManagerNode returns null until the
    // next Execute.
    SafeDrop(m_node);
    return result;
}

// Passes the text on to the interpreter. CDXSASEffect::LoadScript comes through here, so before
// Init has created the interpreter an effect's scripts cannot load.
CDXSASScript* CDXSASEngine::ParseScript(const char* text, CEffectWrapper* wrapper, int32_t technique)
{
    if (!m_interpreter) {
        WriteDebugLogMessage("CDXSASEngine ERROR: ParseScript failed because script interpreter was not initialized");
        return nullptr;
    }
    return m_interpreter->ParseScript(this, text, wrapper, technique);
}

CDXSASDrawManagerNode* CDXSASEngine::GetDrawManagerNode()
{
    if (m_node) m_node->AddRef();
    return m_node;
}

void CDXSASEngine::GetViewportSize(float* width, float* height) const
{
    // Either pointer may be null when the caller wants just one of the two sizes.
    if (width) *width = m_viewportWidth;
    if (height) *height = m_viewportHeight;
}

void CDXSASEngine::AddUserDefinedCommand(const char* name, DXSASCommandUpdateFunction update,
                                         DXSASCommandExecuteFunction execute)
{
    // Commands are found by index, in the order they were added. Names are not checked for
    // duplicates, and a null name is stored as an empty one.
    m_commands.push_back({name ? name : "", update, execute});
}

const char* CDXSASEngine::GetUserDefinedCommandNameByIndex(uint32_t index)
{
    if (index >= m_commands.size()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: GetUserDefinedCommandNameByIndex could not find command %ld. Index out of bounds.",
                             static_cast<long>(index));
        return nullptr;
    }
    // The pointer refers to the stored string. Adding or clearing commands can make it invalid, so
    // a caller that needs the name for longer must copy it.
    return m_commands[index].name.c_str();
}

DXSASCommandUpdateFunction CDXSASEngine::GetUserDefinedCommandUpdateFunctionByIndex(uint32_t index)
{
    if (index >= m_commands.size()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: GetUserDefinedCommandUpdateFunctionByIndex could not find command %ld. Index out of bounds.",
                             static_cast<long>(index));
        return nullptr;
    }
    // Null can also be what was registered for this command, so it does not prove that the index
    // was out of bounds. The execute function below behaves the same way.
    return m_commands[index].update;
}

DXSASCommandExecuteFunction CDXSASEngine::GetUserDefinedCommandExecuteFunctionByIndex(uint32_t index)
{
    if (index >= m_commands.size()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: GetUserDefinedCommandExecuteFunctionByIndex could not find command %ld. Index out of bounds.",
                             static_cast<long>(index));
        return nullptr;
    }
    return m_commands[index].execute;
}

void CDXSASEngine::AddUserDefinedSemantic(CDXSASUserDefinedSemantic* semantic)
{
    if (!semantic) return;
    // The registry takes its own reference, so the caller keeps and releases the one it has.
    semantic->AddRef();
    m_semantics.push_back(semantic);
}

CDXSASUserDefinedSemantic* CDXSASEngine::GetUserDefinedSemanticByIndex(uint32_t index)
{
    if (index >= m_semantics.size()) {
        WriteDebugLogMessage("CDXSASEngine ERROR: GetUserDefinedSemanticByIndex failed because index was out of bounds");
        return nullptr;
    }
    m_semantics[index]->AddRef();
    return m_semantics[index];
}

CDXSASUserDefinedSemantic* CDXSASEngine::FindUserDefinedSemantic(const char* name)
{
    // The first match in order of adding wins, ignoring case. Unlike the lookup by index, this
    // adds no reference: the caller must not release the result, and must add a reference to keep
    // it beyond a clear of the registry.
    for (CDXSASUserDefinedSemantic* semantic : m_semantics)
        if (DXSASEqualNoCase(semantic->name.c_str(), name)) return semantic;
    return nullptr;
}

void CDXSASEngine::ClearUserDefinedSemantics()
{
    for (CDXSASUserDefinedSemantic* semantic : m_semantics) semantic->Release();
    m_semantics.clear();
}

// Indexes and name pointers obtained before this call no longer hold after it.
void CDXSASEngine::ClearUserDefinedCommands() { m_commands.clear(); }
