// Reads and writes state files.
#include "game/content/StateFileXML.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <cstdlib>
#include <string>

#include "engine/foundation/CXMLFileCreator.h"
#include "engine/foundation/DebugLog.h"
#include "engine/foundation/StringUtils.h"
#include "engine/scene/ParsePointText.h"
#include "game/content/CState.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"
#include "game/content/ContentFactories.h"
#include "game/content/ContentFileLoader.h"
#include "game/content/ContentText.h"
#include "game/shell/CBasicGameShell.h"

using content::SameName;

namespace {

// Reads state files into a CState and writes a CState back, with one reader class per XML element.
// While reading, SetElement and SetAttribute collect leaf values, and Finish hands the result to
// the state or outline of the parent reader. LoadStateFileFromPath then adds what the readers do
// not set: file name, image path and mesh counts. WriteStateFile goes the other way, building a
// tree of the same readers by hand and letting each write its leaves. Models are reference
// counted, so every handover either adds a reference or passes one on.
float FiniteOrZero(double v) { return std::isfinite(v) && std::fabs(v) < 3.0e38 ? static_cast<float>(v) : 0.0f; }

// Text without a number gives 0, and so does one too large for a float, such as "1e999".
float ParseFloat(const char* text) { return text ? FiniteOrZero(std::atof(text)) : 0.0f; }

// The position in this table is the category number passed to CStateInfo, so the order must match
// its categories. The names serve reading and writing, and "Data" is appended for the element that
// groups a category.
const char* const kCategoryElements[kCatCount] = {"Gender", "Race", "Age", "Income", "Party", "View"};

int32_t CategoryOfElement(const char* name)
{
    for (int32_t c = 0; c < kCatCount; ++c)
        if (SameName(name, kCategoryElements[c])) return c;
    return -1;
}

// Gives a borrowed pointer, or null when the reader does not sit directly under a State element;
// the Finish methods then hand nothing over.
CState* ParentState(const CBXXMLData* reader)
{
    CBXXMLData* parent = reader->GetParent();
    if (!parent || parent->GetTypeId() != kElemState) return nullptr;
    auto* stateReader = dynamic_cast<CStateXML*>(parent);
    return stateReader ? stateReader->GetState(false) : nullptr;
}

std::string Format(const char* format, double a)
{
    std::string s;
    FormatString(s, format, a);
    return s;
}

std::string FormatPoint(const char* format, OutlinePoint p)
{
    std::string s;
    FormatString(s, format, static_cast<double>(p.x), static_cast<double>(p.y));
    return s;
}

// A bad point element (no two numbers) is left out with a note rather than read as the origin,
// which would pull a spike across the map.
bool ReadPoint(const char* element, const char* text, OutlinePoint& out)
{
    TextPoint p;
    if (!ParsePointText(&p, text)) {
        EchoDebugMessage("State file: bad %s \"%.64s\" skipped", element, text ? text : "");
        return false;
    }
    out.x = p.x;
    out.y = p.y;
    return true;
}

} // namespace

// ---- State ----

CStateXML::CStateXML() : CBXXMLData("State"), m_state(new CState) { m_state->AddRef(); }
CStateXML::~CStateXML() { m_state->Release(); }
CCoreRefCount* CStateXML::GetModel() { return GetState(true); }
// With addRef the caller gets a reference of its own to release. Without it the pointer is
// borrowed from the reader.
CState* CStateXML::GetState(bool addRef) const
{
    if (addRef) m_state->AddRef();
    return m_state;
}

// ---- StateInfo ----

CStateInfoXML::CStateInfoXML() : CBXXMLData("StateInfo"), m_info(new CStateInfo) { m_info->AddRef(); }
CStateInfoXML::~CStateInfoXML()
{
    if (m_info) m_info->Release();
}
CCoreRefCount* CStateInfoXML::GetModel()
{
    if (m_info) m_info->AddRef();
    return m_info;
}
// Takes over the caller's reference, so none is added. Null is allowed, which is why the other
// methods check m_info.
void CStateInfoXML::SetInfo(CStateInfo* info)
{
    if (m_info) m_info->Release();
    m_info = info;
}

