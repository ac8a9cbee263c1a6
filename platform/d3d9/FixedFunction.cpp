// Generates the GLSL that stands in for Direct3D 9's fixed-function vertex and pixel stages.
#include "platform/d3d9/FixedFunction.h"

#include <string>

#include "platform/d3d9/D3D9Types.h"

namespace bx::d3d9 {
namespace {

// Turns a packed state key into GLSL 3.30 source by appending text piece by piece, so state is
// decided while the string is built and the shader branches little at run time. The vertex
// generator emits position, lighting, texture coordinates and fog in that order, with the GLSL
// locals P and N carrying the view-space position and normal between sections. The pixel generator
// chains the texture stages through the GLSL locals current and temp, asking Argument for operands
// and Operation for the expression that joins them. Both keys must agree on flat, and both outputs
// share the v_ varying names.
std::string N(int value) { return std::to_string(value); }

// The material colour a source selects (D3DMCS_*), when COLORVERTEX lets vertex colours in.
std::string MaterialSource(const FixedVertexKey& key, uint8_t source, const char* material)
{
    // The hasColor tests matter because the attribute is declared only when the vertex has it;
    // naming a missing one would stop the shader compiling. Such a source falls back to the
    // material uniform.
    if (key.colorVertex) {
        if (source == D3DMCS_COLOR1 && key.hasColor0) return "a_Color0";
        if (source == D3DMCS_COLOR2 && key.hasColor1) return "a_Color1";
    }
    return material;
}

} // namespace

// The sections depend on their order: lighting, generated coordinates and fog all read P and N,
// which the transform section fills first. The text ends with the closing brace of main.
std::string GenerateFixedVertexShader(const FixedVertexKey& key)
{
    std::string s = "#version 330 core\n";
    s += "layout(location = 0) in vec4 a_Position;\n";
    if (key.hasNormal) s += "layout(location = 3) in vec3 a_Normal;\n";
    if (key.hasColor0) s += "layout(location = 4) in vec4 a_Color0;\n";
    if (key.hasColor1) s += "layout(location = 5) in vec4 a_Color1;\n";
    // The attribute is a vec4 whatever the declared size, and GL fills absent components from (0,
    // 0, 0, 1). The true size must therefore come from the key when coordinates are widened below.
    for (int i = 0; i < 8; ++i)
        if (key.texCoordSize[i]) s += "layout(location = " + N(8 + i) + ") in vec4 a_TexCoord" + N(i) + ";\n";
    s += R"(uniform mat4 ff_WorldViewProj;
uniform mat4 ff_WorldView;
uniform mat4 ff_NormalMatrix;
uniform vec4 ff_Viewport;
uniform vec4 ff_GlobalAmbient;
uniform vec4 ff_MatDiffuse, ff_MatAmbient, ff_MatSpecular, ff_MatEmissive, ff_MatPower;
uniform vec4 ff_LightDiffuse[8], ff_LightSpecular[8], ff_LightAmbient[8];
uniform vec4 ff_LightPosition[8], ff_LightDirection[8], ff_LightAtten[8], ff_LightSpot[8];
uniform mat4 ff_TexMatrix[8];
uniform vec4 ff_FogParams;
%FLAT%out vec4 v_COLOR0;
%FLAT%out vec4 v_COLOR1;
out vec4 v_TEXCOORD0, v_TEXCOORD1, v_TEXCOORD2, v_TEXCOORD3, v_TEXCOORD4, v_TEXCOORD5, v_TEXCOORD6, v_TEXCOORD7;
out float v_FOG;
void main()
{
)";
    // Six is the length of the marker, and the loop ends because neither replacement contains it.
    // The pixel generator puts the same qualifier on its inputs, since GLSL 3.30 wants both sides
    // to match.
    for (size_t at; (at = s.find("%FLAT%")) != std::string::npos;) s.replace(at, 6, key.flat ? "flat " : "");
    s += std::string("    vec4 diffuse = ") + (key.hasColor0 ? "a_Color0" : "vec4(1.0)") + ";\n";
    s += std::string("    vec4 specular = ") + (key.hasColor1 ? "a_Color1" : "vec4(0.0)") + ";\n";
    // Zero defaults keep later sections valid when nothing fills these. Without a normal, N stays
    // zero, so dot(N, L) is 0 and a lit vertex gets only ambient and emissive colour.
    s += "    vec3 P = vec3(0.0);\n    vec3 N = vec3(0.0);\n";
    if (key.pretransformed) {
        // Here a_Position.w holds the reciprocal of w. Multiplying by w cancels the later
        // perspective divide but keeps interpolation perspective-correct. In a 640x480 viewport at
        // the origin, (480, 120) with reciprocal 0.5 gives ndc (0.5, 0.5) and w 2, so xy is
        // written as (1, 1) and divides back to 0.5.
        s += R"(    float w = a_Position.w == 0.0 ? 1.0 : 1.0 / a_Position.w;
    vec2 ndc = vec2((a_Position.x - ff_Viewport.x) / ff_Viewport.z * 2.0 - 1.0,
                    1.0 - (a_Position.y - ff_Viewport.y) / ff_Viewport.w * 2.0);
    gl_Position = vec4(ndc * w, a_Position.z * w, w);
    v_COLOR0 = diffuse;
    v_COLOR1 = specular;
)";
    } else {
        s += "    vec4 position = vec4(a_Position.xyz, a_Position.w);\n";
        s += "    gl_Position = ff_WorldViewProj * position;\n";
        s += "    P = (ff_WorldView * position).xyz;\n";
        if (key.hasNormal) {
            // The zero w keeps any translation in the matrix away from the normal.
            s += "    N = (ff_NormalMatrix * vec4(a_Normal, 0.0)).xyz;\n";
            s += key.normalizeNormals ? "    N = normalize(N);\n" : "";
        }
        if (key.lighting) {
            s += "    vec4 md = " + MaterialSource(key, key.diffuseSource, "ff_MatDiffuse") + ";\n";
            s += "    vec4 ma = " + MaterialSource(key, key.ambientSource, "ff_MatAmbient") + ";\n";
            s += "    vec4 ms = " + MaterialSource(key, key.specularSource, "ff_MatSpecular") + ";\n";
            s += "    vec4 me = " + MaterialSource(key, key.emissiveSource, "ff_MatEmissive") + ";\n";
            s += "    vec3 ambient = vec3(0.0), lit = vec3(0.0), shine = vec3(0.0);\n";
            // The eye is the origin of view space, so the local viewer's direction is just -P
            // normalised. Otherwise one constant direction serves every vertex, facing back along
            // +z, the way a Direct3D view looks.
            s += key.localViewer ? "    vec3 toEye = -normalize(P);\n" : "    vec3 toEye = vec3(0.0, 0.0, -1.0);\n";
            // The limit of 8 matches the uniform array sizes. Each light gets its own GLSL block,
            // so L, att and the other locals can be declared again for the next one.
            for (int i = 0; i < key.lightCount && i < 8; ++i) {
                const std::string I = "[" + N(i) + "]";
                s += "    {\n        vec3 L; float att = 1.0;\n";
                // L points from the vertex towards the light, hence the minus sign. A directional
                // light has no position, so att stays 1.
                if (key.lightType[i] == D3DLIGHT_DIRECTIONAL) {
                    s += "        L = -normalize(ff_LightDirection" + I + ".xyz);\n";
                } else {
                    s += "        vec3 V = ff_LightPosition" + I + ".xyz - P;\n";
                    s += "        float d = length(V);\n";
                    // A vertex exactly at the light would divide by zero, so it takes a fixed
                    // direction instead.
                    s += "        L = d > 0.0 ? V / d : vec3(0.0, 0.0, -1.0);\n";
                    s += "        vec4 a = ff_LightAtten" + I + ";\n";
                    // The vector holds range, then constant, linear and quadratic factors. With
                    // (100, 1, 0, 0.01) a distance of 10 gives 1 / (1 + 0 + 1) = 0.5, and anything
                    // beyond 100 gets nothing. The max keeps all-zero factors from dividing by
                    // zero.
                    s += "        att = d > a.x ? 0.0 : 1.0 / max(a.y + a.z * d + a.w * d * d, 1e-6);\n";
                    if (key.lightType[i] == D3DLIGHT_SPOT) {
                        s += "        vec4 spot = ff_LightSpot" + I + ";\n";
                        s += "        float rho = dot(-L, normalize(ff_LightDirection" + I + ".xyz));\n";
                        // These compare cosines, so a larger rho is nearer the axis: spot.x bounds
                        // the inner cone, spot.y the outer, and spot.z shapes the falloff. With x
                        // 0.9, y 0.7 and z 1, a rho of 0.8 halves att; at 0.9 or more it is
                        // unchanged.
                        s += "        if (rho <= spot.y) att = 0.0;\n";
                        s += "        else if (rho < spot.x) att *= pow(clamp((rho - spot.y) / max(spot.x - spot.y, 1e-6), 0.0, 1.0), spot.z);\n";
                    }
                }
                s += "        float nl = max(dot(N, L), 0.0);\n";
                s += "        ambient += att * ff_LightAmbient" + I + ".rgb;\n";
                s += "        lit += att * nl * ff_LightDiffuse" + I + ".rgb;\n";
                if (key.specular) {
                    // The half vector between L and toEye drives the highlight. The nl test stops
                    // surfaces facing away from the light from shining.
                    s += "        if (nl > 0.0) shine += att * pow(max(dot(N, normalize(L + toEye)), 0.0), ff_MatPower.x) * ff_LightSpecular" + I + ".rgb;\n";
                }
                s += "    }\n";
            }
            // Material colours are applied once to the summed light, not per light. Alpha comes
            // from the diffuse source alone and is not affected by lighting.
            s += "    v_COLOR0 = vec4(clamp(me.rgb + ma.rgb * (ff_GlobalAmbient.rgb + ambient) + md.rgb * lit, 0.0, 1.0), md.a);\n";
            s += "    v_COLOR1 = vec4(clamp(ms.rgb * shine, 0.0, 1.0), ms.a);\n";
        } else {
            s += "    v_COLOR0 = diffuse;\n    v_COLOR1 = specular;\n";
        }
    }
    // Texture coordinates of each stage: the set TEXCOORDINDEX names, or a generated one, then
    // the stage's texture transform. Sets of fewer than four components are widened as
    // Direct3D widens them (the first missing component 1), so that a 2D transform's third row
    // translates.
    for (int stage = 0; stage < 8; ++stage) {
        const std::string out = "v_TEXCOORD" + N(stage);
        // The mask keeps the index inside the eight-entry texCoordSize array.
        const int index = key.stageCoordIndex[stage] & 7;
        std::string coord = "vec4(0.0, 0.0, 0.0, 1.0)";
        int size = 4;
        // Pre-transformed vertices never fill P and N, so generated modes are bypassed and their
        // own coordinates are used.
        switch (key.pretransformed ? 0 : key.stageCoordGen[stage]) {
        case 1: coord = "vec4(N, 1.0)"; size = 3; break;
        case 2: coord = "vec4(P, 1.0)"; size = 3; break;
        case 3: coord = "vec4(reflect(normalize(P), N), 1.0)"; size = 3; break;
        case 4:
            // Sphere mapping: a reflection r becomes r.xy / (2 * length(r + (0, 0, 1))) + 0.5. So
            // r = (0, 0, 1) lands on the centre (0.5, 0.5), and (1, 0, 0) on about (0.85, 0.5).
            coord = "vec4(reflect(normalize(P), N).xy / (2.0 * sqrt(dot(reflect(normalize(P), N) + vec3(0.0, 0.0, 1.0), reflect(normalize(P), N) + vec3(0.0, 0.0, 1.0)))) + 0.5, 0.0, 1.0)";
            size = 2;
            break;
        default:
            // A set the vertex lacks leaves the default (0, 0, 0, 1), so no undeclared attribute
            // is named.
            if (key.texCoordSize[index]) {
                size = key.texCoordSize[index];
                coord = "a_TexCoord" + N(index);
            }
            break;
        }
        // The mask drops the 0x80 projected flag. Only zero or non-zero matters here; the count
        // does not change the multiplication.
        const int count = key.pretransformed ? 0 : (key.stageTransform[stage] & 7);
        if (count > 0) {
            std::string widened = coord;
            // The components are spelled out because GL's own fill would put the 1 in w: (u, v)
            // would arrive as (u, v, 0, 1), not (u, v, 1, 0).
            if (size == 1) widened = "vec4(" + coord + ".x, 1.0, 0.0, 0.0)";
            else if (size == 2) widened = "vec4(" + coord + ".xy, 1.0, 0.0)";
            else if (size == 3) widened = "vec4(" + coord + ".xyz, 1.0)";
            coord = "(ff_TexMatrix[" + N(stage) + "] * " + widened + ")";
        }
        s += "    " + out + " = " + coord + ";\n";
    }
    if (key.fogMode != D3DFOG_NONE && !key.pretransformed) {
        s += std::string("    float fogDistance = ") + (key.rangeFog ? "length(P)" : "abs(P.z)") + ";\n";
        // A factor of 1 means no fog. With start 10 and end 50, distance 20 gives 30 / 40 = 0.75;
        // distance 60 gives -0.25, which the clamp below turns into 0. Equal start and end would
        // divide by zero and yield 1 instead.
        if (key.fogMode == D3DFOG_LINEAR)
            s += "    v_FOG = ff_FogParams.y != ff_FogParams.x ? (ff_FogParams.y - fogDistance) / (ff_FogParams.y - ff_FogParams.x) : 1.0;\n";
        else if (key.fogMode == D3DFOG_EXP)
            s += "    v_FOG = exp(-ff_FogParams.z * fogDistance);\n";
        else
            s += "    v_FOG = exp(-(ff_FogParams.z * fogDistance) * (ff_FogParams.z * fogDistance));\n";
        s += "    v_FOG = clamp(v_FOG, 0.0, 1.0);\n";
    } else if (key.pretransformed) {
        s += "    v_FOG = specular.a;\n";   // pre-transformed vertices carry the fog factor in specular alpha
    } else {
        s += "    v_FOG = 1.0;\n";
    }
    s += "}\n";
    return s;
}

