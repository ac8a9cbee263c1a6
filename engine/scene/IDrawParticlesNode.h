// The marker interface by which a scene node is known as the particle drawing node.
#pragma once

#include "engine/render/ICoreUnknown.h"

// {8E41C7D2-3B95-4F0A-A1D6-6C2E9B704F13}
inline constexpr GUID IID_IDrawParticlesNode = {0x8e41c7d2, 0x3b95, 0x4f0a, {0xa1, 0xd6, 0x6c, 0x2e, 0x9b, 0x70, 0x4f, 0x13}};

class IDrawParticlesNode : public ICoreUnknown {};
