// The saved-game record of a player.
#include "game/campaign/classPlayer.h"

#include <algorithm>
#include <vector>

#include "game/campaign/SaveGameRecords.h"
#include "game/campaign/classCandidate.h"
#include "game/campaign/classWorld.h"

namespace {

// The 101 four-byte values of one stance. ReadSaveRecord passes this as part of the entry size
// when it reads the stance count.
constexpr size_t kStanceBytes = 101 * 4;
// Columns and rows a player's per-state table may have in a file.
constexpr uint32_t kMaxTableColumns = 64;
// Counts of structures and hires (summed and multiplied by the rules) stay far from overflow.
constexpr int32_t kMaxCount = 1000000;

// A missing candidate writes nothing at all, so the reader depends on the presence flags that
// WriteSaveRecord puts ahead of both records.
void WriteCandidate(SaveWriter& out, const classCandidate* c, const std::string& mapName)
{
    if (!c) return;
    out.Text(c->GetKey());
    c->WriteSaveRecord(out, mapName);
}

classCandidate* ReadCandidate(SaveReader& in, const std::string& mapName)
{
    in.Text(savelimits::kTextLength);   // the registry name; the record carries the key itself
    auto* c = new classCandidate(classCandidate::SaveLoadTag{});
    // This reference passes to the caller with the returned pointer; on a bad record it is given
    // up here and the reader is marked as failed.
    c->AddRef();
    // A state or party beyond the tables would index past them later.
    if (!c->ReadSaveRecord(in, mapName) || c->GetPoliticalParty() < 0 || c->GetPoliticalParty() > 2 ||
        c->GetCurrentState() < -1 || c->GetCurrentState() >= classWorld::kMaxStates) {
        in.Fail();
        c->Release();
        return nullptr;
    }
    return c;
}

}  // namespace

void classPlayer::WriteSaveRecord(SaveWriter& out, const std::string& mapName, int32_t stateCount)
{
    // The lock is held for the whole record, so the values written belong to one moment. It is
    // recursive, so a caller already holding it can come in.
    RecursiveLockGuard guard(&m_lock);
    out.Text(m_name);
    // The file holds no field names. Order and width here must match ReadSaveRecord step by step,
    // and a field added to one must be added to the other at the same place.
    for (int32_t v : {m_side, m_controller, m_party, m_electoralVotesWon}) out.I32(v);
    out.U32(m_capitalAccumulator);
    out.U32(m_staminaAccumulator);
    out.U32(m_savedZero);
    for (int32_t v : {m_endorsementsBought, m_activistsHiredThisWeek, m_baseActivistCost}) out.I32(v);
    for (int32_t v : {m_funds, m_structureUpkeepTotal, m_adUpkeepTotal, m_politicalCapital, m_politicalCapitalSpent,
                      m_prClout, m_prCloutSpent, m_fundsRaised, m_fundsSpent})
        out.I32(v);
    // The cache is unordered in memory; the file lists it by key so equal players write equal
    // bytes.
    std::vector<std::pair<std::string, float>> cache(m_valueCache.begin(), m_valueCache.end());
    std::sort(cache.begin(), cache.end());
    out.U32(static_cast<uint32_t>(cache.size()));
    for (const auto& [key, value] : cache) {
        out.Text(key);
        out.F32(value);
    }
    // Both flags come before either record, since the reader checks the two together before it
    // builds a candidate.
    out.U8(m_candidate ? 1 : 0);
    out.U8(m_runningMate ? 1 : 0);
    WriteCandidate(out, m_candidate, mapName);
    WriteCandidate(out, m_runningMate, mapName);
    out.U32(static_cast<uint32_t>(m_stances.size()));
    for (const auto& [name, record] : m_stances) {
        out.Text(name);
        for (float v : record) out.F32(v);
    }
    // A negative state count would turn into a huge row count when cast to unsigned, so it becomes
    // zero rows.
    const int32_t rows = std::max(stateCount, 0);
    out.U32(kStructureTypes);
    out.U32(static_cast<uint32_t>(rows));
    for (int32_t s = 0; s < rows; ++s) {
        auto it = m_structureCountsByState.find(s);
        // The map holds entries for some states, but the table in the file is dense: a state
        // without an entry is written as a row of zeros.
        for (int32_t t = 0; t < kStructureTypes; ++t) out.I32(it == m_structureCountsByState.end() ? 0 : it->second[t]);
    }
    out.U32(kActivistKinds);
    for (int32_t v : m_activistsHired) out.I32(v);
    // These two values are also in the fixed block near the start. The reader takes both copies in
    // turn, so this later one is what remains after loading.
    out.I32(m_activistsHiredThisWeek);
    out.I32(m_baseActivistCost);
}

