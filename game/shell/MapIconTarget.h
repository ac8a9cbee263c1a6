// What the game-message dispatcher needs of the map-icon manager, which the map builds: whether
// it exists yet, how icon records are applied to it and looked up, and the icon-type kinds.
#pragma once

#include <cstdint>

#include "engine/foundation/CProcess.h"
#include "engine/foundation/SmartPtr.h"

class CMapIconManager;
class classAd;
class classCandidate;
class classPlayer;
class classWorld;
struct MAP_ICON_DATA;
using GameMessageIcon = MAP_ICON_DATA;

// The icon manager's answers, installed by the map display (null: none, every look-up fails).
struct MapIconOperations {
    bool (*apply)(CMapIconManager&, const GameMessageIcon&);
    bool (*find)(CMapIconManager&, int32_t iconId, GameMessageIcon& out);
    bool (*remove)(CMapIconManager&, int32_t iconId);
    int32_t (*findByOwner)(CMapIconManager&, int32_t owner);
    void (*refresh)(CMapIconManager&);
    // Selects the icon and shows the selection on the map display and the main screen.
    void (*select)(CMapIconManager&, int32_t iconId);
    // The interview icon standing in the state, -1 when none (null: none is found).
    int32_t (*findInterviewInState)(CMapIconManager&, int32_t state) = nullptr;
    // The shown bit and the flat image's angle of a standing icon, its object left as it is;
    // false when the icon is gone.
    bool (*setShown)(CMapIconManager&, int32_t iconId, bool shown) = nullptr;
    bool (*setRotation)(CMapIconManager&, int32_t iconId, float radians) = nullptr;
    // The interview icon whose owner is the forum slot, -1 when none (null: none is found).
    int32_t (*findInterviewByOwner)(CMapIconManager&, int32_t slot) = nullptr;
    // The activist marker standing in the state, -1 when none (null: none is found).
    int32_t (*findMarkerInState)(CMapIconManager&, int32_t state) = nullptr;
    // The structure icon of the owner (a candidate's map object) and party (-1: any) in the
    // state; false when none.
    bool (*findHeadquarters)(CMapIconManager&, int32_t ownerId, int32_t party, int32_t state,
                             GameMessageIcon& out) = nullptr;
    // The event flash at a map position (kind 0 green, 1 red, 2 yellow), a process to attach, or
    // an empty one (null: no flash is played).
    SmartPtr<CProcess> (*eventAnimation)(const float position[3], int32_t kind) = nullptr;
    // The other map effects at a map position, processes to attach or empty ones (null: none is
    // played): the rising number of an amount, the status icons' flights (StatusChangeFlags), and
    // the speech and fund-raiser shows at a candidate's token.
    SmartPtr<CProcess> (*numberAnimation)(float amount, const float position[3]) = nullptr;
    SmartPtr<CProcess> (*statusAnimation)(const float position[3], uint32_t flags, uint32_t staminaCount,
                                          uint32_t cashCount) = nullptr;
    SmartPtr<CProcess> (*speechAnimation)(const float position[3]) = nullptr;
    SmartPtr<CProcess> (*fundraiserAnimation)(const float position[3]) = nullptr;
    // The first icon of the owner whose kind passes the test, -1 when none (null: only the
    // owner's first icon is looked at).
    int32_t (*findOwnedOfKind)(CMapIconManager&, int32_t owner, bool (*ofKind)(int32_t iconType)) = nullptr;
    // Selects (raises) a state on the map display; and the state it raises, -1 when none (null:
    // no map display to ask).
    void (*selectState)(int32_t state, bool sound) = nullptr;
    int32_t (*raisedState)() = nullptr;
    // The offset of a named frame of the icon's model (FindMapIconModelFrame); false while there
    // is none (null: no model is ever known).
    bool (*modelFrame)(CMapIconManager&, int32_t iconId, const char* frame, float offset[3]) = nullptr;
    // The icon the player selected, -1 when none (null: nothing is ever selected).
    int32_t (*selected)(CMapIconManager&) = nullptr;
};

