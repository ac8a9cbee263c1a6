// Readers of a questions file's questions and responses.
#include "game/content/CQuestionXML.h"

#include "engine/foundation/CXMLFileCreator.h"
#include "game/content/CQRBase.h"
#include "game/content/ContentText.h"

using content::SameName;

namespace {

// Fills CQuestion and CResponse objects from XML and writes them back under the same element
// names. Text goes straight into the model through SetElement. A response's limits and issue
// modifiers take two steps, since the number arrives first and the attribute that says where it
// belongs follows through SetAttribute. Modifiers wait in groups, one for each "R_IssueMod", until
// Finish turns each group into one record, so a response's modifiers are complete only after
// Finish.
const char* const kModifierElements[ResponseModifier::kKinds] = {"R_CandidateMod", "R_StateMod_Imp", "R_StateMod_Pos"};
// The index in this table is the party column that WriteLeaves reads from a modifier's values, so
// its order must match that layout.
const char* const kPartyNames[ResponseModifier::kParties] = {"LEFT", "RIGHT", "INDY"};
const char* const kAttributeNames[CResponse::kAttributes] = {"Intelligence", "Charisma"};

// Returns the first index of ResponseModifier::values for an element name, such as 1 for
// "R_StateMod_Imp", or -1 when the name is no modifier.
int ModifierKind(const char* name)
{
    for (int kind = 0; kind < ResponseModifier::kKinds; ++kind)
        if (SameName(name, kModifierElements[kind])) return kind;
    return -1;
}

int AttributeIndex(const char* value)
{
    for (int i = 0; i < CResponse::kAttributes; ++i)
        if (SameName(value, kAttributeNames[i])) return i;
    return -1;
}

} // namespace

CQuestionXML::CQuestionXML() : CBXXMLData("Question"), m_question(new CQuestion)
{
    // This reference belongs to the reader and is given back in its destructor; a question handed
    // out with addRef outlives the reader.
    m_question->AddRef();
}

CQuestionXML::~CQuestionXML() { m_question->Release(); }

int CQuestionXML::SetElement(const char* name, const char* text)
{
    // Q_Response may repeat, adding one tag each time; the other elements overwrite their earlier
    // value. An unknown name returns 0.
    if (SameName(name, "Q_Tag")) m_question->SetTag(text);
    else if (SameName(name, "Q_Display")) m_question->SetDisplay(content::PipesToLineBreaks(text).c_str());
    else if (SameName(name, "Q_Summary")) m_question->SetSummary(text);
    else if (SameName(name, "Q_MainQuestion")) m_question->SetMainQuestion(content::LeadingInt(text) > 0);
    else if (SameName(name, "Q_Issue")) m_question->SetIssue(text);
    else if (SameName(name, "Q_Forum")) m_question->SetForum(text);
    else if (SameName(name, "Q_Response")) m_question->AddResponse(text);
    else return 0;
    return 1;
}

CCoreRefCount* CQuestionXML::GetModel() { return GetQuestion(true); }

CQuestion* CQuestionXML::GetQuestion(bool addRef) const
{
    if (addRef) m_question->AddRef();
    return m_question;
}

void CQuestionXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    writer->AddTextElement(element, "Q_Tag", m_question->GetTag().c_str());
    writer->AddTextElement(element, "Q_Display", content::LineBreaksToPipes(m_question->GetDisplay()).c_str());
    writer->AddTextElement(element, "Q_Summary", m_question->GetSummary().c_str());
    writer->AddIntElement(element, "Q_MainQuestion", m_question->IsMainQuestion() ? 1 : 0);
    writer->AddTextElement(element, "Q_Issue", m_question->GetIssue().c_str());
    writer->AddTextElement(element, "Q_Forum", m_question->GetForum().c_str());
    for (const std::string& tag : m_question->GetResponses())
        writer->AddTextElement(element, "Q_Response", tag.c_str());
}

CResponseXML::CResponseXML() : CBXXMLData("Response"), m_response(new CResponse)
{
    m_response->AddRef();
}

CResponseXML::~CResponseXML() { m_response->Release(); }

int CResponseXML::SetElement(const char* name, const char* text)
{
    // The two limits are only parked here: their attribute index is unknown until "Attrib"
    // arrives.
    if (SameName(name, "R_Tag")) m_response->SetTag(text);
    else if (SameName(name, "R_Display")) m_response->SetDisplay(content::PipesToLineBreaks(text).c_str());
    else if (SameName(name, "R_Summary")) m_response->SetSummary(text);
    else if (SameName(name, "R_Forum")) m_response->SetForum(text);
    else if (SameName(name, "R_Counter")) m_response->SetCounter(text);
    else if (SameName(name, "R_ResponseAttribMin")) m_pendingMin = content::LeadingInt(text);
    else if (SameName(name, "R_ResponseAttribMax")) m_pendingMax = content::LeadingInt(text);
    else {
        int kind = ModifierKind(name);
        if (kind < 0) return 0;
        // An entry before any "R_IssueMod" group belongs to no issue.
        if (m_groups.empty()) return 0;
        // The party stays empty until "PartyID" fills it in on the newest entry.
        m_groups.back().entries.push_back({kind, std::string(), static_cast<int16_t>(content::LeadingInt(text))});
    }
    return 1;
}

