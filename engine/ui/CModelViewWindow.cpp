// The 3-D view window: camera handling, scene upkeep, the draw subtree and the effect engine.
#include "engine/ui/CModelViewWindow.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "engine/foundation/CCoreRefCount.h"
#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManagerNode.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CDXSASDrawManagerNode.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CFrustum.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNode.h"
#include "engine/ui/CModelViewWindowNode.h"
#include "engine/ui/IWindowHost.h"

namespace {

// Half of pi in radians, so the pitch can go from straight down to straight up but not over the
// top.
constexpr float kPitchLimit = 1.5707964f;
constexpr float kRotateStep = 0.005f;
constexpr float kMaxPanStep = 10.0f;
constexpr uint16_t kShift = 0x8000;

// One last mouse position (screen coordinates) shared by every view window, as a drag hands
// over between windows.
bool g_haveLastMouse = false;
POINT g_lastMouse{0, 0};

}   // namespace

CModelViewWindow::CModelViewWindow(MWin* parent)
    : classEditFieldWin(parent), m_link(std::make_shared<ModelViewWindowLink>())
{
    // The link is shared and can outlive the window. WithdrawTasks clears this pointer under the
    // link's lock, so a holder must take that lock and test the pointer before using it.
    m_link->window = this;
    SetName("ModelView");
    CreateOwnScene();
    if (m_camera) {
        m_camera->ResetRotation();
        m_camera->SetYUp(true);
        m_camera->SetFocus(D3DXVECTOR2(0.0f, 0.0f));
        m_camera->SetDistanceLimits(m_minDistance, m_maxDistance);
        // In radians: a pitch of -45 degrees and a yaw of 225 degrees as the starting view.
        m_camera->AddRotation(-0.7853982f, 3.926991f, false);
    }
    StartFrameUpdates();
    ClearFlags(0x80);
    if (parent) parent->AdoptChild(this, 0);
    // No layout file: the window is ready as soon as it is made.
    m_usesLayout = 1;
    m_hasRecords = 1;
    // Zooming is the wheel's work here.
    SetAcceptsWheel(1);
}

CModelViewWindow::~CModelViewWindow()
{
    // Comes first, so that whoever holds the link finds no window before the members below are
    // torn down.
    WithdrawTasks();
    // Otherwise the shared capture would keep pointing at a destroyed window.
    if (MWin::GetCapture() == this) MWin::ReleaseCapture();
    if (m_eyeNode) m_eyeNode->Release();
    m_eyeNode = nullptr;
    if (m_extraObject) m_extraObject->Release();
    m_extraObject = nullptr;
    // A scene supplied from outside is left alone; only the pointers to it are dropped.
    if (!m_externalScene) DestroyOwnScene();
    m_scene = nullptr;
    m_camera = nullptr;
    // With no node to keep, every reference taken by AddSceneNode is given back.
    ReleaseHeldNodes(nullptr);
    ReleaseDXSASEngine();
    m_rectangles.clear();
}

void CModelViewWindow::WithdrawTasks()
{
    if (!m_link) return;
    std::lock_guard<std::mutex> guard(m_link->lock);
    m_link->window = nullptr;
}

void CModelViewWindow::CreateOwnScene()
{
    m_scene = CreateScene();
    // The camera belongs to the scene, so m_camera must be cleared whenever m_scene is, as
    // DestroyOwnScene does.
    m_camera = m_scene ? m_scene->GetCamera() : nullptr;
    if (!m_scene) return;
    m_scene->SetClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // The root is held by the draw trees the render thread lets go of.
    if (auto* root = dynamic_cast<CCoreRefCount*>(m_scene->GetRootNode())) root->SetThreadSafe(1);
}

void CModelViewWindow::DestroyOwnScene()
{
    if (!m_scene) return;
    // The nodes and the root go while the scene still exists, and Destroy comes last.
    m_scene->RemoveAllNodes();
    m_scene->ReleaseRootNode();
    m_scene->Destroy();
    m_scene = nullptr;
    m_camera = nullptr;
}

void CModelViewWindow::ReleaseHeldNodes(ISceneNode* keep)
{
    std::vector<ISceneNode*> held;
    // The list is emptied before any Release runs, so code reached from a node's destruction does
    // not meet a half-released list.
    held.swap(m_heldNodes);
    for (ISceneNode* node : held) {
        // The kept node goes back with the reference it already had, so no AddRef is needed.
        if (keep && node == keep) m_heldNodes.push_back(node);
        else node->Release();
    }
}

