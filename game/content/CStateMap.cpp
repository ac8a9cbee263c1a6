// One loaded map with its states, issues and traits.
#include "game/content/CStateMap.h"

#include "engine/foundation/DebugLog.h"
#include "game/content/CIssue.h"
#include "game/content/CState.h"
#include "game/content/CStateMesh.h"
#include "game/content/ContentText.h"

// Owns one reference to the map description and to each state, issue and trait, and releases them
// when the map is destroyed. States are addressed by list position: the per-state calls look the
// entry up through At and forward to it, and for an index out of range or a null entry they change
// no state and answer null, 0, false or -1. Getters lend their pointer unless addRef is set, which
// gives the caller a reference to release. The description has to be set before states are added,
// because AddState copies its colours.
CStateMap::~CStateMap()
{
    ReleaseIssues();
    ReleaseTraits();
    for (CState* s : m_states)
        if (s) s->Release();
    if (m_info) m_info->Release();
}

void CStateMap::SetMapInfo(CMapInfo* info)
{
    // The new pointer is stored without AddRef, so the caller must give up a reference of its own,
    // even when passing the description already held.
    if (m_info) m_info->Release();
    m_info = info;
}

CMapInfo* CStateMap::GetMapInfo(bool addRef) const
{
    if (m_info && addRef) m_info->AddRef();
    return m_info;
}

const char* CStateMap::GetMapShortName() const { return m_info ? m_info->shortName.c_str() : nullptr; }
const char* CStateMap::GetTerrainFile() const { return m_info ? m_info->terrainFile.c_str() : nullptr; }

CState* CStateMap::At(int32_t index) const
{
    return index >= 0 && index < GetStateCount() ? m_states[static_cast<size_t>(index)] : nullptr;
}

CState* CStateMap::GetState(int32_t index, bool addRef) const
{
    CState* s = At(index);
    if (s && addRef) s->AddRef();
    return s;
}

CIssue* CStateMap::GetIssueAt(int32_t index, bool addRef) const
{
    CIssue* i = index >= 0 && index < GetIssueCount() ? m_issues[static_cast<size_t>(index)] : nullptr;
    if (i && addRef) i->AddRef();
    return i;
}

CIssue* CStateMap::GetTraitAt(int32_t index, bool addRef) const
{
    CIssue* i = index >= 0 && index < GetTraitCount() ? m_traits[static_cast<size_t>(index)] : nullptr;
    if (i && addRef) i->AddRef();
    return i;
}

namespace {

// Returns the first match, so of two entries with the same tag the later one is never found.
// Entries are used without a null test because AddIssue and AddTrait drop null pointers.
int32_t FindTag(const std::vector<CIssue*>& list, const char* tag)
{
    if (!tag) return -1;
    for (size_t i = 0; i < list.size(); ++i)
        if (content::SameName(list[i]->GetTag(), tag)) return static_cast<int32_t>(i);
    return -1;
}

} // namespace

int32_t CStateMap::FindIssueIndex(const char* tag) const { return FindTag(m_issues, tag); }
int32_t CStateMap::FindTraitIndex(const char* tag) const { return FindTag(m_traits, tag); }

int32_t CStateMap::FindStateByUID(int32_t uid) const
{
    // Null entries and states without info are skipped, and with duplicate uids the lowest index
    // wins.
    for (int32_t i = 0; i < GetStateCount(); ++i)
        if (const CState* s = At(i); s && s->GetStateInfo() && s->GetUID() == uid) return i;
    return -1;
}

const char* CStateMap::GetStateName(int32_t index) const
{
    const CState* s = At(index);
    return s ? s->GetName() : nullptr;
}

int32_t CStateMap::GetStateUID(int32_t index) const
{
    const CState* s = At(index);
    return s ? s->GetUID() : -1;
}

const char* CStateMap::GetStateFile(int32_t index) const
{
    return index >= 0 && index < GetStateFileCount() ? m_stateFiles[static_cast<size_t>(index)].c_str() : nullptr;
}

