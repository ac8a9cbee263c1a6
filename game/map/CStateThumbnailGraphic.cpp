// A state preview drawn into its own viewport.
#include "game/map/CStateThumbnailGraphic.h"

#include <cmath>

#include "engine/render/CDrawManager.h"
#include "engine/render/CRenderStateManager.h"
#include "engine/scene/CCamera.h"
#include "game/map/CBXEffectManager.h"
#include "game/map/IStateMeshGraphic.h"
#include "game/map/MapDrawing.h"

namespace {

// Renders one source node as a small picture inside a larger frame. Render switches to its own
// viewport, clears it, lets SetupCamera place camera and source, draws the source's parts and puts
// the previous viewport back. The camera distance is found anew on each such render by projecting
// the source's box at trial distances. Both the fitting and the drawing treat the box centre as
// the origin, so SourceBox and the world translation must stay in step.
const D3DXVECTOR3 kFarPoint(-2.5f, -35.0f, -37.0f);
const D3DXVECTOR3 kNearPoint(1.8f, 0.0f, 9.0f);
// At this distance PlaceCamera's look-at point reaches kNearPoint; the fitting search goes no
// further.
constexpr float kSearchEnd = 105.0f;

} // namespace

CStateThumbnailGraphic::CStateThumbnailGraphic() : m_camera(new CBXCamera)
{
    SetName("StateThumbnailGraphic");
    m_camera->SetOrthographic(false);
    // A 45 degree field of view with a square picture, matching the default 128 by 128 viewport.
    m_camera->SetPerspective(0.7853982f, 1.0f, 2.0f, 200.0f);
}

CStateThumbnailGraphic::~CStateThumbnailGraphic()
{
    delete m_camera;
    if (m_source) m_source->Release();
}

bool CStateThumbnailGraphic::QueryInterface(REFIID id, void** out)
{
    if (out && id == IID_IStateThumbnailGraphic) {
        *out = static_cast<IStateThumbnailGraphic*>(this);
        AddRef();
        return true;
    }
    return CSceneNode::QueryInterface(id, out);
}

void CStateThumbnailGraphic::SetSource(ISceneNode* source)
{
    if (m_source) m_source->Release();
    m_source = source;
}

// Prefers the mesh graphic's own box and falls back to the node's bounds. The corners come back
// relative to the centre: x from 2 to 6 gives centre 4, minimum -2 and maximum 2. Without a source
// the outputs are left untouched.
bool CStateThumbnailGraphic::SourceBox(D3DXVECTOR3* centre, D3DXVECTOR3* minimum, D3DXVECTOR3* maximum)
{
    if (!m_source) return false;
    CBoundBox box;
    IStateMeshGraphic* mesh = nullptr;
    if (m_source->QueryInterface(IID_IStateMeshGraphic, reinterpret_cast<void**>(&mesh)) && mesh) {
        mesh->GetBoundBox(&box);
        mesh->Release();
    } else {
        m_source->GetBounds(&box);
    }
    const D3DXVECTOR3 c = (box.GetMin() + box.GetMax()) * 0.5f;
    if (centre) *centre = c;
    if (minimum) *minimum = box.GetMin() - c;
    if (maximum) *maximum = box.GetMax() - c;
    return true;
}

D3DXMATRIX CStateThumbnailGraphic::PlaceCamera(float distance)
{
    // Runs from 0 at distance 10 to 1 at 105, sliding the look-at point from the origin to
    // kNearPoint. At 57.5 it is 0.5, so the camera looks at (0.9, 0, 4.5) from 57.5 units away
    // along a fixed direction.
    const float t = (distance - 10.0f) / 95.0f;
    const D3DXVECTOR3 lookAt = kNearPoint * t;
    D3DXVECTOR3 direction = kFarPoint - kNearPoint;
    D3DXVec3Normalize(&direction, &direction);
    m_camera->SetView(lookAt + direction * distance, lookAt, D3DXVECTOR3(0.0f, 0.0f, -1.0f));
    D3DXMATRIX view, projection, both;
    m_camera->GetViewMatrix(&view);
    m_camera->GetProjectionMatrix(&projection);
    D3DXMatrixMultiply(&both, &view, &projection);
    return both;
}

