// The campaign users and ladder files, the interface lock starters and the statistic texts.
#include "game/shell/CampaignUsers.h"

#include <algorithm>
#include <cstring>

#include "engine/foundation/CProcessManager.h"
#include "engine/foundation/PrefsFile.h"
#include "game/campaign/GameSetupData.h"
#include "game/screens/TextTags.h"
#include "game/shell/AIExecuteFuncProcess.h"
#include "game/shell/CLockUIProcess.h"
#include "platform/win32/CrtCompat.h"
#include "platform/win32/Files.h"

namespace {

// Owns the campaign's two preference files and formats statistic texts. Loading first closes
// whatever was open, then creates both file objects, seeds the users file if the disk has none,
// and hands the pointers to the campaign's setters. The two globals keep ownership, so closing
// must withdraw the pointers before deleting the objects. The text functions use none of that
// state and share one table lookup.
struct Entry {
    const char* key;
    const char* value;
};

// There is no eleventh portrait key: the numbering skips it.
constexpr Entry kLockedPortraits[] = {
    {"Port1", "Male36"},  {"Port2", "Male37"},  {"Port3", "Male38"},  {"Port4", "Male39"},
    {"Port5", "Male40"},  {"Port6", "Male41"},  {"Port7", "Male42"},  {"Port8", "Male43"},
    {"Port9", "Male44"},  {"Port10", "Male45"}, {"Port12", "Male46"}, {"Port13", "Male47"},
    {"Port14", "Male48"}, {"Port15", "Male49"}, {"Port16", "Male50"}, {"Port17", "Male51"},
};
constexpr Entry kLockedCandidates[] = {
    {"Cand1", "LonniePetrakis"},     {"Cand2", "NedAldergrove"},      {"Cand3", "MorganStroud"},
    {"Cand4", "CurtisVandermolen"},  {"Cand5", "RoyceKimbrell"},      {"Cand6", "PercivalOstrander"},
    {"Cand7", "HoracePembury"},      {"Cand8", "AmbroseTellerman"},   {"Cand9", "ClementAshgrove"},
    {"Cand10", "VernonTibbett"},     {"Cand11", "Bramwell"},          {"Cand12", "HMR"},
    {"Cand13", "Archie"},            {"Cand14", "Oakhurst"},          {"Cand15", "Corbeck"},
    {"Cand16", "Thornbury"},
};

PrefsFile* g_users = nullptr;
PrefsFile* g_ladder = nullptr;

bool Seed(PrefsFile& file)
{
    bool written = true;
    // The write stands left of && so that it runs even after an earlier failure; one bad entry
    // spoils the result but not the remaining entries.
    for (const Entry& e : kLockedPortraits) written = file.WriteString("LockedPortraits", e.key, e.value) && written;
    for (const Entry& e : kLockedCandidates) written = file.WriteString("LockedCandidates", e.key, e.value) && written;
    return written;
}

void Attach(CProcess* process)
{
    SmartPtr<CProcess> handle(process);
    if (CProcessManager* manager = GetHandOverProcessManager()) manager->Attach(handle);
}

bool IsMissingText(const std::string& text)
{
    // A failed lookup is recognised by its text, in one of three exact, case-sensitive spellings.
    return text == "STRING NOT FOUND" || text == "String Not Found" || text == "TString not found";
}

std::string DescriptionOf(const char* name, uint32_t number)
{
    // Name "Poll" with number 3 looks up "Poll3"; a null name leaves just "3".
    const std::string key = std::string(name ? name : "") + std::to_string(number);
    return GetTaggedString("StatDescriptionText", key.c_str());
}

std::string Labelled(const char* name, const std::string& text)
{
    return GetTaggedString("StatDescriptionText", name ? name : "") + ": " + text;
}

} // namespace

bool LoadCampaignUsers(const std::string& userFolder)
{
    CloseCampaignUsers();
    const std::string folder = userFolder + "\\Campaign";
    const std::string path = folder + "\\CampaignUsers.Users";
    g_users = new PrefsFile(path.c_str(), false);
    bool seeded = true;
    // An existing file is not seeded again, so its entries survive later loads.
    if (GetFileAttributesA(path.c_str()) == INVALID_FILE_ATTRIBUTES) {
        // _mkdir creates one level only, so the user folder itself must already exist.
        _mkdir(folder.c_str());
        seeded = Seed(*g_users);
    }
    g_ladder = new PrefsFile("Data\\CampaignLadder.Ladder", true);
    SetCampaignUsersFile(g_users);
    SetLadderSettingsFile(g_ladder);
    return seeded;
}

void CloseCampaignUsers()
{
    // Only a pointer installed from here is withdrawn; a file that other code has installed since
    // stays in place.
    if (GetCampaignUsersFile() == g_users) SetCampaignUsersFile(nullptr);
    if (GetLadderSettingsFile() == g_ladder) SetLadderSettingsFile(nullptr);
    delete g_users;
    delete g_ladder;
    // Nulling both makes a second close harmless, which matters because every load begins with
    // one.
    g_users = nullptr;
    g_ladder = nullptr;
}

void StartLockUIProcess() { Attach(new CLockUIProcess()); }
void StartUnlockUIProcess() { Attach(new CUnLockUIProcess()); }

void GetStatDescriptionText(const char* name, uint32_t number, char* buffer, size_t size, bool withLabel)
{
    if (!buffer || size == 0) return;
    std::string text = DescriptionOf(name, number);
    // The fallback comes before the label, so a missing text for 7 under the label "Polls" reads
    // "Polls: 7".
    if (IsMissingText(text)) text = std::to_string(number);
    if (withLabel) text = Labelled(name, text);
    // One byte is kept for the terminator: with size 5, "12345678" becomes "1234".
    const size_t length = std::min(text.size(), size - 1);
    std::memcpy(buffer, text.data(), length);
    buffer[length] = '\0';
}

std::string GetStatDescriptionString(const char* name, uint32_t number, bool withLabel)
{
    const std::string text = DescriptionOf(name, number);
    return withLabel ? Labelled(name, text) : text;
}
