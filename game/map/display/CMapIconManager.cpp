// The map's icon manager: records, objects, look-ups, picking, selection and state bits.
#include "game/map/CMapIconManager.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <utility>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/MersenneTwister.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CDrawManagerTask.h"
#include "engine/render/CQuadEngine.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/render/IGFXTransformFrame.h"
#include "engine/scene/CBXGameObject.h"
#include "engine/scene/CFrameHierarchyWrapper.h"
#include "engine/scene/IGameObjectGraphic.h"
#include "engine/scene/ISkinnedModel.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "game/campaign/CPoliticalActivist.h"
#include "game/campaign/classAd.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CStateMap.h"
#include "game/content/CStateMesh.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapDisplayDrawManagerNode.h"
#include "game/map/MapIconKinds.h"
#include "game/scene/MapEffectAnimations.h"
#include "game/scene/MapEffectServices.h"
#include "game/shell/CBXShell.h"
#include "game/shell/CRotateIconProcess.h"
#include "game/shell/MapIconTarget.h"

namespace {

// Keeps the campaign map's icons as records by id, pairs some of them with scene objects, and
// draws the rest as flat pictures. The game's thread checks a record and makes or drops its world
// object, then a task carries the change to a method ending in Now, which alters the records under
// m_lock. Without a render thread the task runs at once; with one, a look-up can still miss an
// icon just added. Update copies records into their objects, DrawIcons turns the others into
// quads, and a table of plain functions opens the same operations to the game messages.
constexpr float kPi = 3.14159265358979323846f;
constexpr float kTwoPi = 2.0f * kPi;
// Side length in map units of a picture whose scale is 1, so a scale of 0.2 gives 5.
// CollectRayHits and DrawIcons both multiply by it; separate values would let the clickable area
// drift from the drawn one.
constexpr float kIconImageSize = 25.0f;
// UpdateObjects and DrawIcons both add it to z for icons in the raised state, so objects and
// pictures lift by the same amount: an icon at z 0 is shown at -0.85. The position in the record
// stays as it was.
constexpr float kSelectedStateDrop = -0.85f;   // toward the viewer: the map's up is -z
constexpr float kMarkerScale = 0.2875f;
// At this speed a full turn of the ring takes about 4.2 seconds (6.283 / 1.5).
constexpr float kMarkerTurnSpeed = 1.5f;   // radians per second
constexpr int32_t kQuadsPerUpload = 256;   // the pictures of a pass drawn from one upload

bool RenderThreaded()
{
    CDrawManager* manager = GetDrawManager();
    // No draw manager counts as no render thread, so tasks then run on the calling thread.
    return manager && manager->IsThreaded();
}

bool ElectionNight()
{
    classWorld* world = GetWorld();
    return world && world->IsElectionRunning();
}

int32_t IconTickCounter()
{
    classGame* game = GetGame();
    // The game state value serves as the tick part of new icon ids; without a game the tick is 0.
    return game ? game->GetGameState() : 0;
}

// Hands the task to the render thread, or runs it here at once without one.
void RunOrQueue(CDrawManagerTask* task)
{
    task->AddRef();   // the maker's reference, dropped once the task is queued or has run
    // Queued work runs later, so a caller must not expect its change in the records on return. Run
    // here instead, the change has landed by the time the call comes back.
    if (RenderThreaded()) {
        GetDrawManager()->QueueTask(task);
        task->Release();
        return;
    }
    task->Execute();
    task->Release();
}

bool Finite(const float* values, int count)
{
    for (int i = 0; i < count; ++i)
        if (!std::isfinite(values[i])) return false;
    return true;
}

// Slab test of a ray against an axis-aligned box; the ray's parameter at entry (from 0 on).
bool RayMeetsBox(const float origin[3], const float direction[3], const float lo[3], const float hi[3])
{
    // Starting at 0 rather than at minus infinity rules out boxes behind the origin: their exit
    // parameter is negative, so tNear exceeds tFar. An origin inside the box counts as a hit.
    float tNear = 0.0f;
    float tFar = std::numeric_limits<float>::max();
    for (int axis = 0; axis < 3; ++axis) {
        // A ray that does not move along this axis would divide by about zero below. It can only
        // meet the box if its origin already lies between the two faces, and then the axis sets no
        // limit.
        if (std::fabs(direction[axis]) < 1e-12f) {
            if (origin[axis] < lo[axis] || origin[axis] > hi[axis]) return false;
            continue;
        }
        float t0 = (lo[axis] - origin[axis]) / direction[axis];
        float t1 = (hi[axis] - origin[axis]) / direction[axis];
        // A ray running toward smaller coordinates meets the high face first, so the two are put
        // in order before they narrow the interval. On a box with no thickness both are equal:
        // from z -10 with direction 2, a box at z 0 gives 5 and 5, which still passes.
        if (t0 > t1) std::swap(t0, t1);
        tNear = std::max(tNear, t0);
        tFar = std::min(tFar, t1);
        if (tNear > tFar) return false;
    }
    return true;
}

}  // namespace

// ---- Tasks: each runs its operation on the render thread ----

class CMapIconManagerTask : public CDrawManagerTask {
public:
    // Takes the manager's reference when the task is made, not when it runs, since the caller may
    // let go of the manager while the task is waiting.
    explicit CMapIconManagerTask(CMapIconManager* manager) : m_manager(manager) { m_manager->AddRef(); }
    ~CMapIconManagerTask() override { m_manager->Release(); }

protected:
    CMapIconManager* m_manager;   // one reference: the manager outlives its queued work
};

// The record and the object made for it land together: a record read between the two would have
// no object yet, and placed again from that reading it would make a second one.
class CMapIconManagerAddIconTask : public CMapIconManagerTask {
public:
    // Takes over the caller's reference to the object without adding one, so the caller must not
    // release it after making the task.
    CMapIconManagerAddIconTask(CMapIconManager* manager, const MAP_ICON_DATA& icon, CBXGameObject* object)
        : CMapIconManagerTask(manager), m_icon(icon), m_object(object) {}
    ~CMapIconManagerAddIconTask() override
    {
        // Still set only if the task goes away without having run; Execute clears the pointer once
        // the reference has moved on.
        if (m_object) m_object->Release();
    }
    void Execute() override
    {
        m_manager->AddIconNow(m_icon, m_object);
        m_object = nullptr;   // the manager took the reference
        Complete();
    }

private:
    MAP_ICON_DATA m_icon;
    CBXGameObject* m_object;   // one reference until handed over, or null
};

class CMapIconManagerRemoveIconTask : public CMapIconManagerTask {
public:
    CMapIconManagerRemoveIconTask(CMapIconManager* manager, int32_t iconId)
        : CMapIconManagerTask(manager), m_iconId(iconId) {}
    void Execute() override
    {
        m_manager->RemoveIconNow(m_iconId);
        Complete();
    }

private:
    int32_t m_iconId;
};

// A change of a standing icon's shown bit or angle, in order with the adds before it.
class CMapIconManagerRestyleTask : public CMapIconManagerTask {
public:
    // Copies the angle, because the pointer passed in is to a parameter of SetIconRotation that is
    // gone by the time a queued task runs. m_turn remembers whether there was an angle, as 0 is a
    // valid one.
    CMapIconManagerRestyleTask(CMapIconManager* manager, int32_t iconId, int32_t shown, const float* rotation)
        : CMapIconManagerTask(manager), m_iconId(iconId), m_shown(shown), m_turn(rotation != nullptr),
          m_rotation(rotation ? *rotation : 0.0f) {}
    void Execute() override
    {
        m_manager->RestyleIconNow(m_iconId, m_shown, m_turn ? &m_rotation : nullptr);
        Complete();
    }

private:
    int32_t m_iconId;
    // 1 shows the icon, 0 hides it and -1 leaves the bit as it is.
    int32_t m_shown;
    bool m_turn;
    float m_rotation;
};

