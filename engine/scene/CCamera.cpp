// Scene camera: orbit update, flights, picking, the render copy and the map camera.
#include "engine/scene/CCamera.h"

#include <cmath>

#include "engine/render/CDrawManager.h"
#include "engine/render/ResourceTasks.h"
#include "engine/scene/CCatmullRomSplineMotionPath.h"

namespace {

// Turns motion requests into view and projection matrices and uses them to map between screen and
// world. Requests change the shared state m_s under a lock; Update then applies pending motion,
// limits it, places the eye by orbit or by flight and rebuilds both matrices. Apply hands the
// matrices to the device as a task, and CopyToRenderCopy gives a second camera a snapshot for
// threaded drawing. CBXCamera builds on the same Update but sizes its orthographic view by zoom.
// Several methods call others that lock again, so the lock must be one that its owning thread can
// take repeatedly.
constexpr float kTwoPi = 6.2831855f;

D3DXVECTOR3 Normalised(const D3DXVECTOR3& v)
{
    D3DXVECTOR3 out;
    D3DXVec3Normalize(&out, &v);
    return out;
}

} // namespace

// ---- Construction ---------------------------------------------------------------------------

CCamera::CCamera(bool withRenderCopy)
{
    D3DXMatrixIdentity(&m_s.view);
    D3DXMatrixIdentity(&m_s.rotation);
    D3DXVec3Cross(&m_s.right, &m_s.viewDirection, &m_s.up);
    MakePerspective(m_s);
    // The copy is built without a copy of its own, which ends the recursion.
    if (withRenderCopy) m_renderCopy = new CCamera(false);
}

CCamera::~CCamera()
{
    ReleasePath();
    delete m_renderCopy;
}

// Takes ownership of the new copy and deletes the old one, so the current copy must not be passed
// in again.
void CCamera::SetRenderCopy(CCamera* copy)
{
    delete m_renderCopy;
    m_renderCopy = copy;
}

void CCamera::ReleasePath()
{
    if (m_s.path) m_s.path->Release();
    m_s.path = nullptr;
}

// ---- View and projection --------------------------------------------------------------------

void CCamera::SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up)
{
    Guard guard(Lock());
    m_s.eye = eye;
    // The offset moves only the target, so the camera turns while the eye stays in place.
    m_s.lookAt = lookAt + m_s.lookAtOffset;
    m_s.up = up;
    m_s.viewDirection = Normalised(m_s.lookAt - m_s.eye);
    D3DXVec3Cross(&m_s.right, &m_s.viewDirection, &m_s.up);
    D3DXMatrixLookAtLH(&m_s.view, &m_s.eye, &m_s.lookAt, &m_s.up);
    // The inverse of the view holds the camera's axes and position in world space; clearing the
    // last row's translation leaves the orientation alone.
    D3DXMatrixInverse(&m_s.rotation, nullptr, &m_s.view);
    m_s.rotation._41 = m_s.rotation._42 = m_s.rotation._43 = 0.0f;
}

void CCamera::SetPerspective(float fieldOfView, float aspect, float nearPlane, float farPlane)
{
    Guard guard(Lock());
    m_s.fieldOfView = fieldOfView;
    m_s.aspect = aspect;
    m_s.nearPlane = nearPlane;
    m_s.farPlane = farPlane;
    MakePerspective(m_s);
}

void CCamera::MakePerspective(State& s)
{
    D3DXMatrixPerspectiveFovLH(&s.projection, s.fieldOfView, s.aspect, s.nearPlane, s.farPlane);
    // x' = x * _11 + z * _31 over w = z: the shift adds to every point's horizontal position.
    s.projection._31 = s.lensShift;
}

// A shift of 0.1 moves the picture by 0.1 in the range -1 to 1, a twentieth of the viewport width.
// GetScreenRay subtracts it again when picking.
void CCamera::SetLensShift(float shift)
{
    Guard guard(Lock());
    m_s.lensShift = shift;
    // In orthographic mode the shift is only stored; it enters the matrix when a perspective is
    // next built.
    if (!m_s.orthographic) MakePerspective(m_s);
}

// Replaces the whole projection, so the lens shift has no part in it. The orthographic flag stays
// as it is, and an Update with that flag off builds the perspective again.
void CCamera::SetOrthographicProjection(float width, float height, float nearPlane, float farPlane)
{
    Guard guard(Lock());
    m_s.nearPlane = nearPlane;
    m_s.farPlane = farPlane;
    D3DXMatrixOrthoLH(&m_s.projection, width, height, nearPlane, farPlane);
}

