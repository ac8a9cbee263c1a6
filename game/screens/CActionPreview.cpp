// The action dialogs' state preview.
#include "game/screens/CActionPreview.h"

#include <array>
#include <algorithm>

#include "engine/scene/CCamera.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "engine/scene/CScene.h"
#include "engine/ui/CBackgroundNode.h"
#include "engine/ui/CSceneViewWindow.h"
#include "engine/ui/LayoutExpressions.h"
#include "engine/ui/classEditFieldWin.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classPlayer.h"
#include "game/campaign/classWorld.h"
#include "game/content/CScenario.h"
#include "game/content/CStateMap.h"
#include "game/map/CMapDisplay.h"
#include "game/map/CMapGraphic.h"
#include "game/map/CStateRenderNode.h"

namespace {

// Keeps a small 3-D scene inside a dialog's view control: a background picture, a node for the
// state where the local candidate stands, and at most one game object. SetUp must find the view
// first; until then the other methods change nothing or return neutral values. RefreshState points
// the state node at the map's current graphic, and ReplaceObject swaps the model. The view's scene
// holds the nodes too, so the class keeps a reference of its own to each and lets it go in
// RemoveObject or the destructor.
classPlayer* LocalPlayer()
{
    classWorld* world = GetWorld();
    return world ? world->GetPlayer(static_cast<int32_t>(world->GetActivePlayer())) : nullptr;
}

// Gives -1 when the world, the player or the candidate is absent, so callers must test for a
// negative index before using it on the map.
int32_t LocalCandidateState()
{
    classPlayer* player = LocalPlayer();
    classCandidate* candidate = player ? player->GetCandidate() : nullptr;
    return candidate ? candidate->GetCurrentState() : -1;
}

std::string BackgroundPicture()
{
    const classWorld* world = GetWorld();
    const CScenario* scenario = world ? world->GetScenario() : nullptr;
    return std::string("gfx/Map_Data/") +
           (scenario && !scenario->bgImage.empty() ? scenario->bgImage : "MainScreenBackgroundFlag.png");
}

}  // namespace

CActionPreview::~CActionPreview()
{
    // The view and its scene go with the dialog's controls; only our own references are let go.
    if (m_object) m_object->Release();
    if (m_state) m_state->Release();
    if (m_background) m_background->Release();
}

void CActionPreview::SetUp(classEditFieldWin& dialog, int32_t control, const Look& look)
{
    // Only the first successful call counts: a second would make new nodes over the held
    // references. If the control was not found, m_view is still null and a later call can try
    // again.
    if (m_view) return;
    m_look = look;
    m_view = dynamic_cast<CSceneViewWindow*>(dialog.GetControl(control));
    if (!m_view) return;
    m_view->SetupCamera();
    m_view->Show();
    // A picture, not a viewer: no turning, zooming or panning, and clicks go to the dialog.
    m_view->SetRotateEnabled(0);
    m_view->SetAutoRotateEnabled(0);
    m_view->SetPanEnabled(0);
    m_view->SetAutoRotateSpeed(0.0f);
    m_view->SetClickThrough(1);
    if (CCamera* camera = m_view->GetCamera()) {
        camera->SetEye(look.eye[0], look.eye[1], look.eye[2]);
        camera->SetLookAt(0.0f, 0.0f, 0.0f);
        camera->SetRotation(look.pitch, look.yaw);
        camera->SetDistance(look.distance, false);
    }
    if (CScene* scene = m_view->GetScene()) scene->SetClearColor(0.0f, 0.596f, 0.792f, 0.0f);

    m_state = new CStateRenderNode;
    m_state->AddRef();
    m_state->SetPosition(0.0f, 0.0f, look.drop);
    m_background = new CBackgroundNode;
    m_background->AddRef();
    // The picture's rectangle spans the layout's screen size, not the size of the view control.
    const SIZE screen = GetLayoutScreenSize();
    m_background->SetTexture(RECT{0, 0, screen.cx, screen.cy}, BackgroundPicture().c_str());
    if (m_view->GetScene()) m_background->Initialize(m_view->GetScene());
    m_view->AddSceneNode(m_background, nullptr);
    // With objectBeforeState set, the state node is held but not yet in the view; ReplaceObject
    // adds it after the first object it makes. Until an object is made, such a preview has only
    // its background.
    if (!look.objectBeforeState) m_view->AddSceneNode(m_state, nullptr);
}

