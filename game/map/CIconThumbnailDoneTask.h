// The last link of an icon thumbnail's render-and-save chain: tells the icon store that the
// kind's picture file is new, and keeps the temporary scene the picture was drawn in alive for
// as long as the chain holds it.
#pragma once

#include <cstdint>

#include "engine/render/CDrawManagerTask.h"

class CScene;

class CIconThumbnailDoneTask : public CDrawManagerTask {
public:
    // Takes over the scene (may be null); it is destroyed with the task's last reference, so a
    // chain that never runs still frees it.
    CIconThumbnailDoneTask(int32_t kind, CScene* scene) : m_kind(kind), m_scene(scene) {}
    ~CIconThumbnailDoneTask() override;

    const char* GetName() override { return "IconThumbnailDoneTask"; }
    void Execute() override;

private:
    int32_t m_kind;
    CScene* m_scene;
};
