// A placed map object: a scene node with a position, a scale and a rotation that draws a graphic
// node, which other objects may share.
#pragma once

#include <cstdint>

#include "engine/scene/CSceneNode.h"

class CBXGameObject : public CSceneNode {
public:
    // Named "BXGameObject_%02d" with the template index; the graphic (may be null) gets a reference.
    CBXGameObject(int32_t templateIndex, ISceneNode* graphic);

    // The local transform is S·Rx·Ry·Rz·T from the three fields; the graphic is updated and its
    // subtree bounds become this object's local bounds.
    HRESULT Update(float seconds) override;
    // This node's own operation, then the graphic's; the graphic's result when there is one.
    HRESULT PushTransform(CScene* scene) override;
    HRESULT Render(CScene* scene) override;
    HRESULT PopTransform(CScene* scene) override;

    // The node that draws the object, with a reference added when asked; null without one.
    ISceneNode* GetGraphicNode(bool addRef);
    int32_t GetTemplateIndex() const { return m_templateIndex; }

    float position[3] = {0.0f, 0.0f, 0.0f};
    float scale[3] = {1.0f, 1.0f, 1.0f};
    float rotation[3] = {0.0f, 0.0f, 0.0f};   // radians about x, y, z

protected:
    ~CBXGameObject() override;

private:
    int32_t m_templateIndex;
    ISceneNode* m_graphic;   // one reference, or null
};
