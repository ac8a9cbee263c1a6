// The process-wide registries of the graphics the game's factories make: every graphic node,
// the shared model batches by key and the rendered pictures by key; collected on the render
// thread, reported at shut-down.
#pragma once

#include <cstdint>
#include <string>

#include "engine/render/CDrawManagerTask.h"

class CTextureWrapper;
class ISceneNode;
class ISceneNodeBatch;

// Every operation here takes the registries' one lock: the factories register on the main thread
// while the collection runs on the render thread.
void RegisterNode(ISceneNode* node);                                // one reference kept
void RegisterBatch(const char* key, ISceneNodeBatch* batch);        // one reference kept; null ignored
void RegisterPicture(const char* key, CTextureWrapper* picture);    // one reference kept; null ignored
ISceneNodeBatch* FindRegisteredBatch(const char* key);              // one reference, or null
CTextureWrapper* FindRegisteredPicture(const char* key);            // one reference, or null
// "%s_%s_%ld_%ld": the name, the pose or kind text, the width and the height.
std::string MakePictureKey(const char* name, const char* pose, long width, long height);
void RemoveCandidatePicture(const char* name, long width, long height, const char* pose);
// Releases the registry's reference of every batch and forgets them (a scene still holding one
// keeps it); runs by itself when the device that the batches were registered on shuts down.
void ReleaseRegisteredBatches();
// Releases every entry only its registry still holds.
void CollectGarbage();
// Reports every entry still held elsewhere, then releases and empties the three registries.
void ShutdownSceneNodeUtility();
// Entries per registry (nodes, batches, pictures), for the shell's statistics and tests.
void GetSceneNodeUtilityCounts(uint32_t* nodes, uint32_t* batches, uint32_t* pictures);

// Runs CollectGarbage on the render thread; the shell queues one every 40 frames.
class CSceneNodeUtilGarbageCollectionTask : public CDrawManagerTask {
public:
    const char* GetName() override { return "SceneNodeUtilGarbageCollectionTask"; }
    void Execute() override;
};
