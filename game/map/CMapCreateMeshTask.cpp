// Making the map's state mesh graphics on the render thread.
#include "game/map/CMapCreateMeshTask.h"

#include <algorithm>

#include "game/content/CState.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CStateMeshGraphic.h"

CMapCreateMeshTask::CMapCreateMeshTask(CMapGraphic* graphic, CStateMap* map) : m_graphic(graphic)
{
    if (m_graphic) m_graphic->AddRef();
    if (!map) return;
    m_states.resize(static_cast<size_t>(std::max(map->GetStateCount(), 0)));
    for (size_t i = 0; i < m_states.size(); ++i) {
        const auto index = static_cast<int32_t>(i);
        StateEntry& entry = m_states[i];
        const char* name = map->GetStateName(index);
        entry.name = name ? name : "";
        // The last references may go on the drawing thread while the game's thread lets go of its own.
        entry.outline = map->GetStateOutline(index, true);
        if (entry.outline && !entry.outline->IsThreadSafe()) entry.outline->SetThreadSafe(1);
        CState* state = map->GetState(index);
        if (!state) continue;
        CStateMesh* mesh = state->GetStateMesh(true);
        if (!mesh) {
            mesh = new CStateMesh;
            mesh->AddRef();
            mesh->ComputeCounts(entry.outline);
            mesh->AddRef();
            state->SetStateMesh(mesh);   // takes over one reference
        }
        if (!mesh->IsThreadSafe()) mesh->SetThreadSafe(1);
        entry.mesh = mesh;
        // Records the state's border colour in the mesh record, so that the graphic handed over
        // there starts in it; a state highlighted meanwhile keeps its highlight.
        state->ApplyHighlightColor(state->IsHighlighted());
    }
}

CMapCreateMeshTask::~CMapCreateMeshTask()
{
    if (m_graphic) m_graphic->Release();
    for (StateEntry& entry : m_states) {
        if (entry.outline) entry.outline->Release();
        if (entry.mesh) entry.mesh->Release();
    }
}

void CMapCreateMeshTask::Execute()
{
    if (!m_graphic) {
        Complete();
        return;
    }
    if (!m_created) {
        m_created = true;
        m_graphic->BeginBatches();
        for (size_t i = 0; i < m_states.size(); ++i) {
            StateEntry& entry = m_states[i];
            // A state that did not load keeps an empty entry, so indexes stay state indexes.
            CStateMeshGraphic* graphic = m_graphic->AddStateMeshGraphic(entry.name.c_str(), entry.outline);
            if (!graphic || !entry.mesh) continue;
            graphic->SetStateIndex(static_cast<int32_t>(i));
            void* out = nullptr;
            if (graphic->QueryInterface(IID_IStateMeshGraphic, &out) && out)
                entry.mesh->SetMeshGraphic(static_cast<IStateMeshGraphic*>(out));
        }
        return;
    }
    for (size_t i = 0; i < m_graphic->GetStateGraphicCount(); ++i) {
        CStateMeshGraphic* graphic = m_graphic->GetStateGraphic(static_cast<int32_t>(i));
        if (graphic && !graphic->IsReady()) return;
    }
    if (m_graphic->EndBatches()) Complete();
}
