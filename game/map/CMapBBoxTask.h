// The render-thread task that computes the loaded map's bounds from its ready state meshes.
#pragma once

#include <memory>
#include <mutex>

#include "engine/render/CDrawManagerTask.h"
#include "engine/scene/CBoundBox.h"

class CStateMap;

// Where the task leaves the bounds for the main thread, which hands them to the state map and
// the map graphic (both are read there every frame, so the render thread writes neither).
struct MapBoundsResult {
    std::mutex lock;
    bool ready = false;
    CBoundBox box;

    // The bounds once the task has found them; each result is taken once.
    bool Take(CBoundBox* out);
};

// Holds a reference to the state map until it is destroyed, so a map unloaded before the task
// runs is never reached through a dangling pointer.
class CMapBBoxTask : public CDrawManagerTask {
public:
    CMapBBoxTask(CStateMap* map, std::shared_ptr<MapBoundsResult> result);
    ~CMapBBoxTask() override;

    const char* GetName() override { return "CMapBBoxTask"; }
    // Stays queued until at least one state's mesh graphic is ready, or until nobody waits for
    // the bounds any more (the map unloaded before any of its states was ready).
    void Execute() override;

private:
    CStateMap* m_map;
    std::weak_ptr<MapBoundsResult> m_result;
};

// Queues a bounds task for the map; null without a map or draw manager.
std::shared_ptr<MapBoundsResult> QueueMapBoundsTask(CStateMap* map);
// The bounds as the state map keeps them.
void ApplyMapBounds(CStateMap* map, const CBoundBox& box);
