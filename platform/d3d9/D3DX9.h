// D3DX 9: everything a caller of the D3DX helpers includes (math, buffers, the matrix stack,
// images and textures, sprites, fonts and the GDI font subset, effects, meshes, skinning,
// frames and animation).
#pragma once

#include "platform/d3d9/D3D9.h"
#include "platform/d3d9/D3DXBuffer.h"
#include "platform/d3d9/D3DXCommon.h"
#include "platform/d3d9/D3DXFont.h"
#include "platform/d3d9/D3DXGdi.h"
#include "platform/d3d9/D3DXMath.h"
#include "platform/d3d9/D3DXMatrixStack.h"
#include "platform/d3d9/D3DXSprite.h"
#include "platform/d3d9/D3DXTexture.h"
#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/D3DXMesh.h"
#include "platform/d3d9/D3DXFrame.h"
#include "platform/d3d9/D3DXSkin.h"
#include "platform/d3d9/D3DXAnim.h"
#include "platform/d3d9/D3DXMeshText.h"
#include "platform/d3d9/D3DXTangentMender.h"
