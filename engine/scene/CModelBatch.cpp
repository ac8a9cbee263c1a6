// The instanced model batch: instances, overflow chain, set-up steps and both drawing paths.
#include "engine/scene/CModelBatch.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CEffectWrapper.h"
#include "engine/render/CIndexBufferWrapper.h"
#include "engine/render/CInputLayoutWrapper.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/CVertexBufferWrapper.h"
#include "engine/render/IGFXBuffer.h"
#include "engine/render/IGFXEffect.h"
#include "engine/render/IGFXTexture.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CModelBatchTasks.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/ModelBatchLayouts.h"

namespace {

// Releases the reference the pointer holds and nulls it, so a second Drop on the same field does
// nothing. The functions here rely on that when they clear fields that may already be empty.
template <class T>
void Drop(T*& object)
{
    if (object) object->Release();
    object = nullptr;
}

// Flag bits for SetStreamSourceFreq, combined by OR with a count in the low bits: the first marks
// the indexed geometry stream, the second the stream that steps per instance.
constexpr uint32_t kStreamIndexedData = 0x40000000u;
constexpr uint32_t kStreamInstanceData = 0x80000000u;

} // namespace

// InitEffectParameters looks up name i and stores the handle in m_parameters[i], so the order here
// must match the enumerators given to Param. A name inserted in only one of the two places would
// send values to the wrong shader parameters.
const char* const CModelBatch::kParameterNames[kParameterCount] = {
    "ViewProj",  "ViewMatrix", "ViewInv",   "fNearPlane", "fFarPlane",   "texDiffuse",   "texSpecular",
    "texNormal", "vInstanceMatrixCol1",     "vInstanceMatrixCol2",       "vInstanceMatrixCol3",
    "fInstanceAlpha",          "matRimLight0", "matRimLight1", "EyePos", "LightAmbient", "LightDiffuse",
    "LightDir"};

// D3DXMATRIX does not initialise itself, so the rim lights start as identity, which means
// unrotated until an angle is set.
CModelBatch::CModelBatch()
{
    D3DXMatrixIdentity(&m_rimLight0);
    D3DXMatrixIdentity(&m_rimLight1);
}

// Dropping the overflow gives up this batch's reference to the next link; when that was the last
// one, the link's own destructor drops the link after it, and so on down the chain.
CModelBatch::~CModelBatch()
{
    ReleaseSetUp();
    Drop(m_overflow);
    Drop(m_model);
    Drop(m_effect);
}

// Returns the batch to the state before its set-up steps ran, but keeps the model, the effect, the
// overflow and the instances. The fallback in InitializeTechnique depends on this, since it
// rebuilds from the same model and effect. Clearing m_mergedOnce makes the shader path merge
// again, and a zero m_writtenLoads makes loaded buffers count as not yet written.
void CModelBatch::ReleaseSetUp()
{
    for (IGFXEffectParameter*& p : m_parameters) Drop(p);
    Drop(m_technique);
    Drop(m_geometryBuffer);
    for (CIndexBufferWrapper*& buffer : m_setIndexBuffers) Drop(buffer);
    m_setIndexBuffers.clear();
    Drop(m_instanceBuffer);
    Drop(m_layout);
    m_merger.Clear();
    m_mergedOnce = false;
    m_writtenLoads = 0;
}

// The caller receives one reference and must release it; null means the allocation failed. The
// effect file is only recorded here, and the effect itself is fetched in StartSetUp.
CModelBatch* CreateModelBatch(const char* effectFile)
{
    auto* batch = new (std::nothrow) CModelBatch;
    if (!batch) return nullptr;
    batch->SetEffectFile(effectFile);
    batch->AddRef();
    return batch;
}

bool CModelBatch::QueryInterface(REFIID id, void** out)
{
    if (out && id == IID_IModelBatch) {
        *out = static_cast<IModelBatch*>(this);
        AddRef();
        return true;
    }
    return CSceneNodeBatch::QueryInterface(id, out);
}

std::string CModelBatch::ModelFileName()
{
    const char* name = m_model ? m_model->GetFileName() : nullptr;
    return name ? name : "";
}

// ---- instances -------------------------------------------------------------------------------

HRESULT CModelBatch::Initialize(CScene* scene)
{
    // Without a scene or a model this succeeds but starts nothing, so m_setUpStarted is left as it
    // was and AddInstance goes on ignoring copies until a set-up has been started.
    if (!scene || !m_model) return S_OK;
    CSceneNodeBatch::Initialize(scene);
    return StartSetUp();
}