class CMapIconManagerAddGameObjectTask : public CMapIconManagerTask {
public:
    // As with the add task, the object's reference passes to the task here and to the manager in
    // Execute. The object may be null when the handle leads to none.
    CMapIconManagerAddGameObjectTask(CMapIconManager* manager, int32_t iconId, int32_t handle, CBXGameObject* object)
        : CMapIconManagerTask(manager), m_iconId(iconId), m_handle(handle), m_object(object) {}
    ~CMapIconManagerAddGameObjectTask() override
    {
        if (m_object) m_object->Release();
    }
    void Execute() override
    {
        m_manager->AttachObjectNow(m_iconId, m_handle, m_object);
        m_object = nullptr;   // the manager took the reference
        Complete();
    }

private:
    int32_t m_iconId;
    int32_t m_handle;
    CBXGameObject* m_object;   // one reference until handed over
};

class CMapIconManagerRemoveGameObjectTask : public CMapIconManagerTask {
public:
    CMapIconManagerRemoveGameObjectTask(CMapIconManager* manager, int32_t iconId, bool erase)
        : CMapIconManagerTask(manager), m_iconId(iconId), m_erase(erase) {}
    void Execute() override
    {
        m_manager->DetachObjectNow(m_iconId, m_erase);
        Complete();
    }

private:
    int32_t m_iconId;
    // True removes the record as well; false takes off the object and keeps the icon.
    bool m_erase;
};

class CMapIconManagerClearIconsTask : public CMapIconManagerTask {
public:
    using CMapIconManagerTask::CMapIconManagerTask;
    void Execute() override
    {
        m_manager->ClearIconsNow();
        Complete();
    }
};

// Runs after the changes queued before it: the bits see the icons as they then stand. The world's
// facts come along, read on the game's thread.
class CMapIconManagerUpdateStateDataTask : public CMapIconManagerTask {
public:
    CMapIconManagerUpdateStateDataTask(CMapIconManager* manager, CMapIconManager::StateDataFacts facts, CStateMap* map)
        : CMapIconManagerTask(manager), m_facts(std::move(facts)), m_map(map)
    {
        // Its last reference may go on the drawing thread while the game's thread lets go of its own.
        if (m_map) {
            m_map->SetThreadSafe(1);
            m_map->AddRef();
        }
    }
    ~CMapIconManagerUpdateStateDataTask() override
    {
        if (m_map) m_map->Release();
    }
    void Execute() override
    {
        m_manager->UpdateStateDataNow(m_facts, m_map);
        Complete();
    }

private:
    CMapIconManager::StateDataFacts m_facts;
    CStateMap* m_map;   // one reference
};

// ---- The manager ----

CMapIconManager::CMapIconManager()
{
    SetName("MapIconManager");
    SetThreadSafe(1);   // the render thread's tasks hold references to the manager
    // A unit square around the origin in the map plane. CollectRayHits scales it to an icon's
    // picture size and moves it to the icon's position.
    m_iconBox.SetMinMax(D3DXVECTOR3(-0.5f, -0.5f, 0.0f), D3DXVECTOR3(0.5f, 0.5f, 0.0f));
    m_pulser.Init(0.25f, 0.8f);
    m_pulser.speed = 0.9f;
    // Gives a draw that comes before the first Update real settings to work with.
    m_drawnScale = CMapDisplay::GetIconScaleSettings();
}

CMapIconManager::~CMapIconManager()
{
    // Each entry in m_objects owns one reference, and the object may also be a child of this node.
    // It is taken out of the scene first and released after, so the pointer is still good for
    // RemoveChild.
    for (auto& [id, object] : m_objects) {
        RemoveChild(object);
        object->Release();
    }
    m_objects.clear();
    delete m_quads;
    // Clears the hooks and the global pointer only when they belong to this manager; another one
    // installed since then keeps its own.
    if (GetMapIconManager() == this) InstallMapIconManager(nullptr);
}

HRESULT CMapIconManager::Initialize(CScene* scene)
{
    m_scene = scene;
    m_iconBox.SetMinMax(D3DXVECTOR3(-0.5f, -0.5f, 0.0f), D3DXVECTOR3(0.5f, 0.5f, 0.0f));
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_iconMap.RebuildIconImages();
    }
    return CSceneNode::Initialize(scene);
}

const char* CMapIconManager::CheckRecord(const MAP_ICON_DATA& icon, int32_t stateCount)
{
    // Returns the reason for a refusal as a fixed text, or null when the record passes. AddIcon
    // puts the text in the log.
    if (!IsMapIconKind(icon.iconType)) return "its kind is outside 0 to 87";
    // -1 is allowed and means the icon stands in no state. A negative stateCount means there is no
    // world to ask, so the upper bound is then not checked.
    if (icon.stateIndex < -1 || (stateCount >= 0 && icon.stateIndex >= stateCount)) return "its state is not on the map";
    // Three floats are read from the address of scale, so the two that follow it in the record
    // must stay next to it. A number that is not finite would otherwise spread into placement,
    // picking and the quads.
    if (!Finite(icon.position, 3) || !Finite(icon.facing, 3) || !Finite(&icon.scale, 3) || !Finite(icon.color, 4))
        return "it carries a number that is not finite";
    return nullptr;
}

bool CMapIconManager::AddIcon(const MAP_ICON_DATA& icon)
{
    classWorld* world = GetWorld();
    const int32_t stateCount = world ? world->GetStateCount() : -1;
    if (const char* reason = CheckRecord(icon, stateCount)) {
        DebugMessage("CMapIconManager::AddIcon - icon 0x%08x refused: %s", static_cast<uint32_t>(icon.iconId), reason);
        return false;
    }
    MAP_ICON_DATA record = icon;
    // A record from the other machine names an object of that machine's world: the same handle
    // here is another object, or none. Such a handle is never used as this world's: the icon
    // keeps the object it has here, or gets one of its own made from its kind, or none.
    if (record.objectHandle != -1 && world && !MayTakeObject(record, *world)) {
        DebugMessage("CMapIconManager::AddIcon - icon 0x%08x: object %d is not its own here",
                     static_cast<uint32_t>(record.iconId), record.objectHandle);
        MAP_ICON_DATA held;
        // An icon already here keeps its present object. For a new id the handle becomes -1, which
        // lets the step below make an object from objectKind, if the record names one.
        record.objectHandle = FindIconData(record.iconId, held) ? held.objectHandle : -1;
    }
    // The campaign world's objects are the main thread's: made here, handed over with the record.
    CBXGameObject* object = nullptr;
    // The object is made before the record goes into a task, so the record carries its final
    // handle. A record with kind -1 stays a flat picture.
    if (record.objectHandle == -1 && record.objectKind != -1 && world) {
        char name[32];
        std::snprintf(name, sizeof name, "IconID_0x%08x", static_cast<uint32_t>(record.iconId));
        std::string text;
        if (record.IsAd())
            if (classAd* ad = world->FindAd(record.ownerId)) ad->GetImagePath(text);
        record.objectHandle = world->CreateMapObject(name, record.objectKind, record.objectOption, text.c_str());
    }
    // The reference obtained here travels with the task and ends up in m_objects. If the handle
    // finds nothing, a null goes along and the record still keeps the handle.
    if (record.objectHandle != -1 && world) object = world->GetObject(record.objectHandle);
    // Replacing an icon drops the object it had when the new record brings another.
    MAP_ICON_DATA old;
    if (FindIconData(record.iconId, old) && old.objectHandle != -1 && old.objectHandle != record.objectHandle)
        DetachObject(record.iconId, false);
    // Comes after the detach, so with a render thread the old object is taken off before the new
    // one lands. The detach does not erase the record, which is why a selected icon stays selected
    // while it is replaced.
    RunOrQueue(new CMapIconManagerAddIconTask(this, record, object));
    // Queued behind the add, so the state bits are worked out with the new icon counted.
    UpdateStateData();
    return true;
}

