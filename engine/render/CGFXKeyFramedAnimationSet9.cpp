// A D3DX key-framed animation set: an animation set whose keys can be read and written.
#include "engine/render/CGFXKeyFramedAnimationSet9.h"

#include "engine/foundation/DebugLog.h"

// Stores the native set under both its key-framed and its plain view, and answers queries for the
// key-framed interface before falling back to the base class.
void CGFXKeyFramedAnimationSet9::SetNativeKeyFramedSet(ID3DXKeyframedAnimationSet* set)
{
    m_keyed = set;
    // The set is stored in two places, so it needs a second reference; it is taken before the base
    // class receives the pointer.
    if (set) set->AddRef();
    SetNativeAnimationSet(set);
}

bool CGFXKeyFramedAnimationSet9::QueryInterface(REFIID id, void** out)
{
    if (!out) return false;
    *out = nullptr;
    if (id == IID_IGFXKeyFramedAnimationSet) {
        *out = static_cast<IGFXKeyFramedAnimationSet*>(this);
        AddRef();
        return true;
    }
    return CGFXAnimationSet9::QueryInterface(id, out);
}

HRESULT CGFXKeyFramedAnimationSet9::Compress(uint32_t, float, void*, void**)
{
    // Fails for all arguments and leaves the output pointer unwritten.
    EchoDebugMessage("CGFXKeyFrameAnimationSet9 is currently not supported.");
    return E_FAIL;
}
