// The factories of candidate figures, lit scene graphics for the candidate scenes, and pictures
// rendered from a candidate or a map object, cached by name, pose or kind and size.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d9/D3DXMath.h"

class CCandidateConfig;
class CDrawManagerTask;
class CScene;
class CTextureWrapper;
class ISceneNode;

// Node factories: the new node with one reference for the caller, registered with the scene-node
// utility; null (after "WARNING: CreateCandidateGraphic - invalid parameters") for a null scene.
ISceneNode* CreateCandidateGraphic(CScene* scene, uint32_t mode);
ISceneNode* CreateCandidateSceneGraphic(CScene* scene, const char* modelName, const char* effectFile,
                                        const D3DXVECTOR3& lightPosition0, const D3DXVECTOR3& lightPosition1,
                                        const D3DXVECTOR3& ambient, const D3DXVECTOR3& diffuse);
// The figure of one appearance, initialised with the scene; null without an appearance.
ISceneNode* CreateCandidateGraphicFromConfig(CScene* scene, CCandidateConfig* config, bool alternativeLights);

// "FULLBODY" (1), "HEADONLY" (2), "BODYONLY" (3), else "CLOSEUP".
const char* CandidatePoseText(int32_t pose);
// "AD_PAPER" (4) .. "INTERVIEW" (16), else "".
const char* SceneObjectKindText(int32_t kind);

// Pictures: the cached one (a reference added) or a new render-target texture, registered under
// the key, whose contents the render thread draws through one queued task (followed by a save
// into the file, when one is given). One reference for the caller; null when no texture can be had.
// whenDone, when given, follows the drawing and the save (the chain takes its own reference); it
// never runs when no drawing is queued (a cached picture, no draw manager).
CTextureWrapper* CreateCandidateImage(const char* name, int32_t width, int32_t height, CCandidateConfig* candidate,
                                      int32_t pose, const char* saveFile, CDrawManagerTask* whenDone = nullptr);
CTextureWrapper* CreateSceneObjectImage(const char* name, int32_t width, int32_t height, ISceneNode* node,
                                        CScene* scene, int32_t kind, const char* saveFile,
                                        CDrawManagerTask* whenDone = nullptr);
