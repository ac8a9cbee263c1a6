// The rating adjustment of the activists that move a side's vote multiplier in their state, and
// their longer saved record.
#include "game/campaign/CRatingsAdjustor.h"

#include <istream>
#include <ostream>

#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classState.h"
#include "game/campaign/classWorld.h"

namespace {
// A saved name longer than this is a damaged record, not a name.
constexpr uint32_t kMaxSavedNameLength = 4096;
// Load refuses a larger count before it reads the first pair, so a damaged count cannot drive a
// long run of reads.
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
    // A missing world or state counts as done (true), and so does an invalid rated side below,
    // though by then the state is already marked dirty.
    if (!state) return true;
    state->SetDirty();
    if (!(m_ratedPlayer == 0 || m_ratedPlayer == 1) || !w->GetPlayer(m_ratedPlayer)) return true;
    const float multiplier = state->GetVoteMultiplier(m_ratedPlayer);
    // The limit is -0.1 for side 0 and -1.1 for side 1; at -0.1 or lower, side 0 gets neither the
    // addition nor the subtraction.
    if (multiplier > -(static_cast<float>(m_ratedPlayer) + 0.1f))
        state->SetVoteMultiplier(m_ratedPlayer, enable ? multiplier + m_amount : multiplier - m_amount);
    return true;
}

bool CRatingsAdjustor::Enable(bool enable) { return AdjustRating(enable); }

bool CRatingsAdjustor::Save(std::ostream& out) const
{
    // Load must read the fields in this same order and with these widths. A rated player of -1 is
    // written as 0xFFFFFFFF, and the cast in Load turns it back into -1.
    CPoliticalActivist::Save(out);
    SaveWriteFloat(out, m_amount);
    SaveWriteUInt32(out, static_cast<uint32_t>(m_ratedPlayer));
    SaveWriteUInt8(out, m_flag ? 1 : 0);
    SaveWriteUInt32(out, static_cast<uint32_t>(m_values.size()));
    for (const NamedValue& v : m_values) {
        SaveWriteUInt32(out, static_cast<uint32_t>(v.first.size()));
        out.write(v.first.data(), static_cast<std::streamsize>(v.first.size()));
        SaveWriteFloat(out, v.second);
    }
    return out.good();
}

bool CRatingsAdjustor::Load(std::istream& in)
{
    CPoliticalActivist::Load(in);
    m_amount = ReadSaveFloat(in);
    m_ratedPlayer = static_cast<int32_t>(SaveReadUInt32(in));
    m_flag = (SaveReadUInt8(in) == 1);
    const uint32_t count = SaveReadUInt32(in);
    m_values.clear();
    if (count > kMaxSavedPairs) {
        in.setstate(std::ios::failbit);
        return false;
    }
    for (uint32_t i = 0; i < count && in.good(); ++i) {
        const uint32_t length = SaveReadUInt32(in);
        // Checked before the string is allocated, since the length comes straight from the stream;
        // pairs read before a bad one stay in m_values.
        if (length > kMaxSavedNameLength) {
            in.setstate(std::ios::failbit);
            return false;
        }
        std::string name(length, '\0');
        in.read(name.data(), length);
        const float value = ReadSaveFloat(in);
        if (in.good()) m_values.emplace_back(std::move(name), value);
    }
    return in.good();
}