// Fetches the effect if there is none yet and hands the remaining work to a chain of four tasks,
// so returning S_OK does not mean the batch can draw. The order of the chain matters: InitVerts
// sizes its storage by m_instancesPerDraw, which InitMeshMerger works out, and InitializeTechnique
// comes last because it publishes m_ready.
HRESULT CModelBatch::StartSetUp()
{
    CResourceManager* resources = AcquireResourceManager();
    m_setUpStarted = true;
    if (!m_effect && resources) m_effect = resources->GetEffect(m_effectFile.c_str(), true, false);
    if (resources) ReleaseResourceManager();
    CModelBatchTask* tasks[] = {new (std::nothrow) CModelBatchInitEffectTask(this),
                                new (std::nothrow) CModelBatchInitMeshMergerTask(this),
                                new (std::nothrow) CModelBatchInitVertsTask(this),
                                new (std::nothrow) CModelBatchInitTechniqueTask(this)};
    bool complete = true;
    // A local reference on each task keeps it alive while the chain is linked and queued. The last
    // loop gives these back, also when one allocation failed and nothing was queued.
    for (CModelBatchTask* task : tasks) {
        if (task) task->AddRef();
        complete = complete && task;
    }
    if (complete) {
        // Links task 0 to 1, 1 to 2 and 2 to 3. Only the first is queued; the others follow as its
        // follow-up tasks.
        for (int i = 1; i < 4; ++i) tasks[i - 1]->AddFollowUpTask(tasks[i]);
        if (CDrawManager* manager = GetDrawManager()) manager->QueueTask(tasks[0]);
    }
    for (CModelBatchTask* task : tasks)
        if (task) task->Release();
    return complete ? S_OK : E_OUTOFMEMORY;
}

// Takes a copy for the current frame, or passes it down the chain when this batch is full. Copies
// are dropped without notice while the batch is locked by Update or its set-up has not finished,
// so the caller has to add them again each frame.
void CModelBatch::AddInstance(const D3DXMATRIX* world, float alpha)
{
    if (!world || m_locked || !m_setUpStarted || !m_ready.load(std::memory_order_acquire)) return;
    if (m_instanceCount < kModelBatchCapacity) {
        Instance& instance = m_instances[m_instanceCount++];
        instance.world = *world;
        // The inverse is needed only by the instance stream that Update writes; RenderShader sends
        // just the world matrix and the alpha.
        D3DXMatrixInverse(&instance.inverse, nullptr, world);
        instance.alpha = alpha;
        return;
    }
    if (!m_overflow) {
        // Clone carries over nothing but the effect file, so whatever else the overflow needs in
        // order to look the same is copied below. This happens once, when the first copy beyond
        // kModelBatchCapacity arrives.
        m_overflow = Clone();
        if (!m_overflow) return;
        m_overflow->SetModel(m_model);
        m_overflow->SetId(m_id);
        m_overflow->SetRenderOrder(m_renderOrder);
        // The overflow draws more of the same objects: it is lit as this batch is.
        m_overflow->m_lightAmbient = m_lightAmbient;
        m_overflow->m_lightDiffuse = m_lightDiffuse;
        m_overflow->m_lightDirection = m_lightDirection;
        m_overflow->m_rimLight0 = m_rimLight0;
        m_overflow->m_rimLight1 = m_rimLight1;
        m_overflow->m_selectedSet = m_selectedSet;
        // Shared batches outlive the scene that set them up: the overflow needs none, only the
        // instancing mode this batch chose.
        m_overflow->m_mode = m_mode;
        m_overflow->StartSetUp();
    }
    // The overflow applies the same tests as this batch. A newly made one is not ready until its
    // own tasks have run, so it drops copies until then; once it is full itself, it makes a
    // further overflow.
    m_overflow->AddInstance(world, alpha);
}

CModelBatch* CModelBatch::Clone() { return CreateModelBatch(m_effectFile.c_str()); }

void CModelBatch::SetModel(ISkinnedModel* model)
{
    // The new model is referenced before the old one is dropped, so setting the model that is
    // already held cannot destroy it in between.
    if (model) model->AddRef();
    Drop(m_model);
    m_model = model;
    if (m_overflow) m_overflow->SetModel(model);
}

// Returns the model with a reference added, which the caller must release, or null when no model
// is set.
ISkinnedModel* CModelBatch::GetModel()
{
    if (m_model) m_model->AddRef();
    return m_model;
}

// Only the counts go back to zero; old entries are overwritten by later copies. The overflow
// batches stay in place, so a crowded scene does not pay for their set-up again.
void CModelBatch::Reset()
{
    m_instanceCount = 0;
    if (m_overflow) m_overflow->Reset();
}

void CModelBatch::Unlock()
{
    m_locked = false;
    if (m_overflow) m_overflow->Unlock();
}

// Closes the batch to further copies and, with hardware instancing, writes the collected ones into
// the instance stream. It has to run after the last AddInstance of the frame and before Render. In
// shader mode there is nothing to upload here, because RenderShader passes the instances as effect
// parameters.
void CModelBatch::Update()
{
    m_locked = true;
    if (m_mode == kHardwareInstancing) {
        if (m_instanceBuffer && m_instanceBuffer->IsLoaded()) {
            IGFXBuffer* buffer = m_instanceBuffer->GetBuffer(true);
            void* data = nullptr;
            // An empty batch skips the mapping. Discarding the old contents lets the driver hand
            // out fresh memory instead of waiting for a draw that still reads the previous frame's
            // instances.
            if (buffer && m_instanceCount && SUCCEEDED(buffer->Map(GFXMAP_WRITE_DISCARD, &data, true)) && data) {
                auto* out = static_cast<float*>(data);
                for (uint32_t i = 0; i < m_instanceCount; ++i) {
                    const Instance& instance = m_instances[i];
                    // Each matrix is written as its first three columns of four floats; the fourth
                    // column of an affine matrix is always 0, 0, 0, 1 and is left out. With the
                    // alpha this makes 12 + 12 + 1 = 25 floats, or 100 bytes per instance, and the
                    // stream 1 layout must agree with that order and size.
                    for (const D3DXMATRIX* m : {&instance.world, &instance.inverse})
                        for (int c = 0; c < 3; ++c)
                            for (int r = 0; r < 4; ++r) *out++ = m->m[r][c];
                    *out++ = instance.alpha;
                }
                buffer->Unmap();
            }
            Drop(buffer);
        } else {
            m_locked = false;   // the next frame tries again
        }
    }
    if (m_overflow) m_overflow->Update();
}