// Reads the fields in the order WriteSaveRecord wrote them, straight into the player. When it
// returns false, the fields read so far have already replaced the old ones, so the player is not
// back in its former state.
bool classPlayer::ReadSaveRecord(SaveReader& in, const std::string& mapName)
{
    RecursiveLockGuard guard(&m_lock);
    m_name = in.Text(savelimits::kTextLength);
    m_side = in.I32();
    m_controller = in.I32();
    m_party = in.I32();
    m_electoralVotesWon = in.I32();
    m_capitalAccumulator = in.U32();
    m_staminaAccumulator = in.U32();
    m_savedZero = in.U32();
    m_endorsementsBought = in.I32();
    m_activistsHiredThisWeek = in.I32();
    m_baseActivistCost = in.I32();
    for (int32_t* v : {&m_funds, &m_structureUpkeepTotal, &m_adUpkeepTotal, &m_politicalCapital,
                       &m_politicalCapitalSpent, &m_prClout, &m_prCloutSpent, &m_fundsRaised, &m_fundsSpent})
        *v = in.I32();
    // The side must be 0 or 1, while the party may also be -1. Failing the reader as well as
    // returning false lets code that checks the reader notice the bad value.
    if (in.Failed() || m_side < 0 || m_side > 1 || m_party < -1 || m_party > 2) {
        in.Fail();
        return false;
    }
    m_valueCache.clear();
    const uint32_t cached = in.Count(savelimits::kModifiers, 8);
    // The failure test ends the loop at the first bad read, so a cut-off file does not fill the
    // map with entries up to the stated count.
    for (uint32_t i = 0; i < cached && !in.Failed(); ++i) {
        std::string key = in.Text(savelimits::kTextLength);
        m_valueCache[key] = in.F32();
    }
    const uint8_t hasCandidate = in.U8();
    const uint8_t hasMate = in.U8();
    if (in.Failed() || hasCandidate > 1 || hasMate > 1) {
        in.Fail();
        return false;
    }
    // The old candidates have to go before the pointers are assigned below, as the assignments
    // would overwrite the last hold on them.
    ClearOwnedCandidates();
    if (hasCandidate && !(m_candidate = ReadCandidate(in, mapName))) return false;
    if (hasMate && !(m_runningMate = ReadCandidate(in, mapName))) return false;

    m_stances.clear();
    const uint32_t stances = in.Count(savelimits::kStances, 4 + kStanceBytes);
    for (uint32_t i = 0; i < stances && !in.Failed(); ++i) {
        std::string name = in.Text(savelimits::kTextLength);
        StanceRecord record;
        for (float& v : record) v = in.F32();
        m_stances[name] = record;
    }

    const uint32_t columns = in.U32();
    const uint32_t rows = in.U32();
    // Both counts are bounded before the product is formed, and each cell takes four bytes, so a
    // table larger than the rest of the file is refused before any row is read.
    if (in.Failed() || columns > kMaxTableColumns || rows > static_cast<uint32_t>(classWorld::kMaxStates) ||
        static_cast<size_t>(columns) * rows > in.Remaining() / 4) {
        in.Fail();
        return false;
    }
    m_structureCountsByState.clear();
    // The totals over all states are not in the file; they are rebuilt from the rows as these are
    // read.
    m_structureCounts.fill(0);
    for (uint32_t s = 0; s < rows; ++s) {
        std::array<int32_t, kStructureTypes> row{};
        bool any = false;
        for (uint32_t t = 0; t < columns; ++t) {
            const int32_t v = in.I32();
            if (v < 0 || v > kMaxCount) in.Fail();
            // The file may have more or fewer columns than there are structure types. Extra cells
            // are read to keep the position but dropped, and missing ones stay 0.
            if (t < static_cast<uint32_t>(kStructureTypes)) {
                row[t] = v;
                any = any || v != 0;
            }
        }
        // Rows of zeros get no map entry, which loses nothing because the writer puts zeros for a
        // state without one. A row with a cell out of range is not stored either.
        if (!any || in.Failed()) continue;
        m_structureCountsByState[static_cast<int32_t>(s)] = row;
        for (int32_t t = 0; t < kStructureTypes; ++t) m_structureCounts[t] += row[t];
    }
    const uint32_t kinds = in.Count(1024, 4);
    m_activistsHired.fill(0);
    for (uint32_t k = 0; k < kinds && !in.Failed(); ++k) {
        const int32_t v = in.I32();
        if (v < 0 || v > kMaxCount) in.Fail();
        // Kinds beyond the known ones are read past and dropped; kinds the file lacks keep the 0
        // set above.
        if (k < static_cast<uint32_t>(kActivistKinds)) m_activistsHired[k] = v;
    }
    m_activistsHiredThisWeek = in.I32();
    m_baseActivistCost = in.I32();
    // The check comes after the second copy, as this is the value that stays.
    if (m_baseActivistCost < 0 || m_baseActivistCost > kMaxCount) in.Fail();
    return !in.Failed();
}
