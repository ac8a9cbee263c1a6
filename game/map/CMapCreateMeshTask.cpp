// Making the map's state mesh graphics on the render thread.
#include "game/map/CMapCreateMeshTask.h"

#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CStateMeshGraphic.h"

CMapCreateMeshTask::CMapCreateMeshTask(CMapGraphic* graphic, CStateMap* map) : m_graphic(graphic), m_map(map)
{
    if (m_graphic) m_graphic->AddRef();
    // Its last reference may go on the drawing thread while the game's thread lets go of its own.
    if (m_map) {
        m_map->SetThreadSafe(1);
        m_map->AddRef();
    }
}

CMapCreateMeshTask::~CMapCreateMeshTask()
{
    if (m_graphic) m_graphic->Release();
    if (m_map) m_map->Release();
}

void CMapCreateMeshTask::Execute()
{
    if (!m_graphic || !m_map) {
        Complete();
        return;
    }
    if (!m_created) {
        m_created = true;
        m_graphic->BeginBatches();
        for (int32_t i = 0; i < m_map->GetStateCount(); ++i) {
            // A state that did not load keeps an empty entry, so indexes stay state indexes.
            CStateOutline* outline = m_map->GetStateOutline(i);
            CStateMeshGraphic* graphic = m_graphic->AddStateMeshGraphic(m_map->GetStateName(i), outline);
            if (!graphic || !m_map->GetState(i)) continue;
            CStateMesh* mesh = m_map->GetStateMesh(i);
            if (!mesh) {
                mesh = new CStateMesh;
                mesh->AddRef();
                mesh->ComputeCounts(outline);
                m_map->SetStateMesh(i, mesh);
            }
            graphic->SetStateIndex(i);
            void* out = nullptr;
            if (graphic->QueryInterface(IID_IStateMeshGraphic, &out) && out)
                mesh->SetMeshGraphic(static_cast<IStateMeshGraphic*>(out));
            m_map->SetStateHighlight(i, false);
        }
        return;
    }
    for (size_t i = 0; i < m_graphic->GetStateGraphicCount(); ++i) {
        CStateMeshGraphic* graphic = m_graphic->GetStateGraphic(static_cast<int32_t>(i));
        if (graphic && !graphic->IsReady()) return;
    }
    if (m_graphic->EndBatches()) Complete();
}
