// A plain window that carries an image name and a scale for screens that draw a scaled picture
// in it.
#pragma once

#include <string>

#include "engine/ui/MWin.h"

class CScaledImageWin : public MWin {
public:
    explicit CScaledImageWin(MWin* parent);
    ~CScaledImageWin() override = default;

    void SetScale(float scale) { m_scale = scale; }
    float GetScale() const { return m_scale; }
    void SetImageName(const char* name) { m_imageName = name ? name : ""; }
    const std::string& GetImageName() const { return m_imageName; }

private:
    float m_scale = 1.0f;
    std::string m_imageName;
};
