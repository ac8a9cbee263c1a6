// Reads issues files: the "Issue" reader and the issue loaders.
#include "game/content/CIssueXML.h"

#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "game/campaign/classWorld.h"
#include "game/content/CIssue.h"
#include "game/content/CStateMap.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/ContentText.h"
#include "game/shell/CBasicGameShell.h"

using content::SameName;

// Turns an "Issue" element into a CIssue and collects such issues from a file. SetElement stores
// plain text straight in the issue but queues party values, because the party and state they
// belong to arrive later through SetAttribute. Finish resolves those queued entries and passes
// them to the issue, so the issue is complete only after it. The loaders therefore finish the top
// reader first, take a reference to each issue, and then drop the readers.
CIssueXML::CIssueXML() : CBXXMLData("Issue"), m_issue(new CIssue) { m_issue->AddRef(); }

CIssueXML::~CIssueXML() { m_issue->Release(); }

int CIssueXML::SetElement(const char* name, const char* text)
{
    // Parsed before the name is checked, so it is computed for text elements too; only the party
    // entries use it, narrowed to 16 bits. "Value" reads the full integer again.
    const int16_t value = static_cast<int16_t>(content::LeadingInt(text));
    if (SameName(name, "Tag")) m_issue->SetTag(text);
    else if (SameName(name, "Display")) m_issue->SetDisplay(text);
    else if (SameName(name, "Image")) m_issue->SetImage(text);
    else if (SameName(name, "Icon")) m_issue->SetIcon(text);
    else if (SameName(name, "Description")) m_issue->SetDescription(content::PipesToLineBreaks(text).c_str());
    else if (SameName(name, "Default_Party_Importance")) m_defaultImportance.push_back({"", -1, value});
    else if (SameName(name, "Party_Importance")) m_importance.push_back({"", -1, value});
    else if (SameName(name, "Default_Party_Position")) m_defaultPosition.push_back({"", -1, value});
    else if (SameName(name, "Party_Position")) m_position.push_back({"", -1, value});
    else if (SameName(name, "Value")) m_value = content::LeadingInt(text);
    else return 0;
    return 1;
}

// Completes the entry that SetElement queued last for the same element name, so an attribute must
// follow its own element's value and come before the next one. StateID is taken only by the two
// per-state lists; on a default entry it returns 0.
int CIssueXML::SetAttribute(const char* elementName, const char* attributeName, const char* value)
{
    std::vector<Entry>* list = nullptr;
    bool perState = false;
    if (SameName(elementName, "Default_Party_Importance")) list = &m_defaultImportance;
    else if (SameName(elementName, "Party_Importance")) list = &m_importance, perState = true;
    else if (SameName(elementName, "Default_Party_Position")) list = &m_defaultPosition;
    else if (SameName(elementName, "Party_Position")) list = &m_position, perState = true;
    else return 0;
    // back() on an empty vector is undefined, so an attribute without a queued entry is refused.
    if (list->empty()) return 0;
    if (SameName(attributeName, "PartyID")) list->back().party = value ? value : "";
    else if (perState && SameName(attributeName, "StateID")) list->back().stateId = content::LeadingInt(value);
    else return 0;
    return 1;
}

int CIssueXML::Finish()
{
    // An importance of 0 is stored as 1, here and for the per-state values; positions keep their
    // 0.
    for (const Entry& e : m_defaultImportance)
        m_issue->SetDefaultImportance(content::PartyFromText(e.party.c_str()), e.value == 0 ? int16_t{1} : e.value);
    for (const Entry& e : m_defaultPosition) m_issue->SetDefaultPosition(content::PartyFromText(e.party.c_str()), e.value);
    classWorld* world = GetWorld();
    CStateMap* map = world ? world->GetStateMap() : nullptr;
    // Per-state values need the world's state map to turn a StateID into a state index. Without a
    // world or map they are dropped, while the defaults above still apply.
    if (map) {
        for (const Entry& e : m_importance) {
            const int32_t state = map->FindStateByUID(e.stateId);
            if (state >= 0)
                m_issue->SetImportance(state, content::PartyFromText(e.party.c_str()), e.value == 0 ? int16_t{1} : e.value);
        }
        for (const Entry& e : m_position) {
            const int32_t state = map->FindStateByUID(e.stateId);
            if (state >= 0) m_issue->SetPosition(state, content::PartyFromText(e.party.c_str()), e.value);
        }
    }
    // Called once the queued values are in the issue, so that it works on the finished state.
    m_issue->KeepAsRead();
    return CBXXMLData::Finish();
}

