// A candidate definition and its ".candidatexml" file.
#include "game/content/classCandidateFromFile.h"

#include <cctype>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <unordered_map>

#include "engine/foundation/CDataHashWalker.h"
#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/PathUtils.h"
#include "game/campaign/Unlockables.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentText.h"
#include "game/shell/CBasicGameShell.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CStateMap.h"
#include "platform/win32/Files.h"
#include "platform/pugxml/PugXml.h"
#include "game/campaign/SaturatingMath.h"

namespace {

// Holds one candidate's data, reads and writes it as XML, and keeps the point budget used when a
// player builds one. While loading, SetAttribute stores each named value and collects home states
// with their maps, child stance maps arrive through AddChild, and Finish turns the collected lists
// into the final table, so it must run last. Saving goes from SaveToFile through WriteXML, which
// computes a hash of the document and stores it in both file and object. The budget methods work
// on the "Default" stance map and look up traits and issues in the current world, so their results
// depend on the loaded map.
enum CandidateField {
    kFieldInternalName, kFieldFirstName, kFieldLastName, kFieldImage, kFieldConfig, kFieldGender,
    kFieldCopyNumber, kFieldCustom, kFieldFundRaising, kFieldStamina, kFieldParty, kFieldHomeState,
    kFieldMap, kFieldMoney, kFieldUnlockedBy, kFieldUnlockDescription, kFieldLadderUnlocks, kFieldFileHash
};

// The candidate field names, compared byte for byte.
int FindCandidateField(const char* name)
{
    // Built once on the first call. The lookup makes a string from the name, so callers must not
    // pass null; SetAttribute checks for that first.
    static const std::unordered_map<std::string, int> table = {
        {"InternalName", kFieldInternalName}, {"FirstName", kFieldFirstName}, {"LastName", kFieldLastName},
        {"Image", kFieldImage}, {"Config", kFieldConfig}, {"Gender", kFieldGender},
        {"CopyNumber", kFieldCopyNumber}, {"Custom", kFieldCustom}, {"FundRaisingAbility", kFieldFundRaising},
        {"Stamina", kFieldStamina}, {"PoliticalParty", kFieldParty}, {"HomeState", kFieldHomeState},
        {"Map", kFieldMap}, {"Money", kFieldMoney}, {"UnlockedBy", kFieldUnlockedBy},
        {"UnlockDescription", kFieldUnlockDescription}, {"LadderUnlocks", kFieldLadderUnlocks},
        {"FileHash", kFieldFileHash}};
    // The -1 for an unknown name is not an error: SetAttribute takes such a name as the tag of a
    // stance.
    auto it = table.find(name);
    return it == table.end() ? -1 : it->second;
}

// This list is written into the file's DataChecksum element before the hash is computed, so
// changing it also changes the text that is hashed.
const char* const kChecksumIgnore = "Image,Config,FirstName,LastName,Gender,CopyNumber";
// The key of the map that holds stances given directly on the candidate. A child map of this name
// takes the same slot in m_stanceMaps.
const char* const kDefaultStanceMap = "Default";

// A stance is written as an element named by its tag, so the tag must be an XML name.
bool IsXmlName(const std::string& name)
{
    if (name.empty()) return false;
    // The cast matters because isalpha is undefined for negative char values, which bytes of 0x80
    // and above would be where char is signed.
    const unsigned char first = static_cast<unsigned char>(name[0]);
    if (!(std::isalpha(first) || first == '_' || first >= 0x80)) return false;
    // Digits, '-' and '.' are allowed after the first character only: "Tax-Cut" passes, "2ndTerm"
    // is refused. Bytes from 0x80 up pass everywhere, so UTF-8 letters are accepted without being
    // decoded.
    for (unsigned char c : name)
        if (!(std::isalnum(c) || c == '_' || c == '-' || c == '.' || c >= 0x80)) return false;
    return true;
}

} // namespace

classCandidateFromFile::classCandidateFromFile()
{
    Clear();
}

// Gives back the one reference held on each stance map.
classCandidateFromFile::~classCandidateFromFile()
{
    ReleaseStanceMaps();
}