void CModelViewWindow::SetExtraObject(ICoreUnknown* object)
{
    // Taking the new reference first makes it harmless to set the same object again.
    if (object) object->AddRef();
    if (m_extraObject) m_extraObject->Release();
    m_extraObject = object;
}

// ---- Window operations ---------------------------------------------------------------------

void CModelViewWindow::UpdateDrawCoordinates()
{
    classEditFieldWin::UpdateDrawCoordinates();
    // The viewport is worked out from the window's screen origin and size, so it follows the base
    // class's update.
    SetupCamera();
}

void CModelViewWindow::CreateNode()
{
    if (!m_initialised) Initialize();
    // Only this window's reference ends here; a draw tree still holding the old node keeps it
    // alive.
    if (m_node) m_node->Release();
    m_node = new CModelViewWindowNode;
    m_node->AddRef();
    m_node->SetName(m_name.c_str());
    // Marks the new node as empty, which makes BuildDrawTree fill it.
    m_dirty = 1;
}

int32_t CModelViewWindow::NeedsRedraw()
{
    // Tested first, so a changing scene in a hidden window causes no redraw.
    if (IsHiddenInTree()) return 0;
    if (classEditFieldWin::NeedsRedraw()) return 1;
    // The scene can change while the window itself does not, for example through animation, so its
    // own dirty flag counts as well.
    return m_scene && m_scene->IsDirty() ? 1 : 0;
}

void CModelViewWindow::BuildDrawTree(CDrawManagerNode* parentNode)
{
    if (m_closed || !parentNode || IsHiddenInTree()) return;
    // The render thread may still draw the node of an earlier frame: a new viewport goes to a
    // new node rather than into that one.
    auto* windowNode = dynamic_cast<CModelViewWindowNode*>(m_node);
    // The old node is reused only if nothing is dirty and the viewport is equal byte for byte.
    if (!windowNode || m_dirty || std::memcmp(&windowNode->GetViewport(), &m_viewport, sizeof m_viewport) != 0) {
        CreateNode();
        windowNode = static_cast<CModelViewWindowNode*>(m_node);
        windowNode->SetViewport(m_viewport.X, m_viewport.Y, m_viewport.Width, m_viewport.Height, m_viewport.MinZ,
                                m_viewport.MaxZ);
    }
    CDrawManagerNode* drawNode = CreateDrawManagerNode(m_node);
    if (!drawNode) return;
    // This local reference lasts until the children are in, and the parent holds the node from
    // AddChild on.
    drawNode->AddRef();
    parentNode->AddChild(drawNode);
    // CreateNode sets m_dirty, so a node made just above is filled here as well.
    if (m_dirty) FillNode();
    if (m_scene) {
        CDXSASEngine* engine = GetDXSASEngine();
        CDXSASDrawManagerNode* sceneNode = CreateDXSASDrawManagerNode(m_scene, engine);
        // GetDXSASEngine added a reference for this call, and it ends once the scene node has been
        // made. A null engine is passed on as it is.
        if (engine) engine->Release();
        if (sceneNode) {
            sceneNode->AddRef();
            // The walk's frustum comes from this thread's camera: the scene's own is made from
            // the render thread's copy, which that thread may be moving now.
            CFrustum frustum{};
            const CFrustum* volume = nullptr;
            // Without a camera, or when the matrices give no frustum, volume stays null and the
            // walk gets no frustum.
            if (m_camera && frustum.SetFromViewProjection(*m_camera->GetMatrix(2), *m_camera->GetMatrix(3)))
                volume = &frustum;
            // Written only when it differs, so that in the usual frame nothing changes under the
            // render thread.
            if (m_scene->GetFlags() != 1) m_scene->SetFlags(1);   // the render thread reads them
            // The deferred list is emptied before the walk, which fills it from the scene's root.
            sceneNode->GetDeferredList()->clear();
            ::BuildDrawTree(m_scene->GetRootNode(), sceneNode->GetDeferredList(), sceneNode, m_scene, volume);
            drawNode->AddChild(sceneNode);
            sceneNode->Release();
        }
    }
    // Child windows are added after the scene node, so they follow it in the draw node's order.
    for (MWin* child : SnapshotChildren()) child->BuildDrawTree(drawNode);
    drawNode->Release();
}