void CCamera::SetFieldOfView(float fieldOfView)
{
    SetPerspective(fieldOfView, m_s.aspect, m_s.nearPlane, m_s.farPlane);
}

void CCamera::SetYUp(bool yUp)
{
    Guard guard(Lock());
    m_s.yUp = yUp;
}

// The pointer leads into the live state, so its contents change with the next Update.
const D3DXMATRIX* CCamera::GetMatrix(int32_t kind)
{
    if (kind == 2) return &m_s.view;
    if (kind == 3) return &m_s.projection;
    return nullptr;
}

// ---- Motion requests ------------------------------------------------------------------------

void CCamera::AddRotation(float pitch, float yaw, bool)
{
    Guard guard(Lock());
    // Requests add up until an Update applies them, so several between two frames all count.
    m_s.pendingPitch += pitch;
    m_s.pendingYaw += yaw;
}

void CCamera::SetRotation(float pitch, float yaw)
{
    // Sets the angles directly. Pending rotation is kept and still added later, and the pitch
    // limits are applied by the next Update.
    Guard guard(Lock());
    m_s.pitch = pitch;
    m_s.yaw = yaw;
}

void CCamera::ResetRotation() { SetRotation(1.5707964f, -1.5707964f); }

void CCamera::SetFocus(const D3DXVECTOR2& focus)
{
    Guard guard(Lock());
    m_s.focusX = focus.x;
    m_s.focusY = focus.y;
    // Rebuilds the matrices at once. With smoothing on, zero elapsed time applies no pending
    // motion; with smoothing off, all of it is applied here.
    Update(0.0f);
}

void CCamera::PanFocusTo(const D3DXVECTOR2& point)
{
    Guard guard(Lock());
    // Subtracting the old pending amount makes this a replacement, not an addition. With focus 10,
    // pending 4 and target 30, the sum is 4 + (30 - 10 - 4) = 20, exactly the way left to go.
    m_s.pendingPanX += point.x - m_s.focusX - m_s.pendingPanX;
    m_s.pendingPanY += point.y - m_s.focusY - m_s.pendingPanY;
    Update(0.0f);
}

void CCamera::AddPan(const D3DXVECTOR2& delta, bool update)
{
    Guard guard(Lock());
    m_s.pendingPanX += delta.x;
    m_s.pendingPanY += delta.y;
    if (update) Update(0.0f);
}

void CCamera::AddZoom(float delta, bool update)
{
    Guard guard(Lock());
    m_s.pendingZoom += delta;
    if (update) Update(0.0f);
}

void CCamera::SetDistance(float distance, bool update)
{
    Guard guard(Lock());
    // A zoom still pending would carry the camera away from the distance set here.
    m_s.pendingZoom = 0.0f;
    m_s.distance = distance;
    if (update) Update(0.0f);
}

void CCamera::SetViewport(const D3DVIEWPORT9& viewport)
{
    Guard guard(Lock());
    m_s.viewport = viewport;
    // The incoming depth range carries the near and far planes. The stored viewport gets 0 to 1
    // instead, the range that projecting and unprojecting work with.
    m_s.nearPlane = viewport.MinZ;
    m_s.farPlane = viewport.MaxZ;
    m_s.viewport.MinZ = 0.0f;
    m_s.viewport.MaxZ = 1.0f;
    // A viewport without area keeps the previous aspect, which avoids a division by zero.
    if (viewport.Width != 0 && viewport.Height != 0)
        m_s.aspect = static_cast<float>(viewport.Width) / static_cast<float>(viewport.Height);
}

void CCamera::SetOrthographic(bool orthographic)
{
    Guard guard(Lock());
    m_s.orthographic = orthographic;
    Update(0.0f);
}

void CCamera::SetDistanceLimits(float minimum, float maximum)
{
    Guard guard(Lock());
    m_s.minDistance = minimum;
    m_s.maxDistance = maximum;
    // A zoom of zero changes nothing itself, but its Update brings the current distance within the
    // new limits.
    AddZoom(0.0f, true);
}