// Only stance maps can be found here. The caller receives a reference of its own and must release
// it; a null internal name looks up the empty name.
CDataDefObject* classCandidateFromFile::FindChild(const char* elementName, const char* internalName)
{
    if (GetElementTypeId(elementName) != kElemIssueStanceMap) return nullptr;
    auto it = m_stanceMaps.find(internalName ? internalName : "");
    if (it == m_stanceMaps.end()) return nullptr;
    it->second->AddRef();
    return it->second;
}

int classCandidateFromFile::AddChild(CDataDefObject* child)
{
    if (!child || child->GetTypeId() != kElemIssueStanceMap) return 0;
    auto* map = static_cast<CIssueStanceMap*>(child);
    // The new reference is taken before the old one is released, so adding the map that already
    // sits in the slot cannot destroy it in between. A different map of the same name is replaced,
    // not merged.
    map->AddRef();
    CIssueStanceMap*& slot = m_stanceMaps[map->GetName()];
    if (slot) slot->Release();
    slot = map;
    return 0;
}

// Receives one value by field name and returns 0 only for a null argument. A name outside the
// field table becomes a stance, so a misspelt field is not reported but stored as a position under
// that tag.
int classCandidateFromFile::SetAttribute(const char* name, const char* value)
{
    if (!name || !value) return 0;
    switch (FindCandidateField(name)) {
    // Accepted without being stored, so that it does not fall through to the default case and
    // become a stance.
    case kFieldInternalName: break;
    case kFieldFirstName: SetFirstName(value); break;
    case kFieldLastName: SetLastName(value); break;
    case kFieldImage: SetImage(value); break;
    case kFieldConfig: SetConfig(value); break;
    case kFieldGender: m_gender = content::LeadingInt(value); break;
    case kFieldCopyNumber: m_copyNumber = content::LeadingInt(value); break;
    // Exactly "true" counts; "1" or "True" gives false.
    case kFieldCustom: m_custom = std::strcmp(value, "true") == 0; break;
    case kFieldFundRaising: m_fundRaising = content::LeadingInt(value); break;
    case kFieldStamina: m_stamina = content::LeadingInt(value); break;
    case kFieldParty: m_party = content::LeadingInt(value); break;
    // The state and its map arrive as separate values, so both are only queued here and are
    // matched by position in Finish.
    case kFieldHomeState: m_readHomeStates.push_back(content::LeadingInt(value)); break;
    case kFieldMap: m_readMaps.emplace_back(value); break;
    case kFieldMoney: m_money = content::LeadingInt(value); break;
    case kFieldUnlockedBy:
        // The tag is registered as an unlockable before it is kept, as is done for each ladder
        // unlock below.
        RegisterUnlockableTag(value);
        m_unlockedBy = value;
        break;
    case kFieldUnlockDescription: m_unlockDescription = value; break;
    case kFieldLadderUnlocks:
        RegisterUnlockableTag(value);
        m_ladderUnlocks.emplace_back(value);
        break;
    case kFieldFileHash: SetFileHash(value); break;
    default:
        GetDefaultStanceMap()->SetStance(name,
                                         CIssueStanceMap::MakeRecord(static_cast<float>(content::LeadingInt(value))));
        break;
    }
    return 1;
}

// Ends loading: lets the stance maps finish, then builds m_homeStates from the queued values.
bool classCandidateFromFile::Finish()
{
    for (auto& [name, map] : m_stanceMaps) map->FinishLoading();
    if (!m_readMaps.empty()) {
        // The n-th map goes with the n-th home state, and surplus entries on either side are
        // dropped. States 4 and 7 with maps "A" and "B" give A=4 and B=7; if a map is named twice,
        // the later state wins.
        const size_t n = std::min(m_readMaps.size(), m_readHomeStates.size());
        for (size_t i = 0; i < n; ++i) m_homeStates[m_readMaps[i]] = m_readHomeStates[i];
    } else if (!m_readHomeStates.empty()) {
        // With no map named, the first home state is taken to be for the "USA" map and the others
        // are ignored.
        m_homeStates["USA"] = m_readHomeStates.front();
    }
    // Emptied so that a second load into this object does not pair its values with old ones.
    m_readMaps.clear();
    m_readHomeStates.clear();
    return true;
}

