// Saved-game records of content objects, operatives and appearance objects.
#include "game/campaign/SaveGameRecords.h"

#include <cmath>

#include "game/content/CForum.h"
#include "game/content/CInterview.h"
#include "game/content/CQRBase.h"
#include "game/content/InterestGroup.h"
#include "game/content/classCandidateFromFile.h"

using namespace savelimits;

namespace {

// A stance record travels as kStates + 1 floats of 4 bytes with no count of its own, so changing
// kStates changes the file layout. kStanceBytes feeds the smallest entry size that the reader
// hands to Count.
constexpr size_t kStanceValues = CIssueStanceMap::kStates + 1;
constexpr size_t kStanceBytes = kStanceValues * 4;

// The layout is a 32-bit count, then the texts in list order. ReadTextList expects exactly this,
// and two other writers below produce the same layout by hand.
void WriteTextList(SaveWriter& out, const std::vector<std::string>& list)
{
    out.U32(static_cast<uint32_t>(list.size()));
    for (const std::string& s : list) out.Text(s);
}

// Replaces the list's old content. On false the list may hold the texts read up to the failure, so
// callers must drop it; they read into locals or give up on the whole record.
bool ReadTextList(SaveReader& in, std::vector<std::string>& list)
{
    list.clear();
    const uint32_t n = in.Count(kTexts, 4);
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) list.push_back(in.Text(kTextLength));
    return !in.Failed();
}

// Keeps the low 8 bits only: 300 becomes 44 and -1 becomes 255. The readers take the byte back as
// 0..255, so a negative value does not return as itself.
uint8_t LowByte(int32_t v) { return static_cast<uint8_t>(v & 0xFF); }

}  // namespace

// ---- candidate attributes -------------------------------------------------------------------

void WriteCandidateAttributes(SaveWriter& out, const classCandidateFromFile& c, const std::string& mapName, uint8_t side)
{
    auto& candidate = const_cast<classCandidateFromFile&>(c);   // the stance table getter builds its map lazily
    // Sixteen one-byte attributes; the fifth is Money as 16 bits. Slots the definition does not
    // keep travel as 0.
    for (int i = 0; i < 4; ++i) out.U8(0);
    // Only the low 16 bits travel, so 65535 is the largest amount that survives; 70000 would come
    // back as 4464.
    out.U16(static_cast<uint32_t>(c.GetMoney()) & 0xFFFF);
    out.U8(0);
    out.U8(0);
    // The position is what identifies a value. Counting Money as slot 4, this is slot 7, stamina
    // is slot 9 and the party slot 11, the same indexes the reader uses in its bytes array.
    out.U8(LowByte(c.GetFundRaisingAbility()));
    out.U8(0);
    out.U8(LowByte(c.GetStamina()));
    out.U8(0);
    out.U8(LowByte(c.GetPoliticalParty()));
    for (int i = 0; i < 4; ++i) out.U8(0);
    const int32_t home = c.GetHomeState(mapName.c_str());
    // 255 stands for "no home state", which the reader then skips.
    out.U8(home < 0 ? 255 : LowByte(home));
    // A placeholder that keeps the layout: the reader consumes these four bytes and drops them, as
    // it does with the zero byte after the custom flag.
    out.F32(0.0f);
    out.U8(side);
    out.U8(LowByte(c.GetGender()));
    out.U8(c.IsCustom() ? 1 : 0);
    out.U8(0);
    // The key is written here and again after the config text. The reader prefers the second copy
    // and falls back on this one when the second is empty.
    out.Text(c.GetKey());
    out.Text(c.GetFirstName());
    out.Text(c.GetLastName());
    out.Text(c.GetImagePath());
    out.Text(c.GetConfig());
    out.Text(c.GetKey());
    // The tables follow one another without sizes. The reader takes them as one block of 32 bytes,
    // so the four sizes must add up to 32 or everything after them shifts.
    for (size_t table = 0; table < 4; ++table)
        for (size_t i = 0; i < classCandidateFromFile::kCampaignTableSizes[table]; ++i)
            out.U8(LowByte(c.GetCampaignTableValue(table, i)));
    const CIssueStanceMap::Entries& stances = candidate.GetStanceTable();
    out.U32(static_cast<uint32_t>(stances.size()));
    for (const auto& [name, record] : stances) {
        out.Text(name);
        for (float v : record) out.F32(v);
    }
    // Written by hand in the layout of WriteTextList, because the unlocks are reached by index;
    // the reader uses ReadTextList for them.
    out.U32(static_cast<uint32_t>(c.GetLadderUnlockCount()));
    for (size_t i = 0; i < c.GetLadderUnlockCount(); ++i) out.Text(c.GetLadderUnlock(i));
}

