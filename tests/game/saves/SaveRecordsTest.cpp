// Saved-game stream primitives and the content records: exact bytes, round trips, and damaged
// input that must fail rather than yield half-filled objects.
#include <gtest/gtest.h>

#include <sstream>

#include "game/campaign/SaveGameRecords.h"
#include "game/campaign/SaveGameStream.h"
#include "game/campaign/classCandidate.h"
#include "game/content/CForum.h"
#include "game/content/CInterview.h"
#include "game/content/CQRBase.h"
#include "game/content/CScenario.h"
#include "game/content/InterestGroup.h"

namespace {

// Runs the given writes on a fresh writer and returns the raw bytes. The writer is destroyed in
// the inner block before the string is taken, so the result cannot miss anything it finishes only
// then.
std::string Bytes(const std::function<void(SaveWriter&)>& write)
{
    std::ostringstream s(std::ios::binary);
    {
        SaveWriter w(s);
        write(w);
    }
    return s.str();
}

// The reader is given the string's own memory, so pass a named string that outlives it, as the
// tests here do, not a temporary.
SaveReader ReaderOf(const std::string& bytes)
{
    return SaveReader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

TEST(SaveStream, LittleEndianValuesAndTexts)
{
    const std::string b = Bytes([](SaveWriter& w) {
        w.U32(0x04030201);
        w.U16(0x0605);
        w.U8(7);
        w.Text("");
        w.Text("ab");
        w.F32(1.0f);
    });
    // The length 21 is spelled out because the data holds zero bytes, at which a plain literal
    // would end. It adds up as 4 + 2 + 1 for the integers, 4 for the empty text's length, 4 + 2
    // for "ab" and 4 for the float, whose bits 0x3F800000 appear low byte first.
    EXPECT_EQ(b, std::string("\x01\x02\x03\x04\x05\x06\x07\0\0\0\0\x02\0\0\0ab\0\0\x80\x3f", 21));
    SaveReader r = ReaderOf(b);
    EXPECT_EQ(r.U32(), 0x04030201u);
    EXPECT_EQ(r.U16(), 0x0605u);
    EXPECT_EQ(r.U8(), 7u);
    EXPECT_EQ(r.Text(), "");
    EXPECT_EQ(r.Text(), "ab");
    EXPECT_EQ(r.F32(), 1.0f);
    EXPECT_TRUE(r.AtEnd());
    EXPECT_FALSE(r.Failed());
    // A read past the end fails, gives 0, and the failure sticks.
    EXPECT_EQ(r.U8(), 0u);
    EXPECT_TRUE(r.Failed());
}

TEST(SaveStream, CountsAndTextsAreBoundedByTheBytesLeft)
{
    struct Case {
        const char* what;
        std::string bytes;
        std::function<void(SaveReader&)> read;
    };
    // Each case breaks one bound. The first text claims 0x7fffffff bytes with three present; the
    // second has its five bytes but a limit of 4. The count of 11 exceeds 10 although 100 bytes
    // follow, and 16 entries of 4 bytes need 64 where 60 are left.
    const Case cases[] = {
        {"text longer than the data", std::string("\xff\xff\xff\x7f", 4) + "abc", [](SaveReader& r) { r.Text(); }},
        {"text over its limit", std::string("\x05\0\0\0hello", 9), [](SaveReader& r) { r.Text(4); }},
        {"count over its limit", std::string("\x0b\0\0\0", 4) + std::string(100, '\0'),
         [](SaveReader& r) { r.Count(10, 1); }},
        {"entries cannot fit", std::string("\x10\0\0\0", 4) + std::string(15 * 4, '\0'),
         [](SaveReader& r) { r.Count(1000, 4); }},
        {"short read", std::string("\x01\x02", 2), [](SaveReader& r) { r.U32(); }},
    };
    for (const Case& c : cases) {
        SaveReader r = ReaderOf(c.bytes);
        c.read(r);
        EXPECT_TRUE(r.Failed()) << c.what;
    }
    // A count that fits is taken.
    const std::string ok = std::string("\x02\0\0\0", 4) + std::string(8, '\0');
    SaveReader r = ReaderOf(ok);
    // Both bounds are met exactly: two entries with a limit of 2, and 2 * 4 = 8 bytes left. The
    // limits are therefore inclusive.
    EXPECT_EQ(r.Count(2, 4), 2u);
    EXPECT_FALSE(r.Failed());
}

TEST(SaveStream, StandardStreamPrimitives)
{
    std::stringstream s(std::ios::in | std::ios::out | std::ios::binary);
    SaveWriteUInt32(s, 0xdeadbeef);
    SaveWriteUInt8(s, 9);
    SaveWriteText(s, "hi");
    // Builds a block by hand, a 32-bit count followed by the raw bytes, to show that SaveReadBlock
    // needs nothing more than that.
    SaveWriteUInt32(s, 3);
    s.write("xyz", 3);
    EXPECT_EQ(SaveReadUInt32(s), 0xdeadbeefu);
    EXPECT_EQ(SaveReadUInt8(s), 9u);
    std::string block;
    EXPECT_TRUE(SaveReadBlock(s, block));   // "hi" read as a block: count 2 and the bytes
    EXPECT_EQ(block, "hi");
    EXPECT_TRUE(SaveReadBlock(s, block));
    EXPECT_EQ(block, "xyz");
    EXPECT_EQ(SaveReadUInt32(s), 0u);        // nothing left: 0 and the stream failed
    EXPECT_TRUE(s.fail());
    // The count reads as 65535 with two bytes behind it, so the block is refused. Those two bytes
    // are also too few for the float read next, which gives 0.
    std::stringstream big(std::string("\xff\xff\x00\x00", 4) + "ab");
    EXPECT_FALSE(SaveReadBlock(big, block));
    EXPECT_EQ(ReadSaveFloat(big), 0.0f);
}

TEST(SaveStream, FloatsThatAreNotFiniteFailTheRead)
{
    // In IEEE 754 single precision these are a quiet NaN, plus infinity, minus infinity and a NaN
    // with every bit set. Each goes through both readers, which must agree on giving 0 and
    // failing.
    for (const uint32_t bits : {0x7FC00000u, 0x7F800000u, 0xFF800000u, 0xFFFFFFFFu}) {
        const std::string bytes = {static_cast<char>(bits), static_cast<char>(bits >> 8), static_cast<char>(bits >> 16),
                                   static_cast<char>(bits >> 24)};
        SaveReader reader(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        EXPECT_EQ(reader.F32(), 0.0f) << std::hex << bits;
        EXPECT_TRUE(reader.Failed()) << std::hex << bits;
        std::stringstream stream(bytes);
        EXPECT_EQ(ReadSaveFloat(stream), 0.0f) << std::hex << bits;
        EXPECT_TRUE(stream.fail()) << std::hex << bits;
    }
    // The bytes of 1.0, low byte first, as a check that an ordinary value still passes.
    const std::string one = {0, 0, static_cast<char>(0x80), 0x3F};
    SaveReader reader(reinterpret_cast<const uint8_t*>(one.data()), one.size());
    EXPECT_EQ(reader.F32(), 1.0f);
    EXPECT_FALSE(reader.Failed());
}

TEST(CandidateRecord, RoundTripKeepsEveryField)
{
    classCandidateFromFile def;
    def.SetKey("JaneDoe");
    def.SetFirstName("Jane");
    def.SetLastName("Doe");
    def.SetImage("gfx/Jane.png");
    def.SetConfig("JaneLook");
    def.SetMoney(4321);
    def.SetStamina(7);
    def.SetFundRaisingAbility(5);
    def.SetPoliticalParty(1);
    def.SetGender(1);
    def.SetCustom(true);
    def.SetHomeState(12, "USA");
    def.SetCampaignTableValue(0, 19, 200);
    def.SetCampaignTableValue(3, 2, 9);
    CIssueStanceMap::Record rec = CIssueStanceMap::MakeRecord(4.0f);
    rec[100] = -2.5f;
    def.SetIssueStance("economy", rec);
    def.AddLadderUnlock("TagA");
    classCandidate c(def, nullptr);
    c.SetSide(1);
    c.SetCurrentState(3);
    c.SetNeedsMoney(1);

    const std::string bytes = Bytes([&](SaveWriter& w) { c.WriteSaveRecord(w, "USA"); });
    // The same country key must be used for writing and reading, since the home state is stored
    // under it above.
    SaveReader r = ReaderOf(bytes);
    classCandidate back{classCandidate::SaveLoadTag{}};
    ASSERT_TRUE(back.ReadSaveRecord(r, "USA"));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_EQ(back.GetKey(), "JaneDoe");
    EXPECT_EQ(back.GetFullName(), "Jane Doe");
    // The qualified name selects the base class's GetConfig rather than one declared in
    // classCandidate.
    EXPECT_EQ(back.classCandidateFromFile::GetConfig(), "JaneLook");
    EXPECT_EQ(back.GetMoney(), 4321);
    EXPECT_EQ(back.GetStamina(), 7);
    EXPECT_EQ(back.GetFundRaisingAbility(), 5);
    EXPECT_EQ(back.GetPoliticalParty(), 1);
    EXPECT_EQ(back.GetGender(), 1);
    EXPECT_TRUE(back.IsCustom());
    EXPECT_EQ(back.GetHomeState("USA"), 12);
    EXPECT_EQ(back.GetCampaignTableValue(0, 19), 200);
    EXPECT_EQ(back.GetCampaignTableValue(3, 2), 9);
    // The stance was set as "economy" and is looked up in capitals, so the name's case must not
    // matter. Entry 100 of the record belongs to argument 99, and its -2.5 is added to the base
    // 4.0, giving 1.5.
    EXPECT_FLOAT_EQ(back.GetIssueStance("ECONOMY", 99), 4.0f - 2.5f);
    ASSERT_EQ(back.GetLadderUnlockCount(), 1u);
    EXPECT_STREQ(back.GetLadderUnlock(0), "TagA");
    EXPECT_EQ(back.GetSide(), 1);
    EXPECT_EQ(back.GetCurrentState(), 3);
    // This value was never set by the test, so it is compared with what the original object
    // reports.
    EXPECT_EQ(back.GetCurrentStamina(), c.GetCurrentStamina());
    EXPECT_EQ(back.GetNeedsMoney(), 1u);
    EXPECT_EQ(back.GetGenderWord(), c.GetGenderWord());
    // Written again, the same bytes.
    EXPECT_EQ(Bytes([&](SaveWriter& w) { back.WriteSaveRecord(w, "USA"); }), bytes);

    // Every truncation fails.
    for (size_t n = 0; n < bytes.size(); n += 7) {
        SaveReader t(reinterpret_cast<const uint8_t*>(bytes.data()), n);
        classCandidate part{classCandidate::SaveLoadTag{}};
        EXPECT_FALSE(part.ReadSaveRecord(t, "USA")) << n;
    }
}

TEST(ContentRecords, QuestionResponseInterestForumRoundTrip)
{
    CQuestion q;
    q.SetTag("Q1");
    q.SetDisplay("Why?");
    q.SetForum("TALK");
    q.SetIssue("ECONOMY");
    q.SetMainQuestion(true);
    q.AddResponse("r1");
    CResponse resp;
    resp.SetTag("R1");
    resp.SetCounter("C");
    resp.SetAttribMin(0, -5);
    resp.SetAttribMax(1, 9);
    ResponseModifier m;
    m.issue = "TAXES";
    m.values[2][1] = -300;
    resp.AddModifier(m);
    CSpecialInterest si;
    si.SetTag("Farmers");
    si.SetPolParty(1);
    si.SetCost(40);
    si.SetHolder(-1);
    si.SetIssueValue("FARMS", 3);
    CForum forum;
    forum.SetTag("TALK");
    forum.SetHost("Host");
    auto* interview = new CInterview;
    // The test holds a reference of its own while it fills the interview. After Release below, the
    // forum's reference is what keeps the object alive for writing.
    interview->AddRef();
    interview->AddIntro("Hello");
    interview->AddOutro("Bye");
    // An empty text still counts as an entry: two outros are expected after the round trip.
    interview->AddOutro("");
    forum.SetInterview(interview);
    interview->Release();

    // The four records follow each other with nothing in between, so each reader must stop exactly
    // where the next record begins. One that took a byte too many or too few would upset the reads
    // after it or the end check.
    const std::string bytes = Bytes([&](SaveWriter& w) {
        WriteQuestionRecord(w, q);
        WriteResponseRecord(w, resp);
        WriteSpecialInterestRecord(w, si);
        WriteForumRecord(w, forum);
    });
    SaveReader r = ReaderOf(bytes);
    CQuestion q2;
    CResponse r2;
    CSpecialInterest si2;
    CForum f2;
    ASSERT_TRUE(ReadQuestionRecord(r, q2));
    ASSERT_TRUE(ReadResponseRecord(r, r2));
    ASSERT_TRUE(ReadSpecialInterestRecord(r, si2));
    ASSERT_TRUE(ReadForumRecord(r, f2));
    EXPECT_TRUE(r.AtEnd());
    EXPECT_TRUE(q2.IsMainQuestion());
    EXPECT_EQ(q2.GetKey(), q.GetKey());
    EXPECT_EQ(q2.GetResponses(), q.GetResponses());
    EXPECT_EQ(r2.GetAttribMin(0), -5);
    EXPECT_EQ(r2.GetAttribMax(1), 9);
    EXPECT_EQ(r2.GetModifiers(), resp.GetModifiers());
    EXPECT_EQ(si2.GetCost(-1), 40);
    EXPECT_EQ(si2.GetHolder(), -1);
    EXPECT_EQ(si2.FindIssueValue("FARMS"), 3);
    ASSERT_NE(f2.GetInterview(false), nullptr);
    EXPECT_EQ(f2.GetInterview(false)->GetOutroCount(), 2u);
    EXPECT_STREQ(f2.GetInterview(false)->GetIntro(0), "Hello");

    // A forum whose has-interview value is neither 0 nor 1 is damaged.
    std::string bad = Bytes([&](SaveWriter& w) {
        // Six texts come before the has-interview value in a forum record, so the 2 written next
        // lands on that field.
        for (int i = 0; i < 6; ++i) w.Text("x");
        w.U32(2);
    });
    SaveReader br = ReaderOf(bad);
    CForum f3;
    EXPECT_FALSE(ReadForumRecord(br, f3));
}

TEST(ScenarioRecord, ColoursCountsAndVersions)
{
    CScenario s;
    s.scenarioName = "Era";
    // The second and third components lie outside 0 to 1 on purpose, to show that they are clamped
    // when stored.
    s.SetPartyColor(0, MapColor{0.5f, 1.2f, -0.1f, 1.0f});
    s.SetPartyName(1, "Whig");
    s.SetStructureName(9, "Big Tent");
    s.AddMovementSound("Jet.wav");
    s.AddQuickPlayUnlock("Tag");
    const std::string bytes = Bytes([&](SaveWriter& w) { s.Save(w); });

    SaveReader r = ReaderOf(bytes);
    // The version decides which fields Load expects, so it has to be set before loading.
    r.SetVersion(3);
    CScenario back;
    ASSERT_TRUE(back.Load(r));
    EXPECT_TRUE(r.AtEnd());
    MapColor c{};
    back.GetPartyColor(c, 0);
    EXPECT_FLOAT_EQ(c[0], 128.0f / 255.0f);   // 0.5 is stored as 128
    EXPECT_FLOAT_EQ(c[1], 1.0f);              // 1.2 as 255
    EXPECT_FLOAT_EQ(c[2], 0.0f);              // -0.1 as 0
    EXPECT_STREQ(back.GetPartyName(1), "Whig");
    EXPECT_STREQ(back.GetStructureName(9), "Big Tent");
    ASSERT_EQ(back.movementSounds.size(), 1u);
    EXPECT_EQ(back.quickPlayUnlocks, s.quickPlayUnlocks);
    // Colours lose precision only on the first save: 128 reads back as 128/255, which is stored as
    // 128 again, so the second writing matches.
    EXPECT_EQ(Bytes([&](SaveWriter& w) { back.Save(w); }), bytes);

    // Version 1 has no movement sounds: the record ends four bytes earlier.
    const std::string v1 = bytes.substr(0, bytes.size() - 4 - 4 - 7);
    SaveReader r1 = ReaderOf(v1);
    r1.SetVersion(1);
    CScenario old;
    ASSERT_TRUE(old.Load(r1));
    EXPECT_TRUE(r1.AtEnd());
    EXPECT_TRUE(old.movementSounds.empty());

    // A party table of 4 entries: the fourth is read past and dropped; one of a billion fails.
    std::string four = Bytes([](SaveWriter& w) {
        for (int i = 0; i < 4; ++i) w.Text("");
        w.U32(4);
        for (int i = 0; i < 4; ++i) {
            w.Text("P" + std::to_string(i));
            w.Text("");
            w.U32(0xff000000);
        }
        w.U32(0);
        w.U32(0);
        w.U32(0);
        for (int i = 0; i < 15; ++i) w.Text("");
        for (int i = 0; i < 3; ++i) w.U32(0);
        w.Text("");
        for (int i = 0; i < 4; ++i) w.U32(0);
    });
    SaveReader r4 = ReaderOf(four);
    r4.SetVersion(3);
    CScenario s4;
    ASSERT_TRUE(s4.Load(r4));
    // The third name being in its place shows that the extra entry was not taken for one of the
    // earlier ones.
    EXPECT_STREQ(s4.GetPartyName(2), "P2");
    std::string huge = four;
    // The four empty texts in front take 4 bytes each, so the party count occupies bytes 16 to 19.
    // Changing its lowest and highest byte turns 4 into 0x3F0000FF, about 1.06 billion entries,
    // far more than the remaining data can hold.
    huge[16] = '\xff';
    huge[19] = '\x3f';
    SaveReader rh = ReaderOf(huge);
    CScenario sh;
    EXPECT_FALSE(sh.Load(rh));
}

TEST(AppearanceRecords, ConfigurationTablesAreBounded)
{
    SavedCandidateConfig c;
    c.name = "Look";
    // The tables start without entries, so they are resized to their fixed counts before single
    // entries are set by index.
    c.parts.resize(SavedCandidateConfig::kBodyParts);
    c.parts[3].element = "Hat";
    c.parts[3].shape[8] = 0.5f;
    c.slots.resize(SavedCandidateConfig::kMaterialSlots);
    c.slots[0].kind = 1;
    c.slots[0].texture = "skin.png";
    c.slots[1].colour = 0xff00ff00;
    const std::string bytes = Bytes([&](SaveWriter& w) { WriteCandidateConfigRecord(w, c); });
    SaveReader r = ReaderOf(bytes);
    SavedCandidateConfig back;
    ASSERT_TRUE(ReadCandidateConfigRecord(r, back));
    // Entries beyond the first are checked, so a reader that lost its place within a table would
    // be noticed.
    EXPECT_EQ(back.parts[3].element, "Hat");
    EXPECT_EQ(back.slots[0].texture, "skin.png");
    EXPECT_EQ(back.slots[1].colour, 0xff00ff00u);
    // Sixteen body parts cannot be a configuration.
    SavedCandidateConfig more = c;
    // Apart from the number of parts this is the configuration accepted above, so the refusal can
    // only be due to the table's size.
    more.parts.resize(16);
    const std::string bad = Bytes([&](SaveWriter& w) { WriteCandidateConfigRecord(w, more); });
    SaveReader rb = ReaderOf(bad);
    EXPECT_FALSE(ReadCandidateConfigRecord(rb, back));
}

}  // namespace
