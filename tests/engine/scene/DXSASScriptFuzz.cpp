// Effect scripts and annotations as mods and third parties write them: any script text is parsed
// and its commands resolved, and parameters and annotations of any type, size and name are read
// through the converters, the annotation look-ups and an effect's loading steps, never reading
// outside what the effect holds.
//
// Input: the script text up to the first zero byte, then parameter records: type, columns,
// rows, annotation count, name length and name, semantic length and semantic, 16 value bytes,
// string length and string; each parameter's annotations follow it as records of the same form
// (without annotations of their own).
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/CEffectWrapper.h"
#include "engine/render/DXSASManager.h"
#include "engine/scene/DXSASFactories.h"
#include "engine/render/IGFXEffect.h"
#include "engine/scene/CDXSASEffect.h"
#include "engine/scene/CDXSASEngine.h"
#include "engine/scene/CDXSASScript.h"
#include "engine/scene/CDXSASScriptCommand.h"
#include "engine/scene/CDXSASScriptInterpreter.h"
#include "engine/scene/DXSASUtility.h"

namespace {

// A cursor over the fuzzer's bytes. Every method keeps pos_ at or below size_, and the reading
// methods report a shortage by returning false, so a cut-off input ends parsing instead of reading
// past the buffer.
class Reader {
public:
    Reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool Byte(uint8_t* out)
    {
        if (pos_ >= size_) return false;
        *out = data_[pos_++];
        return true;
    }
    bool Bytes(void* out, size_t n)
    {
        // Compares against what is left rather than testing pos_ + n, which could overflow. The
        // subtraction cannot wrap because pos_ never passes size_.
        if (size_ - pos_ < n) return false;
        std::memcpy(out, data_ + pos_, n);
        pos_ += n;
        return true;
    }
    // Reads one length byte and then that many characters, 0 to 255, which may include zero bytes.
    // When the characters are short, the length byte has already been consumed, so the reader is
    // not back where it began.
    bool Text(std::string* out)
    {
        uint8_t n = 0;
        if (!Byte(&n) || size_ - pos_ < n) return false;
        out->assign(reinterpret_cast<const char*>(data_ + pos_), n);
        pos_ += n;
        return true;
    }
    // Takes bytes up to a zero, the end of input or the limit, whichever comes first. For the
    // bytes 'a', 'b', 0, 'c' it returns "ab" and leaves the cursor on 'c'.
    std::string UntilZero(size_t limit)
    {
        std::string s;
        while (pos_ < size_ && data_[pos_] != 0 && s.size() < limit) s += static_cast<char>(data_[pos_++]);
        // Steps over the terminator; when the limit ended the loop, the byte at the cursor is
        // dropped in its place.
        if (pos_ < size_) ++pos_;
        return s;
    }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A parameter or annotation held in memory: values are four 32-bit words and a text.
class FakeParameter : public IGFXEffectParameter {
public:
    bool QueryInterface(REFIID, void**) override { return false; }
    LONG AddRef() override { return ++refs; }
    // Counts only and never deletes: the object belongs to a unique_ptr, so reaching zero here has
    // no effect on its lifetime.
    LONG Release() override { return --refs; }   // owned by the effect
    LONG GetRefCount() override { return refs; }
    void SetName(const char*) override {}
    const char* GetName() override { return desc.name; }
    int32_t GetComponentKind() override { return GFXEC_PARAMETER; }
    int32_t GetParameterType() override { return desc.parameterType; }
    HRESULT GetDesc(GFXParameterDesc* out) override
    {
        *out = desc;
        return S_OK;
    }
    HRESULT GetValue(void* data, uint32_t bytes) override { return Copy(data, bytes); }
    HRESULT SetValue(const void* data, uint32_t bytes) override
    {
        // At most the 16 bytes of words can be written; a shorter write leaves the remaining words
        // as they were.
        if (!data || bytes > sizeof words) return E_FAIL;
        std::memcpy(words, data, bytes);
        return S_OK;
    }
    HRESULT GetBool(BOOL* v) override { return Copy(v, 4); }
    // The size is computed in 64 bits, so a huge count cannot wrap into a small one: 0x40000000
    // elements give 4294967296 bytes, which Copy refuses, where 32 bits would give 0.
    HRESULT GetBoolArray(BOOL* v, uint32_t n) override { return Copy(v, 4ull * n); }
    HRESULT GetFloat(float* v) override { return Copy(v, 4); }
    HRESULT GetFloatArray(float* v, uint32_t n) override { return Copy(v, 4ull * n); }
    HRESULT GetInt(INT* v) override { return Copy(v, 4); }
    HRESULT GetIntArray(INT* v, uint32_t n) override { return Copy(v, 4ull * n); }
    // A 4 x 4 float matrix takes 64 bytes and only 16 are stored, so all the matrix calls fail.
    HRESULT GetMatrix(D3DXMATRIX*) override { return E_FAIL; }
    HRESULT GetMatrixArray(D3DXMATRIX*, uint32_t) override { return E_FAIL; }
    HRESULT GetMatrixPointerArray(D3DXMATRIX**, uint32_t) override { return E_FAIL; }
    HRESULT GetMatrixTranspose(D3DXMATRIX*) override { return E_FAIL; }
    HRESULT GetMatrixTransposeArray(D3DXMATRIX*, uint32_t) override { return E_FAIL; }
    HRESULT GetMatrixTransposePointerArray(D3DXMATRIX**, uint32_t) override { return E_FAIL; }
    HRESULT GetString(const char** v) override
    {
        // Only a string-typed parameter gives out its text, although every record carries one. The
        // pointer stays valid until the text is changed or the parameter is destroyed.
        if (desc.parameterType != kDXSASTypeString) return E_FAIL;
        *v = text.c_str();
        return S_OK;
    }
    HRESULT GetTexture(IGFXTexture** t) override
    {
        *t = nullptr;
        return S_OK;
    }
    HRESULT GetVector(D3DXVECTOR4* v) override { return Copy(v, 16); }
    // One vector fills the storage exactly, so any count above 1 fails.
    HRESULT GetVectorArray(D3DXVECTOR4* v, uint32_t n) override { return Copy(v, 16ull * n); }
    HRESULT SetBool(BOOL v) override { return SetValue(&v, 4); }
    HRESULT SetBoolArray(const BOOL* v, uint32_t n) override { return SetValue(v, 4 * n); }
    HRESULT SetFloat(float v) override { return SetValue(&v, 4); }
    HRESULT SetFloatArray(const float* v, uint32_t n) override { return SetValue(v, 4 * n); }
    HRESULT SetInt(INT v) override { return SetValue(&v, 4); }
    HRESULT SetIntArray(const INT* v, uint32_t n) override { return SetValue(v, 4 * n); }
    HRESULT SetMatrix(const D3DXMATRIX*) override { return E_FAIL; }
    HRESULT SetMatrixArray(const D3DXMATRIX*, uint32_t) override { return E_FAIL; }
    HRESULT SetMatrixPointerArray(const D3DXMATRIX**, uint32_t) override { return E_FAIL; }
    HRESULT SetMatrixTranspose(const D3DXMATRIX*) override { return E_FAIL; }
    HRESULT SetMatrixTransposeArray(const D3DXMATRIX*, uint32_t) override { return E_FAIL; }
    HRESULT SetMatrixTransposePointerArray(const D3DXMATRIX**, uint32_t) override { return E_FAIL; }
    HRESULT SetString(const char* v) override
    {
        text = v ? v : "";
        return S_OK;
    }
    HRESULT SetTexture(IGFXTexture*) override { return S_OK; }
    HRESULT SetVector(const D3DXVECTOR4* v) override { return SetValue(v, 16); }
    HRESULT SetVectorArray(const D3DXVECTOR4* v, uint32_t n) override { return SetValue(v, 16 * n); }

