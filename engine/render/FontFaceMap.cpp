// Faces of the game's screens drawn with the free families shipped under content/fonts, so that
// text measures the same on every machine instead of whatever fontconfig would pick.
#include "engine/render/FontFaceMap.h"

#include <strings.h>

namespace {
struct FaceMapping {
    const char* face;
    const char* family;
};
constexpr FaceMapping kMappings[] = {
    {"Arial", "Liberation Sans"},                    // metric-compatible
    {"BankGothic Md BT", "Liberation Sans Narrow"},  // the title face of fonts/lithogrb.ttf
};
} // namespace

const char* MapFontFace(const char* face)
{
    if (!face) return nullptr;
    for (const FaceMapping& mapping : kMappings)
        if (strcasecmp(face, mapping.face) == 0) return mapping.family;
    return face;
}
