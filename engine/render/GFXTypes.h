// The engine's own graphics enumerations and records, which the layers above the renderer use
// instead of Direct3D values (D3D9RendererUtility converts them).
#pragma once

#include <cstdint>

#include "platform/win32/WinTypes.h"

// Engine element formats of an input element.
enum GFXElementFormat : int32_t {
    GFXEF_FLOAT1 = 1, GFXEF_FLOAT2 = 2, GFXEF_FLOAT3 = 3, GFXEF_FLOAT4 = 4, GFXEF_COLOR = 5,
    GFXEF_HALF2 = 6, GFXEF_HALF4 = 7, GFXEF_SHORT2 = 8, GFXEF_SHORT2N = 9, GFXEF_SHORT4 = 10,
    GFXEF_SHORT4N = 11, GFXEF_USHORT2N = 12, GFXEF_USHORT4N = 13, GFXEF_UDEC3 = 14, GFXEF_DEC3N = 15,
    GFXEF_UBYTE4 = 16, GFXEF_UBYTE4N = 17
};

// Engine declaration usages (the Direct3D 9 numbers).
enum GFXDeclUsage : int32_t {
    GFXDU_POSITION = 0, GFXDU_BLENDWEIGHT = 1, GFXDU_BLENDINDICES = 2, GFXDU_NORMAL = 3, GFXDU_PSIZE = 4,
    GFXDU_TEXCOORD = 5, GFXDU_TANGENT = 6, GFXDU_BINORMAL = 7, GFXDU_TESSFACTOR = 8, GFXDU_POSITIONT = 9,
    GFXDU_COLOR = 10, GFXDU_FOG = 11
};

// One vertex element; an array ends with a record whose usage and usage index are both -1.
struct GFXInputElement {
    int32_t usage;
    int32_t usageIndex;
    int32_t format;         // GFXElementFormat
    int32_t stream;
    int32_t offset;         // bytes
    int32_t method;
    int32_t perVertex;      // 1 when converted from Direct3D
    int32_t stepRate;       // 0 when converted from Direct3D
};
inline constexpr GFXInputElement GFX_INPUT_ELEMENT_END = {-1, -1, -1, -1, -1, -1, -1, -1};

// Engine map (lock) modes.
enum GFXMapMode : int32_t {
    GFXMAP_READ = 0, GFXMAP_WRITE = 1, GFXMAP_READ_WRITE = 2, GFXMAP_WRITE_DISCARD = 3, GFXMAP_WRITE_NO_OVERWRITE = 4
};

// Engine resource types (the Direct3D 9 numbers).
enum GFXResourceType : int32_t {
    GFXRT_NONE = 0, GFXRT_SURFACE = 1, GFXRT_VOLUME = 2, GFXRT_TEXTURE = 3, GFXRT_VOLUMETEXTURE = 4,
    GFXRT_CUBETEXTURE = 5, GFXRT_VERTEXBUFFER = 6, GFXRT_INDEXBUFFER = 7
};

// Engine primitive topologies.
enum GFXPrimitiveTopology : int32_t {
    GFXPT_POINTLIST = 1, GFXPT_LINELIST = 2, GFXPT_LINESTRIP = 3, GFXPT_TRIANGLELIST = 4,
    GFXPT_TRIANGLESTRIP = 5, GFXPT_TRIANGLEFAN = 6
};

enum GFXTransformKind : int32_t { GFXTS_WORLD = 0, GFXTS_VIEW = 1, GFXTS_PROJECTION = 2 };

struct GFXDisplayMode {
    uint32_t width;
    uint32_t height;
    uint32_t refreshRate;
    int32_t format;
};

struct GFXAdapterIdentifier {
    char driver[512];
    char description[512];
    char deviceName[32];
    uint32_t driverVersionLow;
    int32_t driverVersionHigh;
    uint32_t vendorId;
    uint32_t deviceId;
    uint32_t subSysId;
    uint32_t revision;
    uint32_t deviceIdentifier[4];   // the adapter's GUID as four words
    uint32_t whqlLevel;
};

struct GFXSurfaceDesc {
    int32_t format;
    int32_t type;
    uint32_t usage;
    int32_t pool;
    int32_t multiSampleType;
    uint32_t multiSampleQuality;
    uint32_t width;
    uint32_t height;
};

struct GFXVolumeDesc {
    int32_t format;
    int32_t type;
    uint32_t usage;
    int32_t pool;
    uint32_t width;
    uint32_t height;
    uint32_t depth;
};

struct GFXViewport {
    uint32_t x;
    uint32_t y;
    uint32_t width;
    uint32_t height;
    float minZ;
    float maxZ;
};

struct GFXColorValue { float r, g, b, a; };
struct GFXVector3 { float x, y, z; };

// Engine light types: 0 point, 1 spot, 2 directional.
struct GFXLight {
    int32_t type;
    GFXColorValue diffuse;
    GFXColorValue specular;
    GFXColorValue ambient;
    GFXVector3 position;
    GFXVector3 direction;
    float range;
    float falloff;
    float attenuation0;
    float attenuation1;
    float attenuation2;
    float theta;
    float phi;
};

// The presentation settings of a device (engine codes; see D3D9RendererUtility).
struct GFXPresentParameters {
    uint32_t width;
    uint32_t height;
    int32_t format;
    uint32_t backBufferCount;
    int32_t fullScreen;            // 1 full screen, 0 windowed
    int32_t swapEffect;            // 0 discard, 1 flip, 2 copy
    int32_t multiSampleType;
    uint32_t multiSampleQuality;
    int32_t autoDepthStencil;
    int32_t depthStencilFormat;
    uint32_t flags;                // 1 lockable back buffer, 2 discard depth-stencil, 4 device clip, 0x10 video
    uint32_t fullScreenRefreshRate;
    uint32_t presentInterval;      // 0 default, 1, 2, 4, 8, 0x80000000 immediate
    HWND deviceWindow;
};

