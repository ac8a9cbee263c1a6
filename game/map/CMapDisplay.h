// The campaign map's window: the states, the map objects and the background drawn in a 3-D view
// through the map's own draw nodes and post effect, the selected state and picking with the
// mouse, and the map's camera. There is one map display; the layout makes it ("MapDisplay").
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/ui/CKeyMapManager.h"
#include "engine/ui/CSceneViewWindow.h"
#include "platform/d3d9/D3DXMath.h"

class CBackgroundNode;
class CBXCamera;
class CCandidateConfig;
class CMapGraphic;
class CStateMap;
class IMapScreenCommands;
struct MapIconScaleSettings;
class classAd;
class classCandidate;
class classPlayer;
class ISceneNode;
class MemManager;
struct MapBoundsResult;
struct MAP_ICON_DATA;

// Main thread only; work for the render thread goes through draw-manager tasks.
class CMapDisplay : public CSceneViewWindow {
public:
    // The window message a newly selected state is posted with (wParam: the state index).
    static constexpr uint32_t kStateSelectedMessage = 1526;
    // The window message a picked icon is posted with (wParam: the icon id; lParam: the pick
    // point's three floats).
    static constexpr uint32_t kIconPickedMessage = 1527;

    explicit CMapDisplay(MWin* parent);
    ~CMapDisplay() override;

    // Once: the scene, the camera, the frame updates and the post effect "MapGlow".
    void Initialize() override;
    void UpdateDrawCoordinates() override;
    void CreateNode() override;
    // The frame's render step: the map's draw nodes, the camera's corrections and MapGlow.
    void BuildDrawTree(CDrawManagerNode* parentNode) override;
    int32_t NeedsRedraw() override;
    void Show() override;
    int32_t HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second) override;

    // A new game's scene content: the background, the map graphic, the animation manager.
    void BuildScene();
    // The campaign's state map into the map graphic (meshes and bounds made by render tasks).
    void LoadMap();
    void UnloadMap();
    // The state map the display shows (no reference added), null before LoadMap found one.
    CStateMap* GetLoadedStateMap() const { return m_stateMap; }
    void ReleaseScene();

    // A state index from 0 to the state count - 1 becomes the selection (posted as 1526, with
    // the click sound when asked); any other index changes nothing and answers E_FAIL. On
    // election night the map graphic's state alone is set.
    HRESULT SelectState(int32_t state, bool sound);
    void ClearSelection();
    int32_t GetSelectedState() const { return m_selectedState; }
    void SetStateColor(int32_t state, const float colour[4]);
    void UpdateStateAppearance(int32_t state, int32_t displayValue);
    void SetStateExtensionShown(int32_t state, bool shown);
    void SetAllExtensionsHidden(bool hidden);
    void SetMapObjectsHidden(bool hidden);
    // The state under the window point (screen pixels), -1 for none.
    int32_t PickState(int32_t x, int32_t y, bool* extensionHit);
    void PickAndSelectState(int32_t x, int32_t y);
    // The icon under the window point posted as 1527 with the click sound; E_FAIL for none.
    HRESULT PickIcon(int32_t x, int32_t y);
    // The state's next anchor point (x, y, -1.5); without anchors the centre of its box.
    void GetStateAnchor(int32_t state, float out[3]);
    int32_t GetStateCount() const;
    // The x of the maximum corner of the state's mesh box; 0 when unknown.
    static float GetStateSortKey(int32_t state);
    CMapGraphic* GetMapGraphic();   // a reference added, or null
    CBXCamera* GetMapCamera() const { return m_mapCamera; }
    bool IsPopupGlowStarting() const { return m_popupGlowActive && !m_popupGlowSteady; }
    // The last pick point on the map plane (z 0), as message 1527 carries it.
    static const float* GetPickPoint();

    // The panels a screen lays over the map at its left and right (screen rectangles; an empty
    // one for none): the start view's picture is fitted between them by the camera's lens (see
    // FitMapLens), the camera's place, angles and distance left alone.
    void SetSidePanels(const RECT& left, const RECT& right);
    // The start view's state centres as the map camera without its lens projects them (screen
    // pixels, indexed as the states): the middle of each state's outline box on the map plane.
    std::vector<D3DXVECTOR2> ProjectStartViewCentres() const;

    // Camera input (Part of the map's controls; the map camera's moves).
    void PanDrag(POINT from, POINT to);
    void RotateDrag(POINT from, POINT to);
    void RequestResetView() { s_resetRequested = true; }
    static bool IsResetRequested() { return s_resetRequested; }

    // Game objects: a node of the kind's model in its owner's party colour, one reference for
    // the caller; null without a scene or on failure.
    ISceneNode* CreateGameObjectNode(int32_t kind, const char* modelName);
    ISceneNode* CreateGameObjectGraphic(int32_t kind, CCandidateConfig* config, int32_t slotA, int32_t slotB);

    // Moving tokens and the picked object's details.
    // The selected icon's token to the state under the window point: the local side's own
    // candidate (25 funds and stamina), running mate or operative (5 and stamina), or an activist
    // that may move (free); into the token's own state it costs nothing. When it cannot be paid a
    // "NeedMoney" or "NeedStamina" box shows and nothing is requested. Nothing over the sea.
    HRESULT RequestMoveSelectedIcon(int32_t x, int32_t y);
    // The icon manager's selected icon on the main screen's selected-object panel.
    void ShowSelectedIconInfo();

    // Process-wide settings the shell sets from the preferences.
    static void SetDrawOutlines(int32_t on);
    static void SetIconScaleFactor(float factor);
    // The icons' size factor: the icon count, icon-only zoom and the size setting together; on
    // the game's thread, as the settings (the drawing takes the icon manager's copy of them).
    static float GetIconScaleFactor();
    static MapIconScaleSettings GetIconScaleSettings();
    // A random heading between 140 and 219 degrees into facing's first two values.
    static void SetRandomFacing(float facing[3]);
    // Icon set-ups for campaign events: fill a fresh record (kind, object, size, the state's
    // anchor, a heading) before it is added to the icon manager. Without a map display the icon
    // stands at the map's centre.
    // An ad of type 0-2 (newspaper, radio, television) in its owner's party's kinds; false, the
    // record untouched, for no ad or another type.
    static bool SetupAdIcon(const classAd* ad, MAP_ICON_DATA* icon);
    // A television interview's slot: it keeps the heading the record has.
    static void SetupTVInterviewIcon(int32_t state, int32_t ownerId, bool rep, MAP_ICON_DATA* icon);
    // The question mark of an unidentified activist (value: kind << 16): its nature shows only
    // where the local player has a level-3 headquarters, a consulting office or a level-3
    // outreach center, else yellow.
    static void SetupActivistMarkerIcon(int32_t state, int32_t value, MAP_ICON_DATA* icon);
    // The player's structure in the state (-1: where its candidate stands) as an icon; levels 2
    // and 3 only when restoring a campaign (a new one starts at level 1, the upgrade makes the
    // others), else kind and object stay. A new structure raises dust unless the campaign is
    // just being set up.
    static void SetupHeadquartersIcon(const classPlayer* player, int32_t state, MAP_ICON_DATA* icon, bool restore);
    // The owner's structure icon in the state one level up: the next kind, its building in place
    // of the old one and the dust of an upgrade. False (nothing changed) when there is no such
    // icon or it is at the top level already.
    static bool UpgradeHeadquartersIcon(int32_t ownerId, int32_t party, int32_t state);
    // A candidate's token in the state: its party's kind for its sex, the figure its map object
    // made (CreateCandidateObjects), uniform size 0.35.
    static void SetupCandidateIcon(classCandidate* candidate, int32_t state, MAP_ICON_DATA* icon);
    // With the scene built: each player's candidate makes its map figure (side 0, then 1).
    void CreateCandidateObjects();
    // The token of a running-mate record (found by its key; none: only flags, state and owner
    // are written): the player's running mate in its party's kind for its sex, its figure made
    // anew from the mate's appearance; an operative while the player has no running mate.
    // State -1: where the player's candidate stands.
    static void SetupRunningMateIcon(const classPlayer* player, int32_t state, int32_t recordKey, MAP_ICON_DATA* icon);
    static void SetSnapBackWhenRotating(int32_t on);
    static void SetZoomToCursor(int32_t on);
    // Whether a popup shows (the popup manager answers once it exists; none until then).
    static void SetPopupQuery(bool (*query)());
    static bool (*GetPopupQuery())();
    // The screen around the map its keys and selection reach (not owned; null: none).
    static void SetScreenCommands(IMapScreenCommands* commands);
    static IMapScreenCommands* GetScreenCommands();