// Restricts drawing to one geometry set and returns the number of sets. An index out of range
// lifts the restriction and returns -1. With 3 sets, index 2 returns 3 and only set 2 is drawn,
// while index 3 returns -1 and the whole model is drawn.
int32_t CModelBatch::SelectGeometrySet(int32_t index)
{
    const auto count = static_cast<int32_t>(m_merger.GetGeometrySetCount());
    if (index >= 0 && index < count) {
        m_selectedSet = index;
        return count;
    }
    m_selectedSet = -1;
    return -1;
}

int32_t CModelBatch::GetGeometrySetAttribute(int32_t index)
{
    // A negative index is answered here because the cast to unsigned would turn it into a huge
    // one.
    return index < 0 ? -1 : m_merger.GetGeometrySetAttribute(static_cast<uint32_t>(index));
}

// ---- lights -----------------------------------------------------------------------------------

void CModelBatch::SetLightDirection(const D3DXVECTOR3* d)
{
    // A null pointer leaves the current value as it is; the two colour setters below behave the
    // same way.
    if (d) SetLightDirection(d->x, d->y, d->z);
}
// The vector is stored as given, without normalising it, and w is fixed at 1.
void CModelBatch::SetLightDirection(float x, float y, float z) { m_lightDirection = D3DXVECTOR4(x, y, z, 1); }
void CModelBatch::SetLightAmbient(const D3DXCOLOR* c)
{
    if (c) SetLightAmbient(c->r, c->g, c->b, c->a);
}
void CModelBatch::SetLightAmbient(float r, float g, float b, float a) { m_lightAmbient = D3DXVECTOR4(r, g, b, a); }
void CModelBatch::SetLightDiffuse(const D3DXCOLOR* c)
{
    if (c) SetLightDiffuse(c->r, c->g, c->b, c->a);
}
void CModelBatch::SetLightDiffuse(float r, float g, float b, float a) { m_lightDiffuse = D3DXVECTOR4(r, g, b, a); }
// Replaces the matrix instead of adding to it, so the angle is absolute: 0 restores identity, and
// pi/2 turns the +z axis onto +x.
void CModelBatch::SetRimLight0Angle(float radians) { D3DXMatrixRotationY(&m_rimLight0, radians); }
void CModelBatch::SetRimLight1Angle(float radians) { D3DXMatrixRotationY(&m_rimLight1, radians); }

// ---- set-up -----------------------------------------------------------------------------------

bool CModelBatch::IsReady()
{
    // Nothing the set-up writes is read before it finished: until then the batch takes no copies.
    if (!m_ready.load(std::memory_order_acquire)) return false;
    // The finished set-up alone is not enough: the resources load on their own schedule and may be
    // unloaded later, so their state is asked for on each call.
    if (!m_effect || !m_effect->IsLoaded() || !m_layout || !m_layout->IsLoaded()) return false;
    // In hardware mode the merged geometry belongs to the merger, so the instance stream is the
    // only buffer of the batch's own to wait for.
    if (m_mode == kHardwareInstancing) return m_instanceBuffer && m_instanceBuffer->IsLoaded();
    if (!m_geometryBuffer || !m_geometryBuffer->IsLoaded()) return false;
    // The sizes differ when the index buffers were never created for the merged sets, for example
    // because a single copy of the model did not fit.
    if (m_setIndexBuffers.size() != m_merger.GetGeometrySetCount()) return false;
    for (CIndexBufferWrapper* buffer : m_setIndexBuffers)
        if (!buffer || !buffer->IsLoaded()) return false;
    return true;
}

// Collects the parameter handles by name. It may run a second time after a fallback, hence the
// Drop before each lookup. An effect need not have every parameter, which is why users of Param
// test for null before setting a value.
HRESULT CModelBatch::InitEffectParameters()
{
    if (!m_effect || !m_effect->IsLoaded()) return E_FAIL;
    IGFXEffect* effect = m_effect->GetEffect(true);
    if (!effect) return E_FAIL;
    for (int i = 0; i < kParameterCount; ++i) {
        Drop(m_parameters[i]);
        m_parameters[i] = effect->GetParameterByName(kParameterNames[i]);
    }
    effect->Release();
    return S_OK;
}

