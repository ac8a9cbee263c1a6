// Texture shaders ("tx_1_0"): compiling an effect-file function to this layer's texture-shader
// form, and filling texture levels, cube faces and volume slices by drawing with it.
#include "platform/d3d9/D3DXEffect.h"

#include "platform/d3d9/EffectCache.h"
#include "platform/d3d9/EffectCompiler.h"
#include "platform/d3d9/EffectLog.h"
#include "platform/d3d9/EffectParser.h"
#include "platform/d3d9/EffectPreprocessor.h"
#include "platform/d3d9/FormatTable.h"
#include "platform/d3d9/ShaderContract.h"

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

namespace {

// unpackBlob compares this with the first DWORD and rejects data that does not match.
constexpr DWORD kMagic = 0x58545842;  // "BXTX"
// Upper limit of 16777216 bytes that unpackBlob puts on the text and, separately, on the floats,
// so a damaged header cannot ask for a huge allocation.
constexpr DWORD kMaxPayload = 16u << 20;

// Header of the compiled form: magic, text bytes, default floats; then the text, then the floats.
struct Blob {
    bxfx::CompiledShader shader;
    // Initial register contents, four floats to a register. unpackBlob requires at least
    // shader.registerCount * 4 of them.
    std::vector<float> defaults;
};

// The header takes 12 bytes, the text starts at byte 12 and the floats follow it without padding.
// With 100 bytes of text and 8 floats the result is 12 + 100 + 32 = 144 bytes and the floats start
// at byte 112. unpackBlob relies on the same offsets, so both functions must change together.
std::vector<uint8_t> packBlob(const Blob& b)
{
    std::string text = bxfx::serializeShader(b.shader);
    std::vector<uint8_t> out(12 + text.size() + b.defaults.size() * 4);
    DWORD head[3] = {kMagic, static_cast<DWORD>(text.size()), static_cast<DWORD>(b.defaults.size())};
    std::memcpy(out.data(), head, 12);
    std::memcpy(out.data() + 12, text.data(), text.size());
    // The text can have any length, so the floats may start at an unaligned byte; both directions
    // therefore copy them with memcpy instead of going through a float pointer.
    if (!b.defaults.empty())
        std::memcpy(out.data() + 12 + text.size(), b.defaults.data(), b.defaults.size() * 4);
    return out;
}

// Reverses packBlob. On false, b may already be partly filled and must not be used.
bool unpackBlob(const DWORD* p, Blob& b)
{
    // The null test has to come first because the others read through p. p[2] counts floats, not
    // bytes, so its limit is a quarter of the byte limit.
    if (!p || p[0] != kMagic || p[1] > kMaxPayload || p[2] > kMaxPayload / 4)
        return false;
    const auto* bytes = reinterpret_cast<const uint8_t*>(p);
    std::string text(reinterpret_cast<const char*>(bytes + 12), p[1]);
    if (!bxfx::parseShader(text, b.shader) || b.shader.stage != bxfx::ShaderStage::Pixel)
        return false;
    b.defaults.resize(p[2]);
    if (p[2])
        std::memcpy(b.defaults.data(), bytes + 12 + p[1], p[2] * 4);
    // Too few floats would leave registers without a value: a registerCount of 3 needs 12 floats.
    // Surplus floats are accepted.
    return b.defaults.size() >= static_cast<size_t>(b.shader.registerCount) * 4;
}

// The register file as the parameters' initial values fill it.
std::vector<float> defaultRegisters(const bxfx::EffectSource& src, const bxfx::CompiledShader& shader)
{
    // Starts at zero, so a register component that no parameter covers, or that the range test
    // below skips, stays 0.
    std::vector<float> regs(static_cast<size_t>(shader.registerCount) * 4, 0.0f);
    for (const auto& leaf : shader.constants) {
        const bxfx::EffectParameter& root = *src.parameters[leaf.parameter];
        for (uint32_t r = 0; r < leaf.rows; ++r)
            for (uint32_t c = 0; c < leaf.columns; ++c) {
                // Source values are read row by row, but a matrix is placed by its stride, with
                // rows and columns swapped when spvRowMajor is set. For r = 1, c = 2, a stride of
                // 16 and dstOffset 0, the swapped form gives 2 * 16 + 1 * 4 = 36, which is
                // regs[9]; the other gives 16 + 8 = 24, which is regs[6]. Anything that is not a
                // matrix is packed tightly.
                size_t dst = leaf.isMatrix ? (leaf.spvRowMajor ? leaf.dstOffset + c * leaf.matrixStride + r * 4
                                                               : leaf.dstOffset + r * leaf.matrixStride + c * 4)
                                           : leaf.dstOffset + (r * leaf.columns + c) * 4;
                size_t src4 = leaf.srcOffset + (r * leaf.columns + c) * 4;
                // Both offsets are in bytes while regs holds floats, hence the factor of 4. An
                // element that would fall outside either array is skipped and the rest are still
                // copied.
                if (dst + 4 > regs.size() * 4 || src4 + 4 > root.data.size())
                    continue;
                float f;
                if (leaf.type == D3DXPT_FLOAT) {
                    std::memcpy(&f, &root.data[src4], 4);
                } else {
                    // Types other than float are read as 32-bit integers and converted by value,
                    // so a stored 3 becomes 3.0f and not the float with the same bits.
                    int32_t v;
                    std::memcpy(&v, &root.data[src4], 4);
                    f = static_cast<float>(v);
                }
                regs[dst / 4] = f;
            }
    }
    return regs;
}

// Turns the function's POSITION and PSIZE inputs into values computed from the pixel position
// and the per-draw data the quad carries in TEXCOORD0 (1/w, 1/h, slice coordinate, 1/depth)
// and TEXCOORD1 (cube face, 1 for cube maps).
bool rewriteInputs(std::string& glsl)
{
    std::string posType = "vec3", sizeType = "vec3";
    // Turns an input declaration into a plain global that the new main can assign. From "in vec3
    // v_TX_POSITION;" it keeps "vec3" in type and leaves "vec3 v_TX_POSITION;" in the source. It
    // returns false only when the declaration's line does not begin with "in ", since the type
    // could then not be cut out.
    auto declare = [&](const char* name, std::string& type) {
        // The leading space and the semicolon are part of the key so that a longer name or a use
        // inside an expression such as v_TX_POSITION.x does not match.
        std::string key = std::string(" ") + name + ";";
        size_t at = glsl.find(key);
        if (at == std::string::npos)
            return true;  // the function does not read it
        size_t lineStart = glsl.rfind('\n', at);
        lineStart = lineStart == std::string::npos ? 0 : lineStart + 1;
        if (glsl.compare(lineStart, 3, "in ") != 0)
            return false;
        type = glsl.substr(lineStart + 3, at - lineStart - 3);
        glsl.erase(lineStart, 3);
        return true;
    };
    if (!declare("v_TX_POSITION", posType) || !declare("v_TX_PSIZE", sizeType))
        return false;
    // Only the "in " qualifier was erased, so the names are still found here if the function
    // declares them. Assigning a name that is not declared would make the GLSL fail to compile.
    bool hasPos = glsl.find("v_TX_POSITION") != std::string::npos;
    bool hasSize = glsl.find("v_TX_PSIZE") != std::string::npos;
    size_t at = glsl.find("void main()");
    if (at == std::string::npos)
        return false;
    // The compiled entry point becomes an ordinary function, because the appended main must set
    // the inputs first and then call it. The 11 is the length of "void main()".
    glsl.replace(at, 11, "void bx_tx_main()");
    // gl_FragCoord is at pixel centres, so for a width of 4 the first pixel gives 0.5 * 0.25 =
    // 0.125 and the last 3.5 * 0.25 = 0.875. For cubes, uv is stretched to -1..1 and turned into a
    // unit direction: the middle of face 0 has s = t = 0 and gives (1, 0, 0). Adding 0.5 before
    // int() rounds, so a face number interpolated slightly below its integer still selects the
    // right face.
    std::string main =
        "\nin vec4 v_TEXCOORD0;\nin vec4 v_TEXCOORD1;\n\nvoid main()\n{\n"
        "    vec2 uv = gl_FragCoord.xy * v_TEXCOORD0.xy;\n"
        "    vec3 p = vec3(uv, v_TEXCOORD0.z);\n"
        "    if (v_TEXCOORD1.y > 0.5) {\n"
        "        float s = uv.x * 2.0 - 1.0, t = uv.y * 2.0 - 1.0;\n"
        "        int face = int(v_TEXCOORD1.x + 0.5);\n"
        "        if (face == 0) p = vec3(1.0, -t, -s);\n"
        "        else if (face == 1) p = vec3(-1.0, -t, s);\n"
        "        else if (face == 2) p = vec3(s, 1.0, t);\n"
        "        else if (face == 3) p = vec3(s, -1.0, -t);\n"
        "        else if (face == 4) p = vec3(s, -t, 1.0);\n"
        "        else p = vec3(-s, -t, -1.0);\n"
        "        p = normalize(p);\n"
        "    }\n";
    // Building a vec4 and converting it to the declared type lets one expression serve narrower
    // inputs: vec3(vec4(p, 1.0)) drops the last component.
    if (hasPos)
        main += "    v_TX_POSITION = " + posType + "(vec4(p, 1.0));\n";
    if (hasSize)
        main += "    v_TX_PSIZE = " + sizeType + "(vec4(v_TEXCOORD0.xy, v_TEXCOORD0.w, 0.0));\n";
    main += "    bx_tx_main();\n}\n";
    glsl += main;
    return true;
}

// Passes the positions through untransformed, so the quad is given directly in clip space. The two
// output names must match the inputs that rewriteInputs adds to the pixel shader.
const char* const kFillVertexShader =
    "#version 330\n"
    "layout(location = 0) in vec4 a_POSITION0;\n"
    "layout(location = 8) in vec4 a_TEXCOORD0;\n"
    "layout(location = 9) in vec4 a_TEXCOORD1;\n"
    "out vec4 v_TEXCOORD0;\n"
    "out vec4 v_TEXCOORD1;\n"
    "void main()\n{\n    gl_Position = a_POSITION0;\n    v_TEXCOORD0 = a_TEXCOORD0;\n    v_TEXCOORD1 = a_TEXCOORD1;\n}\n";

// Reference-counted holder of one compiled function. The compiled data does not depend on a
// device; the GL-backed shader objects are built on the first fill and kept until a fill on
// another device or destruction. A fill uses members such as restoreTarget_ and the cached
// shaders, so two fills on the same object must not overlap.
class TextureShader final : public ID3DXTextureShader {
public:
    explicit TextureShader(Blob blob, std::vector<uint8_t> packed) : blob_(std::move(blob)), packed_(std::move(packed))
    {
        // Copies from the member, not from the parameter, which has already been moved from.
        constants_ = blob_.defaults;
    }
    ~TextureShader() { releaseObjects(); }

