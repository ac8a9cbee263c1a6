// Colour conversions of the map colouring (red, green, blue to hue in degrees, saturation and
// lightness and back) and the colouring's neutral grey.
#pragma once

#include <array>

using MapColour = std::array<float, 4>;   // red, green, blue, alpha in 0..1

constexpr MapColour kMapGrey{0.55f, 0.55f, 0.55f, 1.0f};

struct HslColour {
    float hue = 0.0f;          // degrees
    float saturation = 0.0f;
    float lightness = 0.0f;
};

HslColour RgbToHsl(const MapColour& colour);
// Alpha 1.
MapColour HslToRgb(const HslColour& hsl);
// grey + t x (target - grey) in red, green and blue; alpha 1.
MapColour BlendFromGrey(const MapColour& target, float t);
