// Included from nested.fx; includes a file of its own, relative to this folder.
#include "Levels/levels.fxh"
#include "../inc/levels/blue.fxh"

float green() { return GREEN_LEVEL; }
