// The player's preferences: "Prefs.ini" in the user folder, its defaults and what the shell
// reads of it at start.
#include "game/shell/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>

#include "engine/foundation/PrefsFile.h"
#include "game/shell/CBXShell.h"
#include "game/map/CMapDisplay.h"
#include "game/screens/OptionsServices.h"
#include "game/shell/ShellServices.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Windows.h"

namespace {

// The host written as the default multiplayer server.
constexpr const char* kDefaultServerHost = "play.talmoret.net";

// One setting of the complete set of defaults, a number or a text.
struct Default {
    const char* section;
    const char* key;
    int32_t number;
    const char* text;   // null: the setting is a number
};

// The defaults in the order a new file is written (the display size comes first, from the desktop).
const Default kDefaults[] = {
    {"Video", "Fullscreen", 0, nullptr}, {"Video", "HardwareMouseCursor", 0, nullptr},
    {"Video", "Multisample", 4, nullptr}, {"Video", "Brightness", 50, nullptr}, {"Video", "Contrast", 50, nullptr},
    {"Video", "AmbientLight", 25, nullptr}, {"Video", "SpecularIntensity", 100, nullptr},
    {"Video", "GfxForceNoBump", 0, nullptr}, {"Video", "MaxMipMapLevels", 0, nullptr},
    {"Sound", "MusicVolume", 70, nullptr}, {"Sound", "EventMusicVolume", 70, nullptr},
    {"Sound", "SFXVolume", 60, nullptr}, {"Sound", "Sfx", 1, nullptr}, {"Sound", "Music", 1, nullptr},
    {"Sound", "EventMusic", 1, nullptr}, {"Display", "SnapBack", 1, nullptr},
    {"Display", "LevelOfDetailZoomLevel", 4, nullptr}, {"Display", "ShowAutoPilotLines", 1, nullptr},
    {"Display", "TacticalMapZoom", 25, nullptr}, {"Display", "DrawOutlines", 1, nullptr},
    {"Display", "MapIconOnlyMode", 0, nullptr}, {"Display", "MapIconScaleRate", 5, nullptr},
    {"GameOptions", "ScreenShotFormat", 0, nullptr}, {"SetupOptions", "CampaignLength", 0, nullptr},
    {"SetupOptions", "StartingFunds", 1, nullptr}, {"SetupOptions", "Difficulty", 1, nullptr},
    {"SetupOptions", "GameSpeed", 2, nullptr}, {"SetupOptions", "PlayerName", 0, "Pat Smith"},
    {"SetupOptions", "GameName", 0, "Campaign 2012"}, {"SetupOptions", "DefIP", 0, kDefaultServerHost},
    {"SetupOptions", "DefPort", 2509, nullptr}, {"SetupOptions", "CandidateName", 0, "GarrisonThale"},
    {"SetupOptions", "OpponentName", 0, "DesmondWhitlock"}, {"SetupOptions", "DefaultRepublican", 0, "GarrisonThale"},
    {"SetupOptions", "DefaultDemocrat", 0, "DesmondWhitlock"}, {"SetupOptions", "LastScenario", 0, "Campaign 2012"},
    {"GameOptions", "ShowNews", 1, nullptr}, {"GameOptions", "DynamicImportance", 1, nullptr},
    {"GameOptions", "ClampImportance", 1, nullptr}, {"GameOptions", "TemperedAds", 1, nullptr},
    {"GameOptions", "KillAds", 1, nullptr}, {"GameOptions", "UseStateError", 1, nullptr},
    {"GameOptions", "ChatBalloonDelay", 3000, nullptr}, {"GameOptions", "ShowHelpOnStartGame", 1, nullptr},
    {"GameOptions", "ShowAdTutorial", 1, nullptr}, {"GameOptions", "ShowSpeechTutorial", 1, nullptr},
    {"GameOptions", "ShowFundraiseTutorial", 1, nullptr}, {"GameOptions", "ShowBuildTutorial", 1, nullptr},
    {"GameOptions", "ShowSpecialInterestTutorial", 1, nullptr},
    {"GameOptions", "ShowBattlegroundStateTutorial", 1, nullptr},
    {"GameOptions", "ShowStrongLeadStateTutorial", 1, nullptr}, {"GameOptions", "ShowEndorsementTutorial", 1, nullptr},
    {"GameOptions", "ShowPRCandPCTutorial", 1, nullptr}, {"GameOptions", "ShowRunningMateTutorial", 1, nullptr},
    {"FacebookSettings", "FacebookUserCode", 0, ""}, {"FacebookSettings", "FacebookUserCodeUid", 0, nullptr},
    {"FacebookSettings", "FacebookUserAccessToken", 0, ""},
};

void WriteDefault(PrefsFile& prefs, const Default& d)
{
    if (d.text)
        prefs.WriteString(d.section, d.key, d.text);
    else
        prefs.WriteInt(d.section, d.key, d.number);
}

// Whether the file names the key in the section (the profile functions trim values, so no stored
// value reads back as the control character).
bool HasKey(const char* path, const char* section, const char* key)
{
    char value[4] = {};
    GetPrivateProfileStringA(section, key, "\x01", value, sizeof value, path);
    return std::strcmp(value, "\x01") != 0;
}

} // namespace

