// One container of the diagnostic tree: named child containers and named properties, both in
// the order they were added.
#pragma once

#include <atomic>
#include <string>
#include <utility>
#include <vector>

#include "platform/dxdiag/DxDiag.h"

namespace bx::dxdiag {

class DxDiagContainer final : public IDxDiagContainer {
public:
    DxDiagContainer() = default;

    HRESULT QueryInterface(REFIID id, void** out) override;
    ULONG AddRef() override { return ++refs_; }
    ULONG Release() override;

    HRESULT GetNumberOfChildContainers(DWORD* count) override;
    HRESULT EnumChildContainerNames(DWORD index, char16_t* name, DWORD capacity) override;
    HRESULT GetChildContainer(const char16_t* name, IDxDiagContainer** out) override;
    HRESULT GetNumberOfProps(DWORD* count) override;
    HRESULT EnumPropNames(DWORD index, char16_t* name, DWORD capacity) override;
    HRESULT GetProp(const char16_t* name, VARIANT* value) override;

    // Building the tree. A child is owned by its parent; the pointer stays valid with it.
    DxDiagContainer* AddChild(const std::string& name);
    DxDiagContainer* FindChild(const std::string& name);
    // Setting a property again replaces its value (and type).
    void SetText(const std::string& name, const std::string& utf8);
    void SetU32(const std::string& name, uint32_t value);
    void SetI32(const std::string& name, int32_t value);
    void SetBool(const std::string& name, bool value);

private:
    ~DxDiagContainer() override;
    struct Prop {
        uint16_t type;
        std::u16string text;
        uint32_t number;
    };
    Prop& PropFor(const std::string& name);
    static HRESULT CopyName(const std::u16string& from, char16_t* to, DWORD capacity);

    std::atomic<ULONG> refs_{1};
    std::vector<std::pair<std::u16string, DxDiagContainer*>> children_;   // one reference each
    std::vector<std::pair<std::u16string, Prop>> props_;
};

std::u16string Utf16(const std::string& utf8);

} // namespace bx::dxdiag