// ---- Camera --------------------------------------------------------------------------------

void CModelViewWindow::SetupCamera()
{
    const POINT origin = LocalToScreen(0, 0);
    const DWORD x = static_cast<DWORD>(std::max<LONG>(0, origin.x));
    const DWORD y = static_cast<DWORD>(std::max<LONG>(0, origin.y));
    // The part beyond the left or top screen edge is cut off, since x and y cannot be negative.
    // With origin.x at -30 and a width of 200, x is 0 and the viewport is 170 wide; a window
    // wholly outside ends at 0.
    const LONG width = std::max<LONG>(0, m_width - (origin.x < 0 ? -origin.x : 0));
    const LONG height = std::max<LONG>(0, m_height - (origin.y < 0 ? -origin.y : 0));
    // This record goes to the window node and keeps the full depth range of 0 to 1, unlike the
    // camera's record below, whose depths are distances.
    m_viewport = D3DVIEWPORT9{x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 0.0f, 1.0f};
    if (!m_camera) return;
    // The camera takes its near and far planes from the record's depths.
    m_camera->SetViewport(D3DVIEWPORT9{x, y, static_cast<DWORD>(width), static_cast<DWORD>(height), 10.0f, 2000.0f});
    m_camera->Apply(false);
    m_camera->SetPitchLimits(-kPitchLimit, kPitchLimit);
}

void CModelViewWindow::UpdateEyeNode()
{
    if (!m_eyeNode || !m_camera) return;
    D3DXVECTOR3 eye;
    m_camera->GetEye(&eye);
    D3DXMATRIX translation;
    D3DXMatrixTranslation(&translation, eye.x, eye.y, eye.z);
    // Puts the node at the camera's eye. Pan, Rotate, zooming and each frame update call this
    // after moving the camera, so any new camera movement should do so too.
    m_eyeNode->SetLocalTransform(&translation);
}

void CModelViewWindow::Pan(int32_t fromX, int32_t fromY, int32_t toX, int32_t toY)
{
    if (!m_camera) return;
    const POINT from{fromX, fromY}, to{toX, toY};
    D3DXVECTOR2 a, b;
    // A point that misses the ground leaves the camera where it was.
    if (FAILED(m_camera->PickGroundPoint(from, &a)) || FAILED(m_camera->PickGroundPoint(to, &b))) return;
    // From minus to, so the camera moves against the drag and the ground seems to follow the
    // mouse.
    D3DXVECTOR2 step = a - b;
    // Two picks that fall almost together give no usable direction, so the step is measured again
    // with the orthographic pick.
    if (D3DXVec2Length(&step) < 0.0001f) {
        if (FAILED(m_camera->PickGroundPointOrthographic(from, &a)) ||
            FAILED(m_camera->PickGroundPointOrthographic(to, &b)))
            return;
        step = a - b;
    }
    const float length = D3DXVec2Length(&step);
    // Near the horizon a few pixels can span a huge stretch of ground. A step of length 25 is
    // scaled by 10 / 25 = 0.4 and keeps its direction at length 10.
    if (length > kMaxPanStep) step *= kMaxPanStep / length;
    m_camera->AddPan(step, true);
    D3DXVECTOR3 lookAt;
    m_camera->GetLookAt(&lookAt);
    // The focus follows the point looked at; the ground plane is x and z, so z becomes the second
    // coordinate.
    m_camera->SetFocus(D3DXVECTOR2(lookAt.x, lookAt.z));
    UpdateEyeNode();
}

void CModelViewWindow::Rotate(int32_t deltaX, int32_t deltaY)
{
    if (!m_camera) return;
    // Vertical movement turns the pitch and horizontal movement the yaw. A deltaX of 20 gives 20 *
    // 0.005 = 0.1 radians of yaw.
    m_camera->AddRotation(-kRotateStep * static_cast<float>(deltaY), kRotateStep * static_cast<float>(deltaX), false);
    UpdateEyeNode();
}

void CModelViewWindow::SetLight(const float direction[3], const float colour[4])
{
    // A null argument leaves that half of the light as it was.
    if (direction) std::copy(direction, direction + 3, m_lightDirection);
    if (colour) std::copy(colour, colour + 4, m_lightColour);
}

