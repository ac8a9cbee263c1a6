// The texture data of one visual state of a window (declared here for the texture painter;
// the window toolkit builds it): its image, tint and the tiles built from them.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/win32/WinTypes.h"

class CTextureWrapper;
class CVertexBufferWrapper;
class CIndexBufferWrapper;

class CTextureStateData : public CCoreRefCount {
public:
    CTextureStateData();
    ~CTextureStateData() override;

    void SetKey(const char* key);
    void SetStateNumber(uint32_t state) { m_state = state; }
    uint32_t GetStateNumber() const { return m_state; }
    // Components 0 to 1.
    void SetColour(float red, float green, float blue, float alpha);
    void SetRGB(float red, float green, float blue);   // alpha kept
    uint32_t GetColour() const;                         // packed ARGB
    // Loads the image through the resource manager (a pack member when pack is not empty).
    HRESULT SetImage(const char* name, const char* pack);
    bool IsImageName(const char* name) const;           // without regard to case
    HRESULT SetTextureWrapper(CTextureWrapper* texture);
    CTextureWrapper* GetTextureWrapper();               // a reference added, or null
    // Tiles covering rect with the image: (re)creates the buffers in the out places and
    // returns the tile count. layout: the first four image-layout values, or null for defaults.
    int32_t Build(const RECT& rect, const int32_t* layout, float rotation, int32_t tileMode,
                  CVertexBufferWrapper** vertices, CIndexBufferWrapper** indices);

private:
    std::string m_key;
    std::string m_image;
    uint32_t m_state = 0;
    float m_colour[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    CTextureWrapper* m_texture = nullptr;   // one reference
};
