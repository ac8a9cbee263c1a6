// The shipped family that stands for a face the game names but no free font carries.
#pragma once

// The family to ask the font layer for: the shipped stand-in of a mapped face (compared without
// regard to case), else the face itself. Null gives null.
const char* MapFontFace(const char* face);