    HRESULT QueryInterface(REFIID riid, void** ppv) override
    {
        if (!ppv)
            return E_POINTER;
        if (riid == IID_IUnknown || riid == IID_ID3DXTextureShader) {
            *ppv = static_cast<ID3DXTextureShader*>(this);
            AddRef();
            return S_OK;
        }
        *ppv = nullptr;
        return E_NOINTERFACE;
    }
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override
    {
        // The count is kept in a local because refs_ no longer exists after delete this.
        ULONG n = --refs_;
        if (n == 0)
            delete this;
        return n;
    }
    // Hands out a fresh buffer holding a copy of the packed form, which D3DXCreateTextureShader
    // accepts again. The caller owns the buffer.
    HRESULT GetFunction(LPD3DXBUFFER* ppFunction) override
    {
        if (!ppFunction)
            return bxfx::kInvalidCall;
        HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(packed_.size()), ppFunction);
        if (SUCCEEDED(hr))
            std::memcpy((*ppFunction)->GetBufferPointer(), packed_.data(), packed_.size());
        return hr;
    }
    HRESULT SetDefaults() override
    {
        constants_ = blob_.defaults;
        return S_OK;
    }

    // Draws into every image of the texture; kind 0 plain, 1 cube, 2 volume.
    HRESULT fill(IDirect3DBaseTexture9* texture, int kind);

private:
    HRESULT prepare(IDirect3DDevice9* device);
    HRESULT drawImage(IDirect3DDevice9* device, UINT w, UINT h, D3DFORMAT format, float slice, float invDepth,
                      int face, std::vector<uint8_t>& pixels, uint32_t& rowBytes);
    IDirect3DSurface9* restoreTarget_ = nullptr;  // during fill: the caller's render target
    // Also clears device_, so the next prepare cannot take the cache for valid. Null members are
    // skipped, which lets prepare call this after a build that stopped halfway.
    void releaseObjects()
    {
        if (vs_)
            vs_->Release();
        if (ps_)
            ps_->Release();
        vs_ = nullptr;
        ps_ = nullptr;
        device_ = nullptr;
    }