// Works in two steps: the whole record is read into locals, and only if the reader has not failed
// is the candidate changed. On false both c and sideOut are untouched. mapName selects the map
// whose home state is set, and sideOut may be null when the caller does not need the side.
bool ReadCandidateAttributes(SaveReader& in, classCandidateFromFile& c, const std::string& mapName, uint8_t* sideOut)
{
    uint8_t bytes[16];
    for (int i = 0; i < 16; ++i) bytes[i] = 0;
    for (int i = 0; i < 4; ++i) bytes[i] = in.U8();
    const uint16_t money = in.U16();
    // Starts at 5 because Money took slot 4 as two bytes; bytes[4] stays 0 and is not used.
    for (int i = 5; i < 16; ++i) bytes[i] = in.U8();
    const uint8_t home = in.U8();
    in.F32();
    const uint8_t side = in.U8();
    const uint8_t gender = in.U8();
    const uint8_t custom = in.U8();
    in.U8();
    const std::string nameText = in.Text(kTextLength);
    const std::string first = in.Text(kTextLength);
    const std::string last = in.Text(kTextLength);
    const std::string image = in.Text(kTextLength);
    const std::string config = in.Text(kTextLength);
    const std::string internalName = in.Text(kTextLength);
    uint8_t tables[32];
    in.Bytes(tables, sizeof tables);
    // The second argument is the least an entry can take: 4 bytes for the text plus the floats.
    // The same pattern is used for the other counted lists here.
    const uint32_t stanceCount = in.Count(kStances, 4 + kStanceBytes);
    std::vector<std::pair<std::string, CIssueStanceMap::Record>> stances;
    // Testing Failed on each round ends the loop soon after the data runs out, instead of going
    // through the full count read from the file.
    for (uint32_t i = 0; i < stanceCount && !in.Failed(); ++i) {
        std::pair<std::string, CIssueStanceMap::Record> entry;
        entry.first = in.Text(kTextLength);
        for (float& v : entry.second) v = in.F32();
        stances.push_back(std::move(entry));
    }
    std::vector<std::string> unlocks;
    ReadTextList(in, unlocks);
    // One check covers all the reads above, which relies on a failed reader staying failed. Keep
    // it ahead of the first setter.
    if (in.Failed()) return false;

    c.SetMoney(money);
    c.SetFundRaisingAbility(bytes[7]);
    c.SetStamina(bytes[9]);
    c.SetPoliticalParty(bytes[11]);
    // With 255 the candidate keeps whatever home state it had.
    if (home != 255) c.SetHomeState(home, mapName.c_str());
    c.SetGender(gender);
    // Only the value 1 means custom; other bytes count as not custom.
    c.SetCustom(custom == 1);
    c.SetKey(internalName.empty() ? nameText.c_str() : internalName.c_str());
    c.SetFirstName(first.c_str());
    c.SetLastName(last.c_str());
    c.SetImage(image.c_str());
    c.SetConfig(config.c_str());
    // Runs on across the four tables, so the flat block is split in the same table and index order
    // in which it was written.
    size_t at = 0;
    for (size_t table = 0; table < 4; ++table)
        for (size_t i = 0; i < classCandidateFromFile::kCampaignTableSizes[table]; ++i)
            c.SetCampaignTableValue(table, i, tables[at++]);
    // Has to come before the loop that sets the stances, so that those just read are not released
    // again.
    c.ReleaseStanceMaps();
    for (const auto& [name, record] : stances) c.SetIssueStance(name.c_str(), record);
    for (const std::string& tag : unlocks) c.AddLadderUnlock(tag.c_str());
    if (sideOut) *sideOut = side;
    return true;
}

// ---- questions and responses ----------------------------------------------------------------

void WriteQuestionRecord(SaveWriter& out, const CQuestion& q)
{
    out.U32(q.IsMainQuestion() ? 1 : 0);
    // The order of these five texts is the order of texts[0] to texts[4] in the reader; change
    // both together.
    out.Text(q.GetDisplay());
    out.Text(q.GetTag());
    out.Text(q.GetSummary());
    out.Text(q.GetIssue());
    out.Text(q.GetForum());
    WriteTextList(out, q.GetResponses());
}

