// ID3DXSprite on the device: queued quads drawn as pre-transformed (screen space) or object-space
// triangles, one draw per run of sprites that share a texture.
#include "platform/d3d9/D3DXSprite.h"

#include "platform/d3d9/D3DXDeviceObject.h"

#include <algorithm>
#include <atomic>
#include <new>
#include <vector>

namespace {

// Collects quads between Begin and End and hands them to the device in as few draw calls as their
// order allows. Draw transforms a quad's four corners at once and appends it to a queue; Flush
// sorts the queue if asked, cuts it into runs of equal texture and submits each run as a triangle
// list. The flags given to Begin govern the whole batch: state saving, sorting, vertex layout and
// texture reference counting all read them. Begin must come before Draw, Flush and End, which
// otherwise fail, and End both flushes and puts back the saved device state.
struct ScreenVertex {          // POSITIONT: pixels, depth, 1/w
    // The layout must match the offsets in declarations(): 16 bytes of position, the colour at 16,
    // the texture coordinates at 20, 28 bytes in all.
    float x, y, z, rhw;
    D3DCOLOR color;
    float u, v;
};

struct ObjectVertex {          // POSITION: transformed by the device's world, view and projection
    // Without rhw each offset after the position moves down by 4: colour at 12, texture
    // coordinates at 16, 24 bytes per vertex.
    float x, y, z;
    D3DCOLOR color;
    float u, v;
};

struct QueuedSprite {
    // Holds a reference from Draw until releaseQueue, unless D3DXSPRITE_DO_NOT_ADDREF_TEXTURE is
    // set; then the caller must keep the texture alive until the flush.
    IDirect3DTexture9* texture;
    D3DXVECTOR3 corners[4];    // top-left, top-right, bottom-left, bottom-right (after the transform)
    float u0, v0, u1, v1;
    D3DCOLOR color;
    // Sort key for the two depth flags: the transformed z of the top-left corner alone, so a
    // tilted quad is ordered by that one point.
    float depth;
    size_t order;
};

// These three tables drive both saveState and restoreState, and values are matched to states by
// index. A state that applyState starts to change must be added here too, or it leaks out of the
// batch into the caller's rendering.
const D3DRENDERSTATETYPE kSavedRenderStates[] = {
    D3DRS_ALPHABLENDENABLE, D3DRS_SRCBLEND, D3DRS_DESTBLEND, D3DRS_BLENDOP, D3DRS_ALPHATESTENABLE, D3DRS_ALPHAREF,
    D3DRS_ALPHAFUNC, D3DRS_CULLMODE, D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_LIGHTING, D3DRS_FOGENABLE,
    D3DRS_FILLMODE, D3DRS_STENCILENABLE, D3DRS_SEPARATEALPHABLENDENABLE, D3DRS_SRGBWRITEENABLE,
    D3DRS_COLORWRITEENABLE, D3DRS_CLIPPING,
};
const D3DTEXTURESTAGESTATETYPE kSavedStageStates[] = {
    D3DTSS_COLOROP, D3DTSS_COLORARG1, D3DTSS_COLORARG2, D3DTSS_ALPHAOP, D3DTSS_ALPHAARG1, D3DTSS_ALPHAARG2,
    D3DTSS_TEXCOORDINDEX, D3DTSS_TEXTURETRANSFORMFLAGS,
};
const D3DSAMPLERSTATETYPE kSavedSamplerStates[] = {
    D3DSAMP_ADDRESSU, D3DSAMP_ADDRESSV, D3DSAMP_MAGFILTER, D3DSAMP_MINFILTER, D3DSAMP_MIPFILTER, D3DSAMP_SRGBTEXTURE,
};

// Owns its two vertex declarations, the queued texture references and, between Begin and End,
// references to the caller's bound texture, declaration and shaders.
class D3DXSprite final : public d3dx::D3DXDeviceObject<D3DXSprite, ID3DXSprite, IID_ID3DXSprite> {
public:
    explicit D3DXSprite(IDirect3DDevice9* device) : D3DXDeviceObject(device)
    {
        D3DXMatrixIdentity(&transform_);
        D3DXMatrixIdentity(&world_);
        D3DXMatrixIdentity(&view_);
    }
    ~D3DXSprite()
    {
        // Sprites still queued when the object dies are dropped undrawn, but their texture
        // references are given back.
        releaseQueue();
        if (screenDecl_) screenDecl_->Release();
        if (objectDecl_) objectDecl_->Release();
    }

