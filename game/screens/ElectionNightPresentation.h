// What election night needs of the map and the screens: the presenter's flight points from the
// map display, and the main screen's panels and the summary at the end of the night.
#pragma once

#include <cstdint>
#include <vector>

#include "game/campaign/CampaignPresenter.h"

// Installs the presenter's election-night hooks and the end of the election's screen hooks (the
// results window's maker calls it).
void InstallElectionNightPresentation();

// The flight of election night over the map display: each step's target is the middle of its
// state's mesh bounds moved 7.5 towards the viewer at height 50 (the origin's for a state without
// a mesh), the start the camera's focus at its distance, home the state map's view centre at the
// map's rest distance. False without a map display or its camera.
bool ElectionNightPoints(std::vector<ElectionNightStep>& steps, float start[3], float home[3]);

// The night's start on the screens: the main screen hides its turn counter and clears its
// activist cards, a network game's chat box opens, and the map forgets its selected state.
void BeginElectionNightScreens();