// Answers 1 for a known element and 0 for an unknown one. The text of a category element is only a
// share; which entry it belongs to comes from the ID attribute, so it waits in m_current until
// SetAttribute is called.
int CStateInfoXML::SetElement(const char* name, const char* text)
{
    if (!m_info) return 0;
    const int32_t n = content::LeadingInt(text);
    if (SameName(name, "UID")) m_info->uid = n;
    else if (SameName(name, "StrategyDefaultLeft")) m_info->strategyDefaultLeft = n;
    else if (SameName(name, "StrategyDefaultRight")) m_info->strategyDefaultRight = n;
    else if (SameName(name, "VotingPop")) m_info->votingPop = static_cast<uint32_t>(n);
    else if (SameName(name, "Wealth")) m_info->wealth = static_cast<uint32_t>(n);
    else if (SameName(name, "ElecVotes")) m_info->elecVotes = static_cast<uint32_t>(n);
    else if (SameName(name, "Name")) m_info->name = text ? text : "";
    else if (SameName(name, "ShortName")) m_info->shortName = text ? text : "";
    else if (SameName(name, "AdjState")) m_info->AddAdjacentState(n);
    else if (CategoryOfElement(name) >= 0) m_current = n;
    else if (SameName(name, "AdjacentStates")) return 1;
    else {
        // Group elements such as "GenderData" carry no value of their own but still count as
        // known.
        for (const char* e : kCategoryElements)
            if (SameName(name, (std::string(e) + "Data").c_str())) return 1;
        return 0;
    }
    return 1;
}

// Stores the share that SetElement left in m_current, so the element's text has to arrive before
// its attribute. For a Gender element with text 48, m_current is 48 and the ID picks the slot it
// goes to.
int CStateInfoXML::SetAttribute(const char* elementName, const char* attributeName, const char* value)
{
    const int32_t category = CategoryOfElement(elementName);
    if (!m_info || category < 0 || !SameName(attributeName, "ID")) return 0;
    const int32_t index = CStateInfo::CategoryIndexOf(category, value);
    // An ID that the category does not know is ignored, yet the attribute still counts as handled.
    if (index >= 0) m_info->SetShare(category, index, m_current);
    return 1;
}

int CStateInfoXML::Finish()
{
    if (CState* state = ParentState(this); state && m_info) {
        m_info->KeepAsRead();
        // This reference is for the state; the reader drops its own in the destructor.
        m_info->AddRef();
        state->SetStateInfo(m_info);
    }
    return CBXXMLData::Finish();
}

// Without an info the same elements are written with UID -1, empty names and zeros, so the layout
// of the file stays the same.
void CStateInfoXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    writer->AddIntElement(element, "UID", m_info ? m_info->uid : -1);
    writer->AddTextElement(element, "Name", m_info ? m_info->name.c_str() : "");
    writer->AddTextElement(element, "ShortName", m_info ? m_info->shortName.c_str() : "");
    // The unsigned fields go out as signed integers: a value above 2147483647 appears as a
    // negative number, and the cast in SetElement turns such a number back.
    writer->AddIntElement(element, "VotingPop", m_info ? static_cast<int32_t>(m_info->votingPop) : 0);
    writer->AddIntElement(element, "Wealth", m_info ? static_cast<int32_t>(m_info->wealth) : 0);
    writer->AddIntElement(element, "ElecVotes", m_info ? static_cast<int32_t>(m_info->elecVotes) : 0);
    for (int32_t c = 0; c < kCatCount; ++c) {
        const std::string dataName = std::string(kCategoryElements[c]) + "Data";
        pug::xml_node data = writer->AddElement(dataName.c_str(), element);
        writer->AddIntAttribute(data, "Count", CStateInfo::CategoryCount(c));
        for (int32_t i = 0; i < CStateInfo::CategoryCount(c); ++i) {
            // Share as text and entry name as ID, the pair that SetElement and SetAttribute put
            // together again.
            pug::xml_node v = writer->AddIntElement(data, kCategoryElements[c], m_info ? m_info->GetShare(c, i) : 0);
            writer->AddAttribute(v, "ID", CStateInfo::CategoryValueName(c, i));
        }
    }
    pug::xml_node adj = writer->AddElement("AdjacentStates", element);
    const size_t n = m_info ? m_info->adjacent.size() : 0;
    writer->AddIntAttribute(adj, "Count", static_cast<int32_t>(n));
    for (size_t i = 0; i < n; ++i) writer->AddIntElement(adj, "AdjState", m_info->adjacent[i]);
}

// ---- StateMesh ----

CStateMeshXML::CStateMeshXML() : CBXXMLData("StateMesh"), m_mesh(new CStateMesh) { m_mesh->AddRef(); }
CStateMeshXML::~CStateMeshXML() { m_mesh->Release(); }
CCoreRefCount* CStateMeshXML::GetModel()
{
    m_mesh->AddRef();
    return m_mesh;
}

