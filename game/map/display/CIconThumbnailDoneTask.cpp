// The icon thumbnail chain's last link.
#include "game/map/CIconThumbnailDoneTask.h"

#include "engine/scene/CScene.h"
#include "game/map/CIconDataMap.h"

// Notes a saved thumbnail for its icon kind when run, and destroys its scene in the destructor.
CIconThumbnailDoneTask::~CIconThumbnailDoneTask()
{
    if (m_scene) m_scene->Destroy();
}

void CIconThumbnailDoneTask::Execute()
{
    CIconDataMap::NoteThumbnailSaved(m_kind);
    Complete();
}
