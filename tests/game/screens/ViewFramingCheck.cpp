/*
 * Waits until a scene view holds both a state and a named model, then checks how they appear on
 * screen and how they sit on each other. The loaded nodes supply two boxes in scene space; the
 * camera projects their corners, and the result is compared with its viewport. The height check
 * afterwards uses the same boxes without the camera. Failures carry the caller's step text, so one
 * helper can serve many places.
 */
#include "tests/game/screens/ViewFramingCheck.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>

#include "engine/scene/CBoundBox.h"
#include "engine/scene/CCamera.h"
#include "engine/scene/CScene.h"
#include "engine/scene/ISceneNode.h"
#include "engine/ui/CSceneViewWindow.h"
#include "game/map/CStateRenderNode.h"
#include "tests/game/screens/ProgramDriver.h"

void ExpectStateModelFramed(roads::ProgramDriver& driver, CSceneViewWindow* view, const std::string& modelName,
                            const std::string& step)
{
    ASSERT_TRUE(view && view->GetCamera() && view->GetScene()) << step;
    CCamera* camera = view->GetCamera();
    CBoundBox state, building;
    // Runs repeatedly while waiting and looks at the whole scene each time, as nodes may appear
    // late. Both flags start false on every try, so the boxes count only when one pass finds both.
    const auto found = [&] {
        ISceneNode* root = view->GetScene()->GetRootNode();
        bool haveState = false, haveBuilding = false;
        for (uint32_t i = 0; root && i < root->GetChildCount(); ++i) {
            ISceneNode* node = root->GetChild(i);
            if (auto* slab = dynamic_cast<CStateRenderNode*>(node)) {
                haveState = slab->GetPlacedBounds(&state);
            } else if (node && node->GetName() && std::string(node->GetName()).rfind(modelName, 0) == 0 &&
                       node->GetBounds(&building) && !building.IsEmpty()) {
                // The node's bounds are in its own space. It is a direct child of the root, so its
                // local transform alone moves them to where the state's placed bounds already are.
                D3DXMATRIX local;
                node->GetLocalTransform(&local);
                building.Transform(&local);
                haveBuilding = true;
            }
        }
        return haveState && haveBuilding;
    };
    ASSERT_TRUE(driver.WaitFor(found, 120)) << step << ": the view shows no state or no " << modelName;
    driver.Frame();
    D3DVIEWPORT9 port{};
    camera->GetViewport(&port);
    for (const auto& [name, box] : {std::pair<const char*, const CBoundBox&>{"state", state}, {"building", building}}) {
        D3DXVECTOR3 corners[8];
        box.GetCorners(corners);
        // The limits start inside out, so the first projected corner replaces all four.
        float left = 1e9f, top = 1e9f, right = -1e9f, bottom = -1e9f;
        for (const D3DXVECTOR3& c : corners) {
            D3DXVECTOR2 p;
            camera->ProjectToScreen(&p, c);
            left = std::min(left, p.x), right = std::max(right, p.x), top = std::min(top, p.y), bottom = std::max(bottom, p.y);
        }
        EXPECT_TRUE(left >= float(port.X) && top >= float(port.Y) && right <= float(port.X + port.Width) &&
                    bottom <= float(port.Y + port.Height))
            << step << ": the " << name << " (" << int(left) << "," << int(top) << ")-(" << int(right) << ","
            << int(bottom) << ") leaves the view (" << port.X << "," << port.Y << ")-(" << port.X + port.Width
            << "," << port.Y + port.Height << ")";
    }
    // The tolerance works both ways: with the surface at 2.0, a foot at 1.6 or 2.4 passes, and one
    // at 1.4 or 2.6 fails.
    const float surface = state.GetMax().y, foot = building.GetMin().y;
    EXPECT_NEAR(foot, surface, 0.5f) << step << ": the building's foot (y " << foot << ") is not on the state's top (y "
                                     << surface << "); it reaches up to y " << building.GetMax().y;
}
