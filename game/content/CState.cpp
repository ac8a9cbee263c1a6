// A state of the map: parts, demographics, colours and anchor points.
#include "game/content/CState.h"

#include <algorithm>
#include <cmath>

#include "engine/foundation/MersenneTwister.h"
#include "game/campaign/classWorld.h"
#include "game/content/CStateInfo.h"
#include "game/content/CStateMesh.h"
#include "game/content/CStateOutline.h"

// Holds one state of the map as three reference-counted parts, info, mesh and outline, any of
// which may be absent. The figures live in the info: without it the getters answer 0, null, false
// or -1 and the setters do nothing. Colours are kept here and passed to the mesh when they are
// applied, so SetStateMesh alone does not colour a new mesh. Anchor points form a ring that is
// handed out one at a time.
const MapColor CState::kNeutralColor{0.126f, 0.126f, 0.126f, 1.0f};

namespace {

// Takes over the caller's reference, which is why there is no AddRef here. A null value just
// empties the slot.
template <typename T>
void Replace(T*& slot, T* value)
{
    if (slot == value) {
        if (value) value->Release();   // the caller's reference; we hold ours already
        return;
    }
    if (slot) slot->Release();
    slot = value;
}

// With addRef the caller gets a reference of its own to release; without it the pointer is only
// borrowed from the state.
template <typename T>
T* Hand(T* p, bool addRef)
{
    if (p && addRef) p->AddRef();
    return p;
}

} // namespace

CState::CState() = default;

CState::~CState()
{
    if (m_info) m_info->Release();
    if (m_mesh) m_mesh->Release();
    if (m_outline) m_outline->Release();
}

void CState::SetStateInfo(CStateInfo* info) { Replace(m_info, info); }
CStateInfo* CState::GetStateInfo(bool addRef) const { return Hand(m_info, addRef); }
void CState::SetStateMesh(CStateMesh* mesh) { Replace(m_mesh, mesh); }
CStateMesh* CState::GetStateMesh(bool addRef) const { return Hand(m_mesh, addRef); }
void CState::SetStateOutline(CStateOutline* outline) { Replace(m_outline, outline); }
CStateOutline* CState::GetStateOutline(bool addRef) const { return Hand(m_outline, addRef); }

uint32_t CState::GetElecVotes() const { return m_info ? m_info->elecVotes : 0; }
uint32_t CState::GetVotingPop() const { return m_info ? m_info->votingPop : 0; }
float CState::GetPartyShare(int32_t party) const { return m_info ? static_cast<float>(m_info->GetParty(party)) : 0.0f; }

// The share is a percentage and fractions are cut off: 1001 voters at 25 make 250.25, so 250. The
// limits keep the cast within 32 bits, and a negative share gives 0.
uint32_t CState::GetPartyVoters(int32_t party) const
{
    const float s = static_cast<float>(m_info ? m_info->GetParty(party) : 0) / 100.0f;
    const double v = static_cast<double>(GetVotingPop()) * static_cast<double>(s);
    return v <= 0.0 ? 0u : static_cast<uint32_t>(std::min(v, 4294967295.0));
}

const char* CState::GetName() const { return m_info ? m_info->name.c_str() : nullptr; }

bool CState::GetAllegianceFlag(int32_t which) const
{
    if (!m_info) return false;
    return (which & 1) ? m_info->strategyDefaultRight != 0 : m_info->strategyDefaultLeft != 0;
}

bool CState::IsAdjacentTo(int32_t stateIndex) const
{
    const classWorld* world = GetWorld();
    const CState* other = world ? world->GetState(stateIndex) : nullptr;
    // The argument is an index into the world while the adjacency list holds uids, hence the
    // detour. A state without info has uid -1 and is turned away before the search.
    return other && other->GetUID() >= 0 && IsAdjacent(other->GetUID());
}

int32_t CState::GetUID() const { return m_info ? m_info->uid : -1; }
const char* CState::GetShortName() const { return m_info ? m_info->shortName.c_str() : nullptr; }
const char* CState::GetImagePath() const { return m_info ? m_info->imagePath.c_str() : nullptr; }
uint32_t CState::GetWealth() const { return m_info ? m_info->wealth : 0; }

