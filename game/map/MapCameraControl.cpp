// The campaign map's camera moves.
#include "game/map/MapCameraControl.h"

#include <algorithm>
#include <cmath>

#include "engine/scene/CCamera.h"
#include "engine/scene/WidenedFieldOfView.h"

using namespace mapcamera;

// Sets up the campaign map's camera and turns wheel and drag input into changes of its focus,
// distance and rotation. The functions here store nothing: what lasts between calls lives in the
// camera passed in, and a null camera is ignored. Wheel zooms and pan drags end in MapZoomNow and
// MapPanNow, while the yaw easing and the view reset move only a fraction of the way, so they must
// be called repeatedly. The lens functions touch no camera; they work out a zoom and shift from
// projected points.
float MapFieldOfView(float aspect)
{
    return WidenedFieldOfView(kFieldOfView, aspect, 16.0f / 10.0f);
}

MapLens FitMapLens(const std::vector<D3DXVECTOR2>& points, const D3DVIEWPORT9& viewport, const RECT& left,
                   const RECT& right)
{
    const float width = static_cast<float>(viewport.Width), height = static_cast<float>(viewport.Height);
    // A viewport without area gets the plain lens; the bounds below divide by its width.
    if (!(width > 0.0f) || !(height > 0.0f)) return {};
    const float cx = static_cast<float>(viewport.X) + 0.5f * width, cy = static_cast<float>(viewport.Y) + 0.5f * height;
    const auto inRows = [](const RECT& panel, float y) {
        return panel.right > panel.left && y >= static_cast<float>(panel.top) && y < static_cast<float>(panel.bottom);
    };
    // A point at x moves to cx + zoom * (x - cx) + shift * width / 2: at each zoom the panels
    // bound the shift from below (left) and above (right).
    const auto bounds = [&](float zoom, float clearance, float& low, float& high) {
        low = -1e9f, high = 1e9f;
        for (const D3DXVECTOR2& p : points) {
            // The zoom also moves points up or down, so a point can enter or leave a panel's rows.
            // The bounds are therefore worked out afresh for each zoom.
            const float x = zoom * (p.x - cx), y = cy + zoom * (p.y - cy);
            // With a 1000 pixel wide view centred at 500, a left panel ending at 200 and a point
            // at 150, zoom 1 without clearance gives low = (200 - 500 + 350) * 2 / 1000 = 0.1, a
            // shift of 50 pixels.
            if (inRows(left, y))
                low = std::max(low, (static_cast<float>(left.right) + clearance - cx - x) * 2.0f / width);
            if (inRows(right, y))
                high = std::min(high, (static_cast<float>(right.left) - clearance - cx - x) * 2.0f / width);
        }
    };
    MapLens lens;
    float low, high;
    // The first test leaves the clearance out: points near a panel but not under it do not bring
    // on a lens.
    bounds(1.0f, 0.0f, low, high);
    if (low <= 0.0f && 0.0f <= high) return lens;
    constexpr float kStep = 0.005f;
    // The half step of slack keeps rounding in the repeated subtraction from dropping the last
    // zoom, 0.5.
    for (float zoom = 1.0f; zoom >= kMapLensMinZoom - 0.5f * kStep; zoom -= kStep) {
        bounds(zoom, kMapLensClearance, low, high);
        lens.zoom = zoom;
        // Takes the shift nearest 0 within the bounds: 0.1 to 0.4 gives 0.1, -0.3 to -0.1 gives
        // -0.1. If even the least zoom leaves low above high, the result is low, so the left
        // panel's bound wins.
        lens.shift = std::min(std::max(0.0f, low), std::max(low, high));
        if (low <= high) break;
    }
    return lens;
}

float MapLensFieldOfView(float fieldOfView, float zoom)
{
    if (!(zoom > 0.0f) || zoom == 1.0f) return fieldOfView;
    // Picture size goes with the inverse tangent of half the angle, so the tangent is scaled, not
    // the angle: 45 degrees at zoom 0.5 becomes about 79.3, not 90.
    return 2.0f * std::atan(std::tan(0.5f * fieldOfView) / zoom);
}

void ConfigureMapCamera(CCamera* camera, bool iconOnly)
{
    if (!camera) return;
    camera->ResetRotation();
    camera->SetYUp(false);
    camera->SetOrthographic(false);
    camera->SetDistanceLimits(kMinDistance, iconOnly ? kIconOnlyMaxDistance : kMaxDistance);
    camera->SetDistance(iconOnly ? kIconOnlyDistance : kDistance, true);
    camera->SetSmoothing(true, kSmoothing);
    camera->SetFieldOfView(MapFieldOfView(camera->GetAspectRatio()));
    camera->SetFocus(D3DXVECTOR2(kTargetX, kTargetY));
    // This is the wide pitch range in both modes; ApplyMapPitchLimits narrows it for icon-only
    // mode.
    camera->SetPitchLimits(kMinPitch, kMaxPitch);
    camera->SetRotation(kPitch, kYaw);
}