bool CStateMap::AddState(CState* state)
{
    // Null entries count towards the limit too. With 100 entries held, the next state is logged as
    // number 101 and its reference is released here, so the caller must not use it after a false
    // result.
    if (GetStateCount() >= kMaxStates) {
        EchoDebugMessage("Map %s: state %d refused, a map holds at most %d states",
                         GetMapShortName() ? GetMapShortName() : "", GetStateCount() + 1, kMaxStates);
        if (state) state->Release();
        return false;
    }
    if (state) {
        // Set before the push, while the count still equals the slot the state is about to take:
        // the first state gets 0.
        state->SetStateIndex(GetStateCount());
        // The colours are copied once, so a description set later does not recolour states already
        // in the list.
        if (m_info) {
            state->SetNormalColor(m_info->borderColor);
            state->SetHighlightColor(m_info->highlightColor);
        }
    }
    m_states.push_back(state);
    return true;
}

CStateMesh* CStateMap::GetStateMesh(int32_t index, bool addRef) const
{
    const CState* s = At(index);
    return s ? s->GetStateMesh(addRef) : nullptr;
}

void CStateMap::SetStateMesh(int32_t index, CStateMesh* mesh)
{
    // The mesh reference is consumed either way: the state takes it over, or it is released when
    // there is no state to hold it.
    if (CState* s = At(index)) s->SetStateMesh(mesh);
    else if (mesh) mesh->Release();
}

CStateOutline* CStateMap::GetStateOutline(int32_t index, bool addRef) const
{
    const CState* s = At(index);
    return s ? s->GetStateOutline(addRef) : nullptr;
}

void CStateMap::SetAllMeshFlags(int32_t flag)
{
    // The mesh is only borrowed for the call, so no reference is taken or released.
    for (CState* s : m_states)
        if (CStateMesh* mesh = s ? s->GetStateMesh() : nullptr) mesh->SetShowExtension(flag == 0 ? 1 : 0);
}

void CStateMap::SetStateColor(int32_t index, float r, float g, float b, float a)
{
    if (CState* s = At(index)) s->SetMeshColor({r, g, b, a});
}

void CStateMap::SetStateDisplayValue(int32_t index, int32_t value)
{
    if (CState* s = At(index)) s->SetDisplayValue(value);
}

void CStateMap::SetStateHighlight(int32_t index, bool on)
{
    if (CState* s = At(index)) s->ApplyHighlightColor(on);
}

void CStateMap::AddAnchorPoint(int32_t index, float x, float y)
{
    if (CState* s = At(index)) s->AddAnchorPoint(x, y);
}

bool CStateMap::NextAnchorPoint(int32_t index, AnchorPoint& out)
{
    CState* s = At(index);
    return s && s->NextAnchorPoint(out);
}

void CStateMap::ClearAnchorPoints(int32_t index)
{
    if (CState* s = At(index)) s->ClearAnchorPoints();
}

void CStateMap::ShuffleAnchorPoints(int32_t index)
{
    if (CState* s = At(index)) s->ShuffleAnchorPoints();
}

int32_t CStateMap::GetAnchorPointCount(int32_t index) const
{
    const CState* s = At(index);
    return s ? s->GetAnchorPointCount() : 0;
}

void CStateMap::AddIssue(CIssue* issue)
{
    if (issue) m_issues.push_back(issue);
}

void CStateMap::AddTrait(CIssue* issue)
{
    if (!issue) return;
    // Marking happens on the issue object itself, so every other holder of it sees a trait as
    // well.
    issue->SetTrait(true);
    m_traits.push_back(issue);
}

void CStateMap::ReleaseIssues()
{
    // Clearing after the releases leaves no dangling pointers, so the list can be filled again or
    // released a second time by the destructor.
    for (CIssue* i : m_issues) i->Release();
    m_issues.clear();
}

void CStateMap::ReleaseTraits()
{
    for (CIssue* i : m_traits) i->Release();
    m_traits.clear();
}
