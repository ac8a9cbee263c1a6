// The object behind ID3DXEffect: the parsed effect, its handles, the typed values, and the
// per-pass runtime (compiled shaders, resolved states, register shadows) that Begin, BeginPass
// and CommitChanges work with. Shared by the D3DXEffect*.cpp files only.
#pragma once

#include "platform/d3d9/D3DXEffect.h"
#include "platform/d3d9/EffectCompiler.h"
#include "platform/d3d9/EffectModel.h"
#include "platform/d3d9/EffectStates.h"

#include <atomic>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

namespace bxfx {

enum class HandleKind { Parameter, Technique, Pass };

// A state of a pass or sampler with its value resolved to a constant or to a parameter read
// whenever the pass is applied.
struct ResolvedState {
    StateInfo info{};
    DWORD index = 0;                  // stage, sampler or matrix index
    DWORD value = 0;                  // constant value
    EffectParameter* param = nullptr; // dynamic value (texture, sampler, matrix, or a number)
    std::string expression;           // dynamic value computed from parameters whenever applied
    std::vector<EffectParameter*> reads;  // the parameters the expression reads
};

struct ShaderRuntime {
    bool present = false;
    CompiledShader shader;
    std::vector<float> registers;               // shadow of the stage's register file
    std::vector<std::vector<size_t>> leavesByParameter;
};

struct PassRuntime {
    bool compiled = false;      // GLSL ready (at creation)
    int validity = 0;           // 0 not checked, 1 valid, -1 invalid
    std::string error;
    ShaderRuntime vs, ps;
    unsigned vsVersion = 0, psVersion = 0;
    IDirect3DVertexShader9* vsObject = nullptr;
    IDirect3DPixelShader9* psObject = nullptr;
    std::vector<ResolvedState> states;
    std::vector<uint32_t> usedParameters;       // top-level indices whose changes matter to the pass
    std::vector<uint64_t> seenVersion;          // per top-level parameter
    // A pass whose shader is an element of a shader array chosen by a parameter
    // ("VertexShader = (vsArray[CurNumBones]);") holds one runtime per element.
    std::vector<std::unique_ptr<PassRuntime>> variants;
    std::string variantIndex;                   // the index expression
    int activeVariant = -1;
};

struct SamplerRuntime {
    std::vector<ResolvedState> states;          // sampler states; Texture is kept apart
    EffectParameter* texture = nullptr;
    std::string error;
    std::vector<SamplerRuntime> elements;       // an array of samplers: one per element
};

class D3DXEffectImpl final : public ID3DXEffect {
public:
    D3DXEffectImpl(IDirect3DDevice9* device, std::unique_ptr<EffectSource> source, std::string fileName, DWORD flags);
    ~D3DXEffectImpl() override;
    D3DXEffectImpl(const D3DXEffectImpl&) = delete;
    D3DXEffectImpl& operator=(const D3DXEffectImpl&) = delete;

    // Compiles every pass's shaders to GLSL; false with the compiler's text on a failure.
    bool compileAll(std::string& errors);

    // IUnknown
    HRESULT QueryInterface(REFIID riid, void** ppv) override;
    ULONG AddRef() override;
    ULONG Release() override;

    // Reflection (D3DXEffectReflection.cpp)
    HRESULT GetDesc(D3DXEFFECT_DESC* pDesc) override;
    HRESULT GetParameterDesc(D3DXHANDLE h, D3DXPARAMETER_DESC* pDesc) override;
    HRESULT GetTechniqueDesc(D3DXHANDLE h, D3DXTECHNIQUE_DESC* pDesc) override;
    HRESULT GetPassDesc(D3DXHANDLE h, D3DXPASS_DESC* pDesc) override;
    D3DXHANDLE GetParameter(D3DXHANDLE h, UINT Index) override;
    D3DXHANDLE GetParameterByName(D3DXHANDLE h, LPCSTR pName) override;
    D3DXHANDLE GetParameterBySemantic(D3DXHANDLE h, LPCSTR pSemantic) override;
    D3DXHANDLE GetParameterElement(D3DXHANDLE h, UINT ElementIndex) override;
    D3DXHANDLE GetTechnique(UINT Index) override;
    D3DXHANDLE GetTechniqueByName(LPCSTR pName) override;
    D3DXHANDLE GetPass(D3DXHANDLE hTechnique, UINT Index) override;
    D3DXHANDLE GetPassByName(D3DXHANDLE hTechnique, LPCSTR pName) override;
    D3DXHANDLE GetAnnotation(D3DXHANDLE hObject, UINT Index) override;
    D3DXHANDLE GetAnnotationByName(D3DXHANDLE hObject, LPCSTR pName) override;