int32_t CMapIconManager::FreeIconId(int32_t tick, int32_t state, int32_t kind)
{
    // Ids given out are remembered apart from the map, as a record may not have landed yet.
    // Without the list two calls on the same tick for the same state and kind would get the same
    // id. Past 256 the oldest is forgotten.
    constexpr size_t kHandedOutKept = 256;
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    int32_t id = MakeMapIconId(tick, state, kind);
    // The tick takes 16 bits of the id: past 65,536 ticks an old icon's id comes round again.
    for (int32_t step = 1; step < 0x10000; ++step) {
        if (m_iconMap.find(id) == m_iconMap.end() &&
            std::find(m_handedOutIds.begin(), m_handedOutIds.end(), id) == m_handedOutIds.end())
            break;
        // Moves on to the next tick value with the same state and kind: if the ids for ticks 40
        // and 41 are taken, the one for 42 is tried next.
        id = MakeMapIconId(tick + step, state, kind);
    }
    m_handedOutIds.push_back(id);
    if (m_handedOutIds.size() > kHandedOutKept) m_handedOutIds.pop_front();
    return id;
}

bool CMapIconManager::MayTakeObject(const MAP_ICON_DATA& record, classWorld& world) const
{
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        // A handle held by some icon may be taken only by a record with that same id, so two icons
        // do not share one object.
        for (const auto& [id, held] : m_iconMap)
            if (held.objectHandle == record.objectHandle) return id == record.iconId;
    }
    CBXGameObject* object = world.GetObject(record.objectHandle);
    if (!object) return false;
    // An object that no icon holds is accepted if it was built from the kind the record names.
    // GetObject's reference is needed just for this comparison and is dropped right after.
    const bool ofKind = object->GetTemplateIndex() == record.objectKind;
    object->Release();
    return ofKind;
}

void CMapIconManager::AddIconNow(const MAP_ICON_DATA& icon, CBXGameObject* object)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    MAP_ICON_DATA& stored = m_iconMap[icon.iconId];
    stored = icon;
    // The handle is cleared here and set again by AttachObjectNow, which also raises the attached
    // flag and swaps the object. The lock is taken a second time in that call, so the mutex has to
    // be recursive.
    stored.objectHandle = -1;
    if (icon.objectHandle != -1) AttachObjectNow(icon.iconId, icon.objectHandle, object);
    else if (object) object->Release();
}

void CMapIconManager::AttachObject(int32_t iconId, int32_t handle)
{
    if (handle == -1) return;
    classWorld* world = GetWorld();
    CBXGameObject* object = world ? world->GetObject(handle) : nullptr;
    RunOrQueue(new CMapIconManagerAddGameObjectTask(this, iconId, handle, object));
}

// Takes over the object's reference in every case: it is stored in m_objects, or released when the
// icon is gone or the handle is -1.
void CMapIconManager::AttachObjectNow(int32_t iconId, int32_t handle, CBXGameObject* object)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto it = m_iconMap.find(iconId);
    if (it == m_iconMap.end() || handle == -1) {
        if (object) object->Release();
        return;
    }
    it->second.objectHandle = handle;
    // Tells UpdateObjects to add the object to the scene on its next pass. The object is not made
    // a child here, because this may be running on the render thread.
    it->second.flags |= MAP_ICON_DATA::kObjectAttached;
    auto previous = m_objects.find(iconId);
    // Also covers a record sent again with the same object: the map's old reference is dropped and
    // the one passed in takes its place, so the count stays even.
    if (previous != m_objects.end()) {
        RemoveChild(previous->second);
        previous->second->Release();
        m_objects.erase(previous);
    }
    if (object) m_objects[iconId] = object;
}

void CMapIconManager::DetachObject(int32_t iconId, bool erase)
{
    // The handle has to be read before the task is made, since the task resets it to -1. The world
    // drops its object here on the calling thread, while the scene side is left to
    // DetachObjectNow.
    MAP_ICON_DATA icon;
    if (FindIconData(iconId, icon) && icon.objectHandle != -1)
        if (classWorld* world = GetWorld()) world->RemoveObject(icon.objectHandle);
    RunOrQueue(new CMapIconManagerRemoveGameObjectTask(this, iconId, erase));
    // Taking off just the object leaves the icon standing in its state, so the state bits need no
    // new count.
    if (erase) UpdateStateData();
}

void CMapIconManager::DetachObjectNow(int32_t iconId, bool erase)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto it = m_iconMap.find(iconId);
    if (it == m_iconMap.end()) return;   // nothing to detach: no default record is made up
    auto object = m_objects.find(iconId);
    if (object != m_objects.end()) {
        RemoveChild(object->second);
        object->second->Release();
        m_objects.erase(object);
    }
    it->second.objectHandle = -1;
    it->second.flags &= ~MAP_ICON_DATA::kObjectAttached;
    if (erase) {
        m_iconMap.erase(it);
        // Keeps the selection from pointing at an icon that no longer exists; a later icon with
        // the same id would otherwise be selected from the start.
        if (m_selectedIcon == iconId) m_selectedIcon = -1;
    }
}

void CMapIconManager::RemoveIcon(int32_t iconId)
{
    MAP_ICON_DATA icon;
    // An unknown id ends here, so no task is queued and the state bits are not worked out again.
    if (!FindIconData(iconId, icon)) return;
    DetachObject(iconId, true);
}

void CMapIconManager::RemoveIconNow(int32_t iconId) { DetachObjectNow(iconId, true); }

void CMapIconManager::ClearIcons()
{
    // Walks over a copy of the ids, so the lock is not held while the world removes objects.
    for (int32_t id : ListIconIds()) {
        MAP_ICON_DATA icon;
        if (FindIconData(id, icon) && icon.objectHandle != -1)
            if (classWorld* world = GetWorld()) world->RemoveObject(icon.objectHandle);
    }
    RunOrQueue(new CMapIconManagerClearIconsTask(this));
    if (!ElectionNight()) UpdateStateData();
}

void CMapIconManager::ClearIconsNow()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    for (auto& [id, object] : m_objects) {
        RemoveChild(object);
        object->Release();
    }
    m_objects.clear();
    m_iconMap.clear();
    m_selectedIcon = -1;
}

void CMapIconManager::UpdateStateData()
{
    // The state meshes keep the bits they had when the election began to run.
    if (ElectionNight()) return;
    // The map the display shows now goes with the task: the display and its map are the game
    // thread's, which may load another or close the display before the task runs.
    const CMapDisplay* display = FindMapDisplay();
    RunOrQueue(new CMapIconManagerUpdateStateDataTask(this, TakeStateDataFacts(), display ? display->GetLoadedStateMap() : nullptr));
}

CMapIconManager::StateDataFacts CMapIconManager::TakeStateDataFacts()
{
    StateDataFacts facts;
    classWorld* world = GetWorld();
    if (!world) return facts;
    facts.stateCount = world->GetStateCount();
    for (const CPoliticalActivist* activist : world->GetHiredActivists())
        if (activist && activist->NeedsDrop() && !activist->IsDropped()) facts.waitingActivists.push_back(activist->GetId());
    // UpdateStateDataNow looks activists up by binary search, which needs the ids in order.
    std::sort(facts.waitingActivists.begin(), facts.waitingActivists.end());
    return facts;
}