float CCamera::GetZoomFraction()
{
    const float range = m_s.maxDistance - m_s.minDistance;
    // Equal limits would divide by zero and count as fully zoomed in. Otherwise limits 100 and 500
    // with distance 200 give 1 - 100 / 400 = 0.75.
    if (range == 0.0f) return 1.0f;
    return 1.0f - (m_s.distance - m_s.minDistance) / range;
}

void CCamera::SetPitchLimits(float minimum, float maximum)
{
    Guard guard(Lock());
    m_s.minPitch = minimum;
    m_s.maxPitch = maximum;
    AddRotation(0.0f, 0.0f, true);
}

void CCamera::SetPathMode(bool on)
{
    Guard guard(Lock());
    m_s.pathMode = on;
}

void CCamera::SetPathPose(const D3DXVECTOR3& position, const D3DXVECTOR3& direction)
{
    Guard guard(Lock());
    // A flight still running would overwrite the pose at the next Update.
    ReleasePath();
    m_s.pathPosition = position;
    m_s.pathDirection = direction;
    Update(0.0f);
}

void CCamera::GetPathPose(D3DXVECTOR3* position, D3DXVECTOR3* direction)
{
    if (position) *position = m_s.pathPosition;
    if (direction) *direction = m_s.pathDirection;
}

void CCamera::SetEye(float x, float y, float z)
{
    Guard guard(Lock());
    m_s.eye = D3DXVECTOR3(x, y, z);
}

void CCamera::SetLookAt(float x, float y, float z)
{
    Guard guard(Lock());
    m_s.lookAt = D3DXVECTOR3(x, y, z);
}

void CCamera::SetLookAtOffset(float x, float y, float z)
{
    Guard guard(Lock());
    // Takes effect the next time SetView runs.
    m_s.lookAtOffset = D3DXVECTOR3(x, y, z);
}

void CCamera::SetMotionPath(ICatmullRomSplineMotionPath* path)
{
    Guard guard(Lock());
    ReleasePath();
    // The caller's reference passes to the camera: none is added here, and ReleasePath gives it
    // up.
    m_s.path = path;
    m_s.pathTime = 0.0f;
    Update(0.0f);
}

void CCamera::SetSmoothing(bool enabled, float timeConstant)
{
    Guard guard(Lock());
    m_s.smoothing = enabled;
    // Update divides by this value, so zero and negative times are replaced.
    m_s.smoothingTime = timeConstant > 0.0f ? timeConstant : 0.1f;
}

void CCamera::ClearPendingMotion()
{
    Guard guard(Lock());
    m_s.pendingPanX = m_s.pendingPanY = m_s.pendingPitch = m_s.pendingYaw = m_s.pendingZoom = 0.0f;
}

// Smoothing takes a fraction of the rest at each step, so pending motion fades without quite
// reaching zero; the thresholds say what is small enough to count as still. Pan and zoom use the
// linear one, pitch and yaw the angular one.
bool CCamera::IsMoving(float linear, float angular)
{
    if (m_s.path && m_s.path->GetDuration() > m_s.pathTime) return true;
    if (std::fabs(m_s.pendingPanX) >= linear || std::fabs(m_s.pendingPanY) >= linear ||
        std::fabs(m_s.pendingZoom) >= linear)
        return true;
    return std::fabs(m_s.pendingPitch) >= angular || std::fabs(m_s.pendingYaw) >= angular;
}

// ---- Flights --------------------------------------------------------------------------------

void CCamera::FlyTo(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float duration, bool straight)
{
    // Only prepares the flight. Update moves the camera along it, and just while path mode is on.
    Guard guard(Lock());
    ReleasePath();
    const D3DXVECTOR3 p = m_s.pathPosition;
    // With no distance to cover, the new direction is taken at once and no path is made.
    if (std::fabs(position.x - p.x) <= 0.0001f && std::fabs(position.y - p.y) <= 0.0001f &&
        std::fabs(position.z - p.z) <= 0.0001f) {
        m_s.pathDirection = direction;
        return;
    }
    ICatmullRomSplineMotionPath* path = CreateCatmullRomSplineMotionPath();
    if (!path) return;
    path->SetBlendDirections(1);
    m_s.straightFlight = straight ? 1 : 0;
    const D3DXVECTOR3 r = m_s.pathDirection;
    // The outer keys lie 0.1 behind the start and 0.1 beyond the end along the view directions.
    // They shape the curve at its ends, and AdvanceFlight recovers both directions from them on a
    // straight flight.
    path->AddKey(p - r * 0.1f, 0.0f);
    path->AddKey(p, 0.0f);
    // Two extra keys make the curve leave and arrive along the view directions. From x = 0 to x =
    // 10, facing +x at both ends with unit directions, a is 1 and b is 9, so the keys fall at 3
    // and 7.
    if (!straight) {
        const D3DXVECTOR3 a = p + r;
        const D3DXVECTOR3 b = position - direction;
        path->AddKey(a + (b - a) * 0.25f, 0.25f * duration);
        path->AddKey(a + (b - a) * 0.75f, 0.75f * duration);
    }
    path->AddKey(position, duration);
    path->AddKey(position + direction * 0.1f, duration);
    m_s.path = path;
    m_s.pathTime = 0.0f;
    path->Evaluate(0.0f, &m_s.pathPosition, nullptr);
}