// ReadTextList returns false for a failure in the earlier fields too, so its result decides for
// the whole record. The question is changed only after that.
bool ReadQuestionRecord(SaveReader& in, CQuestion& q)
{
    const uint32_t flag = in.U32();
    std::string texts[5];
    for (std::string& t : texts) t = in.Text(kTextLength);
    std::vector<std::string> responses;
    if (!ReadTextList(in, responses)) return false;
    q.SetMainQuestion(flag == 1);
    q.SetDisplay(texts[0].c_str());
    q.SetTag(texts[1].c_str());
    q.SetSummary(texts[2].c_str());
    q.SetIssue(texts[3].c_str());
    q.SetForum(texts[4].c_str());
    for (const std::string& r : responses) q.AddResponse(r.c_str());
    return true;
}

void WriteResponseRecord(SaveWriter& out, const CResponse& r)
{
    out.Text(r.GetDisplay());
    out.Text(r.GetTag());
    out.Text(r.GetSummary());
    out.Text(r.GetForum());
    out.Text(r.GetCounter());
    // Limits go out as minimum and maximum pairs of 32-bit words, one pair per attribute and
    // without a count, so kAttributes is part of the layout.
    for (int a = 0; a < CResponse::kAttributes; ++a) {
        out.I32(r.GetAttribMin(a));
        out.I32(r.GetAttribMax(a));
    }
    out.U32(static_cast<uint32_t>(r.GetModifiers().size()));
    for (const ResponseModifier& m : r.GetModifiers()) {
        out.Text(m.issue);
        for (const auto& kind : m.values)
            for (int16_t v : kind) out.I32(v);
    }
}

// Like the question reader, gathers everything in locals and leaves the response alone on failure.
bool ReadResponseRecord(SaveReader& in, CResponse& r)
{
    std::string texts[5];
    for (std::string& t : texts) t = in.Text(kTextLength);
    int32_t limits[CResponse::kAttributes][2];
    for (auto& l : limits) {
        l[0] = in.I32();
        l[1] = in.I32();
    }
    // An entry takes at least 40 bytes: 4 for the issue text and nine values of 4 bytes each.
    const uint32_t n = in.Count(kModifiers, 4 + 9 * 4);
    std::vector<ResponseModifier> modifiers;
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        ResponseModifier m;
        m.issue = in.Text(kTextLength);
        // The values are 16 bits wide in memory but 32 in the file. A wider number from the file
        // is cut to its low 16 bits, not rejected.
        for (auto& kind : m.values)
            for (int16_t& v : kind) v = static_cast<int16_t>(in.I32());
        modifiers.push_back(std::move(m));
    }
    if (in.Failed()) return false;
    r.SetDisplay(texts[0].c_str());
    r.SetTag(texts[1].c_str());
    r.SetSummary(texts[2].c_str());
    r.SetForum(texts[3].c_str());
    r.SetCounter(texts[4].c_str());
    for (int a = 0; a < CResponse::kAttributes; ++a) {
        // The limits are narrowed to signed bytes, so -128..127 pass unchanged while 200 would
        // become -56.
        r.SetAttribMin(a, static_cast<int8_t>(limits[a][0]));
        r.SetAttribMax(a, static_cast<int8_t>(limits[a][1]));
    }
    for (const ResponseModifier& m : modifiers) r.AddModifier(m);
    return true;
}

// ---- special interests ----------------------------------------------------------------------

void WriteSpecialInterestRecord(SaveWriter& out, const CSpecialInterest& s)
{
    out.Text(s.GetTag());
    out.Text(s.GetTitle());
    out.Text(s.GetDescription());
    out.Text(s.GetImage());
    out.Text(s.GetIcon());
    out.I32(s.GetPolParty());
    // The base cost is what gets saved, and the reader hands it to SetCost.
    out.I32(s.GetBaseCost());
    out.I32(s.GetHolder());
    out.U32(static_cast<uint32_t>(s.GetIssueValues().size()));
    for (const auto& [tag, value] : s.GetIssueValues()) {
        out.Text(tag);
        out.I32(value);
    }
}