void CBXShell::ReadPreferences()
{
    delete GetPreferences();
    SetPreferences(new PrefsFile(GetPrefsPath(), false));
    PrefsFile& prefs = *GetPreferences();

    bool reset = !bx_exists(GetPrefsPath());
    if (!reset) {
        const std::string defaults = std::string(GetCurrentFolder()) + "\\Data\\Default.ini";
        reset = GetPrivateProfileIntA("Setup", "ResetPrefs", 0, defaults.c_str()) != 0;
    }
    if (reset) {
        // The file will hold the social network's access token: only its owner may read it.
        std::string path;
        bx::path::ResolveForCreate(GetPrefsPath(), path);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
        if (fd >= 0) {
            fchmod(fd, 0600);
            close(fd);
        }
        RECT desktop{};
        GetClientRect(GetDesktopWindow(), &desktop);
        prefs.WriteInt("Video", "DisplayWidth", desktop.right - desktop.left);
        prefs.WriteInt("Video", "DisplayHeight", desktop.bottom - desktop.top);
        for (const Default& d : kDefaults) WriteDefault(prefs, d);
    } else {
        // A file from an earlier version, or edited by hand, gets the defaults it lacks, so that
        // every part of the game reads the same value a new file holds; its own values stay. The
        // display size is left out: a file without one starts at the smallest size (read below).
        for (const Default& d : kDefaults)
            if (!HasKey(GetPrefsPath(), d.section, d.key)) WriteDefault(prefs, d);
    }

    m_fullscreen = prefs.ReadInt("Video", "Fullscreen", 0);
    m_width = prefs.ReadInt("Video", "DisplayWidth", m_minWidth);
    m_height = prefs.ReadInt("Video", "DisplayHeight", m_minHeight);
    m_multisample = prefs.ReadInt("Video", "Multisample", 4);
    m_drawOwnCursor = prefs.ReadInt("Video", "HardwareMouseCursor", 0) == 0 ? 1 : 0;
    m_gfxForceTnL = prefs.ReadInt("Video", "GfxForceTnL", 0);
    m_gfxForceNoBump = prefs.ReadInt("Video", "GfxForceNoBump", 0);
    m_gfxForceNoPointSprites = prefs.ReadInt("Video", "GfxForceNoPointSprites", 0);
    m_throttle = prefs.ReadInt("Video", "GfxThrottleFrameRate", 1);
    m_gfxDisableDOF = prefs.ReadInt("Video", "GfxDisableDOF", 1);
    m_enableToolTips = prefs.ReadInt("GameOptions", "EnableToolTips", 1);
    m_localizedData = prefs.ReadInt("GameOptions", "UseLocalizedData", 1);
    m_screenShotFormat = prefs.ReadInt("GameOptions", "ScreenShotFormat", 0);
    CMapDisplay::SetSnapBackWhenRotating(prefs.ReadInt("GameOptions", "SnapBackWhenRotating", 1));
    CMapDisplay::SetZoomToCursor(prefs.ReadInt("GameOptions", "ZoomToCursor", 1));
    m_outlines = prefs.ReadInt("Display", "DrawOutlines", 1);
    ApplyDrawOutlines(m_outlines);
    m_mapIconScaleRate = prefs.ReadInt("Display", "MapIconScaleRate", 5);
    ApplyMapIconScaleRate(static_cast<int32_t>(m_mapIconScaleRate));
    m_iconOnly = prefs.ReadInt("Display", "MapIconOnlyMode", 0);
    SetCandidateBobbling(prefs.ReadInt("GameOptions", "AnimatedBobbling", 1));
}
