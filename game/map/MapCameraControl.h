// How the campaign map's camera is set up and moved: the default view, the wheel, drags, keys
// and edge scrolling, and the per-frame corrections (target clamp, yaw snap-back, the animated
// reset to the default view). The map display calls these with its camera on the main thread.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

class CBXCamera;
class CCamera;

namespace mapcamera {
constexpr float kTargetX = 0.0f;
constexpr float kTargetY = -28.0f;
constexpr float kPitch = 1.102f;
constexpr float kYaw = 4.6999f;
constexpr float kDistance = 170.34f;
constexpr float kIconOnlyDistance = 200.34f;
constexpr float kMinDistance = 35.0f;
constexpr float kMaxDistance = 225.0f;
constexpr float kIconOnlyMaxDistance = 300.0f;
constexpr float kMinPitch = 0.2617994f;
constexpr float kMaxPitch = 1.5707964f;
constexpr float kFieldOfView = 0.7853982f;
constexpr float kSmoothing = 0.25f;
constexpr float kNearPlane = 10.0f;
constexpr float kFarPlane = 375.0f;
// The plane the map's state tops lie in (picking and dragging hold to it).
constexpr float kMapPlane = -1.5f;
constexpr float kDragRadiansPerPixel = 0.0025f;
} // namespace mapcamera

// The vertical field of view for a viewport of the aspect (width / height): displays narrower than
// 16:10 see the width a 16:10 display sees, so a 4:3 display shows both coasts; wider ones keep
// kFieldOfView.
float MapFieldOfView(float aspect);

// How the map's picture is fitted between the panels a screen lays over it: a zoom of the picture
// about the view's centre (below 1 the view sees more) and a sideways shift in the view's
// half-widths, both of the lens alone, so the camera's place, angles and distance stay.
struct MapLens {
    float zoom = 1.0f;
    float shift = 0.0f;
};

// How far (pixels) a state's centre keeps from a side panel's inner edge once the lens is fitted.
constexpr float kMapLensClearance = 32.0f;
// The least zoom a fit goes down to.
constexpr float kMapLensMinZoom = 0.5f;

// The lens that keeps the points (screen pixels, as the camera projects them without a lens)
// clear of the two side panels (screen rectangles; an empty one asks for nothing). Where no
// point lies under a panel the lens stays plain (zoom 1, shift 0). Otherwise a point in the rows
// of the left panel stands kMapLensClearance right of it once the lens is applied, one in the
// rows of the right panel as far left of it: the least zoom-out that allows it, then the least
// shift.
MapLens FitMapLens(const std::vector<D3DXVECTOR2>& points, const D3DVIEWPORT9& viewport, const RECT& left,
                   const RECT& right);
// The vertical field of view that shows the picture of fieldOfView scaled by the zoom.
float MapLensFieldOfView(float fieldOfView, float zoom);

// The map display's camera settings, in order; icon-only mode sees from further away.
void ConfigureMapCamera(CCamera* camera, bool iconOnly);
// Seen straight from above in icon-only mode, else the map's pitch range.
void ApplyMapPitchLimits(CCamera* camera, bool iconOnly);

// The distance change of one wheel event at the zoom fraction: negative deltas zoom out.
float MapWheelZoomChange(float zoomFraction, int32_t delta);
// The wheel: the zoom applied at once; zooming in with zoom-to-cursor also moves the target a
// fifth of the way to the point under the mouse, unless the change would pass the minimum.
void MapWheelZoom(CBXCamera* camera, int32_t delta, bool zoomToCursor, POINT mouse);
// The map point under the mouse follows it (applied at once); false when a point misses the map
// plane.
bool MapPanDrag(CBXCamera* camera, POINT last, POINT now);
void MapRotateDrag(CCamera* camera, POINT last, POINT now);
// Target moves applied at once, and smoothed ones (the edge scrolling's and the cursor zoom's).
void MapPanNow(CCamera* camera, float dx, float dy);
void MapZoomNow(CCamera* camera, float change);

// Per frame.
void ClampCameraTarget(CCamera* camera, float minX, float minY, float maxX, float maxY);
void EaseYawToDefault(CCamera* camera);
// One step of the reset animation towards the default view; true once the view has arrived
// (the request then ends).
bool StepResetView(CCamera* camera);
