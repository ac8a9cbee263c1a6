// Playing layers: the layer reference and the target volume.
#include "engine/foundation/CMusicLayerInfo.h"

#include "engine/foundation/CMusicLayer.h"

#include <algorithm>

// Manages a playing layer's counted layer reference, which the destructor drops through
// SetLayer(nullptr), and its clamped target volume.
CMusicLayerInfo::CMusicLayerInfo() = default;

CMusicLayerInfo::~CMusicLayerInfo()
{
    SetLayer(nullptr);
}

void CMusicLayerInfo::SetLayer(CMusicLayer* layer)
{
    // Referencing first keeps the layer alive when it is set again.
    if (layer)
        layer->AddRef();
    if (m_layer)
        m_layer->Release();
    m_layer = layer;
}

void CMusicLayerInfo::SetTargetVolume(float volume)
{
    m_target = std::clamp(volume, 0.0f, 1.0f);
}