int32_t CModelViewWindow::HandleEvent(MWin*, uint32_t codeWord, WPARAM first, LPARAM second)
{
    using namespace MWinMsg;
    const uint32_t code = CodeOf(codeWord);
    // The message codes are taken as one run from MouseMove to FrameUpdate, so a new case outside
    // that range would never be reached.
    if (code < MouseMove || code > FrameUpdate) return 0;
    const POINT local = UnpackPoint(second);
    const POINT point = LocalToScreen(local.x, local.y);
    // The first message seeds the shared position, so the first difference is not measured from 0,
    // 0.
    if (!g_haveLastMouse) {
        g_lastMouse = point;
        g_haveLastMouse = true;
    }
    switch (code) {
    case MouseMove:
        // Movement counts only during a drag that this window started. Leaving here also skips the
        // update of g_lastMouse, which the next button press sets afresh.
        if (MWin::GetCapture() != this) break;
        if (m_panMode && m_panEnabled) {
            Pan(g_lastMouse.x, g_lastMouse.y, point.x, point.y);
        } else if (m_orbitMode && m_rotateEnabled) {
            // The difference is last minus current: moving from x 100 to x 110 gives -10, and
            // Rotate turns the yaw by -0.05.
            int32_t deltaX = static_cast<int16_t>(g_lastMouse.x - point.x);
            const int32_t deltaY = static_cast<int16_t>(g_lastMouse.y - point.y);
            const POINT top = LocalToScreen(0, 0);
            // Above the window's middle the horizontal turn is reversed, so the upper and lower
            // halves turn the view in opposite directions for the same movement.
            if (m_invertUpperHalf && point.y < top.y + m_height / 2) deltaX = -deltaX;
            Rotate(deltaX, deltaY);
        }
        g_lastMouse = point;
        break;
    case LeftDown:
    case MiddleDown:
        MWin::SetCapture(this);
        // The left button pans and the middle one orbits. Both flags are set on each press, so the
        // newest button replaces the mode of one still held.
        m_panMode = code == LeftDown;
        m_orbitMode = code == MiddleDown;
        g_lastMouse = point;
        break;
    case LeftUp:
    case MiddleUp:
        // The capture is given up only if it is still this window's, as another window may have
        // taken it during the drag.
        if (MWin::GetCapture() == this) MWin::ReleaseCapture();
        m_panMode = m_orbitMode = false;
        break;
    case Wheel: {
        if (!AcceptsWheel() || !m_camera) break;
        IWindowHost* host = MWin::GetWindowHost();
        // One wheel notch is 120 units. A delta of 240 makes 2 notches and a zoom of -20, or -2000
        // when the kShift bit is set.
        const int32_t notches = host ? host->GetWheelDelta() / 120 : 0;
        float zoom = static_cast<float>(notches) * -10.0f;
        if (host && (host->GetModifierWord() & kShift)) zoom *= 100.0f;
        m_camera->AddZoom(zoom, false);
        UpdateEyeNode();
        break;
    }
    case FrameUpdate: {
        const auto elapsed = static_cast<uint32_t>(first);
        // Turning goes on while m_paused is set, because the pause stops only the scene's update
        // below.
        if (m_camera && m_autoRotateEnabled && m_autoRotateSpeed != 0.0f)
            m_camera->AddRotation(0.0f, m_autoRotateSpeed * static_cast<float>(elapsed), false);
        // Elapsed time arrives in milliseconds and the scene takes seconds: 16 becomes 0.016.
        if (!m_paused && m_scene) m_scene->Update(static_cast<float>(elapsed) / 1000.0f);
        UpdateEyeNode();
        break;
    }
    default:
        break;
    }
    return 0;
}

// ---- Scene nodes ---------------------------------------------------------------------------

HRESULT CModelViewWindow::AddSceneNode(ISceneNode* node, ISceneNode* parent)
{
    ISceneNode* root = m_scene ? m_scene->GetRootNode() : nullptr;
    if (!node || !root) return E_FAIL;
    // A parent that the root cannot find by name is first attached to the root, so the new node
    // ends up in the drawn tree.
    if (parent && !root->FindByName(parent->GetName())) root->AddChild(parent);
    const HRESULT result = parent ? parent->AddChild(node) : root->AddChild(node);
    if (SUCCEEDED(result)) {
        // The window keeps its own reference beside the tree's, only after a successful add.
        // RemoveSceneNode or ReleaseHeldNodes gives it back.
        node->AddRef();
        m_heldNodes.push_back(node);
    }
    return result;
}

