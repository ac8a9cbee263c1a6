// The placed map object: its transform from position, scale and rotation, and its graphic.
#include "engine/scene/CBXGameObject.h"

#include <cstdio>

#include "engine/scene/CBoundBox.h"
#include "platform/d3d9/D3DXMath.h"

// Gives a graphic node a place on the map by turning three plain fields into a local matrix and
// passing the scene walk on to the graphic. Update has to run after a field changes, since the
// matrix and the local bounds are rebuilt only there. The push, render and pop steps each run the
// base node's version first and then the graphic's. One reference on the graphic is held from
// construction to destruction.
CBXGameObject::CBXGameObject(int32_t templateIndex, ISceneNode* graphic)
    : m_templateIndex(templateIndex), m_graphic(graphic)
{
    if (m_graphic) m_graphic->AddRef();
    char name[40];
    std::snprintf(name, sizeof name, "BXGameObject_%02d", static_cast<int>(templateIndex));
    SetName(name);
}

CBXGameObject::~CBXGameObject()
{
    if (m_graphic) m_graphic->Release();
    m_graphic = nullptr;
}

ISceneNode* CBXGameObject::GetGraphicNode(bool addRef)
{
    if (m_graphic && addRef) m_graphic->AddRef();
    return m_graphic;
}

HRESULT CBXGameObject::Update(float seconds)
{
    D3DXMATRIX s, rx, ry, rz, t, m;
    D3DXMatrixScaling(&s, scale[0], scale[1], scale[2]);
    D3DXMatrixRotationX(&rx, rotation[0]);
    D3DXMatrixRotationY(&ry, rotation[1]);
    D3DXMatrixRotationZ(&rz, rotation[2]);
    D3DXMatrixTranslation(&t, position[0], position[1], position[2]);
    // D3DX multiplies row vectors, so the leftmost matrix acts first. The translation comes last
    // and is therefore neither scaled nor rotated.
    D3DXMatrixMultiply(&m, &s, &rx);
    D3DXMatrixMultiply(&m, &m, &ry);
    D3DXMatrixMultiply(&m, &m, &rz);
    D3DXMatrixMultiply(&m, &m, &t);
    SetLocalTransform(&m);
    if (m_graphic) {
        m_graphic->Update(seconds);
        m_graphic->UpdateBounds();
        CBoundBox box;
        m_graphic->GetBounds(&box);
        SetLocalBounds(&box);
    }
    return S_OK;
}

HRESULT CBXGameObject::PushTransform(CScene* scene)
{
    const HRESULT own = CSceneNode::PushTransform(scene);
    return m_graphic ? m_graphic->PushTransform(scene) : own;
}

HRESULT CBXGameObject::Render(CScene* scene)
{
    const HRESULT own = CSceneNode::Render(scene);
    return m_graphic ? m_graphic->Render(scene) : own;
}

HRESULT CBXGameObject::PopTransform(CScene* scene)
{
    const HRESULT own = CSceneNode::PopTransform(scene);
    return m_graphic ? m_graphic->PopTransform(scene) : own;
}
