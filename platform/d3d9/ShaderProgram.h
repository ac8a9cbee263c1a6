// GL shader objects behind IDirect3DVertexShader9/IDirect3DPixelShader9, linked programs and
// their caches.
#pragma once

#include <epoxy/gl.h>

#include <array>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/d3d9/FixedFunction.h"
#include "platform/d3d9/Resource9.h"
#include "platform/d3d9/ShaderContract.h"

namespace bx::d3d9 {

// A compiled stage (with its epilogue) and its sampler map.
class ShaderObject9 {
public:
    virtual ~ShaderObject9() = default;
    GLuint Name() const { return name_; }
    GLenum Stage() const { return stage_; }
    const ShaderSource& Source() const { return source_; }
    // Compiles source + epilogue; false with the GL log in *errors.
    bool Compile(GLenum stage, const ShaderSource& source, std::string* errors);
    // A pixel stage's form without the alpha test and fog, compiled on first use (the device's
    // context current); Name() where that fails.
    GLuint PlainName();
    void Destroy();

protected:
    GLuint name_ = 0;
    GLuint plainName_ = 0;
    bool plainTried_ = false;
    GLenum stage_ = 0;
    ShaderSource source_;
};

class VertexShader9 final : public DeviceChild<IDirect3DVertexShader9>, public ShaderObject9 {
public:
    explicit VertexShader9(IDirect3DDevice9* device) : DeviceChild(device) {}
    ~VertexShader9() override;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return GetDeviceImpl(ppDevice); }
    HRESULT GetFunction(void* pData, UINT* pSizeOfData) override;
};

class PixelShader9 final : public DeviceChild<IDirect3DPixelShader9>, public ShaderObject9 {
public:
    explicit PixelShader9(IDirect3DDevice9* device) : DeviceChild(device) {}
    ~PixelShader9() override;
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    HRESULT GetDevice(IDirect3DDevice9** ppDevice) override { return GetDeviceImpl(ppDevice); }
    HRESULT GetFunction(void* pData, UINT* pSizeOfData) override;
};

// Uniform locations the device fills; -1 where the program does not have one.
enum UniformSlot {
    kUPosFixup, kUAlphaTest, kUFog, kUFogColor,
    kUVsFloat, kUVsInt, kUVsBool, kUPsFloat, kUPsInt, kUPsBool,
    kUWorldViewProj, kUWorldView, kUNormalMatrix, kUViewport, kUGlobalAmbient,
    kUMatDiffuse, kUMatAmbient, kUMatSpecular, kUMatEmissive, kUMatPower,
    kULightDiffuse, kULightSpecular, kULightAmbient, kULightPosition, kULightDirection, kULightAtten, kULightSpot,
    kUTexMatrix, kUFogParams, kUTFactor, kUStageConstant, kUClipPlanes,
    kUniformSlotCount
};

struct LinkedProgram {
    GLuint name = 0;
    std::array<GLint, kUniformSlotCount> location{};
    GLint vsFloatCount = 0, psFloatCount = 0;   // registers the program declares
    std::array<uint64_t, 12> uploaded{};        // group versions last uploaded (device's numbering)
    bool fixedVertex = false;
};

// Owns fixed-function stages and linked programs for one device (its context must be current).
class ShaderCache {
public:
    ShaderCache() = default;
    ShaderCache(const ShaderCache&) = delete;
    ShaderCache& operator=(const ShaderCache&) = delete;
    ~ShaderCache();

    GLuint FixedVertex(const FixedVertexKey& key);
    GLuint FixedPixel(const FixedPixelKey& key);
    // The program for a pair of compiled stages (linked on first use); null with *errors on failure.
    LinkedProgram* Program(GLuint vertexShader, GLuint pixelShader, const ShaderObject9* vertexObject,
                           const ShaderObject9* pixelObject, std::string* errors);
    // Forgets programs that use a stage about to be deleted.
    void ForgetStage(GLuint shader);

private:
    struct FixedEntry { uint64_t hash; std::vector<unsigned char> key; GLuint shader; };
    std::vector<FixedEntry> fixedVertex_, fixedPixel_;
    std::unordered_map<uint64_t, std::unique_ptr<LinkedProgram>> programs_;
};

// Compiles one GL shader stage; 0 with the log in *errors.
GLuint CompileStage(GLenum stage, const std::string& source, std::string* errors);

} // namespace bx::d3d9