// Writes the fields under the names that SetAttribute recognizes, so a renamed element would be
// read back as a stance.
void classCandidateFromFile::WriteCandidate(CXMLFileCreator* writer, pug::xml_node candidate)
{
    writer->AddAttribute(candidate, "InternalName", GetKey().c_str());
    if (m_custom) writer->AddAttribute(candidate, "Custom", "true");
    writer->AddTextElement(candidate, "FirstName", m_firstName.c_str());
    writer->AddTextElement(candidate, "LastName", m_lastName.c_str());
    // This can do more than read a field: GetImagePath may create folders and have a portrait made
    // while the candidate is being written.
    writer->AddTextElement(candidate, "Image", GetImagePath().c_str());
    writer->AddTextElement(candidate, "Config", m_config.c_str());
    writer->AddIntElement(candidate, "Gender", m_gender);
    writer->AddIntElement(candidate, "FundRaisingAbility", m_fundRaising);
    writer->AddIntElement(candidate, "Stamina", m_stamina);
    writer->AddIntElement(candidate, "PoliticalParty", m_party);
    for (const auto& [mapName, state] : m_homeStates) {
        pug::xml_node home = writer->AddIntElement(candidate, "HomeState", state);
        writer->AddAttribute(home, "Map", mapName.c_str());
    }
    writer->AddIntElement(candidate, "Money", m_money);
    for (const std::string& tag : m_ladderUnlocks) writer->AddTextElement(candidate, "LadderUnlocks", tag.c_str());
    for (const auto& [mapName, map] : m_stanceMaps) {
        // Maps without entries leave no element, but a map whose positions are all zero still
        // leaves an empty one.
        if (map->GetEntries().empty()) continue;
        pug::xml_node element = writer->AddElement("IssueStanceMap", candidate);
        writer->AddAttribute(element, "InternalName", mapName.c_str());
        for (const auto& [tag, record] : map->GetEntries()) {
            const int32_t position = SaturatingCast<int32_t>(record[0]);
            // Zero is what GetIssueStance reports when there is no default map, and zero positions
            // are left out of the file.
            if (position == 0) continue;
            if (!IsXmlName(tag)) {
                DebugMessage("Stance '%s' of candidate %s is not written: not a valid element name", tag.c_str(),
                             GetKey().c_str());
                continue;
            }
            writer->AddIntElement(element, tag.c_str(), position);
        }
    }
}

// Adds the checksum settings and the candidate to the writer's document, then the hash. It returns
// 0 only when there is no document; if serializing, parsing or hashing fails, the candidate is
// still written, without a FileHash.
int classCandidateFromFile::WriteXML(CXMLFileCreator* writer)
{
    if (!writer || !writer->HasDocument()) return 0;
    pug::xml_node checksum = writer->AddElement("DataChecksum", writer->GetRoot());
    writer->AddAttribute(checksum, "NoParse", "1");
    writer->AddTextElement(checksum, "Ignore", kChecksumIgnore);
    pug::xml_node candidate = writer->AddElement("Candidate", writer->GetRoot());
    WriteCandidate(writer, candidate);

    // The seal is the checksum of the document as it will read back; it is computed from the
    // serialized text in memory, so no temporary file is needed.
    std::string text;
    // The order matters: the text is taken before FileHash is added, so the hash never covers
    // itself. Anything added to the document after this point would not be covered either.
    if (SUCCEEDED(writer->WriteToString(text))) {
        pug::xml_parser parser;
        if (parser.parse(text)) {
            std::string hash;
            ComputeDocumentHash(parser.document(), hash);
            if (!hash.empty()) {
                writer->AddTextElement(candidate, "FileHash", hash.c_str());
                // The object keeps the same hash as the document, so saving changes the candidate
                // in memory too.
                SetFileHash(hash.c_str());
            }
        }
    }
    return 1;
}

HRESULT classCandidateFromFile::SaveToFile(const char* path)
{
    CXMLFileCreator writer("PresidentialCandidates");
    WriteXML(&writer);
    return writer.SaveToFile(path, true);
}

// Builds the key from both names joined without a space, passed through MakeSafeFileName. It has
// to be called again after a name changes, since the name setters leave the key alone.
void classCandidateFromFile::MakeInternalName()
{
    std::string joined = m_firstName + m_lastName;
    std::string safe;
    MakeSafeFileName(joined.c_str(), safe, 0, nullptr, nullptr);
    SetKey(safe.c_str());
}

