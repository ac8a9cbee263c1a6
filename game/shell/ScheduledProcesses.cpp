// The processes that wait for a week of the campaign and are written into saved games: the
// interview invitation and the independent street activist.
#include "engine/foundation/MersenneTwister.h"
#include "game/campaign/SaveGameRecords.h"
#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classGame.h"
#include "game/campaign/classWorld.h"
#include "game/shell/CInterviewProcess.h"
#include "game/shell/CPoliticalActivistProcess.h"

namespace {

constexpr int kStateTries = 100;

bool CandidateStandsIn(classWorld& world, int32_t state)
{
    for (int32_t side = 0; side < 2; ++side) {
        if (classCandidate* candidate = world.GetPlayerCandidate(side); candidate && candidate->GetCurrentState() == state)
            return true;
    }
    return false;
}

} // namespace

CSaveProcess::CSaveProcess(int type) : CProcess(type) {}
bool CSaveProcess::Save(SaveWriter&) { return false; }
bool CSaveProcess::Load(SaveReader&) { return false; }

CInterviewProcess::CInterviewProcess() : CSaveProcess(kProcessType) {}
CInterviewProcess::~CInterviewProcess() = default;

void CInterviewProcess::Set(int32_t week, int32_t state, int32_t side, const char* secondText, const char* forumName)
{
    m_week = week;
    m_state = state;
    m_side = side;
    m_secondText = secondText ? secondText : "";
    m_forumName = forumName ? forumName : "";
}

void CInterviewProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    if (m_week == -1) {
        Kill();
        return;
    }
    classWorld* world = GetWorld();
    if (!world || world->GetCurrentWeek() != static_cast<uint32_t>(m_week)) return;
    if (classGame* game = GetGame()) game->SendInterviewSetup(m_secondText.c_str(), m_forumName.c_str(), m_state, m_side);
    Kill();
}

bool CInterviewProcess::Save(SaveWriter& out)
{
    out.Text("INTERVIEWPROCESS");
    out.I32(m_week);
    out.I32(m_state);
    out.I32(m_side);
    out.Text(m_secondText);
    out.Text(m_forumName);
    return true;
}

bool CInterviewProcess::Load(SaveReader& in)
{
    m_week = in.I32();
    m_state = in.I32();
    m_side = in.I32();
    m_secondText = in.Text(savelimits::kTextLength);
    m_forumName = in.Text(savelimits::kTextLength);
    return !in.Failed();
}

CPoliticalActivistProcess::CPoliticalActivistProcess() : CSaveProcess(kProcessType) {}
CPoliticalActivistProcess::~CPoliticalActivistProcess() = default;

void CPoliticalActivistProcess::Set(int32_t startWeek, int32_t state, int32_t activistType)
{
    m_startWeek = startWeek;
    m_state = state;
    m_type = activistType;
}

void CPoliticalActivistProcess::OnUpdate(unsigned long ms)
{
    CProcess::OnUpdate(ms);
    classWorld* world = GetWorld();
    classGame* game = GetGame();
    if (!world || !game) return;
    const uint32_t week = world->GetCurrentWeek();
    if (static_cast<int64_t>(week) < m_startWeek || !game->IsCampaignRunning() || week > world->GetLastWeek()) return;
    const int32_t states = world->GetStateCount();
    bool placed = false;
    // Only the deciding machine runs this process and its choice travels in the set-up record:
    // drawing it from the shared generator would put this machine's next draws out of step with
    // the other's. The cosmetic generator would not do either: how far it has run hangs on the
    // frames and sounds so far, and the same campaign would place the activist elsewhere on
    // another run. A generator of the plan's own keeps the choice the campaign's.
    MersenneTwister own;
    own.Seed((static_cast<uint32_t>(m_startWeek) << 16) ^ (static_cast<uint32_t>(m_type) << 8) ^ static_cast<uint32_t>(m_state));
    for (int tries = 0; tries < kStateTries; ++tries) {
        if (m_state >= 0 && m_state < states && !CandidateStandsIn(*world, m_state)) {
            placed = true;
            break;
        }
        if (states <= 0) break;
        m_state = static_cast<int32_t>(own.RandomBelow(static_cast<unsigned long>(states)));
    }
    if (placed) {
        const int32_t identifier = static_cast<int32_t>((static_cast<uint32_t>(m_type) << 16) |
                                                        ((static_cast<uint32_t>(m_state) << 8) & 0xFFFF) |
                                                        (static_cast<uint32_t>(m_startWeek) & 0xFF));
        game->SendActivistSetup(m_state, m_type, identifier);
    }
    Kill();
}

bool CPoliticalActivistProcess::Save(SaveWriter& out)
{
    out.Text("ACTIVISTPROCESS");
    out.I32(m_startWeek);
    out.I32(m_state);
    out.I32(m_type);
    return true;
}

bool CPoliticalActivistProcess::Load(SaveReader& in)
{
    m_startWeek = in.I32();
    m_state = in.I32();
    m_type = in.I32();
    return !in.Failed();
}
