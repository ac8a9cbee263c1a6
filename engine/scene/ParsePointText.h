// Reads a coordinate pair written as two comma-separated numbers ("1.5,-2"), as data files store them.
#pragma once

#include <cstdint>

struct TextPoint {
    float x = 0.0f;
    float y = 0.0f;
};

// 1 with both coordinates stored when the text holds two pieces that each begin with a finite
// number; otherwise 0 and the point (when given) set to 0,0. Only the first 259 characters are
// read; the decimal separator is the point whatever the locale.
int32_t ParsePointText(TextPoint* point, const char* text);
