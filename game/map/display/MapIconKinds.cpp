// The map icon kinds' tables, object numbers, ids and picture paths.
#include "game/map/MapIconKinds.h"

#include "game/shell/CBXShell.h"
#include "platform/win32/Files.h"

// Answers, for an icon kind number, which picture file and which 3-D object stand for it, and
// builds kinds and ids from campaign values. The tables are parallel arrays indexed by kind, so an
// entry's position is its meaning and all must keep one order. Picture paths depend on the shell:
// in icon-only mode a picture in the user's folder is preferred, and the game's own picture is the
// fallback. Lookups check the kind first and answer an unknown one with an empty string or -1.
const char* const g_PartyAbbreviations[3] = {"Dem", "Rep", "Ind"};

// Both sides' buildings name the same files here: entries 10 and 13 are both
// buildhq_hqiconlv1.png. A table with too few names would still compile and leave null pointers at
// its end, which the path functions would turn into strings.
const char* const g_MapIconImageFiles[IT_COUNT] = {
    "Candidate_Rep.png", "Candidate_Dem.png", "CandidateF_Rep.png", "CandidateF_Dem.png",
    "Rep_Ad_Newspaper.png", "Rep_Ad_Radio.png", "Rep_Ad_Television.png", "Dem_Ad_Newspaper.png",
    "Dem_Ad_Radio.png", "Dem_Ad_Television.png", "buildhq_hqiconlv1.png", "buildhq_hqiconlv2.png",
    "buildhq_hqiconlv3.png", "buildhq_hqiconlv1.png", "buildhq_hqiconlv2.png", "buildhq_hqiconlv3.png",
    "buildhq_coiconlv1.png", "buildhq_coiconlv2.png", "buildhq_coiconlv3.png", "buildhq_coiconlv1.png",
    "buildhq_coiconlv2.png", "buildhq_coiconlv3.png", "buildhq_ociconlv1.png", "buildhq_ociconlv2.png",
    "buildhq_ociconlv3.png", "buildhq_ociconlv1.png", "buildhq_ociconlv2.png", "buildhq_ociconlv3.png",
    "Operative.png", "Operative.png", "RunMate_Rep.png", "RunMate_Dem.png",
    "RunMateF_Rep.png", "RunMateF_Dem.png", "InterviewIcon.png", "InterviewIcon.png",
    "qm_green.png", "qm_red.png", "qm_yellow.png", "ScandalMonger.png",
    "HollywoodFriend.png", "StatusIcon_Cash.png", "Storyteller.png", "qm_red.png",
    "Heckler.png", "Kook.png", "MoneyMan.png", "MediaDarling.png",
    "JadedConsultant.png", "qm_red.png", "Cheerleader.png", "Definer.png",
    "MovieDirector.png", "Fixer.png", "Consultant.png", "SmearMerchant.png",
    "SpinDoctor.png", "WebMaster.png", "Intimidator.png", "SpeechWriter.png",
    "FashionConsultant.png", "PRConsultant.png", "ScandalMonger.png", "HollywoodFriend.png",
    "StatusIcon_Cash.png", "Storyteller.png", "qm_red.png", "Heckler.png",
    "Kook.png", "MoneyMan.png", "MediaDarling.png", "JadedConsultant.png",
    "qm_red.png", "Cheerleader.png", "Definer.png", "MovieDirector.png",
    "Fixer.png", "Consultant.png", "SmearMerchant.png", "SpinDoctor.png",
    "WebMaster.png", "Intimidator.png", "SpeechWriter.png", "FashionConsultant.png",
    "PRConsultant.png", "Candidate_Dem.png", "Candidate_Rep.png", "SelectionCursor.png",
};

