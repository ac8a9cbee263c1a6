// How the front-end screens reach the candidate creator's shared setup scene. The program fills
// the link at start-up (InstallSetupSceneLink); while an entry is empty (tests, a program without
// the creator) the screens' model views stay empty and nothing else changes.
#pragma once

class CCandidateConfig;
class MWin;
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
    // The title line-up on each show of the title menu: the loading screen's pair leaves, the
    // player's own candidate stands in the middle, then every title figure gets a little push.
    void (*refreshTitle)() = nullptr;
    // The title menu's figure view set to knock heads with either button, without wheel zoom
    // (empty: a plain view that only shows the scene).
    void (*viewSwitches)(MWin* view) = nullptr;
};

SetupSceneLink& GetSetupSceneLink();
// Fills the link from the creator's shared setup scene (kind 0 of the candidate scene cache);
// every entry takes the scene from the cache at its call, so a scene released and made again
// meanwhile is the one reached.
void InstallSetupSceneLink();
// Empties the link (the scenes are released at shut-down).
void RemoveSetupSceneLink();
