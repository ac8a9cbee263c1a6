// The factory of frame-hierarchy wrappers, apart from the class so that a test may put its own
// wrapper in the renderer's hands while still deriving from the real one.
#include <new>

#include "engine/scene/CFrameHierarchyWrapper.h"

CFrameHierarchyWrapper* CreateFrameHierarchyWrapper()
{
    auto* wrapper = new (std::nothrow) CFrameHierarchyWrapper;
    if (wrapper) wrapper->AddRef();
    return wrapper;
}