// Same order as g_MapIconImageFiles, but here the two sides' buildings have separate names, so
// entry 10 starts with Rep_ and entry 13 with Dem_. These names are looked for, and deleted, in
// the user's folder.
const char* const g_MapIconModeImageFiles[IT_COUNT] = {
    "Candidate_Rep.png", "Candidate_Dem.png", "CandidateF_Rep.png", "CandidateF_Dem.png",
    "Rep_Ad_Newspaper.png", "Rep_Ad_Radio.png", "Rep_Ad_Television.png", "Dem_Ad_Newspaper.png",
    "Dem_Ad_Radio.png", "Dem_Ad_Television.png", "Rep_buildhq_hqiconlv1.png", "Rep_buildhq_hqiconlv2.png",
    "Rep_buildhq_hqiconlv3.png", "Dem_buildhq_hqiconlv1.png", "Dem_buildhq_hqiconlv2.png", "Dem_buildhq_hqiconlv3.png",
    "Rep_buildhq_coiconlv1.png", "Rep_buildhq_coiconlv2.png", "Rep_buildhq_coiconlv3.png", "Dem_buildhq_coiconlv1.png",
    "Dem_buildhq_coiconlv2.png", "Dem_buildhq_coiconlv3.png", "Rep_buildhq_ociconlv1.png", "Rep_buildhq_ociconlv2.png",
    "Rep_buildhq_ociconlv3.png", "Dem_buildhq_ociconlv1.png", "Dem_buildhq_ociconlv2.png", "Dem_buildhq_ociconlv3.png",
    "Rep_Operative.png", "Dem_Operative.png", "RunMate_Rep.png", "RunMate_Dem.png",
    "RunMateF_Rep.png", "RunMateF_Dem.png", "Dem_InterviewIcon.png", "Rep_InterviewIcon.png",
    "qm_green.png", "qm_red.png", "qm_yellow.png", "Dem_ScandalMonger.png",
    "Dem_HollywoodFriend.png", "Dem_StatusIcon_Cash.png", "Dem_Storyteller.png", "qm_red.png",
    "Dem_Heckler.png", "Dem_Kook.png", "Dem_MoneyMan.png", "Dem_MediaDarling.png",
    "Dem_JadedConsultant.png", "qm_red.png", "Dem_Cheerleader.png", "Dem_Definer.png",
    "Dem_MovieDirector.png", "Dem_Fixer.png", "Dem_Consultant.png", "Dem_SmearMerchant.png",
    "Dem_SpinDoctor.png", "Dem_WebMaster.png", "Dem_Intimidator.png", "Dem_SpeechWriter.png",
    "Dem_FashionConsultant.png", "Dem_PRConsultant.png", "Rep_ScandalMonger.png", "Rep_HollywoodFriend.png",
    "Rep_StatusIcon_Cash.png", "Rep_Storyteller.png", "qm_red.png", "Rep_Heckler.png",
    "Rep_Kook.png", "Rep_MoneyMan.png", "Rep_MediaDarling.png", "Rep_JadedConsultant.png",
    "qm_red.png", "Rep_Cheerleader.png", "Rep_Definer.png", "Rep_MovieDirector.png",
    "Rep_Fixer.png", "Rep_Consultant.png", "Rep_SmearMerchant.png", "Rep_SpinDoctor.png",
    "Rep_WebMaster.png", "Rep_Intimidator.png", "Rep_SpeechWriter.png", "Rep_FashionConsultant.png",
    "Rep_PRConsultant.png", "Candidate_Dem.png", "Candidate_Rep.png", "SelectionCursor.png",
};

namespace {

// 0-3 (the candidate's own), running mates and activists get their objects elsewhere.
constexpr int32_t kObjectKinds[IT_COUNT] = {
    -1, -1, -1, -1, 45, 46, 47, 42, 43, 44,
    51, 52, 53, 48, 49, 50, 57, 58, 59, 54, 55, 56, 63, 64, 65, 60, 61, 62,
    33, 15, 3, 2, 3, 2, 66, 67,
    -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
    -1, -1, -1};

// Without a shell the answer is false, which leads to the ordinary pictures.
bool IconOnlyMode()
{
    CBXShell* shell = GetBXShell();
    return shell && shell->GetMapIconOnlyMode() != 0;
}

// A missing shell, a null folder and an empty one all come back as null, so callers have one case
// to test.
const char* UserFolder()
{
    CBXShell* shell = GetBXShell();
    const char* folder = shell ? shell->GetUserDataFolder() : nullptr;
    return folder && *folder ? folder : nullptr;
}

}  // namespace