    HRESULT GetTransform(D3DXMATRIX* transform) override
    {
        if (!transform) return D3DERR_INVALIDCALL;
        *transform = transform_;
        return S_OK;
    }
    // Affects later Draw calls only: sprites already queued keep the corners computed with the
    // earlier matrix, so one batch can mix many transforms.
    HRESULT SetTransform(const D3DXMATRIX* transform) override
    {
        if (!transform) return D3DERR_INVALIDCALL;
        transform_ = *transform;
        return S_OK;
    }
    HRESULT SetWorldViewRH(const D3DXMATRIX* world, const D3DXMATRIX* view) override { return setWorldView(world, view); }
    HRESULT SetWorldViewLH(const D3DXMATRIX* world, const D3DXMATRIX* view) override { return setWorldView(world, view); }

    HRESULT Begin(DWORD flags) override
    {
        // A nested Begin is refused, because it would overwrite the saved state and change the
        // flags under sprites already queued.
        if (begun_) return D3DERR_INVALIDCALL;
        // Must be set before the calls below, since applyState reads the flags for blending and
        // depth testing.
        flags_ = flags;
        begun_ = true;
        // Saving comes before applying, or End would restore the sprite settings instead of the
        // caller's.
        if (!(flags_ & D3DXSPRITE_DONOTSAVESTATE)) saveState();
        if (!(flags_ & D3DXSPRITE_DONOTMODIFY_RENDERSTATE)) applyState();
        return S_OK;
    }

    HRESULT Draw(LPDIRECT3DTEXTURE9 texture, const RECT* srcRect, const D3DXVECTOR3* center, const D3DXVECTOR3* position,
                 D3DCOLOR color) override
    {
        if (!begun_ || !texture) return D3DERR_INVALIDCALL;
        D3DSURFACE_DESC desc;
        // The size of level 0 turns texels into texture coordinates below; a zero size would
        // divide by zero.
        if (FAILED(texture->GetLevelDesc(0, &desc)) || desc.Width == 0 || desc.Height == 0) return D3DERR_INVALIDCALL;
        RECT r = srcRect ? *srcRect : RECT{0, 0, static_cast<LONG>(desc.Width), static_cast<LONG>(desc.Height)};
        const float w = static_cast<float>(r.right - r.left), h = static_cast<float>(r.bottom - r.top);
        const D3DXVECTOR3 c = center ? *center : D3DXVECTOR3(0, 0, 0);
        const D3DXVECTOR3 p = position ? *position : D3DXVECTOR3(0, 0, 0);
        QueuedSprite s;
        s.texture = texture;
        // The center point is subtracted before the transform, so it is the pivot: with center
        // (16, 16) and an identity transform, position (100, 50) puts the top-left corner at (84,
        // 34). Width and height come from the source rectangle, one unit per texel, and any
        // scaling comes from the transform.
        const D3DXVECTOR3 local[4] = {{p.x - c.x, p.y - c.y, p.z - c.z}, {p.x - c.x + w, p.y - c.y, p.z - c.z},
                                      {p.x - c.x, p.y - c.y + h, p.z - c.z}, {p.x - c.x + w, p.y - c.y + h, p.z - c.z}};
        for (int i = 0; i < 4; ++i) D3DXVec3TransformCoord(&s.corners[i], &local[i], &transform_);
        // Texels become fractions of the texture: a rectangle from 32 to 64 in a texture 256 wide
        // gives u0 = 0.125 and u1 = 0.25.
        s.u0 = r.left / static_cast<float>(desc.Width);
        s.v0 = r.top / static_cast<float>(desc.Height);
        s.u1 = r.right / static_cast<float>(desc.Width);
        s.v1 = r.bottom / static_cast<float>(desc.Height);
        s.color = color;
        s.depth = s.corners[0].z;
        s.order = queue_.size();
        try {
            queue_.push_back(s);
        } catch (const std::bad_alloc&) {
            return E_OUTOFMEMORY;
        }
        // Taken only after push_back succeeded, so running out of memory leaves no reference
        // behind that nothing would release.
        if (!(flags_ & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE)) texture->AddRef();
        return S_OK;
    }

