// The scenario's record in saved games.
#include "game/content/CScenario.h"

#include "engine/foundation/DebugLog.h"
#include "game/campaign/SaveGameRecords.h"
#include "game/content/CForum.h"
#include "game/content/CQRBase.h"
#include "game/content/InterestGroup.h"

namespace {

// Writes a scenario as one flat saved-game record and rebuilds it from there. Save and Load walk
// the fields in the same order and nothing in the record names them, so a change to one must be
// mirrored in the other. Tables, maps and lists go out as a count followed by their entries, with
// the nested objects left to their own record functions. Load expects a newly constructed
// scenario, and after a failure it leaves that scenario partly filled.
uint32_t ColourByte(float c)
{
    if (!(c > 0.0f)) return 0;   // NaN too
    if (c >= 1.0f) return 255;
    // Adding 0.5 rounds to the nearest step instead of down: 0.5 becomes 127.5, then 128. The two
    // tests above keep the sum below 256, so the result fits one byte.
    return static_cast<uint32_t>(c * 255.0f + 0.5f);
}

// Element 3 goes into the top byte, followed by elements 0, 1 and 2, so {1, 0.5, 0, 1} packs to
// 0xFFFF8000.
uint32_t PackColour(const MapColor& c)
{
    return (ColourByte(c[3]) << 24) | (ColourByte(c[0]) << 16) | (ColourByte(c[1]) << 8) | ColourByte(c[2]);
}

// Undoes PackColour with the same element order. A colour comes back to the nearest 1/255: 0.5 was
// stored as 128 and returns as about 0.502, which packs to 128 again, so repeated saving does not
// drift.
MapColor UnpackColour(uint32_t v)
{
    return MapColor{static_cast<float>((v >> 16) & 0xFF) / 255.0f, static_cast<float>((v >> 8) & 0xFF) / 255.0f,
                    static_cast<float>(v & 0xFF) / 255.0f, static_cast<float>((v >> 24) & 0xFF) / 255.0f};
}

// Entries of a map that hold an object; the others are reported and left out.
template <typename Map>
uint32_t CountPresent(const Map& map, const char* message)
{
    uint32_t n = 0;
    for (const auto& entry : map) {
        // Save writes this total ahead of the entries and skips the same null ones in its own
        // loop. The two tests must agree, or Load would take later fields for entries.
        if (entry.second) ++n;
        else ConsoleDebugMessage("%s", message);
    }
    return n;
}

// A table entry count: the record always holds the table's size, but a damaged or foreign file
// may hold another; entries past the table are read and dropped, missing ones keep defaults.
constexpr uint32_t kMaxTableEntries = 1024;

}  // namespace

// Writes go on without a check at each step; the stream's state is asked once, at the end.
bool CScenario::Save(SaveWriter& out) const
{
    out.Text(scenarioName);
    out.Text(description);
    out.Text(scenarioImage);
    out.Text(map);
    out.U32(kParties);
    for (int32_t i = 0; i < kParties; ++i) {
        out.Text(m_partyName[i]);
        out.Text(m_partyImage[i]);
        out.U32(PackColour(m_partyColor[i]));
    }
    out.U32(kAdKinds);
    for (int32_t i = 0; i < kAdKinds; ++i) {
        out.Text(m_adName[i]);
        out.Text(m_adModel[i]);
    }
    out.U32(kStructureSlots);
    for (int32_t i = 0; i < kStructureSlots; ++i) {
        out.Text(m_structureName[i]);
        out.Text(m_structureModel[i]);
    }
    out.I32(movementType);
    // The order here is the format: Load fills the same fifteen strings from a matching list, and
    // a string added to one list alone would shift everything after it.
    for (const std::string* s : {&movementModel, &fundModel, &speechModel, &bgImage, &altCountryName, &altStateName,
                                 &altStateNameLower, &altStateNamePlural, &altStateNamePluralLower, &headOfState,
                                 &headOfStateAlt, &seatOfGov, &countryNameLong, &citizenName, &flag})
        out.Text(*s);

    out.U32(CountPresent(m_questions, "Attempted to save out a bad question value."));
    for (const auto& [key, question] : m_questions) {
        if (!question) continue;
        out.Text(key);
        WriteQuestionRecord(out, *question);
    }
    out.U32(CountPresent(m_responses, "Attempted to save out a bad response value."));
    for (const auto& [key, response] : m_responses) {
        if (!response) continue;
        out.Text(key);
        WriteResponseRecord(out, *response);
    }
    out.Text(endorsementsFile);
    out.U32(CountPresent(m_endorsements, "Attempted to save out a bad endorsement value."));
    for (const auto& [key, interest] : m_endorsements) {
        if (!interest) continue;
        out.Text(key);
        WriteSpecialInterestRecord(out, *interest);
    }
    // The forums are a plain list, not a map, so CountPresent does not fit and the same count is
    // made by hand.
    uint32_t forums = 0;
    for (const CForum* f : m_forums) {
        if (f) ++forums;
        else ConsoleDebugMessage("%s", "Attempted to save out a bad forum value.");
    }
    out.U32(forums);
    for (const CForum* f : m_forums)
        if (f) WriteForumRecord(out, *f);
    out.U32(static_cast<uint32_t>(quickPlayUnlocks.size()));
    for (const std::string& tag : quickPlayUnlocks) out.Text(tag);
    out.U32(static_cast<uint32_t>(movementSounds.size()));
    for (const std::string& sound : movementSounds) out.Text(sound);
    return out.Good();
}

