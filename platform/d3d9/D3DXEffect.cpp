// Effect creation (D3DXCreateEffectFromFileA, D3DXCreateEffect), the effect object's lifetime,
// handles and reflection: descriptions, parameters, techniques, passes and annotations.
#include "platform/d3d9/D3DXEffectImpl.h"

#include "platform/d3d9/EffectCache.h"
#include "platform/d3d9/EffectLog.h"
#include "platform/d3d9/EffectParser.h"
#include "platform/d3d9/EffectPreprocessor.h"

#include <cstring>

namespace bxfx {

// Builds effects from source text and answers queries about their contents. Both creation
// functions go through createEffect, which preprocesses, parses and compiles in that order and
// hands out the effect only when all three succeed. The effect owns the parsed EffectSource, and
// its constructor records the address of each parameter, technique and pass in handles_. Those
// addresses are the handles given to callers, so the nodes must not move or be replaced while the
// effect lives. Parameters and techniques can also be named by text where a handle is expected;
// passes cannot.
D3DXEffectImpl::D3DXEffectImpl(IDirect3DDevice9* device, std::unique_ptr<EffectSource> source, std::string fileName,
                               DWORD flags)
    : device_(device), src_(std::move(source)), fileName_(std::move(fileName)), flags_(flags)
{
    if (device_)
        device_->AddRef();
    for (auto& p : src_->parameters)
        registerHandles(*p);
    for (auto& t : src_->techniques) {
        handles_[t.get()] = HandleKind::Technique;
        for (auto& a : t->annotations)
            registerHandles(*a);
        for (auto& p : t->passes) {
            handles_[p.get()] = HandleKind::Pass;
            for (auto& a : p->annotations)
                registerHandles(*a);
        }
        runtime_.emplace_back(t->passes.size());
    }
    samplers_.resize(src_->parameters.size());
}

// Gives back the references still held: textures in parameters, then objects in saved_, and the
// device last, once nothing here needs it.
D3DXEffectImpl::~D3DXEffectImpl()
{
    releaseShaders();
    for (auto& p : src_->parameters) {
        // Only a texture parameter, or an array whose first element is a texture, has its object
        // slots treated as COM pointers. Slots of other types must not reach the cast below.
        if (!p->isTexture() && !(p->elements > 0 && !p->elementList.empty() && p->elementList[0]->isTexture()))
            continue;
        for (void*& o : p->objects) {
            if (o)
                static_cast<IDirect3DBaseTexture9*>(o)->Release();
            o = nullptr;
        }
    }
    for (Saved& s : saved_)
        if (s.object)
            s.object->Release();
    if (device_)
        device_->Release();
}

// Recurses through struct members, array elements and annotations, so a nested parameter is as
// valid a handle as a top-level one. A node added after construction would need registering too,
// or its address would be taken for a name.
void D3DXEffectImpl::registerHandles(EffectParameter& p)
{
    handles_[&p] = HandleKind::Parameter;
    for (auto& m : p.members)
        registerHandles(*m);
    for (auto& e : p.elementList)
        registerHandles(*e);
    for (auto& a : p.annotations)
        registerHandles(*a);
}

HRESULT D3DXEffectImpl::QueryInterface(REFIID riid, void** ppv)
{
    if (!ppv)
        return E_POINTER;
    if (riid == IID_IUnknown || riid == IID_ID3DXEffect) {
        *ppv = static_cast<ID3DXEffect*>(this);
        AddRef();
        return S_OK;
    }
    *ppv = nullptr;
    return E_NOINTERFACE;
}

ULONG D3DXEffectImpl::AddRef()
{
    return ++refs_;
}

ULONG D3DXEffectImpl::Release()
{
    // The count is copied first because the object, and refs_ with it, is gone after the delete.
    ULONG n = --refs_;
    if (n == 0)
        delete this;
    return n;
}

// ---- handles -------------------------------------------------------------------------------

namespace {

// Resolves "a.b[2].c" among a list of parameters.
EffectParameter* byPath(const ParameterList& top, const char* path)
{
    const ParameterList* list = &top;
    EffectParameter* at = nullptr;
    std::string s(path);
    size_t i = 0;
    while (i < s.size()) {
        // One round takes one name and the subscripts after it. For "a.b[2].c", round one finds
        // "a" and moves to its members, round two finds "b" and steps to element 2, and round
        // three finds "c" among that element's members.
        size_t end = s.find_first_of(".[", i);
        std::string name = s.substr(i, end == std::string::npos ? std::string::npos : end - i);
        at = nullptr;
        for (const auto& p : *list)
            if (p->name == name) {
                at = p.get();
                break;
            }
        if (!at)
            return nullptr;
        i = end == std::string::npos ? s.size() : end;
        // A loop, so that consecutive subscripts descend one elementList each.
        while (i < s.size() && s[i] == '[') {
            size_t close = s.find(']', i);
            if (close == std::string::npos)
                return nullptr;
            char* stop = nullptr;
            unsigned long n = std::strtoul(s.c_str() + i + 1, &stop, 10);
            // The number must end right at the bracket: "[2x]" stops at the x and fails. An index
            // beyond the elements fails as well, so the access below stays in range.
            if (stop != s.c_str() + close || n >= at->elementList.size())
                return nullptr;
            at = at->elementList[n].get();
            i = close + 1;
        }
        if (i < s.size()) {
            // After a subscript only a dot may follow; "b[2]c" is refused.
            if (s[i] != '.')
                return nullptr;
            ++i;
            list = &at->members;
        }
    }
    return at;
}

} // namespace

// A D3DXHANDLE is either an address handed out earlier or a text path. The address table is asked
// first, because reading a node's address as a string would be wrong; a registered handle of
// another kind gives null and is never tried as a path.
EffectParameter* D3DXEffectImpl::parameter(D3DXHANDLE h) const
{
    if (!h)
        return nullptr;
    auto it = handles_.find(h);
    if (it != handles_.end())
        return it->second == HandleKind::Parameter ? static_cast<EffectParameter*>(const_cast<void*>(it->first))
                                                   : nullptr;
    return byPath(src_->parameters, h);
}

// Same order as parameter(): registered address first, then an exact, case-sensitive name. The
// first technique of that name wins.
EffectTechnique* D3DXEffectImpl::technique(D3DXHANDLE h) const
{
    if (!h)
        return nullptr;
    auto it = handles_.find(h);
    if (it != handles_.end())
        return it->second == HandleKind::Technique ? static_cast<EffectTechnique*>(const_cast<void*>(it->first))
                                                   : nullptr;
    for (const auto& t : src_->techniques)
        if (t->name == h)
            return t.get();
    return nullptr;
}

// Only a registered address works here. A pass name means nothing without its technique, so names
// go through GetPassByName.
EffectPass* D3DXEffectImpl::pass(D3DXHANDLE h) const
{
    auto it = h ? handles_.find(h) : handles_.end();
    if (it == handles_.end() || it->second != HandleKind::Pass)
        return nullptr;
    return static_cast<EffectPass*>(const_cast<void*>(it->first));
}

// The position in source order, which is also the order in which the constructor filled runtime_.
// Gives -1 for a pointer that is not one of this effect's techniques.
int D3DXEffectImpl::techniqueIndex(const EffectTechnique* t) const
{
    for (size_t i = 0; i < src_->techniques.size(); ++i)
        if (src_->techniques[i].get() == t)
            return static_cast<int>(i);
    return -1;
}

// ---- reflection ----------------------------------------------------------------------------

HRESULT D3DXEffectImpl::GetDesc(D3DXEFFECT_DESC* pDesc)
{
    if (!pDesc)
        return kInvalidCall;
    pDesc->Creator = "Ballotrix effect compiler (glslang, SPIRV-Cross)";
    pDesc->Parameters = static_cast<UINT>(src_->parameters.size());
    pDesc->Techniques = static_cast<UINT>(src_->techniques.size());
    pDesc->Functions = static_cast<UINT>(src_->functions.size());
    return S_OK;
}

HRESULT D3DXEffectImpl::GetParameterDesc(D3DXHANDLE h, D3DXPARAMETER_DESC* pDesc)
{
    EffectParameter* p = parameter(h);
    if (!p || !pDesc)
        return kInvalidCall;
    // The text pointers refer to strings inside the parsed source, not to copies, so they hold
    // only while the effect is alive.
    pDesc->Name = p->name.c_str();
    pDesc->Semantic = p->semantic.empty() ? nullptr : p->semantic.c_str();
    pDesc->Class = p->cls;
    pDesc->Type = p->type;
    pDesc->Rows = p->rows;
    pDesc->Columns = p->columns;
    pDesc->Elements = p->elements;
    pDesc->Annotations = static_cast<UINT>(p->annotations.size());
    UINT members = static_cast<UINT>(p->members.size());
    // An array of structs may have no members of its own; the count then comes from its first
    // element, as all elements share one type.
    if (members == 0 && !p->elementList.empty())
        members = static_cast<UINT>(p->elementList[0]->members.size());
    pDesc->StructMembers = members;
    pDesc->Flags = p->flags;
    pDesc->Bytes = p->bytes;
    return S_OK;
}

HRESULT D3DXEffectImpl::GetTechniqueDesc(D3DXHANDLE h, D3DXTECHNIQUE_DESC* pDesc)
{
    EffectTechnique* t = technique(h);
    if (!t || !pDesc)
        return kInvalidCall;
    // A technique without a name reports null rather than an empty string; passes do the same.
    pDesc->Name = t->name.empty() ? nullptr : t->name.c_str();
    pDesc->Passes = static_cast<UINT>(t->passes.size());
    pDesc->Annotations = static_cast<UINT>(t->annotations.size());
    return S_OK;
}

HRESULT D3DXEffectImpl::GetPassDesc(D3DXHANDLE h, D3DXPASS_DESC* pDesc)
{
    EffectPass* p = pass(h);
    if (!p || !pDesc)
        return kInvalidCall;
    pDesc->Name = p->name.empty() ? nullptr : p->name.c_str();
    pDesc->Annotations = static_cast<UINT>(p->annotations.size());
    // Shader code is not exposed through the description, so both pointers are null for each pass.
    pDesc->pVertexShaderFunction = nullptr;
    pDesc->pPixelShaderFunction = nullptr;
    return S_OK;
}

// A null handle indexes the top-level parameters. Otherwise an array is indexed by element and
// anything else by struct member; elements take precedence when there are any. An index past the
// end gives null.
D3DXHANDLE D3DXEffectImpl::GetParameter(D3DXHANDLE h, UINT Index)
{
    if (!h)
        return Index < src_->parameters.size() ? handleOf(src_->parameters[Index].get()) : nullptr;
    EffectParameter* p = parameter(h);
    if (!p)
        return nullptr;
    if (!p->elementList.empty())
        return Index < p->elementList.size() ? handleOf(p->elementList[Index].get()) : nullptr;
    return Index < p->members.size() ? handleOf(p->members[Index].get()) : nullptr;
}

// The name may be a full path. With a handle it is resolved from that parameter's members, so
// "b[2].c" under the handle of "a" finds the same node as "a.b[2].c" with none.
D3DXHANDLE D3DXEffectImpl::GetParameterByName(D3DXHANDLE h, LPCSTR pName)
{
    if (!pName)
        return nullptr;
    if (!h)
        return handleOf(byPath(src_->parameters, pName));
    EffectParameter* p = parameter(h);
    return p ? handleOf(byPath(p->members, pName)) : nullptr;
}

// Searches a single level, either the top-level parameters or the direct members of h, and ignores
// case. Nested semantics are not found from the top, and the first match wins.
D3DXHANDLE D3DXEffectImpl::GetParameterBySemantic(D3DXHANDLE h, LPCSTR pSemantic)
{
    if (!pSemantic)
        return nullptr;
    const ParameterList* list = &src_->parameters;
    if (h) {
        EffectParameter* p = parameter(h);
        if (!p)
            return nullptr;
        list = &p->members;
    }
    for (const auto& p : *list)
        if (equalsNoCase(p->semantic, pSemantic))
            return handleOf(p.get());
    return nullptr;
}

D3DXHANDLE D3DXEffectImpl::GetParameterElement(D3DXHANDLE h, UINT ElementIndex)
{
    EffectParameter* p = parameter(h);
    if (!p || ElementIndex >= p->elementList.size())
        return nullptr;
    return handleOf(p->elementList[ElementIndex].get());
}

D3DXHANDLE D3DXEffectImpl::GetTechnique(UINT Index)
{
    return Index < src_->techniques.size() ? handleOf(src_->techniques[Index].get()) : nullptr;
}

D3DXHANDLE D3DXEffectImpl::GetTechniqueByName(LPCSTR pName)
{
    if (!pName)
        return nullptr;
    for (const auto& t : src_->techniques)
        if (t->name == pName)
            return handleOf(t.get());
    return nullptr;
}

D3DXHANDLE D3DXEffectImpl::GetPass(D3DXHANDLE hTechnique, UINT Index)
{
    // A technique name is accepted as well as a handle. A null handle resolves to no technique, so
    // the result is null.
    EffectTechnique* t = technique(hTechnique);
    if (!t || Index >= t->passes.size())
        return nullptr;
    return handleOf(t->passes[Index].get());
}

D3DXHANDLE D3DXEffectImpl::GetPassByName(D3DXHANDLE hTechnique, LPCSTR pName)
{
    EffectTechnique* t = technique(hTechnique);
    if (!t || !pName)
        return nullptr;
    for (const auto& p : t->passes)
        if (p->name == pName)
            return handleOf(p.get());
    return nullptr;
}

namespace {

// The stored kind is the only record of what an untyped handle points to, so it decides the cast.
// A new HandleKind needs its own case here, or its annotations will appear not to exist.
const ParameterList* annotationsOf(const void* object, HandleKind kind)
{
    switch (kind) {
    case HandleKind::Parameter:
        return &static_cast<const EffectParameter*>(object)->annotations;
    case HandleKind::Technique:
        return &static_cast<const EffectTechnique*>(object)->annotations;
    case HandleKind::Pass:
        return &static_cast<const EffectPass*>(object)->annotations;
    }
    return nullptr;
}

} // namespace

D3DXHANDLE D3DXEffectImpl::GetAnnotation(D3DXHANDLE hObject, UINT Index)
{
    if (!hObject)
        return nullptr;
    const ParameterList* list = nullptr;
    auto it = handles_.find(hObject);
    // A registered handle goes straight to its own annotations. Text is tried as a parameter path
    // before a technique name, so where both share a name the parameter's annotations are used.
    if (it != handles_.end())
        list = annotationsOf(it->first, it->second);
    else if (EffectParameter* p = parameter(hObject))
        list = &p->annotations;
    else if (EffectTechnique* t = technique(hObject))
        list = &t->annotations;
    if (!list || Index >= list->size())
        return nullptr;
    return handleOf((*list)[Index].get());
}

D3DXHANDLE D3DXEffectImpl::GetAnnotationByName(D3DXHANDLE hObject, LPCSTR pName)
{
    if (!hObject || !pName)
        return nullptr;
    const ParameterList* list = nullptr;
    auto it = handles_.find(hObject);
    if (it != handles_.end())
        list = annotationsOf(it->first, it->second);
    else if (EffectParameter* p = parameter(hObject))
        list = &p->annotations;
    else if (EffectTechnique* t = technique(hObject))
        list = &t->annotations;
    if (!list)
        return nullptr;
    // The exact spelling is searched through the whole list before case is ignored. With "scale"
    // and "Scale" both present, asking for "Scale" finds the second, although the first would also
    // match without case.
    for (const auto& a : *list)
        if (a->name == pName)
            return handleOf(a.get());
    for (const auto& a : *list)
        if (equalsNoCase(a->name, pName))
            return handleOf(a.get());
    return nullptr;
}

} // namespace bxfx

