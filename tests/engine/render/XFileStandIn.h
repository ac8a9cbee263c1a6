// A stand-in for the scene's model reader: LoadMeshes and LoadHierarchy answer from a model the
// test describes, and ConcatenateMeshes joins meshes the way the reader does (the scene issue
// builds the real reader).
#pragma once

#include <functional>

#include "engine/scene/CXFileData.h"

namespace bxtest {

// Fills the model of the next loads; null makes every load fail as an unreadable file does.
void SetStandInModel(std::function<void(XFileModel&)> builder);
// Makes ConcatenateMeshes leave the meshes apart (a model whose parts cannot be joined).
void SetStandInConcatenationRefused(bool refused);
// A mesh of `vertices` vertices (positions x = index) with one face list of `faces` faces
// whose corners are consecutive vertices, one material named after the mesh.
std::unique_ptr<XFileMesh> MakeStandInMesh(const char* name, uint32_t vertices, uint32_t faces);

} // namespace bxtest
