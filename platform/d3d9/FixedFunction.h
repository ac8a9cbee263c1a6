// GLSL generated for draws without shaders: transforms, lights, materials, texture stages.
#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace bx::d3d9 {

// Everything the generated vertex stage depends on. Plain bytes: compared and hashed as such.
struct FixedVertexKey {
    uint8_t pretransformed;        // POSITIONT vertices: screen coordinates, no transform or lighting
    uint8_t hasNormal, hasColor0, hasColor1;
    uint8_t texCoordSize[8];       // components of TEXCOORDn in the declaration (0: absent)
    uint8_t lighting, specular, localViewer, normalizeNormals, colorVertex;
    uint8_t diffuseSource, ambientSource, specularSource, emissiveSource;
    uint8_t lightCount;
    uint8_t lightType[8];          // D3DLIGHTTYPE of each enabled light, in index order
    uint8_t fogMode;               // vertex fog mode (D3DFOG_*) when FOGENABLE and no table fog
    uint8_t rangeFog;
    uint8_t stageCoordIndex[8];    // D3DTSS_TEXCOORDINDEX low bits
    uint8_t stageCoordGen[8];      // D3DTSS_TEXCOORDINDEX high word >> 16 (D3DTSS_TCI_*)
    uint8_t stageTransform[8];     // D3DTSS_TEXTURETRANSFORMFLAGS count (0..4), 0x80 when projected
    uint8_t stageCount;            // stages up to the first disabled one
    uint8_t clipPlanes;            // D3DRS_CLIPPLANEENABLE (low six bits); 0 for pre-transformed
    uint8_t flat;                  // D3DSHADE_FLAT with both stages generated: colours not interpolated
};

// Everything the generated pixel stage depends on.
struct FixedPixelKey {
    struct Stage {
        uint8_t colorOp, colorArg[3], alphaOp, alphaArg[3], resultArg;
        uint8_t textureType;       // 0 none, 1 2D, 2 cube, 3 volume
        uint8_t projected;
    };
    Stage stage[8];
    uint8_t stageCount;
    uint8_t specular;
    uint8_t flat;                  // matches FixedVertexKey::flat
    uint8_t alphaTestOrFog;        // the epilogue's alpha test and fog are compiled in
};

struct FixedFunctionKey {
    FixedVertexKey vertex;
    FixedPixelKey pixel;
};

template <class T>
inline bool SameKey(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }
template <class T>
inline uint64_t HashKey(const T& key)
{
    const auto* bytes = reinterpret_cast<const unsigned char*>(&key);
    uint64_t hash = 1469598103934665603ull;
    for (size_t i = 0; i < sizeof(T); ++i) hash = (hash ^ bytes[i]) * 1099511628211ull;
    return hash;
}

// The generated stages follow the shader contract (attribute locations, v_ varyings); the
// epilogues are appended by the caller.
std::string GenerateFixedVertexShader(const FixedVertexKey& key);
std::string GenerateFixedPixelShader(const FixedPixelKey& key);

// Uniforms the generated stages read (set by the device):
//   vertex: ff_WorldViewProj, ff_WorldView, ff_NormalMatrix (mat4), ff_Viewport (x, y, w, h),
//           ff_GlobalAmbient, ff_Mat{Diffuse,Ambient,Specular,Emissive}, ff_MatPower (x),
//           ff_Light{Diffuse,Specular,Ambient,Position,Direction,Atten,Spot}[8] (view space),
//           ff_TexMatrix[8], ff_FogParams (start, end, density, 0)
//   pixel:  ff_TFactor, ff_StageConstant[8], samplers ff_Tex0..ff_Tex7 (units 0..7)

} // namespace bx::d3d9
