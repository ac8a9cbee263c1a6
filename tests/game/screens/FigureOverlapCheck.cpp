/*
 * Finds candidate figures that are badly placed in the 3-D views on screen and returns each fault
 * as a line of text. ForEachView walks the shown screens, gathers their model views and, for each
 * view, turns the candidate nodes of its scene into screen rectangles through Project. The public
 * checks are callbacks over those lists, so figures are compared only within one view. Nothing is
 * kept between calls: a check describes the window tree and scenes as they stand at that moment.
 */
#include "tests/game/screens/FigureOverlapCheck.h"

#include <algorithm>
#include <cstdio>

#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNode.h"
#include "engine/ui/CModelViewWindow.h"
#include "engine/ui/MWin.h"
#include "game/candidate/ICandidateGraphic.h"
#include "game/shell/ShellRootWindow.h"

namespace roads {

namespace {

// Bounds are boxes around a figure's parts, wider than what is drawn: a sliver of shared edge is
// no overlap a player sees.
constexpr float kSlack = 2.0f;

// A figure's screen rectangle in pixels, already cut to its view. The two flags are taken before
// the cutting, because the cut rectangle no longer shows what stuck out.
struct Figure {
    std::string name;
    float left, top, right, bottom;
    bool headCut;   // the figure's top lies above its view's
    bool sideCut;   // the figure stands across its view's left or right edge
};

std::string Describe(const Figure& f)
{
    // A long name is cut off by the buffer size, and coordinates lose their fraction: 12.9 is
    // printed as 12.
    char text[160];
    std::snprintf(text, sizeof text, "%s (%d,%d)-(%d,%d)", f.name.c_str(), int(f.left), int(f.top), int(f.right),
                  int(f.bottom));
    return text;
}

// The figure's bounds on screen, cut to the view; false when it lies behind the camera or
// outside the view.
bool Project(ISceneNode* node, CCamera* camera, const D3DVIEWPORT9& view, Figure& out)
{
    CBoundBox box;
    if (!node->GetBounds(&box) || box.IsEmpty()) return false;
    D3DXMATRIX world, viewMatrix;
    node->GetWorldTransform(&world);
    camera->GetViewMatrix(&viewMatrix);
    const D3DXVECTOR3 lo = box.GetMin(), hi = box.GetMax();
    // Starts inside out, so that the first projected corner sets all four sides.
    out.left = out.top = 1e9f;
    out.right = out.bottom = -1e9f;
    // The three low bits of the counter choose the low or high end of x, y and z: corner 5 (binary
    // 101) is high x, low y, high z. Eight corners are needed because a rotated box can have its
    // screen extremes at any of them.
    for (int corner = 0; corner < 8; ++corner) {
        const D3DXVECTOR3 local((corner & 1) ? hi.x : lo.x, (corner & 2) ? hi.y : lo.y, (corner & 4) ? hi.z : lo.z);
        D3DXVECTOR3 p, eye;
        D3DXVec3TransformCoord(&p, &local, &world);
        D3DXVec3TransformCoord(&eye, &p, &viewMatrix);
        // One corner at or behind the eye's plane drops the whole figure, since such a point has
        // no usable screen position.
        if (eye.z <= 0.0f) return false;
        D3DXVECTOR2 screen;
        camera->ProjectToScreen(&screen, p);
        out.left = std::min(out.left, screen.x);
        out.right = std::max(out.right, screen.x);
        out.top = std::min(out.top, screen.y);
        out.bottom = std::max(out.bottom, screen.y);
    }
    // Must run before the sides are clamped below. With a view starting at x = 100, a figure from
    // 90 to 150 is cut (90 < 98), one from 99 to 150 is within the slack, and one from 20 to 80
    // lies wholly outside and isn't cut.
    out.sideCut = (out.left < float(view.X) - kSlack && out.right > float(view.X)) ||
                  (out.right > float(view.X + view.Width) + kSlack && out.left < float(view.X + view.Width));
    out.left = std::max(out.left, float(view.X));
    out.headCut = out.top < float(view.Y) - kSlack && out.bottom > float(view.Y);
    out.top = std::max(out.top, float(view.Y));
    out.right = std::min(out.right, float(view.X + view.Width));
    out.bottom = std::min(out.bottom, float(view.Y + view.Height));
    // A figure wholly outside the view has an empty or reversed rectangle after clamping and is
    // rejected here.
    return out.right > out.left && out.bottom > out.top;
}

// Walks the scene depth first. A hidden node takes its whole subtree out of the check.
void CollectFigures(ISceneNode* node, CCamera* camera, const D3DVIEWPORT9& view, std::vector<Figure>& figures)
{
    if (!node || node->IsHidden()) return;
    ICandidateGraphic* graphic = nullptr;
    if (node->QueryInterface(IID_ICandidateGraphic, reinterpret_cast<void**>(&graphic)) && graphic) {
        // The interface is asked for only to recognise a figure, so its reference is given back at
        // once.
        graphic->Release();
        Figure figure{node->GetName() ? node->GetName() : "(unnamed)", 0, 0, 0, 0, false, false};
        if (Project(node, camera, view, figure)) figures.push_back(figure);
        // Stops at the figure even when it didn't project: its children are its own parts, already
        // covered by its bounds, and would otherwise be able to count as figures overlapping it.
        return;
    }
    for (uint32_t i = 0; i < node->GetChildCount(); ++i) CollectFigures(node->GetChild(i), camera, view, figures);
}

// Collects a window before its children and goes on below a view, so nested views are found too.
// Views without a scene or camera are left out, which lets ForEachView use both unchecked.
void CollectViews(MWin* window, std::vector<CModelViewWindow*>& views)
{
    if (!window || window->IsHiddenInTree()) return;
    if (auto* view = dynamic_cast<CModelViewWindow*>(window); view && view->GetScene() && view->GetCamera())
        views.push_back(view);
    for (unsigned i = 0; i < window->GetChildCount(); ++i) CollectViews(window->GetChild(i), views);
}

// Calls each(screen, view, figures) once per view, also when the view shows no figure. The list
// lives only for that call.
template <typename Each>
void ForEachView(Each each)
{
    MWin* root = MWin::GetRootWindow();
    if (!root) return;
    for (unsigned i = 0; i < root->GetChildCount(); ++i) {
        MWin* screen = root->GetChild(i);
        // The root's direct children count as screens. The splash window is passed over by name.
        if (!screen || screen->IsHiddenInTree() || std::string(screen->GetName()) == kSplashWindowName) continue;
        std::vector<CModelViewWindow*> views;
        CollectViews(screen, views);
        for (CModelViewWindow* view : views) {
            std::vector<Figure> figures;
            D3DVIEWPORT9 port{};
            view->GetCamera()->GetViewport(&port);
            CollectFigures(view->GetScene()->GetRootNode(), view->GetCamera(), port, figures);
            each(screen, view, figures);
        }
    }
}

}  // namespace

std::vector<std::string> FigureOverlapCheck::Check(const std::string& step)
{
    std::vector<std::string> faults;
    ForEachView([&](MWin* screen, CModelViewWindow* view, const std::vector<Figure>& figures) {
        for (const Figure& figure : figures)
            if (figure.headCut)
                faults.push_back(step + ": screen " + screen->GetName() + ", view " + view->GetName() + ": figure " +
                                 Describe(figure) + " has its head cut by the view's top edge");
        // Starting j after i reports a pair once and spares a figure from being compared with
        // itself.
        for (size_t i = 0; i < figures.size(); ++i)
            for (size_t j = i + 1; j < figures.size(); ++j) {
                const Figure& a = figures[i];
                const Figure& b = figures[j];
                // Both the shared width and the shared height must exceed the slack. Spans 100-200
                // and 199-300 share 1 pixel and pass; with the second starting at 190 they share
                // 10 and fail if the heights overlap as well.
                if (std::min(a.right, b.right) - std::max(a.left, b.left) > kSlack &&
                    std::min(a.bottom, b.bottom) - std::max(a.top, b.top) > kSlack)
                    faults.push_back(step + ": screen " + screen->GetName() + ", view " + view->GetName() +
                                     ": figure " + Describe(a) + " overlaps figure " + Describe(b));
            }
    });
    return faults;
}

std::vector<std::string> FigureOverlapCheck::SideCuts(const std::string& step)
{
    std::vector<std::string> faults;
    ForEachView([&](MWin* screen, CModelViewWindow* view, const std::vector<Figure>& figures) {
        for (const Figure& figure : figures)
            if (figure.sideCut)
                faults.push_back(step + ": screen " + screen->GetName() + ", view " + view->GetName() + ": figure " +
                                 Describe(figure) + " is cut by the view's side edge");
    });
    return faults;
}

std::vector<std::string> FigureOverlapCheck::PartlyUnder(const std::string& step, const int panel[4],
                                                        const std::string& what)
{
    std::vector<std::string> faults;
    const float left = float(panel[0]), top = float(panel[1]), right = float(panel[2]), bottom = float(panel[3]);
    ForEachView([&](MWin* screen, CModelViewWindow* view, const std::vector<Figure>& figures) {
        for (const Figure& f : figures) {
            // With a panel from x = 0 to 400, a figure at 380-450 shares 20 pixels and reaches
            // past 402, so it is partly under, given enough shared height. One at 399-450 shares
            // only 1 and counts as clear; one at 300-401 counts as inside across.
            const bool touches = std::min(f.right, right) - std::max(f.left, left) > kSlack &&
                                 std::min(f.bottom, bottom) - std::max(f.top, top) > kSlack;
            const bool inside = f.left >= left - kSlack && f.right <= right + kSlack && f.top >= top - kSlack &&
                                f.bottom <= bottom + kSlack;
            if (touches && !inside)
                faults.push_back(step + ": screen " + screen->GetName() + ", view " + view->GetName() + ": figure " +
                                 Describe(f) + " stands partly under " + what);
        }
    });
    return faults;
}

// Check also returns no faults when no figure is shown at all; this count tells the two cases
// apart. A figure shown in two views counts twice.
int FigureOverlapCheck::ShownFigures()
{
    int count = 0;
    ForEachView([&](MWin*, CModelViewWindow*, const std::vector<Figure>& figures) { count += int(figures.size()); });
    return count;
}

}  // namespace roads