void classCandidateFromFile::SetFirstName(const char* name)
{
    m_firstName = name ? name : "";
    // Drops the cached full name so that GetFullName rebuilds it.
    m_fullName.clear();
}

void classCandidateFromFile::SetLastName(const char* name)
{
    m_lastName = name ? name : "";
    m_fullName.clear();
}

const std::string& classCandidateFromFile::GetFullName()
{
    // An empty string means "not built yet". The result always contains at least the space, so it
    // is built once per change of name.
    if (m_fullName.empty()) m_fullName = m_firstName + " " + m_lastName;
    return m_fullName;
}

// Keeps only the bare file name: "Cfg\ann.lee.xml" becomes "ann.lee". The folder is cut first, so
// a dot in a folder name is not mistaken for the extension. Null leaves the config empty, which
// also turns off portrait making in GetImagePath.
void classCandidateFromFile::SetConfig(const char* path)
{
    m_config.clear();
    if (!path) return;
    std::string name = path;
    size_t slash = name.find_last_of("\\/");
    if (slash != std::string::npos) name.erase(0, slash + 1);
    size_t dot = name.find_last_of('.');
    if (dot != std::string::npos) name.erase(dot);
    m_config = name;
}

namespace {

// Shared by all candidates. While it is null, GetImagePath just returns the stored path.
classCandidateFromFile::PortraitService g_portraitService = nullptr;

// Whether a content path names a file in one of the content roots (or, when it is a full
// path, whether that file exists).
bool ContentFileExists(const std::string& path)
{
    if (path.empty()) return false;
    if (path[0] == '/' || path[0] == '\\') return PathFileExistsA(path.c_str()) != 0;
    CBasicGameShell* shell = GetGameShell();
    if (!shell) return false;
    // A match in any one of the roots is enough; a root that is null is skipped.
    for (const char* root : {shell->GetUserDataFolder(), shell->GetModsFolder(), shell->GetCurrentFolder()}) {
        if (root && PathFileExistsA((std::string(root) + "\\" + path).c_str())) return true;
    }
    return false;
}

} // namespace

void classCandidateFromFile::SetPortraitService(PortraitService service) { g_portraitService = service; }

// Returns the stored image path, or the path of a portrait made from the config when that image
// cannot be found. m_image itself is never changed, so the file checks run again on each call.
std::string classCandidateFromFile::GetImagePath() const
{
    if (!g_portraitService || m_config.empty() || m_image.empty() || ContentFileExists(m_image)) return m_image;
    // The image path came from the file (a mod or another player may have written it): the
    // portrait goes only into the user's candidate pictures, under a safe name.
    const std::string target = GetPortraitSavePath();
    if (target.empty()) return m_image;
    const size_t slash = target.find_last_of("\\/");
    // The full target path is turned back into one relative to a content root, the form
    // ContentFileExists looks up: a target ending in "\ann.png" gives "Gfx\Candidates\ann.png".
    const std::string indexed = "Gfx\\Candidates\\" + target.substr(slash == std::string::npos ? 0 : slash + 1);
    // A portrait made earlier is reused, so the service runs only while the file is absent.
    if (PathFileExistsA(target.c_str())) return indexed;
    if (CBasicGameShell* shell = GetGameShell(); shell && shell->GetUserDataFolder()) {
        const std::string gfx = std::string(shell->GetUserDataFolder()) + "\\Gfx";
        // CreateDirectoryA makes one level at a time, so the parent comes first. The results are
        // ignored because the call also fails when the folder already exists.
        CreateDirectoryA(gfx.c_str(), nullptr);
        CreateDirectoryA((gfx + "\\Candidates").c_str(), nullptr);
    }
    if (!g_portraitService(m_config.c_str(), target.c_str())) return m_image;
    return indexed;
}