// Merges the model's meshes into one vertex layout and decides how many copies one draw call can
// cover. Hardware mode is finished after the merge. Shader mode also creates buffers large enough
// for that many copies of the geometry and fills them.
HRESULT CModelBatch::InitMeshMerger()
{
    CFrameHierarchyWrapper* hierarchy = m_model ? m_model->GetFrameHierarchy() : nullptr;
    if (!hierarchy || !hierarchy->IsLoaded()) {
        Drop(hierarchy);
        return E_FAIL;
    }
    m_skinned = hierarchy->HasSkin();
    const bool hardware = m_mode == kHardwareInstancing;
    const ModelBatchLayout layout = ChooseModelBatchLayout(hardware, m_skinned);
    HRESULT hr = S_OK;
    // In shader mode the merged data stays in memory, so one successful merge serves until
    // ReleaseSetUp; hardware mode merges on each call.
    if (hardware || !m_mergedOnce) {
        // Merged straight into the batch's own stream-0 layout, whatever layout the model's meshes have.
        m_merger.SetTarget(hardware ? MeshMerger::kGpuBuffers : MeshMerger::kMemory);
        m_merger.SetVertexLayout(ModelBatchLayoutElements(layout, nullptr));
        if (FAILED(m_merger.SetHierarchy(hierarchy))) EchoDebugMessage("InitMeshMerger: Setting hierarchy in mesh merger failed");
        hr = m_merger.Merge();
        if (FAILED(hr)) EchoDebugMessage("InitMeshMerger: Failed to merge meshes");
        if (!hardware && SUCCEEDED(hr)) m_mergedOnce = true;
    }
    hierarchy->Release();
    if (hardware) {
        // One copy of the geometry serves all instances here, so the only limit on a draw is the
        // size of the instance array.
        m_instancesPerDraw = kModelBatchCapacity;
        return hr;
    }
    if (FAILED(hr)) return hr;

    const uint32_t stride = ModelBatchLayoutStride(layout, 0);
    const uint32_t vertices = m_merger.GetMergedVertexCount();
    // Zero means that not even one copy fits, which ends the set-up of the geometry below.
    m_instancesPerDraw = ModelBatchInstancesPerDraw(stride, vertices);
    if (m_instancesPerDraw == 0) {
        EchoDebugMessage("ERROR: Merged mesh will not fit into mesh's maximum buffer size.  The mesh is either too "
                         "big or the buffer size is too small.  Model File: %s",
                         ModelFileName().c_str());
        return E_FAIL;
    }
    const uint32_t sets = m_merger.GetGeometrySetCount();
    CResourceManager* resources = GetResourceManager();
    if (sets > 0 && resources) {
        // The list is rebuilt only when the number of sets differs, so a repeated call keeps the
        // buffers it already has and creates just the missing ones.
        if (m_setIndexBuffers.size() != sets) m_setIndexBuffers.assign(sets, nullptr);
        const std::string model = ModelFileName();
        if (!m_geometryBuffer) {
            std::string name = "ModelBatchGeometryVertBuffer" + model;
            AppendUniqueSuffix(name);
            // Room for one full copy of the model per instance: with a stride of 32, 500 vertices
            // and 10 instances per draw this is 160,000 bytes.
            const uint32_t bytes = stride * vertices * m_instancesPerDraw;
            m_geometryBuffer = resources->GetVertexBuffer(name.c_str(), bytes, 2, 0, true, false);
            if (!m_geometryBuffer) EchoDebugMessage("InitMeshMerger: Failed to get geometry vertex buffer of size %ld",
                                                    static_cast<long>(bytes));
        }
        for (uint32_t i = 0; i < sets; ++i) {
            if (m_setIndexBuffers[i]) continue;
            std::string name = "ModelBatchMeshIndexBuffer" + model + std::to_string(i);
            AppendUniqueSuffix(name);
            // Three indices of two bytes per triangle, for each copy: 200 triangles and 10
            // instances per draw need 12,000 bytes.
            const uint32_t bytes = m_merger.GetGeometrySet(i)->triangleCount * m_instancesPerDraw * 3 * 2;
            m_setIndexBuffers[i] = resources->GetIndexBuffer(name.c_str(), bytes, false, 2, 0, true, false);
            if (!m_setIndexBuffers[i])
                EchoDebugMessage("InitMeshMerger: Failed to get index buffer for geometry set %ld  size: %ld",
                                 static_cast<long>(i), static_cast<long>(bytes));
        }
    }
    return WriteReplicatedGeometry();
}

// Adds up the load counts of the geometry and index buffers, so one number shows whether any of
// them was made again. With one geometry buffer and three index buffers loaded once each the sum
// is 4; after all are reloaded it is 8, which no longer equals m_writtenLoads.
uint32_t CModelBatch::GeometryLoadCount() const
{
    uint32_t count = m_geometryBuffer ? m_geometryBuffer->GetLoadCount() : 0;
    for (const CIndexBufferWrapper* buffer : m_setIndexBuffers)
        if (buffer) count += buffer->GetLoadCount();
    return count;
}