int CIssueXML::Write(CXMLFileCreator* writer) { return WriteOwnElement(writer); }

void CIssueXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    static const char* const kParty[3] = {"LEFT", "RIGHT", "INDY"};
    writer->AddTextElement(element, "Tag", m_issue->GetTag());
    writer->AddTextElement(element, "Display", m_issue->GetDisplay());
    writer->AddTextElement(element, "Image", m_issue->GetImage());
    // Reverses the conversion made in SetElement, so the file again holds '|' for a line break.
    writer->AddTextElement(element, "Description", content::LineBreaksToPipes(m_issue->GetDescription()).c_str());
    writer->AddTextElement(element, "Icon", m_issue->GetIcon());
    for (int32_t p = 0; p < 3; ++p) {
        pug::xml_node n = writer->AddIntElement(element, "Default_Party_Importance", m_issue->GetRawDefaultImportance(p));
        writer->AddAttribute(n, "PartyID", kParty[p]);
    }
    for (int32_t p = 0; p < 3; ++p) {
        pug::xml_node n = writer->AddIntElement(element, "Default_Party_Position", m_issue->GetDefaultPosition(p));
        writer->AddAttribute(n, "PartyID", kParty[p]);
    }
}

CCoreRefCount* CIssueXML::GetModel() { return GetIssue(true); }

// With addRef the caller owns a reference and must release it; without it the pointer lasts only
// as long as some other reference, such as this reader's.
CIssue* CIssueXML::GetIssue(bool addRef) const
{
    if (addRef) m_issue->AddRef();
    return m_issue;
}

std::string CIssueXML::GetEndorsedIssueTag() const { return m_issue->GetTag(); }

bool LoadIssuesFile(const char* path, std::vector<CIssue*>& list)
{
    if (!path) return false;
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path, nullptr);
    if (!top) return false;
    top->Finish();
    bool added = false;
    for (size_t i = 0; i < top->GetChildCount(); ++i) {
        auto* reader = dynamic_cast<CIssueXML*>(top->GetChild(i));
        // Children of other kinds are skipped, so a file with no issues yields false and leaves
        // the list as it was.
        if (!reader || reader->GetTypeId() != kElemIssue) continue;
        // The extra reference passes to the list and keeps the issue alive when the reader gives
        // up its own.
        list.push_back(reader->GetIssue(true));
        added = true;
    }
    top->Clear();
    top->Release();
    return added;
}

bool LoadIssuesFromIssuesFolder(const char* fileName, std::vector<CIssue*>& list)
{
    CBasicGameShell* shell = GetGameShell();
    if (!shell || !fileName) return false;
    std::string path;
    FormatString(path, "%s/%s%s", shell->GetCurrentFolder(), "Data/English/Issues/", fileName);
    return LoadIssuesFile(path.c_str(), list);
}

bool LoadMapIssues(const char* mapFolder, const char* fileName, std::vector<CIssue*>& list)
{
    CBasicGameShell* shell = GetGameShell();
    if (!shell) return false;
    std::string path;
    FormatString(path, "%s/%s%s/%s", shell->GetCurrentFolder(), "Data/English/Maps/", mapFolder ? mapFolder : "",
                 fileName ? fileName : "");
    // A map file that opens but holds no issue also counts as failed and leads to the default
    // file.
    if (LoadIssuesFile(path.c_str(), list)) return true;
    FormatString(path, "%s/%s%s", shell->GetCurrentFolder(), "Data/English/Issues/", "MainIssues.BX2issuesXML");
    EchoDebugMessage("Map Issues file failed to load. Using Default file: %s", path.c_str());
    return LoadIssuesFile(path.c_str(), list);
}
