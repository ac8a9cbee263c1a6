// The table of map-object templates by kind and of the game objects made from them (declared
// here for the campaign world, which owns one; the scene builds the manager).
#pragma once

#include <cstdint>

class CBXGameObject;
class ISceneNode;

// Object identifiers are the slot in the object table with 5 in the high byte (0x05000000 |
// slot); every lookup masks the identifier with 0x00FFFFFF. Freed slots are reused first in,
// first out.
class CGameObjectManager {
public:
    virtual ~CGameObjectManager() = default;
    CGameObjectManager(const CGameObjectManager&) = delete;
    CGameObjectManager& operator=(const CGameObjectManager&) = delete;

    // An empty template table of templateCount kinds and room for objectCapacity objects.
    virtual void Init(int32_t templateCount, int32_t objectCapacity) = 0;
    // Stores the node (its own reference; null leaves the kind without template) in place of
    // the kind's old template; indices out of range are ignored.
    virtual void SetTemplate(int32_t index, ISceneNode* node) = 0;
    virtual void ReleaseTemplate(int32_t index) = 0;
    // A new object named name drawn by the kind's template (a copy of it when makeCopy is set);
    // its identifier, or -1 when none could be made.
    virtual int32_t CreateObject(const char* name, int32_t templateIndex, bool makeCopy) = 0;
    // The object with a reference added; null for a free or out-of-range slot.
    virtual CBXGameObject* GetObject(int32_t id) = 0;
    virtual void RemoveObject(int32_t id) = 0;
    // Releases every object and every template (the destructor does too).
    virtual void Clear() = 0;

protected:
    CGameObjectManager() = default;
};

// Makes a new, empty manager (owned by the caller); installed by the scene (or a test double).
// Null when no factory is installed: the world then has no object list.
using GameObjectManagerFactory = CGameObjectManager* (*)();

inline GameObjectManagerFactory& GameObjectManagerFactorySlot()
{
    static GameObjectManagerFactory factory = nullptr;
    return factory;
}
inline void SetGameObjectManagerFactory(GameObjectManagerFactory factory) { GameObjectManagerFactorySlot() = factory; }
inline CGameObjectManager* CreateGameObjectManager()
{
    GameObjectManagerFactory factory = GameObjectManagerFactorySlot();
    return factory ? factory() : nullptr;
}
