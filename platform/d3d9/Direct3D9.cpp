// The creation object: adapters and modes from SDL, formats and capabilities from GL.
#include "platform/d3d9/Direct3D9.h"
#include "platform/d3d9/DeviceLog.h"

#include <SDL.h>
#include <epoxy/gl.h>
#include <malloc.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "platform/d3d9/Device9.h"
#include "platform/d3d9/DeviceHooks.h"
#include "platform/d3d9/FormatTable.h"

// Answers what the display and the GL driver can do, and creates devices. Direct3DCreate9 returns
// null for another SDK version or when SDL video cannot start. Adapters are SDL displays and their
// modes come from SDL, while ProbeGl opens a hidden GL context once and keeps the driver's limits
// for the whole process. FillCaps turns those limits into a D3DCAPS9, and the Check methods
// combine them with the format table. CreateDevice validates its arguments, builds a Device9 and
// returns it only if Init succeeds.
IDirect3D9* Direct3DCreate9(UINT SDKVersion)
{
    if (SDKVersion != D3D_SDK_VERSION) return nullptr;
    // SDL video is started only if the application has not done so already.
    if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return nullptr;
    return new bx::d3d9::Direct3D9();
}

namespace bx::d3d9 {

namespace {
// Atomic because the test hooks may set these while another thread creates a device or asks for
// capabilities.
std::atomic<int> g_creationSampleLimit{kNoDeviceCreationSampleLimit};
std::atomic<bool> g_shaderModel2{false};

// A GL driver that transforms vertices on the CPU (Mesa's llvmpipe) allocates every draw's
// vertex output afresh and frees it after the draw. With the C library's default thresholds those
// blocks grow the heap, the heap is handed back to the kernel as soon as they are freed, and every
// page is faulted in again by the next draw: a third of a software-rendered frame went there.
// Keeping a few frames' worth of freed memory in the process ends it. Settings the user gave the
// C library in its environment hold.
void KeepFreedDrawMemory()
{
    // The allocator settings belong to the process, so the first device makes them and later ones
    // skip the work.
    static std::once_flag once;
    std::call_once(once, [] {
        const char* tunables = std::getenv("GLIBC_TUNABLES");
        // Any malloc tunable in the environment leaves both settings alone, not just the one it
        // names.
        if (tunables && std::strstr(tunables, "glibc.malloc.")) return;
        // Blocks below 32 MiB now come from the heap instead of a mapping of their own, which
        // would go back to the kernel on every free.
        mallopt(M_MMAP_THRESHOLD, 32 << 20);
        // Up to 64 MiB of free memory may stay at the top of the heap before it is trimmed.
        mallopt(M_TRIM_THRESHOLD, 64 << 20);
    });
}
}

void SetDeviceCreationSampleLimit(int maxType) { g_creationSampleLimit = maxType; }
void SimulateShaderModel2(bool on) { g_shaderModel2 = on; }

// Returns limits shared by the whole process. The probe runs once, and a failure is final: valid
// is set only after every query has run, and callers such as GetDeviceCaps test it. call_once
// makes competing first callers wait, so later reads need no lock.
const GlLimits& ProbeGl()
{
    static GlLimits limits;
    static std::once_flag once;
    std::call_once(once, [] {
        if (!SDL_WasInit(SDL_INIT_VIDEO) && SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        // SDL applies these attributes when a window and context are created, so they have to come
        // first.
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        // A context needs a window, so a tiny hidden one is made for the probe alone.
        SDL_Window* window = SDL_CreateWindow("", 0, 0, 16, 16, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (!window) return;
        // SDL_GL_CreateContext makes the new context current, so the caller's window and context
        // are remembered to be put back.
        SDL_Window* previousWindow = SDL_GL_GetCurrentWindow();
        SDL_GLContext previous = SDL_GL_GetCurrentContext();
        SDL_GLContext context = SDL_GL_CreateContext(window);
        if (context) {
            auto text = [](GLenum name) {
                // glGetString may return null, and building a std::string from null is undefined.
                const GLubyte* value = glGetString(name);
                return std::string(value ? reinterpret_cast<const char*>(value) : "");
            };
            limits.vendor = text(GL_VENDOR);
            limits.renderer = text(GL_RENDERER);
            limits.version = text(GL_VERSION);
            glGetIntegerv(GL_MAX_TEXTURE_SIZE, &limits.maxTextureSize);
            glGetIntegerv(GL_MAX_3D_TEXTURE_SIZE, &limits.max3dTextureSize);
            glGetIntegerv(GL_MAX_CUBE_MAP_TEXTURE_SIZE, &limits.maxCubeSize);
            glGetIntegerv(GL_MAX_SAMPLES, &limits.maxSamples);
            glGetIntegerv(GL_MAX_DRAW_BUFFERS, &limits.maxDrawBuffers);
            glGetIntegerv(GL_MAX_VERTEX_ATTRIBS, &limits.maxVertexAttribs);
            // The query returns the smallest and the largest size; only the largest is kept, and 1
            // stands if the query writes nothing.
            GLfloat range[2] = {1.f, 1.f};
            glGetFloatv(GL_ALIASED_POINT_SIZE_RANGE, range);
            limits.maxPointSize = range[1];
            limits.s3tc = epoxy_has_gl_extension("GL_EXT_texture_compression_s3tc");
            // Mirror clamp entered core GL with 4.4 and anisotropic filtering with 4.6, so a newer
            // context counts even if it does not list the extension.
            limits.mirrorClamp = epoxy_gl_version() >= 44 || epoxy_has_gl_extension("GL_ARB_texture_mirror_clamp_to_edge");
            limits.anisotropic = epoxy_gl_version() >= 46 || epoxy_has_gl_extension("GL_EXT_texture_filter_anisotropic");
            // Asked only when supported, since the enum is an error otherwise and maxAnisotropy
            // should keep its initial value.
            if (limits.anisotropic) glGetFloatv(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, &limits.maxAnisotropy);
            // Drivers that report their memory do so through one of two extensions (in KB).
            if (epoxy_has_gl_extension("GL_NVX_gpu_memory_info")) {
                GLint kb = 0;
                glGetIntegerv(0x9047, &kb);   // dedicated video memory
                // Kilobytes to megabytes: 8388608 becomes 8192.
                limits.videoMemoryMB = kb / 1024;
            } else if (epoxy_has_gl_extension("GL_ATI_meminfo")) {
                // This query writes four integers, so the array must have room for all of them
                // although only the first is used.
                GLint free[4] = {0, 0, 0, 0};
                glGetIntegerv(0x87FC, free);   // texture memory still free
                limits.videoMemoryMB = free[0] / 1024;
            }
            while (glGetError() != GL_NO_ERROR) {
            }
            limits.valid = true;
            // The earlier context becomes current again before the probe's context is deleted, so
            // a caller in the middle of GL work goes on undisturbed.
            SDL_GL_MakeCurrent(previousWindow, previous);
            SDL_GL_DeleteContext(context);
        }
        SDL_DestroyWindow(window);
    });
    return limits;
}

// Serves for back buffer formats and, in some checks, adapter formats. CheckDeviceType keeps a
// shorter adapter list without the alpha formats.
bool IsDisplayFormat(D3DFORMAT format)
{
    return format == D3DFMT_X8R8G8B8 || format == D3DFMT_A8R8G8B8 || format == D3DFMT_R5G6B5 ||
           format == D3DFMT_X1R5G5B5 || format == D3DFMT_A1R5G5B5 || format == D3DFMT_A2R10G10B10;
}

// Writes the full capability set: fixed values for what the device layer offers, and values from
// gl where the driver sets the limit. The caller should pass limits from a successful probe,
// because valid is not tested here.
void FillCaps(const GlLimits& gl, UINT adapter, D3DDEVTYPE type, D3DCAPS9* c)
{
    // Fields not assigned below report zero, that is, no support.
    std::memset(c, 0, sizeof(*c));
    c->DeviceType = type;
    c->AdapterOrdinal = adapter;
    c->Caps = 0;
    c->Caps2 = D3DCAPS2_DYNAMICTEXTURES | D3DCAPS2_CANAUTOGENMIPMAP | D3DCAPS2_FULLSCREENGAMMA;
    c->Caps3 = D3DCAPS3_ALPHA_FULLSCREEN_FLIP_OR_DISCARD | D3DCAPS3_COPY_TO_VIDMEM | D3DCAPS3_COPY_TO_SYSTEMMEM;
    c->PresentationIntervals = D3DPRESENT_INTERVAL_IMMEDIATE | D3DPRESENT_INTERVAL_ONE;
    c->CursorCaps = D3DCURSORCAPS_COLOR;
    c->DevCaps = D3DDEVCAPS_EXECUTESYSTEMMEMORY | D3DDEVCAPS_EXECUTEVIDEOMEMORY | D3DDEVCAPS_TLVERTEXSYSTEMMEMORY |
                 D3DDEVCAPS_TLVERTEXVIDEOMEMORY | D3DDEVCAPS_TEXTURESYSTEMMEMORY | D3DDEVCAPS_TEXTUREVIDEOMEMORY |
                 D3DDEVCAPS_DRAWPRIMTLVERTEX | D3DDEVCAPS_CANRENDERAFTERFLIP | D3DDEVCAPS_DRAWPRIMITIVES2 |
                 D3DDEVCAPS_DRAWPRIMITIVES2EX | D3DDEVCAPS_HWTRANSFORMANDLIGHT | D3DDEVCAPS_HWRASTERIZATION |
                 D3DDEVCAPS_PUREDEVICE;
    c->PrimitiveMiscCaps = D3DPMISCCAPS_MASKZ | D3DPMISCCAPS_CULLNONE | D3DPMISCCAPS_CULLCW | D3DPMISCCAPS_CULLCCW |
                           D3DPMISCCAPS_COLORWRITEENABLE | D3DPMISCCAPS_CLIPTLVERTS | D3DPMISCCAPS_TSSARGTEMP |
                           D3DPMISCCAPS_BLENDOP | D3DPMISCCAPS_INDEPENDENTWRITEMASKS | D3DPMISCCAPS_PERSTAGECONSTANT |
                           D3DPMISCCAPS_FOGANDSPECULARALPHA | D3DPMISCCAPS_SEPARATEALPHABLEND |
                           D3DPMISCCAPS_MRTINDEPENDENTBITDEPTHS | D3DPMISCCAPS_MRTPOSTPIXELSHADERBLENDING;
    c->RasterCaps = D3DPRASTERCAPS_DITHER | D3DPRASTERCAPS_ZTEST | D3DPRASTERCAPS_FOGVERTEX | D3DPRASTERCAPS_FOGTABLE |
                    D3DPRASTERCAPS_MIPMAPLODBIAS | D3DPRASTERCAPS_FOGRANGE | D3DPRASTERCAPS_ZFOG | D3DPRASTERCAPS_WFOG |
                    D3DPRASTERCAPS_COLORPERSPECTIVE | D3DPRASTERCAPS_SCISSORTEST | D3DPRASTERCAPS_SLOPESCALEDEPTHBIAS |
                    D3DPRASTERCAPS_DEPTHBIAS | D3DPRASTERCAPS_MULTISAMPLE_TOGGLE |
                    (gl.anisotropic ? D3DPRASTERCAPS_ANISOTROPY : 0u);
    c->ZCmpCaps = c->AlphaCmpCaps = 0xFF;
    c->SrcBlendCaps = c->DestBlendCaps = 0x3FFF;
    c->ShadeCaps = D3DPSHADECAPS_COLORGOURAUDRGB | D3DPSHADECAPS_SPECULARGOURAUDRGB | D3DPSHADECAPS_ALPHAGOURAUDBLEND |
                   D3DPSHADECAPS_FOGGOURAUD;
    // The power-of-two and square-only flags are absent, which tells applications that textures of
    // other sizes are allowed.
    c->TextureCaps = D3DPTEXTURECAPS_PERSPECTIVE | D3DPTEXTURECAPS_ALPHA | D3DPTEXTURECAPS_PROJECTED |
                     D3DPTEXTURECAPS_CUBEMAP | D3DPTEXTURECAPS_VOLUMEMAP | D3DPTEXTURECAPS_MIPMAP |
                     D3DPTEXTURECAPS_MIPVOLUMEMAP | D3DPTEXTURECAPS_MIPCUBEMAP;
    DWORD filters = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MIPFPOINT |
                    D3DPTFILTERCAPS_MIPFLINEAR | D3DPTFILTERCAPS_MAGFPOINT | D3DPTFILTERCAPS_MAGFLINEAR;
    // The anisotropic bits here, the raster flag above and MaxAnisotropy below all follow the
    // driver, so they do not contradict each other.
    if (gl.anisotropic) filters |= D3DPTFILTERCAPS_MINFANISOTROPIC | D3DPTFILTERCAPS_MAGFANISOTROPIC;
    c->TextureFilterCaps = c->CubeTextureFilterCaps = c->VolumeTextureFilterCaps = filters;
    c->TextureAddressCaps = D3DPTADDRESSCAPS_WRAP | D3DPTADDRESSCAPS_MIRROR | D3DPTADDRESSCAPS_CLAMP |
                            D3DPTADDRESSCAPS_BORDER | D3DPTADDRESSCAPS_INDEPENDENTUV |
                            (gl.mirrorClamp ? D3DPTADDRESSCAPS_MIRRORONCE : 0u);
    // Copied from the field just above, so that one has to be filled first.
    c->VolumeTextureAddressCaps = c->TextureAddressCaps;
    c->LineCaps = D3DLINECAPS_TEXTURE | D3DLINECAPS_ZTEST | D3DLINECAPS_BLEND | D3DLINECAPS_ALPHACMP | D3DLINECAPS_FOG |
                  D3DLINECAPS_ANTIALIAS;
    // The texture limits pass straight from the driver; the largest aspect ratio equals the
    // largest size, so a texture one texel high may have the full width.
    c->MaxTextureWidth = c->MaxTextureHeight = static_cast<DWORD>(gl.maxTextureSize);
    c->MaxVolumeExtent = static_cast<DWORD>(gl.max3dTextureSize);
    c->MaxTextureRepeat = 8192;
    c->MaxTextureAspectRatio = static_cast<DWORD>(gl.maxTextureSize);
    c->MaxAnisotropy = static_cast<DWORD>(gl.maxAnisotropy);
    c->MaxVertexW = 1e10f;
    c->GuardBandLeft = c->GuardBandTop = -32768.f;
    c->GuardBandRight = c->GuardBandBottom = 32768.f;
    c->ExtentsAdjust = 0.f;
    c->StencilCaps = 0x1FF;
    c->FVFCaps = 8;
    // Starts from the low 26 bits and takes out the three operations that are not offered.
    c->TextureOpCaps = 0x03FFFFFFu & ~(D3DTEXOPCAPS_BUMPENVMAP | D3DTEXOPCAPS_BUMPENVMAPLUMINANCE | D3DTEXOPCAPS_PREMODULATE);
    c->MaxTextureBlendStages = 8;
    c->MaxSimultaneousTextures = 8;
    c->VertexProcessingCaps = D3DVTXPCAPS_TEXGEN | D3DVTXPCAPS_MATERIALSOURCE7 | D3DVTXPCAPS_DIRECTIONALLIGHTS |
                              D3DVTXPCAPS_POSITIONALLIGHTS | D3DVTXPCAPS_LOCALVIEWER | D3DVTXPCAPS_TEXGEN_SPHEREMAP;
    c->MaxActiveLights = 8;
    c->MaxUserClipPlanes = 6;
    c->MaxVertexBlendMatrices = 0;   // nor fixed-function vertex blending
    c->MaxVertexBlendMatrixIndex = 0;
    c->MaxPointSize = gl.maxPointSize;
    c->MaxPrimitiveCount = 0xFFFFF;
    c->MaxVertexIndex = 0xFFFFFF;
    c->MaxStreams = 16;
    c->MaxStreamStride = 2048;
    // The hook is read on each call, so switching it changes the next answer, but not a structure
    // that was filled earlier.
    c->VertexShaderVersion = g_shaderModel2 ? D3DVS_VERSION(2, 0) : D3DVS_VERSION(3, 0);
    c->MaxVertexShaderConst = 256;
    c->PixelShaderVersion = g_shaderModel2 ? D3DPS_VERSION(2, 0) : D3DPS_VERSION(3, 0);
    c->PixelShader1xMaxValue = 65504.f;
    c->DevCaps2 = D3DDEVCAPS2_STREAMOFFSET | D3DDEVCAPS2_CAN_STRETCHRECT_FROM_TEXTURES |
                  D3DDEVCAPS2_VERTEXELEMENTSCANSHARESTREAMOFFSET;
    c->MaxNpatchTessellationLevel = 0.f;
    c->MasterAdapterOrdinal = 0;
    c->AdapterOrdinalInGroup = 0;
    c->NumberOfAdaptersInGroup = 1;
    c->DeclTypes = 0x3FF;
    // The smaller of the driver's draw buffers and kMaxRenderTargets. SetRenderTarget checks its
    // index against this capability, so a larger count would let an index run past the slots.
    c->NumSimultaneousRTs = static_cast<DWORD>(std::min(gl.maxDrawBuffers, static_cast<int>(kMaxRenderTargets)));
    c->StretchRectFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                               D3DPTFILTERCAPS_MAGFLINEAR;
    c->VS20Caps = {D3DVS20CAPS_PREDICATION, D3DVS20_MAX_DYNAMICFLOWCONTROLDEPTH, D3DVS20_MAX_NUMTEMPS,
                   D3DVS20_MAX_STATICFLOWCONTROLDEPTH};
    c->PS20Caps = {0x1F, D3DPS20_MAX_DYNAMICFLOWCONTROLDEPTH, D3DPS20_MAX_NUMTEMPS, D3DPS20_MAX_STATICFLOWCONTROLDEPTH,
                   D3DPS20_MAX_NUMINSTRUCTIONSLOTS};
    c->VertexTextureFilterCaps = D3DPTFILTERCAPS_MINFPOINT | D3DPTFILTERCAPS_MINFLINEAR | D3DPTFILTERCAPS_MAGFPOINT |
                                 D3DPTFILTERCAPS_MAGFLINEAR;
    c->MaxVShaderInstructionsExecuted = 65535;
    c->MaxPShaderInstructionsExecuted = 65535;
    c->MaxVertexShader30InstructionSlots = 32768;
    c->MaxPixelShader30InstructionSlots = 32768;
}

namespace {

// Chooses by colour depth alone. SDL reports 24 bits for formats with an unused byte and 32 for
// those with alpha; both reach the default and become X8R8G8B8.
D3DFORMAT FormatOfMode(const SDL_DisplayMode& mode)
{
    switch (SDL_BITSPERPIXEL(mode.format)) {
    case 16: return D3DFMT_R5G6B5;
    case 15: return D3DFMT_X1R5G5B5;
    case 30: return D3DFMT_A2R10G10B10;
    default: return D3DFMT_X8R8G8B8;
    }
}

// Lists the display's modes in one Direct3D format, sorted and without duplicates. An SDL error
// gives a negative count, so the loop does not run and the list is empty.
std::vector<D3DDISPLAYMODE> ModesOf(UINT adapter, D3DFORMAT format)
{
    std::vector<D3DDISPLAYMODE> modes;
    const int count = SDL_GetNumDisplayModes(static_cast<int>(adapter));
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode mode;
        if (SDL_GetDisplayMode(static_cast<int>(adapter), i, &mode) != 0) continue;
        // A display that lists no real mode (the offscreen driver's 0 x 0) offers its desktop's.
        if (mode.w <= 0 || mode.h <= 0) {
            // The desktop mode stands in only when the sizeless mode is the display's sole entry;
            // in a longer list such an entry is dropped. The call overwrites mode, and the code
            // below uses the result.
            if (count != 1 || SDL_GetDesktopDisplayMode(static_cast<int>(adapter), &mode) != 0 || mode.w <= 0 ||
                mode.h <= 0)
                continue;
        }
        D3DDISPLAYMODE d3d = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h),
                              static_cast<UINT>(mode.refresh_rate), FormatOfMode(mode)};
        // Filtering comes after the possible replacement above, because the desktop mode may have
        // another format.
        if (d3d.Format != format) continue;
        // SDL may list one size and rate under several pixel formats that map to the same
        // D3DFORMAT: 1920 x 1080 at 60 Hz in 24 and in 32 bits gives one entry.
        bool seen = false;
        for (const auto& m : modes)
            seen |= m.Width == d3d.Width && m.Height == d3d.Height && m.RefreshRate == d3d.RefreshRate;
        if (!seen) modes.push_back(d3d);
    }
    // Direct3D lists modes from the smallest up.
    std::sort(modes.begin(), modes.end(), [](const D3DDISPLAYMODE& a, const D3DDISPLAYMODE& b) {
        // Compares width, then height, then rate: 800 x 600 at 60 Hz, 800 x 600 at 75 Hz, 1024 x
        // 768 at 60 Hz. The fixed order lets an index mean the same mode from call to call.
        if (a.Width != b.Width) return a.Width < b.Width;
        if (a.Height != b.Height) return a.Height < b.Height;
        return a.RefreshRate < b.RefreshRate;
    });
    return modes;
}

} // namespace

