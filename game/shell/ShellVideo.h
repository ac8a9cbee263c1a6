// What the game's start-up and shut-down ask of the video player (the window toolkit's movie
// window): its sound set-up on the sound system's driver and its index of movie files.
#pragma once

#include "platform/miles/Miles.h"

// Hands the digital driver to the video player's sound, which also creates its movie index;
// false when the player has no sound (logged by the player).
bool SetUpVideoSound(HDIGDRIVER driver);
// Indexes the movie files of a folder mask under the type tag "BINK".
void RegisterVideoFolder(const char* mask);
void ShutdownVideoSound();