// What a status change shows: cash and stamina icons flying off, the awareness icon rising, the
// coin burst.
enum StatusChangeFlags : uint32_t {
    kStatusCash = 1,
    kStatusAwareness = 2,
    kStatusStamina = 4,
    kStatusCoins = 8,
};
void SetMapIconOperations(const MapIconOperations* operations);
const MapIconOperations* GetMapIconOperations();

// Null until the map's icon manager exists; the map installs it (and clears it before it goes).
CMapIconManager* GetMapIconManager();
void SetMapIconManager(CMapIconManager* manager);
// The program's maker of a manager (the map builds it; null takes it away), and making one when
// there is none: a load places the saved campaign's icons before any map was shown.
void SetMapIconManagerMaker(void (*maker)());
void EnsureMapIconManager();
// Overwrites the icon with the record's identifier, or adds it when there is none; true when the
// icon exists afterwards (the caller then records the asset row).
bool ApplyAddIconRecord(CMapIconManager& manager, const GameMessageIcon& icon);
// The manager's own record of an icon; false when no icon has the identifier.
bool FindMapIconRecord(CMapIconManager& manager, int32_t iconId, GameMessageIcon& out);
// Selects the icon on the map and the main screen's selected-object panel (nothing when the map
// has no way to).
void SelectMapIconRecord(CMapIconManager& manager, int32_t iconId);
// Shows or hides a standing icon, or sets its flat image's angle; false when it is gone (or the
// map cannot).
bool SetMapIconShown(CMapIconManager& manager, int32_t iconId, bool shown);
bool SetMapIconRotation(CMapIconManager& manager, int32_t iconId, float radians);
// Deletes the icon (clearing the selection when it was selected); false when it was gone.
bool DeleteMapIconRecord(CMapIconManager& manager, int32_t iconId);
// The identifier of the icon whose owner object identifier is `owner`; -1 when none.
int32_t FindMapIconIdByOwner(CMapIconManager& manager, int32_t owner);
// The icon of the campaign object `owner` when the map has one and it is of the object's kind
// (ads, activists and other objects number themselves apart, so an identifier alone can name
// another kind's icon); -1 otherwise, and before the map exists.
int32_t FindOwnedMapIcon(int32_t owner, bool (*ofKind)(int32_t iconType));
// The candidate's token on this map: a candidate token of the candidate's party owned by its
// figure (both candidates' tokens are unowned in icon-only mode, where no figure is made); -1
// when none stands (or before the map exists).
int32_t FindCandidateMapIcon(const classCandidate& candidate);
// The interview icon of the forum slot; -1 when none stands (or before the map exists). Slot
// numbers are small and other objects' icons can carry the same owner number, so only interview
// icons are looked at.
int32_t FindSlotInterviewIcon(int32_t slot);
// The icon selected on the map; -1 when none (or before the map exists).
int32_t FindSelectedMapIcon();

