// A D3DX sprite of the resource manager, made again after a device reset.
#pragma once

#include "engine/render/CGraphicWrapper.h"

struct ID3DXSprite;

class CSpriteWrapper : public CGraphicWrapper {
public:
    CSpriteWrapper() = default;
    ~CSpriteWrapper() override;

    HRESULT Restore() override { return IsLoaded() ? S_OK : Reload(); }
    HRESULT Invalidate() override { return ReleaseObject(); }
    HRESULT ReleaseObject() override;    // logs a sprite still held elsewhere
    HRESULT Reload() override;

    // Releases the old sprite and keeps a reference to the new one (null unloads).
    void SetSprite(ID3DXSprite* sprite);
    ID3DXSprite* GetSprite();            // one reference for the caller, or null

private:
    ID3DXSprite* m_sprite = nullptr;     // one reference while loaded
};