// The special interest is changed only once the record was read whole. Party, cost and holder are
// taken as they stand, with no range check here.
bool ReadSpecialInterestRecord(SaveReader& in, CSpecialInterest& s)
{
    std::string texts[5];
    for (std::string& t : texts) t = in.Text(kTextLength);
    const int32_t party = in.I32();
    const int32_t cost = in.I32();
    const int32_t holder = in.I32();
    const uint32_t n = in.Count(kModifiers, 8);
    std::vector<std::pair<std::string, int32_t>> values;
    for (uint32_t i = 0; i < n && !in.Failed(); ++i) {
        // The tag needs its own statement. Inside one emplace_back call the two reads could run in
        // either order, and the value might be taken from the bytes of the tag.
        std::string tag = in.Text(kTextLength);
        values.emplace_back(std::move(tag), in.I32());
    }
    if (in.Failed()) return false;
    s.SetTag(texts[0].c_str());
    s.SetTitle(texts[1].c_str());
    s.SetDescription(texts[2].c_str());
    s.SetImage(texts[3].c_str());
    s.SetIcon(texts[4].c_str());
    s.SetPolParty(party);
    s.SetCost(cost);
    s.SetHolder(holder);
    for (const auto& [tag, value] : values) s.SetIssueValue(tag.c_str(), value);
    return true;
}

// ---- forums and interviews ------------------------------------------------------------------

void WriteInterviewLines(SaveWriter& out, const CInterview& interview)
{
    out.U32(static_cast<uint32_t>(interview.GetIntroCount()));
    for (size_t i = 0; i < interview.GetIntroCount(); ++i) out.Text(interview.GetIntro(i));
    out.U32(static_cast<uint32_t>(interview.GetOutroCount()));
    for (size_t i = 0; i < interview.GetOutroCount(); ++i) out.Text(interview.GetOutro(i));
}

// Both lists must be read before the first line is added, so a failure in the outros does not
// leave the interview with intros only. Lines are added to those the interview already has.
bool ReadInterviewLines(SaveReader& in, CInterview& interview)
{
    std::vector<std::string> intros, outros;
    if (!ReadTextList(in, intros) || !ReadTextList(in, outros)) return false;
    for (const std::string& s : intros) interview.AddIntro(s.c_str());
    for (const std::string& s : outros) interview.AddOutro(s.c_str());
    return true;
}

void WriteForumRecord(SaveWriter& out, const CForum& f)
{
    out.Text(f.GetTag());
    out.Text(f.GetTitle());
    out.Text(f.GetLogo());
    out.Text(f.GetStage());
    out.Text(f.GetHost());
    out.Text(f.GetQuestionsFile());
    CInterview* interview = f.GetInterview(false);
    // Tells the reader whether interview lines follow; a forum without an interview ends its
    // record here.
    out.U32(interview ? 1 : 0);
    if (interview) WriteInterviewLines(out, *interview);
}

bool ReadForumRecord(SaveReader& in, CForum& f)
{
    std::string texts[6];
    for (std::string& t : texts) t = in.Text(kTextLength);
    const uint32_t hasInterview = in.U32();
    // A flag other than 0 or 1 means the data is out of step. Calling Fail marks the reader
    // itself, so callers that test only Failed reject the file as well.
    if (in.Failed() || hasInterview > 1) {
        in.Fail();
        return false;
    }
    CInterview* interview = nullptr;
    if (hasInterview) {
        interview = new CInterview;
        // This function holds its own reference while it fills the interview. Each way out has to
        // give it back: the failed read below, and the end, after the forum was given the
        // interview.
        interview->AddRef();
        if (!ReadInterviewLines(in, *interview)) {
            interview->Release();
            return false;
        }
    }
    f.SetTag(texts[0].c_str());
    f.SetTitle(texts[1].c_str());
    f.SetLogo(texts[2].c_str());
    f.SetStage(texts[3].c_str());
    f.SetHost(texts[4].c_str());
    f.SetQuestionsFile(texts[5].c_str());
    // Also called with null, so a record without an interview sets the forum's interview to none.
    f.SetInterview(interview);
    if (interview) interview->Release();
    return true;
}

// ---- operatives -----------------------------------------------------------------------------

void WriteOperativeRecord(SaveWriter& out, const SavedOperative& o)
{
    // The second member first: start state, then side, current state, flag.
    out.U8(o.startState);
    out.U8(o.side);
    out.U8(o.currentState);
    out.U8(o.neighbourFlag ? 1 : 0);
}

// Reads straight into o, unlike the content readers above, so after false its fields must not be
// used. The flag is stored as the byte read, although the writer produces only 0 or 1.
bool ReadOperativeRecord(SaveReader& in, SavedOperative& o)
{
    o.startState = in.U8();
    o.side = in.U8();
    o.currentState = in.U8();
    o.neighbourFlag = in.U8();
    return !in.Failed();
}

