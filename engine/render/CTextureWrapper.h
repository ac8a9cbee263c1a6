// A cached texture of the resource manager (declared here for the game's callers; the renderer
// core builds the wrapper family behind it).
#pragma once

#include "engine/foundation/CCoreRefCount.h"

// Reference-counted; the resource manager's cache holds one reference, every Get adds one for
// its caller.
class CTextureWrapper : public CCoreRefCount {
};
