// A candidate definition (stock or player-made) and its ".candidatexml" file.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "engine/foundation/CDataDefObject.h"
#include "game/content/CIssueStanceMap.h"
#include "platform/pugxml/XmlNode.h"

class CXMLFileCreator;

// The candidate's key is its internal name (GetName). Stance maps are owned (one reference
// each); the map named "Default" holds the candidate's stances.
class classCandidateFromFile : public CDataDefObject {
public:
    using StanceMaps = std::map<std::string, CIssueStanceMap*>;
    using HomeStates = std::map<std::string, int32_t>;

    // Sizes of the campaign's value tables that a definition carries.
    static constexpr size_t kCampaignTableSizes[4] = {20, 4, 5, 3};

    classCandidateFromFile();
    ~classCandidateFromFile() override;

    // Generic loader operations.
    CDataDefObject* FindChild(const char* elementName, const char* internalName) override;
    int AddChild(CDataDefObject* child) override;
    bool SetElement(const char* name, const char* value) override { return SetAttribute(name, value) != 0; }
    bool FinishLoading() override { return Finish(); }
    HRESULT Save(const char* path) override { return SaveToFile(path); }

    // One leaf element or attribute of the "Candidate" element; names outside the candidate
    // field table are stances. 0 only for a null name or text.
    int SetAttribute(const char* name, const char* value);
    // Finishes the stance maps and pairs the "Map" and "HomeState" values read.
    bool Finish();
    // Adds the "DataChecksum" and "Candidate" elements under the writer's root and seals the
    // candidate with its "FileHash" (also stored in the definition). 0 for a null writer.
    int WriteXML(CXMLFileCreator* writer);
    // Writes the definition as a candidate file; the writer's save result (negative on failure).
    HRESULT SaveToFile(const char* path);
    // The key becomes the safe file name of the first and last name run together.
    void MakeInternalName();

    // Names and texts.
    const std::string& GetKey() const { return GetName(); }
    void SetKey(const char* key) { SetName(key, true); }
    void SetFirstName(const char* name);
    void SetLastName(const char* name);
    const std::string& GetFirstName() const { return m_firstName; }
    const std::string& GetLastName() const { return m_lastName; }
    const std::string& GetFullName();
    void SetImage(const char* path) { m_image = path ? path : ""; }
    // The portrait path. When the portrait is missing from every content root and the
    // candidate creator has registered its portrait service, the configuration's close-up is
    // rendered into GetPortraitSavePath() and the result names that file as the graphics index
    // knows it ("Gfx\Candidates\<safe name>.png").
    std::string GetImagePath() const;
    // The candidate creator's portrait service (registered at start-up): renders a 211 x 256
    // close-up of the named appearance configuration into the file; false when the
    // configuration cannot be loaded.
    using PortraitService = bool (*)(const char* configName, const char* path);
    static void SetPortraitService(PortraitService service);
    // Where a portrait rendered for this candidate may be saved: the user folder's
    // "Gfx\Candidates" with the image path's base name made safe and ".png"; empty without an
    // image or a user folder. The image path names a file from outside (a candidate file can
    // come from a mod or another player), so it never chooses the folder.
    std::string GetPortraitSavePath() const;
    // The configuration's name: the file-name part of the path without extension.
    void SetConfig(const char* path);
    const std::string& GetConfig() const { return m_config; }
    const std::string& GetUnlockedBy() const { return m_unlockedBy; }
    const std::string& GetUnlockDescription() const { return m_unlockDescription; }
    void SetCustom(bool custom) { m_custom = custom; }
    bool IsCustom() const { return m_custom; }
    // The stored copy number, else the number in the key (0 when it holds no digit).
    int32_t GetCopyNumber();
    void SetCopyNumber(int32_t number) { m_copyNumber = number; }