// The map display's set-up of an ad's icon, installed with the icon manager (null: no map).
using AdIconSetup = bool (*)(const classAd* ad, GameMessageIcon* icon);
void SetAdIconSetup(AdIconSetup setup);
// Fills an ad's icon as the map sets it up; false without a map, for an unknown ad or an ad whose
// record gives no icon.
bool PrepareAdIcon(classWorld& world, int32_t adId, GameMessageIcon& icon);
// A confirmed ad's icon, set up and added on this machine (every machine applies the ad, so the
// icon needs no message of its own) with its asset row; false without a map, for an unknown ad
// or an ad whose record gives no icon.
bool PlaceAdIcon(classWorld& world, int32_t adId, int32_t creationTick);
// The map display's set-up of a structure's icon (state -1: where the player's candidate stands).
using HeadquartersIconSetup = void (*)(const classPlayer* player, int32_t state, GameMessageIcon* icon, bool restore);
void SetHeadquartersIconSetup(HeadquartersIconSetup setup);
// The icon of a structure the side just built in the state, added on this machine with its asset
// row; false without a map or when the side has no structure there.
bool PlaceHeadquartersIcon(classWorld& world, int32_t side, int32_t state, int32_t creationTick);
// The side's structure icon standing in the state on this map; false without one (or a map).
bool FindHeadquartersMapIcon(classWorld& world, int32_t side, int32_t state, GameMessageIcon& out);
// The owner a structure's icon of the side carries (its candidate's figure), -1 when none.
int32_t HeadquartersIconOwner(classWorld& world, int32_t side);
// The map display's upgrade of a structure's icon by its owner id, its owner's party (both
// sides' owners are -1 in icon-only mode; the structure's kind names the party) and state.
using HeadquartersIconUpgrade = bool (*)(int32_t ownerId, int32_t party, int32_t state);
void SetHeadquartersIconUpgrade(HeadquartersIconUpgrade upgrade);
// The side's structure icon in the state one level up on this machine (every machine applies the
// upgrade); false without a map, a player or such an icon.
bool UpgradeHeadquartersMapIcon(classWorld& world, int32_t side, int32_t state);
// The map display's set-ups of an interview's icon (owner: the forum slot), of the question mark
// of an activist nobody owns yet (value: the activist's identifier, its kind in the high half)
// and the icon manager's of an owned activist's own icon from that marker.
using InterviewIconSetup = void (*)(int32_t state, int32_t ownerId, bool rep, GameMessageIcon* icon);
using ActivistMarkerSetup = void (*)(int32_t state, int32_t value, GameMessageIcon* icon);
using ActivistIconSetup = bool (*)(GameMessageIcon* icon, int32_t value, bool rep);
void SetInterviewIconSetup(InterviewIconSetup setup);
void SetActivistMarkerSetup(ActivistMarkerSetup setup);
void SetActivistIconSetup(ActivistIconSetup setup);
// The interview of the forum slot in the state, in the party colours of the side it was set up
// for, added on this machine with its asset row; false without a map, for a state off the map, a
// side without player or an unknown slot. The placed icon's identifier goes to placedId when given.
bool PlaceInterviewIcon(classWorld& world, int32_t state, int32_t forumSlot, int32_t side, int32_t creationTick,
                        int32_t* placedId = nullptr);
// The activist's icon on this machine, in place of the one it had: the question mark while
// nobody owns it, else its own figure in its owner's party (hidden until a planted kind is
// dropped); false without a map or for an unknown activist.
// placedId, when given, receives the identifier of the icon placed; placed, its record.
bool PlaceActivistIcon(classWorld& world, int32_t activistId, int32_t creationTick, int32_t* placedId = nullptr,
                       GameMessageIcon* placed = nullptr);
// A new question-mark marker (kinds 36 to 38) is revealed by its event flash: hidden while the
// flash of its colour plays at its place, then shown. Attached to the process manager; false
// (the marker left as it stands) without one or for another icon.
bool RevealMarkerIcon(int32_t iconId);
// The same for a marker just placed: with the render thread its record may not stand yet, so the
// record placed is taken as it was handed over.
bool RevealMarkerIcon(const GameMessageIcon& placed);