void CMapIconManager::UpdateStateDataNow(const StateDataFacts& facts, CStateMap* map)
{
    const int32_t count = facts.stateCount;
    // With no world, no states or no loaded map there are no meshes to mark.
    if (!map || count <= 0) return;
    // One entry for each state, all false at first. With icons in states 3 and 7 out of 10, those
    // two meshes are set to 1 and the other eight to 0, so a state whose last icon has gone is
    // cleared too.
    std::vector<bool> carries(static_cast<size_t>(count), false);
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        for (const auto& [id, icon] : m_iconMap) {
            // Skips icons that stand in no state, and indexes past the count taken when the task
            // was made.
            if (icon.stateIndex < 0 || icon.stateIndex >= count) continue;
            // An activist still waiting to be planted does not yet stand in the state.
            if (icon.IsActivist() &&
                std::binary_search(facts.waitingActivists.begin(), facts.waitingActivists.end(), icon.ownerId))
                continue;
            carries[static_cast<size_t>(icon.stateIndex)] = true;
        }
    }
    for (int32_t state = 0; state < count; ++state)
        if (CStateMesh* mesh = map->GetStateMesh(state)) mesh->SetShowExtension(carries[static_cast<size_t>(state)] ? 1 : 0);
}

int32_t CMapIconManager::GetSelectedIcon() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_selectedIcon;
}

bool CMapIconManager::FindIconData(int32_t iconId, MAP_ICON_DATA& out) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto it = m_iconMap.find(iconId);
    if (it == m_iconMap.end()) return false;
    // Hands out a copy, so the caller can use it after the lock is released. It does not follow
    // later changes to the icon.
    out = it->second;
    return true;
}

bool CMapIconManager::SetIconShown(int32_t iconId, bool shown)
{
    MAP_ICON_DATA icon;
    // With a render thread an icon just added lands when its task runs, before this one.
    if (!FindIconData(iconId, icon) && !RenderThreaded()) return false;
    // True means the change was made or queued. With a render thread the id may turn out to be
    // unknown, and RestyleIconNow then does nothing.
    RunOrQueue(new CMapIconManagerRestyleTask(this, iconId, shown ? 1 : 0, nullptr));
    return true;
}

bool CMapIconManager::SetIconRotation(int32_t iconId, float radians)
{
    MAP_ICON_DATA icon;
    if (!FindIconData(iconId, icon) && !RenderThreaded()) return false;
    // Passes -1 for the shown bit, so an icon that is turned keeps its visibility.
    RunOrQueue(new CMapIconManagerRestyleTask(this, iconId, -1, &radians));
    return true;
}

void CMapIconManager::RestyleIconNow(int32_t iconId, int32_t shown, const float* rotation)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    auto it = m_iconMap.find(iconId);
    if (it == m_iconMap.end()) return;
    if (shown == 1) it->second.flags |= MAP_ICON_DATA::kShown;
    if (shown == 0) it->second.flags &= ~MAP_ICON_DATA::kShown;
    if (rotation) it->second.rotation = *rotation;
}

int32_t CMapIconManager::GetIconCount() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return static_cast<int32_t>(m_iconMap.size());
}

std::vector<int32_t> CMapIconManager::ListIconIds() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    std::vector<int32_t> ids;
    ids.reserve(m_iconMap.size());
    for (const auto& entry : m_iconMap) ids.push_back(entry.first);
    return ids;
}

template <class Pred>
int32_t CMapIconManager::FindFirst(Pred pred) const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    // The first match in the map's own order wins when several icons fit. The id is returned after
    // the lock is dropped, so a caller that needs the record must look it up again and be ready
    // for it to be gone.
    for (const auto& [id, icon] : m_iconMap)
        if (pred(icon)) return id;
    return -1;
}

int32_t CMapIconManager::FindCandidateIcon(const classCandidate* candidate) const
{
    if (!candidate) return -1;
    // Candidates are matched by the map object they own, not by ownerId as the ad and interview
    // look-ups do.
    const int32_t object = candidate->GetMapObjectId();
    return FindFirst([&](const MAP_ICON_DATA& i) { return i.IsCandidate() && i.objectHandle == object; });
}

int32_t CMapIconManager::FindAdIcon(int32_t ownerId) const
{
    return FindFirst([&](const MAP_ICON_DATA& i) { return i.IsAd() && i.ownerId == ownerId; });
}

bool CMapIconManager::FindHeadquartersIcon(int32_t ownerId, int32_t state, MAP_ICON_DATA& out, int32_t party) const
{
    // Party -1 accepts either side, 1 only the IsRepType icons, and another value only the rest.
    const int32_t id = FindFirst([&](const MAP_ICON_DATA& i) {
        return i.IsStructure() && i.ownerId == ownerId && i.stateIndex == state &&
               (party == -1 || i.IsRepType() == (party == 1));
    });
    // The icon may have been removed between the two locks, so success depends on the second
    // look-up as well. On failure out is left unchanged.
    return id != -1 && FindIconData(id, out);
}

int32_t CMapIconManager::FindInterviewIconByOwner(int32_t ownerId) const
{
    return FindFirst([&](const MAP_ICON_DATA& i) { return i.IsInterview() && i.ownerId == ownerId; });
}

int32_t CMapIconManager::FindEventIconInState(int32_t state) const
{
    return FindFirst([&](const MAP_ICON_DATA& i) { return i.IsInterview() && i.stateIndex == state; });
}

int32_t CMapIconManager::FindMarkerIconInState(int32_t state) const
{
    return FindFirst([&](const MAP_ICON_DATA& i) { return i.IsQuestionMark() && i.stateIndex == state; });
}

int32_t CMapIconManager::FindIconIdByOwner(int32_t ownerId) const
{
    return FindFirst([&](const MAP_ICON_DATA& i) { return i.ownerId == ownerId; });
}

int32_t CMapIconManager::FindIconIdByOwner(int32_t ownerId, bool (*ofKind)(int32_t iconType)) const
{
    if (!ofKind) return -1;
    return FindFirst([&](const MAP_ICON_DATA& i) { return i.ownerId == ownerId && ofKind(i.iconType); });
}

int32_t CMapIconManager::FindSelectionMarker() const
{
    return FindFirst([](const MAP_ICON_DATA& i) { return i.iconType == IT_SELECTION_CURSOR; });
}

int32_t CMapIconManager::FindNearestIcon(int32_t ownerId, int32_t side, int32_t state) const
{
    // Held over the whole search, so the reference to the owner's record stays valid while the map
    // is walked. The inner look-up locks again, which the recursive mutex allows.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const int32_t ownId = FindIconIdByOwner(ownerId);
    if (ownId == -1) return -1;
    const MAP_ICON_DATA& own = m_iconMap.at(ownId);
    int32_t best = -1;
    float bestDistance = std::numeric_limits<float>::max();
    for (const auto& [id, icon] : m_iconMap) {
        // Candidates for the answer are shown activists in the given state, other than the icon
        // measured from. That icon itself may be of another kind or stand elsewhere.
        if (id == ownId || !icon.HasFlag0() || icon.stateIndex != state || !icon.IsActivist()) continue;
        // Side -1 takes both parties, 1 only the IsRepType ones and 0 only the others.
        if (side != -1 && icon.IsRepType() != (side == 1)) continue;
        float d = 0.0f;
        // Squared distances order the icons just as real ones do, so no square root is taken. On a
        // tie the strict comparison below keeps the icon met first.
        for (int i = 0; i < 3; ++i) d += (icon.position[i] - own.position[i]) * (icon.position[i] - own.position[i]);
        if (d < bestDistance) {
            bestDistance = d;
            best = id;
        }
    }
    return best;
}