    // Values.
    void SetGender(int32_t gender) { m_gender = gender; }
    int32_t GetGender() const { return m_gender; }
    void SetFundRaisingAbility(int32_t value) { m_fundRaising = value; }
    int32_t GetFundRaisingAbility() const { return m_fundRaising; }
    void SetStamina(int32_t value) { m_stamina = value; }
    int32_t GetStamina() const { return m_stamina; }
    void SetPoliticalParty(int32_t party) { m_party = party; }
    int32_t GetPoliticalParty() const { return m_party; }
    void SetMoney(int32_t money) { m_money = money; }
    int32_t GetMoney() const { return m_money; }
    // A hand-edited file may hold any amount: the products are taken in 64 bits.
    int32_t GetMoneyRating() const { return static_cast<int32_t>(int64_t{m_money} * 10 / 5000); }
    void SetMoneyRating(int32_t rating) { m_money = static_cast<int32_t>(int64_t{rating} * 5000 / 10); }
    int32_t GetId() const { return m_id; }
    void SetId(int32_t id) { m_id = id; }

    // The campaign's value tables (their meaning is the campaign's); an index beyond a table
    // is ignored (read as 0).
    void SetCampaignTableValue(size_t table, size_t index, int32_t value);
    int32_t GetCampaignTableValue(size_t table, size_t index) const;

    // Home states per map name (byte order).
    int32_t GetHomeState(const char* mapName) const;
    void SetHomeState(int32_t stateIndex, const char* mapName);
    const HomeStates& GetHomeStates() const { return m_homeStates; }

    // Ladder unlocks.
    void AddLadderUnlock(const char* tag);
    size_t GetLadderUnlockCount() const { return m_ladderUnlocks.size(); }
    const char* GetLadderUnlock(size_t index) const;
    // Every ladder unlock still locked becomes unlocked.
    void UnlockLadderUnlocks();

    // Stances.
    CIssueStanceMap* GetDefaultStanceMap();   // created when missing; no reference added
    const CIssueStanceMap::Entries& GetStanceTable();
    float GetIssueStance(const char* tag, int stateIndex) const;
    void SetIssueStance(const char* tag, const CIssueStanceMap::Record& record);
    const StanceMaps& GetStanceMaps() const { return m_stanceMaps; }
    void ReleaseStanceMaps();

    // The candidate creator's budget (the current map's traits and issues): trait points start
    // at 5 x traits + 40, issue points at 100.
    void InitNewTraits();
    void RecountTraitPoints();
    void ClearIssueStances();
    void RecountIssuePoints();
    int32_t GetTraitPointsLeft() const { return m_traitPointsLeft; }
    int32_t GetIssuePointsLeft() const { return m_issuePointsLeft; }

    // Lifecycle.
    static classCandidateFromFile* CloneConstruct(const classCandidateFromFile& source);   // one reference
    void CopyFrom(const classCandidateFromFile& source);
    void Clear();

    classCandidateFromFile(const classCandidateFromFile&) = delete;
    classCandidateFromFile& operator=(const classCandidateFromFile&) = delete;

private:
    void WriteCandidate(CXMLFileCreator* writer, pug::xml_node candidate);

    std::string m_firstName;
    std::string m_lastName;
    std::string m_fullName;    // cache, emptied when a name is set
    std::string m_image;
    std::string m_config;
    int32_t m_gender = -1;     // 1 female
    int32_t m_fundRaising = 0;
    int32_t m_stamina = 0;
    int32_t m_party = 0;
    int32_t m_money = 0;
    HomeStates m_homeStates;
    std::string m_unlockedBy;
    std::string m_unlockDescription;
    std::vector<std::string> m_ladderUnlocks;
    bool m_custom = false;
    int32_t m_copyNumber = -1;
    StanceMaps m_stanceMaps;

    int32_t m_id = 0;
    int32_t m_traitPointsLeft = 0;
    int32_t m_issuePointsLeft = 0;
    std::array<std::vector<int32_t>, 4> m_campaignTables;

    std::vector<int32_t> m_readHomeStates;   // reading scratch, paired by Finish
    std::vector<std::string> m_readMaps;
};