// ---- creation ------------------------------------------------------------------------------

namespace {

// Empty text leaves the caller's pointer null, so a non-null buffer means there is something to
// read. If the buffer cannot be allocated the text is dropped and the caller's own result code
// stands.
void fillErrors(const std::string& text, LPD3DXBUFFER* out)
{
    if (!out)
        return;
    *out = nullptr;
    if (text.empty())
        return;
    // One extra byte carries the terminating zero, so callers can treat the buffer as a C string:
    // "abc" takes 4 bytes.
    if (SUCCEEDED(D3DXCreateBuffer(static_cast<DWORD>(text.size() + 1), out)) && *out)
        std::memcpy((*out)->GetBufferPointer(), text.c_str(), text.size() + 1);
}

// Expects ppEffect to be non-null and already cleared by the caller, as it is written only on
// success. Each failing stage reports the text gathered in errors and returns kInvalidData.
HRESULT createEffect(LPDIRECT3DDEVICE9 device, const std::string& text, const std::string& fileName,
                     const std::string& folder, const D3DXMACRO* defines, LPD3DXINCLUDE include, DWORD flags,
                     LPD3DXEFFECTPOOL pool, LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppErrors)
{
    std::string errors;
    std::string pre;
    if (!bxfx::preprocessEffect(text, fileName, defines, include, folder, pre, errors)) {
        fillErrors(errors, ppErrors);
        return bxfx::kInvalidData;
    }
    auto source = std::make_unique<bxfx::EffectSource>();
    if (!bxfx::parseEffect(pre, fileName, *source, errors)) {
        fillErrors(errors, ppErrors);
        return bxfx::kInvalidData;
    }
    // From here the effect owns the parsed source, and source itself is empty.
    auto* effect = new bxfx::D3DXEffectImpl(device, std::move(source), fileName, flags);
    if (!effect->compileAll(errors)) {
        effect->Release();
        fillErrors(errors, ppErrors);
        return bxfx::kInvalidData;
    }
    (void)pool;
    // The same string that holds errors on failure may hold text after a successful compile, so a
    // non-null error buffer does not mean that creation failed.
    fillErrors(errors, ppErrors);  // warnings, if any
    *ppEffect = effect;
    return S_OK;
}

} // namespace

