// The scene-node utility's registries, their collection and the shut-down leak report.
#include "engine/scene/SceneNodeUtility.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "engine/render/CTextureWrapper.h"
#include "engine/scene/IGameObjectGraphic.h"
#include "engine/scene/IModelBatch.h"
#include "engine/scene/ISceneNode.h"
#include "engine/scene/ISceneNodeBatch.h"
#include "engine/scene/ISkinnedModel.h"

namespace {

// The candidate creator's graphic interface (the engine cannot include the game's header).
// {B6C3E68E-5DEE-4965-9B11-6448A8A75630}
constexpr GUID kCandidateGraphicId = {0xb6c3e68e, 0x5dee, 0x4965, {0x9b, 0x11, 0x64, 0x48, 0xa8, 0xa7, 0x56, 0x30}};

// Keeps one counted reference to each graphic node, model batch and picture that is registered, so
// that they can be shared and later dropped. The Register functions add that reference, the Find
// functions hand the caller a further one, and CollectGarbage lets go of entries whose count has
// fallen to 1, the registry's own. Batches also go when the device shuts down, through a callback
// hooked at registration. ShutdownSceneNodeUtility releases what remains and logs whatever
// somebody else still holds. One lock covers the three containers, so a lookup and a collection
// cannot interleave.
struct Registries {
    // Recursive because objects are released while it is held: a destructor that calls back into
    // these functions on the same thread takes it again instead of deadlocking.
    std::recursive_mutex lock;
    std::vector<ISceneNode*> nodes;
    std::map<std::string, ISceneNodeBatch*> batches;
    std::map<std::string, CTextureWrapper*> pictures;
    // Whether the current device's shut-down is to drop the batches (see HookDeviceShutdown).
    bool batchesHooked = false;
};

Registries& TheRegistries()
{
    // Never deleted, so a call made while other static objects are being destroyed still finds a
    // live lock and live containers.
    static Registries* registries = new Registries;   // lives as long as the process
    return *registries;
}

bool Answers(ICoreUnknown* object, const GUID& id)
{
    void* out = nullptr;
    if (!object->QueryInterface(id, &out) || !out) return false;
    // A successful query hands out a reference; only the yes or no matters here, so it is given
    // back at once.
    static_cast<ICoreUnknown*>(out)->Release();
    return true;
}

std::string NodeTypeName(ISceneNode* node)
{
    if (!node) return "(Invalid Node Pointer)";
    std::string name = "(Unknown Node Type)";
    // The later test wins: a node that answers both ids is reported as "Game Object Graphic".
    if (Answers(node, kCandidateGraphicId)) name = "Candidate Graphic";
    if (Answers(node, IID_IGameObjectGraphic)) name = "Game Object Graphic";
    return name;
}

std::string BatchTypeName(ISceneNodeBatch* batch)
{
    if (!batch) return "(Invalid Node Batch Pointer)";
    void* out = nullptr;
    if (!batch->QueryInterface(IID_IModelBatch, &out) || !out) return "(Unknown Batch Type)";
    auto* model = static_cast<IModelBatch*>(out);
    std::string modelName;
    if (ISkinnedModel* skinned = model->GetModel()) {
        // The text is copied before the model is released, since the pointer may not outlive it.
        // With no model or no file name the result is "Model Batch ()".
        if (const char* file = skinned->GetFileName()) modelName = file;
        skinned->Release();
    }
    model->Release();
    return "Model Batch (" + modelName + ")";
}

// A registered object's count is read by the collection on the render thread while its users
// add and drop references on the main thread: its count takes its own lock from then on.
void CountUnderLock(ICoreUnknown* object)
{
    // Objects not derived from CCoreRefCount are left as they are. The callers do this before they
    // store the object, so the collection never meets a count that has not been switched.
    if (auto* counted = dynamic_cast<CCoreRefCount*>(object); counted && !counted->IsThreadSafe())
        counted->SetThreadSafe(1);
}

// Drops the map entries whose count is 1. The caller holds the registry lock, so no Find can hand
// out a new reference between the count test and the Release. Null entries stay.
template <class Map>
void CollectMap(Map& map)
{
    for (auto it = map.begin(); it != map.end();) {
        if (it->second && it->second->GetRefCount() == 1) {
            it->second->Release();
            // erase returns the next entry; advancing the erased iterator would be undefined.
            it = map.erase(it);
        } else {
            ++it;
        }
    }
}

// A batch's buffers, effect and layout come from the device's caches: a batch found by its key
// on a later device would draw with the earlier one's objects. The registry's batches therefore
// go with the device that made them (its shut-down runs before its caches go).
void HookDeviceShutdown(Registries& r)
{
    // One callback per device is enough. ReleaseRegisteredBatches clears the flag, so the first
    // batch registered afterwards hooks the device of that time.
    if (r.batchesHooked) return;
    CDrawManager* manager = GetDrawManager();
    // Without a usable manager the flag stays false and the next RegisterBatch tries again.
    if (!manager || manager->IsDestroyed()) return;
    manager->AddShutdownCallback(ReleaseRegisteredBatches);
    r.batchesHooked = true;
}

} // namespace

