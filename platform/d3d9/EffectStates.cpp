// The table of assignable states and their value names.
#include "platform/d3d9/EffectStates.h"

#include "platform/d3d9/D3D9Types.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <map>
#include <vector>

namespace bxfx {

namespace {

// Maps the state names and value names of an effect file to Direct3D 9 numbers. findState looks a
// name up in one map shared by render, sampler, texture stage and object states, and gives a
// StateInfo. That record then steers the other two functions: its enumTable picks the names
// enumValue accepts, and its form decides how numbersToDword packs evaluated numbers. Both lookups
// lower the case of their input first, so the names in the tables must be written in lower case to
// be found. The tables are built on first use and don't change afterwards.
std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// These values index the array in table(), so the two must stay in the same order. A new table
// needs its enumerator before kTableCount and its names at the same position; an enumerator
// without names would give an empty table that matches nothing.
enum Table { kBoolT, kZb, kFill, kShade, kBlend, kCull, kCmp, kFog, kStencilOp, kMcs, kBlendOp, kAddress, kFilter,
             kWrite, kTop, kTa, kTtff, kTci, kTableCount };

using Names = std::vector<std::pair<const char*, DWORD>>;

// Takes a Table value and does no range check, so a StateInfo with enumTable -1 must be filtered
// out before the call, as enumValue does. The same word can mean different numbers in different
// tables: "none" is 1 for culling but 0 for filters and fog, which is why a name is only looked up
// in its own state's table.
const Names& table(int t)
{
    // Some entries are meant to be combined with '|'. Among the texture arguments, "complement"
    // and "alphareplicate" are modifier bits, so "texture|complement" gives 2 | 0x10 = 0x12;
    // "count3|projected" gives 3 | 256 = 259.
    static const Names tables[kTableCount] = {
        {{"true", 1}, {"false", 0}},
        {{"true", 1}, {"false", 0}, {"usew", 2}},
        {{"point", 1}, {"wireframe", 2}, {"solid", 3}},
        {{"flat", 1}, {"gouraud", 2}, {"phong", 3}},
        {{"zero", 1}, {"one", 2}, {"srccolor", 3}, {"invsrccolor", 4}, {"srcalpha", 5}, {"invsrcalpha", 6},
         {"destalpha", 7}, {"invdestalpha", 8}, {"destcolor", 9}, {"invdestcolor", 10}, {"srcalphasat", 11},
         {"bothsrcalpha", 12}, {"bothinvsrcalpha", 13}, {"blendfactor", 14}, {"invblendfactor", 15}},
        {{"none", 1}, {"cw", 2}, {"ccw", 3}},
        {{"never", 1}, {"less", 2}, {"equal", 3}, {"lessequal", 4}, {"greater", 5}, {"notequal", 6},
         {"greaterequal", 7}, {"always", 8}},
        {{"none", 0}, {"exp", 1}, {"exp2", 2}, {"linear", 3}},
        {{"keep", 1}, {"zero", 2}, {"replace", 3}, {"incrsat", 4}, {"decrsat", 5}, {"invert", 6}, {"incr", 7},
         {"decr", 8}},
        {{"material", 0}, {"color1", 1}, {"color2", 2}},
        {{"add", 1}, {"subtract", 2}, {"revsubtract", 3}, {"min", 4}, {"max", 5}},
        {{"wrap", 1}, {"mirror", 2}, {"clamp", 3}, {"border", 4}, {"mirroronce", 5}},
        {{"none", 0}, {"point", 1}, {"linear", 2}, {"anisotropic", 3}, {"pyramidalquad", 6}, {"gaussianquad", 7}},
        {{"red", 1}, {"green", 2}, {"blue", 4}, {"alpha", 8}},
        {{"disable", 1}, {"selectarg1", 2}, {"selectarg2", 3}, {"modulate", 4}, {"modulate2x", 5}, {"modulate4x", 6},
         {"add", 7}, {"addsigned", 8}, {"addsigned2x", 9}, {"subtract", 10}, {"addsmooth", 11},
         {"blenddiffusealpha", 12}, {"blendtexturealpha", 13}, {"blendfactoralpha", 14}, {"blendtexturealphapm", 15},
         {"blendcurrentalpha", 16}, {"premodulate", 17}, {"modulatealpha_addcolor", 18},
         {"modulatecolor_addalpha", 19}, {"modulateinvalpha_addcolor", 20}, {"modulateinvcolor_addalpha", 21},
         {"bumpenvmap", 22}, {"bumpenvmapluminance", 23}, {"dotproduct3", 24}, {"multiplyadd", 25}, {"lerp", 26}},
        {{"diffuse", 0}, {"current", 1}, {"texture", 2}, {"tfactor", 3}, {"specular", 4}, {"temp", 5},
         {"constant", 6}, {"complement", 0x10}, {"alphareplicate", 0x20}},
        {{"disable", 0}, {"count1", 1}, {"count2", 2}, {"count3", 3}, {"count4", 4}, {"projected", 256}},
        {{"passthru", 0}, {"cameraspacenormal", 0x10000}, {"cameraspaceposition", 0x20000},
         {"cameraspacereflectionvector", 0x30000}, {"spheremap", 0x40000}},
    };
    return tables[t];
}

// Builds the map once, in a lambda that initialises the static, and afterwards hands out the same
// const map. All kinds of state share one set of keys, so adding a name that is already present
// would silently replace the earlier entry, even one of another kind.
const std::map<std::string, StateInfo>& states()
{
    using K = StateKind;
    using F = ValueForm;
    static const std::map<std::string, StateInfo> m = [] {
        std::map<std::string, StateInfo> s;
        // Adds a render state. Leaving out the last argument stores -1, meaning the state has no
        // value names of its own and, apart from true and false, has to be given as a number.
        auto rs = [&](const char* n, DWORD num, F f, int t = -1) { s[n] = {K::Render, num, f, t}; };
        // The form is Dword although the state can be switched with true and false, because "usew"
        // is 2. The Bool form would turn a numeric 2 into 1.
        rs("zenable", D3DRS_ZENABLE, F::Dword, kZb);
        rs("fillmode", D3DRS_FILLMODE, F::Dword, kFill);
        rs("shademode", D3DRS_SHADEMODE, F::Dword, kShade);
        rs("zwriteenable", D3DRS_ZWRITEENABLE, F::Bool, kBoolT);
        rs("alphatestenable", D3DRS_ALPHATESTENABLE, F::Bool, kBoolT);
        rs("lastpixel", D3DRS_LASTPIXEL, F::Bool, kBoolT);
        rs("srcblend", D3DRS_SRCBLEND, F::Dword, kBlend);
        rs("destblend", D3DRS_DESTBLEND, F::Dword, kBlend);
        rs("cullmode", D3DRS_CULLMODE, F::Dword, kCull);
        rs("zfunc", D3DRS_ZFUNC, F::Dword, kCmp);
        rs("alpharef", D3DRS_ALPHAREF, F::Dword);
        rs("alphafunc", D3DRS_ALPHAFUNC, F::Dword, kCmp);
        rs("ditherenable", D3DRS_DITHERENABLE, F::Bool, kBoolT);
        rs("alphablendenable", D3DRS_ALPHABLENDENABLE, F::Bool, kBoolT);
        rs("fogenable", D3DRS_FOGENABLE, F::Bool, kBoolT);
        rs("specularenable", D3DRS_SPECULARENABLE, F::Bool, kBoolT);
        rs("fogcolor", D3DRS_FOGCOLOR, F::Color);
        rs("fogtablemode", D3DRS_FOGTABLEMODE, F::Dword, kFog);
        // States whose value is a float need the Float form, as the device expects the float's
        // bits in the DWORD and not a rounded integer.
        rs("fogstart", D3DRS_FOGSTART, F::Float);
        rs("fogend", D3DRS_FOGEND, F::Float);
        rs("fogdensity", D3DRS_FOGDENSITY, F::Float);
        rs("rangefogenable", D3DRS_RANGEFOGENABLE, F::Bool, kBoolT);
        rs("stencilenable", D3DRS_STENCILENABLE, F::Bool, kBoolT);
        rs("stencilfail", D3DRS_STENCILFAIL, F::Dword, kStencilOp);
        rs("stencilzfail", D3DRS_STENCILZFAIL, F::Dword, kStencilOp);
        rs("stencilpass", D3DRS_STENCILPASS, F::Dword, kStencilOp);
        rs("stencilfunc", D3DRS_STENCILFUNC, F::Dword, kCmp);
        rs("stencilref", D3DRS_STENCILREF, F::Dword);
        rs("stencilmask", D3DRS_STENCILMASK, F::Dword);
        rs("stencilwritemask", D3DRS_STENCILWRITEMASK, F::Dword);
        rs("texturefactor", D3DRS_TEXTUREFACTOR, F::Color);
        rs("clipping", D3DRS_CLIPPING, F::Bool, kBoolT);
        rs("lighting", D3DRS_LIGHTING, F::Bool, kBoolT);
        rs("ambient", D3DRS_AMBIENT, F::Color);
        rs("fogvertexmode", D3DRS_FOGVERTEXMODE, F::Dword, kFog);
        rs("colorvertex", D3DRS_COLORVERTEX, F::Bool, kBoolT);
        rs("localviewer", D3DRS_LOCALVIEWER, F::Bool, kBoolT);
        rs("normalizenormals", D3DRS_NORMALIZENORMALS, F::Bool, kBoolT);
        rs("diffusematerialsource", D3DRS_DIFFUSEMATERIALSOURCE, F::Dword, kMcs);
        rs("specularmaterialsource", D3DRS_SPECULARMATERIALSOURCE, F::Dword, kMcs);
        rs("ambientmaterialsource", D3DRS_AMBIENTMATERIALSOURCE, F::Dword, kMcs);
        rs("emissivematerialsource", D3DRS_EMISSIVEMATERIALSOURCE, F::Dword, kMcs);
        rs("vertexblend", D3DRS_VERTEXBLEND, F::Dword);
        rs("clipplaneenable", D3DRS_CLIPPLANEENABLE, F::Dword);
        rs("pointsize", D3DRS_POINTSIZE, F::Float);
        rs("pointsize_min", D3DRS_POINTSIZE_MIN, F::Float);
        rs("pointsize_max", D3DRS_POINTSIZE_MAX, F::Float);
        rs("pointspriteenable", D3DRS_POINTSPRITEENABLE, F::Bool, kBoolT);
        rs("pointscaleenable", D3DRS_POINTSCALEENABLE, F::Bool, kBoolT);
        rs("pointscale_a", D3DRS_POINTSCALE_A, F::Float);
        rs("pointscale_b", D3DRS_POINTSCALE_B, F::Float);
        rs("pointscale_c", D3DRS_POINTSCALE_C, F::Float);
        rs("multisampleantialias", D3DRS_MULTISAMPLEANTIALIAS, F::Bool, kBoolT);
        rs("multisamplemask", D3DRS_MULTISAMPLEMASK, F::Dword);
        rs("indexedvertexblendenable", D3DRS_INDEXEDVERTEXBLENDENABLE, F::Bool, kBoolT);
        rs("colorwriteenable", D3DRS_COLORWRITEENABLE, F::Dword, kWrite);
        rs("colorwriteenable1", D3DRS_COLORWRITEENABLE1, F::Dword, kWrite);
        rs("colorwriteenable2", D3DRS_COLORWRITEENABLE2, F::Dword, kWrite);
        rs("colorwriteenable3", D3DRS_COLORWRITEENABLE3, F::Dword, kWrite);
        rs("tweenfactor", D3DRS_TWEENFACTOR, F::Float);
        rs("blendop", D3DRS_BLENDOP, F::Dword, kBlendOp);
        rs("scissortestenable", D3DRS_SCISSORTESTENABLE, F::Bool, kBoolT);
        rs("slopescaledepthbias", D3DRS_SLOPESCALEDEPTHBIAS, F::Float);
        rs("depthbias", D3DRS_DEPTHBIAS, F::Float);
        rs("antialiasedlineenable", D3DRS_ANTIALIASEDLINEENABLE, F::Bool, kBoolT);
        rs("twosidedstencilmode", D3DRS_TWOSIDEDSTENCILMODE, F::Bool, kBoolT);
        rs("ccw_stencilfail", D3DRS_CCW_STENCILFAIL, F::Dword, kStencilOp);
        rs("ccw_stencilzfail", D3DRS_CCW_STENCILZFAIL, F::Dword, kStencilOp);
        rs("ccw_stencilpass", D3DRS_CCW_STENCILPASS, F::Dword, kStencilOp);
        rs("ccw_stencilfunc", D3DRS_CCW_STENCILFUNC, F::Dword, kCmp);
        rs("blendfactor", D3DRS_BLENDFACTOR, F::Color);
        rs("srgbwriteenable", D3DRS_SRGBWRITEENABLE, F::Bool, kBoolT);
        rs("separatealphablendenable", D3DRS_SEPARATEALPHABLENDENABLE, F::Bool, kBoolT);
        rs("srcblendalpha", D3DRS_SRCBLENDALPHA, F::Dword, kBlend);
        rs("destblendalpha", D3DRS_DESTBLENDALPHA, F::Dword, kBlend);
        rs("blendopalpha", D3DRS_BLENDOPALPHA, F::Dword, kBlendOp);
        // The device numbers of the wrap states are not one continuous run: WRAP8 does not follow
        // WRAP7. They are therefore listed and not computed as WRAP0 + i; "wrap8" takes wraps[8].
        const DWORD wraps[16] = {D3DRS_WRAP0, D3DRS_WRAP1, D3DRS_WRAP2,  D3DRS_WRAP3,  D3DRS_WRAP4,  D3DRS_WRAP5,
                                 D3DRS_WRAP6, D3DRS_WRAP7, D3DRS_WRAP8,  D3DRS_WRAP9,  D3DRS_WRAP10, D3DRS_WRAP11,
                                 D3DRS_WRAP12, D3DRS_WRAP13, D3DRS_WRAP14, D3DRS_WRAP15};
        for (int i = 0; i < 16; ++i)
            s["wrap" + std::to_string(i)] = {K::Render, wraps[i], F::Dword, -1};

        auto ss = [&](const char* n, DWORD num, F f, int t = -1) { s[n] = {K::Sampler, num, f, t}; };
        ss("addressu", D3DSAMP_ADDRESSU, F::Dword, kAddress);
        ss("addressv", D3DSAMP_ADDRESSV, F::Dword, kAddress);
        ss("addressw", D3DSAMP_ADDRESSW, F::Dword, kAddress);
        ss("bordercolor", D3DSAMP_BORDERCOLOR, F::Color);
        ss("magfilter", D3DSAMP_MAGFILTER, F::Dword, kFilter);
        ss("minfilter", D3DSAMP_MINFILTER, F::Dword, kFilter);
        ss("mipfilter", D3DSAMP_MIPFILTER, F::Dword, kFilter);
        ss("mipmaplodbias", D3DSAMP_MIPMAPLODBIAS, F::Float);
        ss("maxmiplevel", D3DSAMP_MAXMIPLEVEL, F::Dword);
        ss("maxanisotropy", D3DSAMP_MAXANISOTROPY, F::Dword);
        ss("srgbtexture", D3DSAMP_SRGBTEXTURE, F::Bool, kBoolT);
        ss("elementindex", D3DSAMP_ELEMENTINDEX, F::Dword);
        ss("dmapoffset", D3DSAMP_DMAPOFFSET, F::Dword);

        auto ts = [&](const char* n, DWORD num, F f, int t = -1) { s[n] = {K::TextureStage, num, f, t}; };
        ts("colorop", D3DTSS_COLOROP, F::Dword, kTop);
        ts("colorarg0", D3DTSS_COLORARG0, F::Dword, kTa);
        ts("colorarg1", D3DTSS_COLORARG1, F::Dword, kTa);
        ts("colorarg2", D3DTSS_COLORARG2, F::Dword, kTa);
        ts("alphaop", D3DTSS_ALPHAOP, F::Dword, kTop);
        ts("alphaarg0", D3DTSS_ALPHAARG0, F::Dword, kTa);
        ts("alphaarg1", D3DTSS_ALPHAARG1, F::Dword, kTa);
        ts("alphaarg2", D3DTSS_ALPHAARG2, F::Dword, kTa);
        ts("resultarg", D3DTSS_RESULTARG, F::Dword, kTa);
        ts("texcoordindex", D3DTSS_TEXCOORDINDEX, F::Dword, kTci);
        ts("texturetransformflags", D3DTSS_TEXTURETRANSFORMFLAGS, F::Dword, kTtff);
        ts("constant", D3DTSS_CONSTANT, F::Color);

        // Object states have no value names. Texture, sampler and the two shaders all carry number
        // 0, so only their kind tells them apart, while the transforms also need their number.
        s["texture"] = {K::Texture, 0, F::Object, -1};
        s["sampler"] = {K::SamplerBinding, 0, F::Object, -1};
        s["worldtransform"] = {K::Transform, 256, F::Object, -1};
        s["viewtransform"] = {K::Transform, D3DTS_VIEW, F::Object, -1};
        s["projectiontransform"] = {K::Transform, D3DTS_PROJECTION, F::Object, -1};
        s["texturetransform"] = {K::Transform, D3DTS_TEXTURE0, F::Object, -1};
        s["vertexshader"] = {K::VertexShader, 0, F::Object, -1};
        s["pixelshader"] = {K::PixelShader, 0, F::Object, -1};
        return s;
    }();
    return m;
}

} // namespace

// The name must match a key in full once its case is lowered. Spaces and an index are not
// stripped, so "ColorOp" is found but "ColorOp[1]" is not; a caller has to split off the index
// first. On failure info keeps its old content.
bool findState(const std::string& name, StateInfo& info)
{
    auto it = states().find(lower(name));
    if (it == states().end())
        return false;
    info = it->second;
    return true;
}

// Splits the text at each '|' and combines the values of the parts. One unknown part fails the
// whole text, and value may then hold the bits of the parts before it, so use it only when the
// result is true. Numbers are not names: "2" fails here.
bool enumValue(const StateInfo& info, const std::string& text, DWORD& value)
{
    std::string all = lower(text);
    // Drops whitespace everywhere, not just at the ends, so "Red | Blue" is compared as
    // "red|blue".
    all.erase(std::remove_if(all.begin(), all.end(), [](char c) { return std::isspace(static_cast<unsigned char>(c)); }),
              all.end());
    if (all.empty())
        return false;
    value = 0;
    size_t start = 0;
    // The loop also runs when start equals the length, so the empty part after a trailing bar is
    // examined. For "red|" start becomes 4, the part is empty, no name matches and the text is
    // rejected.
    while (start <= all.size()) {
        size_t bar = all.find('|', start);
        std::string part = all.substr(start, bar == std::string::npos ? std::string::npos : bar - start);
        bool found = false;
        // Handled before the table, so true and false work for every state, including those with
        // enumTable -1 and those whose table lacks these words.
        if (part == "true" || part == "false") {
            value |= part == "true" ? 1 : 0;
            found = true;
        } else if (info.enumTable >= 0) {
            for (const auto& [n, v] : table(info.enumTable))
                if (part == n) {
                    // For a colour write mask, "red|blue" gives 1 | 4 = 5.
                    value |= v;
                    found = true;
                    break;
                }
        }
        if (!found)
            return false;
        if (bar == std::string::npos)
            break;
        start = bar + 1;
    }
    return true;
}

// Reads only as many of the n numbers as the form needs: up to four for a colour, otherwise just
// the first. No numbers at all give 0, which also keeps v[0] from being read when the array is
// empty.
DWORD numbersToDword(const StateInfo& info, const double* v, size_t n)
{
    if (n == 0)
        return 0;
    switch (info.form) {
    case ValueForm::Float: {
        float f = static_cast<float>(v[0]);
        DWORD d;
        // Copies the bits and does not convert the value: 1.0 becomes 0x3F800000, where a cast
        // would give 1.
        std::memcpy(&d, &f, 4);
        return d;
    }
    case ValueForm::Color:
        // Three or more numbers are colour channels, clamped to 0..1 and scaled to 0..255; a
        // missing alpha counts as opaque. For example (1, 0.5, 0) gives 255, 128 and 0, because
        // 127.5 rounds up, and packs to 0xFFFF8000.
        if (n >= 3) {
            auto c = [](double x) { return static_cast<DWORD>(std::lround(std::clamp(x, 0.0, 1.0) * 255.0)); };
            DWORD a = n >= 4 ? c(v[3]) : 255;
            return (a << 24) | (c(v[0]) << 16) | (c(v[1]) << 8) | c(v[2]);
        }
        // With one or two numbers the first is taken as an already packed colour. Going through a
        // 64-bit integer keeps values above the signed 32-bit range: 4278190080 stays 0xFF000000.
        return static_cast<DWORD>(static_cast<int64_t>(v[0]));
    case ValueForm::Bool:
        return v[0] != 0.0 ? 1 : 0;
    default:
        // Infinity and NaN have no integer value, and converting them would be undefined, so they
        // become 0. Other numbers lose their fraction, 2.9 giving 2, and a negative one wraps, -1
        // giving 0xFFFFFFFF.
        if (!std::isfinite(v[0]))
            return 0;
        return static_cast<DWORD>(static_cast<int64_t>(v[0]));
    }
}

} // namespace bxfx
