// The shader contract: attribute locations by semantic, varying names and the epilogues.
#include "platform/d3d9/ShaderContract.h"

#include <cctype>
#include <regex>

namespace bx::d3d9 {

// Turns semantics into attribute locations and varying names, and wraps GLSL stages in a new
// main() that adds Direct3D 9's later steps. Text semantics are split into name and index first;
// for locations, the name then becomes a usage number that is looked up here. The epilogue
// builders work purely on text: they rename the source's main(), then append uniforms and a main()
// that calls it first. A source without a main() to rename comes back unchanged. An index outside
// a usage's range gives -1, since a larger one would run into the next location, as TEXCOORD8
// would into 16.
int AttributeLocationForUsage(unsigned usage, unsigned usageIndex)
{
    switch (usage) {
    case D3DDECLUSAGE_POSITION:
    case D3DDECLUSAGE_POSITIONT: return usageIndex == 0 ? kAttribPosition : -1;
    case D3DDECLUSAGE_BLENDWEIGHT: return usageIndex == 0 ? kAttribBlendWeight : -1;
    case D3DDECLUSAGE_BLENDINDICES: return usageIndex == 0 ? kAttribBlendIndices : -1;
    case D3DDECLUSAGE_NORMAL: return usageIndex == 0 ? kAttribNormal : -1;
    case D3DDECLUSAGE_COLOR: return usageIndex < 2 ? kAttribColor0 + static_cast<int>(usageIndex) : -1;
    case D3DDECLUSAGE_TANGENT: return usageIndex == 0 ? kAttribTangent : -1;
    case D3DDECLUSAGE_BINORMAL: return usageIndex == 0 ? kAttribBinormal : -1;
    case D3DDECLUSAGE_TEXCOORD: return usageIndex < 8 ? kAttribTexCoord0 + static_cast<int>(usageIndex) : -1;
    case D3DDECLUSAGE_PSIZE: return usageIndex == 0 ? kAttribPointSize : -1;
    case D3DDECLUSAGE_FOG: return usageIndex == 0 ? kAttribFog : -1;
    default: return -1;
    }
}

namespace {

// Splits "TEXCOORD3" into ("TEXCOORD", 3); upper-cases the name.
bool SplitSemantic(std::string_view semantic, std::string* name, unsigned* index)
{
    // Scans back from the end, so "TEXCOORD12" stops at 8 and leaves the index "12".
    size_t digits = semantic.size();
    while (digits > 0 && std::isdigit(static_cast<unsigned char>(semantic[digits - 1]))) --digits;
    // An empty semantic, or one made up of digits alone, has no name and is refused.
    if (digits == 0) return false;
    name->clear();
    for (size_t i = 0; i < digits; ++i) name->push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(semantic[i]))));
    *index = 0;
    // At most two digits are accepted, which keeps the index at 99 or below and the sum free of
    // overflow.
    if (semantic.size() - digits > 2) return false;
    for (size_t i = digits; i < semantic.size(); ++i) *index = *index * 10 + static_cast<unsigned>(semantic[i] - '0');
    return true;
}

} // namespace

int AttributeLocationForSemantic(std::string_view semantic)
{
    std::string name;
    unsigned index = 0;
    if (!SplitSemantic(semantic, &name, &index)) return -1;
    // Whole names are compared, so "POSITIONT" cannot be taken for "POSITION". Whether the index
    // is allowed is left to the usage lookup.
    static const struct { const char* name; unsigned usage; } kNames[] = {
        {"POSITION", D3DDECLUSAGE_POSITION}, {"POSITIONT", D3DDECLUSAGE_POSITIONT},
        {"BLENDWEIGHT", D3DDECLUSAGE_BLENDWEIGHT}, {"BLENDINDICES", D3DDECLUSAGE_BLENDINDICES},
        {"NORMAL", D3DDECLUSAGE_NORMAL}, {"COLOR", D3DDECLUSAGE_COLOR}, {"TANGENT", D3DDECLUSAGE_TANGENT},
        {"BINORMAL", D3DDECLUSAGE_BINORMAL}, {"TEXCOORD", D3DDECLUSAGE_TEXCOORD}, {"PSIZE", D3DDECLUSAGE_PSIZE},
        {"FOG", D3DDECLUSAGE_FOG}};
    for (const auto& entry : kNames)
        if (name == entry.name) return AttributeLocationForUsage(entry.usage, index);
    return -1;
}