    // Starts at 1: the reference that belongs to whoever created the object.
    std::atomic<ULONG> refs_{1};
    Blob blob_;
    std::vector<uint8_t> packed_;
    // The values drawImage uploads, kept apart from blob_.defaults so that SetDefaults can restore
    // them.
    std::vector<float> constants_;
    IDirect3DDevice9* device_ = nullptr;  // the device the objects below belong to (not held)
    IDirect3DVertexShader9* vs_ = nullptr;
    IDirect3DPixelShader9* ps_ = nullptr;
};

// Returns at once when the shaders already belong to this device, otherwise drops the old ones and
// builds a new pair. Linking here makes a mismatch between the two shaders show up before anything
// is drawn. device_ is set last, after everything has succeeded.
HRESULT TextureShader::prepare(IDirect3DDevice9* device)
{
    if (device_ == device && vs_ && ps_)
        return S_OK;
    releaseObjects();
    bx::d3d9::ShaderSource vsSource;
    vsSource.glsl = kFillVertexShader;
    bx::d3d9::ShaderSource psSource;
    psSource.glsl = blob_.shader.glsl;
    psSource.colorOutput = blob_.shader.colorOutput;
    std::string errors;
    if (FAILED(bx::d3d9::CreateVertexShaderFromGlsl(device, vsSource, &vs_, &errors)) ||
        FAILED(bx::d3d9::CreatePixelShaderFromGlsl(device, psSource, &ps_, &errors)) ||
        FAILED(bx::d3d9::LinkShaderPair(device, vs_, ps_, &errors))) {
        bxfx::effectLog("Texture shader: cannot build its program: " + errors);
        releaseObjects();
        return bxfx::kInvalidCall;
    }
    device_ = device;
    return S_OK;
}