    // Values (D3DXEffectValues.cpp)
    HRESULT SetValue(D3DXHANDLE h, LPCVOID pData, UINT Bytes) override;
    HRESULT GetValue(D3DXHANDLE h, LPVOID pData, UINT Bytes) override;
    HRESULT SetBool(D3DXHANDLE h, BOOL b) override;
    HRESULT GetBool(D3DXHANDLE h, BOOL* pb) override;
    HRESULT SetBoolArray(D3DXHANDLE h, const BOOL* pb, UINT Count) override;
    HRESULT GetBoolArray(D3DXHANDLE h, BOOL* pb, UINT Count) override;
    HRESULT SetInt(D3DXHANDLE h, INT n) override;
    HRESULT GetInt(D3DXHANDLE h, INT* pn) override;
    HRESULT SetIntArray(D3DXHANDLE h, const INT* pn, UINT Count) override;
    HRESULT GetIntArray(D3DXHANDLE h, INT* pn, UINT Count) override;
    HRESULT SetFloat(D3DXHANDLE h, FLOAT f) override;
    HRESULT GetFloat(D3DXHANDLE h, FLOAT* pf) override;
    HRESULT SetFloatArray(D3DXHANDLE h, const FLOAT* pf, UINT Count) override;
    HRESULT GetFloatArray(D3DXHANDLE h, FLOAT* pf, UINT Count) override;
    HRESULT SetVector(D3DXHANDLE h, const D3DXVECTOR4* pVector) override;
    HRESULT GetVector(D3DXHANDLE h, D3DXVECTOR4* pVector) override;
    HRESULT SetVectorArray(D3DXHANDLE h, const D3DXVECTOR4* pVector, UINT Count) override;
    HRESULT GetVectorArray(D3DXHANDLE h, D3DXVECTOR4* pVector, UINT Count) override;
    HRESULT SetMatrix(D3DXHANDLE h, const D3DXMATRIX* pMatrix) override;
    HRESULT GetMatrix(D3DXHANDLE h, D3DXMATRIX* pMatrix) override;
    HRESULT SetMatrixArray(D3DXHANDLE h, const D3DXMATRIX* pMatrix, UINT Count) override;
    HRESULT GetMatrixArray(D3DXHANDLE h, D3DXMATRIX* pMatrix, UINT Count) override;
    HRESULT SetMatrixPointerArray(D3DXHANDLE h, const D3DXMATRIX** ppMatrix, UINT Count) override;
    HRESULT GetMatrixPointerArray(D3DXHANDLE h, D3DXMATRIX** ppMatrix, UINT Count) override;
    HRESULT SetMatrixTranspose(D3DXHANDLE h, const D3DXMATRIX* pMatrix) override;
    HRESULT GetMatrixTranspose(D3DXHANDLE h, D3DXMATRIX* pMatrix) override;
    HRESULT SetMatrixTransposeArray(D3DXHANDLE h, const D3DXMATRIX* pMatrix, UINT Count) override;
    HRESULT GetMatrixTransposeArray(D3DXHANDLE h, D3DXMATRIX* pMatrix, UINT Count) override;
    HRESULT SetMatrixTransposePointerArray(D3DXHANDLE h, const D3DXMATRIX** ppMatrix, UINT Count) override;
    HRESULT GetMatrixTransposePointerArray(D3DXHANDLE h, D3DXMATRIX** ppMatrix, UINT Count) override;
    HRESULT SetString(D3DXHANDLE h, LPCSTR pString) override;
    HRESULT GetString(D3DXHANDLE h, LPCSTR* ppString) override;
    HRESULT SetTexture(D3DXHANDLE h, LPDIRECT3DBASETEXTURE9 pTexture) override;
    HRESULT GetTexture(D3DXHANDLE h, LPDIRECT3DBASETEXTURE9* ppTexture) override;