HRESULT D3DXCreateEffectFromFileA(LPDIRECT3DDEVICE9 pDevice, LPCSTR pSrcFile, const D3DXMACRO* pDefines,
                                  LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool,
                                  LPD3DXEFFECT* ppEffect, LPD3DXBUFFER* ppCompilationErrors)
{
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    // Effect pools are refused here, which is why createEffect has no use for its pool argument.
    // The error pointer is cleared before this check, so it is null even when the arguments are
    // rejected.
    if (!pDevice || !pSrcFile || !ppEffect || pPool)
        return bxfx::kInvalidCall;
    *ppEffect = nullptr;
    std::string name(pSrcFile);
    // Paths may come with backslashes; turning them round first lets the folder be found by
    // looking for '/' alone.
    for (char& c : name)
        if (c == '\\')
            c = '/';
    std::string text;
    if (!bxfx::readFileResolved(name, text)) {
        fillErrors(name + ": error: cannot open the effect file\n", ppCompilationErrors);
        return E_FAIL;
    }
    size_t slash = name.find_last_of('/');
    // The folder keeps its trailing slash, so a file name can be appended directly: "fx/a.fx"
    // gives "fx/", and "a.fx" gives an empty folder.
    std::string folder = slash == std::string::npos ? std::string() : name.substr(0, slash + 1);
    return createEffect(pDevice, text, name, folder, pDefines, pInclude, Flags, pPool, ppEffect, ppCompilationErrors);
}