classCandidate* CMapIconManager::GetIconOwnerCandidate(const MAP_ICON_DATA& icon) const
{
    classWorld* world = GetWorld();
    classPlayer* first = world ? world->GetPlayer(0) : nullptr;
    if (!first) return nullptr;
    // Side 0 is the first player's and side 1 the other's. If the first player's party is 1, an
    // IsRepType icon gives 0 and any other icon gives 1; if it is not, the two swap.
    const int32_t side = icon.IsRepType() == (first->GetParty() == 1) ? 0 : 1;
    return world->GetPlayerCandidate(side);
}

void CMapIconManager::ReleaseKindTextures()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_iconMap.ReleaseTextures();
}

void CMapIconManager::RebuildIconImages()
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_iconMap.RebuildIconImages();
}

void CMapIconManager::OnThumbnailSaved(int32_t kind)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    m_iconMap.ReleaseTexture(kind);
}

float CMapIconManager::ComputeIconScaleFactor(int32_t iconCount, bool iconOnly, float zoomFraction, float rate)
{
    // Picture-only display shrinks the icons with the zoom fraction, down to 0.75 at a fraction of
    // 1; otherwise zoom has no effect here.
    const float a = iconOnly ? 1.0f - zoomFraction * 0.25f : 1.0f;
    // Crowding runs from 0 at 25 icons to 1 at 200. With a and rate both 1, 60 icons give b = 35 /
    // 175 = 0.2 and a factor of 0.9, and 200 icons give 0.5.
    const float b = (static_cast<float>(iconCount) - 25.0f) / 175.0f;
    if (b < 0.0f) return a;
    if (b > 1.0f) return a * 0.5f;
    return (1.0f - b * 0.5f) * a * rate;
}

float CMapIconManager::GetDrawnScaleFactor() const
{
    // Uses the settings Update copied last, so the drawing thread can call it without touching the
    // display or its camera. The icon count is the current one.
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return ComputeIconScaleFactor(static_cast<int32_t>(m_iconMap.size()), m_drawnScale.iconOnly, m_drawnScale.zoomFraction,
                                  m_drawnScale.rate);
}

float CMapIconManager::HeadingOfFacing(const float facing[3])
{
    // Rounding can push a unit vector's component slightly past 1, for which acos has no result.
    const float y = std::clamp(facing[1], -1.0f, 1.0f);
    float a = std::fmod(std::acos(y) + kPi, kTwoPi);
    // acos gives the same angle for left and right, so the sign of x picks the half of the circle.
    // Facing (0, -1) gives a heading of 0, (1, 0) gives pi/2, (0, 1) gives pi and (-1, 0) gives 3
    // pi/2.
    if (facing[0] > 0.0f) a = std::fmod(kTwoPi - a, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    return a;
}

bool CMapIconManager::IconInSelectedState(const MAP_ICON_DATA& icon) const
{
    // The test for -1 matters because the raised state can be -1 too; without it, icons standing
    // in no state would lift whenever no state is raised.
    return icon.stateIndex != -1 && icon.stateIndex == GetRaisedState();
}

HRESULT CMapIconManager::Update(float seconds)
{
    if (m_scene) {
        if (ICamera* camera = m_scene->GetCamera()) {
            D3DXVECTOR3 view;
            camera->GetViewDirection(&view);
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            // The view direction reversed, so it points back toward the camera. DrawIcons turns
            // the upright pictures along it and reads it under the same lock. Without a scene or
            // camera the last value stays.
            m_faceVector[0] = -view.x;
            m_faceVector[1] = -view.y;
            m_faceVector[2] = -view.z;
        }
    }
    const MapIconScaleSettings scale = CMapDisplay::GetIconScaleSettings();
    {
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_pulser.Update(seconds);
        // The drawing thread reads none of the settings, the display or its camera itself.
        m_drawnScale = scale;
    }
    // Here, not on the render thread: the objects are scene nodes this thread updates and reads.
    UpdateObjects(seconds);
    return S_OK;
}

namespace {

// The frame named so under the frame or its later siblings (siblings first, as the hierarchy's
// own search), with its transform from the model's origin; the tree's transforms are read
// frame by frame so that nothing shared with the drawing is written.
bool FindFrameTransform(IGFXTransformFrame* frame, const char* name, const D3DXMATRIX& parent, D3DXMATRIX& out)
{
    // A frame is tested first, then its whole subtree, then its next sibling. When two frames
    // share a name, the first one in that order is returned.
    for (IGFXTransformFrame* at = frame; at; at = at->GetSibling(false)) {
        D3DXMATRIX local, combined;
        at->GetTransform(&local);
        // Local first, then parent: with Direct3D's row vectors this carries a point from the
        // frame's space through its parents to the model's origin.
        D3DXMatrixMultiply(&combined, &local, &parent);
        const char* own = at->GetName();
        if (own && std::strcmp(own, name) == 0) {
            out = combined;
            return true;
        }
        if (FindFrameTransform(at->GetFirstChild(false), name, combined, out)) return true;
    }
    return false;
}

}  // namespace

// Finds a named frame in the icon's model and gives its place relative to the model's origin. It
// returns false and leaves offset untouched if the object, its graphic, a loaded hierarchy or the
// frame is not there.
bool CMapIconManager::FindObjectFrame(int32_t iconId, const char* frame, float offset[3]) const
{
    if (!frame || !offset) return false;
    bool found = false;
    D3DXMATRIX at;
    {
        // Held until the graphic, model and hierarchy have been released, so a task cannot take
        // the object out of m_objects in the meantime.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        auto object = m_objects.find(iconId);
        if (object == m_objects.end()) return false;
        ISceneNode* node = object->second->GetGraphicNode(true);
        IGameObjectGraphic* graphic = nullptr;
        if (node && node->QueryInterface(IID_IGameObjectGraphic, reinterpret_cast<void**>(&graphic)) && graphic) {
            if (ISkinnedModel* model = graphic->GetModel()) {
                if (CFrameHierarchyWrapper* hierarchy = model->GetFrameHierarchy()) {
                    if (hierarchy->IsLoaded()) {
                        if (IGFXTransformFrame* root = hierarchy->GetRootFrame()) {
                            D3DXMATRIX identity;
                            D3DXMatrixIdentity(&identity);
                            found = FindFrameTransform(root, frame, identity, at);
                            root->Release();
                        }
                    }
                    hierarchy->Release();
                }
                model->Release();
            }
            graphic->Release();
        }
        if (node) node->Release();
    }
    if (!found) return false;
    const float factor = CMapDisplay::GetIconScaleFactor();
    // The fourth row of a Direct3D matrix holds the translation. It is multiplied by the display's
    // icon factor alone; the icon's own scale and heading are not included.
    offset[0] = at._41 * factor;
    offset[1] = at._42 * factor;
    offset[2] = at._43 * factor;
    return true;
}

float CMapIconManager::GetPulse() const
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    return m_pulser.GetValue();
}

