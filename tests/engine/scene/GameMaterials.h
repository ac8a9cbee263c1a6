// The game's material names in the order the shell registers them at start-up.
#pragma once

#include <cstdint>
#include <utility>

#include "engine/scene/CXFileMaterial.h"

namespace bxtest {

// An id does not identify a name: SHIRT and SCENE_PARTY_LOGO both have 3, and three names share 0.
// Look-ups that need one material must go by name.
inline void RegisterGameMaterials()
{
    static const std::pair<const char*, uint32_t> kNames[] = {
        {"DEFAULT", 0},       {"SCENE_DEFAULT", 0},     {"HAIR", 0},         {"FACIAL_HAIR", 1},
        {"SKIN", 2},          {"SHIRT", 3},             {"JACKET", 4},       {"ACCESSORY", 5},
        {"PANTS", 6},         {"SHOES", 7},             {"TRANSPARENCY", 8}, {"EYE_LEFT", 9},
        {"EYE_RIGHT", 10},    {"MOUTH", 11},            {"BEARD", 12},       {"SCENE_LEFT_PARTY", 1},
        {"SCENE_RIGHT_PARTY", 2}, {"SCENE_PARTY_LOGO", 3}, {"SCENE_LOGO", 4}, {"SCENE_TRANSPARENCY", 5},
        {"SCENE_TV_LOGO", 6}, {"SCENE_FLAG", 7},        {"SCENE_ISSUE", 8},  {"PARTY_COLOR", 1},
        {"ISSUE_IMAGE", 2}};
    // The registry outlives a single test, so it is emptied first; each call then ends with the
    // same list, however often it runs in one process.
    ClearRegisteredMaterials();
    for (const auto& [name, id] : kNames) RegisterMaterialName(name, id);
}

} // namespace bxtest
