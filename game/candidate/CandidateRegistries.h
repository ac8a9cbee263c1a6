// The candidate manager's registries as the creator's own sources see them (not for callers
// outside game/candidate: they go through CCandidateManager.h).
#pragma once

#include <map>
#include <string>

#include "engine/foundation/FileIndex.h"

class CCandidateConfig;
class CCandidateElement;
class CCandidateMaterial;
class CCandidateMaterialPalette;
class classCandidate;
class classCandidateFromFile;

namespace candidate_registries {

template <class T>
using Registry = std::map<std::string, T*>;

struct Registries {
    Registry<CCandidateMaterial> materials;
    Registry<CCandidateMaterialPalette> palettes;
    Registry<CCandidateElement> elements;
    Registry<CCandidateConfig> configs;
    Registry<CCandidateConfig> configsByFile;
    Registry<classCandidate> candidates;
    Registry<classCandidateFromFile> candidatesFromFile;
    FileIndex files;
};

Registries& State();

// Enters the object (which keeps the caller's reference as the registry's), releasing an older
// object of the name, and answers it with one more reference for the caller.
template <class T>
T* Enter(Registry<T>& registry, const std::string& name, T* object)
{
    auto it = registry.find(name);
    if (it != registry.end()) {
        T* old = it->second;
        registry.erase(it);
        old->Release();
    }
    registry.emplace(name, object);
    object->AddRef();
    return object;
}

} // namespace candidate_registries
