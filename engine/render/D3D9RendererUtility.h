// Conversions between the engine's graphics values and records and those of Direct3D 9 / D3DX 9.
// Every function is pure; the only side effect is a debug-log line for an unknown value where
// the function says so. GetD3D... converts an engine value to Direct3D, GetGFX... converts back.
#pragma once

#include <cstdint>

#include "engine/render/GFXTypes.h"
#include "platform/d3d9/D3DX9.h"

namespace D3D9RendererUtility {

// ---- Formats ----------------------------------------------------------------------------------
// Engine formats equal Direct3D's for the formats both know; engine 33 (X8B8G8R8) is Direct3D's
// X8R8G8B8 both ways; engine 118 to 134 are the wider formats Direct3D 9 lacks (some log a
// warning on conversion). Unknown values give 0 silently.
uint32_t GetD3DFormat(int32_t format);
int32_t GetGFXFormat(uint32_t format);
uint32_t GetAlphaChannelBits(int32_t format);
uint32_t GetDepthBits(int32_t format);
uint32_t GetStencilBits(int32_t format);
uint32_t GetColorChannelBits(int32_t format);

// ---- Render, sampler and texture-stage states ---------------------------------------------------
// Engine render state n (0..102) is the n-th Direct3D 9 render state in ascending order; another
// value logs and comes back unchanged.
uint32_t GetD3DRenderState(int32_t state);
// The value of an engine render state through that state's table (unchanged for states without one).
uint32_t GetD3DRenderStateValue(int32_t state, uint32_t value);
uint32_t GetGFXRenderStateValue(int32_t state, uint32_t value);
uint32_t GetD3DSamplerState(int32_t state);
uint32_t GetD3DTextureAddress(int32_t address);
int32_t GetGFXTextureAddress(uint32_t address);
// One engine bit per filter (1 none, 2 point, 4 linear, 8 anisotropic, 0x10 pyramidal, 0x20
// gaussian, 0x40 convolution mono).
uint32_t GetD3DTextureFilter(uint32_t filterBits);
uint32_t GetGFXTextureFilter(uint32_t filter);
uint32_t GetD3DXImageFilter(uint32_t filterBits);
uint32_t GetD3DTextureStageState(int32_t state);
uint32_t GetD3DTextureOp(int32_t op);
int32_t GetGFXTextureOp(uint32_t op);
uint32_t GetD3DTextureArg(uint32_t argBits);
uint32_t GetGFXTextureArg(uint32_t arg);
uint32_t GetD3DTextureTransformFlags(int32_t flags);
int32_t GetGFXTextureTransformFlags(uint32_t flags);

// ---- Lights, topology, device --------------------------------------------------------------------
uint32_t GetD3DLightType(int32_t type);
int32_t GetGFXLightType(uint32_t type);
void GetD3DLight(const GFXLight& in, D3DLIGHT9& out);
void GetGFXLight(const D3DLIGHT9& in, GFXLight& out);
uint32_t GetD3DPrimitiveType(int32_t topology);
uint32_t GetD3DDeviceType(int32_t type);
uint32_t GetD3DVertexProcessing(int32_t kind);   // creation flags
uint32_t GetD3DMultisampleType(int32_t type);
int32_t ValidateMultisampleType(int32_t type);   // 2..16 kept, anything else 0
uint32_t GetD3DXTransitionType(int32_t transition);

// ---- Declarations -------------------------------------------------------------------------------
int32_t GetD3DDeclUsage(int32_t usage);
int32_t GetGFXDeclUsage(int32_t usage);
uint32_t GetD3DDeclType(int32_t format);
int32_t GetGFXDeclType(uint32_t type);
uint32_t GetD3DDeclMethod(int32_t method);
int32_t GetGFXDeclMethod(uint32_t method);
// Engine elements (count -1: up to the end marker) to a new Direct3D declaration ending with
// D3DDECL_END (free it with delete[]). Returns the element count; -1 without elements, a zero
// count, no end marker within 65 elements or a count too large to allocate; 0 when the
// allocation fails.
int32_t GetD3DVertexDeclaration(const GFXInputElement* elements, int32_t count, D3DVERTEXELEMENT9** out);
// A Direct3D declaration (count -1: up to D3DDECL_END within 65 elements) to new engine
// elements ending with the end record (free with delete[]). Returns the count, E_FAIL when no
// end is found, -1 when the allocation fails or nothing is given.
int32_t GetGFXInputElements(const D3DVERTEXELEMENT9* declaration, int32_t count, GFXInputElement** out);
// Bytes per vertex of the stream (every stream when negative), over at most 65 elements.
uint32_t GetVertexStride(const GFXInputElement* elements, int32_t stream);

// ---- Resources ----------------------------------------------------------------------------------
int32_t GetGFXResourceType(uint32_t type);
int32_t GetGFXTextureType(uint32_t type);
int32_t GetGFXImageFileFormat(uint32_t format);
uint32_t GetD3DCubeMapFace(int32_t face);
uint32_t GetD3DLockFlags(int32_t mode);
uint32_t GetGFXUsage(uint32_t usage);
int32_t GetGFXPool(uint32_t pool);
uint32_t GetD3DResourcePriority(int32_t priority);

// ---- Effects and meshes -----------------------------------------------------------------------
int32_t GetGFXParameterClass(uint32_t parameterClass);
int32_t GetGFXParameterType(uint32_t parameterType);
uint32_t GetD3DXShaderFlags(uint32_t flags);
uint32_t GetD3DXEffectFlags(uint32_t flags);
uint32_t GetGFXEffectFlags(uint32_t flags);
uint32_t GetD3DXMeshOptions(uint32_t options);
uint32_t GetGFXMeshOptions(uint32_t options);
uint32_t GetD3DXMeshOptimizeFlags(uint32_t flags);
uint32_t GetD3DXCleanType(int32_t type);

// ---- Records ------------------------------------------------------------------------------------
void GetGFXDisplayMode(const D3DDISPLAYMODE& in, GFXDisplayMode& out);
void GetGFXAdapterIdentifier(const D3DADAPTER_IDENTIFIER9& in, GFXAdapterIdentifier& out);
void GetGFXSurfaceDesc(const D3DSURFACE_DESC& in, GFXSurfaceDesc& out);
void GetGFXVolumeDesc(const D3DVOLUME_DESC& in, GFXVolumeDesc& out);
void GetD3DViewport(const GFXViewport& in, D3DVIEWPORT9& out);
void GetGFXViewport(const D3DVIEWPORT9& in, GFXViewport& out);
void GetD3DXTrackDesc(const GFXTrackDesc& in, D3DXTRACK_DESC& out);
void GetGFXTrackDesc(const D3DXTRACK_DESC& in, GFXTrackDesc& out);
void GetD3DPresentParameters(const GFXPresentParameters& in, D3DPRESENT_PARAMETERS& out);
void GetGFXCaps(const D3DCAPS9& in, GFXCaps& out);

} // namespace D3D9RendererUtility
