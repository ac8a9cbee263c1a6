// Portraits of stock candidates that come without a picture file: drawn from their appearance.
#pragma once

// A 211 x 256 close-up of the named appearance, written to the file (a path the candidate
// definition built); false when the appearance or the picture cannot be had.
bool RenderCandidatePortrait(const char* configName, const char* path);
// Makes the candidate definitions ask for portraits through RenderCandidatePortrait.
void RegisterCandidatePortraitService();
