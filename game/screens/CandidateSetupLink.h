// What the candidate set-up screen and its lists need of parts that come with their own
// subsystems (the candidate editor window and its pages, the ladder panel, the print shop, the
// online bridge, Steam, the shell's campaign clock). Each part fills in its entries once it
// exists; an empty entry answers as the comment says, so the screen works without the part.
#pragma once

#include <cstdint>
#include <string>

class MWin;
class classEditFieldWin;
class classCandidateFromFile;

struct CandidateSetupLink {
    // The candidate editor window: whether it exists and is ready (empty: no editor, the screen
    // does not wait for it), its appearance load for a candidate (empty: the setup scene shows
    // the candidate's configuration), its appearance save, and forgetting the appearance file.
    bool (*editorReady)() = nullptr;
    void (*loadAppearance)(classCandidateFromFile* candidate) = nullptr;
    void (*saveAppearance)(classCandidateFromFile* candidate) = nullptr;
    void (*forgetAppearance)(classCandidateFromFile* candidate) = nullptr;
    // The screen's figure view set to knock heads with either button, without wheel zoom (empty:
    // a plain view that only shows the scene).
    void (*setupViewSwitches)(MWin* view) = nullptr;

    // The new-candidate page: its party restriction (3 any), why it refuses the name typed (the
    // "Errors" key of the reason, null when the name is accepted; empty: never refuses), and writing
    // the candidate file.
    void (*newPageSetParty)(MWin* page, int32_t party) = nullptr;
    const char* (*newPageNameRefusal)(MWin* page) = nullptr;
    void (*newPageWriteCandidate)(MWin* page, classCandidateFromFile* candidate) = nullptr;
    // The appearance editor opened from the new-candidate page's "Customize" with the candidate
    // (empty: no editor; the button does nothing and says so in the log).
    void (*showEditor)(classCandidateFromFile* candidate) = nullptr;

    // The ladder panel: moved into the sheet (empty: no panel), shows a candidate, takes the
    // chosen one, resets itself (Back).
    classEditFieldWin* (*ladderAttach)(MWin* sheet) = nullptr;
    void (*ladderShow)(MWin* panel, classCandidateFromFile* candidate) = nullptr;
    void (*ladderTake)(MWin* panel, classCandidateFromFile* candidate) = nullptr;
    void (*ladderReset)(MWin* panel) = nullptr;

    // The print shop takes the candidate whose posters it prints.
    void (*printShopSetCandidate)(classCandidateFromFile* candidate) = nullptr;

    // The shell's answers: the local player has asked for the week's end and waits for the other
    // player; the running-mate timer of a match played in real time (true while it runs, with
    // the week's elapsed part, 0-1, and the week's length in milliseconds).
    bool (*localPlayerReady)() = nullptr;
    bool (*runningMateTimer)(float* progress, float* durationMs) = nullptr;

    // The online bridge: already hosting or joined to an online game.
    bool (*bridgeInOnlineGame)() = nullptr;
    // Social posting: snapshot of the view over the rectangle (left, top, right, bottom).
    void (*snapshot)(MWin* view, int32_t left, int32_t top, int32_t right, int32_t bottom) = nullptr;

    // Steam: whether an achievement key is unlocked (empty: Steam's user statistics), and
    // awarding an achievement by number (empty: the Steam platform).
    bool (*achievementUnlocked)(const char* key) = nullptr;
    void (*awardAchievement)(uint32_t number) = nullptr;

    // Deleting a file of the user folder, 1 when it deleted (the screens' installation puts the
    // shell's here, which refuses any other path; empty: nothing is deleted).
    int (*deleteUserFile)(const char* path) = nullptr;
};

CandidateSetupLink& GetCandidateSetupLink();

// Shared by the set-up screen and its lists.
namespace candidatesetup {
// The text of a table's key (the key itself without string tables or a missing key).
const char* Text(const char* table, const char* key);
// The candidate's one unlock name is read by two tests. A name that is one of the Steam
// achievement keys decides whether the candidate is offered at all (it is left out until Steam
// reports the achievement); any other name is an in-game unlockable tag, and a candidate whose
// tag is still 0 is shown locked. A candidate without an unlock name is offered and unlocked;
// one whose party is outside 0-2 (a hand-edited file) is never offered.
bool IsOffered(const classCandidateFromFile* candidate);
bool IsLocked(const classCandidateFromFile* candidate);
// The party's colour as ARGB bytes: each component clamped to 0-1, scaled to 0-255 and rounded;
// white for a party the world does not know.
uint32_t PartyTint(int32_t party);
// The text colour that reads best on a back of the given ARGB colour: white or the screens' dark
// navy, whichever contrasts more with it (by relative luminance).
uint32_t ReadableTextOn(uint32_t argb);
// The contrast ratio of two ARGB colours (1 to 21; alpha ignored), by relative luminance.
double ContrastRatio(uint32_t first, uint32_t second);
// The world's party name, "" for a party index outside 0-2.
std::string PartyName(int32_t party);
// Deletes a file of the user folder through the link (never any other path).
bool DeleteUserFile(const char* path);
}   // namespace candidatesetup
