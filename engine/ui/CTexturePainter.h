// The images of a window's visual states, their tint, and the texture tiles that cover the
// window with the current state's image; moves and recolours reach the tiles as one update
// task a frame instead of a rebuild.
#pragma once

#include <atomic>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/d3d9/D3D9Types.h"

class CTextureStateData;
class CTextureWrapper;
class CVertexBufferWrapper;
class CIndexBufferWrapper;
class CMWinNode;
struct UiObjectRecord;

class CTexturePainter : public CCoreRefCount {
public:
    // The image layout of a window's definition: ten values, a rotation in radians and one more.
    struct ImageLayout {
        int32_t values[10] = {};
        float rotation = 0.0f;
        int32_t extra = 0;
    };

    CTexturePainter();
    ~CTexturePainter() override;

    void Reset();
    HRESULT ReleaseAll();
    void SetName(const char* name) { m_name = name ? name : ""; }
    void SetPackName(const char* pack) { m_packName = pack ? pack : ""; }
    const std::string& GetPackName() const { return m_packName; }
    void SetAlphaHitTest(int on) { m_alphaHitTest = on; }
    void SetImageLayout(const ImageLayout& layout);

    // A texture for each of the record's states 1-4 with a picture and an opacity, and for each
    // extra picture (states 6 up) whatever its opacity, white with the opacity as alpha; the
    // states' bits (0x1..0x8, 0x10 for extra states) are or-ed into *mask, which becomes the
    // state mask. A null record does nothing.
    void CreateStateTextures(const UiObjectRecord* record, uint32_t* mask);
    uint32_t GetStateMask() const { return m_stateMask; }
    const ImageLayout& GetImageLayout() const { return m_layout; }
    HRESULT CreateStateTexture(const char* imageName, uint32_t state, uint32_t colour);
    int32_t SetStateTextureWrapper(CTextureWrapper* texture, uint32_t state, uint32_t colour);
    void SetState(uint32_t state);
    uint32_t GetState() const { return m_state; }
    CTextureWrapper* GetStateTexture(uint32_t state);   // a reference added
    int IsOpaqueAt(POINT point);

    void SetCurrentStateColour(uint32_t colour);
    void SetStateRGB(uint8_t red, uint8_t green, uint8_t blue, uint32_t state);
    void SetColourRGB(uint8_t red, uint8_t green, uint8_t blue);
    void SetColourRGBA(uint8_t red, uint8_t green, uint8_t blue, uint8_t alpha);
    void SetColour(uint32_t colour, bool rgbOnly);
    void SetCurrentStateAlpha(uint8_t alpha);
    uint32_t GetColour() const { return m_colour; }
    std::string ResolveImageName(const char* name);

    HRESULT SetDrawRect(const RECT& rect);
    const RECT& GetDrawRect() const { return m_rect; }
    // Builds the tiles of a state once its texture has loaded (the create-tiles task).
    HRESULT BuildState(uint32_t state);
    void Rebuild();
    HRESULT UpdateNode(CMWinNode* node);
    int32_t BuildStateTiles(const RECT& rect, CVertexBufferWrapper** vertices, CIndexBufferWrapper** indices,
                            bool absolute, uint32_t state, bool extra, CMWinNode* node);

    int32_t GetTileCount() const;
    CVertexBufferWrapper* GetTileVertices() const;
    bool IsTileCreationPending() const;
    bool IsMoved() const;
    POINT GetAccumulatedMove() const;

    // A task that calls the painter from the render thread registers for its whole life (on the
    // thread that makes it, before queueing it). While one is registered every call takes the
    // painter's lock; otherwise only the main thread uses the painter and no lock is taken.
    void AddRenderThreadUser() { m_renderThreadUsers.fetch_add(1, std::memory_order_acq_rel); }
    void RemoveRenderThreadUser() { m_renderThreadUsers.fetch_sub(1, std::memory_order_acq_rel); }

private:
    class SharedGuard;

    int32_t TileMode() const;
    CTextureStateData* FindState(uint32_t state) const;
    int32_t BuildFrom(CTextureStateData* data);
    void ReleaseTiles();
    void ReleaseStates();
    void ForgetMove();

    std::string m_name;
    int m_alphaHitTest = 1;
    uint32_t m_state = 1;
    uint32_t m_colour = 0xFFFFFFFFu;
    std::string m_packName;
    std::string m_resolvedName;
    std::map<uint32_t, CTextureStateData*> m_states;   // one reference each
    CVertexBufferWrapper* m_tileVertices = nullptr;    // one reference
    CIndexBufferWrapper* m_tileIndices = nullptr;      // one reference
    int32_t m_tileCount = 0;
    uint32_t m_stateMask = 0;
    D3DMATERIAL9 m_material{};
    RECT m_rect{};
    ImageLayout m_layout;
    bool m_colourChanged = false;
    bool m_alphaChanged = false;
    bool m_moved = false;
    bool m_creationPending = false;
    bool m_buildInFlight = false;
    int32_t m_moveX = 0;
    int32_t m_moveY = 0;
    mutable std::recursive_mutex m_lock;
    std::atomic<int32_t> m_renderThreadUsers{0};
};