void CCamera::AdvanceFlight(float elapsed)
{
    if (m_s.path) m_s.pathTime += elapsed;
    // At time zero the present pose stands, so an Update without elapsed time right after FlyTo
    // does not disturb it.
    if (!m_s.path || !(m_s.pathTime > 0.0f)) return;
    ICatmullRomSplineMotionPath* path = m_s.path;
    const float duration = path->GetDuration();
    // A straight flight from FlyTo has exactly four keys: behind the start, the start, the end and
    // beyond the end.
    if (m_s.straightFlight) {
        D3DXVECTOR3 k[4];
        for (uint32_t i = 0; i < 4; ++i) {
            k[i] = D3DXVECTOR3(0.0f, 0.0f, 0.0f);
            path->GetKey(i, &k[i]);
        }
        // A flight without duration counts as finished, which also avoids dividing by zero.
        float v = duration > 0.0f ? m_s.pathTime / duration : 1.0f;
        if (v >= 1.0f) {
            v = 1.0f;
            // The keys were copied out above, so the path can go before the final pose is
            // computed.
            ReleasePath();
            m_s.pathTime = 0.0f;
        }
        const D3DXVECTOR3 d0 = Normalised(k[1] - k[0]);
        const D3DXVECTOR3 d1 = Normalised(k[3] - k[2]);
        m_s.pathPosition = k[1] + (k[2] - k[1]) * v;
        // Between two different directions the blend is shorter than a unit vector; SetView
        // normalises the view direction afterwards.
        m_s.pathDirection = d0 + (d1 - d0) * v;
        return;
    }
    if (duration <= m_s.pathTime) {
        // Evaluated at the duration itself, not at the time reached, so a long frame does not
        // overshoot the end.
        path->Evaluate(duration, &m_s.pathPosition, &m_s.pathDirection);
        ReleasePath();
        m_s.pathTime = 0.0f;
    } else {
        path->Evaluate(m_s.pathTime, &m_s.pathPosition, &m_s.pathDirection);
    }
}

// ---- Update ---------------------------------------------------------------------------------

