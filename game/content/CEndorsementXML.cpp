// The reader of endorsements and the endorsements loader.
#include "game/content/CEndorsementXML.h"

#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/StringUtils.h"
#include "game/content/InterestGroup.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/ContentText.h"
#include "game/shell/CBasicGameShell.h"

using content::SameName;

namespace {

// Turns "Endorsement" elements into CSpecialInterest objects and files those by tag. A reader
// creates its special interest when constructed, SetElement fills the text leaves, and Finish
// copies in the values of the issue children, so an interest is complete only after Finish.
// LoadEndorsementsFile follows that order: load the tree, finish it, move one reference per
// interest into the map, then let the tree go. Write goes the other way, from the interest back to
// XML.
const char* const kPolParties[3] = {"Left", "Right", "Indy"};

int32_t PolPartyFromText(const char* text)
{
    if (SameName(text, "Left")) return 0;
    if (SameName(text, "Right")) return 1;
    return 2;   // "Indy" and anything else
}

} // namespace

CEndorsementXML::CEndorsementXML() : CBXXMLData("Endorsement"), m_interest(new CSpecialInterest)
{
    // This reference lasts as long as the reader and is given back in the destructor. That is why
    // the other methods use m_interest without a null check.
    m_interest->AddRef();
}

CEndorsementXML::~CEndorsementXML() { m_interest->Release(); }

int CEndorsementXML::SetElement(const char* name, const char* text)
{
    if (SameName(name, "Tag")) m_interest->SetTag(text);
    else if (SameName(name, "Title")) m_interest->SetTitle(text);
    else if (SameName(name, "Description")) m_interest->SetDescription(text);
    else if (SameName(name, "Image")) m_interest->SetImage(text);
    else if (SameName(name, "Icon")) m_interest->SetIcon(text);
    else if (SameName(name, "Cost")) m_interest->SetCost(content::LeadingInt(text));
    else if (SameName(name, "PolParty")) m_interest->SetPolParty(PolPartyFromText(text));
    else return 0;
    return 1;
}

int CEndorsementXML::Finish()
{
    for (size_t i = 0; i < GetChildCount(); ++i) {
        CBXXMLData* child = GetChild(i);
        // The children may be of other kinds, so both the element type and the interface are
        // tested before a value is taken.
        if (child->GetTypeId() != kElemIssue) continue;
        auto* issue = dynamic_cast<IEndorsedIssue*>(child);
        if (!issue) continue;
        m_interest->SetIssueValue(issue->GetEndorsedIssueTag().c_str(), issue->GetEndorsedIssueValue());
    }
    return CBXXMLData::Finish();
}

int CEndorsementXML::Write(CXMLFileCreator* writer)
{
    if (!writer || !writer->HasDocument()) return 0;
    CBXXMLData* parent = GetParent();
    pug::xml_node under = parent ? parent->GetOutputElement() : pug::xml_node();
    // Without a parent, or with one that has no output element, the endorsement goes directly
    // under the document root.
    if (under.empty()) under = writer->GetRoot();
    pug::xml_node element = writer->AddElement(GetElementName().c_str(), under);
    if (element.empty()) return 0;
    writer->AddTextElement(element, "Tag", m_interest->GetTag().c_str());
    writer->AddTextElement(element, "Title", m_interest->GetTitle().c_str());
    writer->AddTextElement(element, "Description", m_interest->GetDescription().c_str());
    writer->AddTextElement(element, "Image", m_interest->GetImage().c_str());
    writer->AddTextElement(element, "Icon", m_interest->GetIcon().c_str());
    writer->AddIntElement(element, "Cost", m_interest->GetBaseCost());
    int32_t party = m_interest->GetPolParty();
    // A party outside 0..2 would index past the table, so it is written as "Indy": 5 becomes index
    // 2, the same value PolPartyFromText gives for unknown text.
    writer->AddTextElement(element, "PolParty", kPolParties[party >= 0 && party < 3 ? party : 2]);
    // The issues are written from the model, so a special interest built in code writes them
    // too; the issue children of a read file hold the same values.
    for (const auto& [tag, value] : m_interest->GetIssueValues()) {
        pug::xml_node issue = writer->AddElement("Issue", element);
        writer->AddTextElement(issue, "Tag", tag.c_str());
        writer->AddIntElement(issue, "Value", value);
    }
    return 1;
}

CCoreRefCount* CEndorsementXML::GetModel() { return GetSpecialInterest(true); }

CSpecialInterest* CEndorsementXML::GetSpecialInterest(bool addRef) const
{
    if (addRef) m_interest->AddRef();
    return m_interest;
}

int LoadEndorsementsFile(const char* path, SpecialInterestMap& map)
{
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path, nullptr);
    if (!top) return 0;
    // Finish has to run before the interests are filed, because it is the step that gives them
    // their issue values.
    top->Finish();
    int filed = 0;
    for (size_t i = 0; i < top->GetChildCount(); ++i) {
        auto* reader = dynamic_cast<CEndorsementXML*>(top->GetChild(i));
        if (!reader || reader->GetTypeId() != kElemEndorsement) continue;
        CSpecialInterest* interest = reader->GetSpecialInterest(true);
        // The reference taken on the line above becomes the map's own, so it is not released here.
        // On a duplicate tag emplace leaves the old entry alone, and the branch below releases
        // that one and reuses its slot.
        auto [it, inserted] = map.emplace(interest->GetTag(), interest);
        if (!inserted) {
            it->second->Release();
            it->second = interest;
        }
        // Replacements count too: tags A, B, A read into an empty map answer 3 while the map holds
        // 2.
        ++filed;
    }
    // The map's references keep the filed interests alive after the readers are gone.
    top->Clear();
    top->Release();
    return filed;
}

int LoadEndorsements(const char* fileName, SpecialInterestMap& map)
{
    CBasicGameShell* shell = GetGameShell();
    if (!shell || !fileName) return 0;
    std::string path;
    // The folder text ends in its own slash, so the format has none before the file name.
    FormatString(path, "%s/%s%s", shell->GetCurrentFolder(), "Data/English/Endorsements/", fileName);
    return LoadEndorsementsFile(path.c_str(), map);
}

void ReleaseSpecialInterests(SpecialInterestMap& map)
{
    // The map holds plain pointers, so clear alone would drop them without giving back the
    // references.
    for (auto& [tag, interest] : map) interest->Release();
    map.clear();
}