    // Reads past the value's four words fail, as the effect refuses reads past a parameter.
    HRESULT Copy(void* out, uint64_t bytes)
    {
        if (!out || bytes > sizeof words) return E_FAIL;
        std::memcpy(out, words, static_cast<size_t>(bytes));
        return S_OK;
    }

    LONG refs = 1;
    GFXParameterDesc desc{};
    // Raw bytes from the input; the same bits are read as float, integer or bool depending on the
    // getter called.
    uint32_t words[4] = {};
    std::string text;
    // Owned here and reached through FakeEffect::GetAnnotation. Annotations have an empty list
    // themselves.
    std::vector<std::unique_ptr<FakeParameter>> annotations;
};

// An effect made only of parameters and their annotations, with no techniques. The parameter and
// annotation look-ups add a reference to what they return, so callers release it as they would
// with a real effect, while the unique_ptrs keep the actual ownership.
class FakeEffect : public IGFXEffect {
public:
    bool QueryInterface(REFIID, void**) override { return false; }
    LONG AddRef() override { return ++refs; }
    LONG Release() override { return --refs; }   // owned by the run
    LONG GetRefCount() override { return refs; }
    void ReleaseComponents() override {}
    HRESULT GetDesc(GFXEffectDesc* out) override
    {
        *out = GFXEffectDesc{};
        // Only the parameter count is filled in; the other fields stay zero, in keeping with the
        // technique look-ups that return null.
        out->parameters = static_cast<uint32_t>(parameters.size());
        return S_OK;
    }
    IGFXEffectParameter* GetAnnotation(IGFXEffectComponent* component, uint32_t index) override
    {
        // The component is matched by address against the top-level parameters, so an unknown
        // component, or an annotation passed as one, gives null, as does an index past the end.
        for (auto& p : parameters)
            if (p.get() == component && index < p->annotations.size()) {
                p->annotations[index]->AddRef();
                return p->annotations[index].get();
            }
        return nullptr;
    }
    IGFXEffectParameter* GetAnnotationByName(IGFXEffectComponent*, const char*) override { return nullptr; }
    IGFXEffectParameter* GetParameter(uint32_t index) override
    {
        if (index >= parameters.size()) return nullptr;
        parameters[index]->AddRef();
        return parameters[index].get();
    }
    IGFXEffectParameter* GetParameterByName(const char* name) override
    {
        // Names are compared without regard to case and the first match wins, so with duplicates
        // the later parameters are reachable by index only.
        for (auto& p : parameters)
            if (DXSASEqualNoCase(p->desc.name, name)) {
                p->AddRef();
                return p.get();
            }
        return nullptr;
    }
    HRESULT GetParameterDesc(IGFXEffectParameter* parameter, GFXParameterDesc* out) override
    {
        return parameter ? parameter->GetDesc(out) : E_FAIL;
    }
    IGFXEffectTechnique* GetTechnique(uint32_t) override { return nullptr; }
    IGFXEffectTechnique* GetTechniqueByName(const char*) override { return nullptr; }
    HRESULT FindNextTechnique(IGFXEffectTechnique*, IGFXEffectTechnique** out) override
    {
        *out = nullptr;
        return E_FAIL;
    }
    IGFXEffectTechnique* GetCurrentTechnique() override { return nullptr; }
    HRESULT GetTechniqueDesc(IGFXEffectTechnique*, GFXTechniqueDesc*) override { return E_FAIL; }
    HRESULT ValidateTechnique(IGFXEffectTechnique*) override { return E_FAIL; }
    HRESULT CommitChanges() override { return S_OK; }
    HRESULT OnLostDevice() override { return S_OK; }
    HRESULT OnResetDevice() override { return S_OK; }