// Fills the vertex and index buffers with m_instancesPerDraw copies of the merged model, each
// vertex marked with the number of its copy. It is called at set-up and again from RenderShader
// when the buffers have been reloaded. It fails without recording the load count if the geometry
// buffer is not loaded yet, so the next draw tries again.
HRESULT CModelBatch::WriteReplicatedGeometry()
{
    if (!m_geometryBuffer || !m_geometryBuffer->IsLoaded()) return E_FAIL;
    // Counted before writing: a buffer made again meanwhile is written again at the next draw.
    m_writtenLoads = GeometryLoadCount();
    const uint32_t stride = m_merger.GetVertexStride();
    const uint32_t vertices = m_merger.GetMergedVertexCount();
    if (const uint8_t* source = m_merger.GetVertexArray()) {
        IGFXBuffer* buffer = m_geometryBuffer->GetBuffer(true);
        void* data = nullptr;
        const size_t copyBytes = static_cast<size_t>(stride) * vertices;
        // The size is checked after mapping, so a buffer that is too small stays unwritten but is
        // still mapped. That is why the Unmap below depends on data and not on whether anything
        // was copied.
        if (buffer && SUCCEEDED(buffer->Map(GFXMAP_WRITE, &data, true)) && data &&
            buffer->GetByteSize() >= copyBytes * m_instancesPerDraw) {
            for (uint32_t k = 0; k < m_instancesPerDraw; ++k) {
                uint8_t* copy = static_cast<uint8_t*>(data) + copyBytes * k;
                std::memcpy(copy, source, copyBytes);
                const float number = static_cast<float>(k);
                // The last four bytes of each vertex hold its copy number as a float, overwriting
                // whatever the merger put there. With a stride of 32, the first vertex of copy 3
                // gets 3.0 at byte 28 of that copy. The number ties the vertex to its slot in the
                // instance arrays, so the layout must keep its final float free for it.
                for (uint32_t v = 0; v < vertices; ++v) std::memcpy(copy + (v + 1) * stride - 4, &number, 4);
            }
        }
        if (data) buffer->Unmap();
        Drop(buffer);
    }
    const uint8_t* indices = m_merger.GetIndexArray();
    for (uint32_t i = 0; indices && i < m_setIndexBuffers.size(); ++i) {
        CIndexBufferWrapper* wrapper = m_setIndexBuffers[i];
        const MeshGeometrySet* set = m_merger.GetGeometrySet(i);
        if (!wrapper || !wrapper->IsLoaded() || !set) continue;
        IGFXBuffer* buffer = wrapper->GetBuffer(true);
        void* data = nullptr;
        const uint32_t count = 3 * set->triangleCount;
        if (buffer && SUCCEEDED(buffer->Map(GFXMAP_WRITE, &data, true)) && data &&
            buffer->GetByteSize() >= static_cast<size_t>(count) * m_instancesPerDraw * 2) {
            auto* out = static_cast<uint16_t*>(data);
            // The copies of a set lie one after another, so drawing the first n copies takes just
            // a shorter primitive count.
            for (uint32_t k = 0; k < m_instancesPerDraw; ++k)
                for (uint32_t j = 0; j < count; ++j) {
                    uint32_t index = 0;
                    // The merger may hold indices of two or four bytes, while the buffer written
                    // here always has two.
                    if (m_merger.GetIndexSize() == 4)
                        std::memcpy(&index, indices + (set->startIndex + j) * 4, 4);
                    else {
                        uint16_t narrow = 0;
                        std::memcpy(&narrow, indices + (set->startIndex + j) * 2, 2);
                        index = narrow;
                    }
                    // Moves the index to the vertices of copy k: with 500 vertices, index 7 of
                    // copy 3 becomes 1507. The result must fit in 16 bits, so vertices times
                    // m_instancesPerDraw may not exceed 65,536.
                    out[k * count + j] = static_cast<uint16_t>(index + k * vertices);
                }
        }
        if (data) buffer->Unmap();
        Drop(buffer);
    }
    return S_OK;
}

// Prepares what carries the per-instance data: a second vertex stream in hardware mode, arrays in
// memory in shader mode. Both also need the input layout. m_instancesPerDraw must already be set.
// A buffer or layout that cannot be obtained is only logged, and the drawing functions then find
// it null and draw nothing.
HRESULT CModelBatch::InitVerts()
{
    CResourceManager* resources = GetResourceManager();
    if (!resources) return E_FAIL;
    const bool hardware = m_mode == kHardwareInstancing;
    const ModelBatchLayout layout = ChooseModelBatchLayout(hardware, m_skinned);
    if (hardware) {
        if (!m_instanceBuffer) {
            // Every batch fills its own instance stream: a buffer shared between batches would be
            // overwritten by the next batch's instances before this one draws.
            const uint32_t bytes = kModelBatchInstanceStride * m_instancesPerDraw;
            std::string name = "ModelBatchInstanceVertBuffer";
            AppendUniqueSuffix(name);
            m_instanceBuffer = resources->GetVertexBuffer(name.c_str(), bytes, 2, 0, true, false);
            if (m_instanceBuffer)
                m_instanceBuffer->SetElementCount(static_cast<int32_t>(m_instancesPerDraw));
            else if (m_skinned)
                EchoDebugMessage("WARNING: Model Batch failed to create vertex buffer for hardware instancing (skinned)");
            else
                EchoDebugMessage("WARNING: Model batch failed to get instance wrapper size: %ld", static_cast<long>(bytes));
        }
    } else {
        const size_t slots = m_instancesPerDraw;
        // One slot for each copy in a draw; RenderShader refills the slots from the start for each
        // draw call.
        m_column1.assign(slots, D3DXVECTOR4(0, 0, 0, 0));
        m_column2.assign(slots, D3DXVECTOR4(0, 0, 0, 0));
        m_column3.assign(slots, D3DXVECTOR4(0, 0, 0, 0));
        m_alphas.assign(slots, 0.0f);
    }
    if (!m_layout) {
        int32_t count = 0;
        const GFXInputElement* elements = ModelBatchLayoutElements(layout, &count);
        // The name gets no unique suffix, unlike the buffers, because the declaration depends on
        // nothing but the chosen layout.
        m_layout = resources->GetVertexDeclaration(ModelBatchLayoutName(layout), elements, count, true, false);
        if (!m_layout) EchoDebugMessage("WARNING: Model batch failed to get input layout wrapper");
    }
    return S_OK;
}