namespace {

// Each base value is a vec4 expression, so the caller can append .rgb or .a to whatever comes
// back.
std::string Argument(const FixedPixelKey::Stage& stage, int stageIndex, uint8_t arg)
{
    std::string value;
    switch (arg & D3DTA_SELECTMASK) {
    case D3DTA_DIFFUSE: value = "diffuse"; break;
    case D3DTA_CURRENT: value = "current"; break;
    case D3DTA_TEXTURE: value = "tex" + N(stageIndex); break;
    case D3DTA_TFACTOR: value = "ff_TFactor"; break;
    case D3DTA_SPECULAR: value = "specular"; break;
    case D3DTA_TEMP: value = "temp"; break;
    case D3DTA_CONSTANT: value = "ff_StageConstant[" + N(stageIndex) + "]"; break;
    default: value = "current"; break;
    }
    (void)stage;
    // Replication comes before the complement, and the parentheses make a later swizzle cover the
    // whole difference: both flags on stage 0's texture give (vec4(1.0) - tex0.aaaa), then .rgb.
    if (arg & D3DTA_ALPHAREPLICATE) value = value + ".aaaa";
    if (arg & D3DTA_COMPLEMENT) value = "(vec4(1.0) - " + value + ")";
    return value;
}

// One operation of a stage; swz is ".rgb" or ".a".
std::string Operation(uint8_t op, const std::string& a0, const std::string& a1, const std::string& a2,
                      const std::string& swz, int stageIndex)
{
    // Results carry no outer parentheses, so the caller must wrap them, as it does with clamp. The
    // names tex, diffuse and current refer to locals the pixel generator has already declared.
    const std::string x1 = a1 + swz, x2 = a2 + swz, x0 = a0 + swz;
    const std::string tex = "tex" + N(stageIndex);
    switch (op) {
    case D3DTOP_SELECTARG1: return x1;
    case D3DTOP_SELECTARG2: return x2;
    case D3DTOP_MODULATE: return x1 + " * " + x2;
    case D3DTOP_MODULATE2X: return x1 + " * " + x2 + " * 2.0";
    case D3DTOP_MODULATE4X: return x1 + " * " + x2 + " * 4.0";
    case D3DTOP_ADD: return x1 + " + " + x2;
    case D3DTOP_ADDSIGNED: return x1 + " + " + x2 + " - 0.5";
    case D3DTOP_ADDSIGNED2X: return "(" + x1 + " + " + x2 + " - 0.5) * 2.0";
    case D3DTOP_SUBTRACT: return x1 + " - " + x2;
    // The product is subtracted so the sum approaches 1 gently: 0.5 and 0.5 give 0.75.
    case D3DTOP_ADDSMOOTH: return x1 + " + " + x2 + " - " + x1 + " * " + x2;
    // In the blend operations mix takes argument 2 first, so an alpha of 1 selects argument 1 in
    // full.
    case D3DTOP_BLENDDIFFUSEALPHA: return "mix(" + x2 + ", " + x1 + ", diffuse.a)";
    case D3DTOP_BLENDTEXTUREALPHA: return "mix(" + x2 + ", " + x1 + ", " + tex + ".a)";
    case D3DTOP_BLENDFACTORALPHA: return "mix(" + x2 + ", " + x1 + ", ff_TFactor.a)";
    case D3DTOP_BLENDTEXTUREALPHAPM: return x1 + " + " + x2 + " * (1.0 - " + tex + ".a)";
    case D3DTOP_BLENDCURRENTALPHA: return "mix(" + x2 + ", " + x1 + ", current.a)";
    case D3DTOP_PREMODULATE: return x1;
    case D3DTOP_MODULATEALPHA_ADDCOLOR:
        // These four operations mix a colour with an alpha of the same argument, so they use the
        // unswizzled a1 and a2. They have no alpha form and pass argument 1 through there.
        return swz == ".a" ? x1 : a1 + ".rgb + " + a1 + ".a * " + a2 + ".rgb";
    case D3DTOP_MODULATECOLOR_ADDALPHA:
        return swz == ".a" ? x1 : a1 + ".rgb * " + a2 + ".rgb + " + a1 + ".aaa";
    case D3DTOP_MODULATEINVALPHA_ADDCOLOR:
        return swz == ".a" ? x1 : "(1.0 - " + a1 + ".a) * " + a2 + ".rgb + " + a1 + ".rgb";
    case D3DTOP_MODULATEINVCOLOR_ADDALPHA:
        return swz == ".a" ? x1 : "(vec3(1.0) - " + a1 + ".rgb) * " + a2 + ".rgb + " + a1 + ".aaa";
    case D3DTOP_BUMPENVMAP:
    case D3DTOP_BUMPENVMAPLUMINANCE: return x2;
    case D3DTOP_DOTPRODUCT3: {
        // Both colours are expanded from 0..1 to -1..1 first, so 0.5 stands for zero. The scalar
        // goes to every channel, and the alpha form also reads rgb.
        std::string dot = "dot((" + a1 + ".rgb - 0.5) * 2.0, (" + a2 + ".rgb - 0.5) * 2.0)";
        return swz == ".a" ? dot : "vec3(" + dot + ")";
    }
    case D3DTOP_MULTIPLYADD: return x0 + " + " + x1 + " * " + x2;
    case D3DTOP_LERP: return "mix(" + x2 + ", " + x1 + ", " + x0 + ")";
    default: return x1;
    }
}

} // namespace