// Draws one image into a temporary render target and returns its bytes in pixels, rows rowBytes
// apart. Going through a temporary means the destination texture need not be a render target
// itself. A face of -1 means the image is not a cube face.
HRESULT TextureShader::drawImage(IDirect3DDevice9* device, UINT w, UINT h, D3DFORMAT format, float slice,
                                 float invDepth, int face, std::vector<uint8_t>& pixels, uint32_t& rowBytes)
{
    const bx::d3d9::FormatInfo* info = bx::d3d9::FindFormat(format);
    if (!info || info->compressed || info->depth)
        return bxfx::kInvalidCall;
    // All three start null, so the cleanup at the end works whichever step failed; each later step
    // runs only while hr is still a success.
    IDirect3DTexture9* target = nullptr;
    IDirect3DSurface9* surface = nullptr;
    IDirect3DSurface9* copy = nullptr;
    HRESULT hr = device->CreateTexture(w, h, 1, D3DUSAGE_RENDERTARGET, format, D3DPOOL_DEFAULT, &target, nullptr);
    if (SUCCEEDED(hr))
        hr = target->GetSurfaceLevel(0, &surface);
    if (SUCCEEDED(hr))
        hr = device->SetRenderTarget(0, surface);
    if (SUCCEEDED(hr)) {
        D3DVIEWPORT9 vp{0, 0, w, h, 0.0f, 1.0f};
        device->SetViewport(&vp);
        // Twelve floats, 48 bytes: position at byte 0, TEXCOORD0 at 16 and TEXCOORD1 at 32. The
        // vertex declaration in fill uses these offsets, so the two must stay in step.
        struct V {
            float x, y, z, w, a, b, c, d, f, cube, u0, u1;
        };
        // The four vertices carry identical texture coordinates, so interpolation yields the same
        // values at every pixel and they act as per-draw constants.
        float iw = 1.0f / static_cast<float>(w), ih = 1.0f / static_cast<float>(h);
        float fc = static_cast<float>(face < 0 ? 0 : face), cube = face < 0 ? 0.0f : 1.0f;
        // Larger than the target, so no offset the device applies can leave an edge uncovered.
        const V quad[4] = {{-3, 3, 0.5f, 1, iw, ih, slice, invDepth, fc, cube, 0, 0},
                           {3, 3, 0.5f, 1, iw, ih, slice, invDepth, fc, cube, 0, 0},
                           {-3, -3, 0.5f, 1, iw, ih, slice, invDepth, fc, cube, 0, 0},
                           {3, -3, 0.5f, 1, iw, ih, slice, invDepth, fc, cube, 0, 0}};
        // The count is in registers of four floats: 12 floats are 3 registers.
        if (!constants_.empty())
            device->SetPixelShaderConstantF(0, constants_.data(), static_cast<UINT>(constants_.size() / 4));
        hr = device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 2, quad, sizeof(V));
    }
    // A render target texture in the default pool cannot be locked, so its contents go through a
    // system-memory surface, which must have the same size and format for GetRenderTargetData.
    if (SUCCEEDED(hr))
        hr = device->CreateOffscreenPlainSurface(w, h, format, D3DPOOL_SYSTEMMEM, &copy, nullptr);
    if (SUCCEEDED(hr))
        hr = device->GetRenderTargetData(surface, copy);
    if (SUCCEEDED(hr)) {
        D3DLOCKED_RECT lr{};
        hr = copy->LockRect(&lr, nullptr, D3DLOCK_READONLY);
        if (SUCCEEDED(hr)) {
            // The locked surface may pad its rows, so rows are copied one at a time from lr.Pitch
            // spacing to rowBytes spacing.
            rowBytes = bx::d3d9::RowPitch(*info, w);
            pixels.resize(static_cast<size_t>(rowBytes) * h);
            for (UINT y = 0; y < h; ++y)
                std::memcpy(&pixels[y * static_cast<size_t>(rowBytes)], static_cast<const uint8_t*>(lr.pBits) + y * lr.Pitch,
                            rowBytes);
            copy->UnlockRect();
        }
    }
    // The temporary target is unbound before it goes.
    device->SetRenderTarget(0, restoreTarget_);
    if (copy)
        copy->Release();
    if (surface)
        surface->Release();
    if (target)
        target->Release();
    return hr;
}