// A match returns this object with a new reference; any other interface sets the output to null,
// so the caller never keeps a stale pointer.
HRESULT Direct3D9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3D9) {
        AddRef();
        *ppv = static_cast<IDirect3D9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG Direct3D9::Release()
{
    // The count is kept in a local because the object, refs_ included, may be gone when the value
    // is returned.
    ULONG left = --refs_;
    if (left == 0) delete this;
    return left;
}

// SDL reports an error as a negative number. Returning 0 then makes every adapter index out of
// range, so the methods that check it refuse the call.
UINT Direct3D9::GetAdapterCount()
{
    const int displays = SDL_GetNumVideoDisplays();
    return displays > 0 ? static_cast<UINT>(displays) : 0;
}

// Describes the GL driver behind the adapter. All adapters share one probe, so they differ only in
// DeviceName.
HRESULT Direct3D9::GetAdapterIdentifier(UINT Adapter, DWORD, D3DADAPTER_IDENTIFIER9* id)
{
    if (!id || Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    const GlLimits& gl = ProbeGl();
    // Zeroing first covers the fields not set below; snprintf cuts long driver strings to the size
    // of each array and ends them with a zero.
    std::memset(id, 0, sizeof(*id));
    std::snprintf(id->Driver, sizeof(id->Driver), "OpenGL %s", gl.version.c_str());
    std::snprintf(id->Description, sizeof(id->Description), "%s", gl.renderer.c_str());
    // Names count from 1, so adapter 0 becomes \\.\DISPLAY1.
    std::snprintf(id->DeviceName, sizeof(id->DeviceName), "\\\\.\\DISPLAY%u", Adapter + 1);
    // The driver version words come from the GL version ("4.5 (Core Profile) Mesa 22.3.6").
    unsigned major = 0, minor = 0, release = 0;
    const size_t mesa = gl.version.find("Mesa ");
    // The offset 5 steps over "Mesa " to the number: the string above gives 22, 3 and 6, so
    // HighPart is 22 << 16 | 3 = 1441795 and LowPart is 6. Without "Mesa " in the version all
    // three stay 0.
    if (mesa != std::string::npos) std::sscanf(gl.version.c_str() + mesa + 5, "%u.%u.%u", &major, &minor, &release);
    id->DriverVersion.u.HighPart = static_cast<LONG>((major << 16) | minor);
    id->DriverVersion.u.LowPart = release;
    const std::string& vendor = gl.vendor;
    // PCI vendor numbers, found by searching the vendor string; a vendor that is not recognised
    // reports 0.
    id->VendorId = vendor.find("NVIDIA") != std::string::npos ? 0x10DE
                   : vendor.find("AMD") != std::string::npos || vendor.find("ATI") != std::string::npos ? 0x1002
                   : vendor.find("Intel") != std::string::npos ? 0x8086
                                                               : 0;
    // A stable identifier per renderer string.
    uint64_t hash = 1469598103934665603ull;
    // Each byte is XORed in and the product wraps at 64 bits. The cast keeps bytes above 127 from
    // being sign-extended. The version string is not part of it, so a change there alone keeps the
    // identifier.
    for (char ch : gl.renderer + gl.vendor) hash = (hash ^ static_cast<unsigned char>(ch)) * 1099511628211ull;
    // The 64-bit hash is spread over the 128-bit identifier: Data1 to Data3 hold it once, and
    // Data4 repeats it byte by byte.
    id->DeviceIdentifier.Data1 = static_cast<uint32_t>(hash);
    id->DeviceIdentifier.Data2 = static_cast<uint16_t>(hash >> 32);
    id->DeviceIdentifier.Data3 = static_cast<uint16_t>(hash >> 48);
    for (int i = 0; i < 8; ++i) id->DeviceIdentifier.Data4[i] = static_cast<uint8_t>(hash >> (i * 8));
    id->WHQLLevel = 0;
    return D3D_OK;
}

// Builds the same list as EnumAdapterModes, so valid mode indices run from 0 to this count minus
// 1. A bad adapter gives 0.
UINT Direct3D9::GetAdapterModeCount(UINT Adapter, D3DFORMAT Format)
{
    if (Adapter >= GetAdapterCount()) return 0;
    return static_cast<UINT>(ModesOf(Adapter, Format).size());
}

HRESULT Direct3D9::EnumAdapterModes(UINT Adapter, D3DFORMAT Format, UINT Mode, D3DDISPLAYMODE* pMode)
{
    if (!pMode || Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    // The list is built anew on every call, so enumerating n modes queries the display n times;
    // the index is checked against this fresh list, not an earlier count.
    const auto modes = ModesOf(Adapter, Format);
    if (Mode >= modes.size()) return D3DERR_INVALIDCALL;
    *pMode = modes[Mode];
    return D3D_OK;
}

// Reports the desktop's mode, not one that a full-screen window may have set.
HRESULT Direct3D9::GetAdapterDisplayMode(UINT Adapter, D3DDISPLAYMODE* pMode)
{
    if (!pMode || Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(static_cast<int>(Adapter), &mode) != 0) return D3DERR_NOTAVAILABLE;
    *pMode = {static_cast<UINT>(mode.w), static_cast<UINT>(mode.h), static_cast<UINT>(mode.refresh_rate),
              FormatOfMode(mode)};
    return D3D_OK;
}

// Tells whether a display format and a back buffer format go together for a hardware device; any
// other device type is not available.
HRESULT Direct3D9::CheckDeviceType(UINT Adapter, D3DDEVTYPE DevType, D3DFORMAT AdapterFormat,
                                   D3DFORMAT BackBufferFormat, BOOL bWindowed)
{
    if (Adapter >= GetAdapterCount() || DevType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    // These four are the formats FormatOfMode can return, so each mode that is listed passes here.
    if (AdapterFormat != D3DFMT_X8R8G8B8 && AdapterFormat != D3DFMT_R5G6B5 && AdapterFormat != D3DFMT_X1R5G5B5 &&
        AdapterFormat != D3DFMT_A2R10G10B10)
        return D3DERR_NOTAVAILABLE;
    // An unknown back buffer format means the desktop's own, which makes sense only in a window.
    if (BackBufferFormat == D3DFMT_UNKNOWN) return bWindowed ? D3D_OK : D3DERR_INVALIDCALL;
    return IsDisplayFormat(BackBufferFormat) ? D3D_OK : D3DERR_NOTAVAILABLE;
}

// Walks through the reasons to refuse a format for a usage and resource type; what passes them all
// is supported. The order decides which result a caller sees when several rules apply.
HRESULT Direct3D9::CheckDeviceFormat(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat, DWORD Usage,
                                     D3DRESOURCETYPE RType, D3DFORMAT CheckFormat)
{
    if (Adapter >= GetAdapterCount() || DeviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    if (!IsDisplayFormat(AdapterFormat)) return D3DERR_NOTAVAILABLE;
    // The result is not used here; the call makes sure the probe has run before IsFormatSupported
    // is asked.
    ProbeGl();
    const FormatInfo* info = FindFormat(CheckFormat);
    // Buffers are settled before the null test on info, so their formats need no entry among the
    // texture formats.
    if (RType == D3DRTYPE_VERTEXBUFFER) return CheckFormat == D3DFMT_VERTEXDATA ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (RType == D3DRTYPE_INDEXBUFFER)
        return CheckFormat == D3DFMT_INDEX16 || CheckFormat == D3DFMT_INDEX32 ? D3D_OK : D3DERR_NOTAVAILABLE;
    if (!info || !IsFormatSupported(CheckFormat)) return D3DERR_NOTAVAILABLE;
    // Volumes take plain colour formats only and can be neither render target nor depth surface.
    if (RType == D3DRTYPE_VOLUME || RType == D3DRTYPE_VOLUMETEXTURE) {
        if (info->compressed || info->depth || (Usage & (D3DUSAGE_RENDERTARGET | D3DUSAGE_DEPTHSTENCIL)))
            return D3DERR_NOTAVAILABLE;
    }
    if ((Usage & D3DUSAGE_DEPTHSTENCIL) && !info->depth) return D3DERR_NOTAVAILABLE;
    // Without the depth usage, a depth format passes only for surfaces and 2D textures, so a cube
    // texture is refused.
    if (info->depth && !(Usage & D3DUSAGE_DEPTHSTENCIL) && RType != D3DRTYPE_SURFACE && RType != D3DRTYPE_TEXTURE)
        return D3DERR_NOTAVAILABLE;
    if (((Usage & D3DUSAGE_RENDERTARGET) || (Usage & D3DUSAGE_QUERY_POSTPIXELSHADER_BLENDING)) && !info->renderable)
        return D3DERR_NOTAVAILABLE;
    if ((Usage & D3DUSAGE_QUERY_SRGBWRITE) && CheckFormat != D3DFMT_A8R8G8B8 && CheckFormat != D3DFMT_X8R8G8B8)
        return D3DERR_NOTAVAILABLE;
    // sRGB reading is offered for formats of four bytes per texel and for compressed ones.
    if ((Usage & D3DUSAGE_QUERY_SRGBREAD) && info->bytesPerBlock != 4 && !info->compressed) return D3DERR_NOTAVAILABLE;
    if ((Usage & D3DUSAGE_QUERY_LEGACYBUMPMAP) && CheckFormat != D3DFMT_V8U8 && CheckFormat != D3DFMT_Q8W8V8U8 &&
        CheckFormat != D3DFMT_V16U16)
        return D3DERR_NOTAVAILABLE;
    if ((Usage & D3DUSAGE_DMAP)) return D3DERR_NOTAVAILABLE;
    // This is a success code: the texture can be created, but its mip levels will not be
    // generated. It comes last so that it cannot hide a real refusal.
    if ((Usage & D3DUSAGE_AUTOGENMIPMAP) && (info->compressed || info->depth)) return D3DOK_NOAUTOGEN;
    return D3D_OK;
}

// Answers whether a format can be multisampled, and with how many quality levels. The BOOL for
// windowed mode has no influence.
HRESULT Direct3D9::CheckDeviceMultiSampleType(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SurfaceFormat, BOOL,
                                              D3DMULTISAMPLE_TYPE MultiSampleType, DWORD* pQualityLevels)
{
    // Set before any check, so every failing path reports 0 levels.
    if (pQualityLevels) *pQualityLevels = 0;
    if (Adapter >= GetAdapterCount() || DeviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    const FormatInfo* info = FindFormat(SurfaceFormat);
    if (!info || !IsFormatSupported(SurfaceFormat) || !(info->renderable || info->depth)) return D3DERR_NOTAVAILABLE;
    const GlLimits& gl = ProbeGl();
    if (MultiSampleType == D3DMULTISAMPLE_NONE) {
        if (pQualityLevels) *pQualityLevels = 1;
        return D3D_OK;
    }
    if (MultiSampleType == D3DMULTISAMPLE_NONMASKABLE) {
        // One quality level per sample count GL offers (2, 4, ...).
        DWORD levels = 0;
        // A driver limit of 8 samples counts 2, 4 and 8 and gives 3 levels; a limit below 2 gives
        // none, which is refused below.
        for (int samples = 2; samples <= gl.maxSamples; samples *= 2) ++levels;
        if (levels == 0) return D3DERR_NOTAVAILABLE;
        if (pQualityLevels) *pQualityLevels = levels;
        return D3D_OK;
    }
    // The numeric value of a maskable type is its sample count, so it compares directly with the
    // driver's limit; with a limit of 8, the 16-sample type is refused.
    if (static_cast<int>(MultiSampleType) > gl.maxSamples || MultiSampleType > D3DMULTISAMPLE_16_SAMPLES)
        return D3DERR_NOTAVAILABLE;
    if (pQualityLevels) *pQualityLevels = 1;
    return D3D_OK;
}

// Any renderable colour format goes with any supported depth format; their bit depths need not
// match.
HRESULT Direct3D9::CheckDepthStencilMatch(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT AdapterFormat,
                                          D3DFORMAT RenderTargetFormat, D3DFORMAT DepthStencilFormat)
{
    if (Adapter >= GetAdapterCount() || DeviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    const FormatInfo* rt = FindFormat(RenderTargetFormat);
    const FormatInfo* ds = FindFormat(DepthStencilFormat);
    if (!IsDisplayFormat(AdapterFormat) || !rt || !ds || !rt->renderable || !ds->depth ||
        !IsFormatSupported(DepthStencilFormat))
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

// Accepts a supported, uncompressed colour source and any renderable target. StretchRect likewise
// refuses compressed surfaces and mixes of depth and colour.
HRESULT Direct3D9::CheckDeviceFormatConversion(UINT Adapter, D3DDEVTYPE DeviceType, D3DFORMAT SourceFormat,
                                               D3DFORMAT TargetFormat)
{
    if (Adapter >= GetAdapterCount() || DeviceType != D3DDEVTYPE_HAL) return D3DERR_INVALIDCALL;
    const FormatInfo* source = FindFormat(SourceFormat);
    const FormatInfo* target = FindFormat(TargetFormat);
    if (!source || !target || !IsFormatSupported(SourceFormat) || !target->renderable || source->depth ||
        source->compressed)
        return D3DERR_NOTAVAILABLE;
    return D3D_OK;
}

HRESULT Direct3D9::GetDeviceCaps(UINT Adapter, D3DDEVTYPE DeviceType, D3DCAPS9* pCaps)
{
    if (!pCaps || Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    const GlLimits& gl = ProbeGl();
    // A failed probe has no limits to report, so the call fails instead of filling pCaps with
    // zeros.
    if (!gl.valid) return D3DERR_NOTAVAILABLE;
    FillCaps(gl, Adapter, DeviceType, pCaps);
    return D3D_OK;
}

// The handle is just the adapter index plus 1, so adapter 0 does not look like a null handle. It
// points to nothing and must not be dereferenced.
HMONITOR Direct3D9::GetAdapterMonitor(UINT Adapter)
{
    if (Adapter >= GetAdapterCount()) return nullptr;
    return reinterpret_cast<HMONITOR>(static_cast<uintptr_t>(Adapter + 1));
}

// Checks the arguments, then creates and initialises the device. The output is set to null early,
// so every failure after that point leaves it null.
HRESULT Direct3D9::CreateDevice(UINT Adapter, D3DDEVTYPE DeviceType, HWND hFocusWindow, DWORD BehaviorFlags,
                                D3DPRESENT_PARAMETERS* pPresentationParameters,
                                IDirect3DDevice9** ppReturnedDeviceInterface)
{
    if (!ppReturnedDeviceInterface || !pPresentationParameters) return D3DERR_INVALIDCALL;
    *ppReturnedDeviceInterface = nullptr;
    if (Adapter >= GetAdapterCount()) return D3DERR_INVALIDCALL;
    if (DeviceType != D3DDEVTYPE_HAL) return D3DERR_NOTAVAILABLE;
    const int sampleLimit = g_creationSampleLimit;
    // A signed comparison, so a limit of -1 refuses even type 0, which asks for no multisampling.
    if (static_cast<int>(pPresentationParameters->MultiSampleType) > sampleLimit)
        return D3DERR_NOTAVAILABLE;
    const DWORD processing = BehaviorFlags & (D3DCREATE_SOFTWARE_VERTEXPROCESSING | D3DCREATE_HARDWARE_VERTEXPROCESSING |
                                              D3DCREATE_MIXED_VERTEXPROCESSING);
    // Exactly one of the three vertex processing flags must be set; none, or two together, match
    // no comparison and fail.
    if (processing != D3DCREATE_SOFTWARE_VERTEXPROCESSING && processing != D3DCREATE_HARDWARE_VERTEXPROCESSING &&
        processing != D3DCREATE_MIXED_VERTEXPROCESSING)
        return D3DERR_INVALIDCALL;
    if (BehaviorFlags & D3DCREATE_MULTITHREADED) {
        // The GL context is current on one thread at a time: a device that any thread may call
        // at any moment cannot be had here, and one that merely claimed it would corrupt state.
        DeviceLog("CreateDevice: D3DCREATE_MULTITHREADED is not supported; create the device without it and call "
                  "it from one thread at a time (hand it over between calls with ReleaseDeviceThread)");
        return D3DERR_NOTAVAILABLE;
    }
    // Runs before the device exists, so its first draws already have the new thresholds.
    KeepFreedDrawMemory();
    auto* device = new Device9(this, Adapter, DeviceType, hFocusWindow, BehaviorFlags);
    HRESULT hr = device->Init(pPresentationParameters);
    if (FAILED(hr)) {
        // Init failed, so the reference held since construction is released here and the caller
        // gets Init's own error code.
        device->Release();
        return hr;
    }
    *ppReturnedDeviceInterface = device;
    return D3D_OK;
}

} // namespace bx::d3d9
