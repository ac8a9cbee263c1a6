// HLSL entry point -> SPIR-V (glslang, HLSL front end in DX9-compatible mode) -> GLSL 3.30
// (SPIRV-Cross), reshaped to the shader contract.
#include "platform/d3d9/EffectCompiler.h"

#include "platform/d3d9/EffectCache.h"
#include "platform/d3d9/EffectLexer.h"
#include "platform/d3d9/ShaderContract.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>
#include <glslang/build_info.h>
#include <spirv_cross/spirv_cross_c.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <map>
#include <mutex>
#include <set>

namespace bxfx {

namespace {

// Part of the cache key. The generated HLSL is in the key as well, so a change to buildShaderHlsl
// shows up by itself; a change to the later steps, such as renaming or widening varyings, does
// not, and needs a new value here or old cached results keep being used.
constexpr const char* kLayerVersion = "bxfx-3";
// Marks the register-backed twin of a parameter whose plain name is taken by a static copy.
// compileUncached tests and strips exactly 6 characters, so a prefix of another length needs that
// code changed too.
constexpr const char* kBoolIntPrefix = "__bxp_";
constexpr const char* kWrapperName = "__bx_entry";
// Temporary name of a narrow varying, until widenVarying makes it a macro for components of the
// real one.
constexpr const char* kWidenPrefix = "bx_w_";

// Counts runs of compileUncached, so a cache hit leaves it unchanged. Atomic because compiles may
// run on several threads.
std::atomic<unsigned> g_invocations{0};

std::string upper(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// "COLOR" -> "COLOR0", "texcoord3" -> "TEXCOORD3".
std::string canonicalSemantic(const std::string& s)
{
    // The empty test has to come first, since back() on an empty string is undefined. An empty
    // semantic stays empty.
    std::string u = upper(s);
    if (u.empty() || std::isdigit(static_cast<unsigned char>(u.back())))
        return u;
    return u + "0";
}

// Collects keywords, type names and member names along with real references. That is harmless to
// buildShaderHlsl, which looks the names up among known functions and parameters. Text that does
// not tokenize gives an empty set.
std::set<std::string> identifiersOf(const std::string& text)
{
    std::set<std::string> ids;
    std::vector<EffectToken> toks;
    std::string err;
    if (tokenizeEffect(text, toks, err))
        for (const auto& t : toks)
            if (t.kind == EffectToken::Kind::Identifier)
                ids.insert(t.text);
    return ids;
}

// Names the code assigns to: a name (with any .member or [index] after it) followed by an
// assignment, or next to ++/--. Locals that share a name count too; that only costs a copy.
std::set<std::string> assignedNames(const std::string& text)
{
    std::set<std::string> names;
    std::vector<EffectToken> toks;
    std::string err;
    if (!tokenizeEffect(text, toks, err))
        return names;
    static const char* const assignments[] = {"=", "+=", "-=", "*=", "/=", "%=", "&=", "|=", "^=", "++", "--"};
    for (size_t i = 0; i < toks.size(); ++i) {
        // A name after a dot is a member: in "a.b = 1" the variable written to is a, not b.
        if (toks[i].kind != EffectToken::Kind::Identifier || (i > 0 && toks[i - 1].is(".")))
            continue;
        bool written = i > 0 && (toks[i - 1].is("++") || toks[i - 1].is("--"));
        size_t j = i + 1;
        // Steps over the suffixes to the token that decides. For "m[i].x += 1" j passes "[i]",
        // then ".x", and stops at "+=", so m is recorded; i is followed by "]" and is not. The
        // unchecked reads of toks[j] rely on the list ending with an End token.
        for (;;) {
            if (toks[j].is(".") && toks[j + 1].kind == EffectToken::Kind::Identifier) {
                j += 2;
            } else if (toks[j].is("[")) {
                int depth = 0;
                for (; toks[j].kind != EffectToken::Kind::End; ++j) {
                    depth += toks[j].is("[") ? 1 : toks[j].is("]") ? -1 : 0;
                    if (depth == 0)
                        break;
                }
                if (toks[j].kind == EffectToken::Kind::End)
                    break;
                ++j;
            } else {
                break;
            }
        }
        for (const char* a : assignments)
            written = written || toks[j].is(a);
        // The shift assignments are recognised as two tokens, the shift and then "=".
        if ((toks[j].is("<<") || toks[j].is(">>")) && toks[j + 1].is("="))
            written = true;
        if (written)
            names.insert(toks[i].text);
    }
    return names;
}

// A prefix test on the lowercased text, so sampler2D, samplerCUBE and texture all qualify.
bool isObjectType(const std::string& typeText)
{
    std::string l;
    for (char c : typeText)
        l += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return l.compare(0, 7, "sampler") == 0 || l.compare(0, 7, "texture") == 0;
}

// "#line N "file"": messages name the user's file and line, also inside included files.
std::string lineMarker(int line, int file, const EffectSource& src, const std::string& fileName)
{
    // A file index that is negative or past the list falls back to the name of the main file, and
    // a line below 1 becomes 1.
    const std::string& name = file >= 0 && static_cast<size_t>(file) < src.files.size() ? src.files[file] : fileName;
    std::string marker = "#line " + std::to_string(line > 0 ? line : 1);
    // A quote, backslash or newline in the name would break the directive, so such a name is left
    // out and only the line number remains.
    if (name.find_first_of("\"\\\n") == std::string::npos)
        marker += " \"" + name + "\"";
    return marker + "\n";
}

// Counts the float registers a parameter occupies, summing over array elements and struct members.
// A matrix takes one register per column or per row, depending on its class: a float4x3 needs 3 by
// columns and 4 by rows, so an array of ten by columns needs 30. Scalars and vectors take a whole
// register.
uint32_t registersOf(const EffectParameter& p)
{
    if (!p.elementList.empty()) {
        uint32_t n = 0;
        for (const auto& e : p.elementList)
            n += registersOf(*e);
        return n;
    }
    if (p.cls == D3DXPC_STRUCT) {
        uint32_t n = 0;
        for (const auto& m : p.members)
            n += registersOf(*m);
        return n;
    }
    if (p.cls == D3DXPC_MATRIX_COLUMNS)
        return p.columns;
    if (p.cls == D3DXPC_MATRIX_ROWS)
        return p.rows;
    return 1;
}

// Gives the float type of the same shape: int3 becomes float3 and a bool becomes float. The array
// suffix is not included; the caller appends arrayText.
std::string floatTypeFor(const EffectParameter& p)
{
    std::string t = "float";
    if (p.cls == D3DXPC_VECTOR)
        t += std::to_string(p.columns);
    else if (p.cls == D3DXPC_MATRIX_ROWS || p.cls == D3DXPC_MATRIX_COLUMNS)
        t += std::to_string(p.rows) + "x" + std::to_string(p.columns);
    return t;
}

struct Glslang {
    Glslang() { glslang::InitializeProcess(); }
    ~Glslang() { glslang::FinalizeProcess(); }
};

void ensureGlslang()
{
    // A function-local static is initialised once, even when threads race to the first call, and
    // is destroyed at process exit, which runs FinalizeProcess.
    static Glslang instance;
}

} // namespace

// Returns major * 256 + minor, such as 0x300 for vs_3_0, with case ignored. An unknown profile
// gives 0 and leaves *stage alone; stage may be null. tx_1_0 maps to the pixel stage with 0x100, a
// value no other entry has, and compileUncached uses that to recognise texture shaders.
unsigned profileVersion(const std::string& profile, ShaderStage* stage)
{
    std::string p;
    for (char c : profile)
        p += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    static const std::map<std::string, std::pair<unsigned, ShaderStage>> known = {
        {"vs_1_1", {0x101, ShaderStage::Vertex}}, {"vs_2_0", {0x200, ShaderStage::Vertex}},
        {"vs_2_a", {0x201, ShaderStage::Vertex}}, {"vs_2_sw", {0x2ff, ShaderStage::Vertex}},
        {"vs_3_0", {0x300, ShaderStage::Vertex}}, {"ps_1_1", {0x101, ShaderStage::Pixel}},
        {"ps_1_2", {0x102, ShaderStage::Pixel}},  {"ps_1_3", {0x103, ShaderStage::Pixel}},
        {"ps_1_4", {0x104, ShaderStage::Pixel}},  {"ps_2_0", {0x200, ShaderStage::Pixel}},
        {"ps_2_a", {0x201, ShaderStage::Pixel}},  {"ps_2_b", {0x202, ShaderStage::Pixel}},
        {"ps_2_sw", {0x2ff, ShaderStage::Pixel}}, {"ps_3_0", {0x300, ShaderStage::Pixel}},
        {"tx_1_0", {0x100, ShaderStage::Pixel}},
    };
    auto it = known.find(p);
    if (it == known.end())
        return 0;
    if (stage)
        *stage = it->second.second;
    return it->second.first;
}

// Assembles the HLSL for one entry point in three steps: find the functions and names it can
// reach, write out the needed code and parameters with explicit registers, then add a wrapper
// function if something has to run or be bound before the entry. On failure a message is appended
// to errors, and hlsl and entryName must not be used.
bool buildShaderHlsl(const CompileRequest& req, std::string& hlsl, std::string& entryName, std::string& errors)
{
    const EffectSource& src = *req.source;
    const EffectFunction* entry = src.findFunction(req.entry);
    if (!entry) {
        errors += req.fileName + ": error: entry point '" + req.entry + "' not found\n";
        return false;
    }
    // Functions reachable from the entry, and every identifier they (and the always-kept code) use.
    std::map<std::string, std::vector<int>> chunksByFunction;
    std::set<int> functionChunks;
    for (const auto& f : src.functions) {
        chunksByFunction[f.name].push_back(f.chunk);
        functionChunks.insert(f.chunk);
    }
    std::set<int> keep;
    // Each identifier reached so far. It later decides which parameters are declared, so an unused
    // one takes no registers.
    std::set<std::string> used;
    // Worklist of names still to follow. It starts with the entry and the names in its uniform
    // arguments, since an argument may itself refer to a parameter or function.
    std::vector<std::string> queue = {req.entry};
    for (const auto& a : req.args)
        for (const auto& id : identifiersOf(a))
            queue.push_back(id);
    std::vector<const CodeChunk*> deferredStatics;
    for (size_t c = 0; c < src.code.size(); ++c) {
        // Code that belongs to neither a parameter nor a function is kept without a reachability
        // test, and whatever it mentions counts as used.
        if (src.code[c].parameter < 0 && !functionChunks.count(static_cast<int>(c))) {
            keep.insert(static_cast<int>(c));
            for (const auto& id : identifiersOf(src.code[c].text + " " + src.code[c].staticInitializer))
                queue.push_back(id);
            // Statics whose initialiser was held apart from the declaration get their value in the
            // wrapper instead.
            if (!src.code[c].staticName.empty())
                deferredStatics.push_back(&src.code[c]);
        }
    }
    while (!queue.empty()) {
        std::string id = std::move(queue.back());
        queue.pop_back();
        // Skipping names already in the set ends the walk even when functions refer to each other
        // in a circle.
        if (!used.insert(id).second)
            continue;
        auto it = chunksByFunction.find(id);
        if (it == chunksByFunction.end())
            continue;
        // Overloads share a name, and tokens alone do not tell which one is called, so all of them
        // are kept.
        for (int c : it->second) {
            if (keep.insert(c).second)
                for (const auto& sub : identifiersOf(src.code[c].text))
                    if (!used.count(sub))
                        queue.push_back(sub);
        }
    }

    // In Direct3D 9's compatibility mode a shader may write to a global: the write goes to a
    // private copy, initialised from the parameter.
    std::set<std::string> privateCopies;
    if (req.flags & D3DXSHADER_ENABLE_BACKWARDS_COMPATIBILITY)
        for (int c : keep)
            for (const auto& name : assignedNames(src.code[static_cast<size_t>(c)].text))
                privateCopies.insert(name);

    std::string out;
    if (req.flags & D3DXSHADER_PACKMATRIX_ROWMAJOR)
        out += "#pragma pack_matrix(row_major)\n";
    // Registers are handed out without gaps, in source order, to the parameters in use: a
    // column-major float4x4 followed by a float4 gets c0 and then c4.
    uint32_t nextRegister = 0;
    std::vector<std::string> copies;  // statements that fill private copies of arrays
    // Chunks are written in their original order, so a type or constant still precedes the code
    // that depends on it.
    for (size_t c = 0; c < src.code.size(); ++c) {
        const CodeChunk& chunk = src.code[c];
        if (chunk.parameter < 0) {
            if (keep.count(static_cast<int>(c)))
                out += lineMarker(chunk.line, chunk.file, src, req.fileName) + chunk.text;
            continue;
        }
        const EffectParameter& p = *src.parameters[static_cast<size_t>(chunk.parameter)];
        if (!used.count(p.name))
            continue;
        if (p.isSampler()) {
            out += lineMarker(p.line, p.file, src, req.fileName) + p.typeText + " " + p.name + p.arrayText + " : register(s" +
                   std::to_string(p.samplerRegister) + ");\n";
            continue;
        }
        if (p.cls == D3DXPC_OBJECT)
            continue;  // textures and strings never reach a shader
        out += lineMarker(p.line, p.file, src, req.fileName);
        std::string reg = " : register(c" + std::to_string(nextRegister) + ");\n";
        nextRegister += registersOf(p);
        std::string major = p.explicitRowMajor ? "row_major " : p.explicitColumnMajor ? "column_major " : "";
        // Float "tint" in c3 becomes "float4 __bxp_tint : register(c3);" and "static float4 tint =
        // __bxp_tint;", so shader code can write to tint. Bool and int values that are not arrays
        // are left to the next branch, which gives them a writable static anyway.
        if (privateCopies.count(p.name) && (p.type == D3DXPT_FLOAT || p.cls == D3DXPC_STRUCT || p.elements > 0)) {
            out += major + p.typeText + " " + kBoolIntPrefix + p.name + p.arrayText + reg;
            if (p.elements > 0 && std::count(p.arrayText.begin(), p.arrayText.end(), '[') == 1) {
                // Arrays are copied element by element when the shader starts: a whole-array
                // load of the register file cannot be flattened.
                out += "static " + major + p.typeText + " " + p.name + p.arrayText + ";\n";
                copies.push_back("    for (int bx_i = 0; bx_i < " + std::to_string(p.elements) + "; ++bx_i) " + p.name +
                                 "[bx_i] = " + kBoolIntPrefix + p.name + "[bx_i];\n");
            } else {
                out += "static " + major + p.typeText + " " + p.name + p.arrayText + " = " + kBoolIntPrefix + p.name +
                       ";\n";
            }
        } else if (p.cls != D3DXPC_STRUCT && p.type != D3DXPT_FLOAT) {
            // Direct3D 9 keeps bool and int values that shaders compute with in float registers.
            std::string ft = floatTypeFor(p);
            // An array of bools or ints keeps its own name and is simply declared as floats. A
            // single value gets a typed static: "bool lit" becomes a float "__bxp_lit" in the
            // register and "static bool lit = (bool)__bxp_lit;", so the shader body still sees the
            // type it was written for.
            if (p.elements > 0) {
                out += major + ft + " " + p.name + p.arrayText + reg;
            } else {
                out += major + ft + " " + kBoolIntPrefix + p.name + reg;
                out += "static " + major + p.typeText + " " + p.name + " = (" + p.typeText + ")" + kBoolIntPrefix +
                       p.name + ";\n";
            }
        } else {
            out += major + p.typeText + " " + p.name + p.arrayText + reg;
        }
    }
    entryName = req.entry;
    bool hasUniform = false;
    for (const auto& prm : entry->params)
        hasUniform = hasUniform || prm.isUniform;
    // With no uniform parameters, arguments, deferred statics or array copies there is nothing to
    // prepare, and the entry is compiled directly under its own name.
    if (hasUniform || !req.args.empty() || !deferredStatics.empty() || !copies.empty()) {
        // Uniform parameters the arguments leave out take their default values.
        std::vector<std::string> args = req.args;
        size_t uniforms = 0;
        for (const auto& prm : entry->params) {
            if (!prm.isUniform)
                continue;
            // A default is taken only if the earlier uniforms are covered. With three uniforms,
            // one argument and defaults on the last two, the list grows to 2 and then 3. If the
            // second has no default, the third is not added either, and the count check below
            // reports the mismatch.
            if (++uniforms > args.size() && !prm.defaultValue.empty() && args.size() == uniforms - 1)
                args.push_back(prm.defaultValue);
        }
        if (uniforms != args.size()) {
            errors += req.fileName + "(" + std::to_string(entry->line) + "): error: " + req.entry + " takes " +
                      std::to_string(uniforms) + " uniform argument(s), " + std::to_string(req.args.size()) +
                      " given\n";
            return false;
        }
        // Splits the entry's parameters. For "PS(float2 uv : TEXCOORD0, uniform int n)" with
        // argument 2, the wrapper takes "float2 uv : TEXCOORD0" and calls "PS(uv, (int)(2))". The
        // order of the entry's parameters is kept in the call.
        std::string params, call;
        size_t arg = 0;
        for (const auto& prm : entry->params) {
            if (!call.empty())
                call += ", ";
            if (prm.isUniform) {
                // Samplers and textures pass as they are: HLSL has no cast to an object type.
                if (isObjectType(prm.typeText))
                    call += args[arg++];
                else
                    call += "(" + prm.typeText + ")(" + args[arg++] + ")";
            } else {
                if (!params.empty())
                    params += ", ";
                params += prm.text;
                call += prm.name;
            }
        }
        // Array copies run before the static initialisers, because an initialiser may read one of
        // those arrays.
        std::string inits;
        for (const auto& copy : copies)
            inits += copy;
        for (const CodeChunk* c : deferredStatics)
            inits += lineMarker(c->line, c->file, src, req.fileName) + "    " + c->staticName + " = " + c->staticInitializer + ";\n";
        out += lineMarker(entry->line, entry->file, src, req.fileName) + entry->returnType + " " + kWrapperName + "(" + params + ")" +
               (entry->returnSemantic.empty() ? std::string() : " : " + entry->returnSemantic) + "\n{\n" + inits +
               lineMarker(entry->line, entry->file, src, req.fileName) + "    " + (entry->returnType == "void" ? "" : "return ") + req.entry + "(" +
               call + ");\n}\n";
        entryName = kWrapperName;
    }
    hlsl = std::move(out);
    return true;
}

namespace {

// Walks a $Global member's SPIR-V type beside the parameter, recording each numeric leaf.
void collectLeaves(spvc_compiler comp, spvc_type structType, unsigned member, uint32_t base,
                   const EffectParameter& p, uint32_t paramIndex, std::vector<ConstantLeaf>& out)
{
    // The member's own type, needed to descend into nested structs; offset, stride and layout are
    // instead asked of the enclosing struct, where SPIR-V stores them.
    spvc_type t = spvc_compiler_get_type_handle(comp, spvc_type_get_member_type(structType, member));
    unsigned offset = 0;
    spvc_compiler_type_struct_member_offset(comp, structType, member, &offset);
    uint32_t at = base + offset;
    if (!p.elementList.empty()) {
        // Distance in bytes between elements; 16 is one register. With a stride of 64, element 2
        // starts 128 bytes after the member.
        unsigned stride = 16;
        spvc_compiler_type_struct_member_array_stride(comp, structType, member, &stride);
        for (size_t i = 0; i < p.elementList.size(); ++i) {
            const EffectParameter& e = *p.elementList[i];
            uint32_t elemAt = at + static_cast<uint32_t>(i) * stride;
            if (e.cls == D3DXPC_STRUCT) {
                // Stops at the shorter of the two member lists, so a mismatch between parameter
                // and SPIR-V type cannot index past either.
                for (unsigned m = 0; m < e.members.size() && m < spvc_type_get_num_member_types(t); ++m)
                    collectLeaves(comp, t, m, elemAt, *e.members[m], paramIndex, out);
                continue;
            }
            ConstantLeaf leaf;
            leaf.parameter = paramIndex;
            // The source offset points into the parameter's data, while dstOffset further down is
            // a byte position in the register block. The two layouts differ, for instance where a
            // small value is padded to a full register.
            leaf.srcOffset = e.offset;
            leaf.type = e.type;
            leaf.rows = e.rows;
            leaf.columns = e.columns;
            leaf.dstOffset = elemAt;
            leaf.isMatrix = e.cls == D3DXPC_MATRIX_ROWS || e.cls == D3DXPC_MATRIX_COLUMNS;
            if (leaf.isMatrix) {
                unsigned ms = 16;
                spvc_compiler_type_struct_member_matrix_stride(comp, structType, member, &ms);
                leaf.matrixStride = ms;
                // The layout is a decoration on the struct member, not on the matrix type, so it
                // is looked up by struct id and member index.
                leaf.spvRowMajor = spvc_compiler_has_member_decoration(comp, spvc_type_get_base_type_id(structType),
                                                                       member, SpvDecorationRowMajor);
            }
            out.push_back(leaf);
        }
        return;
    }
    if (p.cls == D3DXPC_STRUCT) {
        for (unsigned m = 0; m < p.members.size() && m < spvc_type_get_num_member_types(t); ++m)
            collectLeaves(comp, t, m, at, *p.members[m], paramIndex, out);
        return;
    }
    // A plain scalar, vector or matrix ends the recursion with a single leaf. paramIndex is still
    // the top-level parameter's index, also for a value deep inside a struct.
    ConstantLeaf leaf;
    leaf.parameter = paramIndex;
    leaf.srcOffset = p.offset;
    leaf.type = p.type;
    leaf.rows = p.rows;
    leaf.columns = p.columns;
    leaf.dstOffset = at;
    leaf.isMatrix = p.cls == D3DXPC_MATRIX_ROWS || p.cls == D3DXPC_MATRIX_COLUMNS;
    if (leaf.isMatrix) {
        unsigned ms = 16;
        spvc_compiler_type_struct_member_matrix_stride(comp, structType, member, &ms);
        leaf.matrixStride = ms;
        leaf.spvRowMajor = spvc_compiler_has_member_decoration(comp, spvc_type_get_base_type_id(structType), member,
                                                               SpvDecorationRowMajor);
    }
    out.push_back(leaf);
}

// Replaces the declaration "<qual> <type> <name>;" of a narrow varying with a vec4 one and maps
// the old name onto its components.
void widenVarying(std::string& glsl, const std::string& qual, const std::string& tmpName, const std::string& finalName,
                  unsigned components)
{
    // Indexed by component count 1 to 3; the callers pass varyings narrower than 4. GLSL wants a
    // varying to have the same type on both sides, so using vec4 throughout lets a shader that
    // writes two components link with one that reads four.
    static const char* const types[] = {"", "float", "vec2", "vec3"};
    static const char* const swz[] = {"", ".x", ".xy", ".xyz"};
    // Has to match the declaration as SPIRV-Cross prints it. "out vec2 tmp;" becomes "out vec4
    // name;" plus "#define tmp name.xy", so the body needs no edits. If the text is not found, the
    // shader is left as it is.
    std::string decl = qual + " " + types[components] + " " + tmpName + ";";
    size_t at = glsl.find(decl);
    if (at == std::string::npos)
        return;
    glsl.replace(at, decl.size(),
                 qual + " vec4 " + finalName + ";\n#define " + tmpName + " " + finalName + swz[components]);
}

// Destroying the context frees the objects made from it, so this covers the early returns too. It
// must outlive the compiler, the resource lists and the returned GLSL pointer.
struct SpvcContext {
    spvc_context ctx = nullptr;
    ~SpvcContext()
    {
        if (ctx)
            spvc_context_destroy(ctx);
    }
};

// Runs glslang to SPIR-V, then reflects and renames through SPIRV-Cross, then patches the GLSL
// text. The renaming has to precede the SPIRV-Cross compile call, which prints the names. On
// failure out may be partly filled, so use it only after a true result.
bool compileUncached(const CompileRequest& req, const std::string& hlsl, const std::string& entryName,
                     CompiledShader& out, std::string& errors)
{
    ensureGlslang();
    ++g_invocations;
    EShLanguage lang = req.stage == ShaderStage::Vertex ? EShLangVertex : EShLangFragment;
    std::vector<unsigned> spirv;
    {
        // Held for the glslang half only; the SPIRV-Cross half works on its own context and can
        // run beside other compiles.
        std::lock_guard<std::mutex> lock(glslangMutex());
        glslang::TShader shader(lang);
        const char* text = hlsl.c_str();
        const char* name = req.fileName.c_str();
        int length = static_cast<int>(hlsl.size());
        // The shader keeps these pointers rather than the characters, so text, length and name
        // must stay alive until parsing is done.
        shader.setStringsWithLengthsAndNames(&text, &length, &name, 1);
        shader.setEntryPoint(entryName.c_str());
        shader.setEnvInput(glslang::EShSourceHlsl, lang, glslang::EShClientOpenGL, 100);
        shader.setEnvClient(glslang::EShClientOpenGL, glslang::EShTargetOpenGL_450);
        shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
        // Keeps the HLSL semantics as decorations in the SPIR-V. The input and output loops below
        // read them to pick names, locations and built-ins.
        shader.setEnvTargetHlslFunctionality1();
        shader.setHlslIoMapping(true);
        shader.setAutoMapBindings(true);
        shader.setAutoMapLocations(true);
        // Moves uniform buffer bindings up by 16, past sampler registers 0 to 15.
        shader.setShiftBinding(glslang::EResUbo, 16);
        auto messages = static_cast<EShMessages>(EShMsgSpvRules | EShMsgReadHlsl | EShMsgHlslOffsets |
                                                 EShMsgHlslDX9Compatible);
        if (!shader.parse(GetDefaultResources(), 100, false, messages)) {
            errors += formatCompilerLog(shader.getInfoLog());
            return false;
        }
        glslang::TProgram program;
        program.addShader(&shader);
        // mapIO assigns the automatic bindings and locations and needs a linked program, hence the
        // order.
        if (!program.link(messages) || !program.mapIO()) {
            errors += req.fileName + ": " + formatCompilerLog(program.getInfoLog());
            return false;
        }
        glslang::SpvOptions options;
        options.disableOptimizer = false;  // the optimizer legalises HLSL
        options.validate = false;
        glslang::GlslangToSpv(*program.getIntermediate(lang), spirv, &options);
    }

    SpvcContext holder;
    if (spvc_context_create(&holder.ctx) != SPVC_SUCCESS) {
        errors += "SPIRV-Cross: no context\n";
        return false;
    }
    spvc_parsed_ir ir = nullptr;
    spvc_compiler comp = nullptr;
    // The compiler takes ownership of ir, so ir is not to be used after this.
    if (spvc_context_parse_spirv(holder.ctx, spirv.data(), spirv.size(), &ir) != SPVC_SUCCESS ||
        spvc_context_create_compiler(holder.ctx, SPVC_BACKEND_GLSL, ir, SPVC_CAPTURE_MODE_TAKE_OWNERSHIP, &comp) !=
            SPVC_SUCCESS) {
        errors += std::string("SPIRV-Cross: ") + spvc_context_get_last_error_string(holder.ctx) + "\n";
        return false;
    }
    spvc_compiler_options opts = nullptr;
    spvc_compiler_create_compiler_options(comp, &opts);
    spvc_compiler_options_set_uint(opts, SPVC_COMPILER_OPTION_GLSL_VERSION, 330);
    spvc_compiler_options_set_bool(opts, SPVC_COMPILER_OPTION_GLSL_ES, SPVC_FALSE);
    spvc_compiler_install_compiler_options(comp, opts);

    spvc_resources res = nullptr;
    spvc_compiler_create_shader_resources(comp, &res);
    const spvc_reflected_resource* list = nullptr;
    size_t count = 0;
    bool vertex = req.stage == ShaderStage::Vertex;
    bool textureShader = profileVersion(req.profile, nullptr) == 0x100 && req.profile.size() > 1 &&
                         (req.profile[0] == 't' || req.profile[0] == 'T');

    // Constants: the $Global block becomes the stage's register file.
    out.constants.clear();
    // out may still hold a cached record that fitsSource refused, so constants and samplers are
    // started afresh.
    out.registerCount = 0;
    spvc_resources_get_resource_list_for_type(res, SPVC_RESOURCE_TYPE_UNIFORM_BUFFER, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        spvc_type blockType = spvc_compiler_get_type_handle(comp, list[i].base_type_id);
        size_t size = 0;
        spvc_compiler_get_declared_struct_size(comp, blockType, &size);
        unsigned members = spvc_type_get_num_member_types(blockType);
        for (unsigned m = 0; m < members; ++m) {
            std::string name = spvc_compiler_get_member_name(comp, list[i].base_type_id, m);
            // Undoes the renaming from buildShaderHlsl, so a register-backed twin is matched to
            // the parameter it came from.
            if (name.compare(0, 6, kBoolIntPrefix) == 0)
                name = name.substr(6);
            for (size_t pi = 0; pi < req.source->parameters.size(); ++pi)
                if (req.source->parameters[pi]->name == name)
                    collectLeaves(comp, blockType, m, 0, *req.source->parameters[pi], static_cast<uint32_t>(pi),
                                  out.constants);
        }
        // Rounds up to whole registers: a block of 76 bytes needs 5.
        out.registerCount = static_cast<uint32_t>((size + 15) / 16);
        unsigned limit = vertex ? bx::d3d9::kVertexFloatRegisters : bx::d3d9::kPixelFloatRegisters;
        if (out.registerCount > limit) {
            errors += req.fileName + ": error: " + req.entry + " needs " + std::to_string(out.registerCount) +
                      " constant registers, the stage has " + std::to_string(limit) + "\n";
            return false;
        }
        // Flattening turns the block into one plain vec4 array, which is what lets it act as a
        // register file indexed by dstOffset / 16.
        if (spvc_compiler_flatten_buffer_block(comp, list[i].id) != SPVC_SUCCESS) {
            errors += std::string("SPIRV-Cross: ") + spvc_context_get_last_error_string(holder.ctx) + "\n";
            return false;
        }
        // A flattened block takes its name from the block's type.
        const char* file = vertex ? bx::d3d9::kVertexFloatFile : bx::d3d9::kPixelFloatFile;
        spvc_compiler_set_name(comp, list[i].id, file);
        spvc_compiler_set_name(comp, list[i].base_type_id, file);
    }

    // Samplers keep their HLSL names; the device sets each one's unit from its register.
    out.samplers.clear();
    out.samplerParameters.clear();
    spvc_resources_get_resource_list_for_type(res, SPVC_RESOURCE_TYPE_SAMPLED_IMAGE, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        std::string name = list[i].name;
        // GLSL 3.30 has no binding layout qualifier, so the decoration is dropped and the unit
        // comes from the recorded register.
        spvc_compiler_unset_decoration(comp, list[i].id, SpvDecorationBinding);
        for (size_t pi = 0; pi < req.source->parameters.size(); ++pi) {
            const EffectParameter& p = *req.source->parameters[pi];
            if (p.name != name || !p.isSampler())
                continue;
            if (p.elements == 0) {
                out.samplers.emplace_back(name, static_cast<unsigned>(p.samplerRegister));
                out.samplerParameters.push_back(static_cast<uint32_t>(pi));
                continue;
            }
            // An array of samplers takes consecutive units, one uniform element each.
            for (uint32_t e = 0; e < p.elements; ++e) {
                // An array S of three at s2 gives S[0], S[1] and S[2] on units 2, 3 and 4, all
                // pointing back to the same parameter index.
                out.samplers.emplace_back(name + "[" + std::to_string(e) + "]",
                                          static_cast<unsigned>(p.samplerRegister) + e);
                out.samplerParameters.push_back(static_cast<uint32_t>(pi));
            }
        }
    }

    struct Widen {
        std::string qual, tmp, name;
        unsigned components;
    };
    // Collected now and applied to the finished text, since the macro trick works on printed GLSL
    // and not on the SPIR-V.
    std::vector<Widen> widen;
    std::vector<std::string> outputsToClear;
    auto componentsOf = [&](spvc_type_id type) {
        spvc_type t = spvc_compiler_get_type_handle(comp, type);
        return spvc_type_get_vector_size(t);
    };

    spvc_resources_get_resource_list_for_type(res, SPVC_RESOURCE_TYPE_STAGE_INPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        const char* semRaw = spvc_compiler_get_decoration_string(comp, list[i].id, SpvDecorationUserSemantic);
        std::string sem = canonicalSemantic(semRaw ? semRaw : "");
        if (vertex) {
            // The attribute location follows from the semantic, not from declaration order, so the
            // same vertex layout serves different shaders. A semantic without a location fails the
            // compile.
            int loc = bx::d3d9::AttributeLocationForSemantic(sem);
            if (loc < 0) {
                errors += req.fileName + ": error: vertex input semantic '" + sem + "' has no attribute location\n";
                return false;
            }
            spvc_compiler_set_decoration(comp, list[i].id, SpvDecorationLocation, static_cast<unsigned>(loc));
            spvc_compiler_set_name(comp, list[i].id, ("a_" + sem).c_str());
            continue;
        }
        // GLSL 3.30 links varyings by name, so the automatic location is removed and the name
        // derived from the semantic does the matching.
        spvc_compiler_unset_decoration(comp, list[i].id, SpvDecorationLocation);
        if (sem == "VPOS0" || sem == "SV_POSITION0") {
            spvc_compiler_set_decoration(comp, list[i].id, SpvDecorationBuiltIn, SpvBuiltInFragCoord);
            continue;
        }
        // A texture shader's position and size inputs get names of their own, with the trailing
        // digit cut off: "POSITION0" becomes "v_TX_POSITION".
        if (textureShader && (sem == "POSITION0" || sem == "PSIZE0")) {
            spvc_compiler_set_name(comp, list[i].id, ("v_TX_" + sem.substr(0, sem.size() - 1)).c_str());
            continue;
        }
        std::string name = bx::d3d9::VaryingName(sem);
        unsigned comps = componentsOf(list[i].type_id);
        if (sem == "FOG0")
            out.hasVertexFog = true;
        // Colours and texture coordinates below four components are widened; other varyings keep
        // their declared size.
        if (comps < 4 && (sem.compare(0, 5, "COLOR") == 0 || sem.compare(0, 8, "TEXCOORD") == 0)) {
            spvc_compiler_set_name(comp, list[i].id, (kWidenPrefix + name).c_str());
            widen.push_back({"in", kWidenPrefix + name, name, comps});
        } else {
            spvc_compiler_set_name(comp, list[i].id, name.c_str());
        }
    }

    spvc_resources_get_resource_list_for_type(res, SPVC_RESOURCE_TYPE_STAGE_OUTPUT, &list, &count);
    for (size_t i = 0; i < count; ++i) {
        const char* semRaw = spvc_compiler_get_decoration_string(comp, list[i].id, SpvDecorationUserSemantic);
        std::string sem = canonicalSemantic(semRaw ? semRaw : "");
        if (vertex) {
            if (sem == "POSITION0" || sem == "SV_POSITION0") {
                // As a built-in this is printed as gl_Position, so no name or location is needed.
                spvc_compiler_set_decoration(comp, list[i].id, SpvDecorationBuiltIn, SpvBuiltInPosition);
                continue;
            }
            if (sem == "PSIZE0") {
                spvc_compiler_set_decoration(comp, list[i].id, SpvDecorationBuiltIn, SpvBuiltInPointSize);
                continue;
            }
            spvc_compiler_unset_decoration(comp, list[i].id, SpvDecorationLocation);
            std::string name = bx::d3d9::VaryingName(sem);
            unsigned comps = componentsOf(list[i].type_id);
            if (comps < 4 && (sem.compare(0, 5, "COLOR") == 0 || sem.compare(0, 8, "TEXCOORD") == 0)) {
                spvc_compiler_set_name(comp, list[i].id, (kWidenPrefix + name).c_str());
                widen.push_back({"out", kWidenPrefix + name, name, comps});
                // Remembers the real name, not the temporary one, because the defaults are
                // assigned to the full vec4.
                outputsToClear.push_back(name);
            } else {
                spvc_compiler_set_name(comp, list[i].id, name.c_str());
            }
            continue;
        }
        if (sem == "DEPTH0" || sem == "SV_DEPTH0") {
            spvc_compiler_set_decoration(comp, list[i].id, SpvDecorationBuiltIn, SpvBuiltInFragDepth);
            continue;
        }
        unsigned target = 0;
        // canonicalSemantic has made sure that a digit follows: "COLOR" arrives as "COLOR0" and
        // gives target 0, and "SV_TARGET2" gives 2.
        if (sem.compare(0, 5, "COLOR") == 0)
            target = static_cast<unsigned>(std::atoi(sem.c_str() + 5));
        else if (sem.compare(0, 9, "SV_TARGET") == 0)
            target = static_cast<unsigned>(std::atoi(sem.c_str() + 9));
        else {
            errors += req.fileName + ": error: pixel output semantic '" + sem + "' is not supported\n";
            return false;
        }
        std::string name = "bx_Color" + std::to_string(target);
        // GLSL 3.30 does allow a location on fragment outputs, so here it is set, unlike for
        // varyings.
        spvc_compiler_set_decoration(comp, list[i].id, SpvDecorationLocation, target);
        spvc_compiler_set_name(comp, list[i].id, name.c_str());
        if (target == 0)
            out.colorOutput = name;
    }

    const char* glsl = nullptr;
    if (spvc_compiler_compile(comp, &glsl) != SPVC_SUCCESS) {
        errors += std::string("SPIRV-Cross: ") + spvc_context_get_last_error_string(holder.ctx) + "\n";
        return false;
    }
    // Copies the text out, as the pointer belongs to the context.
    std::string text = glsl;
    for (const auto& w : widen)
        widenVarying(text, w.qual, w.tmp, w.name, w.components);
    if (!outputsToClear.empty()) {
        // Components a narrow output leaves unwritten read as Direct3D's defaults (0, 0, 0, 1).
        size_t at = text.find("void main()");
        if (at != std::string::npos) {
            // 11 is the length of "void main()". The original body is renamed so that a new main
            // can write the defaults first and call it afterwards; the body then overwrites the
            // components it really produces, and a float2 texture coordinate ends up as (u, v, 0,
            // 1).
            text.replace(at, 11, "void bx_fx_main()");
            text += "\nvoid main()\n{\n";
            for (const auto& n : outputsToClear)
                text += "    " + n + " = vec4(0.0, 0.0, 0.0, 1.0);\n";
            text += "    bx_fx_main();\n}\n";
        }
    }
    out.stage = req.stage;
    out.glsl = std::move(text);
    return true;
}

// A record read back from the disk cache must only name parameters and bytes that exist.
bool fitsSource(const CompiledShader& s, const EffectSource& src)
{
    for (const auto& c : s.constants) {
        // The row and column limits are tested first, which keeps the product in the next check
        // small.
        if (c.parameter >= src.parameters.size() || c.rows > 4 || c.columns > 4)
            return false;
        // Four bytes per component: a 4x4 leaf at offset 64 needs at least 128 bytes of data.
        // Widening to size_t before adding keeps a huge offset from wrapping round to a small sum.
        if (static_cast<size_t>(c.srcOffset) + c.rows * c.columns * 4 > src.parameters[c.parameter]->data.size())
            return false;
    }
    // The two lists run in parallel, one parameter index per sampler.
    if (s.samplerParameters.size() != s.samplers.size())
        return false;
    for (uint32_t p : s.samplerParameters)
        if (p >= src.parameters.size() || !src.parameters[p]->isSampler())
            return false;
    return true;
}

} // namespace

// Checks the profile, generates the HLSL, and looks its hash up before compiling. The HLSL is
// built even when the result is cached, because its text is part of the key. Messages are appended
// to errors, so earlier ones survive.
bool compileShader(const CompileRequest& req, CompiledShader& out, std::string& errors)
{
    ShaderStage stage = ShaderStage::Vertex;
    unsigned version = profileVersion(req.profile, &stage);
    // The version has to be tested as well: an unknown profile leaves stage at its Vertex default,
    // which would match a vertex request.
    if (version == 0 || stage != req.stage) {
        errors += req.fileName + ": error: profile '" + req.profile + "' is not supported here\n";
        return false;
    }
    std::string hlsl, entryName;
    if (!buildShaderHlsl(req, hlsl, entryName, errors))
        return false;
    unsigned major = 0, minor = 0, patch = 0;
    spvc_get_version(&major, &minor, &patch);
    // Takes in whatever can change the result besides the HLSL: this layer's version, both
    // libraries' versions, the profile, the flags and the entry name.
    std::string key = std::string(kLayerVersion) + "\nglslang " + std::to_string(GLSLANG_VERSION_MAJOR) + "." +
                      std::to_string(GLSLANG_VERSION_MINOR) + "." + std::to_string(GLSLANG_VERSION_PATCH) +
                      "\nspvc " + std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch) +
                      "\n" + req.profile + "\n" + std::to_string(req.flags) + "\n" + entryName + "\n";
    // The parameter order matters to the record (leaves name parameters by index).
    for (const auto& p : req.source->parameters)
        key += p->name + "," + std::to_string(p->samplerRegister) + ";";
    key += "\n" + hlsl;
    std::string hash = hashKey(key);
    // A record that is found but does not fit the source counts as a miss; the fresh compile then
    // replaces it under the same hash.
    if (findCachedShader(hash, out) && fitsSource(out, *req.source))
        return true;
    if (!compileUncached(req, hlsl, entryName, out, errors))
        return false;
    // Failed compiles are not stored, so the same broken shader is tried again on the next
    // request.
    storeCachedShader(hash, out);
    return true;
}

// Rewrites glslang's log line by line in the "file(line): error: text" form. "ERROR: a.fx:12: 'x'
// : undeclared" becomes "a.fx(12): error: 'x' : undeclared". Lines with neither prefix are copied
// unchanged.
std::string formatCompilerLog(const std::string& log)
{
    std::string out;
    size_t at = 0;
    while (at < log.size()) {
        size_t eol = log.find('\n', at);
        if (eol == std::string::npos)
            eol = log.size();
        std::string line = log.substr(at, eol - at);
        // Steps past the newline. For a last line without one this lands beyond the end and
        // finishes the loop.
        at = eol + 1;
        std::string kind;
        if (line.compare(0, 7, "ERROR: ") == 0) {
            kind = "error";
            line.erase(0, 7);
        } else if (line.compare(0, 9, "WARNING: ") == 0) {
            kind = "warning";
            line.erase(0, 9);
        }
        // Empty lines and glslang's closing summaries are dropped, since they add nothing to the
        // messages before them.
        if (line.empty() || line.find("compilation errors.  No code generated.") != std::string::npos ||
            line.find("HLSL parsing failed.") != std::string::npos)
            continue;
        if (kind.empty()) {
            out += line + "\n";
            continue;
        }
        // "name:line: text": the line is the last number between colons before the text.
        size_t colon = line.find(": ");
        size_t numberEnd = colon;
        size_t numberStart = colon == std::string::npos ? colon : line.rfind(':', colon - 1);
        // Needs at least one character between the two colons, and digits only. Otherwise the
        // message has no usable position and is printed with just its kind in front.
        bool located = numberStart != std::string::npos && numberStart + 1 < numberEnd &&
                       line.find_first_not_of("0123456789", numberStart + 1) == numberEnd;
        if (located)
            out += line.substr(0, numberStart) + "(" + line.substr(numberStart + 1, numberEnd - numberStart - 1) +
                   "): " + kind + ": " + line.substr(colon + 2) + "\n";
        else
            out += kind + ": " + line + "\n";
    }
    return out;
}

// Created on first use, so it is ready even for a caller that runs during static initialisation.
// It is not recursive: code that already holds it must not call compileShader, which locks it
// again on a cache miss.
std::mutex& glslangMutex()
{
    static std::mutex m;
    return m;
}

// Compiles that fail inside glslang or SPIRV-Cross are counted too. An unchanged number across a
// compileShader call that succeeded means the cache answered, provided no other thread was
// compiling.
unsigned compilerInvocations()
{
    return g_invocations.load();
}

} // namespace bxfx