void CMapIconManager::UpdateObjects(float seconds)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const float factor = CMapDisplay::GetIconScaleFactor();
    for (auto& [id, object] : m_objects) {
        // An object whose record has gone is passed over, and no default record is made for it.
        auto it = m_iconMap.find(id);
        if (it == m_iconMap.end()) continue;
        MAP_ICON_DATA& icon = it->second;
        if (icon.flags & MAP_ICON_DATA::kObjectAttached) {
            // Done once per attachment, as the flag is cleared straight after. Replacing the
            // object raises the flag again.
            AddChild(object);
            icon.flags &= ~MAP_ICON_DATA::kObjectAttached;
        }
        const bool shown = icon.HasFlag0();
        // Compares with the object's present state, so the random facing is chosen when the icon
        // appears and not on each update. It is written to the record and therefore holds until
        // the next change.
        if (shown && object->IsHidden()) {
            object->SetHidden(false);
            // An icon standing in no state is on its way and faces where it goes.
            if (icon.stateIndex != -1) CMapDisplay::SetRandomFacing(icon.facing);
        } else if (!shown && !object->IsHidden()) {
            object->SetHidden(true);
        }
        object->position[0] = icon.position[0];
        object->position[1] = icon.position[1];
        // Worked out afresh from the record on each update, so the lift goes away by itself once
        // another state is raised.
        object->position[2] = icon.position[2] + (IconInSelectedState(icon) ? kSelectedStateDrop : 0.0f);
        object->rotation[2] = HeadingOfFacing(icon.facing);
        const float scale = icon.GetScale() * factor;
        object->scale[0] = object->scale[1] = object->scale[2] = scale;
        object->Update(seconds);
    }
}

void CMapIconManager::CollectRayHits(const float origin[3], const float direction[3], std::vector<int32_t>& hits)
{
    std::lock_guard<std::recursive_mutex> lock(m_lock);
    const float factor = CMapDisplay::GetIconScaleFactor();
    for (const auto& [id, icon] : m_iconMap) {
        // Hidden icons cannot be picked.
        if (!icon.HasFlag0()) continue;
        auto object = m_objects.find(id);
        // Without an object the icon is tested as its flat picture, a box with no thickness on the
        // plane z 0. This covers a record whose handle led to no object.
        if (icon.objectHandle == -1 || object == m_objects.end()) {
            // The marker lies at the same position as the selected icon and would otherwise be hit
            // along with it.
            if (icon.iconType == IT_SELECTION_CURSOR) continue;
            // An icon at x 40 with scale 0.2 gets s = 5 and a box from 37.5 to 42.5. Token icons
            // are then scaled by the display's factor as well.
            float s = icon.GetScale() * kIconImageSize;
            if (icon.flags & MAP_ICON_DATA::kToken) s *= factor;
            const D3DXVECTOR3& lo = m_iconBox.GetMin();
            const D3DXVECTOR3& hi = m_iconBox.GetMax();
            const float boxLo[3] = {icon.position[0] + lo.x * s, icon.position[1] + lo.y * s, 0.0f};
            const float boxHi[3] = {icon.position[0] + hi.x * s, icon.position[1] + hi.y * s, 0.0f};
            if (RayMeetsBox(origin, direction, boxLo, boxHi)) hits.push_back(id);
            continue;
        }
        // An object: its bounds in map space, from its placement (scale about its origin).
        CBoundBox bounds;
        object->second->GetBounds(&bounds);
        if (bounds.IsEmpty()) continue;
        const float* p = object->second->position;
        const float* k = object->second->scale;
        const float lo[3] = {p[0] + bounds.GetMin().x * k[0], p[1] + bounds.GetMin().y * k[1], p[2] + bounds.GetMin().z * k[2]};
        const float hi[3] = {p[0] + bounds.GetMax().x * k[0], p[1] + bounds.GetMax().y * k[1], p[2] + bounds.GetMax().z * k[2]};
        // A negative scale swaps the two corners, and RayMeetsBox needs the lower one first.
        const float boxLo[3] = {std::min(lo[0], hi[0]), std::min(lo[1], hi[1]), std::min(lo[2], hi[2])};
        const float boxHi[3] = {std::max(lo[0], hi[0]), std::max(lo[1], hi[1]), std::max(lo[2], hi[2])};
        if (RayMeetsBox(origin, direction, boxLo, boxHi)) hits.push_back(id);
    }
}

int32_t CMapIconManager::PickIcon(const float origin[3], const float direction[3], float hit[3])
{
    if (hit) {
        // Where the ray meets the map plane (z 0), the ray's origin when it runs along it.
        const float t = std::fabs(direction[2]) > 1e-12f ? -origin[2] / direction[2] : 0.0f;
        for (int i = 0; i < 3; ++i) hit[i] = origin[i] + direction[i] * t;
    }
    if (!Finite(origin, 3) || !Finite(direction, 3)) return -1;
    std::vector<int32_t> hits;
    CollectRayHits(origin, direction, hits);
    if (hits.empty()) return -1;
    const int32_t selected = GetSelectedIcon();
    auto at = std::find(hits.begin(), hits.end(), selected);
    // Lets repeated clicks on a pile step through it. With hits A, B and C, selecting A makes the
    // next pick B, then C, and then the first again, because C has none after it. It relies on the
    // hits coming in the same order each time.
    if (at != hits.end() && at + 1 != hits.end()) return *(at + 1);
    return hits.front();
}

void CMapIconManager::SelectIcon(int32_t iconId)
{
    {
        // Set even if the id is unknown or the icon hidden; such a selection simply gets no
        // marker. The pulse starts over so the new icon begins at the same point of the cycle.
        std::lock_guard<std::recursive_mutex> lock(m_lock);
        m_selectedIcon = iconId;
        m_pulser.Reset();
    }
    // The old marker goes before the new one is made, so there is one ring at most. When nothing
    // new can be marked, this also clears the ring.
    const int32_t marker = FindSelectionMarker();
    if (marker != -1) RemoveIcon(marker);
    MAP_ICON_DATA icon;
    if (!FindIconData(iconId, icon) || !icon.HasFlag0()) return;
    MAP_ICON_DATA record;
    // Makes the ring lie flat on the map, so it is drawn in pass 0 rather than with the upright
    // pictures.
    record.flags &= ~MAP_ICON_DATA::kUpright;
    record.SetUniformScale(kMarkerScale);
    record.iconType = IT_SELECTION_CURSOR;
    // White is the fallback when there is no world to give the party's colour.
    std::array<float, 4> colour = {1.0f, 1.0f, 1.0f, 1.0f};
    if (classWorld* world = GetWorld()) world->GetPartyColor(icon.IsRepType() ? 1 : 0, colour);
    for (int i = 0; i < 4; ++i) record.color[i] = colour[static_cast<size_t>(i)];
    record.stateIndex = icon.stateIndex;
    for (int i = 0; i < 3; ++i) record.position[i] = icon.position[i];
    // Built from the tick, state and kind without asking for a free id; the earlier marker's
    // removal is ahead of this add, so the same id may be used again.
    record.iconId = MakeMapIconId(IconTickCounter(), record.stateIndex, IT_SELECTION_CURSOR);
    AddIcon(record);
    // The ring turns for as long as it lies there: the process ends once the marker goes.
    if (CBasicGameShell* shell = GetGameShell())
        if (CProcessManager* processes = shell->GetProcessManager())
            processes->Attach(SmartPtr<CProcess>(new CRotateIconProcess(record.iconId, kMarkerTurnSpeed)));
}

