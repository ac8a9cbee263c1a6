// The owner of every named graphics resource (declared here for the game's callers; the
// renderer core builds it).
#pragma once

#include <cstdint>

#include "engine/foundation/CCoreRefCount.h"

class CTextureWrapper;

class CResourceManager : public CCoreRefCount {
public:
    // The texture of a file name (through the file index), with one reference for the caller;
    // null for a name the index does not know. With create a missing texture is made; defer
    // leaves its loading to the render thread; warnIfMissing logs a file that does not exist.
    // Mip levels -1: the file's own chain.
    CTextureWrapper* GetTexture(const char* name, bool create, bool defer, bool warnIfMissing, int32_t mipLevels);
};

// The global resource manager; null before the shell creates it.
CResourceManager* GetResourceManager();