std::string classCandidateFromFile::GetPortraitSavePath() const
{
    CBasicGameShell* shell = GetGameShell();
    const char* user = shell ? shell->GetUserDataFolder() : nullptr;
    if (!user || m_image.empty()) return std::string();
    std::string base = m_image;
    size_t slash = base.find_last_of("\\/");
    if (slash != std::string::npos) base.erase(0, slash + 1);
    size_t dot = base.find_last_of('.');
    // The extension is dropped because "png" is added below. A dot in first place is kept, since
    // cutting there would leave no name at all.
    if (dot != std::string::npos && dot > 0) base.erase(dot);
    std::string folder = std::string(user) + "\\Gfx\\Candidates";
    std::string path;
    if (!MakeSafeFileName(base.c_str(), path, 1, folder.c_str(), "png")) return std::string();
    return path;
}

int32_t classCandidateFromFile::GetCopyNumber()
{
    // -1 means no number was given. The first run of digits in the key is used instead: "AnnLee2"
    // gives 2 and "AnnLee" gives 0.
    if (m_copyNumber != -1) return m_copyNumber;
    const std::string& key = GetKey();
    // Nothing is stored for an empty key, so a key set later can still supply the number.
    if (key.empty()) return 0;
    size_t digit = key.find_first_of("0123456789");
    if (digit == std::string::npos) {
        m_copyNumber = 0;
        return 0;
    }
    return static_cast<int32_t>(std::strtol(key.c_str() + digit, nullptr, 10));
}

void classCandidateFromFile::SetCampaignTableValue(size_t table, size_t index, int32_t value)
{
    // The checks use kCampaignTableSizes, the same sizes to which Clear sets the tables, so an
    // index that passes lies inside its table. Writes outside are ignored, and reads outside
    // return 0.
    if (table >= m_campaignTables.size() || index >= kCampaignTableSizes[table]) return;
    m_campaignTables[table][index] = value;
}

int32_t classCandidateFromFile::GetCampaignTableValue(size_t table, size_t index) const
{
    if (table >= m_campaignTables.size() || index >= kCampaignTableSizes[table]) return 0;
    return m_campaignTables[table][index];
}

// Returns -1 for a null name or a map without a home state.
int32_t classCandidateFromFile::GetHomeState(const char* mapName) const
{
    if (!mapName) return -1;
    auto it = m_homeStates.find(mapName);
    return it == m_homeStates.end() ? -1 : it->second;
}

void classCandidateFromFile::SetHomeState(int32_t stateIndex, const char* mapName)
{
    if (!mapName) return;
    m_homeStates[mapName] = stateIndex;
}

void classCandidateFromFile::AddLadderUnlock(const char* tag)
{
    if (tag) m_ladderUnlocks.emplace_back(tag);
}

const char* classCandidateFromFile::GetLadderUnlock(size_t index) const
{
    // The pointer refers to text inside the list and may become invalid when an unlock is added.
    // Null past the end can serve to stop a loop.
    return index < m_ladderUnlocks.size() ? m_ladderUnlocks[index].c_str() : nullptr;
}

void classCandidateFromFile::UnlockLadderUnlocks()
{
    // Only tags whose value is 0 are set to 1, so any other value already recorded is kept.
    for (const std::string& tag : m_ladderUnlocks)
        if (GetUnlockableTagValue(tag.c_str()) == 0) SetUnlockableTagValue(tag.c_str(), 1);
}

// Creates the map on first use, with the element name and type that AddChild and the writer work
// with. The candidate keeps the reference taken here; the caller gets a borrowed pointer and must
// not release it.
CIssueStanceMap* classCandidateFromFile::GetDefaultStanceMap()
{
    CIssueStanceMap*& slot = m_stanceMaps[kDefaultStanceMap];
    if (!slot) {
        slot = new CIssueStanceMap(kDefaultStanceMap);
        slot->SetElementName("IssueStanceMap");
        slot->SetTypeId(kElemIssueStanceMap);
        slot->AddRef();
    }
    return slot;
}

const CIssueStanceMap::Entries& classCandidateFromFile::GetStanceTable()
{
    return GetDefaultStanceMap()->GetEntries();
}

// Being const, this does not create the default map as GetStanceTable does; without one, the
// stance is 0.
float classCandidateFromFile::GetIssueStance(const char* tag, int stateIndex) const
{
    auto it = m_stanceMaps.find(kDefaultStanceMap);
    return it == m_stanceMaps.end() ? 0.0f : it->second->GetStance(tag, stateIndex);
}

