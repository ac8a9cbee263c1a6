// The candidate set-up's link to the parts around it, and the rules its screen and lists share.
#include "game/screens/CandidateSetupLink.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>

#include "engine/foundation/StringTableManager.h"
#include "game/campaign/Unlockables.h"
#include "game/campaign/classWorld.h"
#include "game/content/classCandidateFromFile.h"
#include "game/shell/GameStrings.h"
#include "game/shell/SteamPlatform.h"

// Holds the process-wide table of optional function pointers and the candidate rules built on it
// and on the game's tables. Whoever fills an entry writes to the same static object that the
// helpers read at each call, so a hook may arrive late and still take effect. IsOffered and
// IsLocked split one unlock name between them: Steam keys go to the first, any other name to the
// second. The colour helpers turn a party into ARGB and pick a text colour for it.
CandidateSetupLink& GetCandidateSetupLink()
{
    static CandidateSetupLink link;
    return link;
}

namespace candidatesetup {
namespace {

// Achievement numbers start at 1 and the count itself is included. The comparison is exact and
// case-sensitive, so a key spelled differently counts as an in-game tag.
bool IsSteamAchievementKey(const std::string& name)
{
    for (uint32_t number = 1; number <= SteamPlatform::kAchievementCount; ++number) {
        const char* key = SteamPlatform::GetAchievementKey(number);
        if (key && name == key) return true;
    }
    return false;
}

bool SteamReportsUnlocked(const char* key)
{
    // A hook replaces the Steam query completely; its answer is final even when it is false.
    if (auto* hook = GetCandidateSetupLink().achievementUnlocked) return hook(key);
    ISteamUserStats* stats = SteamUserStats();
    bool achieved = false;
    // Until Steam has the user's statistics nothing is known: the candidate waits.
    return stats && stats->GetAchievement(key, &achieved) && achieved;
}

}   // namespace

const char* Text(const char* table, const char* key)
{
    StringTableManager* tables = GetStringTables();
    const char* text = tables ? tables->GetString(table, key, true) : nullptr;
    return text ? text : key;
}

bool IsOffered(const classCandidateFromFile* candidate)
{
    if (!candidate) return false;
    // A hand-edited file's party outside 0-2 names no side of the campaign.
    if (candidate->GetPoliticalParty() < 0 || candidate->GetPoliticalParty() > 2) return false;
    const std::string& unlock = candidate->GetUnlockedBy();
    // For a name that is no Steam key the answer is true here, since IsLocked judges it: such a
    // candidate is listed but may be shown locked.
    if (unlock.empty() || !IsSteamAchievementKey(unlock)) return true;
    return SteamReportsUnlocked(unlock.c_str());
}

bool IsLocked(const classCandidateFromFile* candidate)
{
    if (!candidate) return true;
    const std::string& unlock = candidate->GetUnlockedBy();
    // A Steam key is never reported as locked, because IsOffered already leaves that candidate out
    // until the achievement is there.
    if (unlock.empty() || IsSteamAchievementKey(unlock)) return false;
    return GetUnlockableTagValue(unlock.c_str()) == 0;
}

uint32_t PartyTint(int32_t party)
{
    // White stays in place when there is no world or the party is outside 0-2, since GetPartyColor
    // is then not called.
    std::array<float, 4> colour{1.0f, 1.0f, 1.0f, 1.0f};
    classWorld* world = GetWorld();
    if (world && party >= 0 && party <= 2) world->GetPartyColor(party, colour);
    auto byte = [](float value) {
        // Clamping does not remove a NaN, and converting one to an integer gives no defined value,
        // so non-finite components become 0 first. As an example, 0.5 gives 127.5, which rounds to
        // 128.
        if (!std::isfinite(value)) value = 0.0f;
        return static_cast<uint32_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
    };
    // The array is ordered red, green, blue, alpha, while the packed value carries alpha in its
    // top byte, hence index 3 first.
    return byte(colour[3]) << 24 | byte(colour[0]) << 16 | byte(colour[1]) << 8 | byte(colour[2]);
}

double ContrastRatio(uint32_t first, uint32_t second)
{
    auto luminance = [](uint32_t argb) {
        auto channel = [](uint32_t byte) {
            const double c = byte / 255.0;
            return c <= 0.04045 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * channel((argb >> 16) & 0xFF) + 0.7152 * channel((argb >> 8) & 0xFF) + 0.0722 * channel(argb & 0xFF);
    };
    const double a = luminance(first), b = luminance(second);
    // The lighter colour is always the numerator, so the order of the arguments does not matter.
    // White on black gives 1.05 / 0.05 = 21, and two equal colours give 1.
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

uint32_t ReadableTextOn(uint32_t argb)
{
    constexpr uint32_t kWhite = 0xFFFFFFFFu, kDarkNavy = 0xFF141E46u;
    // On a white back, white scores 1 and the navy more, so navy is returned; an equal score goes
    // to white.
    return ContrastRatio(kWhite, argb) >= ContrastRatio(kDarkNavy, argb) ? kWhite : kDarkNavy;
}

std::string PartyName(int32_t party)
{
    classWorld* world = GetWorld();
    if (!world || party < 0 || party > 2) return {};
    return world->GetPartyName(party);
}

bool DeleteUserFile(const char* path)
{
    if (!path || !path[0]) return false;
    // Without the shell's deletion (installed with the screen) nothing is deleted.
    auto* hook = GetCandidateSetupLink().deleteUserFile;
    return hook && hook(path) != 0;
}

}   // namespace candidatesetup