    LONG refs = 1;
    std::vector<std::unique_ptr<FakeParameter>> parameters;
};

// Reads one record in the order the file header gives. On false the parameter may be half filled,
// so both callers discard it. The annotation count goes back raw, for the caller to limit.
bool ReadParameter(Reader& in, FakeParameter* p, uint8_t* annotations)
{
    uint8_t type = 0, columns = 0, rows = 0;
    std::string name, semantic;
    if (!in.Byte(&type) || !in.Byte(&columns) || !in.Byte(&rows) || !in.Byte(annotations) || !in.Text(&name) ||
        !in.Text(&semantic) || !in.Bytes(p->words, sizeof p->words) || !in.Text(&p->text))
        return false;
    // The remainders fold any byte into a small range, so 200 becomes type 200 % 12 = 8. Columns
    // and rows run from 0 to 5, which includes empty shapes and ones that claim more than the four
    // stored words, up to 5 x 5.
    p->desc.parameterType = type % 12;
    p->desc.columns = columns % 6;
    p->desc.rows = rows % 6;
    // Cuts the name to the fixed array and always terminates it; a zero byte inside the name ends
    // it early. Passing it through "%s" keeps percent signs in the input from acting as format
    // directives.
    std::snprintf(p->desc.name, sizeof p->desc.name, "%s", name.c_str());
    std::snprintf(p->desc.semantic, sizeof p->desc.semantic, "%s", semantic.c_str());
    return true;
}

// Callbacks for the user command registered below. They touch nothing, so a script that uses the
// command exercises only the engine's handling of it.
int32_t Update() { return 1; }
int32_t Execute(const char*, CEffectWrapper*, CDrawManagerNode*) { return 0; }

} // namespace

// Splits the input into a script and a list of parameters, then drives three paths over them:
// parsing and evaluating the script, the converters and annotation look-ups on each parameter, and
// an effect's own loading steps. All of it is released and collected before the next input, since
// the fake effect lives on this stack frame.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Reader in(data, size);
    const std::string script = in.UntilZero(4096);
    FakeEffect effect;
    // At most 16 parameters are taken, and a record that cannot be read in full ends the list.
    while (effect.parameters.size() < 16) {
        auto p = std::make_unique<FakeParameter>();
        uint8_t count = 0;
        if (!ReadParameter(in, p.get(), &count)) break;
        // Up to 7 annotations each: a count byte of 10 asks for 10 % 8 = 2. A cut-off annotation
        // ends this loop only, and the parameter keeps those already read.
        for (uint8_t i = 0; i < count % 8; ++i) {
            auto a = std::make_unique<FakeParameter>();
            uint8_t ignored = 0;
            if (!ReadParameter(in, a.get(), &ignored)) break;
            p->annotations.push_back(std::move(a));
        }
        // Set from the annotations really read, not from the count byte, so every index below it
        // is one GetAnnotation can answer.
        p->desc.annotations = static_cast<uint32_t>(p->annotations.size());
        effect.parameters.push_back(std::move(p));
    }

