// The picture of one visual state of a window with its drawing parameters (tint, rectangle,
// borders, style, angle), and the quad strip built from them: stretched, framed, tiled,
// cropped, mirrored or rotated.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "platform/win32/WinTypes.h"

class CTextureWrapper;
class CVertexBufferWrapper;
class CIndexBufferWrapper;
struct TextureTileVertex;

namespace TextureStyle {
constexpr uint32_t Single = 0x1;       // the picture stretched over the rectangle
constexpr uint32_t Framed = 0x2;       // borders keep their size, the middle stretches
constexpr uint32_t Tiled = 0x4;        // borders keep their size, the middle repeats
constexpr uint32_t Rotated = 0x8;      // set by Build from the angle
constexpr uint32_t Mirrored = 0x10;    // left and right texture coordinates of each cell exchanged
constexpr uint32_t CropX = 0x20;       // a narrower rectangle cuts the picture instead of squeezing it
constexpr uint32_t CropY = 0x40;
}   // namespace TextureStyle

class CTextureStateData : public CCoreRefCount {
public:
    // One cell of the geometry along one axis: screen positions and texture coordinates.
    struct Span {
        float p0, p1, t0, t1;
    };

    CTextureStateData();
    ~CTextureStateData() override;

    void Reset();   // texture released; white; rectangle, insets, style and angle zero
    // The name is base + "_" + the object's own number, so that no two objects share buffers.
    void SetName(const char* base);
    const std::string& GetName() const { return m_name; }
    uint32_t GetNumber() const { return m_number; }
    void SetStateNumber(uint32_t state) { m_state = state; }
    uint32_t GetStateNumber() const { return m_state; }

    // 0 without change for an empty name or the current one (without regard to case); else the
    // picture from the pack (non-empty pack name) or as a loose file: 0, or E_FAIL.
    HRESULT LoadTexture(const char* fileName, const char* packName);
    // A reference kept (null drops the picture); the name becomes the texture's.
    HRESULT SetTexture(CTextureWrapper* texture);
    CTextureWrapper* GetTexture();   // a reference added, or null
    bool HasTextureName(const char* name) const;
    const std::string& GetTextureName() const { return m_textureName; }

    // Components 0 to 1.
    void SetColor(float red, float green, float blue, float alpha);
    void SetColorRGB(float red, float green, float blue);   // alpha kept
    uint32_t GetColorARGB() const;

    // Builds the strip for the rectangle into the two slots (old buffers there released, new
    // ones with one reference each) and returns its primitive count; 0 without a texture, the
    // slots left alone. insets: left, top, right, bottom border widths, or null.
    int32_t Build(const RECT& rect, const int32_t* insets, float angle, uint32_t style, CVertexBufferWrapper** vertices,
                  CIndexBufferWrapper** indices);
    // The geometry Build would make, on the CPU: vertices and 16-bit strip indices; the count.
    int32_t MakeGeometry(std::vector<TextureTileVertex>* vertices, std::vector<uint16_t>* indices);
    // The spans of both axes for the current rectangle, insets and style; false for a style it
    // cannot draw (the debug message written).
    bool CalcCoordinates(std::vector<Span>* xs, std::vector<Span>* ys);

    uint32_t GetStyle() const { return m_style; }
    const RECT& GetRect() const { return m_rect; }
    const int32_t* GetInsets() const { return m_insets; }
    float GetAngle() const { return m_angle; }
    // The resource key of the buffers of the last Build.
    const std::string& GetBufferKey() const { return m_key; }

private:
    CTextureWrapper* m_texture = nullptr;   // one reference
    float m_color[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    RECT m_rect{0, 0, 0, 0};
    int32_t m_insets[4] = {0, 0, 0, 0};
    uint32_t m_style = 0;
    float m_angle = 0.0f;
    std::string m_name;
    std::string m_textureName;
    uint32_t m_number;
    uint32_t m_state = 0;
    std::string m_key;
};