// Picks the technique whose name matches the instancing mode and the kinds of texture the model
// has, and keeps it only if the device validates it. On failure m_technique is null, which lets
// InitializeTechnique store another one there without losing a reference. The effect must not be
// null.
HRESULT CModelBatch::FindTechnique(bool hardware, IGFXEffect* effect)
{
    CFrameHierarchyWrapper* hierarchy = m_model ? m_model->GetFrameHierarchy() : nullptr;
    const bool diffuse = hierarchy && hierarchy->HasTextures();
    const bool specular = hierarchy && hierarchy->HasSpecularMaps();
    const bool normal = hierarchy && hierarchy->HasNormalMaps();
    Drop(hierarchy);
    const std::string name = ModelBatchTechniqueName(hardware, diffuse, specular, normal);
    Drop(m_technique);
    m_technique = effect->GetTechniqueByName(name.c_str());
    if (!m_technique)
        EchoDebugMessage(hardware ? "WARNING: %s technique not detected in %s"
                                  : "WARNING: SHBatching technique %s not detected in %s",
                         name.c_str(), m_effectFile.c_str());
    if (m_technique && SUCCEEDED(effect->ValidateTechnique(m_technique))) return S_OK;
    Drop(m_technique);
    return E_FAIL;
}

// The last step of the set-up: finds a usable technique and then opens the batch. It tries the
// matching technique first, then shader instancing if hardware instancing fails, and finally the
// first technique of the effect that validates. When the model or effect is not loaded it returns
// early and the batch stays closed.
HRESULT CModelBatch::InitializeTechnique()
{
    CFrameHierarchyWrapper* hierarchy = m_model ? m_model->GetFrameHierarchy() : nullptr;
    const bool loaded = hierarchy && hierarchy->IsLoaded() && m_effect && m_effect->IsLoaded();
    Drop(hierarchy);
    if (!loaded) return E_FAIL;
    IGFXEffect* effect = m_effect->GetEffect(true);
    if (!effect) {
        EchoDebugMessage("WARNING: Model Batch InitializeTechnique FAILED to compile fx file");
        return E_FAIL;
    }
    bool found = SUCCEEDED(FindTechnique(m_mode == kHardwareInstancing, effect));
    if (!found && m_mode == kHardwareInstancing) {
        // A shader-instancing technique draws only the shader layout's replicated geometry: the
        // batch falls back to shader instancing as a whole.
        EchoDebugMessage("WARNING: Model Batch detected Shader 3.0, but the hardware technique failed to validate.");
        // The order matters here. The old hardware resources go first, then the mode changes,
        // because InitMeshMerger and InitVerts read m_mode to choose layout and buffers. The
        // parameter handles were dropped as well and must be fetched again.
        ReleaseSetUp();
        m_mode = kShaderInstancing;
        InitEffectParameters();
        if (SUCCEEDED(InitMeshMerger())) InitVerts();
        found = SUCCEEDED(FindTechnique(false, effect));
    }
    if (!found) {
        EchoDebugMessage("WARNING: Model Batch failed to validate shader technique. Attempting to find a valid technque.");
        for (uint32_t i = 0; !found; ++i) {
            IGFXEffectTechnique* candidate = effect->GetTechnique(i);
            // A null technique marks the end of the effect's list.
            if (!candidate) break;
            if (SUCCEEDED(effect->ValidateTechnique(candidate))) {
                // The reference that GetTechnique returned passes to m_technique, so only rejected
                // candidates are released.
                m_technique = candidate;
                found = true;
            } else {
                candidate->Release();
            }
        }
    }
    if (!found)
        EchoDebugMessage("WARNING: Model Batch failed to find a valid technique.  Unexpected results may occur.  "
                         "Please try reinstalling the game.");
    effect->Release();
    // Pairs with the acquire loads in AddInstance and IsReady: a thread that sees true also sees
    // everything the set-up wrote before. This must therefore remain the last write. It is reached
    // even without a valid technique; BeginTechnique then fails and no geometry is drawn.
    m_ready.store(true, std::memory_order_release);
    return S_OK;
}

// Sets a float directly in the loaded effect and reports whether that worked. The batch does not
// remember the value, so a call made before the effect has loaded returns false and has to be
// repeated.
bool CModelBatch::SetEffectFloat(const char* name, float value)
{
    IGFXEffect* effect = name && m_effect && m_effect->IsLoaded() ? m_effect->GetEffect(true) : nullptr;
    if (!effect) return false;
    IGFXEffectParameter* parameter = effect->GetParameterByName(name);
    effect->Release();
    if (!parameter) return false;
    const bool set = SUCCEEDED(parameter->SetFloat(value));
    parameter->Release();
    return set;
}

// ---- drawing ----------------------------------------------------------------------------------

HRESULT CModelBatch::BeginTechnique(IGFXEffectTechnique* technique)
{
    return technique ? technique->Begin(0) : E_INVALIDARG;
}

HRESULT CModelBatch::EndTechnique(IGFXEffectTechnique* technique)
{
    return technique ? technique->End() : E_INVALIDARG;
}

