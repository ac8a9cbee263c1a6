// The interface of a candidate figure: the three-dimensional candidate assembled from an
// appearance configuration (declared here for the campaign's map objects; the candidate creator
// builds the figure).
#pragma once

#include <cstdint>

#include "engine/render/ICoreUnknown.h"

// {B6C3E68E-5DEE-4965-9B11-6448A8A75630}
inline constexpr GUID IID_ICandidateGraphic = {0xb6c3e68e, 0x5dee, 0x4965, {0x9b, 0x11, 0x64, 0x48, 0xa8, 0xa7, 0x56, 0x30}};

class ICandidateGraphic : public ICoreUnknown {
public:
    // The colour of material slot 0..7 (red, green, blue, alpha 0..1); drops the slot's texture.
    virtual void SetMaterialColor(int32_t slot, float r, float g, float b, float a) = 0;
    // The colour of the second light (alpha 1).
    virtual void SetLightDiffuse1(float r, float g, float b) = 0;
    virtual void SetAmbientColor(float r, float g, float b, float a) = 0;
    // The outline width at full zoom and at no zoom.
    virtual void SetOutlineWidthRange(float fullZoom, float noZoom) = 0;
    // The path of the appearance file the figure was built from ("" when none).
    virtual const char* GetConfigFile() = 0;
};
