// What an effect file declares, as the effect parser reads it: parameters with their types,
// semantics, annotations and storage; techniques, passes and their state assignments; the
// shader functions and the HLSL text handed to the shader compiler.
#pragma once

#include "platform/d3d9/EffectTypes.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace bxfx {

constexpr HRESULT kInvalidCall = MAKE_HRESULT(1, 0x876, 2156);  // D3DERR_INVALIDCALL
constexpr HRESULT kInvalidData = MAKE_HRESULT(1, 0x876, 2905);  // D3DXERR_INVALIDDATA
constexpr HRESULT kNotFound = MAKE_HRESULT(1, 0x876, 2150);     // D3DERR_NOTFOUND

// The right-hand side of a state assignment in a pass or a sampler_state block.
struct StateValue {
    // Expression: reads parameters, so it is evaluated whenever the state is applied.
    enum class Kind { Number, Identifier, ParameterRef, Compile, Null, ShaderRef, Asm, Expression, Unsupported };
    Kind kind = Kind::Unsupported;
    std::vector<double> numbers;   // Number: the flattened components
    std::string identifier;        // Identifier / ParameterRef: the name as written
    std::string profile;           // Compile: "vs_3_0", "ps_2_0", ...
    std::string entry;             // Compile: the entry function
    std::vector<std::string> args; // Compile: argument texts for the entry's uniform parameters
    std::string index;             // ShaderRef: the [index] expression as written, "" when none
    std::string text;              // the whole value as written, for messages
    int line = 0;
    int file = -1;                 // index into EffectSource::files; -1: the effect file itself
};

// A shader variable, "PixelShader ps = compile ps_2_0 PS();" or an array of them: passes name
// it ("PixelShader = (ps);", "VertexShader = (vsArray[CurNumBones]);").
struct ShaderVariable {
    std::string name;
    bool pixel = false;
    bool isArray = false;
    std::vector<StateValue> elements;
    int line = 0;
};

struct StateAssignment {
    std::string name;      // as written ("ZEnable", "Sampler", "VertexShader")
    int index = 0;         // the [n] after the name, 0 when absent
    StateValue value;
    int line = 0;
    int file = -1;
};

struct EffectParameter;
using ParameterList = std::vector<std::unique_ptr<EffectParameter>>;

// A parameter, an annotation, a struct member or an array element. Numeric values live in the
// root parameter's buffer; members and elements point into it by offset, so a root knows one
// version number for everything under it.
struct EffectParameter {
    std::string name;
    std::string semantic;
    D3DXPARAMETER_CLASS cls = D3DXPC_SCALAR;
    D3DXPARAMETER_TYPE type = D3DXPT_FLOAT;
    uint32_t rows = 1;
    uint32_t columns = 1;
    uint32_t elements = 0;            // 0: not an array
    uint32_t flags = 0;               // D3DX_PARAMETER_*
    ParameterList members;            // struct members (of this element, or of the non-array)
    ParameterList elementList;        // one entry per array element
    ParameterList annotations;
    std::string structName;           // for struct parameters, the struct's name

    EffectParameter* root = nullptr;  // the top-level parameter or annotation holding the storage
    uint32_t offset = 0;              // byte offset of this value in root->data
    uint32_t bytes = 0;               // numeric bytes (elements included); objects: 4 per slot
    uint32_t objectSlot = 0;          // first slot in root->objects / root->strings
    uint32_t objectCount = 0;

    // Storage, used on roots only.
    std::vector<uint8_t> data;
    std::vector<std::string> strings;
    std::vector<void*> objects;       // textures bound to texture parameters (references held by the effect)
    uint64_t version = 1;             // bumped by every change under this root

    // Declaration details used by the compiler and the pass code.
    std::string typeText;             // HLSL type as written ("float4x4", "sampler2D")
    std::string arrayText;            // "[4]" dims as written
    bool explicitRowMajor = false;
    bool explicitColumnMajor = false;
    int samplerRegister = -1;         // sampler parameters: the register their unit is
    std::vector<StateAssignment> samplerStates;  // sampler_state { ... }
    int line = 0;
    int file = -1;

