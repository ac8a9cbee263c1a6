// The interface of the map editor's scene node, by which the scene's users recognise it.
#pragma once

#include "engine/render/ICoreUnknown.h"

// {6EABBE34-FC95-4C19-95A0-8947B5991888}
inline constexpr GUID IID_IMapEditorGraphic = {0x6eabbe34, 0xfc95, 0x4c19, {0x95, 0xa0, 0x89, 0x47, 0xb5, 0x99, 0x18, 0x88}};

class IMapEditorGraphic : public ICoreUnknown {
};
