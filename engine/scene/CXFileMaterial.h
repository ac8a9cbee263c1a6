// The model reader's render material and the process-wide registry of material names ("DEFAULT",
// "HAIR", "SKIN", ...) that the game registers at start-up and model files refer to.
#pragma once

#include <cstdint>
#include <string>

#include "platform/d3d9/D3D9Types.h"

// One material as the model reader hands it to the renderer; records are copied by value,
// texts included.
struct CXFileMaterial {
    D3DMATERIAL9 material{};
    char textureFileName[1024] = {};
    std::string name;
};

// Maps name to id (a later registration of a name replaces the earlier); a null name does
// nothing. The largest registered id only grows.
void RegisterMaterialName(const char* name, uint32_t id);
// Forgets every name; the largest id stays.
void ClearRegisteredMaterials();
// The largest id ever registered (0 before any); the renderer sizes its material slots by it.
int32_t GetMaxRegisteredMaterialID();
// The identifier registered under the name; -1 with a warning when there is none.
int32_t FindRegisteredMaterialIDByName(const char* name);
