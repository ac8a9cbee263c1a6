// Scenarios: the model, the scenario file reader and the scenario list.
#include "game/content/CScenario.h"

#include <cctype>

#include "engine/foundation/MersenneTwister.h"
#include "game/campaign/Unlockables.h"
#include "game/content/CForum.h"
#include "game/content/CForumXML.h"
#include "game/content/CQRBase.h"
#include "game/content/InterestGroup.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/ContentText.h"

using content::SameName;

namespace {

// Holds one scenario's texts, parties, ads, structures, forums and questions, reads them from XML,
// and builds the list of scenarios found on disk. The reader stores plain fields at once but
// queues parties, ads and headquarters, since each is spread over several elements; Finish then
// writes them over the constructor's defaults. The loaders finish a file's top reader, let
// TakeScenario take references to the scenario and its forums, and only then drop the readers.
bool InRange(int32_t i, int32_t n) { return i >= 0 && i < n; }

std::string Lower(const std::string& s)
{
    std::string out = s;
    // The cast to unsigned char is needed because tolower is undefined for most negative values,
    // which a plain char can hold above ASCII.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// Turns a word into its position in the list, which callers use as an index: "Mid" in Weak, Mid,
// Strong gives 1; no match gives -1.
int32_t IndexOf(const char* value, std::initializer_list<const char*> names)
{
    int32_t i = 0;
    for (const char* n : names) {
        if (SameName(value, n)) return i;
        ++i;
    }
    return -1;
}

} // namespace

CScenario::CScenario()
{
    m_partyColor.fill({0.5f, 0.5f, 0.5f, 1.0f});
    static const char* const kNames[3] = {"Election Headquarters", "Consulting Office", "Outreach Center"};
    static const char* const kModels[3] = {"HQ1", "HQ3", "HQ2"};
    static const char* const kSizes[3] = {"Small", "Mid", "Large"};
    // Slot 0 is the empty one, so it gets a name but no model; the nine pairs of kind and size
    // fill slots 1 to 9.
    m_structureName[0] = "Empty Slot";
    for (int k = 0; k < 3; ++k)
        for (int s = 0; s < 3; ++s) {
            // Three sizes for each kind: Consulting Office (k = 1) in Large (s = 2) lands in slot
            // 6 with the model "HQ3_Default_Large.x".
            m_structureName[static_cast<size_t>(3 * k + s + 1)] = kNames[k];
            m_structureModel[static_cast<size_t>(3 * k + s + 1)] = std::string(kModels[k]) + "_Default_" + kSizes[s] + ".x";
        }
}

CScenario::~CScenario()
{
    ReleaseQuestionsAndResponses();
    for (CForum* f : m_forums) f->Release();
    // Endorsements are released by ReleaseEndorsements; whatever is left goes with us rather
    // than leaking.
    ReleaseEndorsements();
}

// A slot out of range gives an empty string here, while the plural and image getters return null,
// so their callers must check.
const char* CScenario::GetPartyName(int32_t slot) const { return InRange(slot, kParties) ? m_partyName[static_cast<size_t>(slot)].c_str() : ""; }
const char* CScenario::GetPartyNamePlural(int32_t slot) const
{
    return InRange(slot, kParties) ? m_partyNamePlural[static_cast<size_t>(slot)].c_str() : nullptr;
}
const char* CScenario::GetPartyImage(int32_t slot) const
{
    return InRange(slot, kParties) ? m_partyImage[static_cast<size_t>(slot)].c_str() : nullptr;
}
void CScenario::GetPartyColor(MapColor& out, int32_t slot) const
{
    if (InRange(slot, kParties)) out = m_partyColor[static_cast<size_t>(slot)];
}
void CScenario::SetPartyName(int32_t slot, const char* t)
{
    if (InRange(slot, kParties)) m_partyName[static_cast<size_t>(slot)] = t ? t : "";
}
void CScenario::SetPartyNamePlural(int32_t slot, const char* t)
{
    if (InRange(slot, kParties)) m_partyNamePlural[static_cast<size_t>(slot)] = t ? t : "";
}
void CScenario::SetPartyImage(int32_t slot, const char* t)
{
    if (InRange(slot, kParties)) m_partyImage[static_cast<size_t>(slot)] = t ? t : "";
}
void CScenario::SetPartyColor(int32_t slot, const MapColor& c)
{
    if (InRange(slot, kParties)) m_partyColor[static_cast<size_t>(slot)] = c;
}
const char* CScenario::GetAdName(int32_t k) const { return InRange(k, kAdKinds) ? m_adName[static_cast<size_t>(k)].c_str() : nullptr; }
const char* CScenario::GetAdModel(int32_t k) const { return InRange(k, kAdKinds) ? m_adModel[static_cast<size_t>(k)].c_str() : nullptr; }
void CScenario::SetAdName(int32_t k, const char* t)
{
    if (InRange(k, kAdKinds)) m_adName[static_cast<size_t>(k)] = t ? t : "";
}
void CScenario::SetAdModel(int32_t k, const char* t)
{
    if (InRange(k, kAdKinds)) m_adModel[static_cast<size_t>(k)] = t ? t : "";
}
const char* CScenario::GetStructureName(int32_t s) const
{
    return InRange(s, kStructureSlots) ? m_structureName[static_cast<size_t>(s)].c_str() : nullptr;
}
const char* CScenario::GetStructureModel(int32_t s) const
{
    return InRange(s, kStructureSlots) ? m_structureModel[static_cast<size_t>(s)].c_str() : nullptr;
}
void CScenario::SetStructureName(int32_t s, const char* t)
{
    if (InRange(s, kStructureSlots)) m_structureName[static_cast<size_t>(s)] = t ? t : "";
}
void CScenario::SetStructureModel(int32_t s, const char* t)
{
    if (InRange(s, kStructureSlots)) m_structureModel[static_cast<size_t>(s)] = t ? t : "";
}

void CScenario::SetMovementType(int32_t type)
{
    // Accepts 0, 1 or 2, the positions of Air, Ground and Space in the reader's list; other
    // numbers leave the type as it is.
    if (InRange(type, 3)) movementType = type;
}

void CScenario::AddMovementSound(const char* text)
{
    if (text && *text) movementSounds.emplace_back(text);
}

const char* CScenario::GetRandomMovementSound() const
{
    // An empty list has no valid index to pick. Otherwise the returned pointer refers into
    // movementSounds and is good only until that list changes.
    if (movementSounds.empty()) return nullptr;
    return movementSounds[CosmeticMersenneTwister().RandomBelow(movementSounds.size())].c_str();
}

void CScenario::AddQuickPlayUnlock(const char* tag)
{
    if (tag) quickPlayUnlocks.emplace_back(tag);
}

void CScenario::UnlockQuickPlayTags() const
{
    // Only tags still at 0 are set, so a tag that already holds another value keeps it.
    for (const std::string& tag : quickPlayUnlocks)
        if (GetUnlockableTagValue(tag.c_str()) == 0) SetUnlockableTagValue(tag.c_str(), 1);
}

CQuestion* CScenario::FindQuestion(const char* name) const
{
    // Keys are the forum and tag joined in upper case, as CQuestion::GetKey builds them, so name
    // must hold both parts, such as "townq1".
    auto it = m_questions.find(content::Upper(name));
    return it == m_questions.end() ? nullptr : it->second;
}

CResponse* CScenario::FindResponse(const char* name) const
{
    auto it = m_responses.find(content::Upper(name));
    return it == m_responses.end() ? nullptr : it->second;
}

CSpecialInterest* CScenario::FindEndorsement(const char* name) const
{
    if (!name) return nullptr;
    // Looked up as written, with no upper-casing, unlike questions and responses.
    auto it = m_endorsements.find(name);
    return it == m_endorsements.end() ? nullptr : it->second;
}

int32_t CScenario::GetEndorsements(std::vector<CSpecialInterest*>& out) const
{
    // Appends without clearing, so the returned count includes whatever out held before.
    for (const auto& [key, interest] : m_endorsements)
        if (interest) out.push_back(interest);
    return static_cast<int32_t>(out.size());
}

int32_t CScenario::GetMainQuestionTags(const char* issue, const char* forum, std::vector<std::string>& out) const
{
    out.clear();
    // A null or empty issue or forum matches every main question. The issue must match letter for
    // letter, and the result holds map keys rather than bare tags.
    for (const auto& [key, q] : m_questions) {
        if (!q || !q->IsMainQuestion()) continue;
        if (issue && *issue && q->GetIssue() != issue) continue;
        if (forum && *forum && !SameName(q->GetForum().c_str(), forum)) continue;
        out.push_back(key);
    }
    return static_cast<int32_t>(out.size());
}

void CScenario::ReleaseQuestionsAndResponses()
{
    ReleaseQuestions(m_questions);
    ReleaseResponses(m_responses);
}

void CScenario::ReleaseEndorsements() { ReleaseSpecialInterests(m_endorsements); }

int CScenario::LoadScenarioEndorsements() { return LoadEndorsements(endorsementsFile.c_str(), m_endorsements); }

// The :: picks the free function; without it the call would find this member, which takes no
// arguments.
bool CScenario::LoadForumQuestions() { return ::LoadForumQuestions(m_forums, m_questions, m_responses); }

CForum* CScenario::FindForum(const char* tag) const { return ::FindForum(m_forums, tag); }

CForum* CScenario::PickRandomForum() const { return ::PickRandomForum(m_forums); }

void CScenario::AddForum(CForum* forum)
{
    // Takes over the caller's reference without adding one; the destructor releases it.
    if (forum) m_forums.push_back(forum);
}

// ---- Reader ----

CScenarioXML::CScenarioXML() : CBXXMLData("Scenario"), m_scenario(new CScenario) { m_scenario->AddRef(); }
CScenarioXML::~CScenarioXML() { m_scenario->Release(); }
CCoreRefCount* CScenarioXML::GetModel() { return GetScenario(true); }
CScenario* CScenarioXML::GetScenario(bool addRef) const
{
    // With addRef the scenario outlives this reader, and the caller must release it.
    if (addRef) m_scenario->AddRef();
    return m_scenario;
}

int CScenarioXML::SetElement(const char* name, const char* text)
{
    CScenario& s = *m_scenario;
    const std::string value = text ? text : "";
    struct Field {
        const char* name;
        std::string CScenario::*field;
    };
    static const Field kFields[] = {
        {"ScenarioName", &CScenario::scenarioName}, {"ScenarioImage", &CScenario::scenarioImage},
        {"Description", &CScenario::description}, {"FundModel", &CScenario::fundModel},
        {"SpeechModel", &CScenario::speechModel}, {"MovementModel", &CScenario::movementModel},
        {"Map", &CScenario::map}, {"BGImage", &CScenario::bgImage}, {"AltCountryName", &CScenario::altCountryName},
        {"HeadOfState", &CScenario::headOfState}, {"HeadOfStateAlt", &CScenario::headOfStateAlt},
        {"SeatOfGov", &CScenario::seatOfGov}, {"CountryNameLong", &CScenario::countryNameLong},
        {"CitizenName", &CScenario::citizenName}, {"Flag", &CScenario::flag},
        {"Endorsements", &CScenario::endorsementsFile}};
    for (const Field& f : kFields)
        if (SameName(name, f.name)) {
            s.*(f.field) = value;
            return 1;
        }
    // The lower-case copy is set in the same step so that the two forms stay in agreement.
    if (SameName(name, "AltStateName")) s.altStateName = value, s.altStateNameLower = Lower(value);
    else if (SameName(name, "AltStateNamePlural")) s.altStateNamePlural = value, s.altStateNamePluralLower = Lower(value);
    else if (SameName(name, "PartyName")) {
        // Belongs to the party whose ID attribute came last; text before the first known party is
        // dropped, yet the element still counts as handled.
        if (!m_parties.empty()) m_parties.back().name = value;
    } else if (SameName(name, "PartyNamePlural")) {
        if (!m_parties.empty()) m_parties.back().plural = value;
    } else if (SameName(name, "PartyImage")) {
        if (!m_parties.empty()) m_parties.back().image = value;
    } else if (SameName(name, "AdName")) {
        if (!m_ads.empty()) m_ads.back().name = value;
    } else if (SameName(name, "AdModel")) {
        if (!m_ads.empty()) m_ads.back().model = value;
    } else if (SameName(name, "HQName")) {
        if (!m_hqs.empty()) m_hqs.back().name = value;
    } else if (int32_t size = IndexOf(name, {"HQSmallModel", "HQMidModel", "HQLargeModel"}); size >= 0) {
        // The position of the element name is the size: "HQMidModel" fills models[1].
        if (!m_hqs.empty()) m_hqs.back().models[size] = value;
    } else if (SameName(name, "PartyColor")) {
        // Kept until the COLOR attribute says which channel it is; 51 becomes 0.2.
        m_colorValue = static_cast<float>(static_cast<double>(content::LeadingInt(text)) / 255.0);
    } else if (SameName(name, "MovementType")) {
        if (int32_t t = IndexOf(text, {"Air", "Ground", "Space"}); t >= 0) s.SetMovementType(t);
    } else if (SameName(name, "MovementSound")) {
        s.AddMovementSound(text);
    } else if (SameName(name, "QuickPlayUnlocks")) {
        // Reading the file only registers and remembers the tag; UnlockQuickPlayTags is what sets
        // it to 1.
        RegisterUnlockableTag(text);
        s.AddQuickPlayUnlock(text);
    } else if (IndexOf(name, {"PolParties", "Party", "Ads", "Ad", "Headquarters", "HQ"}) < 0) {
        // The wrapper elements named above have no text to keep but count as known; other names
        // are reported as unhandled.
        return 0;
    }
    return 1;
}

int CScenarioXML::SetAttribute(const char* elementName, const char* attributeName, const char* value)
{
    // An ID attribute opens a new pending entry that the following elements fill, so it must
    // arrive before them. An unlisted ID opens none, though the attribute still returns 1.
    if (SameName(elementName, "Party") && SameName(attributeName, "ID")) {
        if (int32_t slot = IndexOf(value, {"Left", "Right", "Indy"}); slot >= 0) m_parties.push_back({slot, "", "", "", {0.5f, 0.5f, 0.5f, 1.0f}});
    } else if (SameName(elementName, "PartyColor") && SameName(attributeName, "COLOR")) {
        const int32_t c = IndexOf(value, {"Red", "Green", "Blue"});
        if (c >= 0 && !m_parties.empty()) m_parties.back().color[static_cast<size_t>(c)] = m_colorValue;
    } else if (SameName(elementName, "Ad") && SameName(attributeName, "ID")) {
        if (int32_t kind = IndexOf(value, {"Weak", "Mid", "Strong"}); kind >= 0) m_ads.push_back({kind, "", ""});
    } else if (SameName(elementName, "HQ") && SameName(attributeName, "ID")) {
        if (int32_t kind = IndexOf(value, {"Election", "Consulting", "Outreach"}); kind >= 0) m_hqs.push_back({kind, "", {}});
    } else {
        return 0;
    }
    return 1;
}

int CScenarioXML::Finish()
{
    CScenario& s = *m_scenario;
    // Applied in file order, so a repeated slot ends up with its last entry. Texts the file left
    // out are empty and blank what the slot held.
    for (const PendingParty& p : m_parties) {
        s.SetPartyName(p.slot, p.name.c_str());
        s.SetPartyNamePlural(p.slot, p.plural.c_str());
        s.SetPartyImage(p.slot, p.image.c_str());
        s.SetPartyColor(p.slot, p.color);
    }
    for (const PendingAd& a : m_ads) {
        s.SetAdName(a.kind, a.name.c_str());
        s.SetAdModel(a.kind, a.model.c_str());
    }
    for (const PendingHQ& h : m_hqs)
        for (int32_t size = 0; size < 3; ++size) {
            // Same slot rule as in the constructor: Outreach (2) at mid size (1) is slot 8. All
            // three sizes share the name, and a model the file left out becomes empty.
            s.SetStructureName(3 * h.kind + size + 1, h.name.c_str());
            s.SetStructureModel(3 * h.kind + size + 1, h.models[size].c_str());
        }
    return CBXXMLData::Finish();
}

// ---- Scenario list ----

namespace {

// The scenario of a finished top reader, with its forums, or null when the file is another kind.
CScenario* TakeScenario(CBXXMLData* top)
{
    // Only the first child counts, and it must be a scenario reader by both class and type number.
    auto* reader = dynamic_cast<CScenarioXML*>(top->GetChild(0));
    if (!reader || reader->GetTypeId() != kElemScenario) return nullptr;
    CScenario* scenario = reader->GetScenario(true);
    for (size_t i = 0; i < reader->GetChildCount(); ++i) {
        auto* forum = dynamic_cast<CForumXML*>(reader->GetChild(i));
        // Asks for a reference because AddForum keeps the pointer without adding one.
        if (forum && forum->GetTypeId() == kElemForum) scenario->AddForum(forum->GetForum(true));
    }
    return scenario;
}

} // namespace

int LoadScenarioList(ScenarioList* list)
{
    if (!list) return 0;
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    loader.ScanContentFolder("Scenarios", "*.BX2ScenarioXML", true);
    while (CBXXMLData* top = loader.LoadNextContentFile(nullptr)) {
        // Must come before TakeScenario, since the queued parties, ads and headquarters reach the
        // scenario only in Finish.
        top->Finish();
        if (CScenario* scenario = TakeScenario(top)) list->push_back(scenario);
        top->Clear();
        top->Release();
    }
    // The result is 1 even when no scenario was found; only a null list gives 0.
    return 1;
}

void ReleaseScenarioList(ScenarioList* list)
{
    if (!list) return;
    // Gives back the one reference per scenario that LoadScenarioList obtained; a scenario also
    // held elsewhere stays alive.
    for (CScenario* s : *list) s->Release();
    list->clear();
}

CScenario* LoadScenarioFile(const char* path)
{
    if (!path) return nullptr;
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path, nullptr);
    if (!top) return nullptr;
    top->Finish();
    // May be null for a file of another kind; the readers are dropped in either case before
    // returning.
    CScenario* scenario = TakeScenario(top);
    top->Clear();
    top->Release();
    return scenario;
}
