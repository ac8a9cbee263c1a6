// A Direct3D 9 vertex declaration behind the engine's input layout interface.
#pragma once

#include "engine/render/CGFXObject9.h"
#include "engine/render/IGFXInputLayout.h"

class CGFXInputLayout9 : public CGFXObject9<IGFXInputLayout, IGFXInputLayout9, IID_IGFXInputLayout9> {
public:
    CGFXInputLayout9() = default;
    ~CGFXInputLayout9() override { SafeRelease(m_declaration); }

    // Fill once: keeps the caller's element array and takes over the declaration's reference.
    void SetLayout(const GFXInputElement* elements, int32_t count, IDirect3DVertexDeclaration9* declaration)
    {
        m_elements = elements;
        m_count = count;
        m_declaration = declaration;
    }

    const GFXInputElement* GetElements() override { return m_elements; }
    int32_t GetElementCount() override { return m_count; }
    IDirect3DVertexDeclaration9* GetNativeDeclaration() override
    {
        if (m_declaration) m_declaration->AddRef();
        return m_declaration;
    }

private:
    const GFXInputElement* m_elements = nullptr;   // the creator's array
    int32_t m_count = 0;
    IDirect3DVertexDeclaration9* m_declaration = nullptr;
};
