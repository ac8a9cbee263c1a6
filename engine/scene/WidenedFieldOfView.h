// The "Hor+" rule for views narrower than the ones a picture was framed for: the vertical field
// of view grows until the view sees the width the reference shape sees; wider views keep the
// framed field of view (and see more at the sides).
#pragma once

#include <cmath>

// fieldOfView: the framed vertical field of view (radians); aspect and referenceAspect: width /
// height of the view and of the shape the picture was framed for.
inline float WidenedFieldOfView(float fieldOfView, float aspect, float referenceAspect)
{
    if (!(aspect > 0.0f) || aspect >= referenceAspect) return fieldOfView;
    return 2.0f * std::atan(std::tan(fieldOfView * 0.5f) * referenceAspect / aspect);
}