// Saves the device state, draws and copies the images level by level, then restores the state.
// kind must agree with the real type of texture, because it decides the cast.
HRESULT TextureShader::fill(IDirect3DBaseTexture9* texture, int kind)
{
    IDirect3DDevice9* device = nullptr;
    if (!texture || FAILED(texture->GetDevice(&device)) || !device)
        return bxfx::kInvalidCall;
    // A failure does not return here: hr skips the drawing, and the common path below still
    // restores the state and releases the references, including the one GetDevice returned.
    HRESULT hr = prepare(device);
    // Everything the draws change is put back afterwards.
    IDirect3DSurface9* oldTarget = nullptr;
    IDirect3DSurface9* oldDepth = nullptr;
    IDirect3DVertexShader9* oldVs = nullptr;
    IDirect3DPixelShader9* oldPs = nullptr;
    IDirect3DVertexDeclaration9* oldDecl = nullptr;
    IDirect3DVertexDeclaration9* decl = nullptr;
    D3DVIEWPORT9 oldViewport{};
    // This one list drives saving, setting and restoring. A state added here is also set to 0 for
    // the draws unless the expression in the setting loop gives it another value.
    const D3DRENDERSTATETYPE states[] = {D3DRS_ZENABLE, D3DRS_ZWRITEENABLE, D3DRS_ALPHABLENDENABLE, D3DRS_ALPHATESTENABLE,
                                         D3DRS_CULLMODE, D3DRS_FOGENABLE, D3DRS_STENCILENABLE, D3DRS_SCISSORTESTENABLE,
                                         D3DRS_COLORWRITEENABLE};
    DWORD oldStates[std::size(states)] = {};
    // Sized like constants_, so exactly the registers that drawImage overwrites are saved.
    std::vector<float> oldConstants(constants_.size());
    device->GetRenderTarget(0, &oldTarget);
    // Borrowed from oldTarget, which keeps the reference. drawImage rebinds it after each image so
    // that its temporary target can be released.
    restoreTarget_ = oldTarget;
    device->GetDepthStencilSurface(&oldDepth);
    device->GetVertexShader(&oldVs);
    device->GetPixelShader(&oldPs);
    device->GetVertexDeclaration(&oldDecl);
    device->GetViewport(&oldViewport);
    for (size_t i = 0; i < std::size(states); ++i)
        device->GetRenderState(states[i], &oldStates[i]);
    if (!oldConstants.empty())
        device->GetPixelShaderConstantF(0, oldConstants.data(), static_cast<UINT>(oldConstants.size() / 4));

    const D3DVERTEXELEMENT9 elements[] = {{0, 0, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_POSITION, 0},
                                          {0, 16, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 0},
                                          {0, 32, D3DDECLTYPE_FLOAT4, D3DDECLMETHOD_DEFAULT, D3DDECLUSAGE_TEXCOORD, 1},
                                          D3DDECL_END()};
    if (SUCCEEDED(hr))
        hr = device->CreateVertexDeclaration(elements, &decl);
    if (SUCCEEDED(hr)) {
        device->SetVertexDeclaration(decl);
        device->SetVertexShader(vs_);
        device->SetPixelShader(ps_);
        // A depth surface smaller than the render target is not valid in Direct3D 9, and the
        // levels can be larger than the caller's depth buffer.
        device->SetDepthStencilSurface(nullptr);
        // Writes all four channels, turns culling off so the quad's winding does not matter, and
        // switches the remaining states off. Otherwise the caller's blending, alpha test, fog or
        // scissor could alter or drop computed pixels.
        for (D3DRENDERSTATETYPE s : states)
            device->SetRenderState(s, s == D3DRS_COLORWRITEENABLE ? 0xFu : s == D3DRS_CULLMODE ? DWORD{D3DCULL_NONE} : 0u);
        DWORD levels = texture->GetLevelCount();
        std::vector<uint8_t> pixels;
        uint32_t rowBytes = 0;
        // Every level is computed afresh at its own size, not scaled down from the one above. The
        // first failure ends the loop; levels already written keep their new contents.
        for (DWORD level = 0; level < levels && SUCCEEDED(hr); ++level) {
            if (kind == 0) {
                auto* t = static_cast<IDirect3DTexture9*>(texture);
                D3DSURFACE_DESC d{};
                t->GetLevelDesc(level, &d);
                hr = drawImage(device, d.Width, d.Height, d.Format, 0.0f, 0.0f, -1, pixels, rowBytes);
                D3DLOCKED_RECT lr{};
                if (SUCCEEDED(hr) && SUCCEEDED(hr = t->LockRect(level, &lr, nullptr, 0))) {
                    for (UINT y = 0; y < d.Height; ++y)
                        std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &pixels[y * size_t{rowBytes}], rowBytes);
                    t->UnlockRect(level);
                }
            } else if (kind == 1) {
                auto* t = static_cast<IDirect3DCubeTexture9*>(texture);
                D3DSURFACE_DESC d{};
                t->GetLevelDesc(level, &d);
                for (int face = 0; face < 6 && SUCCEEDED(hr); ++face) {
                    hr = drawImage(device, d.Width, d.Height, d.Format, 0.0f, 0.0f, face, pixels, rowBytes);
                    D3DLOCKED_RECT lr{};
                    // The loop counter matches the Direct3D face order (+X, -X, +Y, -Y, +Z, -Z),
                    // and the branches in the generated main follow the same numbering.
                    auto f = static_cast<D3DCUBEMAP_FACES>(face);
                    if (SUCCEEDED(hr) && SUCCEEDED(hr = t->LockRect(f, level, &lr, nullptr, 0))) {
                        for (UINT y = 0; y < d.Height; ++y)
                            std::memcpy(static_cast<uint8_t*>(lr.pBits) + y * lr.Pitch, &pixels[y * size_t{rowBytes}], rowBytes);
                        t->UnlockRect(f, level);
                    }
                }
            } else {
                auto* t = static_cast<IDirect3DVolumeTexture9*>(texture);
                D3DVOLUME_DESC d{};
                t->GetLevelDesc(level, &d);
                D3DLOCKED_BOX box{};
                // All slices of a level are drawn before the box is locked, so a failed draw
                // leaves that level untouched and one lock covers the whole copy.
                std::vector<std::vector<uint8_t>> slices(d.Depth);
                for (UINT z = 0; z < d.Depth && SUCCEEDED(hr); ++z)
                    hr = drawImage(device, d.Width, d.Height, d.Format, (static_cast<float>(z) + 0.5f) / d.Depth,
                                   1.0f / d.Depth, -1, slices[z], rowBytes);
                if (SUCCEEDED(hr) && SUCCEEDED(hr = t->LockBox(level, &box, nullptr, 0))) {
                    for (UINT z = 0; z < d.Depth; ++z)
                        for (UINT y = 0; y < d.Height; ++y)
                            std::memcpy(static_cast<uint8_t*>(box.pBits) + z * box.SlicePitch + y * box.RowPitch,
                                        &slices[z][y * size_t{rowBytes}], rowBytes);
                    t->UnlockBox(level);
                }
            }
        }
    }
    // Setting a render target resets the viewport to the full target, so the saved viewport must
    // be put back after this call.
    device->SetRenderTarget(0, oldTarget);
    restoreTarget_ = nullptr;
    device->SetDepthStencilSurface(oldDepth);
    device->SetVertexShader(oldVs);
    device->SetPixelShader(oldPs);
    device->SetVertexDeclaration(oldDecl);
    device->SetViewport(&oldViewport);
    for (size_t i = 0; i < std::size(states); ++i)
        device->SetRenderState(states[i], oldStates[i]);
    if (!oldConstants.empty())
        device->SetPixelShaderConstantF(0, oldConstants.data(), static_cast<UINT>(oldConstants.size() / 4));
    // The Get calls returned references that have to be given back, and decl is released with
    // them. An entry is null where nothing was bound or the declaration was never created.
    for (IUnknown* u : {static_cast<IUnknown*>(oldTarget), static_cast<IUnknown*>(oldDepth), static_cast<IUnknown*>(oldVs),
                        static_cast<IUnknown*>(oldPs), static_cast<IUnknown*>(oldDecl), static_cast<IUnknown*>(decl)})
        if (u)
            u->Release();
    device->Release();
    return hr;
}

