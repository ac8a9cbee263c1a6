// Game-object thumbnails of icon-only mode.
#include "game/map/CIconObjectPictureTask.h"

#include <new>

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/scene/CScene.h"
#include "game/map/CIconThumbnailDoneTask.h"
#include "game/map/MapIconKinds.h"
#include "game/candidate/CandidateGraphics.h"

// Makes one icon's object thumbnail, either at once or as a task on the draw manager's queue.
// Queue calls Make directly when there is no render thread to hand over to or when it already runs
// on the device thread; otherwise Execute calls Make later. A 0 from the queued path therefore
// means only that the task was queued.
int32_t CIconObjectPictureTask::Queue(const Request& request)
{
    CDrawManager* manager = GetDrawManager();
    if (!manager || !manager->IsThreaded() || manager->IsDeviceThread()) return Make(request);
    auto* task = new (std::nothrow) CIconObjectPictureTask(request);
    if (!task) return E_FAIL;
    // This reference covers the QueueTask call and is dropped right after it.
    task->AddRef();
    manager->QueueTask(task);
    task->Release();
    return 0;
}

int32_t CIconObjectPictureTask::Make(const Request& request)
{
    CScene* scene = CreateScene();
    if (!scene) {
        DebugMessage("ERROR: Could not create temporary scene in CIconDataMap::Init.  This will cause thumbnail "
                     "images for icon-only mode to fail.");
        return E_FAIL;
    }
    auto* done = new CIconThumbnailDoneTask(request.kind, scene);   // owns the scene from here on
    // The release at the end runs on failure too, so the scene goes with the last reference
    // whatever happened.
    done->AddRef();
    const D3DXVECTOR4 tint(request.colour[0], request.colour[1], request.colour[2], request.colour[3]);
    CGameObjectGraphic* node = CreateGameObjectGraphic(scene, GetMapIconObjectKind(request.kind), request.model.c_str(),
                                                       &tint, request.decal.empty() ? nullptr : request.decal.c_str());
    int32_t result = E_FAIL;
    if (node) {
        // The picture task puts the node into the scene itself, on the device thread.
        CTextureWrapper* texture = CreateSceneObjectImage(request.name.c_str(), kSize, kSize, node, scene, request.view,
                                                          request.path.c_str(), done);
        if (texture) {
            texture->Release();
            result = 0;
        }
        // The node's reference goes before the done task's, whose last release destroys the scene.
        node->Release();
    }
    done->Release();
    return result;
}

void CIconObjectPictureTask::Execute()
{
    Make(m_request);
    Complete();
}