// Fills in a caller's record for an activist. ownerId and stateIndex must be set beforehand, since
// the id and the object's name are built from them. The object is made here, but the icon is not
// on the map until AddIcon gets the record.
bool CMapIconManager::SetupActivistIcon(MAP_ICON_DATA* icon, int32_t value, bool rep)
{
    if (!icon) return false;
    for (float& c : icon->color) c = 1.0f;
    // The character's index is in the upper 16 bits: 0x00030001 gives 3, and the icon kind is then
    // the party's first activist kind plus 3.
    const int32_t k = value >> 16;
    icon->iconType = (rep ? IT_REP_ACTIVIST : IT_DEM_ACTIVIST) + k;
    const AgentCharacterInfo* agent = FindAgentCharacterInfo(k);
    // Without character data the record has its colour and kind but no new id, scale or object,
    // and the call still reports success.
    if (!agent) return true;
    // The entries come in pairs, the row found and the one after it, with the second used for rep.
    const int32_t character = rep ? agent[1].characterNumber : agent[0].characterNumber;
    icon->SetScale(0.25f, 0.3f);
    CMapIconManager* manager = GetMapIconManager();
    icon->iconId = manager ? manager->FreeIconId(IconTickCounter(), icon->stateIndex, icon->iconType)
                           : MakeMapIconId(IconTickCounter(), icon->stateIndex, icon->iconType);
    // Must match what the object is made from: AddIcon later compares this kind with the object's
    // template before it lets the record keep the handle.
    icon->objectKind = character;
    char name[48];
    std::snprintf(name, sizeof name, "Agent_%02d_%d", icon->ownerId, icon->iconId);
    classWorld* world = GetWorld();
    icon->objectHandle = world ? world->CreateMapObject(name, character, 1, "") : -1;
    return true;
}

CMapIconManager* GetMapIconManagerInstance() { return GetMapIconManager(); }

// ---- The game messages' access to the icons ----

namespace {

bool ApplyRecord(CMapIconManager& manager, const GameMessageIcon& icon)
{
    if (!manager.AddIcon(icon)) return false;
    MAP_ICON_DATA stored;
    // With a render thread the record lands when its task runs.
    return manager.FindIconData(icon.iconId, stored) || RenderThreaded();
}

bool FindRecord(CMapIconManager& manager, int32_t iconId, GameMessageIcon& out)
{
    return manager.FindIconData(iconId, out);
}

bool DeleteRecord(CMapIconManager& manager, int32_t iconId)
{
    MAP_ICON_DATA icon;
    if (!manager.FindIconData(iconId, icon)) return false;
    manager.RemoveIcon(iconId);
    return true;
}

int32_t FindByOwner(CMapIconManager& manager, int32_t owner) { return manager.FindIconIdByOwner(owner); }

int32_t FindOwnedOfKind(CMapIconManager& manager, int32_t owner, bool (*ofKind)(int32_t iconType))
{
    return manager.FindIconIdByOwner(owner, ofKind);
}

void SelectState(int32_t state, bool sound) { MapDisplaySelectState(state, sound); }

int32_t RaisedState()
{
    const CMapDisplay* display = FindMapDisplay();
    return display ? display->GetSelectedState() : -1;
}

void Refresh(CMapIconManager& manager) { manager.UpdateStateData(); }

bool FindModelFrame(CMapIconManager& manager, int32_t iconId, const char* frame, float offset[3])
{
    return manager.FindObjectFrame(iconId, frame, offset);
}

void Select(CMapIconManager& manager, int32_t iconId)
{
    manager.SelectIcon(iconId);
    // Comes after the selection, as the display shows the information of the icon now selected.
    if (CMapDisplay* display = FindMapDisplay()) display->ShowSelectedIconInfo();
}

void DrawUprightIcons(int32_t pass)
{
    if (CMapIconManager* manager = GetMapIconManager()) manager->DrawIcons(pass);
}

void MakeDisplayCandidateObjects()
{
    if (CMapDisplay* display = FindMapDisplay()) display->CreateCandidateObjects();
}

int32_t FindInterviewInState(CMapIconManager& manager, int32_t state) { return manager.FindEventIconInState(state); }

bool SetShown(CMapIconManager& manager, int32_t iconId, bool shown) { return manager.SetIconShown(iconId, shown); }

bool SetRotation(CMapIconManager& manager, int32_t iconId, float radians)
{
    return manager.SetIconRotation(iconId, radians);
}

int32_t FindInterviewByOwner(CMapIconManager& manager, int32_t slot) { return manager.FindInterviewIconByOwner(slot); }

int32_t FindMarkerInState(CMapIconManager& manager, int32_t state) { return manager.FindMarkerIconInState(state); }

bool FindHeadquarters(CMapIconManager& manager, int32_t ownerId, int32_t party, int32_t state, GameMessageIcon& out)
{
    // The order of party and state differs between the two signatures. Both are plain integers, so
    // a mix-up would compile without complaint.
    return manager.FindHeadquartersIcon(ownerId, state, out, party);
}

D3DXVECTOR3 MapPosition(const float position[3]) { return D3DXVECTOR3(position[0], position[1], position[2]); }

SmartPtr<CProcess> EventAnimation(const float position[3], int32_t kind)
{
    return CreateEventAnimation(MapPosition(position), kind);
}

SmartPtr<CProcess> NumberAnimation(float amount, const float position[3])
{
    return CreateNumberSheetAnimation(amount, MapPosition(position));
}

SmartPtr<CProcess> StatusAnimation(const float position[3], uint32_t flags, uint32_t staminaCount, uint32_t cashCount)
{
    return CreateStatusChangeAnimation(MapPosition(position), flags, staminaCount, cashCount);
}

SmartPtr<CProcess> SpeechAnimation(const float position[3]) { return CreateSpeechAnimation(MapPosition(position)); }

SmartPtr<CProcess> FundraiserAnimation(const float position[3])
{
    return CreateFundraiserAnimation(MapPosition(position));
}

int32_t SelectedIcon(CMapIconManager& manager) { return manager.GetSelectedIcon(); }

// Filled by position, so the order must match the fields of MapIconOperations. Several entries
// have the same signature, such as the interview and marker look-ups by state, and swapping those
// would go unnoticed by the compiler.
const MapIconOperations kOperations = {&ApplyRecord, &FindRecord,           &DeleteRecord, &FindByOwner, &Refresh,
                                       &Select,      &FindInterviewInState, &SetShown,     &SetRotation,
                                       &FindInterviewByOwner, &FindMarkerInState, &FindHeadquarters,
                                       &EventAnimation, &NumberAnimation, &StatusAnimation, &SpeechAnimation,
                                       &FundraiserAnimation, &FindOwnedOfKind, &SelectState, &RaisedState,
                                       &FindModelFrame, &SelectedIcon};

}  // namespace

// Sets up the hooks through which the rest of the game reaches the icons, or clears them when
// given null. The manager's own pointer is set last, after the functions that go with it.
void InstallMapIconManager(CMapIconManager* manager)
{
    SetMapIconPass(manager ? &DrawUprightIcons : nullptr);
    SetMapIconOperations(manager ? &kOperations : nullptr);
    SetAdIconSetup(manager ? &CMapDisplay::SetupAdIcon : nullptr);
    SetHeadquartersIconSetup(manager ? &CMapDisplay::SetupHeadquartersIcon : nullptr);
    SetHeadquartersIconUpgrade(manager ? &CMapDisplay::UpgradeHeadquartersIcon : nullptr);
    SetInterviewIconSetup(manager ? &CMapDisplay::SetupTVInterviewIcon : nullptr);
    SetActivistMarkerSetup(manager ? &CMapDisplay::SetupActivistMarkerIcon : nullptr);
    SetActivistIconSetup(manager ? &CMapIconManager::SetupActivistIcon : nullptr);
    SetCandidateIconSetup(manager ? &CMapDisplay::SetupCandidateIcon : nullptr);
    SetRunningMateIconSetup(manager ? &CMapDisplay::SetupRunningMateIcon : nullptr);
    SetCandidateObjectsMaker(manager ? &MakeDisplayCandidateObjects : nullptr);
    SetMapIconManager(manager);
}

