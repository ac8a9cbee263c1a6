// The map's icons: the records by icon id, the 3-D objects that stand for some of them, the flat
// pictures of the others, look-ups by owner, kind and state, picking under the mouse, the
// selected icon with its pulsing marker, and which states carry icons. One instance, hung under
// the map graphic. With a render thread every change goes through a draw-manager task; the main
// thread's look-ups read the records under the manager's lock.
#pragma once

#include <atomic>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <vector>

#include "engine/render/CQuadEngine.h"
#include "engine/scene/CBoundBox.h"
#include "engine/scene/CSceneNode.h"
#include "game/content/CPulser.h"
#include "game/map/CIconDataMap.h"
#include "game/scene/MapIconData.h"

class CBXGameObject;
class CScene;
class CTextureWrapper;
class classCandidate;
class classWorld;
struct D3DXVECTOR3;
class CStateMap;

// What the icons' size factor takes from the game's thread besides the icon count: the icon-only
// switch, the map camera's zoom and the size setting.
struct MapIconScaleSettings {
    bool iconOnly = false;
    float zoomFraction = 0.0f;
    float rate = 1.0f;
};

class CMapIconManager : public CSceneNode {
public:
    CMapIconManager();

    HRESULT Update(float seconds) override;
    void SetHidden(bool hidden) override;
    HRESULT Render(CScene* scene) override;
    // Keeps the scene and rebuilds the kinds' pictures.
    HRESULT Initialize(CScene* scene) override;

    // Adds or replaces the icon. A record that names no kind of 0..87, a state beyond the map or
    // carries a non-finite number is refused with a log line (false).
    bool AddIcon(const MAP_ICON_DATA& icon);
    void RemoveIcon(int32_t iconId);
    void ClearIcons();
    void AttachObject(int32_t iconId, int32_t handle);
    void DetachObject(int32_t iconId, bool erase);
    void UpdateStateData();
    void SelectIcon(int32_t iconId);
    int32_t GetSelectedIcon() const;
    // The state the map display raises (its selected state, -1 none): the icons standing in it
    // are lowered with it. The display sets it; the drawing thread reads it.
    void SetRaisedState(int32_t state) { m_raisedState.store(state, std::memory_order_relaxed); }
    int32_t GetRaisedState() const { return m_raisedState.load(std::memory_order_relaxed); }
    // A copy of the icon's record; false when there is none.
    bool FindIconData(int32_t iconId, MAP_ICON_DATA& out) const;
    // A new icon's id: MakeMapIconId of the tick, or of the next tick after it whose id no icon
    // holds and no recent call handed out (an icon handed out may still be on its way here).
    int32_t FreeIconId(int32_t tick, int32_t state, int32_t kind);
    // Changes a standing icon's shown bit or flat image's angle in place (its object stays);
    // false when there is no such icon.
    bool SetIconShown(int32_t iconId, bool shown);
    bool SetIconRotation(int32_t iconId, float radians);
    // The icon under the ray (origin and direction in map space); piles cycle from the selected
    // icon on. -1 for none; the hit point is where the ray meets the map plane.
    int32_t PickIcon(const float origin[3], const float direction[3], float hit[3]);
    int32_t GetIconCount() const;
    classCandidate* GetIconOwnerCandidate(const MAP_ICON_DATA& icon) const;
    void ReleaseKindTextures();
    void RebuildIconImages();
    // The texture a kind's thumbnail was just saved under is loaded afresh on its next draw.
    void OnThumbnailSaved(int32_t kind);

    // Look-ups: the first match in id order; -1 (false) for none.
    int32_t FindCandidateIcon(const classCandidate* candidate) const;
    int32_t FindAdIcon(int32_t ownerId) const;
    // A structure's kind names its owner's party: given a party (not -1), only that party's
    // kinds match, which tells the sides apart where both owners are -1 (icon-only mode).
    bool FindHeadquartersIcon(int32_t ownerId, int32_t state, MAP_ICON_DATA& out, int32_t party = -1) const;
    int32_t FindInterviewIconByOwner(int32_t ownerId) const;
    int32_t FindEventIconInState(int32_t state) const;
    int32_t FindMarkerIconInState(int32_t state) const;
    int32_t FindIconIdByOwner(int32_t ownerId) const;
    // The first icon of the owner whose kind passes the test: objects of different kinds can
    // carry the same owner number (a candidate's token and its structures, an ad and an activist).
    int32_t FindIconIdByOwner(int32_t ownerId, bool (*ofKind)(int32_t iconType)) const;
    int32_t FindSelectionMarker() const;
    // The shown activist nearest to the owner's icon in the state (of the side unless -1).
    int32_t FindNearestIcon(int32_t ownerId, int32_t side, int32_t state) const;
    // The ids of every icon, in id order.
    std::vector<int32_t> ListIconIds() const;
    // Where the named frame of the icon's model sits from the model's origin, in model units
    // times the map's icon size factor (its object's drawn size apart from the icon's own
    // scale); false without an object, before its model has loaded or without such a frame.
    bool FindObjectFrame(int32_t iconId, const char* frame, float offset[3]) const;