private:
    bool PopupShowing() const;
    // "MapDisplayKeys" active again while the map shows (a key that met the map hidden dropped it).
    void KeepKeyMapActive();
    void UpdateMapGlow();
    void ApplyBounds();
    // The lens for the side panels, the map and the viewport there are now, onto the camera.
    void FitLens();

    CBXCamera* m_mapCamera = nullptr;   // the scene's
    POINT m_lastMouse{0, 0};
    uint32_t m_dragButtons = 0;
    int32_t m_selectedState = -1;
    CStateMap* m_stateMap = nullptr;        // one reference
    CMapGraphic* m_mapGraphic = nullptr;    // one reference
    CBackgroundNode* m_background = nullptr;   // one reference
    bool m_popupGlowActive = false;
    bool m_popupGlowSteady = false;
    bool m_glowLoaded = false;
    float m_colourTimer = 0.0f;
    std::shared_ptr<MapBoundsResult> m_bounds;
    RECT m_sidePanels[2]{};
    static bool s_resetRequested;
};

// The layout's creator of "MapDisplay": replaces the map display there was.
MWin* CreateMapDisplay(MWin* parent, MemManager* memory, uint16_t id);
// The key map "MapDisplayKeys" and its callback: camera moves on key down, the main screen's
// commands and the map's colouring modes on key up; nothing on election night or while the
// interface is locked.
extern const IMKey MapDisplayKeyTable[];
int32_t OnMapDisplayKey(MWin* window, int32_t action, intptr_t pressed);

// The map display when it exists, else null.
CMapDisplay* FindMapDisplay();

// The map display's services for the campaign and the shell; without a map display they do
// nothing and answer null.
void MapDisplaySelectState(int32_t state, bool sound);
ISceneNode* MapDisplayCreateGameObjectGraphic(int32_t kind, CCandidateConfig* config, int32_t slotA, int32_t slotB);
ISceneNode* MapDisplayCreateGameObjectNode(int32_t kind, const char* modelName);