void ApplyMapPitchLimits(CCamera* camera, bool iconOnly)
{
    if (camera) camera->SetPitchLimits(iconOnly ? kMaxPitch : kMinPitch, kMaxPitch);
}

float MapWheelZoomChange(float zoomFraction, int32_t delta)
{
    // Steps shrink as the fraction grows: at 0, s is 3 and the step 24, giving +60 out or -30 in;
    // at 1, s is 0.5 and the step about 4.24, giving +10.6 or -5.3. Only the sign of delta counts,
    // not its size.
    const float s = (1.0f - zoomFraction) * 2.5f + 0.5f;
    const float step = std::pow(2.0f, s) * 3.0f;
    return delta < 0 ? step * 2.5f : step * -1.25f;
}

void MapPanNow(CCamera* camera, float dx, float dy)
{
    if (!camera) return;
    camera->SetFocus(D3DXVECTOR2(camera->GetFocusX() + dx, camera->GetFocusY() + dy));
}

void MapZoomNow(CCamera* camera, float change)
{
    if (camera) camera->SetDistance(camera->GetDistance() + change, true);
}

void MapWheelZoom(CBXCamera* camera, int32_t delta, bool zoomToCursor, POINT mouse)
{
    // A zero delta must stop here, since MapWheelZoomChange would treat it as zooming in.
    if (!camera || delta == 0) return;
    const float change = MapWheelZoomChange(camera->GetZoomFraction(), delta);
    const float distance = camera->GetDistance();
    // The change is negative when zooming in. The point is picked before the zoom is applied, so
    // it belongs to the view the mouse was over.
    if (zoomToCursor && delta > 0 && camera->GetMinDistance() < distance + change) {
        D3DXVECTOR2 point;
        if (SUCCEEDED(camera->PickPointOnPlane(mouse, &point, kMapPlane)))
            camera->AddPan(D3DXVECTOR2((point.x - camera->GetFocusX()) * 0.2f, (point.y - camera->GetFocusY()) * 0.2f),
                           false);
    }
    MapZoomNow(camera, change);
}

bool MapPanDrag(CBXCamera* camera, POINT last, POINT now)
{
    if (!camera) return false;
    D3DXVECTOR2 before, after;
    if (FAILED(camera->PickPointOnPlane(last, &before, kMapPlane)) ||
        FAILED(camera->PickPointOnPlane(now, &after, kMapPlane)))
        return false;
    // The focus moves against the drag: if the picked x goes from 10 to 12, the focus moves by -2.
    MapPanNow(camera, before.x - after.x, before.y - after.y);
    return true;
}

void MapRotateDrag(CCamera* camera, POINT last, POINT now)
{
    if (!camera) return;
    // A drag of 400 pixels turns the camera by one radian.
    camera->AddRotation(static_cast<float>(now.y - last.y) * kDragRadiansPerPixel,
                        static_cast<float>(last.x - now.x) * kDragRadiansPerPixel, false);
}

void ClampCameraTarget(CCamera* camera, float minX, float minY, float maxX, float maxY)
{
    if (!camera) return;
    // The upper bound is applied last, so it wins if the limits are crossed.
    const float x = std::min(std::max(camera->GetFocusX(), minX), maxX);
    const float y = std::min(std::max(camera->GetFocusY(), minY), maxY);
    if (x != camera->GetFocusX() || y != camera->GetFocusY()) camera->SetFocus(D3DXVECTOR2(x, y));
}

void EaseYawToDefault(CCamera* camera)
{
    if (!camera) return;
    const float yaw = camera->GetYaw();
    // Each call covers a tenth of what remains: an offset of 1.0 becomes 0.9, then 0.81.
    camera->SetRotation(camera->GetPitch(), yaw + (kYaw - yaw) * 0.1f);
}

bool StepResetView(CCamera* camera)
{
    // Without a camera the reset counts as finished, so the caller does not keep asking.
    if (!camera) return true;
    const float tx = camera->GetFocusX(), ty = camera->GetFocusY();
    const float pitch = camera->GetPitch(), yaw = camera->GetYaw(), distance = camera->GetDistance();
    // Steps proportional to the gap never land exactly on the goal, so arrival needs a tolerance.
    auto near = [](float a, float b) { return std::fabs(a - b) < 0.1f; };
    if (near(tx, kTargetX) && near(ty, kTargetY) && near(pitch, kPitch) && near(yaw, kYaw) && distance > kDistance - 0.1f &&
        distance < kDistance + 0.1f)
        return true;
    auto toward = [](float value, float goal) { return value + (goal - value) * 0.075f; };
    camera->SetFocus(D3DXVECTOR2(toward(tx, kTargetX), toward(ty, kTargetY)));
    // From distance 225 the gap is 54.66, so one step goes to about 220.9.
    camera->SetDistance(toward(distance, kDistance), false);
    camera->SetRotation(toward(pitch, kPitch), toward(yaw, kYaw));
    return false;
}