// Appends without looking for duplicates, so a node is to be registered once: two entries would
// hold two references, and the count could not fall to the 1 that CollectGarbage waits for.
void RegisterNode(ISceneNode* node)
{
    if (!node) return;
    CountUnderLock(node);
    Registries& r = TheRegistries();
    const std::lock_guard<std::recursive_mutex> guard(r.lock);
    node->AddRef();
    r.nodes.push_back(node);
}

void RegisterBatch(const char* key, ISceneNodeBatch* batch)
{
    if (!batch) return;
    CountUnderLock(batch);
    Registries& r = TheRegistries();
    const std::lock_guard<std::recursive_mutex> guard(r.lock);
    HookDeviceShutdown(r);
    // The new reference comes before any release, so registering the same batch again under its
    // key is harmless: a count of 2 goes to 3 and back to 2.
    batch->AddRef();
    ISceneNodeBatch*& slot = r.batches[key ? key : ""];
    // An entry replaced under its key keeps the registry's old reference out of reach; let it go
    // rather than leak it.
    if (slot && slot != batch) slot->Release();
    else if (slot == batch) batch->Release();
    slot = batch;
}

void RegisterPicture(const char* key, CTextureWrapper* picture)
{
    if (!picture) return;
    CountUnderLock(picture);
    Registries& r = TheRegistries();
    const std::lock_guard<std::recursive_mutex> guard(r.lock);
    picture->AddRef();
    // A new key yields a null slot, which is simply filled. Another picture in the slot loses the
    // registry's reference, while the same picture gives back the one just added.
    CTextureWrapper*& slot = r.pictures[key ? key : ""];
    if (slot && slot != picture) slot->Release();
    else if (slot == picture) picture->Release();
    slot = picture;
}

ISceneNodeBatch* FindRegisteredBatch(const char* key)
{
    Registries& r = TheRegistries();
    const std::lock_guard<std::recursive_mutex> guard(r.lock);
    // find, unlike operator[], leaves no empty entry behind for an unknown key.
    auto it = r.batches.find(key ? key : "");
    if (it == r.batches.end() || !it->second) return nullptr;
    // Added while the lock is held, so the collection cannot free the batch before the caller owns
    // its reference.
    it->second->AddRef();
    return it->second;
}

CTextureWrapper* FindRegisteredPicture(const char* key)
{
    Registries& r = TheRegistries();
    const std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.pictures.find(key ? key : "");
    if (it == r.pictures.end() || !it->second) return nullptr;
    // The caller owns this reference and must release it; until then the count is above 1 and the
    // picture survives collection.
    it->second->AddRef();
    return it->second;
}

// Name "Orc", pose "idle", 64 by 128 gives "Orc_idle_64_128"; a null name or pose counts as empty
// text. The buffer holds just the two numbers, which need at most 43 bytes even with 64-bit longs.
std::string MakePictureKey(const char* name, const char* pose, long width, long height)
{
    char buffer[64];
    std::snprintf(buffer, sizeof(buffer), "_%ld_%ld", width, height);
    return std::string(name ? name : "") + "_" + (pose ? pose : "") + buffer;
}