void CCamera::Update(float elapsed)
{
    Guard guard(Lock());
    State& s = m_s;
    float zoomStep;
    if (!s.smoothing) {
        s.focusX += s.pendingPanX;
        s.focusY += s.pendingPanY;
        s.pitch += s.pendingPitch;
        s.yaw += s.pendingYaw;
        s.distance += s.pendingZoom;
        zoomStep = s.pendingZoom;
        s.pendingPanX = s.pendingPanY = s.pendingPitch = s.pendingYaw = s.pendingZoom = 0.0f;
    } else {
        // With 0.02 seconds elapsed and a time constant of 0.1, f is 0.2: a pending pan of 10
        // moves the focus by 2 and leaves 8, the next step moves 1.6. The cap at 1 keeps a long
        // frame from overshooting.
        float f = elapsed / s.smoothingTime;
        if (f > 1.0f) f = 1.0f;
        auto step = [f](float& target, float& pending) {
            const float part = f * pending;
            target += part;
            pending -= part;
            return part;
        };
        step(s.focusX, s.pendingPanX);
        step(s.focusY, s.pendingPanY);
        step(s.pitch, s.pendingPitch);
        step(s.yaw, s.pendingYaw);
        zoomStep = step(s.distance, s.pendingZoom);
    }

    if (s.pitch < s.minPitch) s.pitch = s.minPitch;
    if (s.pitch > s.maxPitch) s.pitch = s.maxPitch;
    // Yaw wraps where pitch stops at its limits. The reset yaw of -1.5707964 becomes 4.7123891,
    // the same heading; one turn at most is added or removed per call.
    if (s.yaw < 0.0f) s.yaw += kTwoPi;
    else if (s.yaw > kTwoPi) s.yaw -= kTwoPi;

    if (s.distance < s.minDistance) {
        // Lands slightly inside the range: with a minimum of 100, a distance of 95 becomes 100.1.
        // The zero step records that the zoom was stopped by a limit.
        s.distance = s.minDistance + 0.1f;
        s.lastZoomStep = 0.0f;
    } else if (s.distance > s.maxDistance) {
        s.distance = s.maxDistance;
        s.lastZoomStep = 0.0f;
    } else {
        s.lastZoomStep = zoomStep;
    }

    // The orbit starts on the x axis and is then rotated. A pitch of half pi takes the eye to (0,
    // 0, -distance), or to (0, distance, 0) with y up.
    D3DXVECTOR3 eye(s.distance, 0.0f, 0.0f), lookAt(0.0f, 0.0f, 0.0f);
    D3DXVECTOR3 up = s.yUp ? D3DXVECTOR3(0.0f, 1.0f, 0.0f) : D3DXVECTOR3(0.0f, 0.0f, -1.0f);
    if (!s.pathMode) {
        D3DXMATRIX first, second, rotation;
        if (s.yUp) {
            D3DXMatrixRotationZ(&first, s.pitch);
            // A positive D3DX turn about y carries x towards negative z. The minus sign makes yaw
            // carry x towards positive z, matching the turn from x towards y in the other mode.
            D3DXMatrixRotationY(&second, -s.yaw);
        } else {
            D3DXMatrixRotationY(&first, s.pitch);
            D3DXMatrixRotationZ(&second, s.yaw);
        }
        // Pitch acts first and yaw second, so yaw swings the already tilted camera around the
        // vertical axis.
        D3DXMatrixMultiply(&rotation, &first, &second);
        D3DXVec3TransformCoord(&eye, &eye, &rotation);
        D3DXVec3TransformNormal(&up, &up, &rotation);
        // The second focus coordinate lies along z with y up and along y otherwise. Eye and target
        // move together, so the view direction stays the same.
        const D3DXVECTOR3 shift = s.yUp ? D3DXVECTOR3(s.focusX, 0.0f, s.focusY) : D3DXVECTOR3(s.focusX, s.focusY, 0.0f);
        eye += shift;
        lookAt += shift;
    } else {
        AdvanceFlight(elapsed);
        eye = s.pathPosition;
        lookAt = s.pathPosition + s.pathDirection;
        if (std::fabs(D3DXVec3Dot(&s.pathDirection, &up)) > 0.99f) up = D3DXVECTOR3(0.0f, 0.0f, 1.0f);
    }
    SetView(eye, lookAt, up);

    if (!s.orthographic) {
        MakePerspective(s);
    } else {
        // Distance alone does not change sizes in a parallel projection, so the width is derived
        // from it to let zooming still have an effect.
        const float width = std::tan(s.fieldOfView * 0.5f) * (s.distance - (s.farPlane - s.nearPlane) * 0.5f);
        SetOrthographicProjection(width, width / s.aspect, s.nearPlane, s.farPlane);
    }
}

void CCamera::Apply(bool immediately)
{
    Update(0.0f);
    D3DXMATRIX view, projection;
    {
        // Both matrices are copied under one lock, so the task gets a pair from the same Update.
        Guard guard(Lock());
        view = m_s.view;
        projection = m_s.projection;
    }
    CCameraSetViewTask* task = new CCameraSetViewTask(&view.m[0][0], &projection.m[0][0]);
    // Keeps the task alive until the Release at the end, which also disposes of it when there is
    // no manager to queue it.
    task->AddRef();
    CDrawManager* manager = GetDrawManager();
    // Immediate execution needs the device thread or the absence of a manager; a request from
    // another thread is queued even when marked immediate.
    if (immediately && (!manager || manager->IsDeviceThread())) task->Execute();
    else if (manager) manager->QueueTask(task);
    task->Release();
}

// ---- Picking --------------------------------------------------------------------------------

