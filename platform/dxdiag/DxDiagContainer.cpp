// A container of the diagnostic tree.
#include "platform/dxdiag/DxDiagContainer.h"

#include "platform/win32/CodePage.h"

namespace bx::dxdiag {

// Builds and serves a tree whose nodes keep children and properties in insertion order and find
// them by linear search. Names and text come in as UTF-8 while building and are stored as UTF-16,
// the form callers query with. The setters go through PropFor, which finds or adds the slot, and
// GetProp later turns that slot into a VARIANT. A parent holds one reference to each child, and
// GetChildContainer adds another for its caller.
std::u16string Utf16(const std::string& utf8)
{
    if (utf8.empty()) return {};
    // The first call only measures and the second fills. The size is passed without a terminator,
    // so length does not count one either. A failed conversion gives an empty string.
    const int length = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    if (length <= 0) return {};
    std::u16string out(static_cast<size_t>(length), u'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), reinterpret_cast<LPWSTR>(out.data()),
                        length);
    return out;
}

DxDiagContainer::~DxDiagContainer()
{
    // Drops only the parent's reference; a child that a caller still holds outlives its parent.
    for (auto& child : children_) child.second->Release();
}

HRESULT DxDiagContainer::QueryInterface(REFIID id, void** out)
{
    if (!out) return E_POINTER;
    if (id == IID_IUnknown || id == IID_IDxDiagContainer) {
        AddRef();
        *out = static_cast<IDxDiagContainer*>(this);
        return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
}

ULONG DxDiagContainer::Release()
{
    const ULONG left = --refs_;
    if (left == 0) delete this;
    // The count is kept in a local because the object may be gone by now.
    return left;
}

HRESULT DxDiagContainer::CopyName(const std::u16string& from, char16_t* to, DWORD capacity)
{
    if (!to) return E_POINTER;
    // The terminator needs room too: a name of 3 characters requires a capacity of 4. Nothing is
    // written when it does not fit.
    if (from.size() + 1 > capacity) return E_INVALIDARG;
    from.copy(to, from.size());
    to[from.size()] = u'\0';
    return S_OK;
}

HRESULT DxDiagContainer::GetNumberOfChildContainers(DWORD* count)
{
    if (!count) return E_POINTER;
    *count = static_cast<DWORD>(children_.size());
    return S_OK;
}

HRESULT DxDiagContainer::EnumChildContainerNames(DWORD index, char16_t* name, DWORD capacity)
{
    if (index >= children_.size()) return E_INVALIDARG;
    return CopyName(children_[index].first, name, capacity);
}

HRESULT DxDiagContainer::GetChildContainer(const char16_t* name, IDxDiagContainer** out)
{
    if (!name || !out) return E_POINTER;
    *out = nullptr;
    const std::u16string path(name);
    const size_t dot = path.find(u'.');
    const std::u16string first = path.substr(0, dot);
    for (auto& child : children_) {
        if (child.first != first) continue;
        if (dot == std::u16string::npos) {
            child.second->AddRef();
            *out = child.second;
            return S_OK;
        }
        // The rest of the path goes to the child: "A.B.C" looks for "A" here and passes on "B.C".
        // The first child of that name decides, and later ones are not tried.
        return child.second->GetChildContainer(path.c_str() + dot + 1, out);
    }
    return E_INVALIDARG;
}

HRESULT DxDiagContainer::GetNumberOfProps(DWORD* count)
{
    if (!count) return E_POINTER;
    *count = static_cast<DWORD>(props_.size());
    return S_OK;
}

HRESULT DxDiagContainer::EnumPropNames(DWORD index, char16_t* name, DWORD capacity)
{
    if (index >= props_.size()) return E_INVALIDARG;
    return CopyName(props_[index].first, name, capacity);
}

HRESULT DxDiagContainer::GetProp(const char16_t* name, VARIANT* value)
{
    if (!name || !value) return E_POINTER;
    for (const auto& prop : props_) {
        if (prop.first != name) continue;
        // Frees a string left from an earlier call, so value must have been initialised; a random
        // vt could make this free a wild pointer. For an unknown name value is left untouched.
        VariantClear(value);
        value->vt = prop.second.type;
        switch (prop.second.type) {
        case VT_BSTR:
            value->bstrVal = SysAllocString(prop.second.text.c_str());
            if (!value->bstrVal) {
                // Leaves the caller an empty value that can still be cleared.
                value->vt = VT_EMPTY;
                return E_OUTOFMEMORY;
            }
            break;
        case VT_BOOL: value->boolVal = prop.second.number ? VARIANT_TRUE : VARIANT_FALSE; break;
        case VT_I4: value->lVal = static_cast<int32_t>(prop.second.number); break;
        default: value->ulVal = prop.second.number; break;
        }
        return S_OK;
    }
    return E_INVALIDARG;
}

DxDiagContainer* DxDiagContainer::AddChild(const std::string& name)
{
    auto* child = new DxDiagContainer();
    // The new child's initial reference becomes the parent's. Names are not checked for
    // duplicates: a second child of the same name can be listed by index, but lookups return the
    // first.
    children_.emplace_back(Utf16(name), child);
    return child;
}

DxDiagContainer* DxDiagContainer::FindChild(const std::string& name)
{
    const std::u16string wanted = Utf16(name);
    for (auto& child : children_)
        if (child.first == wanted) return child.second;
    return nullptr;
}

// The reference is good only until another property is added, since the vector may then move its
// elements.
DxDiagContainer::Prop& DxDiagContainer::PropFor(const std::string& name)
{
    const std::u16string key = Utf16(name);
    for (auto& prop : props_)
        if (prop.first == key) return prop.second;
    props_.emplace_back(key, Prop{VT_EMPTY, {}, 0});
    return props_.back().second;
}

void DxDiagContainer::SetText(const std::string& name, const std::string& utf8)
{
    Prop& prop = PropFor(name);
    prop.type = VT_BSTR;
    prop.text = Utf16(utf8);
}

void DxDiagContainer::SetU32(const std::string& name, uint32_t value)
{
    Prop& prop = PropFor(name);
    prop.type = VT_UI4;
    // Text from an earlier SetText may remain, but type decides which member GetProp reads.
    prop.number = value;
}

void DxDiagContainer::SetI32(const std::string& name, int32_t value)
{
    Prop& prop = PropFor(name);
    prop.type = VT_I4;
    // The bits are kept and GetProp casts them back: -1 is stored as 0xFFFFFFFF and read as -1.
    prop.number = static_cast<uint32_t>(value);
}

void DxDiagContainer::SetBool(const std::string& name, bool value)
{
    Prop& prop = PropFor(name);
    prop.type = VT_BOOL;
    prop.number = value ? 1 : 0;
}

} // namespace bx::dxdiag
