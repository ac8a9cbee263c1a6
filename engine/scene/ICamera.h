// The camera interface of every scene and view: an orbiting viewpoint turned into view and
// projection matrices, picking, and flights along a motion path.
#pragma once

#include <cstdint>

#include "platform/d3d9/D3D9Types.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/win32/WinTypes.h"

class ICatmullRomSplineMotionPath;

// Not reference-counted: the owner deletes the implementing object. Ground-plane points (x, y)
// are world (x, y, 0), or (x, 0, y) for a y-up camera.
class ICamera {
public:
    virtual float GetAspectRatio() = 0;
    virtual float GetNearPlane() = 0;
    virtual float GetFarPlane() = 0;
    virtual void GetUpVector(D3DXVECTOR3* out) = 0;
    virtual void GetViewDirection(D3DXVECTOR3* out) = 0;
    virtual void GetRightVector(D3DXVECTOR3* out) = 0;
    virtual void GetViewMatrix(D3DXMATRIX* out) = 0;
    virtual void GetRotationMatrix(D3DXMATRIX* out) = 0;
    virtual void GetProjectionMatrix(D3DXMATRIX* out) = 0;
    virtual void SetView(const D3DXVECTOR3& eye, const D3DXVECTOR3& lookAt, const D3DXVECTOR3& up) = 0;
    virtual void SetPerspective(float fieldOfView, float aspect, float nearPlane, float farPlane) = 0;
    virtual void SetYUp(bool yUp) = 0;
    virtual bool IsYUp() = 0;
    // Screen position (pixels of the viewport) of a world point.
    virtual HRESULT ProjectToScreen(D3DXVECTOR2* out, const D3DXVECTOR3& world) = 0;
    virtual HRESULT UnprojectFromScreen(D3DXVECTOR3* out, float x, float y, float depth) = 0;
    virtual HRESULT PickGroundPoint3(POINT screen, D3DXVECTOR3* out) = 0;
    // E_FAIL, out untouched, when the ray runs parallel to the ground plane.
    virtual HRESULT PickGroundPoint(POINT screen, D3DXVECTOR2* out) = 0;
    virtual HRESULT PickGroundPointOrthographic(POINT screen, D3DXVECTOR2* out) = 0;
    virtual void GetScreenRay(int32_t x, int32_t y, D3DXVECTOR3* origin, D3DXVECTOR3* direction) = 0;
    virtual void AddRotation(float pitch, float yaw, bool unused) = 0;
    virtual void SetRotation(float pitch, float yaw) = 0;
    virtual void SetFocus(const D3DXVECTOR2& focus) = 0;
    virtual void PanFocusTo(const D3DXVECTOR2& point) = 0;
    virtual void AddPan(const D3DXVECTOR2& delta, bool update) = 0;
    virtual void AddZoom(float delta, bool update) = 0;
    virtual void SetDistance(float distance, bool update) = 0;
    virtual void SetViewport(const D3DVIEWPORT9& viewport) = 0;
    virtual void GetViewport(D3DVIEWPORT9* out) = 0;
    virtual void Apply(bool immediately) = 0;
    virtual bool IsMoving(float linearTolerance, float angularTolerance) = 0;
    virtual void Update(float elapsed) = 0;
    virtual void ResetRotation() = 0;
    virtual void SetOrthographic(bool orthographic) = 0;
    virtual void SetFieldOfView(float fieldOfView) = 0;
    virtual float GetFieldOfView() = 0;
    virtual void SetDistanceLimits(float minimum, float maximum) = 0;
    virtual float GetMinDistance() = 0;
    virtual float GetMaxDistance() = 0;
    // 1 at the nearest distance, 0 at the farthest.
    virtual float GetZoomFraction() = 0;
    virtual float GetDistance() = 0;
    virtual void SetPitchLimits(float minimum, float maximum) = 0;
    virtual void SetPathMode(bool on) = 0;
    virtual void SetPathPose(const D3DXVECTOR3& position, const D3DXVECTOR3& direction) = 0;
    virtual void GetPathPose(D3DXVECTOR3* position, D3DXVECTOR3* direction) = 0;
    virtual void GetEye(D3DXVECTOR3* out) = 0;
    virtual void SetEye(float x, float y, float z) = 0;
    virtual void GetLookAt(D3DXVECTOR3* out) = 0;
    virtual void SetLookAt(float x, float y, float z) = 0;
    virtual void SetLookAtOffset(float x, float y, float z) = 0;
    // The caller's reference passes to the camera.
    virtual void SetMotionPath(ICatmullRomSplineMotionPath* path) = 0;
    virtual void FlyTo(const D3DXVECTOR3& position, const D3DXVECTOR3& direction, float duration, bool straight) = 0;
    // Kind 2: the view matrix; 3: the projection; any other: null.
    virtual const D3DXMATRIX* GetMatrix(int32_t kind) = 0;
    virtual void SetSmoothing(bool enabled, float timeConstant) = 0;
    virtual void ClearPendingMotion() = 0;
    virtual bool IsSmoothing() = 0;
    virtual float GetPitch() = 0;
    virtual float GetYaw() = 0;
    virtual float GetFocusX() = 0;
    virtual float GetFocusY() = 0;
    virtual float GetLastZoomStep() = 0;
    virtual void CopyToRenderCopy() = 0;
    virtual ICamera* GetRenderCamera() = 0;
    virtual void SetOrthographicProjection(float width, float height, float nearPlane, float farPlane) = 0;
};
