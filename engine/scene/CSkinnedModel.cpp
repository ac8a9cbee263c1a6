// The shared skinned model: loading through the resource manager and its box.
#include "engine/scene/CSkinnedModel.h"

#include <cstring>
#include <new>

#include "engine/render/CDrawManager.h"
#include "engine/render/CResourceManager.h"
#include "engine/render/IGFXMesh.h"
#include "engine/render/IGFXMeshContainer.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/CSkinnedModelCalcBoundBoxTask.h"
#include "engine/scene/ISkinnedModelWorkingPalette.h"
#include "platform/d3d9/D3DXMath.h"

// Loads a skinned model's frame hierarchy and works out one box around its meshes. Load fetches
// the hierarchy and queues a task; the task calls CalcBoundingBox, which walks the frames on the
// device thread and stores the box under m_boxLock, where GetBoundingBox copies it. The palette
// getters pass through to the working palette and answer 0 or null until one is set.
CSkinnedModel::CSkinnedModel(const char* name, const char* fileName)
    : m_name(name ? name : ""), m_fileName(fileName ? fileName : "")
{
}

CSkinnedModel::~CSkinnedModel()
{
    if (m_palette) m_palette->Release();
    if (m_hierarchy) m_hierarchy->Release();
}

bool CSkinnedModel::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    *out = nullptr;
    if (id != IID_ICoreUnknown && id != IID_ISkinnedModel) return false;
    AddRef();
    *out = static_cast<ISkinnedModel*>(this);
    return true;
}

void CSkinnedModel::SetWorkingPalette(ISkinnedModelWorkingPalette* palette)
{
    // Taking the new reference first keeps the palette alive when the same one is set again.
    if (palette) palette->AddRef();
    if (m_palette) m_palette->Release();
    m_palette = palette;
}

ISkinnedModelWorkingPalette* CSkinnedModel::GetWorkingPalette()
{
    if (m_palette) m_palette->AddRef();
    return m_palette;
}

HRESULT CSkinnedModel::Load()
{
    CResourceManager* resources = AcquireResourceManager();
    CFrameHierarchyWrapper* hierarchy =
        resources ? resources->GetFrameHierarchy(m_fileName.c_str(), true, true, 0) : nullptr;
    if (resources) ReleaseResourceManager();
    // A model whose file cannot be had would otherwise be kept and shared while drawing nothing.
    if (!hierarchy) return E_FAIL;
    // The old hierarchy goes only once the new one is in hand, so a failed load leaves the model
    // as it was.
    if (m_hierarchy) m_hierarchy->Release();
    m_hierarchy = hierarchy;
    QueueBoxTask();
    return S_OK;
}

void CSkinnedModel::QueueBoxTask()
{
    CDrawManager* manager = GetDrawManager();
    // The manager is tested first, so the mark stays clear when there is nothing to queue on.
    // exchange returns the old value, so of two callers just one queues a task.
    if (!manager || m_boxTaskQueued.exchange(true)) return;
    auto* task = new (std::nothrow) CSkinnedModelCalcBoundBoxTask(this);
    if (!task) {
        m_boxTaskQueued.store(false);
        return;
    }
    task->AddRef();
    manager->QueueTask(task);
    task->Release();
}

CFrameHierarchyWrapper* CSkinnedModel::GetFrameHierarchy()
{
    // The caller gets a reference of its own and has to release it.
    if (m_hierarchy) m_hierarchy->AddRef();
    return m_hierarchy;
}

void CSkinnedModel::GetBoundingBox(CBoundBox* out)
{
    if (!out) return;
    std::lock_guard<std::mutex> lock(m_boxLock);
    *out = m_box;
}

uint32_t CSkinnedModel::GetPaletteSize()
{
    return m_palette ? m_palette->GetSize() : 0;
}

D3DXMATRIX* CSkinnedModel::GetPaletteMatrix(uint32_t index)
{
    return m_palette ? m_palette->GetMatrix(index) : nullptr;
}

D3DXMATRIX* CSkinnedModel::GetPaletteMatrices()
{
    return m_palette ? m_palette->GetMatrices() : nullptr;
}

HRESULT CSkinnedModel::CalcBoundingBox()
{
    // Called off the device thread of a threaded manager, this touches no frame: it leaves the
    // work to the task and reports kBoxPending.
    if (CDrawManager* manager = GetDrawManager(); manager && manager->IsThreaded() && !manager->IsDeviceThread()) {
        QueueBoxTask();
        return kBoxPending;
    }
    if (!m_hierarchy || !m_hierarchy->IsLoaded()) return E_FAIL;
    IGFXTransformFrame* root = m_hierarchy->GetRootFrame();
    if (!root) return E_FAIL;
    {
        std::lock_guard<std::mutex> lock(m_boxLock);
        CBoundBox box = m_box;
        MergeFrameBoxes(root, box);
        m_box = box;
    }
    root->Release();
    // Cleared only after the box is stored. The failure exits above leave the mark set, because
    // the task stays queued and tries again.
    m_boxTaskQueued.store(false);
    return S_OK;
}

void CSkinnedModel::MergeFrameBoxes(IGFXTransformFrame* frame, CBoundBox& total)
{
    if (!frame) return;
    if (IGFXMeshContainer* container = frame->GetMeshContainer()) {
        if (IGFXMesh* mesh = container->GetMesh()) {
            uint32_t positionAt = 0;
            GFXInputElement* elements = nullptr;
            const int32_t count = mesh->GetDeclaration(&elements);
            // The list ends at count or at an element with usage -1. If no position element is
            // found, the offset stays 0.
            for (int32_t i = 0; elements && i < count && elements[i].usage != -1; ++i)
                if (elements[i].usage == GFXDU_POSITION) {
                    positionAt = static_cast<uint32_t>(elements[i].offset) & 0xFFFFu;
                    break;
                }
            delete[] elements;
            const uint32_t stride = mesh->GetNumBytesPerVertex();
            const uint32_t vertices = mesh->GetNumVertices();
            void* data = nullptr;
            // A position is three floats, 12 bytes, and must fit in the vertex. With offset 0 and
            // stride 32, vertex 2 is read from bytes 64 to 75.
            if (positionAt + 12 <= stride && SUCCEEDED(mesh->LockVertexBuffer(GFXMAP_READ, &data)) && data) {
                CBoundBox box;
                for (uint32_t v = 0; v < vertices; ++v) {
                    D3DXVECTOR3 p;
                    std::memcpy(&p, static_cast<const uint8_t*>(data) + static_cast<size_t>(v) * stride + positionAt,
                                sizeof p);
                    box.AddPoint(p);
                }
                mesh->UnlockVertexBuffer();
                // The points were gathered in the mesh's own space; the frame's combined transform
                // brings them into the space shared by all frames.
                box.Transform(frame->GetCombinedTransformPointer());
                total.Merge(box);
            }
            mesh->Release();
        }
        container->Release();
    }
    MergeFrameBoxes(frame->GetSibling(false), total);
    MergeFrameBoxes(frame->GetFirstChild(false), total);
}

ISkinnedModel* CreateSkinnedModel(const char* name, const char* fileName)
{
    auto* model = new (std::nothrow) CSkinnedModel(name, fileName);
    if (!model) return nullptr;
    // The shared models are held by the game's objects and by the render thread's batches.
    model->SetThreadSafe(1);
    // This first reference goes to the caller, who has to release it.
    model->AddRef();
    return model;
}
