// What the options screen reads and changes outside its own rows: the display modes and
// multisampling of the renderer, the shell's cursor, outline and icon-scale settings, the map
// camera's snap-back, the candidates' bobbling and the setup scene's camera. The program installs
// its own at start; a missing service leaves its setting at the shipped default.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "engine/render/IRendererSettings.h"

struct OptionsServices {
    // The draw manager's list of full-screen modes when the game runs full screen, else its
    // windowed list.
    std::function<std::vector<GFXResolution>()> displayModes;
    // The device's highest multisample count (0 without a renderer).
    std::function<int32_t()> maxMultisample;
    // The shell draws its own cursor (the device cursor is not used).
    std::function<int32_t()> drawsOwnCursor;
    std::function<void(int32_t)> setDrawsOwnCursor;
    // The outlines of the map, its objects and the candidates.
    std::function<int32_t()> drawOutlines;
    std::function<void(int32_t)> setDrawOutlines;
    std::function<int32_t()> iconScaleRate;
    std::function<void(int32_t)> setIconScaleRate;
    std::function<int32_t()> snapBack;
    std::function<void(int32_t)> setSnapBack;
    std::function<int32_t()> bobbling;
    std::function<void(int32_t)> setBobbling;
    // The setup scene's camera: moved to a named camera over that many seconds; whether it is
    // moving or away from its resting pose.
    std::function<void(const char* camera, float seconds)> moveCamera;
    std::function<bool()> cameraMoving;
};

// The services the options screen uses (none until installed).
OptionsServices& GetOptionsServices();
// Forgets every service.
void ResetOptionsServices();
// The running program's services (the shell, the draw manager, the map, the creator).
OptionsServices MakeProgramOptionsServices();
// The outlines of the map, its objects and the candidates' figures, switched together.
void ApplyDrawOutlines(int32_t on);
// The map's icons scaled by the options' rate (5 is their own size, each step 4 % more or less).
void ApplyMapIconScaleRate(int32_t rate);