std::string GenerateFixedPixelShader(const FixedPixelKey& key)
{
    std::string s = "#version 330 core\n";
    const std::string flat = key.flat ? "flat " : "";
    s += flat + "in vec4 v_COLOR0;\n" + flat + "in vec4 v_COLOR1;\nin float v_FOG;\n";
    s += "uniform vec4 ff_TFactor;\nuniform vec4 ff_StageConstant[8];\n";
    // Only textured stages declare a sampler and a coordinate input; the loop in main makes the
    // same test before sampling.
    for (int i = 0; i < key.stageCount && i < 8; ++i) {
        const auto& stage = key.stage[i];
        if (stage.textureType == 0) continue;
        const char* sampler = stage.textureType == 2 ? "samplerCube" : stage.textureType == 3 ? "sampler3D" : "sampler2D";
        s += "uniform " + std::string(sampler) + " ff_Tex" + N(i) + ";\n";
        s += "in vec4 v_TEXCOORD" + N(i) + ";\n";
    }
    s += "layout(location = 0) out vec4 bx_FragColor;\n";
    s += "void main()\n{\n";
    s += "    vec4 diffuse = v_COLOR0;\n    vec4 specular = v_COLOR1;\n";
    // The first stage sees the diffuse colour as its current value, and temp reads as zero until a
    // stage writes it.
    s += "    vec4 current = diffuse;\n    vec4 temp = vec4(0.0);\n";
    for (int i = 0; i < key.stageCount && i < 8; ++i) {
        const auto& stage = key.stage[i];
        const std::string tex = "tex" + N(i);
        const std::string tc = "v_TEXCOORD" + N(i);
        if (stage.textureType == 0) {
            s += "    vec4 " + tex + " = vec4(1.0);\n";   // an empty stage samples white
        } else {
            std::string coord;
            // A non-zero projected value is the one-based number of the dividing component. With
            // 3, (2, 4, 4) is divided by tc[2] and samples at (0.5, 1).
            if (stage.textureType == 1)
                coord = stage.projected ? tc + ".xy / " + tc + "[" + N(stage.projected - 1) + "]" : tc + ".xy";
            else
                coord = stage.projected ? tc + ".xyz / " + tc + "[" + N(stage.projected - 1) + "]" : tc + ".xyz";
            s += "    vec4 " + tex + " = texture(ff_Tex" + N(i) + ", " + coord + ");\n";
        }
        const std::string c0 = Argument(stage, i, stage.colorArg[0]);
        const std::string c1 = Argument(stage, i, stage.colorArg[1]);
        const std::string c2 = Argument(stage, i, stage.colorArg[2]);
        const std::string al0 = Argument(stage, i, stage.alphaArg[0]);
        const std::string al1 = Argument(stage, i, stage.alphaArg[1]);
        const std::string al2 = Argument(stage, i, stage.alphaArg[2]);
        // The block lets rgb and alpha be declared again per stage. Both are computed before the
        // assignment, so the alpha operation still reads the previous stage's current.
        s += "    {\n";
        s += "        vec3 rgb = clamp(" + Operation(stage.colorOp, c0, c1, c2, ".rgb", i) + ", 0.0, 1.0);\n";
        // With alpha disabled the stage still writes a whole vec4, so the running alpha is carried
        // along, even into temp.
        if (stage.alphaOp == D3DTOP_DISABLE)
            s += "        float alpha = current.a;\n";
        else
            s += "        float alpha = clamp(" + Operation(stage.alphaOp, al0, al1, al2, ".a", i) + ", 0.0, 1.0);\n";
        s += std::string("        ") + ((stage.resultArg & D3DTA_SELECTMASK) == D3DTA_TEMP ? "temp" : "current") +
             " = vec4(rgb, alpha);\n";
        s += "    }\n";
    }
    // Specular is added after the last stage and leaves alpha alone. Only current reaches the
    // output, so a result in temp counts only if a later stage reads it.
    if (key.specular) s += "    current.rgb = clamp(current.rgb + specular.rgb, 0.0, 1.0);\n";
    s += "    bx_FragColor = current;\n}\n";
    return s;
}

} // namespace bx::d3d9
