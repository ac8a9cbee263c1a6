// A scene node that shows one state's slab standing upright in front of the camera (the in-game
// screens' state pictures), drawn through the map graphic.
#pragma once

#include <cstdint>

#include "engine/scene/CSceneNode.h"

class CBoundBox;
class CMapGraphic;
class IStateMeshGraphic;

class CStateRenderNode : public CSceneNode {
public:
    CStateRenderNode() = default;
    ~CStateRenderNode() override;

    // Adds a reference; releases the graphic held before.
    void SetMapGraphic(CMapGraphic* graphic);
    void SetStateIndex(int32_t index) { m_stateIndex = index; }
    int32_t GetStateIndex() const { return m_stateIndex; }
    void SetPosition(float x, float y, float z) { m_x = x, m_y = y, m_z = z; }
    // The state's slab as it is drawn, in the node's space: false while the state has no mesh
    // graphic (nothing is drawn then either).
    bool GetPlacedBounds(CBoundBox* out) const;

    // E_FAIL without a map graphic, without the world's state map, or for a state without a
    // mesh or mesh graphic.
    HRESULT Render(CScene* scene) override;

private:
    // The state's mesh graphic with a reference, or none.
    IStateMeshGraphic* MeshGraphic() const;
    // Centred on the state's box, raised by the position, scaled and stood up as the map lies.
    D3DXMATRIX Placement(const CBoundBox& box) const;

    CMapGraphic* m_graphic = nullptr;   // one reference
    int32_t m_stateIndex = -1;
    float m_x = 0.0f, m_y = 0.0f, m_z = 0.0f;
};