// Hands the text to the caller as a buffer including its terminating zero, so 10 characters take
// 11 bytes. With empty text or a failed allocation *out stays null.
void fillErrors(const std::string& text, LPD3DXBUFFER* out)
{
    if (!out)
        return;
    *out = nullptr;
    if (!text.empty() && SUCCEEDED(D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), out)) && *out)
        std::memcpy((*out)->GetBufferPointer(), text.c_str(), text.size() + 1);
}

} // namespace

// Runs file, preprocessor, parser and compiler in turn, then packs the result for
// D3DXCreateTextureShader. Bad arguments or another profile give kInvalidCall, an unreadable file
// E_FAIL, and source that does not compile kInvalidData. *ppShader stays null on these failures.
HRESULT D3DXCompileShaderFromFileA(LPCSTR pSrcFile, const D3DXMACRO* pDefines, LPD3DXINCLUDE pInclude,
                                   LPCSTR pFunctionName, LPCSTR pProfile, DWORD Flags, LPD3DXBUFFER* ppShader,
                                   LPD3DXBUFFER* ppErrorMsgs, LPD3DXCONSTANTTABLE* ppConstantTable)
{
    if (ppErrorMsgs)
        *ppErrorMsgs = nullptr;
    if (ppConstantTable)
        *ppConstantTable = nullptr;
    if (!pSrcFile || !pFunctionName || !pProfile || !ppShader)
        return bxfx::kInvalidCall;
    *ppShader = nullptr;
    std::string profile(pProfile);
    if (!bxfx::equalsNoCase(profile, "tx_1_0")) {
        fillErrors(std::string(pSrcFile) + ": error: only texture shaders (tx_1_0) are compiled on their own\n",
                   ppErrorMsgs);
        return bxfx::kInvalidCall;
    }
    std::string name(pSrcFile), text, pre, errors;
    for (char& c : name)
        if (c == '\\')
            c = '/';
    if (!bxfx::readFileResolved(name, text)) {
        fillErrors(name + ": error: cannot open the file\n", ppErrorMsgs);
        return E_FAIL;
    }
    // The folder keeps its slash: "fx/noise.fx" gives "fx/", and a bare file name gives an empty
    // string. Backslashes were replaced above, so one search is enough.
    size_t slash = name.find_last_of('/');
    std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    bxfx::EffectSource src;
    if (!bxfx::preprocessEffect(text, name, pDefines, pInclude, folder, pre, errors) ||
        !bxfx::parseEffect(pre, name, src, errors)) {
        fillErrors(errors, ppErrorMsgs);
        return bxfx::kInvalidData;
    }
    bxfx::CompileRequest req;
    req.source = &src;
    // The function is run as a pixel shader, and unpackBlob accepts no other stage.
    req.stage = bxfx::ShaderStage::Pixel;
    req.profile = "tx_1_0";
    req.entry = pFunctionName;
    req.flags = Flags;
    req.fileName = name;
    Blob blob;
    // The inputs are rewritten before packing, so the packed GLSL is ready to use and must not be
    // rewritten again on loading. A failed rewrite adds no text to errors, which is why a message
    // is supplied below.
    if (!bxfx::compileShader(req, blob.shader, errors) || !rewriteInputs(blob.shader.glsl)) {
        fillErrors(errors.empty() ? name + ": error: " + pFunctionName + " is not a texture-shader function\n" : errors,
                   ppErrorMsgs);
        return bxfx::kInvalidData;
    }
    // fill binds no textures, so a function that samples one is refused here.
    if (!blob.shader.samplers.empty()) {
        fillErrors(name + ": error: texture shaders cannot sample textures here\n", ppErrorMsgs);
        return bxfx::kInvalidData;
    }
    // Must happen while src is alive: the packed form keeps only the resulting floats, not the
    // parameters.
    blob.defaults = defaultRegisters(src, blob.shader);
    std::vector<uint8_t> packed = packBlob(blob);
    HRESULT hr = D3DXCreateBuffer(static_cast<DWORD>(packed.size()), ppShader);
    if (FAILED(hr))
        return hr;
    std::memcpy((*ppShader)->GetBufferPointer(), packed.data(), packed.size());
    return S_OK;
}

