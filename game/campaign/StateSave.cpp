// The saved-game record of a state's side blocks.
#include "game/campaign/classState.h"

#include <cmath>

#include "game/campaign/SaveGameStream.h"
#include "game/campaign/SaturatingMath.h"

namespace {
// The file holds the block's whole-number values as 32-bit integers.
int32_t Whole(float v) { return SaturatingCast<int32_t>(std::round(v)); }
}  // namespace

void classState::WriteSaveSideBlock(SaveWriter& out, int32_t side) const { WriteSaveSideBlock(out, m_sides[side & 1]); }

void classState::WriteSaveSideBlock(SaveWriter& out, const SideBlock& b)
{
    out.I32(b.structureType);
    out.F32(b.awareness);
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
    m_sides[side & 1] = block;
    SetDirty();
}
