// The icon record's scales and type predicates (the kinds themselves are the shell's, one
// definition for both).
#include "game/scene/MapIconData.h"

#include "game/shell/CBXShell.h"
#include "game/shell/MapIconTarget.h"

// Chooses between an icon record's two scales and classifies its kind. GetScale asks the shell on
// each call, so the same record can answer differently once the mode changes; without a shell it
// gives the normal scale. The predicates hand iconType to shared functions, so a new kind is
// sorted there.
float MAP_ICON_DATA::GetScale() const
{
    CBXShell* shell = GetBXShell();
    return shell && shell->GetMapIconOnlyMode() ? iconModeScale : scale;
}

// Both scales take the value, so GetScale returns it in either mode.
void MAP_ICON_DATA::SetUniformScale(float value) { scale = iconModeScale = value; }

void MAP_ICON_DATA::SetScale(float normal, float iconMode)
{
    scale = normal;
    iconModeScale = iconMode;
}

bool MAP_ICON_DATA::IsAd() const { return IsAdIconType(iconType); }
bool MAP_ICON_DATA::IsStructure() const { return IsStructureIconType(iconType); }
bool MAP_ICON_DATA::IsCandidate() const { return IsCandidateIconType(iconType); }
bool MAP_ICON_DATA::IsAgent() const { return IsAgentIconType(iconType); }
bool MAP_ICON_DATA::IsRunningMate() const { return IsRunningMateIconType(iconType); }
bool MAP_ICON_DATA::IsQuestionMark() const { return IsQuestionMarkIconType(iconType); }
bool MAP_ICON_DATA::IsActivist() const { return IsActivistIconType(iconType); }
bool MAP_ICON_DATA::IsInterview() const { return IsInterviewIconType(iconType); }
bool MAP_ICON_DATA::IsRepType() const { return IsRepIconType(iconType); }