int CStateMeshXML::SetElement(const char* name, const char* text)
{
    if (!SameName(name, "StateMeshPoints")) return 0;
    // Both counts use the same element name, so the number waits in m_last until the Type
    // attribute tells which one it is.
    m_last = static_cast<uint32_t>(content::LeadingInt(text));
    return 1;
}

int CStateMeshXML::SetAttribute(const char* elementName, const char* attributeName, const char* value)
{
    if (!SameName(elementName, "StateMeshPoints") || !SameName(attributeName, "Type")) return 0;
    if (SameName(value, "Unlit")) m_unlit = m_last;
    else if (SameName(value, "Lit")) m_lit = m_last;
    return 1;
}

// Hands over the mesh object only. The counts read from the file stay in the reader until
// LoadStateFileFromPath copies them into the mesh.
int CStateMeshXML::Finish()
{
    if (CState* state = ParentState(this)) {
        m_mesh->AddRef();
        state->SetStateMesh(m_mesh);
    }
    return CBXXMLData::Finish();
}

void CStateMeshXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    pug::xml_node u = writer->AddIntElement(element, "StateMeshPoints", static_cast<int32_t>(m_unlit));
    writer->AddAttribute(u, "Type", "Unlit");
    pug::xml_node l = writer->AddIntElement(element, "StateMeshPoints", static_cast<int32_t>(m_lit));
    writer->AddAttribute(l, "Type", "Lit");
}

// ---- StateOutline ----

CStateOutlineXML::CStateOutlineXML() : CBXXMLData("StateOutline"), m_outline(new CStateOutline) { m_outline->AddRef(); }
CStateOutlineXML::~CStateOutlineXML()
{
    if (m_outline) m_outline->Release();
}
CCoreRefCount* CStateOutlineXML::GetModel()
{
    if (m_outline) m_outline->AddRef();
    return m_outline;
}
// Takes over the caller's reference, as CStateInfoXML::SetInfo does.
void CStateOutlineXML::SetOutline(CStateOutline* outline)
{
    if (m_outline) m_outline->Release();
    m_outline = outline;
}

int CStateOutlineXML::Finish()
{
    if (CState* state = ParentState(this); state && m_outline) {
        m_outline->AddRef();
        state->SetStateOutline(m_outline);
    }
    return CBXXMLData::Finish();
}

int CStateOutlineXML::Write(CXMLFileCreator* writer)
{
    // WriteLeaves uses m_outline without a check, so a missing outline has to stop here.
    if (!m_outline) return 0;
    return WriteOwnElement(writer);
}

void CStateOutlineXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    for (uint32_t i = 0; i < m_outline->GetPieceCount(); ++i) {
        pug::xml_node piece = writer->AddElement("StatePieceOutline", element);
        writer->AddTextElement(piece, "TerrainWidth", Format("%0.4f", m_outline->GetTerrainWidth(i)).c_str());
        writer->AddTextElement(piece, "TerrainHeight", Format("%0.4f", m_outline->GetTerrainHeight(i)).c_str());
        OutlinePoint pos;
        m_outline->GetTerrainPosition(i, &pos);
        writer->AddTextElement(piece, "TerrainPosition", FormatPoint("%0.4f,%0.4f", pos).c_str());
        writer->AddTextElement(piece, "TerrainRotation", Format("%0.4f", m_outline->GetTerrainRotation(i)).c_str());
        writer->AddIntElement(piece, "Extension", m_outline->GetExtension(i));
        const uint32_t n = m_outline->GetPiecePointCount(i);
        std::vector<OutlinePoint> points(n);
        // The stored piece includes the repeated closing point, but the file leaves it out: a
        // triangle held as four points is written with NumPoints 3 and three Point elements.
        // CStatePieceOutlineXML::Finish adds the closing point again on reading.
        m_outline->GetPiecePoints(i, points.data(), n);
        // n is unsigned, so subtracting from zero would wrap round; the loop below tests k + 1 < n
        // for the same reason.
        writer->AddIntElement(piece, "NumPoints", static_cast<int32_t>(n > 0 ? n - 1 : 0));
        writer->AddTextElement(piece, "PointSize", "2");
        for (uint32_t k = 0; k + 1 < n; ++k) writer->AddTextElement(piece, "Point", FormatPoint("%0.3f,%0.3f", points[k]).c_str());
    }
}

// ---- StatePieceOutline ----