HRESULT CCamera::ProjectToScreen(D3DXVECTOR2* out, const D3DXVECTOR3& world)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    D3DXVECTOR3 screen;
    // The point is already in world space, hence the identity world matrix.
    D3DXVec3Project(&screen, &world, &m_s.viewport, &m_s.projection, &m_s.view, &identity);
    out->x = screen.x;
    out->y = screen.y;
    return S_OK;
}

HRESULT CCamera::UnprojectFromScreen(D3DXVECTOR3* out, float x, float y, float depth)
{
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXVECTOR3 screen(x, y, depth);
    D3DXVec3Unproject(out, &screen, &m_s.viewport, &m_s.projection, &m_s.view, &identity);
    return S_OK;
}

void CCamera::GetScreenRay(int32_t x, int32_t y, D3DXVECTOR3* origin, D3DXVECTOR3* direction)
{
    const float width = static_cast<float>(m_s.viewport.Width);
    const float height = static_cast<float>(m_s.viewport.Height);
    // Undoes the projection at view depth 1. In a viewport 800 wide, x = 600 gives 2 * 600 / 800 -
    // 1 = 0.5, from which the lens shift is taken before dividing by the horizontal scale.
    const float px = (2.0f * static_cast<float>(x) / width - 1.0f - m_s.projection._31) / m_s.projection._11;
    const float py = -(2.0f * static_cast<float>(y) / height - 1.0f) / m_s.projection._22;
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &m_s.view);
    if (direction)
        *direction = D3DXVECTOR3(px * inverse._11 + py * inverse._21 + inverse._31,
                                 px * inverse._12 + py * inverse._22 + inverse._32,
                                 px * inverse._13 + py * inverse._23 + inverse._33);
    // The last row of the inverse view is the eye position.
    if (origin) *origin = D3DXVECTOR3(inverse._41, inverse._42, inverse._43);
}

bool CCamera::GroundPointOnLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR2* out) const
{
    const D3DXPLANE ground = m_s.yUp ? D3DXPLANE(0.0f, 1.0f, 0.0f, 0.0f) : D3DXPLANE(0.0f, 0.0f, 1.0f, 0.0f);
    D3DXVECTOR3 hit;
    // Fails only when the line is parallel to the ground. The two points define an endless line,
    // so a hit need not lie between them.
    if (!D3DXPlaneIntersectLine(&hit, &ground, &a, &b)) return false;
    *out = m_s.yUp ? D3DXVECTOR2(hit.x, hit.z) : D3DXVECTOR2(hit.x, hit.y);
    return true;
}

HRESULT CCamera::PickGroundPoint(POINT screen, D3DXVECTOR2* out)
{
    // Parallel rays do not start at the eye, so this mode needs a start point per pixel.
    if (m_s.orthographic) return PickGroundPointOrthographic(screen, out);
    D3DXVECTOR3 origin, direction;
    GetScreenRay(screen.x, screen.y, &origin, &direction);
    // The direction is not normalised but advances one unit of view depth, so this end point lies
    // on the far plane.
    const D3DXVECTOR3 end = origin + direction * m_s.farPlane;
    D3DXVECTOR2 point;
    if (!GroundPointOnLine(origin, end, &point)) return E_FAIL;
    *out = point;
    return S_OK;
}

HRESULT CCamera::PickGroundPointOrthographic(POINT screen, D3DXVECTOR2* out)
{
    D3DXVECTOR3 start;
    UnprojectFromScreen(&start, static_cast<float>(screen.x), static_cast<float>(screen.y), 0.0f);
    D3DXMATRIX inverse;
    D3DXMatrixInverse(&inverse, nullptr, &m_s.view);
    // The third row of the inverse view is the camera's forward axis. One unit along it is enough,
    // since only the line's direction matters.
    const D3DXVECTOR3 end = start + D3DXVECTOR3(inverse._31, inverse._32, inverse._33);
    D3DXVECTOR2 point;
    if (!GroundPointOnLine(start, end, &point)) return E_FAIL;
    *out = point;
    return S_OK;
}

HRESULT CCamera::PickGroundPoint3(POINT screen, D3DXVECTOR3* out)
{
    D3DXVECTOR2 point;
    const HRESULT hr = PickGroundPoint(screen, &point);
    // On failure the output keeps its former value.
    if (SUCCEEDED(hr)) *out = D3DXVECTOR3(point.x, point.y, 0.0f);
    return hr;
}

