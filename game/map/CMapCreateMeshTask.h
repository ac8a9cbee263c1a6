// The render-thread task that makes the loaded map's state mesh graphics in the map graphic's
// shared batches and uploads the batches once every state's mesh is ready.
#pragma once

#include <string>
#include <vector>

#include "engine/render/CDrawManagerTask.h"

class CMapGraphic;
class CStateMap;
class CStateMesh;
class CStateOutline;

// Made on the game's thread, which goes on colouring and highlighting the states while the task
// runs: the task takes, when it is made, what it needs of each state (its name, and references to
// its outline and mesh record) and never reads the state map itself. Colours reach a graphic
// through the mesh record, which hands the ones recorded so far to a graphic handed over later.
class CMapCreateMeshTask : public CDrawManagerTask {
public:
    CMapCreateMeshTask(CMapGraphic* graphic, CStateMap* map);
    ~CMapCreateMeshTask() override;

    const char* GetName() override { return "CMapCreateMeshTask"; }
    // First run: the graphics; later runs: the upload once every made graphic is ready.
    void Execute() override;

private:
    struct StateEntry {
        std::string name;
        CStateOutline* outline = nullptr;   // a reference, or null
        CStateMesh* mesh = nullptr;         // a reference; null for a state that did not load
    };

    CMapGraphic* m_graphic;
    std::vector<StateEntry> m_states;
    bool m_created = false;
};
