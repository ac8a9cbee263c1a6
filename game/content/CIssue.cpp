// An issue or trait of the map: its tables, setters, shared-seed fill and saved record.
#include "game/content/CIssue.h"

#include <algorithm>
#include <cstdlib>
#include <istream>
#include <ostream>

#include "game/campaign/classWorld.h"
#include "game/content/ContentText.h"
#include "platform/win32/Random.h"

namespace {

// Keeps an issue's importance and position per party and state, where a state cell holding kUnset
// falls back to the party's default. The getters resolve that fallback, while the raw getters show
// the cells as stored. RandomiseOne fills cells from the defaults, and KeepAsRead and
// RestoreAsRead save and put back all four tables around such changes. Changes to the tables end
// in MarkDirty, so the world knows its votes are out of date. The stream methods share one fixed
// field order and must be changed together.
bool ValidParty(int32_t party) { return party >= 0 && party < CIssue::kParties; }
bool ValidState(int32_t state) { return state >= 0 && state < CIssue::kStates; }

int16_t ImportanceFromDefault(int16_t d)
{
    // The test comes before the sign is dropped: 101 gives 0, while -4 gives 4.
    if (d > 100) return 0;
    return static_cast<int16_t>(std::abs(static_cast<int32_t>(d)));
}

void PutU32(std::ostream& out, uint32_t v)
{
    // Bytes go out lowest first, one by one, so the record does not depend on the machine's byte
    // order.
    const char b[4] = {static_cast<char>(v), static_cast<char>(v >> 8), static_cast<char>(v >> 16),
                       static_cast<char>(v >> 24)};
    out.write(b, 4);
}

void PutI16(std::ostream& out, int16_t v)
{
    const auto u = static_cast<uint16_t>(v);
    const char b[2] = {static_cast<char>(u), static_cast<char>(u >> 8)};
    out.write(b, 2);
}

void PutString(std::ostream& out, const std::string& s)
{
    PutU32(out, static_cast<uint32_t>(s.size()));
    out.write(s.data(), static_cast<std::streamsize>(s.size()));
}

bool GetU32(std::istream& in, uint32_t& v)
{
    unsigned char b[4];
    if (!in.read(reinterpret_cast<char*>(b), 4)) return false;
    // The top byte is widened to unsigned first, because as an int a value of 128 or more would be
    // shifted into the sign bit.
    v = b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
    return true;
}

bool GetI16(std::istream& in, int16_t& v)
{
    unsigned char b[2];
    if (!in.read(reinterpret_cast<char*>(b), 2)) return false;
    v = static_cast<int16_t>(b[0] | (b[1] << 8));
    return true;
}

// A length taken from the stream is checked against what is left, so a damaged record cannot
// make us allocate gigabytes.
bool GetString(std::istream& in, std::string& s)
{
    uint32_t n = 0;
    if (!GetU32(in, n)) return false;
    const std::streampos here = in.tellg();
    if (here == std::streampos(-1) && n > (1u << 20)) {   // unseekable: no issue text is that long
        in.setstate(std::ios::failbit);
        return false;
    }
    if (here != std::streampos(-1)) {
        // Jumps to the end to measure what is left, then returns, since the text is read from the
        // old position. A length of 5000 with 40 bytes left fails before anything is allocated.
        in.seekg(0, std::ios::end);
        const std::streampos end = in.tellg();
        in.seekg(here);
        if (end - here < static_cast<std::streamoff>(n)) {
            in.setstate(std::ios::failbit);
            return false;
        }
    }
    s.assign(n, '\0');
    return n == 0 || static_cast<bool>(in.read(s.data(), n));
}

} // namespace

CIssue::CIssue()
{
    // Zero is a real value, so cells start as kUnset to let the defaults show through.
    for (auto& row : m_importance) row.fill(kUnset);
    for (auto& row : m_position) row.fill(kUnset);
    for (auto& list : m_rankHistory) list.reserve(141);
}

void CIssue::SetTag(const char* tag) { m_tag = content::Upper(tag); }

const char* CIssue::GetDescription() const { return m_description.empty() ? m_display.c_str() : m_description.c_str(); }

const char* CIssue::GetIcon() const { return m_icon.empty() ? m_image.c_str() : m_icon.c_str(); }

bool CIssue::IsModifierTrait() const { return m_trait && m_tag.size() > 1 && m_tag[1] == '_'; }

