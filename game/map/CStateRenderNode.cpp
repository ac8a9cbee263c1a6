// One state's slab drawn upright.
#include "game/map/CStateRenderNode.h"

#include "engine/render/CRenderStateManager.h"
#include "game/campaign/classWorld.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/map/CMapGraphic.h"
#include "game/map/IStateMeshGraphic.h"
#include "engine/scene/CBoundBox.h"
#include "game/map/MapDrawing.h"
#include "platform/d3d9/D3DXMath.h"

// Draws one state through the map graphic with a world matrix of its own. The state index leads
// through the world's state map to the mesh graphic, whose box Placement turns into the matrix.
// Render and GetPlacedBounds share that path, so the reported bounds follow what is drawn.
CStateRenderNode::~CStateRenderNode()
{
    if (m_graphic) m_graphic->Release();
}

void CStateRenderNode::SetMapGraphic(CMapGraphic* graphic)
{
    // Adding before releasing keeps the graphic alive when the same one is set again and this node
    // holds its last reference.
    if (graphic) graphic->AddRef();
    if (m_graphic) m_graphic->Release();
    m_graphic = graphic;
}

IStateMeshGraphic* CStateRenderNode::MeshGraphic() const
{
    classWorld* world = GetWorld();
    CStateMap* map = world ? world->GetStateMap() : nullptr;
    CStateMesh* mesh = map ? map->GetStateMesh(m_stateIndex) : nullptr;
    return mesh ? mesh->GetMeshGraphic(true) : nullptr;
}

D3DXMATRIX CStateRenderNode::Placement(const CBoundBox& box) const
{
    const D3DXVECTOR3 c = (box.GetMin() + box.GetMax()) * 0.5f;
    D3DXMATRIX translation, scaling, rotation, world1, worldMatrix;
    // The steps apply in the order move, scale, turn. At position (1, 2, 2) the box centre moves
    // to (1, 2, 0.65), scales to (4, 8, 2.6) and, after the quarter turn about x, lands at (4,
    // -2.6, 8).
    D3DXMatrixTranslation(&translation, m_x - c.x, m_y - c.y, m_z * 0.325f - c.z);
    D3DXMatrixScaling(&scaling, 4.0f, 4.0f, 4.0f);
    D3DXMatrixRotationX(&rotation, 3.14159265f / 2.0f);
    D3DXMatrixMultiply(&world1, &translation, &scaling);
    D3DXMatrixMultiply(&worldMatrix, &world1, &rotation);
    return worldMatrix;
}

bool CStateRenderNode::GetPlacedBounds(CBoundBox* out) const
{
    IStateMeshGraphic* graphic = m_graphic ? MeshGraphic() : nullptr;
    if (!graphic || !out) {
        // MeshGraphic returned a reference, which must be dropped even when only the output
        // pointer is missing.
        if (graphic) graphic->Release();
        return false;
    }
    CBoundBox box;
    graphic->GetBoundBox(&box);
    graphic->Release();
    if (box.IsEmpty()) return false;
    const D3DXMATRIX placement = Placement(box);
    *out = box;
    out->Transform(&placement);
    return true;
}

HRESULT CStateRenderNode::Render(CScene* scene)
{
    if (!m_graphic) return E_FAIL;
    IStateMeshGraphic* graphic = MeshGraphic();
    if (!graphic) return E_FAIL;
    CBoundBox box;
    graphic->GetBoundBox(&box);
    // Only the box was needed from the mesh graphic; the drawing below goes by state index.
    graphic->Release();
    const D3DXMATRIX worldMatrix = Placement(box);
    if (CRenderStateManager* states = GetRenderStateManager()) mapdraw::SetViewProjection(*states->GetViewProjection());
    mapdraw::SetWorld(worldMatrix);
    m_graphic->DrawStateForNode(m_stateIndex);
    return CSceneNode::Render(scene);
}
