// A state preview (the map editor's): one state's slab drawn alone into a viewport of its own,
// with a camera of its own placed so that the state fills the picture.
#pragma once

#include "engine/scene/CSceneNode.h"
#include "game/map/IStateThumbnailGraphic.h"
#include "platform/d3d9/D3DXMath.h"

class CBXCamera;

class CStateThumbnailGraphic : public CSceneNode, public IStateThumbnailGraphic {
public:
    CStateThumbnailGraphic();
    ~CStateThumbnailGraphic() override;

    bool QueryInterface(REFIID id, void** out) override;
    LONG AddRef() override { return CSceneNode::AddRef(); }
    LONG Release() override { return CSceneNode::Release(); }
    LONG GetRefCount() override { return CSceneNode::GetRefCount(); }

    void SetViewport(const D3DVIEWPORT9& viewport) override { m_viewport = viewport; }
    void SetSource(ISceneNode* source) override;
    HRESULT Render(CScene* scene) override;

    // The camera distance between low and high at which the source's box fits the picture.
    float FitDistance(float low, float high);
    CBXCamera* GetCamera() const { return m_camera; }

private:
    // The camera for a distance; its view times projection.
    D3DXMATRIX PlaceCamera(float distance);
    void SetupCamera();
    void DrawSource(CScene* scene);
    // The source's box centre and half extents moved to the origin.
    bool SourceBox(D3DXVECTOR3* centre, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum);

    ISceneNode* m_source = nullptr;   // one reference
    D3DVIEWPORT9 m_viewport{0, 0, 128, 128, 0.0f, 1.0f};
    CBXCamera* m_camera = nullptr;    // owned
    float m_clear[4] = {0.1f, 0.1f, 0.25f, 1.0f};
};