int32_t CIssue::GetDefaultImportance(int32_t party) const
{
    return ValidParty(party) ? ImportanceFromDefault(m_defaultImportance[party]) : 0;
}

int16_t CIssue::GetDefaultPosition(int32_t party) const { return ValidParty(party) ? m_defaultPosition[party] : 0; }

int16_t CIssue::GetImportance(int32_t state, int32_t party) const
{
    // GetTotalImportance calls back only with parties 0..2, so the two methods cannot recurse
    // further.
    if (party >= kParties) return GetTotalImportance(state);
    if (party < 0) return 0;
    if (ValidState(state) && m_importance[party][state] != kUnset) return m_importance[party][state];
    return ImportanceFromDefault(m_defaultImportance[party]);
}

int16_t CIssue::GetTotalImportance(int32_t state) const
{
    int32_t sum = 0;
    for (int32_t p = 0; p < kParties; ++p) sum += std::abs(static_cast<int32_t>(GetImportance(state, p)));
    return static_cast<int16_t>(sum);
}

int16_t CIssue::GetPosition(int32_t state, int32_t party) const
{
    if (!ValidParty(party)) return 0;
    if (ValidState(state) && m_position[party][state] != kUnset) return m_position[party][state];
    return m_defaultPosition[party];
}

int16_t CIssue::GetRawDefaultImportance(int32_t party) const { return ValidParty(party) ? m_defaultImportance[party] : 0; }

int16_t CIssue::GetRawImportance(int32_t state, int32_t party) const
{
    return ValidParty(party) && ValidState(state) ? m_importance[party][state] : kUnset;
}

int16_t CIssue::GetRawPosition(int32_t state, int32_t party) const
{
    return ValidParty(party) && ValidState(state) ? m_position[party][state] : kUnset;
}

void CIssue::MarkDirty()
{
    // Without a world there is nothing to mark, so issues can be filled before one exists.
    if (classWorld* world = GetWorld()) world->MarkVotesDirty();
}

void CIssue::SetDefaultImportance(int32_t party, int16_t value)
{
    if (!ValidParty(party)) return;
    m_defaultImportance[party] = value;
    MarkDirty();
}

void CIssue::SetDefaultPosition(int32_t party, int16_t value)
{
    if (!ValidParty(party)) return;
    m_defaultPosition[party] = value;
    MarkDirty();
}

void CIssue::SetImportance(int32_t state, int32_t party, int16_t value)
{
    // An index out of range is ignored without a sign to the caller. Storing kUnset clears the
    // cell, and the default applies again.
    if (!ValidParty(party) || !ValidState(state)) return;
    m_importance[party][state] = value;
    MarkDirty();
}

void CIssue::SetPosition(int32_t state, int32_t party, int16_t value)
{
    if (!ValidParty(party) || !ValidState(state)) return;
    m_position[party][state] = value;
    MarkDirty();
}

void CIssue::RandomiseOne(int32_t state, bool force)
{
    for (int32_t p = 0; p < kParties; ++p) {
        // A cell that is kept uses up no random number, and neither does a default of 2 or less.
        // Both machines therefore need the same tables and the same force flag to stay in step.
        if (m_importance[p][state] != kUnset && !force) continue;
        const int16_t d = m_defaultImportance[p];
        int32_t value = 0;
        // A default of 3 becomes 6, 5 or 4 for remainders 0, 1 and 2; a default of 9 always ends
        // at 10 because of the cap.
        if (d <= 100) {
            value = std::abs(static_cast<int32_t>(d));
            // The 15-bit generator is seeded alike on both machines of a match.
            if (value > 2) value = std::min(10, value + 3 - rand() % 3);
        }
        SetImportance(state, p, static_cast<int16_t>(value));
        // Force does not reach positions: one that is already set stays, even when the importance
        // is drawn again.
        if (m_position[p][state] == kUnset) SetPosition(state, p, m_defaultPosition[p]);
    }
}

void CIssue::RandomiseStateValues(int32_t state, bool force)
{
    if (m_trait || state < 0) return;
    const classWorld* world = GetWorld();
    // The count is capped at the table size, and without a world the whole table is used.
    const int32_t count = std::min(world ? world->GetStateCount() : kStates, kStates);
    if (state >= count) {
        for (int32_t s = 0; s < count; ++s) RandomiseOne(s, force);
    } else {
        RandomiseOne(state, force);
    }
    MarkDirty();
}