// Builds the name both stages must share to link: "texcoord3" gives v_TEXCOORD3 and "color" gives
// v_COLOR0. A semantic that cannot be split keeps its own spelling and letter case after the
// prefix. FOG and PSIZE drop their index, so "FOG" and "FOG0" both give v_FOG.
std::string VaryingName(std::string_view semantic)
{
    std::string name;
    unsigned index = 0;
    if (!SplitSemantic(semantic, &name, &index)) return "v_" + std::string(semantic);
    if (name == "FOG" || name == "PSIZE") return "v_" + name;
    return "v_" + name + std::to_string(index);
}

namespace {

// Renames the entry point so that the epilogue's main() can call it; false when there is none.
bool RenameMain(std::string* glsl)
{
    // Matches both main() and main(void) with any spacing. The parenthesis must follow the name,
    // so a function called main_light is not matched.
    static const std::regex kMain(R"(\bvoid\s+main\s*\(\s*(void)?\s*\))");
    std::smatch match;
    if (!std::regex_search(*glsl, match, kMain)) return false;
    glsl->replace(static_cast<size_t>(match.position(0)), static_cast<size_t>(match.length(0)), "void bx_user_main()");
    return true;
}

// Finds the output in two passes over the text, so a declaration with location 0 wins even when
// another output comes before it. The result is empty when neither pattern matches.
std::string FindColorOutput(const std::string& glsl)
{
    static const std::regex kLocation0(R"(layout\s*\(\s*location\s*=\s*0\s*\)\s*out\s+(?:highp\s+|mediump\s+|lowp\s+)?vec4\s+(\w+)\s*;)");
    // The declaration must follow a semicolon, a line break, a closing brace or the start of the
    // text, and end in a semicolon, which keeps out parameters such as "(out vec4 c)" from
    // matching.
    static const std::regex kAnyOut(R"((?:^|[;\n}])\s*(?:layout\s*\([^)]*\)\s*)?out\s+(?:highp\s+|mediump\s+|lowp\s+)?vec4\s+(\w+)\s*;)");
    std::smatch match;
    if (std::regex_search(glsl, match, kLocation0)) return match[1].str();
    if (std::regex_search(glsl, match, kAnyOut)) return match[1].str();
    return {};
}

} // namespace

// Renames main() in a copy of the source, then appends the optional clip function and the new
// main(). The clip function goes first because GLSL needs a function declared before it is called.
std::string AppendVertexEpilogue(const std::string& glsl, bool clipDistances)
{
    std::string out = glsl;
    if (!RenameMain(&out)) return glsl;
    if (clipDistances) out += R"(
uniform vec4 bx_ClipPlanes[6];   // user clip planes in clip space (D3DRS_CLIPPLANEENABLE)
void bx_clip_distances()
{
    gl_ClipDistance[0] = dot(gl_Position, bx_ClipPlanes[0]);
    gl_ClipDistance[1] = dot(gl_Position, bx_ClipPlanes[1]);
    gl_ClipDistance[2] = dot(gl_Position, bx_ClipPlanes[2]);
    gl_ClipDistance[3] = dot(gl_Position, bx_ClipPlanes[3]);
    gl_ClipDistance[4] = dot(gl_Position, bx_ClipPlanes[4]);
    gl_ClipDistance[5] = dot(gl_Position, bx_ClipPlanes[5]);
}
)";
    out += R"(