HRESULT CModelViewWindow::RemoveSceneNode(ISceneNode* node)
{
    if (!node) return E_INVALIDARG;
    // The window's reference is taken first: the parent's release may be the tree's last.
    auto held = std::find(m_heldNodes.begin(), m_heldNodes.end(), node);
    const bool holds = held != m_heldNodes.end();
    // Erasing the entry hands its reference to this function, while a node not in the list gets a
    // temporary one. Either way the single Release below balances it, and the node survives
    // RemoveChild.
    if (holds) m_heldNodes.erase(held);
    else node->AddRef();
    if (ISceneNode* parent = node->GetParent()) parent->RemoveChild(node);
    node->Release();
    return S_OK;
}

// ---- Effect engine -------------------------------------------------------------------------

CDXSASEngine* CModelViewWindow::GetDXSASEngine()
{
    std::lock_guard<std::mutex> guard(m_engineLock);
    // The reference is added under the lock, so ReleaseDXSASEngine cannot free the engine between
    // the read and the AddRef. The caller must release whatever non-null engine it gets.
    if (m_engine) m_engine->AddRef();
    return m_engine;
}

HRESULT CModelViewWindow::InitDXSASEngine()
{
    std::lock_guard<std::mutex> guard(m_engineLock);
    // Calling again is harmless: an existing engine is kept and not set up twice.
    if (m_engine) return S_OK;
    m_engine = CreateDXSASEngine();
    if (!m_engine) {
        EchoDebugMessage("CMainMapViewWindow failed to allocate DXSAS Engine - out of memory");
        return E_OUTOFMEMORY;
    }
    m_engine->SetResourcePath("gfx/");
    const HRESULT result = m_engine->Init();
    if (FAILED(result)) EchoDebugMessage("CMainMapViewWindow failed to initialize the DXSAS Engine");
    return result;
}

void CModelViewWindow::ReleaseDXSASEngine()
{
    std::lock_guard<std::mutex> guard(m_engineLock);
    if (m_engine) m_engine->Release();
    m_engine = nullptr;
}

HRESULT CModelViewWindow::AddDXSASEffect(CEffectWrapper* wrapper, const char* name, int32_t enabled)
{
    HRESULT result = S_OK;
    CDXSASEngine* engine = GetDXSASEngine();
    if (!engine) {
        // The engine is made on first use. InitDXSASEngine and GetDXSASEngine each take
        // m_engineLock, which is not recursive, so neither may be called with it held.
        result = InitDXSASEngine();
        engine = GetDXSASEngine();
    }
    // Still no engine means that creating it failed, and the caller gets that error.
    if (!engine) return result;
    result = engine->QueueAddEffect(wrapper, name, enabled);
    engine->Release();
    return result;
}

HRESULT CModelViewWindow::EnableDXSASEffect(const char* name, int32_t enable)
{
    // Unlike AddDXSASEffect, this does not create the engine, so an effect has to be added before
    // it can be switched.
    CDXSASEngine* engine = GetDXSASEngine();
    if (!engine) {
        EchoDebugMessage("CModelViewWindow failed to enable DXSAS effect because DXSAS engine was not initialized");
        return E_FAIL;
    }
    const HRESULT result = engine->QueueEnableEffect(name, enable);
    engine->Release();
    return result;
}

HRESULT CModelViewWindow::SetDXSASEffectUIParameterValueInt(const char* effectName, const char* parameterName,
                                                            int32_t value)
{
    CDXSASEngine* engine = GetDXSASEngine();
    if (!engine) {
        EchoDebugMessage(
            "CModelViewWindow failed to set DXSAS UI parameter becuase the DXSAS engine was not initialized");
        return E_FAIL;
    }
    // The value is queued on the engine, and the result tells only how the queueing went.
    const HRESULT result = engine->QueueSetEffectUIParameterValue(effectName, parameterName, value);
    engine->Release();
    return result;
}

HRESULT CModelViewWindow::AddDXSASUserDefinedCommand(const char* name, DXSASCommandUpdateFunction update,
                                                     DXSASCommandExecuteFunction execute)
{
    CDXSASEngine* engine = GetDXSASEngine();
    // A missing engine is not treated as an error here: nothing is queued and the result is S_OK.
    // The engine has to exist before the command is added for it to have any effect.
    if (!engine) return S_OK;
    const HRESULT result = engine->QueueAddUserDefinedCommand(name, update, execute);
    engine->Release();
    return result;
}
