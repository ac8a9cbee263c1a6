// The map's bounds from its ready state meshes.
#include "game/map/CMapBBoxTask.h"

#include "engine/render/CDrawManager.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/map/IStateMeshGraphic.h"

bool MapBoundsResult::Take(CBoundBox* out)
{
    std::lock_guard<std::mutex> guard(lock);
    if (!ready) return false;
    ready = false;
    if (out) *out = box;
    return true;
}

CMapBBoxTask::CMapBBoxTask(CStateMap* map, std::shared_ptr<MapBoundsResult> result)
    : m_map(map), m_result(std::move(result))
{
    // Its last reference may go on the drawing thread while the game's thread lets go of its own.
    if (m_map) {
        m_map->SetThreadSafe(1);
        m_map->AddRef();
    }
}

CMapBBoxTask::~CMapBBoxTask()
{
    if (m_map) m_map->Release();
}

void CMapBBoxTask::Execute()
{
    const std::shared_ptr<MapBoundsResult> result = m_result.lock();
    if (!m_map || !result) {
        Complete();
        return;
    }
    // The box starts empty: only ready states enter it, whichever comes first.
    CBoundBox box;
    box.SetEmpty();
    for (int32_t i = 0; i < m_map->GetStateCount(); ++i) {
        CStateMesh* mesh = m_map->GetStateMesh(i);
        // Held by reference: a rebuild may hand over a new graphic while the box is read.
        IStateMeshGraphic* graphic = mesh ? mesh->GetMeshGraphic(true) : nullptr;
        if (!graphic) continue;
        const bool ready = graphic->IsReady() != 0;
        CBoundBox main, extension;
        if (ready) {
            graphic->GetBoundBox(&main);
            graphic->GetExtensionBoundBox(&extension);
        }
        graphic->Release();
        if (!ready) continue;
        box.Merge(main);
        box.Merge(extension);
    }
    if (box.IsEmpty()) return;
    {
        std::lock_guard<std::mutex> guard(result->lock);
        result->box = box;
        result->ready = true;
    }
    Complete();
}

std::shared_ptr<MapBoundsResult> QueueMapBoundsTask(CStateMap* map)
{
    CDrawManager* manager = GetDrawManager();
    if (!map || !manager) return nullptr;
    auto result = std::make_shared<MapBoundsResult>();
    manager->QueueTask(new CMapBBoxTask(map, result));
    return result;
}

void ApplyMapBounds(CStateMap* map, const CBoundBox& box)
{
    if (!map || box.IsEmpty()) return;
    MapBounds bounds;
    const D3DXVECTOR3& lo = box.GetMin();
    const D3DXVECTOR3& hi = box.GetMax();
    bounds.min[0] = lo.x, bounds.min[1] = lo.y, bounds.min[2] = lo.z;
    bounds.max[0] = hi.x, bounds.max[1] = hi.y, bounds.max[2] = hi.z;
    map->SetBounds(bounds);
}
