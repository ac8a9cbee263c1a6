// One entry of the tutorial browser, read from the tutorial data file: its row picture, its
// movie, its title and text, the tint of its row, and whether it is a heading.
#pragma once

#include <cstdint>
#include <string>

#include "engine/foundation/CDataDefObject.h"

class CTutorialEntry : public CDataDefObject {
public:
    static constexpr const char* kDefaultPicture = "gfx/Unknown.png";
    static constexpr const char* kDefaultText = "Default";

    CTutorialEntry();
    ~CTutorialEntry() override;

    CDataDefObject* FindChild(const BXCHAR* elementName, const BXCHAR* internalName) override;
    int AddChild(CDataDefObject* child) override;
    // The entry's attributes, names matched exactly; tints are clamped to 0-255.
    bool SetElement(const BXCHAR* name, const BXCHAR* value) override;
    bool FinishLoading() override { return true; }
    HRESULT Save(const BXCHAR* path) override;

    const std::string& GetThumbnail() const { return m_thumbnail; }
    const std::string& GetMovie() const { return m_movie; }
    const std::string& GetTitle() const { return m_title; }
    const std::string& GetDetails() const { return m_details; }
    // Red, green and blue as fractions 0..1 (alpha is always 1).
    const float* GetTint() const { return m_tint; }
    int32_t GetType() const { return m_type; }
    bool IsHeading() const { return m_type != 0; }
    // A heading of type 1 cannot be selected.
    bool IsSelectable() const { return m_type != 1; }
    int32_t GetNumber() const { return m_number; }
    void SetNumber(int32_t number) { m_number = number; }

private:
    std::string m_thumbnail = kDefaultPicture;
    std::string m_movie = kDefaultPicture;
    std::string m_title = kDefaultText;
    std::string m_details = kDefaultText;
    float m_tint[3] = {1.0f, 1.0f, 1.0f};
    int32_t m_type = 0;
    int32_t m_number = -1;
};