    // The activist's kind (value >> 16) and its agent figure; false for a null record.
    static bool SetupActivistIcon(MAP_ICON_DATA* icon, int32_t value, bool rep);

    // The size factor of icons: shrinks as the map fills (25 to 200 icons) and, in icon-only mode,
    // as the camera zooms in; rate is the "MapIconScaleRate" factor (1 at the default 5).
    static float ComputeIconScaleFactor(int32_t iconCount, bool iconOnly, float zoomFraction, float rate);
    // The size factor as the drawing takes it: the count now, the rest as the last update saw it.
    float GetDrawnScaleFactor() const;
    // The object's heading about the map's up axis from the icon's facing.
    static float HeadingOfFacing(const float facing[3]);
    // Checks an icon record from outside; the reason it is refused, or null.
    static const char* CheckRecord(const MAP_ICON_DATA& icon, int32_t stateCount);

    // Draws the flat pictures of one pass (0: lying on the map, 1: upright).
    void DrawIcons(int32_t pass);

    // The render-thread halves of the operations above.
    // Stores the record with its object (the record's handle; the reference is taken over).
    void AddIconNow(const MAP_ICON_DATA& icon, CBXGameObject* object = nullptr);
    // shown: 1 show, 0 hide, -1 as it is; rotation: the new angle, null as it is.
    void RestyleIconNow(int32_t iconId, int32_t shown, const float* rotation);
    void RemoveIconNow(int32_t iconId);
    void ClearIconsNow();
    void AttachObjectNow(int32_t iconId, int32_t handle, CBXGameObject* object);
    void DetachObjectNow(int32_t iconId, bool erase);
    // What the state bits need of the campaign world, read on the game's thread: the state count
    // and the activists still waiting for their drop.
    struct StateDataFacts {
        int32_t stateCount = 0;
        std::vector<int32_t> waitingActivists;   // ascending
    };
    static StateDataFacts TakeStateDataFacts();
    // The bits go to the map handed over with the task (null: none).
    void UpdateStateDataNow(const StateDataFacts& facts, CStateMap* map);
    // Places, shows and updates every icon's object; on the game's thread (from Update).
    void UpdateObjects(float seconds);

    float GetPulse() const;
    const float* GetFaceVector() const { return m_faceVector; }

protected:
    ~CMapIconManager() override;

private:
    template <class Pred> int32_t FindFirst(Pred pred) const;
    void CollectRayHits(const float origin[3], const float direction[3], std::vector<int32_t>& hits);
    bool IconInSelectedState(const MAP_ICON_DATA& icon) const;
    // Whether the record may take the world object its handle names: one this icon holds
    // already, or one of the record's kind that no other icon holds.
    bool MayTakeObject(const MAP_ICON_DATA& record, classWorld& world) const;

    std::atomic<bool> m_drawHidden{false};   // SetHidden's value as the render thread reads it
    std::atomic<int32_t> m_raisedState{-1};
    mutable std::recursive_mutex m_lock;   // the records, the objects and the selection
    CScene* m_scene = nullptr;
    BX::CQuadEngine* m_quads = nullptr;
    struct PassPicture {
        int32_t kind;
        CTextureWrapper* texture;   // one reference
        BX::QuadRecord quad;
    };
    std::vector<PassPicture> m_passPictures;   // the drawing pass's pictures (kept for their room)
    float m_faceVector[3] = {0.0f, -1.0f, 0.0f};
    MapIconScaleSettings m_drawnScale;   // the size factor's settings as the last update saw them
    CIconDataMap m_iconMap;
    std::deque<int32_t> m_handedOutIds;   // FreeIconId's newest answers
    std::map<int32_t, CBXGameObject*> m_objects;   // by icon id, one reference each
    CBoundBox m_iconBox;
    int32_t m_selectedIcon = -1;
    CPulser m_pulser;
};

// The installed icon manager, or null (the same as MapIconTarget's GetMapIconManager).
CMapIconManager* GetMapIconManagerInstance();
// Makes the manager the one the game messages and the campaign reach (null: none).
void InstallMapIconManager(CMapIconManager* manager);
