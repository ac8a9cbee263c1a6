// The plain frame control of layouts: frames, picture boxes and picture frames. Its messages go
// to its parent; its picture can be changed at run time from a file or a graphic.
#pragma once

#include <cstdint>
#include <string>

#include "engine/ui/MWin.h"

class CGraphicWrapper;

class classEFFrame : public MWin {
public:
    explicit classEFFrame(MWin* parent);
    ~classEFFrame() override = default;

    // Tints the painter with the frame's own alpha (when colour changes are enabled), then every
    // child with the colour.
    void SetColor(uint8_t red, uint8_t green, uint8_t blue) override;
    void SetColorARGB(uint32_t argb) override;
    virtual void SetFrameAlpha(uint8_t alpha) { m_alpha = alpha; }
    uint8_t GetFrameAlpha() const { return m_alpha; }

    // The picture from an image file; null clears it. The same name again changes nothing.
    void SetPictureFrame(const char* fileName);
    // The picture from a graphic, named after its resource; forceReload applies the same
    // graphic again.
    void SetPictureFrame(CGraphicWrapper* graphic, int32_t forceReload);
    const std::string& GetPictureName() const { return m_pictureName; }
    // The name only (an image strip rebuilds the painter itself).
    void SetPictureName(const char* name) { m_pictureName = name ? name : ""; }

protected:
    static int32_t ForwardToParent(MWin* window, uint32_t codeWord, WPARAM first, LPARAM second);
    void ClearPicture();

    std::string m_pictureName;
    uint8_t m_alpha = 255;
};
