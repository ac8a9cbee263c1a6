// The shape every graphics object of the Direct3D 9 layer shares: an engine interface, its
// Direct3D 9 access interface and one reference count behind both.
#pragma once

#include "engine/foundation/CCoreRefCount.h"
#include "engine/render/ICoreUnknown.h"

// An object is built with count 0; whoever hands it out adds the receiver's reference. Releasing
// through any view to zero destroys the whole object. QueryInterface answers only the access
// interface's identifier.
template <class Engine, class Access, const GUID& AccessId>
class CGFXObject9 : public Engine, public Access, public CCoreRefCount {
public:
    bool QueryInterface(REFIID id, void** out) override
    {
        if (!out) return false;
        *out = nullptr;
        if (id != AccessId) return false;
        *out = static_cast<Access*>(this);
        AddRef();
        return true;
    }
    LONG AddRef() override { return CCoreRefCount::AddRef(); }
    LONG Release() override { return CCoreRefCount::Release(); }
    LONG GetRefCount() override { return CCoreRefCount::GetRefCount(); }
};

// The access view of an engine object, with one reference for the caller; null when the object
// is missing or does not answer the identifier.
template <class Access>
Access* QueryAccess(ICoreUnknown* object, REFIID id)
{
    void* view = nullptr;
    if (!object || !object->QueryInterface(id, &view)) return nullptr;
    return static_cast<Access*>(view);
}

// Releases an interface pointer (any kind with Release) and clears it.
template <class T>
void SafeRelease(T*& p)
{
    if (p) {
        p->Release();
        p = nullptr;
    }
}
