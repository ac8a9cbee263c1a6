// The world's game-object list: made through the scene's factory and destroyed. Kept apart from the code
// that makes objects, so that every program can start and end campaigns without the scene.
#include "game/campaign/classWorld.h"
#include "engine/scene/CGameObjectManager.h"

void classWorld::ObjectListDeleter::operator()(CGameObjectManager* list) const
{
    delete list;   // the list releases its objects and templates (virtual: the scene's own class)
}

void classWorld::CreateObjectList()
{
    m_objectList.reset();
    // Without the scene's factory the world has no list, and map objects are not made.
    m_objectList.reset(CreateGameObjectManager());
    if (m_objectList) m_objectList->Init(kMapObjectTypes, kMapObjectCapacity);
}

void classWorld::DestroyObjectList()
{
    m_objectList.reset();
}
