// The shared candidate scenes (the creator's backdrop, the stage, the interview set): their
// common base with the named spots of the background model, the camera set-up and the pending
// camera move, and the cache through which every screen reaches them.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

class CCandidateConfig;
class CScene;
class CTextureWrapper;
class ICandidateGraphic;
class ISceneGraphic;
class ISceneNode;

// Scenes are built, updated and changed on the main thread; only the camera set-up runs on the
// render thread (inside its draw-manager task), and it leaves the camera to the main thread's next
// update. The two meet under the scene's lock: the set-up holds it throughout, and every
// main-thread operation that touches the pending set-up, the pending move or what the set-up
// places takes it too.
class CCandidateScene : public CCoreRefCount {
public:
    enum Kind : uint32_t { kSetup, kStage, kInterview, kKindCount };

    virtual HRESULT Update(float seconds) = 0;
    // The render thread's camera set-up: E_FAIL until the background's frames can be read.
    virtual HRESULT SetupCamera() = 0;

    CScene* GetScene() const { return m_scene; }
    const std::string& GetCameraName();
    // 1 while a queued camera move waits for the next update.
    int32_t HasPendingCameraMove();

    // Where a spot of the background model stands: false, with the out matrix the fallback
    // translation (30.758, 22.843, 9.224), while the scene, its background or the frame is missing.
    bool FindSpot(const char* frameName, D3DXMATRIX* out);
    // The camera pose a frame gives; false with (0, 0, 0) looking along (0, 0, -1) when missing.
    bool CameraPoseFromFrame(const char* frameName, D3DXVECTOR3* position, D3DXVECTOR3* direction);

    // Test hooks: the lock the set-up and the main thread share.
    std::recursive_mutex& SceneLock() { return m_lock; }

protected:
    // The count is locked: the camera task holds and drops its reference on the render thread.
    CCandidateScene() { SetThreadSafe(1); }
    ~CCandidateScene() override;

    // The common camera set-up: field of view π/8, pitch limits, y-up picking, view angles
    // (0, 0), clip planes 10 and 500, path moves, and the camera placed at the named frame; the
    // pending move is cleared on success. Recorded on the render thread; the camera takes it at
    // the next update, before any pending move.
    HRESULT SetupCameraAt(const char* frameName);
    // The whole set-up succeeded: once applied, the camera name (when still the same) is cleared.
    void SetupDone();
    void QueueCameraMove(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float duration, int32_t pathFlag);
    // Applies a recorded camera set-up, then a pending move (when it is one) and zeroes it;
    // under the lock, on the game's thread.
    void ApplyPendingCameraMove();
    // The background node (no reference added), found by name under the scene's root.
    ISceneNode* FindBackground();
    // Detaches a node from its parent and releases it; the pointer becomes null.
    static void DropNode(ISceneNode*& node);

    // Material attribute ids of a background's pictures.
    enum BackgroundPicture : int32_t {
        kPartyLogoPicture = 3, kGameLogoPicture = 4, kShowLogoPicture = 6, kFlagPicture = 7, kStagePicture = 8
    };
    // A background or prop model of "Gfx\Scenes\" lit as every candidate set is (one reference
    // for the caller; not yet in the scene), or null.
    static ISceneNode* LoadSceneModel(CScene* scene, const char* file, const char* name);
    // The node's figure or scene-graphic interface with a reference added, or null.
    static ICandidateGraphic* GraphicOf(ISceneNode* node);
    static ISceneGraphic* SceneGraphicOf(ISceneNode* node);
    // A texture through the resource manager (a reference added), or null for no file.
    static CTextureWrapper* LoadTexture(const char* file);
    // One picture of the background; a missing file clears it.
    void SetBackgroundPicture(BackgroundPicture picture, const char* file);
    // The background's two party switches and the party's logo from the campaign's scenario.
    void SetBackgroundParty(int32_t party);
    // Replaces a role's figure: the old node goes; with a configuration a new figure named
    // nodeName stands at the spot, bobbing with damping 0.5 in the given range. The spot-missing
    // flag, when given, tells whether the spot had to fall back. False when no figure was made.
    bool PlaceFigure(ISceneNode*& node, CCandidateConfig* config, const char* nodeName, const char* spot,
                     float bobRange, int32_t* spotMissing);

    std::recursive_mutex m_lock;
    CScene* m_scene = nullptr;              // owned; destroyed by the base destructor
    std::string m_backgroundName;
    std::string m_cameraName;
    struct PendingMove {
        D3DXVECTOR3 position{0, 0, 0};
        D3DXVECTOR3 direction{0, 0, 0};
        int32_t pathFlag = 0;
        float duration = 0.0f;
    } m_pending;

private:
    void ApplyCameraSetup();

    // The camera set-up the render thread recorded for the game thread.
    struct PendingSetup {
        bool basics = false;   // the settings every set-up makes
        bool placed = false;   // and the pose of the frame
        bool done = false;     // the scene's whole set-up succeeded
        D3DXVECTOR3 position{0, 0, 0};
        D3DXVECTOR3 direction{0, 0, 0};
        std::string frameName;
    } m_setup;
};

// The shared scene of a kind with a reference for the caller (made unbuilt on the first
// request); null for a kind above 2.
CCandidateScene* GetCandidateScene(uint32_t kind);
// Drops the cache's reference of one kind and empties its slot, logging a leak when holders
// remain; kinds above 2 and empty slots are ignored.
void ReleaseCandidateScene(uint32_t kind);
void ReleaseCandidateScenes();
// Updates the cached scenes in kind order; the last result (S_OK with none).
HRESULT UpdateCandidateScenes(float seconds);
// Forgets the slots without releasing them: the candidate manager's reset.
void ForgetCandidateScenes();