// ---- Render copy ----------------------------------------------------------------------------

void CCamera::CopyOwnState(CCamera*) {}

void CCamera::CopyToRenderCopy()
{
    if (!m_renderCopy) return;
    Guard guard(Lock());
    CCamera* copy = m_renderCopy;
    // Drops the copy's old path before the assignment overwrites the pointer. The path taken over
    // then gets a second reference, so each camera can release its own.
    copy->ReleasePath();
    copy->m_s = m_s;
    if (copy->m_s.path) copy->m_s.path->AddRef();
    // Brings over what a derived camera keeps outside m_s.
    CopyOwnState(copy);
}

CCamera* CCamera::GetRenderCamera()
{
    CDrawManager* manager = GetDrawManager();
    if (m_renderCopy && manager && manager->IsThreaded()) return m_renderCopy;
    return this;
}

// ---- Map camera -----------------------------------------------------------------------------

CBXCamera::CBXCamera() : CCamera(false) { SetRenderCopy(new CBXCamera(false)); }

// The base is told to make no copy, because the copy has to be a CBXCamera for CopyOwnState to
// find the map fields in it.
CBXCamera::CBXCamera(bool withRenderCopy) : CCamera(false)
{
    if (withRenderCopy) SetRenderCopy(new CBXCamera(false));
}

void CBXCamera::Update(float elapsed)
{
    Guard guard(Lock());
    // Comes first because it limits the distance that GetZoomFraction reads below, and because its
    // projection is replaced here.
    CCamera::Update(elapsed);
    if (!m_gameOrthographic) return;
    // After SetDistanceLimits the heights share the distance range, so the height equals the
    // distance: with limits 100 and 500 and distance 200, it is 100 + 0.25 * 400 = 200.
    const float height = m_minHeight + (1.0f - GetZoomFraction()) * (m_maxHeight - m_minHeight);
    SetOrthographicProjection(m_s.aspect * height, height, m_s.nearPlane, m_s.farPlane);
}

void CBXCamera::SetOrthographic(bool orthographic)
{
    Guard guard(Lock());
    // Both flags change together: the base state steers the shared update and picking, this one
    // the map's own height and PickPointOnPlane.
    m_gameOrthographic = orthographic;
    m_s.orthographic = orthographic;
    Update(0.0f);
}

void CBXCamera::SetDistanceLimits(float minimum, float maximum)
{
    Guard guard(Lock());
    m_minHeight = minimum;
    m_maxHeight = maximum;
    CCamera::SetDistanceLimits(minimum, maximum);
}

void CBXCamera::CopyOwnState(CCamera* copy)
{
    // A plain CCamera has no map fields, so nothing is copied to it.
    if (CBXCamera* map = dynamic_cast<CBXCamera*>(copy)) {
        map->m_gameOrthographic = m_gameOrthographic;
        map->m_minHeight = m_minHeight;
        map->m_maxHeight = m_maxHeight;
    }
}

HRESULT CBXCamera::PickPointOnPlane(POINT screen, D3DXVECTOR2* out, float offset)
{
    D3DXVECTOR3 start, end;
    if (m_gameOrthographic) {
        UnprojectFromScreen(&start, static_cast<float>(screen.x), static_cast<float>(screen.y), 0.0f);
        D3DXMATRIX inverse;
        D3DXMatrixInverse(&inverse, nullptr, &m_s.view);
        end = start + D3DXVECTOR3(inverse._31, inverse._32, inverse._33);
    } else {
        D3DXVECTOR3 direction;
        GetScreenRay(screen.x, screen.y, &start, &direction);
        end = start + direction * m_s.farPlane;
    }
    // A positive offset lowers the plane in both modes. An offset of 5 solves y + 5 = 0 at y = -5,
    // and -z + 5 = 0 at z = 5, where up is negative z.
    const D3DXPLANE plane = m_s.yUp ? D3DXPLANE(0.0f, 1.0f, 0.0f, offset) : D3DXPLANE(0.0f, 0.0f, -1.0f, offset);
    D3DXVECTOR3 hit;
    if (!D3DXPlaneIntersectLine(&hit, &plane, &start, &end)) return E_FAIL;
    *out = m_s.yUp ? D3DXVECTOR2(hit.x, hit.z) : D3DXVECTOR2(hit.x, hit.y);
    return S_OK;
}
