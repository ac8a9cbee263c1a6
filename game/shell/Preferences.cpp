// The player's preferences: "Prefs.ini" in the user folder, its defaults and what the shell
// reads of it at start.
#include "game/shell/Preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "engine/foundation/PrefsFile.h"
#include "engine/scene/CGameObjectGraphic.h"
#include "game/shell/CBXShell.h"
#include "game/map/CMapDisplay.h"
#include "game/shell/ShellServices.h"
#include "platform/win32/PathResolver.h"
#include "platform/win32/Windows.h"

namespace {

PrefsFile* g_prefs = nullptr;

// The host written as the default multiplayer server.
constexpr const char* kDefaultServerHost = "play.talmoret.net";

struct IntDefault {
    const char* section;
    const char* key;
    int32_t value;
};

} // namespace

PrefsFile* GetPreferences() { return g_prefs; }
void SetPreferences(PrefsFile* prefs) { g_prefs = prefs; }

void CBXShell::ReadPreferences()
{
    delete g_prefs;
    g_prefs = new PrefsFile(GetPrefsPath(), false);
    PrefsFile& prefs = *g_prefs;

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
        static const IntDefault video[] = {
            {"Video", "Fullscreen", 0}, {"Video", "HardwareMouseCursor", 0}, {"Video", "Multisample", 4},
            {"Video", "Brightness", 50}, {"Video", "Contrast", 50}, {"Video", "AmbientLight", 25},
            {"Video", "SpecularIntensity", 100}, {"Video", "GfxForceNoBump", 0}, {"Video", "MaxMipMapLevels", 0},
            {"Sound", "MusicVolume", 70}, {"Sound", "EventMusicVolume", 70}, {"Sound", "SFXVolume", 60},
            {"Sound", "Sfx", 1}, {"Sound", "Music", 1}, {"Sound", "EventMusic", 1},
            {"Display", "SnapBack", 1}, {"Display", "LevelOfDetailZoomLevel", 4}, {"Display", "ShowAutoPilotLines", 1},
            {"Display", "TacticalMapZoom", 25}, {"Display", "DrawOutlines", 1}, {"Display", "MapIconOnlyMode", 0},
            {"Display", "MapIconScaleRate", 5}, {"GameOptions", "ScreenShotFormat", 0},
            {"SetupOptions", "CampaignLength", 0}, {"SetupOptions", "StartingFunds", 1}, {"SetupOptions", "Difficulty", 1},
            {"SetupOptions", "GameSpeed", 2},
        };
        for (const auto& d : video) prefs.WriteInt(d.section, d.key, d.value);
        prefs.WriteString("SetupOptions", "PlayerName", "Pat Smith");
        prefs.WriteString("SetupOptions", "GameName", "Campaign 2012");
        prefs.WriteString("SetupOptions", "DefIP", kDefaultServerHost);
        prefs.WriteInt("SetupOptions", "DefPort", 2509);
        prefs.WriteString("SetupOptions", "CandidateName", "GarrisonThale");
        prefs.WriteString("SetupOptions", "OpponentName", "DesmondWhitlock");
        prefs.WriteString("SetupOptions", "DefaultRepublican", "GarrisonThale");
        prefs.WriteString("SetupOptions", "DefaultDemocrat", "DesmondWhitlock");
        prefs.WriteString("SetupOptions", "LastScenario", "Campaign 2012");
        static const IntDefault options[] = {
            {"GameOptions", "ShowNews", 1}, {"GameOptions", "DynamicImportance", 1}, {"GameOptions", "ClampImportance", 1},
            {"GameOptions", "TemperedAds", 1}, {"GameOptions", "KillAds", 1}, {"GameOptions", "UseStateError", 1},
            {"GameOptions", "ChatBalloonDelay", 3000}, {"GameOptions", "ShowHelpOnStartGame", 1},
            {"GameOptions", "ShowAdTutorial", 1}, {"GameOptions", "ShowSpeechTutorial", 1},
            {"GameOptions", "ShowFundraiseTutorial", 1}, {"GameOptions", "ShowBuildTutorial", 1},
            {"GameOptions", "ShowSpecialInterestTutorial", 1}, {"GameOptions", "ShowBattlegroundStateTutorial", 1},
            {"GameOptions", "ShowStrongLeadStateTutorial", 1}, {"GameOptions", "ShowEndorsementTutorial", 1},
            {"GameOptions", "ShowPRCandPCTutorial", 1}, {"GameOptions", "ShowRunningMateTutorial", 1},
        };
        for (const auto& d : options) prefs.WriteInt(d.section, d.key, d.value);
        prefs.WriteString("FacebookSettings", "FacebookUserCode", "");
        prefs.WriteInt("FacebookSettings", "FacebookUserCodeUid", 0);
        prefs.WriteString("FacebookSettings", "FacebookUserAccessToken", "");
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
    CMapDisplay::SetDrawOutlines(m_outlines);
    SetGameObjectOutlinesEnabled(m_outlines != 0);
    SetCandidateOutlines(m_outlines);
    m_mapIconScaleRate = prefs.ReadInt("Display", "MapIconScaleRate", 5);
    CMapDisplay::SetIconScaleFactor(1.0f - static_cast<float>(5 - m_mapIconScaleRate) / 25.0f);
    m_iconOnly = prefs.ReadInt("Display", "MapIconOnlyMode", 0);
    SetCandidateBobbling(prefs.ReadInt("GameOptions", "AnimatedBobbling", 1));
}