HRESULT D3DXCreateTextureShader(const DWORD* pFunction, LPD3DXTEXTURESHADER* ppTextureShader)
{
    if (!pFunction || !ppTextureShader)
        return bxfx::kInvalidCall;
    *ppTextureShader = nullptr;
    Blob blob;
    if (!unpackBlob(pFunction, blob))
        return bxfx::kInvalidData;
    // Packed before blob is moved into the object. The new object keeps its own bytes, so the
    // caller may free pFunction afterwards.
    std::vector<uint8_t> packed = packBlob(blob);
    *ppTextureShader = new TextureShader(std::move(blob), std::move(packed));
    return S_OK;
}

// The cast, here and in the two functions below, requires an object made by
// D3DXCreateTextureShader. The kind passed to fill must match the texture's type.
HRESULT D3DXFillTextureTX(LPDIRECT3DTEXTURE9 pTexture, LPD3DXTEXTURESHADER pTextureShader)
{
    if (!pTexture || !pTextureShader)
        return bxfx::kInvalidCall;
    return static_cast<TextureShader*>(pTextureShader)->fill(pTexture, 0);
}

HRESULT D3DXFillVolumeTextureTX(LPDIRECT3DVOLUMETEXTURE9 pVolumeTexture, LPD3DXTEXTURESHADER pTextureShader)
{
    if (!pVolumeTexture || !pTextureShader)
        return bxfx::kInvalidCall;
    return static_cast<TextureShader*>(pTextureShader)->fill(pVolumeTexture, 2);
}

HRESULT D3DXFillCubeTextureTX(LPDIRECT3DCUBETEXTURE9 pCubeTexture, LPD3DXTEXTURESHADER pTextureShader)
{
    if (!pCubeTexture || !pTextureShader)
        return bxfx::kInvalidCall;
    return static_cast<TextureShader*>(pTextureShader)->fill(pCubeTexture, 1);
}