HRESULT CModelBatch::BeginGeometrySet(IGFXEffectTechnique* technique, uint32_t, int32_t)
{
    if (!technique) return E_FAIL;
    // Only pass 0 is used. The pass is fetched without a reference of its own, so it is not
    // released. When this function fails, the drawing loops skip the set and do not call
    // EndGeometrySet.
    IGFXEffectPass* pass = technique->GetPass(0, false);
    return pass ? pass->BeginPass() : E_FAIL;
}

HRESULT CModelBatch::EndGeometrySet(IGFXEffectTechnique* technique, uint32_t, int32_t)
{
    IGFXEffectPass* pass = technique ? technique->GetPass(0, false) : nullptr;
    return pass ? pass->EndPass() : E_FAIL;
}

// Sends the camera matrices, eye position, clipping planes and lights to the effect. Parameters
// the effect lacks are skipped, and without a render camera the eye and the planes keep their
// previous values.
void CModelBatch::SetSceneParameters(CScene* scene)
{
    if (CRenderStateManager* states = GetRenderStateManager()) {
        if (Param(kViewProj)) Param(kViewProj)->SetMatrix(states->GetViewProjection());
        if (Param(kViewInv)) Param(kViewInv)->SetMatrix(states->GetViewInverse());
        if (Param(kViewMatrix)) Param(kViewMatrix)->SetMatrix(states->GetView());
    }
    CCamera* camera = scene ? scene->GetRenderCamera() : nullptr;
    if (camera) {
        D3DXVECTOR3 eye;
        camera->GetEye(&eye);
        const D3DXVECTOR4 eye4(eye.x, eye.y, eye.z, 1);
        if (Param(kEyePos)) Param(kEyePos)->SetVector(&eye4);
        if (Param(kNearPlane)) Param(kNearPlane)->SetFloat(camera->GetNearPlane());
        if (Param(kFarPlane)) Param(kFarPlane)->SetFloat(camera->GetFarPlane());
    }
    if (Param(kLightDir)) Param(kLightDir)->SetVector(&m_lightDirection);
    if (Param(kLightDiffuse)) Param(kLightDiffuse)->SetVector(&m_lightDiffuse);
    if (Param(kLightAmbient)) Param(kLightAmbient)->SetVector(&m_lightAmbient);
    if (Param(kRimLight0)) Param(kRimLight0)->SetMatrix(&m_rimLight0);
    if (Param(kRimLight1)) Param(kRimLight1)->SetMatrix(&m_rimLight1);
}

HRESULT CModelBatch::Render(CScene* scene)
{
    // Stopping here also skips the overflow, which loses nothing: the overflow receives copies
    // only once this batch is full.
    if (m_instanceCount == 0) return S_OK;
    if (!scene) return E_INVALIDARG;
    if (m_effect && m_effect->IsLoaded()) SetSceneParameters(scene);
    HRESULT hr = S_OK;
    if (m_mode == kHardwareInstancing)
        hr = RenderHardware(scene);
    else if (m_mode == kShaderInstancing)
        hr = RenderShader(scene);
    // The overflow is drawn whatever happened above, and its result is ignored; the value returned
    // speaks for this batch alone.
    if (m_overflow) m_overflow->Render(scene);
    return hr;
}

// Draws each geometry set once, with stream 0 supplying the merged mesh and stream 1 one record
// per instance, as written by Update. Resources that are still loading are no error: the batch is
// simply not drawn this frame.
HRESULT CModelBatch::RenderHardware(CScene* scene)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || !m_layout || !m_layout->IsLoaded() || !m_instanceBuffer || !m_instanceBuffer->IsLoaded())
        return S_OK;
    IGFXInputLayout* native = m_layout->GetInputLayout(false);
    if (!native) {
        EchoDebugMessage("WARNING: Model batch render failed to get input layout from wrapper");
        return E_FAIL;
    }
    const ModelBatchLayout layout = ChooseModelBatchLayout(true, m_skinned);
    if (FAILED(m_merger.BindGeometry(static_cast<int32_t>(ModelBatchLayoutStride(layout, 0)))))
        EchoDebugMessage("WARNING: Model batch renderer failed in mesh merger pre render");
    manager->SetInputLayout(m_layout);
    manager->SetVertexBuffer(1, m_instanceBuffer, 0, ModelBatchLayoutStride(layout, 1));
    // The current frequencies are saved so they can be put back after the draw; 1 is the ordinary,
    // non-instanced setting.
    uint32_t saved0 = 1, saved1 = 1;
    manager->GetStreamSourceFreq(0, &saved0);
    manager->GetStreamSourceFreq(1, &saved1);
    // The low bits say how often the geometry is repeated. For 12 instances stream 0 gets
    // 0x4000000C, and stream 1 gets 0x80000001, which moves it on by one record per instance.
    manager->SetStreamSourceFreq(0, kStreamIndexedData | m_instanceCount);
    manager->SetStreamSourceFreq(1, kStreamInstanceData | 1u);
    if (SUCCEEDED(BeginTechnique(m_technique))) {
        SetSceneParameters(scene);
        for (uint32_t i = 0; i < m_merger.GetGeometrySetCount(); ++i) {
            if (m_selectedSet >= 0 && static_cast<uint32_t>(m_selectedSet) != i) continue;
            const int32_t attribute = m_merger.GetGeometrySetAttribute(i);
            if (FAILED(BeginGeometrySet(m_technique, i, attribute))) continue;
            // A null diffuse parameter is passed for attributes whose diffuse texture is bound
            // elsewhere, so the set's own picture does not replace it.
            m_merger.DrawGeometrySet(i, m_technique, BindsOwnDiffuse(attribute) ? nullptr : Param(kTexDiffuse),
                                     Param(kTexSpecular), Param(kTexNormal));
            EndGeometrySet(m_technique, i, attribute);
        }
        EndTechnique(m_technique);
    }
    m_merger.EndGeometry();
    // Frequencies persist on the device; left as they are, they would make later ordinary draws
    // repeat their geometry too.
    manager->SetStreamSourceFreq(0, saved0);
    manager->SetStreamSourceFreq(1, saved1);
    return S_OK;
}

