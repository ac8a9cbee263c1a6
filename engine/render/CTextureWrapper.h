// A cached texture of the resource manager (declared here for the game's callers; the renderer
// core builds the wrapper family behind it).
#pragma once

#include <string>

#include "engine/foundation/CCoreRefCount.h"

// Reference-counted; the resource manager's cache holds one reference, every Get adds one for
// its caller.
class CTextureWrapper : public CCoreRefCount {
public:
    // The name under which the resource manager handed the texture out.
    const std::string& GetResourceName() const { return m_resourceName; }
    void SetResourceName(const char* name) { m_resourceName = name ? name : ""; }

private:
    std::string m_resourceName;
};
