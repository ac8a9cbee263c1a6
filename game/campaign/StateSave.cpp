// The saved-game record of a state's side blocks.
#include "game/campaign/classState.h"

#include <cmath>

#include "game/campaign/SaveGameStream.h"
#include "game/campaign/SaturatingMath.h"

namespace {
// The file holds the block's whole-number values as 32-bit integers.
int32_t Whole(float v) { return SaturatingCast<int32_t>(std::round(v)); }
}  // namespace

// Moves one state's values to and from a saved game in two forms. The side block record keeps
// strength and the extra values as whole numbers, while the extras record keeps them as floats
// along with the lean, vote multipliers and issue shifts. Reading fills a separate SideBlock or
// SaveExtras, and the state changes only when SetSideBlock or ApplySaveExtras is called.
// SetSideBlock must come first, because it replaces the whole block and would overwrite the finer
// values.
void classState::WriteSaveSideBlock(SaveWriter& out, int32_t side) const { WriteSaveSideBlock(out, m_sides[side & 1]); }

void classState::WriteSaveSideBlock(SaveWriter& out, const SideBlock& b)
{
    out.I32(b.structureType);
    out.F32(b.awareness);
    // Rounding loses the fraction here: 2.6 is stored as 3 and comes back as 3.0.
    out.I32(Whole(b.localStrength));
    for (float v : b.extra) out.I32(Whole(v));
    out.I32(b.fundRaisers);
}

classState::SideBlock classState::ReadSaveSideBlock(SaveReader& in)
{
    SideBlock b;
    b.structureType = in.I32();
    b.awareness = in.F32();
    b.localStrength = static_cast<float>(in.I32());
    for (float& v : b.extra) v = static_cast<float>(in.I32());
    b.fundRaisers = in.I32();
    return b;
}

void classState::SetSideBlock(int32_t side, const SideBlock& block)
{
    // The mask keeps the index within the two blocks, so 2 selects block 0.
    m_sides[side & 1] = block;
    SetDirty();
}

void classState::WriteSaveExtras(SaveWriter& out) const
{
    out.F32(m_lean);
    for (int32_t side = 0; side < kSides; ++side) {
        out.F32(m_sides[side].localStrength);
        for (float v : m_sides[side].extra) out.F32(v);
        out.F32(m_voteMultiplier[side]);
    }
    out.U32(m_battlegroundSeen);
    out.U32(m_strongLeadSeen);
    out.U32(static_cast<uint32_t>(m_issueShifts.size()));
    for (const auto& [name, shifts] : m_issueShifts) {
        out.Text(name);
        for (float v : shifts) out.F32(v);
    }
}

bool classState::ReadSaveExtras(SaveReader& in, SaveExtras& e)
{
    bool finite = true;
    auto value = [&] {
        const float v = in.F32();
        finite = finite && std::isfinite(v);
        return v;
    };
    e.lean = value();
    for (int32_t side = 0; side < kSides; ++side) {
        e.localStrength[side] = value();
        for (float& v : e.extra[side]) v = value();
        e.voteMultiplier[side] = value();
    }
    e.battlegroundSeen = in.U32();
    e.strongLeadSeen = in.U32();
    // The smallest entry is 64 bytes: a 4-byte length for an empty name and 15 floats of 4 bytes.
    const uint32_t shifted = in.Count(65536, 4 + 15 * 4);
    for (uint32_t i = 0; i < shifted && !in.Failed(); ++i) {
        // A repeated name lands on the same entry, so its later values replace the earlier ones.
        std::array<float, 15>& shifts = e.issueShifts[in.Text(256)];
        for (float& v : shifts) v = value();
    }
    // On false, e may be partly filled and should be dropped. The lean must lie within -3 to 3,
    // both ends included.
    return !in.Failed() && finite && e.lean >= -3.0f && e.lean <= 3.0f;
}

void classState::ApplySaveExtras(const SaveExtras& e)
{
    m_lean = e.lean;
    for (int32_t side = 0; side < kSides; ++side) {
        m_sides[side].localStrength = e.localStrength[side];
        m_sides[side].extra = e.extra[side];
        m_voteMultiplier[side] = e.voteMultiplier[side];
    }
    m_battlegroundSeen = e.battlegroundSeen;
    m_strongLeadSeen = e.strongLeadSeen;
    m_issueShifts = e.issueShifts;
    // The top issues held for each of the four parties predate the new shifts, so they are
    // discarded.
    for (int32_t party = 0; party < 4; ++party) DiscardTopIssues(party);
    SetDirty();
}

void classState::ClearIssueShifts()
{
    // With no shifts there is nothing to undo, so the top issues stay and the state is not marked
    // dirty.
    if (m_issueShifts.empty()) return;
    m_issueShifts.clear();
    for (int32_t party = 0; party < 4; ++party) DiscardTopIssues(party);
    SetDirty();
}