int CStatePieceOutlineXML::SetElement(const char* name, const char* text)
{
    if (SameName(name, "TerrainWidth")) m_width = ParseFloat(text);
    else if (SameName(name, "TerrainHeight")) m_height = ParseFloat(text);
    else if (SameName(name, "TerrainRotation")) m_rotation = ParseFloat(text);
    else if (SameName(name, "TerrainPosition")) ReadPoint(name, text, m_position);
    else if (SameName(name, "Extension")) m_extension = content::LeadingInt(text) > 0 ? 1 : 0;
    else if (SameName(name, "NumPoints")) {
        // Drops points collected so far, so NumPoints has to come before the Point elements. The
        // number is not compared with how many points follow.
        m_points.clear();
        const int32_t n = content::LeadingInt(text);
        // The count is only a hint: never reserve more than an outline can hold.
        if (n > 0) m_points.reserve(static_cast<size_t>(std::min<int32_t>(n, CStateOutline::kMaxPoints)));
    } else if (SameName(name, "PointSize")) return 1;
    else if (SameName(name, "Point")) {
        // More points than any outline holds are refused by the outline; stop collecting there.
        OutlinePoint p;
        // The comparison lets in one point beyond kMaxPoints, so an oversized piece stays
        // recognisable as too long instead of being cut to a size that fits.
        if (m_points.size() <= CStateOutline::kMaxPoints && ReadPoint(name, text, p)) m_points.push_back(p);
    } else return 0;
    return 1;
}

// Closes the collected points into a ring and adds it to the parent's outline. A piece without
// points is passed over silently, one with one or two points is logged and skipped.
int CStatePieceOutlineXML::Finish()
{
    auto* parent = dynamic_cast<CStateOutlineXML*>(GetParent());
    CStateOutline* outline = parent ? parent->GetOutline() : nullptr;
    if (outline && !m_points.empty()) {
        if (m_points.size() < 3) {
            EchoDebugMessage("State outline piece with %d points skipped: a piece needs at least 3",
                             static_cast<int>(m_points.size()));
        } else {
            std::vector<OutlinePoint> closed = m_points;
            // The file does not repeat the first point, so it is added here: three points become a
            // ring of four.
            closed.push_back(m_points.front());
            if (outline->AddPiece(closed.data(), static_cast<uint32_t>(closed.size()))) {
                // The terrain values are set by piece index, and the new piece has one only after
                // AddPiece accepted it. A refused piece loses its terrain values as well.
                const uint32_t k = outline->GetPieceCount() - 1;
                outline->SetTerrainWidth(k, m_width);
                outline->SetTerrainHeight(k, m_height);
                outline->SetTerrainPosition(k, m_position);
                outline->SetTerrainRotation(k, m_rotation);
                outline->SetExtension(k, m_extension);
            }
        }
    }
    return CBXXMLData::Finish();
}

// ---- StateAnchorPoints ----

int CStateAnchorPointsXML::SetElement(const char* name, const char* text)
{
    // Points that cannot be read are left out. NumPoints and PointSize are accepted but not kept,
    // since WriteLeaves takes the count from the list.
    if (SameName(name, "Point")) {
        OutlinePoint p;
        if (ReadPoint(name, text, p)) m_points.push_back(p);
    }
    else if (!SameName(name, "NumPoints") && !SameName(name, "PointSize")) return 0;
    return 1;
}

int CStateAnchorPointsXML::Finish()
{
    // Without a parent state the points stay in the reader and go nowhere else.
    if (CState* state = ParentState(this))
        for (const OutlinePoint& p : m_points) state->AddAnchorPoint(p.x, p.y);
    return CBXXMLData::Finish();
}

void CStateAnchorPointsXML::WriteLeaves(CXMLFileCreator* writer, pug::xml_node element)
{
    // Counts the points actually held, so the number agrees with the Point elements below.
    writer->AddIntElement(element, "NumPoints", static_cast<int32_t>(m_points.size()));
    writer->AddTextElement(element, "PointSize", "2");
    for (const OutlinePoint& p : m_points) writer->AddTextElement(element, "Point", FormatPoint("%0.3f,%0.3f", p).c_str());
}

// ---- Loading and writing ----

