// The map icon kinds: the side abbreviations, the two picture tables (shipped pictures and the
// icon-only thumbnails), the 3-D object number of each kind, the icon id and the picture paths.
#pragma once

#include <cstdint>
#include <string>

enum MAP_ICON_TYPE : int32_t {
    IT_REP_CANDIDATE = 0, IT_DEM_CANDIDATE = 1, IT_REP_CANDIDATE_F = 2, IT_DEM_CANDIDATE_F = 3,
    IT_REP_AD_NEWSPAPER = 4, IT_REP_AD_RADIO = 5, IT_REP_AD_TV = 6,
    IT_DEM_AD_NEWSPAPER = 7, IT_DEM_AD_RADIO = 8, IT_DEM_AD_TV = 9,
    IT_REP_HQ_LV1 = 10, IT_REP_HQ_LV2 = 11, IT_REP_HQ_LV3 = 12,
    IT_DEM_HQ_LV1 = 13, IT_DEM_HQ_LV2 = 14, IT_DEM_HQ_LV3 = 15,
    IT_REP_CO_LV1 = 16, IT_REP_CO_LV2 = 17, IT_REP_CO_LV3 = 18,
    IT_DEM_CO_LV1 = 19, IT_DEM_CO_LV2 = 20, IT_DEM_CO_LV3 = 21,
    IT_REP_OC_LV1 = 22, IT_REP_OC_LV2 = 23, IT_REP_OC_LV3 = 24,
    IT_DEM_OC_LV1 = 25, IT_DEM_OC_LV2 = 26, IT_DEM_OC_LV3 = 27,
    IT_REP_OPERATIVE = 28, IT_DEM_OPERATIVE = 29,
    IT_REP_RUNMATE = 30, IT_DEM_RUNMATE = 31, IT_REP_RUNMATE_F = 32, IT_DEM_RUNMATE_F = 33,
    IT_DEM_INTERVIEW = 34, IT_REP_INTERVIEW = 35,
    IT_QM_GREEN = 36, IT_QM_RED = 37, IT_QM_YELLOW = 38,
    IT_DEM_ACTIVIST = 39, IT_REP_ACTIVIST = 62,
    IT_DEM_CANDIDATE_ALT = 85, IT_REP_CANDIDATE_ALT = 86,
    IT_SELECTION_CURSOR = 87,
    IT_COUNT = 88
};

// "Dem", "Rep", "Ind", by side.
extern const char* const g_PartyAbbreviations[3];
// Indexed by kind, exactly IT_COUNT entries each.
extern const char* const g_MapIconImageFiles[IT_COUNT];
extern const char* const g_MapIconModeImageFiles[IT_COUNT];

inline bool IsMapIconKind(int32_t kind) { return kind >= 0 && kind < IT_COUNT; }
// The shipped picture's name of a kind; empty outside 0..87.
const char* GetMapIconImageFile(int32_t kind);
// The icon-only thumbnail's name of a kind; empty outside 0..87.
const char* GetMapIconModeImageFile(int32_t kind);
// The object number the set-up gives the kind (45 for a Rep newspaper ad ...), -1 for kinds
// whose object comes from elsewhere (candidates, running mates, activists) or that have none.
int32_t GetMapIconObjectKind(int32_t kind);
// The kind of a structure type (1-3 headquarters, 4-6 consulting office, 7-9 outreach centre)
// of a side (1 Rep, any other Dem); IT_COUNT for no kind.
int32_t StructureIconKind(int32_t structureType, int32_t side);
// (tick << 16) | ((state & 0xFF) << 8) | (kind & 0xFF) in 32 bits: only the tick's low 16 bits
// count and state -1 gives 0xFF.
int32_t MakeMapIconId(int32_t tick, int32_t state, int32_t kind);

// The picture of a kind: the bare table name (icon-only table in icon-only mode), or the full
// path: the user folder's thumbnail in icon-only mode when the file exists, else the shipped
// picture under "gfx/map_data/icons". Empty for a kind outside 0..87.
std::string GetMapIconImagePath(int32_t kind, bool fullPath);
// The thumbnail file of a kind in the user folder (whether it exists or not); empty without a
// shell or outside 0..87.
std::string GetMapIconModeImagePath(int32_t kind);
// Whether the shell shows every icon as a flat picture.
bool IsMapIconOnlyMode();
// Deletes the thumbnails of all 88 kinds from the user folder.
void DeleteIconModeImages();