struct GFXLockedRect {
    int32_t pitch;
    void* bits;
};

struct GFXLockedBox {
    int32_t rowPitch;
    int32_t slicePitch;
    void* bits;
};

struct GFXBox {
    uint32_t left, top, right, bottom, front, back;
};

// One run of faces sharing an attribute (the native record's order).
struct GFXAttributeRange {
    uint32_t attribId;
    uint32_t faceStart;
    uint32_t faceCount;
    uint32_t vertexStart;
    uint32_t vertexCount;
};

// Animation track description; priority 1 is high, anything else low.
struct GFXTrackDesc {
    int32_t priority;
    float weight;
    float speed;
    double position;
    int32_t enable;
};

// Effect descriptions (texts are copies owned by the record).
struct GFXEffectDesc {
    char creator[256];
    uint32_t parameters;
    uint32_t techniques;
    uint32_t functions;
};

struct GFXParameterDesc {
    char name[256];
    char semantic[256];
    int32_t parameterClass;
    int32_t parameterType;
    uint32_t rows;
    uint32_t columns;
    uint32_t elements;
    uint32_t annotations;
    uint32_t structMembers;
    uint32_t flags;
    uint32_t bytes;
};

struct GFXTechniqueDesc {
    char name[256];
    uint32_t passes;
    uint32_t annotations;
};

struct GFXPassDesc {
    char name[256];
    uint32_t annotations;
    const uint32_t* vertexShaderFunction;
    const uint32_t* pixelShaderFunction;
};

// The engine capability record: the fields of the Direct3D 9 capability structure in its order,
// without its reserved word; flag fields are re-encoded into the engine's bits.
struct GFXVertexShaderCaps20 {
    uint32_t caps;
    int32_t dynamicFlowControlDepth;
    int32_t numTemps;
    int32_t staticFlowControlDepth;
};
struct GFXPixelShaderCaps20 {
    uint32_t caps;
    int32_t dynamicFlowControlDepth;
    int32_t numTemps;
    int32_t staticFlowControlDepth;
    int32_t numInstructionSlots;
};

struct GFXCaps {
    int32_t deviceType;   // 1 hardware, 2 reference, 3 software, 4 other
    uint32_t adapterOrdinal;
    uint32_t caps;
    uint32_t caps2;
    uint32_t caps3;
    uint32_t presentationIntervals;
    uint32_t cursorCaps;
    uint32_t devCaps;
    uint32_t primitiveMiscCaps;
    uint32_t rasterCaps;
    uint32_t zCmpCaps;
    uint32_t srcBlendCaps;
    uint32_t destBlendCaps;
    uint32_t alphaCmpCaps;
    uint32_t shadeCaps;
    uint32_t textureCaps;
    uint32_t textureFilterCaps;
    uint32_t cubeTextureFilterCaps;
    uint32_t volumeTextureFilterCaps;
    uint32_t textureAddressCaps;
    uint32_t volumeTextureAddressCaps;
    uint32_t lineCaps;
    uint32_t maxTextureWidth;
    uint32_t maxTextureHeight;
    uint32_t maxVolumeExtent;
    uint32_t maxTextureRepeat;
    uint32_t maxTextureAspectRatio;
    uint32_t maxAnisotropy;
    float maxVertexW;
    float guardBandLeft;
    float guardBandTop;
    float guardBandRight;
    float guardBandBottom;
    float extentsAdjust;
    uint32_t stencilCaps;
    uint32_t fvfCaps;
    uint32_t textureOpCaps;
    uint32_t maxTextureBlendStages;
    uint32_t maxSimultaneousTextures;
    uint32_t vertexProcessingCaps;
    uint32_t maxActiveLights;
    uint32_t maxUserClipPlanes;
    uint32_t maxVertexBlendMatrices;
    uint32_t maxVertexBlendMatrixIndex;
    float maxPointSize;
    uint32_t maxPrimitiveCount;
    uint32_t maxVertexIndex;
    uint32_t maxStreams;
    uint32_t maxStreamStride;
    uint32_t vertexShaderVersion;
    uint32_t maxVertexShaderConst;
    uint32_t pixelShaderVersion;
    float pixelShader1xMaxValue;
    uint32_t devCaps2;
    float maxNpatchTessellationLevel;   // never copied: stays 0
    uint32_t masterAdapterOrdinal;
    uint32_t adapterOrdinalInGroup;
    uint32_t numberOfAdaptersInGroup;
    uint32_t declTypes;
    uint32_t numSimultaneousRTs;
    uint32_t stretchRectFilterCaps;
    GFXVertexShaderCaps20 vs20Caps;
    GFXPixelShaderCaps20 ps20Caps;
    uint32_t vertexTextureFilterCaps;
    uint32_t maxVShaderInstructionsExecuted;
    uint32_t maxPShaderInstructionsExecuted;
    uint32_t maxVertexShader30InstructionSlots;
    uint32_t maxPixelShader30InstructionSlots;
};

// What an image file holds (engine codes).
struct GFXImageInfo {
    uint32_t width;
    uint32_t height;
    uint32_t depth;
    uint32_t mipLevels;
    int32_t format;
    int32_t resourceType;
    int32_t imageFileFormat;
};

struct GFXGammaRamp {
    uint16_t red[256];
    uint16_t green[256];
    uint16_t blue[256];
};