    // Draws and empties the queue but leaves the batch open, so more sprites can follow. The queue
    // is emptied even when drawing fails; those sprites are not retried.
    HRESULT Flush() override
    {
        if (!begun_) return D3DERR_INVALIDCALL;
        if (queue_.empty()) return S_OK;
        // Comparing pointers gives no meaningful order, but it brings equal textures together,
        // which makes the runs in drawQueue longer.
        if (flags_ & D3DXSPRITE_SORT_TEXTURE)
            std::stable_sort(queue_.begin(), queue_.end(),
                             [](const QueuedSprite& a, const QueuedSprite& b) { return a.texture < b.texture; });
        // Runs after the texture sort and is stable, so depth decides first and sprites of equal
        // depth stay grouped by texture, or in Draw order without the texture flag. If both depth
        // flags are set, back to front wins.
        if (flags_ & D3DXSPRITE_SORT_DEPTH_BACKTOFRONT)
            std::stable_sort(queue_.begin(), queue_.end(),
                             [](const QueuedSprite& a, const QueuedSprite& b) { return a.depth > b.depth; });
        else if (flags_ & D3DXSPRITE_SORT_DEPTH_FRONTTOBACK)
            std::stable_sort(queue_.begin(), queue_.end(),
                             [](const QueuedSprite& a, const QueuedSprite& b) { return a.depth < b.depth; });
        const HRESULT hr = drawQueue();
        // Has to follow drawQueue, which still uses the texture pointers.
        releaseQueue();
        return hr;
    }

    HRESULT End() override
    {
        if (!begun_) return D3DERR_INVALIDCALL;
        // A failed flush does not stop the restore; the batch is closed either way and the flush
        // result is returned at the end.
        const HRESULT hr = Flush();
        if (!(flags_ & D3DXSPRITE_DONOTSAVESTATE)) restoreState();
        begun_ = false;
        return hr;
    }

    HRESULT OnLostDevice() override
    {
        // Closing the batch gives up the queued textures and the saved bindings, any of which may
        // live in the default pool and would make a device reset fail while still referenced. The
        // caller has to call Begin again afterwards.
        if (begun_) End();
        // The vertex declarations are device objects that do not depend on the back buffer,
        // so nothing in default-pool memory needs to go here.
        return S_OK;
    }
    HRESULT OnResetDevice() override { return S_OK; }

private:
    // A null matrix keeps its previous value, identity at first. The setting lasts across batches,
    // and once it is made drawQueue sends both matrices, so passing only a world matrix also
    // replaces the device's view.
    HRESULT setWorldView(const D3DXMATRIX* world, const D3DXMATRIX* view)
    {
        if (world) world_ = *world;
        if (view) view_ = *view;
        worldViewSet_ = true;
        return S_OK;
    }

    // Chooses the vertex layout and the depth test together; either flag is enough.
    bool objectSpace() const { return (flags_ & (D3DXSPRITE_OBJECTSPACE | D3DXSPRITE_BILLBOARD)) != 0; }

