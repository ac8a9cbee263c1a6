// The render-thread task that makes the loaded map's state mesh graphics in the map graphic's
// shared batches and uploads the batches once every state's mesh is ready.
#pragma once

#include "engine/render/CDrawManagerTask.h"

class CMapGraphic;
class CStateMap;

// Holds a reference to the map graphic and to the state map until it is destroyed.
class CMapCreateMeshTask : public CDrawManagerTask {
public:
    CMapCreateMeshTask(CMapGraphic* graphic, CStateMap* map);
    ~CMapCreateMeshTask() override;

    const char* GetName() override { return "CMapCreateMeshTask"; }
    // First run: the graphics; later runs: the upload once every made graphic is ready.
    void Execute() override;

private:
    CMapGraphic* m_graphic;
    CStateMap* m_map;
    bool m_created = false;
};
