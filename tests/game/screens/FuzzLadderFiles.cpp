// Fuzz target: a hand-edited campaign users file and a modded ladder file (the input split at its
// first zero byte) through the ladder's readers. Nothing may crash; the stored place always
// comes back as 0-6 and every challenger name within its 100 bytes.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <string>

#include "engine/foundation/PrefsFile.h"
#include "game/campaign/GameSetupData.h"
#include "game/screens/CLadderSetupWnd.h"
#include "platform/win32/WinTypes.h"
#include "support/TempDir.h"

namespace {

const bxtest::TempDir& Home()
{
    static bxtest::TempDir home;
    return home;
}

void Check(bool ok)
{
    if (!ok) std::abort();
}

}   // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string input(reinterpret_cast<const char*>(data), size);
    const size_t split = input.find('\0');
    const std::string usersText = input.substr(0, split);
    const std::string ladderText = split == std::string::npos ? std::string() : input.substr(split + 1);
    const auto usersPath = Home().write("CampaignUsers.Users", usersText);
    const auto ladderPath = Home().write("CampaignLadder.Ladder", ladderText);
    PrefsFile users(usersPath.string().c_str(), false);
    PrefsFile ladderFile(ladderPath.string().c_str(), true);
    SetCampaignUsersFile(&users);
    SetLadderSettingsFile(&ladderFile);
    for (const char* name : {"Hero", "A", "Hero]\n[X"}) {
        const int32_t place = ladder::ReadProgress(name);
        Check(place >= 0 && place <= ladder::kPlaces);
        Check(ladder::ReadProgress(name) == place);   // a value brought into range stays put
    }
    for (int32_t party : {-1, 0, 1, 2})
        for (int32_t place = -1; place <= 8; ++place) Check(ladder::SlotName(party, place).size() <= ladder::kMaxNameLength);
    SetCampaignUsersFile(nullptr);
    SetLadderSettingsFile(nullptr);
    return 0;
}

// The shell's main window, which this program has none of (the popup table asks for it).
HWND GetMainWindowHandle() { return nullptr; }