    // Techniques and drawing (D3DXEffectRuntime.cpp)
    HRESULT SetTechnique(D3DXHANDLE hTechnique) override;
    D3DXHANDLE GetCurrentTechnique() override;
    HRESULT ValidateTechnique(D3DXHANDLE hTechnique) override;
    HRESULT FindNextValidTechnique(D3DXHANDLE hTechnique, D3DXHANDLE* pTechnique) override;
    BOOL IsParameterUsed(D3DXHANDLE hParameter, D3DXHANDLE hTechnique) override;
    HRESULT Begin(UINT* pPasses, DWORD Flags) override;
    HRESULT BeginPass(UINT Pass) override;
    HRESULT CommitChanges() override;
    HRESULT EndPass() override;
    HRESULT End() override;
    HRESULT GetDevice(LPDIRECT3DDEVICE9* ppDevice) override;
    HRESULT OnLostDevice() override;
    HRESULT OnResetDevice() override;

    // Helpers shared by the files.
    EffectParameter* parameter(D3DXHANDLE h) const;  // parameter or annotation, by handle or name
    EffectTechnique* technique(D3DXHANDLE h) const;
    EffectPass* pass(D3DXHANDLE h) const;
    static D3DXHANDLE handleOf(const void* object) { return static_cast<D3DXHANDLE>(object); }
    void touched(EffectParameter* p) { ++p->root->version; }
    int techniqueIndex(const EffectTechnique* t) const;

private:
    void registerHandles(EffectParameter& p);
    bool preparePass(size_t technique, size_t pass);
    bool prepareRuntime(PassRuntime& rt, size_t technique, size_t pass);
    bool compileStage(PassRuntime& rt, int stage, const StateValue& value, int line, std::string& errors,
                      std::set<std::string>& reported);
    int variantIndex(const PassRuntime& rt) const;
    PassRuntime& selectRuntime(PassRuntime& base);
    void applyPass(PassRuntime& rt);
    DWORD stateValue(const ResolvedState& s) const;
    void fillSampler(SamplerRuntime& out, const EffectParameter& sampler);
    // The sampler runtime behind a shader's sampler unit (an element, for arrays of samplers).
    const SamplerRuntime& samplerFor(uint32_t parameter, unsigned unit) const;
    bool resolveState(const StateAssignment& a, ResolvedState& out, std::string& error);
    DWORD dynamicValue(const ResolvedState& s) const;
    void applyState(const ResolvedState& s);
    void applySamplers(const ShaderRuntime& sr, bool vertex, const std::vector<uint32_t>* onlyChanged);
    void uploadConstants(ShaderRuntime& sr, bool vertex, const std::vector<uint32_t>* onlyParams);
    void saveStates(size_t technique);
    void restoreStates();
    void releaseShaders();

    std::atomic<ULONG> refs_{1};
    IDirect3DDevice9* device_;
    std::unique_ptr<EffectSource> src_;
    std::string fileName_;
    DWORD flags_;
    std::unordered_map<const void*, HandleKind> handles_;
    std::vector<std::vector<PassRuntime>> runtime_;
    std::vector<SamplerRuntime> samplers_;     // per top-level parameter (empty for non-samplers)
    int current_ = 0;                          // technique index
    bool begun_ = false;
    int activePass_ = -1;
    DWORD beginFlags_ = 0;

    struct Saved {
        int kind;       // 0 render, 1 sampler, 2 texture stage, 3 texture, 4 vs, 5 ps, 6 transform
        DWORD a = 0, b = 0, value = 0;
        IUnknown* object = nullptr;
        D3DMATRIX matrix{};
    };
    std::vector<Saved> saved_;
};

} // namespace bxfx