void CIssue::FillStateValues(int32_t count, bool overwrite)
{
    if (count >= kStates) {
        // kStates is never below the capped count, so this selects every state: on a map of 51
        // states, 100 fills 0 to 50.
        RandomiseStateValues(kStates, overwrite);
        return;
    }
    // The branch above leaves this test to RandomiseStateValues; the loop below needs its own.
    if (m_trait) return;
    for (int32_t s = 0; s < count; ++s) RandomiseOne(s, overwrite);
    MarkDirty();
}

void CIssue::KeepAsRead()
{
    // Only the four value tables are kept. Texts, the trait flag and the rank history are not part
    // of the copy, and a second call replaces the first.
    auto kept = std::make_shared<AsRead>();
    kept->defaultImportance = m_defaultImportance;
    kept->defaultPosition = m_defaultPosition;
    kept->importance = m_importance;
    kept->position = m_position;
    m_asRead = std::move(kept);
}

void CIssue::RestoreAsRead()
{
    if (!m_asRead) return;
    m_defaultImportance = m_asRead->defaultImportance;
    m_defaultPosition = m_asRead->defaultPosition;
    m_importance = m_asRead->importance;
    m_position = m_asRead->position;
    MarkDirty();
}

void CIssue::AddRankHistory(int32_t state, int16_t value)
{
    if (ValidState(state)) m_rankHistory[state].push_back(value);
}

size_t CIssue::GetRankHistorySize(int32_t state) const { return ValidState(state) ? m_rankHistory[state].size() : 0; }

float CIssue::GetRankTrend(int32_t state, int32_t weeks) const
{
    if (!ValidState(state) || weeks < 1) return 0.0f;
    const auto& list = m_rankHistory[state];
    if (list.size() < 2) return 0.0f;
    // With values 5, 8, 2 and weeks 2, the window is 8 and 2, so the result is 8 - 5 = 3. A
    // positive trend means the later values are lower than the first. More weeks than values uses
    // the whole list.
    const size_t n = std::min(static_cast<size_t>(weeks), list.size());
    const size_t first = list.size() - n;
    float sum = 0.0f;
    for (size_t i = first; i < list.size(); ++i) sum += static_cast<float>(list[i]);
    return static_cast<float>(list[first]) - sum / static_cast<float>(n);
}

bool CIssue::WriteToStream(std::ostream& out) const
{
    // ReadFromStream relies on this exact order. After the five texts come 1 + 6 + 600 + 6 + 600 =
    // 1213 bytes; the rank history is not saved.
    for (const std::string* s : {&m_tag, &m_display, &m_image, &m_description, &m_icon}) PutString(out, *s);
    out.put(m_trait ? 1 : 0);
    for (int16_t v : m_defaultImportance) PutI16(out, v);
    for (const auto& row : m_importance)
        for (int16_t v : row) PutI16(out, v);
    for (int16_t v : m_defaultPosition) PutI16(out, v);
    for (const auto& row : m_position)
        for (int16_t v : row) PutI16(out, v);
    // One test at the end is enough, because a stream that has failed stays failed and ignores
    // later writes.
    return static_cast<bool>(out);
}

bool CIssue::ReadFromStream(std::istream& in)
{
    // Read into a copy first so that a truncated record leaves the issue as it was.
    std::string texts[5];
    for (std::string& s : texts)
        if (!GetString(in, s)) return false;
    char trait = 0;
    if (!in.get(trait)) return false;
    std::array<int16_t, kParties> defImp{}, defPos{};
    std::array<std::array<int16_t, kStates>, kParties> imp{}, pos{};
    for (int16_t& v : defImp)
        if (!GetI16(in, v)) return false;
    for (auto& row : imp)
        for (int16_t& v : row)
            if (!GetI16(in, v)) return false;
    for (int16_t& v : defPos)
        if (!GetI16(in, v)) return false;
    for (auto& row : pos)
        for (int16_t& v : row)
            if (!GetI16(in, v)) return false;
    // All reads have succeeded by now. The tables are assigned whole rather than through the
    // setters, so the votes are marked once and not for each cell.
    m_display = texts[1];
    m_image = texts[2];
    m_description = texts[3];
    m_icon = texts[4];
    SetTag(texts[0].c_str());
    m_trait = trait != 0;
    m_defaultImportance = defImp;
    m_importance = imp;
    m_defaultPosition = defPos;
    m_position = pos;
    MarkDirty();
    return true;
}