// Draws without a second stream: the buffers already hold m_instancesPerDraw copies of the model,
// and each copy finds its matrix and alpha in effect arrays through the number stored in its
// vertices. More instances than that take several draws per geometry set.
HRESULT CModelBatch::RenderShader(CScene* scene)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || !m_layout || !m_layout->IsLoaded() || !m_geometryBuffer || !m_geometryBuffer->IsLoaded() ||
        m_instancesPerDraw == 0)
        return S_OK;
    // The buffers were made again (a device reset): the copies of the model are written anew.
    if (GeometryLoadCount() != m_writtenLoads) WriteReplicatedGeometry();
    const ModelBatchLayout layout = ChooseModelBatchLayout(false, m_skinned);
    manager->SetInputLayout(m_layout);
    if (FAILED(BeginTechnique(m_technique))) return S_OK;
    SetSceneParameters(scene);
    manager->SetVertexBuffer(0, m_geometryBuffer, 0, ModelBatchLayoutStride(layout, 0));
    const uint32_t vertices = m_merger.GetMergedVertexCount();
    for (uint32_t i = 0; i < m_merger.GetGeometrySetCount() && i < m_setIndexBuffers.size(); ++i) {
        if (m_selectedSet >= 0 && static_cast<uint32_t>(m_selectedSet) != i) continue;
        CIndexBufferWrapper* indices = m_setIndexBuffers[i];
        const MeshGeometrySet* set = m_merger.GetGeometrySet(i);
        if (!indices || !indices->IsLoaded() || !set) continue;
        if (FAILED(BeginGeometrySet(m_technique, i, set->attributeId))) continue;
        const std::pair<CTextureWrapper*, Parameter> textures[] = {
            {set->diffuse, kTexDiffuse}, {set->normal, kTexNormal}, {set->specular, kTexSpecular}};
        for (const auto& [wrapper, parameter] : textures) {
            if (!wrapper || !Param(parameter)) continue;
            if (parameter == kTexDiffuse && BindsOwnDiffuse(set->attributeId)) continue;
            if (IGFXTexture* texture = wrapper->GetTexture(true)) {
                Param(parameter)->SetTexture(texture);
                texture->Release();
            } else if (parameter == kTexDiffuse) {
                // The picture is still loading: not the picture the last set left bound.
                if (IGFXTexture* neutral = manager->GetNeutralTexture()) Param(parameter)->SetTexture(neutral);
            }
        }
        manager->SetIndexBuffer(indices);
        manager->SetPrimitiveTopology(GFXPT_TRIANGLELIST);
        for (uint32_t first = 0; first < m_instanceCount;) {
            // Splits the instances into groups that fit one draw: 25 instances at 10 per draw give
            // groups of 10, 10 and 5.
            const uint32_t n = std::min(m_instancesPerDraw, m_instanceCount - first);
            for (uint32_t j = 0; j < n; ++j) {
                const D3DXMATRIX& w = m_instances[first + j].world;
                // Each vector is one column of the world matrix with the translation in w, so a
                // transformed coordinate is the dot product of (x, y, z, 1) with it. The columns
                // are the same three that Update writes for hardware instancing.
                m_column1[j] = D3DXVECTOR4(w._11, w._21, w._31, w._41);
                m_column2[j] = D3DXVECTOR4(w._12, w._22, w._32, w._42);
                m_column3[j] = D3DXVECTOR4(w._13, w._23, w._33, w._43);
                m_alphas[j] = m_instances[first + j].alpha;
            }
            // The count is in floats, four per vector, so a group of 5 sends 20. Slots beyond n
            // keep old values, but no triangle of this draw refers to them.
            if (Param(kInstanceCol1)) Param(kInstanceCol1)->SetFloatArray(&m_column1[0].x, 4 * n);
            if (Param(kInstanceCol2)) Param(kInstanceCol2)->SetFloatArray(&m_column2[0].x, 4 * n);
            if (Param(kInstanceCol3)) Param(kInstanceCol3)->SetFloatArray(&m_column3[0].x, 4 * n);
            if (Param(kInstanceAlpha)) Param(kInstanceAlpha)->SetFloatArray(m_alphas.data(), n);
            // The pass has already begun, so changed parameters reach the device only through this
            // commit. Without it each group would be drawn with the matrices of an earlier one.
            if (m_technique) m_technique->CommitChanges();
            // The vertex range spans all copies in the buffer, while the primitive count limits
            // the draw to the first n: 5 instances of a set with 200 triangles draw 1,000.
            manager->DrawIndexed(0, 0, vertices * m_instancesPerDraw, n * set->triangleCount);
            first += n;
        }
        EndGeometrySet(m_technique, i, set->attributeId);
    }
    EndTechnique(m_technique);
    return S_OK;
}
