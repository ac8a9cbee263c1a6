// A scenario: the scene of a campaign (map, parties, ads, structures, travel, the country's
// words, endorsements, forums and quick-play unlocks), its file reader and the scenario list.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "engine/foundation/CCoreRefCount.h"
#include "game/content/CBXXMLData.h"
#include "game/content/CEndorsementXML.h"
#include "game/content/CMapInfo.h"
#include "game/content/QuestionsFile.h"

class SaveReader;
class SaveWriter;

class CScenario : public CCoreRefCount {
public:
    static constexpr int32_t kParties = 3;
    static constexpr int32_t kAdKinds = 3;
    static constexpr int32_t kStructureSlots = 10;

    CScenario();
    ~CScenario() override;

    const char* GetPartyName(int32_t slot) const;        // "" above 2
    const char* GetPartyNamePlural(int32_t slot) const;  // null above 2
    const char* GetPartyImage(int32_t slot) const;       // null above 2
    void GetPartyColor(MapColor& out, int32_t slot) const;
    void SetPartyName(int32_t slot, const char* text);
    void SetPartyNamePlural(int32_t slot, const char* text);
    void SetPartyImage(int32_t slot, const char* text);
    void SetPartyColor(int32_t slot, const MapColor& color);
    const char* GetAdName(int32_t kind) const;
    const char* GetAdModel(int32_t kind) const;
    void SetAdName(int32_t kind, const char* text);
    void SetAdModel(int32_t kind, const char* text);
    const char* GetStructureName(int32_t slot) const;
    const char* GetStructureModel(int32_t slot) const;
    void SetStructureName(int32_t slot, const char* text);
    void SetStructureModel(int32_t slot, const char* text);
    void SetMovementType(int32_t type);
    int32_t GetMovementType() const { return movementType; }
    void SetMovementModel(const char* text) { movementModel = text ? text : ""; }
    const char* GetMovementModel() const { return movementModel.c_str(); }
    void AddMovementSound(const char* text);
    // A sound for the travel animation: cosmetic, so drawn from the cosmetic generator.
    const char* GetRandomMovementSound() const;

    const char* GetAltStateName() const { return altStateName.c_str(); }
    const char* GetAltStateNamePlural() const { return altStateNamePlural.c_str(); }
    const char* GetHeadOfState() const { return headOfState.c_str(); }
    const char* GetHeadOfStateAlt() const { return headOfStateAlt.c_str(); }
    const char* GetSeatOfGov() const { return seatOfGov.c_str(); }
    const char* GetCountryNameLong() const { return countryNameLong.c_str(); }
    const char* GetCitizenName() const { return citizenName.c_str(); }
    // The lower-case forms of the state words ("state", "states" by default), made when the
    // scenario file sets AltStateName and AltStateNamePlural.
    const char* GetWordA() const { return altStateNameLower.c_str(); }
    const char* GetWordB() const { return altStateNamePluralLower.c_str(); }

    void AddQuickPlayUnlock(const char* tag);
    void UnlockQuickPlayTags() const;

    CQuestion* FindQuestion(const char* name) const;
    CResponse* FindResponse(const char* name) const;
    CSpecialInterest* FindEndorsement(const char* name) const;
    int32_t GetEndorsements(std::vector<CSpecialInterest*>& out) const;
    int32_t GetMainQuestionTags(const char* issue, const char* forum, std::vector<std::string>& out) const;
    void ReleaseQuestionsAndResponses();
    void ReleaseEndorsements();
    int LoadScenarioEndorsements();
    bool LoadForumQuestions();
    CForum* FindForum(const char* tag) const;
    CForum* PickRandomForum() const;
    // Takes over the caller's reference.
    void AddForum(CForum* forum);
    const ForumList& GetForums() const { return m_forums; }
    QuestionMap& Questions() { return m_questions; }
    const QuestionMap& Questions() const { return m_questions; }
    ResponseMap& Responses() { return m_responses; }
    // Released by ReleaseEndorsements, not by the scenario's destruction.
    SpecialInterestMap& Endorsements() { return m_endorsements; }

    // Saved games.
    // The scenario's saved-game record; false when the stream failed.
    bool Save(SaveWriter& out) const;
    // Fills a newly constructed scenario; the record's version is the reader's. False (the
    // scenario to be discarded) when the record is damaged.
    bool Load(SaveReader& in);

    std::string scenarioName = "Default Scenario";
    std::string description = "No description given.";
    std::string scenarioImage;
    std::string map = "USA";
    std::string movementModel = "CampaignJet.x";
    std::string fundModel, speechModel, bgImage;
    std::string altCountryName = "country";
    std::string altStateName = "State", altStateNameLower = "state";
    std::string altStateNamePlural = "States", altStateNamePluralLower = "states";
    std::string headOfState, headOfStateAlt, seatOfGov, countryNameLong, citizenName;
    std::string flag = "US_Flag_50.png";
    std::string endorsementsFile = "USAModern.BX2EndorsementsXML";
    std::vector<std::string> quickPlayUnlocks;
    std::vector<std::string> movementSounds;
    int32_t movementType = 0;

private:
    std::array<std::string, kParties> m_partyName{"Democrat", "Republican", "Independent"};
    std::array<std::string, kParties> m_partyNamePlural{"Democrats", "Republicans", "Independents"};
    std::array<std::string, kParties> m_partyImage{"Independent.png", "Independent.png", "Independent.png"};
    std::array<MapColor, kParties> m_partyColor;
    std::array<std::string, kAdKinds> m_adName{"Newspaper", "Radio", "TV"};
    std::array<std::string, kAdKinds> m_adModel{"AdPiece_Newspaper.x", "AdPiece_Radio.x", "AdPiece_TV.x"};
    std::array<std::string, kStructureSlots> m_structureName;
    std::array<std::string, kStructureSlots> m_structureModel;
    QuestionMap m_questions;
    ResponseMap m_responses;
    SpecialInterestMap m_endorsements;
    ForumList m_forums;
};

// "Scenario": the scenario's own elements; "Forum" children are forum readers.
class CScenarioXML : public CBXXMLData {
public:
    CScenarioXML();
    ~CScenarioXML() override;
    int SetElement(const char* name, const char* text) override;
    int SetAttribute(const char* elementName, const char* attributeName, const char* value) override;
    int Finish() override;
    int Write(CXMLFileCreator* writer) override { return WriteOwnElement(writer); }
    CCoreRefCount* GetModel() override;
    CScenario* GetScenario(bool addRef) const;

private:
    struct PendingParty {
        int32_t slot;
        std::string name, plural, image;
        MapColor color{0.5f, 0.5f, 0.5f, 1.0f};
    };
    struct PendingAd {
        int32_t kind;
        std::string name, model;
    };
    struct PendingHQ {
        int32_t kind;
        std::string name, models[3];
    };
    CScenario* m_scenario;   // one reference
    std::vector<PendingParty> m_parties;
    std::vector<PendingAd> m_ads;
    std::vector<PendingHQ> m_hqs;
    float m_colorValue = 0.5f;
};

using ScenarioList = std::vector<CScenario*>;
// Every "*.BX2ScenarioXML" of the content folder "Scenarios", with its forums; 0 for a null list.
int LoadScenarioList(ScenarioList* list);
void ReleaseScenarioList(ScenarioList* list);
// One scenario file by path (one reference for the caller), or null.
CScenario* LoadScenarioFile(const char* path);
