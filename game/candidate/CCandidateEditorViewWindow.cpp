// CCandidateEditorViewWindow: picking, knocking and zoom stops over the scene view window.
#include "game/candidate/CCandidateEditorViewWindow.h"

#include <new>

#include "engine/scene/CCamera.h"
#include "engine/ui/ControlFactory.h"
#include "engine/ui/IWindowHost.h"
#include "game/candidate/CCandidateScene.h"
#include "game/candidate/CCandidateSetupScene.h"
#include "game/candidate/CCandidateWnd.h"
#include "game/screens/CandidateSetupLink.h"
#include "game/screens/SetupSceneLink.h"

namespace {

// Turns mouse input over the candidate setup scene into three actions: opening an editor page,
// knocking heads and stepping the zoom. HandleEvent reads the mode flags, OnPress casts a camera
// ray into the scene and asks which part it hits, and events that are not consumed go on to
// CSceneViewWindow. The registration at the end ties the class to its layout type name and hands
// one switch-setting function to two link objects.
constexpr int32_t kBody = 0, kProp = 14, kNoPart = 17;
constexpr float kKnockStrength = 10.0f;

}   // namespace

CCandidateEditorViewWindow::CCandidateEditorViewWindow(MWin* parent) : CSceneViewWindow(parent) {}

CCandidateEditorViewWindow::~CCandidateEditorViewWindow() = default;

void CCandidateEditorViewWindow::SetPicking(int32_t on)
{
    m_picking = on ? 1 : 0;
    // The outer test matters: without it, turning picking off would set knocking to 1 even where
    // it had been off.
    if (m_knocking) m_knocking = m_picking ? 0 : 1;
}

void CCandidateEditorViewWindow::SetKnocking(int32_t on)
{
    m_knocking = on ? 1 : 0;
    if (m_picking) m_picking = m_knocking ? 0 : 1;
}

void CCandidateEditorViewWindow::OnPress(int32_t x, int32_t y, bool pick, bool knock)
{
    D3DXVECTOR3 origin(0, 0, 0), direction(0, 0, 0);
    if (CCamera* camera = GetCamera()) camera->GetScreenRay(x, y, &origin, &direction);
    CCandidateScene* scene = GetCandidateScene(CCandidateScene::kSetup);
    auto* setup = dynamic_cast<CCandidateSetupScene*>(scene);
    if (setup) {
        D3DXVECTOR3 unit(0, 0, 0);
        D3DXVec3Normalize(&unit, &direction);
        if (pick) {
            // Picking asks about the pedestal figure alone, and unlike knocking it accepts the
            // body (0) and the prop (14), since those parts can have an editor page too.
            const int32_t part = setup->PickPart(CCandidateSetupScene::kPedestalIndex, origin, unit);
            if (part != kNoPart)
                if (CCandidateWnd* editor = FindCandidateWnd()) editor->ShowPageForPart(part);
        }
        if (knock) {
            // Every head on the ray is knocked, not only the nearest; bodies and props are not heads.
            for (int32_t index = 0; index <= CCandidateSetupScene::kPedestalIndex; ++index) {
                const int32_t part = setup->PickPart(index, origin, unit);
                // A hit on part 2, for example, passes all three tests and pokes that candidate
                // along the unit ray with strength 10.
                if (part != kBody && part != kProp && part != kNoPart) setup->PokeCandidate(index, unit, kKnockStrength);
            }
        }
    }
    // Released outside the cast test, so the reference is given back even when the scene is not a
    // setup scene.
    if (scene) scene->Release();
}

int32_t CCandidateEditorViewWindow::HandleEvent(MWin* sender, uint32_t codeWord, WPARAM first, LPARAM second)
{
    const uint32_t code = MWinMsg::CodeOf(codeWord);
    const POINT at = MWinMsg::UnpackPoint(second);
    switch (code) {
    case MWinMsg::LeftDown:
        // The press is not consumed: after the break the base class handles the same event.
        if ((m_picking || m_knocking) && GetScene()) OnPress(at.x, at.y, m_picking != 0, m_knocking != 0);
        break;
    case MWinMsg::RightDown:
        // The right button has its own flag and never picks, so it works whichever left-button
        // mode is on.
        if (m_rightKnocking) OnPress(at.x, at.y, false, true);
        break;
    case MWinMsg::Wheel: {
        if (!m_wheelZoom) break;
        IWindowHost* host = MWin::GetWindowHost();
        const int32_t delta = host ? host->GetWheelDelta() : 0;
        if (CCandidateScene* scene = GetCandidateScene(CCandidateScene::kSetup)) {
            if (auto* setup = dynamic_cast<CCandidateSetupScene*>(scene)) {
                // The level is read once and one event moves at most one stop, however large the
                // delta: 240 at level 0 goes to 1, not 2. At level 2 a positive delta matches no
                // branch and the zoom stays.
                const int32_t level = setup->GetZoomLevel();
                if (level == 0 && delta > 0) setup->SetZoomLevel(1);
                else if (level == 1 && delta > 0) setup->SetZoomLevel(2);
                else if (level == 1) setup->SetZoomLevel(0);
                else if (level == 2 && delta < 0) setup->SetZoomLevel(1);
            }
            scene->Release();
        }
        // The stops replace the model view's own wheel zoom, which would pull the camera off them.
        return 1;
    }
    default:
        break;
    }
    return CSceneViewWindow::HandleEvent(sender, codeWord, first, second);
}

MWin* CCandidateEditorViewWindow::CreateFromLayout(MWin* parent, MemManager*, uint16_t id)
{
    auto* view = new (std::nothrow) CCandidateEditorViewWindow(parent);
    if (!view) return nullptr;
    view->SetId(id);
    view->IsReady();
    view->Show();
    return view;
}

namespace {

void KnockingViewSwitches(MWin* window)
{
    // The cast lets this be called with any window: null or another class is left alone.
    if (auto* view = dynamic_cast<CCandidateEditorViewWindow*>(window)) {
        // SetKnocking also turns picking off, so a click in these views opens no editor page.
        view->SetKnocking(1);
        view->SetRightKnocking(1);
        view->SetWheelZoom(0);
    }
}

}   // namespace

void RegisterCandidateEditorViewWindow()
{
    RegisterUserType(CCandidateEditorViewWindow::kTypeName, &CCandidateEditorViewWindow::CreateFromLayout);
    // The views of the candidate set-up screen and the title menu knock heads.
    GetCandidateSetupLink().setupViewSwitches = &KnockingViewSwitches;
    GetSetupSceneLink().viewSwitches = &KnockingViewSwitches;
}