// ---- appearance objects ---------------------------------------------------------------------

void WriteCandidateMaterialRecord(SaveWriter& out, const SavedMaterial& m)
{
    out.Text(m.name);
    out.I32(m.kind);
    // The kind decides what follows: a texture name for any nonzero kind, a colour for 0. The
    // reader must therefore have the kind before it can go on.
    if (m.kind != 0) out.Text(m.texture);
    else out.U32(m.colour);
}

bool ReadCandidateMaterialRecord(SaveReader& in, SavedMaterial& m)
{
    m.name = in.Text(kTextLength);
    m.kind = in.I32();
    // Only the member that belongs to the kind is set; the other keeps its earlier value.
    if (m.kind != 0) m.texture = in.Text(kTextLength);
    else m.colour = in.U32();
    return !in.Failed();
}

void WriteMaterialPaletteRecord(SaveWriter& out, const SavedMaterialPalette& p)
{
    out.Text(p.internalName);
    out.U32(p.value);
    WriteTextList(out, p.materials);
}

bool ReadMaterialPaletteRecord(SaveReader& in, SavedMaterialPalette& p)
{
    p.internalName = in.Text(kTextLength);
    p.value = in.U32();
    return ReadTextList(in, p.materials);
}

// No counts are written: the sizes of the three arrays in SavedCandidateElement fix the layout,
// and reader and writer both follow them.
void WriteCandidateElementRecord(SaveWriter& out, const SavedCandidateElement& e)
{
    for (const std::string& t : e.texts) out.Text(t);
    for (uint32_t v : e.values) out.U32(v);
    for (float v : e.floats) out.F32(v);
    out.U32(e.flags);
}

bool ReadCandidateElementRecord(SaveReader& in, SavedCandidateElement& e)
{
    for (std::string& t : e.texts) t = in.Text(kTextLength);
    for (uint32_t& v : e.values) v = in.U32();
    for (float& v : e.floats) v = in.F32();
    e.flags = in.U32();
    return !in.Failed();
}

// Parts and slots carry counts, so a configuration with fewer entries can be written. More than
// kBodyParts or kMaterialSlots would not pass the limits the reader gives to Count.
void WriteCandidateConfigRecord(SaveWriter& out, const SavedCandidateConfig& c)
{
    out.Text(c.name);
    out.Text(c.internalName);
    out.U32(c.gender);
    out.U32(c.flag);
    out.U32(static_cast<uint32_t>(c.parts.size()));
    for (const auto& part : c.parts) {
        out.Text(part.element);
        out.U32(part.flipped);
        for (float v : part.shape) out.F32(v);
    }
    out.U32(static_cast<uint32_t>(c.slots.size()));
    for (const auto& slot : c.slots) {
        out.U32(slot.kind);
        // Here only kind 1 has a texture and all other kinds a colour, while a material record has
        // a texture for any nonzero kind. The two tests are not interchangeable.
        if (slot.kind == 1) out.Text(slot.texture);
        else out.U32(slot.colour);
    }
}

bool ReadCandidateConfigRecord(SaveReader& in, SavedCandidateConfig& c)
{
    c.name = in.Text(kTextLength);
    c.internalName = in.Text(kTextLength);
    c.gender = in.U32();
    c.flag = in.U32();
    // The configuration has exactly 15 parts and 8 material slots: more cannot be a valid file.
    const uint32_t parts = in.Count(SavedCandidateConfig::kBodyParts, 4 + 4 + 36);
    // Drops earlier parts and makes default ones to read into. The loop needs no Failed test of
    // its own, as the count is limited and the final check covers it.
    c.parts.assign(parts, {});
    for (auto& part : c.parts) {
        part.element = in.Text(kTextLength);
        part.flipped = in.U32();
        for (float& v : part.shape) v = in.F32();
    }
    // The smallest slot is 8 bytes: 4 for the kind and 4 for either the colour or the start of the
    // texture text.
    const uint32_t slots = in.Count(SavedCandidateConfig::kMaterialSlots, 8);
    c.slots.assign(slots, {});
    for (auto& slot : c.slots) {
        slot.kind = in.U32();
        if (slot.kind == 1) slot.texture = in.Text(kTextLength);
        else slot.colour = in.U32();
    }
    return !in.Failed();
}