// The pose comes last here but second in MakePictureKey. Only the registry's reference goes, so a
// picture in use elsewhere lives on but can no longer be found by its key.
void RemoveCandidatePicture(const char* name, long width, long height, const char* pose)
{
    Registries& r = TheRegistries();
    const std::lock_guard<std::recursive_mutex> guard(r.lock);
    auto it = r.pictures.find(MakePictureKey(name, pose, width, height));
    if (it == r.pictures.end()) return;
    if (it->second) it->second->Release();
    r.pictures.erase(it);
}

void CollectGarbage()
{
    Registries& r = TheRegistries();
    const std::lock_guard<std::recursive_mutex> guard(r.lock);
    // Runs from the back so that an erase moves only entries already visited. With three nodes i
    // is 2, 1, 0; with none the body is not entered.
    for (size_t i = r.nodes.size(); i-- > 0;) {
        ISceneNode* node = r.nodes[i];
        if (node && node->GetRefCount() == 1) {
            node->Release();
            r.nodes.erase(r.nodes.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // After the nodes, so a batch or picture whose last outside reference went with a node can go
    // in the same pass.
    CollectMap(r.batches);
    CollectMap(r.pictures);
}

void ReleaseRegisteredBatches()
{
    Registries& r = TheRegistries();
    std::map<std::string, ISceneNodeBatch*> batches;
    {
        const std::lock_guard<std::recursive_mutex> guard(r.lock);
        // Swapping empties the registry in one step under the lock, so a lookup during the
        // releases below finds none of these batches.
        batches.swap(r.batches);
        r.batchesHooked = false;
    }
    // Released outside the lock: a batch's last release drops its device objects.
    for (auto& [key, batch] : batches)
        if (batch) batch->Release();
}

void ShutdownSceneNodeUtility()
{
    Registries& r = TheRegistries();
    const std::lock_guard<std::recursive_mutex> guard(r.lock);
    for (size_t i = r.nodes.size(); i-- > 0;) {
        ISceneNode* node = r.nodes[i];
        if (!node) continue;
        // Type and name are read before the Release, which may destroy the node.
        const std::string type = NodeTypeName(node);
        const std::string name = node->GetName() ? node->GetName() : "";
        // What remains after the registry's own reference is gone belongs to someone else, so any
        // count but 0 is reported. The pointer is logged only then, while the node still exists.
        const LONG left = node->Release();
        if (left != 0)
            DebugMessage("WARNING: Scene Node Utility (Leaked Scene Node) : Node Name: %s  Pointer: %p  Type: %s  Refs: %lu",
                         name.c_str(), static_cast<void*>(node), type.c_str(), static_cast<unsigned long>(left));
    }
    r.nodes.clear();
    for (auto& [key, batch] : r.batches) {
        if (!batch) continue;
        // As with the nodes, the description and the id are taken while the batch is certain to
        // exist.
        const std::string type = BatchTypeName(batch);
        const int32_t id = batch->GetId();
        const LONG left = batch->Release();
        if (left != 0)
            DebugMessage("WARNING: Scene Node Utility (Leaked Scene Node Batch) : Batch ID: %lu  Batch Type: %s  Refs: %lu",
                         static_cast<unsigned long>(id), type.c_str(), static_cast<unsigned long>(left));
    }
    r.batches.clear();
    for (auto& [key, picture] : r.pictures) {
        if (!picture) continue;
        // The key serves as the name in the report, so nothing has to be read from the picture
        // before it is released.
        const LONG left = picture->Release();
        if (left != 0)
            DebugMessage("WARNING: Scene Node Utility (Leaked Thumbnail ) : Name: %s Refs: %lu", key.c_str(),
                         static_cast<unsigned long>(left));
    }
    r.pictures.clear();
}

// Any pointer may be null. The three sizes are read under one lock and so belong to the same
// moment.
void GetSceneNodeUtilityCounts(uint32_t* nodes, uint32_t* batches, uint32_t* pictures)
{
    Registries& r = TheRegistries();
    const std::lock_guard<std::recursive_mutex> guard(r.lock);
    if (nodes) *nodes = static_cast<uint32_t>(r.nodes.size());
    if (batches) *batches = static_cast<uint32_t>(r.batches.size());
    if (pictures) *pictures = static_cast<uint32_t>(r.pictures.size());
}

void CSceneNodeUtilGarbageCollectionTask::Execute()
{
    CollectGarbage();
    // Called last, so the task is not marked complete while the collection is still running.
    Complete();
}