    auto* wrapper = new CEffectWrapper;
    wrapper->AddRef();
    // The wrapper is lent the address of a local object, which must be taken back before this
    // function returns.
    wrapper->SetLoadedEffect(&effect);
    CDXSASEngine* engine = CreateDXSASEngine();
    CDXSASScriptInterpreter* interpreter = CreateDXSASScriptInterpreter();
    // Registered before parsing, so that a script naming SetRenderMode can be resolved to it.
    engine->AddUserDefinedCommand("SetRenderMode", Update, Execute);

    // A null result means there is no script to walk and is an accepted outcome, not a failure.
    if (CDXSASScript* parsed = interpreter->ParseScript(engine, script.c_str(), wrapper, 0)) {
        for (uint32_t i = 0; i < parsed->GetCommandCount(); ++i) {
            CDXSASScriptCommand* command = parsed->PeekCommand(i);
            // The result is ignored on purpose: the choice is evaluated whether or not the update
            // succeeded, to cover both cases.
            command->Update();
            std::string choice;
            int32_t index = 0;
            command->EvaluateChoice(&index, &choice);
        }
        parsed->Release();
    }

    // Each name is looked up on each parameter as a string, a four-float vector and a scalar, so
    // annotations also meet readers that do not suit their type.
    static const char* const kNames[] = {"script", "uimin", "uimax", "viewportratio", "dimensions", "format",
                                         "resourcetype", "uiname", "scriptsavestate", "width"};
    for (auto& p : effect.parameters) {
        float v[4];
        GetFloatFromParam(&effect, p.get());
        GetIntegerFromParam(&effect, p.get());
        GetBoolFromParam(&effect, p.get());
        GetVector4FromParam(&effect, p.get(), v);
        GetStringFromParam(&effect, p.get());
        // Comes after the converters, so they see the value from the input rather than the 7.
        SetIntegerParam(&effect, p.get(), 7);
        for (const char* name : kNames) {
            std::string text;
            const float defaults[4] = {1, 2, 3, 4};
            float scalar = 0;
            FindAnnotationString(&effect, p.get(), name, &text);
            FindAnnotationValue(&effect, p.get(), name, v, defaults);
            FindAnnotationValue(&effect, p.get(), name, &scalar, 0.5f);
        }
        DXSASTypeCheck(GetDXSASSemanticFromString(p->desc.semantic), &p->desc);
    }
    // The effect's loading steps over the same parameters (textures need a device: none here).
    CDXSASEffect* dxsas = CreateDXSASEffect(wrapper);
    // The loading steps are called directly with the fake effect, parameters first and then the
    // script, so the script step runs on an effect that has already been through its parameters.
    dxsas->LoadParameters(&effect, engine);
    dxsas->LoadScript(&effect, engine);
    dxsas->SetUIParameterValue("", 3);
    dxsas->Release();

    interpreter->Release();
    engine->Release();
    // Takes the fake effect out before the wrapper's last reference here is dropped, so the
    // wrapper is not left pointing at a local object.
    wrapper->SetLoadedEffect(nullptr);
    wrapper->Release();
    // Everything made here goes before the fake effect: a release frees what it held for the
    // next collection, so collect until nothing more is freed.
    for (size_t before = GetDXSASObjectCount() + 1; GetDXSASObjectCount() < before;) {
        before = GetDXSASObjectCount();
        CDXSASCollectGarbage();
    }
    return 0;
}