// Each loop stops once the reader has failed, and the one result at the end covers all the reads
// before it.
bool CScenario::Load(SaveReader& in)
{
    using namespace savelimits;
    scenarioName = in.Text(kTextLength);
    description = in.Text(kTextLength);
    scenarioImage = in.Text(kTextLength);
    map = in.Text(kTextLength);

    const uint32_t parties = in.Count(kMaxTableEntries, 12);
    for (uint32_t i = 0; i < parties && !in.Failed(); ++i) {
        std::string name = in.Text(kTextLength);
        std::string image = in.Text(kTextLength);
        const uint32_t colour = in.U32();
        // The fields are read before this test so that the stream moves past entries without a
        // slot: a count of 5 fills slots 0 to 2 and drops entries 3 and 4. Failed is asked again
        // because the reads just above may have failed, and a half-read entry must not replace a
        // default.
        if (i < static_cast<uint32_t>(kParties) && !in.Failed()) {
            m_partyName[i] = std::move(name);
            m_partyImage[i] = std::move(image);
            m_partyColor[i] = UnpackColour(colour);
        }
    }
    const uint32_t ads = in.Count(kMaxTableEntries, 8);
    for (uint32_t i = 0; i < ads && !in.Failed(); ++i) {
        std::string name = in.Text(kTextLength);
        std::string model = in.Text(kTextLength);
        if (i < static_cast<uint32_t>(kAdKinds) && !in.Failed()) {
            m_adName[i] = std::move(name);
            m_adModel[i] = std::move(model);
        }
    }
    const uint32_t slots = in.Count(kMaxTableEntries, 8);
    for (uint32_t i = 0; i < slots && !in.Failed(); ++i) {
        std::string name = in.Text(kTextLength);
        std::string model = in.Text(kTextLength);
        if (i < static_cast<uint32_t>(kStructureSlots) && !in.Failed()) {
            m_structureName[i] = std::move(name);
            m_structureModel[i] = std::move(model);
        }
    }
    // A type the scenario does not know keeps the default, as the setter has it.
    movementType = 0;
    SetMovementType(in.I32());
    for (std::string* s : {&movementModel, &fundModel, &speechModel, &bgImage, &altCountryName, &altStateName,
                           &altStateNameLower, &altStateNamePlural, &altStateNamePluralLower, &headOfState,
                           &headOfStateAlt, &seatOfGov, &countryNameLong, &citizenName, &flag})
        *s = in.Text(kTextLength);

    ReleaseQuestionsAndResponses();
    const uint32_t questions = in.Count(kObjects, 4 + 4 + 20 + 4);
    for (uint32_t i = 0; i < questions && !in.Failed(); ++i) {
        std::string key = in.Text(kTextLength);
        auto* q = new CQuestion;
        // This reference passes to the map when q is stored below; if the record cannot be read,
        // it is released instead.
        q->AddRef();
        if (!ReadQuestionRecord(in, *q)) {
            q->Release();
            break;
        }
        // Looked up only after a good read, so a failed one leaves no null entry behind. A new key
        // starts with a null slot; a repeated key finds the earlier question, whose reference must
        // go before the pointer is overwritten, so the last one wins.
        CQuestion*& slot = m_questions[key];
        if (slot) slot->Release();
        slot = q;
    }
    const uint32_t responses = in.Count(kObjects, 4 + 20 + 16 + 4);
    for (uint32_t i = 0; i < responses && !in.Failed(); ++i) {
        std::string key = in.Text(kTextLength);
        auto* r = new CResponse;
        r->AddRef();
        if (!ReadResponseRecord(in, *r)) {
            r->Release();
            break;
        }
        CResponse*& slot = m_responses[key];
        if (slot) slot->Release();
        slot = r;
    }
    endorsementsFile = in.Text(kTextLength);
    ReleaseEndorsements();
    const uint32_t interests = in.Count(kObjects, 4 + 20 + 12 + 4);
    for (uint32_t i = 0; i < interests && !in.Failed(); ++i) {
        std::string key = in.Text(kTextLength);
        auto* s = new CSpecialInterest;
        s->AddRef();
        if (!ReadSpecialInterestRecord(in, *s)) {
            s->Release();
            break;
        }
        CSpecialInterest*& slot = m_endorsements[key];
        if (slot) slot->Release();
        slot = s;
    }
    for (CForum* f : m_forums) f->Release();
    // The list held a reference to each forum, so clearing the pointers comes after the releases.
    m_forums.clear();
    const uint32_t forums = in.Count(kObjects, 24 + 4);
    for (uint32_t i = 0; i < forums && !in.Failed(); ++i) {
        auto* f = new CForum;
        f->AddRef();
        if (!ReadForumRecord(in, *f)) {
            f->Release();
            break;
        }
        // The list takes over the reference from AddRef. Forums are stored without a key, so two
        // alike are both kept, in the order they were saved.
        m_forums.push_back(f);
    }
    quickPlayUnlocks.clear();
    const uint32_t unlocks = in.Count(kTexts, 4);
    for (uint32_t i = 0; i < unlocks && !in.Failed(); ++i) quickPlayUnlocks.push_back(in.Text(kTextLength));
    movementSounds.clear();
    // Records below version 2 have no sound list, and reading a count there would run past their
    // layout. For them the list stays empty.
    if (in.GetVersion() >= 2) {
        const uint32_t sounds = in.Count(kTexts, 4);
        for (uint32_t i = 0; i < sounds && !in.Failed(); ++i) movementSounds.push_back(in.Text(kTextLength));
    }
    return !in.Failed();
}
