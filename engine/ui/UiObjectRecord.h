// One object of a window layout as the screens use it: type, name, parent, geometry after the
// layout's expressions, value range, picture tiling, state pictures with their opacity, font.
// A record holds copies only; it never points into the definitions it was built from.
#pragma once

#include <cstdint>
#include <map>
#include <string>

struct UiObjectRecord {
    // Flags.
    static constexpr uint32_t kWantsPainter = 0x8000000;     // the control gets a texture painter
    static constexpr uint32_t kNoNormalPicture = 0x4000000;  // the normal picture was not taken from the events
    static constexpr uint32_t kLookOption = 0x40000;         // read by the control's painter and window
    static constexpr uint32_t kCheckboxLook = 0x800;
    static constexpr uint32_t kStartHidden = 0x80;           // the window hides the control at creation

    UiObjectRecord() = default;   // the reset values
    void Reset();

    void SetFile(const std::string& text) { file = text; }
    void SetObjId(const std::string& text) { objId = text; }
    void SetParentId(const std::string& text) { parentId = text; }
    void SetFontNames(const std::string& normal, const std::string& hover)
    {
        fontName = normal;
        hoverFontName = hover;
    }
    void SetType(int32_t windowType, const std::string& tagText)
    {
        type = windowType;
        tag = tagText;
    }
    // A null or empty path is ignored; a later path of a state replaces the earlier one.
    void AddImage(const char* path, uint32_t state, bool extra);
    void SetStateAlpha(uint32_t state, int32_t value) { stateAlpha[state] = value; }
    // The stored path, or an empty text.
    const std::string& GetStateImagePath(uint32_t state) const;
    // The stored opacity, or 0.
    int32_t GetStateAlphaValue(uint32_t state) const;
    const std::string* FindExpression(const char* key) const;

    std::string file;
    std::string objId;
    std::string parentId;
    uint32_t flags = 0;
    int32_t type = 0;
    std::string tag;
    int32_t index = -1;
    int32_t minValue = 0;
    int32_t maxValue = 100;
    int32_t left = 0, top = 0, width = 0, height = 0;
    int32_t relativeToParent = 1;
    int32_t tileStartX = 0, tileStartY = 0, tileEndX = 0, tileEndY = 0;
    int32_t sliceX = 0, sliceY = 0;
    int32_t tileX = 0, tileY = 0;
    float rotation = 0.0f;
    int32_t scaleImage = 0;
    int32_t hueShift = 0;
    std::map<uint32_t, std::string> images;
    int32_t extraImageCount = 0;
    std::string fontName, hoverFontName;
    int32_t fontHeight = 0, fontBold = 0, fontItalic = 0;
    uint32_t fontColor = 0, hoverFontColor = 0;
    int32_t textBorder = 0;
    int32_t textAlign = 0;
    uint32_t textBorderColor = 0;
    std::map<uint32_t, int32_t> stateMapA, stateMapB, stateMapC;
    std::map<uint32_t, int32_t> stateAlpha;
    std::map<std::string, std::string> expressions;
};