    // Creates each declaration on first use and keeps it until destruction. If the second creation
    // fails, the first one stays and the next call retries only what is lacking.
    HRESULT declarations()
    {
        if (!screenDecl_) {
            const D3DVERTEXELEMENT9 elements[] = {
                {0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITIONT, 0},
                {0, 16, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                {0, 20, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                D3DDECL_END()};
            const HRESULT hr = device_->CreateVertexDeclaration(elements, &screenDecl_);
            if (FAILED(hr)) return hr;
        }
        if (!objectDecl_) {
            const D3DVERTEXELEMENT9 elements[] = {
                {0, 0, D3DDECLTYPE_FLOAT3, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                {0, 12, D3DDECLTYPE_D3DCOLOR, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_COLOR, 0},
                {0, 16, D3DDECLTYPE_FLOAT2, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                D3DDECL_END()};
            const HRESULT hr = device_->CreateVertexDeclaration(elements, &objectDecl_);
            if (FAILED(hr)) return hr;
        }
        return S_OK;
    }

    // Expects a non-empty, already sorted queue. Only neighbours are merged: textures A, A, B, A
    // give three draw calls, not two, because joining the last A to the first run would change the
    // drawing order.
    HRESULT drawQueue()
    {
        HRESULT hr = declarations();
        if (FAILED(hr)) return hr;
        const bool object = objectSpace();
        device_->SetVertexDeclaration(object ? objectDecl_ : screenDecl_);
        // Object space uses the device's transforms unless SetWorldView gave others.
        if (object && worldViewSet_) {
            device_->SetTransform(D3DTS_WORLD, &world_);
            device_->SetTransform(D3DTS_VIEW, &view_);
        }
        size_t start = 0;
        while (start < queue_.size()) {
            size_t end = start + 1;
            while (end < queue_.size() && queue_[end].texture == queue_[start].texture) ++end;
            device_->SetTexture(0, queue_[start].texture);
            if (object) {
                objectVertices_.clear();
                for (size_t i = start; i < end; ++i) appendObject(queue_[i]);
                // Two triangles per sprite: a run of 5 sprites is 10 primitives built from 30
                // vertices. The device reads the vertices during the call, so the vector can be
                // refilled for the next run.
                hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>((end - start) * 2),
                                              objectVertices_.data(), sizeof(ObjectVertex));
            } else {
                screenVertices_.clear();
                for (size_t i = start; i < end; ++i) appendScreen(queue_[i]);
                hr = device_->DrawPrimitiveUP(D3DPT_TRIANGLELIST, static_cast<UINT>((end - start) * 2),
                                              screenVertices_.data(), sizeof(ScreenVertex));
            }
            // The first failure ends the loop and becomes the result; later runs are left undrawn.
            if (FAILED(hr)) break;
            start = end;
        }
        // Unbinds the last texture, so the device no longer holds it when releaseQueue gives up
        // its own reference.
        device_->SetTexture(0, nullptr);
        return hr;
    }

    void appendScreen(const QueuedSprite& s)
    {
        // Pixel (x, y) covers x..x+1 on Direct3D 9's grid, whose centres lie on integers: shift
        // by half a pixel so a texel lands exactly on a pixel.
        auto vertex = [&](int i, float u, float v) {
            // A corner at pixel 10 is sent as 9.5. The rhw of 1 means no perspective, so texture
            // coordinates are interpolated linearly across the quad.
            return ScreenVertex{s.corners[i].x - 0.5f, s.corners[i].y - 0.5f, s.corners[i].z, 1.0f, s.color, u, v};
        };
        const ScreenVertex tl = vertex(0, s.u0, s.v0), tr = vertex(1, s.u1, s.v0), bl = vertex(2, s.u0, s.v1),
                           br = vertex(3, s.u1, s.v1);
        // The two triangles share the top-right to bottom-left diagonal; six plain vertices avoid
        // the need for an index buffer.
        screenVertices_.insert(screenVertices_.end(), {tl, tr, bl, tr, br, bl});
    }

    // Same vertex order as appendScreen but without the half-pixel shift, since these corners are
    // in world units that the device still has to project.
    void appendObject(const QueuedSprite& s)
    {
        auto vertex = [&](int i, float u, float v) {
            return ObjectVertex{s.corners[i].x, s.corners[i].y, s.corners[i].z, s.color, u, v};
        };
        const ObjectVertex tl = vertex(0, s.u0, s.v0), tr = vertex(1, s.u1, s.v0), bl = vertex(2, s.u0, s.v1),
                           br = vertex(3, s.u1, s.v1);
        objectVertices_.insert(objectVertices_.end(), {tl, tr, bl, tr, br, bl});
    }

    void releaseQueue()
    {
        // Must see the same flags as the Draw calls that filled the queue, otherwise references
        // are lost or released twice. Begin refusing to nest and End emptying the queue keep that
        // true.
        if (!(flags_ & D3DXSPRITE_DO_NOT_ADDREF_TEXTURE))
            for (QueuedSprite& s : queue_) s.texture->Release();
        queue_.clear();
    }

    void applyState()
    {
        const bool blend = (flags_ & D3DXSPRITE_ALPHABLEND) != 0;
        device_->SetRenderState(D3DRS_ALPHABLENDENABLE, blend ? TRUE : FALSE);
        device_->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
        device_->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
        device_->SetRenderState(D3DRS_BLENDOP, D3DBLENDOP_ADD);
        device_->SetRenderState(D3DRS_SEPARATEALPHABLENDENABLE, FALSE);
        // With a reference of 0 and the GREATER test, this discards pixels whose alpha is exactly
        // 0 and keeps the rest.
        device_->SetRenderState(D3DRS_ALPHATESTENABLE, blend ? TRUE : FALSE);
        device_->SetRenderState(D3DRS_ALPHAREF, 0);
        device_->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
        device_->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        // Screen sprites ignore the depth buffer; object-space ones are tested against the scene.
        // Neither writes depth, so overlapping sprites layer by drawing order.
        device_->SetRenderState(D3DRS_ZENABLE, objectSpace() ? TRUE : FALSE);
        device_->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
        device_->SetRenderState(D3DRS_LIGHTING, FALSE);
        device_->SetRenderState(D3DRS_FOGENABLE, FALSE);
        device_->SetRenderState(D3DRS_FILLMODE, D3DFILL_SOLID);
        device_->SetRenderState(D3DRS_STENCILENABLE, FALSE);
        device_->SetRenderState(D3DRS_SRGBWRITEENABLE, FALSE);
        // All four channels are written: red, green, blue and alpha.
        device_->SetRenderState(D3DRS_COLORWRITEENABLE, 0xf);
        device_->SetRenderState(D3DRS_CLIPPING, TRUE);
        // Texture times vertex colour, for alpha as well: opaque white leaves the texture
        // unchanged, and a colour with half alpha fades it by half.
        device_->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
        device_->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
        device_->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
        device_->SetTextureStageState(0, D3DTSS_TEXTURETRANSFORMFLAGS, D3DTTFF_DISABLE);
        // Stage 1 is switched off so that a multitexture setup left by the caller cannot alter the
        // result.
        device_->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
        device_->SetTextureStageState(1, D3DTSS_ALPHAOP, D3DTOP_DISABLE);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_CLAMP);
        device_->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(0, D3DSAMP_MIPFILTER, D3DTEXF_LINEAR);
        device_->SetSamplerState(0, D3DSAMP_SRGBTEXTURE, FALSE);
        // Null shaders select the fixed-function pipeline, which the stage states above configure.
        device_->SetVertexShader(nullptr);
        device_->SetPixelShader(nullptr);
    }

    void saveState()
    {
        for (size_t i = 0; i < std::size(kSavedRenderStates); ++i) device_->GetRenderState(kSavedRenderStates[i], &renderStates_[i]);
        for (size_t i = 0; i < std::size(kSavedStageStates); ++i) device_->GetTextureStageState(0, kSavedStageStates[i], &stageStates_[i]);
        device_->GetTextureStageState(1, D3DTSS_COLOROP, &stage1Color_);
        device_->GetTextureStageState(1, D3DTSS_ALPHAOP, &stage1Alpha_);
        for (size_t i = 0; i < std::size(kSavedSamplerStates); ++i) device_->GetSamplerState(0, kSavedSamplerStates[i], &samplerStates_[i]);
        // These four getters add a reference to whatever they return, which restoreState releases;
        // each may also return null.
        device_->GetTexture(0, &savedTexture_);
        device_->GetVertexDeclaration(&savedDecl_);
        device_->GetVertexShader(&savedVertexShader_);
        device_->GetPixelShader(&savedPixelShader_);
        // Saved because drawQueue may overwrite both matrices in object space.
        device_->GetTransform(D3DTS_WORLD, &savedWorld_);
        device_->GetTransform(D3DTS_VIEW, &savedView_);
    }

    void restoreState()
    {
        for (size_t i = 0; i < std::size(kSavedRenderStates); ++i) device_->SetRenderState(kSavedRenderStates[i], renderStates_[i]);
        for (size_t i = 0; i < std::size(kSavedStageStates); ++i) device_->SetTextureStageState(0, kSavedStageStates[i], stageStates_[i]);
        device_->SetTextureStageState(1, D3DTSS_COLOROP, stage1Color_);
        device_->SetTextureStageState(1, D3DTSS_ALPHAOP, stage1Alpha_);
        for (size_t i = 0; i < std::size(kSavedSamplerStates); ++i) device_->SetSamplerState(0, kSavedSamplerStates[i], samplerStates_[i]);
        // The objects are bound again before our references are dropped, so one held only by us
        // survives the handover. Null simply unbinds.
        device_->SetTexture(0, savedTexture_);
        device_->SetVertexDeclaration(savedDecl_);
        device_->SetVertexShader(savedVertexShader_);
        device_->SetPixelShader(savedPixelShader_);
        device_->SetTransform(D3DTS_WORLD, &savedWorld_);
        device_->SetTransform(D3DTS_VIEW, &savedView_);
        for (IUnknown* held : {static_cast<IUnknown*>(savedTexture_), static_cast<IUnknown*>(savedDecl_),
                               static_cast<IUnknown*>(savedVertexShader_), static_cast<IUnknown*>(savedPixelShader_)})
            if (held) held->Release();
        // Cleared so that no stale pointer remains after the references are gone.
        savedTexture_ = nullptr;
        savedDecl_ = nullptr;
        savedVertexShader_ = nullptr;
        savedPixelShader_ = nullptr;
    }

    IDirect3DVertexDeclaration9* screenDecl_ = nullptr;
    IDirect3DVertexDeclaration9* objectDecl_ = nullptr;
    D3DXMATRIX transform_, world_, view_;
    DWORD flags_ = 0;
    bool begun_ = false;
    bool worldViewSet_ = false;
    std::vector<QueuedSprite> queue_;
    std::vector<ScreenVertex> screenVertices_;
    std::vector<ObjectVertex> objectVertices_;

    DWORD renderStates_[std::size(kSavedRenderStates)] = {};
    DWORD stageStates_[std::size(kSavedStageStates)] = {};
    DWORD samplerStates_[std::size(kSavedSamplerStates)] = {};
    DWORD stage1Color_ = 0, stage1Alpha_ = 0;
    IDirect3DBaseTexture9* savedTexture_ = nullptr;
    IDirect3DVertexDeclaration9* savedDecl_ = nullptr;
    IDirect3DVertexShader9* savedVertexShader_ = nullptr;
    IDirect3DPixelShader9* savedPixelShader_ = nullptr;
    D3DMATRIX savedWorld_ = {}, savedView_ = {};
};

} // namespace

// The output is null on every failure past the argument check; on success the caller owns the
// sprite.
HRESULT D3DXCreateSprite(LPDIRECT3DDEVICE9 device, LPD3DXSPRITE* sprite)
{
    if (!device || !sprite) return D3DERR_INVALIDCALL;
    *sprite = nullptr;
    try {
        *sprite = new D3DXSprite(device);
    } catch (const std::bad_alloc&) {
        return E_OUTOFMEMORY;
    }
    return S_OK;
}