int CResponseXML::SetAttribute(const char* elementName, const char* attributeName, const char* value)
{
    // Uses the limit parsed just before, so "R_ResponseAttribMax" with text 7 and Attrib
    // "Charisma" sets maximum 1 to 7. An unknown attribute name changes nothing and returns 0.
    if (SameName(attributeName, "Attrib")) {
        const bool isMin = SameName(elementName, "R_ResponseAttribMin");
        const bool isMax = SameName(elementName, "R_ResponseAttribMax");
        int attribute = AttributeIndex(value);
        if ((!isMin && !isMax) || attribute < 0) return 0;
        if (isMin) m_response->SetAttribMin(attribute, static_cast<int8_t>(m_pendingMin));
        else m_response->SetAttribMax(attribute, static_cast<int8_t>(m_pendingMax));
        return 1;
    }
    if (SameName(attributeName, "Issue") && SameName(elementName, "R_IssueMod")) {
        // Opens a new group, which takes the modifier entries that follow until the next one
        // opens.
        m_groups.push_back({value ? value : "", {}});
        return 1;
    }
    if (SameName(attributeName, "PartyID") && ModifierKind(elementName) >= 0) {
        if (m_groups.empty() || m_groups.back().entries.empty()) return 0;
        m_groups.back().entries.back().party = value ? value : "";
        return 1;
    }
    return 0;
}

int CResponseXML::Finish()
{
    // Each group becomes one record, with combinations it doesn't name left at 0. As AddModifier
    // replaces whole records, a second group for the same issue discards the first instead of
    // merging with it.
    for (const Group& group : m_groups) {
        ResponseModifier record;
        record.issue = group.issue;
        for (const Entry& entry : group.entries) {
            int party = content::PartyFromText(entry.party.c_str());
            // A negative party can't index the array, so an entry whose party text isn't
            // recognised is dropped.
            if (party < 0) continue;
            // Kind 2 with party 0 fills values[2][0]; a repeat of the same pair overwrites the
            // earlier value.
            record.values[entry.kind][party] = entry.value;
        }
        m_response->AddModifier(record);
    }
    // Emptied so that a second Finish doesn't file the same groups again.
    m_groups.clear();
    return CBXXMLData::Finish();
}

CCoreRefCount* CResponseXML::GetModel() { return GetResponse(true); }

CResponse* CResponseXML::GetResponse(bool addRef) const
{
    if (addRef) m_response->AddRef();
    return m_response;
}

void CResponseXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    writer->AddTextElement(element, "R_Tag", m_response->GetTag().c_str());
    writer->AddTextElement(element, "R_Display", content::LineBreaksToPipes(m_response->GetDisplay()).c_str());
    writer->AddTextElement(element, "R_Summary", m_response->GetSummary().c_str());
    writer->AddTextElement(element, "R_Forum", m_response->GetForum().c_str());
    writer->AddTextElement(element, "R_Counter", m_response->GetCounter().c_str());
    for (int attribute = 0; attribute < CResponse::kAttributes; ++attribute) {
        // Only limits other than 0 are written; a new response starts with 0, so one left out
        // reads back the same.
        if (int8_t min = m_response->GetAttribMin(attribute)) {
            pug::xml_node node = writer->AddIntElement(element, "R_ResponseAttribMin", min);
            writer->AddAttribute(node, "Attrib", kAttributeNames[attribute]);
        }
        if (int8_t max = m_response->GetAttribMax(attribute)) {
            pug::xml_node node = writer->AddIntElement(element, "R_ResponseAttribMax", max);
            writer->AddAttribute(node, "Attrib", kAttributeNames[attribute]);
        }
    }
    for (const ResponseModifier& record : m_response->GetModifiers()) {
        pug::xml_node group = writer->AddElement("R_IssueMod", element);
        // The group is written even if all its values are 0, so the issue's record survives a
        // reload.
        writer->AddAttribute(group, "Issue", record.issue.c_str());
        for (int kind = 0; kind < ResponseModifier::kKinds; ++kind) {
            for (int party = 0; party < ResponseModifier::kParties; ++party) {
                int16_t value = record.values[kind][party];
                if (value == 0) continue;
                pug::xml_node node = writer->AddIntElement(group, kModifierElements[kind], value);
                writer->AddAttribute(node, "PartyID", kPartyNames[party]);
            }
        }
    }
}
