// The model reader's material record and its table of named material slots (declared here for
// the renderer core's mesh containers; the scene's model reader builds them).
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d9/D3D9Types.h"

// One material as the model reader lists it; records are copied by value, texts included.
struct CXFileMaterial {
    D3DMATERIAL9 material{};
    char textureFileName[1024] = {};
    std::string name;
};

// The highest index in the table of named material slots ("DEFAULT", "HAIR", "SKIN", ...
// registered at start-up); -1 when none is registered.
int32_t GetMaxRegisteredMaterialID();
// The identifier registered under the name; -1 with a warning when there is none.
int32_t FindRegisteredMaterialIDByName(const char* name);
