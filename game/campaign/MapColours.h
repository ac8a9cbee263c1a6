// Colour conversions of the map colouring (red, green, blue to hue in degrees, saturation and
// lightness and back) and the colouring's neutral grey.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

using MapColour = std::array<float, 4>;   // red, green, blue, alpha in 0..1

constexpr MapColour kMapGrey{0.55f, 0.55f, 0.55f, 1.0f};
// The targets the graded modes blend toward from grey, and the polls' battleground colour.
constexpr MapColour kAwarenessTarget{0.05f, 1.0f, 0.05f, 1.0f};
constexpr MapColour kWealthTarget{1.0f, 1.0f, 0.0f, 1.0f};
constexpr MapColour kVotesTarget{1.0f, 0.0f, 1.0f, 1.0f};
constexpr MapColour kBattlegroundColour{0.8431f, 0.0f, 1.0f, 1.0f};

class classWorld;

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
// The awareness modes' colour for a share t of 0..1 above the floor: blended from grey, and
// lightened over the upper half so that high awareness stands out.
MapColour AwarenessColour(const MapColour& target, float t);

// One colour a map mode paints states with and what it stands for: a key of the "MainWnd" texts,
// formatted with the name of the party when party is 0 or 1.
struct MapLegendEntry {
    MapColour colour;
    const char* key;
    int32_t party = -1;
};
// The colours of the mode (the view buttons' modes), in the order a legend lists them; empty for
// a mode that has no legend.
std::vector<MapLegendEntry> MapLegend(const classWorld& world, uint32_t mode);
