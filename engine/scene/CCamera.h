// The scene camera: an orbit about a focus point on the ground plane (or a pose on a flight path)
// turned into a left-handed view and a perspective or orthographic projection, with picking.
#pragma once

#include <mutex>

#include "engine/scene/ICamera.h"

// Owned and used by the main thread. When the draw manager renders on its own thread, the render
// thread draws with the render copy, refreshed by CopyToRenderCopy between frames: that copy and
// every change to the camera are serialised by the camera's own lock, so a frame never sees a
// half-changed camera. Elapsed times are in the owner's unit (the same unit as the smoothing time
// constant and flight durations).
//
// Before SetViewport the viewport is 1 x 1 pixels at (0, 0) with depths 0..1 (matching the aspect
// ratio 1); before SetPathPose the path pose is the origin looking along +z.
class CCamera : public ICamera {
public:
    explicit CCamera(bool withRenderCopy = false);
    virtual ~CCamera();

    float GetAspectRatio() override { return m_s.aspect; }
    float GetNearPlane() override { return m_s.nearPlane; }
    float GetFarPlane() override { return m_s.farPlane; }
    void GetUpVector(D3DXVECTOR3* out) override { *out = m_s.up; }
    void GetViewDirection(D3DXVECTOR3* out) override { *out = m_s.viewDirection; }
    void GetRightVector(D3DXVECTOR3* out) override { *out = m_s.right; }
    void GetViewMatrix(D3DXMATRIX* out) override { *out = m_s.view; }
    void GetRotationMatrix(D3DXMATRIX* out) override { *out = m_s.rotation; }
    void GetProjectionMatrix(D3DXMATRIX* out) override { *out = m_s.projection; }
    void SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up) override;
    void SetPerspective(float fieldOfView, float aspect, float nearPlane, float farPlane) override;
    void SetYUp(bool yUp) override;
    bool IsYUp() override { return m_s.yUp; }
    HRESULT ProjectToScreen(D3DXVECTOR2* out, const D3DXVECTOR3& world) override;
    HRESULT UnprojectFromScreen(D3DXVECTOR3* out, float x, float y, float depth) override;
    HRESULT PickGroundPoint3(POINT screen, D3DXVECTOR3* out) override;
    HRESULT PickGroundPoint(POINT screen, D3DXVECTOR2* out) override;
    HRESULT PickGroundPointOrthographic(POINT screen, D3DXVECTOR2* out) override;
    void GetScreenRay(int32_t x, int32_t y, D3DXVECTOR3* origin, D3DXVECTOR3* direction) override;
    void AddRotation(float pitch, float yaw, bool unused) override;
    void SetRotation(float pitch, float yaw) override;
    void SetFocus(const D3DXVECTOR2& focus) override;
    void PanFocusTo(const D3DXVECTOR2& point) override;
    void AddPan(const D3DXVECTOR2& delta, bool update) override;
    void AddZoom(float delta, bool update) override;
    void SetDistance(float distance, bool update) override;
    // Near and far become the record's depths, which are then stored as 0 and 1; the aspect
    // ratio becomes width / height (kept as it was for a viewport without area). The projection
    // follows at the next update.
    void SetViewport(const D3DVIEWPORT9& viewport) override;
    void GetViewport(D3DVIEWPORT9* out) override { *out = m_s.viewport; }
    // Update (0), then the view and projection go to the renderer through a CCameraSetViewTask:
    // run at once when immediately is set and the caller holds the device, queued otherwise.
    void Apply(bool immediately) override;
    bool IsMoving(float linearTolerance, float angularTolerance) override;
    void Update(float elapsed) override;
    void ResetRotation() override;
    void SetOrthographic(bool orthographic) override;
    void SetFieldOfView(float fieldOfView) override;
    float GetFieldOfView() override { return m_s.fieldOfView; }
    // Moves the perspective picture sideways without turning the camera (an off-centre
    // projection): shift is in the view's half-widths, positive to the right; 0 centres it.
    void SetLensShift(float shift);
    float GetLensShift() const { return m_s.lensShift; }
    void SetDistanceLimits(float minimum, float maximum) override;
    float GetMinDistance() override { return m_s.minDistance; }
    float GetMaxDistance() override { return m_s.maxDistance; }
    // 1 when the two limits are equal.
    float GetZoomFraction() override;
    float GetDistance() override { return m_s.distance; }
    void SetPitchLimits(float minimum, float maximum) override;
    void SetPathMode(bool on) override;
    void SetPathPose(const D3DXVECTOR3& position, const D3DXVECTOR3& direction) override;
    void GetPathPose(D3DXVECTOR3* position, D3DXVECTOR3* direction) override;
    void GetEye(D3DXVECTOR3* out) override { *out = m_s.eye; }
    void SetEye(float x, float y, float z) override;
    void GetLookAt(D3DXVECTOR3* out) override { *out = m_s.lookAt; }
    void SetLookAt(float x, float y, float z) override;
    void SetLookAtOffset(float x, float y, float z) override;
    void SetMotionPath(ICatmullRomSplineMotionPath* path) override;
    void FlyTo(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float duration, bool straight) override;
    const D3DXMATRIX* GetMatrix(int32_t kind) override;
    // A time constant of 0 or less becomes 0.1.
    void SetSmoothing(bool enabled, float timeConstant) override;
    void ClearPendingMotion() override;
    bool IsSmoothing() override { return m_s.smoothing; }
    float GetPitch() override { return m_s.pitch; }
    float GetYaw() override { return m_s.yaw; }
    float GetFocusX() override { return m_s.focusX; }
    float GetFocusY() override { return m_s.focusY; }
    float GetLastZoomStep() override { return m_s.lastZoomStep; }
    // Every value into the render copy (which shares the motion path); nothing without one.
    void CopyToRenderCopy() override;
    // The render copy while the draw manager renders on its own thread, else this camera.
    CCamera* GetRenderCamera() override;
    void SetOrthographicProjection(float width, float height, float nearPlane, float farPlane) override;

    ICatmullRomSplineMotionPath* GetMotionPath() const { return m_s.path; }   // no reference added
    bool IsOrthographic() const { return m_s.orthographic; }
    float GetPathTime() const { return m_s.pathTime; }

    CCamera(const CCamera&) = delete;
    CCamera& operator=(const CCamera&) = delete;

