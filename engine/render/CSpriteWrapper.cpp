// The sprite wrapper.
#include "engine/render/CSpriteWrapper.h"

#include "engine/foundation/DebugLog.h"
#include "engine/render/CDrawManager.h"
#include "platform/d3d9/D3DXSprite.h"

// Holds one counted reference to a D3DX sprite and keeps the loaded flag in step with it. Reload
// passes the wrapper to the draw manager, or returns E_FAIL when there is none. SetSprite takes a
// reference of its own, so its caller still has to release the one it came with.
CSpriteWrapper::~CSpriteWrapper()
{
    CSpriteWrapper::ReleaseObject();
}

HRESULT CSpriteWrapper::ReleaseObject()
{
    if (m_sprite) {
        const ULONG left = m_sprite->Release();
        m_sprite = nullptr;
        if (left > 1)
            DebugMessage("WARNING: The sprite %s has %d extra refs when unloaded", GetPath().c_str(),
                         static_cast<int>(left));
    }
    SetLoaded(0);
    return S_OK;
}

HRESULT CSpriteWrapper::Reload()
{
    CDrawManager* manager = GetDrawManager();
    return manager ? manager->LoadSprite(this) : E_FAIL;
}

void CSpriteWrapper::SetSprite(ID3DXSprite* sprite)
{
    SetLoaded(0);
    if (m_sprite) m_sprite->Release();
    m_sprite = sprite;
    if (sprite) {
        sprite->AddRef();
        SetLoaded(1);
    }
}

ID3DXSprite* CSpriteWrapper::GetSprite()
{
    if (m_sprite) m_sprite->AddRef();
    return m_sprite;
}