    bool isNumeric() const { return type == D3DXPT_BOOL || type == D3DXPT_INT || type == D3DXPT_FLOAT; }
    bool isTexture() const { return type >= D3DXPT_TEXTURE && type <= D3DXPT_TEXTURECUBE; }
    bool isSampler() const { return type >= D3DXPT_SAMPLER && type <= D3DXPT_SAMPLERCUBE; }
    uint8_t* valuePtr() { return root->data.data() + offset; }
    const uint8_t* valuePtr() const { return root->data.data() + offset; }
};

struct EffectPass {
    std::string name;
    ParameterList annotations;
    std::vector<StateAssignment> states;
    int line = 0;
};

struct EffectTechnique {
    std::string name;
    ParameterList annotations;
    std::vector<std::unique_ptr<EffectPass>> passes;
    int line = 0;
};

// A function of the effect file, as much as the compiler needs to call it from a wrapper.
struct EffectFunction {
    struct Param {
        std::string text;      // the whole declaration as written ("in float2 uv : TEXCOORD0")
        std::string name;
        std::string typeText;
        std::string defaultValue;  // "= 1.0" after the declaration, as written; "" when none
        bool isUniform = false;
        bool isOut = false;
    };
    std::string name;
    std::string returnType;
    std::string returnSemantic;  // after the parameter list, "" when none
    std::vector<Param> params;
    int chunk = -1;              // index of its text in EffectSource::code
    int line = 0;
    int file = -1;
};

// One top-level piece of the HLSL text: verbatim code, or a parameter the compiler re-declares.
struct CodeChunk {
    std::string text;            // verbatim code (functions, structs, static globals, pragmas)
    int parameter = -1;          // index into EffectSource::parameters, or -1
    int line = 0;
    int file = -1;               // index into EffectSource::files; -1: the effect file itself
    // A static global whose initialiser calls a function of the file (or reads such a static):
    // text declares it without the initialiser, which the shader runs first, in file order.
    std::string staticName;
    std::string staticInitializer;
};

// The whole parse of one effect file.
struct EffectSource {
    ParameterList parameters;
    std::vector<std::unique_ptr<EffectTechnique>> techniques;
    std::vector<EffectFunction> functions;
    std::vector<CodeChunk> code;
    std::vector<std::string> files;  // names of the files #line markers name (included files)
    std::vector<ShaderVariable> shaders;
    std::map<std::string, std::vector<double>> constants;  // "static const" numbers, usable in constant expressions
    bool defaultRowMajor = false;  // #pragma pack_matrix(row_major) before the first parameter

    const EffectFunction* findFunction(const std::string& name) const;
    EffectParameter* findParameter(const std::string& name) const;
    const ShaderVariable* findShader(const std::string& name) const;
    // "name(line)" for messages: the effect file's name for file -1, else the included file's.
    std::string where(const std::string& effectFile, int file, int line) const;
};

// Case-insensitive ASCII comparison, as the effect syntax and the engine's lookups use.
bool equalsNoCase(const std::string& a, const std::string& b);

// Lays out storage for a freshly typed root parameter (and its members and elements).
void layoutParameter(EffectParameter& root);

// How many parameter objects a typed parameter expands to (itself, elements, members), capped
// at `limit` + 1 so that hostile declarations are refused before anything is allocated.
uint64_t parameterNodeCount(const EffectParameter& p, uint64_t limit);
constexpr uint64_t kMaxParameterNodes = 1u << 16;

// Writes numbers (in declaration order: elements, members, rows then columns) into a parameter,
// converting to its base type. Returns how many values were consumed.
size_t assignNumbers(EffectParameter& param, const std::vector<double>& values, size_t from = 0);

} // namespace bxfx
