// The rating adjustment of the activists that move a side's vote multiplier in their state, and
// their longer saved record.
#include "game/campaign/CRatingsAdjustor.h"

#include "game/campaign/ActivistRecordIO.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"

namespace {
// A saved name longer than this is a damaged record, not a name.
constexpr uint32_t kMaxSavedNameLength = 4096;
constexpr uint32_t kMaxSavedPairs = 4096;
}  // namespace

void CRatingsAdjustor::SetAdjustment(float amount, bool flag)
{
    m_amount = amount;
    m_flag = flag;
}

bool CRatingsAdjustor::AdjustRating(bool enable)
{
    classWorld* w = GetWorld();
    classState* state = w ? w->GetClassState(m_state) : nullptr;
    if (!state) return true;
    state->SetDirty();
    if (!(m_ratedPlayer == 0 || m_ratedPlayer == 1) || !w->GetPlayer(m_ratedPlayer)) return true;
    const float multiplier = state->GetVoteMultiplier(m_ratedPlayer);
    if (multiplier > -(static_cast<float>(m_ratedPlayer) + 0.1f))
        state->SetVoteMultiplier(m_ratedPlayer, enable ? multiplier + m_amount : multiplier - m_amount);
    return true;
}

bool CRatingsAdjustor::Enable(bool enable) { return AdjustRating(enable); }

bool CRatingsAdjustor::Save(std::ostream& out) const
{
    CPoliticalActivist::Save(out);
    activistio::WriteFloat(out, m_amount);
    activistio::WriteI32(out, m_ratedPlayer);
    activistio::WriteBool(out, m_flag);
    activistio::WriteU32(out, static_cast<uint32_t>(m_values.size()));
    for (const NamedValue& v : m_values) {
        activistio::WriteU32(out, static_cast<uint32_t>(v.first.size()));
        out.write(v.first.data(), static_cast<std::streamsize>(v.first.size()));
        activistio::WriteFloat(out, v.second);
    }
    return out.good();
}

bool CRatingsAdjustor::Load(std::istream& in)
{
    CPoliticalActivist::Load(in);
    m_amount = activistio::ReadFloat(in);
    m_ratedPlayer = activistio::ReadI32(in);
    m_flag = activistio::ReadBool(in);
    const uint32_t count = activistio::ReadU32(in);
    m_values.clear();
    if (count > kMaxSavedPairs) {
        in.setstate(std::ios::failbit);
        return false;
    }
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        const uint32_t length = activistio::ReadU32(in);
        if (length > kMaxSavedNameLength) {
            in.setstate(std::ios::failbit);
            return false;
        }
        std::string name(length, '\0');
        in.read(name.data(), length);
        const float value = activistio::ReadFloat(in);
        if (in.good()) m_values.emplace_back(std::move(name), value);
    }
    return in.good();
}
