// The saved-game record of a candidate in play.
#include "game/campaign/classCandidate.h"

#include "game/campaign/SaveGameRecords.h"

// Writes a candidate's record and reads it back: first the attributes shared with other candidate
// records, then the state of play. The fields carry no names, so both methods must keep the same
// order.
classCandidate::classCandidate(SaveLoadTag) {}

void classCandidate::WriteSaveRecord(SaveWriter& out, const std::string& mapName) const
{
    WriteCandidateAttributes(out, *this, mapName, static_cast<uint8_t>(m_side & 0xFF));
    out.I32(m_candidateNumber);
    out.I32(m_mapObjectId);
    out.I32(m_stamina);
    out.I32(m_currentState);
    out.U32(m_needsMoney);
    out.Text(m_genderWord);
}

bool classCandidate::ReadSaveRecord(SaveReader& in, const std::string& mapName)
{
    uint8_t side = 0;
    if (!ReadCandidateAttributes(in, *this, mapName, &side)) return false;
    const int32_t number = in.I32();
    const int32_t mapObject = in.I32();
    const int32_t stamina = in.I32();
    const int32_t state = in.I32();
    const uint32_t needsMoney = in.U32();
    std::string gender = in.Text(savelimits::kTextLength);
    // All the play fields are read into locals before this test, so a record that ends early
    // leaves the members assigned below as they were.
    if (in.Failed()) return false;
    // The side byte holds -1 (no side yet) as 255.
    m_side = static_cast<int8_t>(side);
    m_candidateNumber = number;
    m_mapObjectId = mapObject;
    m_stamina = stamina;
    m_currentState = state;
    m_needsMoney = needsMoney;
    m_genderWord = std::move(gender);
    return true;
}