// Direct3D 9 clip space to GL: Y flip for top-row-first targets, half-pixel offset, depth 0..1.
uniform vec4 bx_PosFixup;   // x: 1/width, y: +-1/height (NDC half pixel), z: Y scale (-1 flips)
void main()
{
    bx_user_main();
)";
    // The planes are in Direct3D clip space, so the distances must be taken before the fixup
    // changes gl_Position.
    if (clipDistances) out += "    bx_clip_distances();\n";
    // The offset is scaled by w so that it survives the perspective divide: at width 800 a pixel
    // spans 2/800 in NDC, and x = 1/800 is half of that. It is added after the Y flip, so its sign
    // is not flipped. Depth 0 becomes -w and depth w stays w, which divides to -1..1.
    out += R"(    gl_Position.y *= bx_PosFixup.z;
    gl_Position.xy += bx_PosFixup.xy * gl_Position.w;
    gl_Position.z = gl_Position.z * 2.0 - gl_Position.w;
}
)";
    return out;
}

std::string AppendPixelEpilogue(const std::string& glsl, const std::string& colorOutput, bool hasVertexFog,
                                bool alphaTestAndFog)
{
    std::string out = glsl;
    const std::string color = colorOutput.empty() ? FindColorOutput(glsl) : colorOutput;
    // Both a vec4 output and a main() are needed, even when the alpha test and fog are left out.
    if (color.empty() || !RenameMain(&out)) return glsl;
    if (!alphaTestAndFog) {
        out += "\nvoid main()\n{\n    bx_user_main();\n}\n";
        return out;
    }
    // Alpha is rounded to whole steps of 0..255 so that it can equal the reference: 0.5 becomes
    // 128. A function number outside 1..7 passes. For perspective drawing, 1 / gl_FragCoord.w
    // gives back the clip-space w as the fog depth; when it is exactly 1, the depth value is used.
    // Linear fog from 10 to 50 at depth 20 gives (50 - 20) / 40 = 0.75, and equal start and end
    // give 1.0 rather than a division by zero.
    out += R"(
// Applied after the pixel shader, as Direct3D 9 does: alpha test, then fog.
uniform vec4 bx_AlphaTest;   // x: enabled, y: D3DCMP function, z: reference (0..255)
uniform vec4 bx_Fog;         // x: 0 off, 1 EXP, 2 EXP2, 3 LINEAR (per pixel), 4 vertex factor; y start, z end, w density
uniform vec4 bx_FogColor;
bool bx_alpha_passes(int func, float a, float ref)
{
    if (func == 1) return false;
    if (func == 2) return a < ref;
    if (func == 3) return a == ref;
    if (func == 4) return a <= ref;
    if (func == 5) return a > ref;
    if (func == 6) return a != ref;
    if (func == 7) return a >= ref;
    return true;
}
void main()
{
    bx_user_main();
    if (bx_AlphaTest.x != 0.0) {
        float a = floor(clamp()" + color + R"(.a, 0.0, 1.0) * 255.0 + 0.5);
        if (!bx_alpha_passes(int(bx_AlphaTest.y), a, bx_AlphaTest.z)) discard;
    }
    if (bx_Fog.x != 0.0) {
        float factor = 1.0;
        int mode = int(bx_Fog.x);
        float depth = gl_FragCoord.w != 1.0 ? 1.0 / gl_FragCoord.w : gl_FragCoord.z;
        if (mode == 1) factor = exp(-bx_Fog.w * depth);
        else if (mode == 2) factor = exp(-(bx_Fog.w * depth) * (bx_Fog.w * depth));
        else if (mode == 3) factor = bx_Fog.z != bx_Fog.y ? (bx_Fog.z - depth) / (bx_Fog.z - bx_Fog.y) : 1.0;
)";
    // v_FOG may be named only when the source declares it, or the shader would not compile.
    // Without this line, mode 4 leaves the factor at 1.0 and the colour unfogged.
    if (hasVertexFog) out += "        else if (mode == 4) factor = v_FOG;\n";
    // A factor of 1 keeps the shader's colour and 0 gives the fog colour. The clamp handles depths
    // beyond the range: depth 60 in the 10 to 50 example gives -0.25, which becomes full fog.
    // Alpha is left as the shader wrote it.
    out += "        " + color + ".rgb = mix(bx_FogColor.rgb, " + color + ".rgb, clamp(factor, 0.0, 1.0));\n    }\n}\n";
    return out;
}

} // namespace bx::d3d9