void CState::SetWealth(uint32_t value)
{
    if (m_info) m_info->wealth = value;
}
void CState::SetVotingPop(uint32_t value)
{
    if (m_info) m_info->votingPop = value;
}
void CState::SetElecVotes(uint32_t value)
{
    if (m_info) m_info->elecVotes = value;
}
void CState::SetPartyShare(int32_t party, int32_t value)
{
    if (m_info) m_info->SetParty(party, value);
}
int32_t CState::GetViewShare(int32_t view) const { return m_info ? m_info->GetView(view) : 0; }
void CState::SetViewShare(int32_t view, int32_t value)
{
    if (m_info) m_info->SetView(view, value);
}

uint32_t CState::ComputeElecVotes() const
{
    const uint32_t p = GetVotingPop();
    // The two slopes meet at the break: 1950 / 650 + 3 and 1951 / 500 + 3 both give 6.
    return p > 1950 ? p / 500 + 3 : p / 650 + 3;
}

// Returns the electoral votes if the population was drawn, otherwise the new wealth, or 0 when
// neither was asked for.
uint32_t CState::RandomizeDemographics(bool population, bool wealth)
{
    MersenneTwister& mt = GlobalMersenneTwister();
    if (population) {
        const auto p = static_cast<uint32_t>(mt.RandomBelow(24751) + 250);
        if (wealth) {
            // Wealth follows population at 40 to 70 a head: 250 * 40 = 10000 is raised to 15000,
            // while 25000 * 70 = 1750000 stays under the upper limit.
            const uint64_t w = static_cast<uint64_t>(p) * (mt.RandomBelow(31) + 40);
            SetWealth(static_cast<uint32_t>(std::clamp<uint64_t>(w, 15000, 2000000)));
        }
        SetVotingPop(p);
        // Reads the population back from the info, so it must come after SetVotingPop.
        const uint32_t ev = ComputeElecVotes();
        SetElecVotes(ev);
        return ev;
    }
    if (!wealth) return 0;
    const auto w = static_cast<uint32_t>(std::clamp<unsigned long>(mt.RandomBelow(1985001) + 15000, 15000, 2000000));
    SetWealth(w);
    return w;
}

int32_t CState::GetAdjacentCount() const { return m_info ? static_cast<int32_t>(m_info->adjacent.size()) : 0; }

void CState::GetAdjacentStates(std::vector<int32_t>& out) const
{
    out.clear();
    if (m_info) out = m_info->adjacent;
}

bool CState::IsAdjacent(int32_t uid) const
{
    return m_info && std::find(m_info->adjacent.begin(), m_info->adjacent.end(), uid) != m_info->adjacent.end();
}

namespace {

StateColor ToStateColor(const MapColor& c) { return {c[0], c[1], c[2], c[3]}; }

} // namespace

void CState::SetMeshColor(const MapColor& c)
{
    m_tintColor = c;
    if (m_mesh) m_mesh->SetFillColor(ToStateColor(c));
}

void CState::ApplyHighlightColor(bool on)
{
    // Switching off does not restore the earlier colour but chooses afresh from the present
    // display value.
    if (on) m_baseColor = m_highlightColor;
    else if (m_displayValue != 0) m_baseColor = kNeutralColor;
    else m_baseColor = m_normalColor;
    // The base colour is the graphic's border colour.
    if (m_mesh) m_mesh->SetBorderColor(ToStateColor(m_baseColor));
    m_highlighted = on ? 1 : 0;
}

void CState::AddAnchorPoint(float x, float y) { m_anchors.push_back({x, y, kAnchorHeight}); }

bool CState::NextAnchorPoint(AnchorPoint& out)
{
    if (m_anchors.empty()) return false;
    // Copied before the erase, then put at the back: A, B, C hands out A and leaves B, C, A.
    out = m_anchors.front();
    m_anchors.erase(m_anchors.begin());
    m_anchors.push_back(out);
    return true;
}

void CState::ShuffleAnchorPoints()
{
    MersenneTwister& mt = CosmeticMersenneTwister();
    // Each point swaps with one at or before it, itself included, which gives every order an equal
    // chance. The cosmetic generator leaves the global one's sequence untouched.
    for (size_t k = 1; k < m_anchors.size(); ++k) std::swap(m_anchors[k], m_anchors[mt.RandomBelow(k + 1)]);
}
