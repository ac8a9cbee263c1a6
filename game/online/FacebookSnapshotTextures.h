// The pictures of a social-network snapshot: the four textures the posting window shows and
// sends, filled on the render thread from a rectangle of a scene, then the posting window opens.
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

class CScene;
class CTextureWrapper;

// The rectangle (layout units) in display pixels, narrowed about its centre to the layout's
// aspect so that the snapshot shows what the layout shows, whatever the display's shape.
RECT FacebookSnapshotSourceRect(int32_t left, int32_t top, int32_t right, int32_t bottom, SIZE display, SIZE layout);

// Creates the four textures (each a fresh name) and the avatar surface, and queues the capture
// of the scene with the posting window's opening chained behind it. S_OK when queued; made, when
// given, receives the textures Min, Mid, Max, Icon with one reference each (null on failure).
HRESULT CreateFacebookSnapshotTextures(CScene* scene, int32_t left, int32_t top, int32_t right, int32_t bottom,
                                       CTextureWrapper** made = nullptr);
