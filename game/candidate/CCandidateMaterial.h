// One named colour or texture of the candidate catalogue; also the value of a configuration's
// material slot.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CDataDefObject.h"

class CTextureWrapper;

class CCandidateMaterial : public CDataDefObject {
public:
    enum Kind : int32_t { kUnset = -1, kColor = 0, kTexture = 1 };

    CCandidateMaterial() = default;
    ~CCandidateMaterial() override;

    CDataDefObject* FindChild(const char*, const char*) override { return nullptr; }
    int AddChild(CDataDefObject*) override { return 0; }
    // "A", "R", "G", "B" (one channel each, low 8 bits) and "Texture"; anything else ignored.
    bool SetElement(const char* name, const char* value) override;
    bool FinishLoading() override { return true; }
    HRESULT Save(const char*) override { return E_NOTIMPL; }

    // Kind 0 with the value; the texture is dropped.
    void SetColor(uint32_t argb);
    // Kind 1 holding the texture (a reference of its own; null allowed), path = its resource
    // name, colour 0.
    void SetTexture(CTextureWrapper* texture);
    // Kind 1 with the path; the texture is requested from the resource manager (created when
    // missing, a warning logged for a missing file).
    void SetTexturePath(const char* path);
    // One 8-bit channel (shift 24 alpha, 16 red, 8 green, 0 blue); the material becomes a colour.
    void SetChannel(int shift, const char* value);

    int32_t GetKind() const { return m_kind; }
    uint32_t GetColor() const { return m_color; }
    CTextureWrapper* GetTexture() const;          // an added reference, or null
    const std::string& GetTexturePath() const { return m_texturePath; }

    // Value copy of kind, colour, texture (its own reference) and path; the identity stays.
    void CopyValueFrom(const CCandidateMaterial& other);
    // Back to unset, the texture released.
    void Reset();

    CCandidateMaterial(const CCandidateMaterial&) = delete;
    CCandidateMaterial& operator=(const CCandidateMaterial&) = delete;

private:
    void DropTexture();

    int32_t m_kind = kUnset;
    uint32_t m_color = 0;
    CTextureWrapper* m_texture = nullptr;   // one reference
    std::string m_texturePath;
};