HRESULT D3DXCreateEffect(LPDIRECT3DDEVICE9 pDevice, LPCVOID pSrcData, UINT SrcDataLen, const D3DXMACRO* pDefines,
                         LPD3DXINCLUDE pInclude, DWORD Flags, LPD3DXEFFECTPOOL pPool, LPD3DXEFFECT* ppEffect,
                         LPD3DXBUFFER* ppCompilationErrors)
{
    if (ppCompilationErrors)
        *ppCompilationErrors = nullptr;
    if (!pDevice || !pSrcData || !ppEffect || pPool)
        return bxfx::kInvalidCall;
    *ppEffect = nullptr;
    // Copied by length, so the caller's data needs no terminating zero.
    std::string text(static_cast<const char*>(pSrcData), SrcDataLen);
    // Source from memory has no path: "memory" takes the place of the file name, and the folder is
    // empty.
    return createEffect(pDevice, text, "memory", "", pDefines, pInclude, Flags, pPool, ppEffect, ppCompilationErrors);
}

void D3DXEffectSetShaderCacheFolder(LPCSTR folder)
{
    bxfx::setShaderCacheFolder(folder ? folder : "");
}

void D3DXEffectSetLogCallback(void (*callback)(const char* line))
{
    bxfx::setEffectLogCallback(callback);
}
