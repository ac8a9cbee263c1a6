// The map display's draw node: one per scene node, taken from a pool and rebuilt every frame,
// carrying the render mode the map's post effect switches between its passes ("SetRenderMode").
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/scene/CDXSASDrawManagerNode.h"

class CDXSASEngine;
class CEffectWrapper;
class ISceneNode;
struct CFrustum;

// The render modes and the names the post effect passes (compared without case).
enum MapRenderMode : int32_t {
    kMapRenderEntireScene = 0,   // "render_entire_scene"
    kMapRenderScene = 1,         // "render_scene"
    kMapRenderGlow = 2,          // "render_mapglow": the map's plain silhouette
    kMapRenderModel = 3,         // "render_model"
    kMapRenderBackground = 4,    // "render_background"
    kMapRenderPause = 5,         // "render_pause": nothing of the node, children still visited
};
// The map's post effect, the glow around the map while a popup shows.
constexpr const char* kMapGlowEffectName = "MapGlow";

// The mode of the name, -1 for a null or unknown name.
int32_t MapRenderModeFromName(const char* name);

// Built on the main thread (AcquireMapDrawNode, BuildMapDrawNodes), drawn on the render thread,
// given back on whichever thread lets go of it last.
class CMapDisplayDrawManagerNode : public CDXSASDrawManagerNode {
public:
    CMapDisplayDrawManagerNode() = default;
    ~CMapDisplayDrawManagerNode() override = default;

    void Reset() override;   // and the mode returns to 0, the popup mark clears
    HRESULT Draw(CScene* scene) override;
    // The children, the deferred nodes, the batches and the passes' extras (particles).
    HRESULT DrawContents(CScene* scene) override;
    HRESULT DrawChildren(CScene* scene) { return DrawContents(scene); }

    // -1 does nothing; otherwise the node and every map node below it take the mode.
    void SetRenderMode(int32_t mode);
    int32_t GetRenderMode() const { return m_renderMode; }
    // The first frame of a showing popup: game objects and their batches draw in every pass.
    void SetPopupGlowStarting(bool on) { m_popupGlowStarting = on; }
    bool IsPopupGlowStarting() const { return m_popupGlowStarting; }

protected:
    void ReturnToPool() override;

private:
    bool RendersInMode(ISceneNode* node, CScene* scene);

    int32_t m_renderMode = 0;
    bool m_popupGlowStarting = false;
};

// A node from the pool bound to the scene node (null allowed) with the engine (null allowed)
// and the mode (-1 keeps it); one reference for the caller. Null when the pool cannot grow.
CMapDisplayDrawManagerNode* AcquireMapDrawNode(ISceneNode* sceneNode, CDXSASEngine* engine, int32_t mode);

// The frame's nodes of a visible scene subtree under parent, in the parent's mode and popup
// mark; the top of the scene tree is never culled, other nodes whose moved bounds lie outside the frustum
// (when given) are skipped with their subtree. Deferred scene nodes are listed. Nodes made.
int32_t BuildMapDrawNodes(ISceneNode* node, std::vector<ISceneNode*>* deferred, CMapDisplayDrawManagerNode* parent,
                          CScene* scene, const CFrustum* frustum);

// The "SetRenderMode" command of the post effect: the mode of the option's name goes to the
// node when it is a map node; 1.
int32_t OnSetRenderModeCommand(const char* option, CEffectWrapper* effect, CDrawManagerNode* node);
int32_t OnSetRenderModeUpdate();

// The pool: chunks of 50 nodes, numbered from 1, lowest free slot first.
size_t GetMapDrawNodeChunkCount();
size_t GetMapDrawNodesInUse();
// Whether a full pass of the frame drawn now has drawn its batches (render thread).
bool IsMapFullPassDone();
// The map icons' upright pictures, drawn by the frame's scene pass after the particles (the
// icon manager's second pass; null: none).
void SetMapIconPass(void (*drawPass)(int32_t pass));