// ---- Drawing the flat pictures ----

namespace {

uint32_t PackColour(const float c[4])
{
    auto byte = [](float v) { return static_cast<uint32_t>(std::lround(std::clamp(v, 0.0f, 1.0f) * 255.0f)); };
    // Alpha goes in the top byte, followed by red, green and blue. The colour {1, 0.5, 0, 1}
    // becomes 0xFFFF8000, as 127.5 rounds to 128; values outside 0 to 1 are clamped so they cannot
    // spill into the next byte.
    return byte(c[3]) << 24 | byte(c[0]) << 16 | byte(c[1]) << 8 | byte(c[2]);
}

}  // namespace

void CMapIconManager::SetHidden(bool hidden)
{
    // A copy of the hidden state that the drawing can read without a lock. It is needed because
    // DrawIcons is also called from outside the scene's own walk, which would skip a hidden node.
    m_drawHidden.store(hidden);
    CSceneNode::SetHidden(hidden);
}

HRESULT CMapIconManager::Render(CScene* scene)
{
    // The pictures lying on the map go first, then the base class renders the node. The upright
    // ones come in a separate call through DrawUprightIcons.
    DrawIcons(0);
    return CSceneNode::Render(scene);
}

void CMapIconManager::DrawIcons(int32_t pass)
{
    IMapIconRenderer* renderer = GetMapIconRenderer();
    // The second pass is the draw node's, which runs while the manager is hidden too.
    if (!renderer || m_drawHidden.load()) return;
    if (!m_quads) {
        m_quads = new BX::CQuadEngine();
        m_quads->Init(kQuadsPerUpload);
    }
    if (m_quads->GetCapacity() == 0) m_quads->Init(kQuadsPerUpload);   // no resource manager when first asked
    const float white[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    renderer->SetParameter(0, IMapIconRenderer::kColour, white);
    if (CRenderStateManager* states = GetRenderStateManager())
        renderer->SetParameter(0, IMapIconRenderer::kViewProjection, states->GetViewProjection());
    // The quads already hold map positions, so the world matrix must not move them again.
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    renderer->SetParameter(0, IMapIconRenderer::kWorld, &identity);
    RenderStatePush(4, 1);
    RenderStatePush(10, 4);
    RenderStatePush(11, 0x21);
    // The three states pushed above are popped at the end whether or not drawing could begin, in
    // the reverse order. An early return in here would leave them on the stack.
    if (SUCCEEDED(renderer->BeginDrawing(1, 0))) {
        const float factor = GetDrawnScaleFactor();
        const bool upright = pass == 1;
        // Upright pictures face the camera; the others lie on the map.
        GFXVector3 facing{0.0f, 0.0f, -1.0f};
        const uint32_t orientation = upright ? BX::CQuadEngine::kDepthFirst : 0u;
        if (!upright) {
            RenderStatePush(0, 0);
            RenderStatePush(3, 0);
        }
        // The pass's pictures are drawn kind by kind (in id order within a kind) from one upload
        // of their quads, one draw for each run of one picture: on a software renderer each
        // change of picture between draws costs about a quarter of a millisecond, and 200 icons
        // drawn in id order changed it at nearly every icon, more than the map itself costs.
        std::vector<PassPicture>& pictures = m_passPictures;
        {
            // Covers the gathering alone. The quads and texture references are complete copies, so
            // the uploads and draws below do not hold up the game's thread.
            std::lock_guard<std::recursive_mutex> lock(m_lock);
            if (upright) facing = GFXVector3{m_faceVector[0], m_faceVector[1], m_faceVector[2]};
            const float pulse = m_pulser.GetValue();
            for (const auto& [id, icon] : m_iconMap) {
                // Icons with an object handle are shown by their scene object, and those standing
                // in no state have no place to be drawn.
                if (icon.stateIndex == -1 || !icon.HasFlag0() || icon.objectHandle != -1) continue;
                // Each picture belongs to just one of the two passes, according to its upright
                // flag.
                if (((icon.flags & MAP_ICON_DATA::kUpright) != 0) != upright) continue;
                // Brings a reference with it. It is released at once if the texture is not loaded,
                // and otherwise after the draws, so a release of the kind textures in between
                // cannot take it away.
                CTextureWrapper* texture = m_iconMap.GetTexture(icon.iconType);
                if (!texture) continue;
                if (!texture->IsLoaded()) {
                    texture->Release();
                    continue;
                }
                const float size = kIconImageSize * icon.GetScale() * factor;
                float colour[4] = {icon.color[0], icon.color[1], icon.color[2], icon.color[3]};
                // The pulse scales all four components, so the selected picture changes in opacity
                // as well as brightness. The record's colour is not touched.
                if (id == m_selectedIcon)
                    for (float& c : colour) c *= pulse;
                GFXVector3 centre{icon.position[0], icon.position[1],
                                  icon.position[2] + (IconInSelectedState(icon) ? kSelectedStateDrop : 0.0f)};
                // Moves the centre up by half the picture's size, so it stands on its position and
                // is not sunk halfway into the map: at size 5 and z 0 the centre goes to z -2.5.
                if (upright) centre.z -= size * 0.5f;
                pictures.push_back(PassPicture{icon.iconType, texture,
                                               BX::QuadRecord{centre.x, centre.y, centre.z, size, size, PackColour(colour),
                                                              icon.rotation, 0.0f, 0.0f, 1.0f, 1.0f}});
            }
        }
        // The selection marker lies under every picture, the selected one's included.
        auto order = [](int32_t kind) { return kind == IT_SELECTION_CURSOR ? -1 : kind; };
        // Brings equal pictures together for the runs below. The sort must be stable, or pictures
        // of one kind that overlap could change places between frames.
        std::stable_sort(pictures.begin(), pictures.end(),
                         [&](const PassPicture& a, const PassPicture& b) { return order(a.kind) < order(b.kind); });
        // Sends the pictures in batches, each as large as the quad engine will take. If it takes
        // 256 at a time, 600 pictures go out as 256, 256 and 88.
        for (size_t from = 0; from < pictures.size();) {
            m_quads->SetOrientation(&facing, orientation);
            size_t to = from;
            while (to < pictures.size() && m_quads->AddQuad(pictures[to].quad)) ++to;
            if (to == from) break;   // no room for even one quad
            if (m_quads->Upload()) {
                // Splits the batch into stretches with the same texture, and each stretch costs
                // one texture change and one draw.
                for (size_t run = from; run < to;) {
                    size_t next = run + 1;
                    while (next < to && pictures[next].texture == pictures[run].texture) ++next;
                    renderer->SetParameter(0, IMapIconRenderer::kTexture, pictures[run].texture);
                    // Counts from the start of this upload and not of the whole list: with from
                    // 256, run 260 and next 263 it draws three quads beginning at 4.
                    m_quads->DrawQuads(static_cast<int32_t>(run - from), static_cast<int32_t>(next - run));
                    run = next;
                }
            }
            // Moves on even when the upload failed, so that batch is left out of the frame and the
            // loop still ends.
            from = to;
        }
        // Goes over the whole list, so the references of pictures in a failed or unsent batch are
        // given back too.
        for (const PassPicture& picture : pictures) picture.texture->Release();
        pictures.clear();
        if (!upright) {
            RenderStatePop(3);
            RenderStatePop(0);
        }
        renderer->EndDrawing();
    }
    RenderStatePop(11);
    RenderStatePop(10);
    RenderStatePop(4);
}

