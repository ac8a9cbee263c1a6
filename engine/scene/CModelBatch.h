// An instanced model batch: up to 512 copies of one model with one effect drawn by a scene in a
// few draw calls, through hardware instancing (a per-instance stream) or shader instancing
// (replicated geometry and constant arrays); the copies beyond 512 go to an overflow batch.
#pragma once

#include <atomic>
#include <string>
#include <vector>

#include "engine/scene/CSceneNodeBatch.h"
#include "engine/scene/IModelBatch.h"
#include "engine/scene/MeshMerger.h"
#include "platform/d3d9/D3DXMath.h"

class CEffectWrapper;
class CIndexBufferWrapper;
class CInputLayoutWrapper;
class CVertexBufferWrapper;
class IGFXEffect;
class IGFXEffectParameter;

class CModelBatch : public CSceneNodeBatch, public IModelBatch {
public:
    struct Instance {
        D3DXMATRIX world;
        D3DXMATRIX inverse;
        float alpha;
    };
    enum Parameter : int32_t {
        kViewProj, kViewMatrix, kViewInv, kNearPlane, kFarPlane, kTexDiffuse, kTexSpecular, kTexNormal,
        kInstanceCol1, kInstanceCol2, kInstanceCol3, kInstanceAlpha, kRimLight0, kRimLight1, kEyePos,
        kLightAmbient, kLightDiffuse, kLightDir, kParameterCount
    };
    static const char* const kParameterNames[kParameterCount];

    CModelBatch();

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }

    HRESULT Initialize(CScene* scene) override;
    HRESULT Render(CScene* scene) override;
    void Reset() override;
    void Update() override;
    void Unlock() override;
    bool IsEmpty() override { return m_instanceCount == 0; }

    virtual HRESULT InitEffectParameters();
    virtual HRESULT BeginGeometrySet(IGFXEffectTechnique* technique, uint32_t set, int32_t attributeId);
    virtual HRESULT EndGeometrySet(IGFXEffectTechnique* technique, uint32_t set, int32_t attributeId);
    virtual CModelBatch* Clone();   // one reference, or null

    void AddInstance(const D3DXMATRIX* world, float alpha) override;
    void SetModel(ISkinnedModel* model) override;
    ISkinnedModel* GetModel() override;
    void SetEffectFile(const char* name) override { m_effectFile = name ? name : ""; }
    void Reserved(void*) override {}
    HRESULT BeginTechnique(IGFXEffectTechnique* technique) override;
    HRESULT EndTechnique(IGFXEffectTechnique* technique) override;
    void SetLightDirection(const D3DXVECTOR3* direction) override;
    void SetLightDirection(float x, float y, float z) override;
    void SetLightAmbient(const D3DXCOLOR* colour) override;
    void SetLightAmbient(float r, float g, float b, float a) override;
    void SetLightDiffuse(const D3DXCOLOR* colour) override;
    void SetLightDiffuse(float r, float g, float b, float a) override;
    void SetRimLight0Angle(float radians) override;
    void SetRimLight1Angle(float radians) override;
    bool IsReady() override;
    uint32_t GetGeometrySetCount() override { return m_merger.GetGeometrySetCount(); }
    int32_t SelectGeometrySet(int32_t index) override;
    int32_t GetGeometrySetAttribute(int32_t index) override;

    // The render-thread set-up steps, run in order by the batch's tasks.
    HRESULT InitMeshMerger();
    HRESULT InitVerts();
    HRESULT InitializeTechnique();

    // A float parameter of the batch's effect by name; false when the effect is not loaded or lacks it.
    bool SetEffectFloat(const char* name, float value);
    const std::string& GetEffectFile() const { return m_effectFile; }
    uint32_t GetInstanceCount() const { return m_instanceCount; }
    const Instance& GetInstance(uint32_t index) const { return m_instances[index]; }
    CModelBatch* GetOverflowBatch() const { return m_overflow; }   // no reference added
    uint32_t GetInstancesPerDraw() const { return m_instancesPerDraw; }
    IGFXEffectTechnique* GetTechnique() const { return m_technique; }
    const MeshMerger& GetMerger() const { return m_merger; }
    bool IsTechniqueReady() const { return m_ready.load(std::memory_order_acquire); }
    CVertexBufferWrapper* GetInstanceBuffer() const { return m_instanceBuffer; }

protected:
    ~CModelBatch() override;
    // The effect's parameter of the name's slot (null when the effect lacks it).
    IGFXEffectParameter* Param(Parameter p) const { return m_parameters[p]; }
    CEffectWrapper* GetEffectWrapper() const { return m_effect; }
    // Whether the subclass has bound the diffuse texture of the attribute's geometry sets itself
    // (in BeginGeometrySet), so the model's own picture must not replace it.
    virtual bool BindsOwnDiffuse(int32_t) { return false; }
    // The effect-dependent values of the scene, light and rim lights. The camera values come from
    // the scene's render camera: the game's thread moves the camera itself while a frame draws.
    void SetSceneParameters(CScene* scene);

private:
    HRESULT RenderHardware(CScene* scene);
    HRESULT RenderShader(CScene* scene);
    HRESULT WriteReplicatedGeometry();
    uint32_t GeometryLoadCount() const;   // the loads of the replicated geometry's buffers, summed
    HRESULT FindTechnique(bool hardware, IGFXEffect* effect);
    void ReleaseSetUp();
    // Queues the four set-up tasks for the chosen mode. A batch keeps no scene: game-object
    // batches are shared by scenes that come and go.
    HRESULT StartSetUp();
    std::string ModelFileName();

    ISkinnedModel* m_model = nullptr;            // one reference
    MeshMerger m_merger;
    Instance m_instances[512];
    uint32_t m_instanceCount = 0;
    CModelBatch* m_overflow = nullptr;           // one reference
    CEffectWrapper* m_effect = nullptr;          // one reference
    std::string m_effectFile;
    bool m_skinned = false;
    IGFXEffectTechnique* m_technique = nullptr;  // one reference
    IGFXEffectParameter* m_parameters[kParameterCount] = {};   // one reference each
    D3DXVECTOR4 m_lightAmbient{0, 0, 0, 0};
    D3DXVECTOR4 m_lightDiffuse{0, 0, 0, 0};
    D3DXVECTOR4 m_lightDirection{0, 0, 0, 0};
    D3DXMATRIX m_rimLight0;
    D3DXMATRIX m_rimLight1;
    int32_t m_selectedSet = -1;
    CVertexBufferWrapper* m_geometryBuffer = nullptr;           // shader instancing
    std::vector<CIndexBufferWrapper*> m_setIndexBuffers;        // shader instancing, one per set
    CVertexBufferWrapper* m_instanceBuffer = nullptr;           // hardware instancing
    CInputLayoutWrapper* m_layout = nullptr;
    bool m_setUpStarted = false;   // Initialize (or the chain's first batch) queued the set-up
    std::vector<D3DXVECTOR4> m_column1, m_column2, m_column3;   // shader instancing staging
    std::vector<float> m_alphas;
    // Set last by the render thread's set-up; the main thread asks IsReady while it runs.
    std::atomic<bool> m_ready{false};
    uint32_t m_instancesPerDraw = 0;
    bool m_mergedOnce = false;
    uint32_t m_writtenLoads = 0;   // GeometryLoadCount when the replicated geometry was written
};

// A plain model batch for the effect file, with one reference (null when out of memory).
CModelBatch* CreateModelBatch(const char* effectFile);
