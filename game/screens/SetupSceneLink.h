// How the front-end screens reach the candidate creator's shared setup scene. The creator fills
// these in once its scene exists; until then every entry is empty, the screens' model views stay
// empty and nothing else changes.
#pragma once

class CCandidateConfig;
class CScene;
class classCandidateFromFile;

struct SetupSceneLink {
    // The shared scene of a kind (0 the setup scene), or null.
    CScene* (*getScene)(int kind) = nullptr;
    // The figure standing alone in the scene (null: none).
    void (*setCandidate)(CCandidateConfig* config) = nullptr;
    // The figure on the right or the left of a versus pair (null config: none there); the
    // candidate is the one the configuration belongs to.
    void (*setVersus)(bool right, CCandidateConfig* config, const classCandidateFromFile* candidate) = nullptr;
    // Moves the scene's camera to the named camera over that many seconds (0: at once).
    void (*setCamera)(const char* name, float seconds) = nullptr;
};

SetupSceneLink& GetSetupSceneLink();
