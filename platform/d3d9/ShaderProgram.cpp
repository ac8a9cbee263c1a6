// Compiling GLSL stages, linking vertex/pixel pairs and caching them per device.
#include "platform/d3d9/ShaderProgram.h"

#include <cstdio>
#include <cstring>

#include "platform/d3d9/Device9.h"
#include "platform/d3d9/DeviceLog.h"

namespace bx::d3d9 {

// Compiles GLSL stages and links them into programs for the Direct3D 9 device. A created shader
// object keeps its source, compiles it with an epilogue appended, and can lazily build a second
// pixel form without alpha test and fog. The cache generates and compiles fixed-function stages by
// key, then links one program per pair of GL shader names and records its uniform locations and
// sampler units. GL calls act on the current context, so the device's context must be current
// throughout. A stage's programs have to be forgotten when the stage goes, since the cache
// identifies them by GL name alone.
GLuint CompileStage(GLenum stage, const std::string& source, std::string* errors)
{
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = GL_FALSE;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (ok) return shader;
    if (errors) {
        // GL counts the terminating zero in this length and reports 0 when there is no log. The
        // buffer therefore holds at least one byte, and copying through c_str() cuts the text at
        // the first zero.
        GLint length = 0;
        glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
        glGetShaderInfoLog(shader, length, nullptr, log.data());
        *errors = log.c_str();
    }
    // A failed compile still leaves a shader object behind, so it is deleted here and callers only
    // ever see a usable name or 0.
    glDeleteShader(shader);
    return 0;
}

// The untouched source is kept beside the compiled name because PlainName() builds its variant
// from it later and GetFunction() returns it without the epilogue.
bool ShaderObject9::Compile(GLenum stage, const ShaderSource& source, std::string* errors)
{
    stage_ = stage;
    source_ = source;
    const std::string full = stage == GL_VERTEX_SHADER
                                 ? AppendVertexEpilogue(source.glsl)
                                 : AppendPixelEpilogue(source.glsl, source.colorOutput, source.hasVertexFog);
    name_ = CompileStage(stage, full, errors);
    return name_ != 0;
}

// Vertex stages and objects that never compiled have no plain form, so they get name_ back as it
// is.
GLuint ShaderObject9::PlainName()
{
    if (stage_ != GL_FRAGMENT_SHADER || !name_) return name_;
    // The flag is set before compiling, so a failure is logged once and later calls fall straight
    // through to name_ instead of compiling again.
    if (!plainTried_) {
        plainTried_ = true;
        std::string errors;
        const std::string plain = AppendPixelEpilogue(source_.glsl, source_.colorOutput, source_.hasVertexFog, false);
        plainName_ = CompileStage(stage_, plain, &errors);
        if (!plainName_) DeviceLog("pixel stage without alpha test and fog failed to compile: %s", errors.c_str());
    }
    return plainName_ ? plainName_ : name_;
}

// Clears the names and the tried flag as well, so a second call deletes nothing and PlainName()
// could start afresh. It needs a current context, which the destructors establish first.
void ShaderObject9::Destroy()
{
    if (name_) glDeleteShader(name_);
    if (plainName_) glDeleteShader(plainName_);
    name_ = plainName_ = 0;
    plainTried_ = false;
}

VertexShader9::~VertexShader9()
{
    Device9* device = OwnerDevice();
    if (!device->MakeCurrent()) return;   // the GL shader is left to the context's deletion
    // The device is told while the name still belongs to this shader. Once deleted, GL may hand
    // the same number to a new one.
    device->ShaderDestroyed(name_);
    Destroy();
}

HRESULT VertexShader9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DVertexShader9) {
        // The reference is taken on behalf of the caller, who must release the returned pointer.
        AddRef();
        *ppv = static_cast<IDirect3DVertexShader9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

// The "function" of a GLSL shader object is its source text, with the terminating zero.
static HRESULT CopyFunction(const std::string& text, void* data, UINT* size)
{
    // A null data pointer is a size query. For the source "abc" the needed size is 4; a buffer
    // size of 3 is refused with *size left as it was, while 4 or more copies the text and sets
    // *size to 4.
    if (!size) return D3DERR_INVALIDCALL;
    const UINT needed = static_cast<UINT>(text.size() + 1);
    if (!data) {
        *size = needed;
        return D3D_OK;
    }
    if (*size < needed) return D3DERR_INVALIDCALL;
    std::memcpy(data, text.c_str(), needed);
    *size = needed;
    return D3D_OK;
}

HRESULT VertexShader9::GetFunction(void* pData, UINT* pSizeOfData)
{
    return CopyFunction(source_.glsl, pData, pSizeOfData);
}

PixelShader9::~PixelShader9()
{
    Device9* device = OwnerDevice();
    if (!device->MakeCurrent()) return;
    device->ShaderDestroyed(name_);
    // The plain variant is a separate GL shader that may have been linked into programs of its
    // own, so it is reported separately, and only if it was built.
    if (plainName_) device->ShaderDestroyed(plainName_);
    Destroy();
}

HRESULT PixelShader9::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv) return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_IDirect3DPixelShader9) {
        AddRef();
        *ppv = static_cast<IDirect3DPixelShader9*>(this);
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

HRESULT PixelShader9::GetFunction(void* pData, UINT* pSizeOfData)
{
    return CopyFunction(source_.glsl, pData, pSizeOfData);
}

// ---- Cache -----------------------------------------------------------------------------------

ShaderCache::~ShaderCache()
{
    // The map owns the LinkedProgram records but not the GL programs they name, so those are
    // deleted explicitly, with the context current.
    for (auto& [key, program] : programs_) glDeleteProgram(program->name);
    for (auto& entry : fixedVertex_) glDeleteShader(entry.shader);
    for (auto& entry : fixedPixel_) glDeleteShader(entry.shader);
}

namespace {

// Looks a fixed-function key up in a linear list and generates, compiles and stores the stage on a
// miss. Failures are not stored, so a later call with the same key tries again.
template <class Key>
GLuint FindOrCompile(std::vector<unsigned char>& scratch, const Key& key, GLenum stage, std::string (*generate)(const Key&),
                     auto& entries, bool clipDistances, bool alphaTestAndFog)
{
    // The hash only filters; the byte comparison decides. It covers the whole struct including any
    // padding, so keys must be filled in identically for equal states to match.
    const uint64_t hash = HashKey(key);
    for (const auto& entry : entries)
        if (entry.hash == hash && std::memcmp(entry.key.data(), &key, sizeof(Key)) == 0) return entry.shader;
    std::string source = generate(key);
    // The epilogue flags are not part of the comparison. They must follow from the key alone, as
    // FixedVertex() and FixedPixel() ensure, or one entry would serve two different shaders.
    source = stage == GL_VERTEX_SHADER ? AppendVertexEpilogue(source, clipDistances)
                                       : AppendPixelEpilogue(source, "bx_FragColor", true, alphaTestAndFog);
    std::string errors;
    GLuint shader = CompileStage(stage, source, &errors);
    if (!shader) {
        DeviceLog("fixed-function %s stage failed to compile: %s",
                     stage == GL_VERTEX_SHADER ? "vertex" : "pixel", errors.c_str());
        return 0;
    }
    scratch.assign(reinterpret_cast<const unsigned char*>(&key), reinterpret_cast<const unsigned char*>(&key) + sizeof(Key));
    entries.push_back({hash, scratch, shader});
    return shader;
}

// Indexed by UniformSlot, so both lists must keep the same order: slot 0, kUPosFixup, is
// "bx_PosFixup" and the last, kUClipPlanes, is "bx_ClipPlanes". A name missing at the end would
// still compile and leave a null pointer.
const char* const kUniformNames[kUniformSlotCount] = {
    "bx_PosFixup", "bx_AlphaTest", "bx_Fog", "bx_FogColor",
    kVertexFloatFile, kVertexIntFile, kVertexBoolFile, kPixelFloatFile, kPixelIntFile, kPixelBoolFile,
    "ff_WorldViewProj", "ff_WorldView", "ff_NormalMatrix", "ff_Viewport", "ff_GlobalAmbient",
    "ff_MatDiffuse", "ff_MatAmbient", "ff_MatSpecular", "ff_MatEmissive", "ff_MatPower",
    "ff_LightDiffuse", "ff_LightSpecular", "ff_LightAmbient", "ff_LightPosition", "ff_LightDirection",
    "ff_LightAtten", "ff_LightSpot", "ff_TexMatrix", "ff_FogParams", "ff_TFactor", "ff_StageConstant",
    "bx_ClipPlanes"};

// Returns 0 when the program has no active uniform of that name.
GLint ArraySize(GLuint program, const char* name)
{
    GLint count = 0;
    glGetProgramiv(program, GL_ACTIVE_UNIFORMS, &count);
    // GL usually reports an array as "name[0]", but a plain name is accepted too.
    const std::string bare = name, indexed = std::string(name) + "[0]";
    for (GLint i = 0; i < count; ++i) {
        char buffer[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(program, static_cast<GLuint>(i), sizeof(buffer), &length, &size, &type, buffer);
        if (bare == buffer || indexed == buffer) return size;
    }
    return 0;
}

} // namespace

GLuint ShaderCache::FixedVertex(const FixedVertexKey& key)
{
    std::vector<unsigned char> scratch;
    return FindOrCompile(scratch, key, GL_VERTEX_SHADER, &GenerateFixedVertexShader, fixedVertex_, key.clipPlanes != 0,
                         false);
}

GLuint ShaderCache::FixedPixel(const FixedPixelKey& key)
{
    std::vector<unsigned char> scratch;
    return FindOrCompile(scratch, key, GL_FRAGMENT_SHADER, &GenerateFixedPixelShader, fixedPixel_, false,
                         key.alphaTestOrFog != 0);
}

// Only successful links are cached. The returned pointer stays owned by the cache and survives
// later insertions, because the map holds each record through a unique_ptr; it dies when
// ForgetStage() drops the program.
LinkedProgram* ShaderCache::Program(GLuint vertexShader, GLuint pixelShader, const ShaderObject9* vertexObject,
                                    const ShaderObject9* pixelObject, std::string* errors)
{
    if (!vertexShader || !pixelShader) return nullptr;
    // The vertex name fills the upper half and the pixel name the lower: vertex 3 with pixel 5
    // gives 0x0000000300000005. ForgetStage() splits the key the same way.
    const uint64_t key = (static_cast<uint64_t>(vertexShader) << 32) | pixelShader;
    auto it = programs_.find(key);
    if (it != programs_.end()) return it->second.get();

    GLuint program = glCreateProgram();
    glAttachShader(program, vertexShader);
    glAttachShader(program, pixelShader);
    // Attribute bindings take effect only at link time, so they must precede glLinkProgram. A null
    // vertexObject means a fixed-function vertex stage, which has no attribute list here.
    if (vertexObject)
        for (const auto& [name, location] : vertexObject->Source().attributes)
            glBindAttribLocation(program, static_cast<GLuint>(location), name.c_str());
    glLinkProgram(program);
    GLint ok = GL_FALSE;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        if (errors) {
            GLint length = 0;
            glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
            std::string log(static_cast<size_t>(length > 0 ? length : 1), '\0');
            glGetProgramInfoLog(program, length, nullptr, log.data());
            *errors = log.c_str();
        }
        glDeleteProgram(program);
        return nullptr;
    }
    auto linked = std::make_unique<LinkedProgram>();
    linked->name = program;
    linked->fixedVertex = vertexObject == nullptr;
    // GL returns -1 for a uniform that is absent or was optimized away.
    for (int slot = 0; slot < kUniformSlotCount; ++slot)
        linked->location[slot] = glGetUniformLocation(program, kUniformNames[slot]);
    linked->vsFloatCount = ArraySize(program, kVertexFloatFile);
    linked->psFloatCount = ArraySize(program, kPixelFloatFile);

    // Sampler units never change for a program: set them once.
    GLint previous = 0;
    // glUniform1i writes to the program in use, so the new one is bound briefly and the previous
    // one restored, leaving the device's binding undisturbed.
    glGetIntegerv(GL_CURRENT_PROGRAM, &previous);
    glUseProgram(program);
    if (!pixelObject) {
        // Fixed-function pixel stages name their samplers ff_Tex0 to ff_Tex7, each mapped to the
        // unit of the same number.
        for (int unit = 0; unit < 8; ++unit) {
            GLint location = glGetUniformLocation(program, ("ff_Tex" + std::to_string(unit)).c_str());
            if (location >= 0) glUniform1i(location, unit);
        }
    } else {
        for (const auto& [name, reg] : pixelObject->Source().samplers) {
            GLint location = glGetUniformLocation(program, name.c_str());
            if (location >= 0 && reg < kPixelSamplers) glUniform1i(location, static_cast<GLint>(reg));
        }
    }
    if (vertexObject) {
        for (const auto& [name, reg] : vertexObject->Source().samplers) {
            GLint location = glGetUniformLocation(program, name.c_str());
            // Vertex samplers may be given as D3D9 sampler numbers or as plain indices.
            // D3DVERTEXTEXTURESAMPLER0 is 257, so both 258 and 1 become index 1, which lands on
            // unit kVertexSamplerUnitBase + 1.
            const unsigned index = reg >= D3DVERTEXTEXTURESAMPLER0 ? reg - D3DVERTEXTEXTURESAMPLER0 : reg;
            if (location >= 0 && index < kVertexSamplers)
                glUniform1i(location, static_cast<GLint>(kVertexSamplerUnitBase + index));
        }
    }
    glUseProgram(static_cast<GLuint>(previous));
    // The raw pointer is taken first because the move empties linked.
    LinkedProgram* result = linked.get();
    programs_[key] = std::move(linked);
    return result;
}

// Walks every program, as one stage may be paired with many others. Without this, a new shader
// given the recycled GL name would find a program linked from the old one.
void ShaderCache::ForgetStage(GLuint shader)
{
    for (auto it = programs_.begin(); it != programs_.end();) {
        if (static_cast<GLuint>(it->first >> 32) == shader || static_cast<GLuint>(it->first & 0xFFFFFFFFu) == shader) {
            glDeleteProgram(it->second->name);
            it = programs_.erase(it);
        } else {
            ++it;
        }
    }
}

// ---- Contract entry points -------------------------------------------------------------------

HRESULT CreateVertexShaderFromGlsl(IDirect3DDevice9* device, const ShaderSource& source,
                                   IDirect3DVertexShader9** shader, std::string* errors)
{
    if (!device || !shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    Device9* impl = DeviceImpl(device);
    impl->MakeCurrent();
    auto* object = new VertexShader9(device);
    if (!object->Compile(GL_VERTEX_SHADER, source, errors)) {
        // The object is reference counted, so it is given up through Release(); *shader is already
        // null for the caller.
        object->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = object;
    return D3D_OK;
}

HRESULT CreatePixelShaderFromGlsl(IDirect3DDevice9* device, const ShaderSource& source,
                                  IDirect3DPixelShader9** shader, std::string* errors)
{
    if (!device || !shader) return D3DERR_INVALIDCALL;
    *shader = nullptr;
    Device9* impl = DeviceImpl(device);
    impl->MakeCurrent();
    auto* object = new PixelShader9(device);
    if (!object->Compile(GL_FRAGMENT_SHADER, source, errors)) {
        object->Release();
        return D3DERR_INVALIDCALL;
    }
    *shader = object;
    return D3D_OK;
}

HRESULT LinkShaderPair(IDirect3DDevice9* device, IDirect3DVertexShader9* vertexShader,
                       IDirect3DPixelShader9* pixelShader, std::string* errors)
{
    if (!device) return D3DERR_INVALIDCALL;
    // Null shaders stay null through the casts, leaving LinkPair to decide what they mean.
    return DeviceImpl(device)->LinkPair(static_cast<VertexShader9*>(vertexShader),
                                        static_cast<PixelShader9*>(pixelShader), errors);
}

bool MakeDeviceCurrent(IDirect3DDevice9* device)
{
    return device && DeviceImpl(device)->MakeCurrent();
}

} // namespace bx::d3d9
