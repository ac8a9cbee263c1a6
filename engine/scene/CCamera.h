// A scene camera: the operation the render thread's frame preparation calls (declared here for the
// renderer core; the scene builds the camera).
#pragma once

class CCamera {
public:
    virtual ~CCamera() = default;
    // Copies every value into the render copy the render thread draws with; nothing without one.
    virtual void CopyToRenderCopy() = 0;
};