void classCandidateFromFile::SetIssueStance(const char* tag, const CIssueStanceMap::Record& record)
{
    GetDefaultStanceMap()->SetStance(tag, record);
}

void classCandidateFromFile::ReleaseStanceMaps()
{
    for (auto& [name, map] : m_stanceMaps) map->Release();
    m_stanceMaps.clear();
}

// The caller owns the reference taken here and must release it.
classCandidateFromFile* classCandidateFromFile::CloneConstruct(const classCandidateFromFile& source)
{
    auto* copy = new classCandidateFromFile;
    copy->AddRef();
    copy->CopyFrom(source);
    return copy;
}

void classCandidateFromFile::CopyFrom(const classCandidateFromFile& source)
{
    // Needed because Clear would otherwise wipe the source before it was read.
    if (&source == this) return;
    Clear();
    CopyFields(source);
    m_firstName = source.m_firstName;
    m_lastName = source.m_lastName;
    m_fullName = source.m_fullName;
    m_image = source.m_image;
    m_config = source.m_config;
    m_gender = source.m_gender;
    m_fundRaising = source.m_fundRaising;
    m_stamina = source.m_stamina;
    m_party = source.m_party;
    m_money = source.m_money;
    m_homeStates = source.m_homeStates;
    m_ladderUnlocks = source.m_ladderUnlocks;
    m_custom = source.m_custom;
    m_copyNumber = source.m_copyNumber;
    m_id = source.m_id;
    m_traitPointsLeft = source.m_traitPointsLeft;
    m_issuePointsLeft = source.m_issuePointsLeft;
    m_campaignTables = source.m_campaignTables;
    for (const auto& [name, map] : source.m_stanceMaps) {
        // Each stance map is copied into an object of its own, so the two candidates do not share
        // map objects or references.
        auto* copy = new CIssueStanceMap(*map);
        copy->SetElementName("IssueStanceMap");
        copy->SetTypeId(kElemIssueStanceMap);
        copy->AddRef();
        m_stanceMaps[name] = copy;
    }
}

void classCandidateFromFile::Clear()
{
    ReleaseStanceMaps();
    SetKey("");
    m_firstName.clear();
    m_lastName.clear();
    m_image.clear();
    m_fullName.clear();
    m_unlockDescription.clear();
    m_fundRaising = m_stamina = m_party = m_money = 0;
    m_traitPointsLeft = m_issuePointsLeft = 0;
    // Also sets the size of each table. The bounds checks in the campaign table methods rely on
    // this having run, which the constructor ensures.
    for (size_t t = 0; t < m_campaignTables.size(); ++t) m_campaignTables[t].assign(kCampaignTableSizes[t], 0);
    m_homeStates.clear();
    m_gender = -1;
    // -1 rather than 0, so that GetCopyNumber derives the number from the key.
    m_copyNumber = -1;
    m_custom = false;
    m_readHomeStates.clear();
    m_readMaps.clear();
}

// ---- the candidate creator's budget --------------------------------------------------------

namespace {

// Null when there is no world, so the loops below test the map on each pass and then do nothing.
CStateMap* CurrentMap()
{
    classWorld* world = GetWorld();
    return world ? world->GetStateMap() : nullptr;
}

// Scale modifiers ("__" tags) are traits of the map that the player never buys: they stay at
// their defaults and stay out of the budget.
bool IsBudgetTrait(const CIssue* trait) { return trait && !trait->IsScaleModifier(); }

int32_t StartingTraitPoints(const CStateMap* map)
{
    int32_t n = 0;
    for (int32_t i = 0; map && i < map->GetTraitCount(); ++i)
        if (IsBudgetTrait(map->GetTraitAt(i))) ++n;
    // Works out to 5 points per budget trait plus 40: six traits give (60 + 70) / 2 + 5 = 70, and
    // no map gives 40.
    return (10 * n + 70) / 2 + 5;
}

// The campaign issue of a tag: 1 a trait, 0 an issue, -1 none; 2 a scale modifier.
int KindOfTag(const std::string& tag)
{
    classWorld* world = GetWorld();
    const CIssue* issue = world ? world->FindIssue(tag.c_str()) : nullptr;
    if (!issue) return -1;
    // Scale modifiers are told apart before plain traits, so kind 1 matches just what
    // IsBudgetTrait counts and RecountTraitPoints does not charge for them.
    if (issue->IsTrait() && issue->IsScaleModifier()) return 2;
    return issue->IsTrait() ? 1 : 0;
}

} // namespace