const char* GetMapIconImageFile(int32_t kind) { return IsMapIconKind(kind) ? g_MapIconImageFiles[kind] : ""; }

const char* GetMapIconModeImageFile(int32_t kind)
{
    return IsMapIconKind(kind) ? g_MapIconModeImageFiles[kind] : "";
}

// -1 stands both for a number that is no kind and for a kind whose object is set elsewhere; the
// caller cannot tell them apart.
int32_t GetMapIconObjectKind(int32_t kind) { return IsMapIconKind(kind) ? kObjectKinds[kind] : -1; }

// Types 1 to 9 are three buildings of three levels, and each building takes six kinds: three for
// side 1, then three for the other. Type 5 gives building 1 and level 1, so IT_REP_HQ_LV1 + 7 for
// side 1 and + 10 otherwise. A type out of range gives IT_COUNT, one past the last table entry.
int32_t StructureIconKind(int32_t structureType, int32_t side)
{
    if (structureType < 1 || structureType > 9) return IT_COUNT;
    const int32_t building = (structureType - 1) / 3;
    const int32_t level = (structureType - 1) % 3;
    return IT_REP_HQ_LV1 + building * 6 + (side == 1 ? 0 : 3) + level;
}

// The tick's low 16 bits fill the top half, then come 8 bits of state and 8 of kind: tick 2, state
// 5, kind 10 gives 0x0002050A. A state of -1 is stored as 0xFF. The shift is done unsigned, so a
// large tick cannot overflow a signed value, though the id may come out negative.
int32_t MakeMapIconId(int32_t tick, int32_t state, int32_t kind)
{
    const uint32_t id = (static_cast<uint32_t>(tick) << 16) | ((static_cast<uint32_t>(state) & 0xFFu) << 8) |
                        (static_cast<uint32_t>(kind) & 0xFFu);
    return static_cast<int32_t>(id);
}

// An empty result means that there is no user folder or no such kind, so callers test for it
// before touching the disk.
std::string GetMapIconModeImagePath(int32_t kind)
{
    const char* folder = UserFolder();
    if (!folder || !IsMapIconKind(kind)) return {};
    return std::string(folder) + "\\gfx\\icons\\" + g_MapIconModeImageFiles[kind];
}

// Without fullPath the bare file name for the current mode is returned, and nothing is looked up
// on disk.
std::string GetMapIconImagePath(int32_t kind, bool fullPath)
{
    if (!IsMapIconKind(kind)) return {};
    const bool iconOnly = IconOnlyMode();
    if (!fullPath) return iconOnly ? g_MapIconModeImageFiles[kind] : g_MapIconImageFiles[kind];
    if (iconOnly) {
        const std::string thumbnail = GetMapIconModeImagePath(kind);
        if (!thumbnail.empty()) {
            // The user's picture counts if it exists and is not a folder; otherwise the function
            // goes on to the game's own picture, so an icon without a drawn thumbnail still has a
            // path.
            const DWORD attributes = GetFileAttributesA(thumbnail.c_str());
            if (attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY)) return thumbnail;
        }
    }
    return std::string("gfx/map_data/icons/") + g_MapIconImageFiles[kind];
}

bool IsMapIconOnlyMode() { return IconOnlyMode(); }

// Goes through every kind, including several that share a name; deleting such a file a second time
// just fails, and the result is ignored. The paths come from GetMapIconModeImagePath, so the
// game's own pictures are not touched.
void DeleteIconModeImages()
{
    for (int32_t kind = 0; kind < IT_COUNT; ++kind) {
        const std::string path = GetMapIconModeImagePath(kind);
        if (!path.empty()) DeleteFileA(path.c_str());
    }
}
