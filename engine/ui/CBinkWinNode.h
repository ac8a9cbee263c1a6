// The node of a video window: an overlay (background quad or still picture) drawn first, then
// the movie's tiles, each a four-vertex strip of the movie quad buffer with its own texture.
#pragma once

#include <vector>

#include "engine/ui/CMWinNode.h"

class CBinkWinNode : public CMWinNode {
public:
    CBinkWinNode();
    ~CBinkWinNode() override;

    HRESULT Render(CScene* scene) override;
    // Also the overlay's quad and the tile references.
    void ReleaseQuad() override;
    // Keeps a reference to each texture, releasing the previous ones.
    void SetTiles(const std::vector<CTextureWrapper*>& textures);
    size_t GetTileCount() const { return m_tiles.size(); }
    CMWinNode* GetOverlay() const { return m_overlay; }   // no reference added

private:
    void ReleaseTiles();

    CMWinNode* m_overlay;                    // one reference
    std::vector<CTextureWrapper*> m_tiles;   // one reference each
};
