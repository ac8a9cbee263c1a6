// What a scene node offers to stay out of the map's ordinary passes: the nodes of the glow
// effect itself, drawn only where the map's render modes let them (the background pass and the
// full pass once its batches are drawn).
#pragma once

#include "engine/render/ICoreUnknown.h"

// {6C0F3E52-9A41-4B7D-8E2B-51F0C7A3D914}
inline constexpr GUID IID_IMapGlowNode = {0x6c0f3e52, 0x9a41, 0x4b7d, {0x8e, 0x2b, 0x51, 0xf0, 0xc7, 0xa3, 0xd9, 0x14}};

class IMapGlowNode : public ICoreUnknown {
};