// Steps outward from low by 5 until the watched edge of the projected box lies within the picture,
// then interpolates between the last two trials. Each trial moves the camera, so the caller must
// place it again at the returned distance. Without a source the result is low.
float CStateThumbnailGraphic::FitDistance(float low, float high)
{
    D3DXVECTOR3 minimum, maximum;
    if (!SourceBox(nullptr, &minimum, &maximum)) return low;
    // Over the corners' x/w and y/w: the least x, greatest y, greatest x and least y.
    auto project = [&](float distance, float rect[4]) {
        const D3DXMATRIX m = PlaceCamera(distance);
        rect[0] = rect[3] = 1e30f;
        rect[1] = rect[2] = -1e30f;
        for (int i = 0; i < 8; ++i) {
            // The three low bits of i choose minimum or maximum for x, y and z, which gives the
            // eight corners.
            const D3DXVECTOR4 corner((i & 1) ? maximum.x : minimum.x, (i & 2) ? maximum.y : minimum.y,
                                     (i & 4) ? maximum.z : minimum.z, 1.0f);
            D3DXVECTOR4 p;
            D3DXVec4Transform(&p, &corner, &m);
            // A corner this close to the camera's plane would make the division below blow up.
            if (std::fabs(p.w) < 1e-6f) continue;
            const float x = p.x / p.w, y = p.y / p.w;
            rect[0] = std::fmin(rect[0], x);
            rect[1] = std::fmax(rect[1], y);
            rect[2] = std::fmax(rect[2], x);
            rect[3] = std::fmin(rect[3], y);
        }
    };
    float rect[4];
    project(high, rect);
    // The larger extent at the high distance decides which edge is watched: the bottom one if the
    // box is at least as tall as wide, otherwise the left one.
    const bool taller = rect[1] - rect[3] >= rect[2] - rect[0];
    auto probe = [&](float distance) {
        project(distance, rect);
        return taller ? rect[3] : rect[0];
    };
    float previousDistance = low, previousValue = probe(low);
    float foundDistance = low, foundValue = 0.0f;
    for (float d = low; d <= kSearchEnd; d += 5.0f) {
        const float value = probe(d);
        if (std::fabs(value) <= 1.0f) {
            foundDistance = d;
            foundValue = value;
            break;
        }
        previousDistance = d;
        previousValue = value;
    }
    float s = 0.0f;
    if (std::fabs(foundValue - previousValue) > 0.00001f) {
        // Solves for the edge touching -1, the picture's border. With -1.3 at distance 30 and -0.9
        // at 35, s is 0.3 / 0.4 = 0.75 and the result 33.75. If low itself fits, both values are
        // equal and s stays 0.
        s = (-1.0f - previousValue) / (foundValue - previousValue);
        if (s < 0.0f) s = 0.0f;
    }
    // No distance fits at all: the nearest one keeps the state in view as far as it can be.
    const float result = previousDistance + (foundDistance - previousDistance) * s;
    return std::isfinite(result) ? result : low;
}

void CStateThumbnailGraphic::SetupCamera()
{
    const float distance = FitDistance(10.0f, kSearchEnd);
    // The search left the camera at its last trial distance.
    PlaceCamera(distance);
    CRenderStateManager* states = GetRenderStateManager();
    if (states) {
        D3DXMATRIX view, projection;
        m_camera->GetViewMatrix(&view);
        m_camera->GetProjectionMatrix(&projection);
        states->SetViewProjection(&view, &projection);
        mapdraw::SetViewProjection(*states->GetViewProjection());
    }
    D3DXVECTOR3 centre;
    SourceBox(&centre, nullptr, nullptr);
    D3DXMATRIX world;
    // Moves the box centre to the origin, where FitDistance measured the box.
    D3DXMatrixTranslation(&world, -centre.x, -centre.y, -centre.z);
    mapdraw::SetWorld(world);
    m_source->SetLocalTransform(&world);
}

void CStateThumbnailGraphic::DrawSource(CScene* scene)
{
    IStateMeshGraphic* mesh = nullptr;
    if (!m_source->QueryInterface(IID_IStateMeshGraphic, reinterpret_cast<void**>(&mesh)) || !mesh) return;
    // Remembered so that the preview can hide the extension and put the mesh's own setting back
    // afterwards.
    const int32_t show = mesh->GetShowExtension();
    mesh->SetShowExtension(0);
    mesh->BeginDraw(scene);
    mapdraw::SetTexture(nullptr);
    mapdraw::SetColorize(1.0f, 1.0f, 1.0f, 1.0f);
    mapdraw::BeginTechnique(CBXEffectManager::kUnlit);
    mesh->DrawTop(scene, 0);
    // The colour is set before each part, white top, grey walls and black border, and the draws
    // get 0 for setColour.
    mapdraw::SetColorize(0.5f, 0.5f, 0.5f, 1.0f);
    mesh->DrawWalls(scene, 0, 0);
    mapdraw::SetColorize(0.0f, 0.0f, 0.0f, 1.0f);
    mesh->DrawBorder(scene, 0);
    mapdraw::EndTechnique();
    mesh->EndDraw(scene);
    mesh->SetShowExtension(show);
    mesh->Release();
}

HRESULT CStateThumbnailGraphic::Render(CScene* scene)
{
    CDrawManager* manager = GetDrawManager();
    if (m_source && manager && mapdraw::EffectReady()) {
        D3DVIEWPORT9 saved{};
        manager->GetViewport(&saved);
        manager->SetViewport(&m_viewport);
        // Must follow SetViewport, since a Direct3D clear without rectangles covers the current
        // viewport.
        manager->Clear(m_clear[0], m_clear[1], m_clear[2], m_clear[3], m_viewport.MaxZ, 0, true, true, false);
        SetupCamera();
        DrawSource(scene);
        manager->SetViewport(&saved);
    }
    return CSceneNode::Render(scene);
}