CState* LoadStateFileFromPath(const char* path, const char* mapFolder, const char* fileName)
{
    if (!path) return nullptr;
    ContentFileLoader loader;
    loader.SetFactory(CreateContentReader);
    CBXXMLData* top = loader.LoadContentFile(path, nullptr);
    if (!top) return nullptr;
    // The readers pass their models on in Finish, so this has to come before the state is
    // questioned below.
    top->Finish();
    CState* state = nullptr;
    auto* stateReader = dynamic_cast<CStateXML*>(top->GetChild(0));
    if (stateReader && stateReader->GetTypeId() == kElemState) {
        // The caller's reference; it keeps the state alive when the readers are released at the
        // end.
        state = stateReader->GetState(true);
        state->SetFileName(fileName);
        if (CStateInfo* info = state->GetStateInfo()) {
            CBasicGameShell* shell = GetGameShell();
            // Needs the short name, so it waits until the info has been read. Folder "USA" and
            // short name "CA" give "Gfx/Maps/USA/CA.png" below the current folder.
            FormatString(info->imagePath, "%s/%s%s/%s.%s", shell ? shell->GetCurrentFolder() : ".", "Gfx/Maps/",
                         mapFolder ? mapFolder : "", info->shortName.c_str(), "png");
        }
        if (CStateMesh* mesh = state->GetStateMesh()) {
            // With several mesh elements the last one sets the counts.
            for (size_t i = 0; i < stateReader->GetChildCount(); ++i)
                if (auto* m = dynamic_cast<CStateMeshXML*>(stateReader->GetChild(i))) mesh->SetCounts(m->GetUnlitCount(), m->GetLitCount());
            // Files often carry no or too small counts: never let them undersize the batches.
            CStateMesh computed;
            computed.ComputeCounts(state->GetStateOutline());
            // Each count is raised on its own: 0 in the file and 120 computed gives 120, while 500
            // in the file stays 500.
            mesh->SetCounts(std::max(mesh->GetUnlitCount(), computed.GetUnlitCount()),
                            std::max(mesh->GetLitCount(), computed.GetLitCount()));
        }
    }
    top->Clear();
    top->Release();
    return state;
}

CState* LoadStateFile(const char* mapFolder, const char* fileName)
{
    CBasicGameShell* shell = GetGameShell();
    // Without a shell there is no folder to build the path from.
    if (!shell) return nullptr;
    std::string path;
    FormatString(path, "%s/%s%s/%s", shell->GetCurrentFolder(), "Data/English/Maps/", mapFolder ? mapFolder : "",
                 fileName ? fileName : "");
    return LoadStateFileFromPath(path.c_str(), mapFolder, fileName);
}

// Copies or borrows the state's parts into a temporary tree of readers and writes that tree. The
// given state is not changed. True only when the tree was written and the file saved.
bool WriteStateFile(const CState* state, const char* path)
{
    if (!state || !path) return false;
    CXMLFileCreator writer("XMLBody");
    // The root reader makes an empty CState of its own; the content to be written sits in the
    // child readers added below.
    auto* root = new CStateXML;
    root->AddRef();
    root->SetElementName("State");

    auto* info = new CStateInfoXML;
    info->SetElementName("StateInfo");
    // GetStateInfo(true) adds a reference and SetInfo takes it over, so nothing is released here.
    // A state without an info leaves the reader its new CStateInfo, whose default values are
    // written.
    if (CStateInfo* i = state->GetStateInfo(true)) info->SetInfo(i);
    root->AddChild(info);

    auto* mesh = new CStateMeshXML;
    mesh->SetElementName("StateMesh");
    if (const CStateMesh* m = state->GetStateMesh()) mesh->SetCounts(m->GetUnlitCount(), m->GetLitCount());
    root->AddChild(mesh);

    CStateOutlineXML* outline = nullptr;
    // Unlike the info, mesh and anchor elements, the outline element is left out entirely when the
    // state has none.
    if (CStateOutline* o = state->GetStateOutline(true)) {
        outline = new CStateOutlineXML;
        outline->SetElementName("StateOutline");
        outline->SetOutline(o);
        root->AddChild(outline);
    }

    auto* anchors = new CStateAnchorPointsXML;
    anchors->SetElementName("StateAnchorPoints");
    for (const AnchorPoint& a : state->GetAnchorPoints()) anchors->Points().push_back({a.x, a.y});
    root->AddChild(anchors);

    // The file is not touched when writing the tree fails, because the second test is then
    // skipped.
    const bool ok = root->Write(&writer) == 1 && writer.SaveToFile(path, true) == S_OK;
    root->Clear();
    // Pairs with the AddRef made right after the root was created, and runs whether or not the
    // save succeeded.
    root->Release();
    return ok;
}