void CActionPreview::RefreshState()
{
    const int32_t state = LocalCandidateState();
    if (CMapDisplay* display = FindMapDisplay(); display && m_state) {
        if (CMapGraphic* graphic = display->GetMapGraphic()) {
            m_state->SetMapGraphic(graphic);   // the node keeps its own reference
            // GetMapGraphic hands out a reference, which is given back once the node has taken its
            // own.
            graphic->Release();
        }
        classWorld* world = GetWorld();
        // This switches the highlight off in the world's own state map, not in a copy for the
        // preview. A state of -1 is kept out.
        if (CStateMap* map = world ? world->GetStateMap() : nullptr; map && state >= 0)
            map->SetStateHighlight(state, false);
    }
    if (m_state) m_state->SetStateIndex(state);
}

// The node leaves the view before our reference goes, so the pointer handed to the view is still
// valid. Clearing the pointer and the model name makes a second call harmless.
void CActionPreview::RemoveObject()
{
    if (!m_object) return;
    if (m_view) m_view->RemoveSceneNode(m_object);
    m_object->Release();
    m_object = nullptr;
    m_model.clear();
}

void CActionPreview::ReplaceObject(const std::string& model, const std::string& texture, const char* name)
{
    // The old object goes first, so an empty model, a missing scene or a failed creation leaves
    // the view without one.
    RemoveObject();
    CScene* scene = m_view ? m_view->GetScene() : nullptr;
    if (!scene || model.empty()) return;
    std::array<float, 4> c{1.0f, 1.0f, 1.0f, 1.0f};
    classWorld* world = GetWorld();
    // The world needs no test here, because LocalPlayer returns a player only when there is a
    // world. Without a player the tint stays white.
    if (classPlayer* player = LocalPlayer()) world->GetPartyColor(player->GetParty(), c);
    const D3DXVECTOR4 tint(c[0], c[1], c[2], c[3]);
    const std::string file = "gfx/Map_Data/icons/" + model;
    m_object = ::CreateGameObjectGraphic(scene, m_look.objectKind, file.c_str(), &tint,
                                         texture.empty() ? nullptr : texture.c_str());
    if (!m_object) return;
    // The name is recorded only after the graphic exists, so GetObjectModel is empty whenever no
    // object is shown.
    m_model = model;
    if (m_look.ownLighting) {
        m_object->SetLightPosition0(m_look.light1[0], m_look.light1[1], m_look.light1[2]);
        m_object->SetLightPosition1(m_look.light2[0], m_look.light2[1], m_look.light2[2]);
        m_object->SetLightDiffuse0(m_look.lightColour[0], m_look.lightColour[1], m_look.lightColour[2]);
        m_object->SetLightDiffuse1(m_look.lightColour[0], m_look.lightColour[1], m_look.lightColour[2]);
    }
    if (name) m_object->SetName(name);
    D3DXMATRIX down;
    D3DXMatrixTranslation(&down, 0.0f, -m_look.drop, 0.0f);
    m_object->SetLocalTransform(&down);
    m_view->AddSceneNode(m_object, nullptr);
    // The search keeps the state node from being added again each time the object is replaced.
    if (m_look.objectBeforeState && m_state &&
        std::find(m_view->GetHeldNodes().begin(), m_view->GetHeldNodes().end(), m_state) == m_view->GetHeldNodes().end())
        m_view->AddSceneNode(m_state, nullptr);
}

void CActionPreview::SetMouseTurning(bool on)
{
    if (m_view) m_view->SetRotateEnabled(on ? 1 : 0);
}

// Moves by a share of the remaining difference, so steps shrink: from yaw 40 towards 0 with
// fraction 0.25 it goes to 30, then 22.5. The difference is plain subtraction, with no wrapping to
// the shorter way round.
void CActionPreview::EaseYawTowards(float rest, float fraction)
{
    CCamera* camera = m_view ? m_view->GetCamera() : nullptr;
    if (!camera) return;
    const float yaw = camera->GetYaw();
    camera->SetRotation(camera->GetPitch(), yaw + (rest - yaw) * fraction);
}

float CActionPreview::GetYaw() const
{
    CCamera* camera = m_view ? m_view->GetCamera() : nullptr;
    return camera ? camera->GetYaw() : 0.0f;
}

ISceneNode* CActionPreview::GetGameObject() const { return m_object; }

int32_t CActionPreview::GetStateIndex() const { return m_state ? m_state->GetStateIndex() : -1; }

size_t CActionPreview::GetViewNodeCount() const { return m_view ? m_view->GetHeldNodes().size() : 0; }