// Gives a new candidate its starting traits and charges for them. With six budget traits, two of
// them free, 70 - 4 * 5 - 30 leaves 20 points.
void classCandidateFromFile::InitNewTraits()
{
    CStateMap* map = CurrentMap();
    m_traitPointsLeft = StartingTraitPoints(map);
    for (int32_t i = 0; map && i < map->GetTraitCount(); ++i) {
        const CIssue* trait = map->GetTraitAt(i);
        if (!IsBudgetTrait(trait)) continue;
        const std::string tag = trait->GetName();
        // Traits with these words in their tag start at 0 and cost nothing; the others start at 5.
        // The match is on capital letters anywhere in the tag.
        const bool free = tag.find("ADVANTAGE") != std::string::npos || tag.find("LOYALTY") != std::string::npos;
        const int32_t position = free ? 0 : 5;
        SetIssueStance(tag.c_str(), CIssueStanceMap::MakeRecord(static_cast<float>(position)));
        m_traitPointsLeft -= position;
    }
    // Pays for the three amounts set below. RecountTraitPoints charges 2 points for each unit of
    // stamina, fund raising and money rating, so 5 and 5 take 20 and a money rating of 5 takes the
    // other 10. Change these together.
    m_traitPointsLeft -= 30;
    m_money = 2500;
    m_stamina = 5;
    m_fundRaising = 5;
}

// Works out the remaining points afresh from the stances and amounts, so it can be called after
// any edit. The result may be negative when too much was spent.
void classCandidateFromFile::RecountTraitPoints()
{
    m_traitPointsLeft = StartingTraitPoints(CurrentMap());
    for (const auto& [tag, record] : GetStanceTable()) {
        const int32_t position = SaturatingCast<int32_t>(record[0]);
        // Only positive positions cost points; a negative one is skipped, as subtracting it would
        // hand points back.
        if (position > 0 && KindOfTag(tag) == 1) m_traitPointsLeft = SaturatingSub(m_traitPointsLeft, position);
    }
    // Amounts from a file may sit anywhere in their range.
    const int64_t spent = 2 * (static_cast<int64_t>(m_stamina) + GetMoneyRating() + m_fundRaising);
    // The sum is made in 64 bits and clamped before it is narrowed, so extreme amounts end at a
    // limit instead of wrapping. With 70 points, 20 spent on traits and 5 in each amount, 50 - 30
    // leaves 20.
    m_traitPointsLeft = static_cast<int32_t>(
        std::clamp<int64_t>(static_cast<int64_t>(m_traitPointsLeft) - spent, INT32_MIN, INT32_MAX));
}

// Restores the full 100 points and sets the current map's issues to 0. Traits keep their
// positions, since they are paid for from the other budget.
void classCandidateFromFile::ClearIssueStances()
{
    m_issuePointsLeft = 100;
    CStateMap* map = CurrentMap();
    for (int32_t i = 0; map && i < map->GetIssueCount(); ++i) {
        const CIssue* issue = map->GetIssueAt(i);
        if (issue && !issue->IsTrait()) SetIssueStance(issue->GetName(), CIssueStanceMap::MakeRecord(0.0f));
    }
}

void classCandidateFromFile::RecountIssuePoints()
{
    m_issuePointsLeft = 100;
    for (const auto& [tag, record] : GetStanceTable()) {
        // Distance from zero is what costs, in either direction: stances of 30 and -45 leave 25
        // points. The bound keeps one huge value from a file within range before it is subtracted.
        if (KindOfTag(tag) == 0) m_issuePointsLeft = SaturatingSub(m_issuePointsLeft, BoundedWhole(std::fabs(record[0]), kMaxScoreMagnitude));
    }
    // Overspending resets everything rather than trimming: 60 and -50 would leave -10, so the
    // issues go to 0 and 100 points return. Spending exactly 100 is kept. This must stay after the
    // loop, because clearing changes the table the loop walks.
    if (m_issuePointsLeft < 0) ClearIssueStances();
}
