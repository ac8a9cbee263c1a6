// The description of a map: names, files and the colours of its states.
#pragma once

#include <array>
#include <string>

#include "engine/foundation/CCoreRefCount.h"

using MapColor = std::array<float, 4>;   // red, green, blue, alpha in 0..1

class CMapInfo : public CCoreRefCount {
public:
    std::string name;
    std::string shortName;
    std::string terrainFile;
    std::string traceMapFile;
    std::string issuesFile;
    std::string traitsFile;
    MapColor borderColor{0.063f, 0.251f, 0.063f, 1.0f};
    MapColor highlightColor{0.8f, 0.8f, 0.0f, 1.0f};
};