// A campaign's start through the map display, installed with the icon manager: the candidates'
// map figures and their tokens.
using CandidateObjectsMaker = void (*)();
using CandidateIconSetup = void (*)(classCandidate* candidate, int32_t state, GameMessageIcon* icon);
void SetCandidateObjectsMaker(CandidateObjectsMaker maker);
void SetCandidateIconSetup(CandidateIconSetup setup);
// Each player's candidate makes its map figure; nothing without a map.
void MakeCandidateMapObjects();
// The map display's scene for each campaign, installed by the map display when it is created: a
// new game drops the last game's map graphic, animations and icon manager and builds them again
// with the world's map; the campaign's end drops them. Nothing happens without a map display.
using MapSceneStep = void (*)();
void SetMapSceneSteps(MapSceneStep rebuild, MapSceneStep release);
void RebuildMapScene();
void ReleaseMapScene();
// Fills a candidate's token in the state, or a structure's icon (as PlaceHeadquartersIcon's
// set-up); false, the record untouched, without a map.
bool PrepareCandidateIcon(classCandidate* candidate, int32_t state, GameMessageIcon& icon);
bool PrepareHeadquartersIcon(const classPlayer* player, int32_t state, GameMessageIcon& icon, bool restore);
// The map display's set-up of a running mate's or operative's token (recordKey: the world's
// running-mate record); PrepareRunningMateIcon is false, the record untouched, without a map.
using RunningMateIconSetup = void (*)(const classPlayer* player, int32_t state, int32_t recordKey, GameMessageIcon* icon);
void SetRunningMateIconSetup(RunningMateIconSetup setup);
bool PrepareRunningMateIcon(const classPlayer* player, int32_t state, int32_t recordKey, GameMessageIcon& icon);

// Kinds of icon types.
inline bool IsCandidateIconType(int32_t type) { return type >= 0 && type <= 3; }
inline bool IsAdIconType(int32_t type) { return type >= 4 && type <= 9; }
inline bool IsStructureIconType(int32_t type) { return type >= 10 && type <= 27; }
inline bool IsAgentIconType(int32_t type) { return type >= 28 && type <= 33; }
inline bool IsRunningMateIconType(int32_t type) { return type >= 30 && type <= 33; }
inline bool IsInterviewIconType(int32_t type) { return type == 34 || type == 35; }
inline bool IsQuestionMarkIconType(int32_t type) { return type >= 36 && type <= 38; }
// What a question mark hides, read from its activist's kind: friendly (1) for the kinds that work
// for the player who sent them, 0 for the other side's useful ones, 2 for values no kind has.
inline int32_t ActivistDisposition(int32_t kind)
{
    if (kind == 4 || kind == 6 || kind == 9 || kind == 10) return 1;
    return kind >= 0 && kind <= 22 ? 0 : 2;
}
// Structures whose staff can tell what an activist is: headquarters level 3, a consulting office,
// an outreach center level 3.
inline bool RevealsActivists(int32_t structureType)
{
    return structureType == 3 || (structureType >= 4 && structureType <= 6) || structureType == 9;
}
// A travelling vehicle's icon: (serial << 16) | 0xFF00 | (kind & 0xFF), never 0. The serial is a
// start tick, or the deciding machine's count of moves.
inline int32_t MakeTravellingIconId(int32_t serial, int32_t kind)
{
    return static_cast<int32_t>((static_cast<uint32_t>(serial) << 16) | 0xFF00u | (static_cast<uint32_t>(kind) & 0xFFu));
}
// Hired personalities: 23 kinds a side, 39-61 for one party and 62-84 for the other.
inline bool IsActivistIconType(int32_t type) { return type >= 39 && type <= 84; }
// The icon types of the second party's variants.
inline bool IsRepIconType(int32_t type)
{
    switch (type) {
    case 0: case 2: case 4: case 5: case 6: case 10: case 11: case 12: case 16: case 17: case 18:
    case 22: case 23: case 24: case 28: case 30: case 32: case 35: case 86:
        return true;
    default:
        return type >= 62 && type <= 84;
    }
}

// Redraws the map's icons after records changed (nothing before the map exists).
void RefreshMapIcons();
// The offset of a named frame of an icon's model from its origin (model units, times the map's
// icon size factor), false while the model is not loaded, for a model without the frame (and
// always before the map exists).
bool FindMapIconModelFrame(int32_t iconId, const char* frame, float offset[3]);
