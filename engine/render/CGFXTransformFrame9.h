// A frame of a model's transform tree; its embedded native record keeps the links of the
// engine objects so that native frame utilities walk the same tree.
#pragma once

#include <string>

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXTransformFrame.h"

class CGFXTransformFrame9 : public CGFXObject9<IGFXTransformFrame, IGFXTransformFrame9, IID_IGFXTransformFrame9> {
public:
    CGFXTransformFrame9();
    ~CGFXTransformFrame9() override;

    IGFXTransformFrame* GetFirstChild(bool addRef) override;
    IGFXTransformFrame* GetSibling(bool addRef) override;
    void SetFirstChild(IGFXTransformFrame* frame) override;
    void SetSibling(IGFXTransformFrame* frame) override;
    void AddChild(IGFXTransformFrame* frame) override;
    void AddSibling(IGFXTransformFrame* frame) override;
    void SetMeshContainer(IGFXMeshContainer* container) override;
    IGFXMeshContainer* GetMeshContainer() override;
    HRESULT SetName(const char* name) override;
    const char* GetName() override { return m_native.Name; }
    void SetTransform(const D3DXMATRIX* matrix) override;
    void GetTransform(D3DXMATRIX* out) override;
    void GetCombinedTransform(D3DXMATRIX* out) override;
    D3DXMATRIX* GetCombinedTransformPointer() override { return &m_combined; }
    void GetAuxiliaryTransform(D3DXMATRIX* out) override;
    void UpdateTransforms(const D3DXMATRIX* parent) override;
    void Dump(const char* prefix) override;
    IGFXTransformFrame* DeepClone() override;
    IGFXTransformFrame* FindFrame(const char* name) override;
    bool ContainsFrame(IGFXTransformFrame* frame) override;
    void RemoveFrame(IGFXTransformFrame* frame) override;

    D3DXFRAME* GetNativeFrame() override { return &m_native; }

private:
    // The native record of an engine frame or container (null for null).
    static D3DXFRAME* NativeOf(IGFXTransformFrame* frame);

    D3DXFRAME m_native{};                  // Name points into m_name; links follow the engine links
    std::string m_name;
    bool m_named = false;
    D3DXMATRIX m_combined;
    D3DXMATRIX m_auxiliary;
    IGFXTransformFrame* m_firstChild = nullptr;   // one reference each
    IGFXTransformFrame* m_sibling = nullptr;
    IGFXMeshContainer* m_container = nullptr;
};