protected:
    struct State {
        D3DXVECTOR3 eye{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 lookAt{0.0f, 0.0f, 1.0f};
        D3DXVECTOR3 lookAtOffset{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 up{0.0f, 1.0f, 0.0f};
        D3DXVECTOR3 viewDirection{0.0f, 0.0f, 1.0f};
        D3DXVECTOR3 right{1.0f, 0.0f, 0.0f};
        D3DXMATRIX view;
        D3DXMATRIX rotation;
        float fieldOfView = 0.7853982f;
        float aspect = 1.0f;
        float nearPlane = 1.0f;
        float farPlane = 1000.0f;
        D3DXMATRIX projection;
        float lensShift = 0.0f;
        float pitch = 0.0f;
        float yaw = 0.0f;
        float focusX = 0.0f, focusY = 0.0f;
        float distance = 100.0f;
        float minDistance = 0.0f, maxDistance = 1000.0f;
        float minPitch = 0.0f, maxPitch = 1.5707964f;
        float pendingPanX = 0.0f, pendingPanY = 0.0f, pendingPitch = 0.0f, pendingYaw = 0.0f, pendingZoom = 0.0f;
        float smoothingTime = 0.01f;
        bool smoothing = false;
        float lastZoomStep = 0.0f;
        D3DVIEWPORT9 viewport{0, 0, 1, 1, 0.0f, 1.0f};
        bool orthographic = false;
        bool pathMode = false;
        D3DXVECTOR3 pathPosition{0.0f, 0.0f, 0.0f};
        D3DXVECTOR3 pathDirection{0.0f, 0.0f, 1.0f};
        ICatmullRomSplineMotionPath* path = nullptr;   // one reference
        float pathTime = 0.0f;
        bool yUp = false;
        int32_t straightFlight = 0;
    };

    // The camera's lock: recursive, since operations update the camera through each other.
    using Guard = std::lock_guard<std::recursive_mutex>;
    std::recursive_mutex& Lock() { return m_lock; }
    // Derived cameras copy their own values into the copy (called under the lock).
    virtual void CopyOwnState(CCamera* copy);
    void SetRenderCopy(CCamera* copy);   // takes ownership

    void ReleasePath();
    // The perspective projection of the state's field of view, aspect, planes and lens shift.
    static void MakePerspective(State& s);
    void AdvanceFlight(float elapsed);
    // Intersects the line through a and b with the ground plane; false when parallel.
    bool GroundPointOnLine(const D3DXVECTOR3& a, const D3DXVECTOR3& b, D3DXVECTOR2* out) const;

    State m_s;
    CCamera* m_renderCopy = nullptr;   // owned

private:
    std::recursive_mutex m_lock;
};

// The campaign map's camera: while its game orthographic flag is set the orthographic view height
// follows the zoom between its two heights, which SetDistanceLimits ties to the distance limits
// (so the view height equals the distance).
class CBXCamera : public CCamera {
public:
    CBXCamera();
    void Update(float elapsed) override;
    void SetOrthographic(bool orthographic) override;
    void SetDistanceLimits(float minimum, float maximum) override;
    // The ground point under a screen point on the plane y = -offset (y-up) or z = offset.
    HRESULT PickPointOnPlane(POINT screen, D3DXVECTOR2* out, float offset);

    bool IsGameOrthographic() const { return m_gameOrthographic; }
    float GetMinOrthographicHeight() const { return m_minHeight; }
    float GetMaxOrthographicHeight() const { return m_maxHeight; }

protected:
    explicit CBXCamera(bool withRenderCopy);
    void CopyOwnState(CCamera* copy) override;

private:
    bool m_gameOrthographic = true;
    float m_minHeight = 1.0f;
    float m_maxHeight = 10.0f;
};
