// The scene node of one visible window: the window's picture as one indexed quad strip drawn in
// screen coordinates through the draw manager's screen-space effect, and the window's text.
#pragma once

#include <cstdint>
#include <string>

#include "engine/scene/CSceneNode.h"
#include "platform/win32/WinTypes.h"

class CTextureWrapper;
class CVertexBufferWrapper;
class CIndexBufferWrapper;
class CSpriteWrapper;
class CDrawManager;

// Built on the main thread, drawn by the draw manager (on the render thread when rendering is
// threaded): its reference count is thread-safe and everything it holds is reference counted.
// A window makes a new node whenever it changed, so a node is filled once, before the draw tree
// that holds it is handed to the draw manager, and read only afterwards.
class CMWinNode : public CSceneNode {
public:
    CMWinNode();
    ~CMWinNode() override;

    // Window nodes draw in screen coordinates: no transform to push.
    HRESULT PushTransform(CScene*) override { return S_OK; }
    HRESULT PopTransform(CScene*) override { return S_OK; }
    // The picture (when its buffers exist with vertices and a count is set), then the text; the
    // picture's draw result. Nothing at all while the screen-space effect is not ready.
    HRESULT Render(CScene* scene) override;
    // E_FAIL without text, font or text sprite.
    virtual HRESULT DrawText();
    virtual void ReleaseQuad();
    virtual void DropDrawRootReference();
    virtual void RetakeDrawRootReference();

    // A null rectangle keeps the text rectangle.
    void SetDrawState(const char* fontName, const RECT* rect, uint32_t textFormat, uint32_t textColor,
                      int32_t shadowOffsetY, uint32_t shadowColor, int32_t outline, int32_t shadowOffsetX,
                      int32_t underline, int32_t underlineOffset, int32_t ellipsis);
    void SetText(const char* text) { m_text = text ? text : ""; }
    // Each setter keeps a reference to the new object and releases the old one.
    void SetDrawRoot(CSpriteWrapper* root);
    void SetQuad(CVertexBufferWrapper* vertices, CIndexBufferWrapper* indices);
    void SetQuadTexture(CTextureWrapper* texture);
    void SetPrimitiveCount(int32_t count) { m_primitiveCount = count; }

    const std::string& GetText() const { return m_text; }
    const std::string& GetFontName() const { return m_fontName; }
    const RECT& GetTextRect() const { return m_textRect; }
    uint32_t GetTextFormat() const { return m_textFormat; }
    uint32_t GetTextColor() const { return m_textColor; }
    uint32_t GetShadowColor() const { return m_shadowColor; }
    int32_t GetShadowOffsetY() const { return m_shadowOffsetY; }
    int32_t GetOutline() const { return m_outline; }
    int32_t GetEllipsis() const { return m_ellipsis; }
    CSpriteWrapper* GetDrawRoot() const { return m_drawRoot; }
    CVertexBufferWrapper* GetQuadVertices() const { return m_quadBuffer; }
    CIndexBufferWrapper* GetQuadIndices() const { return m_indexBuffer; }
    CTextureWrapper* GetQuadTexture() const { return m_texture; }
    int32_t GetPrimitiveCount() const { return m_primitiveCount; }

protected:
    // Whether the picture can be drawn now: both buffers on the device with vertices, a count,
    // and the texture (when one is set) loaded, so that a picture still loading is not shown
    // as a blank quad.
    bool IsQuadDrawable() const;
    // The picture through the screen-space effect.
    HRESULT DrawQuad(CDrawManager* manager);
    // One text in a rectangle with the node's font and attributes, through the font manager.
    HRESULT DrawTextLine(const std::string& text, const RECT& rect, bool ellipsis);

    CVertexBufferWrapper* m_quadBuffer = nullptr;   // one reference each
    CIndexBufferWrapper* m_indexBuffer = nullptr;
    CTextureWrapper* m_texture = nullptr;
    int32_t m_primitiveCount = 0;
    CSpriteWrapper* m_drawRoot = nullptr;
    std::string m_fontName;
    std::string m_text;
    RECT m_textRect{0, 0, 0, 0};
    uint32_t m_textFormat = 0x111;
    uint32_t m_textColor = 0;
    int32_t m_shadowOffsetY = 0;
    int32_t m_outline = 0;
    uint32_t m_shadowColor = 0xFF000000u;
    int32_t m_underline = 0;
    int32_t m_underlineOffset = -1;
    int32_t m_ellipsis = 0;
    int32_t m_shadowOffsetX = 0;
};
